/*
 * Checks how OtdWall_AssignOpeningOwners cuts the openings of a wall piece built from a room face
 * into cells and finds the model windows lying over each cell. The helpers build a face piece with
 * holes and carrier pieces with windows on the same wall, running in opposite directions, so
 * positions must be mirrored before they can be compared. On a face piece a successful call
 * replaces the openings with cells in order along the piece. A refused call returns false and
 * leaves the openings as they were.
 */
#include <gtest/gtest.h>

#include "Helpers.hpp"
#include "roombook/collect/OpeningOwners.hpp"

namespace {

using Roombook::OtdOpening;
using Roombook::OtdWall;

const API_Guid WallGuid = APIGuidFromString("00000000-0000-4000-8000-0000000000c1");
const API_Guid OtherWallGuid = APIGuidFromString("00000000-0000-4000-8000-0000000000c2");
const API_Guid WindowA = APIGuidFromString("00000000-0000-4000-8000-0000000000d1");
const API_Guid WindowB = APIGuidFromString("00000000-0000-4000-8000-0000000000d2");
const API_Guid WindowC = APIGuidFromString("00000000-0000-4000-8000-0000000000d3");

OtdWall Piece(double x0, double y0, double x1, double y1, const API_Guid& base = WallGuid)
{
    OtdWall piece;
    piece.x0 = x0;
    piece.y0 = y0;
    piece.x1 = x1;
    piece.y1 = y1;
    // The base lies at 0.1, which is why an opening with its bottom at 0.9 has a lower of 0.8.
    piece.z0 = piece.z1 = 0.1;
    piece.height = 2.7;
    piece.draw.baseGuid = base;
    piece.draw.baseType = 1;
    return piece;
}

// An opening from `from` to `to` along its piece, 0.9 to 2.1 high.
OtdOpening Opening(double from, double to, const API_Guid& guid = APINULLGuid)
{
    OtdOpening opening;
    // The position is the centre: Opening(3, 4) gives position 3.5 and width 1.
    opening.position = (from + to) / 2;
    opening.width = to - from;
    opening.bottom = 0.9;
    opening.height = 1.2;
    opening.lower = 0.8;
    opening.guid = guid;
    // Set so that the tests can tell cells from untouched openings: cells have it cleared, refused
    // pieces still carry it.
    opening.adjustToFinish = true;
    return opening;
}

// The model's wall piece along y = 0 carrying the windows, and a face piece on the wall's other
// side at y = 0.3 running the other way, its openings measured from x = 5.
OtdWall Carrier(std::initializer_list<OtdOpening> windows, const API_Guid& base = WallGuid)
{
    OtdWall carrier = Piece(0, 0, 5, 0, base);
    for (const OtdOpening& window : windows) carrier.openings.Push(window);
    return carrier;
}

OtdWall FacePiece(std::initializer_list<OtdOpening> holes)
{
    // The piece starts at x = 5, so a distance t along it lies at x = 5 - t. A window from 1 to 2
    // on the carrier therefore covers 3 to 4 here.
    OtdWall piece = Piece(5, 0.3, 0, 0.3);
    piece.fromSurface = true;
    for (const OtdOpening& hole : holes) piece.openings.Push(hole);
    return piece;
}

// An expected cell, measured along the face piece. Empty owners mean that no window lies over it.
struct Cell {
    double from;
    double to;
    GS::Array<API_Guid> owners;
};

TEST(OpeningOwnersTest, CellsTakeTheOpeningsOverThem)
{
    const OtdOpening a = Opening(1, 2, WindowA);  // 3 to 4 along the face piece
    const OtdOpening b = Opening(2.5, 3.5, WindowB);  // 1.5 to 2.5
    // It has the same base guid as the face piece but runs at right angles to it, so matching by
    // guid alone would let its opening in.
    OtdWall across = Piece(3.5, -1, 3.5, 4);
    across.openings.Push(Opening(0, 5, WindowC));
    // With several owners allowed, the hole from 2.5 to 4 meets A over 3 to 4 and B over 2.5 to
    // 3.5. Cutting at 3 and 3.5 gives B, then both, then A.
    struct Case {
        const char* what;
        OtdWall piece;
        GS::Array<OtdWall> roomWalls;
        bool allowSeveral;
        GS::Array<Cell> cells;
    } cases[] = {
        {"a hole matching one window", FacePiece({Opening(3, 4)}), {Carrier({a})}, false, {{3, 4, {WindowA}}}},
        {"a hole over two windows: the strip between has no owner", FacePiece({Opening(1.5, 4)}),
         {Carrier({a, b})}, false, {{1.5, 2.5, {WindowB}}, {2.5, 3, {}}, {3, 4, {WindowA}}}},
        {"two windows over one cell, allowed", FacePiece({Opening(2.5, 4)}),
         {Carrier({a}), Carrier({Opening(1.5, 2.5, WindowB)})}, true,
         {{2.5, 3, {WindowB}}, {3, 3.5, {WindowA, WindowB}}, {3.5, 4, {WindowA}}}},
        {"openings of other walls and of pieces across are not looked at", FacePiece({Opening(3, 4)}),
         {Carrier({Opening(1, 2, WindowC)}, OtherWallGuid), across}, false, {{3, 4, {}}}},
    };
    for (const Case& c : cases) {
        // The call rewrites the piece in place, so each case works on a copy.
        OtdWall piece = c.piece;
        ASSERT_TRUE(Roombook::OtdWall_AssignOpeningOwners(piece, c.roomWalls, c.allowSeveral)) << c.what;
        ASSERT_EQ(piece.openings.GetSize(), c.cells.GetSize()) << c.what;
        for (UIndex i = 0; i < piece.openings.GetSize(); ++i) {
            const OtdOpening& cell = piece.openings[i];
            EXPECT_NEAR(cell.position - cell.width / 2, c.cells[i].from, 1e-9) << c.what << " " << i;
            EXPECT_NEAR(cell.position + cell.width / 2, c.cells[i].to, 1e-9) << c.what << " " << i;
            EXPECT_EQ(cell.guids, c.cells[i].owners) << c.what << " " << i;
            // The single guid is filled when there is exactly one owner; a shared cell and an
            // ownerless one both have the null guid.
            EXPECT_EQ(cell.guid, c.cells[i].owners.GetSize() == 1 ? c.cells[i].owners[0] : APINULLGuid) << c.what;
            EXPECT_TRUE(cell.clearValues) << c.what;
            EXPECT_FALSE(cell.adjustToFinish) << c.what;
        }
    }
}

TEST(OpeningOwnersTest, CellsSplitByHeight)
{
    // A door 0.1 to 2.2 under the hole's top edge at 2.5: two bands, the upper one without owner.
    OtdOpening door = Opening(1, 2, WindowA);
    door.bottom = 0.1;
    door.height = 2.1;
    OtdOpening hole = Opening(3, 4);
    hole.bottom = 0.1;
    hole.height = 2.4;
    OtdWall piece = FacePiece({hole});
    ASSERT_TRUE(Roombook::OtdWall_AssignOpeningOwners(piece, {Carrier({door})}, false));
    ASSERT_EQ(piece.openings.GetSize(), 2u);
    EXPECT_EQ(piece.openings[0].guid, WindowA);
    EXPECT_NEAR(piece.openings[0].height, 2.1, 1e-9);
    // The lower value is measured from the piece's base: 0.1 - 0.1 = 0 for the door's band and 2.2
    // - 0.1 = 2.1 for the one above.
    EXPECT_NEAR(piece.openings[0].lower, 0.0, 1e-9);
    EXPECT_EQ(piece.openings[1].guid, APINULLGuid);
    EXPECT_NEAR(piece.openings[1].bottom, 2.2, 1e-9);
    EXPECT_NEAR(piece.openings[1].lower, 2.1, 1e-9);
}

TEST(OpeningOwnersTest, RefusalsLeaveTheOpenings)
{
    OtdWall pointLike = FacePiece({Opening(3, 4)});
    // Both ends have the same y, so the length is just 5e-5.
    pointLike.x1 = pointLike.x0 + 5e-5;
    struct Case {
        const char* what;
        OtdWall piece;
        GS::Array<OtdWall> roomWalls;
    } cases[] = {
        {"two windows over one cell", FacePiece({Opening(2.5, 4)}),
         {Carrier({Opening(1, 2, WindowA)}), Carrier({Opening(1.5, 2.5, WindowB)})}},
        {"an opening too narrow for a cell", FacePiece({Opening(3, 4), Opening(1, 1 + 5e-5)}), {}},
        {"a piece of no length", pointLike, {}},
    };
    for (const Case& c : cases) {
        OtdWall piece = c.piece;
        EXPECT_FALSE(Roombook::OtdWall_AssignOpeningOwners(piece, c.roomWalls, false)) << c.what;
        EXPECT_EQ(piece.openings.GetSize(), c.piece.openings.GetSize()) << c.what;
        // The first opening must be untouched even where only the second one is too narrow: the
        // piece is refused as a whole.
        EXPECT_TRUE(piece.openings[0].adjustToFinish) << c.what;
    }

    // Not built from a face: nothing to do, even with a window over it.
    OtdWall modelPiece = FacePiece({Opening(3, 4)});
    // The window would own this hole if the piece came from a face, so the empty owners below
    // result from this flag.
    modelPiece.fromSurface = false;
    ASSERT_TRUE(Roombook::OtdWall_AssignOpeningOwners(modelPiece, {Carrier({Opening(1, 2, WindowA)})}, false));
    EXPECT_EQ(modelPiece.openings[0].guid, APINULLGuid);
    EXPECT_TRUE(modelPiece.openings[0].guids.IsEmpty());
}

}  // namespace
