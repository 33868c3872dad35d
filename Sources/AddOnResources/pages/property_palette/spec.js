// ---- Specification tab -------------------------------------------------------------------------
const SPEC_LIST_MAX = 200;
const SPEC_LIMITS = [10, 20, 50, 100];
const SPEC_DEFAULT_LIMIT = 20;

const SPEC_TONE_COLORS = {
  ok: 'var(--ac-accent)', warn: 'var(--ac-warn)', bad: 'var(--ac-danger)', muted: 'var(--ac-text-secondary)',
};

// The elements of the tab as last built; replies that arrive later draw into these if still shown.
let SPEC_VIEW = null;

function specState() {
  if (!STATE.spec) {
    STATE.spec = {
      query: '', properties: [], ruleProperties: [], source: null, selectionCount: 0,
      selectedId: null, selectedName: null, limit: SPEC_DEFAULT_LIMIT, onlyProblems: true,
      report: null, checkOpen: true, editOpen: false, pending: false,
    };
  }
  return STATE.spec;
}

function specToneColor(tone, resultText) {
  if (tone === 'muted' && resultText) return 'var(--ac-text-tertiary)';
  return SPEC_TONE_COLORS[tone] || SPEC_TONE_COLORS.muted;
}

function specStatusLabel(status) {
  switch (status) {
    case 'Unknown': return t('spec.status.unknown');
    case 'NotPresent': return t('spec.status.noProperty');
    case 'NotAvailable': return t('spec.status.unavailable');
    case 'NotEvaluated': return t('spec.status.notEvaluated');
    case 'HasValue': return t('spec.status.hasValue');
    default: return status === undefined || status === null ? '' : String(status);
  }
}

function specOriginLabel(origin) {
  switch (origin) {
    case 'NotChecked': return t('spec.status.notChecked');
    case 'ElementValue': return '';
    case 'FavoriteValue': return t('spec.origin.favorite');
    case 'DefaultElemValue': return t('spec.origin.defaultElem');
    case 'DefaultDefinition': return t('spec.origin.definition');
    default: return origin === undefined || origin === null ? '—' : String(origin);
  }
}

function specFlagTone(flag) {
  if (!flag) return 'muted';
  if (flag.checked === true) return 'ok';
  if (flag.status === 'NotAvailable' || flag.status === 'NotEvaluated') return 'warn';
  if (flag.status === 'NotPresent') return 'bad';
  return 'muted';
}

function specParseLimit(value) {
  const n = parseInt(value, 10);
  return Number.isFinite(n) && n > 0 ? n : SPEC_DEFAULT_LIMIT;
}

function specNames(list) {
  return Array.isArray(list) ? list.map((name) => String(name)) : [];
}

// ---- Replies -----------------------------------------------------------------------------------
function specUnavailableReport() {
  return { ok: false, checked: 0, totalSelected: 0, truncated: false, common: null, elements: [] };
}

// Anything that is not a report object (null, text that did not parse) is the unavailable report.
function specReadReport(reply) {
  if (!reply || typeof reply !== 'object' || Array.isArray(reply)) return specUnavailableReport();
  return {
    ok: reply.ok === true,
    checked: Number(reply.checked) || 0,
    totalSelected: Number(reply.totalSelected) || 0,
    truncated: reply.truncated === true,
    common: reply.common && typeof reply.common === 'object' ? reply.common : null,
    elements: Array.isArray(reply.elements) ? reply.elements.filter((e) => e && typeof e === 'object') : [],
  };
}

function specApplyProperties(reply) {
  const s = specState();
  const r = reply && typeof reply === 'object' ? reply : {};
  s.properties = (Array.isArray(r.properties) ? r.properties : [])
    .filter((p) => p && typeof p === 'object')
    .map((p) => ({ id: String(p.id === undefined || p.id === null ? '' : p.id), name: String(p.name === undefined || p.name === null ? '' : p.name), hasSpecRule: p.hasSpecRule === true }));
  s.ruleProperties = s.properties.filter((p) => p.hasSpecRule);
  s.source = typeof r.source === 'string' ? r.source : null;
  s.selectionCount = Number(r.selectionCount) || 0;
  if (s.selectedId !== null && !s.ruleProperties.some((p) => p.id === s.selectedId)) {
    s.selectedId = null;
    s.selectedName = null;
    s.query = '';
    s.report = null;
  }
  specRenderSource();
  // The selection's properties come in the order of the selected elements: the first is the likely one.
  if (s.query === '' && s.ruleProperties.length > 0) {
    specChoose(s.ruleProperties[0]);
    return;
  }
  if (SPEC_VIEW) SPEC_VIEW.input.value = s.query;
  specRenderBlocks();
}

async function specLoadProperties() {
  if (!hasBridge()) {
    specApplyProperties(specSampleProperties());
    return;
  }
  let reply;
  try {
    reply = await callBridge('GetSpecRuleProperties');
  } catch (e) {
    reply = { source: 'none', selectionCount: 0, properties: [] };
  }
  specApplyProperties(reply);
}

async function specRunCheck(statusLine) {
  const s = specState();
  if (s.pending) return;
  if (s.selectedId === null) {
    statusLine.textContent = t('spec.result.pickPropertyFirst');
    statusLine.style.color = 'var(--ac-warn)';
    return;
  }
  const id = s.selectedId;
  s.pending = true;
  specRenderBlocks();
  let reply = null;
  if (!hasBridge()) {
    reply = specSampleReport(id, s.selectedName);
  } else {
    try {
      reply = await callBridge('CheckSpecRuleByPropertyGuid', JSON.stringify([String(id), String(s.limit || 10)]));
    } catch (e) {
      reply = null;
    }
  }
  s.pending = false;
  // A report of a property the user has left since is no longer wanted.
  if (s.selectedId === id) s.report = specReadReport(reply);
  specRenderBlocks();
}

async function specHighlight(guid) {
  try {
    await callBridge('HighlightElements', JSON.stringify([guid]));
  } catch (e) {
    // Nothing to show: the page has no bridge, or the host could not highlight.
  }
}

// ---- Findings ----------------------------------------------------------------------------------
// Rows of the rule block, each { label, text, tone }.
function specRuleRows(common) {
  const c = common || {};
  const rows = [];
  const found = c.definitionFound === true;
  rows.push({ label: t('numbering.ruleProperty'), text: c.propertyName ? String(c.propertyName) : '—', tone: found ? 'ok' : 'bad' });
  if (!found) {
    rows.push({ label: t('spec.common.definition'), text: t('spec.common.notInProject'), tone: 'bad' });
    return rows;
  }
  rows.push(c.ruleParsed === true
    ? { label: t('spec.common.ruleCheck'), text: t('spec.common.noErrors'), tone: 'ok' }
    : { label: t('spec.common.ruleCheck'), text: c.parseErrorText ? String(c.parseErrorText) : t('spec.common.parseError'), tone: 'bad' });

  const dest = c.destinationFlag && typeof c.destinationFlag === 'object' ? c.destinationFlag : {};
  const read = dest.checked === true;
  // A destination that holds the flag on overwrites the elements' own flag.
  const destText = read ? (dest.value === true ? t('spec.flag.on') : t('spec.flag.off')) : specStatusLabel(dest.status);
  const destTone = read ? (dest.value === true ? 'bad' : 'ok') : specFlagTone(dest);
  const favoriteFound = c.favoriteFound === true;
  const favoriteName = favoriteFound && dest.sourceName ? String(dest.sourceName) : '';
  const favoriteActive = dest.origin === 'FavoriteValue' || (read && dest.origin !== 'DefaultElemValue' && favoriteFound);
  const defaultActive = dest.origin === 'DefaultElemValue' || (read && dest.origin !== 'FavoriteValue' && !favoriteFound);

  rows.push(favoriteActive
    ? { label: t('spec.common.flagInFavorite'), text: destText, tone: destTone }
    : { label: t('spec.common.flagInFavorite'), text: favoriteFound ? t('spec.common.favoriteFlagRemoved') : t('spec.common.favoriteNotFound'), tone: 'muted' });
  if (!favoriteFound || c.fromDefaultElem === true) {
    if (defaultActive) rows.push({ label: t('spec.common.flagDefault'), text: destText, tone: destTone });
    else if (favoriteFound) rows.push({ label: t('spec.common.flagDefault'), text: t('spec.common.notRead'), tone: 'bad' });
    else rows.push({ label: t('spec.common.flagDefault'), text: t('spec.common.noFlag'), tone: 'muted' });
  }
  if (dest.status === 'Unknown' && dest.origin === 'NotChecked') {
    rows.push({ label: t('spec.common.destNotRead'), text: '', tone: 'bad' });
  }

  rows.push(favoriteFound
    ? { label: t('spec.common.favorite'), text: favoriteName || t('spec.common.foundByName'), tone: 'ok' }
    : { label: t('spec.common.favorite'), text: t('spec.common.notFound'), tone: 'warn' });

  const where = favoriteFound ? t('spec.missing.atFavorite') : t('spec.missing.atDefaultElem');
  for (const name of specNames(c.missingWrite)) {
    rows.push({ label: t('spec.missing.outputProperty') + where, text: name, tone: 'warn' });
  }
  if (c.destinationNamePropFound === false) rows.push({ label: t('spec.missing.nameProperty') + where, text: '', tone: 'bad' });
  if (c.destinationGuidPropFound === false) rows.push({ label: t('spec.missing.guidProperty') + where, text: '', tone: 'bad' });
  for (const name of specNames(c.unresolvedInProject)) {
    rows.push({ label: t('spec.unresolved.inProject'), text: name, tone: 'warn' });
  }
  return rows;
}

// Errors count as problems of the element; notices do not.
function specElementFindings(element, common) {
  const errors = [];
  const notices = [];
  if (element.checkedElement !== true) {
    errors.push(t('spec.element.notChecked'));
    return { errors, notices };
  }
  const dest = common && common.destinationFlag && typeof common.destinationFlag === 'object' ? common.destinationFlag : {};
  const destRead = dest.checked === true;
  // The destination turns the flag on, so the element's own flag does not matter.
  if (destRead && dest.value === true) return { errors, notices };
  const flag = element.elementFlag && typeof element.elementFlag === 'object' ? element.elementFlag : {};
  if (flag.checked !== true) {
    errors.push(t('spec.element.flagNotRead') + specStatusLabel(flag.status));
    return { errors, notices };
  }
  if (flag.value !== true) {
    if (destRead) notices.push(t('spec.element.flagOffNotice'));
    else errors.push(t('spec.element.ruleOffError'));
  }
  for (const name of specNames(element.missingRead)) errors.push(t('spec.element.propertyNotRead') + name);
  return { errors, notices };
}

function specCheckSummary(s) {
  if (s.pending) return t('spec.check.running');
  if (!s.report) return s.selectedId !== null ? t('spec.status.notChecked') : t('spec.check.pickProperty');
  const r = s.report;
  let withErrors = 0;
  let withNotices = 0;
  for (const element of r.elements) {
    const findings = specElementFindings(element, r.common);
    if (findings.errors.length > 0) withErrors += 1;
    if (findings.notices.length > 0) withNotices += 1;
  }
  let text = t('spec.summary.checkedPrefix') + r.checked + t('spec.summary.of') + r.totalSelected;
  text += withErrors > 0 ? t('spec.summary.errorsCount') + withErrors : t('spec.summary.noErrors');
  if (withNotices > 0) text += t('spec.summary.flagsOff') + withNotices;
  return text;
}

// ---- Drawing -----------------------------------------------------------------------------------
function renderSpecTab(container) {
  const s = specState();
  const sourceLine = h('div', { style: 'font-size:11px;color:var(--ac-text-secondary);margin-bottom:6px;' });
  const list = h('div', {
    style: 'display:none;position:absolute;left:0;right:0;top:100%;margin-top:2px;max-height:240px;overflow:auto;' +
      'z-index:10;background:var(--ac-bg-elevated);border:1px solid var(--ac-border);border-radius:6px;' +
      'box-shadow:0 4px 12px var(--ac-shadow-color);',
  });
  const input = h('input', {
    attrs: { type: 'text', placeholder: t('spec.search.placeholder'), autocomplete: 'off' },
    style: 'width:100%;padding:5px 8px;border:1px solid var(--ac-border);border-radius:6px;' +
      'background:var(--ac-bg-input);color:var(--ac-text-primary);outline:none;',
    on: {
      focus: () => specShowList(),
      input: (event) => {
        specState().query = event.target.value;
        specShowList();
      },
      blur: (event) => {
        if (!list.contains(event.relatedTarget)) specHideList();
      },
    },
  });
  input.value = s.query;
  const header = h('div', {
    style: 'flex:0 0 auto;padding:8px 10px;border-bottom:1px solid var(--ac-divider);background:var(--ac-bg-workspace);',
  }, [sourceLine, h('div', { style: 'position:relative;' }, [input, list])]);
  const blocks = h('div', { style: 'flex:1 1 auto;min-height:0;overflow:auto;padding:8px 10px;' });
  container.appendChild(header);
  container.appendChild(blocks);
  SPEC_VIEW = { sourceLine, input, list, blocks };
  specRenderSource();
  specRenderBlocks();
  specLoadProperties();
}

function specShown() {
  return SPEC_VIEW !== null && SPEC_VIEW.blocks.isConnected;
}

function specRenderSource() {
  if (!specShown()) return;
  const s = specState();
  const label = s.source === 'selection' ? t('spec.rules.selection')
    : s.source === 'project' ? t('spec.rules.project') : t('spec.rules.unknownSource');
  let text = label + ': ' + s.ruleProperties.length;
  if (s.selectionCount > 0) text += t('spec.rules.selectedSuffix') + s.selectionCount;
  SPEC_VIEW.sourceLine.textContent = text;
}

function specMatchingProperties(s) {
  const query = s.query.trim().toLowerCase();
  const all = query === '' || (s.selectedName !== null && s.query === s.selectedName);
  const found = all ? s.ruleProperties : s.ruleProperties.filter((p) => p.name.toLowerCase().includes(query));
  return found.slice(0, SPEC_LIST_MAX);
}

function specShowList() {
  if (!specShown()) return;
  const s = specState();
  const list = SPEC_VIEW.list;
  const found = specMatchingProperties(s);
  const entryStyle = 'padding:4px 8px;cursor:pointer;overflow-wrap:anywhere;';
  list.replaceChildren(...(found.length === 0
    ? [h('div', { style: entryStyle + 'cursor:default;color:var(--ac-text-tertiary);', text: t('common.empty.found') })]
    : found.map((p) => h('div', {
      text: p.name,
      attrs: { title: p.name },
      style: entryStyle + (p.id === s.selectedId ? 'font-weight:700;color:var(--ac-accent);' : ''),
      hover: { background: 'var(--ac-bg-hover)' },
      // Keeps the focus in the field, so that its blur does not hide the list before the click.
      on: { mousedown: (event) => event.preventDefault(), click: () => specChoose(p) },
    }))));
  list.style.display = 'block';
}

function specHideList() {
  if (SPEC_VIEW) SPEC_VIEW.list.style.display = 'none';
}

function specChoose(property) {
  const s = specState();
  s.selectedId = property.id;
  s.selectedName = property.name;
  s.query = property.name;
  s.report = null;
  if (SPEC_VIEW) SPEC_VIEW.input.value = property.name;
  specHideList();
  specRenderBlocks();
}

function specRenderBlocks() {
  if (!specShown()) return;
  const s = specState();
  SPEC_VIEW.blocks.replaceChildren(
    specBlock(s.checkOpen, t('spec.block.check'), specCheckSummary(s), () => { s.checkOpen = !s.checkOpen; specRenderBlocks(); },
      () => specCheckBody(s)),
    specBlock(s.editOpen, t('spec.block.edit'), s.selectedName !== null ? s.selectedName : t('spec.edit.noPropertySelected'),
      () => { s.editOpen = !s.editOpen; specRenderBlocks(); },
      () => [h('div', { style: 'color:var(--ac-text-tertiary);', text: t('spec.edit.inProgress') })]),
  );
}

function specBlock(open, title, summary, toggle, body) {
  const header = h('div', {
    style: 'display:flex;align-items:baseline;gap:6px;padding:6px 8px;cursor:pointer;user-select:none;',
    hover: { background: 'var(--ac-bg-hover)' },
    attrs: { 'aria-expanded': open ? 'true' : 'false' },
    on: { click: toggle },
  }, [
    h('span', { text: open ? '▾' : '▸', style: 'flex:0 0 auto;width:10px;color:var(--ac-text-secondary);' }),
    h('span', { text: title, style: 'flex:0 0 auto;font-weight:600;' }),
    h('span', {
      text: summary,
      style: 'flex:1 1 auto;min-width:0;color:var(--ac-text-secondary);font-size:11px;overflow-wrap:anywhere;',
    }),
  ]);
  return h('div', { style: 'border:1px solid var(--ac-border);border-radius:6px;margin-bottom:8px;background:var(--ac-bg-workspace);overflow:hidden;' },
    [header, open ? h('div', { style: 'padding:6px 10px 10px;border-top:1px solid var(--ac-divider);' }, body()) : null]);
}

function specCheckBody(s) {
  const limit = h('select', {
    style: 'padding:2px 4px;border:1px solid var(--ac-border);border-radius:4px;background:var(--ac-bg-input);',
    on: { change: (event) => { s.limit = specParseLimit(event.target.value); } },
  }, SPEC_LIMITS.map((n) => h('option', { attrs: { value: String(n) }, text: String(n) })));
  limit.value = String(s.limit);
  const status = h('div', { style: 'min-height:1.4em;margin:6px 0;font-size:11px;' });
  if (s.report) {
    status.textContent = t('spec.result.checkedPrefix') + s.report.checked + t('spec.summary.of') + s.report.totalSelected +
      countText('spec.result.elementsSuffix', s.report.totalSelected);
    status.style.color = s.report.ok ? 'var(--ac-text-secondary)' : 'var(--ac-danger)';
  }
  const button = h('button', {
    attrs: { type: 'button', disabled: s.pending },
    text: s.pending ? t('spec.action.checking') : t('spec.action.check'),
    style: 'margin-left:auto;padding:3px 12px;border:none;border-radius:4px;cursor:pointer;' +
      'background:var(--ac-accent);color:var(--ac-accent-contrast);',
    on: { click: () => specRunCheck(status) },
  });
  const controls = h('div', { style: 'display:flex;align-items:center;gap:6px;flex-wrap:wrap;' }, [
    h('span', { text: t('spec.limit.label'), style: 'color:var(--ac-text-secondary);' }),
    limit,
    h('span', { text: t('spec.limit.elementsSuffix'), style: 'color:var(--ac-text-secondary);' }),
    button,
  ]);
  return [controls, status, ...specResults(s)];
}

function specResults(s) {
  const note = (text, color) => h('div', { text, style: 'margin:6px 0;color:' + color + ';' });
  if (!s.report) {
    return [note(s.selectedId !== null ? t('spec.chooseAction') : t('spec.chooseProperty'), 'var(--ac-text-secondary)')];
  }
  const r = s.report;
  const out = [specSection(t('spec.result.rule'), specRuleRows(r.common).map(specRow))];
  const shown = [];
  for (const element of r.elements) {
    const findings = specElementFindings(element, r.common);
    if (!s.onlyProblems || findings.errors.length > 0) shown.push({ element, findings });
  }
  if (r.elements.length === 0) out.push(note(t('spec.result.emptySelection'), 'var(--ac-text-secondary)'));
  else if (shown.length === 0) out.push(note(t('spec.result.noErrors'), specToneColor('ok')));
  shown.forEach((item, i) => out.push(specElementBlock(i + 1, item.element, item.findings)));
  if (r.truncated) {
    out.push(note(t('spec.result.truncatedPrefix') + r.checked + t('spec.summary.of') + r.totalSelected +
      countText('spec.result.truncatedSuffix', r.totalSelected), 'var(--ac-warn)'));
  }
  return out;
}

function specSection(title, children) {
  return h('div', { style: 'margin:8px 0;padding:6px 8px;border:1px solid var(--ac-divider);border-radius:6px;background:var(--ac-bg-elevated);' },
    [title === null ? null : h('div', { text: title, style: 'font-weight:600;margin-bottom:4px;' }), ...children]);
}

// A label and its result text; without a text the label itself carries the tone.
function specRow(row) {
  const labelColor = row.text === '' ? specToneColor(row.tone) : 'var(--ac-text-secondary)';
  return h('div', { style: 'display:flex;gap:8px;padding:2px 0;align-items:baseline;' }, [
    h('span', { text: row.label, style: 'flex:0 0 42%;min-width:0;overflow-wrap:anywhere;color:' + labelColor + ';' }),
    row.text === '' ? null
      : h('span', { text: row.text, style: 'flex:1 1 auto;min-width:0;overflow-wrap:anywhere;color:' + specToneColor(row.tone, true) + ';' }),
  ]);
}

function specElementBlock(number, element, findings) {
  const guid = typeof element.guid === 'string' && element.guid !== '' ? element.guid : null;
  const [badge, tone] = findings.errors.length > 0 ? [findings.errors.length + ' ✕', 'bad']
    : findings.notices.length > 0 ? ['⚠', 'warn'] : ['✓', 'ok'];
  const head = h('div', { style: 'display:flex;align-items:center;gap:8px;margin-bottom:4px;' }, [
    h('span', { text: '#' + number, style: 'font-weight:600;' }),
    h('span', { text: guid === null ? '—' : guid, style: 'flex:1 1 auto;min-width:0;font-family:monospace;font-size:11px;overflow-wrap:anywhere;' }),
    h('button', {
      attrs: { type: 'button' },
      text: badge,
      style: 'flex:0 0 auto;padding:1px 8px;border:1px solid var(--ac-border);border-radius:4px;cursor:pointer;' +
        'background:var(--ac-bg-input);color:' + specToneColor(tone) + ';',
      hover: { background: 'var(--ac-bg-hover)' },
      on: { click: () => { if (guid !== null) specHighlight(guid); } },
    }),
  ]);
  const flag = element.elementFlag && typeof element.elementFlag === 'object' ? element.elementFlag : null;
  const flagText = (flag && flag.checked === true ? (flag.value === true ? t('spec.flag.on') : t('spec.flag.off'))
    : specStatusLabel(flag ? flag.status : undefined)) + ' · ' + specOriginLabel(flag ? flag.origin : undefined);
  const rows = [head, specRow({ label: t('spec.result.ruleFlag'), text: flagText, tone: specFlagTone(flag) })];
  if (findings.errors.length === 0) {
    rows.push(specRow({ label: t('spec.result.errors'), text: t('spec.result.noErrorsValue'), tone: 'ok' }));
  } else {
    for (const error of findings.errors) rows.push(h('div', { text: '— ' + error, style: 'padding:2px 0;color:var(--ac-danger);overflow-wrap:anywhere;' }));
  }
  for (const notice of findings.notices) rows.push(specRow({ label: t('spec.result.notices'), text: notice, tone: 'warn' }));
  return specSection(null, rows);
}

// ---- Samples, for the page opened outside the host -----------------------------------------------
const SPEC_SAMPLE_PROPERTIES = [
  { id: '5A3F0000-0000-4000-8000-000000000001', name: 'General/Mark', hasSpecRule: false },
  { id: '5A3F0000-0000-4000-8000-000000000002', name: 'Spec/Doors', hasSpecRule: true },
  { id: '5A3F0000-0000-4000-8000-000000000003', name: 'Spec/Windows', hasSpecRule: true },
];
const SPEC_SAMPLE_ELEMENTS = 5;

function specSampleProperties() {
  return { source: 'selection', selectionCount: SPEC_SAMPLE_ELEMENTS, properties: SPEC_SAMPLE_PROPERTIES.map((p) => ({ ...p })) };
}

// The first rule reads cleanly with a few faulty elements; the second does not parse.
function specSampleReport(id, name) {
  const parsed = id !== SPEC_SAMPLE_PROPERTIES[2].id;
  const flag = (checked, value, status, origin, sourceName) => ({ checked, value, status, origin, sourceName });
  const elements = [];
  for (let i = 1; i <= SPEC_SAMPLE_ELEMENTS; i += 1) {
    const guid = '5A3F0000-0000-4000-8000-0000000001' + String(i).padStart(2, '0');
    const element = { guid, checkedElement: true, elementFlag: flag(true, true, 'HasValue', 'ElementValue', guid), missingRead: [] };
    if (i === 2) element.elementFlag = flag(true, false, 'HasValue', 'ElementValue', guid);
    if (i === 3) element.missingRead = [t('spec.mock.unknownProperty')];
    if (i === 4) element.elementFlag = flag(false, false, 'NotPresent', 'ElementValue', guid);
    elements.push(element);
  }
  return {
    ok: true, checked: SPEC_SAMPLE_ELEMENTS, totalSelected: SPEC_SAMPLE_ELEMENTS, truncated: false,
    common: {
      definitionFound: true, ruleParsed: parsed, parseError: parsed ? 'None' : 'NoGroupsAccepted',
      parseErrorText: parsed ? '' : t('spec.mock.noGroupsAccepted'), propertyName: name || '',
      favoriteFound: parsed, fromDefaultElem: false, destinationNamePropFound: parsed, destinationGuidPropFound: parsed,
      destinationFlag: parsed ? flag(true, false, 'HasValue', 'FavoriteValue', 'Spec row') : flag(false, false, 'Unknown', 'NotChecked', ''),
      missingWrite: [], unresolvedInProject: parsed ? [t('spec.mock.unknownProperty')] : [],
    },
    elements,
  };
}
