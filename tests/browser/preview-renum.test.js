'use strict';
// The Renum preview tab of the property palette page: the rule texts and the numbers it shows for
// the choices made.
const test = require('node:test');
const assert = require('node:assert/strict');
const { withPage } = require('./shell-helpers');

const FIXTURE = 'minimal.json';

async function openNumbering(h) {
  await h.userResize(400, 900);
  await h.page.click('[data-tab="numbering"]');
  for (const n of [2, 3, 4]) await h.page.click(`[data-block-header="${n}"]`);
}

const pick = (page, block, nth, value) => page.selectOption(`[data-block="${block}"] select >> nth=${nth}`, value);
const generated = (page, block) => page.textContent(`[data-block="${block}"] [data-generated]`);

test('Renum: the generated flag and rule texts follow the choices', async () => {
  const flagCases = [
    { rule: '', format: 'NULL', text: 'not set' },
    { rule: 'General/Position', format: 'NULL', text: 'Renum_flag{ Property:General/Position; NULL }' },
    { rule: 'General/Position', format: 'SPACE', text: 'Renum_flag{ Property:General/Position; SPACE }' },
    { rule: 'General/Mark', format: 'ALLNULL', text: 'Renum_flag{ Property:General/Mark; ALLNULL }' },
    { rule: 'General/Mark', format: '', text: 'Renum_flag{ Property:General/Mark }' },
  ];
  const ruleCases = [
    { criterion: '', split: 'General/Storey', text: 'not set' },
    { criterion: 'General/Mark', split: '', text: 'Renum{ Property:General/Mark }' },
    { criterion: 'General/Mark', split: 'General/Storey', text: 'Renum{ Property:General/Mark; Property:General/Storey }' },
    { criterion: 'General/Type', split: 'General/Section', text: 'Renum{ Property:General/Type; Property:General/Section }' },
  ];
  await withPage(FIXTURE, {}, async (h) => {
    await openNumbering(h);
    assert.equal(await h.page.$eval('[data-block="2"] select >> nth=1', (s) => s.value), 'NULL');
    for (const c of flagCases) {
      await pick(h.page, 2, 0, c.rule);
      await pick(h.page, 2, 1, c.format);
      assert.equal(await generated(h.page, 2), c.text, JSON.stringify(c));
    }
    for (const c of ruleCases) {
      await pick(h.page, 3, 0, c.criterion);
      await pick(h.page, 3, 1, c.split);
      assert.equal(await generated(h.page, 3), c.text, JSON.stringify(c));
    }
    // Choices and open blocks last as long as the page.
    await h.page.click('[data-tab="sync"]');
    await h.page.click('[data-tab="numbering"]');
    assert.deepEqual([await generated(h.page, 2), await generated(h.page, 3)],
      ['Renum_flag{ Property:General/Mark }', 'Renum{ Property:General/Type; Property:General/Section }']);
  });
});

test('Renum: the preview numbers the samples by criterion, split and format', async () => {
  const byStorey = ['D-1', 'W-1', 'W-2', 'W-3', 'D-2', 'D-3', 'W-4', 'W-5', 'W-6', 'W-7', 'W-8', 'W-9', 'W-10', 'W-11', 'W-12'];
  const upTo = (n, pad = (s) => s) => Array.from({ length: n }, (_, i) => pad(String(i + 1)));
  const cases = [
    { criterion: '', split: '', format: 'NULL', rows: null },
    { criterion: 'General/Mark', split: 'General/Storey', format: 'NULL', criteria: byStorey,
      numbers: [...upTo(4), ...upTo(11, (s) => s.padStart(2, '0'))] },
    { criterion: 'General/Mark', split: 'General/Storey', format: 'SPACE', criteria: byStorey,
      numbers: [...upTo(4), ...upTo(11, (s) => s.padStart(2, ' '))] },
    { criterion: 'General/Mark', split: 'General/Storey', format: 'ALLNULL', criteria: byStorey,
      numbers: [...upTo(4, (s) => s.padStart(2, '0')), ...upTo(11, (s) => s.padStart(2, '0'))] },
    { criterion: 'General/Mark', split: 'General/Storey', format: '', criteria: byStorey, numbers: [...upTo(4), ...upTo(11)] },
    // Equal criterion values share one number: 15 samples, 13 types.
    { criterion: 'General/Type', split: '', format: 'NULL',
      criteria: ['Door 900', 'Door 1200', 'Wall 100', 'Wall 120', 'Wall 150', 'Wall 160', 'Wall 175', 'Wall 200', 'Wall 250',
        'Wall 300', 'Wall 380', 'Wall 510', 'Wall 640'],
      numbers: upTo(13, (s) => s.padStart(2, '0')) },
  ];
  await withPage(FIXTURE, {}, async (h) => {
    await openNumbering(h);
    for (const c of cases) {
      await pick(h.page, 2, 1, c.format);
      await pick(h.page, 3, 0, c.criterion);
      await pick(h.page, 3, 1, c.split);
      const seen = await h.page.$eval('[data-block-body="4"]', (body) => {
        const table = body.querySelector('table');
        if (!table) return body.textContent;
        return [[...table.querySelectorAll('th')].map((th) => th.textContent),
          [...table.querySelectorAll('tbody tr')].map((tr) => [...tr.children].map((td) => td.textContent))];
      });
      if (c.criteria === undefined) {
        assert.equal(seen, 'Choose a criterion property to see the numbers');
        continue;
      }
      assert.deepEqual(seen, [['Number', 'Criterion value'], c.numbers.map((n, i) => [n, c.criteria[i]])], JSON.stringify(c));
    }
  });
});
