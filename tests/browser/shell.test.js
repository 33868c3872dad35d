'use strict';
// The property palette page's shell: both languages, the tabs, the web site button and texts.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { withPage, watchCalls, finishTransitions, rgb, tabLabels } = require('./shell-helpers');

const FIXTURE = 'minimal.json';
const TAB_IDS = ['monitor', 'sync', 'numbering', 'summary', 'spec'];

test('both languages: title, lang attribute and tab labels', async () => {
  const cases = [
    {
      args: ['--lang', 'ENG'], lang: 'en', title: 'ArchiCAD — Property Description Editor',
      labels: ['Monitor', 'Sync', 'Renum', 'Sum', 'Specification'], collapse: 'Collapse palette window',
    },
    {
      args: ['--lang', 'RUS'], lang: 'ru', title: 'Archicad — Редактор описаний свойств',
      labels: ['Монитор', 'Синхронизация', 'Нумерация', 'Суммирование', 'Спецификация'], collapse: 'Свернуть окно палитры',
    },
  ];
  for (const c of cases) {
    await withPage(FIXTURE, { args: c.args }, async (h) => {
      assert.equal(await h.page.title(), c.title);
      assert.equal(await h.page.getAttribute('html', 'lang'), c.lang);
      assert.deepEqual(await tabLabels(h.page), c.labels);
      assert.equal(await h.page.getAttribute('#nav-collapse-btn', 'title'), c.collapse);
    });
  }
});

test('choosing a tab re-renders the workspace and marks its button', async () => {
  // [tab, an element only that tab's workspace holds]
  const cases = [
    ['sync', '#sync-editor'],
    ['numbering', '[data-block="1"]'],
    ['summary', '#summary-placeholder'],
    ['spec', null],
    ['monitor', '#selection-info-text'],
  ];
  const probes = cases.map((c) => c[1]).filter(Boolean);
  await withPage(FIXTURE, {}, async (h) => {
    await h.userResize(400, 700);
    for (const [tab, probe] of cases) {
      await h.page.click(`[data-tab="${tab}"]`);
      await h.page.mouse.move(300, 5);  // off the column: no hover colours
      await finishTransitions(h.page);
      const seen = await h.page.evaluate(([ids, probes]) => {
        const root = getComputedStyle(document.documentElement);
        const looks = ids.map((id) => {
          const style = getComputedStyle(document.querySelector(`[data-tab="${id}"]`));
          return [style.backgroundColor, style.color, style.borderLeftWidth, style.borderLeftColor];
        });
        const active = [root.getPropertyValue('--ac-bg-workspace'), root.getPropertyValue('--ac-accent'),
          '2px', root.getPropertyValue('--ac-accent')].map((v) => v.trim());
        return { looks, active, present: probes.filter((p) => document.querySelector('#workspace ' + p)) };
      }, [TAB_IDS, probes]);
      TAB_IDS.forEach((id, i) => {
        const [background, colour, width, border] = seen.looks[i];
        if (id === tab) {
          assert.deepEqual([background, colour, width, border],
            [rgb(seen.active[0]), rgb(seen.active[1]), '2px', rgb(seen.active[3])], tab);
        } else {
          assert.notEqual(colour, rgb(seen.active[1]), `${id} while ${tab} is active`);
          assert.equal(border, 'rgba(0, 0, 0, 0)', `${id} while ${tab} is active`);
        }
      });
      assert.deepEqual(seen.present, probe ? [probe] : [], tab);
    }
    // The Sum tab is a placeholder centred in the workspace.
    await h.page.click('[data-tab="summary"]');
    const centre = await h.page.evaluate(() => {
      const mid = (r) => [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)];
      return [document.getElementById('summary-placeholder').textContent,
        mid(document.getElementById('summary-placeholder').getBoundingClientRect()),
        mid(document.getElementById('workspace').getBoundingClientRect())];
    });
    assert.equal(centre[0], '[ WORK IN PROGRESS ]');
    assert.ok(Math.abs(centre[1][0] - centre[2][0]) <= 1 && Math.abs(centre[1][1] - centre[2][1]) <= 1, JSON.stringify(centre));
  });
});

test('the web site button sends the address that the add-on description names', async () => {
  const resources = path.join(__dirname, '..', '..', 'Sources', 'AddOnResources');
  const addresses = [['English.json', '33000'], ['Russian.json', '32000']].map(([file, list]) =>
    JSON.parse(fs.readFileSync(path.join(resources, file), 'utf8'))[list]['2'].split('\n')[1]);
  assert.equal(addresses[0], addresses[1]);
  assert.match(addresses[0], /^https?:\/\/\S+$/);
  await withPage(FIXTURE, {}, async (h) => {
    assert.equal(await h.page.evaluate(() => SITE_ADDRESS), addresses[0]);
    const calls = watchCalls(h);
    const answered = calls.answered('OpenWebsite');
    await h.page.click('#open-website');
    assert.deepEqual(await answered, { name: 'OpenWebsite', arg: addresses[0], reply: true });
    assert.ok(h.stderr.includes(`shell: open ${addresses[0]}\n`), h.stderr);
  });
});

test('texts: placeholders, and a missing key shown as itself with a console line', async () => {
  await withPage(FIXTURE, {}, async (h) => {
    const seen = await h.page.evaluate(() => {
      I18N_INDEX['test.placeholders'] = '{count} of {total}, {missing} {1x} {count}';
      return [t('test.placeholders', { count: 0, total: 12 }), t('test.placeholders'), t('nav.sync', { x: 1 })];
    });
    assert.deepEqual(seen, ['0 of 12, {missing} {1x} 0', '{count} of {total}, {missing} {1x} {count}', 'Sync']);

    const line = h.page.waitForEvent('console', (m) => m.text().startsWith('i18n: '));
    assert.equal(await h.page.evaluate(() => t('no.such.key')), 'no.such.key');
    assert.equal((await line).text(), 'i18n: нет ключа no.such.key');
    // The harness fails any test on that line; here it was asked for.
    h.failure = null;
  });
});
