#pragma once
class SyncSettings;

// Rounds dimension texts by the project's dimension rules.
void DimRoundAll(const SyncSettings& syncSettings, bool direct);
