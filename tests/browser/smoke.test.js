'use strict';
// The harness end to end on the property palette: host actions reach the add-on, its pushes reach
// the page, and the page's calls are answered by the add-on itself.
const test = require('node:test');
const assert = require('node:assert/strict');
const { Harness } = require('./harness');

test('the page speaks to the add-on through ACAPI', async () => {
  const h = await Harness.open('palette_properties.json');
  try {
    assert.ok(h.functions.includes('GetSelectionInfo'), h.functions.join(','));
    const { width, height } = await h.page.evaluate(() => ({ width: innerWidth, height: innerHeight }));
    const { palette } = await h.state();
    assert.deepEqual([width, height], [palette.width, palette.height]);

    assert.equal((await h.select('W-1', 'W-2')).selected, 2);
    await h.loaded();
    await h.idle();
    assert.ok(h.pushes.some((s) => s.includes('refreshSelectionInfoText(2)')), h.pushes.join('\n'));

    const seen = await h.page.evaluate(async () => {
      const selection = await window.ACAPI.GetSelectionInfo();
      const list = JSON.parse(await window.ACAPI.GetPropertiesList());
      return { selection, count: list.count };
    });
    assert.deepEqual(seen, { selection: { count: 2, catchSelectionChanges: false }, count: 2 });

    await h.refuse(1);
    const busy = JSON.parse(await h.page.evaluate(() => window.ACAPI.GetPropertiesList()));
    assert.equal(busy.status, 'busy');
    assert.deepEqual(busy.elements, []);
    // The refusal was used up: the next call is answered again.
    const again = JSON.parse(await h.page.evaluate(() => window.ACAPI.GetPropertiesList()));
    assert.equal(again.count, 2);

    // The user's resize reaches the viewport.
    await h.userResize(300, 200);
    const resized = await h.page.evaluate(() => [innerWidth, innerHeight]);
    assert.deepEqual(resized, h.sizes.at(-1));
    // Page timers wait for the test's clock, not for real time.
    await h.page.evaluate(() => { window.fired = false; setTimeout(() => { window.fired = true; }, 600); });
    await h.runFor(599);
    assert.equal(await h.page.evaluate(() => window.fired), false);
    await h.runFor(1);
    assert.equal(await h.page.evaluate(() => window.fired), true);
    assert.equal(h.failure, null);
  } finally {
    const exited = await h.close();
    assert.deepEqual(exited, { code: 0, signal: null }, h.stderr);
  }
});
