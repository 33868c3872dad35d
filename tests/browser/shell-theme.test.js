'use strict';
// The property palette page's themes, and how its elements answer the pointer and the keyboard.
const test = require('node:test');
const assert = require('node:assert/strict');
const { withPage, finishTransitions, rgb } = require('./shell-helpers');

const FIXTURE = 'minimal.json';

// The themes' values of the variables the elements below use, as designed.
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
