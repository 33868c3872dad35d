// ---- Finish types tab ------------------------------------------------------------------------------
// The profile block, the type cards, the project's own variants and the zone writes. Only
// `validType` and `FinishTypes` are shared with the frame (see the seam note in core.js).

const FINISH_HEIGHT_MAX = 2147483647;

function finishIsRecord(value) {
  return value !== null && typeof value === 'object' && !Array.isArray(value);
}

function finishIsText(value) {
  return value === null || typeof value === 'string';
}

function finishIsHeight(value) {
  return value === null || (Number.isInteger(value) && value >= 0 && value <= FINISH_HEIGHT_MAX);
}

function validType(value) {
  if (!finishIsRecord(value)) return false;
  if (typeof value.id !== 'string' || value.id === '' || typeof value.name !== 'string') return false;
  const { ceiling, aboveCeiling, floor, walls, columns, wallBottom } = value;
  if (![ceiling, aboveCeiling, floor, walls, columns, wallBottom].every(finishIsRecord)) return false;
  return finishIsText(ceiling.type) && finishIsText(ceiling.plinth) && finishIsHeight(ceiling.heightMm) &&
    typeof ceiling.byZoneHeight === 'boolean' && finishIsText(aboveCeiling.type) &&
    finishIsText(floor.type) && finishIsText(floor.plinth) && finishIsText(walls.finish) &&
    typeof columns.sameAsWalls === 'boolean' && finishIsText(columns.finish) &&
    finishIsText(wallBottom.finish) && finishIsHeight(wallBottom.heightMm);
}

const FinishTypes = (() => {
  // ---- The type and its keys ---------------------------------------------------------------------
  // Exactly the members the file holds: the add-on refuses any other.
  function copyType(v) {
    return {
      id: v.id,
      name: v.name,
      ceiling: { type: v.ceiling.type, plinth: v.ceiling.plinth, heightMm: v.ceiling.heightMm,
        byZoneHeight: v.ceiling.byZoneHeight },
      aboveCeiling: { type: v.aboveCeiling.type },
      floor: { type: v.floor.type, plinth: v.floor.plinth },
      walls: { finish: v.walls.finish },
      columns: { sameAsWalls: v.columns.sameAsWalls, finish: v.columns.finish },
      wallBottom: { finish: v.wallBottom.finish, heightMm: v.wallBottom.heightMm },
    };
  }

  function presetKey(v) {
    return JSON.stringify([v.id, v.name, v.ceiling.type, v.ceiling.plinth, v.ceiling.heightMm, v.ceiling.byZoneHeight,
      v.aboveCeiling.type, v.floor.type, v.floor.plinth, v.walls.finish, v.columns.sameAsWalls, v.columns.finish,
      v.wallBottom.finish, v.wallBottom.heightMm]);
  }

  const textOf = (value) => (value === null || value === undefined ? '' : value);
  const bandOff = (v) => v.wallBottom.heightMm === 0 || v.wallBottom.heightMm === null;

  // What a zone would receive: two types writing the same values have the same key.
  function settingsKey(v) {
    const byZone = v.ceiling.byZoneHeight === true;
    const bandOn = !bandOff(v);
    const bandFinish = bandOn ? textOf(v.wallBottom.finish) : '';
    return JSON.stringify([
      textOf(v.ceiling.type), textOf(v.ceiling.plinth),
      byZone || v.ceiling.heightMm === null ? 0 : v.ceiling.heightMm,
      byZone ? '' : textOf(v.aboveCeiling.type), textOf(v.floor.type), textOf(v.floor.plinth), textOf(v.walls.finish),
      v.columns.sameAsWalls ? textOf(v.walls.finish) : textOf(v.columns.finish), bandFinish,
      bandOn && bandFinish !== '' ? v.wallBottom.heightMm : 0,
    ]);
  }

  // ---- Contracts ---------------------------------------------------------------------------------
  function checkProfileState(reply) {
    if (!finishIsRecord(reply)) return false;
    if (reply.defaultFolder !== undefined && typeof reply.defaultFolder !== 'string') return false;
    if (typeof reply.storageReady !== 'boolean' || typeof reply.folder !== 'string' || typeof reply.name !== 'string' ||
      !Array.isArray(reply.types)) return false;
    const ids = new Set();
    for (const type of reply.types) {
      if (!validType(type) || ids.has(type.id)) return false;
      ids.add(type.id);
    }
    if (reply.storageReady) return reply.folder !== '' && reply.name !== '';
    return reply.folder === '' && reply.name === '' && reply.types.length === 0;
  }

  function checkProfileList(reply) {
    return Array.isArray(reply.profiles) &&
      reply.profiles.every((name) => typeof name === 'string' && /^[^\\/]+\.json$/i.test(name));
  }

  const GUID_BODY = '[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}';
  const GUID = new RegExp('^(\\{' + GUID_BODY + '\\}|' + GUID_BODY + ')$', 'i');
  const ZONE_OUTCOMES = ['updated', 'unchanged', 'locked', 'failed'];
  const isCount = (n) => Number.isSafeInteger(n) && n >= 0;

  function checkReportEntry(entry) {
    if (!finishIsRecord(entry) || !['matched', ...ZONE_OUTCOMES].every((k) => isCount(entry[k]))) return false;
    if (entry.matched !== entry.updated + entry.unchanged + entry.locked + entry.failed) return false;
    if (!Array.isArray(entry.zones) || entry.zones.length !== entry.matched) return false;
    const seen = new Set();
    const counted = { updated: 0, unchanged: 0, locked: 0, failed: 0 };
    for (const zone of entry.zones) {
      if (!finishIsRecord(zone) || typeof zone.id !== 'string' || !GUID.test(zone.id)) return false;
      const id = zone.id.toLowerCase().replace(/[{}]/g, '');
      if (seen.has(id)) return false;
      seen.add(id);
      if (!ZONE_OUTCOMES.includes(zone.status) || typeof zone.field !== 'string' || !Number.isInteger(zone.errorCode)) {
        return false;
      }
      counted[zone.status] += 1;
    }
    return ZONE_OUTCOMES.every((k) => counted[k] === entry[k]);
  }

  function checkWriteReport(reply, ids) {
    if (!isCount(reply.unread) || !isCount(reply.ambiguous) || !Array.isArray(reply.results)) return false;
    if (reply.results.length !== ids.length) return false;
    const wanted = new Set(ids);
    const seen = new Set();
    for (const entry of reply.results) {
      if (!finishIsRecord(entry) || !wanted.has(entry.id) || seen.has(entry.id)) return false;
      seen.add(entry.id);
      if (!checkReportEntry(entry)) return false;
    }
    return seen.size === wanted.size;
  }

  // ---- Profile file names ------------------------------------------------------------------------
  function parseProfileName(text) {
    const name = String(text === undefined || text === null ? '' : text).trim();
    if (name === '') return { valid: false, empty: true, name };
    if (/[\\/:*?"<>|]/.test(name) || /[. ]$/.test(name)) return { valid: false, empty: false, name };
    const full = name.includes('.') ? name : name + '.json';
    return { valid: /\.json$/i.test(full), empty: false, name: full };
  }

  // ---- Project groups ----------------------------------------------------------------------------
  function projectGroups(inventory) {
    const groups = new Map();
    for (const zone of inventory || []) {
      if (zone.status !== 'ready') continue;
      let group = groups.get(zone.type);
      if (!group) {
        group = { name: zone.type, zones: [], variants: [], unresolved: [] };
        groups.set(zone.type, group);
      }
      group.zones.push(zone);
      if (zone.presetStatus !== 'ready' || !validType(zone.preset)) {
        group.unresolved.push(zone);
        continue;
      }
      const key = settingsKey(zone.preset);
      const variant = group.variants.find((v) => v.key === key);
      if (variant) variant.count += 1;
      else group.variants.push({ key, type: zone.preset, count: 1 });
    }
    for (const group of groups.values()) group.variants.sort((a, b) => (a.key < b.key ? -1 : a.key > b.key ? 1 : 0));
    return [...groups.values()].sort((a, b) => a.name.localeCompare(b.name, 'ru') || (a.name < b.name ? -1 : 1));
  }

  // What changes a group's candidate: its zones and their settings.
  const groupSignature = (group) => JSON.stringify(group.zones.map((z) =>
    [z.id, z.presetStatus, z.presetField, z.presetIndex === undefined ? null : z.presetIndex,
      validType(z.preset) ? settingsKey(z.preset) : null]));

  function zoneProblem(zone) {
    if (zone.presetIndex !== undefined) return t('finish.project.unresolvedIndex', { index: zone.presetIndex });
    if (zone.presetStatus === 'unsupported') return t('finish.project.unsupported', { reason: zone.presetField });
    return zone.presetField || zone.presetStatus || t('finish.project.unresolved', { count: 1 });
  }

  const zoneLine = (zone) => E('div', { dataset: { role: 'zone-problem' } }, NOTE, zone.id + ': ' + zoneProblem(zone));

  function variantSummary(v) {
    const parts = [v.ceiling.type, v.floor.type, v.walls.finish].filter((x) => x !== null && x !== '');
    return parts.length ? parts.join(' / ') : t('finish.off');
  }

  // ---- Elements ----------------------------------------------------------------------------------
  // Buttons and fields take the page's "btn" and "input" classes; this adds to them.
  const FIELD = 'min-width:0;';
  const NOTE = 'color:var(--ac-text-secondary);font-size:11px;';
  const ERROR = 'color:var(--ac-danger);font-size:11px;';

  const DEFAULT_CLASS = { button: 'btn', input: 'input', select: 'input' };

  function E(tag, props, style, ...children) {
    const p = Object.assign({}, props);
    if (!p.className && DEFAULT_CLASS[tag] && p.type !== 'checkbox') p.className = DEFAULT_CLASS[tag];
    const el = h(tag, p, ...children);
    if (style) el.style.cssText = style;
    el.__display = el.style.display;
    return el;
  }

  function show(el, on) {
    el.hidden = !on;
    el.style.display = on ? el.__display || '' : 'none';
  }

  function enable(el, on, why) {
    el.disabled = !on;
    if (why !== undefined) el.title = on ? '' : why;
  }

  const writeTitle = () => t('finish.updateZones');

  // An empty line takes no room.
  function setLines(el, text, danger) {
    setText(el, text);
    el.hidden = !text;
    el.style.color = danger ? 'var(--ac-danger)' : '';
  }

  function fillDatalist(list, options) {
    list.replaceChildren(...options.map((o) => h('option', { value: o.id }, o.name === o.id ? '' : o.name)));
  }

  // ---- Tab state ---------------------------------------------------------------------------------
  const tab = {
    dom: null,
    cards: [],               // the profile's types, in file order
    projectEntries: new Map(),  // group name → {signature, chosen, card}
    groups: [],
    scan: { folder: '', running: false, ok: false, names: [], message: '', seq: 0 },
    message: { text: '', error: false },
    armed: null,             // a card, or 'all'
    saveQueue: Promise.resolve(),
    cardSeq: 0,
  };

  const storedCards = () => tab.cards;
  const projectCards = () => [...tab.projectEntries.values()].map((e) => e.card).filter(Boolean);
  const bridgeThere = () => !state.bridgePending && ACBridge.ready();

  function setMessage(text, error) {
    tab.message = { text: text || '', error: !!error };
    drawProfileStatus();
  }

  // ---- Layout ------------------------------------------------------------------------------------
  function build(container) {
    const d = {};
    tab.dom = d;
    d.profilesList = E('datalist', {}, '');
    d.profilesList.id = 'finish-types-profiles';
    d.lists = {};
    for (const name of ['ceilingTypes', 'ceilingPlinths', 'floorTypes', 'floorPlinths']) {
      d.lists[name] = E('datalist', {}, '');
      d.lists[name].id = 'finish-types-' + name;
    }
    d.folder = E('input', { type: 'text', dataset: { role: 'folder' }, on: {
      input: () => { state.folderText = d.folder.value; },
      change: () => commitFolder(),
      keydown: (e) => { if (e.key === 'Enter') commitFolder(); },
    } }, FIELD + 'flex:1 1 auto;');
    d.name = E('input', { type: 'text', placeholder: t('finish.storage.nameHint'), dataset: { role: 'profile-name' },
      on: {
      input: () => refreshControls(),
      keydown: (e) => { if (e.key === 'Enter') enterName(); },
    } }, FIELD + 'flex:1 1 auto;');
    d.name.setAttribute('list', d.profilesList.id);
    d.load = E('button', { type: 'button', dataset: { role: 'load' }, on: { click: () => openProfile(false) } },
      '', t('finish.storage.load'));
    d.create = E('button', { type: 'button', dataset: { role: 'create' }, on: { click: () => openProfile(true) } },
      '', t('finish.storage.create'));
    d.save = E('button', { type: 'button', dataset: { role: 'save' }, on: { click: () => saveMerged() } },
      '', t('finish.project.save'));
    d.profileStatus = E('div', { dataset: { role: 'profile-status' } }, NOTE + 'white-space:pre-line;');
    const labelled = (key, field) => E('label', {}, 'display:flex;gap:6px;align-items:center;',
      E('span', {}, NOTE + 'flex:0 0 auto;', t(key)), field);
    const profile = E('div', { dataset: { role: 'profile' } },
      'display:flex;flex-direction:column;gap:6px;padding:8px;border:1px solid var(--ac-border);border-radius:6px;' +
      'background:var(--ac-bg-elevated);',
      labelled('finish.storage.folder', d.folder), labelled('finish.storage.name', d.name),
      E('div', {}, 'display:flex;gap:6px;flex-wrap:wrap;', d.load, d.create, d.save), d.profileStatus);

    d.add = E('button', { type: 'button', dataset: { role: 'add' }, on: { click: () => addType() } },
      '', t('finish.add'));
    d.actionStatus = E('div', { dataset: { role: 'action-status' } }, NOTE + 'flex:1 1 auto;white-space:pre-line;');
    d.cancel = E('button', { type: 'button', dataset: { role: 'cancel' }, on: { click: () => disarm() } },
      '', t('finish.cancel'));
    d.updateAll = E('button', { type: 'button', className: 'btn primary', dataset: { role: 'update-all' },
      on: { click: () => writeAll() } }, 'margin-left:auto;',
      t('finish.updateAll'));
    show(d.cancel, false);
    const actions = E('div', { dataset: { role: 'actions' } }, 'display:flex;gap:6px;align-items:center;',
      d.add, d.actionStatus, d.cancel, d.updateAll);

    d.progressSlot = E('div', { dataset: { role: 'progress-slot' } }, 'display:contents;');
    d.optionsHint = E('div', { dataset: { role: 'options-hint' } }, ERROR);
    show(d.optionsHint, false);
    // Filled once an inventory read starts: without a bridge there is none.
    d.zoneStatus = E('div', { dataset: { role: 'zone-status' } }, NOTE + 'flex:1 1 auto;');
    d.refresh = E('button', { type: 'button', dataset: { role: 'refresh' }, on: { click: () => {
      if (typeof window.refreshFinishProject === 'function') window.refreshFinishProject();
    } } }, 'flex:0 0 auto;white-space:nowrap;', t('finish.refresh'));
    const zones = E('div', {}, 'display:flex;gap:6px;align-items:center;', d.zoneStatus, d.refresh);

    d.cards = E('div', { dataset: { role: 'cards' } }, 'display:flex;flex-direction:column;gap:8px;');
    d.projectBoxes = E('div', { dataset: { role: 'project-types' } }, 'display:flex;flex-direction:column;gap:8px;');
    d.empty = E('div', { dataset: { role: 'empty' } }, NOTE + 'padding:12px 0;text-align:center;', t('finish.empty'));

    container.appendChild(E('div', {}, 'display:flex;flex-direction:column;gap:8px;', d.profilesList,
      ...Object.values(d.lists), profile, actions, d.progressSlot, d.optionsHint, zones, d.cards, d.projectBoxes,
      d.empty));
    adoptProgressArea();
    fillOptionLists();
    drawProfileStatus();
    drawEmpty();
    refreshControls();
  }

  // The frame owns the progress area; it stands in this tab between the actions and the zone line.
  function adoptProgressArea() {
    const area = document.getElementById('finish-progress');
    if (area && tab.dom && area.parentNode !== tab.dom.progressSlot) tab.dom.progressSlot.appendChild(area);
  }

  function fillOptionLists() {
    if (!tab.dom) return;
    for (const [name, list] of Object.entries(tab.dom.lists)) fillDatalist(list, optionList(name));
    const error = state.optionsError || '';
    setText(tab.dom.optionsHint, error ? t('finish.options.missing', { error }) : '');
    show(tab.dom.optionsHint, error !== '');
  }

  function optionList(name) {
    const list = state.options && Array.isArray(state.options[name]) ? state.options[name] : [];
    return list;
  }

  // ---- Profile block -----------------------------------------------------------------------------
  function drawProfileStatus() {
    if (!tab.dom) return;
    let text;
    let error = false;
    if (tab.message.text) {
      text = tab.message.text;
      error = tab.message.error;
    } else if (state.storageBusy) {
      text = t('finish.storage.busy');
    } else if (state.storageReady) {
      text = t('finish.storage.active', { folder: state.folder, name: state.name });
    } else {
      text = t('finish.storage.none');
    }
    setLines(tab.dom.profileStatus, text, error);
  }

  function scannedName(parsed) {
    if (!parsed.valid) return null;
    const wanted = parsed.name.toLowerCase();
    return tab.scan.names.find((name) => name.toLowerCase() === wanted) || null;
  }

  function scanWhy() {
    return tab.scan.running || !tab.scan.message ? t('finish.storage.scanning') : tab.scan.message;
  }

  function profileButtons() {
    const parsed = parseProfileName(tab.dom.name.value);
    const match = scannedName(parsed);
    const locked = isLocked();
    const busy = t('finish.storage.busy');
    let loadWhy = '';
    if (locked) loadWhy = busy;
    else if (parsed.empty) loadWhy = t('finish.storage.nameHint');
    else if (!parsed.valid) loadWhy = t('finish.storage.invalidName');
    else if (!match) loadWhy = tab.scan.ok ? t('finish.storage.nameHint') : scanWhy();
    let createWhy = '';
    if (locked) createWhy = busy;
    else if (parsed.empty) createWhy = t('finish.storage.nameHint');
    else if (!parsed.valid) createWhy = t('finish.storage.invalidName');
    else if (match) createWhy = t('finish.storage.exists');
    else if (!tab.scan.ok) createWhy = scanWhy();
    let saveWhy = '';
    if (locked) saveWhy = busy;
    else if (!bridgeThere()) saveWhy = t('finish.project.noComparison');
    else if (!state.storageReady) saveWhy = t('finish.storage.none');
    else if (!state.inventory) saveWhy = t('finish.project.refresh');
    return { parsed, loadWhy, createWhy, saveWhy };
  }

  function setFolderField(folder) {
    state.folderText = folder;
    if (tab.dom) tab.dom.folder.value = folder;
  }

  function commitFolder() {
    if (isLocked()) return;
    const folder = tab.dom.folder.value.trim();
    if (folder !== tab.scan.folder || (!tab.scan.running && !tab.scan.ok)) scanFolder(folder, false);
  }

  function enterName() {
    const { loadWhy, createWhy } = profileButtons();
    if (!loadWhy) openProfile(false);
    else if (!createWhy) openProfile(true);
  }

  async function scanFolder(folderText, quiet) {
    const folder = String(folderText === undefined || folderText === null ? '' : folderText).trim();
    const scan = tab.scan;
    const seq = ++scan.seq;
    scan.folder = folder;
    scan.names = [];
    scan.ok = false;
    if (tab.dom) fillDatalist(tab.dom.profilesList, []);
    if (folder === '') {
      scan.running = false;
      scan.message = t('finish.project.pending');
      setMessage(scan.message, false);
      refreshControls();
      return;
    }
    scan.running = true;
    scan.message = '';
    if (!quiet) setMessage(t('finish.storage.scanning'), false);
    refreshControls();
    try {
      const reply = await ACBridge.storageCall('GetFinishProfiles', folder, checkProfileList);
      if (seq !== scan.seq) return;
      scan.names = reply.profiles.slice();
      scan.ok = true;
      scan.running = false;
      if (tab.dom) fillDatalist(tab.dom.profilesList, scan.names.map((name) => ({ id: name, name })));
      if (state.storageReady) {
        if (!quiet) setMessage('', false);
      } else if (!(quiet && tab.message.text && !tab.message.error)) {
        setMessage(scan.names.length ? t('finish.storage.profilesFound', { count: scan.names.length })
          : t('finish.storage.emptyFolder'), false);
      }
    } catch (e) {
      if (seq !== scan.seq) return;
      scan.running = false;
      scan.message = t('finish.storage.error', { error: e.message });
      setMessage(scan.message, true);
    }
    refreshControls();
  }

  function openProfile(create) {
    if (!bridgeThere()) {
      setMessage(t('finish.bridge.pending'), true);
      return Promise.resolve(false);
    }
    const { parsed, loadWhy, createWhy } = profileButtons();
    const folder = tab.dom.folder.value.trim();
    if ((create ? createWhy : loadWhy) || !parsed.valid || folder === '') return Promise.resolve(false);
    const name = create ? parsed.name : scannedName(parsed);
    return storageOperation(async () => {
      await savePendingEdits();
      const reply = await ACBridge.storageCall('OpenFinishProfile', JSON.stringify({ folder, name, create }),
        (r) => checkProfileState(r) && r.storageReady === true && r.name === name);
      setFolderField(reply.folder || folder);
      acceptState(reply);
      setMessage('', false);
      await scanFolder(tab.dom.folder.value, true);
    });
  }

  function showStorageError(message) {
    setMessage(t('finish.storage.error', { error: message }), true);
  }

  // ---- Accepting a profile state -----------------------------------------------------------------
  function acceptState(reply) {
    disarm();
    for (const card of tab.cards) dropCard(card);
    tab.cards = [];
    state.storageReady = reply.storageReady === true;
    state.folder = reply.folder;
    state.name = reply.name;
    reply.types.forEach((type, index) => {
      const card = makeCard(copyType(type), { project: false, open: index === 0 });
      tab.cards.push(card);
      if (tab.dom) tab.dom.cards.appendChild(card.dom.root);
    });
    if (tab.dom && state.storageReady) tab.dom.name.value = reply.name;
    drawProject();
    drawProfileStatus();
    refreshControls();
  }

  async function readState() {
    const reply = await ACBridge.storageCall('GetFinishState', undefined, checkProfileState);
    acceptState(reply);
    const folder = reply.folder || (tab.dom ? tab.dom.folder.value.trim() : '') || reply.defaultFolder || '';
    setFolderField(folder);
    await scanFolder(folder, true);
  }

  function reset() {
    disarm();
    for (const card of tab.cards) dropCard(card);
    tab.cards = [];
    for (const entry of tab.projectEntries.values()) if (entry.card) dropCard(entry.card);
    tab.projectEntries = new Map();
    tab.scan = { folder: '', running: false, ok: false, names: [], message: '', seq: tab.scan.seq + 1 };
    if (tab.dom) fillDatalist(tab.dom.profilesList, []);
    state.storageReady = false;
    state.folder = '';
    state.name = '';
    tab.message = { text: '', error: false };
    drawProject();
    drawProfileStatus();
    refreshControls();
  }

  // ---- Cards -------------------------------------------------------------------------------------
  const CHOICE_FIELDS = [
    { key: 'walls', label: 'finish.field.walls', list: 'wallFinishes', empty: 'finish.notSet',
      get: (v) => v.walls.finish, set: (v, x) => { v.walls.finish = x; } },
    { key: 'columns', label: 'finish.field.columns', list: 'columnFinishes', empty: 'finish.notSet',
      get: (v) => v.columns.finish, set: (v, x) => { v.columns.finish = x; } },
    { key: 'aboveCeiling', label: 'finish.field.aboveCeiling', list: 'aboveCeiling', empty: 'finish.off',
      get: (v) => v.aboveCeiling.type, set: (v, x) => { v.aboveCeiling.type = x; } },
    { key: 'bottom', label: 'finish.field.bottom', list: 'wallBottomFinishes', empty: 'finish.notSet',
      get: (v) => v.wallBottom.finish, set: (v, x) => { v.wallBottom.finish = x; } },
  ];
  const TEXT_FIELDS = [
    { key: 'ceilingType', label: 'finish.field.ceilingType', list: 'ceilingTypes',
      get: (v) => v.ceiling.type, set: (v, x) => { v.ceiling.type = x; } },
    { key: 'ceilingPlinth', label: 'finish.field.ceilingPlinth', list: 'ceilingPlinths',
      get: (v) => v.ceiling.plinth, set: (v, x) => { v.ceiling.plinth = x; } },
    { key: 'floorType', label: 'finish.field.floorType', list: 'floorTypes',
      get: (v) => v.floor.type, set: (v, x) => { v.floor.type = x; } },
    { key: 'floorPlinth', label: 'finish.field.floorPlinth', list: 'floorPlinths',
      get: (v) => v.floor.plinth, set: (v, x) => { v.floor.plinth = x; } },
  ];

  const heightText = (n) => (n === null ? '' : String(n));

  function parseHeight(text) {
    const trimmed = text.trim();
    if (!/^[0-9]+$/.test(trimmed)) return { value: null, ok: trimmed === '' };
    const n = Number(trimmed);
    return n <= FINISH_HEIGHT_MAX ? { value: n, ok: true } : { value: null, ok: false };
  }

  function makeCard(type, { project, open }) {
    const card = {
      seq: ++tab.cardSeq, type, project, open: !!open, attempted: false,
      revision: 0, savedRevision: 0, timer: null, chain: Promise.resolve(), saveError: '',
      heightText: { ceiling: heightText(type.ceiling.heightMm), bottom: heightText(type.wallBottom.heightMm) },
      deleteTimer: null, variantChoice: '', spin: null, dom: {},
    };
    buildCard(card);
    drawCard(card);
    return card;
  }

  function dropCard(card) {
    clearTimeout(card.timer);
    clearTimeout(card.deleteTimer);
    card.timer = null;
    card.dropped = true;
    card.dom.root.remove();
  }

  function field(label, control, extra) {
    return E('label', {}, 'display:flex;flex-direction:column;gap:2px;flex:1 1 160px;min-width:0;',
      E('span', {}, NOTE, t(label)), control, ...(extra ? [extra] : []));
  }

  function box(label, control) {
    return E('label', {}, 'display:flex;gap:4px;align-items:center;flex:0 0 auto;', control,
      E('span', {}, '', t(label)));
  }

  function group(title, ...children) {
    return E('fieldset', {}, 'border:1px solid var(--ac-divider);border-radius:4px;margin:0;padding:6px 8px;' +
      'display:flex;flex-wrap:wrap;gap:6px 10px;align-items:flex-end;',
      E('legend', {}, NOTE + 'padding:0 4px;', t(title)), ...children);
  }

  function buildCard(card) {
    const d = card.dom;
    const edit = () => cardEdited(card);
    d.write = E('button', { type: 'button', title: writeTitle(), dataset: { role: 'write' }, on: {
      click: (e) => { e.stopPropagation(); writeOne(card); },
    } }, 'padding:2px 7px;border-radius:50%;flex:0 0 auto;', '\u21bb');
    d.title = E('span', { dataset: { role: 'title' } }, 'font-weight:600;overflow-wrap:anywhere;');
    d.chips = E('div', { dataset: { role: 'chips' } }, 'display:flex;flex-wrap:wrap;gap:4px;');
    d.count = E('span', { dataset: { role: 'count' } }, NOTE + 'flex:0 0 auto;');
    d.fold = E('button', { type: 'button', dataset: { role: 'fold' }, on: {
      click: (e) => { e.stopPropagation(); toggleCard(card); },
    } }, 'padding:2px 7px;flex:0 0 auto;');
    d.header = E('div', { dataset: { role: 'header' }, on: { click: () => toggleCard(card) } },
      'display:flex;gap:8px;align-items:center;cursor:pointer;',
      d.write, E('div', {}, 'display:flex;flex-direction:column;gap:3px;flex:1 1 auto;min-width:0;', d.title, d.chips),
      d.count, d.fold);
    d.compare = E('div', { dataset: { role: 'compare' } }, NOTE);
    d.compareExtra = E('div', { dataset: { role: 'compare-extra' } }, 'display:flex;flex-direction:column;gap:3px;');
    d.status = E('div', { dataset: { role: 'status' } }, NOTE + 'white-space:pre-line;');
    d.result = E('div', { dataset: { role: 'result' } }, 'white-space:pre-line;');
    d.status.hidden = true;
    d.result.hidden = true;
    d.retry = E('button', { type: 'button', dataset: { role: 'retry' }, on: { click: () => retrySave(card) } },
      'align-self:flex-start;', t('finish.storage.retry'));
    show(d.retry, false);

    d.name = E('input', { type: 'text', value: card.type.name, dataset: { field: 'name' }, on: { input: () => {
      card.type.name = d.name.value;
      edit();
      // The project's names without a stored type change with it.
      if (!card.project) drawProject();
    } } }, FIELD);
    d.nameError = E('div', {}, ERROR, t('finish.error.name'));
    d.text = {};
    for (const f of TEXT_FIELDS) {
      const input = E('input', { type: 'text', value: textOf(f.get(card.type)), dataset: { field: f.key }, on: {
        input: () => { f.set(card.type, input.value === '' ? null : input.value); edit(); },
      } }, FIELD);
      input.setAttribute('list', 'finish-types-' + f.list);
      d.text[f.key] = input;
    }
    d.choice = {};
    for (const f of CHOICE_FIELDS) {
      const select = E('select', { dataset: { field: f.key }, on: {
        change: () => { f.set(card.type, select.value === '' ? null : select.value); edit(); },
      } }, FIELD);
      d.choice[f.key] = select;
    }
    d.ceilingHeight = E('input', { type: 'text', value: card.heightText.ceiling, dataset: { field: 'ceilingHeight' },
      on: {
      input: () => {
        card.heightText.ceiling = d.ceilingHeight.value;
        card.type.ceiling.heightMm = parseHeight(d.ceilingHeight.value).value;
        edit();
      },
    } }, FIELD);
    d.bottomHeight = E('input', { type: 'text', value: card.heightText.bottom, dataset: { field: 'bottomHeight' }, on: {
      input: () => {
        card.heightText.bottom = d.bottomHeight.value;
        card.type.wallBottom.heightMm = parseHeight(d.bottomHeight.value).value;
        edit();
      },
    } }, FIELD);
    d.byZone = E('input', { type: 'checkbox', dataset: { field: 'byZoneHeight' }, on: { change: () => {
      card.type.ceiling.byZoneHeight = d.byZone.checked;
      edit();
    } } }, '');
    d.sameAsWalls = E('input', { type: 'checkbox', dataset: { field: 'sameAsWalls' }, on: { change: () => {
      card.type.columns.sameAsWalls = d.sameAsWalls.checked;
      edit();
    } } }, '');
    d.byZone.checked = card.type.ceiling.byZoneHeight;
    d.sameAsWalls.checked = card.type.columns.sameAsWalls;
    d.ceilingError = E('div', { dataset: { role: 'ceiling-error' } }, ERROR, t('finish.error.ceilingHeight'));
    d.bottomError = E('div', { dataset: { role: 'bottom-error' } }, ERROR, t('finish.error.height'));
    d.bottomOff = E('div', { dataset: { role: 'bottom-off' } }, NOTE, t('finish.field.bottomOff'));
    d.remove = E('button', { type: 'button', dataset: { role: 'delete' }, on: { click: () => deleteClicked(card) } },
      'justify-self:start;color:var(--ac-danger);', t('finish.delete'));
    show(d.remove, !card.project);

    d.body = E('div', { dataset: { role: 'body' } }, 'display:grid;gap:6px;',
      field('finish.name', d.name, d.nameError),
      group('finish.group.ceiling', field('finish.field.ceilingType', d.text.ceilingType),
        field('finish.field.ceilingPlinth', d.text.ceilingPlinth),
        field('finish.field.ceilingHeight', d.ceilingHeight), box('finish.field.byZoneHeight', d.byZone),
        d.ceilingError),
      group('finish.group.floor', field('finish.field.floorType', d.text.floorType),
        field('finish.field.floorPlinth', d.text.floorPlinth)),
      group('finish.group.walls', field('finish.field.walls', d.choice.walls),
        field('finish.field.columns', d.choice.columns), box('finish.field.sameAsWalls', d.sameAsWalls),
        field('finish.field.aboveCeiling', d.choice.aboveCeiling)),
      group('finish.group.bottom', field('finish.field.bottom', d.choice.bottom),
        field('finish.field.height', d.bottomHeight), d.bottomError, d.bottomOff),
      d.remove);
    d.root = E('div', { dataset: { role: 'card', typeId: card.type.id, project: card.project ? 'true' : 'false' } },
      'display:flex;flex-direction:column;gap:6px;padding:8px;border:1px solid var(--ac-border);border-radius:6px;' +
      'background:var(--ac-bg-workspace);box-shadow:0 1px 2px var(--ac-shadow-color);',
      d.header, d.compare, d.compareExtra, d.status, d.result, d.retry, d.body);
    fillChoices(card);
  }

  function fillChoices(card) {
    for (const f of CHOICE_FIELDS) {
      const select = card.dom.choice[f.key];
      const stored = f.get(card.type);
      const options = optionList(f.list);
      const entries = [h('option', { value: '' }, t(f.empty))];
      for (const o of options) entries.push(h('option', { value: o.id }, o.name));
      // A stored value that is not an option stays visible and selected.
      if (stored !== null && stored !== '' && !options.some((o) => o.id === stored)) {
        entries.push(h('option', { value: stored }, stored));
      }
      select.replaceChildren(...entries);
      select.value = stored === null ? '' : stored;
    }
  }

  function cardProblems(card) {
    const v = card.type;
    const ceilingText = parseHeight(card.heightText.ceiling);
    const bottomText = parseHeight(card.heightText.bottom);
    const name = v.name.trim() === '';
    const ceilingSet = textOf(v.ceiling.type) !== '';
    const ceiling = !ceilingText.ok || !finishIsHeight(v.ceiling.heightMm) ||
      (ceilingSet && !v.ceiling.byZoneHeight && (v.ceiling.heightMm === null || v.ceiling.heightMm < 100));
    const bottom = !bottomText.ok || !finishIsHeight(v.wallBottom.heightMm) ||
      (textOf(v.wallBottom.finish) !== '' && v.wallBottom.heightMm === null);
    return { name, ceiling, bottom, any: name || ceiling || bottom };
  }

  function chip(text) {
    return E('span', {}, 'padding:1px 6px;border-radius:8px;background:var(--ac-accent-soft);font-size:11px;', text);
  }

  function zoneCountText(card) {
    if (!state.inventory) return t('finish.storage.counts');
    const n = state.inventory.filter((z) => z.status === 'ready' && z.type === card.type.name).length;
    return zonesText(n);
  }

  function drawCard(card) {
    const d = card.dom;
    const v = card.type;
    const value = (x) => (textOf(x) === '' ? t('finish.notSet') : x);
    setText(d.title, v.name.trim() || t('finish.noName'));
    d.chips.replaceChildren(chip(t('finish.chip.ceiling', { value: value(v.ceiling.type) })),
      chip(t('finish.chip.floor', { value: value(v.floor.type) })),
      chip(t('finish.chip.walls', { value: value(v.walls.finish) })),
      chip(bandOff(v) ? t('finish.chip.bottomOff') : t('finish.chip.bottom', { value: value(v.wallBottom.finish) })));
    setText(d.count, zoneCountText(card));
    setText(d.fold, card.open ? '\u25be' : '\u25b8');
    d.fold.title = t(card.open ? 'finish.collapse' : 'finish.expand');
    show(d.body, card.open);
    const problems = cardProblems(card);
    const shown = card.attempted ? problems : {};
    show(d.nameError, !!shown.name);
    d.name.title = shown.name ? t('finish.error.name') : '';
    d.name.style.borderColor = shown.name ? 'var(--ac-danger)' : '';
    show(d.ceilingError, !!shown.ceiling);
    d.ceilingHeight.style.borderColor = shown.ceiling ? 'var(--ac-danger)' : '';
    show(d.bottomError, !!shown.bottom);
    d.bottomHeight.style.borderColor = shown.bottom ? 'var(--ac-danger)' : '';
    show(d.bottomOff, v.wallBottom.heightMm === 0);
    drawComparison(card);
    drawCardControls(card);
  }

  function drawCardControls(card) {
    const d = card.dom;
    const locked = isLocked();
    const v = card.type;
    enable(d.write, !locked && !card.project && state.storageReady);
    d.write.title = writeTitle();
    for (const input of [d.name, ...Object.values(d.text), d.byZone, d.sameAsWalls, d.choice.walls, d.choice.bottom]) {
      enable(input, !locked);
    }
    enable(d.choice.columns, !locked && !v.columns.sameAsWalls);
    enable(d.ceilingHeight, !locked && !v.ceiling.byZoneHeight);
    enable(d.choice.aboveCeiling, !locked && !v.ceiling.byZoneHeight);
    enable(d.bottomHeight, !locked && textOf(v.wallBottom.finish) !== '');
    enable(d.remove, !locked);
    enable(d.retry, !locked);
    if (d.variantSelect) enable(d.variantSelect, !locked);
    if (d.variantUse) enable(d.variantUse, !locked && d.variantSelect.value !== '');
  }

  function toggleCard(card) {
    card.open = !card.open;
    drawCard(card);
  }

  function findGroup(name) {
    return tab.groups.find((g) => g.name === name) || null;
  }

  function drawComparison(card) {
    const d = card.dom;
    d.compareExtra.replaceChildren();
    d.variantSelect = null;
    d.variantUse = null;
    let text = '';
    let warn = false;
    const g = !state.bridgePending && state.inventory ? findGroup(card.type.name) : null;
    if (!state.bridgePending && state.inventory) {
      if (!g) {
        text = t('finish.project.fileOnly');
      } else {
        const labels = [];
        let differs = false;
        if (card.project) labels.push(t('finish.project.only'));
        if (g.unresolved.length) labels.push(t('finish.project.unresolved', { count: g.unresolved.length }));
        if (g.variants.length > 1) labels.push(t('finish.project.mixed', { count: g.variants.length }));
        if (!card.project) {
          const key = settingsKey(card.type);
          differs = g.variants.some((variant) => variant.key !== key);
          if (differs) labels.push(t('finish.project.different'));
          else labels.push(t(g.unresolved.length ? 'finish.project.unknown' : 'finish.project.same'));
        }
        text = labels.join(' \u00b7 ');
        warn = card.project || differs || g.unresolved.length > 0 || g.variants.length > 1;
      }
    }
    setLines(d.compare, text, false);
    d.compare.style.color = warn ? 'var(--ac-warning)' : '';
    d.root.style.borderColor = warn ? 'var(--ac-warning)' : 'var(--ac-border)';
    d.compareExtra.hidden = !warn || card.project || !g;
    if (d.compareExtra.hidden) return;
    if (g.unresolved.length) {
      for (const zone of g.unresolved) d.compareExtra.appendChild(zoneLine(zone));
      return;
    }
    if (g.variants.length === 1) card.variantChoice = g.variants[0].key;
    d.variantSelect = variantList(g, card.variantChoice, (key) => {
      card.variantChoice = key;
      disarm();
      drawCardControls(card);
    });
    d.variantUse = E('button', { type: 'button', dataset: { role: 'use-variant' },
      on: { click: () => useVariant(card) } },
      'align-self:flex-start;', t('finish.project.use'));
    d.compareExtra.append(d.variantSelect, d.variantUse);
  }

  function variantList(g, chosen, onChoose) {
    const select = E('select', { dataset: { role: 'variants' } }, FIELD + 'align-self:flex-start;max-width:100%;');
    const entries = [h('option', { value: '' }, t('finish.project.choose'))];
    g.variants.forEach((variant, index) => {
      entries.push(h('option', { value: variant.key }, t('finish.project.variant',
        { index: index + 1, zones: zonesText(variant.count), summary: variantSummary(variant.type) })));
    });
    select.replaceChildren(...entries);
    select.value = g.variants.some((variant) => variant.key === chosen) ? chosen : '';
    select.addEventListener('change', () => onChoose(select.value));
    return select;
  }

  // ---- Editing and saving ------------------------------------------------------------------------
  function cardEdited(card) {
    disarm();
    card.revision += 1;
    drawCard(card);
    if (card.project) return;
    setLines(card.dom.status, t('finish.storage.unsaved'), false);
    clearTimeout(card.timer);
    card.timer = setTimeout(() => {
      card.timer = null;
      saveCard(card);
    }, 400);
  }

  // Saves of all cards go one after another, in the order they were asked for.
  function enqueue(fn) {
    const run = tab.saveQueue.then(fn, fn);
    tab.saveQueue = run.catch(() => {});
    return run;
  }

  function saveCard(card) {
    if (card.project) return Promise.resolve();
    if (card.timer) {
      clearTimeout(card.timer);
      card.timer = null;
    }
    card.chain = card.chain.then(() => sendSave(card));
    return card.chain;
  }

  async function sendSave(card) {
    if (card.dropped || card.revision === card.savedRevision || state.closing && !card.closingSave) return;
    const revision = card.revision;
    const copy = copyType(card.type);
    try {
      await enqueue(() => ACBridge.storageCall('SaveFinishType', JSON.stringify(copy)));
      card.savedRevision = Math.max(card.savedRevision, revision);
      card.saveError = '';
      show(card.dom.retry, false);
      if (card.revision === card.savedRevision && !card.timer) setLines(card.dom.status, '', false);
    } catch (e) {
      card.saveError = e.message;
      setLines(card.dom.status, t('finish.storage.unsaved') + ': ' + e.message, true);
      show(card.dom.retry, true);
      setTopNote(t('finish.storage.error', { error: e.message }), true);
    }
  }

  function retrySave(card) {
    if (isLocked()) return;
    disarm();
    saveCard(card);
  }

  async function savePendingEdits() {
    for (const card of tab.cards.slice()) {
      if (card.timer || card.revision !== card.savedRevision) {
        card.closingSave = true;
        await saveCard(card);
        card.closingSave = false;
      } else {
        await card.chain;
      }
    }
  }

  // ---- Delete ------------------------------------------------------------------------------------
  function deleteClicked(card) {
    if (isLocked() || card.project) return;
    if (!card.deleteTimer) {
      disarm();
      setText(card.dom.remove, t('finish.delete.confirm'));
      card.deleteTimer = setTimeout(() => disarmDelete(card), 3000);
      return;
    }
    disarmDelete(card);
    storageOperation(async () => {
      await savePendingEdits();
      await ACBridge.storageCall('DeleteFinishType', card.type.id);
      tab.cards = tab.cards.filter((c) => c !== card);
      dropCard(card);
      drawProject();
    });
  }

  function disarmDelete(card) {
    clearTimeout(card.deleteTimer);
    card.deleteTimer = null;
    setText(card.dom.remove, t('finish.delete'));
  }

  // ---- Adding ------------------------------------------------------------------------------------
  async function addType() {
    if (!state.storageReady || isLocked()) return;
    let added = null;
    const ok = await storageOperation(async () => {
      await savePendingEdits();
      const reply = await ACBridge.storageCall('AddFinishType', undefined, (r) => validType(r.type));
      if (tab.cards.some((card) => card.type.id === reply.type.id)) {
        throw new Error('AddFinishType: ' + t('finish.error.bridge'));
      }
      added = makeCard(copyType(reply.type), { project: false, open: true });
      tab.cards.push(added);
      tab.dom.cards.appendChild(added.dom.root);
      drawProject();
    });
    if (!ok || !added) return;
    if (typeof added.dom.root.scrollIntoView === 'function') added.dom.root.scrollIntoView({ block: 'nearest' });
    added.dom.name.focus();
  }

  // ---- Zone writes -------------------------------------------------------------------------------
  function disarm() {
    if (!tab.armed) return;
    tab.armed = null;
    if (!tab.dom) return;
    show(tab.dom.cancel, false);
    if (tab.dom.actionStatus.textContent === t('finish.confirm')) setText(tab.dom.actionStatus, '');
  }

  function arm(target) {
    disarm();
    tab.armed = target;
    setLines(tab.dom.actionStatus, t('finish.confirm'), false);
    show(tab.dom.cancel, true);
  }

  function attempt(card) {
    card.attempted = true;
    const ok = !cardProblems(card).any;
    if (!ok) card.open = true;
    drawCard(card);
    return ok;
  }

  function writeOne(card) {
    if (card.project || isLocked() || !state.storageReady) return;
    if (!attempt(card)) {
      disarm();
      return;
    }
    if (tab.armed !== card) {
      arm(card);
      return;
    }
    disarm();
    runUpdate([card], async (progressId) => {
      const arg = Object.assign(copyType(card.type), { progressId });
      const report = await ACBridge.storageCall('UpdateFinishZones', JSON.stringify(arg),
        (r) => checkWriteReport(r, [card.type.id]));
      showEntry(card, report.results[0]);
      setLines(tab.dom.actionStatus, readFailures(report), false);
    }, (message) => setLines(card.dom.result, message, true));
  }

  function writeAll() {
    if (!state.storageReady || isLocked() || tab.cards.length === 0) return;
    let ok = true;
    for (const card of tab.cards) ok = attempt(card) && ok;
    if (!ok) {
      disarm();
      setLines(tab.dom.actionStatus, t('finish.updateAll.invalid'), true);
      return;
    }
    if (tab.armed !== 'all') {
      arm('all');
      return;
    }
    disarm();
    const cards = tab.cards.slice();
    runUpdate(cards, async (progressId) => {
      setLines(tab.dom.actionStatus, t('finish.running'), false);
      const report = await ACBridge.storageCall('UpdateAllFinishZones',
        progressId ? JSON.stringify({ progressId }) : undefined,
        (r) => checkWriteReport(r, cards.map((c) => c.type.id)));
      const totals = { matched: 0, updated: 0, unchanged: 0, locked: 0, failed: 0 };
      for (const entry of report.results) {
        for (const k of Object.keys(totals)) totals[k] += entry[k];
        const card = cards.find((c) => c.type.id === entry.id);
        if (card) showEntry(card, entry);
      }
      setLines(tab.dom.actionStatus, t('finish.result', totals) + '\n' + readFailures(report), false);
    }, (message) => setLines(tab.dom.actionStatus, message, true));
  }

  function readFailures(report) {
    return t('finish.readFailures', { unread: report.unread, ambiguous: report.ambiguous });
  }

  function showEntry(card, entry) {
    const lines = [t('finish.result', entry)];
    for (const zone of entry.zones) {
      if (zone.status === 'failed' || zone.status === 'locked') lines.push(zoneOutcomeLine(zone));
    }
    setLines(card.dom.result, lines.join('\n'), false);
  }

  // Words the add-on puts in place of a field when no single field stopped the zone.
  const STOP_WORDS = ['exception', 'transaction', 'verify', 'unavailable'];

  // The zone as the user knows it (number and name, else its ID), what happened to it, and only
  // the details there are.
  function zoneOutcomeLine(zone) {
    const text = (value) => (typeof value === 'string' ? value.trim() : '');
    const label = [text(zone.number), text(zone.name)].filter((s) => s !== '').join(' ') || zone.id;
    const parts = [t('finish.report.' + zone.status)];
    const field = text(zone.field);
    if (STOP_WORDS.includes(field)) parts.push(t('finish.report.stop.' + field));
    else if (field.startsWith('ambiguous:')) parts.push(t('finish.report.ambiguous', { marker: field.slice(10) }));
    else if (field !== '') parts.push(t('finish.report.field', { field }));
    if (zone.errorCode !== 0) parts.push(t('finish.report.code', { code: zone.errorCode }));
    return t('finish.report.zone', { zone: label, outcome: parts.join('; ') });
  }

  async function runUpdate(cards, write, fail) {
    beginUpdate();
    const progressId = state.progressId;
    for (const card of cards) {
      setLines(card.dom.result, '', false);
      if (typeof card.dom.write.animate === 'function') {
        card.spin = card.dom.write.animate([{ transform: 'rotate(0deg)' }, { transform: 'rotate(360deg)' }],
          { duration: 800, iterations: Infinity });
      }
    }
    try {
      await savePendingEdits();
      await write(progressId);
    } catch (e) {
      fail(e.message);
    }
    try {
      await readInventory();
    } finally {
      for (const card of cards) {
        if (card.spin) card.spin.cancel();
        card.spin = null;
      }
      endUpdate();
    }
  }

  // ---- Project variants --------------------------------------------------------------------------
  function useVariant(card) {
    const g = findGroup(card.type.name);
    const variant = g && g.variants.find((v) => v.key === card.variantChoice);
    if (!variant || isLocked()) return;
    storageOperation(async () => {
      await savePendingEdits();
      const type = copyType(variant.type);
      type.id = card.type.id;
      await ACBridge.storageCall('SaveFinishType', JSON.stringify(type));
      acceptState(await ACBridge.storageCall('GetFinishState', undefined, checkProfileState));
    });
  }

  function uniqueId(base, suffix, taken) {
    let id = base + suffix;
    while (taken.has(id)) id += suffix;
    taken.add(id);
    return id;
  }

  function candidateOf(g, entry) {
    if (g.variants.length === 1 && g.unresolved.length === 0) return g.variants[0];
    return g.variants.find((v) => v.key === entry.chosen) || null;
  }

  // Boxes for the project's type names the profile lacks, each keeping its candidate while the
  // group's zones stay the same.
  function drawProject() {
    tab.groups = state.inventory && !state.bridgePending ? projectGroups(state.inventory) : [];
    const storedNames = new Set(tab.cards.map((c) => c.type.name));
    const taken = new Set(tab.cards.map((c) => c.type.id));
    const entries = new Map();
    for (const g of tab.groups) {
      if (storedNames.has(g.name)) continue;
      const signature = groupSignature(g);
      const old = tab.projectEntries.get(g.name);
      const entry = old && old.signature === signature ? old : { signature, chosen: '', card: null, variantKey: '' };
      entry.group = g;
      const candidate = candidateOf(g, entry);
      if (!candidate) {
        if (entry.card) dropCard(entry.card);
        entry.card = null;
      } else if (!entry.card || entry.variantKey !== candidate.key) {
        if (entry.card) dropCard(entry.card);
        const type = copyType(candidate.type);
        type.id = uniqueId(candidate.type.id, '-project', taken);
        entry.card = makeCard(type, { project: true, open: false });
        entry.variantKey = candidate.key;
      } else if (taken.has(entry.card.type.id)) {
        // A profile opened since took its id.
        entry.card.type.id = uniqueId(candidate.type.id, '-project', taken);
        entry.card.dom.root.dataset.typeId = entry.card.type.id;
      } else {
        taken.add(entry.card.type.id);
      }
      entries.set(g.name, entry);
    }
    for (const [name, old] of tab.projectEntries) {
      if (!entries.has(name) && old.card) dropCard(old.card);
    }
    tab.projectEntries = entries;
    if (!tab.dom) return;
    const boxes = [];
    for (const entry of entries.values()) boxes.push(projectBox(entry));
    tab.dom.projectBoxes.replaceChildren(...boxes);
    for (const card of tab.cards) drawCard(card);
    drawEmpty();
  }

  function projectBox(entry) {
    const g = entry.group;
    const parts = [];
    if (g.variants.length > 1) {
      parts.push(variantList(g, entry.chosen, (key) => {
        entry.chosen = key;
        disarm();
        drawProject();
      }));
    }
    if (entry.card) {
      drawCard(entry.card);
      parts.push(entry.card.dom.root);
    } else {
      const count = g.unresolved.length ? t('finish.project.unresolved', { count: g.unresolved.length })
        : t('finish.project.mixed', { count: g.variants.length });
      parts.push(E('div', { dataset: { role: 'project-line' } }, '', g.name + ' \u2014 ' + zonesText(g.zones.length) +
        ' \u00b7 ' + count));
    }
    for (const zone of g.unresolved) parts.push(zoneLine(zone));
    const root = E('div', { dataset: { role: 'project-box', name: g.name } },
      'display:flex;flex-direction:column;gap:6px;padding:8px;border:1px solid var(--ac-warning);border-radius:6px;' +
      'background:var(--ac-warning-soft);color:var(--ac-text-primary);', ...parts);
    if (root.querySelector('select') && isLocked()) enable(root.querySelector('select'), false);
    return root;
  }

  function drawEmpty() {
    if (!tab.dom) return;
    show(tab.dom.empty, tab.cards.length === 0 && tab.groups.length === 0);
  }

  function saveMerged() {
    if (!bridgeThere() || isLocked() || !state.storageReady) return Promise.resolve(false);
    if (!state.inventory) {
      setMessage(t('finish.project.refresh'), true);
      return Promise.resolve(false);
    }
    const candidates = [];
    for (const entry of tab.projectEntries.values()) {
      const g = entry.group;
      const card = entry.card;
      const cardOk = card && !(card.attempted = true, cardProblems(card).any);
      if (card) drawCard(card);
      if (g.unresolved.length || !card || !cardOk) {
        setMessage(t('finish.project.target', { name: g.name }), true);
        return Promise.resolve(false);
      }
      candidates.push({ card, baseId: g.variants.find((v) => v.key === entry.variantKey).type.id });
    }
    return storageOperation(async () => {
      await savePendingEdits();
      const types = tab.cards.map((c) => copyType(c.type));
      const taken = new Set(types.map((x) => x.id));
      for (const { card, baseId } of candidates) {
        const type = copyType(card.type);
        type.id = uniqueId(baseId, '-import', taken);
        types.push(type);
      }
      const name = state.name;
      const reply = await ACBridge.storageCall('SaveFinishProfile', JSON.stringify({ types }), (r) =>
        checkProfileState(r) && r.storageReady === true && r.name === name && r.types.length === types.length &&
        r.types.every((x, i) => presetKey(x) === presetKey(types[i])));
      acceptState(reply);
      setMessage(t('finish.project.saved'), false);
      await scanFolder(tab.dom.folder.value, true);
    });
  }

  // ---- Inventory ---------------------------------------------------------------------------------
  function inventoryChanged() {
    if (tab.dom) {
      const zones = state.inventory;
      if (state.inventoryReading) {
        setLines(tab.dom.zoneStatus, t('finish.check.running'), false);
      } else if (!zones) {
        setLines(tab.dom.zoneStatus, state.inventoryError || '', true);
      } else {
        const ready = zones.filter((z) => z.status === 'ready');
        setLines(tab.dom.zoneStatus, t('finish.zones.summary', {
          total: zones.length, found: ready.length, locked: ready.filter((z) => !z.editable).length,
          unread: zones.filter((z) => z.status === 'unread' || z.status === 'ambiguous').length,
        }), false);
      }
    }
    drawProject();
    refreshControls();
  }

  function rebuildCards() {
    fillOptionLists();
    for (const card of [...tab.cards, ...projectCards()]) {
      fillChoices(card);
      drawCard(card);
    }
    refreshControls();
  }

  // ---- Enabling rules ----------------------------------------------------------------------------
  function refreshControls() {
    if (!tab.dom) return;
    const d = tab.dom;
    adoptProgressArea();
    const locked = isLocked();
    const buttons = profileButtons();
    enable(d.folder, !locked);
    enable(d.name, !locked && !tab.scan.running);
    d.name.style.borderColor = !buttons.parsed.valid && !buttons.parsed.empty ? 'var(--ac-danger)' : '';
    enable(d.load, !buttons.loadWhy, buttons.loadWhy);
    enable(d.create, !buttons.createWhy, buttons.createWhy);
    enable(d.save, !buttons.saveWhy, buttons.saveWhy);
    enable(d.add, state.storageReady && !locked);
    enable(d.updateAll, state.storageReady && !locked && tab.cards.length > 0);
    enable(d.cancel, !locked);
    enable(d.refresh, !locked && !state.initialising);
    for (const card of [...tab.cards, ...projectCards()]) drawCardControls(card);
    for (const select of d.projectBoxes.querySelectorAll('[data-role="project-box"] > select')) enable(select, !locked);
    drawProfileStatus();
  }

  return {
    build, savePendingEdits, acceptState, readState, scanFolder, rebuildCards, inventoryChanged, refreshControls,
    disarm, showStorageError, reset,
  };
})();

registerTab('types', t('finish.tab.types'), (container) => FinishTypes.build(container));
