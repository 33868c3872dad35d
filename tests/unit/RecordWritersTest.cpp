// The writers that change an element's own record: GDL parameters through the host's parameter
// editing, layer and structure, coordinates.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "API/ErrorCodes.hpp"
#include "API/Undo.hpp"
#include "AddOnTest.hpp"
#include "HostCalls.hpp"
#include "HostLibraryParts.hpp"
#include "ParamConvert.hpp"
#include "Project.hpp"
#include "RecordWriters.hpp"

namespace {

// Angles go in as degrees and are stored in radians, so an input of 90 is compared with Pi / 2.
constexpr double Pi = 3.14159265358979323846;

// These small builders go through the add-on's own converters, so a test value has the form the
// writers meet in real use. The dictionary key is given later, by the test that adds the value.
ParamValue Int(Int32 v)
{
    ParamValue value;
    ConvertIntToParamValue(GetValueContext(), value, "", v);
    return value;
}

ParamValue Real(double v)
{
    ParamValue value;
    ConvertDoubleToParamValue(value, "", v);
    return value;
}

ParamValue Text(const GS::UniString& v)
{
    ParamValue value;
    ConvertStringToParamValue(value, "", v);
    return value;
}

ParamValue Bool(bool v)
{
    ParamValue value;
    ConvertBoolToParamValue(GetValueContext(), value, "", v);
    return value;
}

// A number shown rounded whose format asks for the unrounded one.
ParamValue Raw(double shown, double raw)
{
    // The two numbers must differ for the choice to be visible. With 0.812 shown and 0.8123 raw, a
    // stored 0.8123 proves that the raw value was sent.
    ParamValue value = Real(shown);
    value.val.rawDoubleValue = raw;
    value.val.formatstring.writeRaw = true;
    return value;
}

// The fixture loads the project anew before each test, so a test may change elements freely. The
// helpers look elements up by id on each call and therefore see the state after a write.
class RecordWritersTest : public TestHost::AddOnTest {
protected:
    void SetUp() override
    {
        TestHost::AddOnTest::SetUp();
        Load("record_writers.json");
    }

    // The id must belong to an element of the loaded project, because the lookup result is
    // dereferenced without a check.
    static const Host::Model::Element& Element(const char* id)
    {
        return *Host::Model::FindElement(Host::GetProject(), Id(id));
    }

    // The parameters are searched in order and the first one with the name is returned. An unknown
    // name marks the test as failed but lets it run on with an empty parameter.
    static const API_AddParType& Gdl(const char* id, const char* name)
    {
        for (const API_AddParType& p : Element(id).gdlParameters)
            if (p.name == name) return p;
        ADD_FAILURE() << name;
        // The function returns a reference, so the fallback has to outlive the call. A plain local
        // would leave the caller with a dangling reference.
        static const API_AddParType none;
        return none;
    }

    // Runs a writer inside an undo step, as the synchronisation does.
    static bool Write(bool (*writer)(const API_Guid&, ParamDict&), const char* id, ParamDict params)
    {
        // Stays false if the command never runs the lambda. The dictionary is taken by value, so
        // whatever the writer does to it does not reach the caller's copy.
        bool written = false;
        const API_Guid guid = Id(id);
        ACAPI_CallUndoableCommand("test", [&]() -> GSErrCode {
            written = writer(guid, params);
            // The undo step reports success even when the writer refuses. The refusal reaches the
            // test only through the captured flag.
            return NoError;
        });
        return written;
    }
};

// One dictionary mixes parameters of different types with entries that must be passed over, so the
// test also shows that a skipped entry does not stop the others.
TEST_F(RecordWritersTest, GdlValuesAreSentByTheParametersType)
{
    ParamDict params;
    params.Add("{@gdl:len}", Raw(0.812, 0.8123));
    params.Add("{@gdl:cnt}", Int(5));
    // The line type is given by name and has to arrive as its attribute index, which is 4 for this
    // name in the project.
    params.Add("{@gdl:lt}", Text("Dashed"));
    params.Add("{@gdl:mat}", Int(7));
    params.Add("{@gdl:pen}", Int(12));
    // The text is longer than the writer lets through: of 600 characters, 511 are expected to
    // arrive.
    params.Add("{@gdl:txt}", Text(GS::UniString(std::string(600, 'x').c_str())));
    params.Add("{@gdl:flag}", Bool(true));
    // An array parameter takes no single value. The 9.0 must leave its elements 1.0 and 2.0 as
    // they were, and the unknown name on the next line must not make the writer fail.
    params.Add("{@gdl:arr}", Real(9.0));
    params.Add("{@gdl:missing}", Real(9.0));
    // The number 9 differs from the 1.0 expected afterwards, so an invalid value that was sent by
    // mistake would be noticed.
    ParamValue invalid = Int(9);
    invalid.isValid = false;
    params.Add("{@gdl:sw}", invalid);

    ASSERT_TRUE(Write(ParamHelpers::WriteGDL, "O-1", params));
    EXPECT_EQ(Gdl("O-1", "len").value.real, 0.8123);
    EXPECT_EQ(Gdl("O-1", "cnt").value.real, 5.0);
    EXPECT_EQ(Gdl("O-1", "lt").value.real, 4.0);
    EXPECT_EQ(Gdl("O-1", "mat").value.real, 7.0);
    EXPECT_EQ(Gdl("O-1", "pen").value.real, 12.0);
    EXPECT_EQ(Gdl("O-1", "txt").value.uStr.GetLength(), 511u);
    EXPECT_EQ(Gdl("O-1", "flag").value.real, 1.0);
    EXPECT_EQ(Gdl("O-1", "sw").value.real, 1.0);
    EXPECT_EQ(Gdl("O-1", "arr").value.realArray, (GS::Array<double>{1.0, 2.0}));
    // The parameter script runs once for the whole write, not once per changed parameter.
    EXPECT_EQ(Host::GetParameterScriptRuns(), std::vector<API_Guid>{Id("O-1")});
    EXPECT_FALSE(Host::IsParameterEditingOpen());
}

// Out-of-range indices are left out while the valid count in the same dictionary still goes
// through, so the writer reports success. Pen 300 leaves 3, material 0 leaves 1, and the count
// becomes 9.
TEST_F(RecordWritersTest, ValuesThatWouldZeroAParameterAreNotSent)
{
    ParamDict params;
    params.Add("{@gdl:pen}", Int(300));
    params.Add("{@gdl:mat}", Int(0));
    params.Add("{@gdl:sw}", Int(0));  // light switches get no value
    params.Add("{@gdl:cnt}", Int(9));
    ASSERT_TRUE(Write(ParamHelpers::WriteGDL, "O-1", params));
    EXPECT_EQ(Gdl("O-1", "pen").value.real, 3.0);
    EXPECT_EQ(Gdl("O-1", "mat").value.real, 1.0);
    EXPECT_EQ(Gdl("O-1", "sw").value.real, 1.0);
    EXPECT_EQ(Gdl("O-1", "cnt").value.real, 9.0);

    // A name that is no line type falls back to the text's number: 1 for any other text.
    params.Clear();
    // The line type is written alone here, so the result of the writer depends on this value and
    // not on a neighbour that succeeds.
    params.Add("{@gdl:lt}", Text("No such line"));
    ASSERT_TRUE(Write(ParamHelpers::WriteGDL, "O-1", params));
    EXPECT_EQ(Gdl("O-1", "lt").value.real, 1.0);
}

TEST_F(RecordWritersTest, FailedChangeClosesTheEditingAndChangesNothing)
{
    // This has to be a copy. A reference would follow the element, and the comparison below would
    // then hold even after a change.
    const GS::Array<API_AddParType> before = Element("O-1").gdlParameters;
    // The failure is injected into the call that changes a parameter, at a point where the editing
    // is already open. The writer then has to close it, drop both values and leave the script
    // alone.
    Host::FailHostCall("ACAPI_LibraryPart_ChangeAParameter", APIERR_BADPARS, 1);
    ParamDict params;
    params.Add("{@gdl:len}", Real(0.9));
    params.Add("{@gdl:cnt}", Int(9));
    EXPECT_FALSE(Write(ParamHelpers::WriteGDL, "O-1", params));
    EXPECT_FALSE(Host::IsParameterEditingOpen());
    EXPECT_EQ(Element("O-1").gdlParameters, before);
    EXPECT_TRUE(Host::GetParameterScriptRuns().empty());
    EXPECT_NE(Host::GetReportText().find("ParamHelpers::WriteGDL: ACAPI_LibraryPart_ChangeAParameter"),
              std::string::npos)
        << Host::GetReportText();
}

// A panel keeps its parameters in a separate object. The value must land in that object, while the
// script has to run for the panel itself.
TEST_F(RecordWritersTest, CurtainWallPanelWritesItsObjectAndRunsItsOwnScript)
{
    ParamDict params;
    params.Add("{@gdl:thk}", Real(0.02));
    ASSERT_TRUE(Write(ParamHelpers::WriteGDL, "CWP-1", params));
    EXPECT_EQ(Gdl("PANEL-OBJ", "thk").value.real, 0.02);
    EXPECT_EQ(Host::GetParameterScriptRuns(), std::vector<API_Guid>{Id("CWP-1")});
}

// The first write proves that the layer can be moved by name, so the refusal in the second comes
// from the unknown name alone.
TEST_F(RecordWritersTest, LayerMovesAndAnUnknownLayerStopsTheWriter)
{
    ParamDict params;
    params.Add("{@attrib:layer}", Text("Doors"));
    ASSERT_TRUE(Write(ParamHelpers::WriteAttribute, "W-1", params));
    EXPECT_EQ(Element("W-1").layer, 2);

    params.Clear();
    params.Add("{@attrib:layer}", Text("Nowhere"));
    // This switch would succeed on its own for the same wall. The structure staying basic shows
    // that the writer stops at the failed layer instead of going on to the next key.
    params.Add("{@attrib:compositetype}", Text("многослойка"));
    EXPECT_FALSE(Write(ParamHelpers::WriteAttribute, "W-1", params));
    EXPECT_EQ(Element("W-1").layer, 2);
    EXPECT_EQ(Element("W-1").record.structure, API_BasicStructure);
    EXPECT_NE(Host::GetReportText().find("ACAPI_Attribute_Search - Nowhere"), std::string::npos);
}

// Each row names one key and the full record expected afterwards. The return value tells whether
// something was written, so asking for the structure that is already set gives false.
TEST_F(RecordWritersTest, StructureSwitchesWhereTheElementAndTheCompositeAllowIt)
{
    struct Case {
        const char* id;
        const char* key;
        ParamValue value;
        bool written;
        API_ModelElemStructureType structure;
        API_AttributeIndex composite;
        API_AttributeIndex buildingMaterial;
    };
    // W-1 begins as a basic structure with composite 6 and building material 5. Switching to
    // composite keeps both indices and changes only the structure, while a material name changes
    // the material to 8. S-1 begins as composite 3 and becomes basic when material 5 is written.
    // The profile wall refuses the switch.
    const Case cases[] = {
        {"W-1", "{@attrib:compositetype}", Text("Многослойка"), true, API_CompositeStructure, 6, 5},
        {"W-1", "{@attrib:buildingmaterial}", Text("Brick"), true, API_BasicStructure, 6, 8},
        {"W-1", "{@attrib:compositetype}", Text("строительный материал"), false, API_BasicStructure, 6, 5},
        {"W-1", "{@attrib:compositetype}", Text("other"), false, API_BasicStructure, 6, 5},
        {"S-1", "{@attrib:composite}", Int(6), false, API_CompositeStructure, 3, 0},  // walls only
        {"S-1", "{@attrib:buildingmaterial}", Int(5), true, API_BasicStructure, 3, 5},
        {"W-P", "{@attrib:compositetype}", Text("многослойка"), false, API_ProfileStructure, 0, 0},
    };
    for (const Case& c : cases) {
        // A successful row changes the record, so the project is loaded again to give the next row
        // the same start.
        Load("record_writers.json");
        // Cached values from the previous load must not decide the outcome of this row, so the
        // cache is replaced by a fresh one.
        PropertyCache::Instance() = PropertyCache();
        ParamDict params;
        params.Add(c.key, c.value);
        EXPECT_EQ(Write(ParamHelpers::WriteAttribute, c.id, params), c.written) << c.id << " " << c.key;
        const Host::Model::ElementRecord& r = Element(c.id).record;
        EXPECT_EQ(r.structure, c.structure) << c.id << " " << c.key;
        EXPECT_EQ(r.composite, c.composite) << c.id << " " << c.key;
        EXPECT_EQ(r.buildingMaterial, c.buildingMaterial) << c.id << " " << c.key;
    }

    ParamDict params;
    params.Add("{@attrib:compositetype}", Text("многослойка"));
    // C-1 does not take the structure key at all, although the same text is accepted for W-1.
    EXPECT_FALSE(Write(ParamHelpers::WriteAttribute, "C-1", params));
}

// The lookup is called directly, without an undo step, because it changes no element. A number
// counts only when it is whole and names an existing attribute: 6.0 gives 6, while 3.5 and 99 give
// nothing.
TEST_F(RecordWritersTest, AttributeIndexFromValueUsesTheCachedAttributes)
{
    struct Case {
        const char* what;
        ParamValue value;
        const char* kind;
        bool found;
        Int32 index;
    };
    const Case cases[] = {
        {"integer", Int(3), "composite", true, 3},
        {"whole real", Real(6.0), "composite", true, 6},
        {"fraction", Real(3.5), "composite", false, 0},
        {"name in any case", Text("BRICK 380"), "composite", true, 3},
        {"unknown index", Int(99), "composite", false, 0},
        {"empty text", Text(""), "buildingmaterial", false, 0},
        {"boolean", Bool(true), "buildingmaterial", false, 0},
        {"material by name", Text("concrete"), "buildingmaterial", true, 5},
    };
    for (const Case& c : cases) {
        Int32 index = 0;
        EXPECT_EQ(GetAttributeIndexFromValue(c.value, c.kind, index), c.found) << c.what;
        // The index is compared only after a hit. What it holds after a miss is left open by this
        // test.
        if (c.found) {
            EXPECT_EQ(index, c.index) << c.what;
        }
    }
}

// The rows run on one project without reloading, so the changes add up and are checked together
// after the loop. The same key can be accepted for one type and refused for another, as the
// rotation is for C-1 and W-1.
TEST_F(RecordWritersTest, CoordinatesByElementTypeWithAnglesInRadians)
{
    struct Case {
        const char* id;
        const char* key;
        ParamValue value;
        bool written;
    };
    const Case cases[] = {
        {"W-1", "{@coord:symb_pos_ey}", Real(2.5), true},
        {"W-1", "{@coord:symb_rotangle}", Real(90.0), false},
        {"B-1", "{@coord:symb_pos_sx}", Raw(1.2, 1.25), true},
        {"C-1", "{@coord:symb_rotangle}", Real(90.0), true},
        {"WI-1", "{@coord:symb_pos_x}", Real(2.0), true},
        {"O-1", "{@coord:symb_pos_z}", Real(0.7), true},
        {"O-1", "{@coord:symb_rotangle}", Real(90.0), true},
        {"S-1", "{@coord:symb_pos_x}", Real(1.0), false},
    };
    for (const Case& c : cases) {
        ParamDict params;
        params.Add(c.key, c.value);
        EXPECT_EQ(Write(ParamHelpers::WriteCoord, c.id, params), c.written) << c.id << " " << c.key;
    }
    const Host::Model::Element& wall = Element("W-1");
    // Writing only the y of the end point must keep its x, so the 6.0 here guards the coordinate
    // that was not in the dictionary.
    EXPECT_EQ(wall.position[1].x, 6.0);
    EXPECT_EQ(wall.position[1].y, 2.5);
    // The value shown was 1.2, so 1.25 proves that coordinates use the raw number as well.
    EXPECT_EQ(Element("B-1").position[0].x, 1.25);
    EXPECT_EQ(Element("B-1").position[0].y, 1.0);
    // The angle is converted from degrees, so the comparison allows for rounding. The plain
    // coordinates above are stored as given and can be compared exactly.
    EXPECT_DOUBLE_EQ(Element("C-1").record.angle, Pi / 2);
    EXPECT_EQ(Element("WI-1").record.location, 2.0);
    EXPECT_EQ(Element("O-1").record.level, 0.7);
    EXPECT_DOUBLE_EQ(Element("O-1").record.angle, Pi / 2);
    EXPECT_EQ(Element("O-1").position[0].x, 1.0);

    ParamDict both;
    both.Add("{@coord:symb_pos_x}", Real(3.0));
    both.Add("{@coord:symb_pos_y}", Real(4.0));
    ASSERT_TRUE(Write(ParamHelpers::WriteCoord, "C-1", both));
    EXPECT_EQ(Element("C-1").position[0].x, 3.0);
    EXPECT_EQ(Element("C-1").position[0].y, 4.0);
    // The angle comes from the earlier row. It must survive a later write that names only the
    // position.
    EXPECT_DOUBLE_EQ(Element("C-1").record.angle, Pi / 2);
}

TEST_F(RecordWritersTest, NothingForAnEmptyDictionaryOrTheNullGuid)
{
    ParamDict empty;
    ParamDict params;
    params.Add("{@coord:symb_pos_x}", Real(3.0));
    params.Add("{@gdl:cnt}", Int(3));
    params.Add("{@attrib:layer}", Text("Doors"));
    // The three writers share one signature, which is what lets them stand in one braced list and
    // pass through the same helper.
    for (auto writer : {ParamHelpers::WriteGDL, ParamHelpers::WriteAttribute, ParamHelpers::WriteCoord}) {
        EXPECT_FALSE(Write(writer, "O-1", empty));
        // Called without the helper, because that one takes an id and the null GUID has none.
        EXPECT_FALSE(writer(APINULLGuid, params));
    }
    // Both refusals have to come before the element is read. A count above zero would mean that a
    // writer asked the host for data it cannot use.
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_Element_Get"), 0);
}

}  // namespace
