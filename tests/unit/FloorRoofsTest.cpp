// Floor finishes on meshes drawn as single-plane roofs: the plane, the Favorite's build, the
// early reports of Favorites that cannot make roofs, and reuse without needless changes.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "API/ErrorCodes.hpp"
#include "API/Undo.hpp"
#include "AddOnTest.hpp"
#include "HostCalls.hpp"
#include "roombook/draw/FloorRoofs.hpp"

namespace {

using namespace Roombook;

class FloorRoofsTest : public TestHost::AddOnTest {
protected:
    void SetUp() override
    {
        AddOnTest::SetUp();
        Load("floor_roofs.json");
        // Story 1 begins at 3.0, so a piece level of 3.3 becomes a roof level of 0.3 before the
        // Favorite's depth is taken off.
        stories = {Story{0, 0, 0.0, 3.0}, Story{1, 1, 3.0, 0.0}};
    }

    // A 4 × 3 floor piece on the mesh from (1, 1) at level 3.3 of story 1.
    OtdSlab MeshFloor(const char* favorite, double sx = 0.0, double sy = 0.0) const
    {
        OtdSlab piece;
        piece.polygon.contours = {Geometry::Contour2D{{{1, 1}, {5, 1}, {5, 4}, {1, 4}}, {}}};
        piece.level = 3.3;
        piece.story = 1;
        // The plane has the piece's level at this point, and the slopes are measured from it. It
        // also becomes the start of the roof's pivot line.
        piece.x0 = 1;
        piece.y0 = 1;
        piece.slopeX = sx;
        piece.slopeY = sy;
        piece.draw.typeOtd = TypeOtd_Floor;
        piece.draw.baseType = API_MeshID;
        piece.draw.baseGuid = Id("MESH");
        piece.draw.favorite.name = favorite;
        piece.draw.favorite.type = API_SlabID;
        piece.draw.material.material = 5;
        return piece;
    }

    // Archicad accepts changes to elements only inside an undoable command, so each draw is
    // wrapped in one.
    static GSErrCode InStep(const std::function<GSErrCode()>& body) { return ACAPI_CallUndoableCommand("t", body); }

    GSErrCode Draw(OtdSlab& piece)
    {
        API_Element source;
        // A refused source gives APIERR_GENERAL, so it cannot be mistaken for the APIERR_BADPARS
        // that tests expect from the drawing itself.
        if (!OtdSlab_GetRoofSource(piece, source)) return APIERR_GENERAL;
        return InStep([&] { return OtdSlab_DrawAsRoof(stories, piece, source, nullptr); });
    }

    static API_Element Get(const API_Guid& guid)
    {
        API_Element element;
        element.header.guid = guid;
        EXPECT_EQ(ACAPI_Element_Get(&element), NoError);
        return element;
    }

    static size_t Count(const std::string& text, const std::string& part)
    {
        size_t n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    }

    GS::Array<Story> stories;
};

// The piece's material 5 overrides the top and the sides of the Favorite's slab, while the bottom
// is left without an override.
TEST_F(FloorRoofsTest, RoofSourceIsTheSlabFavoriteWithThePieceMaterial)
{
    API_Element source;
    ASSERT_TRUE(OtdSlab_GetRoofSource(MeshFloor("qlmrk floor"), source));
    EXPECT_EQ(source.slab.topMat, (API_OverriddenAttribute{true, 5}));
    EXPECT_EQ(source.slab.sideMat, (API_OverriddenAttribute{true, 5}));
    EXPECT_FALSE(source.slab.botMat.overridden);
    EXPECT_EQ(source.slab.botMat.attributeIndex, 5);

    OtdSlab ceiling = MeshFloor("qlmrk floor");
    ceiling.draw.typeOtd = TypeOtd_Ceil;
    OtdSlab asObject = MeshFloor("qlmrk floor");
    asObject.draw.favorite.type = API_ObjectID;
    // Refused are an unsuitable Favorite, one that does not exist, a piece that is not a floor,
    // and a Favorite whose recorded type is not a slab.
    for (const OtdSlab& piece : {MeshFloor("qlmrk wall"), MeshFloor("missing"), ceiling, asObject})
        EXPECT_FALSE(OtdSlab_GetRoofSource(piece, source));
}

TEST_F(FloorRoofsTest, PlaneOfThePieceBecomesTheRoofPlane)
{
    struct Case {
        const char* what;
        const char* favorite;
        double sx, sy;
        double slope;
        API_Coord pivotEnd;
        double level;  // the piece's 0.3 above story 1, less the depth below the reference
    };
    // Turns a depth measured at right angles to the plane into a vertical one: sqrt(1 + 0.3 * 0.3
    // + 0.4 * 0.4) = sqrt(1.25), about 1.118. The depth of 0.05 therefore lowers the sloped roof
    // by about 0.0559, to a level near 0.2441.
    const double tilt = std::sqrt(1 + 0.09 + 0.16);
    // Slopes of 0.3 and 0.4 combine to a steepness of 0.5, hence atan(0.5). The pivot line must be
    // level, so it runs at right angles to the uphill direction (0.6, 0.8): one unit along (0.8,
    // -0.6) from (1, 1). A flat piece has no uphill direction and its line follows the x axis to
    // (2, 1).
    const Case cases[] = {
        {"flat basic, reference at the top", "qlmrk floor", 0, 0, 0, {2, 1}, 0.3 - 0.05},
        {"sloped", "qlmrk floor", 0.3, 0.4, std::atan(0.5), {1 + 0.8, 1 - 0.6}, 0.3 - tilt * 0.05},
        {"composite, reference at the core top", "qlmrk composite floor", 0, 0, 0, {2, 1}, 0.3 - 0.05},
    };
    for (const Case& c : cases) {
        const OtdSlab piece = MeshFloor(c.favorite, c.sx, c.sy);
        API_Element source, roof;
        API_ElementMemo memo;
        ASSERT_TRUE(OtdSlab_GetRoofSource(piece, source)) << c.what;
        ASSERT_EQ(Roof_FromFloorFavourite(stories, piece, source, nullptr, roof, memo), NoError) << c.what;
        EXPECT_EQ(roof.header.type.typeID, API_RoofID);
        EXPECT_EQ(roof.roof.roofClass, API_PlaneRoofClass);
        EXPECT_EQ(roof.header.floorInd, 1);
        EXPECT_EQ(roof.header.layer, source.header.layer);
        EXPECT_NEAR(roof.roof.slopeAngle, c.slope, 1e-12) << c.what;
        EXPECT_EQ(roof.roof.pivotBegC, (API_Coord{1, 1})) << c.what;
        EXPECT_NEAR(roof.roof.pivotEndC.x, c.pivotEnd.x, 1e-12) << c.what;
        EXPECT_NEAR(roof.roof.pivotEndC.y, c.pivotEnd.y, 1e-12) << c.what;
        EXPECT_EQ(roof.roof.sideFlag, 1);
        EXPECT_NEAR(roof.roof.level, c.level, 1e-12) << c.what;
        EXPECT_EQ(roof.roof.edgeTrim.kind, 0);
        EXPECT_EQ(roof.roof.topMat, (API_OverriddenAttribute{true, 5}));
        // Archicad leaves entry 0 of a coordinate list unused and repeats the first corner at the
        // end: 1 + 4 + 1 = 6.
        EXPECT_EQ(memo.coords.GetSize(), 6u);  // four corners, closed
    }
    // Built once more to look at the fields that depend on the structure. The results of the calls
    // are not checked here because the same piece has already passed in the loop.
    const API_Element composite = [&] {
        API_Element source, roof;
        API_ElementMemo memo;
        const OtdSlab piece = MeshFloor("qlmrk composite floor");
        OtdSlab_GetRoofSource(piece, source);
        Roof_FromFloorFavourite(stories, piece, source, nullptr, roof, memo);
        return roof;
    }();
    EXPECT_EQ(composite.roof.modelElemStructureType, API_CompositeStructure);
    EXPECT_EQ(composite.roof.composite, 1);
    EXPECT_NEAR(composite.roof.thickness, 0.06, 1e-12);
}

TEST_F(FloorRoofsTest, UnusablePiecesGiveNoRoof)
{
    API_Element source;
    ASSERT_TRUE(OtdSlab_GetRoofSource(MeshFloor("qlmrk floor"), source));
    // The outline is valid but covers only 0.005 * 0.005 = 2.5e-5, too little for a roof.
    OtdSlab tiny = MeshFloor("qlmrk floor");
    tiny.polygon.contours = {Geometry::Contour2D{{{0, 0}, {0.005, 0}, {0.005, 0.005}, {0, 0.005}}, {}}};
    OtdSlab steep = MeshFloor("qlmrk floor");
    steep.slopeX = std::numeric_limits<double>::infinity();
    // Starts as a usable floor source and has only its type changed, so the type is the one reason
    // for the refusal.
    API_Element wall;
    ASSERT_TRUE(OtdSlab_GetRoofSource(MeshFloor("qlmrk floor"), wall));
    wall.header.type = API_WallID;
    for (const OtdSlab& piece : {tiny, steep}) {
        API_Element roof;
        API_ElementMemo memo;
        EXPECT_EQ(Roof_FromFloorFavourite(stories, piece, source, nullptr, roof, memo), APIERR_BADPARS);
    }
    API_Element roof;
    API_ElementMemo memo;
    EXPECT_EQ(Roof_FromFloorFavourite(stories, MeshFloor("qlmrk floor"), wall, nullptr, roof, memo), APIERR_BADPARS);
    // The conversion only returns an error code. Writing the message is left to
    // FloorsAsRoofs_Prepare, so a failure is not reported twice.
    EXPECT_EQ(Host::GetReportText(), "");
}

TEST_F(FloorRoofsTest, PreparationReportsEachPieceThatCannotBeARoof)
{
    OtdRoom room;
    room.slabs = {MeshFloor("qlmrk wall"), MeshFloor("qlmrk slab-only floor"), MeshFloor("qlmrk slab-only floor"),
                  MeshFloor("qlmrk floor")};
    OtdSlab onSlab = MeshFloor("qlmrk wall");  // not on a mesh: left for the draw stage
    onSlab.draw.baseType = API_SlabID;
    onSlab.draw.drawError = 7;
    room.slabs.Push(onSlab);
    // Preparation must clear this old error because the piece can become a roof. The same value on
    // the slab piece has to survive, since preparation does not touch pieces that are not on a
    // mesh.
    room.slabs[3].draw.drawError = 7;
    GS::HashTable<API_Guid, OtdRoom> rooms;
    rooms.Put(Id("MESH"), room);

    FloorsAsRoofs_Prepare(stories, rooms);
    const GS::Array<OtdSlab>& slabs = rooms[Id("MESH")].slabs;
    EXPECT_EQ(slabs[0].draw.drawError, APIERR_BADPARS);
    EXPECT_EQ(slabs[1].draw.drawError, APIERR_BADPARS);
    EXPECT_EQ(slabs[2].draw.drawError, APIERR_BADPARS);
    EXPECT_EQ(slabs[3].draw.drawError, NoError);
    EXPECT_EQ(slabs[4].draw.drawError, 7);
    const std::string report = Host::GetReportText();
    EXPECT_EQ(Count(report, "Mesh floor: Selected floor Favorite cannot be rendered as Roof"), 1u) << report;
    // Two pieces use this Favorite and each gets its own message; equal reports are not merged.
    EXPECT_EQ(Count(report, "Mesh floor: Floor composite is not enabled for Roofs. Enable Roof in the composite's "
                            "Use with settings. Favorite: qlmrk slab-only floor (composite #2)"),
              2u)
        << report;
    // The general message is kept for unexpected failures, so it must not appear beside the two
    // specific ones.
    EXPECT_EQ(Count(report, "Roof preparation failed"), 0u) << report;
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_Element_Create"), 0);

    // A failing read of the composite is reported as a failed preparation.
    Host::ClearReport();
    Host::FailHostCall("ACAPI_Attribute_GetDef", APIERR_GENERAL);
    GS::HashTable<API_Guid, OtdRoom> composite;
    OtdRoom one;
    one.slabs = {MeshFloor("qlmrk composite floor")};
    composite.Put(Id("MESH"), one);
    FloorsAsRoofs_Prepare(stories, composite);
    // The host's own error code reaches the piece here, unlike the APIERR_BADPARS given to
    // unsuitable Favorites above.
    EXPECT_EQ(composite[Id("MESH")].slabs[0].draw.drawError, APIERR_GENERAL);
    EXPECT_EQ(Count(Host::GetReportText(), "Mesh floor: Roof preparation failed; other finishes will continue"), 1u);
}

TEST_F(FloorRoofsTest, RedrawLeavesAnUnchangedRoofAndKeepsTheGuidOfAChangedOne)
{
    OtdSlab piece = MeshFloor("qlmrk composite floor", 0.1, 0);
    // The first draw creates the roof and writes its guid into the piece. Later draws find the
    // roof through that guid, so the same piece object has to be used throughout.
    ASSERT_EQ(Draw(piece), NoError);
    const API_Guid guid = piece.draw.otdGuid;
    ASSERT_NE(guid, APINULLGuid);
    EXPECT_TRUE(piece.draw.writeSucceeded);
    EXPECT_TRUE(piece.draw.wasCreated);
    EXPECT_EQ(piece.draw.material.structtype, API_CompositeStructure);
    EXPECT_EQ(piece.draw.material.bmaterial, 1);
    EXPECT_NEAR(Get(guid).roof.slopeAngle, std::atan(0.1), 1e-12);

    // Comparing the whole project text shows that the second draw altered nothing, which the count
    // of change calls alone would not prove. Leaving the roof as it is still counts as a
    // successful write.
    const std::string before = Host::SaveProjectText();
    ASSERT_EQ(Draw(piece), NoError);
    EXPECT_EQ(piece.draw.otdGuid, guid);
    EXPECT_TRUE(piece.draw.writeSucceeded);
    EXPECT_FALSE(piece.draw.wasCreated);
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_Element_Change"), 0);
    EXPECT_EQ(Host::SaveProjectText(), before);

    piece.polygon.contours[0].vertices[2] = {6, 5};
    ASSERT_EQ(Draw(piece), NoError);
    EXPECT_EQ(piece.draw.otdGuid, guid);
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_Element_Change"), 1);
    API_ElementMemo memo;
    ASSERT_EQ(ACAPI_Element_GetMemo(guid, &memo, APIMemoMask_Polygon), NoError);
    // Vertex 2 of the contour is entry 3 in the memo, because the memo's coordinates start at
    // index 1.
    EXPECT_EQ(memo.coords[3], (API_Coord{6, 5}));
    ASSERT_EQ(memo.vertexIDs.GetSize(), memo.coords.GetSize());
    GS::Array<UInt32> ids;
    // Skips the unused first entry and the closing one, which stands for the first corner again
    // and may repeat its id. The ids between them must be set and distinct.
    for (UIndex i = 1; i + 1 < memo.vertexIDs.GetSize(); ++i) {
        EXPECT_NE(memo.vertexIDs[i], 0u);
        EXPECT_FALSE(ids.Contains(memo.vertexIDs[i]));
        ids.Push(memo.vertexIDs[i]);
    }

    // Another slope changes only the record.
    piece.slopeX = 0.2;
    ASSERT_EQ(Draw(piece), NoError);
    // The counter runs on through the test: one change for the outline and a second for the slope.
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_Element_Change"), 2);
    EXPECT_NEAR(Get(guid).roof.slopeAngle, std::atan(0.2), 1e-12);
}

TEST_F(FloorRoofsTest, ReusedElementMustBeAPlaneRoof)
{
    OtdSlab piece = MeshFloor("qlmrk floor");
    // Points the piece at an existing element of another kind. It must be neither changed nor kept
    // as the piece's element, so the guid is reset to null along with the error.
    piece.draw.otdGuid = Id("NOT-ROOF");
    EXPECT_EQ(Draw(piece), APIERR_BADPARS);
    EXPECT_EQ(piece.draw.drawError, APIERR_BADPARS);
    EXPECT_EQ(piece.draw.otdGuid, APINULLGuid);
    EXPECT_FALSE(piece.draw.writeSucceeded);
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_Element_Change"), 0);
}

TEST(PolygonEquals, CountsCoordinatesEndsAndArcs)
{
    API_ElementMemo base;
    // Entry 0 is unused, entries 1 to 4 are a closed triangle, and pends gives 4 as the last index
    // of its only contour.
    base.coords = {API_Coord{}, {0, 0}, {1, 0}, {1, 1}, {0, 0}};
    base.pends = {0, 4};
    // Coordinates and contour ends have an unused first entry, hence the minus one, while arcs
    // have none. The base polygon gives 4 coordinates, 1 contour and 0 arcs.
    const auto counts = [](const API_ElementMemo& m) {
        return API_Polygon{static_cast<Int32>(m.coords.GetSize()) - 1, static_cast<Int32>(m.pends.GetSize()) - 1,
                           static_cast<Int32>(m.parcs.GetSize())};
    };
    API_ElementMemo moved = base;
    // A shift of 1e-7 already counts as a difference, so a redraw does not drop very small edits.
    moved.coords[2].x = 1.0000001;
    API_ElementMemo arc = base;
    arc.parcs = {API_PolyArc{1, 2, 0.5}};
    API_ElementMemo otherArc = arc;
    otherArc.parcs[0].arcAngle = 0.6;
    API_ElementMemo otherEnds = base;
    // The counts stay the same as those of the base, so only the values in pends can reveal this
    // difference.
    otherEnds.pends = {0, 3};
    EXPECT_TRUE(Polygon_Equals(base, counts(base), base, counts(base)));
    EXPECT_TRUE(Polygon_Equals(arc, counts(arc), arc, counts(arc)));
    EXPECT_FALSE(Polygon_Equals(base, counts(base), moved, counts(moved)));
    EXPECT_FALSE(Polygon_Equals(base, counts(base), arc, counts(arc)));
    EXPECT_FALSE(Polygon_Equals(arc, counts(arc), otherArc, counts(otherArc)));
    EXPECT_FALSE(Polygon_Equals(base, counts(base), otherEnds, counts(otherEnds)));
    // Both sides are the same memo and would compare as equal, so the refusal must come from
    // checking the counts: nine coordinates cannot be read from five entries.
    EXPECT_FALSE(Polygon_Equals(base, API_Polygon{9, 1, 0}, base, API_Polygon{9, 1, 0}));  // counts beyond the memo
}

}  // namespace
