// What zone collection reads from the host: wall, opening, zone, mesh and slab record fields, a
// zone's room reductions, the openings a wall holds, the search for a wall by position and
// height, and the project-file keys behind them.
#include <cmath>
#include <string>
#include <vector>

#include "API/ElementMemo.hpp"
#include "API/ErrorCodes.hpp"
#include "API/Relations.hpp"
#include "HostCalls.hpp"
#include "HostTest.hpp"

namespace {

constexpr double Pi = 3.14159265358979323846;

class HostZoneCollectionTest : public TestHost::HostTest {
protected:
    void SetUp() override
    {
        TestHost::HostTest::SetUp();
        Load("host_zone_collection.json");
    }

    // Only the GUID is filled in before the call; the type and the record come from the host. A
    // failed read is reported with the id and the test goes on with whatever the element then
    // holds.
    static API_Element Get(const char* id)
    {
        API_Element element;
        element.header.guid = Id(id);
        EXPECT_EQ(ACAPI_Element_Get(&element), NoError) << id;
        return element;
    }
};

// Compares a plain wall, a flipped one that sets nearly every key, an arc and a polygonal wall, so
// both defaults and explicit values are seen.
TEST_F(HostZoneCollectionTest, WallRecordsCarryFootprintSectionAndOpeningFlags)
{
    const API_WallType plain = Get("W-1").wall;
    EXPECT_EQ(plain.referenceLineLocation, 1);
    EXPECT_DOUBLE_EQ(plain.offset, 0.1);  // the centre of a 0.2 wall, from the location
    EXPECT_EQ(plain.thickness1, 0.2);     // the start's when the file gives none
    EXPECT_EQ(plain.bottomOffset, 0.1);
    EXPECT_EQ(plain.zoneRel, 1);
    EXPECT_EQ(plain.relativeTopStory, 1);
    EXPECT_EQ(plain.type, APIWtyp_Normal);
    // The flags are not about the wall's own shape: this wall holds a door and windows, while the
    // flipped one below holds none and must show false for both.
    EXPECT_TRUE(plain.hasDoor);
    EXPECT_TRUE(plain.hasWindow);

    const API_WallType flipped = Get("W-FLIP").wall;
    EXPECT_TRUE(flipped.flipped);
    EXPECT_EQ(flipped.offset, 0.0);
    EXPECT_EQ(flipped.thickness1, 0.4);
    EXPECT_EQ(flipped.type, APIWtyp_Trapez);
    EXPECT_EQ(flipped.profileType, APISect_Trapez);
    EXPECT_EQ(flipped.slantAlpha, 0.1);
    EXPECT_EQ(flipped.slantBeta, -0.2);
    EXPECT_EQ(flipped.inclination, 0.05);
    EXPECT_TRUE(flipped.logWall);
    EXPECT_EQ(flipped.footprintKind, 3);
    EXPECT_EQ(flipped.offsetFromOutside, 0.02);
    EXPECT_FALSE(flipped.hasDoor);
    EXPECT_FALSE(flipped.hasWindow);

    const API_WallType arc = Get("W-ARC").wall;
    // Compared exactly, so the angle has to pass from the file to the record without any
    // conversion that would round it.
    EXPECT_EQ(arc.angle, Pi);
    EXPECT_EQ(arc.offset, 0.1);

    EXPECT_EQ(Get("W-POLY").wall.type, APIWtyp_Poly);
    API_ElementMemo memo;
    ASSERT_EQ(ACAPI_Element_GetMemo(Id("W-POLY"), &memo, APIMemoMask_Polygon), NoError);
    ASSERT_EQ(memo.coords.GetSize(), 6u);  // entry 0, four points and the closing repeat
    EXPECT_EQ(memo.coords[5].x, memo.coords[1].x);
    EXPECT_EQ(memo.coords[4].y, 0.3);
    // Memo contents belong to the caller after a successful read and are released here.
    ACAPI_DisposeElemMemoHdls(&memo);
}

// Reads the fields that belong to one element type each, with a second element for the opposite or
// empty value where there is one.
TEST_F(HostZoneCollectionTest, OpeningZoneMeshAndSlabRecords)
{
    EXPECT_TRUE(Get("D-1").door.revealSide);
    EXPECT_EQ(Get("D-1").door.width, 0.9);
    EXPECT_FALSE(Get("WI-1").window.revealSide);

    const API_ZoneType zone = Get("Z-1").zone;
    EXPECT_EQ(zone.roomHeight, 2.7);
    EXPECT_EQ(zone.roomBaseLev, 0.1);
    EXPECT_EQ(zone.roomFlrLevOffset, 0.05);
    EXPECT_EQ(zone.material, 7);
    // Non-Latin text checks that the name survives the way from the file's encoding to
    // GS::UniString.
    EXPECT_EQ(zone.roomName, GS::UniString("Кухня"));
    EXPECT_EQ(zone.roomNoStr, GS::UniString("1.05"));
    EXPECT_TRUE(Get("Z-EMPTY").zone.roomName.IsEmpty());

    EXPECT_EQ(Get("M-1").mesh.skirt, 1);
    EXPECT_EQ(Get("S-1").slab.referencePlaneLocation, 3);
    // Despite the variable's name this element is a zone, read in order to look at the mesh part
    // that a zone does not fill.
    API_Element mesh;
    mesh.header.guid = Id("Z-EMPTY");
    ASSERT_EQ(ACAPI_Element_Get(&mesh), NoError);
    EXPECT_EQ(mesh.mesh.skirt, 3);  // another type's part keeps its defaults
}

// Asks for far more than a zone has. What exists must arrive, and the rest must stay empty instead
// of causing an error.
TEST_F(HostZoneCollectionTest, ZoneMemoWithEveryBitGivesPolygonWithHolesArcsAndParameters)
{
    API_ElementMemo memo;
    ASSERT_EQ(ACAPI_Element_GetMemo(Id("Z-1"), &memo, 0x3FFFFFFFBFFFFFFFULL), NoError);
    // Entry 0 is unused and each contour repeats its first point. The outer contour has 4 points
    // and takes entries 1 to 5, the hole has 3 and takes 6 to 9, which makes 10 entries in all.
    // The pends give the last entry of each contour, after a leading 0.
    ASSERT_EQ(memo.coords.GetSize(), 10u);
    EXPECT_EQ(memo.pends, (GS::Array<Int32>{0, 5, 9}));
    EXPECT_EQ(memo.coords[5].x, memo.coords[1].x);
    EXPECT_EQ(memo.coords[9].x, memo.coords[6].x);
    EXPECT_EQ(memo.coords[6].x, 2.0);
    ASSERT_EQ(memo.parcs.GetSize(), 1u);
    // Arcs name their ends by the same indices as the coords, counted from 1, so this one runs
    // from the second to the third point of the outer contour.
    EXPECT_EQ(memo.parcs[0].begIndex, 2);
    EXPECT_EQ(memo.parcs[0].endIndex, 3);
    EXPECT_EQ(memo.parcs[0].arcAngle, 0.5);
    ASSERT_EQ(memo.params.GetSize(), 1u);
    EXPECT_EQ(memo.params[0].name, "vots");
    // Bits a zone has nothing for give nothing.
    EXPECT_TRUE(memo.columnSegments.IsEmpty());
    EXPECT_TRUE(memo.beamSegments.IsEmpty());
    EXPECT_TRUE(memo.meshPolyZ.IsEmpty());
    EXPECT_EQ(memo.customOrigProfile, nullptr);
    EXPECT_EQ(memo.morphBody, nullptr);
    ACAPI_DisposeElemMemoHdls(&memo);
}

// The callback is given nothing but the polygon, so it has no way to reach a test's locals and
// collects here instead. The list outlives a test, so each use has to clear it first.
std::vector<API_RoomReductionPolyType> handedOut;

// The copy must be made before the polygon is released, because releasing empties its arrays and
// sets its counts to 0.
void CollectReduction(API_RoomReductionPolyType* polygon)
{
    handedOut.push_back(*polygon);
    ACAPI_DisposeRoomReductionPolyHdls(polygon);
}

TEST_F(HostZoneCollectionTest, RoomReductionsAreHandedOutOneByOneInTheHostsOrder)
{
    handedOut.clear();
    const API_Guid zone = Id("Z-1");
    ASSERT_EQ(ACAPI_Element_RoomReductions(&zone, CollectReduction), NoError);
    ASSERT_EQ(handedOut.size(), 4u);
    EXPECT_EQ(handedOut[0].type, 1);
    EXPECT_EQ(handedOut[1].type, 2);
    EXPECT_EQ(handedOut[3].type, 7);
    // Entry 0 is left out of nCoords but present in the array, hence 8 and 9. Two contours of
    // three points, each with its closing repeat, fill entries 1 to 4 and 5 to 8, and subPolys
    // gives the last entry of each.
    const API_RoomReductionPolyType& lower = handedOut[2];
    EXPECT_EQ(lower.type, 5);
    EXPECT_EQ(lower.nCoords, 8);
    EXPECT_EQ(lower.nSubPolys, 2);
    EXPECT_EQ(lower.nArcs, 1);
    ASSERT_EQ(lower.coords.GetSize(), 9u);
    EXPECT_EQ(lower.subPolys, (GS::Array<Int32>{0, 4, 8}));
    EXPECT_EQ(lower.coords[4].x, lower.coords[1].x);
    EXPECT_EQ(lower.coords[5].x, 3.0);
    EXPECT_EQ(lower.arcs[0].begIndex, 3);
    EXPECT_EQ(lower.arcs[0].endIndex, 4);
    EXPECT_EQ(lower.arcs[0].arcAngle, -0.25);

    // Works on a copy so that the collected polygon keeps its contents.
    API_RoomReductionPolyType polygon = lower;
    ASSERT_EQ(ACAPI_DisposeRoomReductionPolyHdls(&polygon), NoError);
    EXPECT_TRUE(polygon.coords.IsEmpty());
    EXPECT_EQ(polygon.nCoords, 0);
    EXPECT_EQ(ACAPI_DisposeRoomReductionPolyHdls(nullptr), APIERR_BADPARS);

    // The reference named lower points into this list and must not be used after the clear.
    handedOut.clear();
    const API_Guid empty = Id("Z-EMPTY");
    // A zone without reductions is no error: the call succeeds and the callback is not run. The
    // calls after it show that a wrong type, an unknown GUID and a null argument each have their
    // own answer.
    EXPECT_EQ(ACAPI_Element_RoomReductions(&empty, CollectReduction), NoError);
    EXPECT_TRUE(handedOut.empty());
    const API_Guid wall = Id("W-1");
    const API_Guid unknown = APIGuidFromString("00000000-0000-0000-0000-00000000abcd");
    EXPECT_EQ(ACAPI_Element_RoomReductions(&wall, CollectReduction), APIERR_BADELEMENTTYPE);
    EXPECT_EQ(ACAPI_Element_RoomReductions(&unknown, CollectReduction), APIERR_BADID);
    EXPECT_EQ(ACAPI_Element_RoomReductions(&zone, nullptr), APIERR_BADPARS);
    EXPECT_EQ(ACAPI_Element_RoomReductions(nullptr, CollectReduction), APIERR_BADPARS);
}

// A failure may come at the call itself, before any polygon is handed out, or between two
// polygons, when the caller already holds some of them.
TEST_F(HostZoneCollectionTest, RoomReductionsFailBeforeOrPartWay)
{
    const API_Guid zone = Id("Z-1");
    handedOut.clear();
    Host::FailHostCall("ACAPI_Element_RoomReductions", APIERR_GENERAL);
    EXPECT_EQ(ACAPI_Element_RoomReductions(&zone, CollectReduction), APIERR_GENERAL);
    EXPECT_TRUE(handedOut.empty());

    // The reset clears the state left by the first half, so the project has to be loaded again and
    // the call count below starts from zero.
    Host::Reset();
    Load("host_zone_collection.json");
    handedOut.clear();
    // The name with /polygon is counted once for each polygon. The last argument is the number of
    // passes that still succeed, so two polygons arrive and the third fails.
    Host::FailHostCall("ACAPI_Element_RoomReductions/polygon", APIERR_MEMFULL, 2);
    EXPECT_EQ(ACAPI_Element_RoomReductions(&zone, CollectReduction), APIERR_MEMFULL);
    ASSERT_EQ(handedOut.size(), 2u);
    EXPECT_EQ(handedOut[1].type, 2);
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_Element_RoomReductions"), 1);
    // The pass that failed is counted as well: two polygons handed out and one refused make 3,
    // within a single call.
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_Element_RoomReductions/polygon"), 3);
}

// A wall's openings are selected by type, by variation and by the renovation filter. Nothing found
// is a success with an empty list.
TEST_F(HostZoneCollectionTest, ConnectedOpeningsHonourTypeFilterVariationAndRenovation)
{
    API_ElemVariationID abcd = 0;
    ASSERT_TRUE(Host::Model::VariationFromText("ABCD", &abcd));
    struct Case {
        const char* wall;
        API_ElemType type;
        API_ElemFilterFlags bits;
        std::vector<const char*> expected;
    };
    // WI-GONE drops out as soon as visibility by renovation is asked for, and the variation keeps
    // just WI-VAR. The order of the ids counts, as the arrays are compared entry by entry. The
    // bits 0x400 and 1024 are the same number. A door given as the owner holds no openings, so its
    // list is empty.
    const Case cases[] = {
        {"W-1", API_ElemType(API_WindowID), APIFilt_None, {"WI-1", "WI-GONE", "WI-VAR"}},
        {"W-1", API_ElemType(API_WindowID), APIFilt_VisibleByRenovation, {"WI-1", "WI-VAR"}},
        {"W-1", API_ElemType(API_WindowID, abcd), APIFilt_None, {"WI-VAR"}},
        {"W-1", API_ElemType(API_DoorID), 0x400, {"D-1"}},
        {"W-1", API_ElemType(API_OpeningID), 1024, {"O-1"}},
        {"W-FLIP", API_ElemType(API_WindowID), APIFilt_None, {}},
        {"D-1", API_ElemType(API_WindowID), APIFilt_None, {}},
    };
    for (const Case& c : cases) {
        GS::Array<API_Guid> connected;
        ASSERT_EQ(ACAPI_Element_GetConnectedElements(Id(c.wall), c.type, &connected, c.bits), NoError) << c.wall;
        GS::Array<API_Guid> expected;
        for (const char* id : c.expected) expected.Push(Id(id));
        EXPECT_EQ(connected, expected) << c.wall << " type " << c.type.typeID << " bits " << c.bits;
    }

    GS::Array<API_Guid> connected;
    // This GUID names nothing in the project. It serves first as a filter, which is refused, and
    // then as the owner, which is not found.
    const API_Guid filter = APIGuidFromString("00000000-0000-0000-0000-00000000f117");
    EXPECT_EQ(ACAPI_Element_GetConnectedElements(Id("W-1"), API_WindowID, &connected, 0x400, filter), APIERR_BADPARS);
    EXPECT_EQ(ACAPI_Element_GetConnectedElements(filter, API_WindowID, &connected), APIERR_BADID);
    EXPECT_EQ(ACAPI_Element_GetConnectedElements(Id("W-1"), API_WindowID, nullptr), APIERR_BADPARS);
    // The 1 lets one more call succeed, so the same request works once and then fails.
    Host::FailHostCall("ACAPI_Element_GetConnectedElements", APIERR_GENERAL, 1);
    EXPECT_EQ(ACAPI_Element_GetConnectedElements(Id("W-1"), API_DoorID, &connected), NoError);
    EXPECT_EQ(ACAPI_Element_GetConnectedElements(Id("W-1"), API_DoorID, &connected), APIERR_GENERAL);
}

// Probes points just inside and just outside each kind of wall, including its height, and expects
// either that wall or no element.
TEST_F(HostZoneCollectionTest, SearchFindsAWallOnlyWithinItsFootprintAndHeight)
{
    struct Case {
        double x, y, z;
        const char* id;  // nullptr: none
    };
    // A point may miss a face slightly. The face of the first wall lies at 0.1, so 0.1005 is still
    // a hit and 0.102 is not, and at the bottom 0.0995 passes for 0.1. The flipped wall widens
    // from 0.2 to 0.4, which is why y 4.37 is inside near its end at x 4.5 and outside near its
    // start at x 0.5.
    const Case cases[] = {
        // Centred on its line, 0.2 thick, from 0.1 to 3.1 above story 0.
        {2.5, 0.1, 1.0, "W-1"},     {2.5, -0.1005, 1.0, "W-1"}, {2.5, 0.102, 1.0, nullptr},
        {5.0005, 0.0, 1.0, "W-1"},  {5.01, 0.0, 1.0, nullptr},  {2.5, 0.0, 0.0995, "W-1"},
        {2.5, 0.0, 0.05, nullptr},  {2.5, 0.0, 3.1, "W-1"},     {2.5, 0.0, 3.2, nullptr},
        // Flipped: the faces lie on the other side, 0.2 thick at the start, 0.4 at the end.
        {2.5, 4.25, 1.0, "W-FLIP"}, {2.5, 3.9, 1.0, nullptr},   {4.5, 4.37, 1.0, "W-FLIP"},
        {0.5, 4.37, 1.0, nullptr},
        // Half a circle through (12, -2); the upper half is no part of it.
        {12.0, -2.05, 1.0, "W-ARC"}, {12.0, -1.5, 1.0, nullptr}, {12.0, 2.0, 1.0, nullptr},
        {10.0, -0.05, 1.0, "W-ARC"},
        // Its own polygon.
        {22.0, 0.2, 1.0, "W-POLY"}, {22.0, 0.4005, 1.0, "W-POLY"}, {22.0, 0.45, 1.0, nullptr},
        // On story 1 (level 3), 0.5 above it, 2 high.
        {32.0, 0.0, 3.4, nullptr},  {32.0, 0.0, 3.5, "W-UP"},   {32.0, 0.0, 5.5, "W-UP"},
        {32.0, 0.0, 5.6, nullptr},
    };
    for (const Case& c : cases) {
        API_Elem_Head head;
        // The type goes in with the head and limits the search to walls. The GUID comes back in
        // the same head.
        head.type = API_WallID;
        const API_Coord3D at{c.x, c.y, c.z};
        const GSErrCode err = ACAPI_Element_SearchElementByCoord(&at, APIFilt_None, 0.0, &head);
        if (c.id == nullptr) {
            EXPECT_EQ(err, APIERR_BADID) << c.x << "," << c.y << "," << c.z;
            continue;
        }
        ASSERT_EQ(err, NoError) << c.id << " at " << c.x << "," << c.y << "," << c.z;
        EXPECT_EQ(head.guid, Id(c.id)) << c.x << "," << c.y << "," << c.z;
    }

    // Other types keep their search: a zone by its polygon, whatever the height; not in its hole.
    API_Elem_Head zone;
    zone.type = API_ZoneID;
    // A height of 50 is far above the room height of 2.7 and must make no difference to a zone.
    const API_Coord3D inside{1.0, 1.0, 50.0};
    ASSERT_EQ(ACAPI_Element_SearchElementByCoord(&inside, APIFilt_None, 0.0, &zone), NoError);
    EXPECT_EQ(zone.guid, Id("Z-1"));
    const API_Coord3D inHole{2.9, 2.5, 0.0};
    EXPECT_EQ(ACAPI_Element_SearchElementByCoord(&inHole, APIFilt_None, 0.0, &zone), APIERR_BADID);

    API_Elem_Head head;
    head.type = API_WallID;
    const API_Coord3D onWall{2.5, 0.0, 1.0};
    EXPECT_EQ(ACAPI_Element_SearchElementByCoord(nullptr, APIFilt_None, 0.0, &head), APIERR_BADPARS);
    // The failure is set after the null check, so that call still gets its own error and the valid
    // point gets the one set here.
    Host::FailHostCall("ACAPI_Element_SearchElementByCoord", APIERR_GENERAL);
    EXPECT_EQ(ACAPI_Element_SearchElementByCoord(&onWall, APIFilt_None, 0.0, &head), APIERR_GENERAL);
}

TEST_F(HostZoneCollectionTest, NewKeysRoundTripByteForByte)
{
    // Copied, since the reset would otherwise empty the very project that the reloaded one is
    // compared with.
    const Host::Model::Project loaded = Host::GetProject();
    const std::string written = Host::SaveProjectText();
    Host::ResetProject();
    LoadText(written);
    EXPECT_TRUE(Host::GetProject() == loaded);
    EXPECT_EQ(Host::SaveProjectText(), written);
    // What the file left out stays left out: the offset and end thickness follow the wall.
    EXPECT_EQ(written.find("\"thicknessAtEnd\": 0.2"), std::string::npos);
    // A skirt of 1 differs from the default of 3 and has to be written.
    EXPECT_NE(written.find("\"meshSkirt\": 1"), std::string::npos);
}

// A plain TEST without the fixture, because each case loads a small project text of its own. The
// loader must refuse each one and name the path of the key at fault.
TEST(HostZoneCollectionFile, BadWallZoneOpeningAndMeshKeysNameTheirPath)
{
    struct Case {
        const char* element;
        const char* message;
    };
    // The messages are fragments. Some give the path alone and leave the wording of the error
    // open.
    const Case cases[] = {
        {R"({"type": "Wall", "wall": {"section": 2}})", "$.elements[0].wall.section: expected 0, 1, 3 or 5"},
        {R"({"type": "Wall", "wall": {"referenceLineLocation": 3}})", "$.elements[0].wall.referenceLineLocation"},
        {R"({"type": "Wall", "wall": {"geometry": 2}})", "$.elements[0].wall.geometry: a polygonal wall needs"},
        {R"({"type": "Wall", "polygon": [{"points": [[0, 0], [1, 0], [1, 1]]}]})",
         "$.elements[0].polygon: only a polygonal wall"},
        {R"({"type": "Wall", "wall": {"thicknessAtEnd": -0.1}})", "$.elements[0].wall.thicknessAtEnd"},
        {R"({"type": "Wall", "wall": {"footprintKind": 40000}})", "$.elements[0].wall.footprintKind"},
        {R"({"type": "Wall", "wall": {"zoneRelation": 3}})", "$.elements[0].wall.zoneRelation"},
        {R"({"type": "Wall", "wall": {"bottom": 1}})", "$.elements[0].wall.bottom: unknown key"},
        {R"({"type": "Slab", "wall": {}})", "$.elements[0].wall"},
        {R"({"type": "Zone", "zone": {"material": 70000}})", "$.elements[0].zone.material"},
        {R"({"type": "Zone", "zone": {"height": "3"}})", "$.elements[0].zone.height"},
        {R"({"type": "Zone", "reductions": [{"type": 2}]})", "$.elements[0].reductions[0]: missing key \"polygon\""},
        {R"({"type": "Zone", "reductions": [{"type": 2, "polygon": []}]})",
         "$.elements[0].reductions[0].polygon: a reduction needs at least one contour"},
        {R"({"type": "Zone", "reductions": [{"type": -1, "polygon": [{"points": [[0, 0], [1, 0], [1, 1]]}]}]})",
         "$.elements[0].reductions[0].type"},
        {R"({"type": "Zone", "reductions": [{"type": 2, "polygon": [{"points": [[0, 0], [1, 0]]}]}]})",
         "$.elements[0].reductions[0].polygon[0].points"},
        {R"({"type": "Wall", "reductions": []})", "$.elements[0].reductions"},
        {R"({"type": "Mesh", "construction": {"meshSkirt": 0}})", "$.elements[0].construction.meshSkirt"},
        {R"({"type": "Slab", "construction": {"meshSkirt": 1}})", "$.elements[0].construction.meshSkirt"},
        {R"({"type": "Wall", "placement": {"revealSide": true}})", "$.elements[0].placement.revealSide"},
        {R"({"type": "Door", "placement": {"revealSide": 1}})", "$.elements[0].placement.revealSide"},
        {R"({"type": "Slab", "placement": {"referencePlane": 4}})", "$.elements[0].placement.referencePlane"},
    };
    for (const Case& c : cases) {
        Host::Reset();
        std::string error;
        // The element is wrapped as the sole entry of the list, so the paths in the messages begin
        // with $.elements[0].
        const std::string json = std::string(R"({"elements": [)") + c.element + "]}";
        EXPECT_FALSE(Host::LoadProjectText(json, "t.json", &error)) << c.element;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    // Clears what the last refused load may have left in the shared host, since no fixture of this
    // test does so.
    Host::Reset();
}

}  // namespace
