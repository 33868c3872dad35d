/*
 * Checks the conversion of planar surface pieces into slab and wall records. A horizontal piece is
 * appended to a slab array, while an upright or leaning one either fills a single wall or is
 * appended to a wall array together with its openings. The first contour of a piece is its outline
 * and the later ones are holes, and the stated area is the outline less the holes. Refusals are
 * tested as closely as successes, since a refused piece must leave the output as it was.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "Geometry/Polygon2DOperations.hpp"
#include "Helpers.hpp"
#include "roombook/collect/SurfacePieceConversion.hpp"
#include "roombook/collect/SurfacePieces.hpp"

namespace {

using Roombook::OtdSlab;
using Roombook::OtdWall;
using Roombook::RoomSurfacePiece;
using Roombook::Vec3;

using Contour = std::initializer_list<Vec3>;

// The area is taken as given and not computed from the contours, so a test can state a wrong one.
// For each piece the caller must therefore work out the net area, and choose an offset that puts
// the points on the plane.
RoomSurfacePiece Piece(const Vec3& normal, double offset, double area, std::initializer_list<Contour> contours)
{
    RoomSurfacePiece piece;
    piece.ownerGuid = APIGuidFromString("00000000-0000-4000-8000-000000000001");
    piece.ownerType = 1;
    piece.normal = normal;
    piece.offset = offset;
    piece.area = area;
    bool first = true;
    for (const Contour& points : contours) {
        Roombook::RoomSurfacePieceContour contour;
        contour.hole = !first;
        contour.points = points;
        piece.contours.Push(contour);
        first = false;
    }
    return piece;
}

// A wall face in the plane y = 0 looking towards -y, 3 long and 2.7 high.
RoomSurfacePiece Wall(std::initializer_list<Contour> contours, double area)
{
    return Piece({0, -1, 0}, 0, area, contours);
}

TEST(SurfacePieceConversionTest, HorizontalPiecesBecomeFloorsAndCeilings)
{
    // Shared by the whole test: each success appends one slab, so the indices and sizes below
    // depend on the order of the calls.
    GS::Array<OtdSlab> slabs;
    // Looking down into the slab below: a floor. The closing repeat is not counted.
    const RoomSurfacePiece floor =
        Piece({0, 0, -1}, 0.5, 16 - 1, {{{0, 0, 0.5}, {4, 0, 0.5}, {4, 4, 0.5}, {0, 4, 0.5}, {0, 0, 0.5}},
                                       {{1, 1, 0.5}, {1, 2, 0.5}, {2, 2, 0.5}, {2, 1, 0.5}}});
    ASSERT_TRUE(Roombook::RoomSurfacePiece_ToOtdSlab(floor, 2, slabs));
    ASSERT_EQ(slabs.GetSize(), 1u);
    EXPECT_EQ(slabs[0].draw.typeOtd, Roombook::TypeOtd_Floor);
    EXPECT_EQ(slabs[0].draw.favoriteType, 8);
    EXPECT_EQ(slabs[0].draw.baseType, 1);
    EXPECT_TRUE(slabs[0].flag);
    EXPECT_TRUE(slabs[0].enabled);
    EXPECT_EQ(slabs[0].story, 2);
    EXPECT_DOUBLE_EQ(slabs[0].level, 0.5);
    // The 4 × 4 outline less the 1 × 1 hole gives 15, so the hole has to reach the polygon as a
    // hole and not as added area.
    EXPECT_NEAR(Geometry::GetArea(slabs[0].polygon), 15, 1e-9);

    // The normal points up, into the slab above the room, and 1·3 - 3 = 0 puts the points on the
    // plane.
    const RoomSurfacePiece ceiling = Piece({0, 0, 1}, -3, 4, {{{0, 0, 3}, {0, 2, 3}, {2, 2, 3}, {2, 0, 3}}});
    ASSERT_TRUE(Roombook::RoomSurfacePiece_ToOtdSlab(ceiling, 0, slabs));
    EXPECT_EQ(slabs[1].draw.typeOtd, Roombook::TypeOtd_Ceil);

    // Each case should fail for its named reason alone. The outside hole, for instance, states 4 -
    // 1 = 3, so its area adds up and only its position is wrong.
    struct Refused {
        const char* what;
        RoomSurfacePiece piece;
    } refused[] = {
        {"points 2e-6 apart in height", Piece({0, 0, 1}, -3, 4, {{{0, 0, 3}, {2, 0, 3}, {2, 2, 3 + 2e-6}, {0, 2, 3}}})},
        {"a wall", Wall({{{0, 0, 0}, {3, 0, 0}, {3, 0, 2.7}, {0, 0, 2.7}}}, 8.1)},
        {"an area that does not match", Piece({0, 0, 1}, -3, 5, {{{0, 0, 3}, {0, 2, 3}, {2, 2, 3}, {2, 0, 3}}})},
        {"a hole outside the outline",
         Piece({0, 0, 1}, -3, 3, {{{0, 0, 3}, {2, 0, 3}, {2, 2, 3}, {0, 2, 3}}, {{5, 5, 3}, {6, 5, 3}, {6, 6, 3}, {5, 6, 3}}})},
    };
    for (const Refused& r : refused) {
        EXPECT_FALSE(Roombook::RoomSurfacePiece_ToOtdSlab(r.piece, 0, slabs)) << r.what;
        EXPECT_EQ(slabs.GetSize(), 2u) << r.what;
    }
    // The hole flags move with the swapped contours, so the piece now starts with a hole. Its area
    // of 15 is unchanged.
    RoomSurfacePiece holeFirst = floor;
    std::swap(holeFirst.contours[0], holeFirst.contours[1]);
    EXPECT_FALSE(Roombook::RoomSurfacePiece_ToOtdSlab(holeFirst, 0, slabs));
}

TEST(SurfacePieceConversionTest, UprightAndLeaningFacesBecomeWallPieces)
{
    // Either winding gives the same piece: the face looks to the right of start->end.
    for (const bool clockwise : {false, true}) {
        SCOPED_TRACE(clockwise);
        const RoomSurfacePiece piece = clockwise ? Wall({{{0, 0, 0}, {0, 0, 2.7}, {3, 0, 2.7}, {3, 0, 0}}}, 8.1)
                                                 : Wall({{{0, 0, 0}, {3, 0, 0}, {3, 0, 2.7}, {0, 0, 2.7}}}, 8.1);
        OtdWall wall;
        ASSERT_TRUE(Roombook::RoomSurfacePiece_ToOtdWall(piece, 1, wall));
        // The face looks towards -y, which is to the right when walking along +x, so the start is
        // x = 0 and the end x = 3 whatever the point order.
        EXPECT_EQ(wall.x0, 0.0);
        EXPECT_EQ(wall.x1, 3.0);
        EXPECT_DOUBLE_EQ(wall.height, 2.7);
        EXPECT_DOUBLE_EQ(wall.slantAngle, Pi / 2);
        EXPECT_TRUE(wall.fromSurface);
        EXPECT_EQ(wall.draw.typeOtd, Roombook::TypeOtd_WallMain);
        EXPECT_EQ(wall.slopeX, 0.0);
        EXPECT_EQ(wall.story, 1);
    }

    // Leaning back by 10 degrees: the top edge lies tan 10° further along +y per metre.
    const double a = 10.0 * Pi / 180.0;
    // The top edge shifts by tan 10° · 2 ≈ 0.353. The area uses the height measured along the
    // face, 2 / cos 10° ≈ 2.031, which gives about 6.09 for a width of 3.
    const double h = 2.0;
    const double shift = std::tan(a) * h;
    const RoomSurfacePiece leaning = Piece({0, -std::cos(a), std::sin(a)}, 0, 3 * h / std::cos(a),
                                           {{{0, 0, 0}, {3, 0, 0}, {3, shift, h}, {0, shift, h}}});
    OtdWall wall;
    ASSERT_TRUE(Roombook::RoomSurfacePiece_ToOtdWall(leaning, 0, wall));
    // The normal has a positive z part, so the face looks slightly upwards; that side of upright
    // gives an angle below Pi / 2.
    EXPECT_LT(wall.slantAngle, Pi / 2);
    EXPECT_NEAR(wall.slopeY, std::tan(a), 1e-12);
    EXPECT_NEAR(wall.slopeX, 0.0, 1e-12);

    // Same geometry as the upright wall above, so the different type comes from the owner type
    // alone.
    RoomSurfacePiece column = Wall({{{0, 0, 0}, {3, 0, 0}, {3, 0, 2.7}, {0, 0, 2.7}}}, 8.1);
    column.ownerType = 2;
    ASSERT_TRUE(Roombook::RoomSurfacePiece_ToOtdWall(column, 0, wall));
    EXPECT_EQ(wall.draw.typeOtd, Roombook::TypeOtd_Column);

    OtdWall untouched;
    // A marker value that shows whether a refused conversion wrote to its output.
    untouched.height = 42;
    // The area 3 · 1e-5 = 3e-5 is stated correctly, so it is the tiny height that is refused.
    EXPECT_FALSE(Roombook::RoomSurfacePiece_ToOtdWall(Wall({{{0, 0, 0}, {3, 0, 0}, {3, 0, 1e-5}, {0, 0, 1e-5}}}, 3e-5),
                                                      0, untouched));
    // A triangle with its correct area, 3 · 2.7 / 2 = 4.05. This conversion has no openings to
    // describe the missing corners with, so it refuses the shape.
    EXPECT_FALSE(Roombook::RoomSurfacePiece_ToOtdWall(Wall({{{0, 0, 0}, {3, 0, 0}, {2, 0, 2.7}}}, 4.05), 0, untouched));
    EXPECT_EQ(untouched.height, 42);
}

TEST(SurfacePieceConversionTest, GapsInAWallFaceBecomeOpenings)
{
    GS::Array<OtdWall> walls;
    // A window 1 wide and 1.2 high, its sill 0.9 up, 0.5 from the face's start at x = 0.
    const RoomSurfacePiece window = Wall({{{0, 0, 0}, {3, 0, 0}, {3, 0, 2.7}, {0, 0, 2.7}},
                                          {{0.5, 0, 0.9}, {0.5, 0, 2.1}, {1.5, 0, 2.1}, {1.5, 0, 0.9}}},
                                         8.1 - 1.2);
    ASSERT_TRUE(Roombook::RoomSurfacePiece_ToOtdWallWithOpenings(window, 0, walls));
    ASSERT_EQ(walls.GetSize(), 1u);
    ASSERT_EQ(walls[0].openings.GetSize(), 1u);
    const Roombook::OtdOpening& opening = walls[0].openings[0];
    // Width is 1.5 - 0.5 and height 2.1 - 0.9; the sill is measured from the bottom of the piece.
    EXPECT_NEAR(opening.width, 1.0, 1e-9);
    EXPECT_NEAR(opening.height, 1.2, 1e-9);
    EXPECT_NEAR(opening.lower, 0.9, 1e-9);
    EXPECT_TRUE(opening.clearValues);
    // The position is the centre of the opening, (0.5 + 1.5) / 2, measured from the start of the
    // wall and not from the opening's near edge.
    EXPECT_NEAR(opening.position, 1.0, 1e-9);

    // Seen from the other side the piece runs from x = 3 to x = 0: the centre lies 2 along it.
    RoomSurfacePiece back = window;
    // Only the normal needs turning: the plane passes through the origin, so an offset of 0 fits
    // both directions.
    back.normal = {0, 1, 0};
    ASSERT_TRUE(Roombook::RoomSurfacePiece_ToOtdWallWithOpenings(back, 0, walls));
    EXPECT_EQ(walls[1].x0, 3.0);
    ASSERT_EQ(walls[1].openings.GetSize(), 1u);
    EXPECT_NEAR(walls[1].openings[0].position, 2.0, 1e-9);
    // Removes the reversed wall so that the next one lands at index 1 again.
    walls.DeleteLast();

    // An L: the missing upper corner becomes an opening of the bounding rectangle.
    const RoomSurfacePiece ell = Wall({{{0, 0, 0}, {3, 0, 0}, {3, 0, 1}, {1, 0, 1}, {1, 0, 2.7}, {0, 0, 2.7}}},
                                      3 + 1.7);
    ASSERT_TRUE(Roombook::RoomSurfacePiece_ToOtdWallWithOpenings(ell, 0, walls));
    ASSERT_EQ(walls.GetSize(), 2u);
    EXPECT_NEAR(walls[1].height, 2.7, 1e-9);
    ASSERT_EQ(walls[1].openings.GetSize(), 1u);
    // The bounding rectangle is 3 × 2.7 and the L fills it up to x = 1 above z = 1. What remains
    // is 3 - 1 = 2 wide and 2.7 - 1 = 1.7 high, starting at 1.
    EXPECT_NEAR(walls[1].openings[0].width, 2.0, 1e-9);
    EXPECT_NEAR(walls[1].openings[0].height, 1.7, 1e-9);
    EXPECT_NEAR(walls[1].openings[0].lower, 1.0, 1e-9);

    // A hole with a sloped edge refuses, and nothing is appended.
    const RoomSurfacePiece sloped = Wall({{{0, 0, 0}, {3, 0, 0}, {3, 0, 2.7}, {0, 0, 2.7}},
                                          {{0.5, 0, 0.9}, {1.0, 0, 2.1}, {1.5, 0, 0.9}}},
                                         8.1 - 0.6);
    // The triangular hole has area 1 · 1.2 / 2 = 0.6, which the stated area already subtracts, so
    // the slope is what refuses it.
    EXPECT_FALSE(Roombook::RoomSurfacePiece_ToOtdWallWithOpenings(sloped, 0, walls));
    EXPECT_EQ(walls.GetSize(), 2u);
}

TEST(SurfacePieceConversionTest, PieceValidity)
{
    // A triangle is a valid piece although the plain wall conversion refuses it; validity does not
    // ask for a rectangle.
    const RoomSurfacePiece good = Wall({{{0, 0, 0}, {3, 0, 0}, {3, 0, 2.7}}}, 4.05);
    EXPECT_TRUE(Roombook::RoomSurfacePiece_IsValid(good));
    RoomSurfacePiece bad = good;
    // The points still lie in the plane, as y and the offset are 0. Only the length of 1.00001 is
    // wrong.
    bad.normal = {0, -1.00001, 0};
    EXPECT_FALSE(Roombook::RoomSurfacePiece_IsValid(bad));
    bad = good;
    bad.area = 1e-6;
    EXPECT_FALSE(Roombook::RoomSurfacePiece_IsValid(bad));
    bad = good;
    // Moves one point 2e-6 off the plane y = 0, which is already too far.
    bad.contours[0].points[1].y = 2e-6;
    EXPECT_FALSE(Roombook::RoomSurfacePiece_IsValid(bad));
    bad = good;
    // Leaves two points, which cannot enclose an area.
    bad.contours[0].points.DeleteLast();
    EXPECT_FALSE(Roombook::RoomSurfacePiece_IsValid(bad));
}

}  // namespace
