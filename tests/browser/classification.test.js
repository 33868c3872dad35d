'use strict';
// The Monitor tab's classification block on the add-on's replies: the common path, the variants
// of differing elements, the tree picker with its search, and "Apply to All" changing the model.
const test = require('node:test');
const assert = require('node:assert/strict');
const { Harness } = require('./harness');

const BLOCK = '#monitor-classification-block';

async function open(fixture, ...elements) {
  const h = await Harness.open(fixture);
  await h.userResize(480, 1400);
  await h.showSelection(...elements);
  return h;
}

// What the block shows, as a user reads it.
function shownBlock(h) {
  return h.page.$eval(BLOCK, (block) => {
    const all = (role) => [...block.querySelectorAll(`[data-role=${role}]`)];
    const apply = block.querySelector('[data-role=classification-apply]');
    const hint = block.querySelector('[data-role=classification-hint]');
    return {
      path: all('path-segment').map((s) => s.textContent),
      pathRow: block.querySelector('[data-role=classification-path]')?.textContent ?? null,
      differing: block.querySelector('[data-role=classification-differing]')?.textContent ?? null,
      variants: all('classification-variant').map((v) => v.textContent),
      value: block.querySelector('[data-role=classification-value]')?.textContent ?? null,
      applyDisabled: apply ? apply.disabled : null,
      applyTitle: apply ? apply.title : null,
      hint: hint && hint.style.display !== 'none' ? hint.textContent : null,
      none: block.querySelector('[data-role=classification-none]')?.textContent ?? null,
      nodes: all('classification-node').map((n) => n.dataset.path),
    };
  });
}

test('differing elements: variants, the tree picker and its search, then Apply to All', async () => {
  const h = await open('page_monitor_classes.json', 'W-1', 'W-2', 'W-3');
  try {
    let block = await shownBlock(h);
    assert.equal(block.pathRow, null);
    assert.equal(block.differing, 'DIFFERENT (2 variants)');
    assert.deepEqual(block.variants, ['Walls/Outer/Brick  —  1 of 3', 'Walls/Inner  —  1 of 3']);
    assert.equal(block.value, '— select a classification —');
    assert.deepEqual([block.applyDisabled, block.applyTitle, block.hint],
      [true, 'Select a classification from the list', 'Select a classification from the list']);

    // Each path comes twice in the reply; the tree shows it once, its branches closed.
    await h.page.click('[data-role=classification-value]');
    assert.deepEqual((await shownBlock(h)).nodes, ['Walls', 'Slabs']);
    // A branch opens by its arrow only; its label chooses it.
    const arrow = (path) => h.page.locator(`[data-role=classification-node][data-path="${path}"] [data-role=branch-toggle]`);
    await arrow('Walls').click();
    await arrow('Walls/Outer').click();
    assert.deepEqual((await shownBlock(h)).nodes,
      ['Walls', 'Walls/Outer', 'Walls/Outer/Brick', 'Walls/Outer/Stone', 'Walls/Inner', 'Slabs']);
    await arrow('Walls').click();
    assert.deepEqual((await shownBlock(h)).nodes, ['Walls', 'Slabs']);

    // Searching shows the matches with their whole subtrees and the branches leading to them.
    const cases = [
      { query: 'outer', nodes: ['Walls', 'Walls/Outer', 'Walls/Outer/Brick', 'Walls/Outer/Stone'] },
      { query: 'BRICK', nodes: ['Walls', 'Walls/Outer', 'Walls/Outer/Brick'] },
      { query: 'walls', nodes: ['Walls', 'Walls/Outer', 'Walls/Outer/Brick', 'Walls/Outer/Stone', 'Walls/Inner'] },
      { query: 's/f', nodes: ['Slabs', 'Slabs/Floor'] },
      { query: 'zzz', nodes: [], text: 'Nothing found' },
      { query: '', nodes: ['Walls', 'Slabs'] },
    ];
    for (const c of cases) {
      await h.page.fill('[data-role=classification-search]', c.query);
      assert.deepEqual((await shownBlock(h)).nodes, c.nodes, c.query);
      if (c.text) assert.equal(await h.page.textContent('[data-role=classification-tree]'), c.text);
    }

    await h.page.fill('[data-role=classification-search]', 'floor');
    await h.page.click('[data-role=classification-node][data-path="Slabs/Floor"] [data-role=node-label]');
    block = await shownBlock(h);
    assert.deepEqual([block.value, block.applyDisabled, block.applyTitle, block.hint], ['Slabs/Floor', false, '', null]);

    const held = h.hold('SetClassification');
    await h.page.click('[data-role=classification-apply]');
    await held.answered;
    const applying = await h.page.$eval('[data-role=classification-apply]', (b) => [b.textContent, b.disabled]);
    assert.deepEqual(applying, ['Applying…', true]);
    held.release();
    await h.quiet();
    const set = h.calls.find((c) => c.call === 'SetClassification');
    assert.equal(set.arg, 'Slabs/Floor');
    assert.deepEqual(set.reply, { success: true, successCount: 3, errorCount: 0, status: 'ok' });
    assert.deepEqual((await h.state()).changes, ['Wall: elements 3 changed, 0 added, 0 removed; values 2 changed, 1 added, 0 removed']);
    // The block is drawn again from the model.
    block = await shownBlock(h);
    assert.deepEqual([block.path, block.pathRow, block.differing, block.value],
      [['Slabs', 'Floor'], 'Slabs›Floor', null, 'Slabs/Floor']);
  } finally {
    await h.close();
  }
});

test('common, unclassified and unavailable classifications', async () => {
  const cases = [
    { fixture: 'page_monitor_classes.json', select: ['W-1'], path: ['Walls', 'Outer', 'Brick'], value: 'Walls/Outer/Brick', applyDisabled: false },
    { fixture: 'page_monitor_classes.json', select: ['W-3'], path: [], value: '— select a classification —', applyDisabled: true },
    // A project without classification systems: the add-on answers an error with empty lists.
    { fixture: 'palette_properties.json', select: ['W-1'], path: [], value: null, applyDisabled: null, none: 'No classifications available' },
  ];
  for (const c of cases) {
    const h = await open(c.fixture, ...c.select);
    try {
      const block = await shownBlock(h);
      const label = `${c.fixture} ${c.select}`;
      assert.deepEqual(block.path, c.path, label);
      assert.equal(block.pathRow === null, c.path.length === 0, label);
      assert.equal(block.differing, null, label);
      assert.deepEqual([block.value, block.applyDisabled, block.none], [c.value, c.applyDisabled, c.none ?? null], label);
    } finally {
      await h.close();
    }
  }
});
