// The finish profile document and the finish type object, file names and folders, and the
// texts a profile file is written as.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/pointer.h>

#include "API/ErrorCodes.hpp"
#include "HostFiles.hpp"
#include "HostTest.hpp"
#include "IO/File.hpp"
#include "palette/FinishProfileFile.hpp"

namespace {

// Parses by length rather than up to a NUL. The parse check is EXPECT, since ASSERT needs a
// function returning void; a broken literal therefore fails the test with its text shown, but the
// caller still goes on with the document it gets back.
rapidjson::Document Parsed(const std::string& text)
{
    rapidjson::Document document;
    document.Parse(text.data(), text.size());
    EXPECT_FALSE(document.HasParseError()) << text;
    return document;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Builds text from whole multi-byte characters, which the count-and-char constructor of
// std::string can't do: 85 copies of a three-byte character give 255 bytes.
std::string Repeated(const std::string& part, size_t count)
{
    std::string text;
    for (size_t i = 0; i < count; ++i) text += part;
    return text;
}

// Valid and usable: every member set, the ceiling at a fixed height.
const char* const KitchenType = R"({"id":"k1","name":"Kitchen",
    "ceiling":{"type":"Ceiling A","plinth":"Cornice","heightMm":2700,"byZoneHeight":false},
    "aboveCeiling":{"type":"Plaster"},"floor":{"type":"Tiles","plinth":"Skirting"},
    "walls":{"finish":"Paint"},"columns":{"sameAsWalls":false,"finish":"Stone"},
    "wallBottom":{"finish":"Panel","heightMm":900}})";

// Makes a type that differs from KitchenType in id and name alone. Setting the values in a parsed
// document leaves the escaping to the writer. The result is pretty-printed, which does no harm
// inside ProfileText because whitespace between JSON tokens is ignored.
std::string TypeText(const std::string& id, const std::string& name)
{
    rapidjson::Document type = Parsed(KitchenType);
    // The overload taking an allocator copies the bytes into the document. Without the allocator,
    // the value would merely point at the caller's string.
    type["id"].SetString(id.data(), static_cast<rapidjson::SizeType>(id.size()), type.GetAllocator());
    type["name"].SetString(name.data(), static_cast<rapidjson::SizeType>(name.size()), type.GetAllocator());
    return WriteProfileJson(type);
}

// Joins the type texts with commas inside a correct format and version, checking none of them, so
// a test can slip in a bad type such as "{}". An empty list gives the same text as an empty
// profile.
std::string ProfileText(const std::vector<std::string>& types)
{
    std::string text = R"({"format":"QuillmarkFinishProfiles","version":1,"types":[)";
    for (size_t i = 0; i < types.size(); ++i) text += (i == 0 ? "" : ",") + types[i];
    return text + "]}";
}

// The size is pinned apart from the text, and the text must also pass the validator, so the
// constant and the document rules can't drift apart unnoticed.
TEST(FinishProfileFileTest, NewFileIsTheFiftyNineByteEmptyProfile)
{
    const std::string text = NewFinishProfileText;
    EXPECT_EQ(text.size(), 59u);
    EXPECT_EQ(text, R"({"format":"QuillmarkFinishProfiles","version":1,"types":[]})");
    EXPECT_TRUE(IsValidFinishProfile(Parsed(text)));
}

// The id contains a quote and a backslash, so reading it back unchanged shows that it was escaped
// when the text was built. Setting the name is the sole change between the two usability checks,
// which proves that the other defaults already allow use.
TEST(FinishProfileFileTest, NewTypeIsValidButNotUsableUntilNamed)
{
    const std::string text = MakeNewFinishTypeText("8f0c\"id\\").ToUtf8();
    rapidjson::Document type = Parsed(text);
    EXPECT_TRUE(IsValidFinishType(type));
    EXPECT_FALSE(IsUsableFinishType(type));
    EXPECT_STREQ(type["id"].GetString(), "8f0c\"id\\");
    EXPECT_TRUE(type["ceiling"]["byZoneHeight"].GetBool());
    EXPECT_TRUE(type["columns"]["sameAsWalls"].GetBool());

    type["name"].SetString("Hall", type.GetAllocator());
    EXPECT_TRUE(IsUsableFinishType(type));
}

// One change to the kitchen type: a member set to a JSON value, or removed when there is none.
struct TypeCase {
    const char* what;
    // JSON Pointer to the member, such as /ceiling/heightMm. Setting a path that doesn't exist
    // adds the member, which is how the extra-member cases work.
    std::string pointer;
    // JSON text, not a plain string. An empty JSON string is the two quote characters made by
    // Quoted(""), so it isn't mistaken for the empty value that means removal.
    std::string value;
    // Expected answer of IsValidFinishType, which looks at the shape: members, value types and
    // limits.
    bool valid;
    // Expected answer of IsUsableFinishType. No case is usable without being valid, while several
    // are valid but not usable.
    bool usable;
};

// Validity and usability are checked side by side, because a half-filled type may be stored but
// not applied. A ceiling height of 99 is valid yet not usable, 100 is both, and a null height is
// usable again once byZoneHeight is true.
TEST(FinishProfileFileTest, FinishTypeMembersAtTheirLimits)
{
    // Text limits count UTF-8 bytes, not characters: 85 three-byte characters make 255 bytes and
    // fit an id's 256, while 86 make 258 and don't. Heights must be JSON integers up to
    // 2147483647; 100.0 and 1e2 have whole values but parse as doubles, so they are refused.
    const std::vector<TypeCase> cases = {
        {"unchanged", "/name", Quoted("Kitchen"), true, true},
        {"extra member", "/zoneCount", "3", false, false},
        {"no aboveCeiling", "/aboveCeiling", "", false, false},
        {"member in aboveCeiling", "/aboveCeiling/finish", "null", false, false},
        {"floor without plinth", "/floor/plinth", "", false, false},
        {"id of 256 bytes", "/id", Quoted(std::string(256, 'i')), true, true},
        {"id of 257 bytes", "/id", Quoted(std::string(257, 'i')), false, false},
        {"id of 85 three-byte characters", "/id", Quoted(Repeated("\xE2\x82\xAC", 85)), true, true},
        {"id of 86 three-byte characters", "/id", Quoted(Repeated("\xE2\x82\xAC", 86)), false, false},
        {"empty id", "/id", Quoted(""), false, false},
        {"null id", "/id", "null", false, false},
        {"numeric id", "/id", "7", false, false},
        {"id with NUL", "/id", Quoted("a\\u0000b"), false, false},
        {"null name", "/name", "null", false, false},
        {"name of 4096 bytes", "/name", Quoted(std::string(4096, 'n')), true, true},
        {"name of 4097 bytes", "/name", Quoted(std::string(4097, 'n')), false, false},
        {"empty name", "/name", Quoted(""), true, false},
        {"name of spaces", "/name", Quoted("  \\t "), true, false},
        {"height 0", "/wallBottom/heightMm", "0", true, true},
        {"height 2147483647", "/wallBottom/heightMm", "2147483647", true, true},
        {"height 2147483648", "/wallBottom/heightMm", "2147483648", false, false},
        {"height -1", "/wallBottom/heightMm", "-1", false, false},
        {"height 100.5", "/ceiling/heightMm", "100.5", false, false},
        {"height 100.0", "/ceiling/heightMm", "100.0", false, false},
        {"height 1e2", "/ceiling/heightMm", "1e2", false, false},
        {"height as text", "/ceiling/heightMm", Quoted("100"), false, false},
        {"byZoneHeight null", "/ceiling/byZoneHeight", "null", false, false},
        {"sameAsWalls as text", "/columns/sameAsWalls", Quoted("true"), false, false},
        {"finish as number", "/walls/finish", "1", false, false},
        {"finish of 4097 bytes", "/walls/finish", Quoted(std::string(4097, 'w')), false, false},
        {"empty finish", "/walls/finish", Quoted(""), true, true},
        {"ceiling as array", "/ceiling", "[]", false, false},
        {"wall-bottom finish without height", "/wallBottom/heightMm", "null", true, false},
        {"ceiling at 99 mm", "/ceiling/heightMm", "99", true, false},
        {"ceiling at 100 mm", "/ceiling/heightMm", "100", true, true},
        {"ceiling without height", "/ceiling/heightMm", "null", true, false},
        {"ceiling by zone height", "/ceiling/byZoneHeight", "true", true, true},
    };
    for (const TypeCase& c : cases) {
        // Parsed afresh for each case, so that one case's change can't reach the next.
        rapidjson::Document type = Parsed(KitchenType);
        if (c.value.empty()) {
            // Erase returns false when the pointer finds nothing. Without the assertion, a
            // mistyped path would leave the kitchen type unchanged and test the wrong thing.
            ASSERT_TRUE(rapidjson::Pointer(c.pointer.c_str()).Erase(type)) << c.what;
        } else {
            const rapidjson::Document value = Parsed(c.value);
            // Seen as a const Value, the document goes to the Set overload that makes a deep copy
            // with the type's allocator. The copy is needed because the parsed value is destroyed
            // at the end of this block.
            const rapidjson::Value& copied = value;
            rapidjson::Pointer(c.pointer.c_str()).Set(type, copied, type.GetAllocator());
        }
        EXPECT_EQ(IsValidFinishType(type), c.valid) << c.what;
        // Asked even when the type is invalid, for instance with an array as its ceiling, so the
        // function has to answer false by itself and can't count on a validity check made
        // beforehand.
        EXPECT_EQ(IsUsableFinishType(type), c.usable) << c.what;
    }
}

// A height matters just where something depends on it. The ceiling height is ignored when the
// ceiling type is null or empty, or when byZoneHeight is true, so 99 mm passes here. The
// wall-bottom height must be present once a finish is set, but 0 is enough.
TEST(FinishProfileFileTest, UsableTypesNeedOnlyWhatTheZonesUse)
{
    struct Case {
        const char* what;
        const char* type;
        bool usable;
    };
    const Case cases[] = {
        {"nothing set", R"({"ceiling":{"type":null,"plinth":null,"heightMm":null,"byZoneHeight":false},
            "wallBottom":{"finish":null,"heightMm":null}})", true},
        {"empty ceiling type", R"({"ceiling":{"type":"","plinth":null,"heightMm":null,"byZoneHeight":false},
            "wallBottom":{"finish":"","heightMm":null}})", true},
        {"ceiling at 99 mm by zone height", R"({"ceiling":{"type":"C","plinth":null,"heightMm":99,"byZoneHeight":true},
            "wallBottom":{"finish":null,"heightMm":null}})", true},
        {"wall-bottom height without finish", R"({"ceiling":{"type":null,"plinth":null,"heightMm":null,
            "byZoneHeight":false},"wallBottom":{"finish":null,"heightMm":0}})", true},
        {"wall-bottom finish at 0 mm", R"({"ceiling":{"type":null,"plinth":null,"heightMm":null,"byZoneHeight":false},
            "wallBottom":{"finish":"Panel","heightMm":0}})", true},
    };
    for (const Case& c : cases) {
        rapidjson::Document type = Parsed(KitchenType);
        const rapidjson::Document change = Parsed(c.type);
        // Both members are replaced whole and the rest of the kitchen type stays. CopyFrom
        // duplicates the values into the type's allocator, because the change document lives for
        // one pass of the loop.
        type["ceiling"].CopyFrom(change["ceiling"], type.GetAllocator());
        type["wallBottom"].CopyFrom(change["wallBottom"], type.GetAllocator());
        EXPECT_TRUE(IsValidFinishType(type)) << c.what;
        EXPECT_EQ(IsUsableFinishType(type), c.usable) << c.what;
    }
}

// Tests the height rule directly on bare JSON values. Null counts as a height because it stands
// for one that isn't set; 0.0 is refused although it equals 0, since it parses as a double.
TEST(FinishProfileFileTest, FinishHeightIsNullOrANonNegativeInt32)
{
    struct Case {
        const char* json;
        bool height;
    };
    const Case cases[] = {{"null", true}, {"0", true}, {"2147483647", true}, {"-1", false}, {"2147483648", false},
                          {"1.5", false}, {"0.0", false}, {"\"5\"", false}, {"true", false}, {"[1]", false}};
    for (const Case& c : cases) EXPECT_EQ(IsFinishHeight(Parsed(c.json)), c.height) << c.json;
}

// The root must be an object with exactly the three members, in whatever order, and with format
// and version matched exactly. Ids and names are compared byte for byte, so case and trailing
// spaces make them different.
TEST(FinishProfileFileTest, ProfileDocumentRules)
{
    const std::string kitchen = TypeText("k1", "Kitchen");
    struct Case {
        const char* what;
        std::string text;
        bool valid;
    };
    // Empty names are exempt from the uniqueness rule, so several unnamed types can be stored
    // together. A name of one space isn't empty and may appear once, although it doesn't make its
    // type usable.
    const std::vector<Case> cases = {
        {"members in another order", R"({"types":[],"version":1,"format":"QuillmarkFinishProfiles"})", true},
        {"one type", ProfileText({kitchen}), true},
        {"version 1.0", R"({"format":"QuillmarkFinishProfiles","version":1.0,"types":[]})", false},
        {"version 2", R"({"format":"QuillmarkFinishProfiles","version":2,"types":[]})", false},
        {"version as text", R"({"format":"QuillmarkFinishProfiles","version":"1","types":[]})", false},
        {"format in other case", R"({"format":"quillmarkFinishProfiles","version":1,"types":[]})", false},
        {"format with a space", R"({"format":"QuillmarkFinishProfiles ","version":1,"types":[]})", false},
        {"extra member", R"({"format":"QuillmarkFinishProfiles","version":1,"types":[],"name":"x"})", false},
        {"no types", R"({"format":"QuillmarkFinishProfiles","version":1})", false},
        {"types as object", R"({"format":"QuillmarkFinishProfiles","version":1,"types":{}})", false},
        {"root array", R"([{"format":"QuillmarkFinishProfiles","version":1,"types":[]}])", false},
        {"an invalid type", ProfileText({kitchen, "{}"}), false},
        {"the same id twice", ProfileText({kitchen, TypeText("k1", "Hall")}), false},
        {"ids differing in case", ProfileText({kitchen, TypeText("K1", "Hall")}), true},
        {"two empty names", ProfileText({TypeText("a", ""), TypeText("b", ""), kitchen}), true},
        {"Kitchen twice", ProfileText({kitchen, TypeText("k2", "Kitchen")}), false},
        {"Kitchen and kitchen", ProfileText({kitchen, TypeText("k2", "kitchen")}), true},
        {"Kitchen and Kitchen with a space", ProfileText({kitchen, TypeText("k2", "Kitchen ")}), true},
        {"names of spaces twice", ProfileText({TypeText("a", " "), TypeText("b", " ")}), false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsValidFinishProfile(Parsed(c.text)), c.valid) << c.what;
}

// The names are empty and the ids run from id0 to id1000, so neither uniqueness rule can cause the
// refusal. What separates the two checks is the count: 1000 is accepted and 1001 is not.
TEST(FinishProfileFileTest, AProfileHoldsAtMostAThousandTypes)
{
    std::vector<std::string> types;
    for (int i = 0; i < 1000; ++i) types.push_back(TypeText("id" + std::to_string(i), ""));
    EXPECT_TRUE(IsValidFinishProfile(Parsed(ProfileText(types))));
    types.push_back(TypeText("id1000", ""));
    EXPECT_FALSE(IsValidFinishProfile(Parsed(ProfileText(types))));
}

// The name must be a single path component ending in .json, compared without regard to case.
// Separators, control characters, characters Windows forbids and device names such as CON are
// refused, the last even with the extension on.
TEST(FinishProfileFileTest, ProfileFileNames)
{
    struct Case {
        GS::UniString name;
        bool accepted;
    };
    // The length limit covers the whole name: 250 characters plus the five of ".json" make 255,
    // which passes, and one more is refused.
    const Case cases[] = {
        {"Finishes.json", true},
        {"Finishes.JSON", true},
        {"Finishes.JsOn", true},
        {u"Отделка 2.json", true},
        {".json", true},
        {"Finishes.json.", false},
        {"Finishes.json ", false},
        {"Finishes.txt", false},
        {"Finishes.json.txt", false},
        {"Finishesjson", false},
        {"a:b.json", false},
        {"dir/x.json", false},
        {"dir\\x.json", false},
        {"tab\t.json", false},
        {"CON.json", false},
        {"lpt1.JSON", false},
        {"a<b.json", false},
        {"a|b.json", false},
        {"a?.json", false},
        {"a\"b\".json", false},
        {"", false},
        {GS::UniString(250, u'n') + ".json", true},
        {GS::UniString(251, u'n') + ".json", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsProfileFileName(c.name), c.accepted) << c.name.ToUtf8();
}

// An absolute folder is a Latin drive letter, a colon and a slash, or two slashes followed by
// something; either kind of slash will do. "C:Profiles" is refused because Windows resolves it
// against the current folder of that drive.
TEST(FinishProfileFileTest, ProfileFolders)
{
    struct Case {
        GS::UniString path;
        bool accepted;
    };
    // The length limit counts the prefix: "C:\" is three characters, so 4093 more reach 4096 and
    // pass, while 4094 more don't.
    const Case cases[] = {
        {"C:\\Profiles", true},
        {"c:/Profiles", true},
        {"z:\\", true},
        {"\\\\server\\share", true},
        {"//server/share", true},
        {"\\\\s", true},
        {"C:Profiles", false},
        {"C:", false},
        {"Profiles", false},
        {"..\\Profiles", false},
        {"\\\\", false},
        {"\\Profiles", false},
        {"/home/user/profiles", false},
        {"/", false},
        {"1:\\Profiles", false},
        {u"Д:\\Profiles", false},
        {"C:\\Pro\nfiles", false},
        {"", false},
        {"C:\\" + GS::UniString(4093, u'p'), true},
        {"C:\\" + GS::UniString(4094, u'p'), false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsAbsoluteFolderPath(c.path), c.accepted) << c.path.ToUtf8();
}

TEST(FinishProfileFileTest, WrittenProfileIsPrettyWithFourSpacesAndReadsBackEqual)
{
    const rapidjson::Document profile =
        Parsed(R"({"format":"QuillmarkFinishProfiles","version":1,"types":[{"id":"k1","name":"Кухня \"A\"",)"
               R"("ceiling":{"type":null,"plinth":null,"heightMm":null,"byZoneHeight":true},)"
               R"("aboveCeiling":{"type":null},"floor":{"type":null,"plinth":null},"walls":{"finish":"W"},)"
               R"("columns":{"sameAsWalls":true,"finish":null},"wallBottom":{"finish":null,"heightMm":0}}]})");
    const std::string written = WriteProfileJson(profile);
    EXPECT_EQ(written, "{\n"
                       "    \"format\": \"QuillmarkFinishProfiles\",\n"
                       "    \"version\": 1,\n"
                       "    \"types\": [\n"
                       "        {\n"
                       "            \"id\": \"k1\",\n"
                       "            \"name\": \"Кухня \\\"A\\\"\",\n"
                       "            \"ceiling\": {\n"
                       "                \"type\": null,\n"
                       "                \"plinth\": null,\n"
                       "                \"heightMm\": null,\n"
                       "                \"byZoneHeight\": true\n"
                       "            },\n"
                       "            \"aboveCeiling\": {\n"
                       "                \"type\": null\n"
                       "            },\n"
                       "            \"floor\": {\n"
                       "                \"type\": null,\n"
                       "                \"plinth\": null\n"
                       "            },\n"
                       "            \"walls\": {\n"
                       "                \"finish\": \"W\"\n"
                       "            },\n"
                       "            \"columns\": {\n"
                       "                \"sameAsWalls\": true,\n"
                       "                \"finish\": null\n"
                       "            },\n"
                       "            \"wallBottom\": {\n"
                       "                \"finish\": null,\n"
                       "                \"heightMm\": 0\n"
                       "            }\n"
                       "        }\n"
                       "    ]\n"
                       "}");
    const rapidjson::Document again = Parsed(written);
    EXPECT_TRUE(IsValidFinishProfile(again));
    // RapidJSON compares objects without regard to member order, so this shows that no value was
    // lost, while the text comparison above is what fixes the order.
    EXPECT_TRUE(again == profile);
    // An empty array stays on one line as [], without a line break between the brackets.
    EXPECT_EQ(WriteProfileJson(Parsed(R"({"types":[]})")), "{\n    \"types\": []\n}");
}

// JSON has no NaN and the RapidJSON writer stops at one by default. The result must then be an
// empty string, not the part written so far, so that a caller can tell failure from output.
TEST(FinishProfileFileTest, WritingANumberJsonCannotHoldGivesNothing)
{
    rapidjson::Document value(rapidjson::kArrayType);
    value.PushBack(rapidjson::Value(std::nan("")), value.GetAllocator());
    EXPECT_EQ(WriteProfileJson(value), "");
}

// The path goes into the reply as a JSON string, with backslashes and quotes escaped and Cyrillic
// kept as it is, so that whoever parses the reply gets back the exact file name.
TEST(FinishProfileFileTest, RecoveryErrorNamesTheTemporaryFile)
{
    // The code is printed as a signed 32-bit number: 0x81060001 is 2164654081 unsigned, and
    // subtracting 4294967296 gives -2130313215.
    EXPECT_EQ(MakeFinishRecoveryErrorJson("replace", static_cast<GSErrCode>(0x81060001),
                                          "C:\\Profiles\\QuillmarkFinish-1.tmp")
                  .ToUtf8(),
              R"({"success":false,"stage":"replace","errorCode":-2130313215,)"
              R"("recoveryFile":"C:\\Profiles\\QuillmarkFinish-1.tmp"})");
    EXPECT_EQ(MakeFinishRecoveryErrorJson("cleanup", 5, u"D:\\Отделка\\\"x\".tmp").ToUtf8(),
              R"({"success":false,"stage":"cleanup","errorCode":5,"recoveryFile":"D:\\Отделка\\\"x\".tmp"})");
}

}  // namespace

namespace {

using TestHost::ReadFile;
using TestHost::WriteFile;

const GSErrCode Denied = IO::AccessDenied;
// Neither this nor NewText is a valid finish profile, yet the saves below succeed with them:
// saving compares and moves bytes and leaves the profile rules to its caller.
const std::string OldText = "{\"types\": []}";
const std::string NewText = "{\n    \"types\": [\n        1\n    ]\n}";
// The temporary name a save takes first when the folder has no file of that name. The expected
// recovery replies contain it literally, so the two must change together.
const char* const Temporary = "QuillmarkFinish-1.tmp";

// Expected reply for a failure that leaves nothing behind. The stage is inserted without escaping,
// so it must be a plain word.
std::string Failed(const std::string& stage, GSErrCode code)
{
    return "{\"success\":false,\"stage\":\"" + stage + "\",\"errorCode\":" + std::to_string(code) + "}";
}

// Expected reply when the temporary path has to be reported. Four backslashes in the source are
// two in the JSON text, which stand for one in the path.
std::string Recovery(const std::string& stage, GSErrCode code)
{
    return "{\"success\":false,\"stage\":\"" + stage + "\",\"errorCode\":" + std::to_string(code) +
           ",\"recoveryFile\":\"C:\\\\Profiles\\\\QuillmarkFinish-1.tmp\"}";
}

// A sandbox whose C:\Profiles holds what each test puts there.
class ProfileFileDiskTest : public TestHost::HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        root_ = TestHost::MakeTempDir();
        std::filesystem::create_directories(root_ + "/C/Profiles");
        ASSERT_TRUE(Host::SetFileRoot(root_));
    }

    // The real path of a file, used to prepare and inspect it without going through the file API
    // under test. Folder and File below give the same places as the tested code names them.
    std::string OnDisk(const std::string& name) const { return root_ + "/C/Profiles/" + name; }
    static IO::Location Folder() { return IO::Location(GS::UniString("C:\\Profiles")); }
    static IO::Location File(const char* name) { return IO::Location(GS::UniString("C:\\Profiles\\") + name); }

    // Names in the folder, sorted; "-" when the file is absent.
    std::vector<std::string> Entries() const
    {
        // Collected into a vector first, so callers can delete the files while looping over the
        // names.
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(root_ + "/C/Profiles")) {
            names.push_back(entry.path().filename().string());
        }
        // A directory iterator promises no order, and the tests compare the whole list.
        std::sort(names.begin(), names.end());
        return names;
    }
    // The dash keeps an absent file apart from an empty one, which would give an empty string.
    std::string Content(const std::string& name) const
    {
        return TestHost::FileExists(OnDisk(name)) ? ReadFile(OnDisk(name)) : "-";
    }

    // Kept for the whole test, because the root has to be set again after each Host::ResetFiles.
    std::string root_;
};

// The limit is inclusive: 2 x 1024 x 1024 = 2,097,152 bytes are read and one more is refused, as
// is an empty file. A short read reports no error of its own and must still end as APIERR_GENERAL,
// and a failed close spoils an otherwise good read.
TEST_F(ProfileFileDiskTest, ReadingTakesOneToTwoMebibytesAndClosesTheFileOnEveryPath)
{
    struct Case {
        const char* what;
        std::string content;
        const char* failing;
        GSErrCode code;
        GSErrCode expected;
    };
    const std::vector<Case> cases = {
        {"one byte", "{", nullptr, 0, NoError},
        {"2,097,152 bytes", std::string(MaxFinishProfileBytes, ' '), nullptr, 0, NoError},
        {"empty", "", nullptr, 0, APIERR_BADPARS},
        {"2,097,153 bytes", std::string(MaxFinishProfileBytes + 1, ' '), nullptr, 0, APIERR_BADPARS},
        {"open fails", "{}", "File::Open", Denied, Denied},
        {"length fails", "{}", "File::GetDataLength", IO::ReadFailed, IO::ReadFailed},
        {"read fails", "{}", "File::ReadBin", IO::ReadFailed, IO::ReadFailed},
        {"short read", "{}", "File::ReadBin", Host::ShortTransfer, APIERR_GENERAL},
        {"close fails", "{}", "File::Close", IO::WriteFailed, IO::WriteFailed},
    };
    for (const Case& c : cases) {
        WriteFile(OnDisk("a.json"), c.content);
        if (c.failing != nullptr) Host::FailFileOperation(c.failing, c.code);
        // The counters keep running through the loop, so each case measures its own opens and
        // closes as a difference.
        const Int32 opened = Host::GetFileOperationCount("File::Open");
        const Int32 closed = Host::GetFileOperationCount("File::Close");
        // Filled beforehand to show that a failed read clears the caller's string, leaving neither
        // old content nor part of the file.
        std::string bytes = "before";
        EXPECT_EQ(ReadProfileFile(File("a.json"), bytes), c.expected) << c.what;
        EXPECT_EQ(bytes, c.expected == NoError ? c.content : "") << c.what;
        EXPECT_EQ(Host::GetFileOperationCount("File::Open") - opened, 1) << c.what;
        // A file that never opened must not be closed; on the other paths, exactly one close has
        // to follow the one open, even after an error.
        const bool openFailed = c.failing != nullptr && std::string(c.failing) == "File::Open";
        EXPECT_EQ(Host::GetFileOperationCount("File::Close") - closed, openFailed ? 0 : 1) << c.what;
    }
    std::string bytes;
    // The code for a missing file comes from the host, so the test asks just that it isn't
    // NoError.
    EXPECT_NE(ReadProfileFile(File("missing.json"), bytes), NoError);
}

// One stage failed in turn while Finishes.json, holding OldText, is saved with NewText.
struct SaveCase {
    const char* what;
    // Name of the host file operation to fail, or null to let the save run through.
    const char* failing;
    // Which call of that operation fails, counted from 1 at the start of the save. Adding or
    // removing a file call in the save shifts these numbers.
    Int32 nth;
    GSErrCode code;
    // The exact reply expected; an empty string means success.
    std::string reply;
    // What the target must hold afterwards, with "-" for absent. The next field says the same of
    // the temporary file.
    std::string target;
    std::string temporary;
};

// Follows a save through its stages. Until the exchange, a failure removes the temporary file and
// leaves the target as it was. From the exchange on, a failure keeps the temporary file and names
// it in the reply, since it may hold the one copy of the new or the old text.
TEST_F(ProfileFileDiskTest, EachSaveStageFailedInTurn)
{
    const GSErrCode R = IO::ReadFailed;
    const GSErrCode W = IO::WriteFailed;
    const GSErrCode Short = Host::ShortTransfer;
    const GSErrCode G = APIERR_GENERAL;
    // The call numbers follow from the order of work. ReadBin runs for the first look at the
    // target, the check of the temporary file, the second look at the target and the check after
    // the exchange, so its fourth call is verifyTarget. The exchange swaps the contents: before it
    // the temporary file holds NewText, after it OldText, which is what cleanup deletes.
    const std::vector<SaveCase> cases = {
        {"saved", nullptr, 0, 0, "", NewText, "-"},
        {"folder", "Folder", 1, Denied, Failed("folder", Denied), OldText, "-"},
        {"exists", "Folder::Contains", 1, Denied, Failed("exists", Denied), OldText, "-"},
        {"fileType", "Folder::GetType", 1, Denied, Failed("fileType", Denied), OldText, "-"},
        {"read opens", "File::Open", 1, Denied, Failed("read", Denied), OldText, "-"},
        {"read", "File::ReadBin", 1, R, Failed("read", R), OldText, "-"},
        {"short read", "File::ReadBin", 1, Short, Failed("read", G), OldText, "-"},
        {"temporary name", "Folder::GenerateUnusedName", 1, Denied, Failed("temporary", Denied), OldText, "-"},
        {"temporary file", "Folder::CreateFile", 1, Denied, Failed("temporary", Denied), OldText, "-"},
        {"write opens", "File::Open", 2, Denied, Failed("write", Denied), OldText, "-"},
        {"write", "File::WriteBin", 1, W, Failed("write", W), OldText, "-"},
        {"short write", "File::WriteBin", 1, Short, Failed("write", G), OldText, "-"},
        {"flush", "File::Flush", 1, W, Failed("write", W), OldText, "-"},
        {"close", "File::Close", 2, W, Failed("write", W), OldText, "-"},
        {"verifyTemporary", "File::ReadBin", 2, R, Failed("verifyTemporary", R), OldText, "-"},
        {"verifyTemporary short", "File::ReadBin", 2, Short, Failed("verifyTemporary", G), OldText, "-"},
        {"second conflict", "File::ReadBin", 3, R, Failed("conflict", R), OldText, "-"},
        {"replace", "Folder::Exchange", 1, Denied, Recovery("replace", Denied), OldText, NewText},
        {"verifyTarget", "File::ReadBin", 4, R, Recovery("verifyTarget", R), NewText, OldText},
        {"cleanup", "Folder::Delete", 1, Denied, Recovery("cleanup", Denied), NewText, OldText},
    };
    for (const SaveCase& c : cases) {
        // Cases from the exchange on leave a temporary file behind. If it stayed, the next save
        // would have to take another temporary name and the expectations would no longer fit.
        for (const std::string& name : Entries()) std::filesystem::remove(OnDisk(name));
        WriteFile(OnDisk("Finishes.json"), OldText);
        if (c.failing != nullptr) Host::FailFileOperation(c.failing, c.code, c.nth);
        EXPECT_EQ(SaveProfileFileAtomically(Folder(), "Finishes.json", OldText, NewText, false).ToUtf8(), c.reply)
            << c.what;
        EXPECT_EQ(Content("Finishes.json"), c.target) << c.what;
        EXPECT_EQ(Content(Temporary), c.temporary) << c.what;
        // Counting the entries also catches a stray file under a name the two content checks don't
        // look at.
        EXPECT_EQ(Entries().size(), c.temporary == "-" ? 1u : 2u) << c.what;
        // Starts the operation counters afresh, so that nth counts from the next save. The root is
        // set again because the reset drops the sandbox set-up.
        Host::ResetFiles();
        ASSERT_TRUE(Host::SetFileRoot(root_));
    }
}

// Creating skips the first read and the second conflict check, so the first open is already the
// write and the second ReadBin is verifyTarget. The temporary file is renamed into place; no old
// content is swapped out, and so there is no cleanup stage.
TEST_F(ProfileFileDiskTest, EachCreateStageFailedInTurn)
{
    const GSErrCode R = IO::ReadFailed;
    const std::vector<SaveCase> cases = {
        {"created", nullptr, 0, 0, "", NewText, "-"},
        {"temporary file", "Folder::CreateFile", 1, Denied, Failed("temporary", Denied), "-", "-"},
        {"write opens", "File::Open", 1, Denied, Failed("write", Denied), "-", "-"},
        {"verifyTemporary", "File::ReadBin", 1, R, Failed("verifyTemporary", R), "-", "-"},
        {"replace", "Folder::Rename", 1, Denied, Recovery("replace", Denied), "-", NewText},
        {"verifyTarget", "File::ReadBin", 2, R, Recovery("verifyTarget", R), NewText, "-"},
    };
    for (const SaveCase& c : cases) {
        for (const std::string& name : Entries()) std::filesystem::remove(OnDisk(name));
        if (c.failing != nullptr) Host::FailFileOperation(c.failing, c.code, c.nth);
        EXPECT_EQ(SaveProfileFileAtomically(Folder(), "New.json", "", NewText, true).ToUtf8(), c.reply) << c.what;
        EXPECT_EQ(Content("New.json"), c.target) << c.what;
        EXPECT_EQ(Content(Temporary), c.temporary) << c.what;
        // A new file has nothing to exchange with. The count has to be read before the reset below
        // clears it.
        EXPECT_EQ(Host::GetFileOperationCount("Folder::Exchange"), 0) << c.what;
        Host::ResetFiles();
        ASSERT_TRUE(Host::SetFileRoot(root_));
    }
}

// These refusals come before a temporary file is made, so the folder must look the same after each
// one. The expected text is what the caller last read: when the file on disk differs from it, the
// save reports a conflict instead of overwriting someone's change.
TEST_F(ProfileFileDiskTest, SaveRefusesBeforeTouchingTheFolder)
{
    WriteFile(OnDisk("Finishes.json"), OldText);
    // A folder whose name passes as a profile file name, so that it is the type check that has to
    // stop it.
    std::filesystem::create_directories(OnDisk("Folder.json"));
    struct Case {
        const char* what;
        const char* name;
        std::string expected;
        std::string bytes;
        bool create;
        std::string reply;
    };
    // "finishes.JSON" counts as existing although the file is Finishes.json, so creation can't put
    // a second file beside one that differs in case alone.
    const std::vector<Case> cases = {
        {"no bytes", "Finishes.json", OldText, "", false, Failed("size", APIERR_BADPARS)},
        {"2,097,153 bytes", "Finishes.json", OldText, std::string(MaxFinishProfileBytes + 1, ' '), false,
         Failed("size", APIERR_BADPARS)},
        {"created over a file", "finishes.JSON", "", NewText, true, Failed("exists", -2130640378)},
        {"a folder", "Folder.json", OldText, NewText, false, Failed("fileType", APIERR_BADPARS)},
        {"changed since it was read", "Finishes.json", "{}", NewText, false, Failed("conflict", APIERR_GENERAL)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SaveProfileFileAtomically(Folder(), c.name, c.expected, c.bytes, c.create).ToUtf8(), c.reply)
            << c.what;
        EXPECT_EQ(Content("Finishes.json"), OldText) << c.what;
        EXPECT_EQ(Entries(), (std::vector<std::string>{"Finishes.json", "Folder.json"})) << c.what;
    }
    // Covers all the cases above at once: even a temporary file made and removed again would show
    // in this count.
    EXPECT_EQ(Host::GetFileOperationCount("Folder::CreateFile"), 0);

    const std::string missing = SaveProfileFileAtomically(Folder(), "Missing.json", OldText, NewText, false).ToUtf8();
    // rfind with position 0 tests whether the reply starts with this text. The error code belongs
    // to the host, so just its minus sign is pinned. A missing target shows up at the fileType
    // stage.
    EXPECT_EQ(missing.rfind("{\"success\":false,\"stage\":\"fileType\",\"errorCode\":-", 0), 0u) << missing;
    const std::string noFolder = SaveProfileFileAtomically(IO::Location(GS::UniString("C:\\None")), "a.json", "",
                                                           NewText, true).ToUtf8();
    EXPECT_EQ(noFolder.rfind("{\"success\":false,\"stage\":\"folder\",\"errorCode\":-", 0), 0u) << noFolder;
}

TEST_F(ProfileFileDiskTest, AFileChangedBetweenTheTwoConflictChecksIsLeftAsTheOtherWroteIt)
{
    WriteFile(OnDisk("Finishes.json"), OldText);
    // The fourth open is the second look at the target, after the temporary file was verified.
    Host::OnFileOperation("File::Open", 4, [this] { WriteFile(OnDisk("Finishes.json"), "{\"other\": 1}"); });
    // The first check saw OldText and passed, so it takes the second one to notice the other
    // writer. The temporary file is already complete by then and has to be removed as well.
    EXPECT_EQ(SaveProfileFileAtomically(Folder(), "Finishes.json", OldText, NewText, false).ToUtf8(),
              Failed("conflict", APIERR_GENERAL));
    EXPECT_EQ(Content("Finishes.json"), "{\"other\": 1}");
    EXPECT_EQ(Entries(), std::vector<std::string>{"Finishes.json"});
}

TEST_F(ProfileFileDiskTest, AnExceptionBeforeTheReplaceTakesTheTemporaryFileAway)
{
    WriteFile(OnDisk("Finishes.json"), OldText);
    // By the first WriteBin the temporary file exists and is open, so the exception has to pass
    // through the clean-up on its way to the caller. It isn't turned into an error reply.
    Host::OnFileOperation("File::WriteBin", 1, [] { throw std::runtime_error("disk gone"); });
    EXPECT_THROW(SaveProfileFileAtomically(Folder(), "Finishes.json", OldText, NewText, false), std::runtime_error);
    EXPECT_EQ(Content("Finishes.json"), OldText);
    EXPECT_EQ(Entries(), std::vector<std::string>{"Finishes.json"});
}

// The first temporary name is taken here, so the save has to choose another. It must neither
// overwrite nor delete the foreign file, and its own temporary file must be gone at the end, which
// the full listing confirms.
TEST_F(ProfileFileDiskTest, ANewFileIsSavedWithTheFiftyNineBytesAndATakenTemporaryNameIsPassedOver)
{
    WriteFile(OnDisk(Temporary), "someone else's");
    EXPECT_EQ(SaveProfileFileAtomically(Folder(), "Finishes.json", "", NewFinishProfileText, true).ToUtf8(), "");
    EXPECT_EQ(Content("Finishes.json"), NewFinishProfileText);
    EXPECT_EQ(Content(Temporary), "someone else's");
    EXPECT_EQ(Entries(), (std::vector<std::string>{"Finishes.json", Temporary}));
}

}  // namespace
