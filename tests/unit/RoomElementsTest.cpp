// Openings filed under their walls, wall strips along zone edges and wall parts, floor and
// ceiling slabs of rooms, and the slabs overlapping each zone.
#include <string>

#include "API/ErrorCodes.hpp"
#include "AddOnTest.hpp"
#include "HostCalls.hpp"
#include "roombook/collect/ReadCache.hpp"
#include "roombook/collect/RoomElements.hpp"

namespace {

using namespace Roombook;

// Feeds single openings, walls and slabs to the functions that place them in rooms, then checks
// the rooms, the opening table and the lists by element type. Openings have to be read before
// walls, because a strip takes its openings from the table filed under its wall and cuts them to
// its own stretch. Rooms are made by hand with just the level, height and edges a case needs. The
// last tests build the table of slabs over zones straight from the loaded project.
const API_Guid FinishItem = APIGuidFromString("F1000000-0000-4000-8000-000000000001");

class RoomElementsTest : public TestHost::AddOnTest {
protected:
    void SetUp() override
    {
        TestHost::AddOnTest::SetUp();
        Load("room_elements.json");
        stories.Push(Story{0, 0, 0.0, 3.0});
        stories.Push(Story{1, 1, 3.0, 0.0});
        Host::ClearReport();
    }

    // The remaining fields keep their defaults, under which the room counts as collected; tests
    // that want it skipped switch that off themselves.
    static OtdRoom Room(double level, double height)
    {
        OtdRoom room;
        room.level = level;
        room.height = height;
        return room;
    }

    // The order of the points matters, since a strip runs from the first to the second and may so
    // run against its wall.
    static Geometry::Sector Edge(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y1}}; }

    // Call this before making strips, or they come out without openings. Results are added to what
    // openings and byType already hold.
    void ReadOpenings(std::initializer_list<const char*> ids)
    {
        for (const char* id : ids) Opening_Create_One(stories, Id(id), openings, byType);
    }

    // The wall's strips in a room on story 0 with the given edges and parts.
    GS::Array<OtdWall> Strips(const char* wall, const GS::Array<Geometry::Sector>& edges,
                              const GS::Array<RoomWallPart>& parts, const GS::Array<Geometry::Sector>& outline)
    {
        OtdRoom room = Room(0.0, 3.0);
        // With no edges the wall gets no entry at all, as for a wall that was not found along the
        // outline.
        if (!edges.IsEmpty()) room.wallEdges.Put(Id(wall), edges);
        room.wallParts = parts;
        room.outlineEdges = outline;
        // Replaces the room of an earlier call, so a loop over cases starts without old strips.
        // The openings and byType stay as they were.
        rooms.Put(Id("Z-A"), room);
        OtdWall_Create_FromWall(stories, Id(wall), {Id("Z-A")}, rooms, openings, byType, nullptr);
        return rooms.Get(Id("Z-A")).walls;
    }

    // A type that was never listed counts as 0.
    USize Listed(Int32 type) const
    {
        const GS::Array<API_Guid>* list = byType.GetPtr(type);
        return list == nullptr ? 0 : list->GetSize();
    }

    struct Opened {
        const char* id;
        double width;
        // Measured from the start of the strip to the middle of what is left of the opening.
        double position;
        bool flipped;
    };

    // A failed ASSERT in here leaves this helper but not the test that called it. The size is
    // checked first because the loop indexes the strip's openings by the expected ones, in the
    // same order.
    static void ExpectOpenings(const OtdWall& strip, std::initializer_list<Opened> expected, const std::string& what)
    {
        ASSERT_EQ(strip.openings.GetSize(), expected.size()) << what;
        UIndex i = 0;
        for (const Opened& e : expected) {
            const OtdOpening& o = strip.openings[i++];
            EXPECT_EQ(o.guid, Id(e.id)) << what;
            EXPECT_NEAR(o.width, e.width, 1e-9) << what << " " << e.id;
            EXPECT_NEAR(o.position, e.position, 1e-9) << what << " " << e.id;
            EXPECT_EQ(o.flipped, e.flipped) << what << " " << e.id;
        }
    }

    // The ends are compared in order, so a strip that runs the wrong way fails.
    static void ExpectSegment(const OtdWall& strip, const Geometry::Sector& s, const std::string& what)
    {
        EXPECT_NEAR(strip.x0, s.c1.x, 1e-9) << what;
        EXPECT_NEAR(strip.y0, s.c1.y, 1e-9) << what;
        EXPECT_NEAR(strip.x1, s.c2.x, 1e-9) << what;
        EXPECT_NEAR(strip.y1, s.c2.y, 1e-9) << what;
    }

    GS::Array<Story> stories;
    // Filed by zone GUID. A zone without an entry is passed over by the functions under test.
    GS::HashTable<API_Guid, OtdRoom> rooms;
    // The openings as read, whole and in wall coordinates, filed under the wall they sit in.
    OpeningTable openings;
    ElementsByType byType;
};

// ---- openings ----

TEST_F(RoomElementsTest, OpeningsFiledUnderTheirWallAsRead)
{
    ReadOpenings({"WIN-1", "D-1", "WIN-FLAT", "D-NARROW", "WIN-FLIP", "S-FLOOR"});
    // Six elements go in and three are kept, in two walls: WIN-1 and D-1 in W-S, and WIN-FLIP in
    // W-FLIP.
    ASSERT_EQ(openings.GetSize(), 2u);
    const GS::Array<OtdOpening>& wall = openings.Get(Id("W-S"));
    ASSERT_EQ(wall.GetSize(), 2u);  // the flat window and the narrow door are left out
    const OtdOpening& window = wall[0];
    EXPECT_EQ(window.guid, Id("WIN-1"));
    EXPECT_TRUE(window.isWindow);
    EXPECT_EQ(window.width, 1.2);
    EXPECT_EQ(window.height, 1.2);
    // The middle of the window. With a width of 1.2 it reaches from -0.1 to 1.1 and so sticks out
    // before the wall's start. It is filed uncut; the cutting is done for each strip.
    EXPECT_EQ(window.position, 0.5);
    EXPECT_EQ(window.lower, 0.9);
    EXPECT_TRUE(window.revealOn);
    EXPECT_EQ(window.revealDepth, 0.0);
    EXPECT_EQ(window.frameThickness, 0.0);
    const OtdOpening& door = wall[1];
    EXPECT_EQ(door.guid, Id("D-1"));
    EXPECT_FALSE(door.isWindow);
    EXPECT_EQ(door.position, 2.5);
    EXPECT_FALSE(window.side);
    ASSERT_EQ(openings.Get(Id("W-FLIP")).GetSize(), 1u);
    EXPECT_TRUE(openings.Get(Id("W-FLIP"))[0].side);
    // Windows and doors alike are read as type 4; a slab is no opening.
    ASSERT_EQ(Listed(API_WindowID), 3u);
    EXPECT_EQ(Listed(API_DoorID), 0u);
    EXPECT_EQ(Host::GetReportText(), "");
}

TEST_F(RoomElementsTest, UnreadableOpeningIsReportedAndLeftOut)
{
    Host::FailHostCall("ACAPI_Element_Get", APIERR_GENERAL);
    ReadOpenings({"WIN-1"});
    EXPECT_TRUE(openings.IsEmpty());
    // The listing must wait for a successful read, or later steps would get an element that has no
    // data.
    EXPECT_EQ(Listed(API_WindowID), 0u);
    const std::string report = Host::GetReportText();
    EXPECT_EQ(TestHost::Occurrences(report, "!! ERROR !!Opening_Create_One err: ACAPI_Element_Get "), 1u) << report;
    EXPECT_NE(report.find("APIERR_GENERAL"), std::string::npos) << report;
}

// ---- wall strips ----

TEST_F(RoomElementsTest, StripsAlongEdgesCarryTheOpeningsOverTheirStretch)
{
    ReadOpenings({"WIN-1", "D-1"});
    struct Case {
        const char* what;
        Geometry::Sector edge;
        bool reversed;
        std::initializer_list<Opened> openings;
    };
    // In the first case the window, -0.1 to 1.1, keeps 1 to 1.1: width 0.1, middle 0.05 from the
    // strip's start. Reversed over the whole wall it keeps 0 to 1.1 with its middle at 0.55, which
    // counted from the other end is 4 - 0.55 = 3.45. The door's middle goes from 2.5 to 4 - 2.5 =
    // 1.5.
    const Case cases[] = {
        // The stretch 1–4 of the wall: 0.1 of the window is left at its start.
        {"codirectional", Edge(1, 0.1, 4, 0.1), false, {{"WIN-1", 0.1, 0.05, false}, {"D-1", 0.9, 1.5, false}}},
        // Against the wall the positions run back from the stretch's end.
        {"reversed", Edge(4, 0.1, 0, 0.1), true, {{"WIN-1", 1.1, 3.45, true}, {"D-1", 0.9, 1.5, true}}},
        {"across", Edge(0, 0, 0, 3), false, {}},
    };
    for (const Case& c : cases) {
        // The cases share one opening table, so the cutting has to work on copies; otherwise the
        // first case would spoil the widths of the second.
        const GS::Array<OtdWall> strips = Strips("W-S", {c.edge}, {}, {});
        ASSERT_EQ(strips.GetSize(), 1u) << c.what;
        const OtdWall& strip = strips[0];
        ExpectSegment(strip, c.edge, c.what);
        // A strip across the wall counts as not reversed, and it takes no openings.
        EXPECT_EQ(strip.reversed, c.reversed) << c.what;
        EXPECT_EQ(strip.height, 3.0) << c.what;
        EXPECT_EQ(strip.baseThickness, 0.2) << c.what;
        EXPECT_EQ(strip.draw.baseGuid, Id("W-S")) << c.what;
        ExpectOpenings(strip, c.openings, c.what);
    }
    // Bottoms are absolute: the wall's base plus the sill.
    const GS::Array<OtdWall> strips = Strips("W-S", {Edge(0, 0.1, 4, 0.1)}, {}, {});
    // The wall stands at 0, so the sill height of 0.9 is also the absolute bottom.
    EXPECT_EQ(strips[0].openings[0].bottom, 0.9);
    EXPECT_EQ(strips[0].openings[1].bottom, 0.0);
}

TEST_F(RoomElementsTest, StripsOfWallParts)
{
    ReadOpenings({"WIN-1", "D-1", "WIN-FLIP"});
    // Shaped like a collected outline, with the zero-length closing edge at the end. Parts name
    // these edges by number, counted from 1.
    const GS::Array<Geometry::Sector> along = {Edge(0, 0.1, 4, 0.1), Edge(4, 0.1, 4, 3), Geometry::Sector{}};
    const GS::Array<Geometry::Sector> against = {Edge(4, 0.1, 0, 0.1), Edge(4, 0.1, 4, 3), Geometry::Sector{}};
    struct Case {
        const char* what;
        const char* wall;
        // The wall, the number of the outline edge, and the stretch from and to.
        RoomWallPart part;
        const GS::Array<Geometry::Sector>* outline;
        Geometry::Sector segment;
        bool reversed;
        std::initializer_list<Opened> openings;
    };
    // On the stretch 0.5 to 3.5 the window keeps 0.5 to 1.1: width 0.6, middle 0.3 from the start.
    // Against the wall the strip is 3 long, so the middles become 3 - 0.3 = 2.7 and 3 - 2.0 = 1.0.
    // The part across the wall takes its whole outline edge, since the stretch has no meaning
    // there.
    const Case cases[] = {
        {"stretch", "W-S", {Id("W-S"), 1, 0.5, 3.5}, &along, Edge(0.5, 0.1, 3.5, 0.1), false,
         {{"WIN-1", 0.6, 0.3, false}, {"D-1", 0.9, 2.0, false}}},
        // 0 to 0 stands for the whole wall, openings included.
        {"whole wall", "W-S", {Id("W-S"), 1, 0.0, 0.0}, &along, Edge(0, 0.1, 4, 0.1), false,
         {{"WIN-1", 1.1, 0.55, false}, {"D-1", 0.9, 2.5, false}}},
        {"against", "W-S", {Id("W-S"), 1, 0.5, 3.5}, &against, Edge(3.5, 0.1, 0.5, 0.1), true,
         {{"WIN-1", 0.6, 2.7, true}, {"D-1", 0.9, 1.0, true}}},
        // A flipped wall's strip against it runs with it again; the window set from the second
        // face is not flipped on it.
        {"against flipped", "W-FLIP", {Id("W-FLIP"), 1, 0.0, 4.0}, &against, Edge(4, 0.1, 0, 0.1), false,
         {{"WIN-FLIP", 1.0, 3.0, false}}},
        {"across", "W-S", {Id("W-S"), 2, 0.5, 3.5}, &along, Edge(4, 0.1, 4, 3), false, {}},
    };
    for (const Case& c : cases) {
        // No found edges are passed, so the one strip can come from nothing but the part.
        const GS::Array<OtdWall> strips = Strips(c.wall, {}, {c.part}, *c.outline);
        ASSERT_EQ(strips.GetSize(), 1u) << c.what;
        ExpectSegment(strips[0], c.segment, c.what);
        EXPECT_EQ(strips[0].reversed, c.reversed) << c.what;
        ExpectOpenings(strips[0], c.openings, c.what);
    }
    // A polygonal wall's parts make no strip; the edges it was found along still do.
    EXPECT_EQ(Strips("W-POLY", {Edge(0, 0.1, 4, 0.1)}, {{Id("W-POLY"), 1, 0.5, 3.5}}, along).GetSize(), 1u);
}

TEST_F(RoomElementsTest, NoStripWhereThereIsNoUsableEdge)
{
    // Edge 1 can be used and edge 2 is the closing one, so 3 is the first number past the end and
    // 0 lies before the start.
    const GS::Array<Geometry::Sector> outline = {Edge(0, 0.1, 4, 0.1), Geometry::Sector{}};
    struct Case {
        const char* what;
        const char* wall;
        GS::Array<Geometry::Sector> edges;
        GS::Array<RoomWallPart> parts;
    };
    // The last case has a good edge of length 4, yet the wall itself is too short to give a
    // direction to compare with, so neither the edge nor the part makes a strip.
    const Case cases[] = {
        {"edge without direction", "W-S", {Edge(1, 1, 1, 1)}, {}},
        {"edge shorter than 1e-4", "W-S", {Edge(1, 0.1, 1.00005, 0.1)}, {}},
        {"zero-length outline edge", "W-S", {}, {{Id("W-S"), 2, 0.5, 3.5}}},
        {"edge beyond the outline", "W-S", {}, {{Id("W-S"), 3, 0.5, 3.5}}},
        {"edge 0", "W-S", {}, {{Id("W-S"), 0, 0.5, 3.5}}},
        {"part of another wall", "W-S", {}, {{Id("W-FLIP"), 1, 0.5, 3.5}}},
        {"part of a polygonal wall", "W-POLY", {}, {{Id("W-POLY"), 1, 0.5, 3.5}}},
        {"wall shorter than 1e-4", "W-SHORT", {Edge(0, 0.1, 4, 0.1)}, {{Id("W-SHORT"), 1, 0.0, 0.0}}},
    };
    for (const Case& c : cases) {
        // The list gathers over calls, and without clearing it a wall listed by one case would
        // show up in the next.
        byType.Clear();
        EXPECT_EQ(Strips(c.wall, c.edges, c.parts, outline).GetSize(), 0u) << c.what;
        // A wall without a strip is not listed.
        EXPECT_EQ(Listed(API_WallID), 0u) << c.what;
    }
}

TEST_F(RoomElementsTest, WallStripsInEachCollectedRoomOfTheWall)
{
    OtdRoom first = Room(0.0, 3.0);
    // The same stretch in both directions. They are two edges and give two strips; nothing merges
    // them.
    first.wallEdges.Put(Id("W-UP"), {Edge(0, 0.1, 4, 0.1), Edge(4, 0.1, 0, 0.1)});
    first.story = 1;
    OtdRoom second = first;
    OtdRoom skipped = first;
    skipped.collected = false;
    rooms.Put(Id("Z-A"), first);
    rooms.Put(Id("Z-B"), second);
    rooms.Put(Id("Z-NOPOLY"), skipped);
    // S-FLOOR has no room in the table, so the lookup has to cope with an unknown zone.
    const GS::Array<API_Guid> zones = {Id("Z-A"), Id("Z-B"), Id("Z-NOPOLY"), Id("S-FLOOR")};
    ReadCache cache;
    OtdWall_Create_FromWall(stories, Id("W-UP"), zones, rooms, openings, byType, &cache);
    EXPECT_EQ(rooms.Get(Id("Z-A")).walls.GetSize(), 2u);
    EXPECT_EQ(rooms.Get(Id("Z-B")).walls.GetSize(), 2u);
    EXPECT_EQ(rooms.Get(Id("Z-NOPOLY")).walls.GetSize(), 0u);
    // The base is the wall's bottom above its story; the strip keeps the room's story.
    EXPECT_EQ(rooms.Get(Id("Z-A")).walls[0].z0, 3.5);
    EXPECT_EQ(rooms.Get(Id("Z-A")).walls[0].height, 2.5);
    EXPECT_EQ(rooms.Get(Id("Z-A")).walls[0].story, 1);
    // Listed once per room it has strips in.
    EXPECT_EQ(Listed(API_WallID), 2u);
    // Read once through the cache.
    const Int32 reads = Host::GetHostCallCount("ACAPI_Element_Get");
    OtdWall_Create_FromWall(stories, Id("W-UP"), zones, rooms, openings, byType, &cache);
    // The same cache is passed again, so the second call must find the wall there. Just the number
    // of reads is compared.
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_Element_Get"), reads);
}

TEST_F(RoomElementsTest, UnreadableWallIsReportedOnce)
{
    rooms.Put(Id("Z-A"), Room(0.0, 3.0));
    Host::FailHostCall("ACAPI_Element_Get", APIERR_BADID);
    OtdWall_Create_FromWall(stories, Id("W-S"), {Id("Z-A")}, rooms, openings, byType, nullptr);
    const std::string report = Host::GetReportText();
    EXPECT_EQ(TestHost::Occurrences(report, "!! ERROR !!OtdWall_Create_FromWall err: ACAPI_Element_Get "), 1u)
        << report;
    EXPECT_NE(report.find("APIERR_BADID"), std::string::npos) << report;
    // Nothing may be listed for a wall that could not be read.
    EXPECT_TRUE(byType.IsEmpty());
}

// ---- floor and ceiling slabs ----

TEST_F(RoomElementsTest, SlabsReachingTheFloorOrTheCeiling)
{
    // The room runs from 0 to 3; each slab's top and bottom in the comments.
    struct Case {
        const char* slab;
        bool floor;
        bool ceiling;
    };
    // A distance of 0.5 is still accepted: the bottom of S-CEIL at 3.5 is 0.5 from the ceiling at
    // 3, and the bottom of S-HIGH at 3.625 is too far. The distances 0.375, 0.5 and 0.625 are
    // exact in binary, so no rounding error can tip a slab over the limit.
    const Case cases[] = {
        {"S-FLOOR", true, false},   // 0, -0.25
        {"S-NEAR", true, false},    // top 0.375 below the floor
        {"S-BIG", true, false},     // top exactly 0.5 below
        {"S-LOW", false, false},    // top 0.625 below
        {"S-CEIL", false, true},    // bottom exactly 0.5 above the ceiling
        {"S-HIGH", false, false},   // bottom 0.625 above
        {"S-SPAN", true, true},     // from the floor to the ceiling
        {"S-UPPER", false, true},   // on story 1 (level 3): 3.5 to 3.75
    };
    for (const Case& c : cases) {
        // Each slab gets an empty room, so the counts below belong to it alone.
        rooms.Clear();
        byType.Clear();
        rooms.Put(Id("Z-A"), Room(0.0, 3.0));
        OtdSlab_FindInRoom(stories, Id(c.slab), {Id("Z-A")}, rooms, byType, nullptr);
        const OtdRoom& room = rooms.Get(Id("Z-A"));
        EXPECT_EQ(room.floorSlabs.Contains(Id(c.slab)), c.floor) << c.slab;
        EXPECT_EQ(room.ceilingSlabs.Contains(Id(c.slab)), c.ceiling) << c.slab;
        const bool placed = c.floor || c.ceiling;
        // S-SPAN is floor and ceiling at once and still makes one source; a second would give the
        // same slab twice.
        EXPECT_EQ(room.surfaceSources.GetSize(), placed ? 1u : 0u) << c.slab;
        EXPECT_EQ(room.slabCandidates.IsEmpty(), !placed) << c.slab;
        EXPECT_EQ(Listed(API_SlabID), placed ? 1u : 0u) << c.slab;
    }
    EXPECT_EQ(Host::GetReportText(), "");
}

TEST_F(RoomElementsTest, SlabFiledOnceInEveryCollectedRoom)
{
    rooms.Put(Id("Z-A"), Room(0.0, 3.0));
    rooms.Put(Id("Z-B"), Room(0.0, 3.0));
    OtdRoom skipped = Room(0.0, 3.0);
    skipped.collected = false;
    rooms.Put(Id("Z-NOPOLY"), skipped);
    OtdRoom flat = Room(0.0, 0.0);  // no height: neither floor nor ceiling
    // S-EDGE serves just as a free key for the room without height; the slab of that name plays no
    // part here.
    rooms.Put(Id("S-EDGE"), flat);
    // W-S has no room and has to be passed over.
    const GS::Array<API_Guid> zones = {Id("Z-A"), Id("Z-B"), Id("Z-NOPOLY"), Id("S-EDGE"), Id("W-S")};
    ReadCache cache;
    // The second call must leave the rooms as they are: a slab already filed is not added again to
    // the floors, ceilings or sources.
    for (int i = 0; i < 2; ++i) OtdSlab_FindInRoom(stories, Id("S-SPAN"), zones, rooms, byType, &cache);
    for (const char* zone : {"Z-A", "Z-B"}) {
        const OtdRoom& room = rooms.Get(Id(zone));
        EXPECT_EQ(room.floorSlabs.GetSize(), 1u) << zone;
        EXPECT_EQ(room.ceilingSlabs.GetSize(), 1u) << zone;
        ASSERT_EQ(room.surfaceSources.GetSize(), 1u) << zone;
        EXPECT_EQ(room.surfaceSources[0].elementGuid, Id("S-SPAN")) << zone;
        EXPECT_EQ(room.surfaceSources[0].elementType, API_SlabID) << zone;
        // One piece of the slab's outline, at its top.
        ASSERT_EQ(room.slabCandidates.GetSize(), 1u) << zone;
    }
    for (const char* zone : {"Z-NOPOLY", "S-EDGE"}) {
        // A room that was not collected and one without height both stay untouched.
        EXPECT_TRUE(rooms.Get(Id(zone)).floorSlabs.IsEmpty()) << zone;
        EXPECT_TRUE(rooms.Get(Id(zone)).surfaceSources.IsEmpty()) << zone;
    }
    EXPECT_EQ(Listed(API_SlabID), 2u);  // once per call that placed it
}

TEST_F(RoomElementsTest, UnreadableSlabIsReported)
{
    struct Case {
        const char* what;
        API_Guid slab;
        bool hostError;
    };
    // A slab without a polygon has no memo data to build its source from.
    const Case cases[] = {
        {"unknown", APIGuidFromString("00000000-0000-4000-8000-00000000dead"), true},
        {"no memo", Id("S-NOPOLY"), false},
    };
    for (const Case& c : cases) {
        Host::ClearReport();
        rooms.Clear();
        rooms.Put(Id("Z-A"), Room(0.0, 3.0));
        OtdSlab_FindInRoom(stories, c.slab, {Id("Z-A")}, rooms, byType, nullptr);
        const std::string report = Host::GetReportText();
        EXPECT_EQ(TestHost::Occurrences(report, "OtdSlab_FindInRoom err: ACAPI_Element_Get "), 1u) << c.what << report;
        // Both cases give the same message, and the mark tells them apart: it appears when the
        // host refuses the element, and not when the element was read but has no polygon.
        EXPECT_EQ(TestHost::Occurrences(report, "!! ERROR !!"), c.hostError ? 1u : 0u) << c.what << report;
        EXPECT_TRUE(rooms.Get(Id("Z-A")).floorSlabs.IsEmpty()) << c.what;
    }
    // Not cleared between the two cases, so this one check covers both.
    EXPECT_TRUE(byType.IsEmpty());
}

// ---- slabs over zones ----

TEST_F(RoomElementsTest, ZoneSlabTableListsVisibleNonFinishingSlabsOverlappingEachZone)
{
    GS::HashTable<API_Guid, bool> classItems;
    classItems.Put(FinishItem, true);
    ZoneSlabTable table;
    ReadCache cache;
    // Z-A is passed twice, and its list must still name each slab once.
    ZoneSlabTable_Build(table, classItems, {Id("Z-A"), Id("Z-B"), Id("Z-NOPOLY"), Id("Z-A")}, &cache);
    // Z-NOPOLY gets no entry, not even an empty one, so a lookup has to expect a zone that is
    // absent.
    ASSERT_EQ(table.GetSize(), 2u);
    // S-EDGE only touches Z-A; S-FIN is a finishing slab, S-HIDDEN hidden, S-NOPOLY has no outline.
    const GS::Array<API_Guid> a = {Id("S-FLOOR"), Id("S-BIG"), Id("S-NEAR"), Id("S-CEIL"),
                                   Id("S-HIGH"),  Id("S-SPAN"), Id("S-UPPER")};
    const GS::Array<API_Guid> b = {Id("S-BIG"), Id("S-LOW")};
    // Compared with its order. S-BIG stands in both lists because it reaches over both zones.
    EXPECT_EQ(table.Get(Id("Z-A")), a);
    EXPECT_EQ(table.Get(Id("Z-B")), b);
    EXPECT_EQ(Host::GetReportText(), "");
}

TEST_F(RoomElementsTest, ZoneSlabTableStaysEmptyWithoutSlabList)
{
    Host::FailHostCall("ACAPI_Element_GetElemList", APIERR_GENERAL);
    ZoneSlabTable table;
    ZoneSlabTable_Build(table, {}, {Id("Z-A"), Id("Z-B")}, nullptr);
    EXPECT_TRUE(table.IsEmpty());
    // The slab list comes first; when it fails, no zone polygon is read in vain.
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_Element_GetMemo"), 0);
}

}  // namespace
