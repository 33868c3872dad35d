// The finishing palette's properties tab: listing the project's own definitions and writing
// finishing descriptions into them.
#include <gtest/gtest.h>

#include <string>

#include "API/APIGuid.hpp"
#include "API/ErrorCodes.hpp"
#include "API/Properties.hpp"
#include "AddOnTest.hpp"
#include "HostCalls.hpp"
#include "HostUndo.hpp"
#include "palette/FinishPropertiesBridge.hpp"

namespace {

// Definitions of the project in finish_props.json, told apart by their last digits. The one ending
// in 204 is built in and cannot be written, 203 starts without a description, 202 has a format
// block, and 205 has braces that are not one.
constexpr const char kCeiling[] = "F1000000-0000-4000-8000-000000000201";
constexpr const char kFloor[] = "F1000000-0000-4000-8000-000000000202";
constexpr const char kPlain[] = "F1000000-0000-4000-8000-000000000203";
constexpr const char kBuiltIn[] = "F1000000-0000-4000-8000-000000000204";
constexpr const char kBraced[] = "F1000000-0000-4000-8000-000000000205";

// The project is loaded anew for each test, so descriptions written by one do not reach the next.
// The helpers build request and reply texts by hand, which pins down the member order and spacing
// of the replies too.
class FinishPropertiesBridgeTest : public TestHost::AddOnTest {
protected:
    void SetUp() override
    {
        AddOnTest::SetUp();
        Load("finish_props.json");
    }

    static std::string Apply(const std::string& argument)
    {
        return ApplyFinishDescriptionsToProperties(GS::UniString(argument)).ToUtf8();
    }

    // Nothing is escaped here, so callers pass JSON text: "two\\nlines" in the source arrives as
    // an escaped line break.
    static std::string Item(const char* id, const char* marker, const std::string& description)
    {
        return std::string("{\"id\":\"") + id + "\",\"marker\":\"" + marker + "\",\"description\":\"" + description +
               "\"}";
    }

    static std::string Items(bool overwrite, const std::string& items)
    {
        return std::string("{\"overwrite\":") + (overwrite ? "true" : "false") + ",\"items\":[" + items + "]}";
    }

    // Asks the host directly, so the checks do not depend on the replies of the code under test.
    // An unknown id fails the expectation but does not stop the test.
    static std::string Description(const char* id)
    {
        API_PropertyDefinition definition;
        definition.guid = APIGuidFromString(id);
        EXPECT_EQ(ACAPI_Property_GetPropertyDefinition(definition), NoError);
        return definition.description.ToUtf8();
    }

    // The code is given as a number because some expected codes are written out and others come
    // from the host's constants.
    static std::string Result(const char* id, const char* status, int code)
    {
        return std::string("{\"id\":\"") + id + "\",\"status\":\"" + status + "\",\"errorCode\":" +
               std::to_string(code) + "}";
    }

    static std::string Results(const std::string& results)
    {
        return "{\"success\":true,\"results\":[" + results + "]}";
    }
};

TEST_F(FinishPropertiesBridgeTest, ListsOnlyOwnDefinitionsOfOwnGroupsWithNamesAndTextsEscaped)
{
    EXPECT_EQ(BuildFinishPropertiesReply().ToUtf8(),
              "{\"success\":true,\"properties\":["
              "{\"id\":\"F1000000-0000-4000-8000-000000000201\",\"name\":\"Finish/Ceiling\","
              "\"description\":\"Ceiling type (quill_mark_fin_type_ceil)\"},"
              "{\"id\":\"F1000000-0000-4000-8000-000000000202\",\"name\":\"Finish/Floor\","
              "\"description\":\"Old {@gdl:tip_pot; x}\"},"
              "{\"id\":\"F1000000-0000-4000-8000-000000000203\",\"name\":\"Finish/Plain\",\"description\":\"\"},"
              "{\"id\":\"F1000000-0000-4000-8000-000000000205\",\"name\":\"Finish/Braced\","
              "\"description\":\"Note {no block}\"},"
              "{\"id\":\"F1000000-0000-4000-8000-000000000206\",\"name\":\"Finish/A/B\","
              "\"description\":\"say \\\"hi\\\"\\\\\\u0009end\"}]}");
}

// Having nothing to list is a success. Failures name the stage, because groups are asked first and
// definitions after them, and the code alone would not say which failed.
TEST_F(FinishPropertiesBridgeTest, NoOwnGroupGivesAnEmptyListAndHostFailuresNameTheirStage)
{
    // A group of kind "dynamic" is not the project's own, so its property X is left out.
    LoadText(R"({"propertyGroups": [{"name": "Built", "kind": "dynamic", "properties": [{"name": "X"}]}]})");
    EXPECT_EQ(BuildFinishPropertiesReply().ToUtf8(), "{\"success\":true,\"properties\":[]}");

    Load("finish_props.json");
    Host::FailHostCall("ACAPI_Property_GetPropertyGroups", APIERR_GENERAL);
    EXPECT_EQ(BuildFinishPropertiesReply().ToUtf8(),
              "{\"success\":false,\"stage\":\"propertyGroups\",\"errorCode\":-2130313215}");
    // This failure stays in force until it is cleared; otherwise the next reply would stop at the
    // groups again.
    Host::FailHostCall("ACAPI_Property_GetPropertyGroups", NoError);
    Host::FailHostCall("ACAPI_Property_GetPropertyDefinitions", APIERR_BADID);
    EXPECT_EQ(BuildFinishPropertiesReply().ToUtf8(),
              "{\"success\":false,\"stage\":\"propertyDefinitions\",\"errorCode\":" +
                  std::to_string(static_cast<int>(APIERR_BADID)) + "}");
}

// A marker is recognised later inside free text, so its alphabet is narrow: no capitals, blanks or
// accented letters, and nothing in front of the prefix.
TEST_F(FinishPropertiesBridgeTest, MarkersAreThePrefixAndLowerCaseDigitsOrUnderscores)
{
    // The prefix has 15 characters: with 49 more it reaches the limit of 64, with 50 it is one too
    // long. The prefix alone is not a marker; at least one character has to follow.
    const struct {
        std::string text;
        bool marker;
    } cases[] = {
        {"quill_mark_fin_type_ceil", true},
        {"quill_mark_fin_a", true},
        {"quill_mark_fin_" + std::string(49, 'x'), true},  // 64
        {"quill_mark_fin_" + std::string(50, 'x'), false},  // 65
        {"quill_mark_fin_", false},
        {"quill_mark_fin_Type", false},
        {"quill_mark_fin_ type", false},
        {"quill_mark_fin_typ\xC3\xA9", false},
        {"Quill_mark_fin_type", false},
        {"x_quill_mark_fin_type", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsFinishMarker(GS::UniString(c.text)), c.marker) << c.text;
}

// The semicolon is what tells a format block from a remark in braces, so "{no block}" is not kept
// while "{;}" is.
TEST_F(FinishPropertiesBridgeTest, TheFormatBlockIsTheFirstBracedPartHoldingASemicolon)
{
    // With two blocks the first one wins. A closing brace before the opening one is passed over,
    // and a block that is never closed does not count.
    const struct {
        const char* description;
        const char* block;
    } cases[] = {
        {"Wall finish {@gdl:tip_otd; 0}", "{@gdl:tip_otd; 0}"},
        {"{a;b} then {c;d}", "{a;b}"},
        {"Note {no block}", ""},
        {"{}", ""},
        {"{;}", "{;}"},
        {"open { only", ""},
        {"} before {a;b", ""},
        {"} then {x;y}", "{x;y}"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeepDescriptionFormatBlock(c.description).ToUtf8(), c.block) << c.description;
}

// All items are checked before the first one is written, so a request is either carried out or
// refused as a whole. Errors in the outer object answer with the stage "argument", errors in an
// item with "item".
TEST_F(FinishPropertiesBridgeTest, AMalformedArgumentOrItemChangesNothing)
{
    const std::string good = Item(kPlain, "quill_mark_fin_wall", "Wall");
    std::string many;
    // The 65 items are good ones, so it is their number alone that refuses the request.
    for (int i = 0; i < 65; ++i) many += (i > 0 ? "," : "") + good;
    const std::string argument = "{\"success\":false,\"stage\":\"argument\",\"errorCode\":-2130313112}";
    const std::string item = "{\"success\":false,\"stage\":\"item\",\"errorCode\":-2130313112}";
    // The two possible replies are held by reference; both strings are declared above and outlive
    // the table.
    const struct {
        std::string text;
        const std::string& reply;
    } cases[] = {
        {Items(true, many), argument},
        {"{\"overwrite\":0,\"items\":[]}", argument},
        {"{\"overwrite\":\"true\",\"items\":[]}", argument},
        {"{\"items\":[]}", argument},
        {"{\"overwrite\":true,\"items\":[],\"x\":1}", argument},
        {"{\"overwrite\":true,\"items\":{}}", argument},
        {"[]", argument},
        // The good item comes first: it is not written either.
        {Items(true, good + ",{\"id\":\"a\",\"marker\":\"quill_mark_fin_a\",\"description\":\"d\",\"x\":\"\"}"), item},
        {Items(true, good + ",{\"id\":\"a\",\"marker\":\"quill_mark_fin_a\"}"), item},
        {Items(true, good + ",{\"id\":1,\"marker\":\"quill_mark_fin_a\",\"description\":\"d\"}"), item},
        {Items(true, good + ",{\"id\":null,\"marker\":\"quill_mark_fin_a\",\"description\":\"d\"}"), item},
        {Items(true, good + ",\"text\""), item},
        {Items(true, good + "," + Item("", "quill_mark_fin_a", "d")), item},
        {Items(true, good + "," + Item(std::string(257, 'a').c_str(), "quill_mark_fin_a", "d")), item},
        {Items(true, good + "," + Item(kPlain, "quill_mark_fin_", "d")), item},
        {Items(true, good + "," + Item(kPlain, "quill_mark_fin_Wall", "d")), item},
        {Items(true, good + "," + Item(kPlain, "quill_mark_fin_ wall", "d")), item},
        {Items(true, good + "," + Item(kPlain, ("quill_mark_fin_" + std::string(50, 'a')).c_str(), "d")), item},
        {Items(true, good + "," + Item(kPlain, "quill_mark_fin_a", std::string(1025, 'd'))), item},
        {Items(true, good + "," + Item(kPlain, "quill_mark_fin_a", "")), item},
        {Items(true, good + "," + Item(kPlain, "quill_mark_fin_a", "two\\nlines")), item},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Apply(c.text), c.reply) << c.text;
        // kPlain starts without a description. If the leading good item were written before the
        // rest was checked, "Wall" would show up here.
        EXPECT_EQ(Description(kPlain), "") << c.text;
    }
    // 256 characters of id and 1024 of description are still items.
    EXPECT_EQ(Apply(Items(true, Item(std::string(256, 'a').c_str(), "quill_mark_fin_a", std::string(1024, 'd')))),
              Results(Result(std::string(256, 'a').c_str(), "badid", -2130313115)));
    // An empty list is a valid request with nothing to do.
    EXPECT_EQ(Apply(Items(false, "")), Results(""));
}

// Once the request is well formed, trouble with one definition is that item's status, and the call
// as a whole stays a success. Results come in the order of the items.
TEST_F(FinishPropertiesBridgeTest, EachItemGetsItsStatus)
{
    const int badId = -2130313115;
    const std::string reply = Apply(Items(
        false, Item("00000000-0000-0000-0000-000000000000", "quill_mark_fin_a", "d") + "," +
                   Item("no guid", "quill_mark_fin_a", "d") + "," +
                   Item("F1000000-0000-4000-8000-00000000FFFF", "quill_mark_fin_a", "d") + "," +
                   Item(kBuiltIn, "quill_mark_fin_a", "d") + "," +
                   Item(kCeiling, "quill_mark_fin_type_ceil", "Ceiling") + "," +
                   Item(kCeiling, "quill_mark_fin_type", "Ceiling") + "," +
                   Item(kPlain, "quill_mark_fin_wall", "Wall (quill_mark_fin_wall)")));
    // The zero GUID and a text that is no GUID are both "badid", while a proper GUID unknown to
    // the project is "missing". With overwrite off, kCeiling is skipped because its description
    // already holds a marker. That also goes for quill_mark_fin_type, which occurs there only as
    // the start of the longer quill_mark_fin_type_ceil.
    EXPECT_EQ(reply, Results(Result("00000000-0000-0000-0000-000000000000", "badid", badId) + "," +
                             Result("no guid", "badid", badId) + "," +
                             Result("F1000000-0000-4000-8000-00000000FFFF", "missing",
                                    static_cast<int>(APIERR_BADID)) +
                             "," + Result(kBuiltIn, "builtin", -2130312310) + "," +
                             Result(kCeiling, "skipped", 0) + "," + Result(kCeiling, "skipped", 0) + "," +
                             Result(kPlain, "written", 0)));
    // Skipping left the text as it was, and the built-in definition below is equally untouched.
    EXPECT_EQ(Description(kCeiling), "Ceiling type (quill_mark_fin_type_ceil)");
    EXPECT_EQ(Description(kPlain), "Wall (quill_mark_fin_wall)");
    EXPECT_EQ(Description(kBuiltIn), "built");
    // Outside any undoable command.
    EXPECT_TRUE(Host::GetUndoSteps().empty());
}

// The host's format block in an old description must survive a new one. It is put behind the new
// text after a space, and must not pile up when the same request is repeated.
TEST_F(FinishPropertiesBridgeTest, AFormatBlockIsCarriedOverOnceAndARepeatIsUnchanged)
{
    const std::string items = Item(kFloor, "quill_mark_fin_floor", "Floor (quill_mark_fin_floor)") + "," +
                              Item(kBraced, "quill_mark_fin_wall", "Wall (quill_mark_fin_wall)");
    // Written although overwrite is off and both had a description: neither "Old {@gdl:tip_pot;
    // x}" nor "Note {no block}" holds a marker.
    EXPECT_EQ(Apply(Items(false, items)), Results(Result(kFloor, "written", 0) + "," + Result(kBraced, "written", 0)));
    EXPECT_EQ(Description(kFloor), "Floor (quill_mark_fin_floor) {@gdl:tip_pot; x}");
    // The old braces had no semicolon, so they are dropped with the rest of the old text.
    EXPECT_EQ(Description(kBraced), "Wall (quill_mark_fin_wall)");
    // Overwrite is on because both descriptions hold a marker by now and would otherwise be
    // skipped. "Unchanged" means the new text was compared with the block already added, as the
    // request itself does not contain it.
    EXPECT_EQ(Apply(Items(true, items)),
              Results(Result(kFloor, "unchanged", 0) + "," + Result(kBraced, "unchanged", 0)));

    // A new description holding the block already gets no second copy.
    EXPECT_EQ(Apply(Items(true, Item(kFloor, "quill_mark_fin_floor", "F {@gdl:tip_pot; x} (quill_mark_fin_floor)"))),
              Results(Result(kFloor, "written", 0)));
    // The block stays at its place in the new text and is not moved to the end.
    EXPECT_EQ(Description(kFloor), "F {@gdl:tip_pot; x} (quill_mark_fin_floor)");
}

// The second item is compared with what the first has just written, not with the descriptions as
// they were at the start of the call.
TEST_F(FinishPropertiesBridgeTest, TheSameIdTwiceIsWrittenThenUnchanged)
{
    const std::string item = Item(kCeiling, "quill_mark_fin_type_ceil", "New ceiling (quill_mark_fin_type_ceil)");
    EXPECT_EQ(Apply(Items(true, item + "," + item)),
              Results(Result(kCeiling, "written", 0) + "," + Result(kCeiling, "unchanged", 0)));
}

// Covers a refused write and a failed check after writing. An item that was written before the
// failure keeps its result.
TEST_F(FinishPropertiesBridgeTest, HostFailuresAreStatusesAndTheOtherItemsGoOn)
{
    const std::string items = Item(kPlain, "quill_mark_fin_wall", "Wall") + "," +
                              Item(kCeiling, "quill_mark_fin_ceil", "Ceil");
    // The last argument lets one call through before the failure begins: kPlain is written and
    // kCeiling is refused.
    Host::FailHostCall("ACAPI_Property_ChangePropertyDefinition", APIERR_READONLY, 1);
    EXPECT_EQ(Apply(Items(true, items)),
              Results(Result(kPlain, "written", 0) + "," +
                      Result(kCeiling, "failed", static_cast<int>(APIERR_READONLY))));
    Host::FailHostCall("ACAPI_Property_ChangePropertyDefinition", NoError);

    // The read-back is the second read of the item.
    Host::FailHostCall("ACAPI_Property_GetPropertyDefinition", APIERR_GENERAL, 1);
    // "Verify" does not mean that nothing was written: only the reading back failed, and the new
    // text is in place, as the last check shows.
    EXPECT_EQ(Apply(Items(true, Item(kBraced, "quill_mark_fin_wall", "Wall"))),
              Results(Result(kBraced, "verify", static_cast<int>(APIERR_GENERAL))));
    // Has to be cleared first, because Description reads through the same host call.
    Host::FailHostCall("ACAPI_Property_GetPropertyDefinition", NoError);
    EXPECT_EQ(Description(kBraced), "Wall");
}

}  // namespace
