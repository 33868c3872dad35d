'use strict';
// Type cards against the add-on: validation shown after an attempted write, saving 400 ms after
// the last edit through one queue, a save refused because the file changed, deletion armed 3 s.
const test = require('node:test');
const assert = require('node:assert/strict');
const { profileText, openWithProfile } = require('./finish-helpers');

const FOLDER = 'C:\\Profiles';
const FILE = `${FOLDER}\\Base.json`;
const PLAIN = {
  id: 't-plain', name: 'Офис',
  ceiling: { type: null, plinth: null, heightMm: null, byZoneHeight: true },
  aboveCeiling: { type: null }, floor: { type: null, plinth: null }, walls: { finish: null },
  columns: { sameAsWalls: true, finish: null }, wallBottom: { finish: null, heightMm: null },
};
const CARD = '[data-role=card][data-type-id=t-plain]';

// The page with Base.json holding TYPES, opened.
const openProfile = (types = [PLAIN]) => openWithProfile('finish_page.json', FILE, types);

const field = (name) => `${CARD} [data-field=${name}]`;
const saves = (h) => h.calls.filter((c) => c.call === 'SaveFinishType');
const storedTypes = (h) => JSON.parse(h.fileText(FILE)).types;

async function shown(h) {
  return h.page.evaluate((card) => {
    const root = document.querySelector(card);
    const visible = (role) => !root.querySelector(`[data-role=${role}]`).hidden;
    return {
      ceiling: visible('ceiling-error'), bottom: visible('bottom-error'), bottomOff: visible('bottom-off'),
      armed: document.querySelector('[data-role=action-status]').textContent,
      chips: [...root.querySelectorAll('[data-role=chips] > *')].map((c) => c.textContent).join(' | '),
    };
  }, CARD);
}

test('a ceiling under 100 mm and a band without height fail; errors show after a write attempt', async () => {
  const h = await openProfile();
  try {
    const confirm = 'Подтвердите запись в зоны повторным нажатием';
    await h.page.fill(field('ceilingType'), 'qlmrk ceil');
    await h.page.uncheck(field('byZoneHeight'));
    await h.page.fill(field('ceilingHeight'), '99');
    // Not yet attempted: no error shown.
    assert.equal((await shown(h)).ceiling, false);
    await h.page.click(`${CARD} [data-role=write]`);
    assert.deepEqual({ ...(await shown(h)), chips: undefined },
      { ceiling: true, bottom: false, bottomOff: false, armed: '', chips: undefined });
    await h.page.fill(field('ceilingHeight'), '100');
    assert.equal((await shown(h)).ceiling, false);
    await h.page.fill(field('ceilingHeight'), '99');
    await h.page.check(field('byZoneHeight'));
    assert.equal(await h.page.isDisabled(field('ceilingHeight')), true);
    assert.equal((await shown(h)).ceiling, false);

    // A band finish needs a height; 0 switches the band off and is valid.
    assert.equal(await h.page.isDisabled(field('bottomHeight')), true);
    await h.page.selectOption(field('bottom'), 'Плитка');
    await h.page.click(`${CARD} [data-role=write]`);
    assert.equal((await shown(h)).bottom, true);
    assert.equal((await shown(h)).armed, '');
    await h.page.fill(field('bottomHeight'), '0');
    await h.page.click(`${CARD} [data-role=write]`);
    const after = await shown(h);
    assert.deepEqual({ bottom: after.bottom, bottomOff: after.bottomOff, armed: after.armed },
      { bottom: false, bottomOff: true, armed: confirm });
    assert.equal(after.chips, 'Потолок: qlmrk ceil | Пол: — не задано — | Стены: — не задано — | Низ: отключено');
    // "Как у стен" locks the column list; its value stays stored.
    assert.equal(await h.page.isDisabled(field('columns')), true);
  } finally {
    await h.close();
  }
});

test('two edits within 400 ms send one save; an edit during a held save is sent after it', async () => {
  const h = await openProfile();
  try {
    await h.page.fill(field('name'), 'Офис 1');
    await h.runFor(200);
    await h.page.fill(field('name'), 'Офис 2');
    await h.runFor(399);
    assert.equal(saves(h).length, 0);
    assert.equal(await h.page.locator(`${CARD} [data-role=status]`).innerText(), 'Не сохранено');
    await h.runFor(1);
    await h.quiet();
    assert.equal(saves(h).length, 1);
    assert.equal(JSON.parse(saves(h)[0].arg).name, 'Офис 2');
    assert.equal(storedTypes(h)[0].name, 'Офис 2');
    assert.equal(await h.page.locator(`${CARD} [data-role=status]`).innerText(), '');

    const held = h.hold('SaveFinishType');
    await h.page.fill(field('name'), 'Офис 3');
    await h.runFor(400);
    await held.answered;
    await h.page.fill(field('floorType'), 'Пол плитка');
    await h.runFor(400);
    assert.equal(saves(h).length, 2);
    held.release();
    await h.until(() => document.querySelector('[data-role=card] [data-role=status]').textContent === '',
      undefined, 'both saves done');
    await h.quiet();
    assert.equal(saves(h).length, 3);
    assert.deepEqual([storedTypes(h)[0].name, storedTypes(h)[0].floor.type], ['Офис 3', 'Пол плитка']);
  } finally {
    await h.close();
  }
});

test('an edit still waiting for its 400 ms is saved when the page closes', async () => {
  const h = await openProfile();
  try {
    await h.page.fill(field('name'), 'Офис закрыт');
    await h.runFor(100);
    assert.equal(saves(h).length, 0);
    await h.page.evaluate(() => window.dispatchEvent(new PageTransitionEvent('pagehide', { persisted: false })));
    await h.untilCalled('SaveFinishType');
    await h.quiet();
    assert.equal(saves(h).length, 1);
    assert.equal(storedTypes(h)[0].name, 'Офис закрыт');
  } finally {
    await h.close();
  }
});

test('a file changed behind the page: the save shows the conflict and offers a retry', async () => {
  const h = await openProfile();
  try {
    const other = profileText([{ ...PLAIN, name: 'Чужой' }]);
    await h.file(FILE, other);
    await h.page.fill(field('name'), 'Офис 2');
    await h.runFor(400);
    await h.quiet();
    assert.equal(await h.page.locator(`${CARD} [data-role=status]`).innerText(), 'Не сохранено: conflict: -2130313215');
    assert.equal(await h.page.isVisible(`${CARD} [data-role=retry]`), true);
    assert.equal(await h.page.locator('#top-note').innerText(), 'Ошибка: conflict: -2130313215');
    assert.equal(h.fileText(FILE), other);
    // The edit is kept: the retry sends it again, and the file is still refused.
    await h.page.click(`${CARD} [data-role=retry]`);
    await h.quiet();
    assert.equal(saves(h).length, 2);
    assert.equal(JSON.parse(saves(h)[1].arg).name, 'Офис 2');
  } finally {
    await h.close();
  }
});

test('"Удалить тип" deletes on a second click within 3 s only', async () => {
  const second = { ...PLAIN, id: 't-second', name: 'Склад' };
  const h = await openProfile([PLAIN, second]);
  try {
    const button = `${CARD} [data-role=delete]`;
    await h.page.click(button);
    assert.equal(await h.page.locator(button).innerText(), 'Нажмите ещё раз для удаления');
    await h.runFor(3000);
    assert.equal(await h.page.locator(button).innerText(), 'Удалить тип');
    await h.page.click(button);
    await h.runFor(2999);
    assert.equal(h.calls.filter((c) => c.call === 'DeleteFinishType').length, 0);
    await h.page.click(button);
    await h.until((card) => !document.querySelector(card), CARD, 'the card removed');
    await h.quiet();
    const deleted = h.calls.filter((c) => c.call === 'DeleteFinishType');
    assert.deepEqual(deleted.map((c) => c.arg), ['t-plain']);
    assert.deepEqual(storedTypes(h).map((x) => x.id), ['t-second']);
  } finally {
    await h.close();
  }
});

// A crafted reply in place of the add-on's: an added type must be new to the page.
test('"Добавить тип" refuses a returned id that already has a card', async () => {
  const h = await openProfile();
  try {
    await h.page.evaluate((type) => {
      window.ACAPI.AddFinishType = () => Promise.resolve(JSON.stringify({ success: true, type }));
    }, { ...PLAIN, name: '' });
    await h.page.click('[data-role=add]');
    await h.until(() => !document.querySelector('[data-role=add]').disabled, undefined, 'the add over');
    assert.equal(await h.page.locator('[data-role=profile-status]').innerText(),
      'Ошибка: AddFinishType: Ошибка связи с Archicad');
    assert.equal(await h.page.locator('[data-role=card][data-project=false]').count(), 1);
  } finally {
    await h.close();
  }
});
