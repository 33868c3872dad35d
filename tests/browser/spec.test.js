'use strict';
// The Specification tab against the add-on: the rule properties it lists, the check it sends and
// the report it draws, row by row with the colours of their tones.
const test = require('node:test');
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

// Keeps every call the page makes to the add-on with its reply; `settled()` waits for them all.
function recordCalls(h) {
  const calls = [];
  const inFlight = new Set();
  const call = h.call.bind(h);
  h.call = (name, ...arg) => {
    const entry = { name, arg: arg[0] };
    calls.push(entry);
    const promise = call(name, ...arg).then((reply) => { entry.reply = reply; return reply; });
    inFlight.add(promise);
    promise.catch(() => {}).finally(() => inFlight.delete(promise));
    return promise;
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

// Every leaf text of the tab in document order, with its computed colour, and the colours of the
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
      .filter((el) => el.children.length === 0 && el.textContent !== '' && el.tagName !== 'OPTION')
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

async function chooseProperty(h, search, name) {
  await h.page.fill('#workspace input[type="text"]', search);
  await workspace(h).getByText(name, { exact: true }).click();
}

async function check(h, calls) {
  await workspace(h).getByRole('button', { name: 'Check', exact: true }).click();
  await calls.settled();
  await workspace(h).getByRole('button', { name: 'Check', exact: true }).waitFor({ timeout: 5000 });
}

async function withPage(fixture, options, body) {
  const h = await Harness.open(fixture, options);
  try {
    await body(h);
    assert.equal(h.failure, null);
    assert.equal(await h.page.evaluate(() => window.__pwned), undefined);
  } finally {
    const exited = await h.close();
    assert.deepEqual(exited, { code: 0, signal: null }, h.stderr);
  }
}

test('the source line counts the rule properties and the first of them is chosen', async () => {
  const cases = [
    { select: ['S-1'], line: 'Selection rules: 2 · selected 1', chosen: 'Spec/Doors' },
    { select: [], line: 'Project rules: 6', chosen: 'Spec/Doors' },
    { select: ['T-1'], line: 'Selection rules: 1 · selected 1', chosen: 'Spec/Text rule' },
  ];
  for (const c of cases) {
    await withPage(FIXTURE, {}, async (h) => {
      const calls = recordCalls(h);
      if (c.select.length > 0) await h.select(...c.select);
      await openSpecTab(h, calls);
      await shows(h, c.line);
      assert.equal(await h.page.inputValue('#workspace input[type="text"]'), c.chosen, c.line);
      await assertDrawn(h, {
        lines: [['not checked', 'secondary'], ['Choose the "Check" action.', 'secondary'], [c.chosen, 'secondary']],
      });
      assert.deepEqual(calls.filter((call) => call.name === 'GetSpecRuleProperties').length, 1);
    });
  }
});

// One report per case, drawn from what the add-on answers for that selection and rule property.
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
      ['#1', null, 'primary'], ['2 ✕', null, 'bad'], ['Rule flag', 'off · ', 'ok']],
    lines: [['— the rule flag is off and the destination does not enable it — the rule will not apply to the element', 'bad'],
      ['— property not read: {@gdl:mark}', 'bad']],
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

test('the report of the add-on, row by row with its tones', async (t) => {
  for (const c of REPORT_CASES) {
    await t.test(c.name, () => withPage(FIXTURE, {}, async (h) => {
      const calls = recordCalls(h);
      await h.select(...c.select);
      await openSpecTab(h, calls);
      if (c.choose) await chooseProperty(h, ...c.choose);
      if (c.before) await c.before(h);
      await check(h, calls);
      await shows(h, c.summary);
      await assertDrawn(h, { rows: c.rows, lines: [c.status, ...(c.lines || [])], absent: c.absent });
    }));
  }
});
