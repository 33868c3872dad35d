'use strict';
// Writing finish types into the project's zones from the types tab, against the add-on: the
// confirming second click, the results, the zones changed, "Обновить все" and a refresh meanwhile.
const test = require('node:test');
const assert = require('node:assert/strict');
const { openWithProfile } = require('./finish-helpers');

const FOLDER = 'C:\\Profiles';
const FILE = `${FOLDER}\\Base.json`;
// As the fixture's kitchens hold it, but with paint on the walls.
const KITCHEN = {
  id: 't-kitchen', name: 'Кухня',
  ceiling: { type: 'qlmrk ceil', plinth: 'Карниз', heightMm: 2700, byZoneHeight: false },
  aboveCeiling: { type: null }, floor: { type: 'Пол плитка', plinth: 'Плинтус' }, walls: { finish: 'Краска' },
  columns: { sameAsWalls: true, finish: null }, wallBottom: { finish: 'Плитка', heightMm: 900 },
};
// As the fixture's hall holds it.
const HALL = {
  id: 't-hall', name: 'Холл',
  ceiling: { type: 'Потолок Армстронг', plinth: 'Карниз', heightMm: 3000, byZoneHeight: false },
  aboveCeiling: { type: null }, floor: { type: 'qlmrk floor', plinth: 'Плинтус' }, walls: { finish: 'Штукатурка' },
  columns: { sameAsWalls: true, finish: null }, wallBottom: { finish: 'Плитка', heightMm: 900 },
};
const card = (id) => `[data-role=card][data-type-id="${id}"]`;
const CONFIRM = 'Подтвердите запись в зоны повторным нажатием';

const openProfile = (types) => openWithProfile('finish_page.json', FILE, types);

const text = (h, selector) => h.page.locator(selector).innerText();
const callsOf = (h, name) => h.calls.filter((c) => c.call === name);
// The walls of the kitchens as the page's last zone inventory read them.
const kitchenWalls = (h) => h.page.evaluate(() =>
  state.inventory.filter((z) => z.type === 'Кухня').map((z) => z.preset.walls.finish));

test('a zone write is armed by a first click, moved by another card, confirmed by a second', async () => {
  const h = await openProfile([KITCHEN, HALL]);
  try {
    assert.equal(await text(h, `${card('t-kitchen')} [data-role=compare]`), 'Есть различия с проектом');
    assert.equal(await text(h, `${card('t-hall')} [data-role=compare]`), 'Совпадает с проектом');
    assert.equal(await text(h, `${card('t-kitchen')} [data-role=count]`), '3 зоны');
    assert.equal(await text(h, `${card('t-hall')} [data-role=count]`), '1 зона');
    assert.equal(await h.page.getAttribute(`${card('t-kitchen')} [data-role=write]`, 'title'), 'Обновить зоны этого типа');
    await h.page.click(`${card('t-kitchen')} [data-role=write]`);
    assert.equal(await text(h, '[data-role=action-status]'), CONFIRM);
    assert.equal(await h.page.isVisible('[data-role=cancel]'), true);
    await h.page.click('[data-role=cancel]');
    assert.equal(await text(h, '[data-role=action-status]'), '');
    assert.equal(await h.page.isVisible('[data-role=cancel]'), false);
    // A second click elsewhere arms that card; coming back arms this one again.
    await h.page.click(`${card('t-kitchen')} [data-role=write]`);
    await h.page.click(`${card('t-hall')} [data-role=write]`);
    await h.page.click(`${card('t-kitchen')} [data-role=write]`);
    assert.equal(callsOf(h, 'UpdateFinishZones').length, 0);
    assert.equal(await text(h, '[data-role=action-status]'), CONFIRM);
    // Any edit disarms; a click on the header unfolds the closed card.
    await h.page.click(`${card('t-hall')} [data-role=title]`);
    await h.page.fill(`${card('t-hall')} [data-field=ceilingPlinth]`, 'Карниз');
    assert.equal(await text(h, '[data-role=action-status]'), '');
    await h.runFor(400);
    await h.quiet();

    await h.page.click(`${card('t-kitchen')} [data-role=write]`);
    await h.page.click(`${card('t-kitchen')} [data-role=write]`);
    await h.until(() => document.querySelector('[data-role=card] [data-role=result]').textContent !== '',
      undefined, 'the write result');
    await h.quiet();
    const sent = JSON.parse(callsOf(h, 'UpdateFinishZones')[0].arg);
    assert.equal(sent.id, 't-kitchen');
    assert.match(sent.progressId, /^[0-9a-z]+-[0-9a-z]+-\d+$/);
    const result = (await text(h, `${card('t-kitchen')} [data-role=result]`)).split('\n');
    assert.equal(result[0], 'Совпало: 3; обновлено: 2; без изменений: 0; заблокировано: 1; ошибок: 0');
    assert.equal(result.length, 2);
    // The locked zone by its number and name, what happened in Russian, and no empty details.
    assert.equal(result[1], '1.04 Кладовая — недоступна для записи');
    assert.equal(await text(h, '[data-role=action-status]'), 'Тип зоны не прочитан: 0; неоднозначен: 0');
    // The inventory read again: the two editable kitchens hold the paint, the locked one not.
    assert.deepEqual((await kitchenWalls(h)).sort(), ['Краска', 'Краска', 'Плитка']);
    assert.match((await h.state()).changes.join('\n'), /Zone: elements 2 changed/);
    assert.equal(await h.page.isVisible('#finish-progress'), false);
  } finally {
    await h.close();
  }
});

test('"Обновить все" refuses an invalid card, then writes every type with totals', async () => {
  const h = await openProfile([KITCHEN, HALL]);
  try {
    await h.page.click('[data-role=add]');
    await h.until(() => document.querySelectorAll('[data-role=card][data-project=false]').length === 3,
      undefined, 'the added type');
    await h.quiet();
    const added = await h.page.evaluate(() =>
      document.querySelectorAll('[data-role=card][data-project=false]')[2].dataset.typeId);
    assert.equal(await h.page.evaluate(() => document.activeElement.dataset.field), 'name');
    await h.page.click('[data-role=update-all]');
    assert.equal(await text(h, '[data-role=action-status]'), 'Исправьте ошибки в типах');
    assert.equal(await h.page.getAttribute(`${card(added)} [data-field=name]`, 'title'),
      'Укажите непустое название типа');
    assert.equal(callsOf(h, 'UpdateAllFinishZones').length, 0);

    await h.page.fill(`${card(added)} [data-field=name]`, 'Склад');
    assert.equal(await h.page.getAttribute(`${card(added)} [data-field=name]`, 'title'), '');
    await h.page.click('[data-role=update-all]');
    assert.equal(await text(h, '[data-role=action-status]'), CONFIRM);
    // The pending edit is saved before the write, or the add-on would refuse the profile's type.
    await h.page.click('[data-role=update-all]');
    await h.until(() => /^Совпало/.test(document.querySelector('[data-role=action-status]').textContent),
      undefined, 'the totals');
    await h.quiet();
    assert.equal(await text(h, '[data-role=action-status]'),
      'Совпало: 4; обновлено: 2; без изменений: 1; заблокировано: 1; ошибок: 0\n' +
      'Тип зоны не прочитан: 0; неоднозначен: 0');
    assert.equal(await text(h, `${card('t-hall')} [data-role=result]`),
      'Совпало: 1; обновлено: 0; без изменений: 1; заблокировано: 0; ошибок: 0');
    assert.equal(await text(h, `${card(added)} [data-role=result]`),
      'Совпало: 0; обновлено: 0; без изменений: 0; заблокировано: 0; ошибок: 0');
    assert.equal(callsOf(h, 'SaveFinishType').length, 1);
    const sent = JSON.parse(callsOf(h, 'UpdateAllFinishZones')[0].arg);
    assert.deepEqual(Object.keys(sent), ['progressId']);
  } finally {
    await h.close();
  }
});

test('while a write runs: progress shows, the controls are locked and a refresh does nothing', async () => {
  const h = await openProfile([KITCHEN]);
  try {
    const held = h.hold('UpdateAllFinishZones');
    await h.page.click('[data-role=update-all]');
    await h.page.click('[data-role=update-all]');
    await held.answered;
    await h.until(() => /: \d+ \/ \d+$/.test(document.getElementById('finish-progress').textContent),
      undefined, 'a progress line');
    assert.equal(await h.page.isDisabled('[data-role=add]'), true);
    assert.equal(await h.page.isDisabled(`${card('t-kitchen')} [data-field=name]`), true);
    const before = h.calls.length;
    await h.page.evaluate(() => window.refreshFinishProject());
    await h.runFor(1000);
    assert.equal(h.calls.length, before);
    held.release();
    await h.until(() => /^Совпало/.test(document.querySelector('[data-role=action-status]').textContent),
      undefined, 'the totals');
    await h.quiet();
    assert.equal(await h.page.isDisabled('[data-role=add]'), false);
    assert.equal(await h.page.isVisible('#finish-progress'), false);
    // Once the write is over, a refresh reads the project again.
    await h.page.evaluate(() => window.refreshFinishProject());
    await h.quiet();
    assert.ok(h.calls.slice(before).some((c) => c.call === 'GetFinishZoneInventory'));
  } finally {
    await h.close();
  }
});

// Crafted replies in place of the add-on's: the page's own check of a write report.
test('a write report that does not fit the request is refused whole', async () => {
  const h = await openProfile([KITCHEN]);
  try {
    const zone = (id, status) => ({ id, status, field: '', errorCode: 0 });
    const G1 = '0A1B2C3D-0000-4000-8000-000000000001';
    const G2 = '{0a1b2c3d-0000-4000-8000-000000000002}';
    const entry = (over) => ({ id: 't-kitchen', matched: 2, updated: 2, unchanged: 0, locked: 0, failed: 0,
      zones: [zone(G1, 'updated'), zone(G2, 'updated')], ...over });
    const report = (results, over) => ({ success: true, results, unread: 0, ambiguous: 0, ...over });
    const refused = [
      report([entry({ zones: [zone(G1, 'updated'), zone(G1.toLowerCase(), 'updated')] })]),
      report([entry({ updated: 1 })]),
      report([entry({ zones: [zone(G1, 'updated'), zone(G2, 'failed')] })]),
      report([entry({ zones: [zone(G1, 'updated'), zone('not-a-guid', 'updated')] })]),
      report([entry({ id: 't-other' })]),
      report([entry(), entry()]),
      report([]),
      report([entry()], { unread: -1 }),
    ];
    const accepted = report([entry()]);
    for (const reply of [...refused, accepted]) {
      await h.page.evaluate((r) => {
        window.ACAPI.UpdateFinishZones = () => Promise.resolve(JSON.stringify(r));
      }, reply);
      await h.page.click(`${card('t-kitchen')} [data-role=write]`);
      await h.page.click(`${card('t-kitchen')} [data-role=write]`);
      await h.until(() => !document.querySelector('[data-role=add]').disabled, undefined, 'the write over');
      await h.quiet();
      const shown = await h.page.locator(`${card('t-kitchen')} [data-role=result]`).innerText();
      if (reply === accepted) {
        assert.equal(shown, 'Совпало: 2; обновлено: 2; без изменений: 0; заблокировано: 0; ошибок: 0');
      } else {
        assert.equal(shown, 'UpdateFinishZones: Ошибка связи с Archicad', JSON.stringify(reply));
      }
    }
  } finally {
    await h.close();
  }
});
