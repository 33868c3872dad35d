// ---- Favourites tab ----------------------------------------------------------------------------
// Creation writes to the project, so it waits for a second click within this window.
const FAVORITES_ARM_MS = 5000;

const favorites = {
  panel: null,
  armed: false,
  armTimer: null,
  creating: false,
  createButton: null,
  cancelButton: null,
  createBlock: null,
  message: null,
};

registerTab('favorites', t('finish.tab.favorites'), buildFavoritesTab);

function buildFavoritesTab(container) {
  const panel = createCheckPanel('favorites', 'finish.check.favorites', readFavoritesCheck);
  favorites.panel = panel;
  checkPanels.push(panel);
  favorites.message = h('div', { className: 'status favorites-message', hidden: true });
  favorites.createButton = h('button', {
    className: 'btn primary', type: 'button', id: 'favorites-create', on: { click: onCreateFavoritesClick },
  }, t('finish.favorites.create'));
  favorites.cancelButton = h('button', {
    className: 'btn', type: 'button', id: 'favorites-cancel', hidden: true, on: { click: disarmFavorites },
  }, t('finish.cancel'));
  favorites.createBlock = h('div', { className: 'favorites-create', hidden: true },
    h('div', { className: 'row' }, favorites.createButton, favorites.cancelButton),
    h('div', { className: 'hint' }, t('finish.favorites.createHint')));
  panel.element.insertBefore(favorites.message, panel.status);
  panel.element.appendChild(favorites.createBlock);
  container.appendChild(h('div', { className: 'hint' }, t('finish.check.favorites.hint')));
  container.appendChild(panel.element);
  addLockRule(refreshFavoritesControls);
}

function isFavoriteItem(item) {
  return isObject(item) && typeof item.name === 'string' && item.name !== '' && typeof item.found === 'boolean';
}

async function readFavoritesCheck() {
  const reply = await ACBridge.projectRead('CheckFinishFavorites', 'items');
  if (!reply.items.every(isFavoriteItem)) throw contractError('CheckFinishFavorites');
  const found = reply.items.filter((item) => item.found).length;
  return {
    rows: reply.items.map((item) => ({
      name: item.name, found: item.found, text: t(item.found ? 'finish.check.found' : 'finish.check.missing'),
    })),
    summary: t('finish.check.favorites.summary', {
      total: reply.items.length, found, missing: reply.items.length - found,
    }),
    missing: reply.items.filter((item) => !item.found).map((item) => item.name),
  };
}

function missingFavorites() {
  const result = favorites.panel && favorites.panel.result;
  return result ? result.missing : [];
}

function favoritesCreateDisabled() {
  return Boolean(favorites.panel.running) || favorites.creating || isLocked() || state.initialising ||
    !ACBridge.has('CreateMissingFinishFavorites') || missingFavorites().length === 0;
}

function refreshFavoritesControls() {
  const count = missingFavorites().length;
  if (favorites.armed && favoritesCreateDisabled()) disarmFavorites();
  favorites.createBlock.hidden = count === 0;
  favorites.createButton.disabled = favoritesCreateDisabled();
  favorites.createButton.title = ACBridge.has('CreateMissingFinishFavorites')
    ? countText('finish.favorites.createTitle', count) : t('finish.project.noComparison');
  setText(favorites.createButton, favorites.armed
    ? t('finish.favorites.create.confirm', { count }) : t('finish.favorites.create'));
  favorites.cancelButton.hidden = !favorites.armed;
}

function setFavoritesMessage(text, isError) {
  favorites.message.hidden = !text;
  setText(favorites.message, text);
  favorites.message.classList.toggle('error', Boolean(isError));
}

function clearFavoritesMessage() {
  if (favorites.message) setFavoritesMessage('', false);
}

function disarmFavorites() {
  if (favorites.armTimer !== null) clearTimeout(favorites.armTimer);
  favorites.armTimer = null;
  if (!favorites.armed) return;
  favorites.armed = false;
  refreshFavoritesControls();
}

function onCreateFavoritesClick() {
  if (favoritesCreateDisabled()) return;
  if (!favorites.armed) {
    favorites.armed = true;
    favorites.armTimer = setTimeout(disarmFavorites, FAVORITES_ARM_MS);
    refreshFavoritesControls();
    return;
  }
  disarmFavorites();
  createMissingFavorites(missingFavorites().slice());
}

function isCreateReply(reply) {
  const named = (entry) => isObject(entry) && typeof entry.name === 'string' && entry.name !== '';
  const lists = ['created', 'failed', 'skipped'].every((key) => Array.isArray(reply[key]));
  return isObject(reply) && lists &&
    reply.created.every((name) => typeof name === 'string' && name !== '') &&
    reply.failed.every((entry) => named(entry) && Number.isInteger(entry.errorCode)) &&
    reply.skipped.every((entry) => named(entry) && typeof entry.reason === 'string');
}

async function createMissingFavorites(names) {
  favorites.creating = true;
  setFavoritesMessage(t('finish.favorites.creating'), false);
  refreshLocks();
  try {
    const reply = await ACBridge.call('CreateMissingFinishFavorites', JSON.stringify({ names }));
    if (state.closing) return;
    if (!isObject(reply) || reply.success !== true) throw readError(reply);
    if (!isCreateReply(reply)) throw contractError('CreateMissingFinishFavorites');
    setFavoritesMessage(t('finish.favorites.created', { created: reply.created.length, failed: reply.failed.length }));
  } catch (error) {
    if (state.closing) return;
    setFavoritesMessage(errorText(error), true);
  } finally {
    favorites.creating = false;
    refreshLocks();
  }
  if (!state.closing) favorites.panel.run();
}
