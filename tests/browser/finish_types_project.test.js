'use strict';
// The project's own finish settings in the types tab, against the add-on: variants of one type
// name, project-only cards, the merged save with its ids; and project texts shown as text.
const test = require('node:test');
const assert = require('node:assert/strict');
const { profileText, openFinishPage, loadProfile } = require('./finish-helpers');

const FOLDER = 'C:\\Profiles';
const FILE = `${FOLDER}\\Base.json`;
const MARKUP = '<img src=x onerror=window.__pwned=1>';
const KITCHEN = {
  id: 't-kitchen', name: 'Кухня',
  ceiling: { type: 'qlmrk ceil', plinth: 'Карниз', heightMm: 2700, byZoneHeight: false },
  aboveCeiling: { type: null }, floor: { type: 'Пол плитка', plinth: 'Плинтус' }, walls: { finish: 'Плитка' },
  columns: { sameAsWalls: true, finish: null }, wallBottom: { finish: 'Плитка', heightMm: 900 },
};
const openPage = openFinishPage;
const load = loadProfile;

// The zone ids of a type name, as the page's inventory holds them.
const zoneIds = (h, name) => h.page.evaluate((n) => state.inventory.filter((z) => z.type === n).map((z) => z.id), name);
const boxes = (h) => h.page.evaluate(() => [...document.querySelectorAll('[data-role=project-box]')].map((box) => ({
  name: box.dataset.name,
  variants: box.querySelector(':scope > [data-role=variants]') ? box.querySelector(':scope > [data-role=variants]')
    .options.length - 1 : 0,
  card: box.querySelector('[data-role=card]') ? box.querySelector('[data-role=card]').dataset.typeId : null,
  line: box.querySelector('[data-role=project-line]') ? box.querySelector('[data-role=project-line]').textContent
    : null,
})));

test('project variants: chosen before the merged save, saved under "-import" ids', async () => {
  const h = await openPage();
  try {
    const [hall] = await zoneIds(h, 'Холл');
    // Ids that the project card and the imported type would take are taken already.
    const takenProject = { ...KITCHEN, id: `project:${hall}-project`, name: 'Склад' };
    const takenImport = { ...KITCHEN, id: `project:${hall}-import`, name: 'Кладовая' };
    await h.file(FILE, profileText([KITCHEN, takenProject, takenImport]));
    await load(h, FOLDER, 'Base');
    const [bath1, bath2] = await zoneIds(h, 'Санузел');
    assert.deepEqual(await boxes(h), [
      { name: 'Санузел', variants: 2, card: null, line: 'Санузел — 2 зоны · Разных вариантов: 2' },
      { name: 'Холл', variants: 0, card: `project:${hall}-project-project`, line: null },
    ]);
    const hallCard = `[data-role=card][data-type-id="project:${hall}-project-project"]`;
    assert.equal(await h.page.locator(`${hallCard} [data-role=compare]`).innerText(), 'Не сохранён в JSON');
    assert.equal(await h.page.isDisabled(`${hallCard} [data-role=write]`), true);
    assert.equal(await h.page.isVisible(`${hallCard} [data-role=delete]`), false);

    await h.page.click('[data-role=save]');
    assert.equal(await h.page.locator('[data-role=profile-status]').innerText(),
      'Не удалось сохранить тип «Санузел»: выберите вариант или устраните ошибки чтения');
    assert.equal(h.calls.filter((c) => c.call === 'SaveFinishProfile').length, 0);

    // Variants are sorted by their settings; the first writes "qlmrk ceil" (B2's) before "Потолок…".
    await h.page.selectOption('[data-role=project-box][data-name="Санузел"] > [data-role=variants]', { index: 1 });
    const bathCard = await h.page.evaluate(() =>
      document.querySelector('[data-role=project-box][data-name="Санузел"] [data-role=card]').dataset.typeId);
    assert.ok([`project:${bath1}-project`, `project:${bath2}-project`].includes(bathCard), bathCard);
    await h.page.click('[data-role=save]');
    await h.until(() => document.querySelector('[data-role=profile-status]').textContent === 'Типы сохранены в JSON',
      undefined, 'the merged save');
    await h.quiet();
    const stored = JSON.parse(h.fileText(FILE)).types;
    assert.deepEqual(stored.map((x) => [x.id, x.name]), [
      ['t-kitchen', 'Кухня'], [takenProject.id, 'Склад'], [takenImport.id, 'Кладовая'],
      [bathCard.replace(/-project$/, '-import'), 'Санузел'], [`project:${hall}-import-import`, 'Холл'],
    ]);
    assert.equal(stored[3].ceiling.type, 'qlmrk ceil');
    assert.deepEqual(await boxes(h), []);
    assert.equal(await h.page.locator('[data-role=card][data-project=false]').count(), 5);
  } finally {
    await h.close();
  }
});

test('a stored type differing from its zones takes the project variant on request', async () => {
  const h = await openPage();
  try {
    await h.file(FILE, profileText([{ ...KITCHEN, walls: { finish: 'Краска' } }]));
    await load(h, FOLDER, 'Base');
    const kitchen = '[data-role=card][data-type-id="t-kitchen"]';
    assert.equal(await h.page.locator(`${kitchen} [data-role=compare]`).innerText(), 'Есть различия с проектом');
    // One variant: chosen already.
    assert.equal(await h.page.locator(`${kitchen} [data-role=variants] option:checked`).innerText(),
      'Вариант 1: 3 зоны; qlmrk ceil / Пол плитка / Плитка');
    await h.page.click(`${kitchen} [data-role=use-variant]`);
    await h.until((k) => document.querySelector(`${k} [data-role=compare]`).textContent === 'Совпадает с проектом',
      kitchen, 'the type taken from the project');
    await h.quiet();
    const [stored] = JSON.parse(h.fileText(FILE)).types;
    assert.deepEqual([stored.id, stored.name, stored.walls.finish], ['t-kitchen', 'Кухня', 'Плитка']);
  } finally {
    await h.close();
  }
});

// The host's file names cannot hold "<" or ">": markup reaches the page in a profile's texts.
test('markup in a type name, a favourite and a material name renders literally', async () => {
  const h = await openPage();
  try {
    const type = { ...KITCHEN, name: MARKUP, ceiling: { ...KITCHEN.ceiling, type: MARKUP },
      walls: { finish: MARKUP }, columns: { sameAsWalls: false, finish: MARKUP } };
    await h.file(FILE, profileText([type]));
    await load(h, FOLDER, 'Base');
    const shown = await h.page.evaluate(() => {
      const root = document.querySelector('[data-role=card][data-project=false]');
      return {
        title: root.querySelector('[data-role=title]').textContent,
        chip: root.querySelector('[data-role=chips]').firstChild.textContent,
        ceiling: root.querySelector('[data-field=ceilingType]').value,
        walls: root.querySelector('[data-field=walls] option:checked').textContent,
        columns: root.querySelector('[data-field=columns] option:checked').textContent,
        images: document.querySelectorAll('img').length,
      };
    });
    assert.deepEqual(shown, {
      title: MARKUP, chip: `Потолок: ${MARKUP}`, ceiling: MARKUP, walls: MARKUP, columns: MARKUP, images: 0,
    });
    await h.runFor(1000);
    assert.equal(await h.page.evaluate(() => window.__pwned), undefined);
  } finally {
    await h.close();
  }
});

test('zones whose settings cannot be read: listed with their problems, and no merged save', async () => {
  const h = await openPage('finish_types_unresolved.json');
  try {
    const [unread, unsupported] = await zoneIds(h, 'Склад');
    const problems = [`${unread}: walls.finish`, `${unsupported}: Не поддерживается пресетом: ceiling.enabled`];
    const lines = (selector) => h.page.evaluate((s) =>
      [...document.querySelectorAll(`${s} [data-role=zone-problem]`)].map((el) => el.textContent), selector);
    assert.deepEqual(await boxes(h), [{ name: 'Склад', variants: 0, card: null,
      line: 'Склад — 2 зоны · Настройки не прочитаны: 2' }]);
    assert.deepEqual(await lines('[data-role=project-box]'), problems);

    await h.file(FILE, profileText([]));
    await load(h, FOLDER, 'Base');
    await h.page.click('[data-role=save]');
    assert.equal(await h.page.locator('[data-role=profile-status]').innerText(),
      'Не удалось сохранить тип «Склад»: выберите вариант или устраните ошибки чтения');

    // A stored type of that name: the box goes, the card lists the zones.
    await h.page.click('[data-role=add]');
    await h.until(() => document.querySelector('[data-role=card][data-project=false] [data-field=name]'), undefined,
      'the added type');
    await h.quiet();
    await h.page.fill('[data-role=card][data-project=false] [data-field=name]', 'Склад');
    assert.deepEqual(await boxes(h), []);
    assert.equal(await h.page.locator('[data-role=card][data-project=false] [data-role=compare]').innerText(),
      'Настройки не прочитаны: 2 · Сравнение недоступно');
    assert.deepEqual(await lines('[data-role=card][data-project=false]'), problems);
  } finally {
    await h.close();
  }
});
