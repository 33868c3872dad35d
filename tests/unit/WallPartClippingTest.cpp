/*
 * Checks how a wall's face piece is cut to the stretches that a room's wall parts assign to it. A
 * part names its wall, a one-based index into the zone's edges, and a begin and end along the
 * wall's reference line. Clip fixes that line from (0, 0) to (5, 0), so distances along it read
 * directly as x, and ExpectSpans compares the resulting pieces with x ranges in order. The tests
 * go on to rejected input, leaning faces, edges parallel to the piece, and openings that must move
 * or shrink with their stretch.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "Helpers.hpp"
#include "roombook/records/WallPartClipping.hpp"

namespace {

using Geometry::Point2D;
using Geometry::Sector;
using Roombook::OtdOpening;
using Roombook::OtdWall;
using Roombook::RoomWallPart;

const API_Guid WallGuid = APIGuidFromString("00000000-0000-4000-8000-0000000000a1");
const API_Guid OtherWallGuid = APIGuidFromString("00000000-0000-4000-8000-0000000000a2");

// A face piece of the wall along y = `y` from x0 to x1, 2.7 high on the floor.
OtdWall Piece(double x0, double x1, double y = 0.0, double base = 0.0)
{
    OtdWall piece;
    piece.x0 = x0;
    piece.y0 = y;
    piece.x1 = x1;
    piece.y1 = y;
    piece.z0 = piece.z1 = base;
    piece.height = 2.7;
    // Parts are matched to the piece by this GUID, so parts with OtherWallGuid do not apply to it.
    piece.draw.baseGuid = WallGuid;
    piece.draw.baseType = 1;
    piece.fromSurface = true;
    return piece;
}

OtdOpening Opening(double position, double width)
{
    OtdOpening opening;
    // The position is the opening's middle, measured from the start of the piece and not from the
    // reference line.
    opening.position = position;
    opening.width = width;
    opening.height = 2.1;
    return opening;
}

// The expected x range of one resulting piece, in the coordinates of the reference line.
struct Span {
    double x0;
    double x1;
};

// The wall's reference line runs from (0, 0) to (5, 0).
GS::Array<OtdWall> Clip(const OtdWall& piece, const GS::Array<RoomWallPart>& parts, const GS::Array<Sector>& edges,
                        const GS::Array<OtdWall>& roomWalls, bool allowParallel = false, double level = 0.0)
{
    return Roombook::OtdWall_ClipToWallParts(piece, Point2D{0, 0}, Point2D{5, 0}, parts, edges, level, roomWalls,
                                             allowParallel);
}

void ExpectSpans(const GS::Array<OtdWall>& pieces, std::initializer_list<Span> spans, const char* what)
{
    // A wrong count leaves the helper here, before the loop could index past the last piece.
    ASSERT_EQ(pieces.GetSize(), spans.size()) << what;
    UIndex i = 0;
    for (const Span& span : spans) {
        EXPECT_NEAR(pieces[i].x0, span.x0, 1e-9) << what;
        EXPECT_NEAR(pieces[i].x1, span.x1, 1e-9) << what;
        // A clipped piece also carries its own length in extent, so that has to follow the new
        // ends.
        EXPECT_NEAR(pieces[i].extent, span.x1 - span.x0, 1e-9) << what;
        ++i;
    }
}

// A stretch is limited by its part and by the zone edge the part names: with begin and end both 0
// the part covers 0 to 5, and the edge from 1 to 4 leaves 1 to 4. Parts 5e-7 apart join into one
// piece, while a gap of 0.5 keeps two.
TEST(WallPartClippingTest, StretchesOfCollinearEdges)
{
    const OtdWall whole = Piece(0, 5);
    const OtdWall shortPiece = Piece(0, 4.99);
    // Starts where the short piece ends. Extending that piece to 5 would overlap this one, so it
    // must stop at 4.99.
    const OtdWall continuation = Piece(4.99, 6);
    struct Case {
        const char* what;
        OtdWall piece;
        GS::Array<RoomWallPart> parts;
        GS::Array<Sector> edges;
        GS::Array<OtdWall> roomWalls;
        std::initializer_list<Span> spans;
    } cases[] = {
        {"begin 0 and end 0: the whole reference line, clipped to the edge", whole, {{WallGuid, 1, 0, 0}},
         {Sector{{1, 0}, {4, 0}}}, {whole}, {{1, 4}}},
        {"parts touching within 1e-6 merge", whole, {{WallGuid, 1, 0, 2}, {WallGuid, 2, 2 + 5e-7, 5}},
         {Sector{{0, 0}, {2, 0}}, Sector{{2, 0}, {5, 0}}}, {whole}, {{0, 5}}},
        {"parts apart stay apart", whole, {{WallGuid, 1, 0, 2}, {WallGuid, 2, 2.5, 5}},
         {Sector{{0, 0}, {2, 0}}, Sector{{2.5, 0}, {5, 0}}}, {whole}, {{0, 2}, {2.5, 5}}},
        {"a piece short of its part reaches the part's end", shortPiece, {{WallGuid, 1, 0, 5}},
         {Sector{{0, 0}, {5, 0}}}, {shortPiece}, {{0, 5}}},
        {"not where a piece of the same wall goes on", shortPiece, {{WallGuid, 1, 0, 5}},
         {Sector{{0, 0}, {5, 0}}}, {shortPiece, continuation}, {{0, 4.99}}},
        {"parts of other walls are not looked at", whole, {{OtherWallGuid, 1, 0, 5}, {WallGuid, 1, 1, 2}},
         {Sector{{0, 0}, {5, 0}}}, {whole}, {{1, 2}}},
        {"a part on an edge across the wall is passed over", whole, {{WallGuid, 1, 0, 5}, {WallGuid, 2, 3, 4}},
         {Sector{{0, 0}, {0, 5}}, Sector{{0, 0}, {5, 0}}}, {whole}, {{3, 4}}},
    };
    for (const Case& c : cases) ExpectSpans(Clip(c.piece, c.parts, c.edges, c.roomWalls), c.spans, c.what);
}

// Having no part of its own wall and having an unusable one are different: the first returns the
// piece as it was, the second returns nothing.
TEST(WallPartClippingTest, AWallWithoutPartsKeepsThePieceAndBadPartsReject)
{
    OtdWall piece = Piece(0, 5);
    piece.openings.Push(Opening(1, 0.9));
    const GS::Array<Sector> edges{Sector{{0, 0}, {5, 0}}};
    const GS::Array<OtdWall> kept = Clip(piece, {{OtherWallGuid, 1, 0, 5}}, edges, {piece});
    ASSERT_EQ(kept.GetSize(), 1u);
    EXPECT_EQ(kept[0].x1, 5);
    // The extent is still 0, which shows that the piece was passed through and not clipped to its
    // full length.
    EXPECT_EQ(kept[0].extent, 0);
    EXPECT_EQ(kept[0].openings.GetSize(), 1u);

    struct Case {
        const char* what;
        OtdWall piece;
        RoomWallPart part;
        // Varies for one case only: with the end at (0, 5) the reference line runs along y while
        // the piece runs along x.
        Point2D refEnd;
    } cases[] = {
        {"edge index 0", piece, {WallGuid, 0, 0, 5}, {5, 0}},
        {"edge index past the last", piece, {WallGuid, 2, 0, 5}, {5, 0}},
        {"a begin that is not a number", piece, {WallGuid, 1, std::nan(""), 5}, {5, 0}},
        {"a sliver stretch", piece, {WallGuid, 1, 1, 1 + 5e-5}, {5, 0}},
        {"a piece across its wall", Piece(0, 5), {WallGuid, 1, 0, 5}, {0, 5}},
        {"a piece too low", [] { OtdWall p = Piece(0, 5); p.height = 5e-5; return p; }(), {WallGuid, 1, 0, 5},
         {5, 0}},
    };
    for (const Case& c : cases) {
        // Called directly, because Clip would fix the end of the reference line.
        const GS::Array<OtdWall> result = Roombook::OtdWall_ClipToWallParts(c.piece, Point2D{0, 0}, c.refEnd,
                                                                           {c.part}, edges, 0, {c.piece}, false);
        EXPECT_TRUE(result.IsEmpty()) << c.what;
    }
}

TEST(WallPartClippingTest, SlopedPieceMatchesEdgesShiftedToItsBase)
{
    // The face leans 0.1 towards +y per metre; its piece starts 1 above the zone's level, where
    // the face has moved 0.1 from the zone edge on y = 0.
    OtdWall sloped = Piece(0, 5, 0.1, 1.0);
    // The shift is the lean times the height above the level: 0.1 times 1.0 gives 0.1, which
    // brings the edge from y = 0 onto the piece's line.
    sloped.slopeY = 0.1;
    const GS::Array<RoomWallPart> parts{{WallGuid, 1, 1, 3}};
    const GS::Array<Sector> edges{Sector{{0, 0}, {5, 0}}};
    ExpectSpans(Clip(sloped, parts, edges, {sloped}), {{1, 3}}, "shifted edge on the piece's line");
    // The clipped piece stays on its own line at y = 0.1 and is not moved to the zone edge.
    EXPECT_NEAR(Clip(sloped, parts, edges, {sloped})[0].y0, 0.1, 1e-12);

    // Without the lean the edge is not shifted and lies 0.1 beside the piece, so no part applies.
    OtdWall upright = sloped;
    upright.slopeY = 0;
    EXPECT_TRUE(Clip(upright, parts, edges, {upright}).IsEmpty());
}

TEST(WallPartClippingTest, ParallelEdgesCountOnlyWhenAllowedAndAtOneDistance)
{
    // The piece is the far face of a 0.3 thick wall; the zone's edges run along its near face.
    const OtdWall piece = Piece(0, 5, 0.3);
    const GS::Array<RoomWallPart> parts{{WallGuid, 1, 0, 2}, {WallGuid, 2, 3, 5}};
    const GS::Array<Sector> oneDistance{Sector{{0, 0}, {2, 0}}, Sector{{3, 0}, {5, 0}}};
    // The edges lie 0.3 and 0.4 from the piece. With two distances even the part whose edge
    // matches the first one is refused.
    const GS::Array<Sector> twoDistances{Sector{{0, 0}, {2, 0}}, Sector{{3, -0.1}, {5, -0.1}}};
    EXPECT_TRUE(Clip(piece, parts, oneDistance, {piece}, false).IsEmpty());
    ExpectSpans(Clip(piece, parts, oneDistance, {piece}, true), {{0, 2}, {3, 5}}, "allowed, one distance");
    EXPECT_TRUE(Clip(piece, parts, twoDistances, {piece}, true).IsEmpty());

    // An edge on the piece's line wins over parallel ones.
    const GS::Array<Sector> mixed{Sector{{0, 0.3}, {2, 0.3}}, Sector{{3, -0.1}, {5, -0.1}}};
    // Only the first edge lies on y = 0.3, so the first part alone gives a piece. The parallel
    // edge is passed over and does not reject the result.
    ExpectSpans(Clip(piece, parts, mixed, {piece}, true), {{0, 2}}, "collinear first");
}

TEST(WallPartClippingTest, OpeningsFollowTheStretch)
{
    const GS::Array<Sector> edges{Sector{{0, 0}, {5, 0}}};
    // The piece runs from 0.5 to 4; its window touches its start, so it follows the extension to 0.
    OtdWall piece = Piece(0.5, 4);
    // It covers 0 to 0.8 from the piece's start, that is x from 0.5 to 1.3.
    piece.openings.Push(Opening(0.4, 0.8));
    piece.openings.Push(Opening(2.0, 1.0));
    const GS::Array<OtdWall> extended = Clip(piece, {{WallGuid, 1, 0, 5}}, edges, {piece});
    ExpectSpans(extended, {{0, 5}}, "extended both ways");
    ASSERT_EQ(extended[0].openings.GetSize(), 2u);
    // The window's far side stays at x = 1.3 while its near side moves with the piece to 0, which
    // gives the width 1.3 and the middle 0.65.
    EXPECT_NEAR(extended[0].openings[0].width, 1.3, 1e-9);
    EXPECT_NEAR(extended[0].openings[0].position, 0.65, 1e-9);
    // This opening stays in place at x = 2.5. Only its position changes, since the piece now
    // starts at 0 and not at 0.5.
    EXPECT_NEAR(extended[0].openings[1].position, 2.5, 1e-9);

    // The second opening spans x from 2.0 to 3.0. A stretch from 3.5 leaves it out, one ending at
    // 2.8 keeps 0.8 of it, and one ending at 2.00005 would keep 5e-5, which rejects the whole
    // piece.
    struct Case {
        const char* what;
        double tBeg;
        double tEnd;
        size_t openings;
        bool empty;
    } cases[] = {
        {"an opening outside the stretch is dropped", 3.5, 5, 0, false},
        {"an opening cut by the stretch's end is clipped", 0.5, 2.8, 2, false},
        {"a sliver of an opening rejects", 0.5, 2.0 + 5e-5, 0, true},
    };
    for (const Case& c : cases) {
        const GS::Array<OtdWall> result = Clip(piece, {{WallGuid, 1, c.tBeg, c.tEnd}}, edges, {piece});
        EXPECT_EQ(result.IsEmpty(), c.empty) << c.what;
        if (!result.IsEmpty()) {
            EXPECT_EQ(result[0].openings.GetSize(), c.openings) << c.what;
        }
    }
}

}  // namespace
