// The analytic faces and strips of a plain straight wall.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <utility>

#include "roombook/collect/StraightWallSource.hpp"

namespace {

using namespace Roombook;

const API_Guid WallGuid = APIGuidFromString("A1000000-0000-4000-8000-000000000001");

// 5 long along x, 0.2 thick, 3 high, reference line on its first face.
API_Element Wall()
{
    API_Element wall;
    wall.header.type = API_ElemType(API_WallID);
    wall.header.guid = WallGuid;
    wall.header.floorInd = 1;
    wall.wall.begC = API_Coord{0.0, 0.0};
    wall.wall.endC = API_Coord{5.0, 0.0};
    wall.wall.thickness = 0.2;
    wall.wall.thickness1 = 0.2;
    wall.wall.height = 3.0;
    return wall;
}

// The position is the middle of the opening along the wall, so 1.0 with width 0.9 covers 0.55 to
// 1.45. The GUID depends only on the kind: two windows would share one.
OtdOpening Opening(double position, double width, double lower, double height, bool isWindow)
{
    OtdOpening opening;
    opening.position = position;
    opening.width = width;
    opening.lower = lower;
    opening.height = height;
    opening.isWindow = isWindow;
    opening.guid = APIGuidFromString(isWindow ? "B1000000-0000-4000-8000-000000000001"
                                              : "B2000000-0000-4000-8000-000000000001");
    return opening;
}

// Newell's area of a planar contour.
double ContourArea(const RoomSurfaceContour& contour)
{
    // Sums over the contour's edges, with the modulo closing the last one back to the first
    // vertex. The result is half the length of the summed vector, so it does not depend on the
    // winding and is never negative. For the 5 by 3 long face the vector has length 30 and the
    // area is 15. An empty contour gives 0.
    Vec3 n{0.0, 0.0, 0.0};
    const UIndex count = contour.vertices.GetSize();
    for (UIndex i = 0; i < count; ++i) {
        const Vec3& a = contour.vertices[i].world;
        const Vec3& b = contour.vertices[(i + 1) % count].world;
        n.x += (a.y - b.y) * (a.z + b.z);
        n.y += (a.z - b.z) * (a.x + b.x);
        n.z += (a.x - b.x) * (a.y + b.y);
    }
    return 0.5 * std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
}

// The area of every face whose normal is `normal`.
double AreaFacing(const RoomSurfaceSource& source, const Vec3& normal)
{
    // Looks at the first body only, so a test has to be sure that one exists. Faces sharing a
    // normal are added up, while opposite faces stay apart because the sign of the normal counts.
    double area = 0.0;
    for (const RoomSurface& face : source.bodies[0].faces) {
        if (std::abs(face.normal.x - normal.x) > 1e-9 || std::abs(face.normal.y - normal.y) > 1e-9 ||
            std::abs(face.normal.z - normal.z) > 1e-9) {
            continue;
        }
        // ContourArea has no sign, so holes have to be subtracted here.
        for (const RoomSurfaceContour& contour : face.contours) area += (contour.hole ? -1 : 1) * ContourArea(contour);
    }
    return area;
}

// The x range of the vertices of the faces facing `normal` that lie away from the wall's ends.
std::pair<double, double> InnerXRange(const RoomSurfaceSource& source, const Vec3& normal)
{
    // The start values lie outside the wall's 0 to 5 in the wrong order. If no vertex qualifies
    // they come back unchanged as 10 and -10 and fail the comparison.
    double minX = 10, maxX = -10;
    for (const RoomSurface& face : source.bodies[0].faces) {
        // The x component is not compared. That is enough for the long faces and the bottom, since
        // an end face has zero y and z and matches none of the normals asked for.
        if (std::abs(face.normal.y - normal.y) > 1e-9 || std::abs(face.normal.z - normal.z) > 1e-9) continue;
        for (const RoomSurfaceContour& contour : face.contours) {
            for (const RoomSurfaceVertex& v : contour.vertices) {
                // Leaves out the wall's own corners at x 0 and 5, so what remains are the vertices
                // that an opening has cut.
                if (v.world.x > 0.1 && v.world.x < 4.9) {
                    minX = std::min(minX, v.world.x);
                    maxX = std::max(maxX, v.world.x);
                }
            }
        }
    }
    return {minX, maxX};
}

TEST(StraightWallSource, PlainWallGivesSixFacesAndFourStrips)
{
    GS::Array<OtdWall> pieces;
    RoomSurfaceSource source;
    // A base of 1.0 and a height of 3 put the bottom at z 1 and the top at z 4.
    ASSERT_TRUE(WallSurfaceSource_FromStraightWall(Wall(), 1.0, {}, pieces, source));
    EXPECT_EQ(source.elementGuid, WallGuid);
    EXPECT_EQ(source.sourceGuid, WallGuid);
    EXPECT_EQ(source.snapshotGuid, WallGuid);
    EXPECT_EQ(source.elementType, 1);
    EXPECT_EQ(source.snapshotStatus, 1);
    EXPECT_EQ(source.preparationMode, 1);
    ASSERT_EQ(source.bodies.GetSize(), 1u);
    EXPECT_NEAR(AreaFacing(source, {0, 1, 0}), 15.0, 1e-9);
    EXPECT_NEAR(AreaFacing(source, {0, -1, 0}), 15.0, 1e-9);
    EXPECT_NEAR(AreaFacing(source, {1, 0, 0}), 0.6, 1e-9);
    EXPECT_NEAR(AreaFacing(source, {-1, 0, 0}), 0.6, 1e-9);
    EXPECT_NEAR(AreaFacing(source, {0, 0, -1}), 1.0, 1e-9);
    EXPECT_NEAR(AreaFacing(source, {0, 0, 1}), 1.0, 1e-9);
    for (const RoomSurface& face : source.bodies[0].faces) {
        EXPECT_EQ(face.analytic, 1);
        const Vec3& p = face.contours[0].vertices[0].world;
        // Checks the plane equation: normal times point plus offset is zero. The top at z 4
        // therefore needs offset -4, and the bottom at z 1, facing down, needs offset 1.
        EXPECT_NEAR(face.normal.x * p.x + face.normal.y * p.y + face.normal.z * p.z + face.offset, 0.0, 1e-9);
        if (face.normal.z != 0.0) {
            EXPECT_NEAR(p.z, face.normal.z < 0 ? 1.0 : 4.0, 1e-12);
        }
    }

    ASSERT_EQ(pieces.GetSize(), 4u);
    // Columns are x0, y0, x1, y1. The first long strip runs with the wall and the second runs
    // back; then come the strip at the end and the one at the start. Taken in the order 0, 2, 1, 3
    // they form a closed outline.
    const double expected[4][4] = {{0, 0, 5, 0}, {5, -0.2, 0, -0.2}, {5, 0, 5, -0.2}, {0, -0.2, 0, 0}};
    for (UIndex i = 0; i < 4; ++i) {
        const OtdWall& piece = pieces[i];
        EXPECT_NEAR(piece.x0, expected[i][0], 1e-12) << i;
        EXPECT_NEAR(piece.y0, expected[i][1], 1e-12) << i;
        EXPECT_NEAR(piece.x1, expected[i][2], 1e-12) << i;
        EXPECT_NEAR(piece.y1, expected[i][3], 1e-12) << i;
        EXPECT_EQ(piece.z0, 1.0);
        EXPECT_EQ(piece.z1, 1.0);
        EXPECT_EQ(piece.height, 3.0);
        EXPECT_EQ(piece.story, 1);
        EXPECT_EQ(piece.baseThickness, 0.2);
        // Only the second long strip is marked, the one that runs against the wall's direction.
        EXPECT_EQ(piece.reversed, i == 1) << i;
        EXPECT_EQ(piece.draw.baseGuid, WallGuid);
        EXPECT_EQ(piece.draw.baseType, 1);
        EXPECT_EQ(piece.draw.favoriteType, 1);
        EXPECT_EQ(piece.draw.typeOtd, TypeOtd_WallMain);
    }
}

TEST(StraightWallSource, FlippedWallAndFaceOffsetMoveTheFaces)
{
    API_Element wall = Wall();
    // Flipping puts the thickness on the other side of the line, so the first face now looks
    // towards negative y. With the offset it lies at -0.05, and the second at -0.05 + 0.2 = 0.15.
    wall.wall.flipped = true;
    wall.wall.offset = 0.05;
    GS::Array<OtdWall> pieces;
    RoomSurfaceSource source;
    ASSERT_TRUE(WallSurfaceSource_FromStraightWall(wall, 0.0, {}, pieces, source));
    ASSERT_EQ(pieces.GetSize(), 4u);
    // The first face lies 0.05 to the right of the line, the second 0.2 beyond it.
    EXPECT_NEAR(pieces[0].y0, -0.05, 1e-12);
    EXPECT_NEAR(pieces[1].y0, 0.15, 1e-12);
    EXPECT_NEAR(AreaFacing(source, {0, -1, 0}), 15.0, 1e-9);  // first face, facing out to the right
    EXPECT_NEAR(AreaFacing(source, {0, 1, 0}), 15.0, 1e-9);
}

TEST(StraightWallSource, DoorCutsBothLongFacesAndTheBottom)
{
    API_Element wall = Wall();
    // The flag and the list have to go together: the refusal test below shows that a flag without
    // openings is turned down.
    wall.wall.hasDoor = true;
    GS::Array<OtdWall> pieces;
    RoomSurfaceSource source;
    const GS::Array<OtdOpening> openings{Opening(1.0, 0.9, 0.0, 2.1, false)};
    ASSERT_TRUE(WallSurfaceSource_FromStraightWall(wall, 0.0, openings, pieces, source));
    // The door takes 0.9 by 2.1 = 1.89 out of each long face. Standing at height 0 it also takes
    // 0.9 by 0.2 = 0.18 out of the bottom, while the top stays whole because 2.1 is below the
    // wall's 3.
    EXPECT_NEAR(AreaFacing(source, {0, 1, 0}), 15.0 - 0.9 * 2.1, 1e-9);
    EXPECT_NEAR(AreaFacing(source, {0, -1, 0}), 15.0 - 0.9 * 2.1, 1e-9);
    EXPECT_NEAR(AreaFacing(source, {0, 0, -1}), 1.0 - 0.9 * 0.2, 1e-9);
    EXPECT_NEAR(AreaFacing(source, {0, 0, 1}), 1.0, 1e-9);
    EXPECT_NEAR(AreaFacing(source, {1, 0, 0}), 0.6, 1e-9);
    EXPECT_NEAR(AreaFacing(source, {-1, 0, 0}), 0.6, 1e-9);
    // The hole in each long face and the band out of the bottom all lie over x 0.55 - 1.45.
    for (const Vec3& normal : {Vec3{0, 1, 0}, Vec3{0, -1, 0}, Vec3{0, 0, -1}}) {
        const auto [minX, maxX] = InnerXRange(source, normal);
        EXPECT_NEAR(minX, 0.55, 1e-12) << normal.y << normal.z;
        EXPECT_NEAR(maxX, 1.45, 1e-12) << normal.y << normal.z;
    }
    // Both long strips carry the door: measured from the start, and back from the end.
    ASSERT_EQ(pieces[0].openings.GetSize(), 1u);
    ASSERT_EQ(pieces[1].openings.GetSize(), 1u);
    EXPECT_NEAR(pieces[0].openings[0].position, 1.0, 1e-12);
    // The second strip starts at the wall's far end, so the same door lies at 5 - 1 = 4 along it.
    EXPECT_NEAR(pieces[1].openings[0].position, 4.0, 1e-12);
    EXPECT_TRUE(pieces[2].openings.IsEmpty());
    EXPECT_TRUE(pieces[3].openings.IsEmpty());
}

TEST(StraightWallSource, OpeningAtTheEndCutsTheEndFace)
{
    API_Element wall = Wall();
    wall.wall.hasWindow = true;
    GS::Array<OtdWall> pieces;
    RoomSurfaceSource source;
    // Centred at 4.8 and 0.4 wide, the window reaches exactly to x 5. It takes its height of 1
    // times the thickness of 0.2 out of the end face. Its lower edge is at 1, so unlike the door
    // it leaves the bottom alone.
    const GS::Array<OtdOpening> openings{Opening(4.8, 0.4, 1.0, 1.0, true)};
    ASSERT_TRUE(WallSurfaceSource_FromStraightWall(wall, 0.0, openings, pieces, source));
    EXPECT_NEAR(AreaFacing(source, {1, 0, 0}), 0.6 - 0.2, 1e-9);
    EXPECT_NEAR(AreaFacing(source, {-1, 0, 0}), 0.6, 1e-9);
    EXPECT_NEAR(AreaFacing(source, {0, 0, -1}), 1.0, 1e-9);
}

TEST(StraightWallSource, FaceTagsNameTheRoomsStrips)
{
    GS::Array<OtdWall> pieces;
    // Two strips are already in the list, as if from other walls. The new ones are appended behind
    // them, so their indices start at 2.
    pieces.Push(OtdWall());
    pieces.Push(OtdWall());
    RoomSurfaceSource source;
    ASSERT_TRUE(WallSurfaceSource_FromStraightWall(Wall(), 0.0, {}, pieces, source));
    ASSERT_EQ(pieces.GetSize(), 6u);
    Int32 lastId = 0;
    for (const RoomSurface& face : source.bodies[0].faces) {
        EXPECT_GT(face.id, lastId);
        lastId = face.id;
        // A tag is the index of the face's strip in the whole list, not among this wall's four.
        // The top and bottom have no strip and get -1.
        if (face.normal.z != 0.0) {
            EXPECT_EQ(face.tag, -1);
        } else if (face.normal.y > 0.5) {
            EXPECT_EQ(face.tag, 2);
        } else if (face.normal.y < -0.5) {
            EXPECT_EQ(face.tag, 3);
        } else {
            EXPECT_EQ(face.tag, face.normal.x > 0 ? 4 : 5);
        }
    }
}

TEST(StraightWallSource, RefusesWhatIsNotAPlainBox)
{
    // Comparisons with NaN are false, so a test such as "not greater than zero" written the other
    // way round would let it through. The cases with a value that is not finite cover this
    // separately.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* what;
        std::function<void(API_Element&, double&)> change;
    } cases[] = {
        {"window flag without openings", [](API_Element& w, double&) { w.wall.hasWindow = true; }},
        {"door flag without openings", [](API_Element& w, double&) { w.wall.hasDoor = true; }},
        {"curved", [](API_Element& w, double&) { w.wall.angle = 0.3; }},
        {"leaning", [](API_Element& w, double&) { w.wall.inclination = 0.1; }},
        {"profiled", [](API_Element& w, double&) { w.wall.modelElemStructureType = API_ProfileStructure; }},
        {"log wall", [](API_Element& w, double&) { w.wall.logWall = true; }},
        {"other footprint", [](API_Element& w, double&) { w.wall.footprintKind = 1; }},
        {"no length", [](API_Element& w, double&) { w.wall.endC = w.wall.begC; }},
        {"no thickness", [](API_Element& w, double&) { w.wall.thickness = 0.0; }},
        {"offset not finite", [nan](API_Element& w, double&) { w.wall.offset = nan; }},
        {"base not finite", [nan](API_Element&, double& base) { base = nan; }},
        {"no height", [](API_Element& w, double&) { w.wall.height = 0.0; }},
        {"height not finite", [nan](API_Element& w, double&) { w.wall.height = nan; }},
    };
    // Every case starts from a wall that is otherwise accepted, so the refusal can only come from
    // the one change.
    for (const auto& c : cases) {
        API_Element wall = Wall();
        double base = 0.0;
        c.change(wall, base);
        GS::Array<OtdWall> pieces;
        // The list and the source are filled beforehand to show what a refusal does to each:
        // existing strips stay and none are added, while the old status and body are cleared out
        // of the source.
        pieces.Push(OtdWall());
        RoomSurfaceSource source;
        source.snapshotStatus = 3;
        source.bodies.Push(RoomSurfaceBody());
        EXPECT_FALSE(WallSurfaceSource_FromStraightWall(wall, base, {}, pieces, source)) << c.what;
        EXPECT_EQ(pieces.GetSize(), 1u) << c.what;
        // The element's identity is filled in even on refusal, so the caller can still tell which
        // wall the empty source belongs to.
        EXPECT_EQ(source.elementGuid, WallGuid) << c.what;
        EXPECT_EQ(source.elementType, 1) << c.what;
        EXPECT_EQ(source.snapshotStatus, 0) << c.what;
        EXPECT_TRUE(source.bodies.IsEmpty()) << c.what;
    }
}

}  // namespace
