// Zones collected into rooms: heights, edges, relations, walls found along edges, links, and
// the openings, strips and slabs made from the links.
#include <string>

#include "API/ErrorCodes.hpp"
#include "AddOnTest.hpp"
#include "HostCalls.hpp"
#include "HostEditing.hpp"
#include "roombook/collect/ReadCache.hpp"
#include "roombook/collect/RoomCollection.hpp"
#include "roombook/collect/RoomElements.hpp"

namespace {

using namespace Roombook;

// Collects zones against a project loaded from JSON, first one zone at a time and then whole runs,
// and checks the filled room, the link table and the report text. The fixture owns the tables that
// Collect hands over by reference, so links pile up over several calls within a test. The run
// tests keep the same tables in a RoomBookContext and go through it in a set order: preparation,
// rooms, elements, because a later step reads what an earlier one left there. Failures are planted
// by the name of a host call, and the counts of host calls show what was cached or skipped.
const API_Guid FinishItem = APIGuidFromString("F1000000-0000-4000-8000-000000000001");

class RoomCollectionTest : public TestHost::AddOnTest {
protected:
    // The report is cleared last, so that anything written while the project loads cannot upset
    // the tests that compare the whole report with an empty string.
    void SetUp() override
    {
        TestHost::AddOnTest::SetUp();
        Load("room_collection.json");
        stories.Push(Story{0, 0, 0.0, 3.0});
        // The 3.0 is the level of story 1, from which the level of Z-HOLE is worked out below.
        stories.Push(Story{1, 1, 3.0, 0.0});
        Host::ClearReport();
    }

    // Fill zoneSlabs or meshSources before the call if the zone should get slabs or meshes, and
    // read links after it. Without a cache argument the collection runs on direct host reads.
    bool Collect(const char* zone, OtdRoom& room, ReadCache* cache = nullptr)
    {
        return OtdRoom_CollectInfo(stories, Id(zone), room, links, zoneSlabs, cache, meshSources);
    }

    // Gives null both when the kind has no table and when the element is not in it, so check the
    // pointer before using it. The pointer leads into links; fetch it again after another Collect.
    // A zone stands in the list once for each time the link was made.
    const GS::Array<API_Guid>* Zones(Int32 kind, const char* element) const
    {
        const auto* elements = links.GetPtr(kind);
        return elements == nullptr ? nullptr : elements->GetPtr(Id(element));
    }

    // The context a run has after its preparation: relation kinds, finishing items and stories.
    static void Prepare(RoomBookContext& context)
    {
        // The kinds and their count are separate fields and have to be set together. The zone-slab
        // and mesh tables stay empty here; tests that need them call RoomBook_PrepareZones
        // instead.
        context.relationKinds = RelationKinds;
        context.relationKindCount = RelationKindCount;
        // Elements carrying this classification item count as finishing, which is what keeps W-FIN
        // out of the surface sources.
        context.classItems.Put(FinishItem, true);
        context.stories.Push(Story{0, 0, 0.0, 3.0});
        context.stories.Push(Story{1, 1, 3.0, 0.0});
    }

    static std::string Report() { return Host::GetReportText(); }

    GS::Array<Story> stories;
    // Relation kind, then element, then the zones linked to it, with repeats until they are made
    // unique.
    LinkTable links;
    // The slabs lying over a zone, filed under the zone.
    ZoneSlabTable zoneSlabs;
    // The meshes under a zone, filed under the zone.
    GS::HashTable<API_Guid, GS::Array<MeshFloorSource>> meshSources;
};

// ---- one zone ----

TEST_F(RoomCollectionTest, ZoneWithWallsFoundAlongItsEdges)
{
    OtdRoom room;
    // Filed before the collection, so that S-FLOOR arrives by two ways, as a relation and from
    // this table. That gives its count of 2 further down.
    zoneSlabs.Put(Id("Z-1"), {Id("S-FLOOR")});
    ASSERT_TRUE(Collect("Z-1", room));
    EXPECT_EQ(Report(), "");
    EXPECT_TRUE(room.collected);
    EXPECT_EQ(room.zoneGuid, Id("Z-1"));
    // An exact comparison works because the height has been rounded to whole millimetres, which
    // gives the same double as the literal.
    EXPECT_EQ(room.height, 2.7);
    EXPECT_EQ(room.level, 0.0);
    EXPECT_EQ(room.materials[Material_Zone].material, 7);

    // Found at the midpoints of the three wall reductions on the outline, each edge running
    // as the outline does.
    ASSERT_EQ(room.wallEdges.GetSize(), 3u);
    const struct {
        const char* wall;
        Geometry::Sector edge;
    } found[] = {{"W-S", {{0, 0}, {4, 0}}}, {"W-E", {{4, 0}, {4, 3}}}, {"W-N", {{4, 3}, {0, 3}}}};
    for (const auto& f : found) {
        const GS::Array<Geometry::Sector>* edges = room.wallEdges.GetPtr(Id(f.wall));
        ASSERT_NE(edges, nullptr) << f.wall;
        ASSERT_EQ(edges->GetSize(), 1u) << f.wall;
        EXPECT_EQ((*edges)[0].c1, f.edge.c1) << f.wall;
        EXPECT_EQ((*edges)[0].c2, f.edge.c2) << f.wall;
    }
    // The outline: four edges and the zero-length one closing the contour.
    ASSERT_EQ(room.outlineEdges.GetSize(), 5u);
    // Index 3 is the west side, from (0,3) to (0,0). No wall reduction lies on it, so W-W is
    // absent from wallEdges and comes in as a wall part instead.
    EXPECT_EQ(room.outlineEdges[3].c1, (Geometry::Point2D{0, 3}));
    EXPECT_EQ(room.outlineEdges[4].c1, (Geometry::Point2D{0, 0}));
    EXPECT_EQ(room.outlineEdges[4].c2, (Geometry::Point2D{0, 0}));
    ASSERT_EQ(room.wallParts.GetSize(), 1u);
    EXPECT_EQ(room.wallParts[0].guid, Id("W-W"));

    // The zone's own floor piece.
    EXPECT_EQ(room.zoneSlab.draw.baseGuid, Id("Z-1"));
    EXPECT_EQ(room.zoneSlab.draw.baseType, 17);
    EXPECT_EQ(room.zoneSlab.draw.favoriteType, 8);
    EXPECT_EQ(room.zoneSlab.draw.material.material, 7);
    // The outline is 4 by 3, so 12. The area is computed from coordinates, hence the tolerance.
    EXPECT_NEAR(Geometry::GetArea(room.zoneSlab.polygon), 12.0, 1e-9);

    // Related walls and slabs, walls found by search (twice: related too), the slab of the
    // zone-slab table (twice) and the openings of the found walls.
    const struct {
        Int32 kind;
        const char* element;
        USize times;
    } linked[] = {{1, "W-S", 2},     {1, "W-E", 2},    {1, "W-N", 2}, {1, "W-W", 1}, {1, "W-FIN", 1},
                  {8, "S-FLOOR", 2}, {8, "S-CEIL", 1}, {5, "D-1", 1}, {4, "WIN-1", 1}};
    for (const auto& l : linked) {
        const GS::Array<API_Guid>* zones = Zones(l.kind, l.element);
        ASSERT_NE(zones, nullptr) << l.element;
        // Repeats are expected at this stage, since a single collection appends without looking
        // for an earlier entry. RoomBook_CollectRooms is where the lists end up unique.
        EXPECT_EQ(zones->GetSize(), l.times) << l.element;
        EXPECT_EQ((*zones)[0], Id("Z-1")) << l.element;
    }
}

TEST_F(RoomCollectionTest, ZoneWithAHoleNumbersItsEdgesAsTheHostDoes)
{
    OtdRoom room;
    ASSERT_TRUE(Collect("Z-HOLE", room));
    // Story 1 at 3, base 0.1 above it, level offset 0.05.
    EXPECT_EQ(room.level, 3.15);
    EXPECT_EQ(room.height, 2.5);
    EXPECT_EQ(room.story, 1);
    // Both contours have four edges and one zero-length closing entry: 5 + 5 = 10. The closing
    // entries therefore sit at indices 4 and 9, and dropping them would shift the numbers of the
    // hole's edges.
    ASSERT_EQ(room.outlineEdges.GetSize(), 10u);
    for (const UIndex zero : {4u, 9u}) {
        EXPECT_EQ(room.outlineEdges[zero].c1, (Geometry::Point2D{0, 0})) << zero;
        EXPECT_EQ(room.outlineEdges[zero].c2, (Geometry::Point2D{0, 0})) << zero;
    }
    // Room edge 6 is the hole's first edge.
    EXPECT_EQ(room.outlineEdges[5].c1, (Geometry::Point2D{11, 1}));
    // Room edges are numbered from 1 and the array from 0, so room edge 6 is at index 5.
    EXPECT_EQ(room.outlineEdges[5].c2, (Geometry::Point2D{12, 1}));
    EXPECT_TRUE(room.wallEdges.IsEmpty());  // no wall reduction on the outline
}

TEST_F(RoomCollectionTest, ZoneEdgesFromTheReductions)
{
    // The sectors as the host hands them out, before the room adds its closing entries: the
    // outline has 4 + 4 = 8 here against 10 in the room for the same zone.
    ReductionSectors sectors;
    ASSERT_EQ(RoomReductions_Collect(Id("Z-HOLE"), sectors), NoError);
    // Both contours of the outline, the column square, the lower triangle; kind 7 is dropped.
    EXPECT_EQ(sectors.outline.GetSize(), 8u);
    EXPECT_EQ(sectors.columns.GetSize(), 4u);
    EXPECT_EQ(sectors.lower.GetSize(), 3u);
    EXPECT_TRUE(sectors.walls.IsEmpty());
    EXPECT_EQ(sectors.columns[0].c1, (Geometry::Point2D{13, 3}));
    // The last side ends where the first began, so the square is closed by a real edge and not by
    // a repeated point.
    EXPECT_EQ(sectors.columns[3].c2, (Geometry::Point2D{13, 3}));

    // Outside an enumeration the callback only releases the polygon.
    API_RoomReductionPolyType polygon;
    polygon.type = 1;
    polygon.nCoords = 4;
    polygon.nSubPolys = 1;
    // Index 0 is a dummy and the points run from 1 to 3, the index at which subPolys ends the
    // single contour. The last point repeats the first to close it.
    polygon.coords = {API_Coord{}, API_Coord{0, 0}, API_Coord{1, 0}, API_Coord{0, 0}};
    polygon.subPolys = {0, 3};
    // The callback is given no target, so it depends on one set up for the length of an
    // enumeration. If that target outlived the enumeration, this polygon would land in sectors and
    // push the outline above 8.
    RoomReductions_CollectSectors(&polygon);
    // A null polygon has to be accepted as well.
    RoomReductions_CollectSectors(nullptr);
    EXPECT_TRUE(sectors.outline.GetSize() == 8u);
}

TEST_F(RoomCollectionTest, ZoneWithoutReductionsHasNoEdges)
{
    // Lost reductions cost the room its edges but not its place: the relations still make it
    // usable, and nothing is reported.
    Host::FailHostCall("ACAPI_Element_RoomReductions", APIERR_GENERAL);
    OtdRoom room;
    ASSERT_TRUE(Collect("Z-1", room));  // usable through its relations
    EXPECT_TRUE(room.outlineEdges.IsEmpty());
    EXPECT_TRUE(room.wallEdges.IsEmpty());
    // Walls are searched at the midpoints of wall reductions, so without reductions there is no
    // point to search at.
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_Element_SearchElementByCoord"), 0);
    EXPECT_EQ(Report(), "");
}

TEST_F(RoomCollectionTest, ZoneWithReductionsBrokenOffHasNoEdges)
{
    // The outline and the first wall reduction are handed out, then the enumeration fails.
    Host::FailHostCall("ACAPI_Element_RoomReductions/polygon", APIERR_GENERAL, 2);
    OtdRoom room;
    ASSERT_TRUE(Collect("Z-1", room));
    // What had already arrived must be thrown away. Wall parts name outline edges by number, so
    // half an outline could put a part on the wrong edge.
    EXPECT_TRUE(room.outlineEdges.IsEmpty());
    EXPECT_TRUE(room.wallEdges.IsEmpty());
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_Element_SearchElementByCoord"), 0);
}

TEST_F(RoomCollectionTest, ZoneWithNothingAroundItIsLeftOut)
{
    OtdRoom room;
    // Being left out is no error: the result is false, yet the report stays empty.
    EXPECT_FALSE(Collect("Z-EMPTY", room));
    EXPECT_FALSE(room.collected);
    EXPECT_EQ(Report(), "");
    // A mesh under it is enough.
    MeshFloorSource mesh;
    mesh.elementGuid = Id("S-FLOOR");
    // The entry under the zone is what counts here. S-FLOOR is a slab, and the collection accepts
    // it without objection.
    meshSources.Put(Id("Z-EMPTY"), {mesh});
    // A second room object, so that nothing left from the refused attempt can make this one pass.
    OtdRoom withMesh;
    EXPECT_TRUE(Collect("Z-EMPTY", withMesh));
    EXPECT_EQ(withMesh.meshFloorSources.GetSize(), 1u);
}

TEST_F(RoomCollectionTest, HeightAndLevelRoundedToMillimetres)
{
    struct Case {
        double height;
        double base;
        double offset;
        double roundedHeight;
        double roundedLevel;
    };
    // In the second case 1.0625 m is 1062.5 mm and becomes 1063, while the level, -1.0 - 0.0625 =
    // -1.0625, becomes -1.063. These values are exact in binary, so they are true halves. In the
    // third, 2700.49 mm drops to 2700 and 0.49 mm to 0.
    const Case cases[] = {
        {2.7, 3.0, 0.05, 2.7, 3.05},
        {1.0625, -1.0, -0.0625, 1.063, -1.063},  // halves away from zero
        {2.70049, 0.0, 0.00049, 2.7, 0.0},
    };
    for (const Case& c : cases) {
        API_Element zone;
        zone.zone.roomHeight = c.height;
        zone.zone.roomFlrLevOffset = c.offset;
        OtdRoom room;
        // The base is passed apart from the zone element. The level is base plus level offset,
        // rounded after adding: 3.0 + 0.05 gives 3.05.
        OtdRoom_SetHeightAndLevel(zone, c.base, room);
        // Compared within a few units in the last place, because dividing back to metres need not
        // give the literal's exact bits.
        EXPECT_DOUBLE_EQ(room.height, c.roundedHeight) << c.height;
        EXPECT_DOUBLE_EQ(room.level, c.roundedLevel) << c.height;
    }
}

struct CollectFailure {
    const char* what;
    const char* zone;
    const char* failingCall;  // none: the project itself fails
    const char* message;
    const char* element;      // the element the line names
    // Whether the line starts with the error mark. This does not follow from failingCall: the
    // search case plants no failure and still has the mark.
    bool hostError;
    // The result expected from the collection, false when the problem costs the run this room.
    bool usable;
};

// Joins the fixture with the parameter, so every CollectFailure runs as a test of its own with new
// tables.
class RoomCollectionFailureTest : public RoomCollectionTest, public ::testing::WithParamInterface<CollectFailure> {};

TEST_P(RoomCollectionFailureTest, IsReportedOnce)
{
    const CollectFailure& c = GetParam();
    // Has to be planted before the collection starts. With no call named, the faulty zone in the
    // project brings about the failure.
    if (c.failingCall != nullptr) Host::FailHostCall(c.failingCall, APIERR_GENERAL);
    OtdRoom room;
    EXPECT_EQ(Collect(c.zone, room), c.usable);
    // The mark, if any, comes straight before the function name. The case "low" gives
    // "OtdRoom_CollectInfo err: room.height < 0.0001 GUID element: " followed by the zone's GUID.
    const std::string line = std::string(c.hostError ? "!! ERROR !!" : "") + "OtdRoom_CollectInfo err: " + c.message +
                             " GUID element: " + APIGuidToString(Id(c.element)).ToUtf8();
    const std::string report = Report();
    EXPECT_EQ(TestHost::Occurrences(report, line), 1u) << report;
    // One line break means one line in total, so no other layer may report the same failure again.
    EXPECT_EQ(TestHost::Occurrences(report, "\n"), 1u) << report;
    if (c.failingCall != nullptr) {
        EXPECT_NE(report.find("APIERR_GENERAL"), std::string::npos) << report;
    }
}

// The names come from the field what, which GoogleTest wants unique and free of spaces and dashes.
// In the openings case the line names W-S and not the zone, because openings are asked for wall by
// wall among the walls found along the outline.
INSTANTIATE_TEST_SUITE_P(
    Collection, RoomCollectionFailureTest,
    ::testing::Values(
        CollectFailure{"zone", "Z-1", "ACAPI_Element_Get", "ACAPI_Element_Get zone", "Z-1", true, false},
        CollectFailure{"low", "Z-LOW", nullptr, "room.height < 0.0001", "Z-LOW", false, false},
        CollectFailure{"memo", "Z-1", "ACAPI_Element_GetMemo", "ACAPI_Element_GetMemo zone", "Z-1", true, false},
        CollectFailure{"relations", "Z-1", "ACAPI_Element_GetRelations", "ACAPI_Element_GetRelations zone", "Z-1",
                       true, false},
        // Z-GAP's wall reduction has no wall; its relations keep it.
        CollectFailure{"search", "Z-GAP", nullptr, "ACAPI_Element_SearchElementByCoord element not found", "Z-GAP",
                       true, true},
        CollectFailure{"openings", "Z-1", "ACAPI_Element_GetConnectedElements", "ACAPI_Element_GetConnectedElements",
                       "W-S", true, false}),
    [](const ::testing::TestParamInfo<CollectFailure>& info) { return std::string(info.param.what); });

// ---- the run's zones ----

TEST_F(RoomCollectionTest, CollectRoomsLinksEachElementOnce)
{
    RoomBookContext context;
    Prepare(context);
    const GS::Array<API_Guid> zones = {Id("Z-1"), Id("Z-EMPTY"), Id("Z-HOLE")};
    Int32 counter = 0;
    ASSERT_TRUE(RoomBook_CollectRooms(zones, context, "Collect", counter));
    // Zones that are left out count as progress too: three zones handled, two rooms kept.
    EXPECT_EQ(counter, 3);
    ASSERT_EQ(context.rooms.GetSize(), 2u);
    EXPECT_TRUE(context.rooms.ContainsKey(Id("Z-1")));
    EXPECT_TRUE(context.rooms.ContainsKey(Id("Z-HOLE")));
    // Z-EMPTY is listed here although it has no room, so this list cannot stand in for the keys of
    // rooms.
    EXPECT_EQ(context.elementsByType.Get(API_ZoneID), zones);

    // Each element once per zone, whether it was related, found by search, a surface source or
    // an opening of a linked wall.
    for (const auto& kind : context.links)
        for (const auto& element : kind.value) EXPECT_EQ(element.value.GetSize(), 1u) << kind.key;
    const auto& doors = context.links.Get(API_DoorID);
    // D-1 is reached from W-S as a found wall and again as a linked wall, and still makes one
    // entry.
    ASSERT_EQ(doors.GetSize(), 1u);
    EXPECT_TRUE(doors.ContainsKey(Id("D-1")));
    EXPECT_TRUE(context.links.Get(API_WindowID).ContainsKey(Id("WIN-1")));

    // The finishing wall is no surface source; the others are read once each.
    const OtdRoom& room = context.rooms.Get(Id("Z-1"));
    EXPECT_TRUE(room.candidates.ok);
    for (const RoomSurfaceSource& source : room.candidates.sources)
        EXPECT_NE(source.elementGuid, Id("W-FIN"));
    EXPECT_EQ(context.elementsByType.Get(API_WallID).GetSize(), 5u);  // W-S, W-E, W-N, W-W, W-HOLE

    // Windows and doors of the three walls found by search, then of the six linked walls with
    // the other filter; each request once.
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_Element_SearchElementByCoord"), 3);
    // 6 requests for the found walls and 12 for the linked ones, 18 in all. A higher count would
    // mean that a request already answered went to the host again.
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_Element_GetConnectedElements"), 3 * 2 + 6 * 2);
    // Windows and doors under two filters make four cached answers for one wall. The filter has to
    // be part of the key, or one answer would stand in for the other.
    EXPECT_EQ(context.readCache.connected.Get(Id("W-S")).GetSize(), 4u);
}

TEST_F(RoomCollectionTest, CollectRoomsStopsWhenTheUserCancels)
{
    RoomBookContext context;
    Prepare(context);
    // Chosen so that the first zone gets through and the second does not.
    Host::SetProcessCancelAfter(2);
    Int32 counter = 0;
    EXPECT_FALSE(RoomBook_CollectRooms({Id("Z-1"), Id("Z-HOLE")}, context, "Collect", counter));
    // A cancelled run keeps the rooms it had already collected, so the result, not the table,
    // tells whether the collection is complete.
    EXPECT_EQ(context.rooms.GetSize(), 1u);
}

TEST_F(RoomCollectionTest, UnreadableOpeningsOfALinkedWallStopCollection)
{
    // Z-HOLE's wall is related, not found: its openings are read after the last zone.
    RoomBookContext context;
    Prepare(context);
    Host::FailHostCall("ACAPI_Element_GetConnectedElements", APIERR_BADID);
    Int32 counter = 0;
    EXPECT_FALSE(RoomBook_CollectRooms({Id("Z-HOLE")}, context, "Collect", counter));
    const std::string report = Report();
    // The line carries the name of OtdRoom_CollectInfo although the failure comes after the zones
    // are done.
    EXPECT_EQ(TestHost::Occurrences(report, "!! ERROR !!OtdRoom_CollectInfo err: ACAPI_Element_GetConnectedElements "),
              1u)
        << report;
    EXPECT_NE(report.find("APIERR_BADID"), std::string::npos) << report;
}

TEST_F(RoomCollectionTest, UniqueElementsKeepsTheFirstOfEachZone)
{
    LinkTable table;
    const API_Guid a = Id("Z-1"), b = Id("Z-HOLE"), w = Id("W-S");
    // The first occurrences keep their order: b, a, b, a, a becomes b, a. Sorting would break
    // this.
    table[API_WallID][w] = {b, a, b, a, a};
    table[API_MeshID][w] = {a, a};  // not a relation kind: left as it is
    RoomRelations_UniqueElements(table);
    EXPECT_EQ(table[API_WallID][w], (GS::Array<API_Guid>{b, a}));
    EXPECT_EQ(table[API_MeshID][w].GetSize(), 2u);

    GS::HashTable<API_Guid, bool> set;
    set.Put(a, true);
    // The keys make the set. An entry whose value is false is copied like the others.
    set.Put(b, false);
    GS::Array<API_Guid> array = {w};
    // Appends to the array, so w stays in front.
    GuidSet_ToArray(set, array);
    EXPECT_EQ(array, (GS::Array<API_Guid>{w, a, b}));
}

// ---- elements of the rooms ----

TEST_F(RoomCollectionTest, CollectElementsMakesOpeningsStripsAndSlabs)
{
    RoomBookContext context;
    const GS::Array<API_Guid> zones = {Id("Z-1")};
    // The real preparation is used here because the meshes and zone slabs checked below come from
    // its tables.
    ASSERT_TRUE(RoomBook_PrepareZones(context, zones));
    Int32 counter = 0;
    ASSERT_TRUE(RoomBook_CollectRooms(zones, context, "Collect", counter));
    ASSERT_TRUE(RoomBook_CollectElements(context, "Elements", counter));
    EXPECT_EQ(Report(), "");

    ASSERT_EQ(context.openings.GetSize(), 2u);
    EXPECT_EQ(context.openings.Get(Id("W-S")).GetSize(), 1u);  // related and found: one door
    EXPECT_TRUE(context.openings.Get(Id("W-E"))[0].side);

    const OtdRoom& room = context.rooms.Get(Id("Z-1"));
    // Three strips along found edges and one of W-W's wall part; the finishing wall has none.
    ASSERT_EQ(room.walls.GetSize(), 4u);
    for (const OtdWall& strip : room.walls) EXPECT_NE(strip.draw.baseGuid, Id("W-FIN"));
    // Looked up by base element, so that nothing rests on the order of the three edge strips.
    const OtdWall* south = nullptr;
    for (const OtdWall& strip : room.walls)
        if (strip.draw.baseGuid == Id("W-S")) south = &strip;
    ASSERT_NE(south, nullptr);
    ASSERT_EQ(south->openings.GetSize(), 1u);
    EXPECT_EQ(south->openings[0].guid, Id("D-1"));
    const OtdWall& west = room.walls[3];  // of the wall part, made last
    EXPECT_EQ(west.draw.baseGuid, Id("W-W"));
    // Outline edge 4 from end to end, in the direction of the outline.
    EXPECT_EQ((Geometry::Point2D{west.x0, west.y0}), (Geometry::Point2D{0, 3}));
    EXPECT_EQ((Geometry::Point2D{west.x1, west.y1}), (Geometry::Point2D{0, 0}));

    EXPECT_EQ(room.floorSlabs, GS::Array<API_Guid>{Id("S-FLOOR")});
    EXPECT_EQ(room.ceilingSlabs, GS::Array<API_Guid>{Id("S-CEIL")});
    // One source for the floor slab and one for the ceiling slab.
    EXPECT_EQ(room.surfaceSources.GetSize(), 2u);
    // The mesh under the zone is read as a candidate and again for its floor.
    EXPECT_EQ(context.elementsByType.Get(API_MeshID), (GS::Array<API_Guid>{Id("M-1"), Id("M-1")}));
    EXPECT_EQ(context.elementsByType.Get(API_ZoneID), zones);
}

TEST_F(RoomCollectionTest, CollectElementsStopsWhenTheUserCancels)
{
    RoomBookContext context;
    Prepare(context);
    Int32 counter = 0;
    ASSERT_TRUE(RoomBook_CollectRooms({Id("Z-1")}, context, "Collect", counter));
    // Set after the rooms are collected; any earlier and it would cancel that step instead.
    Host::SetProcessCancelAfter(0);
    EXPECT_FALSE(RoomBook_CollectElements(context, "Elements", counter));
    // The cancel is noticed before the first opening is read.
    EXPECT_TRUE(context.openings.IsEmpty());
}

TEST_F(RoomCollectionTest, PrepareZonesFindsTheMeshesUnderTheZones)
{
    RoomBookContext context;
    ASSERT_TRUE(RoomBook_PrepareZones(context, {Id("Z-1"), Id("Z-EMPTY")}));
    // Compares addresses: the context points at the shared list of kinds.
    EXPECT_EQ(context.relationKinds, RelationKinds);
    EXPECT_EQ(context.relationKindCount, 7);
    EXPECT_EQ(context.stories.GetSize(), 2u);
    EXPECT_TRUE(context.classItems.ContainsKey(FinishItem));
    EXPECT_EQ(context.zoneSlabs.Get(Id("Z-1")), (GS::Array<API_Guid>{Id("S-FLOOR"), Id("S-CEIL")}));
    ASSERT_EQ(context.meshFloorSources.GetSize(), 2u);
    EXPECT_EQ(context.meshFloorSources.Get(Id("Z-1"))[0].elementGuid, Id("M-1"));
    // A zone may have several meshes under it, and they are kept side by side.
    EXPECT_EQ(context.meshFloorSources.Get(Id("Z-EMPTY")).GetSize(), 2u);
    EXPECT_EQ(Report(), "");
}

TEST_F(RoomCollectionTest, PrepareZonesStopsAtAnUnreadableZonePolygon)
{
    RoomBookContext context;
    // W-S is a wall and has no zone polygon. It stands last, so two good zones before it do not
    // save the preparation.
    EXPECT_FALSE(RoomBook_PrepareZones(context, {Id("Z-1"), Id("Z-EMPTY"), Id("W-S")}));
    const std::string report = Report();
    const std::string line =
        "!! ERROR !!Mesh discovery: Zone polygon unavailable; stopped before writing GUID element: ";
    EXPECT_EQ(TestHost::Occurrences(report, line + APIGuidToString(Id("W-S")).ToUtf8()), 1u) << report;
    // Kinds and stories are filled before the polygons are read and stay after a failure. A
    // context from a failed preparation is therefore partly filled and must not be used further.
    EXPECT_EQ(context.relationKindCount, 7);
    EXPECT_EQ(context.stories.GetSize(), 2u);
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_Element_GetElemList"), 1);  // the slabs; no mesh is looked for

    Host::ClearReport();
    Host::FailHostCall("ACAPI_Element_GetMemo", APIERR_MEMFULL);
    // A new context, since the first one already holds the results of the failed attempt.
    RoomBookContext again;
    EXPECT_FALSE(RoomBook_PrepareZones(again, {Id("Z-1")}));
    // When the host gives a reason, its code name follows the GUID on the same line.
    EXPECT_EQ(TestHost::Occurrences(Report(), line + APIGuidToString(Id("Z-1")).ToUtf8() + " APIERR_MEMFULL"), 1u)
        << Report();
}

// ---- mesh floors ----

TEST_F(RoomCollectionTest, MeshFloorSnapshotsRefreshedOnlyForUnchangedMeshes)
{
    struct Case {
        const char* what;
        const char* mesh;
        const char* source;  // none: the mesh itself
        Int32 type;
        Int32 mode;
        bool codeOne;
        bool refreshed;
        // The value expected in snapshotStatus: 1 with a body, 2 for a mesh read without one, 0
        // where no snapshot was taken.
        Int32 status;
    };
    // The first case is the plain one, and each of the others changes a single thing in it, so a
    // refusal points to that one condition.
    const Case cases[] = {
        {"mesh with a body", "M-1", nullptr, 10, 0, false, true, 1},
        {"mesh without body", "M-BARE", nullptr, 10, 0, false, true, 2},
        {"unreadable body", "M-BROKEN", nullptr, 10, 0, false, false, 0},
        {"structure code changed", "M-1", nullptr, 10, 0, true, false, 0},
        {"computed body", "M-1", nullptr, 10, 1, false, false, 0},
        {"not filed as mesh", "M-1", nullptr, 8, 0, false, false, 0},
        {"not a mesh", "S-FLOOR", nullptr, 10, 0, false, false, 0},
        {"a part of it", "M-1", "M-BARE", 10, 0, false, false, 0},
    };
    for (const Case& c : cases) {
        MeshFloorSource source;
        source.elementGuid = Id(c.mesh);
        // Without a part the source is the mesh itself. A differing GUID means a part of the mesh,
        // which is not refreshed.
        source.sourceGuid = Id(c.source != nullptr ? c.source : c.mesh);
        source.elementType = c.type;
        source.preparationMode = c.mode;
        source.codeOne = c.codeOne;
        OtdRoom room;
        room.meshFloorSources = {source};
        ReadCache cache;
        EXPECT_EQ(OtdRoom_RefreshMeshFloorSnapshots(room, &cache), c.refreshed) << c.what;
        const MeshFloorSource& kept = room.meshFloorSources[0];
        EXPECT_EQ(kept.snapshotStatus, c.status) << c.what;
        // Set together with the status, so a null GUID goes with status 0. A mesh without a body
        // still gets its GUID.
        EXPECT_EQ(kept.snapshotGuid, c.refreshed ? source.sourceGuid : APINULLGuid) << c.what;
        EXPECT_EQ(kept.bodies.GetSize(), c.status == 1 ? 1u : 0u) << c.what;

        // The same source refused above is now passed over and the answer turns to true, so false
        // means that a needed snapshot could not be taken.
        room.hasFloor = false;  // nothing to refresh: always fine
        EXPECT_TRUE(OtdRoom_RefreshMeshFloorSnapshots(room, &cache)) << c.what;
    }
    OtdRoom empty;
    // With no sources there is nothing to read, and a null cache is fine.
    EXPECT_TRUE(OtdRoom_RefreshMeshFloorSnapshots(empty, nullptr));
}

}  // namespace
