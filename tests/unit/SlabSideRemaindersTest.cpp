// Slab sides facing a room less the parts finished by pieces with a Favorite of their own.
#include <cmath>

#include <gtest/gtest.h>

#include "roombook/calculate/SlabSideRemainders.hpp"

namespace {

using namespace Roombook;

// Builds small rooms from hand-made wall pieces and checks how OtdRoom_SplitSlabSideRemainders
// takes the finished parts out of slab sides. Side makes a plain side, OwnFinish turns the same
// shape into a finished piece, Room gathers them and SideArea measures what is left without a
// finish. The split changes the room in place, so whatever a test wants to compare has to be
// copied first. The cases run from cuts through the full height, over a hole inside the side, to
// sides that must stay whole.
const API_Guid SlabGuid = APIGuidFromString("A5000000-0000-4000-8000-000000000001");
const API_Guid OtherSlabGuid = APIGuidFromString("A5000000-0000-4000-8000-000000000002");
// Marks an opening that belongs to a real element. The gap that the split itself makes carries
// APINULLGuid instead.
const API_Guid WindowGuid = APIGuidFromString("A5000000-0000-4000-8000-000000000003");

// A face piece of the slab's edge along y = 0 from x0 to x1, facing -y.
OtdWall Side(double x0, double x1, double base, double height, TypeOtd type = TypeOtd_WallMain)
{
    OtdWall side;
    side.x0 = x0;
    side.x1 = x1;
    // Both ends share one base height, so the face is a plain rectangle from base to base +
    // height.
    side.z0 = side.z1 = base;
    side.height = height;
    side.draw.baseGuid = SlabGuid;
    // The base type, the favorite type and fromSurface together make the piece splittable.
    // SidesThatCannotBeSplitStay changes them one at a time, and each change alone keeps the side
    // whole.
    side.draw.baseType = 8;
    side.draw.favoriteType = 1;
    side.draw.typeOtd = type;
    side.fromSurface = true;
    side.story = 2;
    return side;
}

OtdWall OwnFinish(double x0, double x1, double base, double height)
{
    // The finish takes over the slab's guid from Side, which ties it to the side it covers. Both
    // flags are needed for a cut: with ownFinishUsable off, the side keeps its full 0.9.
    OtdWall piece = Side(x0, x1, base, height);
    piece.ownFinish = true;
    piece.ownFinishUsable = true;
    return piece;
}

OtdRoom Room(std::initializer_list<OtdWall> walls)
{
    OtdRoom room;
    // The order is kept. The tests read walls[0] as the side, so the side has to come first in the
    // list.
    for (const OtdWall& wall : walls) room.walls.Push(wall);
    return room;
}

double SideArea(const OtdRoom& room)
{
    // Own-finish pieces are left out of the sum, so a side that is finished all over gives 0.
    double area = 0.0;
    for (const OtdWall& wall : room.walls)
        if (!wall.ownFinish) area += OtdWall_Area(wall);
    return area;
}

TEST(SlabSideRemaindersTest, OwnFinishPiecesAreCutOutOfTheSide)
{
    // A lean of 0.2 per unit of height stretches the face by sqrt(1 + 0.2 * 0.2) = sqrt(1.04), so
    // the remaining 0.6 becomes about 0.612. The finish gets the same lean to lie in the same
    // plane.
    OtdWall leaning = Side(0, 3, 2.7, 0.3);
    leaning.slopeY = 0.2;
    OtdWall leaningFinish = OwnFinish(1, 2, 2.7, 0.3);
    leaningFinish.slopeY = 0.2;
    OtdWall otherSlab = OwnFinish(1, 2, 2.7, 0.3);
    otherSlab.draw.baseGuid = OtherSlabGuid;
    OtdWall unusable = OwnFinish(1, 2, 2.7, 0.3);
    unusable.ownFinishUsable = false;
    // This piece overlaps the side in length and height but lies 0.5 off its plane, so it must not
    // cut anything.
    OtdWall beside = OwnFinish(1, 2, 2.7, 0.3);
    beside.y0 = beside.y1 = 0.5;
    // sides counts the pieces left without an own finish, and area is their sum. The full side has
    // 3 * 0.3 = 0.9; a finish from 1 to 2 takes 0.3 and leaves 0.6 in two pieces. The last finish
    // reaches past the side all round and leaves nothing.
    struct Case {
        const char* what;
        OtdRoom room;
        USize sides;
        double area;
    } cases[] = {
        {"no own-finish piece", Room({Side(0, 3, 2.7, 0.3)}), 1, 0.9},
        {"the middle third finished", Room({Side(0, 3, 2.7, 0.3), OwnFinish(1, 2, 2.7, 0.3)}), 2, 0.6},
        {"a leaning side", Room({leaning, leaningFinish}), 2, 0.6 * std::sqrt(1.04)},
        {"an own finish of another slab", Room({Side(0, 3, 2.7, 0.3), otherSlab}), 1, 0.9},
        {"an own finish not usable", Room({Side(0, 3, 2.7, 0.3), unusable}), 1, 0.9},
        {"an own finish off the face", Room({Side(0, 3, 2.7, 0.3), beside}), 1, 0.9},
        {"all of it finished", Room({Side(0, 3, 2.7, 0.3), OwnFinish(-1, 4, 2.6, 0.5)}), 0, 0.0},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Copied before the call, because the split replaces the side in the array; when all of it
        // is finished, walls[0] is no longer the side.
        const OtdWall before = c.room.walls[0];
        // True is also the answer when there was nothing to cut.
        EXPECT_TRUE(OtdRoom_SplitSlabSideRemainders(c.room));
        USize sides = 0;
        for (const OtdWall& wall : c.room.walls) {
            if (wall.ownFinish) continue;
            ++sides;
            // The pieces keep what the side carried.
            EXPECT_EQ(wall.draw.baseGuid, SlabGuid);
            EXPECT_EQ(wall.story, 2);
            EXPECT_DOUBLE_EQ(wall.slopeY, before.slopeY);
        }
        EXPECT_EQ(sides, c.sides);
        EXPECT_NEAR(SideArea(c.room), c.area, 1e-9);
    }

    // The two remainders lie either side of the finished third, in place of the side.
    OtdRoom room = Room({Side(0, 3, 2.7, 0.3), OwnFinish(1, 2, 2.7, 0.3)});
    ASSERT_TRUE(OtdRoom_SplitSlabSideRemainders(room));
    // Two remainders and the finish. The remainders take the side's place at the front, which
    // moves the finish to index 2.
    ASSERT_EQ(room.walls.GetSize(), 3u);
    EXPECT_TRUE(room.walls[2].ownFinish);
    double lengths[2] = {};
    for (UIndex i = 0; i < 2; ++i) {
        const OtdWall& piece = room.walls[i];
        // The direction of a remainder is not prescribed, so its ends are sorted before they are
        // compared.
        const double from = std::min(piece.x0, piece.x1);
        const double to = std::max(piece.x0, piece.x1);
        // Either remainder may come first: one ends where the finish starts, at 1, and the other
        // starts where it ends, at 2.
        EXPECT_TRUE(std::fabs(to - 1.0) < 1e-9 || std::fabs(from - 2.0) < 1e-9);
        EXPECT_NEAR(OtdWall_BaseHeight(piece), 2.7, 1e-9);
        EXPECT_NEAR(piece.height, 0.3, 1e-9);
        lengths[i] = to - from;
    }
    EXPECT_NEAR(lengths[0] + lengths[1], 2.0, 1e-9);
}

TEST(SlabSideRemaindersTest, AFinishedRectangleInsideBecomesAnOpening)
{
    // The finish spans 2.8 to 2.9 in height and 1 to 2 in length, so it touches no edge of the
    // side, which spans 2.7 to 3.0 and 0 to 3.
    OtdRoom room = Room({Side(0, 3, 2.7, 0.3), OwnFinish(1, 2, 2.8, 0.1)});
    ASSERT_TRUE(OtdRoom_SplitSlabSideRemainders(room));
    // The side stays one piece of full length, and the hole is recorded as an opening in it.
    ASSERT_EQ(room.walls.GetSize(), 2u);
    const OtdWall& piece = room.walls[0];
    ASSERT_FALSE(piece.ownFinish);
    EXPECT_NEAR(std::fabs(piece.x1 - piece.x0), 3.0, 1e-9);
    ASSERT_EQ(piece.openings.GetSize(), 1u);
    const OtdOpening& gap = piece.openings[0];
    EXPECT_NEAR(gap.width, 1.0, 1e-9);
    EXPECT_NEAR(gap.height, 0.1, 1e-9);
    // The bottom is an absolute height like the side's base; measured from the base it would be
    // 0.1.
    EXPECT_NEAR(gap.bottom, 2.8, 1e-9);
    // The position is the middle of the gap, (1 + 2) / 2, not its start.
    EXPECT_NEAR(gap.position, 1.5, 1e-9);
    EXPECT_EQ(gap.guid, APINULLGuid);
    // The area already subtracts openings: 0.9 - 1.0 * 0.1 = 0.8.
    EXPECT_NEAR(OtdWall_Area(piece), 0.8, 1e-9);
}

TEST(SlabSideRemaindersTest, SidesThatCannotBeSplitStay)
{
    // The window covers 2.3 to 2.7 in length and stays clear of the finish from 1 to 2. The side
    // is refused all the same.
    OtdWall windowed = Side(0, 3, 2.7, 0.3);
    OtdOpening window;
    window.guid = WindowGuid;
    window.position = 2.5;
    window.width = 0.4;
    window.bottom = 2.75;
    window.height = 0.1;
    windowed.openings = {window};
    OtdWall low = Side(0, 3, 2.7, 5e-5);
    OtdWall reveal = Side(0, 3, 2.7, 0.3, TypeOtd_RevealMain);
    OtdWall notFromSurface = Side(0, 3, 2.7, 0.3);
    notFromSurface.fromSurface = false;
    OtdWall beamLike = Side(0, 3, 2.7, 0.3);
    beamLike.draw.favoriteType = 3;
    OtdWall invalid = Side(0, 3, 2.7, 0.3);
    invalid.valid = false;
    OtdWall wallSide = Side(0, 3, 2.7, 0.3);
    wallSide.draw.baseType = 1;

    // The side is a reveal here, so switching off reveals alone is enough to leave it out.
    OtdRoom noReveals = Room({reveal, OwnFinish(1, 2, 2.7, 0.3)});
    noReveals.createReveal = false;
    OtdRoom noElements = Room({Side(0, 3, 2.7, 0.3), OwnFinish(1, 2, 2.7, 0.3)});
    noElements.createElements = false;
    OtdRoom notCollected = Room({Side(0, 3, 2.7, 0.3), OwnFinish(1, 2, 2.7, 0.3)});
    notCollected.collected = false;
    OtdRoom noSwitches = Room({Side(0, 3, 2.7, 0.3), OwnFinish(1, 2, 2.7, 0.3)});
    noSwitches.createWall = noSwitches.createColumn = noSwitches.createReveal = false;
    // ok is false where a side should have been cut but could not be, and true where the split has
    // no business with the side or the room. The walls stay as they were in both cases.
    struct Case {
        const char* what;
        OtdRoom room;
        bool ok;
    } cases[] = {
        {"a real opening on a partly finished side", Room({windowed, OwnFinish(1, 2, 2.7, 0.3)}), false},
        {"a side lower than 1e-4", Room({low, OwnFinish(1, 2, 2.7, 0.3)}), false},
        {"a reveal while reveals are not created", noReveals, true},
        {"no finishing elements created", noElements, true},
        {"a room not collected", notCollected, true},
        {"no wall, column or reveal created", noSwitches, true},
        {"not from a surface", Room({notFromSurface, OwnFinish(1, 2, 2.7, 0.3)}), true},
        {"not wall-like", Room({beamLike, OwnFinish(1, 2, 2.7, 0.3)}), true},
        {"not valid", Room({invalid, OwnFinish(1, 2, 2.7, 0.3)}), true},
        {"a wall's side", Room({wallSide, OwnFinish(1, 2, 2.7, 0.3)}), true},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        const GS::Array<OtdWall> before = c.room.walls;
        EXPECT_EQ(OtdRoom_SplitSlabSideRemainders(c.room), c.ok);
        // Checked before indexing; an equal count also shows that no half-finished split is left
        // behind.
        ASSERT_EQ(c.room.walls.GetSize(), before.GetSize());
        EXPECT_EQ(c.room.walls[0].x1, before[0].x1);
        EXPECT_EQ(c.room.walls[0].openings.GetSize(), before[0].openings.GetSize());
    }

    // A failing side does not stop the next one.
    OtdRoom both = Room({windowed, Side(0, 3, 2.7, 0.3), OwnFinish(1, 2, 2.7, 0.3)});
    EXPECT_FALSE(OtdRoom_SplitSlabSideRemainders(both));
    // The windowed side stays, the plain one becomes two remainders, and the finish is kept: 1 + 2
    // + 1 = 4. The result is still false because one side failed.
    EXPECT_EQ(both.walls.GetSize(), 4u);
}

}  // namespace
