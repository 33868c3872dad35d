// Floor edge strips: one along each straight edge of a room's floor pieces, each stretch once
// within a room and across the rooms of a run.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "API/APIGuid.hpp"
#include "AddOnTest.hpp"
#include "HostCalls.hpp"
#include "roombook/calculate/FloorEdgeStrips.hpp"
#include "roombook/records/GeometryPrimitives.hpp"

namespace {

using namespace Roombook;

const API_Guid SlabA = APIGuidFromString("A2000000-0000-4000-8000-0000000000A2");
const API_Guid SlabB = APIGuidFromString("B2000000-0000-4000-8000-0000000000B2");
const API_Guid ZoneA = APIGuidFromString("C2000000-0000-4000-8000-0000000000C2");
const API_Guid ZoneB = APIGuidFromString("D2000000-0000-4000-8000-0000000000D2");
const double NaN = std::numeric_limits<double>::quiet_NaN();

// A floor piece over the rectangle, its finish at its level (drawn from a slab Favorite).
OtdSlab Floor(double x0, double y0, double x1, double y1, double level = 0.0, const API_Guid& base = SlabA)
{
    OtdSlab piece;
    // Polygon_Rectangle takes both x values before both y values, while this helper takes corner
    // by corner, so the arguments change places here. The contour starts at (x0, y0) and runs
    // counter-clockwise; the expected strip lists below depend on that.
    Polygon_Rectangle(piece.polygon, x0, x1, y0, y1);
    piece.draw.typeOtd = TypeOtd_Floor;
    piece.draw.baseGuid = base;
    piece.draw.baseType = 8;
    piece.draw.favorite.type = 8;
    piece.draw.favorite.name = "screed";
    piece.level = level;
    piece.story = 1;
    piece.flag = true;
    return piece;
}

OtdRoom Room(const API_Guid& zone, const GS::Array<OtdSlab>& pieces)
{
    OtdRoom room;
    room.zoneGuid = zone;
    room.slabs = pieces;
    return room;
}

// The table key stays fixed while type and name vary, so a test can put an entry under the right
// key that still is not the strip Favorite.
FavoriteTable StripFavorites(Int32 type = 3, const char* name = "qlmrk floor edge strip")
{
    MatarialToFavorite favorite;
    favorite.name = name;
    favorite.hostName = "Qlmrk Floor Edge Strip";
    favorite.type = type;
    FavoriteTable table;
    table.Put("qlmrk floor edge strip", favorite);
    return table;
}

std::string Text(const OtdBeam& strip)
{
    // Four %g numbers of at most 13 characters plus the punctuation need 60 bytes, so nothing is
    // cut off. Six significant digits hide rounding errors, but a negative zero would print as -0
    // and fail a comparison. Heights are not part of the text.
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "(%g,%g)-(%g,%g)", strip.x0, strip.y0, strip.x1, strip.y1);
    return buffer;
}

std::string Text(const GS::Array<OtdBeam>& strips)
{
    std::string text;
    for (const OtdBeam& strip : strips) text += (text.empty() ? "" : " ") + Text(strip);
    return text;
}

GS::Array<OtdBeam> Prepared(const OtdRoom& room, bool expected = true)
{
    // The array starts with one strip already in it, so a call that appended without clearing, or
    // failed without clearing, would show up in the result.
    GS::Array<OtdBeam> strips = {OtdBeam()};
    EXPECT_EQ(FloorEdgeStrips_Prepare(room, StripFavorites(), strips), expected);
    return strips;
}

// ---- one room ----

TEST(FloorEdgeStripsPrepare, AStripAlongEveryEdgeOnTheFinishedSurface)
{
    OtdSlab piece = Floor(0.0, 0.0, 4.0, 3.0, 0.5);
    piece.draw.favorite = MatarialToFavorite();  // finish 0.001 above the level
    piece.x0 = 1.0;
    piece.slopeX = 0.1;
    OtdRoom room = Room(ZoneA, {Floor(9.0, 9.0, 10.0, 10.0), piece});
    // The first piece is switched off but stays in the array. slabIndex is a position in
    // room.slabs, so the strips below carry 1, not 0.
    room.slabs[0].enabled = false;
    const GS::Array<OtdBeam> strips = Prepared(room);
    EXPECT_EQ(Text(strips), "(0,0)-(4,0) (4,0)-(4,3) (4,3)-(0,3) (0,3)-(0,0)");
    ASSERT_EQ(strips.GetSize(), 4u);
    const OtdBeam& first = strips[0];
    // The height follows the slope from the reference point x0 = 1, where the finish is at 0.5 +
    // 0.001. The strip starts at 0.501 + 0.1 * (0 - 1) = 0.401 and ends at 0.501 + 0.1 * (4 - 1) =
    // 0.801.
    EXPECT_NEAR(first.z0, 0.501 - 0.1, 1e-12);
    EXPECT_NEAR(first.z1, 0.501 + 0.3, 1e-12);
    EXPECT_EQ(first.story, 1);
    EXPECT_EQ(first.draw.baseGuid, SlabA);
    EXPECT_EQ(first.draw.baseType, 8);
    EXPECT_EQ(first.draw.typeOtd, TypeOtd_Floor);
    EXPECT_EQ(first.draw.favoriteType, 3);
    EXPECT_EQ(first.draw.favorite.name, "qlmrk floor edge strip");
    EXPECT_EQ(first.draw.favorite.hostName, "Qlmrk Floor Edge Strip");
    EXPECT_EQ(first.wallIndex, -1);
    EXPECT_EQ(first.slabIndex, 1);
    EXPECT_DOUBLE_EQ(first.angleStart, Pi / 2);
    EXPECT_DOUBLE_EQ(first.angleEnd, Pi / 2);
}

// Where two pieces abut at one height, their edges run in opposite directions and both lose the
// stretch: with x = 2 shared over y 1 to 2, the first piece's edge from 0 to 3 keeps 0 to 1 and 2
// to 3. Where edges run the same way, the earlier piece keeps the stretch, so a later bottom edge
// from 0 to 4 over an earlier one from 0 to 2 keeps 2 to 4. A height difference of 0.1 leaves
// abutting edges whole.
TEST(FloorEdgeStripsPrepare, StretchesTwoPiecesShareOrRunAlongOnce)
{
    struct Case {
        const char* name;
        GS::Array<OtdSlab> pieces;
        const char* strips;
    };
    const Case cases[] = {
        {"a shared edge goes from both",
         {Floor(0.0, 0.0, 2.0, 3.0), Floor(2.0, 0.0, 4.0, 3.0)},
         "(0,0)-(2,0) (2,3)-(0,3) (0,3)-(0,0) (2,0)-(4,0) (4,0)-(4,3) (4,3)-(2,3)"},
        {"a partly shared edge keeps the rest",
         {Floor(0.0, 0.0, 2.0, 3.0), Floor(2.0, 1.0, 4.0, 2.0)},
         "(0,0)-(2,0) (2,0)-(2,1) (2,2)-(2,3) (2,3)-(0,3) (0,3)-(0,0) (2,1)-(4,1) (4,1)-(4,2) (4,2)-(2,2)"},
        {"pieces at different heights keep both",
         {Floor(0.0, 0.0, 2.0, 1.0), Floor(2.0, 0.0, 4.0, 1.0, 0.1)},
         "(0,0)-(2,0) (2,0)-(2,1) (2,1)-(0,1) (0,1)-(0,0) (2,0)-(4,0) (4,0)-(4,1) (4,1)-(2,1) (2,1)-(2,0)"},
        {"a stretch run the same way stays with the earlier",
         {Floor(0.0, 0.0, 2.0, 1.0), Floor(0.0, 0.0, 4.0, 0.5)},
         "(0,0)-(2,0) (2,0)-(2,1) (2,1)-(0,1) (0,1)-(0,0) (2,0)-(4,0) (4,0)-(4,0.5) (4,0.5)-(0,0.5)"},
    };
    for (const Case& c : cases) EXPECT_EQ(Text(Prepared(Room(ZoneA, c.pieces))), c.strips) << c.name;
}

TEST(FloorEdgeStripsPrepare, CurvedAndTinyEdgesGetNone)
{
    OtdSlab piece = Floor(0.0, 0.0, 4.0, 3.0);
    piece.polygon.contours[0].arcs = {Geometry::ContourArc{1, 0.5}, Geometry::ContourArc{2, 0.0}};
    // Inserting a vertex does not renumber the arcs, so the 0.5 arc now belongs to the edge from
    // (5e-5, 0) to (4, 0) and the zero arc to the edge from (4, 0) to (4, 3).
    piece.polygon.contours[0].vertices.Insert(1, Geometry::Point2D{5e-5, 0.0});
    OtdSlab hole = Floor(1.0, 1.0, 2.0, 2.0);
    piece.polygon.contours.Push(hole.polygon.contours[0]);
    // The edge of 5e-5 is dropped; the arc (now from vertex 1) gets none; a zero angle is straight.
    EXPECT_EQ(Text(Prepared(Room(ZoneA, {piece}))),
              "(4,0)-(4,3) (4,3)-(0,3) (0,3)-(0,0) (1,1)-(2,1) (2,1)-(2,2) (2,2)-(1,2) (1,2)-(1,1)");

    // An arc angle that is not a number makes the whole call fail, so even the straight edges get
    // no strip.
    piece.polygon.contours[0].arcs[0].arcAngle = NaN;
    EXPECT_TRUE(Prepared(Room(ZoneA, {piece}), false).IsEmpty());
}

TEST(FloorEdgeStripsPrepare, PiecesAndRoomsWithoutStrips)
{
    struct Case {
        const char* name;
        void (*set)(OtdRoom&);
    };
    const Case cases[] = {
        {"room not collected", [](OtdRoom& r) { r.collected = false; }},
        {"no floor", [](OtdRoom& r) { r.hasFloor = false; }},
        {"floor not created", [](OtdRoom& r) { r.createFloor = false; }},
        {"disabled piece", [](OtdRoom& r) { r.slabs[0].enabled = false; }},
        {"ceiling piece", [](OtdRoom& r) { r.slabs[0].draw.typeOtd = TypeOtd_Ceil; }},
        {"empty polygon", [](OtdRoom& r) { r.slabs[0].polygon = Geometry::Polygon2D(); }},
    };
    for (const Case& c : cases) {
        OtdRoom room = Room(ZoneA, {Floor(0.0, 0.0, 4.0, 3.0)});
        c.set(room);
        EXPECT_TRUE(Prepared(room).IsEmpty()) << c.name;
    }
}

// The piece at index 0 is sound and would give four strips on its own. One piece that cannot be
// measured still leaves the room without strips, so the caller does not get a partial list.
TEST(FloorEdgeStripsPrepare, UnmeasurablePiecesFailWithNoStrips)
{
    struct Case {
        const char* name;
        void (*spoil)(OtdSlab&);
    };
    const Case cases[] = {
        {"level", [](OtdSlab& s) { s.level = NaN; }},
        {"thickness", [](OtdSlab& s) { s.draw.favorite.type = 1; }},  // a named Favorite without one
        {"reference point", [](OtdSlab& s) { s.y0 = INFINITY; }},
        {"vertex", [](OtdSlab& s) { s.polygon.contours[0].vertices[2].x = INFINITY; }},
    };
    for (const Case& c : cases) {
        OtdRoom room = Room(ZoneA, {Floor(9.0, 9.0, 10.0, 10.0), Floor(0.0, 0.0, 4.0, 3.0)});
        c.spoil(room.slabs[1]);
        EXPECT_TRUE(Prepared(room, false).IsEmpty()) << c.name;
    }
}

class FloorEdgeStripFavoriteTest : public TestHost::AddOnTest {};

TEST_F(FloorEdgeStripFavoriteTest, WithoutTheStripBeamFavoriteNoneAndNothingReported)
{
    LoadText("{}");
    Host::ClearReport();
    struct Case {
        const char* name;
        FavoriteTable favorites;
        size_t strips;
    };
    // A missing or unfit Favorite switches the strips off without failing: the call returns true
    // with an empty list. Finding the key is not enough, since the entry's type and its own name
    // must fit too.
    const Case cases[] = {
        {"the strip beam", StripFavorites(), 4},
        {"no Favorite", FavoriteTable(), 0},
        {"an object", StripFavorites(6), 0},
        {"a wall", StripFavorites(1), 0},
        {"another name under the key", StripFavorites(3, "qlmrk floor edge strips"), 0},
    };
    for (const Case& c : cases) {
        GS::Array<OtdBeam> strips;
        EXPECT_TRUE(FloorEdgeStrips_Prepare(Room(ZoneA, {Floor(0.0, 0.0, 4.0, 3.0)}), c.favorites, strips)) << c.name;
        EXPECT_EQ(strips.GetSize(), c.strips) << c.name;
    }
    EXPECT_EQ(Host::GetReportText(), "");
}

// ---- across rooms ----

GS::HashTable<API_Guid, OtdRoom> Rooms(const GS::Array<OtdRoom>& rooms)
{
    GS::HashTable<API_Guid, OtdRoom> table;
    for (const OtdRoom& room : rooms) {
        // The strips go into a copy of the room, and that copy is what the table holds. Rooms are
        // put in the order given, and the tests depend on it: swapping two rooms changes which one
        // keeps a shared stretch.
        OtdRoom prepared = room;
        EXPECT_TRUE(FloorEdgeStrips_Prepare(room, StripFavorites(), prepared.floorEdgeStrips));
        table.Put(room.zoneGuid, prepared);
    }
    return table;
}

// Room B's bottom edge covers x 1 to 3 of room A's top edge. With A first, B loses that strip
// whole; with B first, A's strip is split into 4 to 3 and 1 to 0. One copy stays, unlike two
// abutting pieces of one room, which both lose the stretch.
TEST(FloorEdgeStripsDeduplicate, AnEdgeTwoRoomsShareStaysWithTheRoomMetFirst)
{
    const OtdRoom a = Room(ZoneA, {Floor(0.0, 0.0, 4.0, 3.0)});
    const OtdRoom b = Room(ZoneB, {Floor(1.0, 3.0, 3.0, 4.0, 0.0, SlabB)});
    GS::HashTable<API_Guid, OtdRoom> rooms = Rooms({a, b});
    FloorEdgeStrips_Deduplicate(rooms);
    EXPECT_EQ(Text(rooms.Get(ZoneA).floorEdgeStrips), "(0,0)-(4,0) (4,0)-(4,3) (4,3)-(0,3) (0,3)-(0,0)");
    EXPECT_EQ(Text(rooms.Get(ZoneB).floorEdgeStrips), "(3,3)-(3,4) (3,4)-(1,4) (1,4)-(1,3)");

    rooms = Rooms({b, a});
    FloorEdgeStrips_Deduplicate(rooms);
    EXPECT_EQ(Text(rooms.Get(ZoneB).floorEdgeStrips), "(1,3)-(3,3) (3,3)-(3,4) (3,4)-(1,4) (1,4)-(1,3)");
    EXPECT_EQ(Text(rooms.Get(ZoneA).floorEdgeStrips), "(0,0)-(4,0) (4,0)-(4,3) (4,3)-(3,3) (1,3)-(0,3) (0,3)-(0,0)");
    // A remainder keeps the data of the strip it was cut from, here the index of its floor piece.
    EXPECT_EQ(rooms.Get(ZoneA).floorEdgeStrips[2].slabIndex, 0);
}

TEST(FloorEdgeStripsDeduplicate, AStripOnTwoCollinearStripsOfAnotherRoomLosesBoth)
{
    // Room A's two pieces at x [0, 2] and [3, 5] under the strip of room B along y = 0.
    const OtdRoom a = Room(ZoneA, {Floor(0.0, -1.0, 2.0, 0.0), Floor(3.0, -1.0, 5.0, 0.0)});
    const OtdRoom b = Room(ZoneB, {Floor(-1.0, 0.0, 6.0, 2.0, 0.0, SlabB)});
    GS::HashTable<API_Guid, OtdRoom> rooms = Rooms({a, b});
    const GS::Array<OtdBeam> before = rooms.Get(ZoneA).floorEdgeStrips;
    FloorEdgeStrips_Deduplicate(rooms);
    EXPECT_EQ(Text(rooms.Get(ZoneA).floorEdgeStrips), Text(before));
    // B's strip from x = -1 to 6 is cut by 0 to 2 and by 3 to 5. The three remainders take the
    // place of the original strip and keep its direction.
    EXPECT_EQ(Text(rooms.Get(ZoneB).floorEdgeStrips),
              "(-1,0)-(0,0) (2,0)-(3,0) (5,0)-(6,0) (6,0)-(6,2) (6,2)-(-1,2) (-1,2)-(-1,0)");
}

TEST(FloorEdgeStripsDeduplicate, WhatStaysAsItIs)
{
    // One room's own strips, strips of no length and rooms at another height are left alone.
    OtdRoom a = Room(ZoneA, {Floor(0.0, 0.0, 4.0, 3.0)});
    // Both rooms have the edge y = 3 from x 0 to 4, but B lies 0.2 higher, so neither loses it.
    OtdRoom b = Room(ZoneB, {Floor(0.0, 3.0, 4.0, 4.0, 0.2, SlabB)});
    GS::HashTable<API_Guid, OtdRoom> rooms = Rooms({a, b});
    OtdBeam point = rooms.Get(ZoneB).floorEdgeStrips[0];
    point.x1 = point.x0;
    point.y1 = point.y0;
    rooms.Get(ZoneB).floorEdgeStrips.Push(point);
    // A strip that is in one room twice stays twice: only strips of different rooms are compared
    // here. Stretches within a room are settled earlier, by FloorEdgeStrips_Prepare.
    rooms.Get(ZoneA).floorEdgeStrips.Push(rooms.Get(ZoneA).floorEdgeStrips[0]);
    const std::string textA = Text(rooms.Get(ZoneA).floorEdgeStrips);
    const std::string textB = Text(rooms.Get(ZoneB).floorEdgeStrips);
    FloorEdgeStrips_Deduplicate(rooms);
    EXPECT_EQ(Text(rooms.Get(ZoneA).floorEdgeStrips), textA);
    EXPECT_EQ(Text(rooms.Get(ZoneB).floorEdgeStrips), textB);

    GS::HashTable<API_Guid, OtdRoom> single = Rooms({a});
    FloorEdgeStrips_Deduplicate(single);
    EXPECT_EQ(single.Get(ZoneA).floorEdgeStrips.GetSize(), 4u);
}

}  // namespace
