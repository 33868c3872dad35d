// Profiled walls: section cuts, face layers, strips beside a zone and opening pieces.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "Geometry/Polygon2DOperations.hpp"
#include "roombook/calculate/ProfileWalls.hpp"
#include "roombook/records/GeometryPrimitives.hpp"

namespace {

using namespace Roombook;
using Geometry::Point2D;

const API_Guid WallGuid = APIGuidFromString("A2000000-0000-4000-8000-000000000001");
const API_Guid DoorGuid = APIGuidFromString("B2000000-0000-4000-8000-000000000001");
constexpr double Nan = std::numeric_limits<double>::quiet_NaN();

Geometry::Polygon2D Rect(double x0, double x1, double y0, double y1)
{
    Geometry::Polygon2D polygon;
    Polygon_Rectangle(polygon, x0, x1, y0, y1);
    return polygon;
}

// The material goes into the layer's index, which lets a test tell from a finished layer which
// component it came from: 1 for the core and 7 for the tiles.
ProfileWallComponent Component(const Geometry::Polygon2D& polygon, Int32 material, Int16 structureType)
{
    ProfileWallComponent component;
    component.polygon = {polygon};
    component.layer.index = material;
    component.layer.structureType = structureType;
    return component;
}

// A 0.2 core to the right of the reference line, 3 high; the zone lies on the left (+x).
GS::Array<ProfileWallComponent> CoreOnly() { return {Component(Rect(-0.2, 0.0, 0.0, 3.0), 1, 2)}; }

// The core with a 0.02 tile dado 1.2 high on the zone's side.
GS::Array<ProfileWallComponent> Stepped()
{
    // The core is component 0 and the tiles are component 1. The interval and face layer tests
    // rely on these indices.
    return {Component(Rect(-0.2, 0.0, 0.0, 3.0), 1, 2), Component(Rect(0.0, 0.02, 0.0, 1.2), 7, 32)};
}

API_Element Wall()
{
    API_Element wall;
    wall.header.type = API_ElemType(API_WallID);
    wall.header.guid = WallGuid;
    wall.wall.begC = {0.0, 0.0};
    wall.wall.endC = {4.0, 0.0};
    // The profile structure is a precondition of ProfileWall_BuildSections; the refusal test
    // changes just this value to a basic structure and expects false.
    wall.wall.modelElemStructureType = API_ProfileStructure;
    return wall;
}

// The zone [x0, x1] x [0, 3] in plan, 2.7 high on level 0, with the wall's part along its first edge.
OtdRoom Zone(double x0 = 0.0, double x1 = 4.0)
{
    OtdRoom zone;
    zone.height = 2.7;
    // The story has no part in the geometry. Its value is checked on each strip to show that it is
    // carried over from the zone.
    zone.story = 2;
    Polygon_Rectangle(zone.zoneSlab.polygon, x0, x1, 0.0, 3.0);
    // The edge runs in the wall's direction with the zone on its left. A zone on the other side
    // needs a reversed edge, as the far side test sets up.
    zone.outlineEdges = {Geometry::Sector{{x0, 0.0}, {x1, 0.0}}};
    zone.wallParts = {RoomWallPart{WallGuid, 1, x0, x1}};
    return zone;
}

// Only lower is set here, not bottom. The opening pieces test therefore sets bottom itself before
// it uses the door.
OtdOpening Door(double position = 1.0, double width = 0.9, double lower = 0.0)
{
    OtdOpening door;
    door.position = position;
    door.width = width;
    door.lower = lower;
    door.height = 2.1;
    door.guid = DoorGuid;
    return door;
}

// The length comes from the end points, so a strip running against the wall counts the same as one
// running with it. Openings are not subtracted: an opening splits a face into several strips, and
// their sum already leaves it out.
double StripArea(const GS::Array<OtdWall>& strips)
{
    double area = 0.0;
    for (const OtdWall& s : strips) area += std::hypot(s.x1 - s.x0, s.y1 - s.y0) * s.height;
    return area;
}

TEST(ProfileWallsTest, CutAtLevelGivesIntervalsWithWidths)
{
    Geometry::Polygon2D tapered;
    // The right side leans from x = 0.2 at the bottom to 0.3 at the top. A cut at 1.5 is 0.25
    // long, but the edges are not parallel, so no single thickness describes the layer and the
    // width is -1.
    tapered.contours = {Geometry::Contour2D{{{0, 0}, {0.2, 0}, {0.3, 3}, {0, 3}}, {}}};
    Geometry::Polygon2D arched = Rect(0, 0.2, 0, 3);
    arched.contours[0].arcs = {Geometry::ContourArc{1, 0.3}};  // the right side bulges
    Geometry::Polygon2D holed = Rect(0, 1, 0, 3);
    // The hole covers x from 0.4 to 0.6 and y from 1 to 2. The cut at 1.5 crosses it and leaves 0
    // to 0.4 and 0.6 to 1, both 0.4 wide and both from component 0.
    holed.contours.Push(Rect(0.4, 0.6, 1, 2).contours[0]);
    struct Case {
        const char* what;
        Geometry::Polygon2D polygon;
        Int32 mode;
        GS::Array<double> widths;  // -2: no interval expected at that place
    } cases[] = {
        {"parallel edges: the width", Rect(0, 0.2, 0, 3), ProfileCut_Edges, {0.2}},
        {"a tapered layer: -1", tapered, ProfileCut_Edges, {-1.0}},
        {"the polygon cut knows no widths", Rect(0, 0.2, 0, 3), ProfileCut_Polygon, {-1.0}},
        {"an arc edge falls back to the polygon cut", arched, ProfileCut_Edges, {-1.0}},
        {"a hole splits the interval", holed, ProfileCut_Edges, {0.4, 0.4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProfileWallComponent component;
        component.polygon = {c.polygon};
        GS::Array<ProfileLayerInterval> intervals;
        // The limits -2 and 2 enclose the x extent of every polygon in the table. The mode decides
        // whether widths can be worked out: only a cut by edges gives them, and only between
        // straight parallel edges.
        ASSERT_TRUE(ProfileComponents_CutAtLevel({component}, 1.5, -2, 2, intervals, c.mode));
        // The loop below indexes both lists, so a wrong count must end the test here.
        ASSERT_EQ(intervals.GetSize(), c.widths.GetSize());
        for (UIndex i = 0; i < intervals.GetSize(); ++i) {
            EXPECT_NEAR(intervals[i].width, c.widths[i], 1e-9);
            EXPECT_EQ(intervals[i].component, 0);
        }
    }
    GS::Array<ProfileLayerInterval> intervals;
    // A level of 0.6 crosses the core and the dado, which ends at 1.2. The cut at 2.0 further down
    // meets the core alone, and its single interval also shows that the reused list is replaced
    // rather than extended.
    ASSERT_TRUE(ProfileComponents_CutAtLevel(Stepped(), 0.6, -2, 2, intervals, ProfileCut_Edges));
    ASSERT_EQ(intervals.GetSize(), 2u);
    EXPECT_EQ(intervals[1].component, 1);
    EXPECT_NEAR(intervals[1].start, 0.0, 1e-12);
    EXPECT_NEAR(intervals[1].end, 0.02, 1e-12);
    ASSERT_TRUE(ProfileComponents_CutAtLevel(Stepped(), 2.0, -2, 2, intervals, ProfileCut_Edges));
    EXPECT_EQ(intervals.GetSize(), 1u);
}

TEST(ProfileWallsTest, FaceLayersRunFromTheFaceToTheCore)
{
    GS::Array<ProfileWallComponent> components = Stepped();
    components.Push(Component(Rect(-0.25, -0.2, 0, 3), 9, 0));  // beyond the core: never taken
    // The intervals are not sorted by x: the last one lies furthest to the left. The walk has to
    // find the next layer by its position, not by its place in the list.
    const GS::Array<ProfileLayerInterval> intervals = {
        {-0.2, 0.0, 0, 0.2}, {0.0, 0.02, 1, 0.02}, {-0.25, -0.2, 2, 0.05}};

    ParamComposite layers;
    GS::Array<Int32> taken;
    // Side true walks from the face at 0.02 towards -x, through the tiles from 0.02 to 0 and then
    // into the core. The core ends the walk and is itself taken as the last layer.
    ASSERT_TRUE(ProfileSection_FaceLayers(components, intervals, 0.02, true, layers, taken));
    // These are component indices in the order of the walk, tiles before core, and not in list
    // order.
    EXPECT_EQ(taken, (GS::Array<Int32>{1, 0}));
    ASSERT_EQ(layers.layers.GetSize(), 2u);
    EXPECT_EQ(layers.layers[0].index, 7);
    EXPECT_NEAR(layers.layers[0].thickness, 0.02, 1e-12);
    // A layer's position is its distance from the face where the walk began: the tiles start at 0
    // and the core at 0.02, the thickness of the tiles. The numbers count from 1 in the same
    // order.
    EXPECT_NEAR(layers.layers[0].position, 0.0, 1e-12);
    EXPECT_EQ(layers.layers[0].number, 1);
    EXPECT_EQ(layers.layers[1].index, 1);
    EXPECT_NEAR(layers.layers[1].position, 0.02, 1e-12);
    EXPECT_NEAR(layers.layers[1].width, 0.2, 1e-12);
    EXPECT_EQ(layers.layers[1].number, 2);
    EXPECT_EQ(layers.structureType, 2);
    EXPECT_EQ(layers.elemType, 1);
    EXPECT_TRUE(layers.flag);

    // From the other face the core comes first and ends the walk.
    ASSERT_TRUE(ProfileSection_FaceLayers(components, intervals, -0.25, false, layers, taken));
    // Starting at -0.25, component 2 is crossed up to -0.2 and then the core ends the walk, so the
    // tiles behind it, component 1, are missing.
    EXPECT_EQ(taken, (GS::Array<Int32>{2, 0}));

    // A gap in front of the face: nothing is taken.
    EXPECT_FALSE(ProfileSection_FaceLayers(components, intervals, 0.1, true, layers, taken));
    EXPECT_TRUE(layers.layers.IsEmpty());
    EXPECT_FALSE(layers.flag);
    // The structure type still reads 2 after a failed walk. Use the return value or the flag to
    // tell whether there are layers, not this field.
    EXPECT_EQ(layers.structureType, 2);
}

TEST(ProfileWallsTest, CutSectionsFindsTheFacesOfEachBand)
{
    ProfileSectionSet set;
    // The profile is 3 high, but the sections are limited to the range asked for, so their height
    // is 2.7.
    ASSERT_TRUE(ProfileWall_CutSections(CoreOnly(), 0.0, 2.7, set));
    ASSERT_EQ(set.sections.GetSize(), 2u);
    ASSERT_EQ(set.floorCut.GetSize(), 1u);
    EXPECT_NEAR(set.floorCut[0].c1.x, -0.2, 1e-12);
    EXPECT_NEAR(set.floorCut[0].c2.x, 0.0, 1e-12);
    for (const ProfileWallSection& s : set.sections) {
        EXPECT_NEAR(s.bottom, 0.0, 1e-12);
        EXPECT_NEAR(s.height, 2.7, 1e-12);
        // The core's faces lie at -0.2 and 0, and -0.1 is the middle between them. The left face
        // must have side false and the right one side true.
        EXPECT_EQ(s.side, s.offset > -0.1);
        ASSERT_EQ(s.layers.layers.GetSize(), 1u);
    }

    ASSERT_TRUE(ProfileWall_CutSections(Stepped(), 0.0, 2.7, set));
    struct Expected {
        double offset, bottom, height;
        bool side;
        size_t layers;
    };
    // The top of the dado at 1.2 splits the range into bands of 1.2 and 1.5. In the lower band the
    // zone's face moves out to 0.02 and has tiles and core. The far face at -0.2 meets the core
    // first and so has one layer in both bands.
    const Expected expected[] = {{-0.2, 0.0, 1.2, false, 1}, {0.02, 0.0, 1.2, true, 2},
                                 {-0.2, 1.2, 1.5, false, 1}, {0.0, 1.2, 1.5, true, 1}};
    ASSERT_EQ(set.sections.GetSize(), 4u);
    for (const Expected& e : expected) {
        bool found = false;
        for (const ProfileWallSection& s : set.sections) {
            // A section is identified by offset and bottom together, because the far face has the
            // same offset in both bands. The search leaves the order of the sections open.
            if (std::fabs(s.offset - e.offset) > 1e-9 || std::fabs(s.bottom - e.bottom) > 1e-9) continue;
            found = true;
            EXPECT_NEAR(s.height, e.height, 1e-9);
            EXPECT_EQ(s.side, e.side);
            EXPECT_EQ(s.layers.layers.GetSize(), e.layers);
        }
        EXPECT_TRUE(found) << e.offset << " " << e.bottom;
    }
    EXPECT_EQ(set.floorCut.GetSize(), 1u);  // core and tiles touch: one solid stretch

    Geometry::Polygon2D flat;
    // The three points lie on one line, so the contour has vertices but encloses nothing.
    flat.contours = {Geometry::Contour2D{{{0, 0}, {0.1, 0}, {0.2, 0}}, {}}};
    struct Failure {
        const char* what;
        GS::Array<ProfileWallComponent> components;
        double lower, upper;
    } failures[] = {
        {"no components", {}, 0.0, 2.7},
        {"upper not above lower", CoreOnly(), 1.0, 1.0},
        {"a height not finite", CoreOnly(), Nan, 2.7},
        {"a component without polygons", {ProfileWallComponent()}, 0.0, 2.7},
        {"a polygon of no area", {Component(flat, 1, 2)}, 0.0, 2.7},
        {"a vertex not finite", {Component(Rect(0, Nan, 0, 3), 1, 2)}, 0.0, 2.7},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.what);
        // A stale section is added before each call, so the check for an empty list proves that a
        // failure clears it.
        set.sections.Push(ProfileWallSection());
        EXPECT_FALSE(ProfileWall_CutSections(f.components, f.lower, f.upper, set));
        EXPECT_TRUE(set.sections.IsEmpty());
    }
}

TEST(ProfileWallsTest, StripsOnlyOnTheSideNearerTheZone)
{
    // The door removes 0.9 * 2.1 from the strips and leaves one on each side and one above. The
    // window reaches from 0.9 to 3.0 but is cut at the zone's height of 2.7, so it removes 0.9 *
    // 1.8 and leaves a strip below instead. The partial zone shortens the strips to 2, while the
    // plan region still covers the whole wall, 0.2 * 4. The stepped profile's two strips, 1.2 and
    // 1.5 high, add up to one full face.
    struct Case {
        const char* what;
        GS::Array<ProfileWallComponent> components;
        OtdRoom zone;
        GS::Array<OtdOpening> openings;
        size_t strips;
        double area;        // of the strips
        double regionArea;  // of the plan region
        size_t owners;
        double s0, s1;  // along the wall, the owner sections' extent
        double baseThickness;
    } cases[] = {
        {"one rectangle", CoreOnly(), Zone(), {}, 1, 4 * 2.7, 0.8, 1, 0.0, 4.0, 0.2},
        {"a stepped profile: both faces of the zone's side", Stepped(), Zone(), {}, 2, 4 * 2.7, 0.88, 2, 0.0, 4.0,
         0.22},
        {"a partial zone", CoreOnly(), Zone(1.0, 3.0), {}, 1, 2 * 2.7, 0.8, 1, 1.0, 3.0, 0.2},
        {"a door at floor level", CoreOnly(), Zone(), {Door()}, 3, 4 * 2.7 - 0.9 * 2.1, 0.2 * 3.1, 1, 0.0, 4.0, 0.2},
        {"a window above the floor stays in the region", CoreOnly(), Zone(), {Door(1.0, 0.9, 0.9)}, 3,
         4 * 2.7 - 0.9 * 1.8, 0.8, 1, 0.0, 4.0, 0.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The stale strip would change the count and the area if the function only added to the
        // list.
        GS::Array<OtdWall> strips = {OtdWall()};
        Geometry::MultiPolygon2D region;
        GS::Array<ProfileWallOwnerSection> owners;
        ASSERT_TRUE(ProfileWall_BuildSections(Wall(), 0.0, c.zone, c.openings, c.components, strips, region, &owners));
        EXPECT_EQ(strips.GetSize(), c.strips);
        EXPECT_NEAR(StripArea(strips), c.area, 1e-9);
        EXPECT_NEAR(Geometry::GetArea(region), c.regionArea, 1e-9);
        // Owners follow the bands of the profile and not the strips: a door turns one face into
        // three strips but leaves a single owner section.
        ASSERT_EQ(owners.GetSize(), c.owners);
        for (const OtdWall& s : strips) {
            EXPECT_GE(s.y0, -1e-12);  // never on the far face
            EXPECT_LT(s.x0, s.x1);    // the face of side true runs with the wall
            EXPECT_EQ(s.draw.baseGuid, WallGuid);
            EXPECT_EQ(s.draw.typeOtd, TypeOtd_WallMain);
            EXPECT_EQ(s.story, 2);
            EXPECT_EQ(s.composite.elemGuid, WallGuid);
            // The base thickness is the same for all strips of a wall. With the stepped profile
            // even the strip above the dado has 0.22, although only the 0.2 core lies behind it.
            EXPECT_NEAR(s.baseThickness, c.baseThickness, 1e-9);
            EXPECT_FALSE(s.composite.layers.IsEmpty());
        }
        for (const ProfileWallOwnerSection& o : owners) {
            EXPECT_EQ(o.wall, WallGuid);
            // The owner's segment covers the whole stretch beside the zone and is not interrupted
            // by openings.
            EXPECT_NEAR(o.segment.c1.x, c.s0, 1e-9);
            EXPECT_NEAR(o.segment.c2.x, c.s1, 1e-9);
            EXPECT_EQ(o.layers.elemGuid, WallGuid);
        }
    }
}

TEST(ProfileWallsTest, TheFarSideRunsAgainstTheWall)
{
    OtdRoom zone = Zone();
    Polygon_Rectangle(zone.zoneSlab.polygon, 0.0, 4.0, -3.2, -0.2);
    // The zone now lies at y below -0.2, so the edge runs from x = 4 to 0 to keep the zone on its
    // left. The wall part still gives its range as 0 to 4 along the wall.
    zone.outlineEdges = {Geometry::Sector{{4.0, -0.2}, {0.0, -0.2}}};
    GS::Array<OtdWall> strips;
    Geometry::MultiPolygon2D region;
    GS::Array<ProfileWallOwnerSection> owners;
    ASSERT_TRUE(ProfileWall_BuildSections(Wall(), 0.0, zone, {}, CoreOnly(), strips, region, &owners));
    ASSERT_EQ(strips.GetSize(), 1u);
    EXPECT_NEAR(strips[0].y0, -0.2, 1e-12);
    // On this face the strip starts at the wall's far end. The owner section below must have the
    // same direction, because opening pieces are matched by it.
    EXPECT_GT(strips[0].x0, strips[0].x1);
    ASSERT_EQ(owners.GetSize(), 1u);
    EXPECT_NEAR(owners[0].segment.c1.x, 4.0, 1e-12);
}

TEST(ProfileWallsTest, BuildSectionsRefusesWhatItCannotSection)
{
    API_Element curved = Wall();
    curved.wall.angle = 0.5;
    API_Element logs = Wall();
    logs.wall.logWall = true;
    API_Element plain = Wall();
    plain.wall.modelElemStructureType = API_BasicStructure;
    API_Element point = Wall();
    point.wall.endC = point.wall.begC;
    OtdRoom low = Zone();
    low.height = 0.0;
    OtdRoom empty = Zone();
    empty.zoneSlab.polygon = Geometry::Polygon2D();
    // The components passed in are valid in each case, so the refusal comes from the row's own
    // wall, zone or opening. An opening of no width is an error here, whereas the floor cut in
    // FloorOpening_ToPolygons ignores it.
    struct Case {
        const char* what;
        API_Element wall;
        OtdRoom zone;
        GS::Array<OtdOpening> openings;
    } cases[] = {
        {"a curved wall", curved, Zone(), {}},
        {"the wall flag", logs, Zone(), {}},
        {"not a profile", plain, Zone(), {}},
        {"no length", point, Zone(), {}},
        {"a zone of no height", Wall(), low, {}},
        {"a zone without a polygon", Wall(), empty, {}},
        {"an opening of no width", Wall(), Zone(), {Door(1.0, 0.0)}},
        {"an opening not finite", Wall(), Zone(), {Door(Nan)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All three outputs start filled, so the checks below show that a refusal empties each of
        // them and leaves no partial result.
        GS::Array<OtdWall> strips = {OtdWall()};
        Geometry::MultiPolygon2D region = {Rect(0, 1, 0, 1)};
        GS::Array<ProfileWallOwnerSection> owners = {ProfileWallOwnerSection()};
        EXPECT_FALSE(ProfileWall_BuildSections(c.wall, 0.0, c.zone, c.openings, CoreOnly(), strips, region, &owners));
        EXPECT_TRUE(strips.IsEmpty());
        EXPECT_TRUE(region.IsEmpty());
        EXPECT_TRUE(owners.IsEmpty());
    }
}

// A piece along the whole wall face with one opening; owner sections as listed.
struct OpeningCase {
    const char* what;
    GS::Array<ProfileWallOwnerSection> owners;
    OtdOpening opening;
    // True does not promise a piece: an opening without an element is skipped, which is a success
    // with none.
    bool ok;
    size_t pieces;
};

// Passing s0 greater than s1 gives a section that runs against the wall. The material is the only
// layer value that varies between owners, so it alone decides whether two neighbours have equal
// layers.
ProfileWallOwnerSection Owner(double s0, double s1, double bottom, double height, Int32 material)
{
    ProfileWallOwnerSection owner;
    owner.wall = WallGuid;
    owner.segment = {{s0, 0.0}, {s1, 0.0}};
    owner.bottom = bottom;
    owner.height = height;
    owner.layers.flag = true;
    owner.layers.structureType = 2;
    owner.layers.elemGuid = WallGuid;
    owner.layers.layers.SetSize(1);
    owner.layers.layers[0].index = material;
    return owner;
}

TEST(ProfileWallsTest, OpeningPiecesFollowTheOwnerSections)
{
    // The base guid ties the piece to owner sections of the same wall, and its direction along +x
    // has to agree with theirs.
    OtdWall piece;
    piece.x1 = 4.0;
    piece.height = 2.7;
    piece.draw.baseGuid = WallGuid;
    OtdOpening door = Door();
    door.bottom = 0.0;
    OtdOpening unnamed = door;
    unnamed.guid = APINULLGuid;
    OtdOpening outside = door;
    // With its middle at 3.9 and half a width of 0.45 the opening reaches 4.35, past the end at 4.
    outside.position = 3.9;
    ProfileWallOwnerSection reversed = Owner(4.0, 0.0, 0.0, 2.7, 1);
    ProfileWallOwnerSection empty = Owner(0.0, 4.0, 0.0, 2.7, 1);
    empty.layers.layers.Clear();
    ProfileWallOwnerSection otherWall = Owner(0.0, 4.0, 0.0, 2.7, 5);
    // The door's guid serves merely as a guid that differs from the wall's.
    otherWall.wall = DoorGuid;
    // The door covers 0.55 to 1.45 and 0 to 2.1. The bands meet at 1.2 inside that height, which
    // gives two pieces. Sections meeting at 1 split its width: equal layers join into one piece,
    // but different ones cannot be described by one piece and fail. An owner starting at 2 leaves
    // the door uncovered.
    const OpeningCase cases[] = {
        {"one section: one piece", {Owner(0, 4, 0, 2.7, 1)}, door, true, 1},
        {"two bands: a piece each", {Owner(0, 4, 0, 1.2, 7), Owner(0, 4, 1.2, 1.5, 1)}, door, true, 2},
        {"side by side with equal layers", {Owner(0, 1, 0, 2.7, 1), Owner(1, 4, 0, 2.7, 1)}, door, true, 1},
        {"side by side with different layers", {Owner(0, 1, 0, 2.7, 1), Owner(1, 4, 0, 2.7, 2)}, door, false, 0},
        {"a gap under the opening", {Owner(2, 4, 0, 2.7, 1)}, door, false, 0},
        {"an opening without element: skipped", {Owner(0, 4, 0, 2.7, 1)}, unnamed, true, 0},
        {"an opening past the piece's end", {Owner(0, 4, 0, 2.7, 1)}, outside, false, 0},
        {"a section running the other way is not the piece's", {reversed}, door, false, 0},
        {"a section without layers", {empty}, door, false, 0},
        {"another wall's section is not the piece's", {otherWall, Owner(0, 4, 0, 2.7, 1)}, door, true, 1},
    };
    for (const OpeningCase& c : cases) {
        SCOPED_TRACE(c.what);
        piece.openings = {c.opening};
        GS::Array<OtdWall> pieces = {OtdWall()};
        EXPECT_EQ(ProfileWall_OpeningPieces(piece, c.owners, pieces, nullptr), c.ok);
        EXPECT_EQ(pieces.GetSize(), c.pieces);
        for (const OtdWall& p : pieces) {
            EXPECT_TRUE(p.hasLimit);
            EXPECT_EQ(p.openings.GetSize(), 1u);
            // The layers of a piece come in its composite, taken from the owner section, and the
            // plain layer list stays empty.
            EXPECT_TRUE(p.layers.IsEmpty());
            EXPECT_FALSE(p.composite.layers.IsEmpty());
        }
    }

    piece.openings = {door};
    GS::Array<OtdWall> pieces;
    // The first piece ends with its band at 1.2. The second is limited by the door's top at 2.1,
    // not by its band, which goes on to 2.7.
    ASSERT_TRUE(ProfileWall_OpeningPieces(piece, {Owner(0, 4, 0, 1.2, 7), Owner(0, 4, 1.2, 1.5, 1)}, pieces, nullptr));
    ASSERT_EQ(pieces.GetSize(), 2u);
    EXPECT_NEAR(pieces[0].limitMin, 0.0, 1e-12);
    EXPECT_NEAR(pieces[0].limitMax, 1.2, 1e-12);
    EXPECT_EQ(pieces[0].composite.layers[0].index, 7);
    EXPECT_NEAR(pieces[1].limitMax, 2.1, 1e-12);
    EXPECT_EQ(pieces[1].composite.layers[0].index, 1);

    OtdRoom zone = Zone();
    // With a zone only 1.0 high the piece ends there, below the door's top. A null zone, as in the
    // calls above, sets no such limit.
    zone.height = 1.0;
    ASSERT_TRUE(ProfileWall_OpeningPieces(piece, {Owner(0, 4, 0, 2.7, 1)}, pieces, &zone));
    ASSERT_EQ(pieces.GetSize(), 1u);
    EXPECT_NEAR(pieces[0].limitMax, 1.0, 1e-12);
    zone.height = Nan;
    EXPECT_FALSE(ProfileWall_OpeningPieces(piece, {Owner(0, 4, 0, 2.7, 1)}, pieces, &zone));
    // With its end moved back to 0, the piece no longer extends to the door at 0.55 to 1.45. The
    // zone is null again, so the height made invalid above plays no part in this failure.
    piece.x1 = 0.0;
    EXPECT_FALSE(ProfileWall_OpeningPieces(piece, {Owner(0, 4, 0, 2.7, 1)}, pieces, nullptr));
}

}  // namespace
