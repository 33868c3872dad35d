// Walls under a flat ceiling cut out of it: which walls cut, their plan cuts, and the stage's
// reports.
#include <cmath>
#include <limits>
#include <string>

#include "API/ErrorCodes.hpp"
#include "AddOnTest.hpp"
#include "ElementGeometry.hpp"
#include "HostCalls.hpp"
#include "roombook/calculate/CeilingWalls.hpp"
#include "roombook/records/GeometryPrimitives.hpp"

namespace {

using namespace Roombook;

// Added to the context's class items in SetUp. W-FINISH is expected to be passed over as a
// finishing element, so a change to this guid must be matched in ceiling_walls.json.
const API_Guid FinishItem = APIGuidFromString("F1000000-0000-4000-8000-000000000001");
// The finishing element that Ceiling gives its slabs, so the tests can see which piece still
// carries it after a cut.
const API_Guid BoundFinish = APIGuidFromString("E1000000-0000-4000-8000-000000000001");

// Starts from an inverted box, so the first polygon replaces all four sides. With no polygons the
// inverted box comes back as it is, which is why callers make sure there is a polygon before
// reading it.
Geometry::Box2DData BoxOf(const Geometry::MultiPolygon2D& polygons)
{
    Geometry::Box2DData box{1e9, 1e9, -1e9, -1e9};
    for (const Geometry::Polygon2D& polygon : polygons) {
        const Geometry::Box2DData b = Geometry::GetBoundBox(polygon);
        box = {std::fmin(box.xMin, b.xMin), std::fmin(box.yMin, b.yMin), std::fmax(box.xMax, b.xMax),
               std::fmax(box.yMax, b.yMax)};
    }
    return box;
}

// ---- plan cuts of hand-made walls ----

// 6 long along x from the origin, 0.2 thick, 3 high from level 1, reference line on a face.
CeilingWallSource Straight()
{
    // The fields not set here keep their defaults, and the cases below build on that: with the
    // default offset the body lies at y -0.2 to 0, and an offset of 0.1 moves it to -0.1 to 0.1.
    CeilingWallSource source;
    source.wall.header.type = API_ElemType(API_WallID);
    source.wall.wall.begC = {0.0, 0.0};
    source.wall.wall.endC = {6.0, 0.0};
    source.wall.wall.thickness = 0.2;
    source.wall.wall.thickness1 = 0.2;
    source.wall.wall.height = 3.0;
    // With a height of 3 the body spans levels 1 to 4. Opening adds the same 1.0 to get its
    // bottom, so the two values have to change together.
    source.baseLevel = 1.0;
    return source;
}

// The position is the middle of the opening along the wall: position 3 and width 1 cover x 2.5 to
// 3.5. The lower edge is measured from the wall's base, so lower 1 and height 2 cover levels 2 to
// 4.
OtdOpening Opening(double position, double width, double lower, double height)
{
    OtdOpening opening;
    opening.position = position;
    opening.width = width;
    opening.lower = lower;
    opening.height = height;
    opening.bottom = 1.0 + lower;
    return opening;
}

// The full band is 6 x 0.2 = 1.2. A window of width 1 in mid-wall takes 0.2 and leaves 1.0 in two
// pieces. The same window centred on the wall's start has only its inner half on the wall, so it
// takes 0.1 and leaves 1.1 in one piece.
TEST(CeilingWallSectionTest, BasicWallGivesTheBandAcrossItLessOpeningsAtTheLevel)
{
    struct Case {
        const char* name;
        void (*change)(CeilingWallSource&);
        double level;
        // Tells a refusal from a miss. A wall that does not reach the level succeeds with an empty
        // cut, while a wall whose shape is not supported returns false.
        bool ok;
        double area;       // 0: an empty cut
        double y0, y1;     // across the wall
        int polygons;
    };
    // Captures nothing, as do the other changes in the table, so it converts to the plain function
    // pointer that Case holds.
    const auto none = [](CeilingWallSource&) {};
    // The two ends of the wall are not treated alike. A level 1e-7 under the base still cuts,
    // though 2e-6 under it does not, whereas a level 1e-6 below the top already counts as past the
    // wall. An opening follows the same idea at its top: 1.0 + 0.0 + 1.5 = 2.5 ends exactly at the
    // level and takes nothing away.
    const Case cases[] = {
        {"reference line on the left face", none, 2.5, true, 1.2, -0.2, 0.0, 1},
        {"flipped", [](CeilingWallSource& s) { s.wall.wall.flipped = true; }, 2.5, true, 1.2, 0.0, 0.2, 1},
        {"centred", [](CeilingWallSource& s) { s.wall.wall.offset = 0.1; }, 2.5, true, 1.2, -0.1, 0.1, 1},
        {"just below the base", none, 1.0 - 1e-7, true, 1.2, -0.2, 0.0, 1},
        {"below the base", none, 1.0 - 2e-6, true, 0.0, 0, 0, 0},
        {"at the top", none, 4.0 - 1e-6, true, 0.0, 0, 0, 0},
        {"window reaching the level",
         [](CeilingWallSource& s) { s.openings.Push(Opening(3.0, 1.0, 1.0, 2.0)); }, 2.5, true, 1.0, -0.2, 0.0, 2},
        {"window at the wall's start",
         [](CeilingWallSource& s) { s.openings.Push(Opening(0.0, 1.0, 1.0, 2.0)); }, 2.5, true, 1.1, -0.2, 0.0, 1},
        {"door below the level",
         [](CeilingWallSource& s) { s.openings.Push(Opening(3.0, 1.0, 0.0, 1.0)); }, 2.5, true, 1.2, -0.2, 0.0, 1},
        {"opening top exactly at the level",
         [](CeilingWallSource& s) { s.openings.Push(Opening(3.0, 1.0, 0.0, 1.5)); }, 2.5, true, 1.2, -0.2, 0.0, 1},
        {"zero-width opening ignored",
         [](CeilingWallSource& s) { s.openings.Push(Opening(3.0, 0.0, 0.0, 3.0)); }, 2.5, true, 1.2, -0.2, 0.0, 1},
        {"opening without position",
         [](CeilingWallSource& s) {
             // This opening has a width and spans the level, so its missing position matters. The
             // whole cut is refused instead of leaving the opening out, unlike the zero-width one
             // above.
             s.openings.Push(Opening(std::numeric_limits<double>::quiet_NaN(), 1.0, 0.0, 3.0));
         },
         2.5, false, 0, 0, 0, 0},
        {"curved", [](CeilingWallSource& s) { s.wall.wall.angle = 0.3; }, 2.5, false, 0, 0, 0, 0},
        {"slanted", [](CeilingWallSource& s) { s.wall.wall.profileType = APISect_Slanted; }, 2.5, false, 0, 0, 0, 0},
        {"polygonal", [](CeilingWallSource& s) { s.wall.wall.type = APIWtyp_Poly; }, 2.5, false, 0, 0, 0, 0},
        {"trapezoid", [](CeilingWallSource& s) { s.wall.wall.type = 1; }, 2.5, false, 0, 0, 0, 0},
        {"offset from outside", [](CeilingWallSource& s) { s.wall.wall.offsetFromOutside = 0.01; }, 2.5, false, 0, 0,
         0, 0},
        {"wall flag", [](CeilingWallSource& s) { s.wall.wall.logWall = true; }, 2.5, false, 0, 0, 0, 0},
        {"no length", [](CeilingWallSource& s) { s.wall.wall.endC = s.wall.wall.begC; }, 2.5, false, 0, 0, 0, 0},
        {"no thickness", [](CeilingWallSource& s) { s.wall.wall.thickness = 0.0; }, 2.5, false, 0, 0, 0, 0},
        {"no height", [](CeilingWallSource& s) { s.wall.wall.height = 1e-6; }, 2.5, false, 0, 0, 0, 0},
        {"not a wall", [](CeilingWallSource& s) { s.wall.header.type = API_ElemType(API_SlabID); }, 2.5, false, 0, 0,
         0, 0},
        {"profile wall without body",
         [](CeilingWallSource& s) { s.wall.wall.modelElemStructureType = API_ProfileStructure; }, 2.5, false, 0, 0,
         0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh wall for each case, so a change made by one case does not reach the next.
        CeilingWallSource source = Straight();
        c.change(source);
        // Holds one empty polygon beforehand. The polygon count below then shows that the output
        // is cleared on a miss and on a refusal too, not just when there is something to write.
        Geometry::MultiPolygon2D cut{Geometry::Polygon2D()};  // emptied first
        ASSERT_EQ(CeilingWall_SectionAt(source, c.level, cut), c.ok);
        EXPECT_EQ(static_cast<int>(cut.GetSize()), c.polygons);
        EXPECT_NEAR(Polygons_TotalArea(cut), c.area, 1e-9);
        // With no polygons BoxOf would return its inverted start values, so there are no sides to
        // compare.
        if (c.polygons == 0) continue;
        const Geometry::Box2DData box = BoxOf(cut);
        EXPECT_NEAR(box.yMin, c.y0, 1e-9);
        EXPECT_NEAR(box.yMax, c.y1, 1e-9);
    }
}

// ---- collection and cutting in a project ----

class CeilingWallsTest : public TestHost::AddOnTest {
protected:
    // The order matters. The stories are read from the project that Load has just brought in, and
    // the report is cleared last, so that nothing written during the setup counts in the tests
    // that expect an empty report.
    void SetUp() override
    {
        TestHost::AddOnTest::SetUp();
        Load("ceiling_walls.json");
        context.stories = GetStoryList();
        context.classItems.Add(FinishItem, true);
        // Discovery holds a pointer and not a copy, so a test that resets context.readCache also
        // changes what discovery sees.
        discovery.context = &context;
        Host::ClearReport();
    }

    // The slab is left without a slope, which makes it a flat ceiling that walls may cut. Tests
    // that need a sloped one set slopeX or slopeY afterwards.
    static OtdSlab Ceiling(double x0, double x1, double y0, double y1, double level)
    {
        OtdSlab slab;
        Polygon_FromBox(slab.polygon, x0, x1, y0, y1);
        slab.level = level;
        slab.draw.typeOtd = TypeOtd_Ceil;
        slab.draw.otdGuid = BoundFinish;
        return slab;
    }

    // A 6 x 4 room whose ceiling is at `level`.
    static OtdRoom Room(double level, double y0 = 0.0)
    {
        // The zone guid is what the stage's own report line names, so the tests of unsupported
        // walls look for it there. A y0 of 10 places the room at y 10 to 14, beside the default
        // one at 0 to 4.
        OtdRoom room;
        room.zoneGuid = Id("Z-1");
        room.slabs.Push(Ceiling(0, 6, y0, y0 + 4, level));
        return room;
    }

    // The walls of the list that cut the room; false with `ok`.
    GS::Array<API_Guid> Cutting(const OtdRoom& room, std::initializer_list<const char*> ids, bool& ok)
    {
        GS::Array<API_Guid> walls;
        for (const char* id : ids) walls.Push(Id(id));
        GS::Array<CeilingWallSource> sources;
        // Collects into the fixture's table, which outlives this call. A test that needs a wall
        // weighed anew has to replace the table first.
        ok = CeilingWall_Collect(room, context, walls, table, sources);
        GS::Array<API_Guid> found;
        for (const CeilingWallSource& source : sources) found.Push(source.wall.header.guid);
        return found;
    }

    static std::string Report() { return Host::GetReportText(); }

    // Shared by both ways into the code: Cutting passes it to the collection directly, and
    // discovery reaches it through its pointer.
    RoomBookContext context;
    // Used by Cutting only. Discovery keeps a table of its own in its sources member, so the two
    // do not see each other's walls.
    CeilingWallSourceTable table;
    CeilingWallDiscovery discovery;
};

// A wall that stays clear of the ceiling is no failure: the collection still succeeds, returns no
// source for it and leaves it out of the table.
TEST_F(CeilingWallsTest, WallsCutOnlyWhereTheirBodyReachesTheCeiling)
{
    struct Case {
        const char* wall;
        double level;
        bool cuts;
    };
    const Case cases[] = {
        {"W-SPLIT", 2.7, true},
        {"W-TOP-AT", 5.7, false},         // its top exactly at the ceiling
        {"W-BOTTOM-ABOVE", 5.7, true},    // its bottom 1e-7 above the ceiling
        {"W-SPLIT", 5.7, false},          // a storey lower
        {"W-FINISH", 2.7, false},         // a finishing element
        {"W-FAR", 2.7, false},            // far away: never cut, so its curve does not matter
        {"W-FAR-SLANTED", 2.7, false},    // one face leaning, the other upright: a finite reach
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wall);
        // W-SPLIT comes up twice, first cutting at 2.7 and then missing at 5.7. Without a new
        // table its entry from the first case would still be there and the second check would
        // fail.
        table = CeilingWallSourceTable();
        bool ok = false;
        const GS::Array<API_Guid> found = Cutting(Room(c.level), {c.wall}, ok);
        EXPECT_TRUE(ok);
        EXPECT_EQ(found.GetSize(), c.cuts ? 1u : 0u);
        EXPECT_EQ(table.ContainsKey(Id(c.wall)), c.cuts);
    }
    EXPECT_EQ(Report(), "");
}

TEST_F(CeilingWallsTest, ASplitCeilingKeepsItsFinishingElementOnTheFirstPieceOnly)
{
    OtdRoom room = Room(2.7);
    OtdSlab sloped = Ceiling(0, 6, 0, 4, 2.9);
    sloped.slopeX = 0.1;
    OtdSlab floor = Ceiling(0, 6, 0, 4, 0.0);
    floor.draw.typeOtd = TypeOtd_Floor;
    room.slabs.Push(sloped);
    room.slabs.Push(floor);

    ASSERT_TRUE(CeilingWall_Discover(discovery, room));
    // Two pieces of the flat ceiling, then the sloped one and the floor. The pieces take the place
    // of the slab they came from, so the slabs behind it move up by one and keep their order.
    ASSERT_EQ(room.slabs.GetSize(), 4u);
    for (UIndex i : {0u, 1u}) {
        EXPECT_NEAR(Geometry::GetArea(room.slabs[i].polygon), 2.9 * 4, 1e-9);
        EXPECT_EQ(room.slabs[i].level, 2.7);
    }
    // One finishing element must not be claimed by two slabs. The first piece keeps the link, and
    // the second gets a null guid.
    EXPECT_EQ(room.slabs[0].draw.otdGuid, BoundFinish);
    EXPECT_EQ(room.slabs[1].draw.otdGuid, APINULLGuid);
    // Which piece lies left is left open. It is enough that together they still reach both ends of
    // the room, so the strip came out of the middle.
    const Geometry::MultiPolygon2D both{room.slabs[0].polygon, room.slabs[1].polygon};
    EXPECT_NEAR(BoxOf(both).xMin, 0.0, 1e-9);
    EXPECT_NEAR(BoxOf(both).xMax, 6.0, 1e-9);
    // Sloped ceilings and floors pass unchanged, in place.
    EXPECT_EQ(room.slabs[2].polygon, sloped.polygon);
    EXPECT_EQ(room.slabs[3].draw.typeOtd, TypeOtd_Floor);
    EXPECT_EQ(room.slabs[3].polygon, floor.polygon);
    // Hidden, finishing and far walls were listed or weighed without a word.
    EXPECT_EQ(Report(), "");
}

TEST_F(CeilingWallsTest, AWindowAtTheCeilingLeavesTheCeilingWhole)
{
    OtdRoom room = Room(5.7);
    bool ok = false;
    const GS::Array<API_Guid> found = Cutting(room, {"W-OPEN"}, ok);
    ASSERT_TRUE(ok);
    // The wall counts as cutting because its body reaches the ceiling. The window is weighed
    // later, when the plan cut is made.
    ASSERT_EQ(found.GetSize(), 1u);
    const CeilingWallSource& source = table.Get(Id("W-OPEN"));
    ASSERT_EQ(source.openings.GetSize(), 2u);
    EXPECT_EQ(source.baseLevel, 3.0);
    for (const OtdOpening& opening : source.openings) {
        // The order in which windows and doors are read is not fixed here, so either guid is
        // accepted for either opening.
        EXPECT_TRUE(opening.guid == Id("WIN-1") || opening.guid == Id("D-1"));
        // Openings are stored with an absolute bottom as well as the one measured from the wall:
        // the base level of 3.0 is added to lower.
        EXPECT_EQ(opening.bottom, opening.lower + 3.0);
        EXPECT_TRUE(opening.revealOn);
    }
    ASSERT_TRUE(OtdRoom_CutCeilingsByWalls(room, {source}));
    // The window (3.5 to 4.5 along the wall) keeps the two halves joined; the door does not reach.
    ASSERT_EQ(room.slabs.GetSize(), 1u);
    // The wall crosses 6 of the room, less 1 for the window, so the cut is 5 long and 0.2 wide: 24
    // - 1 = 23 remains.
    EXPECT_NEAR(Geometry::GetArea(room.slabs[0].polygon), 24 - 0.2 * 5, 1e-9);
}

// Two lines are expected, in this order: the reason with the wall's guid, then the stage's own
// line with the zone's guid. The room must come out as it went in.
TEST_F(CeilingWallsTest, UnsupportedWallsStopTheStageWithTwoReports)
{
    struct Case {
        const char* wall;
        const char* first;  // before the stage's own line
    };
    const Case cases[] = {
        {"W-CURVED", "Ceiling wall section: Unsupported wall geometry; stopped before writing"},
        {"W-SLANTED", "Ceiling wall section: Unsupported wall geometry; stopped before writing"},
        {"W-POLY", "Ceiling wall section: Unsupported wall geometry; stopped before writing"},
        {"W-GENERIC", "Ceiling wall section: Generic Opening is unreadable or unsupported; stopped before writing"},
    };
    const std::string stage = "Ceiling wall section: Incomplete section; existing finishes retained";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wall);
        Host::ClearReport();
        CeilingWallDiscovery single;
        single.context = &context;
        // Marks the walls as already listed, so that discovery works on this one wall instead of
        // listing the project's walls, where another unsupported wall could be reported in its
        // place.
        single.wallsListed = true;
        single.walls = {Id(c.wall)};
        OtdRoom room = Room(5.7);
        const GS::Array<OtdSlab> before = room.slabs;
        EXPECT_FALSE(CeilingWall_Discover(single, room));
        EXPECT_EQ(room.slabs.GetSize(), before.GetSize());
        EXPECT_EQ(room.slabs[0].polygon, before[0].polygon);
        const std::string report = Report();
        const size_t first = report.find(c.first);
        const size_t last = report.find(stage);
        // Both positions must be valid before they serve as starting points below, so these two
        // checks end the test instead of letting it go on.
        ASSERT_NE(first, std::string::npos) << report;
        ASSERT_NE(last, std::string::npos) << report;
        EXPECT_LT(first, last);
        // The search starts at the line found above, so the guid has to come after that text and
        // not merely somewhere earlier in the report.
        EXPECT_NE(report.find(APIGuidToString(Id(c.wall)).ToUtf8(), first), std::string::npos) << report;
        EXPECT_NE(report.find(APIGuidToString(Id("Z-1")).ToUtf8(), last), std::string::npos) << report;
        EXPECT_EQ(TestHost::Occurrences(report, "\n"), 2u) << report;
        // A wall that failed is not kept, so it cannot be taken from the table later as if it had
        // been read.
        EXPECT_TRUE(single.sources.IsEmpty());
    }
}

// A failed read gives a single line, where an unsupported wall gives two. If the wall list itself
// fails, the stage stops there with the discovery line and does not get as far as the section
// line.
TEST_F(CeilingWallsTest, FailedReadsStopTheStage)
{
    struct Case {
        const char* call;
        // How many calls of that name succeed before the failure starts. With 1, the first call
        // goes through and the second fails.
        Int32 after;
        const char* line;
    };
    const Case cases[] = {
        {"ACAPI_Element_GetElemList", 0, "Ceiling wall discovery: Cannot read walls; stopped before writing"},
        {"ACAPI_Element_Get", 0, "Ceiling wall section: Incomplete section; existing finishes retained"},
        {"ACAPI_Element_GetClassificationItems", 0,
         "Ceiling wall section: Incomplete section; existing finishes retained"},
        // The generic openings read, then the windows fail.
        {"ACAPI_Element_GetConnectedElements", 1,
         "Ceiling wall section: Incomplete section; existing finishes retained"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        Host::ClearReport();
        // Reads answered from the previous case's cache would not reach the host, and the failure
        // set below would then have no effect.
        context.readCache = ReadCache();
        CeilingWallDiscovery fresh;
        fresh.context = &context;
        Host::FailHostCall(c.call, APIERR_GENERAL, c.after);
        OtdRoom room = Room(2.7);
        EXPECT_FALSE(CeilingWall_Discover(fresh, room));
        // NoError takes the failure away again. Otherwise it would still be active in the next
        // case and could stop the stage before the call under test.
        Host::FailHostCall(c.call, NoError);
        ASSERT_EQ(room.slabs.GetSize(), 1u);
        const std::string report = Report();
        EXPECT_EQ(TestHost::Occurrences(report, c.line), 1u) << report;
        EXPECT_EQ(TestHost::Occurrences(report, "\n"), 1u) << report;
    }
}

// The cut is 4 long, so the room loses 4 x 0.3 = 1.2 at level 5.0 and 4 x 0.1 = 0.4 at level 5.7.
// The ceiling stays in one piece both times.
TEST_F(CeilingWallsTest, AProfileWallIsCutWhereItsSectionMeetsTheLevel)
{
    // The section is 0.3 wide up to 2.5 above the base and 0.1 wide above.
    struct Case {
        double level;
        double width;
    };
    for (const Case c : {Case{5.0, 0.3}, Case{5.7, 0.1}}) {
        SCOPED_TRACE(c.level);
        table = CeilingWallSourceTable();
        bool ok = false;
        ASSERT_EQ(Cutting(Room(c.level), {"W-PROFILE"}, ok).GetSize(), 1u);
        ASSERT_TRUE(ok);
        const CeilingWallSource& source = table.Get(Id("W-PROFILE"));
        EXPECT_EQ(source.body.GetSize(), 1u);
        OtdRoom room = Room(c.level);
        ASSERT_TRUE(OtdRoom_CutCeilingsByWalls(room, {source}));
        ASSERT_EQ(room.slabs.GetSize(), 1u);
        EXPECT_NEAR(Geometry::GetArea(room.slabs[0].polygon), 24.0 - 4.0 * c.width, 1e-9);
    }
    // A drawing that cannot be read fails the collection without a word of its own.
    table = CeilingWallSourceTable();
    Host::FailHostCall("HatchObject::ToPolygon2D", APIERR_GENERAL);
    // Starts as true, so the false expected below must have been set by the collection.
    bool ok = true;
    EXPECT_TRUE(Cutting(Room(5.7), {"W-PROFILE"}, ok).IsEmpty());
    EXPECT_FALSE(ok);
    EXPECT_EQ(Report(), "");
}

// A sloped or disabled ceiling leaves nothing to cut. The stage then succeeds at once, without
// asking the host for walls.
TEST_F(CeilingWallsTest, NothingIsReadForARoomWithoutAFlatCeiling)
{
    OtdRoom room = Room(2.7);
    room.slabs[0].slopeY = 0.2;
    OtdRoom disabled = Room(2.7);
    disabled.slabs[0].enabled = false;
    // The counts are compared with their values at this point, because the host may have been
    // called during setup.
    const Int32 lists = Host::GetHostCallCount("ACAPI_Element_GetElemList");
    const Int32 reads = Host::GetHostCallCount("ACAPI_Element_Get");
    EXPECT_TRUE(CeilingWall_Discover(discovery, room));
    EXPECT_TRUE(CeilingWall_Discover(discovery, disabled));
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_Element_GetElemList"), lists);
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_Element_Get"), reads);
    // The list stays marked as unread, so a later room with a flat ceiling still gets it.
    EXPECT_FALSE(discovery.wallsListed);
    EXPECT_EQ(room.slabs.GetSize(), 1u);
}

TEST_F(CeilingWallsTest, AWallUnderTwoRoomsIsReadOnce)
{
    OtdRoom first = Room(2.7);
    // Lies at y 10 to 14, clear of the first room, and is still split by the same wall.
    OtdRoom second = Room(2.7, 10.0);
    ASSERT_TRUE(CeilingWall_Discover(discovery, first));
    ASSERT_EQ(first.slabs.GetSize(), 2u);
    ASSERT_TRUE(discovery.sources.ContainsKey(Id("W-SPLIT")));
    // Even with the read cache gone the source is taken from the table.
    context.readCache = ReadCache();
    // Taken after the first room, whose reads are expected. From here on neither count may grow:
    // discovery already has its list of walls and the source.
    const Int32 lists = Host::GetHostCallCount("ACAPI_Element_GetElemList");
    const Int32 connected = Host::GetHostCallCount("ACAPI_Element_GetConnectedElements");
    ASSERT_TRUE(CeilingWall_Discover(discovery, second));
    EXPECT_EQ(second.slabs.GetSize(), 2u);
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_Element_GetElemList"), lists);
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_Element_GetConnectedElements"), connected);
    EXPECT_EQ(discovery.sources.GetSize(), 1u);
}

// An empty list of sources counts as success. A source that cannot be cut returns false, and the
// ceiling keeps its full 24.
TEST_F(CeilingWallsTest, NoSourceLeavesTheRoomAsItWas)
{
    OtdRoom room = Room(2.7);
    EXPECT_TRUE(OtdRoom_CutCeilingsByWalls(room, {}));
    ASSERT_EQ(room.slabs.GetSize(), 1u);
    EXPECT_EQ(room.slabs[0].draw.otdGuid, BoundFinish);
    // A source that cannot be cut leaves every piece in place.
    CeilingWallSource curved = Straight();
    curved.wall.wall.angle = 0.4;
    // The wall now spans levels 0 to 3 and so covers the ceiling at 2.7. The refusal therefore
    // comes from the curve and not from the wall's height.
    curved.baseLevel = 0.0;
    EXPECT_FALSE(OtdRoom_CutCeilingsByWalls(room, {curved}));
    ASSERT_EQ(room.slabs.GetSize(), 1u);
    EXPECT_NEAR(Geometry::GetArea(room.slabs[0].polygon), 24.0, 1e-9);
}

}  // namespace
