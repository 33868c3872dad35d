'use strict';
// The Monitor tab opened outside the host, without the "ACAPI" object: its samples and the
// refresh button's error.
const test = require('node:test');
const assert = require('node:assert/strict');
const { Harness } = require('./harness');

const QUERIES = ['', '/^IFC:/', '/^(Coord|Geo):/', '/пусто|empty/'];

test('without a bridge the tab shows its samples', async () => {
  const cases = [
    {
      lang: 'ENG', count: 'Selected elements: 5', error: 'Selected elements: ERROR: bridge not ready',
      labels: ['All properties', 'IFC only', 'Geometry only', 'Unfilled'],
    },
    {
      lang: 'RUS', count: 'Выделено элементов: 5', error: 'Выделено элементов: ERROR: bridge not ready',
      labels: ['Все свойства', 'Только IFC', 'Только геометрия', 'Незаполненные'],
    },
  ];
  for (const c of cases) {
    const h = await Harness.open('minimal.json', { bind: false, args: ['--lang', c.lang] });
    try {
      await h.userResize(480, 900);
      assert.equal(await h.page.evaluate(() => typeof window.ACAPI), 'undefined');
      assert.equal(await h.page.textContent('#selection-info-text'), c.count);
      assert.equal(await h.page.textContent('#monitor-list-block'), '', c.lang);
      assert.ok(await h.page.locator('[data-role=classification-variant]').count() > 0, c.lang);

      for (const field of ['name', 'value']) {
        await h.page.click(`[data-role=${field}-presets-button]`);
        const presets = h.page.locator(`[data-role=${field}-presets] [data-role=preset]`);
        await presets.first().waitFor();
        assert.deepEqual(await presets.allTextContents(), c.labels, `${c.lang} ${field}`);
        assert.deepEqual(await presets.evaluateAll((list) => list.map((p) => p.dataset.query)), QUERIES);
        await presets.nth(1).click();
        assert.equal(await h.page.inputValue(`[data-role=${field}-filter]`), '/^IFC:/');
      }

      await h.page.click('[data-role=refresh-count]');
      await h.until((text) => document.getElementById('selection-info-text').textContent === text, c.error, c.error);
      assert.equal(h.failure, null);
    } finally {
      await h.close();
    }
  }
});
