// ---- Seam with the finish types tab (types.js) -------------------------------------------------
// All scripts share one top-level scope. This file gives types.js: t, zonesText, h, setText,
// ACBridge (also window.ACBridge), state, isLocked, setTopNote, refreshLocks, newProgressId,
// beginUpdate, endUpdate, readInventory, storageOperation, registerTab. types.js gives validType and
// FinishTypes {build, savePendingEdits, acceptState, readState, scanFolder, rebuildCards,
// inventoryChanged, refreshControls, disarm, showStorageError, reset}, reached only through
// typesTab(), which answers with a do-nothing stand-in while types.js is absent.
// Extras types.js may use: state.inventoryReading (an inventory read runs), state.folderText (the
// folder field's text, kept by types.js; refresh rescans it), the classes of page.html's style.

// ---- Texts -------------------------------------------------------------------------------------
const I18N_INDEX = new Map(I18N_CATALOG.map((entry) => [entry.key, entry.text]));

function t(key, params) {
  if (!I18N_INDEX.has(key)) {
    console.warn('i18n: нет ключа ' + key);
    return key;
  }
  const text = I18N_INDEX.get(key);
  if (!params) return text;
  return text.replace(/\{([A-Za-z_][A-Za-z0-9_]*)\}/g, (whole, name) => {
    const value = Object.prototype.hasOwnProperty.call(params, name) ? params[name] : undefined;
    return value === undefined || value === null ? whole : String(value);
  });
}

// Russian count forms: KEY.one for 1, 21, 31… (not 11), KEY.few for 2–4, 22–24… (not 12–14),
// KEY.many for the rest; the catalogue holds all three.
function countText(key, n, params) {
  const ten = n % 10;
  const hundred = n % 100;
  let form = 'many';
  if (ten === 1 && hundred !== 11) form = 'one';
  else if (ten >= 2 && ten <= 4 && (hundred < 10 || hundred > 19)) form = 'few';
  return t(key + '.' + form, Object.assign({ count: n }, params));
}

function zonesText(n) {
  return countText('finish.zones', n);
}

// ---- Elements ----------------------------------------------------------------------------------
// Strings become text nodes: project texts must never be read as markup.
function h(tag, props, ...children) {
  const el = document.createElement(tag);
  for (const [name, value] of Object.entries(props || {})) {
    if (value === undefined || value === null) continue;
    if (name === 'on') {
      for (const [event, handler] of Object.entries(value)) el.addEventListener(event, handler);
    } else if (name === 'dataset') {
      Object.assign(el.dataset, value);
    } else if (name === 'style') {
      el.style.cssText = value;
    } else if (name === 'attrs') {
      for (const [attr, attrValue] of Object.entries(value)) el.setAttribute(attr, String(attrValue));
    } else {
      el[name] = value;
    }
  }
  appendChildren(el, children);
  return el;
}

function appendChildren(el, children) {
  for (const child of children.flat()) {
    if (child === null || child === undefined || child === false) continue;
    el.appendChild(child instanceof Node ? child : document.createTextNode(String(child)));
  }
}

function setText(node, text) {
  node.textContent = text === undefined || text === null ? '' : String(text);
}

function isObject(value) {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function isPlainObject(value) {
  if (!isObject(value)) return false;
  const proto = Object.getPrototypeOf(value);
  return proto === Object.prototype || proto === null;
}

function errorText(error) {
  return error instanceof Error ? error.message : String(error);
}

// ---- Page state --------------------------------------------------------------------------------
const OPTION_KEYS = ['ceilingTypes', 'ceilingPlinths', 'aboveCeiling', 'floorTypes', 'floorPlinths',
  'wallFinishes', 'columnFinishes', 'wallBottomFinishes'];

function emptyOptions() {
  const options = {};
  for (const key of OPTION_KEYS) options[key] = [];
  return options;
}

const state = {
  theme: 'light',
  options: emptyOptions(),
  optionsError: '',
  busy: false,
  bridgePending: false,
  initialising: false,
  closing: false,
  storageReady: false,
  storageBusy: false,
  folder: '',
  name: '',
  folderText: '',
  inventory: null,
  inventoryError: '',
  inventoryReading: false,
  progress: null,
  progressId: '',
  revision: 0,
};

function isLocked() {
  return state.busy || state.storageBusy;
}

// ---- The finish types tab, or its stand-in -----------------------------------------------------
const TYPES_STUB = {
  build() {},
  savePendingEdits: () => Promise.resolve(),
  acceptState() {},
  readState: () => Promise.resolve(),
  scanFolder: () => Promise.resolve(),
  rebuildCards() {},
  inventoryChanged() {},
  refreshControls() {},
  disarm() {},
  showStorageError() {},
  reset() {},
};

function typesTab() {
  return typeof FinishTypes === 'undefined' ? TYPES_STUB : FinishTypes;
}

function isValidType(value) {
  return typeof validType === 'function' ? validType(value) : isObject(value);
}

// ---- Themes ------------------------------------------------------------------------------------
const THEMES = {
  light: {
    '--ac-bg-workspace': '#FFFFFF', '--ac-bg-elevated': '#F8F9FB', '--ac-bg-hover': '#EEF1F6',
    '--ac-bg-input': '#FFFFFF', '--ac-text-primary': '#1A1D23', '--ac-text-secondary': '#5B6472',
    '--ac-text-tertiary': '#646D7B', '--ac-border': '#E1E4EA', '--ac-divider': '#ECEEF2',
    '--ac-accent': '#2F6FED', '--ac-accent-soft': '#E7EFFD', '--ac-warning': '#805500',
    '--ac-warning-soft': '#FFF4D6', '--ac-accent-contrast': '#FFFFFF', '--ac-danger': '#D0333F',
    '--ac-shadow-color': 'rgba(20,22,26,0.10)',
  },
  dark: {
    '--ac-bg-workspace': '#14161A', '--ac-bg-elevated': '#1F222A', '--ac-bg-hover': '#262A33',
    '--ac-bg-input': '#1A1D23', '--ac-text-primary': '#EDEFF3', '--ac-text-secondary': '#A7AFBD',
    '--ac-text-tertiary': '#8A93A2', '--ac-border': '#2C3038', '--ac-divider': '#262A33',
    '--ac-accent': '#5B8DEF', '--ac-accent-soft': '#23324D', '--ac-warning': '#F2C66D',
    '--ac-warning-soft': '#342A18', '--ac-accent-contrast': '#0B0D10', '--ac-danger': '#F1666B',
    '--ac-shadow-color': 'rgba(0,0,0,0.45)',
  },
};

function applyTheme(name) {
  const theme = THEMES[name] ? name : 'light';
  state.theme = theme;
  const root = document.documentElement;
  for (const [property, value] of Object.entries(THEMES[theme])) root.style.setProperty(property, value);
  root.style.setProperty('--ac-color-scheme', theme);
  const icon = document.getElementById('theme-toggle');
  if (icon) setText(icon, theme === 'light' ? '\u263D' : '\u2600');
}

// ---- Bridge client -----------------------------------------------------------------------------
const BRIDGE_READY_FUNCTIONS = ['GetFinishOptions', 'GetFinishState', 'GetFinishZoneInventory'];
const ZONE_STATUSES = ['ready', 'empty', 'unread', 'ambiguous'];
const ZONE_SOURCES = ['gdl', 'property', 'none'];
const PRESET_STATUSES = ['ready', 'unread', 'unsupported'];

function contractError(name) {
  return new Error(name ? name + ': ' + t('finish.error.bridge') : t('finish.error.bridge'));
}

function readError(reply) {
  const known = isObject(reply) && reply.errorCode !== undefined && reply.errorCode !== null;
  const code = known ? reply.errorCode : '?';
  return new Error(t('finish.check.readError', { code }));
}

function isOption(option) {
  return isObject(option) && typeof option.id === 'string' && option.id !== '' &&
    typeof option.name === 'string' && option.name !== '';
}

function isValidZone(zone, seen) {
  if (!isObject(zone) || typeof zone.id !== 'string' || zone.id === '' || seen.has(zone.id)) return false;
  seen.add(zone.id);
  if (typeof zone.type !== 'string' || typeof zone.rawName !== 'string') return false;
  if (typeof zone.editable !== 'boolean') return false;
  if (!ZONE_STATUSES.includes(zone.status) || !ZONE_SOURCES.includes(zone.source)) return false;
  if (zone.presetStatus !== undefined) {
    if (!PRESET_STATUSES.includes(zone.presetStatus) || typeof zone.presetField !== 'string') return false;
    if (zone.presetStatus === 'ready') {
      if (!isValidType(zone.preset) || zone.preset.name !== zone.type) return false;
    } else if (zone.preset !== null) {
      return false;
    }
  }
  const index = zone.presetIndex;
  if (index !== undefined && !(Number.isSafeInteger(index) && index >= 0)) return false;
  if (zone.status === 'ready' && (zone.type === '' || zone.rawName === '' || zone.source === 'none')) return false;
  return true;
}

const ACBridge = {
  has(name) {
    const api = window.ACAPI;
    return (typeof api === 'object' || typeof api === 'function') && api !== null && typeof api[name] === 'function';
  },

  ready() {
    return BRIDGE_READY_FUNCTIONS.every((name) => ACBridge.has(name));
  },

  async call(name, arg) {
    if (state.bridgePending || !ACBridge.has(name)) throw new Error(t('finish.bridge.pending'));
    const api = window.ACAPI;
    const text = typeof arg === 'string' || arg === undefined ? arg : JSON.stringify(arg);
    const result = await (text === undefined ? api[name]() : api[name](text));
    if (typeof result !== 'string') return result;
    try {
      return JSON.parse(result);
    } catch (e) {
      throw contractError(name);
    }
  },

  async projectRead(name, member) {
    const reply = await ACBridge.call(name);
    if (!isObject(reply) || reply.success !== true || !Array.isArray(reply[member])) throw readError(reply);
    return reply;
  },

  async storageCall(name, arg, check) {
    const reply = await ACBridge.call(name, arg);
    if (!isObject(reply) || reply.success !== true) {
      const r = isObject(reply) ? reply : {};
      const stage = typeof r.stage === 'string' && r.stage !== '' ? r.stage : name;
      const code = r.errorCode !== undefined && r.errorCode !== null ? r.errorCode : '?';
      let text = stage + ': ' + code;
      if (typeof r.recoveryFile === 'string' && r.recoveryFile !== '') text += ' / ' + r.recoveryFile;
      throw new Error(text);
    }
    if (check && !check(reply)) throw contractError(name);
    return reply;
  },

  async options() {
    const reply = await ACBridge.call('GetFinishOptions');
    if (!isObject(reply) || reply.success !== true) throw readError(reply);
    for (const key of OPTION_KEYS) {
      if (!Array.isArray(reply[key]) || !reply[key].every(isOption)) throw contractError();
    }
    return reply;
  },

  async zoneInventory() {
    const reply = await ACBridge.projectRead('GetFinishZoneInventory', 'zones');
    const seen = new Set();
    if (!reply.zones.every((zone) => isValidZone(zone, seen))) throw contractError();
    return reply;
  },
};
window.ACBridge = ACBridge;

// ---- Top bar, tabs and locks -------------------------------------------------------------------
const tabs = [];
const lockRules = [];
let activeTabId = '';

function setTopNote(text, isError) {
  const note = document.getElementById('top-note');
  if (!note) return;
  setText(note, text);
  note.classList.toggle('error', Boolean(text) && Boolean(isError));
}

// buildFn(container) builds the tab once; the types tab always comes first.
function registerTab(id, title, buildFn) {
  const tab = { id, title, buildFn, button: null, badge: null, container: null, onOpen: null };
  if (id === 'types') tabs.unshift(tab);
  else tabs.push(tab);
  return tab;
}

function findTab(id) {
  return tabs.find((tab) => tab.id === id) || null;
}

function setTabBadge(id, count) {
  const tab = findTab(id);
  if (!tab || !tab.badge) return;
  tab.badge.hidden = !(count > 0);
  setText(tab.badge, count > 0 ? String(count) : '');
  tab.badge.title = count > 0 ? t('finish.check.issues', { count }) : '';
}

function selectTab(id) {
  activeTabId = id;
  for (const tab of tabs) {
    const active = tab.id === id;
    tab.button.classList.toggle('active', active);
    tab.button.setAttribute('aria-selected', active ? 'true' : 'false');
    tab.container.hidden = !active;
  }
  runOpenTabCheck();
}

function runOpenTabCheck() {
  const tab = findTab(activeTabId);
  if (tab && tab.onOpen && !state.closing) tab.onOpen();
}

// Each tab adds the rule that enables its controls; every change of a lock re-applies them all.
function addLockRule(fn) {
  lockRules.push(fn);
}

function refreshLocks() {
  for (const rule of lockRules) rule();
  typesTab().refreshControls();
}

function buildFrame() {
  const app = document.getElementById('app');
  app.replaceChildren();
  const toggle = h('button', {
    id: 'theme-toggle', className: 'btn icon', type: 'button', title: t('common.theme.toggle'),
    attrs: { 'aria-label': t('common.theme.toggle') },
    on: { click: () => applyTheme(state.theme === 'light' ? 'dark' : 'light') },
  }, state.theme === 'light' ? '\u263D' : '\u2600');
  app.appendChild(h('div', { className: 'topbar' }, h('span', { id: 'top-note', className: 'note' }), toggle));
  const bar = h('div', { className: 'tabs', attrs: { role: 'tablist' } });
  app.appendChild(bar);
  app.appendChild(buildProgressArea());
  for (const tab of tabs) {
    tab.badge = h('span', { className: 'badge', hidden: true });
    tab.button = h('button', {
      className: 'tab', type: 'button', dataset: { tab: tab.id }, attrs: { role: 'tab' },
      on: { click: () => selectTab(tab.id) },
    }, tab.title, tab.badge);
    bar.appendChild(tab.button);
    tab.container = h('div', { className: 'panel', id: 'tab-' + tab.id, attrs: { role: 'tabpanel' } });
    app.appendChild(tab.container);
    tab.buildFn(tab.container);
  }
  if (tabs.length) selectTab(tabs[0].id);
}

// ---- Zone update progress ----------------------------------------------------------------------
const PROGRESS_STAGES = ['read', 'scan', 'prepare', 'write', 'verify', 'finalize'];
// The page-load part makes ids of two page loads differ; the sequence, those of two updates.
const PAGE_LOAD_TEXT = Date.now().toString(36) + '-' + Math.random().toString(36).slice(2, 10);
let progressSequence = 0;

function newProgressId() {
  progressSequence += 1;
  state.progressId = PAGE_LOAD_TEXT + '-' + progressSequence;
  return state.progressId;
}

function buildProgressArea() {
  return h('div', { id: 'finish-progress', className: 'progress panel-strip', hidden: true },
    h('div', { id: 'finish-progress-text', className: 'status' }),
    h('div', { className: 'progress-bar' }, h('div', { id: 'finish-progress-fill', className: 'progress-fill' })));
}

function renderProgress() {
  const area = document.getElementById('finish-progress');
  if (!area) return;
  area.hidden = !state.busy;
  const progress = state.progress;
  const fill = document.getElementById('finish-progress-fill');
  fill.parentElement.hidden = !progress;
  if (!progress) {
    setText(document.getElementById('finish-progress-text'), t('finish.progress.wait'));
    return;
  }
  setText(document.getElementById('finish-progress-text'), t('finish.progress.count', {
    stage: t('finish.progress.' + progress.stage), current: progress.current, total: progress.total,
  }));
  fill.style.width = (progress.total > 0 ? (100 * progress.current) / progress.total : 0) + '%';
}

function beginUpdate() {
  state.busy = true;
  state.progress = null;
  newProgressId();
  renderProgress();
  refreshLocks();
  return state.progressId;
}

function endUpdate() {
  state.busy = false;
  state.progress = null;
  state.progressId = '';
  renderProgress();
  refreshLocks();
}

window.setFinishUpdateProgress = function setFinishUpdateProgress(progress) {
  if (!state.busy || !isPlainObject(progress) || !state.progressId || progress.progressId !== state.progressId) return;
  const { stage, current, total } = progress;
  if (!PROGRESS_STAGES.includes(stage)) return;
  if (!Number.isSafeInteger(current) || !Number.isSafeInteger(total) || current < 0 || current > total) return;
  if ((stage === 'read' || stage === 'write') && total !== 1) return;
  state.progress = { stage, current, total };
  renderProgress();
};

// ---- Check panels ------------------------------------------------------------------------------
// run() resolves to {rows: [{name, found, text}], summary}; answers of forgotten data are dropped.
function createCheckPanel(tabId, firstLabel, run) {
  const panel = { result: null, running: null, generation: 0 };
  panel.button = h('button', {
    className: 'btn', type: 'button', dataset: { check: tabId }, on: { click: () => panel.run() },
  }, t(firstLabel));
  panel.status = h('div', { className: 'status check-status' }, t('finish.check.pending'));
  panel.list = h('ul', { className: 'check-list' });
  panel.element = h('div', { className: 'check' },
    h('div', { className: 'row' }, panel.button), panel.status, panel.list);

  panel.run = () => {
    if (panel.running) return panel.running;
    if (state.closing || isLocked()) return Promise.resolve();
    const generation = panel.generation;
    setText(panel.status, t('finish.check.running'));
    panel.status.classList.remove('error');
    panel.running = Promise.resolve().then(run).then((result) => {
      if (generation === panel.generation && !state.closing) panel.show(result);
    }, (error) => {
      if (generation === panel.generation && !state.closing) panel.fail(error);
    }).finally(() => {
      panel.running = null;
      refreshLocks();
    });
    refreshLocks();
    return panel.running;
  };

  // show and fail also serve the properties tab, whose own load delivers the same list.
  panel.show = (result) => {
    panel.result = result;
    setText(panel.button, t('finish.check.recheck'));
    setText(panel.status, result.summary);
    panel.status.classList.remove('error');
    const rows = result.rows.slice()
      .sort((a, b) => (a.found === b.found ? a.name.localeCompare(b.name) : a.found ? 1 : -1));
    panel.list.replaceChildren(...rows.map((row) => h('li', { dataset: { found: row.found ? 'true' : 'false' } },
      h('span', { className: 'mark ' + (row.found ? 'found' : 'missing') }, row.found ? '\u2713' : '\u2717'),
      row.name + ': ' + row.text)));
    setTabBadge(tabId, rows.filter((row) => !row.found).length);
  };

  panel.fail = (error) => {
    panel.result = null;
    setText(panel.status, errorText(error));
    panel.status.classList.add('error');
    panel.list.replaceChildren();
    setTabBadge(tabId, 0);
  };

  panel.forget = () => {
    panel.generation += 1;
    panel.result = null;
    setText(panel.button, t(firstLabel));
    setText(panel.status, t('finish.check.pending'));
    panel.status.classList.remove('error');
    panel.list.replaceChildren();
    setTabBadge(tabId, 0);
  };

  panel.refresh = () => {
    panel.button.disabled = Boolean(panel.running) || isLocked() || state.initialising;
  };

  const tab = findTab(tabId);
  if (tab) tab.onOpen = () => { if (!panel.result && !panel.running) panel.run(); };
  addLockRule(panel.refresh);
  return panel;
}

const checkPanels = [];

function forgetChecks() {
  for (const panel of checkPanels) panel.forget();
}

// ---- Start-up, reconnection, refresh -----------------------------------------------------------
const BRIDGE_POLL_MS = 100;
let pollTimer = null;

function isStale(revision) {
  return state.closing || revision !== state.revision;
}

function bridgeThere() {
  return !state.bridgePending && typeof window.ACAPI !== 'undefined' && window.ACAPI !== null;
}

async function readInventory() {
  const revision = state.revision;
  state.inventoryReading = true;
  typesTab().inventoryChanged();
  try {
    const reply = await ACBridge.zoneInventory();
    if (isStale(revision)) return;
    state.inventory = reply.zones;
    state.inventoryError = '';
  } catch (error) {
    if (isStale(revision)) return;
    state.inventory = null;
    state.inventoryError = errorText(error);
  }
  state.inventoryReading = false;
  typesTab().inventoryChanged();
  refreshLocks();
}

async function readOptions(revision) {
  try {
    const reply = await ACBridge.options();
    if (isStale(revision)) return;
    const options = {};
    for (const key of OPTION_KEYS) options[key] = reply[key].map((option) => ({ id: option.id, name: option.name }));
    state.options = options;
    state.optionsError = '';
  } catch (error) {
    if (isStale(revision)) return;
    state.options = emptyOptions();
    state.optionsError = errorText(error);
    throw error;
  }
}

function showStartupError(revision, error) {
  if (isStale(revision)) return;
  setTopNote(t('finish.storage.error', { error: errorText(error) }), true);
}

async function startupRead(reconnect) {
  state.revision += 1;
  const revision = state.revision;
  state.initialising = true;
  state.storageBusy = true;
  forgetChecks();
  if (reconnect) {
    state.bridgePending = false;
    state.options = emptyOptions();
    state.optionsError = '';
    state.inventory = null;
    state.inventoryError = '';
    state.storageReady = false;
    state.folder = '';
    state.name = '';
    typesTab().reset();
    setTopNote('');
    clearFavoritesMessage();
  }
  refreshLocks();
  if (bridgeThere()) {
    readInventory();
    finishPropertiesLoad();
  }
  const optionsRead = readOptions(revision).catch((error) => showStartupError(revision, error));
  const stateRead = Promise.resolve().then(() => typesTab().readState())
    .catch((error) => showStartupError(revision, error));
  await Promise.all([optionsRead, stateRead]);
  if (isStale(revision)) return;
  typesTab().rebuildCards();
  state.initialising = false;
  state.storageBusy = false;
  refreshLocks();
  runOpenTabCheck();
}

function pollBridge() {
  if (!ACBridge.ready() || !(state.initialising || !isLocked())) return;
  stopPolling();
  startupRead(true);
}

function stopPolling() {
  if (pollTimer !== null) clearInterval(pollTimer);
  pollTimer = null;
}

window.refreshFinishProject = function refreshFinishProject() {
  if (state.closing || state.initialising || isLocked() || state.bridgePending || !ACBridge.ready()) {
    return Promise.resolve();
  }
  forgetChecks();
  const revision = state.revision;
  return storageOperation(async () => {
    await typesTab().savePendingEdits();
    await Promise.all([readInventory(), finishPropertiesLoad(), readOptions(revision).catch(() => {})]);
    typesTab().rebuildCards();
    await typesTab().scanFolder(state.folderText || state.folder, true);
  }).then(() => runOpenTabCheck());
};

// Refused while locked; failures go to the top bar and the profile status. Resolves true on success.
async function storageOperation(fn) {
  if (isLocked()) return false;
  typesTab().disarm();
  const note = document.getElementById('top-note');
  if (note && note.classList.contains('error')) setTopNote('');
  state.storageBusy = true;
  refreshLocks();
  try {
    await fn();
    return true;
  } catch (error) {
    const message = errorText(error);
    setTopNote(t('finish.storage.error', { error: message }), true);
    typesTab().showStorageError(message);
    return false;
  } finally {
    state.storageBusy = false;
    refreshLocks();
  }
}

function startPage() {
  applyTheme('light');
  buildFrame();
  state.bridgePending = typeof window.ACAPI === 'undefined' || window.ACAPI === null;
  if (state.bridgePending) setTopNote(t('finish.bridge.pending'), false);
  startupRead(false);
  if (!ACBridge.ready()) pollTimer = setInterval(pollBridge, BRIDGE_POLL_MS);
  window.addEventListener('pagehide', (event) => {
    if (event.persisted) return;
    stopPolling();
    state.closing = true;
    Promise.resolve().then(() => typesTab().savePendingEdits()).catch(() => {});
  });
}
