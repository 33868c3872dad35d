// What the host hands out of slabs, columns, beams and their segments for building bodies, and
// an element's 3D model read component by component.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>

#include "API/Component3D.hpp"
#include "API/ElementMemo.hpp"
#include "API/ElementRecords.hpp"
#include "API/ErrorCodes.hpp"
#include "API/Undo.hpp"
#include "Host3DModel.hpp"
#include "HostCalls.hpp"
#include "HostTest.hpp"
#include "Project.hpp"

namespace {

// Checks the placement and section data the host gives for slabs, columns, beams and segments, and
// the 3D bodies it hands out piece by piece. The record tests read elements and memos of one
// loaded project, change a beam, and save and reload the project text. The body tests first plant
// bodies with Host::Set3DModel, then take an element's body range from ACAPI_ModelAccess_Get3DInfo
// and follow polygons to polygon edges, edges and vertices. Both groups share the project that
// SetUp loads, so the ids used here must exist in host_model_records.json.
class HostModelRecordsTest : public TestHost::HostTest {
protected:
    void SetUp() override
    {
        TestHost::HostTest::SetUp();
        Load("host_model_records.json");
    }
};

TEST_F(HostModelRecordsTest, SlabAndColumnRecordsCarryTheirPlacement)
{
    // Doubles are compared exactly throughout these record tests. A value passed on unchanged
    // equals its literal, so a conversion or a sum on the way would show as a failure.
    const API_SlabType slab = Read("S-1").slab;
    EXPECT_EQ(slab.level, 0.3);
    EXPECT_EQ(slab.offsetFromTop, -0.05);
    EXPECT_EQ(slab.thickness, 0.25);
    EXPECT_EQ(slab.referencePlaneLocation, 1);

    const API_ColumnType column = Read("C-1").column;
    EXPECT_EQ(column.origoPos.x, 2.0);
    EXPECT_EQ(column.origoPos.y, 1.0);
    EXPECT_EQ(column.axisRotationAngle, 0.5);
    EXPECT_EQ(column.slantDirectionAngle, 0.25);
    EXPECT_EQ(column.bottomOffset, 0.1);
    EXPECT_EQ(column.height, 2.8);
    EXPECT_EQ(column.coreAnchor, 4);
    EXPECT_FALSE(column.isSlanted);
    EXPECT_EQ(column.nSegments, 1u);

    const API_ColumnType slanted = Read("C-2").column;
    EXPECT_TRUE(slanted.isSlanted);
    // 8 is the highest anchor accepted; the file tests below show 9 and -1 being refused for a
    // column.
    EXPECT_EQ(slanted.coreAnchor, 8);
}

TEST_F(HostModelRecordsTest, BeamRecordAndMemoCarryTheAxisHolesAndCuts)
{
    const API_BeamType beam = Read("B-2").beam;
    EXPECT_EQ(beam.begC.x, 0.0);
    EXPECT_EQ(beam.endC.x, 6.0);
    EXPECT_EQ(beam.endC.y, 1.0);
    EXPECT_EQ(beam.nSegments, 1u);
    EXPECT_EQ(beam.level, 3.1);
    EXPECT_EQ(beam.offset, -0.1);
    EXPECT_EQ(beam.slantAngle, 0.2);
    EXPECT_TRUE(beam.isSlanted);
    EXPECT_EQ(beam.curveAngle, 0.3);
    EXPECT_EQ(beam.verticalCurveHeight, 0.4);
    EXPECT_EQ(beam.profileAngle, 0.05);
    EXPECT_EQ(beam.anchorPoint, 7);

    API_ElementMemo memo;
    // The mask names two lists, so the memo must come back with those and without the segments.
    ASSERT_EQ(ACAPI_Element_GetMemo(Id("B-2"), &memo, APIMemoMask_BeamHole | APIMemoMask_AssemblySegmentCut),
              NoError);
    EXPECT_TRUE(memo.beamSegments.IsEmpty());  // not asked for
    ASSERT_EQ(memo.beamHoles.GetSize(), 2u);
    const API_Beam_Hole& rectangle = memo.beamHoles[0];
    EXPECT_EQ(rectangle.holeType, 0);
    EXPECT_EQ(rectangle.centerx, 2.0);
    EXPECT_EQ(rectangle.centerz, -0.25);
    EXPECT_EQ(rectangle.width, 0.3);
    EXPECT_EQ(rectangle.height, 0.2);
    EXPECT_EQ(memo.beamHoles[1].holeType, 1);
    EXPECT_EQ(memo.beamHoles[1].centerx, 4.5);
    EXPECT_EQ(memo.beamHoles[1].centerz, 0.0);
    // The size is asserted first because both entries are indexed below.
    ASSERT_EQ(memo.assemblySegmentCuts.GetSize(), 2u);
    EXPECT_EQ(memo.assemblySegmentCuts[0].cutType, APIAssemblySegmentCut_Square);
    EXPECT_EQ(memo.assemblySegmentCuts[0].customAngle, 0.0);
    EXPECT_EQ(memo.assemblySegmentCuts[1].cutType, 2);
    EXPECT_EQ(memo.assemblySegmentCuts[1].customAngle, 0.35);

    // A beam the file says nothing more of: defaults, two square cuts and no holes.
    const API_BeamType plain = Read("B-1").beam;
    EXPECT_EQ(plain.level, 0.0);
    EXPECT_EQ(plain.anchorPoint, 0);
    EXPECT_FALSE(plain.isSlanted);
    // Without a mask argument the call still hands out the cuts, so the default mask covers them.
    ASSERT_EQ(ACAPI_Element_GetMemo(Id("B-1"), &memo), NoError);
    // The same memo held B-2's two holes until now, so an empty list also shows that a new read
    // clears the old one.
    EXPECT_TRUE(memo.beamHoles.IsEmpty());
    ASSERT_EQ(memo.assemblySegmentCuts.GetSize(), 2u);
    for (const API_AssemblySegmentCutData& cut : memo.assemblySegmentCuts) {
        EXPECT_EQ(cut.cutType, APIAssemblySegmentCut_Square);
        EXPECT_EQ(cut.customAngle, 0.0);
    }

    // Other elements and other mask bits get neither list.
    ASSERT_EQ(ACAPI_Element_GetMemo(Id("C-1"), &memo), NoError);
    EXPECT_TRUE(memo.beamHoles.IsEmpty());
    EXPECT_TRUE(memo.assemblySegmentCuts.IsEmpty());
    // B-2 does have holes and cuts, so their absence here comes from the mask and not from the
    // element.
    ASSERT_EQ(ACAPI_Element_GetMemo(Id("B-2"), &memo, APIMemoMask_BeamSegment), NoError);
    EXPECT_EQ(memo.beamSegments.GetSize(), 1u);
    EXPECT_TRUE(memo.beamHoles.IsEmpty());
    EXPECT_TRUE(memo.assemblySegmentCuts.IsEmpty());
}

TEST_F(HostModelRecordsTest, ChangeWritesTheBeamsFieldsAndRefusesABadAnchor)
{
    // The change has to run inside an undo step; the step hands back the error code of the write.
    auto inStep = [](const std::function<GSErrCode()>& write) { return ACAPI_CallUndoableCommand("test", write); };
    // Starting from the element as read keeps its guid and type, which tell the host what to
    // change.
    API_Element beam = Read("B-1");
    beam.beam.level = 2.5;
    beam.beam.offset = 0.15;
    beam.beam.slantAngle = 0.1;
    beam.beam.isSlanted = true;
    beam.beam.curveAngle = 0.2;
    beam.beam.verticalCurveHeight = 0.3;
    beam.beam.profileAngle = 0.4;
    beam.beam.anchorPoint = 6;
    // The mask says which fields are to be written. A field set on the element but left out of the
    // mask would not reach the project, so the two lists must stay in step.
    API_ElementMask mask;
    ACAPI_ELEMENT_MASK_SET(mask, API_BeamType, level);
    ACAPI_ELEMENT_MASK_SET(mask, API_BeamType, offset);
    ACAPI_ELEMENT_MASK_SET(mask, API_BeamType, slantAngle);
    ACAPI_ELEMENT_MASK_SET(mask, API_BeamType, isSlanted);
    ACAPI_ELEMENT_MASK_SET(mask, API_BeamType, curveAngle);
    ACAPI_ELEMENT_MASK_SET(mask, API_BeamType, verticalCurveHeight);
    ACAPI_ELEMENT_MASK_SET(mask, API_BeamType, profileAngle);
    ACAPI_ELEMENT_MASK_SET(mask, API_BeamType, anchorPoint);
    ASSERT_EQ(inStep([&] { return ACAPI_Element_Change(&beam, &mask); }), NoError);
    // The element is read afresh, since the local copy would show the new values even if nothing
    // had been stored.
    const API_BeamType changed = Read("B-1").beam;
    EXPECT_EQ(changed.level, 2.5);
    EXPECT_EQ(changed.offset, 0.15);
    EXPECT_EQ(changed.slantAngle, 0.1);
    EXPECT_TRUE(changed.isSlanted);
    EXPECT_EQ(changed.curveAngle, 0.2);
    EXPECT_EQ(changed.verticalCurveHeight, 0.3);
    EXPECT_EQ(changed.profileAngle, 0.4);
    EXPECT_EQ(changed.anchorPoint, 6);

    // An anchor outside the section is refused with the rest of the change.
    beam.beam.level = 9.0;
    // The mask still covers both fields. The level of 9.0 goes along with the bad anchor to show
    // that the host stores nothing of a refused change, not even the fields that come before the
    // anchor.
    beam.beam.anchorPoint = 9;
    EXPECT_EQ(inStep([&] { return ACAPI_Element_Change(&beam, &mask); }), APIERR_BADPARS);
    EXPECT_EQ(Read("B-1").beam.level, 2.5);
    EXPECT_EQ(Read("B-1").beam.anchorPoint, 6);
}

TEST_F(HostModelRecordsTest, SegmentsCarryTheirSection)
{
    struct Case {
        const char* id;
        bool circular;
        Int32 shape;
        bool homogeneous;
        double width;
        double depth;
    };
    // The rows cover a segment that is neither circular nor homogeneous, a circular one with equal
    // width and depth, and a beam segment, which keeps its section in another record.
    const Case cases[] = {
        {"CS-1", false, 2, false, 0.4, 0.3},
        {"CS-2", true, 0, true, 0.3, 0.3},
        {"BS-1", false, 0, true, 0.2, 0.5},
    };
    for (const Case& c : cases) {
        const API_Element element = Read(c.id);
        // Column and beam segments carry the same section struct in different members, so the type
        // decides which one to read.
        const API_AssemblySegmentData& data = element.header.type.typeID == API_BeamSegmentID
                                                  ? element.beamSegment.assemblySegmentData
                                                  : element.columnSegment.assemblySegmentData;
        EXPECT_EQ(data.modelElemStructureType, API_BasicStructure) << c.id;
        EXPECT_EQ(data.isCircular, c.circular) << c.id;
        EXPECT_EQ(data.shapeCode, c.shape) << c.id;
        EXPECT_EQ(data.isHomogeneous, c.homogeneous) << c.id;
        EXPECT_EQ(data.nominalWidth, c.width) << c.id;
        EXPECT_EQ(data.nominalHeight, c.depth) << c.id;
    }
    EXPECT_EQ(Read("CS-1").columnSegment.venThick, 0.02);

    // The owner's memo hands out the same section.
    API_ElementMemo memo;
    // The segment is reached through its owner here, without its own id, and must agree with the
    // CS-1 row above.
    ASSERT_EQ(ACAPI_Element_GetMemo(Id("C-1"), &memo, APIMemoMask_ColumnSegment), NoError);
    ASSERT_EQ(memo.columnSegments.GetSize(), 1u);
    EXPECT_EQ(memo.columnSegments[0].assemblySegmentData.shapeCode, 2);
    EXPECT_FALSE(memo.columnSegments[0].assemblySegmentData.isHomogeneous);
}

TEST_F(HostModelRecordsTest, WriteThenReadGivesTheSameProject)
{
    const std::string text = Host::SaveProjectText();
    // A key that loading ignores and saving leaves out would still pass the round trip below,
    // because both projects would lack it. Looking for each key in the text closes that gap.
    for (const char* key : {"\"topOffset\"", "\"bottomOffset\"", "\"anchor\"", "\"slanted\"", "\"circular\"",
                            "\"shape\"", "\"homogeneous\"", "\"offset\"", "\"curveAngle\"",
                            "\"verticalCurveHeight\"", "\"profileAngle\"", "\"holes\"", "\"centerZ\""})
        EXPECT_NE(text.find(key), std::string::npos) << key;
    // Only B-2's cuts differ from the default pair.
    const std::size_t cuts = text.find("\"cuts\"");
    ASSERT_NE(cuts, std::string::npos);
    // The search starts one character past the first hit, so that it cannot find the same one
    // again.
    EXPECT_EQ(text.find("\"cuts\"", cuts + 1), std::string::npos);
    // The copy is taken before LoadText replaces the project.
    const Host::Model::Project before = Host::GetProject();
    LoadText(text);
    EXPECT_TRUE(Host::GetProject() == before);
    EXPECT_EQ(Host::SaveProjectText(), text);
}

// A plain TEST is enough, since no case needs the loaded project. Each case therefore resets the
// host itself.
TEST(HostModelRecordsFile, KeysOfOtherTypesAndBadValuesAreErrors)
{
    struct Case {
        const char* element;
        const char* path;
    };
    // Keys belong to certain types: a slab takes topOffset and a column bottomOffset, and each is
    // refused on the other. Cuts come as exactly two, so one or three fail on the list itself,
    // while a bad entry within a pair is named by its index. The value 1 is a number and does not
    // pass for a boolean.
    const Case cases[] = {
        {R"({"type": "Column", "placement": {"anchor": 9}})", "$.elements[0].placement.anchor"},
        {R"({"type": "Column", "placement": {"anchor": -1}})", "$.elements[0].placement.anchor"},
        {R"({"type": "Column", "placement": {"topOffset": 0.1}})", "$.elements[0].placement.topOffset"},
        {R"({"type": "Slab", "placement": {"bottomOffset": 0.1}})", "$.elements[0].placement.bottomOffset"},
        {R"({"type": "Slab", "placement": {"slanted": true}})", "$.elements[0].placement.slanted"},
        {R"({"type": "Slab", "placement": {"referencePlane": 4}})", "$.elements[0].placement.referencePlane"},
        {R"({"type": "Roof", "placement": {"referencePlane": 1}})", "$.elements[0].placement.referencePlane"},
        {R"({"type": "Wall", "level": 1})", "$.elements[0].level"},
        {R"({"type": "Column", "construction": {"circular": true}})", "$.elements[0].construction.circular"},
        {R"({"type": "BeamSegment", "construction": {"shape": -1}})", "$.elements[0].construction.shape"},
        {R"({"type": "ColumnSegment", "construction": {"homogeneous": 1}})",
         "$.elements[0].construction.homogeneous"},
        {R"({"type": "Beam", "placement": {"anchor": 9}})", "$.elements[0].placement.anchor"},
        {R"({"type": "Column", "placement": {"profileAngle": 0.1}})", "$.elements[0].placement.profileAngle"},
        {R"({"type": "Slab", "placement": {"offset": 0.1}})", "$.elements[0].placement.offset"},
        {R"({"type": "Beam", "construction": {"cuts": [{"type": 1}]}})", "$.elements[0].construction.cuts"},
        {R"({"type": "Beam", "construction": {"cuts": [{"type": 1}, {"type": 1}, {"type": 1}]}})",
         "$.elements[0].construction.cuts"},
        {R"({"type": "Beam", "construction": {"cuts": [{"type": 1}, {"angle": 0.1}]}})",
         "$.elements[0].construction.cuts[1]"},
        {R"({"type": "Beam", "construction": {"cuts": [{"type": 1}, {"type": 1, "side": 0}]}})",
         "$.elements[0].construction.cuts[1].side"},
        {R"({"type": "Beam", "construction": {"holes": [{"width": 0.1}]}})", "$.elements[0].construction.holes[0]"},
        {R"({"type": "Beam", "construction": {"holes": [{"width": -0.1, "height": 0.1}]}})",
         "$.elements[0].construction.holes[0].width"},
        {R"({"type": "Column", "construction": {"holes": []}})", "$.elements[0].construction.holes"},
    };
    for (const Case& c : cases) {
        Host::Reset();
        std::string error;
        // Each element is wrapped alone in an array, which is why every expected path starts with
        // $.elements[0].
        EXPECT_FALSE(Host::LoadProjectText(std::string(R"({"elements": [)") + c.element + "]}", "t.json", &error))
            << c.element;
        // Only the path is looked for, so the wording of the message may change without breaking
        // the test.
        EXPECT_NE(error.find(c.path), std::string::npos) << error;
    }
    // The last case must not leave its state behind for the next test.
    Host::Reset();
}

// ---- the 3D model ----

API_Component3D ReadComponent(API_3DTypeID type, Int32 index, Int32 body, GSErrCode* err)
{
    API_Component3D component;
    component.header.typeID = type;
    component.header.index = index;
    // For API_BodyID the index itself is the body's number and callers pass 0 here. For the other
    // kinds this names the body in which the index counts.
    component.header.bodyIndex = body;
    *err = ACAPI_ModelAccess_GetComponent(&component);
    // The component is returned even when the call failed, so a caller has to look at err before
    // using it.
    return component;
}

// For reads that must succeed. A failure is reported with type and index, but the test runs on
// with the returned component, so further failures may follow from the first.
API_Component3D Get(API_3DTypeID type, Int32 index, Int32 body)
{
    GSErrCode err = NoError;
    const API_Component3D component = ReadComponent(type, index, body, &err);
    EXPECT_EQ(err, NoError) << type << " " << index;
    return component;
}

// Only the guid of the header is filled in; the lookup needs nothing else.
API_ElemInfo3D Info(const API_Guid& guid)
{
    API_Elem_Head head;
    head.guid = guid;
    API_ElemInfo3D info;
    EXPECT_EQ(ACAPI_ModelAccess_Get3DInfo(head, &info), NoError);
    return info;
}

// The body comes first here, unlike in Get. The coordinates are the body's own, before its tranmat
// is applied.
API_Coord3D Vertex(Int32 body, Int32 index)
{
    const API_VertType v = Get(API_VertID, index, body).vert;
    return {v.x, v.y, v.z};
}

// The vertices of a polygon's contours, walked as a reader walks them: each polygon edge from
// its start, backwards for a negative reference. The chain must close.
GS::Array<GS::Array<Int32>> Contours(Int32 body, const API_PgonType& pgon)
{
    GS::Array<GS::Array<Int32>> contours;
    // The first contour is opened at once, because a zero reference only separates contours and
    // none stands before the first.
    contours.PushNew();
    // Vertices are numbered from 1, so 0 can stand for "no edge walked yet in this contour".
    Int32 previousEnd = 0;
    for (Int32 p = pgon.fpedg; p <= pgon.lpedg; ++p) {
        const Int32 ref = Get(API_PedgID, p, body).pedg.pedg;
        // A zero reference ends a contour. previousEnd is cleared with it, or the first edge of
        // the next contour would be expected to start where the last one stopped.
        if (ref == 0) {
            contours.PushNew();
            previousEnd = 0;
            continue;
        }
        // The sign gives only the direction. Edges are read by positive index, and a negative one
        // is refused.
        const API_EdgeType edge = Get(API_EdgeID, std::abs(ref), body).edge;
        // If edge 5 runs from vertex 3 to vertex 4, a reference of 5 walks 3 to 4 and -5 walks 4
        // to 3.
        const Int32 start = ref > 0 ? edge.vert1 : edge.vert2;
        const Int32 end = ref > 0 ? edge.vert2 : edge.vert1;
        if (previousEnd != 0) {
            EXPECT_EQ(start, previousEnd);
        }
        // Only the start is stored. The end turns up as the start of the following edge, so each
        // corner is listed once.
        contours.GetLast().Push(start);
        previousEnd = end;
    }
    // Fewer than three corners enclose no area. This also catches an empty contour left by two
    // breaks in a row or by one at the end.
    for (const GS::Array<Int32>& contour : contours) EXPECT_GE(contour.GetSize(), 3u);
    return contours;
}

// Deriving from the record fixture provides real elements, such as C-1 and S-1, to attach bodies
// to.
class HostComponent3DTest : public HostModelRecordsTest {};

TEST_F(HostComponent3DTest, BoxBodyHasSixOutwardQuadrilaterals)
{
    Host::Model::Body3D box = Host::MakeBoxBody({0, 0, 0}, {2, 1, 3});
    // The shift must come back in the body's matrix and must not be added to the vertices; the
    // checks around the centre below would fail if it were.
    box.tranmat.tmx[3] = 10.0;
    ASSERT_EQ(Host::Set3DModel(Id("C-1"), {box}), NoError);
    const API_ElemInfo3D info = Info(Id("C-1"));
    ASSERT_EQ(info.fbody, 1);
    ASSERT_EQ(info.lbody, 1);

    const API_BodyType body = Get(API_BodyID, 1, 0).body;
    // Six faces of four corners make 24 polygon edges. Two faces share each edge, which leaves 12,
    // and each face has its own normal.
    EXPECT_EQ(body.nPgon, 6);
    EXPECT_EQ(body.nPedg, 24);
    EXPECT_EQ(body.nEdge, 12);
    EXPECT_EQ(body.nVert, 8);
    EXPECT_EQ(body.nVect, 6);
    EXPECT_EQ(body.tranmat.tmx[3], 10.0);
    EXPECT_EQ(body.tranmat.tmx[0], 1.0);

    // Half of 2, 1 and 3, in the body's own coordinates without the shift of 10.
    const API_Coord3D centre{1.0, 0.5, 1.5};
    std::set<Int32> edgesSeen;
    for (Int32 i = 1; i <= body.nPgon; ++i) {
        const API_PgonType pgon = Get(API_PgonID, i, 1).pgon;
        // Both ends of the range are included, hence the 1. Exactly four entries also means that
        // no contour break is stored for a face without holes.
        EXPECT_EQ(pgon.lpedg - pgon.fpedg + 1, 4) << i;
        const GS::Array<GS::Array<Int32>> contours = Contours(1, pgon);
        ASSERT_EQ(contours.GetSize(), 1u) << i;
        ASSERT_EQ(contours[0].GetSize(), 4u) << i;
        // The index is passed on unchanged below, and vectors count from 1, so neither zero nor a
        // negative value would do.
        ASSERT_GT(pgon.ivect, 0) << i;
        const API_VectType n = Get(API_VectID, pgon.ivect, 1).vect;
        EXPECT_DOUBLE_EQ(n.x * n.x + n.y * n.y + n.z * n.z, 1.0) << i;
        // Every corner lies on the face's plane, on the side away from the box's centre.
        const API_Coord3D first = Vertex(1, contours[0][0]);
        for (Int32 v : contours[0]) {
            const API_Coord3D p = Vertex(1, v);
            EXPECT_DOUBLE_EQ(n.x * (p.x - first.x) + n.y * (p.y - first.y) + n.z * (p.z - first.z), 0.0);
        }
        // On the face at x = 2 the normal is (1, 0, 0), and the corner lies 2 - 1 = 1 from the
        // centre along it. A normal pointing inwards would give -1.
        EXPECT_GT(n.x * (first.x - centre.x) + n.y * (first.y - centre.y) + n.z * (first.z - centre.z), 0.0) << i;
        // Counter-clockwise seen from outside: the first corner's turn agrees with the normal.
        const API_Coord3D a = Vertex(1, contours[0][1]);
        const API_Coord3D b = Vertex(1, contours[0][2]);
        const API_Coord3D e1{a.x - first.x, a.y - first.y, a.z - first.z};
        const API_Coord3D e2{b.x - a.x, b.y - a.y, b.z - a.z};
        // The normal is multiplied with the cross product of two successive edges. On the top
        // face, going (0, 0, 3), (2, 0, 3), (2, 1, 3), the edges (2, 0, 0) and (0, 1, 0) give (0,
        // 0, 2), so the turn is 2. Walked the other way round it would be negative.
        const double turn = n.x * (e1.y * e2.z - e1.z * e2.y) + n.y * (e1.z * e2.x - e1.x * e2.z) +
                            n.z * (e1.x * e2.y - e1.y * e2.x);
        EXPECT_GT(turn, 0.0) << i;
        for (Int32 p = pgon.fpedg; p <= pgon.lpedg; ++p) edgesSeen.insert(Get(API_PedgID, p, 1).pedg.pedg);
    }
    // Each edge is walked once each way by the two faces that share it.
    EXPECT_EQ(edgesSeen.size(), 24u);
    for (Int32 e = 1; e <= 12; ++e) {
        EXPECT_EQ(edgesSeen.count(e), 1u) << e;
        EXPECT_EQ(edgesSeen.count(-e), 1u) << e;
    }
}

TEST_F(HostComponent3DTest, HoleFollowsAContourBreak)
{
    Host::Model::Face3D face;
    face.normal = {0, 0, 1};
    face.material = 7;
    face.contours.Push({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}});
    // The hole runs clockwise, opposite to the outer contour, as seen against the normal.
    face.contours.Push({{1, 1, 0}, {1, 2, 0}, {2, 2, 0}, {2, 1, 0}});
    ASSERT_EQ(Host::Set3DModel(Id("S-1"), {Host::Body3DFromFaces({face})}), NoError);

    // The body number is asked for and not assumed, since bodies are numbered across all elements.
    const Int32 b = Info(Id("S-1")).fbody;
    const API_PgonType pgon = Get(API_PgonID, 1, b).pgon;
    EXPECT_EQ(pgon.fpedg, 1);
    // Four outer edges, one break and four hole edges make nine entries, with the break in fifth
    // place.
    EXPECT_EQ(pgon.lpedg, 9);
    EXPECT_EQ(pgon.iumat, 7);
    EXPECT_EQ(Get(API_PedgID, 5, b).pedg.pedg, 0);
    const GS::Array<GS::Array<Int32>> contours = Contours(b, pgon);
    ASSERT_EQ(contours.GetSize(), 2u);
    EXPECT_EQ(contours[0].GetSize(), 4u);
    EXPECT_EQ(contours[1].GetSize(), 4u);
    // The first corner of the second contour is the hole's (1, 1, 0), which shows that the
    // contours keep their order.
    EXPECT_EQ(Vertex(b, contours[1][0]).x, 1.0);
}

TEST_F(HostComponent3DTest, BodiesAreNumberedThroughTheProject)
{
    const Host::Model::Body3D box = Host::MakeBoxBody({0, 0, 0}, {1, 1, 1});
    // The same box given twice makes two bodies, each with its own number.
    ASSERT_EQ(Host::Set3DModel(Id("C-1"), {box, box}), NoError);
    ASSERT_EQ(Host::Set3DModel(Id("B-1"), {Host::MakeBoxBody({0, 0, 0}, {5, 1, 1})}), NoError);

    const API_ElemInfo3D column = Info(Id("C-1"));
    EXPECT_EQ(column.fbody, 1);
    EXPECT_EQ(column.lbody, 2);
    const API_ElemInfo3D beam = Info(Id("B-1"));
    EXPECT_EQ(beam.fbody, 3);
    EXPECT_EQ(beam.lbody, 3);
    // Vertices count from 1 again within each body. Counted through the project, vertex 7 would
    // lie in the first unit box, where x is at most 1.
    EXPECT_EQ(Get(API_VertID, 7, 3).vert.x, 5.0);
    const API_ElemInfo3D none = Info(Id("S-1"));
    // An element without bodies is no error: the range is 0 to 0. A reader must test for that,
    // because a loop from fbody to lbody would still run once.
    EXPECT_EQ(none.fbody, 0);
    EXPECT_EQ(none.lbody, 0);

    API_Elem_Head unknown;
    unknown.guid = APINULLGuid;
    API_ElemInfo3D info;
    EXPECT_EQ(ACAPI_ModelAccess_Get3DInfo(unknown, &info), APIERR_BADID);
    // The guid is unknown here too, so APIERR_BADPARS shows that the missing result pointer is
    // noticed first.
    EXPECT_EQ(ACAPI_ModelAccess_Get3DInfo(unknown, nullptr), APIERR_BADPARS);
    EXPECT_EQ(Host::Set3DModel(APINULLGuid, {box}), APIERR_BADID);
}

TEST_F(HostComponent3DTest, IndicesOutsideTheModelAreRefused)
{
    ASSERT_EQ(Host::Set3DModel(Id("C-1"), {Host::MakeBoxBody({0, 0, 0}, {1, 1, 1})}), NoError);
    struct Case {
        API_3DTypeID type;
        Int32 index;
        Int32 body;
        GSErrCode expected;
    };
    // For most kinds the last valid index stands beside the first one past it, such as polygons 6
    // and 7 or vertices 8 and 9. A negative edge index is refused, so a reader has to strip the
    // sign of a reference first. A type that cannot be read gives APIERR_BADPARS even though index
    // and body are in range.
    const Case cases[] = {
        {API_BodyID, 0, 0, APIERR_BADINDEX},   {API_BodyID, 2, 0, APIERR_BADINDEX},
        {API_BodyID, -1, 0, APIERR_BADINDEX},  {API_PgonID, 0, 1, APIERR_BADINDEX},
        {API_PgonID, 7, 1, APIERR_BADINDEX},   {API_PgonID, 6, 1, NoError},
        {API_PgonID, 1, 2, APIERR_BADINDEX},   {API_PgonID, 1, 0, APIERR_BADINDEX},
        {API_PedgID, 25, 1, APIERR_BADINDEX},  {API_PedgID, 24, 1, NoError},
        {API_EdgeID, 13, 1, APIERR_BADINDEX},  {API_EdgeID, -1, 1, APIERR_BADINDEX},
        {API_VertID, 9, 1, APIERR_BADINDEX},   {API_VertID, 8, 1, NoError},
        {API_VectID, 7, 1, APIERR_BADINDEX},   {API_VectID, 6, 1, NoError},
        {API_Undefined3DID, 1, 1, APIERR_BADPARS}, {static_cast<API_3DTypeID>(7), 1, 1, APIERR_BADPARS},
    };
    for (const Case& c : cases) {
        GSErrCode err = NoError;
        // Only the error matters here, so the returned component is dropped.
        ReadComponent(c.type, c.index, c.body, &err);
        EXPECT_EQ(err, c.expected) << c.type << " " << c.index << " in " << c.body;
    }
    EXPECT_EQ(ACAPI_ModelAccess_GetComponent(nullptr), APIERR_BADPARS);
}

TEST_F(HostComponent3DTest, ErrorsAreInjectedPerCallAndPerBody)
{
    Host::Model::Body3D hidden = Host::MakeBoxBody({0, 0, 0}, {1, 1, 1});
    hidden.error = APIERR_NO3DBODY;
    ASSERT_EQ(Host::Set3DModel(Id("C-1"), {Host::MakeBoxBody({0, 0, 0}, {1, 1, 1}), hidden}), NoError);
    GSErrCode err = NoError;
    // The body keeps its number 2: the answer is its own error and not APIERR_BADINDEX. Its
    // polygons give the same error, while body 1 still reads.
    ReadComponent(API_BodyID, 2, 0, &err);
    EXPECT_EQ(err, APIERR_NO3DBODY);
    ReadComponent(API_PgonID, 1, 2, &err);
    EXPECT_EQ(err, APIERR_NO3DBODY);
    ReadComponent(API_BodyID, 1, 0, &err);
    EXPECT_EQ(err, NoError);

    // One kind of component fails on its own; the others still read, and every call counts.
    Host::FailHostCall("ACAPI_ModelAccess_GetComponent/pgon", APIERR_NO3DBODY, 1);
    // The last argument of FailHostCall lets one call through first, counted from when the failure
    // was planted. The polygon read above does not use it up.
    ReadComponent(API_PgonID, 1, 1, &err);
    EXPECT_EQ(err, NoError);
    ReadComponent(API_PgonID, 2, 1, &err);
    EXPECT_EQ(err, APIERR_NO3DBODY);
    ReadComponent(API_VertID, 1, 1, &err);
    EXPECT_EQ(err, NoError);
    // Failed reads count too: one polygon read before the failure was planted and two after it.
    // With two body reads and one vertex read, the plain name comes to six.
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_ModelAccess_GetComponent/pgon"), 3);
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_ModelAccess_GetComponent/body"), 2);
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_ModelAccess_GetComponent"), 6);

    Host::FailHostCall("ACAPI_ModelAccess_GetComponent", APIERR_GENERAL);
    // A failure planted under the plain name hits any kind of component, here a vertex. With no
    // number to let through, the next call fails.
    ReadComponent(API_VertID, 1, 1, &err);
    EXPECT_EQ(err, APIERR_GENERAL);

    Host::FailHostCall("ACAPI_ModelAccess_Get3DInfo", APIERR_GENERAL);
    API_Elem_Head head;
    head.guid = Id("C-1");
    API_ElemInfo3D info;
    EXPECT_EQ(ACAPI_ModelAccess_Get3DInfo(head, &info), APIERR_GENERAL);
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_ModelAccess_Get3DInfo"), 1);
}

}  // namespace
