'use strict';
// The demo's pictures of the palette page, written into the build's artifacts folder. What they
// show is looked at, never compared; the test checks that both are there and are pictures of
// the palette.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { writePaletteScreenshots, writeFinishScreenshots, PALETTE, PALETTE_DEFAULT, FINISH_PALETTE } = require('./screenshots');

// A PNG's signature and its size from the IHDR chunk.
function pngSize(file) {
  const data = fs.readFileSync(file);
  assert.deepEqual([...data.subarray(0, 8)], [137, 80, 78, 71, 13, 10, 26, 10], `${file} is not a PNG`);
  assert.equal(data.toString('latin1', 12, 16), 'IHDR');
  return { width: data.readUInt32BE(16), height: data.readUInt32BE(20) };
}

test('the property palette of the sample project, large and at the size it opens with', async () => {
  const outDir = process.env.QUILLMARK_ARTIFACTS_DIR;
  assert.ok(outDir, 'QUILLMARK_ARTIFACTS_DIR must be set (CTest sets it)');
  const files = await writePaletteScreenshots(outDir);
  assert.deepEqual(files.map((f) => path.basename(f)),
    ['palette-light.png', 'palette-dark.png', 'palette-small-light.png', 'palette-small-dark.png']);
  files.forEach((file, i) => assert.deepEqual(pngSize(file), i < 2 ? PALETTE : PALETTE_DEFAULT, file));
  for (const i of [0, 2]) {
    assert.notDeepEqual(fs.readFileSync(files[i]), fs.readFileSync(files[i + 1]), 'both themes look the same');
  }
});

test('finish-light.png and finish-dark.png of the finishing sample with a profile open', async () => {
  const outDir = process.env.QUILLMARK_ARTIFACTS_DIR;
  assert.ok(outDir, 'QUILLMARK_ARTIFACTS_DIR must be set (CTest sets it)');
  const files = await writeFinishScreenshots(outDir);
  assert.deepEqual(files.map((f) => path.basename(f)), ['finish-light.png', 'finish-dark.png']);
  for (const file of files) assert.deepEqual(pngSize(file), FINISH_PALETTE);
  assert.notDeepEqual(fs.readFileSync(files[0]), fs.readFileSync(files[1]), 'both themes look the same');
});
