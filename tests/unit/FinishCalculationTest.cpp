// The per-room calculation of a zone-finishing run: every collected room turned into its final
// pieces, and the run stopped, a room skipped or a notice written as each stage's failure asks.
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "AddOnTest.hpp"
#include "ElementsReadWrite.hpp"
#include "GS/Exception.hpp"
#include "HostEditing.hpp"
#include "HostGeometry.hpp"
#include "roombook/calculate/FinishCalculation.hpp"
#include "roombook/calculate/SurfaceReading.hpp"
#include "roombook/collect/FinishLinks.hpp"
#include "roombook/collect/ReadParamMap.hpp"
#include "roombook/collect/RoomCollection.hpp"
#include "roombook/materials/FinishFavorites.hpp"

namespace {

using namespace Roombook;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Holds the state of one run between Prepare, which collects and reads, and Calc, which
// calculates. A test changes the context between the two to bring about the case it needs.
class FinishCalculationTest : public TestHost::AddOnTest {
protected:
    void SetUp() override
    {
        TestHost::AddOnTest::SetUp();
        Load("finish_calc.json");
    }

    // The run up to its calculation, as the zone-finishing command takes it.
    void Prepare(GS::Array<API_Guid> zones)
    {
        // The steps build on each other: rooms are collected before their elements, and the read
        // requests need the context and both parameter maps before anything can be read. A failed
        // ASSERT here leaves only Prepare, not the test that called it, so the test goes on with a
        // half-filled context.
        ASSERT_TRUE(RoomBook_PrepareZones(context, zones));
        Int32 counter = 0;
        ASSERT_TRUE(RoomBook_CollectRooms(zones, context, "Collect", counter));
        ASSERT_TRUE(RoomBook_CollectElements(context, "Elements", counter));
        ASSERT_TRUE(RoomSurfaces_ReadWallsAndProfiles(context, zones));
        ReadParamMap_BuildOpening(openingMap);
        ReadParamMap_BuildZone(zoneMap);
        RoomBook_BuildReadRequests(context, openingMap, zoneMap);
        ListDataByElement listData;
        // Composite tables are asked for per element and kept for the calculation, while the list
        // data goes into a local table and is dropped.
        ParamHelpers::ElementsReadWithComponents(context.requests, composites, listData, true, false);
        MatarialToFavorite_Collect(context.favorites);
        GS::HashTable<API_Guid, bool> refused;
        FinishLinks_ReadZoneFinishes(context.existingFinishes, zones, context.classItems, context.classMap,
                                     hasExisting, refused, context.readCache);
        // Drops whatever the collection reported, so the tests can compare the report with the
        // calculation's lines alone.
        Host::ClearReport();
    }

    bool Calc()
    {
        // Each call starts its counter anew; the title stays in the fixture, where tests can check
        // it.
        Int32 counter = 0;
        return RoomBook_CalcFinishing(context, openingMap, zoneMap, composites, hasExisting, title, counter);
    }

public:
    // Public, like Id below, because the lambdas in the table of stage failures reach the fixture
    // through a reference to this class, where protected members would be out of their reach.
    OtdRoom& Room(const char* id) { return context.rooms.Get(Id(id)); }
    using TestHost::AddOnTest::Id;

protected:

    RoomBookContext context;
    OpeningParamMap openingMap;
    ZoneParamMap zoneMap;
    CompositesByElement composites;
    bool hasExisting = false;
    GS::UniString title;
};

// Measured in 3D and without regard to direction, so it does not matter which end of a beam comes
// first.
double TotalLength(const GS::Array<OtdBeam>& beams)
{
    double total = 0.0;
    for (const OtdBeam& b : beams) total += std::hypot(b.x1 - b.x0, b.y1 - b.y0, b.z1 - b.z0);
    return total;
}

TEST_F(FinishCalculationTest, EmptyRoomTableGivesItsTitleAndTrue)
{
    // Prepare is not called, so the room table is empty and nothing has been read.
    EXPECT_TRUE(Calc());
    EXPECT_EQ(title, "Calculate finising elements for 0 room(s)");
    EXPECT_EQ(Host::GetReportText(), "");
}

TEST_F(FinishCalculationTest, EveryCollectedRoomGetsItsFinalPieces)
{
    Prepare({Id("Z-R"), Id("Z-M"), Id("Z-B")});
    ASSERT_EQ(context.rooms.GetSize(), 3u);
    ASSERT_TRUE(Calc());
    EXPECT_EQ(title, "Calculate finising elements for 3 room(s)");
    EXPECT_EQ(Host::GetReportText(), "");

    // Walls: four whole-height pieces and the door's two jambs and head.
    const OtdRoom& walled = Room("Z-R");
    ASSERT_EQ(walled.walls.GetSize(), 7u);
    USize reveals = 0;
    for (const OtdWall& wall : walled.walls) {
        // These pieces are counted, not measured, because the full height of 2.7 holds only for
        // the whole-height walls.
        if (wall.draw.baseType == 4) {
            ++reveals;
            continue;
        }
        EXPECT_EQ(wall.draw.baseType, API_WallID);
        EXPECT_NEAR(wall.height, 2.7, 1e-9);
    }
    EXPECT_EQ(reveals, 3u);
    // The floor reaches into the door up to its frame; the ceiling hangs under its slab.
    ASSERT_EQ(walled.slabs.GetSize(), 2u);
    EXPECT_EQ(walled.slabs[0].draw.typeOtd, TypeOtd_Floor);
    // The room's 12.0 plus the door's 0.9 width times 0.2 depth gives 12.18.
    EXPECT_NEAR(Geometry::GetArea(walled.slabs[0].polygon), 12.0 + 0.9 * 0.2, 1e-9);
    EXPECT_EQ(walled.slabs[1].draw.typeOtd, TypeOtd_Ceil);
    EXPECT_NEAR(walled.slabs[1].level, 2.7, 1e-9);
    // Skirtings stop at the door and follow its jambs; the strips go round the extended floor.
    for (const OtdBeam& skirting : walled.skirtings)
        EXPECT_FALSE(skirting.y0 == 0.0 && skirting.y1 == 0.0 && std::fmin(skirting.x0, skirting.x1) < 1.0 &&
                     std::fmax(skirting.x0, skirting.x1) > 1.0);
    // The perimeter of 14.0 loses the door's width of 0.9 and gains two jambs of 0.2, which gives
    // 13.5.
    EXPECT_NEAR(TotalLength(walled.skirtings), 14.0 - 0.9 + 2 * 0.2, 1e-9);
    EXPECT_NEAR(walled.slabs[0].skirtingLength, TotalLength(walled.skirtings), 1e-9);
    // The floor's step into the door splits one side in two and adds two jamb edges and a far
    // edge: 3 + 2 + 3 = 8.
    EXPECT_EQ(walled.floorEdgeStrips.GetSize(), 8u);

    // Rooms without walls get strips but no skirtings; a mesh carries its room's floor.
    const OtdRoom& mesh = Room("Z-M");
    ASSERT_EQ(mesh.slabs.GetSize(), 2u);
    EXPECT_EQ(mesh.slabs[0].draw.baseType, API_MeshID);
    EXPECT_EQ(mesh.slabs[1].draw.baseType, 17);
    const OtdRoom& bare = Room("Z-B");
    ASSERT_EQ(bare.slabs.GetSize(), 2u);
    EXPECT_EQ(bare.slabs[0].draw.baseType, API_SlabID);
    for (const OtdRoom* room : {&mesh, &bare}) {
        EXPECT_TRUE(room->walls.IsEmpty());
        EXPECT_TRUE(room->skirtings.IsEmpty());
        EXPECT_EQ(room->floorEdgeStrips.GetSize(), 4u);
    }
}

TEST_F(FinishCalculationTest, RoomsTheRunCannotUseKeepWhatCollectionGaveThem)
{
    Prepare({Id("Z-R"), Id("Z-B")});
    // Collection already fills the walls, and the calculation replaces them. An unchanged count
    // next to empty slabs therefore shows that the room was not touched. The check for more than
    // zero keeps that comparison meaningful.
    const USize collectedWalls = Room("Z-R").walls.GetSize();
    ASSERT_GT(collectedWalls, 0u);

    // Cancelled: false before the first room is touched.
    Host::SetProcessCancelAfter(0);
    EXPECT_FALSE(Calc());
    // Switches cancelling off again, so the second calculation below can run through.
    Host::SetProcessCancelAfter(-1);
    EXPECT_EQ(Room("Z-R").walls.GetSize(), collectedWalls);
    EXPECT_TRUE(Room("Z-R").slabs.IsEmpty());

    // Nothing read for a zone, or a zone whose collection failed: passed over in silence.
    context.requests.Delete(Id("Z-R"));
    Room("Z-B").collected = false;
    EXPECT_TRUE(Calc());
    EXPECT_EQ(Room("Z-R").walls.GetSize(), collectedWalls);
    EXPECT_TRUE(Room("Z-R").slabs.IsEmpty());
    EXPECT_TRUE(Room("Z-B").slabs.IsEmpty());
    EXPECT_EQ(Host::GetReportText(), "");
}

TEST_F(FinishCalculationTest, FailedSurfaceContactsStopTheRunOnlyWithMeshFloors)
{
    const API_Guid missing = Id("W-RS");  // no slab source answers for it
    // Without meshes only the room is given up: neither written, drawn nor emptied.
    Prepare({Id("Z-R"), Id("Z-B")});
    // Both zones get an entry, so the checks below can tell them apart: the room given up has to
    // lose its entry, which keeps later steps away from its old finishes, while the other zone
    // keeps its own.
    context.existingFinishes.Put(Id("Z-R"), {});
    context.existingFinishes.Put(Id("Z-B"), {});
    Room("Z-R").floorSlabs.Push(missing);
    EXPECT_TRUE(Calc());
    const std::string report = Host::GetReportText();
    EXPECT_TRUE(Contains(report, "Surface finish: Invalid original slab projection")) << report;
    EXPECT_FALSE(Contains(report, "Mixed geometry")) << report;
    // A room given up is marked the same way as one whose collection failed.
    EXPECT_FALSE(Room("Z-R").collected);
    EXPECT_TRUE(Room("Z-R").walls.IsEmpty() && Room("Z-R").slabs.IsEmpty());
    EXPECT_FALSE(context.existingFinishes.ContainsKey(Id("Z-R")));
    EXPECT_TRUE(context.existingFinishes.ContainsKey(Id("Z-B")));
    // The failure stays with its room: the next one still gets its floor and ceiling.
    EXPECT_EQ(Room("Z-B").slabs.GetSize(), 2u);
}

TEST_F(FinishCalculationTest, StageFailuresStopTheRunOrAreReportedAsTheirPolicySays)
{
    // spoil runs after Prepare and before Calc, so it changes a state that was collected
    // correctly. reports lists each line the run may write, not just some of them.
    struct Case {
        const char* name;
        std::vector<const char*> zones;
        std::function<void(RoomBookContext&, FinishCalculationTest&)> spoil;
        bool result;
        std::vector<const char*> reports;
    };
    // The return type is spelled out because a plain lambda would return a copy, and the change to
    // the Favorite would never reach the context.
    const auto floorFavorite = [](RoomBookContext& c) -> MatarialToFavorite& {
        return c.favorites.Get("qlmrk floor");
    };
    const std::vector<Case> cases = {
        {"mesh changed since collection", {"Z-M"},
         [](RoomBookContext&, FinishCalculationTest& t) {
             MeshFloorSource& source = t.Room("Z-M").meshFloorSources[0];
             // Flipping the flag makes the collected source differ from what the calculation finds
             // when it checks it again, so the run has to stop.
             source.codeOne = !source.codeOne;
         },
         false, {"Mesh floor: Incomplete source snapshot; stopped before writing"}},
        {"mesh room without its slab source", {"Z-M"},
         [](RoomBookContext&, FinishCalculationTest& t) { t.Room("Z-M").floorSlabs.Push(t.Id("S-B")); }, false,
         {"Mesh floor: Mixed geometry refused; existing finishes retained"}},
        {"floor Favorite without a reference depth", {"Z-R"},
         [&](RoomBookContext& c, FinishCalculationTest&) { floorFavorite(c).refDepthValid = false; }, true,
         {"Floor opening extension: Contour union failed; original floor retained",
          "Floor core extension: Contour topology changed; original floor retained"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One fixture serves all the cases, so the context is replaced; otherwise the rooms of the
        // previous case would be calculated again.
        context = RoomBookContext();
        GS::Array<API_Guid> zones;
        for (const char* zone : c.zones) zones.Push(Id(zone));
        Prepare(zones);
        c.spoil(context, *this);
        EXPECT_EQ(Calc(), c.result);
        const std::string report = Host::GetReportText();
        for (const char* expected : c.reports) EXPECT_TRUE(Contains(report, expected)) << report;
        // Counts the tag carried by the report lines, so an extra line fails the test even when
        // the expected ones are all there.
        EXPECT_EQ(TestHost::Occurrences(report, "Quillmark"), c.reports.size()) << report;
        Host::ClearReport();
    }
}

// A geometry failure walked through every operation of a run: the run never throws, it stops
// exactly when a stopping stage failed, and a room whose surface contacts fail is given up alone.
TEST_F(FinishCalculationTest, AGeometryFailureAnywhereFollowsItsStagePolicy)
{
    // Any of these texts in the report means that a stage stopped the run, and Calc must then
    // return false. A stage that gains a new stopping message needs an entry here, or the
    // comparison below fails.
    const std::vector<std::string> stops = {
        "Incomplete source snapshot; stopped before writing",
        "Mixed geometry refused; existing finishes retained",
        "Invalid source provenance; existing finishes retained",
        "Unsupported or incomplete wall section; existing finishes retained",
        "Final domains changed; existing finishes retained",
        "Profile floor region failed; existing finishes retained",
        "Cannot release negligible finish; existing finishes retained",
        "Cannot prepare final floor/ceiling beam arrays",
        "Ceiling wall",  // that stage writes its own report
    };
    std::set<std::string> seen;
    // The loop has no upper bound of its own. Each round lets skip geometry operations succeed and
    // makes the next one fail. If a run takes N operations, the rounds 0 to N - 1 each fail
    // somewhere, and round N ends with the failure unused.
    for (Int32 skip = 0;; ++skip) {
        SCOPED_TRACE(skip);
        context = RoomBookContext();
        Prepare({Id("Z-R"), Id("Z-M"), Id("Z-B")});
        // Set only after Prepare, so the operations counted are those of the calculation.
        Host::FailNextGeometryOperation(skip);
        // If Calc throws, the assignment does not happen; the true set here then stands, and the
        // macro reports the exception.
        bool result = true;
        EXPECT_NO_THROW(result = Calc());
        // The failure was never reached, so this run was an ordinary one and the walk is complete.
        if (Host::IsGeometryFailurePending()) break;
        const std::string report = Host::GetReportText();
        bool stopped = false;
        for (const std::string& stop : stops) stopped = stopped || Contains(report, stop);
        EXPECT_EQ(result, !stopped) << report;
        for (const char* message : {"Invalid original slab projection", "Contour union failed",
                                    "Mixed geometry refused", "Invalid source provenance",
                                    "Unsupported or incomplete wall section", "Cannot prepare final"})
            if (Contains(report, message)) seen.insert(message);
        // A room given up keeps nothing of the calculation and leaves the others alone.
        if (result && Contains(report, "Invalid original slab projection")) {
            // Only runs that went on are looked at here, since a stopped run promises nothing
            // about single rooms.
            USize givenUp = 0;
            for (const auto& entry : context.rooms) {
                if (entry.value.collected) continue;
                ++givenUp;
                EXPECT_TRUE(entry.value.walls.IsEmpty() && entry.value.slabs.IsEmpty());
            }
            EXPECT_EQ(givenUp, 1u);
        }
        Host::ClearReport();
    }
    // The last round leaves its failure pending, and it would otherwise hit the next geometry
    // operation after this test.
    Host::ClearGeometryFailure();
    // All six messages must have turned up at least once. This shows that the walk really reached
    // those stages and did not just pass quietly.
    EXPECT_EQ(seen.size(), 6u);
}

TEST(FinishCalculationDrop, NegligiblePiecesGoAndTheirReusedFinishesReturnToThePool)
{
    const API_Guid zone = APIGuidFromString("51A7E000-0000-4000-8000-0000000000F1");
    const API_Guid slab = APIGuidFromString("51A7E000-0000-4000-8000-0000000000F2");
    const API_Guid kept = APIGuidFromString("51A7E000-0000-4000-8000-0000000000F3");
    const API_Guid dropped = APIGuidFromString("51A7E000-0000-4000-8000-0000000000F4");
    // Makes a square floor piece on the one shared base slab. A null GUID for reused stands for a
    // piece that takes over no existing finish.
    const auto piece = [&](double side, const API_Guid& reused, Int32 baseType, double slope) {
        OtdSlab s;
        s.polygon.contours.Push(Geometry::Contour2D{{{0, 0}, {side, 0}, {side, side}, {0, side}}, {}});
        s.draw.baseGuid = slab;
        s.draw.otdGuid = reused;
        s.draw.baseType = baseType;
        s.draw.typeOtd = TypeOtd_Floor;
        s.slopeX = slope;
        return s;
    };
    OtdRoom room;
    room.zoneGuid = zone;
    // The areas around the limit of 0.01: 1.0 stays and 0.09² = 0.0081 goes. 0.098² = 0.0096 goes
    // for the slab piece, but the mesh piece is multiplied by √(1 + 0.5²) = 1.118 and stays with
    // 0.0107.
    room.slabs = {piece(1.0, kept, API_SlabID, 0.0), piece(0.09, dropped, API_SlabID, 0.0),
                  piece(0.098, APINULLGuid, API_MeshID, 0.5), piece(0.098, APINULLGuid, API_SlabID, 0.5)};
    OtdWall tiny;
    // 0.1 × 0.05 = 0.005 is below the limit, so this wall has to go, while the 1 × 1 wall stays.
    tiny.x1 = 0.1;
    tiny.height = 0.05;
    OtdWall wall;
    wall.x1 = 1.0;
    wall.height = 1.0;
    room.walls = {tiny, wall};
    GS::Array<OtdDrawData> reused = {room.slabs[0].draw, room.slabs[1].draw};

    // Missing zone or base element entry: false and the room as it was.
    FinishLinkTable table;
    OtdRoom untouched = room;
    EXPECT_FALSE(OtdRoom_DropNegligiblePieces(untouched, table, reused));
    EXPECT_EQ(untouched.slabs.GetSize(), 4u);
    table.Put(zone, {});
    // The zone now has an entry but the slab has none, which must fail just the same.
    EXPECT_FALSE(OtdRoom_DropNegligiblePieces(untouched, table, reused));

    // Under its kind when the table has it, else under 0.
    for (const Int32 key : {static_cast<Int32>(TypeOtd_Floor), 0}) {
        SCOPED_TRACE(key);
        table.Get(zone).Put(slab, {});
        table.Get(zone).Get(slab).Put(key, {});
        // Each round works on a copy, so the second one starts with all four slabs and both walls
        // again.
        OtdRoom r = room;
        ASSERT_TRUE(OtdRoom_DropNegligiblePieces(r, table, reused));
        // The sloped mesh piece counts its sloped area (just above 0.01); the flat slab piece does not.
        ASSERT_EQ(r.slabs.GetSize(), 2u);
        EXPECT_EQ(r.slabs[1].draw.baseType, API_MeshID);
        ASSERT_EQ(r.walls.GetSize(), 1u);
        const GS::HashTable<API_Guid, bool>& pool = table.Get(zone).Get(slab).Get(key);
        // Only the finish of the dropped piece returns. The kept piece still uses its own, and the
        // dropped piece with a null GUID has nothing to give back.
        EXPECT_EQ(pool.GetSize(), 1u);
        EXPECT_TRUE(pool.ContainsKey(dropped) && pool.Get(dropped));
        // Removes the entry under the floor kind, so the second round finds only key 0 and has to
        // fall back to it.
        table.Get(zone).Delete(slab);
    }
}

}  // namespace
