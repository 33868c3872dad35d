'use strict';
// Disabled controls look disabled on both palette pages in both themes: their text colour,
// background and pointer differ from those of the same kind of control when enabled.
const test = require('node:test');
const assert = require('node:assert/strict');
const { Harness } = require('./harness');
const { openWithProfile } = require('./finish-helpers');
const { finishTransitions } = require('./shell-helpers');

const look = (page, selector) => page.$eval(selector, (el) => {
  const style = getComputedStyle(el);
  return { disabled: el.disabled, color: style.color, background: style.backgroundColor, cursor: style.cursor };
});

function assertDiffers(disabled, enabled, where) {
  assert.equal(disabled.disabled, true, where);
  assert.equal(enabled.disabled, false, where);
  for (const k of ['color', 'background', 'cursor']) assert.notEqual(disabled[k], enabled[k], `${where}: ${k}`);
}

async function setTheme(h, theme, current) {
  if (await h.page.evaluate(current) !== theme) await h.page.click('#theme-toggle');
  await h.page.mouse.move(1, 1);
  await finishTransitions(h.page);
}

test('property page: "Apply to All" before and after a classification is chosen', async () => {
  const h = await Harness.open('page_monitor_layout.json', { args: ['--lang', 'ENG'] });
  try {
    await h.userResize(420, 700);
    await h.showSelection('W-1', 'W-2', 'W-3');
    const APPLY = '[data-role=classification-apply]';
    const theme = () => STATE.theme;
    const disabled = {};
    for (const t of ['light', 'dark']) {
      await setTheme(h, t, theme);
      disabled[t] = await look(h.page, APPLY);
    }
    await h.page.click('[data-role=classification-value]');
    await h.page.fill('[data-role=classification-search]', 'partitions');
    await h.page.click('[data-role=classification-node][data-path$="Internal partitions"] [data-role=node-label]');
    for (const t of ['dark', 'light']) {
      await setTheme(h, t, theme);
      assertDiffers(disabled[t], await look(h.page, APPLY), t);
    }
    assert.equal(h.failure, null);
  } finally {
    await h.close();
  }
});

test('finishing page: the ceiling height and the list above the ceiling while "По высоте зоны" is on', async () => {
  const type = {
    id: 't-1', name: 'Кухня',
    ceiling: { type: 'qlmrk ceil', plinth: null, heightMm: null, byZoneHeight: true },
    aboveCeiling: { type: null }, floor: { type: null, plinth: null }, walls: { finish: null },
    columns: { sameAsWalls: false, finish: null }, wallBottom: { finish: 'Плитка', heightMm: 900 },
  };
  const h = await openWithProfile('finish_page.json', 'C:\\Profiles\\Base.json', [type]);
  try {
    const field = (name) => `[data-role=card] [data-field=${name}]`;
    const theme = () => state.theme;
    for (const t of ['light', 'dark']) {
      await setTheme(h, t, theme);
      // Same kinds of control side by side: a height field and a list, each off and on.
      assertDiffers(await look(h.page, field('ceilingHeight')), await look(h.page, field('bottomHeight')), `${t} field`);
      assertDiffers(await look(h.page, field('aboveCeiling')), await look(h.page, field('walls')), `${t} list`);
    }
    assert.equal(h.failure, null);
  } finally {
    await h.close();
  }
});
