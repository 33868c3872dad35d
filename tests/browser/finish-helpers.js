'use strict';
// What the finishing page's tests share: the page after its start-up read, and a profile file
// loaded the way a user loads one.
const { Harness } = require('./harness');

// The text of a profile file holding TYPES.
const profileText = (types) => JSON.stringify({ format: 'QuillmarkFinishProfiles', version: 1, types });

// The finishing page on FIXTURE (relative to the fixtures folder) with FILES in its sandbox, once
// the start-up read has filled the folder field.
async function openFinishPage(fixture = 'finish_page.json', files = {}) {
  const h = await Harness.openFinish(fixture, { files });
  try {
    await h.until(() => document.querySelector('[data-role=folder]').value !== '' &&
      !document.querySelector('[data-role=folder]').disabled && (state.inventory || state.inventoryError),
    undefined, 'the start-up read');
    await h.quiet();
    return h;
  } catch (e) {
    await h.close();
    throw e;
  }
}

// FOLDER typed and scanned, NAME typed and loaded.
async function loadProfile(h, folder, name) {
  await h.page.fill('[data-role=folder]', folder);
  await h.page.press('[data-role=folder]', 'Enter');
  await h.until(() => /^Найдено/.test(document.querySelector('[data-role=profile-status]').textContent),
    undefined, 'the scan');
  await h.page.fill('[data-role=profile-name]', name);
  await h.page.click('[data-role=load]');
  await h.until(() => /^Активный файл: /.test(document.querySelector('[data-role=profile-status]').textContent),
    undefined, 'the profile');
  await h.quiet();
}

// The page on FIXTURE with FILE (a drive path) holding TYPES, that file loaded.
async function openWithProfile(fixture, file, types) {
  const at = file.lastIndexOf('\\');
  const h = await openFinishPage(fixture, { [file]: profileText(types) });
  try {
    await loadProfile(h, file.slice(0, at), file.slice(at + 1));
    return h;
  } catch (e) {
    await h.close();
    throw e;
  }
}

module.exports = { profileText, openFinishPage, loadProfile, openWithProfile };
