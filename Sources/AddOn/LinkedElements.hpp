#pragma once
class SyncSettings;

// Links the selected elements to the chosen parent element.
void SetSubelement(SyncSettings& syncSettings);
// Selects the elements linked to the selection.
void ShowSubelement(const SyncSettings& syncSettings, bool dialogAllowed);
