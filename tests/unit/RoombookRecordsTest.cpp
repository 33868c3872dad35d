// The zone-finishing records: their defaults, copies, and the small operations on wall strips
// and the openings clipped onto them.
#include <gtest/gtest.h>

#include <cmath>

#include "API/APIGuid.hpp"
#include "roombook/records/RoombookRecords.hpp"
#include "roombook/records/RoombookTables.hpp"

using namespace Roombook;

namespace {

// The two zone GUIDs differ only in their last digit, so the tests that use both also show that
// the GUIDs are compared to their end.
const API_Guid WallGuid = APIGuidFromString("11111111-0000-0000-0000-000000000001");
const API_Guid ZoneGuid = APIGuidFromString("22222222-0000-0000-0000-000000000002");
const API_Guid OtherZone = APIGuidFromString("22222222-0000-0000-0000-000000000003");

// The base goes through OtdWall_SetBaseHeight, which keeps z0 and z1 in step, so the strip stands
// level from base to base + height. Fields not given here, such as valid, the slopes and the
// openings, keep the record's defaults.
OtdWall Strip(double x0, double y0, double x1, double y1, double base, double height)
{
    OtdWall wall;
    wall.x0 = x0;
    wall.y0 = y0;
    wall.x1 = x1;
    wall.y1 = y1;
    OtdWall_SetBaseHeight(wall, base);
    wall.height = height;
    return wall;
}

// The position is the middle of the opening along its wall: 0.5 with width 1.2 spans -0.1 to 1.1.
// This sets lower, not bottom. Opening_ClipToPiece derives bottom from lower, while a test that
// calls OtdWall_ClipOpeningHeight directly has to set bottom itself.
OtdOpening Opening(double position, double width, double height, double lower = 0.0)
{
    OtdOpening opening;
    opening.position = position;
    opening.width = width;
    opening.height = height;
    opening.lower = lower;
    return opening;
}

TEST(RoombookRecordsTest, DefaultsOfRoomAndPieces)
{
    const OtdRoom room;
    EXPECT_TRUE(room.hasCeil);
    EXPECT_TRUE(room.hasFloor);
    EXPECT_FALSE(room.ceilBySlab);
    EXPECT_FALSE(room.floorBySlab);
    EXPECT_TRUE(room.collected);
    EXPECT_TRUE(room.createElements);
    for (bool create : {room.createCeil, room.createFloor, room.createWall, room.createColumn, room.createReveal})
        EXPECT_TRUE(create);
    // The type names start empty, and an empty skirtingType or corniceType means that no such
    // pieces are built, so a fresh room gets neither until its types are filled in.
    for (const GS::UniString* text : {&room.skirtingLengthKey, &room.corniceLengthKey, &room.revealAreaKey,
                                      &room.ceilingType, &room.corniceType, &room.floorType, &room.skirtingType,
                                      &room.wallType})
        EXPECT_TRUE(text->IsEmpty());
    for (const FinishMaterial& material : room.materials) {
        EXPECT_EQ(material.material, 0);
        EXPECT_TRUE(material.text.IsEmpty());
        EXPECT_TRUE(material.resultKey.IsEmpty());
    }
    EXPECT_EQ(room.zoneGuid, APINULLGuid);
    EXPECT_TRUE(room.zoneSlab.enabled);
    EXPECT_FALSE(room.zoneSlab.flag);

    const OtdWall wall;
    // Both end angles default to a right angle, the double nearest to pi / 2. The comparison is
    // exact because the value is stored, not computed.
    EXPECT_EQ(wall.angleStart, 1.5707963267948966);
    EXPECT_EQ(wall.angleEnd, 1.5707963267948966);
    EXPECT_TRUE(wall.valid);
    EXPECT_TRUE(wall.enabled);
    EXPECT_FALSE(wall.hasLimit);
    EXPECT_FALSE(wall.geometryReset);
    EXPECT_EQ(wall.slantAngle, 0.0);
    EXPECT_TRUE(wall.openings.IsEmpty());
    EXPECT_EQ(wall.draw.typeOtd, TypeOtd_None);

    const OtdSlab slab;
    EXPECT_TRUE(slab.enabled);
    EXPECT_FALSE(slab.flag);
    EXPECT_TRUE(Geometry::IsEmpty(slab.polygon));
    EXPECT_EQ(slab.slopeX, 0.0);
    EXPECT_EQ(slab.slopeY, 0.0);

    const OtdBeam beam;
    // Index 0 is a real wall or slab, so a beam that belongs to none has to hold -1.
    // OtdRoom_AddLinearPieceLength relies on this and ignores such a beam.
    EXPECT_EQ(beam.wallIndex, -1);
    EXPECT_EQ(beam.slabIndex, -1);
    EXPECT_EQ(beam.angleStart, 1.5707963267948966);

    const OtdOpening opening;
    EXPECT_TRUE(opening.revealOn);
    EXPECT_FALSE(opening.adjustToFinish);
    EXPECT_FALSE(opening.clearValues);
    EXPECT_EQ(opening.placedGuid, APINULLGuid);

    EXPECT_TRUE(RoomSurfaceCandidates().ok);
    EXPECT_EQ(RoomSurface().tag, -1);
    EXPECT_EQ(MeshFloorSource().elementType, 10);
    EXPECT_TRUE(ProfileWallComponent().floorFinish);
}

// The room is filled at several depths, copied, and then changed through the copy alone. Records
// are passed and stored by value, so an inner array that shared its storage with the copy would
// let one room's edits appear in another.
TEST(RoombookRecordsTest, CopiesAreIndependent)
{
    OtdRoom room;
    room.wallType = "plaster";
    OtdWall wall = Strip(0, 0, 3, 0, 0, 2.5);
    wall.openings.Push(Opening(1, 0.9, 2.1));
    room.walls.Push(wall);
    OtdSlab slab;
    slab.polygon.contours.Push(Geometry::Contour2D{{{0, 0}, {1, 0}, {1, 1}}, {}});
    room.slabs.Push(slab);
    room.materials[Material_Main].text = "0&#& paint";

    OtdRoom copy = room;
    copy.wallType = "tiles";
    // From here the copy is changed in each way that could reach the original: a value inside a
    // nested array, growth of a nested and of an outer array, a cleared polygon, and the text of a
    // material slot.
    copy.walls[0].openings[0].width = 2.0;
    copy.walls[0].openings.Push(Opening(2, 0.5, 1));
    copy.walls.Push(wall);
    copy.slabs[0].polygon.contours.Clear();
    copy.materials[Material_Main].text = "0&#& tiles";

    EXPECT_EQ(room.wallType, GS::UniString("plaster"));
    ASSERT_EQ(room.walls.GetSize(), 1u);
    // The sizes are asserted, not just expected, because the next lines index into these arrays
    // and must not run if an element is missing.
    ASSERT_EQ(room.walls[0].openings.GetSize(), 1u);
    EXPECT_EQ(room.walls[0].openings[0].width, 0.9);
    EXPECT_EQ(room.slabs[0].polygon.contours.GetSize(), 1u);
    EXPECT_EQ(room.materials[Material_Main].text, GS::UniString("0&#& paint"));
}

TEST(RoombookRecordsTest, BaseHeights)
{
    struct Case {
        double z0, z1, expected;
    };
    const Case cases[] = {
        {1.5, 1.5, 1.5},
        {1.0, 2.0, 1.5},
        {1.0, 1.0 + 1e-13, 1.0},  // equal within the tolerance: the start's, not the mean
    };
    for (const Case& c : cases) {
        OtdWall wall;
        wall.z0 = c.z0;
        wall.z1 = c.z1;
        // The comparison has to be exact. In the last case the mean would be 1.0 + 5e-14, which a
        // tolerance of 1e-12 would accept as 1.0, hiding which of the two rules was applied.
        EXPECT_EQ(OtdWall_BaseHeight(wall), c.expected) << c.z0 << " " << c.z1;
    }

    const GS::Array<Story> stories = {Story{0, 0, 0.0, 3.0}, Story{1, 1, 3.0, 3.0}};
    OtdWall wall = Strip(0, 0, 1, 0, 4.2, 1);
    wall.story = 1;
    // The base is measured from the strip's own story: 4.2 less the 3.0 of story 1 gives 1.2. The
    // subtraction is not exact in doubles, hence the tolerance.
    EXPECT_NEAR(OtdWall_StoryBaseHeight(wall, stories), 1.2, 1e-12);
}

TEST(RoombookRecordsTest, WallStripFromSector)
{
    OtdWall wall;
    wall.valid = false;  // fields the edge does not give stay as they are
    wall.openings.Push(Opening(1, 1, 1));
    // An edge 9e-5 long is too short for a strip. The call returns false and leaves the record
    // unwritten, which the zero height and the null GUID below confirm.
    EXPECT_FALSE(OtdWall_FromSector(wall, WallGuid, Geometry::Sector{{0, 0}, {9e-5, 0}}, false, 2.5, 1, 0, 0.3));
    EXPECT_EQ(wall.height, 0.0);
    EXPECT_EQ(wall.draw.baseGuid, APINULLGuid);

    // The edge's ends become the strip's ends in the order given, even with the reversed flag set:
    // the flag is only recorded. The single base of 0.15 goes to both z0 and z1.
    ASSERT_TRUE(OtdWall_FromSector(wall, WallGuid, Geometry::Sector{{1, 2}, {4, 6}}, true, 2.5, 0.15, 2, 0.3));
    EXPECT_EQ(wall.x0, 1.0);
    EXPECT_EQ(wall.y0, 2.0);
    EXPECT_EQ(wall.x1, 4.0);
    EXPECT_EQ(wall.y1, 6.0);
    EXPECT_EQ(wall.z0, 0.15);
    EXPECT_EQ(wall.z1, 0.15);
    EXPECT_EQ(wall.height, 2.5);
    EXPECT_EQ(wall.story, 2);
    EXPECT_EQ(wall.baseThickness, 0.3);
    EXPECT_TRUE(wall.reversed);
    EXPECT_EQ(wall.draw.baseGuid, WallGuid);
    EXPECT_EQ(wall.draw.baseType, 1);
    EXPECT_EQ(wall.draw.favoriteType, 1);
    EXPECT_EQ(wall.draw.typeOtd, TypeOtd_WallMain);
    // The valid flag and the opening set before the call survive it. A caller that reuses a record
    // therefore keeps its old openings and has to start from a fresh OtdWall if it wants none.
    EXPECT_FALSE(wall.valid);
    EXPECT_EQ(wall.openings.GetSize(), 1u);
}

TEST(RoombookRecordsTest, OpeningClippedToPiece)
{
    struct Case {
        const char* name;
        // The values start and end bound the piece along the whole wall, in the same measure as
        // position. The expected position_ is measured from the piece's own start, or from its end
        // when the piece is reversed.
        double position, width, start, end;
        bool reversed;
        bool clipped;
        double width_, position_;
    };
    // The first opening spans -0.1 to 1.1 and is cut to 0 to 1.1, so its width is 1.1 and its
    // middle 0.55; reversed on a piece 3 long, the middle becomes 3 - 0.55 = 2.45. The one cut at
    // the end spans 3.3 to 4.3, keeps 3.3 to 4, and has its middle at 3.65 - 1 = 2.65. An opening
    // from 3 to 4 only touches a piece that ends at 3 and is dropped.
    const Case cases[] = {
        {"cut at the start", 0.5, 1.2, 0, 3, false, true, 1.1, 0.55},
        {"reversed: from the end", 0.5, 1.2, 0, 3, true, true, 1.1, 2.45},
        {"whole, piece from 1", 2.0, 1.0, 1, 4, false, true, 1.0, 1.0},
        {"cut at the end", 3.8, 1.0, 1, 4, false, true, 0.7, 2.65},
        {"outside", 5.0, 1.0, 0, 3, false, false, 0, 0},
        {"touching the end only", 3.5, 1.0, 0, 3, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        OtdOpening opening = Opening(c.position, c.width, 2.1, 0.9);
        opening.guid = WallGuid;
        opening.isWindow = true;
        opening.side = true;
        opening.revealDepth = 0.1;  // not carried: it is read for the clipped copy later
        OtdOpening clipped;
        ASSERT_EQ(Opening_ClipToPiece(opening, c.reversed, 0.2, c.start, c.end, 5, clipped), c.clipped) << c.name;
        OtdWall wall;
        // Opening_AddToWallPiece has to agree with Opening_ClipToPiece for the same arguments: it
        // adds one opening when the clip succeeds and none when it fails.
        Opening_AddToWallPiece(opening, c.reversed, 0.2, c.start, c.end, 5, wall);
        EXPECT_EQ(wall.openings.GetSize(), c.clipped ? 1u : 0u) << c.name;
        // A rejected opening has no expected values, and the wall then holds no opening for the
        // last check to index.
        if (!c.clipped) continue;
        EXPECT_NEAR(clipped.width, c.width_, 1e-12) << c.name;
        EXPECT_NEAR(clipped.position, c.position_, 1e-12) << c.name;
        // The bottom is the opening's lower edge plus the height passed in: 0.9 + 0.2 = 1.1. The
        // opening's own height stays as it was, since this step clips along the wall only.
        EXPECT_NEAR(clipped.bottom, 1.1, 1e-12) << c.name;
        EXPECT_EQ(clipped.height, 2.1) << c.name;
        EXPECT_EQ(clipped.guid, WallGuid) << c.name;
        EXPECT_TRUE(clipped.isWindow) << c.name;
        // With side set, the clipped opening is flipped on a piece that runs with the wall and not
        // flipped on a reversed one.
        EXPECT_EQ(clipped.flipped, !c.reversed) << c.name;
        EXPECT_EQ(clipped.revealDepth, 0.0) << c.name;
        EXPECT_TRUE(clipped.revealOn) << c.name;
        EXPECT_EQ(wall.openings[0].position, clipped.position) << c.name;
    }
}

TEST(RoombookRecordsTest, OpeningCenterOffset)
{
    OtdOpening door;
    door.revealDepth = 0.1;
    door.frameThickness = 0.06;
    // A door's centre lies half a frame behind its reveal: 0.1 + 0.06 / 2 = 0.13. For a window
    // with the same frame only the reveal depth counts, which gives 0.1.
    EXPECT_NEAR(Opening_CenterOffset(door), 0.13, 1e-12);
    OtdOpening window = door;
    window.isWindow = true;
    EXPECT_NEAR(Opening_CenterOffset(window), 0.1, 1e-12);
}

TEST(RoombookRecordsTest, RevealFootprintOnStrip)
{
    OtdOpening opening = Opening(1.0, 1.0, 2.0);
    opening.revealDepth = 0.2;
    std::array<Vec2, 4> corners;
    ASSERT_TRUE(OtdWall_IntersectSegment(Strip(2, 1, 2, 5, 0, 3), opening, Vec2{-1, 0}, corners));
    // The strip runs up from y = 1, so an opening with its middle at 1 and width 1 covers y from
    // 1.5 to 2.5, and the depth of 0.2 along (-1, 0) leads to x = 1.8. The corners come in pairs,
    // on the strip and then at depth, first for the opening's start and then for its end. Joined
    // in this order they would cross, so they are not an outline.
    const Vec2 expected[] = {{2, 1.5}, {1.8, 1.5}, {2, 2.5}, {1.8, 2.5}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(corners[i].x, expected[i].x, 1e-12) << i;
        EXPECT_NEAR(corners[i].y, expected[i].y, 1e-12) << i;
    }
    // A strip without length has no direction to place the opening along, so the call fails.
    EXPECT_FALSE(OtdWall_IntersectSegment(Strip(2, 1, 2, 1, 0, 3), opening, Vec2{-1, 0}, corners));
}

TEST(RoombookRecordsTest, OpeningHeightClippedToStrip)
{
    struct Case {
        const char* name;
        double bottom, height;
        bool limit;
        double limitMin, limitMax;
        // The first value is the expected return value, the second the flag the call sets. The
        // flag tells that the top was lowered. Raising the bottom does not set it: an opening from
        // -0.4 to 1.1 starts at 0.1 instead and is still not marked as cut.
        bool kept, cut;
        double bottom_, height_;
    };
    // The strip stands from 0.1 to 2.6.
    const Case cases[] = {
        {"inside", 0.9, 1.2, false, 0, 0, true, false, 0.9, 1.2},
        {"0.2 above the top", 1.0, 1.8, false, 0, 0, true, true, 1.0, 1.6},
        {"from below the base", -0.4, 1.5, false, 0, 0, true, false, 0.1, 1.0},
        {"limit below its top", 0.9, 1.2, true, 1.0, 1.8, true, true, 1.0, 0.8},
        {"limit above it", 0.9, 1.2, true, 0.5, 2.5, true, false, 0.9, 1.2},
        {"above the strip", 2.7, 1.0, false, 0, 0, false, true, 2.7, -0.1},
        {"less than 1e-4 left", 2.59995, 1.0, false, 0, 0, false, true, 2.59995, 0.00005},
    };
    for (const Case& c : cases) {
        OtdWall wall = Strip(0, 0, 4, 0, 0.1, 2.5);
        wall.hasLimit = c.limit;
        wall.limitMin = c.limitMin;
        wall.limitMax = c.limitMax;
        OtdOpening opening = Opening(1, 1, c.height);
        opening.bottom = c.bottom;
        bool cut = false;
        double bottom = 0.0, height = 0.0;
        // The heights are written even when the opening is rejected. One that starts at 2.7 over a
        // top of 2.6 gives a height of -0.1, so a caller has to test the return value before using
        // them.
        EXPECT_EQ(OtdWall_ClipOpeningHeight(wall, opening, cut, bottom, height), c.kept) << c.name;
        EXPECT_EQ(cut, c.cut) << c.name;
        EXPECT_NEAR(bottom, c.bottom_, 1e-12) << c.name;
        EXPECT_NEAR(height, c.height_, 1e-9) << c.name;
    }
}

TEST(RoombookRecordsTest, WallStripArea)
{
    struct Case {
        const char* name;
        OtdWall wall;
        double area;
    };
    // The wall is taken by value, so each case changes its own copy and the shared plain strip
    // stays as it is.
    const auto with = [](OtdWall wall, auto change) {
        change(wall);
        return wall;
    };
    const OtdWall plain = Strip(0, 0, 3, 4, 0, 2);  // 5 long, 2 high
    // A face is length by height less its openings: 5 * 2 = 10, less 2 and 1, gives 7, and it
    // never drops below zero. A strip with a depth is a reveal and its length does not count: 0.2
    // * 1.5 = 0.3, or 0.2 * 2 = 0.4 with the height in place of a missing extent.
    const Case cases[] = {
        {"face", plain, 10.0},
        {"face less openings", with(plain, [](OtdWall& w) { w.openings = {Opening(1, 1, 2), Opening(3, 0.5, 2)}; }),
         7.0},
        {"openings larger than the face",
         with(plain, [](OtdWall& w) { w.openings = {Opening(1, 4, 2), Opening(3, 4, 2)}; }), 0.0},
        {"no length", Strip(1, 1, 1, 1, 0, 2), 0.0},
        {"reveal: depth by extent", with(plain, [](OtdWall& w) { w.depth = 0.2, w.extent = 1.5; }), 0.3},
        {"reveal without extent: depth by height", with(plain, [](OtdWall& w) { w.depth = 0.2; }), 0.4},
        {"from a sloped surface",
         with(plain,
              [](OtdWall& w) {
                  // The slopes stretch the area by sqrt(1 + 0.36 + 0.64) = sqrt(2). The openings
                  // come off first, so the result is (10 - 2) * sqrt(2).
                  w.fromSurface = true, w.slopeX = 0.6, w.slopeY = 0.8;
                  w.openings = {Opening(1, 1, 2)};
              }),
         8.0 * std::sqrt(2.0)},
        {"from a surface, openings larger",
         with(plain, [](OtdWall& w) { w.fromSurface = true, w.openings = {Opening(1, 6, 2)}; }), 0.0},
    };
    for (const Case& c : cases) EXPECT_NEAR(OtdWall_Area(c.wall), c.area, 1e-12) << c.name;
}

TEST(RoombookRecordsTest, SlabsOfTheSameSource)
{
    OtdSlab a;
    a.draw.baseGuid = ZoneGuid;
    a.draw.baseType = 17;
    OtdSlab b = a;
    // The level differs on purpose: two slabs at different heights still have the same source,
    // since the base GUID and the base type decide.
    b.level = 3.0;
    EXPECT_TRUE(OtdSlab_IsSameSource(a, b));
    b.draw.baseType = 8;
    EXPECT_FALSE(OtdSlab_IsSameSource(a, b));
    // Starting again from a leaves the GUID as the only difference, so the second refusal does not
    // come from the type changed above.
    b = a;
    b.draw.baseGuid = OtherZone;
    EXPECT_FALSE(OtdSlab_IsSameSource(a, b));
}

TEST(RoombookRecordsTest, LinkAndReadTablesIgnoreNullGuids)
{
    // The table leads from an element type to an element and from there to the list of its zones,
    // in the order in which they were added.
    LinkTable links;
    LinkTable_Add(WallGuid, ZoneGuid, 1, links);
    LinkTable_Add(WallGuid, ZoneGuid, 1, links);  // duplicates wait for the end of collection
    LinkTable_Add(WallGuid, OtherZone, 1, links);
    LinkTable_Add(WallGuid, ZoneGuid, 4, links);
    LinkTable_Add(APINULLGuid, ZoneGuid, 1, links);
    LinkTable_Add(WallGuid, APINULLGuid, 8, links);
    // Only types 1 and 4 are present. A null GUID on either side is dropped before its type is
    // entered, so type 8 has no empty entry that a later loop would meet.
    ASSERT_EQ(links.GetSize(), 2u);
    EXPECT_FALSE(links.ContainsKey(8));
    ASSERT_EQ(links[1].GetSize(), 1u);
    const GS::Array<API_Guid> zones = {ZoneGuid, ZoneGuid, OtherZone};
    EXPECT_EQ(links[1][WallGuid], zones);
    EXPECT_EQ(links[4][WallGuid].GetSize(), 1u);

    ElementsByType elements;
    // The same element is kept twice here as well, so code that reads this table has to expect
    // repeats.
    ElementsByType_Add(WallGuid, 1, elements);
    ElementsByType_Add(WallGuid, 1, elements);
    ElementsByType_Add(APINULLGuid, 8, elements);
    ASSERT_EQ(elements.GetSize(), 1u);
    EXPECT_EQ(elements[1].GetSize(), 2u);
}

}  // namespace
