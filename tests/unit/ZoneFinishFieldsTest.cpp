// The zone inventory of the finishing palette: which source a zone's finish type comes from, and
// the preset rebuilt from the zone's GDL parameters or marked properties, with the field that
// stops it.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include <rapidjson/document.h>

#include "API/ErrorCodes.hpp"
#include "AddOnTest.hpp"
#include "GS/Guid.hpp"
#include "HostCalls.hpp"
#include "Project.hpp"
#include "palette/ZoneFinishFields.hpp"

namespace {

// Loads a JSON project into the test host, builds the zone inventory reply from it and looks zones
// up in the parsed JSON. ReadInventory fills both reply and document, and Item searches document,
// so a project has to be loaded and ReadInventory called before the first Item lookup. The raw
// reply stays beside the parsed document because some tests compare its exact text. Tests of
// index, name, status and marker helpers call those functions directly and need no inventory.
class ZoneFinishFieldsTest : public TestHost::AddOnTest {
protected:
    // The property cache is refreshed after the load because it has to match the new project. The
    // report is cleared last, so a test starts without entries from its own setup.
    void LoadFixture(const char* name)
    {
        Load(name);
        UpdatePropertyCache();
        Host::ClearReport();
    }

    // The ASSERT macros return only from this helper, so a calling test still runs on after a
    // failed parse. Parsing again replaces the document's contents, which ends the life of
    // references obtained earlier from Item.
    void ReadInventory()
    {
        reply = BuildFinishZoneInventoryReply().ToUtf8();
        document.Parse(reply.c_str());
        ASSERT_FALSE(document.HasParseError()) << reply;
        ASSERT_TRUE(document["success"].GetBool()) << reply;
    }

    // Converts a fixture id such as "Z-FULL" to the guid text that the reply carries, so both
    // sides of the comparison in Item have the same form.
    static std::string GuidText(const char* id) { return APIGuid2GSGuid(Id(id)).ToUniString().ToUtf8(); }

    // The result refers into document and is not a copy. An id that isn't found records a failure
    // and yields a static null value, static so that the reference outlives the call.
    const rapidjson::Value& Item(const char* id)
    {
        static const rapidjson::Value none;
        const std::string guid = GuidText(id);
        for (const rapidjson::Value& item : document["zones"].GetArray())
            if (guid == item["id"].GetString()) return item;
        ADD_FAILURE() << "no item for " << id;
        return none;
    }

    // Lets one EXPECT_EQ cover several JSON kinds: null gives "null", the integer 12 gives "12". A
    // number that isn't stored as an int, an array or an object gives "?", so comparing with
    // "2700" also rejects 2700.0. The string "null" and a real null look alike here, which is why
    // the tests use IsNull where null itself matters.
    static std::string Text(const rapidjson::Value& value)
    {
        if (value.IsNull()) return "null";
        if (value.IsString()) return value.GetString();
        if (value.IsBool()) return value.GetBool() ? "true" : "false";
        if (value.IsInt()) return std::to_string(value.GetInt());
        return "?";
    }

    std::string reply;
    rapidjson::Document document;
};

// Expected outcome for one zone. In the GDL table presetField is empty for a ready preset and
// otherwise names the field that stopped it.
struct PresetCase {
    const char* zone;
    const char* presetStatus;
    const char* presetField;
};

TEST_F(ZoneFinishFieldsTest, GdlZonesStopAtTheirFirstBadField)
{
    LoadFixture("zone_finish_gdl.json");
    ReadInventory();
    const PresetCase cases[] = {
        {"Z-FULL", "ready", ""},
        {"Z-BYZONE", "ready", ""},
        {"Z-UP", "unsupported", "ceiling.heightMm"},  // height 0 with a finish above the ceiling
        {"Z-LOW", "unsupported", "ceiling.heightMm"},
        {"Z-FINE", "ready", ""},  // the GDL reader keeps five decimals: 2.7000004 m reads as 2.7
        {"Z-HUGE", "unsupported", "ceiling.heightMm"},
        {"Z-ISPOT0", "unsupported", "ceiling.enabled"},
        {"Z-ISPOT2", "unsupported", "ceiling.enabled"},
        {"Z-WB0", "ready", ""},
        {"Z-WBNOMAT", "unsupported", "wallBottom.heightMm"},
        {"Z-WDH", "unsupported", "wallBottom.enabled"},
        {"Z-WDH-ON", "ready", ""},
        {"Z-SPACES", "unsupported", "name"},
        {"Z-EMPTY", "unread", "name"},
        {"Z-NONE", "unread", "name"},
    };
    for (const PresetCase& c : cases) {
        const rapidjson::Value& item = Item(c.zone);
        EXPECT_EQ(Text(item["presetStatus"]), c.presetStatus) << c.zone;
        EXPECT_EQ(Text(item["presetField"]), c.presetField) << c.zone;
        // The preset must be null exactly when its status isn't "ready". The std::string makes
        // this a comparison of text; two plain char pointers would compare addresses.
        EXPECT_EQ(item["preset"].IsNull(), std::string(c.presetStatus) != "ready") << c.zone;
        // The index is reported only for a number that names no material, as for Z-IDX12 among the
        // property zones, so it must be absent here.
        EXPECT_FALSE(item.HasMember("presetIndex")) << c.zone;
    }
    // The zone's own status and its preset status are separate: Z-SPACES has a ready type although
    // its preset stops at the name.
    EXPECT_EQ(Text(Item("Z-SPACES")["status"]), "ready");
    EXPECT_EQ(Text(Item("Z-EMPTY")["status"]), "empty");
    EXPECT_EQ(Text(Item("Z-NONE")["status"]), "unread");
    EXPECT_EQ(Text(Item("Z-NONE")["source"]), "none");
    EXPECT_EQ(Text(Item("Z-NONE")["rawName"]), "");
    EXPECT_EQ(Text(Item("Z-LOCKED")["editable"]), "false");
    EXPECT_EQ(Text(Item("Z-FULL")["editable"]), "true");
}

TEST_F(ZoneFinishFieldsTest, AGdlTypeWinsOverMarkedPropertiesAndTheItemIsWrittenInOrder)
{
    LoadFixture("zone_finish_gdl.json");
    ReadInventory();
    // Z-FULL's marked properties say "Bathroom" and ceiling "Other": neither is read.
    const std::string id = GuidText("Z-FULL");
    // Compared as text because lookups in the parsed document would not notice a change in member
    // order. The guid appears twice, as the item id and after "project:" in the preset id.
    const std::string expected =
        "{\"id\":\"" + id + "\",\"type\":\"Kitchen\",\"status\":\"ready\",\"source\":\"gdl\","
        "\"rawName\":\"{@gdl:tip_otd}\",\"editable\":true,\"presetStatus\":\"ready\",\"presetField\":\"\","
        "\"preset\":{\"id\":\"project:" + id + "\",\"name\":\"Kitchen\",\"ceiling\":{\"type\":\"Paint\","
        "\"plinth\":\"Cornice\",\"heightMm\":2700,\"byZoneHeight\":false},\"aboveCeiling\":{\"type\":null},"
        "\"floor\":{\"type\":\"Tile floor\",\"plinth\":\"Skirting\"},\"walls\":{\"finish\":\"Plaster\"},"
        "\"columns\":{\"sameAsWalls\":false,\"finish\":\"Tile\"},"
        "\"wallBottom\":{\"finish\":\"Tile\",\"heightMm\":900}}}";
    EXPECT_NE(reply.find(expected), std::string::npos) << reply;
    // With a start position of 0, rfind can match only at the very beginning, so this is a prefix
    // test. Together with the next check it shows that zones is the last member of the reply.
    EXPECT_EQ(reply.rfind("{\"success\":true,\"zones\":[{", 0), 0u);
    EXPECT_EQ(reply.substr(reply.size() - 2), "]}");
}

TEST_F(ZoneFinishFieldsTest, ZeroHeightsBecomeNull)
{
    LoadFixture("zone_finish_gdl.json");
    ReadInventory();
    // A ceiling that follows the zone height keeps its type but has a null height. Z-UP shows the
    // limit of this: height 0 together with a finish above the ceiling is unsupported.
    const rapidjson::Value& byZone = Item("Z-BYZONE")["preset"]["ceiling"];
    EXPECT_TRUE(byZone["heightMm"].IsNull());
    EXPECT_TRUE(byZone["byZoneHeight"].GetBool());
    EXPECT_EQ(Text(byZone["type"]), "Paint");
    // A wall-bottom height of 0 drops the wall-bottom material.
    const rapidjson::Value& bottom = Item("Z-WB0")["preset"]["wallBottom"];
    EXPECT_TRUE(bottom["finish"].IsNull());
    EXPECT_TRUE(bottom["heightMm"].IsNull());
}

TEST_F(ZoneFinishFieldsTest, APresetBreakingTheFinishTypeRulesIsUnsupported)
{
    LoadFixture("zone_finish_gdl.json");
    // A finish type name holds at most 4096 bytes.
    for (API_AddParType& parameter : Host::GetProject().elements.Get(Id("Z-FULL")).gdlParameters)
        if (parameter.name == "tip_otd") parameter.value.uStr = GS::UniString(std::string(4097, 'x'));
    ReadInventory();
    // The long name still counts as a ready type. Only the preset is refused, and the field reads
    // "schema" instead of a path such as "ceiling.heightMm".
    EXPECT_EQ(Text(Item("Z-FULL")["status"]), "ready");
    EXPECT_EQ(Text(Item("Z-FULL")["presetStatus"]), "unsupported");
    EXPECT_EQ(Text(Item("Z-FULL")["presetField"]), "schema");
}

TEST_F(ZoneFinishFieldsTest, PropertyZones)
{
    LoadFixture("zone_finish_props.json");
    ReadInventory();
    const rapidjson::Value& full = Item("Z-P");
    EXPECT_EQ(Text(full["status"]), "ready");
    EXPECT_EQ(Text(full["source"]), "property");
    EXPECT_EQ(Text(full["type"]), "Hall");
    EXPECT_EQ(Text(full["rawName"]).rfind("{@property:", 0), 0u);
    // An ASSERT, because the lines below index into preset, which is null for any other status.
    ASSERT_EQ(Text(full["presetStatus"]), "ready") << reply;
    const rapidjson::Value& preset = full["preset"];
    EXPECT_EQ(Text(preset["walls"]["finish"]), "Plaster");  // integer 3
    EXPECT_EQ(Text(preset["columns"]["finish"]), "Tile");   // the text "7" is an index
    EXPECT_EQ(Text(preset["ceiling"]["heightMm"]), "2700");
    EXPECT_EQ(Text(preset["wallBottom"]["heightMm"]), "900");
    EXPECT_TRUE(preset["aboveCeiling"]["type"].IsNull());

    // Z-FINE is ready in the GDL table but unsupported here: 2.7000004 m is cut to 2.7 by the GDL
    // reader, while the property value keeps its fraction.
    const PresetCase cases[] = {
        {"Z-IDX12", "unread", "walls.finish"},
        {"Z-FINE", "unsupported", "ceiling.heightMm"},  // 2700.0004 mm is no whole number
        {"Z-HUGE", "unsupported", "ceiling.heightMm"},
        {"Z-MULTI", "unsupported", "name"},
        {"Z-AMB", "unread", "name"},
    };
    for (const PresetCase& c : cases) {
        const rapidjson::Value& item = Item(c.zone);
        EXPECT_EQ(Text(item["presetStatus"]), c.presetStatus) << c.zone;
        EXPECT_EQ(Text(item["presetField"]), c.presetField) << c.zone;
        EXPECT_TRUE(item["preset"].IsNull()) << c.zone;
    }
    // Index 12 matches no material, so the walls can't be read and the reply passes the number on.
    EXPECT_EQ(Text(Item("Z-IDX12")["presetIndex"]), "12");
    EXPECT_EQ(Text(Item("Z-MULTI")["status"]), "ready");
    // An ambiguous type is not settled by picking a candidate: type and rawName stay empty and the
    // source is "none".
    const rapidjson::Value& ambiguous = Item("Z-AMB");
    EXPECT_EQ(Text(ambiguous["status"]), "ambiguous");
    EXPECT_EQ(Text(ambiguous["type"]), "");
    EXPECT_EQ(Text(ambiguous["source"]), "none");
    EXPECT_EQ(Text(ambiguous["rawName"]), "");
}

// "Walls old" is available for no classification and the zone has a value only for "Walls", yet
// the shared marker alone stops walls.finish. The check therefore concerns definitions, not the
// values found.
TEST_F(ZoneFinishFieldsTest, TwoDefinitionsOfOneMarkerStopTheFieldEvenWithOneValue)
{
    LoadAndRefresh(R"({
      "propertyGroups": [{"name": "F", "properties": [
        {"name": "Type", "description": "quill_mark_fin_type"},
        {"name": "Ceiling", "description": "quill_mark_fin_type_ceil"},
        {"name": "Cornice", "description": "quill_mark_fin_type_ceil_cornice"},
        {"name": "Floor", "description": "quill_mark_fin_type_floor"},
        {"name": "Skirting", "description": "quill_mark_fin_type_floor_skirting"},
        {"name": "Walls", "description": "quill_mark_fin_main_material"},
        {"name": "Walls old", "description": "quill_mark_fin_main_material", "availableFor": []}]}],
      "classifications": [{"name": "C", "items": [{"id": "X"}]}],
      "elements": [{"type": "Zone", "id": "Z", "properties": {"F/Type": "Hall", "F/Walls": "Plaster"}}]
    })");
    ReadInventory();
    EXPECT_EQ(Text(Item("Z")["presetStatus"]), "unsupported");
    EXPECT_EQ(Text(Item("Z")["presetField"]), "walls.finish");
}

TEST_F(ZoneFinishFieldsTest, AFailedListingAnswersTheHostsCode)
{
    LoadFixture("zone_finish_gdl.json");
    for (const char* call : {"ACAPI_Property_GetPropertyGroups", "ACAPI_Element_GetElemList"}) {
        // Clears the failure set in the previous round, so each round has just one failing call.
        Host::Reset();
        LoadFixture("zone_finish_gdl.json");
        // Set after loading, so that the load and the cache refresh run undisturbed and the
        // failure meets the inventory call.
        Host::FailHostCall(call, APIERR_MEMFULL);
        // Both failing calls must give the same reply, with the same stage and no zones member.
        EXPECT_EQ(BuildFinishZoneInventoryReply().ToUtf8(),
                  "{\"success\":false,\"stage\":\"zoneParameters\",\"errorCode\":" +
                      std::to_string(static_cast<int>(APIERR_MEMFULL)) + "}")
            << call;
    }
}

// Fills the text, number and boolean members whatever the type, so a reader that ignores the type
// gets caught. For type 2 and 7.5, intValue holds 7, and reading it would wrongly give an index.
ParamValue Value(ParamValueType type, const char* text, double number)
{
    ParamValue value;
    value.isValid = true;
    value.type = value.val.type = type;
    value.val.uniStringValue = text;
    value.val.intValue = static_cast<Int32>(number);
    value.val.doubleValue = value.val.rawDoubleValue = number;
    value.val.hasRawDouble = true;
    value.val.boolValue = number != 0.0;
    return value;
}

TEST_F(ZoneFinishFieldsTest, IndexesAndMaterialNames)
{
    LoadFixture("zone_finish_gdl.json");  // surfaces 3 Plaster and 7 Tile
    struct Case {
        ParamValueType type;
        const char* text;
        double number;
        Int32 index;        // 0: no index
        const char* name;   // nullptr: no name
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Types 1 and 2 are judged by number, type 3 by text, and type 4 gives neither index nor name.
    // A numeric zero means an empty name, while the text "0" stays a name. A real number may miss
    // a whole one by a tiny amount: 7.0000000001 counts as 7, 7.5 doesn't. Text is an index only
    // as plain digits, at most ten of them here, up to 2147483647; anything else is kept as a
    // literal name.
    const Case cases[] = {
        {1, "", 3, 3, "Plaster"},
        {1, "", 0, 0, ""},
        {1, "", -3, 0, nullptr},
        {1, "", 12, 12, nullptr},  // no material 12
        {2, "", 7.0000000001, 7, "Tile"},
        {2, "", 7.5, 0, nullptr},
        {2, "", 0.0, 0, ""},
        {2, "", inf, 0, nullptr},
        {2, "", 2147483648.0, 0, nullptr},
        {3, "7", 0, 7, "Tile"},
        {3, "12", 0, 12, nullptr},
        {3, "0", 0, 0, "0"},
        {3, "2147483647", 0, 2147483647, nullptr},
        {3, "2147483648", 0, 0, "2147483648"},
        {3, "00000000007", 0, 0, "00000000007"},  // eleven characters
        {3, "+7", 0, 0, "+7"},
        {3, " 7", 0, 0, " 7"},
        {3, "Brick", 0, 0, "Brick"},
        {3, "", 0, 0, ""},
        {4, "", 1, 0, nullptr},
    };
    for (const Case& c : cases) {
        const ParamValue value = Value(c.type, c.text, c.number);
        Int32 index = 0;
        EXPECT_EQ(ParamValueToPositiveIndex(value, index), c.index > 0) << c.type << " " << c.text << c.number;
        if (c.index > 0) {
            EXPECT_EQ(index, c.index) << c.text << c.number;
        }
        // The starting text shows that an expected empty name was really written: returning true
        // without touching name would leave "unchanged" and fail.
        GS::UniString name = "unchanged";
        EXPECT_EQ(ParamValueToMaterialName(value, name), c.name != nullptr) << c.type << " " << c.text << c.number;
        if (c.name != nullptr) {
            EXPECT_EQ(name.ToUtf8(), c.name) << c.text << c.number;
        }
    }
}

TEST_F(ZoneFinishFieldsTest, PresetStatusText)
{
    // The fragment starts with a comma because it continues an item's member list. A positive
    // index is appended last, and 0 leaves presetIndex out.
    EXPECT_EQ(MakePresetStatusJson("unread", "walls.finish", 12).ToUtf8(),
              ",\"presetStatus\":\"unread\",\"presetField\":\"walls.finish\",\"preset\":null,\"presetIndex\":12");
    EXPECT_EQ(MakePresetStatusJson("unsupported", "name", 0).ToUtf8(),
              ",\"presetStatus\":\"unsupported\",\"presetField\":\"name\",\"preset\":null");
}

TEST_F(ZoneFinishFieldsTest, MarkersMatchWholeWordsCaseSensitively)
{
    struct Case {
        const char* description;
        const char* marker;
        bool carries;
    };
    // An underscore continues a word, so a shorter marker isn't found inside a longer one, while a
    // full stop ends it. In the last row the first word equals the marker, but the second finish
    // marker beside it makes the answer false.
    const Case cases[] = {
        {"quill_mark_fin_type_ceil_cornice", "quill_mark_fin_type_ceil_cornice", true},
        {"quill_mark_fin_type_ceil_cornice", "quill_mark_fin_type_ceil", false},
        {"quill_mark_fin_type_ceil_cornice", "quill_mark_fin_type", false},
        {"Finish: quill_mark_fin_type.", "quill_mark_fin_type", true},
        {"QUILL_MARK_FIN_TYPE", "quill_mark_fin_type", false},
        {"quill_mark_fin_type quill_mark_fin_type_ceil", "quill_mark_fin_type", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HasFinishMarker(c.description, c.marker), c.carries) << c.description << " / " << c.marker;
}

}  // namespace
