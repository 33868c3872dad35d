'use strict';
// The Monitor tab as a user sees it at the sizes a palette really has, from the 230 × 150 it
// opens with to 420 × 700, in both languages and both themes: nothing important cut off, covered
// or out of reach; and the auto-refresh switch showing what the palette does.
const test = require('node:test');
const assert = require('node:assert/strict');
const { Harness } = require('./harness');
const { finishTransitions } = require('./shell-helpers');

// Three walls of three classifications, each with a dozen properties of long Russian names.
const FIXTURE = 'page_monitor_layout.json';
const WIDTHS = [230, 300, 360, 420];
const HEIGHTS = [150, 300, 400, 600, 700];
const LANGUAGES = [
  { args: ['--lang', 'ENG'], count: 'Selected elements: 3' },
  { args: ['--lang', 'RUS'], count: 'Выделено элементов: 3' },
];

async function openLayout(args) {
  const h = await Harness.open(FIXTURE, { args });
  await h.showSelection('W-1', 'W-2', 'W-3');
  return h;
}

// What is wrong with the page at its current size, as texts; none when all is well.
function layoutFaults(page) {
  return page.evaluate(() => {
    const faults = [];
    const view = { width: document.documentElement.clientWidth, height: document.documentElement.clientHeight };
    const inside = (r, box) => r.width > 0 && r.height > 0 && r.left >= box.left - 0.5 && r.top >= box.top - 0.5 &&
      r.right <= box.right + 0.5 && r.bottom <= box.bottom + 0.5;
    const viewBox = { left: 0, top: 0, right: view.width, bottom: view.height };
    // Inside the palette, inside BOX, and what the pointer reaches at its middle.
    const reachable = (name, el, box = viewBox) => {
      if (!el) return faults.push(`${name}: missing`);
      const r = el.getBoundingClientRect();
      if (!inside(r, viewBox) || !inside(r, box)) return faults.push(`${name}: outside (${r.left},${r.top},${r.right},${r.bottom})`);
      const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
      if (!hit || !(el === hit || el.contains(hit))) faults.push(`${name}: covered by ${hit && hit.outerHTML.slice(0, 60)}`);
      return undefined;
    };
    const count = document.getElementById('selection-info-text');
    if (count.scrollWidth > count.clientWidth) faults.push(`count cut: ${count.scrollWidth} > ${count.clientWidth}`);
    reachable('count', count);
    reachable('theme button', document.getElementById('theme-toggle'));
    reachable('web site button', document.getElementById('open-website'));
    const block = document.getElementById('monitor-classification-block');
    reachable('Apply to All', block.querySelector('[data-role=classification-apply]'), block.getBoundingClientRect());
    const list = document.getElementById('monitor-list-block');
    reachable('a property row', list.querySelector('[data-role=property-name]'), list.getBoundingClientRect());
    // A text cut by its box: wider than it, and not a box that scrolls or a field.
    for (const el of document.querySelectorAll('#app *')) {
      if (['INPUT', 'SELECT', 'TEXTAREA', 'OPTION'].includes(el.tagName) || el.clientWidth === 0) continue;
      const style = getComputedStyle(el);
      if (['auto', 'scroll'].includes(style.overflowX) || el.scrollWidth <= el.clientWidth + 1) continue;
      if (style.overflowX !== 'visible' || style.textOverflow === 'ellipsis') {
        faults.push(`cut: ${el.outerHTML.slice(0, 80)}`);
      }
    }
    return faults;
  });
}

test('every size from 230 × 150 to 420 × 700, both languages and themes: count, buttons, Apply to All, a row', async () => {
  for (const language of LANGUAGES) {
    const h = await openLayout(language.args);
    try {
      assert.equal(await h.page.textContent('#selection-info-text'), language.count);
      for (const theme of ['light', 'dark']) {
        if (await h.page.evaluate(() => STATE.theme) !== theme) await h.page.click('#theme-toggle');
        for (const width of WIDTHS) {
          for (const height of HEIGHTS) {
            await h.userResize(width, height);
            await h.page.mouse.move(width - 1, height - 1);
            await finishTransitions(h.page);
            assert.deepEqual(await layoutFaults(h.page), [], `${language.args[1]} ${theme} ${width} × ${height}`);
          }
        }
      }
      assert.equal(h.failure, null);
    } finally {
      await h.close();
    }
  }
});

test('the preset menus open inside the palette, clear of both filter fields, their entries whole', async () => {
  for (const language of LANGUAGES) {
    const h = await openLayout(language.args);
    try {
      for (const [width, height] of [[230, 150], [300, 400], [420, 700]]) {
        await h.userResize(width, height);
        for (const role of ['name', 'value']) {
          await h.page.click(`[data-role=${role}-presets-button]`);
          await h.until((r) => document.querySelector(`[data-role=${r}-presets]`).style.display === 'block', role, 'the menu');
          await h.quiet();
          const seen = await h.page.evaluate((r) => {
            const box = (el) => el.getBoundingClientRect();
            const overlaps = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
            const menu = document.querySelector(`[data-role=${r}-presets]`);
            const m = box(menu);
            const view = document.documentElement;
            return {
              inside: m.left >= 0 && m.top >= 0 && m.right <= view.clientWidth && m.bottom <= view.clientHeight,
              covers: ['name-filter', 'value-filter'].filter((f) => overlaps(m, box(document.querySelector(`[data-role=${f}]`)))),
              cut: [...menu.querySelectorAll('[role=menuitem]')].filter((e) => e.scrollWidth > e.clientWidth).map((e) => e.textContent),
              entries: menu.querySelectorAll('[role=menuitem]').length,
            };
          }, role);
          const where = `${language.args[1]} ${role} ${width} × ${height}`;
          assert.deepEqual(seen, { inside: true, covers: [], cut: [], entries: role === 'name' ? 7 : 4 }, where);
          await h.page.click(`[data-role=${role}-presets-button]`);
        }
      }
      assert.equal(h.failure, null);
    } finally {
      await h.close();
    }
  }
});

test('the auto-refresh switch shows what the palette does, from a fresh settings file on', async () => {
  const h = await openLayout(['--lang', 'ENG']);
  try {
    const shown = () => h.page.getAttribute('#auto-refresh-toggle', 'aria-pressed');
    const count = () => h.page.textContent('#selection-info-text');
    // Fresh settings: the palette does not follow the selection, and the switch says so.
    assert.equal(await shown(), 'false');
    await h.select('W-1');
    await h.idle();
    await h.quiet();
    assert.equal(await count(), 'Selected elements: 3');

    // One click turns it on, and the list follows the selection from then on.
    await h.page.click('#auto-refresh-toggle');
    await h.quiet();
    await h.idle();
    await h.quiet();
    assert.equal(await shown(), 'true');
    assert.equal(await count(), 'Selected elements: 1');
    await h.select('W-1', 'W-2');
    await h.idle();
    await h.quiet();
    assert.equal(await count(), 'Selected elements: 2');

    assert.equal(h.failure, null);

    // The palette opened again on the same settings shows the stored choice.
    const again = await Harness.open(FIXTURE, { args: ['--lang', 'ENG', '--user-folder', h.userFolder] });
    try {
      await again.quiet();
      assert.equal(await again.page.getAttribute('#auto-refresh-toggle', 'aria-pressed'), 'true');
    } finally {
      await again.close();
    }
  } finally {
    await h.close();
  }
});
