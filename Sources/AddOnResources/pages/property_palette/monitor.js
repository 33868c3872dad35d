// ---- Monitor tab -------------------------------------------------------------------------------
function renderMonitorTab(container) {
  container.appendChild(h('div', { attrs: { id: 'selection-info-text' }, text: t('monitor.loadingSelection') }));
  container.appendChild(h('div', { attrs: { id: 'monitor-classification-block' } }));
  container.appendChild(h('div', { attrs: { id: 'monitor-list-block' } }));
}

function refreshSelectionInfoText(count) {
  const el = document.getElementById('selection-info-text');
  if (el) el.textContent = t('monitor.selectionCount') + count;
}

function renderPropertyList() {}
function renderClassificationBlock() {}
