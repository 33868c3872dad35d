'use strict';
// The finishing page's frame against the add-on: start-up without a bridge and the reconnection,
// the bridge client's reply checks, the progress display, refresh during an update, texts, themes.
const test = require('node:test');
const assert = require('node:assert/strict');
const { Harness } = require('./harness');

async function withFinishPage(options, body) {
  const h = await Harness.openFinish('finish_page.json', options);
  try {
    await body(h);
    assert.equal(h.failure, null);
  } finally {
    await h.close();
  }
}

const note = (h) => h.page.textContent('#top-note');
const calledNames = (h, from = 0) => h.calls.slice(from).map((c) => c.call);

test('without a bridge the page waits, calls nothing, and connects once the object is there', async () => {
  await withFinishPage({ bind: false }, async (h) => {
    await h.until(() => document.getElementById('top-note').textContent.startsWith('Ошибка'));
    assert.equal(await note(h), 'Ошибка: Нет подключения к Archicad. Ожидание моста…');
    assert.equal(await h.page.textContent('#properties-status'),
      'Запись описаний недоступна: нет подключения к Archicad');
    await h.runFor(500);
    assert.deepEqual(h.calls, []);

    // As the harness binds it, only later: every call goes to the add-on.
    await h.page.evaluate((names) => {
      window.__acapiStarted = 0;
      window.__acapiSettled = 0;
      const settled = () => { window.__acapiSettled += 1; };
      const api = {};
      for (const name of names) {
        api[name] = (...arg) => {
          window.__acapiStarted += 1;
          const reply = window[`__acapi_${name}`](...arg);
          reply.then(settled, settled);
          return reply;
        };
      }
      window.ACAPI = api;
    }, h.functions);
    assert.deepEqual(h.calls, []);
    await h.runFor(100);
    await h.quiet();
    const names = calledNames(h);
    for (const name of ['GetFinishOptions', 'GetFinishZoneInventory', 'GetFinishProperties']) {
      assert.ok(names.includes(name), `${name} in ${names}`);
    }
    assert.equal(await note(h), '');
    assert.match(await h.page.textContent('#properties-status'), /^Загружено свойств: 6\./);
    // Connected: no more polling.
    const count = h.calls.length;
    await h.runFor(1000);
    assert.equal(h.calls.length, count);
  });
});

test('the bridge client checks every reply', async () => {
  await withFinishPage({}, async (h) => {
    await h.quiet();
    // Each case puts a crafted function on the page's bridge object and runs one client operation.
    const LINK = 'Ошибка связи с Archicad';
    const zones = (...list) => ({ success: true, zones: list.map((z) => ({
      id: 'z', type: '', rawName: '', editable: true, status: 'empty', source: 'none', ...z })) });
    const ready = { type: 'A', rawName: 'A', status: 'ready', source: 'gdl' };
    const noOptions = { ceilingPlinths: [], aboveCeiling: [], floorTypes: [], floorPlinths: [], wallFinishes: [],
      columnFinishes: [], wallBottomFinishes: [] };
    const cases = [
      ['options: an option without a name', 'options', 'GetFinishOptions',
        { success: true, ceilingTypes: [{ id: 'a', name: '' }], ...noOptions }, LINK],
      ['options: a list missing', 'options', 'GetFinishOptions', { success: true }, LINK],
      ['options: refused', 'options', 'GetFinishOptions', { success: false, errorCode: -2130313215 },
        'Не удалось прочитать данные проекта (код -2130313215)'],
      ['project read: the member is no array', 'read', 'GetFinishProperties', { success: true, properties: {} },
        'Не удалось прочитать данные проекта (код ?)'],
      ['storage call: stage, code and recovery file', 'storage', 'GetFinishState',
        { success: false, stage: 'write', errorCode: -5, recoveryFile: 'C:\\p\\a.json.tmp' },
        'write: -5 / C:\\p\\a.json.tmp'],
      ['storage call: without a stage', 'storage', 'GetFinishState', { success: false }, 'GetFinishState: ?'],
      ['storage call: the check fails', 'checked', 'GetFinishState', { success: true }, 'GetFinishState: ' + LINK],
      ['zones: an id twice', 'zones', 'GetFinishZoneInventory', zones({}, {}), LINK],
      ['zones: ready without a source', 'zones', 'GetFinishZoneInventory', zones({ ...ready, source: 'none' }), LINK],
      ['zones: an unknown status', 'zones', 'GetFinishZoneInventory', zones({ status: 'odd' }), LINK],
      ['zones: editable missing', 'zones', 'GetFinishZoneInventory', zones({ editable: undefined }), LINK],
      ['zones: a ready preset missing', 'zones', 'GetFinishZoneInventory',
        zones({ ...ready, presetStatus: 'ready', presetField: '', preset: null }), LINK],
      ['zones: a negative preset index', 'zones', 'GetFinishZoneInventory',
        zones({ ...ready, presetStatus: 'unread', presetField: 'f', preset: null, presetIndex: -1 }), LINK],
      ['zones: accepted', 'zones', 'GetFinishZoneInventory', zones({ id: 'y' },
        { ...ready, editable: false, source: 'property', presetStatus: 'unread', presetField: 'f', preset: null,
          presetIndex: 2 }), 'ok'],
      ['reply not JSON', 'read', 'GetFinishProperties', '{', 'GetFinishProperties: ' + LINK],
    ];
    for (const [label, operation, name, reply, expected] of cases) {
      const got = await h.page.evaluate(async ({ operation, name, reply }) => {
        const real = window.ACAPI[name];
        window.ACAPI[name] = () => Promise.resolve(typeof reply === 'string' ? reply : JSON.stringify(reply));
        try {
          if (operation === 'options') await ACBridge.options();
          if (operation === 'read') await ACBridge.projectRead(name, 'properties');
          if (operation === 'storage') await ACBridge.storageCall(name);
          if (operation === 'checked') await ACBridge.storageCall(name, undefined, (r) => 'types' in r);
          if (operation === 'zones') await ACBridge.zoneInventory();
          return 'ok';
        } catch (e) {
          return e.message;
        } finally {
          window.ACAPI[name] = real;
        }
      }, { operation, name, reply });
      assert.equal(got, expected, label);
    }

    // No argument means none at all; an object goes as its JSON text; a missing function waits.
    const passed = await h.page.evaluate(async () => {
      const seen = [];
      window.ACAPI.Probe = (...arg) => { seen.push(arg); return { success: true }; };
      await ACBridge.call('Probe');
      await ACBridge.call('Probe', 'text');
      await ACBridge.call('Probe', { a: 1 });
      delete window.ACAPI.Probe;
      let missing = '';
      await ACBridge.call('Probe').catch((e) => { missing = e.message; });
      return { seen, missing, global: window.ACBridge === ACBridge };
    });
    assert.deepEqual(passed, {
      seen: [[], ['text'], ['{"a":1}']], missing: 'Нет подключения к Archicad. Ожидание моста…', global: true,
    });
  });
});

test('progress is shown only when it belongs to the running update', async () => {
  await withFinishPage({}, async (h) => {
    await h.quiet();
    const text = () => h.page.textContent('#finish-progress-text');
    const push = (progress) => h.page.evaluate((p) => window.setFinishUpdateProgress(
      p && typeof p === 'object' && p.progressId === 'ID' ? { ...p, progressId: state.progressId } : p), progress);

    // Not running: ignored.
    await push({ stage: 'scan', current: 1, total: 2, progressId: 'ID' });
    assert.equal(await h.page.isHidden('#finish-progress'), true);

    const id = await h.page.evaluate(() => beginUpdate());
    assert.match(id, /^[0-9a-z]+-[0-9a-z]+-1$/);
    assert.equal(await h.page.isVisible('#finish-progress'), true);
    assert.equal(await text(), 'Ожидание данных о ходе обновления…');

    const ignored = [
      ['another id', { stage: 'scan', current: 1, total: 2, progressId: id + 'x' }],
      ['no id', { stage: 'scan', current: 1, total: 2 }],
      ['write with total 3', { stage: 'write', current: 1, total: 3, progressId: 'ID' }],
      ['read with total 2', { stage: 'read', current: 0, total: 2, progressId: 'ID' }],
      ['current above total', { stage: 'scan', current: 11, total: 10, progressId: 'ID' }],
      ['negative current', { stage: 'scan', current: -1, total: 10, progressId: 'ID' }],
      ['non-integer', { stage: 'scan', current: 1.5, total: 10, progressId: 'ID' }],
      ['number as text', { stage: 'scan', current: '1', total: 10, progressId: 'ID' }],
      ['unknown stage', { stage: 'draw', current: 1, total: 10, progressId: 'ID' }],
      ['not an object', 'scan'],
      ['an array', ['scan', 1, 2]],
      ['null', null],
    ];
    for (const [label, progress] of ignored) {
      await push(progress);
      assert.equal(await text(), 'Ожидание данных о ходе обновления…', label);
    }

    await push({ stage: 'scan', current: 3, total: 10, progressId: 'ID' });
    assert.equal(await text(), 'Поиск зон: 3 / 10');
    assert.equal(await h.page.evaluate(() => document.getElementById('finish-progress-fill').style.width), '30%');
    const stages = [['read', 'Чтение настроек (пакет)'], ['prepare', 'Подготовка зон'],
      ['write', 'Запись настроек (пакет)'], ['verify', 'Проверка зон'], ['finalize', 'Завершение обработки зон']];
    for (const [stage, name] of stages) {
      const total = stage === 'read' || stage === 'write' ? 1 : 4;
      await push({ stage, current: 1, total, progressId: 'ID' });
      assert.equal(await text(), `${name}: 1 / ${total}`);
    }
    // An ignored push keeps the last accepted one.
    await push({ stage: 'scan', current: 5, total: 4, progressId: 'ID' });
    assert.equal(await text(), 'Завершение обработки зон: 1 / 4');

    await h.page.evaluate(() => endUpdate());
    assert.equal(await h.page.isHidden('#finish-progress'), true);
    assert.equal(await h.page.evaluate(() => state.progressId), '');
    // The next update takes the next id of the same page load.
    const next = await h.page.evaluate(() => { const n = beginUpdate(); endUpdate(); return n; });
    assert.equal(next, id.replace(/1$/, '2'));
  });
});

test('refreshFinishProject does nothing during an update and re-reads the project otherwise', async () => {
  await withFinishPage({}, async (h) => {
    await h.quiet();
    await h.page.evaluate(() => beginUpdate());
    let from = h.calls.length;
    await h.page.evaluate(() => window.refreshFinishProject());
    await h.runFor(1000);
    assert.deepEqual(calledNames(h, from), []);

    await h.page.evaluate(() => endUpdate());
    from = h.calls.length;
    await h.page.evaluate(() => window.refreshFinishProject());
    await h.quiet();
    const names = calledNames(h, from);
    for (const name of ['GetFinishZoneInventory', 'GetFinishProperties', 'GetFinishOptions']) {
      assert.ok(names.includes(name), `${name} in ${names}`);
    }
    // The add-on asks for it each time it shows the palette again.
    from = h.calls.length;
    await h.message(2);
    await h.message(3);
    await h.quiet();
    assert.ok(calledNames(h, from).includes('GetFinishZoneInventory'));
  });
});

test('texts: plural forms, placeholders, a missing key', async () => {
  await withFinishPage({}, async (h) => {
    const forms = await h.page.evaluate(() => [0, 1, 2, 4, 5, 11, 12, 14, 21, 22, 25, 101, 111, 112, 122]
      .map((n) => zonesText(n)));
    assert.deepEqual(forms, ['0 зон', '1 зона', '2 зоны', '4 зоны', '5 зон', '11 зон', '12 зон', '14 зон', '21 зона',
      '22 зоны', '25 зон', '101 зона', '111 зон', '112 зон', '122 зоны']);
    assert.equal(await h.page.evaluate(() => t('finish.storage.active', { folder: 'C:\\p', name: null })),
      'Активный файл: C:\\p / {name}');
    assert.equal(await h.page.evaluate(() => I18N_CATALOG.length), 176);
    assert.equal(await h.page.title(), 'Archicad — Отделка зон');
    assert.equal(await h.page.getAttribute('html', 'lang'), 'ru');

    assert.equal(await h.page.evaluate(() => t('finish.no.such.key')), 'finish.no.such.key');
    assert.ok(h.console.includes('i18n: нет ключа finish.no.such.key'));
    h.failure = null;  // the harness counts a missing key as a fault, which is what was wanted here
  });
});

test('the theme switch sets the sixteen variables of each theme', async () => {
  await withFinishPage({}, async (h) => {
    const read = () => h.page.evaluate(() => {
      const style = document.documentElement.style;
      const values = {};
      for (let i = 0; i < style.length; i += 1) {
        if (style[i].startsWith('--ac-')) values[style[i]] = style.getPropertyValue(style[i]);
      }
      return { values, icon: document.getElementById('theme-toggle').textContent };
    });
    const light = await read();
    assert.equal(Object.keys(light.values).length, 17);
    assert.equal(light.values['--ac-color-scheme'], 'light');
    assert.equal(light.values['--ac-warning'], '#805500');
    assert.equal(light.icon, '\u263D');
    assert.equal(await h.page.getAttribute('#theme-toggle', 'title'), 'Переключить тему');
    await h.page.click('#theme-toggle');
    const dark = await read();
    assert.equal(dark.values['--ac-color-scheme'], 'dark');
    assert.equal(dark.values['--ac-bg-workspace'], '#14161A');
    assert.equal(dark.values['--ac-shadow-color'], 'rgba(0,0,0,0.45)');
    assert.equal(dark.icon, '\u2600');
    assert.equal(await h.page.evaluate(() => getComputedStyle(document.body).backgroundColor), 'rgb(20, 22, 26)');
  });
});

test('a storage operation locks the page, reports its failure and is refused while locked', async () => {
  await withFinishPage({}, async (h) => {
    await h.quiet();
    const result = await h.page.evaluate(async () => {
      const seen = {};
      const ok = await storageOperation(async () => {
        seen.busy = state.storageBusy;
        seen.nested = await storageOperation(() => { seen.nestedRan = true; });
        seen.favorites = document.querySelector('[data-check=favorites]').disabled;
      });
      const failed = await storageOperation(() => { throw new Error('conflict: -2130313215'); });
      return { ok, failed, seen, busyAfter: state.storageBusy, note: document.getElementById('top-note').textContent };
    });
    assert.deepEqual(result, {
      ok: true, failed: false, seen: { busy: true, nested: false, favorites: true }, busyAfter: false,
      note: 'Ошибка: conflict: -2130313215',
    });
    assert.equal(await h.page.getAttribute('#top-note', 'class'), 'note error');
  });
});
