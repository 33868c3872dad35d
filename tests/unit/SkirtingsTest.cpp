// Skirtings and cornices: the finished surface of floor and ceiling pieces, the lines where it
// meets the wall faces, and the stage that builds them and totals their lengths.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "API/APIGuid.hpp"
#include "AddOnTest.hpp"
#include "HostCalls.hpp"
#include "roombook/calculate/Skirtings.hpp"
#include "roombook/records/GeometryPrimitives.hpp"

namespace {

using namespace Roombook;

// The base GUID tells which element a wall strip was cut from. Strips with the same one share
// their stretches, while strips of WallA and WallB each get their own.
const API_Guid WallA = APIGuidFromString("A1000000-0000-4000-8000-0000000000A1");
const API_Guid WallB = APIGuidFromString("B1000000-0000-4000-8000-0000000000B1");
const API_Guid SlabGuid = APIGuidFromString("C1000000-0000-4000-8000-0000000000C1");
const API_Guid ZoneGuid = APIGuidFromString("D1000000-0000-4000-8000-0000000000D1");
const double NaN = std::numeric_limits<double>::quiet_NaN();

// A strip 3 high whose base heights stay at the record's default, so a floor near 0 meets it at
// its foot and a ceiling just under 3 at its top. WallDown is one of the kinds that carry
// skirtings.
OtdWall Wall(double x0, double y0, double x1, double y1, const API_Guid& base = WallA,
             TypeOtd typeOtd = TypeOtd_WallDown)
{
    OtdWall wall;
    wall.x0 = x0;
    wall.y0 = y0;
    wall.x1 = x1;
    wall.y1 = y1;
    wall.height = 3.0;
    wall.story = 2;
    wall.draw.baseGuid = base;
    wall.draw.baseType = 1;
    wall.draw.typeOtd = typeOtd;
    return wall;
}

// Sets bottom directly, because the builder compares that value with the height of the meeting
// line to decide whether the opening cuts it.
OtdOpening Opening(double position, double width, double bottom, double height)
{
    OtdOpening opening;
    opening.position = position;
    opening.width = width;
    opening.bottom = bottom;
    opening.height = height;
    return opening;
}

// A prepared piece over [x0, x1] x [y0, y1] whose plane passes level at the origin.
OtdSlab Piece(TypeOtd typeOtd, double level, double x0 = 0.0, double y0 = 0.0, double x1 = 6.0, double y1 = 3.0)
{
    // Polygon_Rectangle takes both x values first and then both y values, unlike the parameters of
    // this function, which come as two corners.
    OtdSlab slab;
    Polygon_Rectangle(slab.polygon, x0, x1, y0, y1);
    slab.draw.typeOtd = typeOtd;
    slab.draw.baseGuid = SlabGuid;
    slab.draw.baseType = 8;
    slab.level = level;
    // The stage accepts a flat piece only with this flag set. With it clear the piece is reported
    // and gets no skirting.
    slab.flag = true;
    return slab;
}

// Both types are filled, because an empty one switches off its kind of piece. The tests clear them
// where they need that.
OtdRoom Room()
{
    OtdRoom room;
    room.zoneGuid = ZoneGuid;
    room.skirtingType = "Oak";
    room.corniceType = "Gypsum";
    return room;
}

// The pieces' plan stretches along the x axis, as "x0-x1" pairs.
std::string Stretches(const GS::Array<OtdBeam>& beams)
{
    // Pieces appear in the order in which they were built and with their own direction, so one
    // running backwards reads "6.000-4.000". A piece along y shows the same x twice.
    std::string text;
    char buffer[64];
    for (const OtdBeam& beam : beams) {
        std::snprintf(buffer, sizeof buffer, "%s%.3f-%.3f", text.empty() ? "" : " ", beam.x0, beam.x1);
        text += buffer;
    }
    return text;
}

// ---- finished surfaces ----

TEST(SkirtingsFinishPlane, HeightByFavoriteAndKind)
{
    struct Case {
        const char* name;
        TypeOtd typeOtd;
        Int32 baseType;
        Int32 favoriteType;
        const char* favoriteName;
        double thickness;
        double z;
    };
    // A floor rises and a ceiling drops by what is laid on it: 0.02 for an object Favorite
    // whatever its thickness, 0.001 without a Favorite name, and the Favorite's thickness for a
    // wall. A slab Favorite adds nothing to a floor. The zone's own floor stays at its level,
    // while its ceiling still drops by 0.001.
    const Case cases[] = {
        {"floor under an object Favorite", TypeOtd_Floor, 8, 6, "qlmrk floor", 0.5, 1.02},
        {"floor without a Favorite name", TypeOtd_Floor, 8, 0, "", 0.0, 1.001},
        {"floor under a named wall Favorite", TypeOtd_Floor, 8, 1, "plaster", 0.05, 1.05},
        {"floor under a slab Favorite", TypeOtd_Floor, 8, 8, "screed", 0.07, 1.0},
        {"floor of the zone itself", TypeOtd_Floor, 17, 6, "qlmrk floor", 0.0, 1.0},
        {"ceiling under an object Favorite", TypeOtd_Ceil, 8, 6, "qlmrk ceil", 0.0, 0.98},
        {"ceiling without a Favorite name", TypeOtd_Ceil, 8, 0, "", 0.0, 0.999},
        {"ceiling of the zone itself", TypeOtd_Ceil, 17, 0, "", 0.0, 0.999},
        {"another kind keeps its level", TypeOtd_WallMain, 8, 6, "x", 0.0, 1.0},
    };
    for (const Case& c : cases) {
        OtdSlab piece = Piece(c.typeOtd, 1.0);
        piece.draw.baseType = c.baseType;
        piece.draw.favorite.type = c.favoriteType;
        piece.draw.favorite.name = c.favoriteName;
        piece.draw.favorite.thickness = c.thickness;
        // The start value is none of the expected results, so a call that returned true without
        // writing z would be noticed.
        double z = -1.0;
        ASSERT_TRUE(OtdSlab_FinishPlaneZ(piece, z)) << c.name;
        EXPECT_NEAR(z, c.z, 1e-12) << c.name;
    }
}

TEST(SkirtingsFinishPlane, FailsWithZeroForWhatCannotBeMeasured)
{
    struct Case {
        const char* name;
        double level, slopeX, slopeY, thickness;
    };
    // Each row spoils one value and leaves the others usable. In the last, both inputs are finite
    // but their sum of 2e308 exceeds the range of a double, so the result has to be checked as
    // well as the inputs.
    const Case cases[] = {
        {"level", NaN, 0.0, 0.0, 0.05},
        {"slope x", 1.0, INFINITY, 0.0, 0.05},
        {"slope y", 1.0, 0.0, NaN, 0.05},
        {"no thickness", 1.0, 0.0, 0.0, 0.0},
        {"negative thickness", 1.0, 0.0, 0.0, -0.01},
        {"thickness", 1.0, 0.0, 0.0, NaN},
        {"result", 1e308, 0.0, 0.0, 1e308},
    };
    for (const Case& c : cases) {
        OtdSlab piece = Piece(TypeOtd_Floor, c.level);
        piece.slopeX = c.slopeX;
        piece.slopeY = c.slopeY;
        // A named wall Favorite is needed here, since that is the kind whose thickness enters the
        // height. An object Favorite with thickness 0 is accepted.
        piece.draw.favorite.type = 1;
        piece.draw.favorite.name = "plaster";
        piece.draw.favorite.thickness = c.thickness;
        double z = -1.0;
        EXPECT_FALSE(OtdSlab_FinishPlaneZ(piece, z)) << c.name;
        // A failed call writes zero over the start value, so z alone cannot tell failure from a
        // surface at height 0. The return value has to be tested.
        EXPECT_EQ(z, 0.0) << c.name;
    }
}

// ---- linear pieces ----

TEST(SkirtingsLinearPieces, OneSkirtingAlongAWallCarriesItsWallAndPiece)
{
    OtdRoom room = Room();
    // The ceiling at 3.6 lies above both strips, whose tops are at 3.5 and 3.0, so there is no
    // cornice. The strip at index 0 is skipped as well, which makes the expected wallIndex of 1 a
    // position in the room's array and not a count of the strips used.
    room.walls = {Wall(4.0, 3.0, 0.0, 3.0, WallB, TypeOtd_WallMain), Wall(0.0, 0.0, 4.0, 0.0)};
    room.walls[0].z0 = room.walls[0].z1 = 0.5;  // starts above the floor: no meeting line
    const GS::Array<OtdSlab> slabs = {Piece(TypeOtd_Ceil, 3.6), Piece(TypeOtd_Floor, 0.02)};
    ASSERT_TRUE(OtdRoom_BuildSkirtingsAndCornices(room, slabs));
    EXPECT_TRUE(room.cornices.IsEmpty());
    ASSERT_EQ(room.skirtings.GetSize(), 1u);
    const OtdBeam& skirting = room.skirtings[0];
    EXPECT_DOUBLE_EQ(skirting.x0, 0.0);
    EXPECT_DOUBLE_EQ(skirting.x1, 4.0);
    EXPECT_DOUBLE_EQ(skirting.y0, 0.0);
    // The skirting lies at the height of the floor piece passed in, not at the strip's base. The
    // builder takes the level as already finished and adds nothing to it.
    EXPECT_DOUBLE_EQ(skirting.z0, 0.02);
    EXPECT_DOUBLE_EQ(skirting.z1, 0.02);
    EXPECT_EQ(skirting.draw.typeOtd, TypeOtd_Skirting);
    EXPECT_EQ(skirting.draw.favoriteType, 3);
    // The base element and the story come from the wall strip, the text from the room's skirting
    // type.
    EXPECT_EQ(skirting.draw.baseGuid, WallA);
    EXPECT_EQ(skirting.draw.baseType, 1);
    EXPECT_EQ(skirting.story, 2);
    EXPECT_EQ(skirting.text, "Oak");
    EXPECT_EQ(skirting.wallIndex, 1);
    EXPECT_EQ(skirting.slabIndex, 1);
    EXPECT_DOUBLE_EQ(skirting.angleStart, Pi / 2);
    EXPECT_DOUBLE_EQ(skirting.angleEnd, Pi / 2);
}

TEST(SkirtingsLinearPieces, AFloorStepsSideGetsTheSkirtingOfTheFloorAtItsFoot)
{
    // A step 3 cm high along x = 3: the floor below it west, the step's top east.
    OtdRoom room = Room();
    OtdWall side = Wall(3.0, 3.0, 3.0, 0.0, SlabGuid, TypeOtd_Floor);
    side.draw.baseType = 8;
    side.height = 0.03;
    // This flag lets a strip of floor kind carry a skirting. The strip reaches from 0 to 0.03, so
    // the lower floor at 0.01 meets it. The ceiling at 0.02 also lies within that range, yet a
    // step's side gets no cornice.
    side.slabSide = true;
    room.walls = {side};
    const GS::Array<OtdSlab> slabs = {Piece(TypeOtd_Floor, 0.01, 0, 0, 3, 3), Piece(TypeOtd_Floor, 0.03, 3, 0, 6, 3),
                                      Piece(TypeOtd_Ceil, 0.02)};
    ASSERT_TRUE(OtdRoom_BuildSkirtingsAndCornices(room, slabs));
    EXPECT_TRUE(room.cornices.IsEmpty());
    ASSERT_EQ(room.skirtings.GetSize(), 1u);
    const OtdBeam& skirting = room.skirtings[0];
    EXPECT_EQ(skirting.slabIndex, 0);
    EXPECT_DOUBLE_EQ(skirting.z0, 0.01);
    EXPECT_DOUBLE_EQ(std::fabs(skirting.y1 - skirting.y0), 3.0);
    EXPECT_EQ(skirting.draw.baseGuid, SlabGuid);

    // A floor piece that is no step's side carries none.
    room.walls[0].slabSide = false;
    // The second call on the same room replaces the earlier result, so the skirting built above
    // does not remain in the list.
    ASSERT_TRUE(OtdRoom_BuildSkirtingsAndCornices(room, slabs));
    EXPECT_TRUE(room.skirtings.IsEmpty());
}

TEST(SkirtingsLinearPieces, OpeningsCutOnlyWhereTheyReachBelowTheMeetingLine)
{
    struct Case {
        const char* name;
        OtdOpening opening;
        const char* stretches;
    };
    // A door with its middle at 2 and width 0.9 removes 1.55 to 2.45. At 3.55 it reaches the
    // wall's end at 4, and no empty stretch is left behind it. The line is at 0.02: a window
    // starting at 0.01 cuts it, one starting exactly at 0.02 does not.
    const Case cases[] = {
        {"door reaching the floor", Opening(2.0, 0.9, 0.0, 2.1), "0.000-1.550 2.450-4.000"},
        {"door at the wall's end", Opening(3.55, 0.9, 0.0, 2.1), "0.000-3.100"},
        {"low window", Opening(2.0, 1.0, 0.01, 1.2), "0.000-1.500 2.500-4.000"},
        {"window above", Opening(2.0, 1.0, 0.9, 1.2), "0.000-4.000"},
        {"window sitting on the line", Opening(2.0, 1.0, 0.02, 1.2), "0.000-4.000"},
    };
    for (const Case& c : cases) {
        OtdRoom room = Room();
        room.walls = {Wall(0.0, 0.0, 4.0, 0.0)};
        room.walls[0].openings = {c.opening};
        ASSERT_TRUE(OtdRoom_BuildSkirtingsAndCornices(room, {Piece(TypeOtd_Floor, 0.02)})) << c.name;
        EXPECT_EQ(Stretches(room.skirtings), c.stretches) << c.name;
    }
}

TEST(SkirtingsLinearPieces, EachStretchOfOneWallOnceAndCornersKeepBoth)
{
    struct Case {
        const char* name;
        GS::Array<OtdWall> walls;
        const char* stretches;
    };
    // The strip that comes first in the list keeps its full stretch, and later ones of the same
    // base element get what is left, in their own direction. From 6 to 2 less 0 to 4 leaves 6 to
    // 4, and 0 to 6 less 2 to 3 leaves two pieces. Different base elements do not reduce each
    // other, so a corner keeps both skirtings.
    const Case cases[] = {
        {"two equal pieces of one wall", {Wall(0.0, 0.0, 4.0, 0.0), Wall(0.0, 0.0, 4.0, 0.0)}, "0.000-4.000"},
        {"overlapping pieces of one wall", {Wall(0.0, 0.0, 4.0, 0.0), Wall(6.0, 0.0, 2.0, 0.0)},
         "0.000-4.000 6.000-4.000"},
        {"a piece inside another", {Wall(0.0, 0.0, 6.0, 0.0), Wall(2.0, 0.0, 3.0, 0.0)}, "0.000-6.000"},
        {"a piece splitting another", {Wall(2.0, 0.0, 3.0, 0.0), Wall(0.0, 0.0, 6.0, 0.0)},
         "2.000-3.000 0.000-2.000 3.000-6.000"},
        {"the same stretch of two walls", {Wall(0.0, 0.0, 4.0, 0.0), Wall(0.0, 0.0, 4.0, 0.0, WallB)},
         "0.000-4.000 0.000-4.000"},
        {"two walls at a corner", {Wall(0.0, 0.0, 6.0, 0.0), Wall(6.0, 0.0, 6.0, 3.0, WallB)},
         "0.000-6.000 6.000-6.000"},
    };
    for (const Case& c : cases) {
        OtdRoom room = Room();
        room.walls = c.walls;
        ASSERT_TRUE(OtdRoom_BuildSkirtingsAndCornices(room, {Piece(TypeOtd_Floor, 0.0)})) << c.name;
        EXPECT_EQ(Stretches(room.skirtings), c.stretches) << c.name;
    }
}

TEST(SkirtingsLinearPieces, OnlyOverThePiecesPolygon)
{
    OtdRoom room = Room();
    room.walls = {Wall(0.0, 0.0, 4.0, 0.0)};
    // The first piece ends at x = 2 and cuts the skirting there. The second covers the x values
    // from 3 to 4 but starts at y = 1, away from the wall at y = 0, so it adds nothing.
    ASSERT_TRUE(OtdRoom_BuildSkirtingsAndCornices(room, {Piece(TypeOtd_Floor, 0.0, 0.0, 0.0, 2.0, 3.0),
                                                         Piece(TypeOtd_Floor, 0.0, 3.0, 1.0, 6.0, 3.0)}));
    EXPECT_EQ(Stretches(room.skirtings), "0.000-2.000");
}

TEST(SkirtingsLinearPieces, InclinedFaceMeetsASlopedFloorWhereBothPlanesAgree)
{
    // The face leans 0.1 towards +x per metre of height; the floor rises 0.1 per metre in x.
    OtdRoom room = Room();
    room.walls = {Wall(0.0, 0.0, 0.0, 3.0)};
    room.walls[0].slopeX = 0.1;
    room.walls[0].z0 = room.walls[0].z1 = 0.2;
    OtdSlab floor = Piece(TypeOtd_Floor, 0.5);
    floor.slopeX = 0.1;
    ASSERT_TRUE(OtdRoom_BuildSkirtingsAndCornices(room, {floor}));
    ASSERT_EQ(room.skirtings.GetSize(), 1u);
    const OtdBeam& skirting = room.skirtings[0];
    // At a height h above the base the face stands at x = 0.1 * h, where the floor is at 0.5 +
    // 0.01 * h. Setting this equal to 0.2 + h gives h = 0.3 / 0.99, so z is about 0.503 and x
    // about 0.0303.
    const double z = 0.2 + 0.3 / 0.99;
    EXPECT_NEAR(skirting.z0, z, 1e-12);
    EXPECT_NEAR(skirting.x0, 0.1 * (z - 0.2), 1e-12);  // on the face, leaning from its base
    EXPECT_NEAR(skirting.z0, 0.5 + 0.1 * skirting.x0, 1e-12);  // on the floor
    EXPECT_NEAR(skirting.x1, skirting.x0, 1e-12);
    EXPECT_NEAR(skirting.y1 - skirting.y0, 3.0, 1e-12);
}

TEST(SkirtingsLinearPieces, AFaceInTheFloorsPlaneFailsAndLeavesBothListsEmpty)
{
    OtdRoom room = Room();
    room.walls = {Wall(0.0, 0.0, 0.0, 3.0)};
    room.walls[0].slopeX = 1.0;
    // An old cornice is put in, and the ceiling piece is passed before the floor that fails, so
    // the empty lists show that both stale and partial results are dropped.
    room.cornices = {OtdBeam()};
    OtdSlab floor = Piece(TypeOtd_Floor, 0.5);
    // The planes count as parallel when 1 less the product of the slopes is too small. Here it is
    // 5e-7 and the call fails; with 2e-6 below it succeeds.
    floor.slopeX = 1.0 - 5e-7;
    EXPECT_FALSE(OtdRoom_BuildSkirtingsAndCornices(room, {Piece(TypeOtd_Ceil, 2.9), floor}));
    EXPECT_TRUE(room.skirtings.IsEmpty());
    EXPECT_TRUE(room.cornices.IsEmpty());

    floor.slopeX = 1.0 - 2e-6;
    // The planes now meet at z = 0.5 / 2e-6 = 250000, far above the face, so only the success of
    // the call is of interest.
    EXPECT_TRUE(OtdRoom_BuildSkirtingsAndCornices(room, {floor}));
}

TEST(SkirtingsLinearPieces, PiecesThatCannotBeMeasuredFailTheWhole)
{
    struct Case {
        const char* name;
        // Every function gets both the strip and the floor, so one table can spoil either. The
        // lambdas capture nothing, which lets them convert to this plain function pointer.
        void (*spoil)(OtdWall&, OtdSlab&);
    };
    const Case cases[] = {
        {"no length", [](OtdWall& w, OtdSlab&) { w.x1 = w.x0 + 1e-7; }},
        {"no height", [](OtdWall& w, OtdSlab&) { w.height = 1e-7; }},
        {"base", [](OtdWall& w, OtdSlab&) { w.z0 = w.z1 = NaN; }},
        {"slope", [](OtdWall& w, OtdSlab&) { w.slopeY = INFINITY; }},
        {"opening without width", [](OtdWall& w, OtdSlab&) { w.openings = {Opening(1.0, 0.0, 0.0, 2.0)}; }},
        {"opening without height", [](OtdWall& w, OtdSlab&) { w.openings = {Opening(1.0, 0.9, 0.0, -1.0)}; }},
        {"opening position", [](OtdWall& w, OtdSlab&) { w.openings = {Opening(NaN, 0.9, 0.0, 2.0)}; }},
        {"slab plane", [](OtdWall&, OtdSlab& s) { s.x0 = NaN; }},
    };
    for (const Case& c : cases) {
        OtdRoom room = Room();
        OtdWall wall = Wall(0.0, 0.0, 4.0, 0.0);
        OtdSlab floor = Piece(TypeOtd_Floor, 0.0);
        c.spoil(wall, floor);
        // The sound strip comes first and would get its skirting. The empty list afterwards shows
        // that one bad strip discards the results of the others too.
        room.walls = {Wall(0.0, 0.0, 4.0, 0.0, WallB), wall};
        EXPECT_FALSE(OtdRoom_BuildSkirtingsAndCornices(room, {floor})) << c.name;
        EXPECT_TRUE(room.skirtings.IsEmpty()) << c.name;
    }
}

TEST(SkirtingsLinearPieces, WhichPiecesAndSwitchesGetThem)
{
    struct Case {
        const char* name;
        TypeOtd wallType;
        void (*set)(OtdRoom&);
        size_t skirtings;
        size_t cornices;
    };
    const auto none = [](OtdRoom&) {};
    // The two counts are independent: the floor's switches and the skirting type affect the
    // skirtings only, those of the ceiling the cornices only. Reveals get neither, and columns
    // follow createColumn while wall pieces follow createWall.
    const Case cases[] = {
        {"main wall piece", TypeOtd_WallMain, none, 1, 1},
        {"upper band", TypeOtd_WallUp, none, 1, 1},
        {"reveal", TypeOtd_RevealMain, none, 0, 0},
        {"upper reveal", TypeOtd_RevealUp, none, 0, 0},
        {"lower reveal", TypeOtd_RevealDown, none, 0, 0},
        {"column", TypeOtd_Column, none, 1, 1},
        {"column without its switch", TypeOtd_Column, [](OtdRoom& r) { r.createColumn = false; }, 0, 0},
        {"wall without its switch", TypeOtd_WallMain, [](OtdRoom& r) { r.createWall = false; }, 0, 0},
        {"invalid piece", TypeOtd_WallMain, [](OtdRoom& r) { r.walls[0].valid = false; }, 0, 0},
        {"no elements", TypeOtd_WallMain, [](OtdRoom& r) { r.createElements = false; }, 0, 0},
        {"room not collected", TypeOtd_WallMain, [](OtdRoom& r) { r.collected = false; }, 0, 0},
        {"no floor", TypeOtd_WallMain, [](OtdRoom& r) { r.hasFloor = false; }, 0, 1},
        {"floor not created", TypeOtd_WallMain, [](OtdRoom& r) { r.createFloor = false; }, 0, 1},
        {"no skirting type", TypeOtd_WallMain, [](OtdRoom& r) { r.skirtingType.Clear(); }, 0, 1},
        {"no ceiling", TypeOtd_WallMain, [](OtdRoom& r) { r.hasCeil = false; }, 1, 0},
        {"ceiling not created", TypeOtd_WallMain, [](OtdRoom& r) { r.createCeil = false; }, 1, 0},
        {"no cornice type", TypeOtd_WallMain, [](OtdRoom& r) { r.corniceType.Clear(); }, 1, 0},
        {"neither type", TypeOtd_WallMain,
         [](OtdRoom& r) {
             r.skirtingType.Clear();
             r.corniceType.Clear();
             r.walls[0].height = NaN;  // not even looked at
         },
         0, 0},
    };
    for (const Case& c : cases) {
        OtdRoom room = Room();
        room.walls = {Wall(0.0, 0.0, 4.0, 0.0, WallA, c.wallType)};
        // An old skirting is left in the list to show that it is cleared even where the switches
        // let nothing be built.
        room.skirtings = {OtdBeam()};
        // This has to come after the walls are filled, because some of the settings change
        // walls[0].
        c.set(room);
        // A switched-off piece is no failure: the call returns true with empty lists, and false is
        // kept for geometry that cannot be measured.
        ASSERT_TRUE(OtdRoom_BuildSkirtingsAndCornices(room, {Piece(TypeOtd_Floor, 0.02), Piece(TypeOtd_Ceil, 2.98)}))
            << c.name;
        EXPECT_EQ(room.skirtings.GetSize(), c.skirtings) << c.name;
        EXPECT_EQ(room.cornices.GetSize(), c.cornices) << c.name;
    }
}

TEST(SkirtingsLinearPieces, CorniceAtTheCeilingsHeightWithItsType)
{
    OtdRoom room = Room();
    room.walls = {Wall(0.0, 0.0, 4.0, 0.0)};
    // The disabled floor and the one without a polygon are passed over, but they keep their places
    // in the array. The cornice therefore refers to slab 2, and its index stays usable with the
    // array that was passed in.
    OtdSlab disabledFloor = Piece(TypeOtd_Floor, 0.0);
    disabledFloor.enabled = false;
    OtdSlab emptyFloor = Piece(TypeOtd_Floor, 0.0);
    emptyFloor.polygon = Geometry::Polygon2D();
    ASSERT_TRUE(OtdRoom_BuildSkirtingsAndCornices(room, {disabledFloor, emptyFloor, Piece(TypeOtd_Ceil, 2.98)}));
    EXPECT_TRUE(room.skirtings.IsEmpty());
    ASSERT_EQ(room.cornices.GetSize(), 1u);
    EXPECT_DOUBLE_EQ(room.cornices[0].z0, 2.98);
    EXPECT_EQ(room.cornices[0].draw.typeOtd, TypeOtd_Cornice);
    EXPECT_EQ(room.cornices[0].text, "Gypsum");
    EXPECT_EQ(room.cornices[0].slabIndex, 2);
}

// ---- the stage ----

class SkirtingStageTest : public TestHost::AddOnTest {
protected:
    // The host is set up first, since the other calls need it. The report is cleared after the
    // text is loaded, so that the tests see only what the stage reports.
    void SetUp() override
    {
        AddOnTest::SetUp();
        LoadText("{}");
        Host::ClearReport();
        MatarialToFavorite skirting;
        skirting.name = "qlmrk skirting";
        skirting.type = 3;
        // The table is keyed by the Favorite's name. Its type 3 is the favoriteType that the
        // skirtings carry. No cornice Favorite is entered, so cornices are left without a name.
        favorites.Put(skirting.name, skirting);
    }

    bool Run(OtdRoom& room) { return OtdRoom_BuildSkirtingPieces(room, layerDict, layerRule, favorites); }

    static std::string Report() { return Host::GetReportText(); }

    // A flat floor from a slab, drawn from an object Favorite.
    static OtdSlab Floor(double level)
    {
        // The piece covers 4 by 3 and its object Favorite lifts the finished surface by 0.02,
        // which is the height the stage's skirtings are expected at.
        OtdSlab floor = Piece(TypeOtd_Floor, level, 0.0, 0.0, 4.0, 3.0);
        floor.draw.favorite.type = 6;
        floor.draw.favorite.name = "qlmrk floor";
        return floor;
    }

    ParamDict layerDict;
    ParamValue layerRule;
    FavoriteTable favorites;
};

TEST_F(SkirtingStageTest, PiecesAtTheFinishedSurfaceTotalledPerPieceWithTheirFavorite)
{
    OtdRoom room = Room();
    room.walls = {Wall(0.0, 0.0, 4.0, 0.0), Wall(4.0, 0.0, 4.0, 3.0, WallB)};
    room.slabs = {Floor(0.0)};
    // A leftover total is put in to show that the stage starts again from zero: the result is 4 +
    // 3 = 7 and not 106.
    room.slabs[0].skirtingLength = 99.0;
    ASSERT_TRUE(Run(room));
    EXPECT_EQ(Report(), "");
    ASSERT_EQ(room.skirtings.GetSize(), 2u);
    EXPECT_DOUBLE_EQ(room.skirtings[0].z0, 0.02);
    EXPECT_DOUBLE_EQ(room.slabs[0].level, 0.0);  // the room's piece is not lifted
    EXPECT_NEAR(room.slabs[0].skirtingLength, 7.0, 1e-12);
    EXPECT_EQ(room.slabs[0].text, "Oak");
    for (const OtdBeam& skirting : room.skirtings) {
        // The builder leaves the Favorite open and the stage fills it in from the table.
        EXPECT_EQ(skirting.draw.favorite.name, "qlmrk skirting");
        EXPECT_EQ(skirting.draw.favorite.type, 3);
    }
}

TEST_F(SkirtingStageTest, PiecesTheStageCannotLiftAreReportedAndGetNone)
{
    struct Case {
        const char* name;
        void (*set)(OtdSlab&);
        bool skirting;
    };
    // A flat piece needs its flag set. A sloped one passes only if it comes from a mesh, is drawn
    // as a roof and has a named slab Favorite; the refused mesh rows each miss one of these
    // conditions.
    const Case cases[] = {
        {"flat floor from a slab", [](OtdSlab&) {}, true},
        // The zone's own floor piece keeps flag clear.
        {"floor from the zone polygon",
         [](OtdSlab& s) {
             s.flag = false;
             s.draw.baseType = 17;
         },
         false},
        {"sloped floor from a slab", [](OtdSlab& s) { s.slopeY = 0.05; }, false},
        {"sloped mesh floor drawn as a roof from a slab",
         [](OtdSlab& s) {
             s.slopeY = 0.05;
             s.draw.baseType = 10;
             s.draw.favoriteType = 9;
             s.draw.favorite.type = 8;
         },
         true},
        {"sloped mesh floor drawn as a roof from an object",
         [](OtdSlab& s) {
             s.slopeY = 0.05;
             s.draw.baseType = 10;
             s.draw.favoriteType = 9;
         },
         false},
        {"sloped mesh floor drawn as a slab without a name",
         [](OtdSlab& s) {
             s.slopeY = 0.05;
             s.draw.baseType = 10;
             s.draw.favoriteType = 9;
             s.draw.favorite.type = 8;
             s.draw.favorite.name.Clear();
         },
         false},
        {"sloped mesh floor drawn as a slab", [](OtdSlab& s) {
             s.slopeY = 0.05;
             s.draw.baseType = 10;
             s.draw.favoriteType = 8;
             s.draw.favorite.type = 8;
         },
         false},
        {"slope within 1e-6", [](OtdSlab& s) { s.slopeX = 9e-7; }, true},
    };
    for (const Case& c : cases) {
        // The cases share one host, so the report has to be emptied before each one for the count
        // below to be its own.
        Host::ClearReport();
        OtdRoom room = Room();
        room.walls = {Wall(0.0, 0.0, 4.0, 0.0)};
        room.slabs = {Floor(0.0)};
        c.set(room.slabs[0]);
        // An unsupported piece does not stop the stage. It returns true, reports the piece once,
        // and does not report it as an error.
        ASSERT_TRUE(Run(room)) << c.name;
        EXPECT_EQ(room.skirtings.GetSize(), c.skirting ? 1u : 0u) << c.name;
        const std::string report = Report();
        EXPECT_EQ(TestHost::Occurrences(report, "Skirting: Unsupported prepared slab writer; skirting skipped"),
                  c.skirting ? 0u : 1u)
            << c.name << "\n" << report;
        EXPECT_EQ(report.find("ERROR"), std::string::npos) << c.name;
    }
}

TEST_F(SkirtingStageTest, PiecesWithoutTheirTypeOrSwitchesAreSkippedSilently)
{
    struct Case {
        const char* name;
        void (*set)(OtdRoom&);
    };
    // These conditions are tested before the stage asks whether it can lift the piece, so a piece
    // that is not wanted gives no message.
    const Case cases[] = {
        {"no skirting type", [](OtdRoom& r) { r.skirtingType.Clear(); }},
        {"floor not created", [](OtdRoom& r) { r.createFloor = false; }},
        {"no floor", [](OtdRoom& r) { r.hasFloor = false; }},
        {"piece disabled", [](OtdRoom& r) { r.slabs[0].enabled = false; }},
    };
    for (const Case& c : cases) {
        OtdRoom room = Room();
        room.walls = {Wall(0.0, 0.0, 4.0, 0.0)};
        room.slabs = {Floor(0.0)};
        room.slabs[0].flag = false;  // would be reported if it were looked at
        c.set(room);
        ASSERT_TRUE(Run(room)) << c.name;
        EXPECT_TRUE(room.skirtings.IsEmpty()) << c.name;
        EXPECT_EQ(Report(), "") << c.name;
    }
}

TEST_F(SkirtingStageTest, CeilingsLoweredAndFailuresStopTheStage)
{
    OtdRoom room = Room();
    room.walls = {Wall(0.0, 0.0, 4.0, 0.0)};
    OtdSlab ceiling = Floor(2.9);
    ceiling.draw.typeOtd = TypeOtd_Ceil;
    room.slabs = {ceiling};
    ASSERT_TRUE(Run(room));
    ASSERT_EQ(room.cornices.GetSize(), 1u);
    // A ceiling moves down by its object Favorite: 2.9 - 0.02 = 2.88.
    EXPECT_DOUBLE_EQ(room.cornices[0].z0, 2.88);
    EXPECT_EQ(room.cornices[0].draw.favorite.name, "");  // no cornice Favorite in the table
    EXPECT_EQ(room.slabs[0].text, "Gypsum");

    // A named wall Favorite without thickness gives no finished height. Unlike an unsupported
    // piece, which is skipped, this makes the whole stage return false.
    room.slabs[0].draw.favorite.type = 1;
    room.slabs[0].draw.favorite.thickness = 0.0;
    EXPECT_FALSE(Run(room));

    // The slab is restored first, so the second failure comes from the wall's slope alone. The
    // cornice built by the first run is gone afterwards.
    room.slabs[0] = ceiling;
    room.walls[0].slopeX = NaN;
    EXPECT_FALSE(Run(room));
    EXPECT_TRUE(room.cornices.IsEmpty());
}

TEST(SkirtingsLength, AddsUpOnItsPieceAndIgnoresAnInvalidIndex)
{
    OtdRoom room = Room();
    room.slabs = {Piece(TypeOtd_Floor, 0.0), Piece(TypeOtd_Floor, 0.0)};
    struct Case {
        Int32 slabIndex;
        double x1, z1;
        const char* text;
    };
    // The length is measured in space: 3 along x and 4 in height give 5, and the second piece adds
    // 2 to make 7. The indices -1 and 2 lie outside the two slabs, and a length of NaN is ignored
    // as well.
    const Case cases[] = {
        {1, 3.0, 4.0, "Oak"}, {1, 2.0, 0.0, ""}, {-1, 1.0, 0.0, "Pine"}, {2, 1.0, 0.0, "Pine"}, {1, NaN, 0.0, "Pine"},
    };
    for (const Case& c : cases) {
        OtdBeam piece;
        piece.slabIndex = c.slabIndex;
        piece.x1 = c.x1;
        piece.z1 = c.z1;
        piece.text = c.text;
        OtdRoom_AddLinearPieceLength(room, piece);
    }
    EXPECT_DOUBLE_EQ(room.slabs[0].skirtingLength, 0.0);
    EXPECT_DOUBLE_EQ(room.slabs[1].skirtingLength, 7.0);
    // An empty text does not erase "Oak", and an ignored piece does not leave its "Pine" behind
    // either.
    EXPECT_EQ(room.slabs[1].text, "Oak");
}

}  // namespace
