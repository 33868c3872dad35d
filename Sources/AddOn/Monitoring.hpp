#pragma once
class SyncSettings;

// Attaches observers to every monitored element when monitoring is on.
void MonAll(SyncSettings& syncSettings);
// Runs the parameter scripts of the selected elements.
void RunParamSelected(SyncSettings& syncSettings);
