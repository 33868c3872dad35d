// ---- Texts -----------------------------------------------------------------------------------
const I18N_INDEX = {};
for (const entry of I18N_CATALOG) I18N_INDEX[entry.key] = entry.text;

function t(key, params) {
  if (!Object.prototype.hasOwnProperty.call(I18N_INDEX, key)) {
    console.warn('i18n: нет ключа ' + key);
    return key;
  }
  const text = I18N_INDEX[key];
  if (!params) return text;
  return text.replace(/\{([A-Za-z_][A-Za-z0-9_]*)\}/g, (whole, name) =>
    Object.prototype.hasOwnProperty.call(params, name) ? String(params[name]) : whole);
}

// A count's form: the catalogue holds KEY.one, KEY.few and KEY.many. Russian takes "one" for 1, 21,
// 31… (not 11), "few" for 2–4, 22–24… (not 12–14), "many" for the rest; English "one" for 1 alone.
function pluralForm(n) {
  const count = Math.abs(Math.trunc(Number(n))) || 0;
  if (document.documentElement.lang !== 'ru') return count === 1 ? 'one' : 'many';
  const ten = count % 10;
  const hundred = count % 100;
  if (ten === 1 && hundred !== 11) return 'one';
  if (ten >= 2 && ten <= 4 && (hundred < 10 || hundred > 19)) return 'few';
  return 'many';
}

function countText(key, n, params) {
  return t(key + '.' + pluralForm(n), params);
}

// The maker's web site, as the add-on's description names it.
const SITE_ADDRESS = 'https://quillmark.example';

// ---- Page state --------------------------------------------------------------------------------
const STATE = {
  theme: 'light',
  activeTab: 'monitor',
  monitorFilter: '',
  monitorValueFilter: '',
  monitorRulesOnly: false,
  monitorHideEmpty: false,
  monitorHideDefault: false,
  pinnedProperties: new Set(),
  pinnedPropertyGroups: new Set(),
  monitorSelectedPropertyId: null,
  monitorGroupCollapse: {},
  autoRefresh: true,
  collapsed: false,
  numberingOpenBlocks: { 1: true, 2: false, 3: false, 4: false },
  numberingConfig: { flagProperty: '', ruleProperty: '', format: 'NULL', criterionProperty: '', splitProperty: '' },
  spec: null,  // the Specification tab's state, made by its own code
};

// ---- Themes ------------------------------------------------------------------------------------
const THEMES = {
  light: {
    '--ac-bg-nav': '#F3F4F7', '--ac-bg-workspace': '#FFFFFF', '--ac-bg-elevated': '#F8F9FB',
    '--ac-bg-hover': '#EEF1F6', '--ac-bg-input': '#FFFFFF', '--ac-text-primary': '#1A1D23',
    '--ac-text-secondary': '#5B6472', '--ac-text-tertiary': '#646D7B', '--ac-text-inverse': '#FFFFFF',
    '--ac-border': '#E1E4EA', '--ac-divider': '#ECEEF2', '--ac-accent': '#2F6FED',
    '--ac-accent-soft': '#E7EFFD', '--ac-accent-contrast': '#FFFFFF', '--ac-warn': '#B4690E',
    '--ac-warn-soft': '#FBF0E1', '--ac-danger': '#D0333F', '--ac-shadow-color': 'rgba(20,22,26,0.10)',
    '--ac-code-bg': '#F6F7F9', '--ac-code-command': '#7C3AED', '--ac-code-namespace': '#2F6FED',
    '--ac-code-keyword': '#B4690E', '--ac-code-bracket': '#9AA3B2', '--ac-code-string': '#1F9254',
    '--ac-code-expr': '#D9720C', '--ac-code-range': '#9AA3B2',
  },
  dark: {
    '--ac-bg-nav': '#1B1E24', '--ac-bg-workspace': '#14161A', '--ac-bg-elevated': '#1F222A',
    '--ac-bg-hover': '#262A33', '--ac-bg-input': '#1A1D23', '--ac-text-primary': '#EDEFF3',
    '--ac-text-secondary': '#A7AFBD', '--ac-text-tertiary': '#8A93A2', '--ac-text-inverse': '#14161A',
    '--ac-border': '#2C3038', '--ac-divider': '#262A33', '--ac-accent': '#5B8DEF',
    '--ac-accent-soft': '#23324D', '--ac-accent-contrast': '#0B0D10', '--ac-warn': '#E3A75E',
    '--ac-warn-soft': '#332815', '--ac-danger': '#F1666B', '--ac-shadow-color': 'rgba(0,0,0,0.45)',
    '--ac-code-bg': '#1A1D23', '--ac-code-command': '#B18CF2', '--ac-code-namespace': '#5B8DEF',
    '--ac-code-keyword': '#E3A75E', '--ac-code-bracket': '#5C6472', '--ac-code-string': '#4FCB84',
    '--ac-code-expr': '#F0A93D', '--ac-code-range': '#5C6472',
  },
};

function applyTheme(name) {
  const theme = THEMES[name] ? name : 'light';
  STATE.theme = theme;
  const root = document.documentElement;
  for (const [property, value] of Object.entries(THEMES[theme])) root.style.setProperty(property, value);
  root.style.setProperty('--ac-color-scheme', theme);
  root.style.setProperty('--ac-transition', '160ms ease');
  const icon = document.getElementById('theme-toggle-icon');
  if (icon) icon.textContent = theme === 'light' ? '☾' : '☀';
}

// ---- Element building --------------------------------------------------------------------------
// Controls that take keyboard focus and answer Enter or Space on their own.
const NATIVE_CONTROLS = new Set(['button', 'input', 'select', 'textarea', 'a']);

// opts: style (inline style text), text (set as text), html (the page's own icons only), attrs,
// on ({event: handler}), hover ({css-property: value}, restored when the pointer leaves).
function h(tag, opts, children) {
  const o = opts || {};
  const el = document.createElement(tag);
  el.style.boxSizing = 'border-box';
  if (o.style) el.style.cssText += ';' + o.style;
  if (o.text !== undefined && o.text !== null) el.textContent = String(o.text);
  else if (o.html !== undefined) el.innerHTML = o.html;
  if (o.attrs) {
    for (const [name, value] of Object.entries(o.attrs)) {
      if (value === false || value === null || value === undefined) continue;
      el.setAttribute(name, value === true ? '' : String(value));
    }
  }
  const on = o.on || {};
  for (const [event, handler] of Object.entries(on)) el.addEventListener(event, handler);
  if (o.hover) addHover(el, o.hover);
  if (on.click && !NATIVE_CONTROLS.has(tag) && !(o.attrs && 'tabindex' in o.attrs)) makeFocusable(el);
  for (const child of [].concat(children === undefined ? [] : children)) {
    if (child === null || child === undefined || child === false) continue;
    el.appendChild(child instanceof Node ? child : document.createTextNode(String(child)));
  }
  return el;
}

function addHover(el, hover) {
  let saved = null;
  el.addEventListener('mouseenter', () => {
    saved = {};
    for (const [property, value] of Object.entries(hover)) {
      saved[property] = el.style.getPropertyValue(property);
      el.style.setProperty(property, value);
    }
  });
  el.addEventListener('mouseleave', () => {
    if (!saved) return;
    for (const [property, value] of Object.entries(saved)) {
      if (value) el.style.setProperty(property, value);
      else el.style.removeProperty(property);
    }
    saved = null;
  });
}

// Clickable elements that are not buttons still answer the keyboard.
function makeFocusable(el) {
  el.tabIndex = 0;
  el.addEventListener('focus', () => { el.style.outline = '2px solid var(--ac-accent)'; });
  el.addEventListener('blur', () => { el.style.outline = ''; });
  el.addEventListener('keydown', (event) => {
    if (event.key !== 'Enter' && event.key !== ' ') return;
    event.preventDefault();
    el.click();
  });
}

// ---- Bridge ------------------------------------------------------------------------------------
function hasBridge(name) {
  return typeof window.ACAPI === 'object' && window.ACAPI !== null &&
    (name === undefined || typeof window.ACAPI[name] === 'function');
}

// A reply may be a promise and may be JSON text; an object is used as it is. Throws when the
// function is missing or its call throws or rejects.
async function callBridge(name, arg) {
  if (!hasBridge(name)) throw new Error('bridge not ready: ' + name);
  const reply = await (arg === undefined ? window.ACAPI[name]() : window.ACAPI[name](arg));
  if (typeof reply !== 'string') return reply;
  try {
    return JSON.parse(reply);
  } catch (e) {
    return reply;
  }
}

// ---- Shell -------------------------------------------------------------------------------------
const TABS = [
  { id: 'monitor', label: 'nav.monitor' },
  { id: 'sync', label: 'nav.sync' },
  { id: 'numbering', label: 'nav.numbering' },
  { id: 'summary', label: 'nav.summary' },
  { id: 'spec', label: 'nav.spec' },
];

// Drawn, not a character: not every system font has a globe. The script may not hold "<" + "/".
const GLOBE_ICON = '<svg width="14" height="14" viewBox="0 0 16 16" fill="none" stroke="currentColor" ' +
  'stroke-width="1.3" aria-hidden="true"><circle cx="8" cy="8" r="6.5"/><ellipse cx="8" cy="8" rx="2.8" ry="6.5"/>' +
  '<path d="M1.5 8h13M2.6 4.5h10.8M2.6 11.5h10.8"/><' + '/svg>';

const NAV_BUTTON_STYLE = 'flex:0 0 auto;display:flex;align-items:center;justify-content:center;width:100%;border:none;' +
  'background:transparent;color:var(--ac-text-secondary);cursor:pointer;padding:6px 0;' +
  'transition:background var(--ac-transition),color var(--ac-transition);';

function buildShell() {
  const app = document.getElementById('app');
  app.replaceChildren();
  const nav = h('div', {
    attrs: { id: 'left-nav' },
    style: 'flex:0 0 2.2rem;width:2.2rem;display:flex;flex-direction:column;align-items:stretch;' +
      'background:var(--ac-bg-nav);border-right:1px solid var(--ac-border);overflow:hidden;',
  });
  nav.appendChild(h('button', {
    attrs: { id: 'nav-collapse-btn', type: 'button', title: t(STATE.collapsed ? 'common.nav.expand' : 'common.nav.collapse') },
    style: NAV_BUTTON_STYLE + 'flex:0 0 2rem;font-size:11px;',
    text: STATE.collapsed ? '▶' : '◀',
    hover: { background: 'var(--ac-bg-hover)' },
    on: { click: () => toggleNavCollapse() },
  }));
  // Only the tabs scroll in a short palette: the buttons under them stay in reach.
  const tabs = h('div', {
    attrs: { id: 'nav-tabs' },
    style: 'flex:1 1 auto;min-height:0;display:flex;flex-direction:column;overflow-x:hidden;overflow-y:auto;',
  });
  nav.appendChild(tabs);
  for (const tab of TABS) {
    const active = tab.id === STATE.activeTab;
    tabs.appendChild(h('button', {
      attrs: { type: 'button', 'data-tab': tab.id, 'aria-pressed': active ? 'true' : 'false' },
      style: NAV_BUTTON_STYLE + 'padding:10px 0;' +
        (active ? 'background:var(--ac-bg-workspace);color:var(--ac-accent);border-left:2px solid var(--ac-accent);'
          : 'border-left:2px solid transparent;'),
      hover: active ? undefined : { background: 'var(--ac-bg-hover)' },
      on: { click: () => selectTab(tab.id) },
    }, h('span', {
      text: t(tab.label),
      // Turned -90 degrees; the vertical writing mode lets the button grow with the label.
      style: 'writing-mode:vertical-rl;transform:rotate(180deg);white-space:nowrap;font-weight:600;font-size:11px;',
    })));
  }
  if (!STATE.collapsed) {
    nav.appendChild(h('button', {
      attrs: { id: 'open-website', type: 'button', title: t('common.site.title'), 'aria-label': t('common.site.open') },
      style: NAV_BUTTON_STYLE + 'font-size:14px;',
      html: GLOBE_ICON,
      hover: { background: 'var(--ac-bg-hover)' },
      on: { click: () => openWebsite() },
    }));
    nav.appendChild(h('button', {
      attrs: { id: 'theme-toggle', type: 'button', title: t('common.theme.toggle') },
      style: NAV_BUTTON_STYLE + 'font-size:14px;margin-bottom:4px;',
      hover: { background: 'var(--ac-bg-hover)' },
      on: { click: () => applyTheme(STATE.theme === 'light' ? 'dark' : 'light') },
    }, h('span', { attrs: { id: 'theme-toggle-icon' }, text: STATE.theme === 'light' ? '☾' : '☀' })));
  }
  app.appendChild(nav);
  const workspace = h('div', {
    attrs: { id: 'workspace' },
    style: 'flex:1 1 auto;min-width:0;height:100%;display:' + (STATE.collapsed ? 'none' : 'flex') +
      ';flex-direction:column;background:var(--ac-bg-workspace);overflow:hidden;',
  });
  app.appendChild(workspace);
  if (!STATE.collapsed) renderWorkspace(workspace);
}

function selectTab(id) {
  STATE.activeTab = id;
  buildShell();
}

function renderWorkspace(workspace) {
  switch (STATE.activeTab) {
    case 'monitor': return renderMonitorTab(workspace);
    case 'sync': return renderSyncTab(workspace);
    case 'numbering': return renderNumberingTab(workspace);
    case 'summary': return renderSummaryTab(workspace);
    case 'spec': return renderSpecTab(workspace);
    default: return undefined;
  }
}

function measureScrollbarWidth() {
  const probe = h('div', { style: 'position:absolute;top:-9999px;width:100px;height:100px;overflow:scroll;visibility:hidden;' });
  document.body.appendChild(probe);
  const width = Math.max(0, probe.offsetWidth - probe.clientWidth);
  probe.remove();
  return width;
}

async function toggleNavCollapse() {
  STATE.collapsed = !STATE.collapsed;
  buildShell();
  let arg = '0|0';
  if (STATE.collapsed) {
    const nav = document.getElementById('left-nav');
    // Rounded up: the palette must not clip the column.
    const column = nav ? Math.ceil(nav.getBoundingClientRect().width) : 36;
    const width = column + measureScrollbarWidth();
    const client = document.documentElement.clientWidth || 1;
    const perMille = Math.min(999, Math.max(1, Math.round(width * 1000 / client)));
    arg = '1|' + perMille;
  }
  try {
    await callBridge('SetPaletteCollapsed', arg);
  } catch (e) {
    // Without a bridge the page only shows the collapsed layout.
  }
}

async function openWebsite() {
  if (!hasBridge('OpenWebsite')) return;
  try {
    await callBridge('OpenWebsite', SITE_ADDRESS);
  } catch (e) {
    // Nothing to show: the page never navigates itself.
  }
}
