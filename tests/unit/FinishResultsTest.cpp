// The result records a finishing run hands to its caller: one per piece, in room order, with a
// header per room that creates elements.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <string>

#include "API/APIGuid.hpp"
#include "roombook/records/GeometryPrimitives.hpp"
#include "roombook/results/FinishResults.hpp"

namespace {

using namespace Roombook;

const API_Guid Zone = APIGuidFromString("20000000-0000-4000-8000-000000000001");
const double Inf = std::numeric_limits<double>::infinity();
const double NaN = std::numeric_limits<double>::quiet_NaN();

OtdDrawData Draw(TypeOtd typeOtd, const char* otd = nullptr)
{
    OtdDrawData draw;
    draw.typeOtd = typeOtd;
    if (otd != nullptr) draw.otdGuid = APIGuidFromString(otd);
    return draw;
}

OtdWall Wall(TypeOtd typeOtd, double length, double height)
{
    OtdWall wall;
    wall.x1 = length;
    wall.height = height;
    wall.draw = Draw(typeOtd);
    return wall;
}

OtdSlab Slab(TypeOtd typeOtd, double size)
{
    OtdSlab slab;
    Polygon_Rectangle(slab.polygon, 0.0, size, 0.0, size);
    slab.draw = Draw(typeOtd);
    return slab;
}

OtdBeam Beam(TypeOtd typeOtd, double x1, double z1)
{
    OtdBeam beam;
    beam.x1 = x1;
    beam.z1 = z1;
    beam.draw = Draw(typeOtd);
    return beam;
}

OtdRoom Room()
{
    OtdRoom room;
    room.zoneGuid = Zone;
    return room;
}

TEST(FinishResultsTest, PieceEntriesInRoomOrderWithLengthAreaAndSwitches)
{
    OtdRoom room = Room();
    room.createFloor = false;
    room.walls.Push(Wall(TypeOtd_WallMain, 4.0, 2.5));
    OtdWall disabled = Wall(TypeOtd_WallMain, 3.0, 2.0);
    disabled.enabled = false;
    room.walls.Push(disabled);
    OtdWall invalid = Wall(TypeOtd_Column, 1.0, 2.0);
    invalid.valid = false;
    room.walls.Push(invalid);
    room.slabs.Push(Slab(TypeOtd_Floor, 2.0));
    OtdSlab mesh = Slab(TypeOtd_Ceil, 2.0);
    mesh.draw.baseType = 10;
    mesh.slopeX = 0.75;  // √(1 + 0.75²) = 1.25
    room.slabs.Push(mesh);
    OtdSlab slopedSlab = Slab(TypeOtd_Ceil, 1.0);
    slopedSlab.slopeX = 0.75;  // only a mesh piece is measured sloped
    room.slabs.Push(slopedSlab);
    room.cornices.Push(Beam(TypeOtd_Cornice, 3.0, 4.0));
    room.skirtings.Push(Beam(TypeOtd_Skirting, 2.0, 0.0));
    room.floorEdgeStrips.Push(Beam(TypeOtd_Floor, 1.0, 0.0));

    GS::Array<RoomBookFinishResult> results;
    OtdRoom_CollectResults(room, results);

    struct Row {
        TypeOtd typeOtd;
        double length;
        bool lengthAvailable;
        double area;
        bool areaAvailable;
        bool isValid;
        bool drawingEnabled;
    };
    const Row rows[] = {
        {TypeOtd_WallMain, 4.0, true, 10.0, true, true, true},
        {TypeOtd_WallMain, 3.0, true, 6.0, true, true, false},
        {TypeOtd_Column, 1.0, true, 2.0, true, false, false},
        {TypeOtd_Floor, 0.0, false, 4.0, true, true, false},  // the room draws no floors
        {TypeOtd_Ceil, 0.0, false, 5.0, true, true, true},
        {TypeOtd_Ceil, 0.0, false, 1.0, true, true, true},
        {TypeOtd_Cornice, 5.0, true, 0.0, false, true, true},  // 3D length
        {TypeOtd_Skirting, 2.0, true, 0.0, false, true, true},
        {TypeOtd_Floor, 1.0, true, 0.0, false, true, true},
    };
    ASSERT_EQ(results.GetSize(), std::size(rows));
    for (UIndex i = 0; i < results.GetSize(); ++i) {
        const RoomBookFinishResult& r = results[i];
        const Row& row = rows[i];
        EXPECT_EQ(r.zone, Zone) << i;
        EXPECT_TRUE(r.present) << i;
        EXPECT_EQ(r.drawing.typeOtd, row.typeOtd) << i;
        EXPECT_NEAR(r.length, row.length, 1e-12) << i;
        EXPECT_EQ(r.lengthAvailable, row.lengthAvailable) << i;
        EXPECT_NEAR(r.area, row.area, 1e-12) << i;
        EXPECT_EQ(r.areaAvailable, row.areaAvailable) << i;
        EXPECT_EQ(r.isValid, row.isValid) << i;
        EXPECT_EQ(r.drawingEnabled, row.drawingEnabled) << i;
    }
}

TEST(FinishResultsTest, ValuesNotGivenOrNotFiniteAreZeroAndNotAvailable)
{
    struct Case {
        double value;
        bool given;
        double kept;
        bool available;
    };
    const Case cases[] = {{2.5, true, 2.5, true}, {2.5, false, 0.0, false}, {Inf, true, 0.0, false},
                          {-Inf, true, 0.0, false}, {NaN, true, 0.0, false}, {0.0, true, 0.0, true}};
    for (const Case& c : cases) {
        GS::Array<RoomBookFinishResult> results;
        RoomBookFinishResult_Add(results, Zone, OtdDrawData(), c.value, c.given, c.value, c.given, true, true);
        ASSERT_EQ(results.GetSize(), 1u);
        EXPECT_EQ(results[0].length, c.kept) << c.value;
        EXPECT_EQ(results[0].lengthAvailable, c.available) << c.value;
        EXPECT_EQ(results[0].area, c.kept) << c.value;
        EXPECT_EQ(results[0].areaAvailable, c.available) << c.value;
    }

    // A wall piece whose area comes out infinite still reports its length.
    OtdRoom room = Room();
    room.walls.Push(Wall(TypeOtd_WallMain, 2.0, Inf));
    OtdSlab mesh = Slab(TypeOtd_Floor, 1.0);
    mesh.draw.baseType = 10;
    mesh.slopeY = NaN;
    room.slabs.Push(mesh);
    GS::Array<RoomBookFinishResult> results;
    OtdRoom_CollectResults(room, results);
    ASSERT_EQ(results.GetSize(), 2u);
    for (const RoomBookFinishResult& r : results) {
        EXPECT_EQ(r.area, 0.0);
        EXPECT_FALSE(r.areaAvailable);
    }
    EXPECT_TRUE(results[0].lengthAvailable);
    EXPECT_EQ(results[0].length, 2.0);
}

TEST(FinishResultsTest, WasCreatedOnlyForAnElementWrittenAndCreatedAnew)
{
    struct Case {
        const char* name;
        bool writeSucceeded;
        bool createdNew;
        bool wasCreated;
    };
    const Case cases[] = {
        {"new element", true, true, true},
        {"reused element", true, false, false},
        {"created, then failed", false, true, false},
        {"not drawn", false, false, false},
    };
    for (const Case& c : cases) {
        OtdDrawData draw = Draw(TypeOtd_Skirting, "20000000-0000-4000-8000-0000000000AA");
        draw.baseGuid = APIGuidFromString("20000000-0000-4000-8000-0000000000BB");
        draw.drawError = 7;
        draw.faceOffset = true;
        draw.stopRun = true;
        draw.material.bmaterial = 3;
        draw.favorite.name = "qlmrk skirting";
        draw.writeSucceeded = c.writeSucceeded;
        draw.wasCreated = c.createdNew;
        GS::Array<RoomBookFinishResult> results;
        RoomBookFinishResult_Add(results, Zone, draw, 1.0, true, 0.0, false, true, true);
        const OtdDrawData& copied = results[0].drawing;
        EXPECT_EQ(copied.wasCreated, c.wasCreated) << c.name;
        EXPECT_EQ(copied.writeSucceeded, c.writeSucceeded) << c.name;
        // Everything else is the piece's record as it was.
        EXPECT_EQ(copied.otdGuid, draw.otdGuid) << c.name;
        EXPECT_EQ(copied.baseGuid, draw.baseGuid) << c.name;
        EXPECT_EQ(copied.drawError, 7) << c.name;
        EXPECT_TRUE(copied.faceOffset && copied.stopRun) << c.name;
        EXPECT_EQ(copied.material.bmaterial, 3) << c.name;
        EXPECT_EQ(copied.favorite.name, GS::UniString("qlmrk skirting")) << c.name;
    }
}

TEST(FinishResultsTest, AStripOfAFailedFloorIsReportedDrawableButNotWritten)
{
    OtdRoom room = Room();
    OtdSlab floor = Slab(TypeOtd_Floor, 2.0);
    floor.draw.drawError = 0x81060068;
    room.slabs.Push(floor);
    room.floorEdgeStrips.Push(Beam(TypeOtd_Floor, 2.0, 0.0));
    room.floorEdgeStrips[0].slabIndex = 0;

    GS::Array<RoomBookFinishResult> results;
    OtdRoom_CollectResults(room, results);
    ASSERT_EQ(results.GetSize(), 2u);
    const RoomBookFinishResult& strip = results[1];
    EXPECT_FALSE(strip.drawing.writeSucceeded);
    EXPECT_FALSE(strip.drawing.wasCreated);
    EXPECT_TRUE(strip.drawingEnabled);
    EXPECT_TRUE(strip.isValid);
    EXPECT_EQ(strip.drawing.otdGuid, APINULLGuid);
}

TEST(FinishResultsTest, ARoomThatCreatesElementsGivesAHeaderFirst)
{
    struct Case {
        const char* name;
        bool createElements;
        bool collected;
        USize entries;
    };
    const Case cases[] = {
        {"creates elements", true, true, 3},
        {"switch off", false, true, 0},
        {"not collected", true, false, 0},
    };
    for (const Case& c : cases) {
        OtdRoom room = Room();
        room.createElements = c.createElements;
        room.collected = c.collected;
        room.walls.Push(Wall(TypeOtd_WallMain, 1.0, 1.0));
        room.skirtings.Push(Beam(TypeOtd_Skirting, 1.0, 0.0));
        GS::Array<RoomBookFinishResult> results;
        OtdRoom_AddResults(room, results);
        ASSERT_EQ(results.GetSize(), c.entries) << c.name;
        if (c.entries == 0) continue;
        const RoomBookFinishResult& header = results[0];
        EXPECT_EQ(header.zone, Zone);
        EXPECT_FALSE(header.present);
        EXPECT_EQ(header.drawing.typeOtd, TypeOtd_None);
        EXPECT_FALSE(header.isValid || header.drawingEnabled || header.lengthAvailable || header.areaAvailable);
        EXPECT_TRUE(results[1].present && results[2].present);
    }

    // A room without pieces still says it was there.
    GS::Array<RoomBookFinishResult> results;
    OtdRoom_AddResults(Room(), results);
    ASSERT_EQ(results.GetSize(), 1u);
    EXPECT_FALSE(results[0].present);

    // The skirting of a room that is not collected is not drawable either.
    OtdRoom room = Room();
    room.collected = false;
    room.skirtings.Push(Beam(TypeOtd_Skirting, 1.0, 0.0));
    results.Clear();
    OtdRoom_CollectResults(room, results);
    ASSERT_EQ(results.GetSize(), 1u);
    EXPECT_FALSE(results[0].drawingEnabled);
}

}  // namespace
