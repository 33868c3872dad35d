'use strict';
// Collapsing the property palette to its tab column and back, with the add-on and without a bridge.
const test = require('node:test');
const assert = require('node:assert/strict');
const { withPage, watchCalls, tabLabels } = require('./shell-helpers');

const FIXTURE = 'minimal.json';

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
