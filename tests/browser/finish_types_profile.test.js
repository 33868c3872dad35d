'use strict';
// The finish types tab's profile block against the add-on: file names as typed, the folder scan,
// loading a scanned name in its own letter case, creating and then loading.
const test = require('node:test');
const assert = require('node:assert/strict');
const { Harness } = require('./harness');

const FOLDER = 'C:\\Profiles';
const KITCHEN = {
  id: 't-kitchen', name: 'Кухня',
  ceiling: { type: 'qlmrk ceil', plinth: 'Карниз', heightMm: 2700, byZoneHeight: false },
  aboveCeiling: { type: null }, floor: { type: 'Пол плитка', plinth: 'Плинтус' }, walls: { finish: 'Плитка' },
  columns: { sameAsWalls: true, finish: null }, wallBottom: { finish: 'Плитка', heightMm: 900 },
};
const STORED = '[data-role=card][data-project=false]';
const profileText = (types) => JSON.stringify({ format: 'QuillmarkFinishProfiles', version: 1, types });

async function openPage(files) {
  const h = await Harness.openFinish('finish_page.json', { files });
  await h.until(() => !document.querySelector('[data-role=folder]').disabled && window.ACBridge &&
    document.querySelector('[data-role=folder]').value !== '', undefined, 'the start-up read');
  await h.quiet();
  return h;
}

async function scan(h, folder) {
  await h.page.fill('[data-role=folder]', folder);
  await h.page.press('[data-role=folder]', 'Enter');
  await h.until(() => !document.querySelector('[data-role=profile-name]').disabled, undefined, 'the scan');
  await h.quiet();
}

const status = (h) => h.page.locator('[data-role=profile-status]').innerText();

async function buttons(h) {
  return h.page.evaluate(() => {
    const state = (role) => {
      const b = document.querySelector(`[data-role=${role}]`);
      return b.disabled ? b.title : 'on';
    };
    return { load: state('load'), create: state('create'), invalid: document.querySelector('[data-role=profile-name]')
      .classList.contains('invalid') || document.querySelector('[data-role=profile-name]').style.borderColor !== '' };
  });
}

test('typed file names: parsed, matched against the scan, refused', async () => {
  const h = await openPage({ [`${FOLDER}\\Base.json`]: profileText([KITCHEN]), [`${FOLDER}\\notes.txt`]: 'x' });
  try {
    await scan(h, FOLDER);
    assert.equal(await status(h), 'Найдено JSON-профилей: 1');
    const exists = 'Файл с таким именем уже есть';
    const invalid = 'Недопустимое имя файла';
    const hint = 'Выберите файл из списка или введите новое имя';
    const cases = [
      { typed: 'Новый', load: hint, create: 'on', invalid: false },
      { typed: 'Новый.json', load: hint, create: 'on', invalid: false },
      { typed: 'base', load: 'on', create: exists, invalid: false },
      { typed: ' BASE.JSON ', load: 'on', create: exists, invalid: false },
      { typed: 'Новый.txt', load: invalid, create: invalid, invalid: true },
      { typed: 'dir/Новый.json', load: invalid, create: invalid, invalid: true },
      { typed: 'Новый.', load: invalid, create: invalid, invalid: true },
      { typed: 'a:b', load: invalid, create: invalid, invalid: true },
      { typed: '', load: hint, create: hint, invalid: false },
    ];
    for (const c of cases) {
      await h.page.fill('[data-role=profile-name]', c.typed);
      const expected = { load: c.load, create: c.create, invalid: c.invalid };
      assert.deepEqual(await buttons(h), expected, JSON.stringify(c.typed));
    }
    // Another letter case loads the file under the scanned spelling.
    await h.page.fill('[data-role=profile-name]', 'bAsE');
    await h.page.press('[data-role=profile-name]', 'Enter');
    await h.until(() => document.querySelector('[data-role=card][data-project=false]'), undefined,
      'the loaded profile');
    await h.quiet();
    const open = h.calls.find((c) => c.call === 'OpenFinishProfile');
    assert.deepEqual(JSON.parse(open.arg), { folder: FOLDER, name: 'Base.json', create: false });
    assert.equal(await h.page.inputValue('[data-role=profile-name]'), 'Base.json');
    assert.equal(await status(h), `Активный файл: ${FOLDER} / Base.json`);
    assert.equal(await h.page.locator(`${STORED} [data-role=title]`).innerText(), 'Кухня');
  } finally {
    await h.close();
  }
});

test('an empty folder and a failing scan say so; the save needs an open profile', async () => {
  const h = await openPage({});
  try {
    await scan(h, FOLDER.replace('Profiles', 'Nothing'));
    assert.match(await status(h), /^Ошибка: folder: /);
    await h.file(`${FOLDER}\\readme.txt`, 'x');
    await scan(h, FOLDER);
    assert.equal(await status(h), 'В папке нет JSON-профилей');
    await h.page.fill('[data-role=folder]', '  ');
    await h.page.press('[data-role=folder]', 'Enter');
    assert.equal(await status(h), 'Укажите папку и имя JSON-файла');
    assert.equal(await h.page.getAttribute('[data-role=save]', 'title'), 'Активный файл не выбран');
    assert.equal(await h.page.isDisabled('[data-role=add]'), true);
  } finally {
    await h.close();
  }
});

test('create, then load: the new file is made, listed and opened again', async () => {
  const h = await openPage({ [`${FOLDER}\\Base.json`]: profileText([KITCHEN]) });
  try {
    await scan(h, FOLDER);
    // Enter creates when the name is not there to load.
    await h.page.fill('[data-role=profile-name]', 'Новый');
    await h.page.press('[data-role=profile-name]', 'Enter');
    await h.until(() => /Новый\.json$/.test(document.querySelector('[data-role=profile-status]').textContent),
      undefined, 'the new profile open');
    await h.quiet();
    assert.equal(h.fileText(`${FOLDER}\\Новый.json`), profileText([]));
    assert.equal(await h.page.locator(STORED).count(), 0);
    assert.equal(await h.page.isDisabled('[data-role=add]'), false);

    await h.page.fill('[data-role=profile-name]', 'Base');
    await h.page.click('[data-role=load]');
    await h.until(() => document.querySelectorAll('[data-role=card][data-project=false]').length === 1, undefined,
      'Base loaded');
    await h.quiet();
    // The rescan after opening lists the new file: it loads now, and cannot be created again.
    await h.page.fill('[data-role=profile-name]', 'новый');
    assert.deepEqual(await buttons(h), { load: 'on', create: 'Файл с таким именем уже есть', invalid: false });
    await h.page.click('[data-role=load]');
    await h.until(() => /Новый\.json$/.test(document.querySelector('[data-role=profile-status]').textContent),
      undefined, 'the new profile open again');
    assert.equal(await h.page.locator(STORED).count(), 0);
  } finally {
    await h.close();
  }
});

// Crafted replies in place of the add-on's: the page's own checks of a profile state and a list.
test('a profile state or a profile list that breaks the contract is refused', async () => {
  const h = await openPage({ [`${FOLDER}\\Base.json`]: profileText([KITCHEN]) });
  try {
    await scan(h, FOLDER);
    const state = (over) => ({ success: true, storageReady: true, folder: FOLDER, name: 'Base.json', types: [KITCHEN],
      ...over });
    const refused = [
      state({ name: 'Other.json' }),
      state({ storageReady: false }),
      state({ folder: '' }),
      state({ types: [KITCHEN, KITCHEN] }),
      state({ types: [{ ...KITCHEN, ceiling: { ...KITCHEN.ceiling, heightMm: -1 } }] }),
      state({ types: [{ ...KITCHEN, walls: {} }] }),
      state({ defaultFolder: 5 }),
    ];
    for (const [index, reply] of refused.entries()) {
      await h.page.evaluate((r) => {
        window.ACAPI.OpenFinishProfile = () => {
          window.__opened = (window.__opened || 0) + 1;
          return Promise.resolve(JSON.stringify(r));
        };
      }, reply);
      await h.page.fill('[data-role=profile-name]', 'Base');
      await h.page.click('[data-role=load]');
      await h.until((n) => window.__opened === n && !document.querySelector('[data-role=load]').disabled, index + 1,
        'the open over');
      assert.equal(await status(h), 'Ошибка: OpenFinishProfile: Ошибка связи с Archicad', JSON.stringify(reply));
    }
    assert.equal(await h.page.locator(STORED).count(), 0);

    await h.page.evaluate(() => {
      const reply = JSON.stringify({ success: true, profiles: ['a\\b.json'] });
      window.ACAPI.GetFinishProfiles = () => Promise.resolve(reply);
    });
    await scan(h, 'C:\\Other');
    assert.equal(await status(h), 'Ошибка: GetFinishProfiles: Ошибка связи с Archicad');
  } finally {
    await h.close();
  }
});
