// Existing finishing elements handed to new pieces of the same zone, base element and type.
#include <gtest/gtest.h>

#include <initializer_list>
#include <limits>

#include "API/ErrorCodes.hpp"
#include "AddOnTest.hpp"
#include "HostCalls.hpp"
#include "roombook/draw/FinishReuse.hpp"
#include "roombook/materials/FinishClasses.hpp"
#include "roombook/records/GeometryPrimitives.hpp"

namespace {

using namespace Roombook;

const API_Guid Missing = APIGuidFromString("30000000-0000-4000-8000-0000000000FF");
const API_Guid OtherZone = APIGuidFromString("30000000-0000-4000-8000-0000000000EE");

class FinishReuseTest : public TestHost::AddOnTest {
protected:
    void SetUp() override
    {
        AddOnTest::SetUp();
        Fresh();
    }

    // The fixture as loaded, with no pieces and an empty map.
    void Fresh()
    {
        Load("finish_reuse.json");
        rooms.Clear();
        existing.Clear();
        context = RoomBookContext();
        FinishClassItems items;
        FinishClassification_Read(context.classMap, items);
        room().zoneGuid = Id("Z-1");
    }

    OtdRoom& room() { return rooms[Id("Z-1")]; }

    void File(const char* base, Int32 typeOtd, std::initializer_list<API_Guid> finishes)
    {
        for (const API_Guid& finish : finishes) existing[Id("Z-1")][Id(base)][typeOtd].Put(finish, true);
    }
    // What no piece took, in the map's order.
    GS::Array<API_Guid> Left(const char* base, Int32 typeOtd)
    {
        GS::Array<API_Guid> guids;
        for (const auto& entry : existing[Id("Z-1")][Id(base)][typeOtd]) guids.Push(entry.key);
        return guids;
    }
    GSErrCode Prepare() { return Roombook_PrepareFinishReuse(rooms, existing, context); }

    static OtdDrawData Draw(const char* base, Int32 baseType, TypeOtd typeOtd, Int32 kind, Int32 drawType)
    {
        OtdDrawData draw;
        draw.baseGuid = Id(base);
        draw.baseType = baseType;
        draw.typeOtd = typeOtd;
        draw.favoriteType = kind;
        draw.favorite.type = drawType;
        return draw;
    }
    static OtdWall WallPiece(Int32 drawType = API_WallID, const char* favorite = "")
    {
        OtdWall wall;
        wall.x1 = 2.0;
        wall.height = 2.5;
        wall.draw = Draw("W-1", API_WallID, TypeOtd_WallMain, API_WallID, drawType);
        wall.draw.favorite.name = favorite;
        return wall;
    }
    static OtdSlab SlabPiece(const char* base = "S-1", Int32 baseType = API_SlabID)
    {
        OtdSlab slab;
        Polygon_Rectangle(slab.polygon, 0.0, 2.0, 0.0, 2.0);
        slab.flag = true;
        slab.draw = Draw(base, baseType, TypeOtd_Floor, API_SlabID, API_SlabID);
        return slab;
    }
    static OtdBeam LinearPiece(Int32 drawType = API_BeamID, const char* favorite = "")
    {
        OtdBeam beam;
        beam.x1 = 2.0;
        beam.draw = Draw("W-1", API_WallID, TypeOtd_Skirting, API_BeamID, drawType);
        beam.draw.favorite.name = favorite;
        return beam;
    }

    RoomBookContext context;
    GS::HashTable<API_Guid, OtdRoom> rooms;
    FinishLinkTable existing;
};

TEST_F(FinishReuseTest, TheFittingElementWithTheSmallestGuidTextIsReusedFirst)
{
    File("W-1", TypeOtd_WallMain, {Id("FW-HI"), Id("FW-LO")});
    for (int i = 0; i < 3; ++i) room().walls.Push(WallPiece());
    const Int32 reads = Host::GetHostCallCount("ACAPI_Element_Get");

    EXPECT_EQ(Prepare(), NoError);
    EXPECT_EQ(room().walls[0].draw.otdGuid, Id("FW-LO"));
    EXPECT_EQ(room().walls[1].draw.otdGuid, Id("FW-HI"));
    EXPECT_EQ(room().walls[2].draw.otdGuid, APINULLGuid);  // drawn anew
    EXPECT_TRUE(Left("W-1", TypeOtd_WallMain).IsEmpty());
    // Each candidate is read from the host once.
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_Element_Get") - reads, 2);

    // The one no piece takes stays in the map, to be deleted as obsolete.
    Fresh();
    File("W-1", TypeOtd_WallMain, {Id("FW-HI"), Id("FW-LO")});
    room().walls.Push(WallPiece());
    EXPECT_EQ(Prepare(), NoError);
    EXPECT_EQ(room().walls[0].draw.otdGuid, Id("FW-LO"));
    EXPECT_EQ(Left("W-1", TypeOtd_WallMain), GS::Array<API_Guid>({Id("FW-HI")}));
}

TEST_F(FinishReuseTest, ProfiledAndPolygonalWallsAreNeverReused)
{
    struct Case {
        const char* name;
        const char* favorite;
        bool geometryReset;
        API_Guid reused;
    };
    // FW-PROF has the smallest GUID text of all.
    const Case cases[] = {
        {"profiled candidate passed over", "", false, Id("FW-LO")},
        {"profiled default", "profiled", false, APINULLGuid},
        {"polygonal default", "polygonal", false, APINULLGuid},
        {"polygonal default reset to straight", "polygonal", true, Id("FW-LO")},
    };
    for (const Case& c : cases) {
        Fresh();
        File("W-1", TypeOtd_WallMain, {Id("FW-PROF"), Id("FW-LO")});
        OtdWall wall = WallPiece(API_WallID, c.favorite);
        wall.geometryReset = c.geometryReset;
        room().walls.Push(wall);
        EXPECT_EQ(Prepare(), NoError) << c.name;
        EXPECT_EQ(room().walls[0].draw.otdGuid, c.reused) << c.name;
        EXPECT_TRUE(Left("W-1", TypeOtd_WallMain).GetFirst() == Id("FW-PROF")) << c.name;
    }
}

TEST_F(FinishReuseTest, LinearPiecesReuseOnlyPlainBeams)
{
    struct Case {
        const char* name;
        Int32 drawType;
        const char* favorite;
        API_Guid reused;
    };
    const Case cases[] = {
        {"beam skirting", API_BeamID, "", Id("FB-1")},  // FB-2 has two segments
        {"skirting drawn as an object", API_ObjectID, "", APINULLGuid},
        {"two-segment default", API_BeamID, "two segments", APINULLGuid},
    };
    for (const Case& c : cases) {
        Fresh();
        File("W-1", TypeOtd_Skirting, {Id("FB-2"), Id("FB-1")});
        room().skirtings.Push(LinearPiece(c.drawType, c.favorite));
        EXPECT_EQ(Prepare(), NoError) << c.name;
        EXPECT_EQ(room().skirtings[0].draw.otdGuid, c.reused) << c.name;
        EXPECT_EQ(Left("W-1", TypeOtd_Skirting).GetSize(), c.reused == APINULLGuid ? 2u : 1u) << c.name;
    }

    // Only for a room that creates elements.
    Fresh();
    File("W-1", TypeOtd_Skirting, {Id("FB-1")});
    room().collected = false;
    room().skirtings.Push(LinearPiece());
    EXPECT_EQ(Prepare(), NoError);
    EXPECT_EQ(room().skirtings[0].draw.otdGuid, APINULLGuid);

    // A floor edge strip on the zone is filed as a skirting beam of the floors item.
    Fresh();
    existing[Id("Z-1")][Id("Z-1")][TypeOtd_Skirting].Put(Id("FB-1"), true);
    OtdBeam strip = LinearPiece(API_BeamID, "qlmrk floor edge strip");
    strip.draw.baseGuid = Id("Z-1");
    strip.draw.baseType = API_ZoneID;
    strip.draw.typeOtd = TypeOtd_Floor;
    room().floorEdgeStrips.Push(strip);
    EXPECT_EQ(Prepare(), NoError);
    EXPECT_EQ(room().floorEdgeStrips[0].draw.otdGuid, Id("FB-1"));
}

TEST_F(FinishReuseTest, AnElementAPieceHoldsIsNeverHandedToAnother)
{
    File("W-1", TypeOtd_WallMain, {Id("FW-HI"), Id("FW-LO")});
    // The calculation gave FW-LO to a piece of a room the map does not know.
    OtdRoom& other = rooms[OtherZone];
    other.zoneGuid = OtherZone;
    other.walls.Push(WallPiece());
    other.walls[0].draw.otdGuid = Id("FW-LO");
    room().walls.Push(WallPiece());
    room().walls.Push(WallPiece());

    EXPECT_EQ(Prepare(), NoError);
    EXPECT_EQ(rooms[OtherZone].walls[0].draw.otdGuid, Id("FW-LO"));
    EXPECT_EQ(room().walls[0].draw.otdGuid, Id("FW-HI"));
    EXPECT_EQ(room().walls[1].draw.otdGuid, APINULLGuid);
    // Nothing a piece holds is left to be deleted.
    EXPECT_TRUE(Left("W-1", TypeOtd_WallMain).IsEmpty());
}

TEST_F(FinishReuseTest, AFailedMeshFloorKeepsItsCodeAndTheOthersGoOn)
{
    File("ME-1", TypeOtd_Floor, {Missing});
    File("S-1", TypeOtd_Floor, {Id("FS-1")});
    File("W-1", TypeOtd_WallMain, {Id("FW-LO")});
    room().slabs.Push(SlabPiece("ME-1", API_MeshID));
    room().slabs.Push(SlabPiece());
    room().walls.Push(WallPiece());

    EXPECT_EQ(Prepare(), NoError);
    EXPECT_EQ(room().slabs[0].draw.drawError, APIERR_BADID);
    EXPECT_EQ(room().slabs[0].draw.otdGuid, APINULLGuid);
    EXPECT_EQ(Left("ME-1", TypeOtd_Floor), GS::Array<API_Guid>({Missing}));
    EXPECT_EQ(room().slabs[1].draw.otdGuid, Id("FS-1"));
    EXPECT_EQ(room().walls[0].draw.otdGuid, Id("FW-LO"));

    // The same failure on a slab floor ends the preparation; pieces after it get nothing.
    Fresh();
    File("S-1", TypeOtd_Floor, {Missing});
    File("ME-1", TypeOtd_Floor, {Id("FR-1")});
    room().slabs.Push(SlabPiece());
    room().slabs.Push(SlabPiece("ME-1", API_MeshID));
    EXPECT_EQ(Prepare(), APIERR_BADID);
    EXPECT_EQ(room().slabs[1].draw.otdGuid, APINULLGuid);
    EXPECT_EQ(Left("S-1", TypeOtd_Floor), GS::Array<API_Guid>({Missing}));

    // A mesh floor drawn as a roof takes a single-plane roof; one that failed earlier is left.
    Fresh();
    File("ME-1", TypeOtd_Floor, {Id("FS-1"), Id("FR-1")});
    room().slabs.Push(SlabPiece("ME-1", API_MeshID));
    room().slabs.Push(SlabPiece("ME-1", API_MeshID));
    room().slabs[0].draw.drawError = APIERR_GENERAL;
    EXPECT_EQ(Prepare(), NoError);
    EXPECT_EQ(room().slabs[0].draw.otdGuid, APINULLGuid);
    EXPECT_EQ(room().slabs[0].draw.drawError, APIERR_GENERAL);
    EXPECT_EQ(room().slabs[1].draw.otdGuid, Id("FR-1"));
}

TEST_F(FinishReuseTest, DefaultsThatCannotBeReadEndThePreparation)
{
    // A slab piece drawn as a wall has no defaults to be read.
    File("S-1", TypeOtd_Floor, {Id("FS-1")});
    OtdSlab slab = SlabPiece();
    slab.draw.favorite.type = API_WallID;
    room().slabs.Push(slab);
    EXPECT_EQ(Prepare(), APIERR_BADPARS);
    EXPECT_EQ(Left("S-1", TypeOtd_Floor), GS::Array<API_Guid>({Id("FS-1")}));

    Fresh();
    File("W-1", TypeOtd_WallMain, {Id("FW-LO")});
    room().walls.Push(WallPiece());
    Host::FailHostCall("ACAPI_Element_GetDefaults", APIERR_GENERAL);
    EXPECT_EQ(Prepare(), APIERR_BADPARS);
    EXPECT_EQ(room().walls[0].draw.otdGuid, APINULLGuid);
    EXPECT_EQ(TestHost::Occurrences(Host::GetReportText(), "GetDefault: ACAPI_Element_GetDefaults"), 1u);
}

TEST_F(FinishReuseTest, OnlyPiecesToBeDrawnWithoutAnElementAreConsidered)
{
    struct Case {
        const char* name;
        OtdWall wall;
        OtdSlab slab;
    };
    OtdWall low = WallPiece();
    low.height = 0.00009;
    OtdWall shortWall = WallPiece();
    shortWall.x1 = 0.00009;
    OtdWall disabled = WallPiece();
    disabled.enabled = false;
    OtdWall invalid = WallPiece();
    invalid.valid = false;
    OtdWall wallAsSlab = WallPiece(API_SlabID);
    OtdSlab notSurface = SlabPiece();
    notSurface.flag = false;
    OtdSlab tiny = SlabPiece();
    Polygon_Rectangle(tiny.polygon, 0.0, 0.005, 0.0, 0.005);
    OtdSlab noLevel = SlabPiece();
    noLevel.level = std::numeric_limits<double>::quiet_NaN();
    OtdSlab hidden = SlabPiece();
    hidden.enabled = false;
    const Case cases[] = {
        {"wall too low, slab not from a surface", low, notSurface},
        {"wall too short, slab too small", shortWall, tiny},
        {"wall disabled, slab without level", disabled, noLevel},
        {"wall invalid, slab not valid", invalid, hidden},
        {"wall drawn as a slab", wallAsSlab, notSurface},
    };
    for (const Case& c : cases) {
        Fresh();
        File("W-1", TypeOtd_WallMain, {Id("FW-LO")});
        File("S-1", TypeOtd_Floor, {Id("FS-1")});
        room().walls.Push(c.wall);
        room().slabs.Push(c.slab);
        const Int32 reads = Host::GetHostCallCount("ACAPI_Element_Get");
        EXPECT_EQ(Prepare(), NoError) << c.name;
        EXPECT_EQ(room().walls[0].draw.otdGuid, APINULLGuid) << c.name;
        EXPECT_EQ(room().slabs[0].draw.otdGuid, APINULLGuid) << c.name;
        EXPECT_EQ(Host::GetHostCallCount("ACAPI_Element_Get"), reads) << c.name;
    }

    // The room's switch for walls.
    Fresh();
    File("W-1", TypeOtd_WallMain, {Id("FW-LO")});
    room().createWall = false;
    room().walls.Push(WallPiece());
    EXPECT_EQ(Prepare(), NoError);
    EXPECT_EQ(room().walls[0].draw.otdGuid, APINULLGuid);
}

API_Element Record(API_ElemTypeID type)
{
    API_Element element;
    element.header.type = API_ElemType(type);
    return element;
}

TEST(FinishReusePickTest, CompatibleByElementTypeThenSmallestGuidText)
{
    struct Case {
        const char* name;
        API_Element defaults;
        API_Element candidate;
        bool compatible;
    };
    API_Element wall = Record(API_WallID);
    API_Element polygonal = wall;
    polygonal.wall.type = APIWtyp_Poly;
    API_Element trapezoid = wall;
    trapezoid.wall.type = APIWtyp_Trapez;
    API_Element profiled = wall;
    profiled.wall.modelElemStructureType = API_ProfileStructure;
    API_Element composite = wall;
    composite.wall.modelElemStructureType = API_CompositeStructure;
    API_Element beam = Record(API_BeamID);
    beam.beam.nSegments = 1;
    API_Element twoSegments = beam;
    twoSegments.beam.nSegments = 2;
    API_Element object = Record(API_ObjectID);
    object.object.libInd = 1;
    API_Element otherPart = object;
    otherPart.object.libInd = 2;
    API_Element slab = Record(API_SlabID);
    API_Element thick = slab;
    thick.slab.thickness = 0.5;
    API_Element roof = Record(API_RoofID);
    API_Element polyRoof = roof;
    polyRoof.roof.roofClass = API_PolyRoofClass;
    const Case cases[] = {
        {"walls", wall, composite, true},
        {"trapezoid wall", wall, trapezoid, true},
        {"polygonal candidate", wall, polygonal, false},
        {"polygonal default", polygonal, wall, false},
        {"profiled candidate", wall, profiled, false},
        {"profiled default", profiled, wall, false},
        {"one-segment beams", beam, beam, true},
        {"two-segment candidate", beam, twoSegments, false},
        {"two-segment default", twoSegments, beam, false},
        {"same library part", object, object, true},
        {"other library part", object, otherPart, false},
        {"slabs", slab, thick, true},
        {"single-plane roofs", roof, roof, true},
        {"roof of several planes", roof, polyRoof, false},
        {"other element type", slab, roof, false},
        {"columns", Record(API_ColumnID), Record(API_ColumnID), false},
    };
    const API_Guid guid = APIGuidFromString("40000000-0000-4000-8000-000000000001");
    for (const Case& c : cases) {
        FinishCandidates candidates;
        candidates.Add(guid, true);
        GS::HashTable<API_Guid, API_Element> elements;
        elements.Add(guid, c.candidate);
        EXPECT_EQ(FinishReuse_PickCandidate(candidates, c.defaults, elements) == guid, c.compatible) << c.name;
        EXPECT_EQ(candidates.ContainsKey(guid), !c.compatible) << c.name;
    }

    // Among compatible ones the smallest text wins, whatever the set's order; one not reusable
    // or not read is passed over.
    const API_Guid a = APIGuidFromString("40000000-0000-4000-8000-00000000000A");
    const API_Guid b = APIGuidFromString("40000000-0000-4000-8000-00000000000B");
    const API_Guid c = APIGuidFromString("40000000-0000-4000-8000-00000000000C");
    const API_Guid unread = APIGuidFromString("40000000-0000-4000-8000-000000000002");
    FinishCandidates candidates;
    candidates.Add(c, true);
    candidates.Add(a, false);
    candidates.Add(unread, true);
    candidates.Add(b, true);
    GS::HashTable<API_Guid, API_Element> elements;
    for (const API_Guid& guid : {a, b, c}) elements.Add(guid, slab);
    EXPECT_EQ(FinishReuse_PickCandidate(candidates, slab, elements), b);
    EXPECT_EQ(FinishReuse_PickCandidate(candidates, slab, elements), c);
    EXPECT_EQ(FinishReuse_PickCandidate(candidates, slab, elements), APINULLGuid);
    EXPECT_EQ(candidates.GetKeys(), GS::Array<API_Guid>({a, unread}));

    // A piece's place goes before the GUID order: each of two heads on one wall gets back the
    // beam lying where it lies.
    API_Element left = beam;
    left.beam.begC = {0.5, 0.0};
    left.beam.endC = {1.5, 0.0};
    API_Element right = beam;
    right.beam.begC = {2.5, 0.0};
    right.beam.endC = {3.5, 0.0};
    FinishCandidates heads;
    heads.Add(a, true);
    heads.Add(b, true);
    GS::HashTable<API_Guid, API_Element> beams;
    beams.Add(a, left);
    beams.Add(b, right);
    const FinishPlace atRight{true, {2.5, 0.0}, {3.5, 0.0}};
    const FinishPlace elsewhere{true, {9.0, 0.0}, {9.5, 0.0}};
    EXPECT_EQ(FinishReuse_PickCandidate(heads, beam, beams, atRight), b);
    EXPECT_EQ(FinishReuse_PickCandidate(heads, beam, beams, elsewhere), a);
}

}  // namespace
