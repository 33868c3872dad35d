// Floor areas of profiled walls, the finish depth of a face, plan cuts and free stretches.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "Geometry/Polygon2DOperations.hpp"
#include "roombook/calculate/ProfileFloors.hpp"
#include "roombook/calculate/ProfileWalls.hpp"
#include "roombook/records/GeometryPrimitives.hpp"

namespace {

using namespace Roombook;
using Geometry::Box2DData;

// The wall built by Wall() and the wall part built by Zone() both carry this guid. That match lets
// the areas test relate a stretch of the zone's boundary to the profiled wall.
const API_Guid WallGuid = APIGuidFromString("A3000000-0000-4000-8000-000000000001");
const API_Guid DoorGuid = APIGuidFromString("B3000000-0000-4000-8000-000000000001");
constexpr double Nan = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

// Arguments come as both x values and then both y values, while a Box2DData literal in this file
// is written as x, y, x, y.
Geometry::Polygon2D Rect(double x0, double x1, double y0, double y1)
{
    Geometry::Polygon2D polygon;
    Polygon_Rectangle(polygon, x0, x1, y0, y1);
    return polygon;
}

// The rectangle is a section of the wall: x runs across the thickness and y runs upwards from 0 to
// 3. In these tests structure type 2 marks the core and 32 a finish layer, and floorFinish decides
// whether the finish walk may pass through the layer.
ProfileWallComponent Component(double x0, double x1, Int16 structureType, bool floorFinish = true)
{
    ProfileWallComponent component;
    component.polygon = {Rect(x0, x1, 0.0, 3.0)};
    component.layer.structureType = structureType;
    component.floorFinish = floorFinish;
    return component;
}

// The reference line runs along +x from 0 to 4. A position along the wall is therefore its plan x,
// and a plan area is simply thickness times covered length.
API_Element Wall()
{
    API_Element wall;
    wall.header.type = API_ElemType(API_WallID);
    wall.header.guid = WallGuid;
    wall.wall.begC = {0.0, 0.0};
    wall.wall.endC = {4.0, 0.0};
    wall.wall.modelElemStructureType = API_ProfileStructure;
    return wall;
}

// The position is the middle of the opening: Door(1, 0.9, ...) covers 0.55 to 1.45 along the wall.
// Both bottom and lower get the same value, so a test cannot set them apart through this helper.
OtdOpening Door(double position, double width, double bottom, double height)
{
    OtdOpening door;
    door.position = position;
    door.width = width;
    door.bottom = bottom;
    door.lower = bottom;
    door.height = height;
    door.guid = DoorGuid;
    return door;
}

TEST(ProfileFloorsTest, FreeIntervalsOfABox)
{
    const Box2DData box{0, 0, 4, 1};
    // In the overlap row the boxes 1 to 2, 1.5 to 2.6 and 2.5 to 3 join into one obstacle from 1
    // to 3, which leaves 0 to 1 and 3 to 4. With minimum 0.1, a box reaching only 0.05 into the
    // stretch does not shorten it, and two gaps of 0.05 are dropped. That last row still returns
    // true, so an empty result is not a failure.
    struct Case {
        const char* what;
        GS::Array<Box2DData> others;
        double minLength;
        bool ok;
        GS::Array<AlongInterval> expected;
    } cases[] = {
        {"nothing in the way", {}, 0.1, true, {{0, 4}}},
        {"one box in the middle", {{1, 0, 2, 1}}, 0.1, true, {{0, 1}, {2, 4}}},
        {"overlapping boxes in any order", {{2.5, 0, 3, 1}, {1, 0, 2, 1}, {1.5, 0, 2.6, 1}}, 0.1, true,
         {{0, 1}, {3, 4}}},
        {"a box above the line is no obstacle", {{1, 0.2, 2, 1}}, 0.1, true, {{0, 4}}},
        {"a box ending on the line is no obstacle", {{1, -1, 2, 0.1}}, 0.1, true, {{0, 4}}},
        {"an overlap not longer than the minimum", {{3.95, 0, 5, 1}}, 0.1, true, {{0, 4}}},
        {"gaps not longer than the minimum go", {{0.05, 0, 3.95, 1}}, 0.1, true, {}},
        {"an invalid box", {{2, 0, 1, 1}}, 0.1, false, {}},
        {"a negative minimum", {}, -0.1, false, {}},
        {"a minimum not finite", {}, Inf, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The stale interval shows that the output is replaced on every path. The rows that return
        // false also expect an empty list.
        GS::Array<AlongInterval> intervals = {{9, 10}};
        EXPECT_EQ(Box_FreeIntervals(box, c.others, c.minLength, intervals), c.ok);
        ASSERT_EQ(intervals.GetSize(), c.expected.GetSize());
        for (UIndex i = 0; i < intervals.GetSize(); ++i) {
            EXPECT_DOUBLE_EQ(intervals[i].start, c.expected[i].start);
            EXPECT_DOUBLE_EQ(intervals[i].end, c.expected[i].end);
        }
    }
}

TEST(ProfileFloorsTest, FinishDepthStopsAtTheCoreOrAnUnfinishedLayer)
{
    // Tiles [0, 0.02], core [0.02, 0.22], plaster [0.22, 0.24].
    const GS::Array<ProfileLayerInterval> intervals = {{0.0, 0.02, 0, -1}, {0.02, 0.22, 1, -1}, {0.22, 0.24, 2, -1}};
    const GS::Array<ProfileWallComponent> layered = {Component(0, 0.02, 32), Component(0.02, 0.22, 2),
                                                     Component(0.22, 0.24, 32)};
    // Only the tiles lose their floor finish here. The walk from x = 0 then ends at the face
    // itself and gives 0 instead of 0.02.
    const GS::Array<ProfileWallComponent> bareTiles = {Component(0, 0.02, 32, false), Component(0.02, 0.22, 2),
                                                       Component(0.22, 0.24, 32)};
    const GS::Array<ProfileWallComponent> noCore = {Component(0, 0.02, 32), Component(0.02, 0.22, 0),
                                                    Component(0.22, 0.24, 32)};
    // The depth is a section coordinate, not a distance from the face: starting at 0.24 the
    // expected value is 0.22, the core's near side. Side false walks towards +x and side true
    // towards -x, so starting at 0.24 with side false finds no material and fails.
    struct Case {
        const char* what;
        GS::Array<ProfileWallComponent> components;
        GS::Array<ProfileLayerInterval> intervals;
        double x;
        bool side;
        bool ok;
        double depth;
    } cases[] = {
        {"finish into the core: the core's near side", layered, intervals, 0.0, false, true, 0.02},
        {"from the other face", layered, intervals, 0.24, true, true, 0.22},
        {"a layer without floor finish stops at once", bareTiles, intervals, 0.0, false, true, 0.0},
        {"no stop: half way to the material's near edge", noCore, intervals, 0.0, false, true, 0.0},
        {"no stop, material away from the face", noCore, {{0.1, 0.2, 1, -1}}, 0.0, false, true, 0.0},
        {"no material on the side", layered, intervals, 0.24, false, false, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        double depth = -9.0;
        EXPECT_EQ(ProfileFace_FinishDepth(c.components, c.intervals, c.x, c.side, depth), c.ok);
        // The depth is compared only after success, so these cases promise nothing about its value
        // after a failure.
        if (c.ok) {
            EXPECT_NEAR(depth, c.depth, 1e-12);
        }
    }
}

TEST(ProfileFloorsTest, PlanCutLeavesOutOpeningsThatReachTheLevel)
{
    const Geometry::MultiPolygon2D body = {Rect(-0.2, 0.0, 0.0, 3.0)};
    API_Element curved = Wall();
    // Even a very small arc angle must be refused, because the wall is laid out along a straight
    // line.
    curved.wall.angle = 1e-5;
    API_Element logs = Wall();
    logs.wall.logWall = true;
    API_Element point = Wall();
    point.wall.endC = point.wall.begC;
    // The full body covers 0.2 * 4 = 0.8. A door from 0.55 to 1.45 leaves 3.1 of the length, and
    // one centred on the end, 3.55 to 4.45, loses only the 0.45 that lies on the wall, leaving
    // 3.55. A cut exactly at the door's top, 2.1, already misses the door. A cut at 3.5 misses the
    // body altogether, which is a success with no area.
    struct Case {
        const char* what;
        API_Element wall;
        double cutLevel;
        GS::Array<OtdOpening> openings;
        bool ok;
        double area;
    } cases[] = {
        {"no openings", Wall(), 0.5, {}, true, 0.8},
        {"a door at floor level", Wall(), 0.5, {Door(1, 0.9, 0.0, 2.1)}, true, 0.2 * 3.1},
        {"a door at the wall's end is held to the wall", Wall(), 0.5, {Door(4, 0.9, 0.0, 2.1)}, true, 0.2 * 3.55},
        {"the cut level at the opening's top: no cut", Wall(), 2.1, {Door(1, 0.9, 0.0, 2.1)}, true, 0.8},
        {"a window above the cut", Wall(), 0.5, {Door(1, 0.9, 0.9, 1.2)}, true, 0.8},
        {"a zero-width opening is ignored", Wall(), 0.5, {Door(1, 0.0, 0.0, 2.1)}, true, 0.8},
        {"above the body", Wall(), 3.5, {}, true, 0.0},
        {"an opening position not finite", Wall(), 0.5, {Door(Nan, 0.9, 0.0, 2.1)}, false, 0.0},
        {"an arc angle", curved, 0.5, {}, false, 0.0},
        {"the wall flag", logs, 0.5, {}, false, 0.0},
        {"no length", point, 0.5, {}, false, 0.0},
        {"a cut level not finite", Wall(), Inf, {}, false, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A leftover square of area 1 would show up in the area check, both in the failing rows
        // and in the row above the body.
        Geometry::MultiPolygon2D region = {Rect(5, 6, 5, 6)};
        EXPECT_EQ(FloorOpening_ToPolygons(body, c.wall, 0.0, c.cutLevel, c.openings, region), c.ok);
        EXPECT_NEAR(Geometry::GetArea(region), c.area, 1e-9);
        if (!c.ok) {
            // The area check alone would also accept polygons of no area, so a failure must leave
            // no polygon at all.
            EXPECT_TRUE(region.IsEmpty());
        }
    }
    // The body lies to the right of the reference line (-y for a wall along +x).
    Geometry::MultiPolygon2D region;
    ASSERT_TRUE(FloorOpening_ToPolygons(body, Wall(), 0.0, 0.5, {}, region));
    // The area is the same on either side of the reference line, so only the bounding box proves
    // that section x from -0.2 to 0 becomes plan y from -0.2 to 0.
    const Box2DData box = Geometry::GetBoundBox(region[0]);
    EXPECT_NEAR(box.yMin, -0.2, 1e-12);
    EXPECT_NEAR(box.yMax, 0.0, 1e-12);
}

// Core [-0.2, 0] and 0.02 plaster on the zone's side; the zone (and its floor) from the plaster
// face (y = 0.02 in plan) to y = 3, its first edge along the plaster.
ProfileFloorSource Source()
{
    ProfileFloorSource source;
    source.wall = Wall();
    // Both components allow a floor finish, so the walk passes through the plaster from x = 0.02
    // and stops at the core's face, x = 0.
    source.components = {Component(-0.2, 0.0, 2), Component(0.0, 0.02, 32)};
    return source;
}

// The boundary moves the zone polygon and its first edge together, which keeps the edge on the
// outline. At 0.02 the zone starts at the plaster face, at 0 it starts at the core.
OtdRoom Zone(double boundary = 0.02)
{
    OtdRoom zone;
    zone.height = 2.7;
    Polygon_Rectangle(zone.zoneSlab.polygon, 0.0, 4.0, boundary, 3.0);
    zone.outlineEdges = {Geometry::Sector{{0.0, boundary}, {4.0, boundary}}};
    zone.wallParts = {RoomWallPart{WallGuid, 1, 0.0, 4.0}};
    return zone;
}

TEST(ProfileFloorsTest, AreasOfAProfiledWallForOneFloorPiece)
{
    OtdRoom noParts = Zone();
    noParts.wallParts.Clear();
    OtdRoom slit = Zone();
    // A hole thinner than the tolerance just inside the boundary: the probe finds two pieces there.
    slit.zoneSlab.polygon.contours.Push(Rect(1.5, 2.5, 0.0200002, 0.0200008).contours[0]);
    ProfileFloorSource withDoor = Source();
    withDoor.openings = {Door(1, 0.9, 0.0, 2.1)};
    ProfileFloorSource withWindow = Source();
    withWindow.openings = {Door(1, 0.9, 0.9, 1.2)};
    // Core and plaster occupy 0.22 * 4 = 0.88, and the plaster strip alone is 0.02 * 4 = 0.08. A
    // door 0.9 wide leaves 3.1 of the length in each area. The window's bottom at 0.9 is above the
    // floor, so it takes nothing away.
    struct Case {
        const char* what;
        ProfileFloorSource source;
        OtdRoom zone;
        double occupied, freed, extension;
    } cases[] = {
        {"the plaster is freed down to the core", Source(), Zone(), 0.88, 0.08, 0.08},
        {"no wall part of the wall: only the occupied area", Source(), noParts, 0.88, 0.0, 0.0},
        {"a door at floor level is out of all three", withDoor, Zone(), 0.22 * 3.1, 0.02 * 3.1, 0.02 * 3.1},
        {"a window stays in all three", withWindow, Zone(), 0.88, 0.08, 0.08},
        {"a boundary at the depth: nothing freed", Source(), Zone(0.0), 0.88, 0.0, 0.0},
        {"two probe pieces at the boundary: the part is skipped", Source(), slit, 0.88, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OtdSlab floor;
        // The floor piece equals the whole zone, so it runs along the full boundary and the
        // extension matches the freed area in each row.
        floor.polygon = c.zone.zoneSlab.polygon;
        Geometry::MultiPolygon2D occupied, freed, extension;
        ASSERT_TRUE(ProfileFloorSource_Areas(c.source, c.zone, floor, occupied, freed, extension));
        EXPECT_NEAR(Geometry::GetArea(occupied), c.occupied, 1e-9);
        EXPECT_NEAR(Geometry::GetArea(freed), c.freed, 1e-9);
        EXPECT_NEAR(Geometry::GetArea(extension), c.extension, 1e-9);
    }

    // The extension is the freed area only where the floor piece runs along the boundary.
    OtdSlab floor;
    // This piece touches only 2 of the 4 along the boundary, so it is extended by 0.02 * 2 = 0.04.
    // The freed area depends on the zone and stays at 0.08.
    floor.polygon = Rect(0.0, 2.0, 0.02, 3.0);
    Geometry::MultiPolygon2D occupied, freed, extension;
    ASSERT_TRUE(ProfileFloorSource_Areas(Source(), Zone(), floor, occupied, freed, extension));
    EXPECT_NEAR(Geometry::GetArea(freed), 0.08, 1e-9);
    EXPECT_NEAR(Geometry::GetArea(extension), 0.04, 1e-9);

    ProfileFloorSource noComponents = Source();
    noComponents.components.Clear();
    ProfileFloorSource badOpening = Source();
    // Door copies the bottom into lower, so both values are not finite here.
    badOpening.openings = {Door(1, 0.9, Nan, 2.1)};
    ProfileFloorSource point = Source();
    point.wall.wall.endC = point.wall.wall.begC;
    for (const ProfileFloorSource& source : {noComponents, badOpening, point}) {
        EXPECT_FALSE(ProfileFloorSource_Areas(source, Zone(), floor, occupied, freed, extension));
    }
}

}  // namespace
