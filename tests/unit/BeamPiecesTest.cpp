// The finish pieces of a beam: faces cut to a zone and its height band, and plain rectangles.
#include <gtest/gtest.h>

#include <cmath>

#include "roombook/calculate/BeamPieces.hpp"
#include "roombook/collect/RoomSurfaces.hpp"
#include "roombook/records/GeometryPrimitives.hpp"

namespace {

using namespace Roombook;

// A beam 6 long along x from the origin, 0.2 wide, from 2.4 up to 2.8.
BeamAxisFrame AlongX() { return BeamAxisFrame{0.0, 0.0, 1.0, 0.0, 6.0, 0.0, 1.0}; }

// The corner order has to agree with the normal: in each helper below the corners run
// counter-clockwise when looked at from the side the normal points to. For the bottom face, the
// first two edges (0, 0.2, 0) and (6, 0, 0) have the cross product (0, 0, -1.2), which points down
// like its normal.
RoomSurface Face(const GS::Array<Vec3>& points, const Vec3& normal)
{
    RoomSurface face;
    RoomSurface_FromPlanarPolygon(face, points, normal, 1, 0);
    return face;
}

RoomSurface Bottom(double z) { return Face({{0, -0.1, z}, {0, 0.1, z}, {6, 0.1, z}, {6, -0.1, z}}, {0, 0, -1}); }

RoomSurface RightSide() { return Face({{0, -0.1, 2.4}, {6, -0.1, 2.4}, {6, -0.1, 2.8}, {0, -0.1, 2.8}}, {0, -1, 0}); }

// An end face: across the beam at x = 6.
RoomSurface EndFace() { return Face({{6, -0.1, 2.4}, {6, 0.1, 2.4}, {6, 0.1, 2.8}, {6, -0.1, 2.8}}, {1, 0, 0}); }

// The zone reaches from -2 to 2 in y, far past the beam's sides at -0.1 and 0.1, so only x0 and x1
// can cut a face of this beam.
Geometry::Polygon2D Zone(double x0, double x1)
{
    Geometry::Polygon2D zone;
    Polygon_FromBox(zone, x0, x1, -2.0, 2.0);
    return zone;
}

// The range starts inside out, so the first point sets both ends. A contour without points would
// leave min above max and fail the checks on both.
struct Range {
    double min = 1e9;
    double max = -1e9;
};

// World x stands in for the distance along the axis, which works because the beams measured with
// it run along x. For a beam that starts at x = 0.5 the result is still world x, not the distance
// from the beam's start.
Range AxisRange(const RoomSurfaceBeamPiece& piece)
{
    Range range;
    for (const Vec3& point : piece.contour) {
        range.min = std::fmin(range.min, point.x);
        range.max = std::fmax(range.max, point.x);
    }
    return range;
}

TEST(BeamPiecesTest, FacesAreCutToTheZoneTheBandAndThePart)
{
    struct Case {
        const char* name;
        RoomSurface face;
        Int32 kind;
        // s1 and s2 bound a part of the axis, z1 and z2 the height band. The part only decides
        // whether a piece is kept and does not cut it: with the part 3 to 5 and the zone 1 to 5,
        // the piece still runs from 1 to 5.
        double s1, s2, z1, z2;
        bool acceptAll;
        // True with a count of 0 means that the face was handled and left nothing to finish; false
        // means that the face could not be used.
        bool ok;
        int count;
        double size;
        double from, to;  // along the axis
        double zoneEnd = 5.0;
    };
    // Sizes are areas after the cut. The bottom gives 4 x 0.2 = 0.8, the side 4 x 0.4 = 1.6, and
    // the side under a band ending at 2.6 gives 4 x 0.2 = 0.8. A horizontal face cannot be cut in
    // height, so it passes or fails as a whole: 5e-7 above the band passes, 2e-6 above it fails.
    const Case cases[] = {
        {"bottom inside the band", Bottom(2.4), BeamPiece_Bottom, 3, 5, 0, 2.8, false, true, 1, 0.8, 1, 5},
        {"bottom just above the band top", Bottom(2.8 + 5e-7), BeamPiece_Bottom, 3, 5, 0, 2.8, false, true, 1, 0.8,
         1, 5},
        {"bottom above the band fails", Bottom(2.8 + 2e-6), BeamPiece_Bottom, 3, 5, 0, 2.8, false, false, 0, 0, 0, 0},
        {"bottom below the band fails", Bottom(2.4), BeamPiece_Bottom, 3, 5, 2.5, 3.0, false, false, 0, 0, 0, 0},
        {"side by the zone", RightSide(), BeamPiece_Right, 3, 5, 0, 2.8, false, true, 1, 1.6, 1, 5},
        {"side held to the band", RightSide(), BeamPiece_Right, 3, 5, 0, 2.6, false, true, 1, 0.8, 1, 5},
        {"part beyond the zone", Bottom(2.4), BeamPiece_Bottom, 5.5, 6, 0, 2.8, false, true, 0, 0, 0, 0},
        {"point contact refused", Bottom(2.4), BeamPiece_Bottom, 5, 5, 0, 2.8, false, true, 0, 0, 0, 0},
        {"point contact with accept-all", Bottom(2.4), BeamPiece_Bottom, 5, 5, 0, 2.8, true, true, 1, 0.8, 1, 5},
        {"end face has no length along the axis", EndFace(), BeamPiece_Right, 0, 6, 0, 2.8, true, true, 0, 0, 0, 0,
         7.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RoomSurfaceBeamPiece earlier;
        earlier.kind = BeamPiece_Top;
        // The list starts with a piece of another kind, so a call that cleared or overwrote the
        // list would show.
        GS::Array<RoomSurfaceBeamPiece> pieces{earlier};
        const bool ok = BeamFace_FinishPieces(c.face, Zone(1, c.zoneEnd), AlongX(), c.s1, c.s2, c.z1, c.z2, c.kind,
                                              c.acceptAll, pieces);
        EXPECT_EQ(ok, c.ok);
        // This has to stop the test on a mismatch, since pieces[1] is read below. Failing cases
        // are checked here too: they must leave the list at its one earlier piece.
        ASSERT_EQ(pieces.GetSize(), 1u + c.count);
        EXPECT_EQ(pieces[0].kind, BeamPiece_Top);  // appended, never replaced
        if (c.count == 0) continue;
        const RoomSurfaceBeamPiece& piece = pieces[1];
        EXPECT_EQ(piece.kind, c.kind);
        EXPECT_NEAR(piece.size, c.size, 1e-9);
        EXPECT_NEAR(AxisRange(piece).min, c.from, 1e-9);
        EXPECT_NEAR(AxisRange(piece).max, c.to, 1e-9);
        // The slack of 1e-6 is needed by the bottom at 2.8 + 5e-7, which is accepted although it
        // lies slightly above the band.
        for (const Vec3& point : piece.contour) EXPECT_TRUE(point.z >= c.z1 - 1e-6 && point.z <= c.z2 + 1e-6);
    }
}

TEST(BeamPiecesTest, ASideReachingAboveTheBandIsCutToItWhateverItsLength)
{
    // A beam along y = 0.5 from 2.4 up to 3.0 in a zone 4 x 3 whose band ends at 2.7: cut once,
    // the side's corner lands a rounding error below its top, which misled the second cut of
    // a 3 m side into taking the whole band.
    for (const double length : {1.5, 3.0}) {
        SCOPED_TRACE(length);
        const double end = 0.5 + length;
        const RoomSurface side =
            Face({{0.5, 0.4, 2.4}, {end, 0.4, 2.4}, {end, 0.4, 3.0}, {0.5, 0.4, 3.0}}, {0, -1, 0});
        // The frame starts at x = 0.5, so a distance s along the axis is x = 0.5 + s, and the part
        // from 0 to length covers the whole side.
        const BeamAxisFrame frame{0.5, 0.5, 1.0, 0.0, length, 0.0, 1.0};
        Geometry::Polygon2D zone;
        Polygon_FromBox(zone, 0.0, 4.0, 0.0, 3.0);
        GS::Array<RoomSurfaceBeamPiece> pieces;
        ASSERT_TRUE(BeamFace_FinishPieces(side, zone, frame, 0.0, length, 0.0, 2.7, BeamPiece_Right, false, pieces));
        ASSERT_EQ(pieces.GetSize(), 1u);
        // The side starts at 2.4 and the band ends at 2.7, which leaves a height of 0.3: an area
        // of 0.45 for the 1.5 m side and 0.9 for the 3 m side. Taking the whole band from 0 to 2.7
        // would give 8.1 for the longer one.
        EXPECT_NEAR(pieces[0].size, 0.3 * length, 1e-9);
        EXPECT_NEAR(AxisRange(pieces[0]).min, 0.5, 1e-9);
        EXPECT_NEAR(AxisRange(pieces[0]).max, end, 1e-9);
        // The lower bound is the beam's own 2.4, not the band's 0, so a piece stretched down to
        // the floor of the band fails here.
        for (const Vec3& point : pieces[0].contour) EXPECT_TRUE(point.z >= 2.4 - 1e-9 && point.z <= 2.7 + 1e-9);
    }
}

// Zone, band and accept-all are chosen so that nothing else would refuse the bottom face. The
// result must be false with an empty list, which differs from the true with no pieces given for a
// face outside the part.
TEST(BeamPiecesTest, APieceWithAHoleOrAnUnusableFaceFails)
{
    RoomSurface holed = Bottom(2.4);
    RoomSurfaceContour hole;
    hole.hole = true;
    // The hole lies wholly inside the face and between x = 2 and 3, so cutting to the zone from 1
    // to 5 cannot open it into the outer edge.
    for (const Vec3& p : GS::Array<Vec3>{{2, -0.05, 2.4}, {3, -0.05, 2.4}, {3, 0.05, 2.4}, {2, 0.05, 2.4}})
        hole.vertices.Push({p, p});
    holed.contours.Push(hole);
    RoomSurface unframed = Bottom(2.4);
    // The direction is right but the length is 2, so this is not a unit normal.
    unframed.normal = {0, 0, -2};
    for (const RoomSurface* face : {&holed, &unframed}) {
        GS::Array<RoomSurfaceBeamPiece> pieces;
        EXPECT_FALSE(BeamFace_FinishPieces(*face, Zone(1, 5), AlongX(), 0, 6, 0, 2.8, BeamPiece_Bottom, true, pieces));
        EXPECT_TRUE(pieces.IsEmpty());
    }
}

// A beam from (0, 0) to (3, 4): axis (0.6, 0.8), cross (-0.8, 0.6).
BeamAxisFrame Slanted() { return BeamAxisFrame{0.0, 0.0, 0.6, 0.8, 5.0, -0.8, 0.6}; }

// The plan point at distance s along the slanted axis and t across it, s times the axis plus t
// times the cross direction. Plan(5, 0) is the beam's end (3, 4), and Plan(1, 0.1) is (0.52,
// 0.86).
Geometry::Point2D Plan(double s, double t) { return {0.6 * s - 0.8 * t, 0.8 * s + 0.6 * t}; }

void ExpectPoint(const Vec3& point, const Geometry::Point2D& plan, double z)
{
    EXPECT_NEAR(point.x, plan.x, 1e-9);
    EXPECT_NEAR(point.y, plan.y, 1e-9);
    EXPECT_NEAR(point.z, z, 1e-12);
}

TEST(BeamPiecesTest, HorizontalPieceIsTheContoursBoxHeldToTheBounds)
{
    // The contour reaches 0.1 to one side and 0.15 to the other, so a piece built symmetrically
    // about the axis would fail.
    const GS::Array<Geometry::Point2D> contour{Plan(0, -0.1), Plan(5, -0.1), Plan(5, 0.15), Plan(0, 0.15)};
    RoomSurfaceBeamPiece piece;
    piece.kind = BeamPiece_Top;
    ASSERT_TRUE(BeamPiece_HorizontalFromContour(piece, Slanted(), contour, 1.0, 7.0, 2.8));
    EXPECT_EQ(piece.kind, BeamPiece_Top);
    // The contour covers 0 to 5 along the axis and the bounds are 1 to 7, so 1 to 5 is left: 4
    // long and 0.25 wide. The upper bound of 7 does not stretch the piece past the contour.
    EXPECT_NEAR(piece.size, 0.25 * 4.0, 1e-9);
    ASSERT_EQ(piece.contour.GetSize(), 4u);
    ExpectPoint(piece.contour[0], Plan(1, -0.1), 2.8);
    ExpectPoint(piece.contour[1], Plan(5, -0.1), 2.8);
    ExpectPoint(piece.contour[2], Plan(5, 0.15), 2.8);
    ExpectPoint(piece.contour[3], Plan(1, 0.15), 2.8);

    // Nothing when at most 1e-6 of the axis range is left; the piece stays as it was.
    const RoomSurfaceBeamPiece before = piece;
    // Here 0.5e-6 of the axis is left, which is under the limit. In the next call the lower bound
    // of 6 is already past the contour's end at 5.
    EXPECT_FALSE(BeamPiece_HorizontalFromContour(piece, Slanted(), contour, 5.0 - 0.5e-6, 9.0, 2.8));
    EXPECT_FALSE(BeamPiece_HorizontalFromContour(piece, Slanted(), contour, 6.0, 9.0, 2.8));
    EXPECT_EQ(piece.size, before.size);
    EXPECT_EQ(piece.contour.GetSize(), before.contour.GetSize());
}

TEST(BeamPiecesTest, VerticalRectangleRunsAlongTheAxisAtTheCrossOffset)
{
    RoomSurfaceBeamPiece piece;
    piece.kind = BeamPiece_Left;
    // The arguments are the range 1 to 4 along the axis, the offset 0.1 across it and the heights
    // 2.4 to 2.8. The contour runs forward along the lower edge and back along the upper one, and
    // the kind set beforehand is kept.
    BeamPiece_VerticalRectangle(piece, Slanted(), 1.0, 4.0, 0.1, 2.4, 2.8);
    EXPECT_EQ(piece.kind, BeamPiece_Left);
    EXPECT_NEAR(piece.size, 3.0 * 0.4, 1e-12);
    ASSERT_EQ(piece.contour.GetSize(), 4u);
    ExpectPoint(piece.contour[0], Plan(1, 0.1), 2.4);
    ExpectPoint(piece.contour[1], Plan(4, 0.1), 2.4);
    ExpectPoint(piece.contour[2], Plan(4, 0.1), 2.8);
    ExpectPoint(piece.contour[3], Plan(1, 0.1), 2.8);
}

}  // namespace
