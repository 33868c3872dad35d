// The finish profile document and the finish type object, file names and folders, and the
// texts a profile file is written as.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/pointer.h>

#include "palette/FinishProfileFile.hpp"

namespace {

rapidjson::Document Parsed(const std::string& text)
{
    rapidjson::Document document;
    document.Parse(text.data(), text.size());
    EXPECT_FALSE(document.HasParseError()) << text;
    return document;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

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

std::string TypeText(const std::string& id, const std::string& name)
{
    rapidjson::Document type = Parsed(KitchenType);
    type["id"].SetString(id.data(), static_cast<rapidjson::SizeType>(id.size()), type.GetAllocator());
    type["name"].SetString(name.data(), static_cast<rapidjson::SizeType>(name.size()), type.GetAllocator());
    return WriteProfileJson(type);
}

std::string ProfileText(const std::vector<std::string>& types)
{
    std::string text = R"({"format":"QuillmarkFinishProfiles","version":1,"types":[)";
    for (size_t i = 0; i < types.size(); ++i) text += (i == 0 ? "" : ",") + types[i];
    return text + "]}";
}

TEST(FinishProfileFileTest, NewFileIsTheFiftyNineByteEmptyProfile)
{
    const std::string text = NewFinishProfileText;
    EXPECT_EQ(text.size(), 59u);
    EXPECT_EQ(text, R"({"format":"QuillmarkFinishProfiles","version":1,"types":[]})");
    EXPECT_TRUE(IsValidFinishProfile(Parsed(text)));
}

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
    std::string pointer;
    std::string value;
    bool valid;
    bool usable;
};

TEST(FinishProfileFileTest, FinishTypeMembersAtTheirLimits)
{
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
        rapidjson::Document type = Parsed(KitchenType);
        if (c.value.empty()) {
            ASSERT_TRUE(rapidjson::Pointer(c.pointer.c_str()).Erase(type)) << c.what;
        } else {
            const rapidjson::Document value = Parsed(c.value);
            const rapidjson::Value& copied = value;
            rapidjson::Pointer(c.pointer.c_str()).Set(type, copied, type.GetAllocator());
        }
        EXPECT_EQ(IsValidFinishType(type), c.valid) << c.what;
        EXPECT_EQ(IsUsableFinishType(type), c.usable) << c.what;
    }
}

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
        type["ceiling"].CopyFrom(change["ceiling"], type.GetAllocator());
        type["wallBottom"].CopyFrom(change["wallBottom"], type.GetAllocator());
        EXPECT_TRUE(IsValidFinishType(type)) << c.what;
        EXPECT_EQ(IsUsableFinishType(type), c.usable) << c.what;
    }
}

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

TEST(FinishProfileFileTest, ProfileDocumentRules)
{
    const std::string kitchen = TypeText("k1", "Kitchen");
    struct Case {
        const char* what;
        std::string text;
        bool valid;
    };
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

TEST(FinishProfileFileTest, AProfileHoldsAtMostAThousandTypes)
{
    std::vector<std::string> types;
    for (int i = 0; i < 1000; ++i) types.push_back(TypeText("id" + std::to_string(i), ""));
    EXPECT_TRUE(IsValidFinishProfile(Parsed(ProfileText(types))));
    types.push_back(TypeText("id1000", ""));
    EXPECT_FALSE(IsValidFinishProfile(Parsed(ProfileText(types))));
}

TEST(FinishProfileFileTest, ProfileFileNames)
{
    struct Case {
        GS::UniString name;
        bool accepted;
    };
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
        {"", false},
        {GS::UniString(250, u'n') + ".json", true},
        {GS::UniString(251, u'n') + ".json", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsProfileFileName(c.name), c.accepted) << c.name.ToUtf8();
}

TEST(FinishProfileFileTest, ProfileFolders)
{
    struct Case {
        GS::UniString path;
        bool accepted;
    };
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
    EXPECT_TRUE(again == profile);
    EXPECT_EQ(WriteProfileJson(Parsed(R"({"types":[]})")), "{\n    \"types\": []\n}");
}

TEST(FinishProfileFileTest, WritingANumberJsonCannotHoldGivesNothing)
{
    rapidjson::Document value(rapidjson::kArrayType);
    value.PushBack(rapidjson::Value(std::nan("")), value.GetAllocator());
    EXPECT_EQ(WriteProfileJson(value), "");
}

TEST(FinishProfileFileTest, RecoveryErrorNamesTheTemporaryFile)
{
    EXPECT_EQ(MakeFinishRecoveryErrorJson("replace", static_cast<GSErrCode>(0x81060001),
                                          "C:\\Profiles\\QuillmarkFinish-1.tmp")
                  .ToUtf8(),
              R"({"success":false,"stage":"replace","errorCode":-2130313215,)"
              R"("recoveryFile":"C:\\Profiles\\QuillmarkFinish-1.tmp"})");
    EXPECT_EQ(MakeFinishRecoveryErrorJson("cleanup", 5, u"D:\\Отделка\\\"x\".tmp").ToUtf8(),
              R"({"success":false,"stage":"cleanup","errorCode":5,"recoveryFile":"D:\\Отделка\\\"x\".tmp"})");
}

}  // namespace
