// Favourites and tool defaults of walls, slabs, beams, roofs and objects written in the project
// file: how they read back through the host's calls, the roof record, the writer's round trip
// and the loader's refusals.
#include <gtest/gtest.h>

#include <string>

#include "API/ElementMemo.hpp"
#include "API/ElementRecords.hpp"
#include "API/ErrorCodes.hpp"
#include "API/Favorites.hpp"
#include "HostTest.hpp"
#include "Project.hpp"

namespace {

// Each test starts from host_settings.json, which holds five favourites, tool defaults for at
// least beams and roofs, and the project elements O-1, R-1 and R-PLAIN. The numbers expected below
// are those of that file.
class HostSettingsFileTest : public TestHost::HostTest {
protected:
    void SetUp() override
    {
        TestHost::HostTest::SetUp();
        Load("host_settings.json");
    }

    // Fetches a favourite together with its memo. The memo has to be emplaced before the call,
    // because the host leaves it out when the caller has not made room for it. A failed fetch is
    // reported with EXPECT, as ASSERT cannot be used in a function that returns a value, so the
    // test then goes on with an incomplete record.
    static API_Favorite Favorite(const char* name)
    {
        API_Favorite favorite;
        favorite.name = name;
        favorite.memo.emplace();
        EXPECT_EQ(ACAPI_Favorite_Get(&favorite), NoError) << name;
        return favorite;
    }
};

TEST_F(HostSettingsFileTest, WallAndSlabSettingsReadAsTheirRecords)
{
    const API_WallType wall = Favorite("Wall").element.wall;
    EXPECT_EQ(wall.modelElemStructureType, API_CompositeStructure);
    EXPECT_EQ(wall.composite, 3);
    EXPECT_EQ(wall.thickness, 0.3);
    // The profile index is kept beside the composite although the structure in use is the
    // composite one.
    EXPECT_EQ(wall.profileAttr, 4);
    EXPECT_TRUE(wall.flipped);
    EXPECT_EQ(wall.height, 2.7);
    EXPECT_EQ(wall.referenceLineLocation, 1);
    // 0.15 is half the thickness of 0.3. Halving a double loses no bits, so the exact comparison
    // holds.
    EXPECT_EQ(wall.offset, 0.15);  // from the location, as for a wall of the project
    EXPECT_EQ(wall.zoneRel, 1);
    EXPECT_EQ(wall.type, APIWtyp_Poly);  // settings hold no polygon to need
    EXPECT_EQ(wall.profileType, APISect_Slanted);
    EXPECT_EQ(wall.slantAlpha, 1.2);
    EXPECT_EQ(wall.relativeTopStory, 1);
    EXPECT_EQ(Favorite("Wall").element.header.layer, 2);

    const API_SlabType slab = Favorite("Slab").element.slab;
    EXPECT_EQ(slab.modelElemStructureType, API_BasicStructure);
    EXPECT_EQ(slab.buildingMaterial, 1);
    EXPECT_EQ(slab.thickness, 0.02);
    EXPECT_EQ(slab.level, 0.02);
    EXPECT_EQ(slab.referencePlaneLocation, 3);
    // Here too the offset is half the thickness: 0.01 of 0.02, with the reference plane at 3, the
    // value just below the 4 that the loader refuses further down.
    EXPECT_EQ(slab.offsetFromTop, 0.01);

    const API_ObjectType object = Favorite("Object").element.object;
    EXPECT_TRUE(object.reflected);
    EXPECT_TRUE(object.fixedAngle);
    EXPECT_EQ(object.displayKind, 257);
    EXPECT_EQ(object.displayDetail, 1);
    // An object of the project for contrast: its display detail reads -1, where the favourite's
    // reads 1.
    API_Element element;
    element.header.guid = Id("O-1");
    ASSERT_EQ(ACAPI_Element_Get(&element), NoError);
    EXPECT_EQ(element.object.displayDetail, -1);
}

// A beam's settings are split between record and memo: the record holds the number of segments,
// while the segments, cuts, holes and length schemes are lists of the memo. The test checks that
// the two agree, first for a favourite and then for the tool's defaults.
TEST_F(HostSettingsFileTest, BeamSettingsCarryTheirSegmentsCutsHolesAndSchemes)
{
    // Held in a variable because the beam and memo references below point into it.
    const API_Favorite favorite = Favorite("Skirting");
    const API_BeamType& beam = favorite.element.beam;
    EXPECT_EQ(beam.nSegments, 2u);
    EXPECT_EQ(beam.level, 0.1);
    EXPECT_EQ(beam.anchorPoint, 4);
    EXPECT_TRUE(beam.isFlipped);
    EXPECT_EQ(beam.offset, 0.01);
    EXPECT_TRUE(beam.isSlanted);
    EXPECT_EQ(beam.slantAngle, 0.1);

    const API_ElementMemo& memo = *favorite.memo;
    // The sizes are asserted, not just expected, since the lines after them index into the lists.
    ASSERT_EQ(memo.beamSegments.GetSize(), 2u);
    const API_AssemblySegmentData& first = memo.beamSegments[0].assemblySegmentData;
    EXPECT_EQ(first.modelElemStructureType, API_BasicStructure);
    EXPECT_EQ(first.buildingMaterial, 2);
    EXPECT_EQ(first.nominalWidth, 0.02);
    EXPECT_EQ(first.nominalHeight, 0.08);
    // The segment stays 0.02 wide and 0.08 high although it is marked circular: the values are
    // read as they stand and not made to match.
    EXPECT_TRUE(first.isCircular);
    EXPECT_EQ(first.shapeCode, 1);
    EXPECT_FALSE(first.isHomogeneous);
    EXPECT_EQ(memo.beamSegments[0].head.type.typeID, API_BeamSegmentID);
    EXPECT_EQ(memo.beamSegments[1].assemblySegmentData.modelElemStructureType, API_ProfileStructure);
    EXPECT_EQ(memo.beamSegments[1].assemblySegmentData.profileAttr, 4);
    ASSERT_EQ(memo.assemblySegmentCuts.GetSize(), 2u);
    EXPECT_EQ(memo.assemblySegmentCuts[0].cutType, APIAssemblySegmentCut_Square);
    EXPECT_EQ(memo.assemblySegmentCuts[1].cutType, 2);
    EXPECT_EQ(memo.assemblySegmentCuts[1].customAngle, 0.5);
    ASSERT_EQ(memo.beamHoles.GetSize(), 1u);
    EXPECT_EQ(memo.beamHoles[0].height, 0.02);
    ASSERT_EQ(memo.assemblySegmentSchemes.GetSize(), 2u);
    // There is one scheme for each segment, and the segments share the length evenly: two of them
    // give 1 / 2 each.
    for (const API_AssemblySegmentSchemeData& scheme : memo.assemblySegmentSchemes) {
        EXPECT_EQ(scheme.lengthType, APIAssemblySegment_Proportional);
        EXPECT_EQ(scheme.lengthProportion, 0.5);
    }

    // The tool's defaults give theirs the same way.
    API_Element defaults;
    // The header's type tells the call which tool's defaults to read, so it must be set first.
    defaults.header.type = API_ElemType(API_BeamID);
    API_ElementMemo defaultsMemo;
    ASSERT_EQ(ACAPI_Element_GetDefaults(&defaults, &defaultsMemo), NoError);
    EXPECT_EQ(defaults.beam.nSegments, 3u);
    EXPECT_EQ(defaultsMemo.beamSegments.GetSize(), 3u);
    // The number of cuts does not follow the segments: there are two cuts here for three segments,
    // and also two for the favourite's two.
    EXPECT_EQ(defaultsMemo.assemblySegmentCuts.GetSize(), 2u);
    ASSERT_EQ(defaultsMemo.assemblySegmentSchemes.GetSize(), 3u);
    // Three segments give a third each. A third has no exact binary form, so this comparison
    // allows for rounding, unlike the 0.5 above.
    EXPECT_DOUBLE_EQ(defaultsMemo.assemblySegmentSchemes[2].lengthProportion, 1.0 / 3.0);
}

// The same roof record is read from four places: a fully described roof of the project, one that
// leaves its values out, a favourite and the tool's defaults.
TEST_F(HostSettingsFileTest, RoofsOfProjectAndSettingsReadTheirPlane)
{
    API_Element element;
    element.header.guid = Id("R-1");
    ASSERT_EQ(ACAPI_Element_Get(&element), NoError);
    const API_RoofType& roof = element.roof;
    EXPECT_EQ(roof.roofClass, API_PlaneRoofClass);
    EXPECT_EQ(roof.modelElemStructureType, API_CompositeStructure);
    EXPECT_EQ(roof.composite, 3);
    EXPECT_EQ(roof.thickness, 0.3);
    EXPECT_EQ(roof.level, 2.8);
    // Slopes are signed; the loader takes values on both sides of zero, below π/2 in size.
    EXPECT_EQ(roof.slopeAngle, -0.5);
    EXPECT_EQ(roof.pivotBegC.x, 0.0);
    EXPECT_EQ(roof.pivotEndC.x, 4.0);
    EXPECT_EQ(roof.sideFlag, 1);
    EXPECT_EQ(roof.edgeTrim.kind, 3);
    EXPECT_EQ(roof.edgeTrim.angle, 1.2);

    // Left out: one plane, flat, plumb edges.
    element = API_Element();
    // The record was made anew just before, so that nothing read for R-1 can pass for a default of
    // R-PLAIN.
    element.header.guid = Id("R-PLAIN");
    ASSERT_EQ(ACAPI_Element_Get(&element), NoError);
    EXPECT_EQ(element.roof.roofClass, API_PlaneRoofClass);
    EXPECT_EQ(element.roof.sideFlag, 0);
    EXPECT_EQ(element.roof.edgeTrim.kind, 0);
    // The double nearest to π/2, an upright edge.
    EXPECT_EQ(element.roof.edgeTrim.angle, 1.5707963267948966);

    const API_RoofType favorite = Favorite("Roof").element.roof;
    EXPECT_EQ(favorite.roofClass, API_PolyRoofClass);
    EXPECT_EQ(favorite.level, 0.5);
    EXPECT_EQ(favorite.slopeAngle, 0.25);
    EXPECT_EQ(favorite.pivotBegC.y, 2.0);
    EXPECT_EQ(favorite.pivotEndC.y, 5.0);
    // Kind and angle of the trim are independent: the favourite has kind 1 with the upright angle,
    // while the tool's defaults below have kind 0 with an angle of 0.75.
    EXPECT_EQ(favorite.edgeTrim.kind, 1);
    EXPECT_EQ(favorite.edgeTrim.angle, 1.5707963267948966);
    API_Element defaults;
    defaults.header.type = API_ElemType(API_RoofID);
    // The memo may be null when only the record is wanted.
    ASSERT_EQ(ACAPI_Element_GetDefaults(&defaults, nullptr), NoError);
    EXPECT_EQ(defaults.roof.edgeTrim.kind, 0);
    EXPECT_EQ(defaults.roof.edgeTrim.angle, 0.75);
}

// Comparing the project before and after is not enough: a key that the loader dropped would be
// missing on both sides and the two would still be equal. The written text is therefore searched
// for each key first, then loaded into an emptied project and compared both as a model and as
// text.
TEST_F(HostSettingsFileTest, EveryNewKeyRoundTripsThroughTheWriter)
{
    // A copy, because the project is reset before the comparison.
    const Host::Model::Project loaded = Host::GetProject();
    const std::string written = Host::SaveProjectText();
    for (const char* key :
         {"\"segments\"", "\"pivotLine\"", "\"edgeTrim\"", "\"sideFlag\"", "\"slopeAngle\"", "\"class\"",
          "\"reflected\"", "\"displayDetail\"", "\"referencePlane\"", "\"zoneRelation\"", "\"nominalWidth\"",
          "\"homogeneous\"", "\"cuts\"", "\"holes\""})
        EXPECT_NE(written.find(key), std::string::npos) << key;
    Host::ResetProject();
    LoadText(written);
    EXPECT_TRUE(Host::GetProject() == loaded);
    EXPECT_EQ(Host::SaveProjectText(), written);
    // The three empty segments of the beam defaults stay three.
    EXPECT_NE(written.find("\"segments\": [\n        {},\n        {},\n        {}\n      ]"), std::string::npos)
        << written;
}

TEST_F(HostSettingsFileTest, BadSettingsAndRoofValuesAreRefusedWithTheirPath)
{
    // The message is a piece of the expected error. Where it is only a path, the wording of the
    // refusal is left open.
    struct Case {
        const char* json;
        const char* message;
    };
    // Each case has one mistake. The angles lie just past their limits: 1.5708 is over π/2
    // (1.570796...), 3.1416 is over π (3.141592...), and a trim angle of 0 is refused as well.
    // Composite 9 and building material 7 are unknown because the case's own text lists none. The
    // same roof keys are tried on elements and on favourites, since the path in the error must
    // name the right one.
    const Case cases[] = {
        // Keys of built elements: only for walls, slabs, beams and roofs, each as the type takes it.
        {R"({"favorites": [{"name": "F", "type": "Object", "placement": {}}]})",
         "favorites[0].placement: only settings of walls, slabs, beams and roofs take \"placement\""},
        {R"({"defaults": {"Window": {"structure": "basic"}}})", "defaults.Window.structure: only settings"},
        {R"({"favorites": [{"name": "F", "type": "Slab", "wall": {}}]})", "favorites[0].wall: the element's type"},
        {R"({"favorites": [{"name": "F", "type": "Wall", "segments": []}]})", "favorites[0].segments: the element"},
        {R"({"favorites": [{"name": "F", "type": "Slab", "roof": {}}]})", "favorites[0].roof: the element's type"},
        {R"({"favorites": [{"name": "F", "type": "Wall", "placement": {"anchor": 1}}]})", "placement.anchor"},
        {R"({"favorites": [{"name": "F", "type": "Wall", "construction": {"quantities": []}}]})",
         "favorites[0].construction.quantities: settings hold no quantities"},
        {R"({"favorites": [{"name": "F", "type": "Wall", "construction": 1}]})", "favorites[0].construction"},
        {R"({"favorites": [{"name": "F", "type": "Wall", "construction": {"thickness": -1}}]})",
         "construction.thickness"},
        {R"({"favorites": [{"name": "F", "type": "Wall", "composite": 9}]})", "unknown composite index 9"},
        {R"({"favorites": [{"name": "F", "type": "Slab", "placement": {"referencePlane": 4}}]})",
         "placement.referencePlane"},
        // Segments.
        {R"({"favorites": [{"name": "F", "type": "Beam", "segments": {}}]})", "favorites[0].segments"},
        {R"({"favorites": [{"name": "F", "type": "Beam", "segments": [{"position": [0, 0]}]}]})",
         "favorites[0].segments[0]"},
        {R"({"favorites": [{"name": "F", "type": "Beam", "segments": [{"buildingMaterial": 7}]}]})",
         "segments[0].buildingMaterial: unknown building material index 7"},
        {R"({"favorites": [{"name": "F", "type": "Beam", "segments": [{"construction": {"profileDrawing": {}}}]}]})",
         "segments[0].construction.profileDrawing: settings hold no profileDrawing"},
        {R"({"favorites": [{"name": "F", "type": "Beam", "segments": [{"construction": {"nominalWidth": -0.1}}]}]})",
         "segments[0].construction.nominalWidth"},
        // Roofs, as elements and as settings.
        {R"({"elements": [{"type": "Roof", "roof": {"class": 2}}]})", "elements[0].roof.class"},
        {R"({"elements": [{"type": "Roof", "roof": {"slopeAngle": 1.5708}}]})",
         "elements[0].roof.slopeAngle: expected a slope angle between -π/2 and π/2"},
        {R"({"elements": [{"type": "Roof", "roof": {"pivotLine": [[1, 1], [1, 1]]}}]})",
         "roof.pivotLine: the pivot line's ends must differ"},
        {R"({"elements": [{"type": "Roof", "roof": {"pivotLine": [[0, 0]]}}]})", "roof.pivotLine: expected a pivot"},
        {R"({"elements": [{"type": "Roof", "roof": {"sideFlag": -1}}]})", "roof.sideFlag"},
        {R"({"elements": [{"type": "Roof", "roof": {"edgeTrim": {"kind": 4}}}]})", "roof.edgeTrim.kind"},
        {R"({"elements": [{"type": "Roof", "roof": {"edgeTrim": {"angle": 0}}}]})",
         "roof.edgeTrim.angle: expected an angle between 0 and π"},
        {R"({"favorites": [{"name": "F", "type": "Roof", "roof": {"edgeTrim": {"angle": 3.1416}}}]})",
         "favorites[0].roof.edgeTrim.angle"},
        {R"({"elements": [{"type": "Roof", "roof": {"edgeTrim": {"side": 1}}}]})", "roof.edgeTrim"},
        {R"({"elements": [{"type": "Roof", "roof": {"pitch": 1}}]})", "elements[0].roof"},
        {R"({"elements": [{"type": "Slab", "roof": {}}]})", "elements[0].roof: the element's type"},
        {R"({"elements": [{"type": "Shell", "level": 1}]})", "elements[0].level"},
        // Object display values.
        {R"({"elements": [{"type": "Object", "displayKind": 40000}]})", "elements[0].displayKind"},
        {R"({"favorites": [{"name": "F", "type": "Wall", "reflected": true}]})", "favorites[0].reflected"},
        {R"({"elements": [{"type": "Lamp", "fixedAngle": 1}]})", "elements[0].fixedAngle"},
    };
    for (const Case& c : cases) {
        // Made anew for each case, so the text of an earlier refusal cannot satisfy a later one.
        std::string error;
        EXPECT_FALSE(Host::LoadProjectText(c.json, "t.json", &error)) << c.json;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.json << "\n" << error;
    }
    // The fixture stays loaded: a refused file changes nothing.
    EXPECT_EQ(Host::GetProject().favorites.GetSize(), 5u);
}

}  // namespace
