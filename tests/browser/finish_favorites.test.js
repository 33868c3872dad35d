'use strict';
// The finishing page's favourites tab against the add-on: the check, and creating the missing
// favourites only after a second click within 5 s.
const test = require('node:test');
const assert = require('node:assert/strict');
const { Harness } = require('./harness');

// finish_page.json holds three of the ten recommended favourites.
const PRESENT = ['qlmrk wall', 'qlmrk ceil', 'qlmrk floor'];
// The others, in the recommended order.
const MISSING = ['qlmrk reveal up', 'qlmrk reveal side', 'qlmrk ceil side', 'qlmrk floor side', 'qlmrk window',
  'qlmrk skirting', 'qlmrk cornice'];
const byName = (names) => names.slice().sort((a, b) => a.localeCompare(b));

async function openFavorites() {
  const h = await Harness.openFinish('finish_page.json');
  await h.quiet();
  await h.page.click('[data-tab=favorites]');
  await h.until(() => document.querySelectorAll('#tab-favorites .check-list li').length === 10);
  return h;
}

const rows = (h) => h.page.$$eval('#tab-favorites .check-list li', (list) => list.map((li) => li.textContent));
const createButton = (h) => h.page.textContent('#favorites-create');
const creations = (h) => h.calls.filter((c) => c.call === 'CreateMissingFinishFavorites');

test('opening the tab checks the favourites, missing ones first', async () => {
  const h = await openFavorites();
  try {
    assert.equal(h.calls.filter((c) => c.call === 'CheckFinishFavorites').length, 1);
    const expected = [...byName(MISSING).map((n) => '\u2717' + n + ': Не найдено'),
      ...byName(PRESENT).map((n) => '\u2713' + n + ': Найдено')];
    assert.deepEqual(await rows(h), expected);
    assert.equal(await h.page.textContent('#tab-favorites .check-status'),
      'Рекомендуемых имён: 10; найдено: 3; отсутствует: 7');
    assert.equal(await h.page.textContent('[data-tab=favorites] .badge'), '7');
    assert.equal(await h.page.getAttribute('[data-tab=favorites] .badge', 'title'), 'Проблем в проверке: 7');
    assert.equal(await h.page.textContent('[data-check=favorites]'), 'Перепроверить');
    assert.equal(await h.page.getAttribute('#favorites-create', 'title'), 'Создать 7 отсутствующих');
    assert.equal(await h.page.textContent('.favorites-create .hint'),
      'Созданные избранные имеют базовые настройки; параметры и совместимость не проверяются');
    // Opening the tab again keeps the result.
    await h.page.click('[data-tab=properties]');
    await h.page.click('[data-tab=favorites]');
    await h.quiet();
    assert.equal(h.calls.filter((c) => c.call === 'CheckFinishFavorites').length, 1);
    assert.equal(h.failure, null);
  } finally {
    await h.close();
  }
});

test('one click arms the creation for 5 s; nothing is created when it lapses', async () => {
  const h = await openFavorites();
  try {
    await h.page.click('#favorites-create');
    assert.equal(await createButton(h), 'Подтвердите: создать 7');
    assert.equal(await h.page.isVisible('#favorites-cancel'), true);
    await h.runFor(4900);
    assert.equal(await createButton(h), 'Подтвердите: создать 7');
    await h.runFor(200);
    assert.equal(await createButton(h), 'Создать отсутствующие');
    assert.equal(await h.page.isHidden('#favorites-cancel'), true);
    // A click after the lapse arms again, and "Отмена записи" disarms.
    await h.page.click('#favorites-create');
    await h.page.click('#favorites-cancel');
    assert.equal(await createButton(h), 'Создать отсутствующие');
    await h.quiet();
    assert.deepEqual(creations(h), []);
    assert.deepEqual((await h.state()).changes, ['no changes']);
    assert.equal(h.failure, null);
  } finally {
    await h.close();
  }
});

test('a second click creates the missing favourites and checks again', async () => {
  const h = await openFavorites();
  try {
    await h.page.click('#favorites-create');
    await h.runFor(4000);
    const held = h.hold('CreateMissingFinishFavorites');
    await h.page.click('#favorites-create');
    await held.answered;
    assert.equal(await h.page.textContent('.favorites-message'), 'Создание избранного…');
    assert.equal(await h.page.isDisabled('#favorites-create'), true);
    held.release();
    await h.until(() => document.querySelector('#tab-favorites .check-status').textContent.includes('отсутствует: 0'));
    await h.quiet();
    assert.deepEqual(creations(h).map((c) => JSON.parse(c.arg)), [{ names: MISSING }]);
    assert.equal(await h.page.textContent('.favorites-message'), 'Создано: 7; ошибок: 0');
    assert.equal(h.calls.filter((c) => c.call === 'CheckFinishFavorites').length, 2);
    assert.ok((await rows(h)).every((row) => row.startsWith('\u2713')));
    assert.equal(await h.page.isHidden('[data-tab=favorites] .badge'), true);
    assert.equal(await h.page.isHidden('#favorites-create'), true);
    assert.equal(h.failure, null);
  } finally {
    await h.close();
  }
});

test('the creation is off while the page is locked or the check runs', async () => {
  const h = await openFavorites();
  try {
    await h.page.evaluate(() => beginUpdate());
    assert.equal(await h.page.isDisabled('#favorites-create'), true);
    assert.equal(await h.page.isDisabled('[data-check=favorites]'), true);
    await h.page.evaluate(() => endUpdate());
    assert.equal(await h.page.isEnabled('#favorites-create'), true);
    // A check that starts disarms the creation.
    await h.page.click('#favorites-create');
    const held = h.hold('CheckFinishFavorites');
    await h.page.click('[data-check=favorites]');
    await held.answered;
    assert.equal(await h.page.textContent('#tab-favorites .check-status'), 'Чтение данных проекта…');
    assert.equal(await h.page.isDisabled('#favorites-create'), true);
    assert.equal(await createButton(h), 'Создать отсутствующие');
    held.release();
    await h.quiet();
    assert.equal(await h.page.isEnabled('#favorites-create'), true);
    assert.deepEqual(creations(h), []);
    assert.equal(h.failure, null);
  } finally {
    await h.close();
  }
});
