// The floor area profiled walls take up at a room's floor level, read from their profile hatches.
#include <gtest/gtest.h>

#include "API/ErrorCodes.hpp"
#include "AddOnTest.hpp"
#include "Geometry/Polygon2DOperations.hpp"
#include "HostCalls.hpp"
#include "roombook/calculate/FloorOpenings.hpp"

namespace {

using namespace Roombook;

class FloorOpeningsTest : public TestHost::AddOnTest {
protected:
    void SetUp() override
    {
        TestHost::AddOnTest::SetUp();
        Load("floor_openings.json");
        context.stories = {Story{0, 0, 0.0, 3.0}, Story{1, 1, 3.0, 0.0}};
        room.level = 0.5;
        // A single enabled, flat floor piece that does not come from a mesh is what lets the walls
        // be read. The enabled flag and the slopes keep their defaults.
        OtdSlab floor;
        floor.draw.typeOtd = TypeOtd_Floor;
        floor.draw.baseType = 17;
        room.slabs = {floor};
    }

    void AddWall(const char* id)
    {
        RoomSurfaceSource source;
        source.elementGuid = Id(id);
        source.elementType = 1;
        room.surfaceSources.Push(source);
    }

    bool Run(Geometry::MultiPolygon2D& polygons) { return OtdRoom_FloorOpeningsFromProfiles(room, context, polygons); }

    RoomBookContext context;
    OtdRoom room;
};

TEST_F(FloorOpeningsTest, AdjoiningWallsUniteAndPlainWallsAddNothing)
{
    AddWall("W-1");
    AddWall("W-2");
    AddWall("W-PLAIN");
    // The list starts with an empty polygon in it, so a size of one afterwards shows that old
    // content is dropped and not added to.
    Geometry::MultiPolygon2D polygons = {Geometry::Polygon2D()};
    ASSERT_TRUE(Run(polygons));
    ASSERT_EQ(polygons.GetSize(), 1u);
    // W-1 alone takes up 0.2 * 4 = 0.8. The united area is 1.44, and the plain wall has no part in
    // it.
    EXPECT_NEAR(Geometry::GetArea(polygons), 0.8 + 0.2 * 3.2, 1e-9);
}

TEST_F(FloorOpeningsTest, ADoorReachingTheFloorLeavesAGap)
{
    AddWall("W-1");
    OtdOpening door;
    door.position = 1.0;
    door.width = 0.9;
    door.lower = 0.0;
    door.height = 2.1;
    // The window keeps the door's width and height but starts at 0.9, above the room level of 0.5.
    // Only the door shortens the wall: 4 - 0.9 = 3.1.
    OtdOpening window = door;
    window.position = 3.0;
    window.lower = 0.9;
    context.openings.Add(Id("W-1"), {door, window});
    Geometry::MultiPolygon2D polygons;
    ASSERT_TRUE(Run(polygons));
    EXPECT_EQ(polygons.GetSize(), 2u);
    EXPECT_NEAR(Geometry::GetArea(polygons), 0.2 * 3.1, 1e-9);
}

TEST_F(FloorOpeningsTest, BaseLevelComesFromTheWallsStory)
{
    AddWall("W-UP");  // story 1 at 3, bottom offset -3: stands on 0
    Geometry::MultiPolygon2D polygons;
    ASSERT_TRUE(Run(polygons));
    EXPECT_NEAR(Geometry::GetArea(polygons), 0.8, 1e-9);
    // Without story 1 the wall's base level cannot be worked out. The polygon of the first run is
    // still in the list, so the check for emptiness also shows that a failed run clears it.
    context.stories.Pop();
    EXPECT_FALSE(Run(polygons));
    EXPECT_TRUE(polygons.IsEmpty());
}

TEST_F(FloorOpeningsTest, NothingIsReadWithoutAFlatFloorOrForSurfaceWalls)
{
    AddWall("W-LINES");  // would fail if it were read
    OtdSlab sloped = room.slabs[0];
    sloped.slopeX = 0.1;
    OtdSlab mesh = room.slabs[0];
    mesh.draw.baseType = 10;
    OtdSlab disabled = room.slabs[0];
    disabled.enabled = false;
    OtdSlab ceiling = room.slabs[0];
    ceiling.draw.typeOtd = TypeOtd_Ceil;
    // Each piece differs from the usable floor in one property. Having no suitable floor is not an
    // error, so the run succeeds with an empty result.
    for (const OtdSlab& slab : {sloped, mesh, disabled, ceiling}) {
        room.slabs = {slab};
        Geometry::MultiPolygon2D polygons;
        EXPECT_TRUE(Run(polygons));
        EXPECT_TRUE(polygons.IsEmpty());
    }
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_Element_GetMemo"), 0);

    // The loop left the ceiling piece in the room. Turning its type back makes it a usable floor,
    // so now only the surfaceWalls entry can keep W-LINES from being read.
    room.slabs = {room.slabs[0]};
    room.slabs[0].draw.typeOtd = TypeOtd_Floor;
    room.surfaceWalls.Add(Id("W-LINES"), true);
    Geometry::MultiPolygon2D polygons;
    EXPECT_TRUE(Run(polygons));
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_Element_GetMemo"), 0);
}

TEST_F(FloorOpeningsTest, UnreadableWallsFail)
{
    Geometry::MultiPolygon2D polygons;
    AddWall("W-LINES");  // a profile without a hatch
    EXPECT_FALSE(Run(polygons));

    room.surfaceSources.Clear();
    AddWall("W-1");
    Host::FailHostCall("ACAPI_Element_GetMemo", APIERR_GENERAL);
    EXPECT_FALSE(Run(polygons));
    Host::FailHostCall("ACAPI_Element_GetMemo", NoError);
    Host::FailHostCall("HatchObject::ToPolygon2D", APIERR_GENERAL);
    EXPECT_FALSE(Run(polygons));
    Host::FailHostCall("HatchObject::ToPolygon2D", NoError);
    EXPECT_TRUE(Run(polygons));

    RoomBookContext failing;  // nothing read yet
    // The stories are copied so that a missing story cannot be what makes this run fail.
    failing.stories = context.stories;
    Host::FailHostCall("ACAPI_Element_Get", APIERR_BADID);
    EXPECT_FALSE(OtdRoom_FloorOpeningsFromProfiles(room, failing, polygons));
    Host::FailHostCall("ACAPI_Element_Get", NoError);
}

}  // namespace
