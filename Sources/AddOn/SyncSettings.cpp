/*
 * Holds one process-wide set of user choices and keeps it in step with a JSON file in a host
 * folder. The first request for the instance, or one that asks for a reread, loads the file and
 * parses it over default values; a file that can't be read leaves the instance as it was. Saving
 * goes the other way: the settings become text, the text is compared with the last one written,
 * and a changed text reaches the disk through a temporary file before the instance is replaced.
 * The instance and the bookkeeping for these steps are two function-local statics, which the reset
 * clears together.
 */
#include "SyncSettings.hpp"

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include "API/Environment.hpp"
#include "API/SpecFolders.hpp"
#include "CommonFunction.hpp"
#include "Definitions.hpp"
#include "IO/File.hpp"
#include "IO/FileSystem.hpp"
#include "Reporter.hpp"

namespace {

struct SettingsState {
    // Set after the first attempt to read, successful or not, so a missing file isn't looked for
    // again on each access.
    bool fileRead = false;
    // Filled by successful writes alone, not by reading, so the first save after a start writes
    // the file even when nothing changed.
    std::string lastWrittenText;
    bool pathReported = false;
};

SettingsState& State()
{
    // Built on first call, so code running during static initialisation can already use it.
    static SettingsState state;
    return state;
}

SyncSettings& Instance()
{
    static SyncSettings instance;
    return instance;
}

GS::Array<FilterPreset> DefaultFilterPresets()
{
    return {
        {"Все свойства", ""},
        {"Только IFC", "/^IFC:/"},
        {"Только геометрия", "/^(Coord|Geo):/"},
        {"Незаполненные", "/пусто|empty/"},
    };
}

// Must differ from the settings file's name, because both stand in the same folder while a save is
// under way.
constexpr const char* TemporarySettingsFileName = "QuillmarkAddonConfig.json.tmp";

bool SettingsFileLocation(IO::Location& location)
{
    if (!GetSyncSettingsFolderLocation(location)) return false;
    location.AppendToLocal(IO::Name(SettingsFileName));
    return true;
}

// The file's flags in the order they are written.
struct FlagKey {
    const char* key;
    bool (SyncSettings::*get)() const;
    void (SyncSettings::*set)(bool);
};

// Parsing and serialising both walk this table, so a new flag needs just one row here to be read
// and written. Renaming a key makes the value in existing files count as missing.
const FlagKey FlagKeys[] = {
    {"syncAll", &SyncSettings::GetSyncAll, &SyncSettings::SetSyncAll},
    {"syncMon", &SyncSettings::GetSyncMon, &SyncSettings::SetSyncMon},
    {"wallS", &SyncSettings::GetWallS, &SyncSettings::SetWallS},
    {"widoS", &SyncSettings::GetWidoS, &SyncSettings::SetWidoS},
    {"objS", &SyncSettings::GetObjS, &SyncSettings::SetObjS},
    {"cwallS", &SyncSettings::GetCwallS, &SyncSettings::SetCwallS},
    {"logMon", &SyncSettings::GetLogMon, &SyncSettings::SetLogMon},
    {"showpalette", &SyncSettings::GetShowpalette, &SyncSettings::SetShowpalette},
    {"catchSelectionChanges", &SyncSettings::GetCatchSelectionChanges, &SyncSettings::SetCatchSelectionChanges},
};

constexpr const char* VersionKey = "version";
// Written to the file, but parsing doesn't look at it: files of another version are read by the
// same rules.
constexpr int FileVersion = 7;
constexpr const char* MaxSelectionCountKey = "maxSelectionCount";
constexpr const char* FilterPresetsKey = "filterPresets";
constexpr const char* LabelKey = "label";
constexpr const char* QueryKey = "query";

// A member of another type counts as missing.
bool FlagOr(const rapidjson::Value& root, const char* key, bool fallback)
{
    const auto member = root.FindMember(key);
    if (member == root.MemberEnd() || !member->value.IsBool()) return fallback;
    return member->value.GetBool();
}

GS::UniString ReadText(const rapidjson::Value& object, const char* key)
{
    const auto member = object.FindMember(key);
    if (member == object.MemberEnd() || !member->value.IsString()) return GS::UniString();
    // The length is passed along because a JSON string may hold an escaped NUL, at which a plain C
    // string would end.
    return GS::UniString(std::string(member->value.GetString(), member->value.GetStringLength()));
}

void WriteText(rapidjson::PrettyWriter<rapidjson::StringBuffer>& writer, const GS::UniString& text)
{
    const std::string utf8 = text.ToUtf8();
    writer.String(utf8.data(), static_cast<rapidjson::SizeType>(utf8.size()));
}

}  // namespace

SyncSettings::SyncSettings() : filterPresets(DefaultFilterPresets()) {}

// The caller owns the copy.
SyncSettings* SyncSettings::Clone() const { return new SyncSettings(*this); }

const GS::ClassInfo* SyncSettings::GetClassInfo() const { return &SyncSettingsClassInfo(); }

bool SyncSettings::Load(bool reread)
{
    *this = GetSyncSettingsInstance(reread);
    return true;
}

bool SyncSettings::Save()
{
    // A text equal to the last written one counts as success too. The instance is replaced after
    // this check, so it doesn't run ahead of the file when writing fails.
    if (!WriteSyncSettingsIfChanged(*this, true)) return false;
    Instance() = *this;
    return true;
}

void SyncSettings::SetFilterPresets(const GS::Array<FilterPreset>& presets)
{
    filterPresets = presets;
    EnsureFilterPresets();
}

void SyncSettings::EnsureFilterPresets()
{
    // Reached from parsing as well: a file with an empty preset array, or one whose items are all
    // non-objects, ends up with the four defaults.
    if (filterPresets.IsEmpty()) filterPresets = DefaultFilterPresets();
}

SyncSettings& GetSyncSettingsInstance(bool reread)
{
    SyncSettings& instance = Instance();
    SettingsState& state = State();
    if (reread || !state.fileRead) {
        // The result is dropped on purpose of the flow: on failure the instance keeps its
        // defaults, or on a reread the values it had.
        ReadSyncSettingsFromFile(instance);
        state.fileRead = true;
    }
    return instance;
}

bool GetSyncSettingsFolderLocation(IO::Location& location)
{
    // The order is the priority. A folder that resolves later in the list is used only when those
    // before it fail, and location is assigned only on success.
    for (const API_SpecFolderID id : {API_UserDocumentsFolderID, API_ApplicationFolderID, API_UserPreferencesFolderID}) {
        IO::Location folder;
        if (ACAPI_ProjectSettings_GetSpecFolder(&id, &folder) == NoError && !folder.IsEmpty()) {
            location = folder;
            return true;
        }
    }
    report_error("GetSyncSettingsFolderLocation", "Cant resolve sync settings folder", NoError, APINULLGuid);
    return false;
}

bool ReadSyncSettingsFromFile(SyncSettings& settings)
{
    IO::Location location;
    if (!SettingsFileLocation(location)) return false;

    IO::File file(location);
    if (file.GetStatus() != NoError || file.Open(IO::File::ReadMode) != NoError) return false;
    UInt64 length = 0;
    // An empty file counts as unreadable, so the settings passed in stay as they are.
    if (file.GetDataLength(&length) != NoError || length == 0) {
        file.Close();
        return false;
    }
    std::string text(static_cast<size_t>(length), '\0');
    const GSErrCode readErr = file.ReadBin(text.data(), text.size());
    file.Close();
    if (readErr != NoError) return false;

    const bool parsed = ParseSyncSettingsJson(settings, text);
    SettingsState& state = State();
    // The path is reported once per module state, after the first successful parse in a test
    // project.
    if (parsed && !state.pathReported && IsTestProject()) {
        report_error("ReadSyncSettingsFromFile", "Settings file: " + location.ToDisplayText(), NoError, APINULLGuid);
        state.pathReported = true;
    }
    return parsed;
}

bool ParseSyncSettingsJson(SyncSettings& settings, const std::string& text)
{
    rapidjson::Document document;
    // Iterative: a file nested too deep for the stack is just another unreadable file.
    document.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
    if (document.HasParseError() || !document.IsObject()) return false;

    // Starts from defaults rather than from the settings passed in, so a key missing from the file
    // goes back to its default instead of keeping the current value.
    SyncSettings parsed;
    // The fallback is the fresh object's own value: "syncMon": "no" is a string, not a boolean, so
    // syncMon stays true.
    for (const FlagKey& flag : FlagKeys)
        (parsed.*flag.set)(FlagOr(document, flag.key, (parsed.*flag.get)()));

    // Only a non-negative integer counts; it keeps its low 32 bits.
    const auto count = document.FindMember(MaxSelectionCountKey);
    // For example, 4294967301 is stored as 5, while -1 and 2.5 are passed over and leave the
    // default 10.
    if (count != document.MemberEnd() && count->value.IsUint64())
        parsed.SetMaxSelectionCount(static_cast<UInt32>(count->value.GetUint64()));

    const auto presets = document.FindMember(FilterPresetsKey);
    if (presets != document.MemberEnd() && presets->value.IsArray()) {
        GS::Array<FilterPreset> read;
        for (const rapidjson::Value& item : presets->value.GetArray()) {
            // Other items are skipped without failing the file; an object lacking a label or query
            // gives a preset with that text empty.
            if (!item.IsObject()) continue;
            read.Push({ReadText(item, LabelKey), ReadText(item, QueryKey)});
        }
        parsed.SetFilterPresets(read);
    }

    // Assigned last, so a rejected text can't leave the settings half changed.
    settings = parsed;
    return true;
}

// Key order and indentation are fixed, so equal settings give equal text. The check for unchanged
// settings depends on that.
std::string SerializeSyncSettingsJson(const SyncSettings& settings)
{
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    writer.SetIndent(' ', 4);
    writer.StartObject();
    writer.Key(VersionKey);
    writer.Int(FileVersion);
    for (const FlagKey& flag : FlagKeys) {
        writer.Key(flag.key);
        writer.Bool((settings.*flag.get)());
    }
    writer.Key(MaxSelectionCountKey);
    writer.Uint(settings.GetMaxSelectionCount());
    writer.Key(FilterPresetsKey);
    writer.StartArray();
    for (const FilterPreset& preset : settings.GetFilterPresets()) {
        writer.StartObject();
        writer.Key(LabelKey);
        WriteText(writer, preset.label);
        writer.Key(QueryKey);
        WriteText(writer, preset.query);
        writer.EndObject();
    }
    writer.EndArray();
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

bool WriteSyncSettingsIfChanged(const SyncSettings& settings, bool skipUnchanged)
{
    const std::string text = SerializeSyncSettingsJson(settings);
    SettingsState& state = State();
    if (skipUnchanged && text == state.lastWrittenText) return true;
    if (!WriteSyncSettingsFile(text)) return false;
    // Remembered only once the file is written; after a failure the same settings are tried again
    // at the next save.
    state.lastWrittenText = text;
    return true;
}

bool WriteSyncSettingsFile(const std::string& text)
{
    if (text.empty()) return false;
    IO::Location location;
    if (!SettingsFileLocation(location)) {
        report_error("WriteSyncSettingsFile", "Cant resolve sync settings folder", NoError, APINULLGuid);
        return false;
    }
    const GS::UniString path = location.ToDisplayText();
    // The new text goes to a file of its own beside the settings and replaces them only when
    // all of it is on the disk: a full disk leaves the old settings, not a cut file.
    IO::Location temporary = location;
    temporary.DeleteLastLocalName();
    temporary.AppendToLocal(IO::Name(TemporarySettingsFileName));

    IO::File file(temporary, IO::File::Create);
    if (file.GetStatus() != NoError || file.Open(IO::File::WriteEmptyMode) != NoError) {
        IO::fileSystem.Delete(temporary);
        report_error("WriteSyncSettingsFile", "Cant open " + path, NoError, APINULLGuid);
        return false;
    }
    // Flushing before closing brings a late write error to light while the old settings file is
    // still in place.
    GSErrCode writeErr = file.WriteBin(text.data(), text.size());
    if (writeErr == NoError) writeErr = file.Flush();
    // Closed even after a failed write, so that the temporary file is no longer open when it is
    // deleted below.
    const GSErrCode closeErr = file.Close();
    if (writeErr == NoError && closeErr == NoError)
        writeErr = IO::fileSystem.Rename(temporary, IO::Name(SettingsFileName));
    if (writeErr != NoError || closeErr != NoError) {
        IO::fileSystem.Delete(temporary);
        report_error("WriteSyncSettingsFile", "Cant write " + path, writeErr, APINULLGuid);
        return false;
    }
    return true;
}

void ResetSyncSettingsState()
{
    // Both are reset together: with fileRead false again, the next access reads the file over the
    // default instance.
    Instance() = SyncSettings();
    State() = SettingsState();
}
