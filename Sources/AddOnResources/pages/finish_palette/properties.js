// ---- Properties tab ----------------------------------------------------------------------------
const FINISH_PURPOSES = ['has_ceil', 'has_floor', 'floor_by_slab', 'ceil_by_slab', 'type', 'type_ceil',
  'type_floor', 'main_material', 'main_height', 'up_material', 'down_material', 'down_height', 'column_material',
  'ceil_material', 'ceil_result', 'main_result', 'up_result', 'down_result', 'reveal_result', 'ceil_result_bytype',
  'main_result_bytype', 'up_result_bytype', 'down_result_bytype', 'reveal_result_bytype'];
const FINISH_MARKER_PREFIX = 'quill_mark_fin_';
const APPLY_COUNTED = ['written', 'unchanged', 'skipped', 'missing'];

const finishProperties = {
  panel: null,
  loaded: null,           // the properties sorted by name, then id; null until the first load
  choices: new Map(),     // purpose -> chosen property id
  touched: new Set(),     // purposes the user chose for; a load never changes their choice
  matches: new Map(),     // purpose -> number of properties carrying its marker
  rows: new Map(),        // purpose -> the row's elements
  queue: Promise.resolve(),
  queued: 0,
  status: null,
  overwrite: null,
  apply: null,
  showZoneSettings: null,
  zoneSection: null,
};

registerTab('properties', t('finish.tab.properties'), buildPropertiesTab);

function markerOf(purpose) {
  return FINISH_MARKER_PREFIX + purpose;
}

function purposeText(purpose) {
  return t('finish.property.' + purpose);
}

function matchesMarker(description, marker) {
  return description.includes(marker) && !description.includes(marker + '_');
}

function loadedProperty(id) {
  return (finishProperties.loaded || []).find((property) => property.id === id) || null;
}

function buildPropertiesTab(container) {
  const fp = finishProperties;
  fp.panel = createCheckPanel('properties', 'finish.check.properties',
    () => enqueuePropertiesJob(() => loadFinishProperties(false)));
  checkPanels.push(fp.panel);
  fp.status = h('div', { className: 'status', id: 'properties-status' }, t('finish.properties.pending'));
  fp.overwrite = h('input', { type: 'checkbox', id: 'properties-overwrite' });
  fp.apply = h('button', {
    className: 'btn primary', type: 'button', id: 'properties-apply', title: t('finish.properties.applyTitle'),
    on: { click: onApplyDescriptions },
  }, t('finish.properties.apply'));
  const showZone = () => { fp.zoneSection.hidden = !fp.showZoneSettings.checked; };
  fp.showZoneSettings = h('input', { type: 'checkbox', id: 'properties-show-zone', on: { change: showZone } });
  const zoneTable = h('table', { className: 'purpose-table' });
  const resultTable = h('table', { className: 'purpose-table' });
  for (const purpose of FINISH_PURPOSES) {
    (purpose.includes('_result') ? resultTable : zoneTable).appendChild(buildPurposeRow(purpose));
  }
  fp.zoneSection = h('div', { className: 'group', id: 'properties-zone-section', hidden: true }, zoneTable);
  container.append(
    h('div', { className: 'hint' }, t('finish.check.properties.hint')),
    fp.panel.element,
    h('div', { className: 'hint' }, t('finish.properties.hint')),
    h('div', { className: 'row' },
      h('label', {}, fp.overwrite, ' ', t('finish.properties.overwrite')), fp.apply),
    fp.status,
    h('label', { className: 'row' }, fp.showZoneSettings, ' ', t('finish.properties.showZoneSettings')),
    fp.zoneSection,
    h('div', { className: 'group' },
      h('div', { className: 'group-title' }, t('finish.properties.results')), resultTable));
  addLockRule(refreshPropertiesControls);
}

function buildPurposeRow(purpose) {
  const row = {
    summary: h('summary', {}),
    search: h('input', {
      className: 'input', type: 'search', placeholder: t('finish.properties.search'),
      on: { input: () => renderPickerTree(purpose) },
    }),
    tree: h('div', { className: 'picker-tree' }),
    match: h('span', { className: 'muted' }),
  };
  row.picker = h('details', {
    className: 'picker', dataset: { purpose },
    on: { toggle: () => { if (row.picker.open) renderPickerTree(purpose); } },
  }, row.summary, h('div', { className: 'picker-body' }, row.search, row.tree));
  // A closed picker cannot be opened while its row is disabled.
  row.summary.addEventListener('click', (event) => { if (row.disabled) event.preventDefault(); });
  finishProperties.rows.set(purpose, row);
  renderPickerSummary(purpose);
  return h('tr', { dataset: { purpose } },
    h('td', { title: markerOf(purpose) }, purposeText(purpose)),
    h('td', {}, row.picker),
    h('td', {}, row.match));
}

function renderPickerSummary(purpose) {
  const id = finishProperties.choices.get(purpose) || '';
  const property = loadedProperty(id);
  let text = t('finish.properties.choose');
  if (property) text = property.name;
  else if (id) text = t('finish.properties.unavailable', { id });
  setText(finishProperties.rows.get(purpose).summary, text);
}

function propertyGroup(name) {
  const slash = name.indexOf('/');
  return slash < 0 ? '' : name.slice(0, slash);
}

function renderPickerTree(purpose) {
  const row = finishProperties.rows.get(purpose);
  const query = row.search.value.trim().toLowerCase();
  const chosen = finishProperties.choices.get(purpose) || '';
  const option = (label, id, chosenNow) => h('button', {
    className: 'picker-option' + (chosenNow ? ' chosen' : ''), type: 'button', disabled: row.disabled,
    dataset: { id }, on: { click: () => chooseProperty(purpose, id) },
  }, label);
  const groups = new Map();
  for (const property of finishProperties.loaded || []) {
    const group = propertyGroup(property.name);
    const groupLabel = group || t('finish.properties.ungrouped');
    const haystack = (group ? property.name : groupLabel + '/' + property.name).toLowerCase();
    if (query && !haystack.includes(query)) continue;
    if (!groups.has(groupLabel)) groups.set(groupLabel, []);
    const label = group ? property.name.slice(group.length + 1) : property.name;
    groups.get(groupLabel).push(option(label, property.id, property.id === chosen));
  }
  const nodes = [option(t('finish.properties.select'), '', false)];
  for (const [groupLabel, options] of groups) {
    const group = h('details', { className: 'picker-group', open: Boolean(query) }, h('summary', {}, groupLabel));
    group.append(...options);
    nodes.push(group);
  }
  if (groups.size === 0) nodes.push(h('div', { className: 'muted' }, t('finish.properties.noMatches')));
  row.tree.replaceChildren(...nodes);
}

function chooseProperty(purpose, id) {
  const row = finishProperties.rows.get(purpose);
  if (row.disabled) return;
  if (id) finishProperties.choices.set(purpose, id);
  else finishProperties.choices.delete(purpose);
  finishProperties.touched.add(purpose);
  row.picker.open = false;
  renderPickerSummary(purpose);
  refreshPropertiesControls();
}

function renderMatch(purpose) {
  const count = finishProperties.matches.get(purpose) || 0;
  let text = t('finish.check.missing');
  if (count === 1) text = t('finish.check.found');
  else if (count > 1) text = t('finish.check.ambiguous', { count });
  return text;
}

// Reads and writes of the tab run one after another.
function enqueuePropertiesJob(job) {
  const fp = finishProperties;
  fp.queued += 1;
  refreshLocks();
  const run = fp.queue.then(job);
  fp.queue = run.catch(() => {}).then(() => {
    fp.queued -= 1;
    refreshLocks();
  });
  return run;
}

function isPropertyEntry(entry) {
  return isObject(entry) && typeof entry.id === 'string' && entry.id !== '' && typeof entry.name === 'string' &&
    typeof entry.description === 'string';
}

// Resolves to the check list; keepStatus leaves the status line as the apply left it.
async function loadFinishProperties(keepStatus) {
  const fp = finishProperties;
  let reply;
  try {
    reply = await ACBridge.projectRead('GetFinishProperties', 'properties');
    if (!reply.properties.every(isPropertyEntry)) throw contractError('GetFinishProperties');
  } catch (error) {
    if (!state.closing && !keepStatus) setPropertiesStatus(errorText(error), true);
    throw error;
  }
  if (state.closing) return null;
  fp.loaded = reply.properties.map((p) => ({ id: p.id, name: p.name, description: p.description }))
    .sort((a, b) => a.name.localeCompare(b.name) || (a.id < b.id ? -1 : a.id > b.id ? 1 : 0));
  const rows = [];
  let found = 0;
  let missing = 0;
  let ambiguous = 0;
  for (const purpose of FINISH_PURPOSES) {
    const matching = fp.loaded.filter((property) => matchesMarker(property.description, markerOf(purpose)));
    fp.matches.set(purpose, matching.length);
    if (!fp.choices.get(purpose) && !fp.touched.has(purpose) && matching.length === 1) {
      fp.choices.set(purpose, matching[0].id);
    }
    if (matching.length === 1) found += 1;
    else if (matching.length === 0) missing += 1;
    else ambiguous += 1;
    const row = fp.rows.get(purpose);
    setText(row.match, renderMatch(purpose));
    renderPickerSummary(purpose);
    if (row.picker.open) renderPickerTree(purpose);
    rows.push({ name: purposeText(purpose), found: matching.length === 1, text: renderMatch(purpose) });
  }
  if (!keepStatus) setPropertiesStatus(t('finish.properties.loaded', { count: fp.loaded.length }), false);
  refreshLocks();
  return {
    rows,
    summary: t('finish.check.properties.summary', { total: FINISH_PURPOSES.length, found, missing, ambiguous }),
  };
}

// The start-up and refresh read: its list also goes to the check panel, unless forgotten meanwhile.
function finishPropertiesLoad() {
  const panel = finishProperties.panel;
  const generation = panel.generation;
  return enqueuePropertiesJob(() => loadFinishProperties(false)).then((result) => {
    if (result && generation === panel.generation && !state.closing) panel.show(result);
  }, (error) => {
    if (generation === panel.generation && !state.closing) panel.fail(error);
  }).finally(refreshLocks);
}

function setPropertiesStatus(text, isError) {
  setText(finishProperties.status, text);
  finishProperties.status.classList.toggle('error', Boolean(isError));
}

function applyItems() {
  const items = [];
  for (const purpose of FINISH_PURPOSES) {
    const property = loadedProperty(finishProperties.choices.get(purpose) || '');
    if (!property) continue;
    const marker = markerOf(purpose);
    items.push({ id: property.id, marker, description: purposeText(purpose) + ' (' + marker + ')' });
  }
  return items;
}

function propertiesDisabled() {
  return finishProperties.queued > 0 || state.bridgePending || isLocked() || !finishProperties.loaded;
}

function refreshPropertiesControls() {
  const fp = finishProperties;
  const disabled = propertiesDisabled();
  for (const [purpose, row] of fp.rows) {
    row.disabled = disabled;
    row.search.disabled = disabled;
    row.picker.setAttribute('aria-disabled', disabled ? 'true' : 'false');
    if (disabled) row.picker.open = false;
    else if (row.picker.open) renderPickerTree(purpose);
  }
  fp.overwrite.disabled = disabled;
  fp.apply.disabled = disabled || applyItems().length === 0;
}

function onApplyDescriptions() {
  if (propertiesDisabled()) return;
  const items = applyItems();
  if (items.length === 0) {
    setPropertiesStatus(t('finish.properties.applyNothing'), false);
    return;
  }
  const overwrite = finishProperties.overwrite.checked;
  enqueuePropertiesJob(() => applyDescriptions(overwrite, items)).catch(() => {});
}

async function applyDescriptions(overwrite, items) {
  setPropertiesStatus(t('finish.properties.applying'), false);
  try {
    const reply = await ACBridge.call('ApplyFinishDescriptions', JSON.stringify({ overwrite, items }));
    if (!isObject(reply) || reply.success !== true || !Array.isArray(reply.results)) throw readError(reply);
    if (!reply.results.every(isObject)) throw contractError('ApplyFinishDescriptions');
    const counts = { written: 0, unchanged: 0, skipped: 0, missing: 0, failed: 0 };
    for (const result of reply.results) {
      if (APPLY_COUNTED.includes(result.status)) counts[result.status] += 1;
      else counts.failed += 1;
    }
    if (state.closing) return;
    setPropertiesStatus(t('finish.properties.applied', counts), false);
  } catch (error) {
    if (!state.closing) setPropertiesStatus(errorText(error), true);
    return;
  }
  const panel = finishProperties.panel;
  const generation = panel.generation;
  try {
    const result = await loadFinishProperties(true);
    if (result && generation === panel.generation && !state.closing) panel.show(result);
  } catch (error) {
    // The apply's counts stay; the next load shows what went wrong.
  }
}
