// Input: the whole input is a settings file's text.
// Property: settings read from a text are written; the written text reads back into the same
// settings and is written again byte for byte the same. A text that is not read leaves the
// settings untouched.
#include <cstddef>
#include <cstdint>
#include <string>

#include "../AddOnHost.hpp"
#include "../FuzzInput.hpp"
#include "SyncSettings.hpp"

namespace {

bool SameSettings(const SyncSettings& a, const SyncSettings& b)
{
    return a.GetSyncAll() == b.GetSyncAll() && a.GetSyncMon() == b.GetSyncMon() && a.GetWallS() == b.GetWallS() &&
           a.GetWidoS() == b.GetWidoS() && a.GetObjS() == b.GetObjS() && a.GetCwallS() == b.GetCwallS() &&
           a.GetLogMon() == b.GetLogMon() && a.GetShowpalette() == b.GetShowpalette() &&
           a.GetCatchSelectionChanges() == b.GetCatchSelectionChanges() &&
           a.GetMaxSelectionCount() == b.GetMaxSelectionCount() && a.GetFilterPresets() == b.GetFilterPresets();
}

// Differs from the defaults in every field, so an untouched copy is told from a parsed one.
SyncSettings Marked()
{
    SyncSettings settings;
    settings.SetSyncAll(true);
    settings.SetSyncMon(false);
    settings.SetWallS(false);
    settings.SetWidoS(false);
    settings.SetObjS(false);
    settings.SetCwallS(false);
    settings.SetLogMon(true);
    settings.SetShowpalette(true);
    settings.SetCatchSelectionChanges(true);
    settings.SetMaxSelectionCount(12345);
    settings.SetFilterPresets({{"fuzz", "/x/"}});
    return settings;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::ResetAddOnState();
    const std::string input = Fuzz::Bytes(data, size);
    SyncSettings read = Marked();
    if (!ParseSyncSettingsJson(read, input)) {
        if (!SameSettings(read, Marked())) Fuzz::Fail("a text that is not read changed the settings", input, "");
        return 0;
    }

    const std::string written = SerializeSyncSettingsJson(read);
    SyncSettings again = Marked();
    if (!ParseSyncSettingsJson(again, written)) Fuzz::Fail("the written text is not read", input, written);
    if (!SameSettings(read, again)) Fuzz::Fail("the written text reads into other settings", input, written);
    const std::string rewritten = SerializeSyncSettingsJson(again);
    if (rewritten != written) Fuzz::Fail("writing again gives another text", written, rewritten);
    return 0;
}
