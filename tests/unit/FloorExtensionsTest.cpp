// Floor pieces grown into door openings and under wall cores, cut by profile floors; wall-type
// pieces projected onto a face; skirtings of the walls standing on the floor.
#include <cmath>

#include <gtest/gtest.h>

#include "Geometry/Polygon2DOperations.hpp"
#include "roombook/calculate/FloorExtensions.hpp"
#include "roombook/records/GeometryPrimitives.hpp"

namespace {

using namespace Roombook;
using Geometry::Point2D;

const API_Guid ZoneGuid = APIGuidFromString("A4000000-0000-4000-8000-000000000001");
const API_Guid WallGuid = APIGuidFromString("A4000000-0000-4000-8000-000000000002");
const API_Guid OtherWallGuid = APIGuidFromString("A4000000-0000-4000-8000-000000000003");
const API_Guid DoorGuid = APIGuidFromString("A4000000-0000-4000-8000-000000000004");
const API_Guid FinishGuid = APIGuidFromString("A4000000-0000-4000-8000-000000000005");

Geometry::Polygon2D Rect(double x0, double x1, double y0, double y1)
{
    Geometry::Polygon2D polygon;
    Polygon_Rectangle(polygon, x0, x1, y0, y1);
    return polygon;
}

// The tests give the points counter-clockwise, without repeating the first at the end.
// FloorCore_SplitEdgesByOffsets puts its strips to the right of an edge, which is outward only in
// that direction.
Geometry::Polygon2D Outline(std::initializer_list<Point2D> points)
{
    Geometry::Polygon2D polygon;
    Geometry::Contour2D contour;
    for (const Point2D& point : points) contour.vertices.Push(point);
    polygon.contours = {contour};
    return polygon;
}

// With no Favorite set, the floor's top is at its level. The opening cases rely on that when they
// place a door 1e-6 or 2e-6 above it.
OtdSlab Floor(const Geometry::Polygon2D& polygon, double level = 0.0)
{
    OtdSlab floor;
    floor.polygon = polygon;
    floor.level = level;
    floor.draw.baseGuid = ZoneGuid;
    floor.draw.baseType = 17;
    floor.draw.typeOtd = TypeOtd_Floor;
    return floor;
}

// A floor drawn from a slab Favorite whose reference plane lies `depth` under its top.
OtdSlab SlabFavoriteFloor(double level, double depth, bool valid)
{
    // The top is level + depth: -0.05 + 0.05 puts it at 0, where a door standing at 0 meets it.
    // With an invalid or negative depth there is no usable top, and FloorOpening_ExtendFloor
    // returns false.
    OtdSlab floor = Floor(Rect(0, 4, 0, 3), level);
    floor.draw.favorite.name = "floor slab";
    floor.draw.favorite.type = 8;
    floor.draw.favorite.refDepth = depth;
    floor.draw.favorite.refDepthValid = valid;
    return floor;
}

// The room is to the left of the line from -> to and the wall's body to the right, so the walls
// around a room are given counter-clockwise. The core offset counts as computed unless a test
// clears coreOffsetValid.
OtdWall Wall(Point2D from, Point2D to, double core = 0.0, const API_Guid& base = WallGuid, double z = 0.0)
{
    OtdWall wall;
    wall.x0 = from.x;
    wall.y0 = from.y;
    wall.x1 = to.x;
    wall.y1 = to.y;
    wall.z0 = wall.z1 = z;
    wall.height = 2.7;
    wall.draw.baseGuid = base;
    wall.draw.baseType = 1;
    wall.draw.typeOtd = TypeOtd_WallMain;
    wall.coreOffset = core;
    wall.coreOffsetValid = true;
    return wall;
}

// Its frame's middle 0.13 behind the wall face.
OtdOpening Door(double position, double width, double bottom, double height = 2.1)
{
    // The position is the middle of the opening along the wall: a door 0.9 wide at 2 spans 1.55 to
    // 2.45. The floor grows behind the face by the reveal depth plus half the frame, 0.1 + 0.06 /
    // 2 = 0.13.
    OtdOpening door;
    door.position = position;
    door.width = width;
    door.bottom = bottom;
    door.height = height;
    door.revealDepth = 0.1;
    door.frameThickness = 0.06;
    door.guid = DoorGuid;
    return door;
}

OtdRoom Room(std::initializer_list<OtdSlab> slabs, std::initializer_list<OtdWall> walls = {})
{
    OtdRoom room;
    room.zoneGuid = ZoneGuid;
    for (const OtdSlab& slab : slabs) room.slabs.Push(slab);
    for (const OtdWall& wall : walls) room.walls.Push(wall);
    return room;
}

double Area(const OtdSlab& slab) { return Geometry::GetArea(slab.polygon); }

// ---- openings ----

TEST(FloorExtensionsTest, FloorGrowsIntoADoorStandingOnItsTop)
{
    const OtdWall wall = Wall({0, 0}, {4, 0});
    OtdWall invalid = wall;
    invalid.valid = false;
    OtdOpening noGuid = Door(2, 0.9, 0.0);
    noGuid.guid = APINULLGuid;
    OtdOpening window = Door(2, 0.9, 0.0);
    window.isWindow = true;  // no frame half: only the reveal depth
    // Width times depth, 0.117. Clipped cases use the width that is left: centred at 0.2 the door
    // spans -0.25 to 0.65 and the wall's start leaves 0.65; centred at 1 it spans 0.55 to 1.45 and
    // a floor starting at x = 1 leaves 0.45.
    const double door = 0.9 * 0.13;
    struct Case {
        const char* what;
        OtdSlab floor;
        OtdWall wall;
        OtdOpening opening;
        // False means that the floor's top could not be determined. An opening that does not reach
        // the floor, or a wall piece that does not count, is a normal result: true, with no
        // growth.
        bool ok;
        double grown;
    } cases[] = {
        {"a door on the floor", Floor(Rect(0, 4, 0, 3)), wall, Door(2, 0.9, 0.0), true, door},
        {"1e-6 above the floor top", Floor(Rect(0, 4, 0, 3)), wall, Door(2, 0.9, 1e-6), true, door},
        {"2e-6 above the floor top", Floor(Rect(0, 4, 0, 3)), wall, Door(2, 0.9, 2e-6), true, 0.0},
        {"a window sill", Floor(Rect(0, 4, 0, 3)), wall, Door(2, 0.9, 0.9, 1.2), true, 0.0},
        {"a floor-level window to its reveal depth", Floor(Rect(0, 4, 0, 3)), wall, window, true, 0.09},
        {"the door's span held to the wall", Floor(Rect(0, 4, 0, 3)), wall, Door(0.2, 0.9, 0.0), true, 0.65 * 0.13},
        {"the span held to the floor", Floor(Rect(1, 4, 0, 3)), wall, Door(1, 0.9, 0.0), true, 0.45 * 0.13},
        {"an invalid wall piece", Floor(Rect(0, 4, 0, 3)), invalid, Door(2, 0.9, 0.0), true, 0.0},
        {"an opening without element", Floor(Rect(0, 4, 0, 3)), wall, noGuid, true, 0.0},
        {"a slab Favorite's top at its reference plane", SlabFavoriteFloor(-0.05, 0.05, true), wall,
         Door(2, 0.9, 0.0), true, door},
        {"a slab Favorite with an invalid reference depth", SlabFavoriteFloor(0.0, 0.0, false), wall,
         Door(2, 0.9, 0.0), false, 0.0},
        {"a slab Favorite with a negative reference depth", SlabFavoriteFloor(0.0, -0.01, true), wall,
         Door(2, 0.9, 0.0), false, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OtdRoom room = Room({c.floor});
        EXPECT_EQ(FloorOpening_ExtendFloor(room, c.wall, c.opening), c.ok);
        ASSERT_EQ(room.slabs.GetSize(), 1u);
        EXPECT_NEAR(Area(room.slabs[0]), Area(c.floor) + c.grown, 1e-9);
        // An equal area could still hide moved or added vertices, so where nothing should grow the
        // polygon has to equal the one put in. Comparing with 0.0 exactly works because those
        // cases hold the literal.
        if (c.grown == 0.0) {
            EXPECT_EQ(room.slabs[0].polygon, c.floor.polygon);
        }
    }
}

TEST(FloorExtensionsTest, OpeningExtensionGrowsBehindTheWallFace)
{
    OtdRoom room = Room({Floor(Rect(0, 4, 0, 3))});
    ASSERT_TRUE(FloorOpening_ExtendFloor(room, Wall({0, 0}, {4, 0}), Door(2, 1.0, 0.0)));
    // The floor grows to y = -0.13, away from the room, and its far side stays at 3. The single
    // contour shows that the strip was united with the floor and not set beside it.
    const Geometry::Box2DData box = Geometry::GetBoundBox(room.slabs[0].polygon);
    EXPECT_NEAR(box.yMin, -0.13, 1e-12);
    EXPECT_NEAR(box.yMax, 3.0, 1e-12);
    EXPECT_EQ(room.slabs[0].polygon.contours.GetSize(), 1u);

    // Pieces that are not floors, mesh floors and a floor below the door stay as they are.
    OtdSlab ceiling = Floor(Rect(0, 4, 0, 3), 2.7);
    ceiling.draw.typeOtd = TypeOtd_Ceil;
    OtdSlab mesh = Floor(Rect(0, 4, 0, 3));
    mesh.draw.baseType = 10;
    // This piece lies at the door's height, so the cleared flag alone keeps it from growing.
    OtdSlab disabled = Floor(Rect(0, 4, 0, 3));
    disabled.enabled = false;
    OtdRoom others = Room({ceiling, mesh, disabled});
    EXPECT_TRUE(FloorOpening_ExtendFloor(others, Wall({0, 0}, {4, 0}), Door(2, 1.0, 0.0)));
    for (const OtdSlab& slab : others.slabs) EXPECT_NEAR(Area(slab), 12.0, 1e-12);
}

// The plans that lost a door's strip once turned, quarter turns far out, and the plan as drawn.
struct PlanMove {
    double angle, dx, dy;
    // Turns the point about the origin first and shifts it afterwards. With a quarter turn and a
    // shift of (-1000, 1000), the point (4, 0) lands at about (-1000, 1004).
    Point2D operator()(double x, double y) const
    {
        return {std::cos(angle) * x - std::sin(angle) * y + dx, std::sin(angle) * x + std::cos(angle) * y + dy};
    }
};

// The first entry leaves the coordinates unchanged. At shifts near 1000 a double has fewer digits
// left for the fraction, so rounding errors are larger there than near the origin.
const PlanMove PlanMoves[] = {{0.0, 0.0, 0.0},
                              {1.97, 0.0, 0.0},
                              {2.297623464961775, 0.0, 0.0},
                              {0.3644072443594829, -998.9132022678125, -46.609165783829305},
                              {6.02, 1000.0, 0.0},
                              {M_PI / 2.0, -1000.0, 1000.0}};

TEST(FloorExtensionsTest, ATurnedFloorGrowsIntoADoorAsDrawn)
{
    for (const PlanMove& at : PlanMoves) {
        SCOPED_TRACE(at.angle);
        // Floor and wall go through the same move, and the door is placed by its distance along
        // the wall, so the expected area of 12.117 does not depend on the angle or the shift.
        OtdRoom room = Room({Floor(Outline({at(0, 0), at(4, 0), at(4, 3), at(0, 3)}))});
        ASSERT_TRUE(FloorOpening_ExtendFloor(room, Wall(at(0, 0), at(4, 0)), Door(2, 0.9, 0.0)));
        EXPECT_EQ(room.slabs[0].polygon.contours.GetSize(), 1u);
        EXPECT_NEAR(Area(room.slabs[0]), 12.0 + 0.9 * 0.13, 1e-9);
    }
}

// ---- wall cores ----

TEST(FloorExtensionsTest, SplitEdgesGivesOneStripPerWallAndPatchesConvexCorners)
{
    // Two edges of a counter-clockwise contour meeting at (4, 0): a left turn, a convex corner.
    const GS::Array<FloorContourEdge> convex = {{{0, 0}, {4, 0}, true}, {{4, 0}, {4, 3}, true}};
    // Meeting at (2, 2) with a right turn: a reflex corner.
    const GS::Array<FloorContourEdge> reflex = {{{4, 2}, {2, 2}, true}, {{2, 2}, {2, 3}, true}};
    // The last argument tells walls apart: offsets with the same number are pieces of one wall.
    const auto offset = [](Point2D a, Point2D b, double width, Int64 wall) {
        return FloorCoreOffset{a, b, width, wall};
    };
    // An edge is cut at the ends of the offsets on it, and each stretch is judged alone. One wall
    // over [0, 2] and [1, 4] gives three quads at equal widths. With widths 0.1 and 0.2 the
    // stretch [1, 2] is dropped, which leaves 1 * 0.1 + 2 * 0.2 = 0.5. Two different walls on [1,
    // 2] drop it even though their widths agree.
    struct Case {
        const char* what;
        GS::Array<FloorContourEdge> edges;
        GS::Array<FloorCoreOffset> offsets;
        USize quads;
        // At the convex corner the strips give 4 * 0.1 + 3 * 0.1 = 0.7 and the patch adds 0.1 *
        // 0.1. At the reflex corner the two strips already overlap, so there is no hole to patch
        // and the plain sum is 0.3.
        double area;
    } cases[] = {
        {"a convex corner gets a patch", convex, {offset({0, 0}, {4, 0}, 0.1, 0), offset({4, 0}, {4, 3}, 0.1, 0)}, 3,
         0.7 + 0.01},
        {"a reflex corner gets none", reflex, {offset({4, 2}, {2, 2}, 0.1, 0), offset({2, 2}, {2, 3}, 0.1, 0)}, 2,
         0.3},
        {"a stretch of two walls gets no strip", convex,
         {offset({0, 0}, {4, 0}, 0.1, 0), offset({1, 0}, {2, 0}, 0.1, 1)}, 2, 0.3},
        {"two pieces of one wall agreeing", convex, {offset({0, 0}, {2, 0}, 0.1, 0), offset({1, 0}, {4, 0}, 0.1, 0)},
         3, 0.4},
        {"two pieces of one wall disagreeing", convex,
         {offset({0, 0}, {2, 0}, 0.1, 0), offset({1, 0}, {4, 0}, 0.2, 0)}, 2, 0.1 + 0.4},
        {"a segment running against the edge", convex, {offset({4, 0}, {0, 0}, 0.1, 0)}, 0, 0.0},
        {"a segment off the edge's line", convex, {offset({0, 1e-5}, {4, 1e-5}, 0.1, 0)}, 0, 0.0},
        {"a segment beyond the edge", convex, {offset({-1, 0}, {5, 0}, 0.1, 0)}, 1, 0.4},
        {"a negative width", convex, {offset({0, 0}, {4, 0}, -0.1, 0)}, 0, 0.0},
        {"a width of 1e-6 or less", convex, {offset({0, 0}, {4, 0}, 1e-6, 0)}, 0, 0.0},
        {"a curved edge", {{{0, 0}, {4, 0}, false}}, {offset({0, 0}, {4, 0}, 0.1, 0)}, 0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const GS::Array<FloorQuad> quads = FloorCore_SplitEdgesByOffsets(c.edges, c.offsets);
        EXPECT_EQ(quads.GetSize(), c.quads);
        double area = 0.0;
        for (const FloorQuad& quad : quads) {
            ASSERT_EQ(quad.GetSize(), 4u);
            Geometry::Contour2D contour;
            contour.vertices = quad;
            // Areas are added quad by quad with the sign dropped, so the winding of a quad does
            // not matter and an overlap counts twice.
            area += std::fabs(Geometry::GetContourArea(contour));
        }
        EXPECT_NEAR(area, c.area, 1e-9);
    }
    // The strip lies to the right of the edge: outward on a counter-clockwise boundary.
    const GS::Array<FloorQuad> quads = FloorCore_SplitEdgesByOffsets({{{0, 0}, {4, 0}, true}},
                                                                      {offset({0, 0}, {4, 0}, 0.1, 0)});
    ASSERT_EQ(quads.GetSize(), 1u);
    EXPECT_NEAR(quads[0][2].y, -0.1, 1e-12);
}

TEST(FloorExtensionsTest, FloorReachesTheCoresOfTheWallsStandingOnIt)
{
    // The four walls run the same way as the rectangle's contour. Reversed they would give
    // nothing, because a segment running against its edge gets no strip.
    const auto box = [](double core) {
        return GS::Array<OtdWall>{Wall({0, 0}, {4, 0}, core), Wall({4, 0}, {4, 3}, core), Wall({4, 3}, {0, 3}, core),
                                  Wall({0, 3}, {0, 0}, core)};
    };
    OtdWall withDoor = Wall({0, 0}, {4, 0}, 0.02);
    // The stretch under a door at the floor's top is left to FloorOpening_ExtendFloor, which grows
    // the floor there to the middle of the frame instead of to the core.
    withDoor.openings = {Door(2, 1.0, 0.0)};
    OtdWall withWindow = Wall({0, 0}, {4, 0}, 0.02);
    withWindow.openings = {Door(2, 1.0, 0.9, 1.2)};
    OtdWall column = Wall({0, 0}, {4, 0}, 0.02);
    column.draw.baseType = 2;
    OtdWall slabSide = Wall({0, 0}, {4, 0}, 0.02);
    slabSide.slabSide = true;
    OtdWall unknownCore = Wall({0, 0}, {4, 0}, 0.02);
    unknownCore.coreOffsetValid = false;
    OtdWall reveal = Wall({0, 0}, {4, 0}, 0.02);
    reveal.draw.typeOtd = TypeOtd_RevealMain;
    OtdWall noBase = Wall({0, 0}, {4, 0}, 0.02, APINULLGuid);
    // The face is at y = -0.1 at z = -1 and moves 0.1 per unit of height, so one unit up, at the
    // floor's top, it is at y = 0. Taken at its foot, the wall would miss the floor's edge and
    // give no strip.
    OtdWall sloped = Wall({0, -0.1}, {4, -0.1}, 0.02);
    sloped.z0 = sloped.z1 = -1.0;
    sloped.slopeY = 0.1;  // its face at the floor's top runs along the floor's edge
    struct Case {
        const char* what;
        GS::Array<OtdWall> walls;
        // All round, the strips add 14 * 0.02 = 0.28 and the four corner patches 4 * 0.0004,
        // together the 0.2816 of 4.04 * 3.04 - 12. The door 1.0 wide leaves 3 of the wall's 4
        // units.
        double grown;
    } cases[] = {
        {"all round, corners patched", box(0.02), 4.04 * 3.04 - 12.0},
        {"a door stops the strip", {withDoor}, 3 * 0.02},
        {"a window does not", {withWindow}, 4 * 0.02},
        {"a column's piece", {column}, 0.0},
        {"a slab side", {slabSide}, 0.0},
        {"a core offset not computed", {unknownCore}, 0.0},
        {"a reveal", {reveal}, 0.0},
        {"no base element", {noBase}, 0.0},
        {"a wall above the floor", {Wall({0, 0}, {4, 0}, 0.02, WallGuid, 0.5)}, 0.0},
        {"a leaning wall taken at the floor's top", {sloped}, 4 * 0.02},
        {"two walls on one stretch", {Wall({0, 0}, {4, 0}, 0.02), Wall({0, 0}, {4, 0}, 0.02, OtherWallGuid)}, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OtdRoom room = Room({Floor(Rect(0, 4, 0, 3))});
        room.walls = c.walls;
        // Walls that do not count, and even two walls competing for one stretch, are not failures:
        // the floor stays as it is and the result is true.
        EXPECT_TRUE(FloorCore_Extend(room));
        ASSERT_EQ(room.slabs.GetSize(), 1u);
        EXPECT_NEAR(Area(room.slabs[0]), 12.0 + c.grown, 1e-9);
    }
}

// Strips and corner patches made to abut the floor and each other would meet them only up to
// rounding on a turned plan; reaching into them, they unite as drawn. The door's threshold is
// already part of the floor, and the strips beside it reach into it.
TEST(FloorExtensionsTest, ATurnedFloorReachesTheWallCoresAsDrawn)
{
    for (const PlanMove& at : PlanMoves) {
        SCOPED_TRACE(at.angle);
        OtdWall withDoor = Wall(at(0, 0), at(4, 0), 0.02);
        withDoor.openings = {Door(2, 1.0, 0.0)};
        OtdRoom room = Room({Floor(Outline({at(0, 0), at(4, 0), at(4, 3), at(0, 3)}))},
                            {withDoor, Wall(at(4, 0), at(4, 3), 0.02), Wall(at(4, 3), at(0, 3), 0.02),
                             Wall(at(0, 3), at(0, 0), 0.02)});
        // The opening has to be extended before the cores. The wall in the room lists the same
        // opening, so FloorCore_Extend leaves out its stretch and joins the strips on either side
        // to the threshold made here.
        ASSERT_TRUE(FloorOpening_ExtendFloor(room, withDoor, withDoor.openings[0]));
        EXPECT_TRUE(FloorCore_Extend(room));
        ASSERT_EQ(room.slabs.GetSize(), 1u);
        // A hairline gap left by rounding would appear as a second contour, while its area could
        // be too small for the check below to notice.
        EXPECT_EQ(room.slabs[0].polygon.contours.GetSize(), 1u);
        // All round, corners patched, but under the door: its threshold instead. Nearly touching
        // operands snap-round to a 1e-9 grid, which moves the area by a few 1e-9.
        EXPECT_NEAR(Area(room.slabs[0]), 4.04 * 3.04 - 1.0 * 0.02 + 1.0 * 0.13, 1e-7);
    }
}

TEST(FloorExtensionsTest, CoreExtensionKeepsThePieceWhoseTopologyWouldChange)
{
    // A slot [1.5, 1.75] x [1, 3] open at the top; a wall on the slot's upper right side with a
    // core as wide as the slot would close it into a courtyard.
    const Geometry::Polygon2D slotted =
        Outline({{0, 0}, {3, 0}, {3, 3}, {1.75, 3}, {1.75, 1}, {1.5, 1}, {1.5, 3}, {0, 3}});
    // The strip fills x 1.5 to 1.75 from y = 3 down to 2.5, and the slot below it would become an
    // enclosed second contour. The piece is kept instead, at 9 - 0.25 * 2 = 8.5, and the call
    // returns false.
    OtdRoom courtyard = Room({Floor(slotted)}, {Wall({1.75, 3}, {1.75, 2.5}, 0.25)});
    EXPECT_FALSE(FloorCore_Extend(courtyard));
    EXPECT_EQ(courtyard.slabs[0].polygon.contours.GetSize(), 1u);
    EXPECT_NEAR(Area(courtyard.slabs[0]), 9.0 - 0.5, 1e-9);

    // Filling the whole slot keeps one contour and is taken.
    OtdRoom filled = Room({Floor(slotted)}, {Wall({1.75, 3}, {1.75, 1}, 0.25)});
    EXPECT_TRUE(FloorCore_Extend(filled));
    EXPECT_NEAR(Area(filled.slabs[0]), 9.0, 1e-9);

    // An unusable top keeps the piece and fails; the other pieces still grow.
    OtdRoom mixed = Room({SlabFavoriteFloor(0.0, 0.0, false), Floor(Rect(0, 4, 0, 3))}, {Wall({0, 0}, {4, 0}, 0.02)});
    // False does not mean that the room is untouched: the first piece keeps its 12, while the
    // second still gains 4 * 0.02 = 0.08. OtdRoom_ApplyProfileFloors differs, since its failure
    // changes nothing.
    EXPECT_FALSE(FloorCore_Extend(mixed));
    EXPECT_NEAR(Area(mixed.slabs[0]), 12.0, 1e-9);
    EXPECT_NEAR(Area(mixed.slabs[1]), 12.0 + 0.08, 1e-9);

    // Mesh pieces are never reshaped.
    OtdSlab mesh = Floor(Rect(0, 4, 0, 3));
    mesh.draw.baseType = 10;
    OtdRoom meshRoom = Room({mesh}, {Wall({0, 0}, {4, 0}, 0.02)});
    // A mesh floor is passed over without counting as a failure, so the result is true although
    // the wall has a core offset.
    EXPECT_TRUE(FloorCore_Extend(meshRoom));
    EXPECT_NEAR(Area(meshRoom.slabs[0]), 12.0, 1e-9);
}

TEST(FloorExtensionsTest, CoreExtensionClosesASlotItsStripMeetsARoundingErrorOff)
{
    // A slot [1.4, 1.6] x [1, 3]; the strip under the core 0.2 wide of a wall on the slot's right
    // side ends at 1.6 - 0.2, a rounding error past the slot's left side: the union once came
    // back empty and the piece was kept.
    const Geometry::Polygon2D slotted =
        Outline({{0, 0}, {3, 0}, {3, 3}, {1.6, 3}, {1.6, 1}, {1.4, 1}, {1.4, 3}, {0, 3}});
    // The test needs these two numbers to differ in double arithmetic. If they were equal, the
    // strip would meet the slot's left side exactly and the case would no longer be exercised.
    ASSERT_NE(1.6 - 0.2, 1.4);
    OtdRoom filled = Room({Floor(slotted)}, {Wall({1.6, 3}, {1.6, 1}, 0.2)});
    EXPECT_TRUE(FloorCore_Extend(filled));
    ASSERT_EQ(filled.slabs.GetSize(), 1u);
    // The whole slot, 0.2 * 2 = 0.4, is filled, which restores the 3 by 3 square. The single
    // contour shows that no sliver of the slot remains as a hole.
    EXPECT_NEAR(Area(filled.slabs[0]), 9.0, 1e-9);
    EXPECT_EQ(filled.slabs[0].polygon.contours.GetSize(), 1u);
}

// ---- profile floors ----

// A profiled wall along y = 0: core [-0.2, 0], 0.02 plaster on the room's side, which starts at
// the plaster face y = 0.02.
ProfileWallComponent Component(double x0, double x1, Int16 structureType)
{
    // The component is drawn in the wall's cross-section: x runs across the thickness, measured
    // from the reference line, and y is the height.
    ProfileWallComponent component;
    component.polygon = {Rect(x0, x1, 0.0, 3.0)};
    component.layer.structureType = structureType;
    component.floorFinish = true;
    return component;
}

ProfileFloorSource ProfiledWall()
{
    ProfileFloorSource source;
    source.wall.header.type = API_ElemType(API_WallID);
    source.wall.header.guid = WallGuid;
    // The reference line lies on the core's face, and the component's x grows towards the room.
    // The plaster from 0 to 0.02 therefore ends at y = 0.02 in plan, where ProfiledRoom starts its
    // floor.
    source.wall.wall.begC = {0.0, 0.0};
    source.wall.wall.endC = {4.0, 0.0};
    source.wall.wall.modelElemStructureType = API_ProfileStructure;
    source.components = {Component(-0.2, 0.0, 2), Component(0.0, 0.02, 32)};
    return source;
}

OtdRoom ProfiledRoom()
{
    // The floor, the zone slab and the outline edge share the line y = 0.02, and the wall part
    // names the source's wall over its full length, 0 to 4. Change them together, or the source no
    // longer lines up with the room's edge.
    OtdSlab floor = Floor(Rect(0, 4, 0.02, 3));
    floor.draw.otdGuid = FinishGuid;
    OtdRoom room = Room({floor});
    room.height = 2.7;
    room.zoneSlab.polygon = Rect(0, 4, 0.02, 3);
    room.outlineEdges = {Geometry::Sector{{0.0, 0.02}, {4.0, 0.02}}};
    room.wallParts = {RoomWallPart{WallGuid, 1, 0.0, 4.0}};
    room.profileFloorSources = {ProfiledWall()};
    return room;
}

TEST(FloorExtensionsTest, ProfileFloorsReachTheCoreAndCutTheRegion)
{
    // The floor runs under the plaster to the core.
    OtdRoom room = ProfiledRoom();
    ASSERT_TRUE(OtdRoom_ApplyProfileFloors(room, {}));
    ASSERT_EQ(room.slabs.GetSize(), 1u);
    // The floor gains the thickness of the plaster along the wall: 4 * 2.98 = 11.92 plus 4 * 0.02
    // makes 12.
    EXPECT_NEAR(Area(room.slabs[0]), 12.0, 1e-9);
    EXPECT_NEAR(Geometry::GetBoundBox(room.slabs[0].polygon).yMin, 0.0, 1e-12);

    // A region across the floor splits it; only the first part keeps the reused element.
    OtdRoom split = ProfiledRoom();
    // Without sources the region alone acts on the floor. It is 0.2 wide and runs past both sides,
    // so 3.8 of the 4 units of width remain, in two parts.
    split.profileFloorSources.Clear();
    ASSERT_TRUE(OtdRoom_ApplyProfileFloors(split, {Rect(1.9, 2.1, -1, 4)}));
    ASSERT_EQ(split.slabs.GetSize(), 2u);
    EXPECT_NEAR(Area(split.slabs[0]) + Area(split.slabs[1]), 3.8 * 2.98, 1e-9);
    EXPECT_EQ(split.slabs[0].draw.otdGuid, FinishGuid);
    // One element can serve only one piece. If both parts kept the guid, two pieces would claim
    // the same element, so the second part starts without one.
    EXPECT_EQ(split.slabs[1].draw.otdGuid, APINULLGuid);

    // A region covering the floor removes it.
    OtdRoom covered = ProfiledRoom();
    covered.profileFloorSources.Clear();
    ASSERT_TRUE(OtdRoom_ApplyProfileFloors(covered, {Rect(-1, 5, -1, 4)}));
    // A floor that is cut away entirely is a valid result: the piece leaves the array and the call
    // still returns true.
    EXPECT_TRUE(covered.slabs.IsEmpty());
}

TEST(FloorExtensionsTest, ProfileFloorsLeaveOtherPiecesAndFailWhole)
{
    OtdSlab sloped = Floor(Rect(0, 4, 0.02, 3));
    sloped.slopeX = 0.1;
    OtdSlab mesh = Floor(Rect(0, 4, 0.02, 3));
    mesh.draw.baseType = 10;
    OtdSlab ceiling = Floor(Rect(0, 4, 0.02, 3), 2.7);
    ceiling.draw.typeOtd = TypeOtd_Ceil;
    OtdRoom others = ProfiledRoom();
    others.slabs = {sloped, mesh, ceiling};
    // The region crosses all three outlines and would split each piece if it were applied. Slope,
    // mesh base and ceiling type each keep a piece out of the cut.
    ASSERT_TRUE(OtdRoom_ApplyProfileFloors(others, {Rect(1.9, 2.1, -1, 4)}));
    ASSERT_EQ(others.slabs.GetSize(), 3u);
    for (const OtdSlab& slab : others.slabs) EXPECT_NEAR(Area(slab), 4 * 2.98, 1e-9);

    // Nothing to apply; a region away from the floor.
    const Geometry::MultiPolygon2D away = {Rect(5, 6, 0, 1)};
    for (const Geometry::MultiPolygon2D& region : {Geometry::MultiPolygon2D{}, away}) {
        OtdRoom room = ProfiledRoom();
        room.profileFloorSources.Clear();
        ASSERT_TRUE(OtdRoom_ApplyProfileFloors(room, region));
        ASSERT_EQ(room.slabs.GetSize(), 1u);
        // This compares the polygons themselves, not their areas: a room with nothing to apply
        // must get back the same outline it had.
        EXPECT_EQ(room.slabs[0].polygon, Rect(0, 4, 0.02, 3));
    }

    // A source whose areas cannot be computed leaves the whole room as it was.
    OtdRoom failing = ProfiledRoom();
    failing.slabs.Push(Floor(Rect(0, 4, 0.02, 3)));
    // The region could have been applied without the source and would have split both floors.
    // Finding two pieces afterwards, the first at its old size, shows that the cut was not kept
    // when the source failed.
    failing.profileFloorSources[0].components.Clear();
    EXPECT_FALSE(OtdRoom_ApplyProfileFloors(failing, {Rect(1.9, 2.1, -1, 4)}));
    ASSERT_EQ(failing.slabs.GetSize(), 2u);
    EXPECT_NEAR(Area(failing.slabs[0]), 4 * 2.98, 1e-9);
}

// ---- slab sides ----

TEST(FloorExtensionsTest, ProjectionOntoAFaceItLiesIn)
{
    OtdWall reference = Wall({0, 0}, {4, 0});
    reference.height = 3.0;
    // The face has its own plane coordinates, x along the direction (1, 0) and y as the height, so
    // the reference wall, 4 long and 3 high, covers the box from (0, 0) to (4, 3).
    const SlabSideProjection face{{1, 0}, reference};
    OtdWall leaning = reference;
    leaning.slopeY = 0.5;
    const SlabSideProjection leaningFace{{1, 0}, leaning};

    OtdWall part = Wall({1, 0}, {2, 0}, 0.0, WallGuid, 0.5);
    part.height = 1.0;
    OtdWall backwards = Wall({2, 0}, {1, 0}, 0.0, WallGuid, 0.5);
    backwards.height = 1.0;
    // The opening's bottom is a height on the face, not a distance from the foot of the piece: 0.7
    // to 1.2 lies within 0.5 to 1.5, so the full 0.2 * 0.5 = 0.1 is cut out. Measured from the
    // foot it would end at 1.7, above the piece.
    backwards.openings = {Door(0.25, 0.2, 0.7, 0.5)};
    // At height 1 the leaning face has moved by 0.5 * 1, so a piece at y = 0.5 lies in it. Heights
    // stay vertical and are not stretched along the slope: the box runs from 1 to 2 and the area
    // is 1.
    OtdWall up = Wall({1, 0.5}, {2, 0.5}, 0.0, WallGuid, 1.0);
    up.height = 1.0;
    up.slopeY = 0.5;
    OtdWall tiny = Wall({1, 0}, {1.00005, 0});
    OtdWall low = part;
    low.height = 5e-5;
    OtdWall off = Wall({1, 0.1}, {2, 0.1});
    OtdWall across = Wall({1, 0}, {1, 1});
    OtdWall otherSlope = part;
    otherSlope.slopeX = 0.01;
    // One opening that cannot be used rejects the whole piece. Leaving only the opening out would
    // give an area that is too large.
    OtdWall thinOpening = part;
    thinOpening.openings = {Door(0.5, 5e-5, 0.7, 0.5)};
    OtdWall nanOpening = part;
    nanOpening.openings = {Door(NAN, 0.2, 0.7, 0.5)};
    struct Case {
        const char* what;
        SlabSideProjection face;
        OtdWall wall;
        bool ok;
        double area;
        Geometry::Box2DData box;
    } cases[] = {
        {"the reference itself", face, reference, true, 12.0, {0, 0, 4, 3}},
        {"a part of it", face, part, true, 1.0, {1, 0.5, 2, 1.5}},
        {"running the other way, its opening mirrored", face, backwards, true, 0.9, {1, 0.5, 2, 1.5}},
        {"up a leaning face", leaningFace, up, true, 1.0, {1, 1, 2, 2}},
        {"shorter than 1e-4", face, tiny, false, 0.0, {}},
        {"lower than 1e-4", face, low, false, 0.0, {}},
        {"beside the face", face, off, false, 0.0, {}},
        {"not parallel", face, across, false, 0.0, {}},
        {"another slope", face, otherSlope, false, 0.0, {}},
        {"an opening 5e-5 wide", face, thinOpening, false, 0.0, {}},
        {"an opening not finite", face, nanOpening, false, 0.0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The array starts with an unrelated square. Success appends one polygon behind it, so the
        // result is at index 1, and a failure must not add anything.
        Geometry::MultiPolygon2D polygons = {Rect(10, 11, 10, 11)};
        EXPECT_EQ(SlabSide_ProjectSegment(c.face, c.wall, polygons), c.ok);
        ASSERT_EQ(polygons.GetSize(), c.ok ? 2u : 1u);
        if (!c.ok) continue;
        EXPECT_NEAR(Geometry::GetArea(polygons[1]), c.area, 1e-9);
        const Geometry::Box2DData box = Geometry::GetBoundBox(polygons[1]);
        EXPECT_NEAR(box.xMin, c.box.xMin, 1e-9);
        EXPECT_NEAR(box.yMin, c.box.yMin, 1e-9);
        EXPECT_NEAR(box.xMax, c.box.xMax, 1e-9);
        EXPECT_NEAR(box.yMax, c.box.yMax, 1e-9);
    }
    // The mirrored opening: 0.25 from the piece's start at x = 2 is x = 1.75.
    Geometry::MultiPolygon2D polygons;
    ASSERT_TRUE(SlabSide_ProjectSegment(face, backwards, polygons));
    const Geometry::MultiPolygon2D left = Geometry::Intersect(polygons, {Rect(1, 1.65, 0, 3)});
    // The opening spans 1.65 to 1.85, so the part from 1 to 1.65 is whole: 0.65 * 1. Without
    // mirroring, the opening would sit at 1.15 to 1.35 and take 0.1 away from it.
    EXPECT_NEAR(Geometry::GetArea(left), 0.65, 1e-9);
}

// ---- skirtings ----

TEST(FloorExtensionsTest, SkirtingsRunBetweenTheOpeningsReachingTheFloor)
{
    OtdWall wall = Wall({0, 0}, {4, 0});
    // The door spans 0.55 to 1.45 and reaches the floor, so it splits the skirting there. The
    // second opening starts 0.9 up, and the skirting passes under it.
    wall.openings = {Door(1, 0.9, 0.0), Door(3, 1.0, 0.9, 1.2)};
    OtdWall raised = Wall({4, 0}, {4, 3}, 0.0, WallGuid, 0.5);
    OtdWall reveal = Wall({4, 3}, {0, 3});
    reveal.draw.typeOtd = TypeOtd_RevealMain;
    OtdWall column = Wall({0, 3}, {0, 0}, 0.0, OtherWallGuid);
    column.draw.baseType = 2;
    column.draw.typeOtd = TypeOtd_Column;
    // The room has no floor pieces and still gets skirtings, because they follow the walls and not
    // the slabs. The raised wall, 0.5 above the floor, and the reveal get none.
    OtdRoom room = Room({}, {wall, raised, reveal, column});
    room.skirtingType = "oak";

    GS::Array<OtdBeam> skirtings = {OtdBeam()};
    ASSERT_TRUE(OtdRoom_BuildFloorSkirtings(room, skirtings));
    struct Expected {
        double x0, y0, x1, y1;
        // The index counts positions in room.walls, including walls without a skirting, so the
        // column's skirting carries 3.
        Int32 wallIndex;
    } expected[] = {{0, 0, 0.55, 0, 0}, {1.45, 0, 4, 0, 0}, {0, 3, 0, 0, 3}};
    ASSERT_EQ(skirtings.GetSize(), 3u);
    for (UIndex i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(skirtings[i].x0, expected[i].x0, 1e-12);
        EXPECT_NEAR(skirtings[i].y0, expected[i].y0, 1e-12);
        EXPECT_NEAR(skirtings[i].x1, expected[i].x1, 1e-12);
        EXPECT_NEAR(skirtings[i].y1, expected[i].y1, 1e-12);
        EXPECT_EQ(skirtings[i].wallIndex, expected[i].wallIndex);
        EXPECT_EQ(skirtings[i].draw.typeOtd, TypeOtd_Skirting);
        EXPECT_EQ(skirtings[i].text, GS::UniString("oak"));
    }
    EXPECT_EQ(skirtings[2].draw.baseGuid, OtherWallGuid);

    // An opening of no width cannot be placed: no skirting at all.
    room.walls[0].openings.Push(Door(2, 0.0, 0.0));
    EXPECT_FALSE(OtdRoom_BuildFloorSkirtings(room, skirtings));
    // The three skirtings of the first call are gone, although the column could still have had its
    // own: the caller gets the full list or an empty one.
    EXPECT_TRUE(skirtings.IsEmpty());
}

}  // namespace
