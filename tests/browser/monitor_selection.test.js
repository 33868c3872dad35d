'use strict';
// The Monitor tab's selection line with the add-on: the pushed count in both languages, the limit
// box and the auto-refresh switch.
const test = require('node:test');
const assert = require('node:assert/strict');
const { Harness } = require('./harness');

const FIXTURE = 'page_monitor_list.json';

const selectionText = (h) => h.page.textContent('#selection-info-text');
const propertyRows = (h) => h.page.locator('#monitor-list-block [data-role=property-row]').count();
const callsSince = (h, from) => h.calls.slice(from).map((c) => c.call);

test('the pushed count follows the host language', async () => {
  const cases = [
    { lang: 'ENG', text: 'Selected elements: 2' },
    { lang: 'RUS', text: 'Выделено элементов: 2' },
  ];
  for (const c of cases) {
    const h = await Harness.open(FIXTURE, { args: ['--lang', c.lang] });
    try {
      await h.showSelection('E-1', 'E-2');
      assert.ok(h.pushes.some((s) => s.includes('refreshSelectionInfoText(2)')), c.lang);
      assert.equal(await selectionText(h), c.text);
      assert.equal(await propertyRows(h), 11, c.lang);
    } finally {
      await h.close();
    }
  }
});

test('the limit box sets the limit and asks for a refresh', async () => {
  // Eleven walls: ten are read at first, all of them once the limit is 50.
  const h = await Harness.open('palette_properties.json');
  try {
    await h.userResize(400, 900);
    const walls = Array.from({ length: 11 }, (_, i) => `W-${i + 1}`);
    await h.showSelection(...walls);
    const valueA = h.page.locator('[data-role=property]', { hasText: 'Имя' }).locator('[data-role=value-row]', { hasText: /^A/ });
    assert.equal(await valueA.locator('[data-role=value-count]').textContent(), '×8');

    const from = h.calls.length;
    await h.page.selectOption('#max-count-select', '50');
    await h.quiet();
    assert.deepEqual(callsSince(h, from), ['SetLimit50', 'RefreshSelectionInfoUI']);
    await h.idle();
    await h.quiet();
    assert.equal(await selectionText(h), 'Selected elements: 11');
    assert.equal(await valueA.locator('[data-role=value-count]').textContent(), '×9');
  } finally {
    await h.close();
  }
});

test('the auto-refresh switch stores whether selection changes are caught', async () => {
  const h = await Harness.open(FIXTURE);
  try {
    await h.showSelection('E-1', 'E-2');
    const switchCalls = () => h.calls.filter((c) => /CatchSelectionChanges$/.test(c.call));
    // The switch shows the stored setting and sends nothing until the user touches it.
    assert.deepEqual(switchCalls(), []);
    assert.equal((await h.state()).settings.catchSelectionChanges, false);
    assert.equal(await h.page.getAttribute('#auto-refresh-toggle', 'aria-pressed'), 'false');

    const accent = await h.cssColour('var(--ac-accent)');
    const cases = [
      { calls: ['EnableCatchSelectionChanges', 'RefreshSelectionInfoUI'], stored: true, pressed: 'true', select: ['E-1'], count: 'Selected elements: 1' },
      { calls: ['DisableCatchSelectionChanges'], stored: false, pressed: 'false', select: ['E-1', 'E-2'], count: 'Selected elements: 1' },
      { calls: ['EnableCatchSelectionChanges', 'RefreshSelectionInfoUI'], stored: true, pressed: 'true', select: ['E-2'], count: 'Selected elements: 1' },
    ];
    for (const c of cases) {
      const from = h.calls.length;
      await h.page.click('#auto-refresh-toggle');
      await h.quiet();
      assert.deepEqual(callsSince(h, from), c.calls);
      assert.equal((await h.state()).settings.catchSelectionChanges, c.stored);
      const button = await h.page.$eval('#auto-refresh-toggle', (b) => [b.getAttribute('aria-pressed'), getComputedStyle(b).backgroundColor]);
      assert.equal(button[0], c.pressed);
      assert.equal(button[1] === accent, c.stored);
      // A selection change reaches the page only while it is caught.
      await h.select(...c.select);
      await h.idle();
      await h.quiet();
      assert.equal(await selectionText(h), c.count, c.calls.join());
    }
  } finally {
    await h.close();
  }
});
