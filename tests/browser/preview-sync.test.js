'use strict';
// The Sync preview tab of the property palette page: highlighting as the user types, snippets
// and the sample run.
const test = require('node:test');
const assert = require('node:assert/strict');
const { withPage } = require('./shell-helpers');

const FIXTURE = 'minimal.json';
const EDITOR = '#sync-editor';

// What the editor shows: its text, the tokens in order, the caret, and any element that is
// neither a token nor the editor's own line end.
function editorState(page) {
  return page.$eval(EDITOR, (editor) => ({
    text: syncTextOf(editor),
    tokens: [...editor.querySelectorAll('[data-token]')].map((s) => [s.dataset.token, s.textContent]),
    caret: syncCaretOffset(editor),
    strangers: [...editor.querySelectorAll('*')].filter((el) =>
      !(el.matches('span[data-token]') && el.childElementCount === 0) && !el.matches('br[data-tail]')).map((el) => el.outerHTML),
  }));
}

async function clearEditor(page) {
  await page.click(EDITOR);
  await page.keyboard.press('Control+A');
  await page.keyboard.press('Backspace');
}

async function openSync(h) {
  await h.userResize(400, 600);
  await h.page.click('[data-tab="sync"]');
}

test('Sync: every keystroke is highlighted by the token kinds in their order, the caret kept', async () => {
  const cases = [
    {
      typed: 'Sync_from{ Property:"Общие/Марка; x"; trim_empty }',
      tokens: [['command', 'Sync_from'], ['bracket', '{'], ['namespace', 'Property:'], ['string', '"Общие/Марка; x"'],
        ['bracket', ';'], ['keyword', 'trim_empty'], ['bracket', '}']],
    },
    {
      typed: 'Sum{ Morph:<{L} * 2>(1,3); sum }',
      tokens: [['command', 'Sum'], ['bracket', '{'], ['namespace', 'Morph:'], ['expr', '<{L} * 2>'], ['range', '(1,3)'],
        ['bracket', ';'], ['keyword', 'sum'], ['bracket', '}']],
    },
    {
      // Earlier kinds win; words inside longer words and names without ":" are plain text.
      typed: '"Sum" <"x"> Renum_flag{ (a,b) (12,) summary IFC Class:def a & b < c',
      tokens: [['string', '"Sum"'], ['expr', '<"x">'], ['bracket', '{'], ['range', '(12,)'], ['namespace', 'Class:'],
        ['keyword', 'def']],
    },
    {
      typed: 'Sync_from Sync_to Sync_flag Renum Sum Sync_reset',
      tokens: ['Sync_from', 'Sync_to', 'Sync_flag', 'Renum', 'Sum', 'Sync_reset'].map((w) => ['command', w]),
    },
    {
      typed: 'Property: Coord: Glob: IFC: Morph: Material: MEP: Class: File:',
      tokens: ['Property', 'Coord', 'Glob', 'IFC', 'Morph', 'Material', 'MEP', 'Class', 'File'].map((w) => ['namespace', w + ':']),
    },
    {
      typed: 'empty trim_empty def uniq sum max min FullName',
      tokens: ['empty', 'trim_empty', 'def', 'uniq', 'sum', 'max', 'min', 'FullName'].map((w) => ['keyword', w]),
    },
    {
      typed: 'Sync_to{\n"a"\n\n}',
      tokens: [['command', 'Sync_to'], ['bracket', '{'], ['string', '"a"'], ['bracket', '}']],
    },
  ];
  await withPage(FIXTURE, {}, async (h) => {
    await openSync(h);
    for (const c of cases) {
      await clearEditor(h.page);
      await h.page.keyboard.type(c.typed);
      assert.deepEqual(await editorState(h.page),
        { text: c.typed, tokens: c.tokens, caret: c.typed.length, strangers: [] }, c.typed);
    }
    // Typing inside the text lands where the caret is.
    await clearEditor(h.page);
    await h.page.keyboard.type('Sync_to{  }');
    await h.page.keyboard.press('ArrowLeft');
    await h.page.keyboard.press('ArrowLeft');
    await h.page.keyboard.type('Glob:"x"');
    const inside = await editorState(h.page);
    assert.equal(inside.text, 'Sync_to{ Glob:"x" }');
    assert.equal(inside.caret, 17);
  });
});

test('Sync: markup typed or pasted into the editor stays text', async () => {
  const cases = [
    { text: 'Sync_from{ "<b>x</b>" }', token: ['string', '"<b>x</b>"'] },
    { text: '<img src=x onerror=window.__pwned=1>', token: ['expr', '<img src=x onerror=window.__pwned=1>'] },
    { text: '"<img src=x onerror=window.__pwned=1>"', token: ['string', '"<img src=x onerror=window.__pwned=1>"'] },
  ];
  await withPage(FIXTURE, {}, async (h) => {
    await openSync(h);
    for (const c of cases) {
      for (const how of ['type', 'insertText']) {
        await clearEditor(h.page);
        await h.page.keyboard[how](c.text);
        const state = await editorState(h.page);
        assert.deepEqual([state.text, state.strangers], [c.text, []], `${how} ${c.text}`);
        assert.ok(state.tokens.some((token) => token[0] === c.token[0] && token[1] === c.token[1]), JSON.stringify(state.tokens));
      }
    }
    await h.runFor(1000);
    assert.deepEqual(await h.page.evaluate(() => [typeof window.__pwned, document.querySelectorAll('img, b').length]),
      ['undefined', 0]);
  });
});

test('Sync: a snippet goes on a line of its own with the caret between its braces', async () => {
  const commands = ['Sync_from', 'Sync_to', 'Sync_flag', 'Renum', 'Sum', 'Sync_reset'];
  // [text before, the text the snippet leaves, before the caret]
  const starts = [['', ''], ['abc', 'abc\n'], ['abc\n', 'abc\n']];
  await withPage(FIXTURE, {}, async (h) => {
    await openSync(h);
    for (const [i, command] of commands.entries()) {
      for (const [before, lead] of starts) {
        await clearEditor(h.page);
        await h.page.keyboard.type(before);
        await h.page.click(`[data-snippet="${command}"]`);
        const snippet = `${lead}${command}{  }`;
        let state = await editorState(h.page);
        assert.deepEqual([state.text, state.caret], [snippet, snippet.length - 2], `${command} after ${JSON.stringify(before)}`);
        assert.deepEqual(state.tokens.slice(-3), [['command', command], ['bracket', '{'], ['bracket', '}']]);
        await h.page.keyboard.type('Q' + i);
        state = await editorState(h.page);
        assert.equal(state.text, `${lead}${command}{ Q${i} }`);
      }
    }
  });
});

test('Sync: Run shows Running… and then the sample result on the page clock', async () => {
  const cases = [
    { args: ['--lang', 'ENG'], run: 'Run', running: 'Running…', result: 'Script applied to 5 elements (demo mode).' },
    { args: ['--lang', 'RUS'], run: 'Выполнить', running: 'Выполняется…', result: 'Скрипт применён к 5 элементам (демо-режим).' },
  ];
  for (const c of cases) {
    await withPage(FIXTURE, { args: c.args }, async (h) => {
      await openSync(h);
      const seen = () => h.page.evaluate(() => [document.getElementById('sync-run').textContent,
        document.getElementById('sync-run').disabled, document.getElementById('sync-result').textContent]);
      assert.deepEqual(await seen(), [c.run, false, '']);
      await h.page.click('#sync-run');
      assert.deepEqual(await seen(), [c.running, true, '']);
      await h.runFor(2000);
      assert.deepEqual(await seen(), [c.run, false, c.result]);
      // A second run starts afresh.
      await h.page.click('#sync-run');
      assert.deepEqual(await seen(), [c.running, true, '']);
      await h.runFor(2000);
      assert.deepEqual(await seen(), [c.run, false, c.result]);
    });
  }
});
