'use strict';
// The property palette page's shell: languages, the tab column, collapsing the palette, themes,
// the web site button and the page's element and text helpers, against the add-on.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { withPage, watchCalls, finishTransitions, rgb } = require('./shell-helpers');

const FIXTURE = 'minimal.json';
const TAB_IDS = ['monitor', 'sync', 'numbering', 'summary', 'spec'];

const tabLabels = (page) => page.$$eval('#left-nav [data-tab]', (buttons) => buttons.map((b) => b.textContent));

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

test('collapsing sends the tab column per-mille and the palette narrows to it; expanding restores it', async () => {
  // width: the palette before; perMille: what the page sends; narrowed: the width the add-on gives it.
  const cases = [
    // First: expanding leaves the palette's minimum width at the width it had.
    { width: 30, perMille: '1|999', narrowed: 29 },  // the column is wider than the palette
    { width: 300, perMille: '1|120', narrowed: 36 },
    { width: 450, perMille: '1|80', narrowed: 36 },
  ];
  await withPage(FIXTURE, {}, async (h) => {
    const calls = watchCalls(h);
    for (const c of cases) {
      assert.equal((await h.userResize(c.width, 400)).width, c.width);
      // The case's premise: a 36 px column (2.2 rem, rounded up) and no scroll bar.
      assert.equal(await h.page.evaluate(() => Math.ceil(document.getElementById('left-nav').getBoundingClientRect().width)), 36);
      assert.equal(await h.page.evaluate(() => measureScrollbarWidth()), 0);

      let answered = calls.answered('SetPaletteCollapsed');
      await h.page.click('#nav-collapse-btn');
      assert.deepEqual(await answered, { name: 'SetPaletteCollapsed', arg: c.perMille, reply: true }, `palette ${c.width}`);
      assert.equal(h.sizes.at(-1)[0], c.narrowed);
      assert.equal((await h.state()).palette.width, c.narrowed);
      assert.deepEqual(await h.page.evaluate(() => ({
        glyph: document.getElementById('nav-collapse-btn').textContent,
        title: document.getElementById('nav-collapse-btn').title,
        workspace: getComputedStyle(document.getElementById('workspace')).display,
        rendered: document.getElementById('workspace').childElementCount,
        tabs: document.querySelectorAll('#left-nav [data-tab]').length,
        site: document.getElementById('open-website') !== null,
        theme: document.getElementById('theme-toggle') !== null,
      })), { glyph: '▶', title: 'Expand palette window', workspace: 'none', rendered: 0, tabs: 5, site: false, theme: false });

      answered = calls.answered('SetPaletteCollapsed');
      await h.page.click('#nav-collapse-btn');
      assert.deepEqual(await answered, { name: 'SetPaletteCollapsed', arg: '0|0', reply: true });
      assert.equal(h.sizes.at(-1)[0], c.width);
      assert.equal((await h.state()).palette.width, c.width);
      assert.deepEqual(await h.page.evaluate(() => ({
        glyph: document.getElementById('nav-collapse-btn').textContent,
        workspace: getComputedStyle(document.getElementById('workspace')).display,
        rendered: document.getElementById('workspace').childElementCount > 0,
        site: document.getElementById('open-website') !== null,
        theme: document.getElementById('theme-toggle') !== null,
      })), { glyph: '◀', workspace: 'flex', rendered: true, site: true, theme: true });
    }
  });
});

// The Part's values of the variables the elements below use.
const THEME_COLOURS = {
  light: {
    '--ac-bg-workspace': '#FFFFFF', '--ac-bg-nav': '#F3F4F7', '--ac-border': '#E1E4EA', '--ac-accent': '#2F6FED',
    '--ac-text-primary': '#1A1D23', '--ac-text-secondary': '#5B6472', '--ac-code-bg': '#F6F7F9',
    '--ac-code-command': '#7C3AED', '--ac-code-string': '#1F9254',
  },
  dark: {
    '--ac-bg-workspace': '#14161A', '--ac-bg-nav': '#1B1E24', '--ac-border': '#2C3038', '--ac-accent': '#5B8DEF',
    '--ac-text-primary': '#EDEFF3', '--ac-text-secondary': '#A7AFBD', '--ac-code-bg': '#1A1D23',
    '--ac-code-command': '#B18CF2', '--ac-code-string': '#4FCB84',
  },
};
const THEME_VARIABLES = ['bg-nav', 'bg-workspace', 'bg-elevated', 'bg-hover', 'bg-input', 'text-primary',
  'text-secondary', 'text-tertiary', 'text-inverse', 'border', 'divider', 'accent', 'accent-soft', 'accent-contrast',
  'warn', 'warn-soft', 'danger', 'shadow-color', 'code-bg', 'code-command', 'code-namespace', 'code-keyword',
  'code-bracket', 'code-string', 'code-expr', 'code-range'].map((name) => '--ac-' + name);
// [selector, computed property, variable]
const THEMED_ELEMENTS = [
  ['body', 'backgroundColor', '--ac-bg-workspace'],
  ['body', 'color', '--ac-text-primary'],
  ['#left-nav', 'backgroundColor', '--ac-bg-nav'],
  ['#left-nav', 'borderRightColor', '--ac-border'],
  ['#workspace', 'backgroundColor', '--ac-bg-workspace'],
  ['[data-tab="sync"]', 'backgroundColor', '--ac-bg-workspace'],
  ['[data-tab="sync"]', 'color', '--ac-accent'],
  ['[data-tab="monitor"]', 'color', '--ac-text-secondary'],
  ['#sync-editor', 'backgroundColor', '--ac-code-bg'],
  ['#sync-editor [data-token="command"]', 'color', '--ac-code-command'],
  ['#sync-editor [data-token="string"]', 'color', '--ac-code-string'],
];

test('themes: the variables, the colours elements take from them, and the glyph', async () => {
  await withPage(FIXTURE, {}, async (h) => {
    await h.page.click('[data-tab="sync"]');
    for (const [theme, glyph] of [['light', '☾'], ['dark', '☀'], ['light', '☾']]) {
      if (await h.page.evaluate(() => STATE.theme) !== theme) await h.page.click('#theme-toggle');
      await finishTransitions(h.page);
      const seen = await h.page.evaluate(([variables, elements]) => {
        const root = getComputedStyle(document.documentElement);
        const value = (name) => root.getPropertyValue(name).trim();
        return {
          variables: variables.filter((name) => value(name) === ''),
          scheme: value('--ac-color-scheme'),
          transition: value('--ac-transition'),
          glyph: document.getElementById('theme-toggle-icon').textContent,
          colours: elements.map(([selector, property, variable]) =>
            [selector, property, getComputedStyle(document.querySelector(selector))[property], value(variable)]),
        };
      }, [THEME_VARIABLES, THEMED_ELEMENTS]);
      assert.deepEqual(seen.variables, [], `${theme}: variables left unset`);
      assert.equal(seen.scheme, theme);
      assert.equal(seen.transition, '160ms ease');
      assert.equal(seen.glyph, glyph);
      for (const [selector, property, computed, variable] of seen.colours) {
        const expected = THEMED_ELEMENTS.find((e) => e[0] === selector && e[1] === property)[2];
        assert.equal(variable.toUpperCase(), THEME_COLOURS[theme][expected], `${theme}: ${expected}`);
        assert.equal(computed, rgb(variable), `${theme}: ${selector} ${property}`);
      }
    }
    // A rebuilt shell keeps the theme and its glyph.
    await h.page.click('#theme-toggle');
    await h.page.click('[data-tab="numbering"]');
    assert.equal(await h.page.textContent('#theme-toggle-icon'), '☀');
  });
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

test('elements: hover restores what it changed, clickable non-buttons answer the keyboard', async () => {
  await withPage(FIXTURE, {}, async (h) => {
    await h.userResize(400, 700);
    await h.page.click('[data-tab="numbering"]');
    // Hover over a tab that is not active, then away.
    const background = () => h.page.$eval('[data-tab="sync"]', (b) => b.style.background);
    const before = await background();
    await h.page.hover('[data-tab="sync"]');
    assert.equal(await background(), 'var(--ac-bg-hover)');
    await h.page.mouse.move(300, 5);
    assert.equal(await background(), before);

    const header = '[data-block-header="2"]';
    const look = () => h.page.$eval(header, (el) => ({
      tabIndex: el.tabIndex, focused: document.activeElement === el,
      outline: el.style.outline, expanded: el.getAttribute('aria-expanded'),
      body: document.querySelector('[data-block-body="2"]') !== null,
    }));
    assert.deepEqual(await look(), { tabIndex: 0, focused: false, outline: '', expanded: 'false', body: false });
    await h.page.focus(header);
    assert.equal((await look()).outline, '2px solid var(--ac-accent)');
    // Enter and Space act as a click; the header keeps the focus.
    for (const [key, expanded] of [['Enter', 'true'], ['Space', 'false'], ['Enter', 'true']]) {
      await h.page.keyboard.press(key);
      assert.deepEqual(await look(), { tabIndex: 0, focused: true, outline: '2px solid var(--ac-accent)', expanded, body: expanded === 'true' }, key);
    }
    // A plain element without a click handler stays out of the tab order.
    assert.equal(await h.page.$eval('[data-block-header="1"]', (el) => el.tabIndex), -1);
    await h.page.keyboard.press('Tab');
    assert.equal((await look()).outline, '');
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

test('without the bridge the shell works and collapsing only changes the layout', async () => {
  await withPage(FIXTURE, { bind: false }, async (h) => {
    assert.equal(await h.page.evaluate(() => typeof window.ACAPI), 'undefined');
    assert.deepEqual(await tabLabels(h.page), ['Monitor', 'Sync', 'Renum', 'Sum', 'Specification']);
    const width = (await h.state()).palette.width;
    await h.page.click('#nav-collapse-btn');
    assert.deepEqual(await h.page.evaluate(() => [
      document.getElementById('nav-collapse-btn').textContent,
      getComputedStyle(document.getElementById('workspace')).display,
      document.getElementById('theme-toggle')]), ['▶', 'none', null]);
    await h.page.click('#nav-collapse-btn');
    await h.page.click('#open-website');
    await h.page.click('#theme-toggle');
    await h.page.click('[data-tab="sync"]');
    assert.deepEqual(await h.page.evaluate(() => [
      getComputedStyle(document.getElementById('workspace')).display, STATE.theme,
      document.querySelector('#workspace #sync-editor') !== null]), ['flex', 'dark', true]);
    // Nothing reached the palette.
    assert.equal((await h.state()).palette.width, width);
    assert.deepEqual(h.sizes, []);
    assert.ok(!h.stderr.includes('shell: '), h.stderr);
  });
});
