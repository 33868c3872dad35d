// ---- Preview tabs ------------------------------------------------------------------------------
// Sync, Renum and Sum work on built-in samples only; nothing here reaches the add-on.

const PREVIEW_PANE_STYLE = 'flex:1 1 auto;min-height:0;overflow:auto;padding:10px;display:flex;' +
  'flex-direction:column;gap:10px;color:var(--ac-text-primary);';
const CODE_FONT = 'font-family:ui-monospace,"Cascadia Mono",Consolas,"Liberation Mono",monospace;font-size:12px;';
const SMALL_BUTTON_STYLE = 'border:1px solid var(--ac-border);background:var(--ac-bg-elevated);' +
  'color:var(--ac-text-primary);border-radius:4px;padding:2px 8px;cursor:pointer;' +
  'transition:background var(--ac-transition);';

// ---- Sync --------------------------------------------------------------------------------------
const SYNC_SAMPLE_ELEMENTS = 5;
const SYNC_RUN_DELAY_MS = 600;
const SYNC_SNIPPETS = ['Sync_from', 'Sync_to', 'Sync_flag', 'Renum', 'Sum', 'Sync_reset'];
const SYNC_SAMPLE_SCRIPT = 'Sync_from{ Property:"General/Mark"; trim_empty }\n' +
  'Sync_to{ IFC:"Pset_WallCommon/Reference" }\n' +
  'Sum{ Property:"Quantities/Area"; sum }\n' +
  'Sync_from{ Morph:<{Length} * 2>(1,3) }';

// Token kinds in the order the highlighter tries them; the capture group of each is its index + 1.
const SYNC_TOKENS = [
  { kind: 'string', pattern: '"[^"]*"', style: 'color:var(--ac-code-string);' },
  { kind: 'expr', pattern: '<[^<>]*>', style: 'color:var(--ac-code-expr);' },
  { kind: 'range', pattern: '\\(\\d+,[^)]*\\)', style: 'color:var(--ac-code-range);' },
  { kind: 'command', pattern: '\\b(?:Sync_from|Sync_to|Sync_flag|Renum|Sum|Sync_reset)\\b',
    style: 'color:var(--ac-code-command);font-weight:700;' },
  { kind: 'namespace', pattern: '\\b(?:Property|Coord|Glob|IFC|Morph|Material|MEP|Class|File):',
    style: 'color:var(--ac-code-namespace);' },
  { kind: 'keyword', pattern: '\\b(?:empty|trim_empty|def|uniq|sum|max|min|FullName)\\b',
    style: 'color:var(--ac-code-keyword);' },
  { kind: 'bracket', pattern: '[{};]', style: 'color:var(--ac-code-bracket);' },
];
const SYNC_TOKEN_RE = new RegExp(SYNC_TOKENS.map((token) => '(' + token.pattern + ')').join('|'), 'g');

const SYNC_LEGEND = [
  { key: 'sync.legend.commands', color: '--ac-code-command' },
  { key: 'sync.legend.namespaces', color: '--ac-code-namespace' },
  { key: 'sync.legend.keywords', color: '--ac-code-keyword' },
  { key: 'sync.legend.strings', color: '--ac-code-string' },
  { key: 'sync.legend.expressions', color: '--ac-code-expr' },
  { key: 'sync.legend.brackets', color: '--ac-code-bracket' },
];

// The script split into pieces: {text, token} with token null for the text between tokens.
function tokenizeSyncScript(text) {
  const pieces = [];
  let last = 0;
  SYNC_TOKEN_RE.lastIndex = 0;
  for (let match = SYNC_TOKEN_RE.exec(text); match; match = SYNC_TOKEN_RE.exec(text)) {
    if (match.index > last) pieces.push({ text: text.slice(last, match.index), token: null });
    const group = match.findIndex((value, i) => i > 0 && value !== undefined);
    pieces.push({ text: match[0], token: SYNC_TOKENS[group - 1] });
    last = match.index + match[0].length;
  }
  if (last < text.length) pieces.push({ text: text.slice(last), token: null });
  return pieces;
}

// Every piece is set as text, tokens included: typed "<…>" never becomes markup.
function renderSyncHighlight(editor, text) {
  const nodes = tokenizeSyncScript(text).map((piece) => (piece.token
    ? h('span', { text: piece.text, style: piece.token.style, attrs: { 'data-token': piece.token.kind } })
    : document.createTextNode(piece.text)));
  // A line break of its own at the end, so that a last empty line shows and takes the caret.
  nodes.push(h('br', { attrs: { 'data-tail': '' } }));
  editor.replaceChildren(...nodes);
}

// The editor's text as typed: the browser may have put in line breaks as elements.
function syncTextOf(root) {
  let text = '';
  const walk = (node) => {
    for (const child of node.childNodes) {
      if (child.nodeType === Node.TEXT_NODE) text += child.data;
      else if (child.nodeName === 'BR') { if (!child.hasAttribute('data-tail')) text += '\n'; }
      else if (child.nodeName === 'DIV' || child.nodeName === 'P') {
        if (text && !text.endsWith('\n')) text += '\n';
        walk(child);
      } else walk(child);
    }
  };
  walk(root);
  return text;
}

function syncCaretOffset(editor) {
  const selection = window.getSelection();
  if (!selection.rangeCount || !editor.contains(selection.focusNode)) return null;
  const range = document.createRange();
  range.setStart(editor, 0);
  range.setEnd(selection.focusNode, selection.focusOffset);
  return syncTextOf(range.cloneContents()).length;
}

function setSyncCaret(editor, offset) {
  let left = offset;
  const walker = document.createTreeWalker(editor, NodeFilter.SHOW_TEXT);
  let target = null;
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    target = { node, at: Math.min(left, node.data.length) };
    if (left <= node.data.length) break;
    left -= node.data.length;
  }
  const range = document.createRange();
  if (target) range.setStart(target.node, target.at);
  else range.setStart(editor, 0);
  range.collapse(true);
  const selection = window.getSelection();
  selection.removeAllRanges();
  selection.addRange(range);
}

function renderSyncTab(container) {
  const pane = h('div', { style: PREVIEW_PANE_STYLE });
  pane.appendChild(h('div', { style: 'display:flex;flex-wrap:wrap;gap:4px 12px;font-size:11px;' },
    SYNC_LEGEND.map((entry) => h('span', { style: 'display:inline-flex;align-items:center;gap:4px;' }, [
      h('span', { style: 'width:8px;height:8px;border-radius:2px;background:var(' + entry.color + ');' }),
      h('span', { text: t(entry.key), style: 'color:var(' + entry.color + ');' }),
    ]))));

  const editor = h('div', {
    attrs: { id: 'sync-editor', contenteditable: 'plaintext-only', spellcheck: 'false', role: 'textbox', 'aria-multiline': 'true' },
    style: CODE_FONT + 'min-height:8rem;padding:8px;white-space:pre-wrap;word-break:break-word;outline:none;' +
      'background:var(--ac-code-bg);color:var(--ac-text-primary);border:1px solid var(--ac-border);border-radius:4px;',
    on: {
      input: () => {
        const caret = syncCaretOffset(editor);
        renderSyncHighlight(editor, syncTextOf(editor));
        if (caret !== null) setSyncCaret(editor, caret);
      },
      focus: () => { editor.style.borderColor = 'var(--ac-accent)'; },
      blur: () => { editor.style.borderColor = 'var(--ac-border)'; },
    },
  });
  renderSyncHighlight(editor, SYNC_SAMPLE_SCRIPT);

  const insertSnippet = (command) => {
    const text = syncTextOf(editor);
    const next = text + (text === '' || text.endsWith('\n') ? '' : '\n') + command + '{  }';
    renderSyncHighlight(editor, next);
    editor.focus();
    setSyncCaret(editor, next.length - 2);
  };
  pane.appendChild(h('div', { style: 'display:flex;flex-wrap:wrap;gap:4px;' }, SYNC_SNIPPETS.map((command) =>
    h('button', {
      attrs: { type: 'button', 'data-snippet': command },
      style: SMALL_BUTTON_STYLE + CODE_FONT + 'font-size:11px;color:var(--ac-code-command);',
      text: command,
      hover: { background: 'var(--ac-bg-hover)' },
      on: { click: () => insertSnippet(command) },
    }))));
  pane.appendChild(editor);

  const result = h('div', { attrs: { id: 'sync-result' }, style: 'color:var(--ac-text-secondary);min-height:1.4em;' });
  const run = h('button', {
    attrs: { id: 'sync-run', type: 'button' },
    style: 'align-self:flex-start;border:none;border-radius:4px;padding:4px 14px;cursor:pointer;' +
      'background:var(--ac-accent);color:var(--ac-accent-contrast);font-weight:600;',
    text: t('sync.run'),
    on: {
      click: () => {
        run.disabled = true;
        run.textContent = t('sync.running');
        result.textContent = '';
        setTimeout(() => {
          run.disabled = false;
          run.textContent = t('sync.run');
          result.textContent = t('sync.appliedTo') + SYNC_SAMPLE_ELEMENTS + t('sync.appliedSuffix');
        }, SYNC_RUN_DELAY_MS);
      },
    },
  });
  pane.appendChild(run);
  pane.appendChild(result);
  container.appendChild(pane);
}

// ---- Renum -------------------------------------------------------------------------------------
const NUMBERING_BLOCK_TITLES = ['numbering.block1', 'numbering.block2', 'numbering.block3', 'numbering.block4'];
const NUMBERING_FLAG_PROPERTIES = ['General/Renumber', 'General/Renumber doors'];
const NUMBERING_PROPERTIES = ['General/Position', 'General/Mark', 'General/Type', 'General/Storey', 'General/Section'];
const NUMBERING_FORMATS = [
  { value: 'NULL', label: 'NULL' },
  { value: 'SPACE', label: 'SPACE' },
  { value: 'ALLNULL', label: 'ALLNULL' },
  { value: '', key: 'numbering.formatNoSuffix' },
];
// Sample elements the preview numbers: their values by property.
const NUMBERING_SAMPLES = [
  ['W-1', 'Wall 200', '1', 'A'], ['W-2', 'Wall 200', '1', 'A'], ['W-3', 'Wall 300', '1', 'B'],
  ['D-1', 'Door 900', '1', 'A'], ['D-2', 'Door 900', '2', 'B'], ['D-3', 'Door 1200', '2', 'B'],
  ['W-4', 'Wall 120', '2', 'A'], ['W-5', 'Wall 250', '2', 'A'], ['W-6', 'Wall 380', '2', 'B'],
  ['W-7', 'Wall 510', '2', 'A'], ['W-8', 'Wall 640', '2', 'B'], ['W-9', 'Wall 100', '2', 'A'],
  ['W-10', 'Wall 150', '2', 'B'], ['W-11', 'Wall 160', '2', 'A'], ['W-12', 'Wall 175', '2', 'B'],
].map(([mark, type, storey, section]) => ({
  'General/Position': '', 'General/Mark': mark, 'General/Type': type, 'General/Storey': storey, 'General/Section': section,
}));

function renumFlagText(config) {
  if (!config.ruleProperty) return null;
  // Without a suffix the mode field is left out rather than left empty.
  return 'Renum_flag{ Property:' + config.ruleProperty + (config.format ? '; ' + config.format : '') + ' }';
}

function renumRuleText(config) {
  if (!config.criterionProperty) return null;
  return 'Renum{ Property:' + config.criterionProperty +
    (config.splitProperty ? '; Property:' + config.splitProperty : '') + ' }';
}

function naturalCompare(a, b) {
  return a.localeCompare(b, undefined, { numeric: true });
}

// Rows of the preview: elements with equal criterion values share a number; every split value
// numbers from 1; NULL and SPACE pad to the longest number of the split value, ALLNULL of all.
function renumPreviewRows(config) {
  if (!config.criterionProperty) return [];
  const bySplit = new Map();
  for (const element of NUMBERING_SAMPLES) {
    const criterion = element[config.criterionProperty];
    if (!criterion) continue;
    const split = config.splitProperty ? element[config.splitProperty] : '';
    if (!bySplit.has(split)) bySplit.set(split, new Set());
    bySplit.get(split).add(criterion);
  }
  const groups = [...bySplit.keys()].sort(naturalCompare)
    .map((split) => [...bySplit.get(split)].sort(naturalCompare));
  const widest = Math.max(0, ...groups.map((values) => String(values.length).length));
  const rows = [];
  for (const values of groups) {
    const width = config.format === 'ALLNULL' ? widest : String(values.length).length;
    values.forEach((criterion, i) => {
      const number = String(i + 1);
      let text = number;
      if (config.format === 'NULL' || config.format === 'ALLNULL') text = number.padStart(width, '0');
      else if (config.format === 'SPACE') text = number.padStart(width, ' ');
      rows.push({ number: text, criterion });
    });
  }
  return rows;
}

function numberingSelect(options, value, placeholderKey, onChange) {
  return h('select', {
    style: 'width:100%;padding:3px 4px;border:1px solid var(--ac-border);border-radius:4px;' +
      'background:var(--ac-bg-input);color:var(--ac-text-primary);',
    on: { change: (event) => onChange(event.target.value) },
  }, [
    placeholderKey ? h('option', { attrs: { value: '' }, text: t(placeholderKey) }) : null,
    ...options.map((option) => h('option', {
      attrs: { value: option.value, selected: option.value === value },
      text: option.key ? t(option.key) : option.label,
    })),
  ]);
}

function propertyOptions(names) {
  return names.map((name) => ({ value: name, label: name }));
}

function numberingField(labelKey, control) {
  return h('label', { style: 'display:flex;flex-direction:column;gap:3px;' }, [
    h('span', { text: t(labelKey), style: 'color:var(--ac-text-secondary);font-size:11px;' }),
    control,
  ]);
}

function generatedText(text) {
  return h('div', {
    attrs: { 'data-generated': '' },
    text: text === null ? t('numbering.notSet') : text,
    style: CODE_FONT + 'padding:6px 8px;border-radius:4px;background:var(--ac-code-bg);white-space:pre-wrap;' +
      'word-break:break-word;user-select:text;color:var(' + (text === null ? '--ac-text-tertiary' : '--ac-text-primary') + ');',
  });
}

function renumPreviewTable(config) {
  const rows = renumPreviewRows(config);
  if (rows.length === 0) {
    return h('div', { text: t('numbering.preview.empty'), style: 'color:var(--ac-text-tertiary);' });
  }
  const cell = 'padding:3px 8px;border-bottom:1px solid var(--ac-divider);text-align:left;';
  return h('table', { attrs: { id: 'numbering-preview' }, style: 'border-collapse:collapse;width:100%;' }, [
    h('thead', {}, h('tr', {}, [
      h('th', { text: t('numbering.preview.number'), style: cell + 'color:var(--ac-text-secondary);font-weight:600;' }),
      h('th', { text: t('numbering.preview.criterionValue'), style: cell + 'color:var(--ac-text-secondary);font-weight:600;' }),
    ])),
    h('tbody', {}, rows.map((row) => h('tr', {}, [
      h('td', { text: row.number, style: cell + CODE_FONT + 'white-space:pre;' }),
      h('td', { text: row.criterion, style: cell }),
    ]))),
  ]);
}

function renderNumberingTab(container) {
  const config = STATE.numberingConfig;
  const pane = h('div', { style: PREVIEW_PANE_STYLE });
  const blocks = {};

  const blockBody = (n) => {
    switch (n) {
      case 1: return [numberingField('numbering.flagPropertyForElements', numberingSelect(
        propertyOptions(NUMBERING_FLAG_PROPERTIES), config.flagProperty, 'numbering.selectProperty',
        (value) => { config.flagProperty = value; }))];
      case 2: return [
        numberingField('numbering.ruleProperty', numberingSelect(propertyOptions(NUMBERING_PROPERTIES),
          config.ruleProperty, 'numbering.selectProperty', (value) => { config.ruleProperty = value; refresh(2); })),
        numberingField('numbering.numberFormat', numberingSelect(NUMBERING_FORMATS, config.format, null,
          (value) => { config.format = value; refresh(2, 4); })),
        numberingField('numbering.flagSource', generatedText(renumFlagText(config))),
      ];
      case 3: return [
        numberingField('numbering.criterionProperty', numberingSelect(propertyOptions(NUMBERING_PROPERTIES),
          config.criterionProperty, 'numbering.selectProperty', (value) => { config.criterionProperty = value; refresh(3, 4); })),
        numberingField('numbering.splitProperty', numberingSelect(propertyOptions(NUMBERING_PROPERTIES),
          config.splitProperty, 'numbering.noSplit', (value) => { config.splitProperty = value; refresh(3, 4); })),
        numberingField('numbering.ruleSource', generatedText(renumRuleText(config))),
      ];
      default: return [renumPreviewTable(config)];
    }
  };

  const renderBlock = (n) => {
    const open = n === 1 || STATE.numberingOpenBlocks[n];
    const header = h('div', {
      attrs: { 'data-block-header': n, 'aria-expanded': n === 1 ? null : String(open), role: n === 1 ? null : 'button' },
      style: 'display:flex;align-items:center;gap:6px;padding:6px 8px;font-weight:600;' +
        'color:var(--ac-text-primary);background:var(--ac-bg-elevated);' + (n === 1 ? '' : 'cursor:pointer;'),
      hover: n === 1 ? undefined : { background: 'var(--ac-bg-hover)' },
      on: n === 1 ? {} : { click: () => toggle(n) },
    }, [
      n === 1 ? null : h('span', { text: open ? '▾' : '▸', style: 'color:var(--ac-text-tertiary);width:0.8em;' }),
      h('span', { text: t(NUMBERING_BLOCK_TITLES[n - 1]) }),
    ]);
    return h('div', {
      attrs: { 'data-block': n },
      style: 'border:1px solid var(--ac-border);border-radius:6px;overflow:hidden;flex:0 0 auto;',
    }, [
      header,
      open ? h('div', { attrs: { 'data-block-body': n }, style: 'display:flex;flex-direction:column;gap:8px;padding:8px;' },
        blockBody(n)) : null,
    ]);
  };

  const replaceBlock = (n) => {
    const next = renderBlock(n);
    blocks[n].replaceWith(next);
    blocks[n] = next;
    return next;
  };
  // Only the generated texts and the preview follow a choice: the select being used stays in place.
  const refresh = (...numbers) => {
    for (const n of numbers) {
      if (!STATE.numberingOpenBlocks[n]) continue;
      if (n === 4) blocks[n].querySelector('[data-block-body]').replaceChildren(renumPreviewTable(config));
      else blocks[n].querySelector('[data-generated]').replaceWith(generatedText(n === 2 ? renumFlagText(config) : renumRuleText(config)));
    }
  };
  const toggle = (n) => {
    STATE.numberingOpenBlocks[n] = !STATE.numberingOpenBlocks[n];
    replaceBlock(n).querySelector('[data-block-header]').focus();
  };

  for (const n of [1, 2, 3, 4]) {
    blocks[n] = renderBlock(n);
    pane.appendChild(blocks[n]);
  }
  container.appendChild(pane);
}

// ---- Sum ---------------------------------------------------------------------------------------
function renderSummaryTab(container) {
  container.appendChild(h('div', {
    attrs: { id: 'summary-placeholder' },
    style: 'margin:auto;text-align:center;color:var(--ac-text-tertiary);font-weight:600;letter-spacing:0.05em;',
    text: t('common.tab.wip'),
  }));
}
