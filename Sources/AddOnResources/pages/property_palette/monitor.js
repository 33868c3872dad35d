// ---- Monitor tab -------------------------------------------------------------------------------
const MAX_COUNT_CHOICES = [10, 50, 100, 200, 1000];
const DEFAULT_MAX_COUNT = 10;
const FLASH_MS = 600;
const CLASSIFICATION_POLL_MS = 50;

// Outside the host the tab shows these.
const SAMPLE_SELECTION_COUNT = 5;
const SAMPLE_CLASSIFICATION = {
  common: false,
  commonPath: [],
  differing: [
    { classification: 'Walls/External walls', count: 3, total: 5 },
    { classification: 'Walls/Partitions', count: 2, total: 5 },
  ],
  options: ['Walls', 'Walls/External walls', 'Walls/Partitions', 'Slabs', 'Slabs/Floors', 'Slabs/Roofs'],
};
const SAMPLE_PRESETS = [
  { label: 'monitor.presets.all', query: '' },
  { label: 'monitor.presets.onlyIfc', query: '/^IFC:/' },
  { label: 'monitor.presets.onlyGeo', query: '/^(Coord|Geo):/' },
  { label: 'monitor.presets.unfilled', query: '/пусто|empty/' },
];

const LIST_SWITCHES = [
  { state: 'monitorRulesOnly', label: 'monitor.filter.rulesOnly' },
  { state: 'monitorHideEmpty', label: 'monitor.filter.hideEmpty' },
  { state: 'monitorHideDefault', label: 'monitor.filter.hideDefault' },
];

// Collapse key of the pinned group: a group of the model may be named like it.
const PINNED_GROUP_KEY = '\u0000pinned';

const MUTED_LINE = 'padding:6px 8px;color:var(--ac-text-tertiary);font-size:11px;';
const SMALL_BUTTON = 'border:1px solid var(--ac-border);background:var(--ac-bg-input);color:var(--ac-text-secondary);' +
  'border-radius:4px;cursor:pointer;padding:1px 6px;line-height:1.4;flex:0 0 auto;';
const PIN_BUTTON = 'border:none;background:transparent;cursor:pointer;padding:0 2px;line-height:0;flex:0 0 auto;';
// A drawn pin: the page must not depend on an emoji font. The script may hold no "<" + "/".
const PIN_ICON = '<svg width="11" height="11" viewBox="0 0 16 16" fill="currentColor" aria-hidden="true">' +
  '<path d="M9.8 1.2l5 5-1.4.7-2.7 2.7.4 3.6-1.3 1.3-3.1-3.1-4.2 4.2H1.8v-.7l4.2-4.2-3.1-3.1 1.3-1.3 3.6.4 2.7-2.7z"/><' + '/svg>';

// The loaded list, and the number of the latest list request: a reply to an older one is dropped.
const monitorList = { request: 0, groups: [], total: 0 };
const flashTimers = new WeakMap();

function renderMonitorTab(container) {
  container.appendChild(renderSelectionLine());
  // The block scrolls its details; its picker row with "Apply to All" stays in view (page.html).
  const classificationBlock = h('div', { attrs: { id: 'monitor-classification-block' } });
  // One box around the two blocks: in a short palette they scroll together above the list.
  container.appendChild(h('div', { attrs: { id: 'monitor-controls' } }, [classificationBlock, renderFilterBlock()]));
  const listBlock = h('div', { attrs: { id: 'monitor-list-block' } });
  container.appendChild(listBlock);

  loadSelectionCount();
  renderClassificationWhenReady(classificationBlock, false);
  renderPropertyList(listBlock, '', false);
}

// ---- Selection line ----------------------------------------------------------------------------
function renderSelectionLine() {
  const limit = h('select', {
    attrs: { id: 'max-count-select', title: t('monitor.maxCount') },
    style: 'background:var(--ac-bg-input);border:1px solid var(--ac-border);border-radius:4px;padding:1px 2px;',
    on: { change: () => changeLimit(limit.value) },
  }, MAX_COUNT_CHOICES.map((n) => h('option', { attrs: { value: n, selected: n === DEFAULT_MAX_COUNT }, text: n })));
  const autoRefresh = h('button', {
    attrs: { id: 'auto-refresh-toggle', type: 'button', title: t('monitor.autoRefresh') },
    style: SMALL_BUTTON,
    text: '⟳',
    on: { click: () => toggleAutoRefresh(autoRefresh) },
  });
  styleAutoRefresh(autoRefresh);
  // The controls move under the count when both do not fit on one line: the count is never cut.
  return h('div', {
    attrs: { 'data-role': 'selection-line' },
    style: 'flex:0 0 auto;display:flex;flex-wrap:wrap;align-items:center;gap:2px 6px;padding:3px 8px;' +
      'border-bottom:1px solid var(--ac-divider);background:var(--ac-bg-elevated);',
  }, [
    h('span', {
      attrs: { id: 'selection-info-text' },
      style: 'flex:1 1 auto;min-width:0;overflow-wrap:anywhere;font-weight:600;',
      text: t('monitor.loadingSelection'),
    }),
    h('span', { style: 'flex:0 0 auto;margin-left:auto;display:flex;align-items:center;gap:6px;' }, [
      h('span', { style: 'color:var(--ac-text-tertiary);', text: '≤' }),
      limit,
      autoRefresh,
      h('button', {
        attrs: { type: 'button', 'data-role': 'refresh-count', title: t('monitor.refreshCount') },
        style: SMALL_BUTTON,
        text: '↻',
        hover: { background: 'var(--ac-bg-hover)' },
        on: { click: () => refreshSelectionCount() },
      }),
    ]),
  ]);
}

function styleAutoRefresh(button) {
  const on = STATE.autoRefresh;
  button.setAttribute('aria-pressed', on ? 'true' : 'false');
  button.style.background = on ? 'var(--ac-accent)' : 'color-mix(in srgb, var(--ac-bg-input) 50%, transparent)';
  button.style.color = on ? 'var(--ac-accent-contrast)' : 'var(--ac-text-secondary)';
}

async function loadSelectionCount() {
  if (!hasBridge()) {
    refreshSelectionInfoText(SAMPLE_SELECTION_COUNT);
    return;
  }
  try {
    const info = await callBridge('GetSelectionInfo');
    if (info && typeof info.count === 'number') refreshSelectionInfoText(info.count);
    // The switch shows the stored setting the palette follows, not a guess.
    if (info && typeof info.catchSelectionChanges === 'boolean') {
      STATE.autoRefresh = info.catchSelectionChanges;
      const button = document.getElementById('auto-refresh-toggle');
      if (button) styleAutoRefresh(button);
    }
  } catch (e) {
    // The add-on pushes the count at its next refresh.
  }
}

async function changeLimit(value) {
  try {
    await callBridge('SetLimit' + value);
    await callBridge('RefreshSelectionInfoUI');
  } catch (e) {
    // The list stays as it is; the next push brings the new limit's list.
  }
}

async function toggleAutoRefresh(button) {
  STATE.autoRefresh = !STATE.autoRefresh;
  styleAutoRefresh(button);
  const on = STATE.autoRefresh;
  try {
    await callBridge(on ? 'EnableCatchSelectionChanges' : 'DisableCatchSelectionChanges');
    if (on) await callBridge('RefreshSelectionInfoUI');
  } catch (e) {
    // The switch shows the user's choice; the stored setting stays as it was.
  }
}

async function refreshSelectionCount() {
  try {
    await callBridge('RefreshSelectionInfoUI');
  } catch (e) {
    const el = document.getElementById('selection-info-text');
    if (el) el.textContent = t('monitor.bridgeNotReady');
  }
}

function refreshSelectionInfoText(count) {
  const el = document.getElementById('selection-info-text');
  if (el) el.textContent = t('monitor.selectionCount') + count;
  if (Number(count) !== 0) return;
  // The add-on sends no list for an empty selection: a reply still on its way is stale.
  monitorList.request += 1;
  monitorList.groups = [];
  monitorList.total = 0;
  renderLoadedPropertyList(document.getElementById('monitor-list-block'));
}

// ---- Property list -----------------------------------------------------------------------------
function renderPropertyList(listBlock, filterText, localOnly) {
  if (!listBlock) return;
  if (localOnly === true) {
    renderLoadedPropertyList(listBlock);
    return;
  }
  monitorList.request += 1;
  monitorList.groups = [];
  monitorList.total = 0;
  listBlock.replaceChildren(h('div', { style: MUTED_LINE, text: t('monitor.properties.loading') }));
  loadPropertyList(listBlock, monitorList.request);
}

async function loadPropertyList(listBlock, request) {
  let reply = null;
  if (hasBridge()) {
    try {
      reply = await callBridge('GetPropertiesList');
    } catch (e) {
      reply = null;
    }
  }
  if (request !== monitorList.request) return;
  const { groups, total } = getPropertiesList(reply);
  monitorList.groups = groups;
  monitorList.total = total;
  renderLoadedPropertyList(listBlock);
}

// The reply's elements as groups of properties, each with its distinct values.
function getPropertiesList(reply) {
  const elements = reply && Array.isArray(reply.elements) ? reply.elements : [];
  const total = elements.length;
  const collected = new Map();
  for (const element of elements) {
    if (!element || !Array.isArray(element.properties)) continue;
    for (const item of element.properties) {
      if (!item || item.propertyGuid === undefined) continue;
      const id = String(item.propertyGuid);
      let property = collected.get(id);
      if (!property) {
        const group = item.group === undefined || item.group === null ? '' : String(item.group);
        property = {
          id,
          name: item.name === undefined || item.name === null ? '' : String(item.name),
          group: group === '' ? t('monitor.group.none') : group,
          valueType: item.valueType,
          hasRule: item.hasRule === true,
          valueCount: 0,
          defaultCount: 0,
          allEmpty: true,
          // A null-prototype object: its key order is the one the list keeps, and a value
          // "__proto__" is an ordinary key.
          guidsByValue: Object.create(null),
          elements: new Set(),
        };
        collected.set(id, property);
      }
      const value = item.value === undefined || item.value === null ? '' : String(item.value);
      property.valueCount += 1;
      if (item.isDefault === true) property.defaultCount += 1;
      if (value.trim() !== '') property.allEmpty = false;
      if (!property.guidsByValue[value]) property.guidsByValue[value] = [];
      property.guidsByValue[value].push(element.guid);
      property.elements.add(element.guid);
    }
  }
  const groups = new Map();
  for (const p of collected.values()) {
    const values = Object.keys(p.guidsByValue).map((text) =>
      ({ text, count: p.guidsByValue[text].length, guids: p.guidsByValue[text] }));
    const property = {
      id: p.id, name: p.name, group: p.group, valueType: p.valueType, hasRule: p.hasRule, values,
      countWithProperty: p.elements.size,
      allHave: p.elements.size === total,
      allEmpty: p.allEmpty,
      allDefault: p.valueCount > 0 && p.defaultCount === p.valueCount,
    };
    if (!groups.has(p.group)) groups.set(p.group, { name: p.group, properties: [] });
    groups.get(p.group).properties.push(property);
  }
  return { groups: [...groups.values()], total };
}

// /text/ is a regular expression, anything else a literal; both ignore case. Null when the
// expression is invalid.
function textMatcher(text) {
  const source = text || '';
  const isRegex = source.length >= 2 && source.startsWith('/') && source.endsWith('/');
  try {
    const re = new RegExp(isRegex ? source.slice(1, -1) : source.replace(/[.*+?^${}()|[\]\\\/]/g, '\\$&'), 'i');
    return (value) => re.test(value);
  } catch (e) {
    return null;
  }
}

function keepProperties(groups, keep) {
  const kept = [];
  for (const group of groups) {
    const properties = group.properties.filter(keep);
    if (properties.length > 0) kept.push({ name: group.name, properties });
  }
  return kept;
}

function renderLoadedPropertyList(listBlock) {
  if (!listBlock) return;
  listBlock.replaceChildren();
  const { groups, total } = monitorList;
  const bySwitches = keepProperties(groups, (p) =>
    !(STATE.monitorRulesOnly && !p.hasRule) && !(STATE.monitorHideEmpty && p.allEmpty) &&
    !(STATE.monitorHideDefault && p.allDefault));
  if (bySwitches.length === 0) {
    if (groups.length > 0) {
      listBlock.appendChild(h('div', { attrs: { 'data-role': 'empty-result' }, style: MUTED_LINE, text: t('monitor.filter.emptyResult') }));
    }
    return;
  }
  const nameMatches = textMatcher(STATE.monitorFilter);
  const valueMatches = textMatcher(STATE.monitorValueFilter);
  // An invalid expression leaves the list blank until it is corrected.
  if (!nameMatches || !valueMatches) return;
  const byName = keepProperties(bySwitches, (p) => nameMatches(p.name));
  const byValue = keepProperties(byName, (p) => p.values.some((v) => valueMatches(v.text)));
  for (const group of arrangePins(byValue)) listBlock.appendChild(renderPropertyGroup(listBlock, group, total));
}

// Pinned properties first, in one group of their own, then the pinned groups, then the rest.
function arrangePins(groups) {
  const pinned = { name: t('monitor.group.pinned'), pinnedList: true, properties: [] };
  const rest = [];
  for (const group of groups) {
    const unpinned = [];
    for (const p of group.properties) (STATE.pinnedProperties.has(p.id) ? pinned.properties : unpinned).push(p);
    if (unpinned.length > 0) rest.push({ name: group.name, properties: unpinned });
  }
  const isPinned = (g) => STATE.pinnedPropertyGroups.has(g.name);
  return [...(pinned.properties.length > 0 ? [pinned] : []), ...rest.filter(isPinned), ...rest.filter((g) => !isPinned(g))];
}

function pinButton(pinned, pinKey, unpinKey, toggle, rerender) {
  return h('button', {
    attrs: { type: 'button', 'data-role': 'pin', 'aria-pressed': pinned ? 'true' : 'false', title: t(pinned ? unpinKey : pinKey) },
    style: PIN_BUTTON + (pinned ? 'color:var(--ac-accent);' : 'color:var(--ac-text-tertiary);opacity:0.6;'),
    html: PIN_ICON,
    on: {
      click: (event) => {
        event.stopPropagation();
        toggle();
        rerender();
      },
    },
  });
}

function toggleInSet(set, key) {
  if (set.has(key)) set.delete(key);
  else set.add(key);
}

function renderPropertyGroup(listBlock, group, total) {
  const rerender = () => renderLoadedPropertyList(listBlock);
  const key = group.pinnedList ? PINNED_GROUP_KEY : group.name;
  const collapsed = STATE.monitorGroupCollapse[key] === true;
  const pinnedGroup = !group.pinnedList && STATE.pinnedPropertyGroups.has(group.name);
  const accent = group.pinnedList || pinnedGroup;
  const header = h('div', {
    attrs: { 'data-role': 'group-header', 'aria-expanded': collapsed ? 'false' : 'true' },
    style: 'position:sticky;top:0;z-index:1;display:flex;align-items:center;gap:6px;padding:4px 8px;cursor:pointer;' +
      'background:var(--ac-bg-elevated);border-bottom:1px solid var(--ac-divider);font-size:11px;font-weight:600;',
    on: {
      click: () => {
        STATE.monitorGroupCollapse[key] = !collapsed;
        rerender();
      },
    },
  }, [
    h('span', { style: 'color:var(--ac-text-tertiary);width:10px;', text: collapsed ? '▸' : '▾' }),
    h('span', {
      attrs: { 'data-role': 'group-name' },
      style: 'flex:1 1 auto;min-width:0;overflow-wrap:anywhere;text-transform:uppercase;' +
        'letter-spacing:0.04em;color:' + (accent ? 'var(--ac-accent)' : 'var(--ac-text-secondary)') + ';',
      text: group.name,
    }),
    group.pinnedList ? null : pinButton(pinnedGroup, 'monitor.group.pin', 'monitor.group.unpin',
      () => toggleInSet(STATE.pinnedPropertyGroups, group.name), rerender),
  ]);
  const section = h('div', {
    attrs: { 'data-role': 'property-group', 'data-pinned-list': group.pinnedList ? 'true' : null },
    style: group.pinnedList ? 'border-bottom:2px solid var(--ac-accent);' : '',
  }, header);
  if (!collapsed) {
    for (const property of group.properties) section.appendChild(renderPropertyItem(listBlock, property, total));
  }
  return section;
}

function renderPropertyItem(listBlock, property, total) {
  const rerender = () => renderLoadedPropertyList(listBlock);
  const selected = STATE.monitorSelectedPropertyId === property.id;
  const pinned = STATE.pinnedProperties.has(property.id);
  const row = h('div', {
    attrs: { 'data-role': 'property-row', 'data-property': property.id, 'aria-selected': selected ? 'true' : 'false' },
    style: 'display:flex;align-items:center;gap:6px;padding:3px 8px;cursor:pointer;border-left:2px solid ' +
      (selected ? 'var(--ac-accent);background:var(--ac-bg-hover);' : 'transparent;'),
    on: {
      click: () => {
        STATE.monitorSelectedPropertyId = property.id;
        rerender();
      },
    },
  }, [
    h('span', {
      attrs: { 'data-role': 'property-name' },
      style: 'flex:1 1 auto;min-width:0;overflow-wrap:anywhere;color:' +
        (property.hasRule ? 'var(--ac-accent)' : 'var(--ac-text-primary)') + ';',
      text: property.name,
    }),
    property.allHave ? null : h('span', {
      attrs: { 'data-role': 'property-count' },
      style: 'color:var(--ac-text-tertiary);font-size:11px;',
      text: '(' + property.countWithProperty + '/' + total + ')',
    }),
    pinButton(pinned, 'monitor.property.pin', 'monitor.property.unpin',
      () => toggleInSet(STATE.pinnedProperties, property.id), rerender),
  ]);
  const values = property.values.map((value) => {
    const valueRow = h('div', {
      attrs: { 'data-role': 'value-row', title: t('monitor.value.highlight') },
      style: 'display:flex;align-items:baseline;gap:8px;padding:2px 8px 2px 22px;cursor:pointer;',
      on: { click: () => highlightValue(valueRow, value.guids) },
    }, [
      h('span', {
        attrs: { 'data-role': 'value-text' },
        style: 'flex:1 1 auto;min-width:0;white-space:pre-wrap;overflow-wrap:anywhere;color:var(--ac-text-secondary);',
        text: value.text,
      }),
      h('span', { attrs: { 'data-role': 'value-count' }, style: 'color:var(--ac-text-tertiary);font-size:11px;', text: '×' + value.count }),
    ]);
    return valueRow;
  });
  return h('div', { attrs: { 'data-role': 'property' }, style: 'border-bottom:1px solid var(--ac-divider);' }, [row, ...values]);
}

async function highlightValue(row, guids) {
  let ok = false;
  try {
    ok = (await callBridge('HighlightElements', JSON.stringify(guids))) === true;
  } catch (e) {
    ok = false;
  }
  flashRow(row, ok ? 'var(--ac-accent-soft)' : 'var(--ac-warn-soft)');
}

function flashRow(row, colour) {
  clearTimeout(flashTimers.get(row));
  row.style.background = colour;
  flashTimers.set(row, setTimeout(() => {
    row.style.background = '';
    flashTimers.delete(row);
  }, FLASH_MS));
}

// ---- Filter block ------------------------------------------------------------------------------
function renderFilterBlock() {
  const listBlock = () => document.getElementById('monitor-list-block');
  const fields = [
    { role: 'name', state: 'monitorFilter', placeholder: 'monitor.filter.names', title: 'monitor.presets.byName', withSwitches: true },
    { role: 'value', state: 'monitorValueFilter', placeholder: 'monitor.filter.values', title: 'monitor.presets.byValue', withSwitches: false },
  ];
  const rows = fields.map((field) => {
    field.input = h('input', {
      attrs: {
        type: 'text', 'data-role': field.role + '-filter', placeholder: t(field.placeholder), title: t('monitor.filter.regexHint'),
        value: STATE[field.state], spellcheck: 'false',
      },
      style: 'flex:1 1 auto;min-width:0;padding:3px 6px;border:1px solid var(--ac-border);border-radius:4px;background:var(--ac-bg-input);',
      on: {
        input: () => {
          STATE[field.state] = field.input.value;
          renderLoadedPropertyList(listBlock());
        },
      },
    });
    // Placed when it opens (placePresetList): inside the palette, off the field it fills.
    field.popup = h('div', {
      attrs: { 'data-role': field.role + '-presets', role: 'menu' },
      style: 'display:none;position:fixed;z-index:5;overflow:auto;padding:4px 0;' +
        'background:var(--ac-bg-elevated);border:1px solid var(--ac-border);border-radius:4px;' +
        'box-shadow:0 4px 12px var(--ac-shadow-color);',
    });
    field.button = h('button', {
      attrs: { type: 'button', 'data-role': field.role + '-presets-button', title: t(field.title), 'aria-expanded': 'false' },
      style: SMALL_BUTTON,
      text: '▾',
      hover: { background: 'var(--ac-bg-hover)' },
      on: { click: () => togglePresetList(field, fields, listBlock) },
    });
    field.row = h('div', { style: 'display:flex;gap:4px;align-items:center;' }, [field.input, field.button, field.popup]);
    return field.row;
  });
  return h('div', {
    attrs: { 'data-role': 'filter-block' },
    style: 'flex:0 0 auto;display:flex;flex-direction:column;gap:4px;padding:6px 8px;border-bottom:1px solid var(--ac-divider);',
  }, [
    h('div', { attrs: { 'data-role': 'filter-fields' } }, rows),
    h('div', { attrs: { 'data-role': 'filter-hint' }, style: 'color:var(--ac-text-tertiary);font-size:10px;', text: t('monitor.filter.regexHint') }),
  ]);
}

function setPresetListOpen(field, open) {
  field.open = open;
  field.popup.style.display = open ? 'block' : 'none';
  field.button.setAttribute('aria-expanded', open ? 'true' : 'false');
  if (open) placePresetList(field);
}

// Under both filter fields, or over them when there is more room above, so that it covers
// neither field nor the other list's button; as wide as the palette allows, right-aligned with
// its button, and scrolling when taller than the room it has.
function placePresetList(field) {
  const margin = 4;
  const popup = field.popup;
  const row = field.row.parentElement.getBoundingClientRect();
  const button = field.button.getBoundingClientRect();
  const viewWidth = document.documentElement.clientWidth;
  const viewHeight = document.documentElement.clientHeight;
  popup.style.maxWidth = Math.max(0, viewWidth - 2 * margin) + 'px';
  popup.style.maxHeight = 'none';
  popup.style.left = '0px';
  popup.style.top = '0px';
  const below = viewHeight - row.bottom - 2 * margin;
  const above = row.top - 2 * margin;
  const room = Math.max(below, above, 0);
  const height = Math.min(popup.offsetHeight, room);
  popup.style.maxHeight = room + 'px';
  popup.style.top = (below >= popup.offsetHeight || below >= above ? row.bottom + margin : row.top - margin - height) + 'px';
  const width = popup.offsetWidth;
  popup.style.left = Math.min(Math.max(margin, button.right - width), viewWidth - margin - width) + 'px';
}

async function togglePresetList(field, fields, listBlock) {
  if (field.open) {
    setPresetListOpen(field, false);
    return;
  }
  for (const other of fields) if (other !== field && other.open) setPresetListOpen(other, false);
  field.open = true;
  // The name list follows the stored presets and the switches; the value list is built once.
  if (field.withSwitches || !field.built) {
    const presets = await loadFilterPresets();
    if (!field.open) return;
    fillPresetList(field, presets, listBlock);
    field.built = true;
  }
  setPresetListOpen(field, true);
}

async function loadFilterPresets() {
  if (!hasBridge()) return SAMPLE_PRESETS.map((p) => ({ label: t(p.label), query: p.query }));
  try {
    const reply = await callBridge('GetFilterPresets');
    if (!reply || !Array.isArray(reply.presets)) return [];
    return reply.presets.filter((p) => p && typeof p === 'object')
      .map((p) => ({ label: String(p.label ?? ''), query: String(p.query ?? '') }));
  } catch (e) {
    return [];
  }
}

function presetEntry(text, style, attrs, choose) {
  return h('div', {
    attrs: Object.assign({ role: 'menuitem' }, attrs),
    style: 'padding:3px 10px;cursor:pointer;overflow-wrap:anywhere;' + style,
    text,
    hover: { background: 'var(--ac-bg-hover)' },
    on: { click: choose },
  });
}

function fillPresetList(field, presets, listBlock) {
  const entries = presets.map((preset) => presetEntry(preset.label, '', { 'data-role': 'preset', 'data-query': preset.query }, () => {
    field.input.value = preset.query;
    STATE[field.state] = preset.query;
    setPresetListOpen(field, false);
    renderLoadedPropertyList(listBlock());
  }));
  if (field.withSwitches) {
    entries.push(h('div', { attrs: { role: 'separator' }, style: 'height:1px;margin:4px 0;background:var(--ac-divider);' }));
    for (const sw of LIST_SWITCHES) {
      const on = STATE[sw.state] === true;
      entries.push(presetEntry((on ? '✓ ' : '') + t(sw.label), on ? 'font-weight:700;color:var(--ac-accent);' : '',
        { 'data-role': 'switch', 'data-switch': sw.state, 'aria-checked': on ? 'true' : 'false' }, () => {
          STATE[sw.state] = !on;
          setPresetListOpen(field, false);
          renderLoadedPropertyList(listBlock());
        }));
    }
  }
  field.popup.replaceChildren(...entries);
}

// ---- Classification block ----------------------------------------------------------------------
// The host registers the bridge before it loads the page; until it shows up the block shows the
// sample.
function renderClassificationWhenReady(block, sampleShown) {
  if (!block.isConnected) return;
  if (hasBridge('GetClassification')) {
    renderClassificationBlock(block);
    return;
  }
  if (!sampleShown) renderClassificationBlock(block);
  setTimeout(() => renderClassificationWhenReady(block, true), CLASSIFICATION_POLL_MS);
}

async function loadClassification() {
  if (!hasBridge()) return SAMPLE_CLASSIFICATION;
  try {
    return await callBridge('GetClassification');
  } catch (e) {
    return null;
  }
}

// An empty or failed reply reads as a common, empty classification.
function readClassification(reply) {
  const r = reply && typeof reply === 'object' ? reply : {};
  const texts = (list) => (Array.isArray(list) ? list.map((x) => String(x ?? '')) : []);
  return {
    common: r.common !== false,
    commonPath: texts(r.commonPath),
    differing: Array.isArray(r.differing) ? r.differing.filter((d) => d && typeof d === 'object') : [],
    options: texts(r.options),
  };
}

async function renderClassificationBlock(block) {
  if (!block) return;
  block.replaceChildren(h('div', { style: MUTED_LINE, text: t('monitor.classification.loading') }));
  const data = readClassification(await loadClassification());
  const parts = [h('div', {
    style: 'font-size:11px;font-weight:600;color:var(--ac-text-secondary);text-transform:uppercase;letter-spacing:0.04em;margin-bottom:4px;',
    text: t('monitor.classification'),
  })];
  const segments = data.commonPath.join('/').split('/').filter((s) => s !== '');
  if (segments.length > 0) {
    const path = h('div', { attrs: { 'data-role': 'classification-path' }, style: 'display:flex;flex-wrap:wrap;gap:4px;margin-bottom:4px;' });
    segments.forEach((segment, i) => {
      if (i > 0) path.appendChild(h('span', { style: 'color:var(--ac-text-tertiary);', text: '›' }));
      path.appendChild(h('span', { attrs: { 'data-role': 'path-segment' }, text: segment }));
    });
    parts.push(path);
  }
  if (!data.common) parts.push(...renderDifferingClassifications(data.differing));
  if (data.options.length === 0) {
    parts.push(h('div', { attrs: { 'data-role': 'classification-none' }, style: MUTED_LINE, text: t('monitor.classification.none') }));
  }
  block.classList.remove('picking');
  block.replaceChildren(h('div', { attrs: { 'data-role': 'classification-details' } }, parts),
    data.options.length === 0 ? null : renderClassificationPicker(block, data));
}

function renderDifferingClassifications(differing) {
  const rows = [h('div', { attrs: { 'data-role': 'classification-differing' }, style: 'color:var(--ac-warn);font-weight:600;margin-bottom:2px;' }, [
    h('span', { text: t('monitor.value.differing') }),
    ' ',
    h('span', { text: '(' + differing.length + countText('monitor.value.variantsSuffix', differing.length) }),
  ])];
  for (const entry of differing) {
    rows.push(h('div', { attrs: { 'data-role': 'classification-variant' }, style: 'white-space:pre-wrap;padding-left:8px;color:var(--ac-text-secondary);' }, [
      h('span', { attrs: { 'data-role': 'variant-name' }, style: 'color:var(--ac-text-primary);', text: String(entry.classification ?? '') }),
      h('span', { text: '  —  ' + entry.count + t('monitor.value.elementsOf') + entry.total }),
    ]));
  }
  return rows;
}

// Distinct paths split at "/" into a tree; a node is selectable when a path ends at it.
function buildClassificationTree(options) {
  const root = { path: '', children: new Map() };
  for (const option of new Set(options)) {
    if (option === '') continue;
    let node = root;
    for (const segment of option.split('/')) {
      if (!node.children.has(segment)) {
        node.children.set(segment, {
          label: segment, path: node === root ? segment : node.path + '/' + segment, selectable: false, children: new Map(),
        });
      }
      node = node.children.get(segment);
    }
    node.selectable = true;
  }
  return root;
}

// A matching node keeps its whole subtree; any other node only the branches leading to matches.
function filterClassificationTree(node, query) {
  if (node.path !== '' && node.path.toLowerCase().includes(query)) return node;
  const children = new Map();
  for (const [key, child] of node.children) {
    const kept = filterClassificationTree(child, query);
    if (kept) children.set(key, kept);
  }
  return children.size > 0 ? Object.assign({}, node, { children }) : null;
}

function renderClassificationPicker(block, data) {
  const picker = { value: data.common ? data.commonPath.join('/') : '', query: '', expanded: new Set() };
  const tree = buildClassificationTree(data.options);

  const valueButton = h('button', {
    attrs: { type: 'button', 'data-role': 'classification-value', 'aria-expanded': 'false' },
    style: SMALL_BUTTON + 'flex:1 1 auto;min-width:0;text-align:left;overflow-wrap:anywhere;',
    on: { click: () => setPanelOpen(panel.style.display === 'none') },
  });
  const applyButton = h('button', {
    attrs: { type: 'button', 'data-role': 'classification-apply' },
    style: 'flex:0 0 auto;border:none;border-radius:4px;padding:2px 10px;cursor:pointer;' +
      'background:var(--ac-accent);color:var(--ac-accent-contrast);',
    text: t('monitor.classification.applyAll'),
    on: { click: () => apply() },
  });
  const hint = h('div', { attrs: { 'data-role': 'classification-hint' }, style: 'color:var(--ac-text-tertiary);font-size:10px;', text: t('monitor.classification.pickFromList') });
  const search = h('input', {
    attrs: { type: 'text', 'data-role': 'classification-search', placeholder: t('monitor.classification.search'), spellcheck: 'false' },
    style: 'width:100%;padding:3px 6px;border:1px solid var(--ac-border);border-radius:4px;background:var(--ac-bg-input);',
    on: {
      input: () => {
        picker.query = search.value.toLowerCase();
        drawTree();
      },
    },
  });
  const treeBox = h('div', { attrs: { 'data-role': 'classification-tree', role: 'tree' }, style: 'margin-top:4px;' });
  const panel = h('div', {
    attrs: { 'data-role': 'classification-panel' },
    style: 'display:none;margin-top:4px;padding:4px;border:1px solid var(--ac-border);border-radius:4px;background:var(--ac-bg-elevated);',
  }, [search, treeBox]);

  function showValue() {
    valueButton.textContent = picker.value || t('monitor.classification.placeholder');
    valueButton.style.color = picker.value ? 'var(--ac-text-primary)' : 'var(--ac-text-tertiary)';
    const chosen = picker.value !== '';
    applyButton.disabled = !chosen;
    if (chosen) applyButton.removeAttribute('title');
    else applyButton.title = t('monitor.classification.pickFromList');
    hint.style.display = chosen ? 'none' : '';
  }

  function setPanelOpen(open) {
    panel.style.display = open ? 'block' : 'none';
    // The open tree takes more of the palette's height than the block alone may.
    block.classList.toggle('picking', open);
    valueButton.setAttribute('aria-expanded', open ? 'true' : 'false');
    if (open) drawTree();
  }

  function drawTree() {
    const searching = picker.query !== '';
    const shown = searching ? filterClassificationTree(tree, picker.query) : tree;
    treeBox.replaceChildren();
    if (!shown) {
      treeBox.appendChild(h('div', { style: MUTED_LINE, text: t('common.empty.found') }));
      return;
    }
    drawNodes(shown.children, 0, searching);
  }

  function drawNodes(nodes, depth, searching) {
    for (const node of nodes.values()) {
      const branch = node.children.size > 0;
      const open = searching || picker.expanded.has(node.path);
      const chosen = node.selectable && node.path === picker.value;
      treeBox.appendChild(h('div', {
        attrs: { 'data-role': 'classification-node', 'data-path': node.path, role: 'treeitem', 'aria-selected': chosen ? 'true' : 'false' },
        style: 'display:flex;align-items:center;gap:2px;padding:1px 0 1px ' + (depth * 12) + 'px;' +
          (chosen ? 'background:var(--ac-accent-soft);' : ''),
      }, [
        branch ? h('button', {
          attrs: {
            type: 'button', 'data-role': 'branch-toggle', disabled: searching, 'aria-expanded': open ? 'true' : 'false',
            title: t(open ? 'monitor.branch.collapse' : 'monitor.branch.expand'),
          },
          style: 'width:16px;border:none;background:transparent;color:var(--ac-text-tertiary);cursor:pointer;padding:0;',
          text: open ? '▾' : '▸',
          on: {
            click: () => {
              toggleInSet(picker.expanded, node.path);
              drawTree();
            },
          },
        }) : h('span', { style: 'display:inline-block;width:16px;' }),
        h('span', {
          attrs: { 'data-role': 'node-label' },
          style: node.selectable ? 'cursor:pointer;color:var(--ac-text-primary);' : 'color:var(--ac-text-tertiary);',
          text: node.label,
          on: node.selectable ? { click: () => choose(node.path) } : undefined,
        }),
      ]));
      if (branch && open) drawNodes(node.children, depth + 1, searching);
    }
  }

  function choose(path) {
    picker.value = path;
    setPanelOpen(false);
    showValue();
  }

  async function apply() {
    if (!picker.value) return;
    applyButton.disabled = true;
    applyButton.textContent = t('monitor.classification.applying');
    try {
      await callBridge('SetClassification', picker.value);
    } catch (e) {
      // The block is drawn again from what the model now holds.
    }
    await renderClassificationBlock(block);
  }

  showValue();
  return h('div', { attrs: { 'data-role': 'classification-picker' } }, [
    h('div', { attrs: { 'data-role': 'classification-row' }, style: 'display:flex;gap:6px;align-items:center;margin-top:4px;' },
      [valueButton, applyButton]),
    hint,
    panel,
  ]);
}
