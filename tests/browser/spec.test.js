'use strict';
// The Specification tab against the add-on: the rule properties it lists, the check it sends and
// the report it draws, row by row with the colours of their tones.
const { describe, test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { Harness } = require('./harness');

const FIXTURE = 'page_spec.json';
const PAYLOAD = '<img src=x onerror=window.__pwned=1>';
const MANY = Array.from({ length: 25 }, (_, i) => `N-${String(i + 1).padStart(2, '0')}`);

// The theme variable each tone is drawn with; a row's muted result text is tertiary.
const TONE_VARIABLES = {
  primary: '--ac-text-primary', ok: '--ac-accent', warn: '--ac-warn', bad: '--ac-danger', muted: '--ac-text-tertiary', secondary: '--ac-text-secondary',
};

// Keeps every call the page makes to the add-on with its reply; `settled()` waits for them all,
// `hold(name)` keeps the next call of that name from the add-on until the returned function runs.
function recordCalls(h) {
  const calls = [];
  const inFlight = new Set();
  const held = {};
  const call = h.call.bind(h);
  h.call = (name, ...arg) => {
    const entry = { name, arg: arg[0] };
    calls.push(entry);
    const gate = held[name] || Promise.resolve();
    delete held[name];
    const promise = gate.then(() => call(name, ...arg)).then((reply) => { entry.reply = reply; return reply; });
    inFlight.add(promise);
    promise.catch(() => {}).finally(() => inFlight.delete(promise));
    return promise;
  };
  calls.hold = (name) => {
    let release;
    held[name] = new Promise((resolve) => { release = resolve; });
    return release;
  };
  calls.settled = async () => {
    while (inFlight.size > 0) await Promise.allSettled([...inFlight]);
  };
  return calls;
}

async function openSpecTab(h, calls) {
  await h.page.click('[data-tab="spec"]');
  if (calls) await calls.settled();
}

function workspace(h) {
  return h.page.locator('#workspace');
}

// Waits for a text of the tab; the locator polls outside the page, so the paused clock does not stop it.
async function shows(h, text) {
  try {
    await workspace(h).getByText(text, { exact: true }).first().waitFor({ timeout: 5000 });
  } catch (e) {
    throw new Error(`"${text}" is not shown; the tab reads:\n${await workspace(h).innerText()}`);
  }
}

// Every shown leaf text of the tab in document order, with its computed colour, and the colours of the
// theme variables as the page resolves them.
function leaves(h) {
  return h.page.evaluate((variables) => {
    const probe = document.createElement('span');
    document.body.appendChild(probe);
    const colours = {};
    for (const [tone, variable] of Object.entries(variables)) {
      probe.style.color = `var(${variable})`;
      colours[tone] = getComputedStyle(probe).color;
    }
    probe.remove();
    const items = [...document.getElementById('workspace').querySelectorAll('*')]
      .filter((el) => el.children.length === 0 && el.textContent !== '' && el.tagName !== 'OPTION' && el.getClientRects().length > 0)
      .map((el) => ({ text: el.textContent, colour: getComputedStyle(el).color }));
    return { items, colours };
  }, TONE_VARIABLES);
}

// Checks rows of [label, text, tone] (text null: the label alone carries the tone) and lines of
// [text, tone], each in order of the page.
async function assertDrawn(h, { rows = [], lines = [], absent = [] }) {
  const { items, colours } = await leaves(h);
  const texts = items.map((item) => item.text);
  const where = `in ${JSON.stringify(texts)}`;
  let from = 0;
  for (const [label, text, tone] of rows) {
    const at = texts.indexOf(label, from);
    assert.notEqual(at, -1, `row "${label}" ${where}`);
    if (text === null) {
      assert.equal(items[at].colour, colours[tone], `colour of "${label}"`);
    } else {
      assert.equal(texts[at + 1], text, `text of row "${label}"`);
      assert.equal(items[at + 1].colour, colours[tone], `colour of "${label}": ${text}`);
    }
    from = at + 1;
  }
  for (const [text, tone] of lines) {
    const item = items.find((i) => i.text === text);
    assert.ok(item, `line "${text}" ${where}`);
    assert.equal(item.colour, colours[tone], `colour of "${text}"`);
  }
  for (const text of absent) assert.ok(!texts.includes(text), `"${text}" should not be shown ${where}`);
}

const SEARCH = '#workspace input[type="text"]';
const DROP_DOWN = `${SEARCH} + div`;

async function chooseProperty(h, search, name) {
  await h.page.fill(SEARCH, search);
  await h.page.locator(DROP_DOWN).getByText(name, { exact: true }).click();
}

async function check(h, calls) {
  await checkButton(h).click();
  await calls.settled();
  await checkButton(h).waitFor({ timeout: 5000 });
}

async function withPage(fixture, options, body) {
  const h = await Harness.open(fixture, options);
  try {
    await body(h);
    assert.equal(h.failure, null);
    // Model texts are text: no markup of theirs became an element.
    assert.equal(await h.page.evaluate(() => window.__pwned), undefined);
    assert.equal(await h.page.evaluate(() => document.querySelectorAll('img').length), 0);
  } finally {
    const exited = await h.close();
    assert.deepEqual(exited, { code: 0, signal: null }, h.stderr);
  }
}

function checkButton(h, label = 'Check') {
  return workspace(h).getByRole('button', { name: label, exact: true });
}

function dropDownEntries(h) {
  return h.page.locator(DROP_DOWN).evaluate((list) => ({
    shown: list.style.display !== 'none',
    entries: [...list.children].map((e) => ({ text: e.textContent, bold: Number(getComputedStyle(e).fontWeight) >= 600, colour: getComputedStyle(e).color })),
  }));
}

// One report per case, drawn from what the add-on answers for that selection and rule property.
// In this order each selection lacks the rule property chosen before it, so its first one is chosen;
// the last case leaves the host failing.
const REPORT_CASES = [
  {
    name: 'a destination that holds the flag on leaves the elements without errors',
    select: ['S-1'], choose: ['wind', 'Spec/Windows'],
    summary: 'checked 1 of 1 · no errors', status: ['Checked 1 of 1 elements.', 'secondary'],
    rows: [['Rule property', 'Spec/Windows', 'ok'], ['Rule check', 'no errors', 'ok'], ['Flag in the Favorite', 'on', 'bad'],
      ['Favorite', 'Row', 'ok'], ['Missing property for the link  on the Favorite', null, 'bad'],
      ['Not confirmed in the project', '{@gdl:mark}', 'warn']],
    lines: [['No errors', 'ok']],
    absent: ['#1', 'Default Element flag', 'Destination not read'],
  },
  {
    name: 'an element flag that is no boolean is not read',
    select: ['T-1'],
    summary: 'checked 1 of 1 · errors: 1', status: ['Checked 1 of 1 elements.', 'secondary'],
    rows: [['Rule property', 'Spec/Text rule', 'ok'], ['Flag in the Favorite', 'no property', 'bad'], ['#1', null, 'primary'],
      ['1 ✕', null, 'bad'], ['Rule flag', 'no property · ', 'bad']],
    lines: [['— flag value not read: no property', 'bad']],
    absent: ['— property not read: {@gdl:mark}', 'No errors'],
  },
  {
    name: 'a missing favourite: the default element stands in',
    select: ['L-1'],
    summary: 'checked 1 of 1 · errors: 1', status: ['Checked 1 of 1 elements.', 'secondary'],
    rows: [['Rule property', 'Spec/Lost', 'ok'], ['Flag in the Favorite', 'not checked — the Favorite was not found', 'muted'],
      ['Default Element flag', 'no property', 'bad'], ['Favorite', 'not found', 'warn'],
      ['Missing output property  on the Default Element', '{@gdl:o}', 'warn'],
      ['Missing output property  on the Default Element', '{@gdl:q}', 'warn'],
      ['Missing property for the rule name  on the Default Element', null, 'bad'],
      ['Missing property for the link  on the Default Element', null, 'bad'],
      ['#1', null, 'primary'], ['1 ✕', null, 'bad'], ['Rule flag', 'off · ', 'ok']],
    lines: [['— the rule flag is off and the destination does not enable it — the rule will not apply to the element', 'bad']],
    // Its library part gives the element the parameter the rule reads.
    absent: ['— property not read: {@gdl:mark}'],
  },
  {
    name: 'ten of twenty-five selected elements are checked',
    select: MANY,
    summary: 'checked 10 of 25 · errors: 10', status: ['Checked 10 of 25 elements.', 'secondary'],
    rows: [['Rule property', 'Spec/Doors', 'ok'], ['#1', null, 'primary'], ['#10', null, 'primary']],
    lines: [['Showing the first 10 of 25 selected elements (limit).', 'warn']],
    absent: ['#11'],
  },
  {
    name: 'names of the model are shown as text',
    select: ['X-1'], choose: ['img', `Spec/${PAYLOAD}`],
    summary: 'checked 1 of 1 · no errors', status: ['Checked 1 of 1 elements.', 'secondary'],
    rows: [['Rule property', `Spec/${PAYLOAD}`, 'ok'], ['Flag in the Favorite', 'on', 'bad'], ['Favorite', PAYLOAD, 'ok']],
  },
  {
    name: 'a busy answer has no common part',
    select: ['S-1'], before: (h) => h.refuse(1),
    summary: 'checked 0 of 0 · no errors', status: ['Checked 0 of 0 elements.', 'bad'],
    rows: [['Rule property', '—', 'bad'], ['Definition', 'not found in the project', 'bad']],
    lines: [['Selection is empty — only the rule was checked', 'secondary']],
    absent: ['Rule check', 'Favorite'],
  },
  {
    name: 'a definition the host no longer gives',
    select: ['T-1'], before: (h) => h.fail('ACAPI_Property_GetPropertyDefinition'),
    summary: 'checked 1 of 1 · errors: 1', status: ['Checked 1 of 1 elements.', 'bad'],
    rows: [['Rule property', '—', 'bad'], ['Definition', 'not found in the project', 'bad'], ['#1', null, 'primary']],
    absent: ['Rule check', 'Favorite'],
  },
];

describe('the Specification tab against the add-on', () => {
  // One page through the cases, as a user changes the selection: a choice that the new list lacks
  // is forgotten with its report, and the first rule property is chosen again.
  test('the source line counts the rule properties and the first of them is chosen', (t) =>
    withPage(FIXTURE, {}, async (h) => {
      const calls = recordCalls(h);
      const cases = [
        { name: 'three properties of the selection, two with a rule', select: ['S-1'], line: 'Selection rules: 2 · selected 1',
          chosen: 'Spec/Doors', summary: 'not checked', result: 'Choose the "Check" action.' },
        { name: 'a busy answer lists none', select: ['S-1'], before: () => h.refuse(1), line: 'Rules: 0',
          chosen: '', summary: 'select a rule property', result: 'Select a rule property.' },
        { name: 'nothing selected: the project\'s rule properties', select: [], line: 'Project rules: 6',
          chosen: 'Spec/Doors', summary: 'not checked', result: 'Choose the "Check" action.' },
      ];
      for (const c of cases) {
        await t.test(c.name, async () => {
          await h.select(...c.select);
          await calls.settled();
          if (c.before) await c.before();
          await openSpecTab(h, calls);
          await shows(h, c.line);
          assert.equal(await h.page.inputValue(SEARCH), c.chosen);
          await assertDrawn(h, { lines: [[c.summary, 'secondary'], [c.result, 'secondary']] });
          const checksBefore = calls.filter((call) => call.name === 'CheckSpecRuleByPropertyGuid').length;
          await checkButton(h).click();
          await calls.settled();
          const checks = calls.filter((call) => call.name === 'CheckSpecRuleByPropertyGuid').length - checksBefore;
          if (c.chosen === '') {
            await assertDrawn(h, { lines: [['Select a rule property first.', 'warn']] });
            assert.equal(checks, 0);
          } else {
            await shows(h, 'Rule property');
            assert.equal(checks, 1);
          }
        });
      }
    }));

  test('the report of the add-on, row by row with its tones', (t) =>
    withPage(FIXTURE, {}, async (h) => {
      const calls = recordCalls(h);
      for (const c of REPORT_CASES) {
        await t.test(c.name, async () => {
          await h.select(...c.select);
          await openSpecTab(h, calls);
          if (c.choose) await chooseProperty(h, ...c.choose);
          if (c.before) await c.before(h);
          await check(h, calls);
          await shows(h, c.summary);
          const drawn = { rows: c.rows, lines: [c.status, ...(c.lines || [])], absent: c.absent };
          await assertDrawn(h, drawn);
          for (const theme of ['dark', 'light']) {
            await h.page.click('#theme-toggle');
            assert.equal(await h.page.evaluate(() => document.documentElement.style.getPropertyValue('--ac-color-scheme')), theme);
            await assertDrawn(h, drawn);
          }
        });
      }
    }));

  test('the check sends the chosen limit as text, waits for its report and highlights an element', () =>
    withPage(FIXTURE, {}, async (h) => {
      const calls = recordCalls(h);
      await h.select(...MANY);
      await openSpecTab(h, calls);
      await shows(h, 'Selection rules: 2 · selected 25');
      const listed = JSON.parse(calls.find((call) => call.name === 'GetSpecRuleProperties').reply);
      const doors = listed.properties.find((p) => p.name === 'Spec/Doors').id;

      const release = calls.hold('CheckSpecRuleByPropertyGuid');
      await checkButton(h).click();
      await checkButton(h, 'Checking…').waitFor({ timeout: 5000 });
      assert.equal(await checkButton(h, 'Checking…').isDisabled(), true);
      await shows(h, 'checking…');
      release();
      await calls.settled();
      await shows(h, 'checked 10 of 25 · errors: 10');
      assert.equal(await checkButton(h).isDisabled(), false);

      const limit = workspace(h).locator('select');
      await limit.selectOption('50');
      await check(h, calls);
      // A value that does not read as a number goes back to 20.
      await limit.evaluate((select) => { select.value = 'many'; select.dispatchEvent(new Event('change')); });
      await check(h, calls);
      const checks = calls.filter((call) => call.name === 'CheckSpecRuleByPropertyGuid');
      assert.deepEqual(checks.map((call) => call.arg), [20, 50, 20].map((n) => JSON.stringify([doors, String(n)])));
      // The add-on keeps to its own element limit whatever the page asks for.
      assert.deepEqual(checks.map((call) => JSON.parse(call.reply).checked), [10, 10, 10]);
      await shows(h, 'Showing the first 10 of 25 selected elements (limit).');

      const third = h.page.locator('#workspace div:has(> span:text-is("#3"))');
      const guid = await third.locator('span').nth(1).textContent();
      await third.getByRole('button').click();
      await calls.settled();
      const highlights = calls.filter((call) => call.name === 'HighlightElements');
      // True only when the host highlighted and zoomed to that element.
      assert.deepEqual(highlights.map((call) => [call.arg, call.reply]), [[JSON.stringify([guid]), true]]);
    }));

  test('the search list, the blocks and the Rule editing placeholder', () =>
    withPage(FIXTURE, {}, async (h) => {
      const calls = recordCalls(h);
      await openSpecTab(h, calls);
      await shows(h, 'Project rules: 6');

      await h.page.focus(SEARCH);
      const all = await dropDownEntries(h);
      assert.equal(all.shown, true);
      assert.deepEqual(all.entries.map((e) => e.text),
        ['Spec/Doors', 'Spec/Windows', 'Spec/Text rule', `Spec/${PAYLOAD}`, 'Spec/Lost', 'Spec/Spec name']);
      const accent = await h.page.evaluate(() => { const s = document.createElement('span'); s.style.color = 'var(--ac-accent)'; document.body.appendChild(s); const c = getComputedStyle(s).color; s.remove(); return c; });
      assert.deepEqual(all.entries.map((e) => e.bold), [true, false, false, false, false, false]);
      assert.equal(all.entries[0].colour, accent);
      assert.notEqual(all.entries[1].colour, accent);

      const cases = [['WIN', ['Spec/Windows', `Spec/${PAYLOAD}`]], ['  lo ', ['Spec/Lost']], ['zzz', ['Nothing found']], ['', all.entries.map((e) => e.text)]];
      for (const [query, expected] of cases) {
        await h.page.fill(SEARCH, query);
        assert.deepEqual((await dropDownEntries(h)).entries.map((e) => e.text), expected, query);
      }
      await workspace(h).getByText('Project rules: 6').click();
      assert.equal((await dropDownEntries(h)).shown, false);

      // A report stays until another property is chosen.
      await check(h, calls);
      await shows(h, 'Selection is empty — only the rule was checked');
      await chooseProperty(h, 'wind', 'Spec/Windows');
      assert.equal((await dropDownEntries(h)).shown, false);
      assert.equal(await h.page.inputValue(SEARCH), 'Spec/Windows');
      await shows(h, 'Choose the "Check" action.');
      await shows(h, 'not checked');

      const headers = h.page.locator('#workspace [aria-expanded]');
      await assertDrawn(h, { absent: ['Rule description editor — work in progress.'] });
      await headers.nth(1).click();
      await shows(h, 'Rule description editor — work in progress.');
      await assertDrawn(h, { rows: [['Rule editing', null, 'primary']], lines: [['Spec/Windows', 'secondary']] });
      await headers.nth(0).click();
      await assertDrawn(h, { absent: ['Check at most', 'Choose the "Check" action.'] });
      await shows(h, 'Rule description editor — work in progress.');
      // The tab keeps its state when the user comes back to it.
      await h.page.click('[data-tab="monitor"]');
      await openSpecTab(h, calls);
      await shows(h, 'Rule description editor — work in progress.');
      assert.equal(await h.page.inputValue(SEARCH), 'Spec/Windows');
    }));

  test('the search list holds at most 200 entries', async () => {
    const fixtures = process.env.QUILLMARK_FIXTURES_DIR;
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'quillmark-spec-'));
    const file = path.join(folder, 'many_rules.json');
    const properties = Array.from({ length: 201 }, (_, i) =>
      ({ name: `R${i + 1}`, type: 'boolean', description: 'Spec_rule{Row; g(mark;mark;;1) s(o;q)}' }));
    fs.writeFileSync(file, JSON.stringify({ propertyGroups: [{ name: 'Spec', properties }] }));
    try {
      // The harness opens fixtures by their path under the fixtures folder.
      await withPage(path.relative(fixtures, file), {}, async (h) => {
        const calls = recordCalls(h);
        await openSpecTab(h, calls);
        await shows(h, 'Project rules: 201');
        await h.page.focus(SEARCH);
        const { entries } = await dropDownEntries(h);
        assert.equal(entries.length, 200);
        assert.equal(entries[199].text, 'Spec/R200');
        await h.page.fill(SEARCH, 'r201');
        assert.deepEqual((await dropDownEntries(h)).entries.map((e) => e.text), ['Spec/R201']);
      });
    } finally {
      fs.rmSync(folder, { recursive: true, force: true });
    }
  });

  test('without the bridge the tab shows its samples', () =>
    withPage(FIXTURE, { bind: false }, async (h) => {
      await openSpecTab(h);
      await shows(h, 'Selection rules: 2 · selected 5');
      assert.equal(await h.page.inputValue(SEARCH), 'Spec/Doors');
      await checkButton(h).click();
      await shows(h, 'checked 5 of 5 · errors: 2 · flag off: 1');
      await assertDrawn(h, {
        rows: [['Flag in the Favorite', 'off', 'ok'], ['Favorite', 'Spec row', 'ok'],
          ['Not confirmed in the project', 'Unknown property', 'warn'], ['#1', null, 'primary'], ['#2', null, 'primary']],
        lines: [['Checked 5 of 5 elements.', 'secondary'], ['— property not read: Unknown property', 'bad'],
          ['— flag value not read: no property', 'bad']],
        absent: ['#3'],
      });
      await h.page.locator('#workspace div:has(> span:text-is("#1")) > button').click();

      await chooseProperty(h, 'win', 'Spec/Windows');
      await checkButton(h).click();
      await assertDrawn(h, {
        rows: [['Rule check', 'no group was accepted by the output schema', 'bad'],
          ['Flag in the Favorite', 'not checked — the Favorite was not found', 'muted'], ['Default Element flag', 'no flag', 'muted'],
          ['Destination not read', null, 'bad'], ['Favorite', 'not found', 'warn']],
      });
    }));
});
