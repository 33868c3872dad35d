'use strict';
// Model texts reach the Monitor tab as text: a value, a group name and a classification id that
// look like markup are shown as written, and nothing is made of them.
const test = require('node:test');
const assert = require('node:assert/strict');
const { Harness } = require('./harness');

const MARKUP = '<img src=x onerror=window.__pwned=1>';

test('markup in model texts is shown literally', async () => {
  const h = await Harness.open('page_monitor_injection.json');
  try {
    await h.userResize(480, 1200);
    // W-1 carries the classification and W-2 none: the id shows among the variants too.
    await h.showSelection('W-1', 'W-2');
    await h.page.click('[data-role=classification-value]');
    const shown = await h.page.evaluate(() => {
      const texts = (selector) => [...document.querySelectorAll(selector)].map((el) => el.textContent);
      return {
        group: texts('[data-role=group-name]'),
        values: texts('[data-role=value-text]'),
        variants: texts('[data-role=variant-name]'),
        nodes: texts('[data-role=node-label]'),
        images: document.querySelectorAll('img').length,
      };
    });
    assert.deepEqual(shown, { group: [MARKUP], values: [MARKUP, ''], variants: [MARKUP], nodes: [MARKUP], images: 0 });
    // An error handler of a made image would have run by now.
    await h.runFor(1000);
    assert.equal(await h.page.evaluate(() => window.__pwned), undefined);
  } finally {
    await h.close();
  }
});
