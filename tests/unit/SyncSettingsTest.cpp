// The settings object and its file in the host's settings folder.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "API/SpecFolders.hpp"
#include "AddOnResources.hpp"
#include "Host.hpp"
#include "Project.hpp"
#include "SyncSettings.hpp"
#include "TestHost.hpp"

namespace {

// Exercises the settings object against a real file in a temporary folder, which the test host
// hands out as the user documents folder. Values go from SyncSettings through
// SerializeSyncSettingsJson into the file and come back through ParseSyncSettingsJson, and
// settings are mostly compared by their serialised text. Load and Save also depend on state kept
// between calls, the shared instance and the memory of what was last saved, so the fixture resets
// that state around each test. Host reports are mostly compared as whole text, which makes an
// unexpected extra report fail as well.
const char* const DefaultFile = R"({
    "version": 7,
    "syncAll": false,
    "syncMon": true,
    "wallS": true,
    "widoS": true,
    "objS": true,
    "cwallS": true,
    "logMon": false,
    "showpalette": false,
    "catchSelectionChanges": false,
    "maxSelectionCount": 10,
    "filterPresets": [
        {
            "label": "Все свойства",
            "query": ""
        },
        {
            "label": "Только IFC",
            "query": "/^IFC:/"
        },
        {
            "label": "Только геометрия",
            "query": "/^(Coord|Geo):/"
        },
        {
            "label": "Незаполненные",
            "query": "/пусто|empty/"
        }
    ]
})";

// Has to equal the name the settings code uses, because the tests plant and read the file directly
// under this name.
const char* const FileName = "QuillmarkAddonConfig.json";

// Builds one host report as it is expected, including the space before the line break.
std::string Line(const std::string& function, const std::string& message)
{
    return "Quillmark addon 2.01: " + function + ": " + message + " \n";
}

// Settings with every field away from its default, so a parse shows what it reset.
SyncSettings AllChanged()
{
    // A field added to SyncSettings needs a non-default value here too. Otherwise the parse tests
    // cannot tell a field that was reset from one that was left alone.
    SyncSettings s;
    s.SetSyncAll(true);
    s.SetSyncMon(false);
    s.SetWallS(false);
    s.SetWidoS(false);
    s.SetObjS(false);
    s.SetCwallS(false);
    s.SetLogMon(true);
    s.SetShowpalette(true);
    s.SetCatchSelectionChanges(true);
    s.SetMaxSelectionCount(77);
    s.SetFilterPresets({{"mine", "/x/"}});
    return s;
}

class SyncSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Host::Reset();
        ResetSyncSettingsState();
        std::string error;
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // the resources.
        ASSERT_TRUE(TestHost::LoadAddOnResources(&error)) << error;
        folder = TestHost::MakeTempDir();
        // This is the folder the lookup tries first, so a file in the temporary folder is the one
        // found.
        Host::SetSpecialFolder(API_UserDocumentsFolderID, folder);
    }

    void TearDown() override
    {
        Host::Reset();
        ResetSyncSettingsState();
        std::filesystem::remove_all(folder);
    }

    // Also used inside expected report texts, so it must match the way the host displays the path.
    std::string SettingsPath() const { return folder + "/" + FileName; }

    std::string folder;
};

TEST_F(SyncSettingsTest, DefaultsSerialiseToTheDefaultFileByteForByte)
{
    // The comparison covers member order, indentation and the missing line break after the last
    // brace.
    EXPECT_EQ(SerializeSyncSettingsJson(SyncSettings()), DefaultFile);

    // The first save after load writes the file even though nothing changed.
    EXPECT_TRUE(SyncSettings().Save());
    EXPECT_EQ(TestHost::ReadFile(SettingsPath()), DefaultFile);
    EXPECT_EQ(Host::GetReportText(), "");
}

// A successful parse starts over from the defaults and not from the values the object had.
// Settings that begin as AllChanged and read only "syncMon" end with the other fields at their
// defaults.
TEST_F(SyncSettingsTest, ParseTakesValidMembersOverFreshDefaults)
{
    struct Case {
        const char* name;
        const char* json;
        // Applies to default settings what the JSON should have changed. An empty body means that
        // the member was refused or had no effect.
        void (*expect)(SyncSettings&);
    };
    // 4294967297 is 2 to the power of 32 plus 1, and the low 32 bits leave 1. Negative and
    // fractional counts are refused and the default 10 stays. In a preset list, entries that are
    // not objects are dropped, and a missing query becomes an empty one.
    const Case cases[] = {
        {"only syncMon", R"({"syncMon": false})", [](SyncSettings& s) { s.SetSyncMon(false); }},
        {"negative count", R"({"maxSelectionCount": -3})", [](SyncSettings&) {}},
        {"fractional count", R"({"maxSelectionCount": 2.5})", [](SyncSettings&) {}},
        {"count over 32 bits", R"({"maxSelectionCount": 4294967297})",
         [](SyncSettings& s) { s.SetMaxSelectionCount(1); }},
        {"empty presets", R"({"filterPresets": []})", [](SyncSettings&) {}},
        {"presets of other types", R"({"filterPresets": [1, {"label": "x"}, "y"]})",
         [](SyncSettings& s) { s.SetFilterPresets({{"x", ""}}); }},
        {"flag as text", R"({"wallS": "false", "logMon": 1})", [](SyncSettings&) {}},
        {"version and unknown members ignored", R"({"version": 99, "other": {}, "objS": false})",
         [](SyncSettings& s) { s.SetObjS(false); }},
    };
    for (const Case& c : cases) {
        SyncSettings parsed = AllChanged();
        // The result is true even where a member was refused, since it tells only whether the text
        // was a JSON object.
        EXPECT_TRUE(ParseSyncSettingsJson(parsed, c.json)) << c.name;
        SyncSettings expected;
        c.expect(expected);
        EXPECT_EQ(SerializeSyncSettingsJson(parsed), SerializeSyncSettingsJson(expected)) << c.name;
    }
}

TEST_F(SyncSettingsTest, ParseRefusesWhatIsNotAJsonObject)
{
    // The trailing comma and the second object after the first are refused as well, so the parser
    // has to be strict and read to the end of the text.
    for (const char* json : {"{", R"({"syncMon": false,})", "[1, 2]", "7", "", R"({"a": 1} {})"}) {
        SyncSettings settings = AllChanged();
        EXPECT_FALSE(ParseSyncSettingsJson(settings, json)) << json;
        // On failure the old values stay. The reset to defaults must not touch the object before
        // the whole text has been accepted.
        EXPECT_EQ(SerializeSyncSettingsJson(settings), SerializeSyncSettingsJson(AllChanged())) << json;
    }
}

TEST_F(SyncSettingsTest, WrittenSettingsReadBack)
{
    SyncSettings changed = AllChanged();
    // Quotes and the backslash have to be escaped in JSON, and the Cyrillic text has to survive as
    // UTF-8. A preset with an empty label and query is kept too.
    changed.SetFilterPresets({{"Пусто \"в кавычках\"", "/\\d+/"}, {"", ""}});
    ASSERT_TRUE(WriteSyncSettingsFile(SerializeSyncSettingsJson(changed)));

    // Starts at the defaults, so values equal to the changed ones can only have come from the
    // file.
    SyncSettings read;
    EXPECT_TRUE(ReadSyncSettingsFromFile(read));
    EXPECT_EQ(SerializeSyncSettingsJson(read), SerializeSyncSettingsJson(changed));
    EXPECT_EQ(read.GetFilterPresets()[0].label, "Пусто \"в кавычках\"");
}

TEST_F(SyncSettingsTest, MissingEmptyOrBrokenFileLeavesValuesSilently)
{
    // A file nested too deep for any parser stack is one more unreadable file.
    const std::string open(150000, '[');
    const std::string deep = open + std::string(150000, ']');
    // The null pointer stands for a missing file. It needs the cast because the elements of the
    // list must share one type.
    for (const char* content : {static_cast<const char*>(nullptr), "", "{not json", open.c_str(), deep.c_str()}) {
        // Clears away the file of the previous case; removing a file that is not there is no
        // error.
        std::filesystem::remove(SettingsPath());
        if (content != nullptr) TestHost::WriteFile(SettingsPath(), content);
        SyncSettings settings = AllChanged();
        EXPECT_FALSE(ReadSyncSettingsFromFile(settings));
        EXPECT_EQ(SerializeSyncSettingsJson(settings), SerializeSyncSettingsJson(AllChanged()));
    }
    EXPECT_EQ(Host::GetReportText(), "");
}

TEST_F(SyncSettingsTest, SaveWritesOnlyWhenTheTextChanged)
{
    SyncSettings settings;
    // Load succeeds although no file exists yet, and the values are then the defaults, as the
    // first save shows.
    ASSERT_TRUE(settings.Load(false));
    ASSERT_TRUE(settings.Save());
    ASSERT_EQ(TestHost::ReadFile(SettingsPath()), DefaultFile);

    // A marker in the file shows whether the next save touches it.
    TestHost::WriteFile(SettingsPath(), "marker");
    EXPECT_TRUE(settings.Save());
    // A different object with the same values is skipped too: the remembered text is shared and
    // does not belong to one object.
    EXPECT_TRUE(SyncSettings().Save());
    EXPECT_EQ(TestHost::ReadFile(SettingsPath()), "marker");

    settings.SetWallS(false);
    EXPECT_TRUE(settings.Save());
    const std::string written = TestHost::ReadFile(SettingsPath());
    EXPECT_NE(written.find("\"wallS\": false"), std::string::npos) << written;
    EXPECT_EQ(written, SerializeSyncSettingsJson(settings));

    // Saving forced writing: the same text is written again.
    TestHost::WriteFile(SettingsPath(), "marker");
    // With false as the second argument the comparison with the last text is bypassed, so the
    // marker is replaced although no value changed.
    EXPECT_TRUE(WriteSyncSettingsIfChanged(settings, false));
    EXPECT_EQ(TestHost::ReadFile(SettingsPath()), written);
}

// Load(false) reads the file only on the first use and afterwards copies the shared instance.
// Load(true) goes back to the file.
TEST_F(SyncSettingsTest, LoadCopiesTheInstanceAndRereadsOnRequest)
{
    TestHost::WriteFile(SettingsPath(), R"({"syncMon": false})");
    SyncSettings first;
    first.Load(false);  // the first use reads the file
    EXPECT_FALSE(first.GetSyncMon());

    TestHost::WriteFile(SettingsPath(), R"({"syncMon": true, "widoS": false})");
    SyncSettings cached;
    cached.Load(false);
    // The file says true by now; the copy still holds the false of the first read.
    EXPECT_FALSE(cached.GetSyncMon());
    EXPECT_TRUE(cached.GetWidoS());

    SyncSettings reread;
    reread.Load(true);
    EXPECT_TRUE(reread.GetSyncMon());
    EXPECT_FALSE(reread.GetWidoS());

    reread.SetLogMon(true);
    ASSERT_TRUE(reread.Save());
    // Saving passes the values on to the shared instance, so later loads see them without reading
    // the file.
    EXPECT_TRUE(GetSyncSettingsInstance(false).GetLogMon());
}

TEST_F(SyncSettingsTest, EmptyPresetListRestoresTheDefaults)
{
    SyncSettings settings;
    settings.SetFilterPresets({});
    EXPECT_EQ(settings.GetFilterPresets(), SyncSettings().GetFilterPresets());
    ASSERT_EQ(settings.GetFilterPresets().GetSize(), 4u);
    EXPECT_EQ(settings.GetFilterPresets()[2].label, "Только геометрия");
}

// The cases register folders in different orders to show that the search order 2, 1, 6 decides and
// not the order of registration: {6, 1} still chooses 1.
TEST_F(SyncSettingsTest, FolderIsTheFirstOfTwoOneSixThatResolves)
{
    struct Case {
        std::vector<API_SpecFolderID> folders;
        bool emptyTwo;  // folder 2 known to the host but with an empty location
        API_SpecFolderID chosen;
    };
    const Case cases[] = {
        {{2, 1, 6}, false, 2},
        {{1, 6}, false, 1},
        {{6}, false, 6},
        {{6, 1}, false, 1},
        {{6}, true, 6},
    };
    int caseNo = 0;
    for (const Case& c : cases) {
        // A directory of its own for each case, so a file written by an earlier case is not
        // mistaken for this one's.
        const std::string caseDir = folder + "/case" + std::to_string(++caseNo);
        std::filesystem::create_directory(caseDir);
        // Removes the folder registered by SetUp, which would otherwise win in the cases without
        // folder 2.
        Host::ClearSpecialFolders();
        if (c.emptyTwo) Host::SetSpecialFolder(API_UserDocumentsFolderID, "");
        std::map<API_SpecFolderID, std::string> dirs;
        for (API_SpecFolderID id : c.folders) {
            dirs[id] = caseDir + "/f" + std::to_string(id);
            std::filesystem::create_directory(dirs[id]);
            Host::SetSpecialFolder(id, dirs[id]);
        }
        IO::Location location;
        ASSERT_TRUE(GetSyncSettingsFolderLocation(location));
        EXPECT_EQ(location.ToDisplayText().ToUtf8(), dirs[c.chosen]);

        // The file must then exist in the chosen folder and in none of the other registered ones.
        ASSERT_TRUE(WriteSyncSettingsFile("{}"));
        for (const auto& [id, dir] : dirs)
            EXPECT_EQ(TestHost::FileExists(dir + "/" + FileName), id == c.chosen) << "folder " << id;
    }
    EXPECT_EQ(Host::GetReportText(), "");
}

TEST_F(SyncSettingsTest, NoFolderIsReportedOnReadAndOnWrite)
{
    Host::ClearSpecialFolders();
    SyncSettings settings = AllChanged();
    EXPECT_FALSE(ReadSyncSettingsFromFile(settings));
    EXPECT_EQ(SerializeSyncSettingsJson(settings), SerializeSyncSettingsJson(AllChanged()));
    EXPECT_EQ(Host::GetReportText(), Line("GetSyncSettingsFolderLocation", "Cant resolve sync settings folder"));

    Host::ClearReport();
    SyncSettings instance;
    // The first use of the instance tries to read and reports the missing folder. The report is
    // cleared after it so that only the lines from Save are compared.
    instance.Load(false);
    Host::ClearReport();
    settings.SetCwallS(true);
    EXPECT_FALSE(settings.Save());
    // Save leaves two lines, the lookup's own and then the writer's.
    EXPECT_EQ(Host::GetReportText(), Line("GetSyncSettingsFolderLocation", "Cant resolve sync settings folder") +
                                         Line("WriteSyncSettingsFile", "Cant resolve sync settings folder"));
    // The instance keeps its values when saving failed.
    EXPECT_EQ(SerializeSyncSettingsJson(GetSyncSettingsInstance(false)), SerializeSyncSettingsJson(instance));
}

TEST_F(SyncSettingsTest, UnopenableFileIsReported)
{
    // The location resolves although the directory does not exist, so the failure comes at opening
    // the file and not at finding the folder.
    const std::string missing = folder + "/no such folder";
    Host::SetSpecialFolder(API_UserDocumentsFolderID, missing);
    EXPECT_FALSE(SyncSettings().Save());
    EXPECT_EQ(Host::GetReportText(), Line("WriteSyncSettingsFile", "Cant open " + missing + "/" + FileName));

    // Nothing was written, so the next save tries again.
    Host::ClearReport();
    Host::SetSpecialFolder(API_UserDocumentsFolderID, folder);
    EXPECT_TRUE(SyncSettings().Save());
    EXPECT_EQ(TestHost::ReadFile(SettingsPath()), DefaultFile);
}

// A save the disk cannot take (here over a file-size limit, in a child process) leaves the old
// file whole and nothing beside it.
TEST_F(SyncSettingsTest, ASaveThatDoesNotFitLeavesTheOldFile)
{
    ASSERT_TRUE(SyncSettings().Save());
    // The file-size limit would hold for the rest of the process, so it is set in a child only.
    const pid_t pid = fork();
    if (pid == 0) {
        // By default this signal ends the process when a write crosses the limit. Ignored, it lets
        // the write fail with an error that Save can handle.
        std::signal(SIGXFSZ, SIG_IGN);
        // 64 bytes is less than the settings text, so the write cannot be completed.
        const rlimit limit{64, 64};
        setrlimit(RLIMIT_FSIZE, &limit);
        SyncSettings changed;
        // Without a changed value Save would skip writing and return true.
        changed.SetSyncMon(false);
        const bool saved = changed.Save();
        const std::string report = Host::GetReportText();
        const std::string expected = "Quillmark addon 2.01: !! ERROR !!WriteSyncSettingsFile: Cant write " + SettingsPath();
        // The report must begin with the expected text and have its only line break at the end,
        // that is, be a single line; what follows the path is left open. _exit leaves at once, so
        // the child does not run the parent's remaining tests or its exit handlers.
        _exit(!saved && report.rfind(expected, 0) == 0 && report.find('\n') == report.size() - 1 ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(TestHost::ReadFile(SettingsPath()), DefaultFile);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    // The settings file must be the only entry: a temporary file left by the failed save would
    // show up here.
    EXPECT_EQ(names, std::vector<std::string>{FileName});
}

// The name counts as a test project when it contains "test" in any case, so "latest" does too. An
// untitled project is not reported whatever its name.
TEST_F(SyncSettingsTest, SettingsPathIsReportedOnceForSavedTestProjects)
{
    struct Case {
        const char* projectName;
        bool untitled;
        bool reported;
    };
    const Case cases[] = {
        {"Office TEST run", false, true},
        {"latest", false, true},
        {"Office", false, false},
        {"test", true, false},
    };
    TestHost::WriteFile(SettingsPath(), DefaultFile);
    const std::string line = Line("ReadSyncSettingsFromFile", "Settings file: " + SettingsPath());
    for (const Case& c : cases) {
        // The report is given once per reset state, so each case needs a new start. The two reads
        // below must then produce one line together.
        ResetSyncSettingsState();
        Host::ClearReport();
        Host::GetProject().info.name = c.projectName;
        Host::GetProject().info.untitled = c.untitled;
        SyncSettings settings;
        EXPECT_TRUE(ReadSyncSettingsFromFile(settings));
        EXPECT_TRUE(ReadSyncSettingsFromFile(settings));
        EXPECT_EQ(Host::GetReportText(), c.reported ? line : "") << c.projectName;
    }

    // A file that does not parse is not reported.
    ResetSyncSettingsState();
    Host::ClearReport();
    Host::GetProject().info.name = "test";
    Host::GetProject().info.untitled = false;
    // Valid JSON, but an array, so the read fails and the path stays unreported even for a test
    // project.
    TestHost::WriteFile(SettingsPath(), "[]");
    SyncSettings settings;
    EXPECT_FALSE(ReadSyncSettingsFromFile(settings));
    EXPECT_EQ(Host::GetReportText(), "");
}

TEST_F(SyncSettingsTest, CarriesItsClassDescription)
{
    const SyncSettings settings = AllChanged();
    const GS::ClassInfo* info = settings.GetClassInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->name, "SyncSettings");
    EXPECT_EQ(info->guid, "B45089A9-B372-460B-B145-80E6EBF107C3");
    EXPECT_EQ(info->version, 1u);

    // Clone returns a new object that the caller owns. The changed values make a copy that fell
    // back to defaults visible.
    std::unique_ptr<SyncSettings> clone(settings.Clone());
    EXPECT_EQ(SerializeSyncSettingsJson(*clone), SerializeSyncSettingsJson(settings));
}

}  // namespace
