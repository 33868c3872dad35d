// The zone results of a finishing run: totals, per-room and by-type material tables queued for
// the zones, their column formats and the natural order of their rows.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>

#include "AddOnTest.hpp"
#include "ElementsReadWrite.hpp"
#include "Helpers.hpp"
#include "Host.hpp"
#include "HostFonts.hpp"
#include "TextMetrics.hpp"
#include "roombook/collect/ReadParamMap.hpp"
#include "roombook/collect/ZoneParams.hpp"
#include "roombook/results/ZoneResults.hpp"

namespace {

using namespace Roombook;

// The two spaces the tables pad with: U+2007 stands between the words of a name, and U+202F fills
// up to the area. Both are the default fills that the ColumnFormat tests below expect.
const GS::UniString Figure(u"\u2007");
const GS::UniString Narrow(u"\u202F");

bool Contains(const GS::UniString& text, const char* part) { return text.Contains(GS::UniString(part)); }

// Builds a wall piece whose area is simply length times height, since x1 is the only coordinate
// set: Wall(2.0, 2.5, ...) gives 5.00. Each string becomes one layer entry, and a single entry may
// itself list several materials separated by semicolons.
OtdWall Wall(double length, double height, TypeOtd type, std::initializer_list<const char*> layers)
{
    OtdWall wall;
    wall.x1 = length;
    wall.height = height;
    wall.draw.typeOtd = type;
    for (const char* text : layers) {
        ParamValueComposite layer;
        layer.text = text;
        wall.layers.Push(layer);
    }
    return wall;
}

// Builds a square slab piece with an area of side times side. The skirting length is passed on its
// own and isn't derived from the perimeter, so a test can choose it freely. On ceiling slabs the
// same field gives the cornice length.
OtdSlab Slab(double side, TypeOtd type, std::initializer_list<const char*> layers, double skirting = 0.0)
{
    OtdSlab slab;
    // The contour has to exist before contours[0] is filled on the next line.
    slab.polygon.contours.PushNew();
    slab.polygon.contours[0].vertices = {{0, 0}, {side, 0}, {side, side}, {0, side}};
    slab.draw.typeOtd = type;
    slab.skirtingLength = skirting;
    for (const char* text : layers) {
        ParamValueComposite layer;
        layer.text = text;
        slab.layers.Push(layer);
    }
    return slab;
}

// Rooms as the run reads them: keys and finishing type from the zones' properties.
class ZoneResultsTest : public TestHost::AddOnTest {
protected:
    // The order matters: the parameter maps must be built before the read requests that use them,
    // and the zones must be registered in elementsByType so that the requests cover them. The
    // values are then read into run.requests, where AddRoom and the writers look them up.
    void SetUp() override
    {
        TestHost::AddOnTest::SetUp();
        Load("zone_results.json");
        UpdatePropertyCache();
        ReadParamMap_BuildZone(zoneMap);
        ReadParamMap_BuildOpening(openingMap);
        for (const char* id : {"Z-A", "Z-B", "Z-C"}) ElementsByType_Add(Id(id), 17, run.elementsByType);
        RoomBook_BuildReadRequests(run, openingMap, zoneMap);
        ParamHelpers::ElementsRead(run.requests);
        // Messages from the setup are dropped, so the report checks in the tests see only what the
        // writing itself says.
        Host::ClearReport();
    }

    // Reads the zone's parameters into a room, stores it under its zone guid and returns the
    // stored entry rather than the local one. Pieces must be pushed through the returned reference
    // to be seen by WriteAll.
    OtdRoom& AddRoom(const char* id)
    {
        OtdRoom room;
        room.zoneGuid = Id(id);
        room.height = 3.0;
        OtdRoom_ReadZoneParams(memo, room, run.requests, zoneMap);
        run.rooms.Add(room.zoneGuid, room);
        return run.rooms.Get(room.zoneGuid);
    }

    // Follows the order of a run: every room is written on its own first, and then the by-type
    // tables are made once from all the rooms together.
    void WriteAll()
    {
        for (const auto& room : run.rooms) ZoneResult_Write(room.value, run.requests, results);
        ZoneResult_WriteByType(run.rooms, run.requests, results);
    }

    // Returns null both when nothing is queued for the zone and when only this key is absent,
    // which lets tests tell "not queued" from a queued empty text.
    const ParamValue* Queued(const char* zoneId, const char* key) const
    {
        const ParamDict* values = results.queue.GetPtr(Id(zoneId));
        return values == nullptr ? nullptr : values->GetPtr(key);
    }

    // A missing value fails the test through EXPECT_NE but doesn't stop it, because the fatal
    // ASSERT macros can't be used in a function that returns a value. The empty text returned then
    // lets the remaining checks run.
    GS::UniString QueuedText(const char* zoneId, const char* key) const
    {
        const ParamValue* value = Queued(zoneId, key);
        EXPECT_NE(value, nullptr) << zoneId << " " << key;
        return value != nullptr ? value->val.uniStringValue : GS::UniString();
    }

    RoomBookContext run;
    // Gathers the queue, the written zones, the by-type tables and the column formats over
    // successive writes. A test that needs a second, independent write must assign a new context
    // first.
    ZoneResultContext results;
    ZoneParamMap zoneMap;
    OpeningParamMap openingMap;
    MaterialMemo memo;
};

constexpr const char* MainKey = "{@property:results/main}";
constexpr const char* MainByTypeKey = "{@property:results/main by type}";
constexpr const char* DownKey = "{@property:results/down}";
constexpr const char* ColumnKey = "{@property:results/column}";
constexpr const char* CeilKey = "{@property:results/ceil}";
constexpr const char* SkirtingKey = "{@property:results/skirting}";
constexpr const char* CorniceKey = "{@property:results/cornice}";
constexpr const char* RevealsKey = "{@property:results/reveals}";

// Z-A gives 2.0 * 2.5 = 5.00 and Z-B gives 2.8 * 2.5 = 7.00. They share a type, so both receive
// the same table with 12.00. Z-C is of another type and keeps its own 1.2 * 2.5 = 3.00.
TEST_F(ZoneResultsTest, ByTypeTablesSumTheZonesOfOneType)
{
    AddRoom("Z-A").walls.Push(Wall(2.0, 2.5, TypeOtd_WallMain, {"Plaster"}));
    AddRoom("Z-B").walls.Push(Wall(2.8, 2.5, TypeOtd_WallMain, {"Plaster"}));
    AddRoom("Z-C").walls.Push(Wall(1.2, 2.5, TypeOtd_WallMain, {"Plaster"}));
    WriteAll();

    // The trailing space belongs to the row format: each area is followed by one.
    EXPECT_TRUE(Contains(QueuedText("Z-A", MainKey), "5.00 "));
    EXPECT_TRUE(Contains(QueuedText("Z-B", MainKey), "7.00 "));
    const GS::UniString byTypeA = QueuedText("Z-A", MainByTypeKey);
    EXPECT_TRUE(Contains(byTypeA, "12.00 "));
    EXPECT_EQ(QueuedText("Z-B", MainByTypeKey), byTypeA);
    const GS::UniString byTypeC = QueuedText("Z-C", MainByTypeKey);
    EXPECT_TRUE(Contains(byTypeC, "3.00 "));
    EXPECT_FALSE(Contains(byTypeC, "12.00"));
    EXPECT_EQ(results.zones.GetSize(), 3u);
    EXPECT_EQ(Host::GetReportText(), "");
}

// The rooms have only main wall finish, so their other result keys have no rows. Such a key is
// queued with "-", but the usual comparison with the value already read still applies, and an
// equal "-" isn't queued again.
TEST_F(ZoneResultsTest, HeldKeysWithoutFinishGetADashUnlessTheyHoldOne)
{
    AddRoom("Z-A").walls.Push(Wall(2.0, 2.5, TypeOtd_WallMain, {"Plaster"}));
    AddRoom("Z-C").walls.Push(Wall(2.0, 2.5, TypeOtd_WallMain, {"Plaster"}));
    WriteAll();
    for (const char* key : {DownKey, ColumnKey, CeilKey}) EXPECT_EQ(QueuedText("Z-A", key), "-") << key;
    // Z-C's ceiling table already reads "-".
    EXPECT_EQ(Queued("Z-C", CeilKey), nullptr);
    EXPECT_EQ(QueuedText("Z-C", ColumnKey), "-");
}

TEST_F(ZoneResultsTest, UnchangedTablesAreNotQueuedButTotalsAre)
{
    AddRoom("Z-A").walls.Push(Wall(2.0, 2.5, TypeOtd_WallMain, {"Plaster", "Paint"}));
    WriteAll();
    const GS::UniString mainText = QueuedText("Z-A", MainKey);
    const GS::UniString byTypeText = QueuedText("Z-A", MainByTypeKey);

    // The next run reads what this one wrote.
    ParamDict& values = run.requests.Get(Id("Z-A"));
    values.Get(MainKey).val.uniStringValue = mainText;
    values.Get(MainByTypeKey).val.uniStringValue = byTypeText;
    // Without a new context the entries of the first write would still be in the queue and the
    // null checks below would fail.
    results = ZoneResultContext();
    WriteAll();
    EXPECT_EQ(Queued("Z-A", MainKey), nullptr);
    EXPECT_EQ(Queued("Z-A", MainByTypeKey), nullptr);
    // The room has no slabs, yet its skirting total is queued: totals skip the comparison that
    // holds back unchanged tables.
    EXPECT_NE(Queued("Z-A", SkirtingKey), nullptr);
}

// Only pieces that are both valid and enabled count. Skirting is 12.0, without the 0.5 of the
// disabled floor slab. Cornice is the ceiling slab's 11.0. Reveals are areas: 0.9 * 2.0 + 0.5 *
// 2.0 + 0.5 * 2.0 = 3.8. The main wall is no reveal, and each of the two excluded 9.0 pieces would
// have added 18.0.
TEST_F(ZoneResultsTest, TotalsCountValidEnabledPieces)
{
    OtdRoom& room = AddRoom("Z-C");
    room.slabs.Push(Slab(3.0, TypeOtd_Floor, {}, 12.0));
    room.slabs.Push(Slab(3.0, TypeOtd_Floor, {}, 0.5));
    room.slabs.Push(Slab(3.0, TypeOtd_Ceil, {}, 11.0));
    room.slabs[1].enabled = false;
    room.walls.Push(Wall(0.9, 2.0, TypeOtd_RevealMain, {}));
    room.walls.Push(Wall(0.5, 2.0, TypeOtd_RevealUp, {}));
    room.walls.Push(Wall(0.5, 2.0, TypeOtd_RevealDown, {}));
    room.walls.Push(Wall(4.0, 2.0, TypeOtd_WallMain, {}));
    room.walls.Push(Wall(9.0, 2.0, TypeOtd_RevealMain, {}));
    room.walls.Push(Wall(9.0, 2.0, TypeOtd_RevealMain, {}));
    room.walls[4].valid = false;
    room.walls[5].enabled = false;
    WriteAll();

    const struct {
        const char* key;
        double value;
        const char* text;
    } cases[] = {{SkirtingKey, 12.0, "12.000"}, {CorniceKey, 11.0, "11.000"}, {RevealsKey, 3.8, "3.800"}};
    for (const auto& c : cases) {
        const ParamValue* value = Queued("Z-C", c.key);
        // Fatal here, because the pointer is dereferenced on the following lines.
        ASSERT_NE(value, nullptr) << c.key;
        EXPECT_NEAR(value->val.doubleValue, c.value, 1e-9) << c.key;
        EXPECT_EQ(value->val.uniStringValue.ToUtf8(), c.text) << c.key;
        EXPECT_EQ(value->fromGuid, Id("Z-C")) << c.key;
    }
}

// Each pass leaves exactly one of the two flags false: first createElements, then collected.
// Either one alone must keep the room out of both the queue and the list of zones.
TEST_F(ZoneResultsTest, NothingForRoomsNotCreatingOrNotCollected)
{
    for (const bool create : {false, true}) {
        results = ZoneResultContext();
        // A copy is enough, as the room is handed straight to ZoneResult_Write and not looked up
        // in run.rooms.
        OtdRoom room = AddRoom("Z-A");
        room.walls.Push(Wall(2.0, 2.5, TypeOtd_WallMain, {"Plaster"}));
        room.createElements = create;
        room.collected = !create;
        ZoneResult_Write(room, run.requests, results);
        EXPECT_TRUE(results.queue.IsEmpty()) << create;
        EXPECT_TRUE(results.zones.IsEmpty()) << create;
        // Lets the next pass add Z-A to an empty table again.
        run.rooms.Clear();
    }
}

// One finish without result keys stops all the material tables of the zone, even the main walls,
// whose own keys are intact. The totals don't depend on those keys and are still queued.
TEST_F(ZoneResultsTest, MissingResultPropertiesAreReportedAndTotalsStillQueued)
{
    OtdRoom& room = AddRoom("Z-A");
    room.walls.Push(Wall(2.0, 2.5, TypeOtd_WallMain, {"Plaster"}));
    room.slabs.Push(Slab(2.0, TypeOtd_Floor, {"Tile"}, 8.0));
    // As when the project has no ceiling result property at all.
    room.materials[Material_Ceil].resultKey.Clear();
    room.materials[Material_Ceil].resultByTypeKey.Clear();
    WriteAll();

    EXPECT_TRUE(Host::GetReportText().find("RoomBook: Properties for recording finish layers to the Zone were not "
                                           "found.\nRecording will not be performed. Missing "
                                           "'quill_mark_fin_ceil_result' ") != std::string::npos)
        << Host::GetReportText();
    EXPECT_EQ(Queued("Z-A", MainKey), nullptr);
    EXPECT_EQ(Queued("Z-A", MainByTypeKey), nullptr);
    EXPECT_NE(Queued("Z-A", SkirtingKey), nullptr);
    // The zone isn't listed as written, so it adds nothing to the by-type tables either.
    EXPECT_TRUE(results.zones.IsEmpty());
    EXPECT_TRUE(results.byType.IsEmpty());
}

// Names are tidied before they are laid out: "Tile  A " loses its double and trailing spaces and
// gets a figure space between its words, "0&#& Board" is shown as "Board", and a name containing
// "----" gives no row at all. With a height of 1.0 the areas equal the wall lengths.
TEST_F(ZoneResultsTest, TableRowsAreNamesFilledToTheColumnsThenTheirAreas)
{
    OtdRoom& room = AddRoom("Z-A");
    room.walls.Push(Wall(2.0, 1.0, TypeOtd_WallDown, {"Tile  A "}));
    room.walls.Push(Wall(1.5, 1.0, TypeOtd_WallDown, {"0&#& Board"}));
    room.walls.Push(Wall(1.5, 1.0, TypeOtd_WallDown, {"Bad ---- name"}));
    WriteAll();

    // The formats are stored by property key while the tables are written, so this lookup is valid
    // only after WriteAll.
    const ColumnFormat& format = results.formats.Get(DownKey);
    EXPECT_EQ(format.fontIndex, 1);
    const GS::UniString text = QueuedText("Z-A", DownKey);
    EXPECT_FALSE(Contains(text, "Bad"));
    // Board before Tile, one separator between them.
    const UIndex separator = text.FindFirst(format.rowSeparator);
    ASSERT_NE(separator, GS::MaxUIndex);
    const GS::UniString first = text.GetPrefix(separator);
    // MaxUSize as the length takes everything after the separator, so a third row would show up in
    // second and break its checks.
    const GS::UniString second = text.GetSubstring(separator + format.rowSeparator.GetLength(), GS::MaxUSize);
    EXPECT_TRUE(first.BeginsWith("Board"));
    EXPECT_TRUE(first.EndsWith(Narrow + "1.50 "));
    EXPECT_TRUE(second.BeginsWith("Tile" + Figure + "A"));
    EXPECT_TRUE(second.EndsWith(Narrow + "2.00 "));
    // Each row spans both columns: name and area each fall short by less than two fills.
    const double full = format.materialWidth + format.areaWidth;
    for (const GS::UniString& row : {first, second}) {
        // The last character, the space after the area, lies outside the columns and is left out
        // of the measured width.
        const double width = QueryTextWidth(format.fontIndex, format.fontSize, row.GetPrefix(row.GetLength() - 1));
        EXPECT_LE(width, full + 0.01) << row.ToUtf8();
        EXPECT_GT(width, full - 4 * format.fill2Width) << row.ToUtf8();
    }
}

// A name too wide for its column goes on over several lines. The lines before the last carry the
// filler in the area column, and the area itself stands once, at the very end.
TEST_F(ZoneResultsTest, LongNamesWrapWithTheFillerInTheAreaColumn)
{
    AddRoom("Z-A").walls.Push(
        Wall(2.0, 1.0, TypeOtd_WallDown, {"Ceramic tile on a cement adhesive layer over waterproofing membrane"}));
    WriteAll();
    const ColumnFormat& format = results.formats.Get(DownKey);
    const GS::UniString text = QueuedText("Z-A", DownKey);
    EXPECT_GE(text.Count(format.areaFiller), 1u);
    EXPECT_TRUE(text.EndsWith("2.00 "));
    EXPECT_EQ(text.Count("2.00"), 1u);
}

// Each wall is 4.0 * 2.5 = 10.0. "Paint;Plaster;Paint" counts Paint once per piece, so Paint is
// 10.0 + 10.0 = 20.0 and Plaster 10.0, while the disabled wall leaves no entry. Skirting and
// cornice come from the slabs' skirting lengths, listed under the slab's text and not its layers.
TEST_F(ZoneResultsTest, AreasByPieceTypeLayerAndSlope)
{
    OtdRoom room;
    room.walls.Push(Wall(4.0, 2.5, TypeOtd_WallMain, {"Paint;Plaster;Paint"}));
    room.walls.Push(Wall(4.0, 2.5, TypeOtd_WallMain, {"Paint"}));
    room.walls.Push(Wall(4.0, 2.5, TypeOtd_WallMain, {"Hidden"}));
    room.walls[2].enabled = false;
    room.slabs.Push(Slab(2.0, TypeOtd_Floor, {"Tile"}, 0.0005));
    room.slabs.Push(Slab(2.0, TypeOtd_Floor, {"Tile"}, 0.002));
    room.slabs[1].text = "Skirting A";
    room.slabs[1].draw.baseType = API_MeshID;
    // The factor is sqrt(1 + 0.75 * 0.75) = 1.25, so this slab counts 4.0 * 1.25 = 5.0 beside the
    // 4.0 of the flat one.
    room.slabs[1].slopeX = 0.75;  // a factor of 1.25
    room.slabs.Push(Slab(1.0, TypeOtd_Ceil, {"Paint"}, 3.0));
    room.slabs[2].text = "Cornice B";

    const FinishAreaTable areas = ZoneResult_CollectAreas(room);
    const MaterialAreas& walls = areas.Get(TypeOtd_WallMain);
    EXPECT_EQ(walls.GetSize(), 2u);
    EXPECT_NEAR(walls.Get("Paint"), 20.0, 1e-9);
    EXPECT_NEAR(walls.Get("Plaster"), 10.0, 1e-9);
    EXPECT_NEAR(areas.Get(TypeOtd_Floor).Get("Tile"), 4.0 + 5.0, 1e-9);
    ASSERT_TRUE(areas.ContainsKey(TypeOtd_Skirting));
    // Only the slab with 0.002 has a row; the one with 0.0005 leaves none.
    EXPECT_EQ(areas.Get(TypeOtd_Skirting).GetSize(), 1u);
    EXPECT_NEAR(areas.Get(TypeOtd_Skirting).Get("Skirting A"), 0.002, 1e-12);
    EXPECT_NEAR(areas.Get(TypeOtd_Cornice).Get("Cornice B"), 3.0, 1e-12);
}

TEST_F(ZoneResultsTest, AbsurdRowsAreCutAtTheCaps)
{
    ColumnFormat format;
    // The separator alone is as long as the cap for the whole table, so no second row can fit
    // behind the first.
    format.rowSeparator = GS::UniString(MaxTableTextCharacters, u'-');
    const GS::UniString longName(2000, u'x');
    const GS::UniString text =
        ColumnFormat_TableText(format, {MaterialRow(longName, 1.0), MaterialRow("Paint", 2.0)});
    // The name is cut to exactly the cap: the character at that index already belongs to what
    // follows the name.
    EXPECT_TRUE(text.BeginsWith(GS::UniString(MaxTableNameCharacters, u'x')));
    EXPECT_NE(text[MaxTableNameCharacters], u'x');
    EXPECT_TRUE(text.EndsWith("1.00 "));  // the second row would pass the table's cap
}

// Equal texts under one type add up, 2.0 + 0.5 = 2.5, while 9e-7 and the text with "----" leave no
// entry. Merging sums equal texts across the listed types, so Paint becomes 2.5 + 1.0 = 3.5, and a
// type absent from the table, such as 2, contributes nothing.
TEST(FinishAreaTableTest, AddIgnoresTinyAreasAndDashedTextsAndMergeSumsTypes)
{
    FinishAreaTable table;
    FinishAreaTable_Add(table, 1, "Paint", 2.0);
    FinishAreaTable_Add(table, 1, "Paint", 0.5);
    FinishAreaTable_Add(table, 1, "Tiny", 9e-7);
    FinishAreaTable_Add(table, 1, "x----y", 3.0);
    FinishAreaTable_Add(table, 13, "Paint", 1.0);
    FinishAreaTable_Add(table, 13, "Beam", 1.0);
    EXPECT_EQ(table.Get(1).GetSize(), 1u);
    EXPECT_NEAR(table.Get(1).Get("Paint"), 2.5, 1e-12);

    EXPECT_EQ(FinishAreaTable_MergeTypes(table, {1}).GetSize(), 1u);
    EXPECT_TRUE(FinishAreaTable_MergeTypes(table, {2}).IsEmpty());
    const MaterialAreas merged = FinishAreaTable_MergeTypes(table, {1, 2, 13});
    EXPECT_NEAR(merged.Get("Paint"), 3.5, 1e-12);
    EXPECT_NEAR(merged.Get("Beam"), 1.0, 1e-12);
}

// Runs of digits compare by value with leading zeros ignored, so "M9" precedes "M10" and "a01"
// equals "a1". The long numbers check that this holds beyond the range of an int and even of 64
// bits, where a plain conversion would overflow.
TEST(NaturalCompareBytesTest, Cases)
{
    const struct {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"M9", "M10", -1},
        {"a01", "a1", 0},
        {"a1b", "a001b", 0},
        {"a", "a1", -1},
        {"a1", "a", 1},
        {"", "", 0},
        {"1", "a", -1},  // a digit comes before any other byte
        {"b", "a", 1},
        {"x123456789012", "x99", 1},
        {"x123456789012", "x123456789013", -1},
        {"x99999999999999999999", "x0099999999999999999999", 0},
        {"x3000000000", "x2999999999", 1},
        {"\xd0\x90", "A", -1},  // bytes compare signed
    };
    for (const auto& c : cases) {
        const int result = NaturalCompareBytes(c.a, c.b);
        // Only the sign is compared, reduced to -1, 0 or 1, since the size of the result isn't
        // fixed for every case. The reversed call must give the opposite sign, which sorting
        // relies on.
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " | " << c.b;
        const int reverse = NaturalCompareBytes(c.b, c.a);
        EXPECT_EQ((reverse > 0) - (reverse < 0), -c.sign) << c.b << " | " << c.a;
    }
    // Numbers that fit give their difference.
    EXPECT_EQ(NaturalCompareBytes("5", "3"), 2);
    // The largest difference an int can still hold.
    EXPECT_EQ(NaturalCompareBytes("2147483647", "0"), 2147483647);
}

// Five materials give four rows: "a01" and "a1" compare equal and merge into one row, 2.0 + 3.0 =
// 5.0, shown as "a1". Upper case comes first because the letters compare as bytes.
TEST(MaterialAreasOrderTest, NaturalOrderAndEqualTextsSummed)
{
    MaterialAreas materials;
    materials.Add("M10", 1.0);
    materials.Add("a01", 2.0);
    materials.Add("M9", 4.0);
    materials.Add("a1", 3.0);
    materials.Add("M123456789012", 5.0);
    const GS::Array<MaterialRow> rows = MaterialAreas_Order(materials);
    // Fatal, so that the indexing below can't run past the end.
    ASSERT_EQ(rows.GetSize(), 4u);
    EXPECT_EQ(rows[0].first, "M9");
    EXPECT_EQ(rows[1].first, "M10");
    EXPECT_EQ(rows[2].first, "M123456789012");
    EXPECT_EQ(rows[3].first, "a1");
    EXPECT_NEAR(rows[3].second, 5.0, 1e-12);
}

class ColumnFormatTest : public TestHost::AddOnTest {
protected:
    // A new table for each call means the fixed "key" never meets a format parsed from an earlier
    // description.
    ColumnFormat Parse(const char* description)
    {
        ColumnFormatTable formats;
        ColumnFormat_Parse(description, "key", formats);
        return formats.Get("key");
    }
};

// The first format has to be parsed before the GOST font is installed, because it checks the
// fallback to Arial. Apart from the font, both formats must have the same defaults, and braces
// without usable fields count as no format.
TEST_F(ColumnFormatTest, DefaultsUseTheGostFontOrArial)
{
    const ColumnFormat arial = Parse("quill_mark_fin_main_result");
    EXPECT_EQ(arial.fontIndex, 1);
    const short gost = Host::InstallFont("GOST 2.304 type A", "LiberationMono-Italic.ttf");
    ASSERT_GT(gost, 0);
    for (const ColumnFormat& format : {arial, Parse("quill_mark_fin_main_result {no format}")}) {
        EXPECT_DOUBLE_EQ(format.fontSize, 2.5);
        EXPECT_EQ(format.fill1, Figure);
        EXPECT_EQ(format.fill2, Narrow);
        // Widths rounded to whole fills and dashes.
        EXPECT_NEAR(format.areaWidth, 20.0, format.fill2Width);
        // The material width may be off by up to two dashes, as the separator row is made of whole
        // dashes. The area width is rounded to the much finer fill2.
        EXPECT_NEAR(format.materialWidth, 40.0, 2 * QueryTextWidth(format.fontIndex, 2.5, "-"));
        EXPECT_TRUE(format.areaFiller.EndsWith(Narrow + " "));
        EXPECT_TRUE(format.rowSeparator.EndsWith("- "));
    }
    EXPECT_EQ(Parse("").fontIndex, gost);
}

// The fields are material width, area width, font size, font name, fill1 and fill2, in that order.
// Here "nbs" yields the figure space and "ns" the narrow one.
TEST_F(ColumnFormatTest, FormatInBraces)
{
    const ColumnFormat format = Parse("Result quill_mark_fin_main_result {45;15;2.5;Arial;nbs;ns}");
    EXPECT_EQ(format.fontIndex, 1);
    EXPECT_DOUBLE_EQ(format.fontSize, 2.5);
    EXPECT_EQ(format.fill1, Figure);
    EXPECT_EQ(format.fill2, Narrow);
    EXPECT_NEAR(format.areaWidth, 15.0, format.fill2Width);
    EXPECT_NEAR(format.materialWidth, 45.0, 2 * QueryTextWidth(1, 2.5, "-"));

    // Fields fall back one by one: a width of 1e12, a negative size, nan, inf, plain text or an
    // empty field gives the default without disturbing its neighbours. An unknown font gives index
    // 1. In the last case a zero-width fill, which could never pad a column, and an empty last
    // field both become a plain space, whereas fills left out entirely keep their defaults.
    const struct {
        const char* description;
        double material;
        double area;
        double size;
        short font;
        const char* fill1;
        const char* fill2;
    } cases[] = {
        {"{1e12;20}", 50.0, 20.0, 2.5, 1, "\u2007", "\u202F"},
        {"{30;1e12;-1}", 30.0, 20.0, 2.5, 1, "\u2007", "\u202F"},
        {"{nan;inf;abc}", 50.0, 20.0, 2.5, 1, "\u2007", "\u202F"},
        {"{;;5;Times New Roman;S;x}", 50.0, 20.0, 5.0, 2, " ", "x"},
        {"{40;20;2.5;No such font;\u200B;}", 40.0, 20.0, 2.5, 1, " ", " "},
    };
    for (const auto& c : cases) {
        const ColumnFormat parsed = Parse(c.description);
        EXPECT_EQ(parsed.fontIndex, c.font) << c.description;
        EXPECT_DOUBLE_EQ(parsed.fontSize, c.size) << c.description;
        EXPECT_EQ(parsed.fill1, c.fill1) << c.description;
        EXPECT_EQ(parsed.fill2, c.fill2) << c.description;
        EXPECT_NEAR(parsed.areaWidth, c.area, parsed.fill2Width + 1e-9) << c.description;
        EXPECT_NEAR(parsed.materialWidth, c.material, 2 * QueryTextWidth(parsed.fontIndex, c.size, "-") + 1e-9)
            << c.description;
        // A width of 1e12 taken literally would need a separator far beyond this length.
        EXPECT_LT(parsed.rowSeparator.GetLength(), 10002u) << c.description;
    }
    // Unusable fields are replaced silently, without a message to the user.
    EXPECT_EQ(Host::GetReportText(), "");
}

}  // namespace
