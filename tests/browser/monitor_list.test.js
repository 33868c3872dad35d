'use strict';
// The Monitor tab's property list on the add-on's own replies: filters and switches, counts and
// value order, pins and groups, and the highlight of a value's elements.
const test = require('node:test');
const assert = require('node:assert/strict');
const { Harness } = require('./harness');

const FIXTURE = 'page_monitor_list.json';
const ALL = ['IFC:Name', 'ifc:Type', 'Note IFC:', 'a.b', 'axb', 'Order', 'Blank', 'Half', 'Rule', 'Only', 'Flag'];
const SWITCHES = ['monitorRulesOnly', 'monitorHideEmpty', 'monitorHideDefault'];

async function open() {
  const h = await Harness.open(FIXTURE);
  await h.userResize(480, 1400);
  await h.showSelection('E-1', 'E-2');
  return h;
}

// What the list block shows: its groups with their property names, and the switches' message.
function shownList(h) {
  return h.page.evaluate(() => {
    const block = document.getElementById('monitor-list-block');
    const groups = [...block.querySelectorAll('[data-role=property-group]')].map((g) => ({
      name: g.querySelector('[data-role=group-name]').textContent,
      properties: [...g.querySelectorAll('[data-role=property-name]')].map((n) => n.textContent),
    }));
    return {
      groups,
      names: groups.flatMap((g) => g.properties),
      message: block.querySelector('[data-role=empty-result]')?.textContent ?? null,
      text: block.textContent,
    };
  });
}

function propertyRow(h, name) {
  return h.page.locator('[data-role=property]', {
    has: h.page.locator('[data-role=property-name]', { hasText: new RegExp(`^${name.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}$`) }),
  });
}

async function openNamePresets(h) {
  await h.page.click('[data-role=name-presets-button]');
  await h.until(() => document.querySelector('[data-role=name-presets]').style.display === 'block', undefined, 'the name preset list');
}

// Sets the filters the way a user does: typing, and the switches of the name preset list. ON
// holds the switches that are on, as the page starts with none.
async function setFilters(h, on, { name = '', value = '', switches = [] }) {
  await h.page.fill('[data-role=name-filter]', name);
  await h.page.fill('[data-role=value-filter]', value);
  for (const sw of SWITCHES) {
    if (on.has(sw) === switches.includes(sw)) continue;
    await openNamePresets(h);
    await h.page.click(`[data-role=switch][data-switch=${sw}]`);
    if (on.has(sw)) on.delete(sw);
    else on.add(sw);
  }
}

test('filters and switches pick the properties shown', async () => {
  const h = await open();
  try {
    const cases = [
      { filters: {}, shown: ALL },
      { filters: { name: '/^IFC:/' }, shown: ['IFC:Name', 'ifc:Type'] },
      { filters: { name: 'ifc:' }, shown: ['IFC:Name', 'ifc:Type', 'Note IFC:'] },
      { filters: { name: 'a.b' }, shown: ['a.b'] },
      { filters: { name: 'A.B' }, shown: ['a.b'] },
      { filters: { name: '/a.b/' }, shown: ['a.b', 'axb'] },
      { filters: { name: '/(/' }, shown: [] },
      { filters: { value: '/^n\\d$/' }, shown: ['IFC:Name'] },
      { filters: { value: 'FILLED' }, shown: ['Half'] },
      { filters: { value: '/[/' }, shown: [] },
      { filters: { switches: ['monitorHideEmpty'] }, shown: ALL.filter((n) => n !== 'Blank' && n !== 'Rule') },
      { filters: { switches: ['monitorHideDefault'] }, shown: ALL.filter((n) => n !== 'Rule' && n !== 'Flag') },
      { filters: { switches: ['monitorRulesOnly'] }, shown: ['Rule'] },
      { filters: { switches: ['monitorRulesOnly', 'monitorHideEmpty'] }, shown: [], message: 'Nothing matches the filter.' },
      { filters: { switches: ['monitorRulesOnly'], name: 'zzz' }, shown: [] },
      { filters: { switches: ['monitorHideEmpty'], value: '/^$/' }, shown: ['Half'] },
    ];
    const on = new Set();
    for (const c of cases) {
      await setFilters(h, on, c.filters);
      const list = await shownList(h);
      const label = JSON.stringify(c.filters);
      assert.deepEqual(list.names, c.shown, label);
      assert.equal(list.message, c.message ?? null, label);
      if (c.shown.length === 0 && !c.message) assert.equal(list.text, '', label);
    }
    // A switch that is on is marked in the list, bold and in the accent colour.
    await setFilters(h, on, { switches: ['monitorHideEmpty'] });
    await openNamePresets(h);
    const entry = h.page.locator('[data-role=switch][data-switch=monitorHideEmpty]');
    assert.equal(await entry.textContent(), '✓ Hide empty properties');
    const style = await entry.evaluate((el) => ({ weight: getComputedStyle(el).fontWeight, colour: getComputedStyle(el).color }));
    assert.deepEqual(style, { weight: '700', colour: await h.cssColour('var(--ac-accent)') });
    assert.equal(await h.page.locator('[data-role=switch][data-switch=monitorRulesOnly]').textContent(), 'Only with Sync/Spec rules');
  } finally {
    await h.close();
  }
});

test('the name presets come from the settings at each opening and fill the filter', async () => {
  const h = await open();
  try {
    const presetCalls = () => h.calls.filter((c) => c.call === 'GetFilterPresets').length;
    await openNamePresets(h);
    const labels = await h.page.locator('[data-role=name-presets] [data-role=preset]').allTextContents();
    assert.deepEqual(labels, ['Все свойства', 'Только IFC', 'Только геометрия', 'Незаполненные']);
    await h.page.click('[data-role=name-presets] [data-role=preset] >> nth=1');
    assert.equal(await h.page.inputValue('[data-role=name-filter]'), '/^IFC:/');
    assert.deepEqual((await shownList(h)).names, ['IFC:Name', 'ifc:Type']);
    await openNamePresets(h);
    assert.equal(presetCalls(), 2);

    // The value list is built once; opening it closes the name list.
    for (let i = 0; i < 2; i++) {
      await h.page.click('[data-role=value-presets-button]');
      await h.until(() => document.querySelector('[data-role=value-presets]').style.display === 'block');
      assert.equal(await h.page.locator('[data-role=name-presets]').isVisible(), false);
      if (i === 0) await h.page.click('[data-role=value-presets-button]');
    }
    assert.equal(presetCalls(), 3);
    await h.page.click('[data-role=value-presets] [data-role=preset] >> nth=3');
    assert.equal(await h.page.inputValue('[data-role=value-filter]'), '/пусто|empty/');
    assert.equal(await h.page.inputValue('[data-role=name-filter]'), '/^IFC:/');
  } finally {
    await h.close();
  }
});

test('property rows count the elements that have them and list distinct values in key order', async () => {
  const h = await open();
  try {
    const rows = await h.page.evaluate(() => [...document.querySelectorAll('[data-role=property]')].map((p) => ({
      name: p.querySelector('[data-role=property-name]').textContent,
      count: p.querySelector('[data-role=property-count]')?.textContent ?? '',
      values: [...p.querySelectorAll('[data-role=value-row]')].map((v) =>
        v.querySelector('[data-role=value-text]').textContent + ' ' + v.querySelector('[data-role=value-count]').textContent),
    })));
    const byName = Object.fromEntries(rows.map((r) => [r.name, r]));
    assert.deepEqual(byName.Only, { name: 'Only', count: '(1/2)', values: ['o ×1'] });
    assert.deepEqual(rows.filter((r) => r.count !== '').map((r) => r.name), ['Only']);
    assert.deepEqual(byName['Note IFC:'].values, ['note ×2']);
    // Integer-like values come first, as a script object orders its keys.
    assert.deepEqual(byName.Order.values, ['10 ×1', 'b ×1']);
    assert.deepEqual(byName.Half.values, [' ×1', 'filled ×1']);
    assert.deepEqual((await shownList(h)).groups.map((g) => g.name), ['IFC', 'Text', 'Fill']);
    // The rule's property is named in the accent colour.
    const ruleColour = await propertyRow(h, 'Rule').locator('[data-role=property-name]').evaluate((el) => getComputedStyle(el).color);
    assert.equal(ruleColour, await h.cssColour('var(--ac-accent)'));
  } finally {
    await h.close();
  }
});

test('pins move properties and groups to the top and back; headers collapse groups', async () => {
  const h = await open();
  try {
    const groups = async () => (await shownList(h)).groups.map((g) => `${g.name}: ${g.properties.join(',')}`);
    const original = await groups();
    const pinProperty = (name) => propertyRow(h, name).locator('[data-role=pin]').click();
    const pinGroup = (name) => h.page.locator('[data-role=group-header]', { hasText: name }).locator('[data-role=pin]').click();

    await pinProperty('a.b');
    assert.deepEqual(await groups(), ['Pinned: a.b', 'IFC: IFC:Name,ifc:Type,Note IFC:', 'Text: axb,Order', 'Fill: Blank,Half,Rule,Only,Flag']);
    const pinned = h.page.locator('[data-role=property-group][data-pinned-list]');
    assert.equal(await pinned.locator('[data-role=group-header] [data-role=pin]').count(), 0);
    const accent = await h.cssColour('var(--ac-accent)');
    const line = await pinned.evaluate((el) => [getComputedStyle(el).borderBottomWidth, getComputedStyle(el).borderBottomColor]);
    assert.deepEqual(line, ['2px', accent]);

    await pinGroup('Fill');
    assert.deepEqual(await groups(), ['Pinned: a.b', 'Fill: Blank,Half,Rule,Only,Flag', 'IFC: IFC:Name,ifc:Type,Note IFC:', 'Text: axb,Order']);
    const nameColours = await h.page.$$eval('[data-role=group-name]', (names) => names.map((n) => getComputedStyle(n).color));
    assert.deepEqual(nameColours.slice(0, 2), [accent, accent]);
    assert.notEqual(nameColours[2], accent);

    await pinProperty('a.b');
    await pinGroup('Fill');
    assert.deepEqual(await groups(), original);

    // A header click folds its group until it is clicked again; a row click selects the row.
    await h.page.locator('[data-role=group-header]', { hasText: 'Text' }).click();
    assert.deepEqual(await groups(), [original[0], 'Text: ', original[2]]);
    await h.page.locator('[data-role=group-header]', { hasText: 'Text' }).click();
    assert.deepEqual(await groups(), original);
    await propertyRow(h, 'Half').locator('[data-role=property-row]').click();
    const selected = await h.page.$$eval('[data-role=property-row][aria-selected=true]', (rows) =>
      rows.map((r) => [r.textContent.replace(/\W/g, ''), getComputedStyle(r).borderLeftColor]));
    assert.deepEqual(selected, [['Half', accent]]);
  } finally {
    await h.close();
  }
});

test("a value row highlights exactly its elements and flashes for 600 ms", async () => {
  const h = await open();
  try {
    const cases = [
      { property: 'IFC:Name', value: 'n1', zoom: 'E-1', tone: '--ac-accent-soft' },
      { property: 'Note IFC:', value: 'note', zoom: 'E-1,E-2', tone: '--ac-accent-soft', theme: 'dark' },
      // The host's zoom fails: the add-on answers false.
      { property: 'a.b', value: '1', fail: 'ACAPI_View_ZoomToElements', tone: '--ac-warn-soft' },
    ];
    const { elements } = JSON.parse(await h.page.evaluate(() => window.ACAPI.GetPropertiesList()));
    const guidOf = { 'E-1': elements[0].guid, 'E-2': elements[1].guid };
    for (const c of cases) {
      if (c.theme) await h.page.click('#theme-toggle');
      if (c.fail) await h.fail(c.fail);
      const row = propertyRow(h, c.property).locator('[data-role=value-row]', { hasText: c.value });
      const background = () => row.evaluate((el) => getComputedStyle(el).backgroundColor);
      const before = h.stderr.length;
      await row.click();
      await h.quiet();
      const call = h.calls.at(-1);
      assert.equal(call.call, 'HighlightElements');
      if (c.zoom) {
        assert.deepEqual(JSON.parse(call.arg), c.zoom.split(',').map((id) => guidOf[id]), c.property);
        const written = await h.untilStderr(/^view: zoom .*\n/m, before);
        assert.deepEqual(written.match(/^view: zoom .*$/gm), [`view: zoom ${c.zoom}`], c.property);
      } else {
        assert.equal(call.reply, false);
        assert.doesNotMatch(h.stderr.slice(before), /^view: zoom /m, c.property);
      }
      const tone = await h.cssColour(`var(${c.tone})`);
      assert.equal(await background(), tone, c.property);
      await h.runFor(599);
      assert.equal(await background(), tone, c.property);
      await h.runFor(1);
      assert.equal(await background(), 'rgba(0, 0, 0, 0)', c.property);
    }
  } finally {
    await h.close();
  }
});
