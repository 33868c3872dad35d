'use strict';
// Counts on the property page read as Russian wants them: the catalogue's forms for one, few and
// many, chosen by the number's last two digits (the finishing page's zone counts have their own
// table in finish_frame.test.js).
const test = require('node:test');
const assert = require('node:assert/strict');
const { Harness } = require('./harness');

// n: [classification variants, "Проверено … из n …"]
const RUSSIAN = [
  [1, '(1 вариант)', ' элемента.'],
  [2, '(2 варианта)', ' элементов.'],
  [5, '(5 вариантов)', ' элементов.'],
  [11, '(11 вариантов)', ' элементов.'],
  [21, '(21 вариант)', ' элемента.'],
  [22, '(22 варианта)', ' элементов.'],
  [25, '(25 вариантов)', ' элементов.'],
];

test('Russian forms for 1, 2, 5, 11, 21, 22, 25; English one and many', async () => {
  const numbers = RUSSIAN.map((row) => row[0]);
  for (const [lang, expected] of [
    ['RUS', RUSSIAN.map((row) => [row[1], row[2]])],
    ['ENG', numbers.map((n) => [`(${n} ${n === 1 ? 'variant' : 'variants'})`, ' elements.'])],
  ]) {
    const h = await Harness.open('page_monitor_layout.json', { args: ['--lang', lang] });
    try {
      const shown = await h.page.evaluate((ns) => ns.map((n) =>
        ['(' + n + countText('monitor.value.variantsSuffix', n), countText('spec.result.elementsSuffix', n)]), numbers);
      assert.deepEqual(shown, expected, lang);
      assert.equal(h.failure, null);
    } finally {
      await h.close();
    }
  }
});

test('three differing classifications read "РАЗНАЯ (3 варианта)"', async () => {
  const h = await Harness.open('page_monitor_layout.json', { args: ['--lang', 'RUS'] });
  try {
    await h.userResize(420, 700);
    await h.showSelection('W-1', 'W-2', 'W-3');
    assert.equal(await h.page.textContent('[data-role=classification-differing]'), 'РАЗНАЯ (3 варианта)');
    assert.equal(h.failure, null);
  } finally {
    await h.close();
  }
});
