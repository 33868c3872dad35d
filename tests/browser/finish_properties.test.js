'use strict';
// The finishing page's properties tab against the add-on: which property carries each marker, the
// pickers, writing the descriptions and what the counts say.
const test = require('node:test');
const assert = require('node:assert/strict');
const { Harness } = require('./harness');

async function openProperties(fixture = 'finish_page.json') {
  const h = await Harness.openFinish(fixture);
  await h.quiet();
  await h.page.click('[data-tab=properties]');
  await h.page.check('#properties-show-zone');
  return h;
}

const row = (purpose) => `#tab-properties tr[data-purpose=${purpose}]`;
const summary = (h, purpose) => h.page.textContent(`${row(purpose)} summary`);
const match = (h, purpose) => h.page.textContent(`${row(purpose)} td:last-child`);
const status = (h) => h.page.textContent('#properties-status');
const applies = (h) => h.calls.filter((c) => c.call === 'ApplyFinishDescriptions').map((c) => JSON.parse(c.arg));
// The add-on's replies are JSON texts.
const replies = (h, name) => h.calls.filter((c) => c.call === name).map((c) => JSON.parse(c.reply));
const lastProperties = (h) => replies(h, 'GetFinishProperties').pop().properties;

async function choose(h, purpose, search, label) {
  await h.page.click(`${row(purpose)} summary`);
  await h.page.fill(`${row(purpose)} input[type=search]`, search);
  await h.page.click(`${row(purpose)} .picker-option:text-is("${label}")`);
}

// The properties are read again after every apply; a test looks at the page after that read.
async function apply(h) {
  const from = h.calls.length;
  await h.page.click('#properties-apply');
  await h.until(() => document.getElementById('properties-status').textContent.startsWith('Записано'));
  await h.untilCalled('GetFinishProperties', from);
  await h.quiet();
}

test('markers: a longer marker does not count, two carriers are ambiguous', async () => {
  const h = await openProperties();
  try {
    assert.match(await status(h), /^Загружено свойств: 6\. Выбор записывается кнопкой «Применить описания»\.$/);
    const cases = [
      // The description holds quill_mark_fin_type_ceil and, elsewhere, quill_mark_fin_type_ceil_cornice.
      ['type_ceil', 'Найдено', 'Отделка/Тип потолка'],
      // Held only as the start of longer markers.
      ['type', 'Не найдено', '— выберите свойство —'],
      ['type_floor', 'Неоднозначно: 2', '— выберите свойство —'],
      ['main_material', 'Не найдено', '— выберите свойство —'],
    ];
    for (const [purpose, found, chosen] of cases) {
      assert.equal(await match(h, purpose), found, purpose);
      assert.equal(await summary(h, purpose), chosen, purpose);
    }
    assert.equal(await h.page.getAttribute(`${row('type_ceil')} td:first-child`, 'title'), 'quill_mark_fin_type_ceil');
    assert.equal(await h.page.textContent('#tab-properties .check-status'),
      'Маркеров: 24; найдено однозначно: 1; отсутствует: 22; неоднозначно: 1');
    assert.equal(await h.page.textContent('[data-tab=properties] .badge'), '23');
    // The purposes in their order, results apart; the zone section folds away with its box.
    const order = await h.page.$$eval('#tab-properties tr[data-purpose]',
      (rows) => rows.map((r) => r.dataset.purpose));
    assert.equal(order.length, 24);
    assert.deepEqual(order.slice(0, 3), ['has_ceil', 'has_floor', 'floor_by_slab']);
    assert.deepEqual(order.slice(14, 16), ['ceil_result', 'main_result']);
    await h.page.uncheck('#properties-show-zone');
    assert.equal(await h.page.isHidden(row('type_ceil')), true);
    assert.equal(await h.page.isVisible(row('ceil_result')), true);
    assert.equal(h.failure, null);
  } finally {
    await h.close();
  }
});

test('the picker searches group/name and a choice survives the next load', async () => {
  const h = await openProperties();
  try {
    await h.page.click(`${row('type_floor')} summary`);
    // The picker is filled once the project's properties arrive.
    await h.page.waitForSelector(`${row('type_floor')} .picker-tree .picker-option`);
    const visible = () => h.page.$$eval(`${row('type_floor')} .picker-tree .picker-option`,
      (options) => options.map((o) => o.textContent));
    assert.deepEqual(await visible(), ['— выберите свойство —', 'Карниз', 'Пол', 'Пол (копия)', 'Стены', 'Тип потолка',
      'Примечание']);
    await h.page.fill(`${row('type_floor')} input[type=search]`, 'ПРОЧЕЕ/прим');
    assert.deepEqual(await visible(), ['— выберите свойство —', 'Примечание']);
    assert.equal(await h.page.isVisible(`${row('type_floor')} .picker-group summary:text-is("Прочее")`), true);
    await h.page.fill(`${row('type_floor')} input[type=search]`, 'нет такого');
    assert.equal(await h.page.textContent(`${row('type_floor')} .picker-tree .muted`), 'Свойства не найдены');
    await h.page.fill(`${row('type_floor')} input[type=search]`, 'копия');
    await h.page.click(`${row('type_floor')} .picker-option:text-is("Пол (копия)")`);
    assert.equal(await summary(h, 'type_floor'), 'Отделка/Пол (копия)');

    // Cleared by hand: the next load leaves the row as the user left it.
    await choose(h, 'type_ceil', '', '— выберите свойство —');
    await h.page.click('[data-check=properties]');
    await h.quiet();
    assert.equal(await summary(h, 'type_floor'), 'Отделка/Пол (копия)');
    assert.equal(await summary(h, 'type_ceil'), '— выберите свойство —');
    assert.equal(h.failure, null);
  } finally {
    await h.close();
  }
});

test('applying writes "purpose (marker)", carries the format block over and counts the statuses', async () => {
  const h = await openProperties();
  try {
    await choose(h, 'main_material', 'стены', 'Стены');
    const ids = Object.fromEntries(lastProperties(h).map((p) => [p.name, p.id]));
    await apply(h);
    assert.deepEqual(applies(h), [{ overwrite: false, items: [
      { id: ids['Отделка/Тип потолка'], marker: 'quill_mark_fin_type_ceil',
        description: 'Тип потолка (quill_mark_fin_type_ceil)' },
      { id: ids['Отделка/Стены'], marker: 'quill_mark_fin_main_material',
        description: 'Основная отделка стен (quill_mark_fin_main_material)' }] }]);
    assert.equal(await status(h), 'Записано: 1; без изменений: 0; пропущено: 1; нет свойства: 0; ошибок: 0');
    // Read again, the status as the apply left it.
    assert.equal(await match(h, 'main_material'), 'Найдено');

    await h.page.check('#properties-overwrite');
    await apply(h);
    assert.equal(applies(h)[1].overwrite, true);
    assert.equal(await status(h), 'Записано: 1; без изменений: 1; пропущено: 0; нет свойства: 0; ошибок: 0');
    const descriptions = Object.fromEntries(lastProperties(h).map((p) => [p.name, p.description]));
    assert.equal(descriptions['Отделка/Тип потолка'], 'Тип потолка (quill_mark_fin_type_ceil) {@gdl:tip_pot; 0}');
    assert.equal(descriptions['Отделка/Стены'], 'Основная отделка стен (quill_mark_fin_main_material)');

    // The read-back fails: "verify" is an error.
    await choose(h, 'type_ceil', '', '— выберите свойство —');
    await choose(h, 'main_material', 'примечание', 'Примечание');
    await h.fail('ACAPI_Property_GetPropertyDefinition', 2);
    await apply(h);
    assert.equal(applies(h)[2].items.length, 1);
    assert.deepEqual(replies(h, 'ApplyFinishDescriptions')[2].results.map((r) => r.status), ['verify']);
    assert.equal(await status(h), 'Записано: 0; без изменений: 0; пропущено: 0; нет свойства: 0; ошибок: 1');
    assert.equal(h.failure, null);
  } finally {
    await h.close();
  }
});

test('controls wait for the queue and for locks; nothing chosen means no apply', async () => {
  const h = await openProperties();
  try {
    const disabled = () => h.page.evaluate(() => ({
      apply: document.getElementById('properties-apply').disabled,
      overwrite: document.getElementById('properties-overwrite').disabled,
      search: document.querySelector('#tab-properties input[type=search]').disabled,
    }));
    const all = (value) => ({ apply: value, overwrite: value, search: value });
    assert.deepEqual(await disabled(), all(false));
    const held = h.hold('ApplyFinishDescriptions');
    await h.page.click('#properties-apply');
    await held.answered;
    assert.equal(await status(h), 'Запись описаний в свойства проекта…');
    assert.deepEqual(await disabled(), all(true));
    held.release();
    await h.until(() => !document.getElementById('properties-apply').disabled);
    await h.quiet();

    await h.page.evaluate(() => beginUpdate());
    assert.deepEqual(await disabled(), all(true));
    await h.page.evaluate(() => endUpdate());
    assert.deepEqual(await disabled(), all(false));

    await choose(h, 'type_ceil', '', '— выберите свойство —');
    assert.equal(await h.page.isDisabled('#properties-apply'), true);
    assert.equal(h.failure, null);
  } finally {
    await h.close();
  }
});

test('project texts are shown as text, never run as markup', async () => {
  const h = await openProperties('finish_properties_injection.json');
  try {
    const evil = '<img src=x onerror=window.__pwned=1>';
    assert.equal(await summary(h, 'has_ceil'), `${evil}/${evil}`);
    await h.page.click(`${row('has_ceil')} summary`);
    await h.page.fill(`${row('has_ceil')} input[type=search]`, 'img');
    assert.equal(await h.page.textContent(`${row('has_ceil')} .picker-group > summary`), evil);
    assert.equal(await h.page.textContent(`${row('has_ceil')} .picker-option.chosen`), evil);
    await h.page.click(`${row('has_ceil')} .picker-option.chosen`);
    await apply(h);
    await h.runFor(100);
    assert.equal(await h.page.evaluate(() => document.querySelectorAll('img').length), 0);
    assert.equal(await h.page.evaluate(() => window.__pwned), undefined);
    assert.equal(h.failure, null);
  } finally {
    await h.close();
  }
});
