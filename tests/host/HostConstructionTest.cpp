// How elements are built as the host hands it out: records, segment memos, mesh heights, the
// drawn cross-section, quantities, and the project file's "construction" keys.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "API/ElementMemo.hpp"
#include "API/ElementRecords.hpp"
#include "API/ErrorCodes.hpp"
#include "API/Quantities.hpp"
#include "HostCalls.hpp"
#include "HostTest.hpp"
#include "Project.hpp"
#include "VectorImage/ProfileVectorImage.hpp"

namespace {

// Checks how the host describes the make-up of elements, by reading one loaded project through
// records, memos, drawings and quantity calls. Some facts are reachable by two routes, such as a
// segment's section from its own record or its owner's memo, and the tests hold these against each
// other. Many tests reuse one memo for several reads, so a list that should be empty also shows
// that the earlier result was cleared. The tests of bad texts use no fixture and reset the host
// themselves.
class HostConstructionTest : public TestHost::HostTest {
protected:
    void SetUp() override
    {
        TestHost::HostTest::SetUp();
        Load("element_construction.json");
    }
};

TEST_F(HostConstructionTest, RecordsCarryThicknessProfileHeightsAndMaterials)
{
    const API_Element wall = Read("W-1");
    EXPECT_EQ(wall.wall.thickness, 0.3);
    EXPECT_EQ(wall.wall.profileAttr, 4);
    // The structure type says whether the profile index or a building material describes the wall.
    EXPECT_EQ(wall.wall.modelElemStructureType, API_ProfileStructure);
    EXPECT_EQ(Read("S-1").slab.thickness, 0.2);
    const API_Element column = Read("C-1");
    EXPECT_EQ(column.column.height, 3.2);
    // The count must agree with the two segments that the memo hands out for C-1 in the next test.
    EXPECT_EQ(column.column.nSegments, 2u);
    EXPECT_EQ(Read("B-1").beam.nSegments, 1u);
    const API_Element mesh = Read("ME-1");
    EXPECT_EQ(mesh.mesh.level, 0.5);
    EXPECT_EQ(mesh.mesh.buildingMaterial, 3);
    EXPECT_EQ(Read("MO-1").morph.buildingMaterial, 2);
}

TEST_F(HostConstructionTest, SegmentRecordsAndMemosAgree)
{
    const API_ColumnSegmentType segment = Read("CS-1").columnSegment;
    // The owner links the segment back to its column, so a reader can go from either one to the
    // other.
    EXPECT_EQ(segment.owner, Id("C-1"));
    EXPECT_EQ(segment.head.guid, Id("CS-1"));
    EXPECT_EQ(segment.assemblySegmentData.modelElemStructureType, API_BasicStructure);
    EXPECT_EQ(segment.assemblySegmentData.buildingMaterial, 1);
    EXPECT_EQ(segment.assemblySegmentData.nominalWidth, 0.4);
    EXPECT_EQ(segment.assemblySegmentData.nominalHeight, 0.5);
    EXPECT_EQ(segment.venBuildingMaterial, 3);
    EXPECT_EQ(segment.venThick, 0.02);
    EXPECT_EQ(segment.venType, APIVeneer_Finish);

    API_ElementMemo memo;
    // The mask picks the list; the segments come in order, with the finished one first and the
    // profiled one second.
    ASSERT_EQ(ACAPI_Element_GetMemo(Id("C-1"), &memo, APIMemoMask_ColumnSegment), NoError);
    ASSERT_EQ(memo.columnSegments.GetSize(), 2u);
    EXPECT_EQ(memo.columnSegments[0].venType, APIVeneer_Finish);
    EXPECT_EQ(memo.columnSegments[1].assemblySegmentData.modelElemStructureType, API_ProfileStructure);
    EXPECT_EQ(memo.columnSegments[1].assemblySegmentData.profileAttr, 4);
    EXPECT_TRUE(memo.beamSegments.IsEmpty());
    ASSERT_EQ(ACAPI_Element_GetMemo(Id("B-1"), &memo, APIMemoMask_BeamSegment), NoError);
    ASSERT_EQ(memo.beamSegments.GetSize(), 1u);
    EXPECT_EQ(memo.beamSegments[0].assemblySegmentData.buildingMaterial, 2);
    EXPECT_EQ(memo.beamSegments[0].assemblySegmentData.nominalHeight, 0.4);
    // The column's mask does not hand out a beam's segments.
    ASSERT_EQ(ACAPI_Element_GetMemo(Id("B-1"), &memo, APIMemoMask_ColumnSegment), NoError);
    // The read before this one left a beam segment in the memo, so the list must have been cleared
    // as well as not filled.
    EXPECT_TRUE(memo.beamSegments.IsEmpty());
}

TEST_F(HostConstructionTest, MeshHeightsFollowThePolygonMemo)
{
    API_ElementMemo memo;
    ASSERT_EQ(ACAPI_Element_GetMemo(Id("ME-1"), &memo, APIMemoMask_Polygon | APIMemoMask_MeshPolyZ), NoError);
    // Heights are matched to coordinates by index, so both are asked for together. Slot 0 is an
    // unused leading entry. Then come four heights and the repeat of the first, 0, followed by 4,
    // 5, 6 and the repeat of 4: ten entries in all.
    ASSERT_EQ(memo.meshPolyZ.GetSize(), memo.coords.GetSize());
    // Each closing repeat takes its contour's first height.
    const GS::Array<double> expected{0, 0, 1, 2, 3, 0, 4, 5, 6, 4};
    EXPECT_EQ(memo.meshPolyZ, expected);
    // Asking a slab for mesh heights succeeds and gives an empty list.
    ASSERT_EQ(ACAPI_Element_GetMemo(Id("S-1"), &memo, APIMemoMask_MeshPolyZ), NoError);
    EXPECT_TRUE(memo.meshPolyZ.IsEmpty());
}

TEST_F(HostConstructionTest, ProfileDrawingListsLinesArcsThenFills)
{
    API_ElementMemo memo;
    ASSERT_EQ(ACAPI_Element_GetMemo(Id("W-1"), &memo, APIMemoMask_CustomOrigProfile), NoError);
    ASSERT_NE(memo.customOrigProfile, nullptr);
    // This reference and the one to the core fill point into the memo, so the memo must not be
    // read again until both are done with.
    const GS::Array<ProfileVectorImageItem>& items = memo.customOrigProfile->items;
    ASSERT_EQ(items.GetSize(), 4u);
    EXPECT_EQ(items[0].item_Typ, SyEnumType::SyLine);
    EXPECT_EQ(items[0].line.sy_color, 3);
    EXPECT_EQ(items[0].line.endC.x, 0.3);
    EXPECT_EQ(items[1].item_Typ, SyEnumType::SyArc);
    EXPECT_EQ(items[1].arc.r, 0.05);
    const HatchObject& core = items[2].hatch;
    EXPECT_EQ(items[2].item_Typ, SyEnumType::SyHatch);
    EXPECT_EQ(core.buildMatIdx, 2);
    EXPECT_TRUE(core.profileItem.IsCore());
    EXPECT_FALSE(core.profileItem.IsFinish());
    // Three contours of two polygons in one flat list, each closed by a repeat.
    EXPECT_EQ(core.contours.contourEnds, (GS::Array<UIndex>{0, 5, 10, 14}));
    EXPECT_TRUE(items[3].hatch.profileItem.IsFinish());

    // The contour ends 0, 5, 10 and 14 give contours of 5, 5 and 4 coordinates, each including its
    // closing repeat. The first two form polygon 0, an outline with a hole, and the third is
    // polygon 1.
    GS::Array<Geometry::Polygon2D> polygons;
    ASSERT_EQ(core.ToPolygon2DArray(polygons, 1), NoError);
    ASSERT_EQ(polygons.GetSize(), 2u);
    EXPECT_EQ(polygons[0].contours.GetSize(), 2u);
    // The hole is taken off the outline, which leaves 0.08. The area is computed, so it is
    // compared with a tolerance.
    EXPECT_NEAR(Geometry::GetArea(polygons[0]), 0.09 - 0.01, 1e-12);
    ASSERT_EQ(polygons[1].contours[0].arcs.GetSize(), 1u);
    // With 0 in place of 1 the same fill comes back without its arcs; the polygons themselves
    // remain.
    ASSERT_EQ(core.ToPolygon2DArray(polygons, 0), NoError);
    EXPECT_TRUE(polygons[1].contours[0].arcs.IsEmpty());

    ASSERT_EQ(ACAPI_Element_GetMemo(Id("S-1"), &memo, APIMemoMask_CustomOrigProfile), NoError);
    // The memo held the wall's drawing before, so the pointer is reset for an element that has
    // none.
    EXPECT_EQ(memo.customOrigProfile, nullptr);
}

TEST_F(HostConstructionTest, ProfileHatchesWalkedItemByItemAsTheirPolygonsMaterialAndFlags)
{
    API_ElementMemo memo;
    ASSERT_EQ(ACAPI_Element_GetMemo(Id("W-1"), &memo, APIMemoMask_CustomOrigProfile), NoError);
    ASSERT_NE(memo.customOrigProfile, nullptr);
    struct Hatch {
        Int32 material;
        UInt32 flags;
        USize polygons;
    };
    GS::Array<Int32> types;
    std::vector<Hatch> hatches;
    for (ConstVectorImageIterator it(*memo.customOrigProfile); !it.IsEOI(); ++it) {
        types.Push(it->item_Typ);
        // 6 is the type of a fill, the SyHatch of the test above. Lines and arcs are recorded in
        // types and then skipped, since only a fill can be read as a HatchObject.
        if (it->item_Typ != 6) continue;
        const HatchObject& hatch = it;
        Geometry::MultiPolygon2D polygons;
        ProfileItem profile;
        ASSERT_EQ(hatch.ToPolygon2DAndProfile(polygons, profile, Geometry::VertexAndEdgeData_Omit), NoError);
        // The flags come once from the conversion and once from the fill itself, and the two must
        // agree.
        EXPECT_EQ(profile.GetFlags(), hatch.GetProfileItem().GetFlags());
        hatches.push_back({hatch.GetBuildMatIdx().ToGSAttributeIndex_Deprecated(), profile.GetFlags(),
                           polygons.GetSize()});
    }
    EXPECT_EQ(types, (GS::Array<Int32>{2, 4, 6, 6}));
    ASSERT_EQ(hatches.size(), 2u);
    EXPECT_EQ(hatches[0].material, 2);
    EXPECT_EQ(hatches[0].flags, ProfileItem::CoreFlag);
    EXPECT_EQ(hatches[0].polygons, 2u);
    EXPECT_EQ(hatches[1].material, 3);
    EXPECT_EQ(hatches[1].flags, ProfileItem::FinishFlag);

    const HatchObject& core = memo.customOrigProfile->items[2].hatch;
    Geometry::MultiPolygon2D polygons;
    ASSERT_EQ(core.ToPolygon2D(polygons, Geometry::VertexAndEdgeData_Keep), NoError);
    ASSERT_EQ(polygons.GetSize(), 2u);
    // The keep-or-omit argument concerns other data of vertices and edges, unlike the 0 or 1 of
    // ToPolygon2DArray, which does drop the arcs.
    EXPECT_EQ(polygons[1].contours[0].arcs.GetSize(), 1u);  // arcs are kept either way
    EXPECT_NEAR(Geometry::GetArea(polygons[0]), 0.08, 1e-12);

    // A copy is broken, because the intact fill is converted again below.
    HatchObject broken = core;
    broken.contours.contourEnds = {0, 2};
    // A contour of two coordinates encloses nothing. The two polygons of the last conversion must
    // be gone, so a caller cannot mistake them for a result.
    EXPECT_EQ(broken.ToPolygon2D(polygons, Geometry::VertexAndEdgeData_Keep), APIERR_GENERAL);
    EXPECT_TRUE(polygons.IsEmpty());

    // Injected failures leave the result empty and the profile item as it was.
    Host::FailHostCall("HatchObject::ToPolygon2D", APIERR_MEMFULL);
    EXPECT_EQ(core.ToPolygon2D(polygons, Geometry::VertexAndEdgeData_Keep), APIERR_MEMFULL);
    EXPECT_TRUE(polygons.IsEmpty());
    Host::FailHostCall("HatchObject::ToPolygon2DAndProfile", APIERR_GENERAL, 1);
    ProfileItem profile;
    // The 1 in the planted failure lets this call through. It fills the polygons, so the emptiness
    // checked after the next call is that call's doing.
    EXPECT_EQ(core.ToPolygon2DAndProfile(polygons, profile, Geometry::VertexAndEdgeData_Omit), NoError);
    // Cleared so that flags still at 0 after the failure prove that the failing call wrote nothing
    // here.
    profile = ProfileItem();
    EXPECT_EQ(core.ToPolygon2DAndProfile(polygons, profile, Geometry::VertexAndEdgeData_Omit), APIERR_GENERAL);
    EXPECT_TRUE(polygons.IsEmpty());
    EXPECT_EQ(profile.GetFlags(), 0u);
    EXPECT_EQ(Host::GetHostCallCount("HatchObject::ToPolygon2DAndProfile"), 4);  // two in the walk
}

TEST_F(HostConstructionTest, QuantitiesPerSkinAndAFailedCall)
{
    API_Quantities quantities;
    // The mask asks for the list of skins; S-1 has a core and a finish, in that order.
    ASSERT_EQ(ACAPI_Element_GetMoreQuantities(Id("S-1"), API_QuantityPar(), APIQuantMask_Composites, &quantities),
              NoError);
    ASSERT_EQ(quantities.composites.GetSize(), 2u);
    EXPECT_EQ(quantities.composites[0].buildMatIndices, 1);
    EXPECT_EQ(quantities.composites[0].flags, APICWallComp_Core);
    EXPECT_EQ(quantities.composites[0].volumes, 2.4);
    EXPECT_EQ(quantities.composites[1].flags, APICWallComp_Finish);
    EXPECT_EQ(quantities.composites[1].projectedArea, 12.0);
    // With no mask bit set the call succeeds, and the two skins of the previous read are removed.
    ASSERT_EQ(ACAPI_Element_GetMoreQuantities(Id("S-1"), API_QuantityPar(), 0, &quantities), NoError);
    EXPECT_TRUE(quantities.composites.IsEmpty());
    EXPECT_EQ(ACAPI_Element_GetMoreQuantities(APINULLGuid, API_QuantityPar(), APIQuantMask_Composites, &quantities),
              APIERR_BADID);
    // The call with the unknown element failed but is counted like the two that succeeded.
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_Element_GetMoreQuantities"), 3);

    Host::FailHostCall("ACAPI_Element_GetMoreQuantities", APIERR_GENERAL);
    EXPECT_EQ(ACAPI_Element_GetMoreQuantities(Id("S-1"), API_QuantityPar(), APIQuantMask_Composites, &quantities),
              APIERR_GENERAL);
}

TEST_F(HostConstructionTest, WriteThenReadGivesTheSameProject)
{
    const std::string text = Host::SaveProjectText();
    EXPECT_NE(text.find("\"construction\""), std::string::npos);
    // The project is copied first, as LoadText replaces it.
    const Host::Model::Project before = Host::GetProject();
    LoadText(text);
    EXPECT_TRUE(Host::GetProject() == before);
}

TEST(HostConstructionFile, BadConstructionKeysAreErrors)
{
    struct Case {
        const char* element;
        const char* path;
    };
    // Each element breaks one rule, and the path names the key at fault. Two mesh heights do not
    // fit three points, a fill contour of two points is too short, and a beam segment takes no
    // veneer. Material 7 and profile 9 are not declared, whereas the veneer and fill cases use the
    // declared material 1, so that they fail for their own reason.
    const Case cases[] = {
        {R"({"type": "Column", "construction": {"thickness": 0.2}})", "$.elements[0].construction.thickness"},
        {R"({"type": "Wall", "construction": {"thickness": -1}})", "$.elements[0].construction.thickness"},
        {R"({"type": "Wall", "construction": {"profile": 9}})", "$.elements[0].construction.profile"},
        {R"({"type": "Mesh", "polygon": [{"points": [[0, 0], [1, 0], [1, 1]]}],
             "construction": {"meshHeights": [0, 1]}})", "$.elements[0].construction.meshHeights"},
        {R"({"type": "ColumnSegment", "construction": {"veneer": {"buildingMaterial": 1, "type": "skin"}}})",
         "$.elements[0].construction.veneer.type"},
        {R"({"type": "BeamSegment", "construction": {"veneer": {"buildingMaterial": 1}}})",
         "$.elements[0].construction.veneer"},
        {R"({"type": "Slab", "construction": {"quantities": [{"buildingMaterial": 7}]}})",
         "$.elements[0].construction.quantities[0].buildingMaterial"},
        {R"({"type": "Wall", "construction": {"profileDrawing": {"fills": [{"buildingMaterial": 1,
             "polygons": [[{"points": [[0, 0], [1, 0]]}]]}]}}})",
         "$.elements[0].construction.profileDrawing.fills[0].polygons[0][0].points"},
        {R"({"type": "Slab", "construction": {"profileDrawing": {}}})", "$.elements[0].construction.profileDrawing"},
    };
    for (const Case& c : cases) {
        // Every case starts from an empty host, so its result does not depend on the case before.
        Host::Reset();
        std::string error;
        // One building material with index 1 is declared for all cases, to give them a valid index
        // to refer to.
        const std::string json =
            std::string(R"({"attributes": {"buildingMaterials": [{"index": 1, "name": "Concrete"}]}, "elements": [)") +
            c.element + "]}";
        EXPECT_FALSE(Host::LoadProjectText(json, "t.json", &error)) << c.element;
        EXPECT_NE(error.find(c.path), std::string::npos) << error;
    }
    Host::Reset();
}

}  // namespace
