'use strict';
// Pictures of the property palette page on the sample project, its two walls selected, in the
// light and the dark theme: palette-light.png and palette-dark.png. They are looked at, never
// compared. `node screenshots.js OUT_DIR` with QUILLMARK_RUNNER and QUILLMARK_FIXTURES_DIR set.
const fs = require('node:fs');
const path = require('node:path');
const { closeBrowser } = require('./harness');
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

module.exports = { writePaletteScreenshots, PALETTE };

if (require.main === module) {
  const outDir = process.argv[2];
  if (!outDir) {
    console.error('usage: node screenshots.js OUT_DIR');
    process.exit(2);
  }
  writePaletteScreenshots(outDir).finally(closeBrowser).then(
    (files) => { for (const file of files) console.log(file); },
    (e) => { console.error(e.stack || String(e)); process.exit(1); });
}
