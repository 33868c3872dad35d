// What a zone's finishing parameters make of its room, and an opening's of its reveal.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

#include "AddOnTest.hpp"
#include "ElementsReadWrite.hpp"
#include "Host.hpp"
#include "PropertyCache.hpp"
#include "Reporter.hpp"
#include "roombook/collect/ReadParamMap.hpp"
#include "roombook/collect/ZoneParams.hpp"

namespace {

using namespace Roombook;

// The helpers set the type code together with the field that goes with it: 3 is text, 4 a flag, 2
// a real and 1 an integer.
ParamValueData Text(const char* text)
{
    ParamValueData value;
    value.type = 3;
    value.uniStringValue = text;
    return value;
}

// The flag is also given as 1 or 0 in the integer field, so the value reads the same either way.
ParamValueData Flag(bool on)
{
    ParamValueData value;
    value.type = 4;
    value.boolValue = on;
    value.intValue = on ? 1 : 0;
    return value;
}

ParamValueData Real(double number)
{
    ParamValueData value;
    value.type = 2;
    value.doubleValue = number;
    return value;
}

// An integer may bring a text along, such as a material's index with its name.
ParamValueData Integer(Int32 number, const char* text = "")
{
    ParamValueData value;
    value.type = 1;
    value.intValue = number;
    value.uniStringValue = text;
    return value;
}

using Entries = std::initializer_list<std::pair<const char*, ParamValueData>>;

// A map whose entries took these values, as filling leaves it.
ZoneParamMap Filled(Entries entries)
{
    // Every entry is marked as found, because one that isn't counts as absent whatever its value
    // says.
    ZoneParamMap map;
    for (const auto& entry : entries) {
        ReadParam param;
        param.found = true;
        param.value = entry.second;
        map.Add(entry.first, param);
    }
    return map;
}

TEST(ZoneParamsTest, HeightsMakeBandsThatNeitherOverlapNorGoNegative)
{
    struct Case {
        const char* name;
        double height, main, down;
        double mainHeight, upHeight, mainTop;
        bool collected;
    };
    // The down band is taken out of the main height: 2.7 - 0.9 = 1.8, with 0.3 left above. A main
    // height that is too small, above the room or not a number counts as the full height, so 3.0 -
    // 0.9 = 2.1. A down band above the main height leaves it 0 and starts the upper band at its
    // own top: 3.0 - 2.9 = 0.1. The upper band is rounded after subtracting: 2.9996 - 2.0004 gives
    // 0.999, where rounding first would give 1.000.
    const Case cases[] = {
        {"three bands", 3.0, 2.7, 0.9, 1.8, 0.3, 2.7, true},
        {"main height too small: no upper band", 3.0, 0.05, 0.9, 2.1, 0.0, 3.0, true},
        {"main height above the room", 3.0, 3.5, 0.9, 2.1, 0.0, 3.0, true},
        {"down band above the main height", 3.0, 2.7, 2.9, 0.0, 0.1, 2.9, true},
        {"down band above the room", 3.0, 2.7, 3.2, 0.0, 0.0, 3.2, true},
        {"main height not a number", 3.0, NAN, 0.9, 2.1, 0.0, 3.0, true},
        {"rounded to millimetres", 2.9996, 2.0004, 0.0, 2.0, 0.999, 2.0, true},
        {"too low to collect", 0.00005, 2.7, 0.0, 0.0, 0.0, 0.0, false},
    };
    for (const Case& c : cases) {
        // A new room for each case, since the call overwrites the heights it starts from.
        OtdRoom room;
        room.height = c.height;
        room.mainHeight = c.main;
        room.downHeight = c.down;
        Roombook::OtdRoom_NormalizeHeights(room);
        EXPECT_NEAR(room.mainHeight, c.mainHeight, 1e-12) << c.name;
        EXPECT_NEAR(room.upHeight, c.upHeight, 1e-12) << c.name;
        EXPECT_NEAR(room.mainTop, c.mainTop, 1e-12) << c.name;
        EXPECT_EQ(room.collected, c.collected) << c.name;
    }
}

// The words for "not set" and "by type" depend on the host's language, and material names are
// looked up in the host, so these tests need the host set up.
class ZoneParamsHostTest : public TestHost::AddOnTest {};

// A map of entries and what the ceiling's four fields should be after it is applied.
struct TypeCase {
    const char* name;
    ZoneParamMap map;
    const char* ceilingType;
    bool hasCeil;
    bool ceilBySlab;
    const char* corniceType;
};

void ExpectTypes(const TypeCase& c)
{
    // Starts from a new room, so a field the map says nothing about shows its default.
    OtdRoom room;
    ZoneParams_ApplyTypes(c.map, room);
    EXPECT_EQ(room.ceilingType.ToUtf8(), c.ceilingType) << c.name;
    EXPECT_EQ(room.hasCeil, c.hasCeil) << c.name;
    EXPECT_EQ(room.ceilBySlab, c.ceilBySlab) << c.name;
    EXPECT_EQ(room.corniceType.ToUtf8(), c.corniceType) << c.name;
}

TEST_F(ZoneParamsHostTest, TypesDecideWhichSurfacesAreFinished)
{
    // Only a missing entry keeps the default of a finished ceiling; one that is there but blank or
    // "not set" leaves it unfinished. The type is trimmed, the cornice isn't. A cornice "by type"
    // copies the trimmed type. With the ceiling switched off the type is still kept, but the
    // cornice and the slab flag are dropped.
    const TypeCase cases[] = {
        {"nothing given: both finished", Filled({}), "", true, false, ""},
        {"not set", Filled({{"tip_pot", Text("NOT SET")}, {"tip_plint_pot", Text("by type")}}), "", false, false, ""},
        {"not set inside a longer text", Filled({{"tip_pot", Text("Paint (Not Set)")}}), "", false, false, ""},
        {"a type finishes the ceiling; by type takes it",
         Filled({{"tip_pot", Text("  Paint ")},
                 {"tip_plint_pot", Text("Cornice By Type")},
                 {"ceil_by_slab", Flag(true)}}),
         "Paint", true, true, "Paint"},
        {"a cornice keeps its text untrimmed", Filled({{"tip_pot", Text("Paint")}, {"tip_plint_pot", Text(" C1 ")}}),
         "Paint", true, false, " C1 "},
        {"an empty type leaves the ceiling unfinished", Filled({{"tip_pot", Text(" ")}}), "", false, false, ""},
        {"the switch wins over the type",
         Filled({{"tip_pot", Text("Paint")}, {"has_ceil", Flag(false)}, {"ceil_by_slab", Flag(true)},
                 {"tip_plint_pot", Text("C1")}}),
         "Paint", false, false, ""},
        {"the switch finishes a ceiling without a type",
         Filled({{"tip_pot", Text("not set")}, {"has_ceil", Flag(true)}}), "", true, false, ""},
    };
    for (const TypeCase& c : cases) ExpectTypes(c);

    // The floor follows the same rules with its own entries; the wall type is taken as it is.
    OtdRoom room;
    ZoneParams_ApplyTypes(Filled({{"tip_pol", Text(" Tiles ")}, {"tip_plint_pol", Text("BY TYPE")},
                                  {"floor_by_slab", Flag(true)}, {"tip_otd", Text(" W1 ")}}),
                          room);
    EXPECT_EQ(room.floorType.ToUtf8(), "Tiles");
    EXPECT_TRUE(room.hasFloor);
    EXPECT_TRUE(room.floorBySlab);
    EXPECT_EQ(room.skirtingType.ToUtf8(), "Tiles");
    EXPECT_EQ(room.wallType.ToUtf8(), " W1 ");
    // The same room is used again, so this also shows that the skirting from the first call is
    // cleared and not merely left alone. S1 isn't taken, because an unfinished floor has no
    // skirting.
    ZoneParams_ApplyTypes(Filled({{"tip_pol", Text("not set")}, {"tip_plint_pol", Text("S1")}}), room);
    EXPECT_FALSE(room.hasFloor);
    EXPECT_EQ(room.skirtingType.ToUtf8(), "");

    // An entry not found counts as absent.
    ZoneParamMap unfound = Filled({{"tip_pot", Text("not set")}});
    // The text still says "not set", yet the ceiling counts as finished: the found mark is looked
    // at before the value.
    unfound.Get("tip_pot").found = false;
    ExpectTypes({"not found", unfound, "", true, false, ""});
}

TEST_F(ZoneParamsHostTest, RussianWordsInAnyCase)
{
    Host::SetApplicationLanguage("RUS");
    // A new cache replaces the old one, so nothing gathered under the former language is left in
    // it.
    PropertyCache::Instance() = PropertyCache();
    // The words are recognised in capitals and mixed case, so Cyrillic letters have to be compared
    // without regard to case too.
    const TypeCase cases[] = {
        {"не задан", Filled({{"tip_pot", Text("НЕ ЗАДАН")}, {"tip_plint_pot", Text("по типу")}}), "", false,
         false, ""},
        {"по типу", Filled({{"tip_pot", Text("Окраска")}, {"tip_plint_pot", Text("По Типу")}}), "Окраска", true,
         false, "Окраска"},
        // The English words mean nothing to a Russian host.
        {"English words", Filled({{"tip_pot", Text("not set")}}), "not set", true, false, ""},
    };
    for (const TypeCase& c : cases) ExpectTypes(c);
}

TEST_F(ZoneParamsHostTest, MaterialsGoToTheirSlots)
{
    Load("zone_params.json");
    MaterialMemo memo;
    OtdRoom room;
    // Each entry takes another route to its index: a name found, a name with a leading blank, an
    // index given directly, a name that is a number, an unknown name and a blank text. The stored
    // text is trimmed and gets the same prefix in all of them, found or not.
    ZoneParams_ApplyMaterials(memo,
                              Filled({{"om_up", Text("Tile")},
                                      {"om_main", Text(" Plaster")},
                                      {"om_down", Integer(5, "Five ")},
                                      {"om_column", Text("12")},
                                      {"om_ceil", Text("Unknown")},
                                      {"om_reveals", Text("  ")}}),
                              room);
    struct Case {
        Int32 slot;
        Int16 material;
        const char* text;
    };
    const Case cases[] = {
        {Material_Up, 7, "0&#& Tile"},
        // The name is looked up as read, so a leading blank finds nothing.
        {Material_Main, 0, "0&#& Plaster"},
        {Material_Down, 5, "0&#& Five"},
        {Material_Column, 12, "0&#& 12"},  // no such material: the text read as a number
        {Material_Ceil, 0, "0&#& Unknown"},
        {Material_Reveals, 0, ""},  // a blank reveal material keeps the slot's default
        {Material_Floor, 0, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(room.materials[c.slot].material, c.material) << c.slot;
        EXPECT_EQ(room.materials[c.slot].text.ToUtf8(), c.text) << c.slot;
    }
    // On the same room, so a reveal material that does name something replaces the default that
    // the blank one left.
    ZoneParams_ApplyMaterials(memo, Filled({{"om_reveals", Text("Tile")}}), room);
    EXPECT_EQ(room.materials[Material_Reveals].material, 7);
    EXPECT_EQ(room.materials[Material_Reveals].text.ToUtf8(), "0&#& Tile");
}

TEST_F(ZoneParamsHostTest, MaterialNamesAreLookedUpOncePerMemo)
{
    Load("zone_params.json");
    MaterialMemo memo;
    // 42 is deliberately not the 7 this project gives Tile, so getting it back proves that the
    // memo is asked before the host.
    memo.Add("Tile", 42);
    ParamValueData tile = Text("Tile");
    MaterialName_ToIndex(memo, tile);
    EXPECT_EQ(tile.intValue, 42);

    ParamValueData plaster = Text("Plaster");
    MaterialName_ToIndex(memo, plaster);
    EXPECT_EQ(plaster.intValue, 3);
    // The index found in the host has been added to the memo, ready for the next zone with the
    // same material.
    EXPECT_EQ(memo.Get("Plaster"), 3);

    const UInt64 before = ReportedLineCount();
    for (int i = 0; i < 2; ++i) {
        ParamValueData unknown = Text("Unknown");
        // Set to 99 so that the 0 can only come from the lookup, which clears the index when the
        // name is unknown.
        unknown.intValue = 99;
        MaterialName_ToIndex(memo, unknown);
        EXPECT_EQ(unknown.intValue, 0);
    }
    // Only the first lookup of an unknown name reaches the host and reports.
    const UInt64 reported = ReportedLineCount() - before;
    // The first miss has to report something, or the equal counts below would prove nothing.
    EXPECT_GT(reported, 0u);
    ParamValueData again = Text("Unknown");
    MaterialName_ToIndex(memo, again);
    EXPECT_EQ(ReportedLineCount() - before, reported);

    // An integer already is an index. Its text Tile stands for 42 in the memo, but isn't looked
    // up.
    ParamValueData number = Integer(5, "Tile");
    MaterialName_ToIndex(memo, number);
    EXPECT_EQ(number.intValue, 5);
}

TEST(ZoneParamsTest, HeightsComeFromTheDownBandOrItsSwitch)
{
    struct Case {
        const char* name;
        ZoneParamMap map;
        double down;
        double main;
    };
    // The direct down height comes first, whatever the switch says. Without it, a switch that is
    // off gives 0 and ignores the 1.2, and one that is on takes the 1.2. If the switch is on with
    // no height beside it, the room keeps what it had.
    const Case cases[] = {
        {"nothing given", Filled({}), 0.4, 2.5},
        {"down height", Filled({{"height_down", Real(0.9)}, {"height_main", Real(2.7)}}), 0.9, 2.7},
        {"switch off", Filled({{"him_has_height_down", Flag(false)}, {"him_height_down", Real(1.2)}}), 0.0, 2.5},
        {"switch on", Filled({{"him_has_height_down", Flag(true)}, {"him_height_down", Real(1.2)}}), 1.2, 2.5},
        {"switch without a height", Filled({{"him_has_height_down", Flag(true)}}), 0.4, 2.5},
        {"down height wins over the switch",
         Filled({{"height_down", Real(0.8)}, {"him_has_height_down", Flag(false)}, {"him_height_down", Real(1.2)}}),
         0.8, 2.5},
    };
    for (const Case& c : cases) {
        OtdRoom room;
        // Neither value is 0, so a height left alone can be told from one that was set to 0.
        room.downHeight = 0.4;
        room.mainHeight = 2.5;
        ZoneParams_ApplyHeights(c.map, room);
        EXPECT_DOUBLE_EQ(room.downHeight, c.down) << c.name;
        EXPECT_DOUBLE_EQ(room.mainHeight, c.main) << c.name;
    }
}

TEST(ZoneParamsTest, ResultKeysGoToTheirFields)
{
    ZoneParamMap map;
    // Each entry's text is its own name, so the text found in a field tells which entry it came
    // from and a mix-up between two fields shows at once.
    for (const char* name :
         {"length_skirting.rawname", "length_cornice.rawname", "area_reveal.rawname", "om_ceil.rawname",
          "om_reveals.rawname", "om_up.rawname", "om_main.rawname", "om_down.rawname", "om_column.rawname",
          "om_ceil.rawname_bytype", "om_reveals.rawname_bytype", "om_up.rawname_bytype", "om_main.rawname_bytype",
          "om_down.rawname_bytype", "om_column.rawname_bytype", "om_ceil_cornice.rawname",
          "om_ceil_cornice.rawname_bytype"}) {
        ReadParam param;
        param.found = true;
        param.value = Text(name);
        map.Add(name, param);
    }
    OtdRoom room;
    ZoneParams_ApplyResultNames(map, room);
    EXPECT_EQ(room.skirtingLengthKey.ToUtf8(), "length_skirting.rawname");
    EXPECT_EQ(room.corniceLengthKey.ToUtf8(), "length_cornice.rawname");
    EXPECT_EQ(room.revealAreaKey.ToUtf8(), "area_reveal.rawname");
    // An empty text means that no entry reaches the field, which must hold even though the map is
    // full of other keys.
    const struct {
        Int32 slot;
        const char* key;
        const char* byType;
    } slots[] = {
        {Material_Ceil, "om_ceil.rawname", "om_ceil.rawname_bytype"},
        {Material_Reveals, "om_reveals.rawname", "om_reveals.rawname_bytype"},
        {Material_Up, "om_up.rawname", "om_up.rawname_bytype"},
        {Material_Main, "om_main.rawname", "om_main.rawname_bytype"},
        {Material_Down, "om_down.rawname", "om_down.rawname_bytype"},
        {Material_Column, "om_column.rawname", "om_column.rawname_bytype"},
        // The zone map has no by-type key for the skirting, and no field takes the cornice's own key.
        {Material_FloorSkirting, "", ""},
        {Material_CeilCornice, "", "om_ceil_cornice.rawname_bytype"},
        {Material_Floor, "", ""},
    };
    for (const auto& s : slots) {
        EXPECT_EQ(room.materials[s.slot].resultKey.ToUtf8(), s.key) << s.slot;
        EXPECT_EQ(room.materials[s.slot].resultByTypeKey.ToUtf8(), s.byType) << s.slot;
    }
}

TEST(ZoneParamsTest, CreateSwitches)
{
    struct Case {
        const char* name;
        ZoneParamMap map;
        bool all, column, wall, floor, ceil, reveal;
    };
    // Everything is created unless a switch says otherwise. If the switch for all is given, on or
    // off, the single ones aren't looked at. Without it, each single switch turns off its own kind
    // and the overall one stays on.
    const Case cases[] = {
        {"nothing given", Filled({}), true, true, true, true, true, true},
        {"all off decides alone",
         Filled({{"create_all_elements", Flag(false)}, {"create_wall_elements", Flag(true)}}), false, false, false,
         false, false, false},
        {"all on decides alone",
         Filled({{"create_all_elements", Flag(true)}, {"create_wall_elements", Flag(false)}}), true, true, true, true,
         true, true},
        {"each its own",
         Filled({{"create_column_elements", Flag(false)}, {"create_floor_elements", Flag(false)},
                 {"create_reveal_elements", Flag(false)}}),
         true, false, true, false, true, false},
        {"wall and ceiling", Filled({{"create_wall_elements", Flag(false)}, {"create_ceil_elements", Flag(false)}}),
         true, true, false, true, false, true},
    };
    for (const Case& c : cases) {
        OtdRoom room;
        ZoneParams_ApplyCreateSwitches(c.map, room);
        EXPECT_EQ(room.createElements, c.all) << c.name;
        EXPECT_EQ(room.createColumn, c.column) << c.name;
        EXPECT_EQ(room.createWall, c.wall) << c.name;
        EXPECT_EQ(room.createFloor, c.floor) << c.name;
        EXPECT_EQ(room.createCeil, c.ceil) << c.name;
        EXPECT_EQ(room.createReveal, c.reveal) << c.name;
    }
}

// The run's path: maps built and resolved, requests read, each room given a copy of the map.
class ZoneParamsReadTest : public TestHost::AddOnTest {
protected:
    // The order matters: the cache describes the loaded project, the maps are built after it, the
    // requests need both the maps and the listed elements, and only then is everything read in one
    // go. The tests work on these results. An element not listed here, like W-1, was never asked
    // for.
    void SetUp() override
    {
        TestHost::AddOnTest::SetUp();
        Load("zone_params.json");
        UpdatePropertyCache();
        ReadParamMap_BuildZone(zoneMap);
        ReadParamMap_BuildOpening(openingMap);
        for (const char* id : {"Z-PROPS", "Z-OLD", "Z-EMPTY"}) ElementsByType_Add(Id(id), 17, context.elementsByType);
        for (const char* id : {"WIN-1", "WIN-OFF"}) ElementsByType_Add(Id(id), 4, context.elementsByType);
        ElementsByType_Add(Id("D-1"), 5, context.elementsByType);
        RoomBook_BuildReadRequests(context, openingMap, zoneMap);
        ParamHelpers::ElementsRead(context.requests);
        // Cleared last, so a test sees only what reading a room or an opening reports.
        Host::ClearReport();
    }

    // Only the id, by which the results are found, and the height, which the bands are cut from,
    // are filled in. All else is the default, which the unreadable zones are expected to keep.
    OtdRoom Room(const char* zoneId) const
    {
        OtdRoom room;
        room.zoneGuid = Id(zoneId);
        room.height = 3.0;
        return room;
    }

    RoomBookContext context;
    ZoneParamMap zoneMap;
    OpeningParamMap openingMap;
    MaterialMemo memo;
};

TEST_F(ZoneParamsReadTest, ZoneWithProperties)
{
    OtdRoom room = Room("Z-PROPS");
    OtdRoom_ReadZoneParams(memo, room, context.requests, zoneMap);
    EXPECT_EQ(room.ceilingType.ToUtf8(), "Paint");
    EXPECT_TRUE(room.hasCeil);
    // The same text as the ceiling type, while the floor below stays without a type and
    // unfinished.
    EXPECT_EQ(room.corniceType.ToUtf8(), "Paint");
    EXPECT_EQ(room.floorType.ToUtf8(), "");
    EXPECT_FALSE(room.hasFloor);
    EXPECT_EQ(room.wallType.ToUtf8(), "W1");
    EXPECT_EQ(room.materials[Material_Main].material, 3);
    EXPECT_EQ(room.materials[Material_Main].text.ToUtf8(), "0&#& Plaster");
    // The stored key is the property's raw key in lower case, not the entry's name.
    EXPECT_EQ(room.materials[Material_Main].resultKey.ToUtf8(), "{@property:finish/main result}");
    EXPECT_EQ(room.materials[Material_Down].resultKey.ToUtf8(), "{@property:finish/down result}");
    EXPECT_EQ(room.skirtingLengthKey.ToUtf8(), "{@property:finish/skirting length}");
    EXPECT_FALSE(room.createFloor);
    EXPECT_TRUE(room.createWall);
    EXPECT_TRUE(room.createElements);
    // Height 3.0, main 2.7, down 0.9.
    EXPECT_NEAR(room.downHeight, 0.9, 1e-12);
    // The main height is 2.7 less the down band of 0.9, so reading a zone ends with the heights
    // being normalised.
    EXPECT_NEAR(room.mainHeight, 1.8, 1e-12);
    EXPECT_NEAR(room.upHeight, 0.3, 1e-12);
    EXPECT_NEAR(room.mainTop, 2.7, 1e-12);
    // The run's map stays unfilled for the next room.
    for (const auto& entry : zoneMap) {
        // Entries for result keys are left out of the check. The others must still be unfound,
        // because values filled into the shared map would be taken for the next room's.
        if (!entry.key.Contains("rawname")) {
            EXPECT_FALSE(entry.value.found) << entry.key.ToUtf8();
        }
    }
    EXPECT_EQ(Host::GetReportText(), "");
}

TEST_F(ZoneParamsReadTest, OldZoneObjectThroughItsGdlParameters)
{
    OtdRoom room = Room("Z-OLD");
    OtdRoom_ReadZoneParams(memo, room, context.requests, zoneMap);
    EXPECT_EQ(room.ceilingType.ToUtf8(), "Paint");
    // There is a ceiling type, yet the ceiling isn't finished, so the slab flag and the cornice
    // are off as well.
    EXPECT_FALSE(room.hasCeil);
    EXPECT_FALSE(room.ceilBySlab);
    EXPECT_EQ(room.corniceType.ToUtf8(), "");
    EXPECT_TRUE(room.hasFloor);
    EXPECT_EQ(room.materials[Material_Ceil].material, 7);
    EXPECT_NEAR(room.downHeight, 0.0, 1e-12);
    // With no down band and nothing above, the main band takes the room's full 3.0.
    EXPECT_NEAR(room.mainHeight, 3.0, 1e-12);
}

TEST_F(ZoneParamsReadTest, UnreadableZoneKeepsTheDefaults)
{
    // Z-EMPTY was among the requested zones, W-1 wasn't. Both end the same way: a message with the
    // element's id and a room left as it was.
    for (const char* id : {"Z-EMPTY", "W-1"}) {
        Host::ClearReport();
        OtdRoom room = Room(id);
        room.mainHeight = 2.2;
        OtdRoom_ReadZoneParams(memo, room, context.requests, zoneMap);
        const std::string report = Host::GetReportText();
        EXPECT_NE(report.find("Roombook: Can't read zone params"), std::string::npos) << id << report;
        EXPECT_NE(report.find(APIGuidToString(Id(id)).ToUtf8()), std::string::npos) << id << report;
        EXPECT_TRUE(room.hasCeil && room.hasFloor && room.createElements && room.createWall) << id;
        EXPECT_DOUBLE_EQ(room.mainHeight, 2.2) << id;  // not normalised either
        // With a height of 3.0 and a main height of 2.2, normalising would have made an upper band
        // of 0.8. It is still 0, so that step was skipped as well.
        EXPECT_DOUBLE_EQ(room.upHeight, 0.0) << id;
        EXPECT_TRUE(room.materials[Material_Main].text.IsEmpty()) << id;
        // Not even the result keys are set, although they come from the map and not from the
        // zone's own values.
        EXPECT_TRUE(room.materials[Material_Main].resultKey.IsEmpty()) << id;
    }
}

TEST_F(ZoneParamsReadTest, RevealDepthFromSillAndFrame)
{
    struct Case {
        const char* id;
        bool flipped;
        double depth;
        double frame;
        bool revealOn;
    };
    // The wall is 0.3 thick. Unflipped, the depth is what the sill and the frame leave of it: 0.3
    // - 0.1 - 0.07 = 0.13. Flipped, it is the sill's 0.1 alone.
    const Case cases[] = {
        {"WIN-1", false, 0.13, 0.07, true},  // 0.3 − 0.1 − 0.07
        {"WIN-1", true, 0.1, 0.07, true},
        // A negative frame is no frame, though it still counts in the depth; the switch turns the reveal off.
        {"WIN-OFF", false, 0.26, 0.0, false},
        {"D-1", false, 0.3, 0.0, false},  // no frame read: the wall's thickness, the switch untouched
    };
    OtdWall piece;
    piece.baseThickness = 0.3;
    for (const Case& c : cases) {
        OtdOpening opening;
        opening.guid = Id(c.id);
        opening.flipped = c.flipped;
        // The switch and the frame start with values the windows' results differ from: a true for
        // WIN-1 must have been read, and the 0.5 has to be replaced in every case, even for the
        // door that has no frame value.
        opening.revealOn = false;
        opening.frameThickness = 0.5;
        OtdOpening_ReadRevealParams(opening, context.requests, openingMap, piece);
        EXPECT_NEAR(opening.revealDepth, c.depth, 1e-12) << c.id << " " << c.flipped;
        EXPECT_DOUBLE_EQ(opening.frameThickness, c.frame) << c.id << " " << c.flipped;
        EXPECT_EQ(opening.revealOn, c.revealOn) << c.id << " " << c.flipped;
    }

    // An opening that was not read keeps its depth and loses its frame.
    OtdOpening unread;
    // W-1 isn't among the requests, so there is no result to find for it.
    unread.guid = Id("W-1");
    unread.revealDepth = 0.2;
    unread.frameThickness = 0.05;
    OtdOpening_ReadRevealParams(unread, context.requests, openingMap, piece);
    EXPECT_DOUBLE_EQ(unread.revealDepth, 0.2);
    EXPECT_DOUBLE_EQ(unread.frameThickness, 0.0);
    // The switch was never touched and still has its default.
    EXPECT_TRUE(unread.revealOn);
}

}  // namespace
