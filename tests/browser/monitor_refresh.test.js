'use strict';
// The Monitor tab's refresh cycle with the add-on: an empty selection overtaking a list reply,
// a busy reply, and the refresh button.
const test = require('node:test');
const assert = require('node:assert/strict');
const { Harness } = require('./harness');

const FIXTURE = 'page_monitor_list.json';
const LIST_PUSH = "renderPropertyList(document.getElementById('monitor-list-block')";

const selectionText = (h) => h.page.textContent('#selection-info-text');
const propertyRows = (h) => h.page.locator('#monitor-list-block [data-role=property-row]').count();
const listText = (h) => h.page.textContent('#monitor-list-block');

test('an empty selection clears the list and drops the reply still on its way', async () => {
  const h = await Harness.open(FIXTURE);
  try {
    await h.quiet();
    await h.select('E-1');
    await h.loaded();
    const held = h.hold('GetPropertiesList');
    await h.idle();
    await held.answered;
    assert.equal(await listText(h), 'Loading properties…');

    await h.select();
    const from = h.calls.length;
    await h.page.click('[data-role=refresh-count]');
    await h.untilCalled('RefreshSelectionInfoUI', from);
    await h.idle();
    assert.ok(h.pushes.at(-1).includes('refreshSelectionInfoText(0)'), h.pushes.at(-1));
    assert.equal(await selectionText(h), 'Selected elements: 0');
    assert.equal(await listText(h), '');

    // The reply held back lists E-1's properties; it must not come back.
    held.release();
    await h.quiet();
    assert.equal(h.calls.find((c) => c.call === 'GetPropertiesList' && c.reply !== undefined && c.reply.includes('"elements": [{')) !== undefined, true);
    assert.equal(await listText(h), '');
    assert.equal(await selectionText(h), 'Selected elements: 0');
  } finally {
    await h.close();
  }
});

test('a busy reply shows an empty list until the next idle pushes the selection again', async () => {
  const h = await Harness.open(FIXTURE);
  try {
    await h.showSelection('E-1', 'E-2');
    assert.equal(await propertyRows(h), 11);
    const listPush = h.pushes.find((s) => s.includes(LIST_PUSH));

    await h.refuse(1);
    await h.page.evaluate((script) => { (0, eval)(script); }, listPush);
    await h.quiet();
    assert.equal(JSON.parse(h.calls.at(-1).reply).status, 'busy');
    assert.equal(await listText(h), '');

    const pushed = h.pushes.length;
    await h.idle();
    await h.quiet();
    assert.ok(h.pushes.slice(pushed).some((s) => s.includes(LIST_PUSH)), 'the list is pushed again');
    assert.equal(await propertyRows(h), 11);
  } finally {
    await h.close();
  }
});

test('the refresh button brings the current selection count', async () => {
  const h = await Harness.open(FIXTURE);
  try {
    await h.showSelection('E-1', 'E-2');
    await h.select('E-2');
    await h.idle();
    assert.equal(await selectionText(h), 'Selected elements: 2');
    await h.page.click('[data-role=refresh-count]');
    await h.quiet();
    await h.idle();
    await h.quiet();
    assert.equal(await selectionText(h), 'Selected elements: 1');
    assert.equal(await propertyRows(h), 10);
  } finally {
    await h.close();
  }
});
