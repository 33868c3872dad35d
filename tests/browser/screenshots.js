'use strict';
// Pictures of the two palette pages in the light and the dark theme: the property palette on the
// sample project with its two walls selected (palette-light.png, palette-dark.png), and the
// finishing palette's types tab on the finishing sample with a profile open and its zone counts
// (finish-light.png, finish-dark.png). They are looked at, never compared.
// `node screenshots.js OUT_DIR` with QUILLMARK_RUNNER and QUILLMARK_FIXTURES_DIR set.
const fs = require('node:fs');
const path = require('node:path');
const { closeBrowser, Harness } = require('./harness');
const { openPage, finishTransitions } = require('./shell-helpers');

const SAMPLE = path.join(__dirname, '..', '..', 'examples', 'sample.json');
const PALETTE = { width: 420, height: 640 };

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
    for (const theme of ['light', 'dark']) {
      if (await h.page.evaluate(() => STATE.theme) !== theme) await h.page.click('#theme-toggle');
      await h.page.mouse.move(PALETTE.width - 1, PALETTE.height - 1);  // no hover colours
      await finishTransitions(h.page);
      const file = path.join(outDir, `palette-${theme}.png`);
      await h.page.screenshot({ path: file });
      written.push(file);
    }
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
const FINISH_PROFILE = JSON.stringify({ format: 'QuillmarkFinishProfiles', version: 1, types: [
  { id: 'kitchen', name: 'Kitchen',
    ceiling: { type: 'qlmrk ceil', plinth: 'qlmrk cornice', heightMm: 2700, byZoneHeight: false },
    aboveCeiling: { type: null }, floor: { type: 'qlmrk floor', plinth: 'qlmrk skirting' },
    walls: { finish: 'Tile' }, columns: { sameAsWalls: true, finish: null }, wallBottom: { finish: null, heightMm: null } },
  { id: 'hall', name: 'Hall',
    ceiling: { type: 'qlmrk ceil', plinth: null, heightMm: 2900, byZoneHeight: false },
    aboveCeiling: { type: null }, floor: { type: 'qlmrk floor', plinth: 'qlmrk skirting' },
    walls: { finish: 'Plaster' }, columns: { sameAsWalls: false, finish: 'Plaster' },
    wallBottom: { finish: null, heightMm: null } },
] }, null, 4);

async function writeFinishScreenshots(outDir) {
  fs.mkdirSync(outDir, { recursive: true });
  const fixture = path.relative(process.env.QUILLMARK_FIXTURES_DIR || '.', FINISH_SAMPLE);
  const h = await Harness.openFinish(fixture, { files: { [`${FINISH_FOLDER}\\Finishes.json`]: FINISH_PROFILE } });
  const written = [];
  try {
    await h.userResize(FINISH_PALETTE.width, FINISH_PALETTE.height);
    await h.until(() => document.querySelector('[data-role=folder]').value !== '' &&
      !document.querySelector('[data-role=folder]').disabled, undefined, 'the start-up read');
    await h.page.fill('[data-role=folder]', FINISH_FOLDER);
    await h.page.press('[data-role=folder]', 'Enter');
    await h.until(() => /^Найдено/.test(document.querySelector('[data-role=profile-status]').textContent),
      undefined, 'the scan');
    await h.page.fill('[data-role=profile-name]', 'Finishes.json');
    await h.page.click('[data-role=load]');
    await h.until(() => document.querySelectorAll('[data-role=card][data-project=false]').length === 2 &&
      document.querySelector('[data-role=card] [data-role=count]').textContent === '2 зоны', undefined, 'the profile');
    await h.quiet();
    for (const theme of ['light', 'dark']) {
      if (await h.page.evaluate(() => state.theme) !== theme) await h.page.click('#theme-toggle');
      await h.page.mouse.move(FINISH_PALETTE.width - 1, FINISH_PALETTE.height - 1);  // no hover colours
      await finishTransitions(h.page);
      const file = path.join(outDir, `finish-${theme}.png`);
      await h.page.screenshot({ path: file });
      written.push(file);
    }
    if (h.failure) throw h.failure;
  } finally {
    const exited = await h.close();
    if (!exited || exited.code !== 0) throw new Error(`the runner ended with ${JSON.stringify(exited)}\n${h.stderr}`);
  }
  return written;
}

module.exports = { writePaletteScreenshots, writeFinishScreenshots, PALETTE, FINISH_PALETTE };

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
