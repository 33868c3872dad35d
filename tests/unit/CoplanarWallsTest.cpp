/*
 * Tests how RoomSurfacePieces_UniteCoplanarWalls joins wall pieces that share a plane and a source
 * face into the outlines of their union. Small helpers build rectangles whose normal, offset, area
 * and contour agree with each other, and the tests then change one of these to see whether the
 * pieces still join, pass through or are refused. Results are appended to the caller's array, so
 * the tests check its size and order as well as the areas.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "Helpers.hpp"
#include "roombook/calculate/CoplanarWalls.hpp"

namespace {

using Roombook::RoomSurfacePiece;
using Roombook::RoomSurfaceSourceFace;
using Roombook::Vec3;

const API_Guid WallGuid = APIGuidFromString("00000000-0000-4000-8000-0000000000b1");
// With cos 30° at about 0.866, the two rectangles of upright area 6 and 9 make 15 / 0.866, about
// 17.32, on the slope.
const double Slant = std::cos(M_PI / 6);  // plan length of the leaning face's normal

// Element and source share one GUID, so two faces made here differ in polygonIndex alone.
RoomSurfaceSourceFace Face(Int32 polygonIndex)
{
    RoomSurfaceSourceFace face;
    face.elementGuid = WallGuid;
    face.elementType = 1;
    face.sourceGuid = WallGuid;
    face.polygonIndex = polygonIndex;
    return face;
}

// A rectangle x0..x1 by z0..z1 of a face through the x axis. `lean` 0 is the upright face y = 0
// looking at -y; otherwise the face leans back by `lean` radians.
RoomSurfacePiece Rect(double x0, double x1, double z0, double z1, double lean = 0.0, double y = 0.0)
{
    RoomSurfacePiece piece;
    piece.ownerGuid = WallGuid;
    piece.ownerType = 1;
    // A unit vector for every lean, since cos² + sin² = 1. The offset below follows the convention
    // normal · point + offset = 0, the same sum that OnPlane checks.
    piece.normal = {0, -std::cos(lean), std::sin(lean)};
    piece.offset = y * std::cos(lean);
    // Only the height grows with the lean: z0..z1 is measured upright, and its length along the
    // slope is (z1 - z0) / cos(lean).
    piece.area = (x1 - x0) * (z1 - z0) / std::cos(lean);
    piece.sourceFaces.Push(Face(1));
    Roombook::RoomSurfacePieceContour contour;
    const double t = std::tan(lean);
    // The element type of the list is deduced from the first pair, which is why that one is
    // spelled out. The corners run counter-clockwise when seen from the side the normal points to.
    for (const auto& p : {std::make_pair(x0, z0), {x1, z0}, {x1, z1}, {x0, z1}})
        contour.points.Push(Vec3{p.first, y + p.second * t, p.second});
    piece.contours.Push(contour);
    return piece;
}

// Normal and offset change sign together, so the same points still satisfy the plane equation. The
// contour keeps its direction.
RoomSurfacePiece Flipped(RoomSurfacePiece piece)
{
    piece.normal = {-piece.normal.x, -piece.normal.y, -piece.normal.z};
    piece.offset = -piece.offset;
    return piece;
}

bool OnPlane(const RoomSurfacePiece& piece)
{
    for (const auto& contour : piece.contours) {
        for (const Vec3& p : contour.points) {
            if (std::fabs(piece.normal.x * p.x + piece.normal.y * p.y + piece.normal.z * p.z + piece.offset) > 1e-9)
                return false;
        }
    }
    return true;
}

TEST(CoplanarWallsTest, PiecesOfOneFaceUnite)
{
    // Same plane and same wall as its neighbour, so the polygon index alone must keep the two
    // apart.
    RoomSurfacePiece otherFace = Rect(2, 5, 0, 3);
    otherFace.sourceFaces[0] = Face(2);
    struct Case {
        const char* what;
        GS::Array<RoomSurfacePiece> pieces;
        // The order is that of the output, not of the input: in the opposite-faces case the piece
        // of area 9 goes in first and comes out second.
        GS::Array<double> areas;  // of the output, in order
    } cases[] = {
        {"touching along a vertical edge: one piece", {Rect(2, 5, 0, 3), Rect(0, 2, 0, 3)}, {15}},
        {"a leaning face: areas on the slope", {Rect(0, 2, 0, 3, M_PI / 6), Rect(2, 5, 0, 3, M_PI / 6)},
         {15 / Slant}},
        {"apart: two pieces of the union", {Rect(0, 2, 0, 3), Rect(3, 5, 0, 3)}, {6, 6}},
        {"opposite faces never merge", {Flipped(Rect(2, 5, 0, 3)), Rect(0, 2, 0, 3)}, {6, 9}},
        {"different source faces stay apart", {Rect(0, 2, 0, 3), otherFace}, {6, 9}},
    };
    for (const Case& c : cases) {
        GS::Array<RoomSurfacePiece> united;
        ASSERT_TRUE(Roombook::RoomSurfacePieces_UniteCoplanarWalls(c.pieces, 0, united)) << c.what;
        // The sizes must agree before the loop, which indexes c.areas by the position in united.
        ASSERT_EQ(united.GetSize(), c.areas.GetSize()) << c.what;
        for (UIndex i = 0; i < united.GetSize(); ++i) {
            EXPECT_NEAR(united[i].area, c.areas[i], 1e-9) << c.what;
            EXPECT_TRUE(OnPlane(united[i])) << c.what;
            EXPECT_EQ(united[i].ownerGuid, WallGuid) << c.what;
            // Joining two pieces of one face must leave that face listed once, not once per piece.
            EXPECT_EQ(united[i].sourceFaces.GetSize(), 1u) << c.what;
        }
    }
}

TEST(CoplanarWallsTest, UnitedPiecesTakeTheSeedsPlane)
{
    // The second piece lies 5e-7 off; sorted by offset it comes first and is the seed.
    GS::Array<RoomSurfacePiece> united;
    // The gap between x = 2 and x = 3 keeps the outlines apart, so both pieces come out separately
    // and each can be checked against the common plane.
    ASSERT_TRUE(Roombook::RoomSurfacePieces_UniteCoplanarWalls({Rect(0, 2, 0, 3), Rect(3, 5, 0, 3, 0, -5e-7)}, 0,
                                                                united));
    ASSERT_EQ(united.GetSize(), 2u);
    for (const RoomSurfacePiece& piece : united) {
        // The piece built at offset 0 has to move too: its offset and the y of its points both
        // become exactly -5e-7, so that plane and outline still agree.
        EXPECT_DOUBLE_EQ(piece.offset, -5e-7);
        EXPECT_EQ(piece.contours.GetSize(), 1u);
        EXPECT_FALSE(piece.contours[0].hole);
        for (const Vec3& p : piece.contours[0].points) EXPECT_DOUBLE_EQ(p.y, -5e-7);
    }
}

TEST(CoplanarWallsTest, OtherPiecesPassThroughFirst)
{
    RoomSurfacePiece slab = Rect(0, 2, 0, 3);
    slab.ownerType = 8;
    RoomSurfacePiece level = Rect(0, 1, 0, 1);
    // A horizontal piece: its points lie at z = 0, so the offset of 0 left by Rect still fits the
    // new normal.
    level.normal = {0, 0, -1};
    level.contours[0].points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    level.area = 1;
    RoomSurfacePiece noFaces = Rect(6, 7, 0, 3);
    noFaces.sourceFaces.Clear();

    GS::Array<RoomSurfacePiece> united{Rect(9, 10, 0, 1)};  // already there, kept first
    ASSERT_TRUE(Roombook::RoomSurfacePieces_UniteCoplanarWalls(
        {Rect(0, 2, 0, 3), slab, Rect(2, 5, 0, 3), level, noFaces}, 0, united));
    // One piece that was there before, three that pass through (slab, level, noFaces) and one
    // united wall.
    ASSERT_EQ(united.GetSize(), 5u);
    EXPECT_NEAR(united[0].area, 1, 1e-12);
    EXPECT_EQ(united[1].ownerType, 8);
    EXPECT_EQ(united[2].normal.z, -1);
    EXPECT_TRUE(united[3].sourceFaces.IsEmpty());
    // The members 6 and 9 stood first and third in the input, yet their union comes after the
    // pieces passed through.
    EXPECT_NEAR(united[4].area, 15, 1e-9);
}

TEST(CoplanarWallsTest, RefusalAppendsNothing)
{
    RoomSurfacePiece wrongArea = Rect(2, 5, 0, 3);
    // The outline still measures 9 while the piece claims 9.001.
    wrongArea.area += 1e-3;
    struct Case {
        const char* what;
        GS::Array<RoomSurfacePiece> pieces;
    } cases[] = {
        {"overlapping pieces", {Rect(0, 3, 0, 3), Rect(2, 5, 0, 3)}},
        {"a member whose area does not match its outline", {Rect(0, 2, 0, 3), wrongArea}},
    };
    for (const Case& c : cases) {
        // The array starts with one piece, so a size of 1 after the refusal shows that nothing was
        // added and nothing removed. The overlap case has areas 9 + 9 = 18 over a union of only
        // 15.
        GS::Array<RoomSurfacePiece> united{Rect(9, 10, 0, 1)};
        EXPECT_FALSE(Roombook::RoomSurfacePieces_UniteCoplanarWalls(c.pieces, 0, united)) << c.what;
        EXPECT_EQ(united.GetSize(), 1u) << c.what;
    }
    // A single piece is never measured: it passes as it is.
    GS::Array<RoomSurfacePiece> single;
    ASSERT_TRUE(Roombook::RoomSurfacePieces_UniteCoplanarWalls({wrongArea}, 0, single));
    EXPECT_EQ(single[0].area, wrongArea.area);
}

}  // namespace
