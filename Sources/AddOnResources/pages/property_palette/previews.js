// ---- Preview tabs ------------------------------------------------------------------------------
function renderSyncTab(container) {}
function renderNumberingTab(container) {}
function renderSummaryTab(container) {
  container.appendChild(h('div', { style: 'margin:auto;color:var(--ac-text-tertiary);', text: t('common.tab.wip') }));
}
