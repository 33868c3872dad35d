// The finishing palette's profile methods against a file sandbox: listing, opening and creating
// profiles, changing their types, the conflict checks against edits made elsewhere, and writing
// the stored types into the zones.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "API/ErrorCodes.hpp"
#include "AddOnModule.hpp"
#include "Definitions.hpp"
#include "HostCalls.hpp"
#include "HostFiles.hpp"
#include "HostPalettes.hpp"
#include "HostUndo.hpp"
#include "HostTest.hpp"
#include "PropertyCache.hpp"
#include "SyncSettings.hpp"
#include "TestHost.hpp"
#include "dialogs/RoomBookDG.hpp"
#include "palette/FinishProfileFile.hpp"
#include "palette/FinishProfileMethods.hpp"

namespace {

// The zones' own values under the type name "Kitchen" with a tiled ceiling instead of paint.
const char* const Kitchen =
    R"({"id":"k","name":"Kitchen","ceiling":{"type":"Gypsum","plinth":"Cornice","heightMm":2700,)"
    R"("byZoneHeight":false},"aboveCeiling":{"type":null},"floor":{"type":"Tile floor","plinth":"Skirting"},)"
    R"("walls":{"finish":"Plaster"},"columns":{"sameAsWalls":false,"finish":"Tile"},)"
    R"("wallBottom":{"finish":"Tile","heightMm":900}})";

// Wraps type objects, already joined by commas, into a version 1 profile on a single line. A save
// writes indented text instead, so a file that still equals this text byte for byte has not been
// rewritten.
std::string Profile(const std::string& types)
{
    return R"({"format":"QuillmarkFinishProfiles","version":1,"types":[)" + types + "]}";
}

// The exact text of a failure reply with just a stage and a code. A reply with a further member,
// such as the recoveryFile of a failed cleanup, cannot equal it and has to be compared by its
// beginning.
std::string Failed(const char* stage, GSErrCode code)
{
    return std::string("{\"success\":false,\"stage\":\"") + stage + "\",\"errorCode\":" + std::to_string(code) + "}";
}

// Runs the profile methods against a temporary directory that plays the host's disk. The same file
// has two names here: C:\Profiles\x.json in requests and replies, root_/C/Profiles/x.json for the
// helpers that look at it from outside. Call goes straight to the method dispatcher, Page takes
// the route of the palette's page, and Put plays another program editing the file.
class FinishProfileMethodsTest : public TestHost::HostTest {
protected:
    // The shared state is cleared before anything is started, and the file root is set before the
    // palette is shown. Tests therefore begin with a visible palette, loaded zones, an empty
    // Profiles folder and no open profile.
    void SetUp() override
    {
        HostTest::SetUp();
        ResetSyncSettingsState();
        // The cache is one object for the whole process; assigning a new one drops what an earlier
        // test left in it.
        PropertyCache::Instance() = PropertyCache();
        root_ = TestHost::MakeTempDir();
        // The directory named C stands for the drive, so C:\Profiles resolves to this folder.
        std::filesystem::create_directories(root_ + "/C/Profiles");
        ASSERT_TRUE(Host::SetFileRoot(root_));
        Load("zone_finish_update.json");
        std::string error;
        ASSERT_TRUE(TestHost::StartLinkedAddOn(nullptr, &error)) << error;
        UpdatePropertyCache();
        ShowRoomBookPalette();
    }
    // The palette goes first, while the host it was shown in is still set up; the host and the two
    // shared states follow, so nothing leaks into the next test.
    void TearDown() override
    {
        RoomBookDG::DestroyInstance();
        Host::Reset();
        ResetSyncSettingsState();
        PropertyCache::Instance() = PropertyCache();
    }

    static RoomBookDG& Palette() { return RoomBookDG::GetInstance(); }

    // Hands the argument over as plain text, without the JSON decoding that a page call goes
    // through, so an id is passed here without quotes.
    static std::string Call(const std::string& method, const std::string& argument = "")
    {
        return CallFinishProfileMethod(Palette(), method, GS::UniString(argument)).ToUtf8();
    }
    // Through the page's "ACAPI" object; the argument is JSON, empty for none.
    static std::string Page(const std::string& method, const std::string& argumentJson = "")
    {
        // The bridge call itself has to succeed even when the method reports a failure. A reply
        // that is a JSON string literal is decoded once, which makes it comparable with Failed and
        // with the result of Call; other replies come back as they are.
        std::string reply;
        std::string error;
        EXPECT_TRUE(Host::CallBridgeFunction(FinishPaletteGuid(), method, argumentJson, &reply, &error)) << error;
        rapidjson::Document text;
        text.Parse(reply.c_str());
        return text.IsString() ? text.GetString() : reply;
    }

    // The folder is spelled with a small drive letter, forward slashes and a trailing slash, while
    // replies are expected to say C:\Profiles, so opening also covers the normalising of the path.
    // The name is inserted without escaping and must not hold quotes or backslashes.
    static std::string Open(const std::string& name, bool create = false)
    {
        return Call("OpenFinishProfile", R"({"folder":"c:/Profiles/","name":")" + name +
                                              "\",\"create\":" + (create ? "true" : "false") + "}");
    }

    std::string OnDisk(const std::string& name) const { return root_ + "/C/Profiles/" + name; }
    void Put(const std::string& name, const std::string& text) const { TestHost::WriteFile(OnDisk(name), text); }
    // Gives "-" for a file that does not exist, which keeps it apart from an empty one.
    std::string Content(const std::string& name) const
    {
        return TestHost::FileExists(OnDisk(name)) ? TestHost::ReadFile(OnDisk(name)) : "-";
    }
    // Directory iteration has no fixed order, hence the sorting. It is by byte value:
    // Finishes.json comes before bad.json.
    std::vector<std::string> Entries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(root_ + "/C/Profiles"))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Uses EXPECT because the ASSERT macros cannot be used in a function that returns a value.
    // After a parse error the test goes on with the returned document, so the message with the
    // text is the thing to look at.
    static rapidjson::Document Parsed(const std::string& text)
    {
        rapidjson::Document document;
        document.Parse(text.c_str());
        EXPECT_FALSE(document.HasParseError()) << text;
        return document;
    }
    // Shortens a reply to "ok" or to stage and code, such as "schema -2130313112". A reply that is
    // neither is returned whole, so that a failed comparison shows it.
    static std::string Stage(const std::string& reply)
    {
        const rapidjson::Document document = Parsed(reply);
        if (document.IsObject() && document.HasMember("success") && document["success"].IsTrue()) return "ok";
        if (!document.IsObject() || !document.HasMember("stage")) return reply;
        return std::string(document["stage"].GetString()) + " " + std::to_string(document["errorCode"].GetInt());
    }

    std::string root_;
};

// The files hold just "x", which is no profile at all: listing goes by name and kind of entry and
// does not check contents. The extension matches in either case, while a folder and a symbolic
// link with the right extension are left out.
TEST_F(FinishProfileMethodsTest, ListsPlainProfileFilesOnly)
{
    Put("a.json", "x");
    Put("B.JSON", "x");
    Put("c.txt", "x");
    Put("d.json.bak", "x");
    std::filesystem::create_directories(OnDisk("folder.json"));
    std::filesystem::create_symlink(OnDisk("a.json"), OnDisk("link.json"));
    EXPECT_EQ(Call("GetFinishProfiles", "C:\\Profiles"), R"({"success":true,"profiles":["a.json","B.JSON"]})");
    // The folder that was not listed as a profile is itself a valid place to list; having no files
    // is a success with an empty array.
    EXPECT_EQ(Call("GetFinishProfiles", "C:\\Profiles\\folder.json"), R"({"success":true,"profiles":[]})");

    struct Case {
        const char* folder;
        std::string stage;
    };
    // None of these names a drive: one is relative, one starts at a slash, one is empty. They fail
    // on the path itself, a stage earlier than a well-formed path to a folder that is not there.
    const std::vector<Case> cases = {
        {"Profiles", Failed("folderPath", APIERR_BADPARS)},
        {"/C/Profiles", Failed("folderPath", APIERR_BADPARS)},
        {"", Failed("folderPath", APIERR_BADPARS)},
    };
    for (const Case& c : cases) EXPECT_EQ(Call("GetFinishProfiles", c.folder), c.stage) << c.folder;
    // rfind with position 0 tests for a beginning. The space after "folder" keeps the stage apart
    // from "folderPath", and the host's code is left open.
    EXPECT_EQ(Stage(Call("GetFinishProfiles", "C:\\Missing")).rfind("folder ", 0), 0u);
}

// A listing is complete or it is a failure: neither an error halfway nor too many files yields a
// partial list.
TEST_F(FinishProfileMethodsTest, ListingStopsAtTheFirstErrorAndAtAThousandFiles)
{
    Put("a.json", "x");
    Host::FailFileOperation("Folder::Enumerate", APIERR_GENERAL);
    EXPECT_EQ(Call("GetFinishProfiles", "C:\\Profiles"), Failed("enumerate", APIERR_GENERAL));
    // Replaces the previous injected failure. Neither needs switching off, since the listing of a
    // thousand files below succeeds without a reset.
    Host::FailFileOperation("Folder::GetType", APIERR_MEMFULL);
    EXPECT_EQ(Call("GetFinishProfiles", "C:\\Profiles"), Failed("enumerate", APIERR_MEMFULL));

    // Files p1 to p999 together with a.json make exactly 1000, the largest number still listed.
    // One more, p1000.json, turns the whole reply into an error instead of cutting the list.
    for (int i = 1; i < 1000; ++i) Put("p" + std::to_string(i) + ".json", "x");
    const rapidjson::Document thousand = Parsed(Call("GetFinishProfiles", "C:\\Profiles"));
    EXPECT_EQ(thousand["profiles"].Size(), 1000u);
    Put("p1000.json", "x");
    EXPECT_EQ(Call("GetFinishProfiles", "C:\\Profiles"), Failed("enumerate", -2130313112));
}

// With no profile open the state is still a success: storageReady is false, and a default folder
// is offered that the page can start from.
TEST_F(FinishProfileMethodsTest, WithoutAProfileOnlyTheStateAnswers)
{
    EXPECT_EQ(Call("GetFinishState"), R"({"success":true,"storageReady":false,"folder":"","name":"","types":[],)"
                                      R"("defaultFolder":"C:\\Users\\User\\Documents"})");
    // The same Kitchen text goes to all six methods, although it is no id for DeleteFinishType and
    // no list for SaveFinishProfile. The missing profile is reported ahead of such argument
    // errors.
    for (const char* method : {"SaveFinishType", "SaveFinishProfile", "AddFinishType", "DeleteFinishType",
                               "UpdateFinishZones", "UpdateAllFinishZones"})
        EXPECT_EQ(Call(method, Kitchen), Failed("noProfile", APIERR_BADPARS)) << method;
    // The default folder is part of this reply, so failing to get it fails the call instead of
    // giving an empty folder.
    Host::FailFileOperation("FileSystem::GetSpecialLocation", APIERR_GENERAL);
    EXPECT_EQ(Call("GetFinishState"), Failed("documentsFolder", APIERR_GENERAL));
    EXPECT_EQ(Call("NoSuchMethod"), Failed("method", APIERR_BADPARS));
    // Method names are matched with their case.
    EXPECT_EQ(Call("getFinishState"), Failed("method", APIERR_BADPARS));
}

// A refused open must leave the palette on the profile it had, and must leave nothing behind on
// disk. One good profile is created first, then the bad requests are run against it.
TEST_F(FinishProfileMethodsTest, OpeningRefusesBadRequestsAndKeepsTheOpenProfile)
{
    EXPECT_EQ(Open("Finishes.json", true),
              R"({"success":true,"storageReady":true,"folder":"C:\\Profiles","name":"Finishes.json","types":[]})");
    // Creating writes the file at once, and the palette remembers the same text. That remembered
    // text is what later calls compare the file with.
    EXPECT_EQ(Content("Finishes.json"), NewFinishProfileText);
    EXPECT_EQ(Palette().profileFileText, NewFinishProfileText);
    Put("bad.json", R"({"format":"QuillmarkFinishProfiles","version":2,"types":[]})");
    Put("empty.json", "");
    std::filesystem::create_directories(OnDisk("dir.json"));

    // The stage is compared as a beginning, so an entry without a code, such as "fileType",
    // accepts whatever code the host gives.
    struct Case {
        std::string argument;
        std::string stage;
    };
    // Creating over an existing file is refused, not taken as opening it. The argument has to be
    // an object with exactly folder, name and create in the right types: a fourth member, the
    // string "true" and an array are all refused before the path is looked at. A name must end in
    // .json and may not contain a path of its own.
    const std::vector<Case> cases = {
        {R"({"folder":"C:\\Profiles","name":"Finishes.json","create":true})", "exists -2130640378"},
        {R"({"folder":"C:\\Profiles","name":"none.json","create":false})", "fileType"},
        {R"({"folder":"C:\\Profiles","name":"dir.json","create":false})", "fileType -2130313112"},
        {R"({"folder":"C:\\Profiles","name":"bad.json","create":false})", "schema -2130313112"},
        {R"({"folder":"C:\\Profiles","name":"empty.json","create":false})", "read -2130313112"},
        {R"({"folder":"C:\\Profiles","name":"x.json","create":false,"more":1})", "argument -2130313112"},
        {R"({"folder":"C:\\Profiles","name":"x.json","create":"true"})", "argument -2130313112"},
        {R"({"folder":"C:\\Profiles","name":null,"create":true})", "argument -2130313112"},
        {R"(["C:\\Profiles","x.json",true])", "argument -2130313112"},
        {R"({"folder":"Profiles","name":"x.json","create":true})", "profilePath -2130313112"},
        {R"({"folder":"C:\\Profiles","name":"x.txt","create":true})", "profilePath -2130313112"},
        {R"({"folder":"C:\\Profiles","name":"a\\x.json","create":true})", "profilePath -2130313112"},
        {R"({"folder":"C:\\Missing","name":"x.json","create":true})", "folder"},
    };
    for (const Case& c : cases) {
        const std::string stage = Stage(Call("OpenFinishProfile", c.argument));
        EXPECT_EQ(stage.substr(0, c.stage.size()), c.stage) << c.argument;
        // Checked after each request, because a name taken over too early would make later saves
        // go to the wrong file.
        EXPECT_EQ(Palette().profileName, "Finishes.json") << c.argument;
    }
    // Reopening the profile that is already open goes through the path steps again and can fail
    // there; the folder then keeps its earlier value.
    Host::FailFileOperation("Location::ToPath", APIERR_GENERAL);
    EXPECT_EQ(Open("Finishes.json"), Failed("folderPath", APIERR_GENERAL));
    EXPECT_EQ(Palette().profileFolder, "C:\\Profiles");
    // No x.json or a\x.json has appeared: the refused create requests did not make a file.
    EXPECT_EQ(Entries(), (std::vector<std::string>{"Finishes.json", "bad.json", "dir.json", "empty.json"}));
}

// Follows the file through add, save, delete and replace. All of them rewrite the whole file, so
// the palette's remembered text has to move along with it, or the next call would end in a
// conflict.
TEST_F(FinishProfileMethodsTest, TypesAddedSavedAndDeletedReachTheFile)
{
    ASSERT_EQ(Stage(Open("Finishes.json", true)), "ok");
    const rapidjson::Document added = Parsed(Call("AddFinishType"));
    ASSERT_TRUE(added["success"].IsTrue());
    const std::string id = added["type"]["id"].GetString();
    EXPECT_EQ(Call("AddFinishType").find(id), std::string::npos);  // every new type its own id

    rapidjson::Document file = Parsed(Content("Finishes.json"));
    ASSERT_EQ(file["types"].Size(), 2u);
    // A comparison of values that ignores the order of members: the reply describes the type just
    // as it was stored.
    EXPECT_TRUE(file["types"][0] == added["type"]);
    // The file is indented by four spaces per level, with the types beginning on the third level.
    EXPECT_NE(Content("Finishes.json").find("\n    \"types\": [\n        {"), std::string::npos);
    // Without this the palette would take its own save for an edit made elsewhere.
    EXPECT_EQ(Palette().profileFileText, Content("Finishes.json"));

    std::string kitchen = Kitchen;
    // The quotes belong to the searched text, so only the id value "k" is hit and not a letter
    // inside a word. The three characters are replaced by the real id in quotes.
    kitchen.replace(kitchen.find("\"k\""), 3, "\"" + id + "\"");
    // Cuts off the closing brace and adds one more member. The page may send zoneCount along; it
    // is accepted but not stored, as checked below. A progressId is refused here and belongs to
    // the zone updates.
    const std::string counted = kitchen.substr(0, kitchen.size() - 1) + ",\"zoneCount\":4}";
    EXPECT_EQ(Call("SaveFinishType", counted), R"({"success":true})");
    const std::string withProgress = kitchen.substr(0, kitchen.size() - 1) + ",\"progressId\":\"p\"}";
    EXPECT_EQ(Call("SaveFinishType", withProgress), Failed("type", APIERR_BADPARS));
    // Its id is still "k", which the file does not have. Saving replaces an existing type and does
    // not add one.
    EXPECT_EQ(Call("SaveFinishType", Kitchen), Failed("missingType", APIERR_BADPARS));
    file = Parsed(Content("Finishes.json"));
    EXPECT_STREQ(file["types"][0]["name"].GetString(), "Kitchen");
    EXPECT_FALSE(file["types"][0].HasMember("zoneCount"));

    // A second type may not take the name the first has.
    std::string twin = Kitchen;
    twin.replace(twin.find("\"k\""), 3, "\"" + std::string(file["types"][1]["id"].GetString()) + "\"");
    // The stage is "schema" and not "type": the type is fine by itself, and only the profile it
    // would produce breaks the rule.
    EXPECT_EQ(Call("SaveFinishType", twin), Failed("schema", APIERR_BADPARS));

    // The argument is the bare id. A JSON object is taken as an id like any other text and simply
    // not found.
    EXPECT_EQ(Call("DeleteFinishType", "{\"id\":\"" + id + "\"}"), Failed("missingType", APIERR_BADPARS));
    const std::string before = Content("Finishes.json");
    EXPECT_EQ(Call("DeleteFinishType", id), R"({"success":true})");
    file = Parsed(Content("Finishes.json"));
    ASSERT_EQ(file["types"].Size(), 1u);
    EXPECT_STRNE(file["types"][0]["id"].GetString(), id.c_str());
    EXPECT_NE(Content("Finishes.json"), before);

    // Replaces the whole list, here with an empty one, and answers with the full state as opening
    // does.
    EXPECT_EQ(Call("SaveFinishProfile", R"({"types":[]})"),
              R"({"success":true,"storageReady":true,"folder":"C:\\Profiles","name":"Finishes.json","types":[]})");
    EXPECT_EQ(Parsed(Content("Finishes.json"))["types"].Size(), 0u);
    // The object must hold types, as an array, and nothing else.
    EXPECT_EQ(Call("SaveFinishProfile", R"({"types":[],"more":1})"), Failed("argument", APIERR_BADPARS));
    EXPECT_EQ(Call("SaveFinishProfile", R"({"types":{}})"), Failed("argument", APIERR_BADPARS));
    // The same type twice repeats both id and name, so the list is refused as a profile.
    EXPECT_EQ(Call("SaveFinishProfile", "{\"types\":[" + std::string(Kitchen) + "," + Kitchen + "]}"),
              Failed("schema", APIERR_BADPARS));
    EXPECT_EQ(Entries(), std::vector<std::string>{"Finishes.json"});  // no temporary file left
}

// The palette keeps the text it last read or wrote and compares it with the file on later calls.
// While they differ, reading the state, changing types and updating zones are all refused, and
// opening the profile again is the way out.
TEST_F(FinishProfileMethodsTest, AnEditElsewhereIsAConflictUntilReopened)
{
    Put("Finishes.json", "\xEF\xBB\xBF" + Profile(Kitchen));
    // The byte-order mark at the start of the file is accepted and does not show up in the reply.
    // The types come back indented although the file has them on one line.
    const std::string state = Open("Finishes.json");
    EXPECT_EQ(state.rfind(R"({"success":true,"storageReady":true,"folder":"C:\\Profiles","name":"Finishes.json",)"
                          "\"types\":[\n    {\n        \"id\": \"k\",",
                          0),
              0u)
        << state;
    // As long as the file is untouched, asking for the state gives exactly the reply that opening
    // gave.
    EXPECT_EQ(Call("GetFinishState"), state);

    // One line break at the end, with the same types, is enough for a conflict: the text is
    // compared and not its meaning.
    Put("Finishes.json", "\xEF\xBB\xBF" + Profile(Kitchen) + "\n");
    for (const char* method : {"GetFinishState", "AddFinishType", "UpdateAllFinishZones"})
        EXPECT_EQ(Call(method), Failed("conflict", APIERR_GENERAL)) << method;
    // Called apart from the loop because it needs an id; "k" exists, so the conflict is the only
    // reason for refusal.
    EXPECT_EQ(Call("DeleteFinishType", "k"), Failed("conflict", APIERR_GENERAL));
    std::filesystem::remove(OnDisk("Finishes.json"));
    // A deleted file is reported as such and not as a conflict.
    EXPECT_EQ(Stage(Call("GetFinishState")).rfind("fileType", 0), 0u);
    Put("Finishes.json", "\xEF\xBB\xBF" + Profile(Kitchen));
    ASSERT_EQ(Stage(Open("Finishes.json")), "ok");
    // Saved back pretty and without the byte-order mark.
    EXPECT_EQ(Stage(Call("SaveFinishType", Kitchen)), "ok");
    EXPECT_EQ(Content("Finishes.json").rfind("{\n    \"format\": \"QuillmarkFinishProfiles\",", 0), 0u);
    // The save changed every line of the file, yet there is no conflict, because the palette now
    // compares with the text it wrote.
    EXPECT_EQ(Stage(Call("GetFinishState")), "ok");
}

// What the palette remembers changes only after a save that succeeded completely. Where a save
// breaks off decides what the next call sees: before the file is replaced all is as it was, after
// it there is a conflict.
TEST_F(FinishProfileMethodsTest, FailedSavesKeepWhatThePaletteLastSaw)
{
    ASSERT_EQ(Stage(Open("Finishes.json", true)), "ok");
    // Before the file is replaced: nothing changes on disk and the next call is served.
    Host::FailFileOperation("File::WriteBin", APIERR_GENERAL);
    EXPECT_EQ(Call("AddFinishType"), Failed("write", APIERR_GENERAL));
    // The failed write did not reach the profile itself, so the remembered text still matches and
    // the state is served.
    EXPECT_EQ(Content("Finishes.json"), NewFinishProfileText);
    EXPECT_EQ(Stage(Call("GetFinishState")), "ok");

    // After it: the file holds the new text, the palette the old one.
    Host::FailFileOperation("Folder::Delete", APIERR_GENERAL);
    // The delete that fails belongs to the cleaning up after the replacement. The reply names a
    // recovery file, whose path is not fixed, so only its beginning is compared.
    const std::string reply = Call("AddFinishType");
    EXPECT_EQ(reply.rfind(R"({"success":false,"stage":"cleanup","errorCode":-2130313215,"recoveryFile":)", 0), 0u);
    // The type is in the file although the call reported a failure. Repeating the call blindly
    // would be wrong, and the conflict on the next line prevents it until the profile is reopened.
    EXPECT_EQ(Parsed(Content("Finishes.json"))["types"].Size(), 1u);
    EXPECT_EQ(Call("GetFinishState"), Failed("conflict", APIERR_GENERAL));
    EXPECT_EQ(Stage(Open("Finishes.json")), "ok");
    EXPECT_EQ(Parsed(Call("GetFinishState"))["types"].Size(), 1u);

    Host::ThrowInHostCall("GS::Guid::Generate", 1);
    // Goes through the page because an exception has to end there as an ordinary failure reply.
    EXPECT_EQ(Page("AddFinishType"), Failed("exception", APIERR_GENERAL));
    // A busy flag left set by the exception would make later page calls answer "unavailable".
    EXPECT_FALSE(Palette().busy);
    Host::FailHostCall("GS::Guid::Generate", APIERR_MEMFULL);
    EXPECT_EQ(Call("AddFinishType"), Failed("id", APIERR_MEMFULL));
    // Neither of the two failures while making an id has added a type.
    EXPECT_EQ(Parsed(Content("Finishes.json"))["types"].Size(), 1u);
}

// The limit belongs to the profile as a whole: 1000 types open normally, and the 1001st fails the
// schema check before anything is written.
TEST_F(FinishProfileMethodsTest, AThousandTypesTakeNoMore)
{
    std::string types;
    for (int i = 0; i < 1000; ++i) {
        std::string type = MakeNewFinishTypeText(GS::UniString(std::to_string(i))).ToUtf8();
        types += (i > 0 ? "," : "") + type;
    }
    Put("Full.json", Profile(types));
    ASSERT_EQ(Stage(Open("Full.json")), "ok");
    EXPECT_EQ(Call("AddFinishType"), Failed("schema", APIERR_BADPARS));
    // Still the single-line text made above, so the refused addition did not even reformat the
    // file.
    EXPECT_EQ(Content("Full.json"), Profile(types));
}

// The page sends the type it shows, and it must equal the stored one before zones are touched.
// This way zones do not receive edits that were never saved.
TEST_F(FinishProfileMethodsTest, ZonesGetOnlyTheStoredTypes)
{
    // A newly made type may be stored in a profile but is not complete enough to be written into
    // zones.
    const std::string unnamed = MakeNewFinishTypeText("e").ToUtf8();
    Put("Finishes.json", Profile(Kitchen));
    ASSERT_EQ(Stage(Open("Finishes.json")), "ok");

    std::string edited = Kitchen;
    edited.replace(edited.find("Gypsum"), 6, "Stone!");
    // The id is known but the ceiling differs from the file. With an unknown id, as in the next
    // case, the answer is "missingType" instead.
    EXPECT_EQ(Call("UpdateFinishZones", edited), Failed("typeConflict", APIERR_GENERAL));
    std::string other = Kitchen;
    other.replace(other.find("\"k\""), 3, "\"z\"");
    EXPECT_EQ(Call("UpdateFinishZones", other), Failed("missingType", APIERR_BADPARS));
    EXPECT_EQ(Call("UpdateFinishZones", unnamed), Failed("type", APIERR_BADPARS));
    // Kitchen without its closing brace, so that members can be appended. A progress id may be
    // left out, but when present it has to hold 1 to 128 bytes; empty and 129 are refused.
    const std::string base = std::string(Kitchen).substr(0, std::string(Kitchen).size() - 1);
    EXPECT_EQ(Call("UpdateFinishZones", base + ",\"progressId\":\"\"}"), Failed("progressId", APIERR_BADPARS));
    EXPECT_EQ(Call("UpdateFinishZones", base + ",\"progressId\":\"" + std::string(129, 'p') + "\"}"),
              Failed("progressId", APIERR_BADPARS));
    EXPECT_EQ(Call("UpdateFinishZones", "[]"), Failed("argument", APIERR_BADPARS));
    // None of the refused calls got as far as running a host command.
    EXPECT_TRUE(Host::GetCommandLog().empty());

    const std::string reply = Page("UpdateFinishZones", "\"" + [&] {
        std::string escaped;
        // Turns the object into a JSON string literal as the page would send it. Escaping the
        // quotes is enough, since the text has no backslashes or control characters.
        for (char c : base + ",\"zoneCount\":3,\"progressId\":\"P-1\"}") escaped += c == '"' ? "\\\"" : std::string(1, c);
        return escaped;
    }() + "\"");
    const rapidjson::Document report = Parsed(reply);
    ASSERT_TRUE(report["success"].IsTrue()) << reply;
    EXPECT_EQ(report["results"].Size(), 1u);
    // Two zones were updated although the argument said zoneCount 3; the reported number is not
    // taken from the argument.
    EXPECT_EQ(report["results"][0]["updated"].GetUint(), 2u);
    Host::PaletteWindowState state;
    ASSERT_TRUE(Host::GetPaletteState(FinishPaletteGuid(), &state));
    // Progress reaches the page as scripts run in its browser. The last one reports the "finalize"
    // stage and carries the id from the request, which lets the page match it to its call.
    const std::vector<std::string>& scripts = state.browsers.at(0).scripts;
    ASSERT_FALSE(scripts.empty());
    EXPECT_NE(scripts.back().find(R"("stage":"finalize")"), std::string::npos);
    EXPECT_NE(scripts.back().find(R"("progressId":"P-1"})"), std::string::npos);

    // All stored types, with or without a progress id; any other member refuses the call.
    EXPECT_EQ(Page("UpdateAllFinishZones", R"("{\"progressId\":\"P\",\"more\":1}")"), Failed("progressId", APIERR_BADPARS));
    EXPECT_EQ(Page("UpdateAllFinishZones", R"("{\"more\":1}")"), Failed("progressId", APIERR_BADPARS));
    EXPECT_TRUE(Parsed(Page("UpdateAllFinishZones", "12"))["success"].IsTrue());  // no string: no argument
    ASSERT_TRUE(Host::GetPaletteState(FinishPaletteGuid(), &state));
    // Without an id progress is still reported, with an empty one.
    EXPECT_NE(state.browsers.at(0).scripts.back().find(R"("progressId":""})"), std::string::npos);

    Put("Finishes.json", Profile(std::string(Kitchen) + "," + unnamed));
    ASSERT_EQ(Stage(Open("Finishes.json")), "ok");
    // One incomplete type in the profile makes the call for all types fail.
    EXPECT_EQ(Stage(Call("UpdateAllFinishZones")), "type -2130313112");
}

// Covers what lies between the page and the methods: the registered names, the check of the
// argument's kind, its size, and the refusal while the palette is busy or disabled.
TEST_F(FinishProfileMethodsTest, ThePageReachesTheMethodsThroughTheGuard)
{
    Host::PaletteWindowState state;
    ASSERT_TRUE(Host::GetPaletteState(FinishPaletteGuid(), &state));
    const std::vector<std::string> names = {
        "GetFinishProperties", "GetFinishZoneInventory", "CheckFinishFavorites", "CreateMissingFinishFavorites",
        "ApplyFinishDescriptions", "GetFinishOptions", "GetFinishProfiles", "OpenFinishProfile", "GetFinishState",
        "SaveFinishType", "SaveFinishProfile", "AddFinishType", "DeleteFinishType", "UpdateFinishZones",
        "UpdateAllFinishZones"};
    // Compares the order as well, so a new function has to be added here at its place.
    EXPECT_EQ(state.browsers.at(0).objects.at(0).functions, names);

    // No argument and a number are both refused. No profile is open, yet the answer is not
    // "noProfile": the kind of argument is checked before the method runs.
    for (const char* method : {"GetFinishProfiles", "OpenFinishProfile", "SaveFinishType", "SaveFinishProfile",
                               "DeleteFinishType", "UpdateFinishZones"}) {
        EXPECT_EQ(Page(method), Failed("argument", APIERR_BADPARS)) << method;
        EXPECT_EQ(Page(method, "7"), Failed("argument", APIERR_BADPARS)) << method;
    }
    // Methods without an argument ignore one.
    EXPECT_EQ(Stage(Page("GetFinishState", "{\"x\":1}")), "ok");
    // The surplus argument does not matter and the call reaches the method, which finds no
    // profile.
    EXPECT_EQ(Page("AddFinishType", "\"x\""), Failed("noProfile", APIERR_BADPARS));

    // The escape decodes to a zero character inside the text, which is refused instead of cutting
    // the text short.
    std::string nul = "\"{\\u0000}\"";
    EXPECT_EQ(Page("GetFinishProfiles", nul), Failed("argument", APIERR_BADPARS));
    // The limit is inclusive. Exactly MaxFinishProfileBytes passes and fails only for want of a
    // profile; one byte more fails on size before that. Both use Call, so the check is not left to
    // the page's side.
    const std::string largest(MaxFinishProfileBytes, 'a');
    EXPECT_EQ(Call("DeleteFinishType", largest), Failed("noProfile", APIERR_BADPARS));
    EXPECT_EQ(Call("DeleteFinishType", largest + "a"), Failed("size", APIERR_BADPARS));

    // Set by hand to stand for a call still running; a second one must be turned away and not
    // started inside it.
    Palette().busy = true;
    EXPECT_EQ(Page("GetFinishState"), Failed("unavailable", APIERR_GENERAL));
    Palette().busy = false;
    GSErrCode result = -1;
    ASSERT_TRUE(Host::SendPaletteMessage(FinishPaletteGuid(), APIPalMsg_DisableItems_Begin, &result, nullptr));
    // The number would be a bad argument, but being disabled is checked first.
    EXPECT_EQ(Page("OpenFinishProfile", "12"), Failed("unavailable", APIERR_GENERAL));
    ASSERT_TRUE(Host::SendPaletteMessage(FinishPaletteGuid(), APIPalMsg_DisableItems_End, &result, nullptr));
    // A refused call does not leave the palette marked busy.
    EXPECT_FALSE(Palette().busy);
}

// TakeProgressId separates the optional id from the rest of the argument, so that the members left
// over can be checked strictly afterwards.
TEST(FinishProgressIdTest, TakenOnlyWhenAShortString)
{
    struct Case {
        const char* json;
        bool taken;
        const char* id;
        // Members remaining after the call. A valid id is removed from the object, a refused one
        // stays in it.
        unsigned membersLeft;
    };
    // A missing id is fine and gives an empty string; an id that is present but empty, null or a
    // number is refused. An array is refused as a whole.
    const std::vector<Case> cases = {
        {R"({})", true, "", 0},
        {R"({"a":1})", true, "", 1},
        {R"({"progressId":"p-1","a":1})", true, "p-1", 1},
        {R"({"progressId":"Шаг"})", true, "Шаг", 0},
        {R"({"progressId":""})", false, "", 1},
        {R"({"progressId":null})", false, "", 1},
        {R"({"progressId":5})", false, "", 1},
        {R"([])", false, "", 0},
    };
    for (const Case& c : cases) {
        rapidjson::Document argument;
        argument.Parse(c.json);
        // A leftover value shows that the output is emptied both when there is no id and when it
        // is refused.
        GS::UniString id = "old";
        EXPECT_EQ(TakeProgressId(id, argument), c.taken) << c.json;
        EXPECT_EQ(id.ToUtf8(), c.id) << c.json;
        // RapidJSON allows MemberCount on objects only, so the array case must skip it.
        if (argument.IsObject()) {
            EXPECT_EQ(argument.MemberCount(), c.membersLeft) << c.json;
        }
    }
    rapidjson::Document longest;
    longest.Parse(("{\"progressId\":\"" + std::string(128, 'x') + "\"}").c_str());
    GS::UniString id;
    EXPECT_TRUE(TakeProgressId(id, longest));
    // Bytes count, not characters.
    longest.Parse(("{\"progressId\":\"" + std::string(127, 'x') + "Ш\"}").c_str());
    // 127 letters and one Cyrillic letter of two bytes in UTF-8 are 128 characters but 129 bytes,
    // one over the limit.
    EXPECT_FALSE(TakeProgressId(id, longest));
}

}  // namespace
