#pragma once
// The add-on's user choices and their JSON file in the host's settings folder.
#include <string>

#include "GS/Array.hpp"
#include "GS/Object.hpp"
#include "GS/Types.hpp"
#include "GS/UniString.hpp"
#include "IO/Location.hpp"

// A filter of the property palette.
struct FilterPreset {
    GS::UniString label;
    GS::UniString query;

    bool operator==(const FilterPreset& other) const { return label == other.label && query == other.query; }
};

// One copy of the settings. The process-wide instance mirrors the file; a command or handler
// works on its own copy (Load) and hands its changes back (Save).
class SyncSettings : public GS::Object {
public:
    SyncSettings();
    SyncSettings(const SyncSettings&) = default;
    SyncSettings& operator=(const SyncSettings&) = default;

    SyncSettings* Clone() const override;
    ~SyncSettings() override = default;
    const GS::ClassInfo* GetClassInfo() const override;

    // Copies the process-wide instance, read again from the file first when reread is set.
    bool Load(bool reread);
    // Writes the file when its text changed and makes these the process-wide settings; false
    // (the instance unchanged) when the file could not be written.
    bool Save();

    bool GetSyncAll() const { return syncAll; }
    void SetSyncAll(bool value) { syncAll = value; }
    bool GetSyncMon() const { return syncMon; }
    void SetSyncMon(bool value) { syncMon = value; }
    bool GetWallS() const { return wallS; }
    void SetWallS(bool value) { wallS = value; }
    bool GetWidoS() const { return widoS; }
    void SetWidoS(bool value) { widoS = value; }
    bool GetObjS() const { return objS; }
    void SetObjS(bool value) { objS = value; }
    bool GetCwallS() const { return cwallS; }
    void SetCwallS(bool value) { cwallS = value; }
    bool GetLogMon() const { return logMon; }
    void SetLogMon(bool value) { logMon = value; }
    bool GetShowpalette() const { return showpalette; }
    void SetShowpalette(bool value) { showpalette = value; }
    bool GetCatchSelectionChanges() const { return catchSelectionChanges; }
    void SetCatchSelectionChanges(bool value) { catchSelectionChanges = value; }
    UInt32 GetMaxSelectionCount() const { return maxSelectionCount; }
    void SetMaxSelectionCount(UInt32 value) { maxSelectionCount = value; }
    const GS::Array<FilterPreset>& GetFilterPresets() const { return filterPresets; }
    // An empty list brings back the default presets.
    void SetFilterPresets(const GS::Array<FilterPreset>& presets);

    void EnsureFilterPresets();

private:
    bool syncAll = false;
    bool syncMon = true;
    bool wallS = true;
    bool widoS = true;
    bool objS = true;
    bool cwallS = true;
    bool logMon = false;
    bool showpalette = false;
    bool catchSelectionChanges = false;
    UInt32 maxSelectionCount = 10;
    GS::Array<FilterPreset> filterPresets;
};

// The process-wide settings, read from the file on first use and whenever reread is set.
SyncSettings& GetSyncSettingsInstance(bool reread);

// The first of the host's special folders 2, 1 and 6 that resolves.
bool GetSyncSettingsFolderLocation(IO::Location& location);

bool ReadSyncSettingsFromFile(SyncSettings& settings);
// Takes what the UTF-8 JSON text holds over the defaults; false (settings untouched) when the
// text is not a JSON object.
bool ParseSyncSettingsJson(SyncSettings& settings, const std::string& text);

// The settings file's UTF-8 text.
std::string SerializeSyncSettingsJson(const SyncSettings& settings);
bool WriteSyncSettingsIfChanged(const SyncSettings& settings, bool skipUnchanged);
bool WriteSyncSettingsFile(const std::string& text);

// Back to the state of a freshly loaded module: default instance, file not read, nothing
// written, settings path not reported.
void ResetSyncSettingsState();
