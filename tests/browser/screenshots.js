'use strict';
// Pictures of the two palette pages in the light and the dark theme: the property palette on the
// sample project with its two walls selected, large (palette-light.png, palette-dark.png) and at
// the size it first opens with (palette-small-light.png, palette-small-dark.png), and the
// finishing palette's types tab on the finishing sample with a profile open and its zone counts
// (finish-light.png, finish-dark.png). They are looked at, never compared.
// `node screenshots.js OUT_DIR` with QUILLMARK_RUNNER and QUILLMARK_FIXTURES_DIR set.
const fs = require('node:fs');
const path = require('node:path');
const { closeBrowser } = require('./harness');
const { openWithProfile } = require('./finish-helpers');
const { openPage, finishTransitions } = require('./shell-helpers');

const SAMPLE = path.join(__dirname, '..', '..', 'examples', 'sample.json');
const PALETTE = { width: 420, height: 640 };
// The size the property palette first opens with.
const PALETTE_DEFAULT = { width: 230, height: 150 };

// PREFIX-light.png and PREFIX-dark.png of the page at SIZE; THEME tells the page's current theme.
async function photograph(h, size, theme, prefix) {
  const files = [];
  for (const wanted of ['light', 'dark']) {
    if (await h.page.evaluate(theme) !== wanted) await h.page.click('#theme-toggle');
    await h.page.mouse.move(size.width - 1, size.height - 1);  // no hover colours
    await finishTransitions(h.page);
    const file = `${prefix}-${wanted}.png`;
    await h.page.screenshot({ path: file });
    files.push(file);
  }
  return files;
}

async function writePaletteScreenshots(outDir) {
  fs.mkdirSync(outDir, { recursive: true });
  // The harness takes projects relative to the fixtures folder.
  const h = await openPage(path.relative(process.env.QUILLMARK_FIXTURES_DIR || '.', SAMPLE), {});
  const written = [];
  try {
    await h.userResize(PALETTE.width, PALETTE.height);
    await h.select('W-1', 'W-2');
    await h.loaded();
    await h.idle();
    // The Monitor tab is the first one shown; choosing it again would only build it anew.
    if (await h.page.evaluate(() => STATE.activeTab) !== 'monitor') throw new Error('the page did not start on the Monitor tab');
    await h.runFor(2000);  // the page's own timers (polls, flashes) have their turn
    written.push(...await photograph(h, PALETTE, () => STATE.theme, path.join(outDir, 'palette')));
    await h.userResize(PALETTE_DEFAULT.width, PALETTE_DEFAULT.height);
    await h.runFor(2000);
    written.push(...await photograph(h, PALETTE_DEFAULT, () => STATE.theme, path.join(outDir, 'palette-small')));
    if (h.failure) throw h.failure;
  } finally {
    const exited = await h.close();
    if (!exited || exited.code !== 0) throw new Error(`the runner ended with ${JSON.stringify(exited)}\n${h.stderr}`);
  }
  return written;
}

const FINISH_SAMPLE = path.join(__dirname, '..', '..', 'examples', 'finishing-palette.json');
const FINISH_PALETTE = { width: 760, height: 700 };
const FINISH_FOLDER = 'C:\\Profiles';
// Two types as the sample's zones carry them, the kitchen's walls tiled instead.
const FINISH_TYPES = [
  { id: 'kitchen', name: 'Kitchen',
    ceiling: { type: 'qlmrk ceil', plinth: 'qlmrk cornice', heightMm: 2700, byZoneHeight: false },
    aboveCeiling: { type: null }, floor: { type: 'qlmrk floor', plinth: 'qlmrk skirting' },
    walls: { finish: 'Tile' }, columns: { sameAsWalls: true, finish: null }, wallBottom: { finish: null, heightMm: null } },
  { id: 'hall', name: 'Hall',
    ceiling: { type: 'qlmrk ceil', plinth: null, heightMm: 2900, byZoneHeight: false },
    aboveCeiling: { type: null }, floor: { type: 'qlmrk floor', plinth: 'qlmrk skirting' },
    walls: { finish: 'Plaster' }, columns: { sameAsWalls: false, finish: 'Plaster' },
    wallBottom: { finish: null, heightMm: null } },
];

async function writeFinishScreenshots(outDir) {
  fs.mkdirSync(outDir, { recursive: true });
  const fixture = path.relative(process.env.QUILLMARK_FIXTURES_DIR || '.', FINISH_SAMPLE);
  const h = await openWithProfile(fixture, `${FINISH_FOLDER}\\Finishes.json`, FINISH_TYPES);
  const written = [];
  try {
    await h.userResize(FINISH_PALETTE.width, FINISH_PALETTE.height);
    await h.until(() => document.querySelector('[data-role=card] [data-role=count]').textContent === '2 зоны',
      undefined, 'the zone counts');
    await h.quiet();
    written.push(...await photograph(h, FINISH_PALETTE, () => state.theme, path.join(outDir, 'finish')));
    if (h.failure) throw h.failure;
  } finally {
    const exited = await h.close();
    if (!exited || exited.code !== 0) throw new Error(`the runner ended with ${JSON.stringify(exited)}\n${h.stderr}`);
  }
  return written;
}

module.exports = { writePaletteScreenshots, writeFinishScreenshots, PALETTE, PALETTE_DEFAULT, FINISH_PALETTE };

if (require.main === module) {
  const outDir = process.argv[2];
  if (!outDir) {
    console.error('usage: node screenshots.js OUT_DIR');
    process.exit(2);
  }
  writePaletteScreenshots(outDir)
    .then(async (files) => files.concat(await writeFinishScreenshots(outDir)))
    .finally(closeBrowser).then(
    (files) => { for (const file of files) console.log(file); },
    (e) => { console.error(e.stack || String(e)); process.exit(1); });
}
