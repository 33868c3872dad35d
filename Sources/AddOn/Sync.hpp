#pragma once
class SyncSettings;

// Synchronises every element of the element families switched on in the settings.
void SyncAll(SyncSettings& syncSettings);
// Synchronises the selected elements and the elements related to them.
void SyncCurrentSelection(SyncSettings& syncSettings);
