#include <string>
#include <vector>

#include "API/Database.hpp"
#include "API/ErrorCodes.hpp"
#include "AddOnTest.hpp"
#include "Host.hpp"
#include "HostCalls.hpp"
#include "HostNavigation.hpp"
#include "HostUndo.hpp"
#include "ProjectModel.hpp"
#include "tq/ResetProperties.hpp"

namespace {

class ResetPropertiesTest : public TestHost::AddOnTest {
protected:
    GS::Array<API_PropertyDefinition> Definitions(std::initializer_list<const char*> names)
    {
        GS::Array<API_PropertyDefinition> all, wanted;
        GS::Array<API_PropertyGroup> groups;
        ACAPI_Property_GetPropertyGroups(groups);
        for (const API_PropertyGroup& group : groups) {
            GS::Array<API_PropertyDefinition> definitions;
            ACAPI_Property_GetPropertyDefinitions(group.guid, definitions);
            for (const API_PropertyDefinition& d : definitions) all.Push(d);
        }
        for (const char* name : names)
            for (const API_PropertyDefinition& d : all)
                if (d.name == GS::UniString(name)) wanted.Push(d);
        return wanted;
    }

    bool IsDefault(const char* element, const char* property)
    {
        API_Property value;
        EXPECT_EQ(ACAPI_Element_GetPropertyValue(Id(element), Definitions({property})[0].guid, value), NoError);
        return value.isDefault;
    }

    API_Property DefaultOf(const API_ElemType& type, const char* property)
    {
        GS::Array<API_Property> values;
        EXPECT_EQ(ACAPI_Element_GetPropertyValuesOfDefaultElem(type, Definitions({property}), values), NoError);
        return values.IsEmpty() ? API_Property() : values[0];
    }
};

// W-1 is on the floor plan and shown by both views; L-1 sits in the section. The Wall and Slab
// defaults hold a Note of their own; the Slab's Mark has no value (user undefined). Two
// variations of Object have defaults of their own, the generic Object none.
TEST_F(ResetPropertiesTest, ResetsEveryDatabaseOnceAndCountsDefaultsAndElements)
{
    Load("reset_properties.json");
    const Int32 count = ResetPropertyElement2Defult(Definitions({"Note", "Mark"}));

    EXPECT_EQ(count, 6);  // Wall, Slab and two Object defaults, W-1, L-1
    EXPECT_TRUE(IsDefault("W-1", "Note"));
    EXPECT_TRUE(IsDefault("L-1", "Mark"));
    EXPECT_TRUE(DefaultOf(API_WallID, "Note").isDefault);
    EXPECT_TRUE(DefaultOf(API_SlabID, "Note").isDefault);
    EXPECT_EQ(DefaultOf(API_SlabID, "Mark").value.variantStatus, API_VariantStatusUserUndefined);

    // One step per default element and per element reset; W-1 only once though two views show it,
    // and W-2, already default, not at all.
    EXPECT_EQ(Host::GetUndoSteps(), std::vector<std::string>(6, "Reset properties"));
    const std::string report = Host::GetReportText();
    EXPECT_NE(report.find("Reset property done - :  2"), std::string::npos) << report;
    EXPECT_EQ(report.find("ERROR"), std::string::npos) << report;

    // Combination 2 put in force for the floor plan and each of the two views, then again at
    // the end; the run ends on the floor plan.
    EXPECT_EQ(Host::GetLayerCombinationChanges(), std::vector<API_AttributeIndex>({2, 2, 2, 2}));
    API_DatabaseInfo current;
    ASSERT_EQ(ACAPI_Database_GetCurrentDatabase(&current), NoError);
    EXPECT_EQ(current.typeID, APIWind_FloorPlanID);
}

TEST_F(ResetPropertiesTest, NothingToResetWritesNothing)
{
    Load("reset_properties.json");
    const GS::Array<API_PropertyDefinition> definitions = Definitions({"Note", "Mark"});
    ResetPropertyElement2Defult(definitions);
    Host::ClearReport();
    const size_t steps = Host::GetUndoSteps().size();

    EXPECT_EQ(ResetPropertyElement2Defult(definitions), 0);
    EXPECT_EQ(Host::GetUndoSteps().size(), steps);
    EXPECT_EQ(Host::GetReportText().find("Reset property done -"), std::string::npos);
    EXPECT_NE(Host::GetReportText().find("Reset property done"), std::string::npos);
    EXPECT_EQ(ResetOneElemen(Id("W-2"), definitions), Err(0x810603E9));
    EXPECT_EQ(ResetOneElemenDefault(API_SlabID, definitions, APIVarId_Generic), Err(0x810603E9));
}

// Each variation is its own default element: DRS holds a Note, DBF a Mark, and each is reset in
// its own step; the variations without an entry read the absent generic one and gain none.
TEST_F(ResetPropertiesTest, ObjectVariationsAreResetSeparately)
{
    Load("reset_properties.json");
    const API_ElemType drs(API_ObjectID, 0x44525320), dbf(API_ObjectID, 0x44424620);
    ASSERT_FALSE(DefaultOf(drs, "Note").isDefault);
    ASSERT_TRUE(DefaultOf(drs, "Mark").isDefault);
    ASSERT_FALSE(DefaultOf(dbf, "Mark").isDefault);
    const size_t entries = Host::GetProject().defaults.GetSize();

    EXPECT_EQ(ResetDefaultElements(Definitions({"Note", "Mark"})), 4);  // Wall, Slab, DRS, DBF
    EXPECT_TRUE(DefaultOf(drs, "Note").isDefault);
    EXPECT_TRUE(DefaultOf(dbf, "Mark").isDefault);
    EXPECT_EQ(Host::GetUndoSteps().size(), 4u);
    EXPECT_EQ(Host::GetProject().defaults.GetSize(), entries);
    EXPECT_EQ(Host::GetReportText().find("ERROR"), std::string::npos) << Host::GetReportText();
}

TEST_F(ResetPropertiesTest, NoLayerCombinationIsNeverSet)
{
    LoadText(R"({"format": "quillmark-project", "version": 1, "layers": [{"name": "Walls"}],
      "layerCombinations": ["All"],
      "elements": [{"type": "Wall", "id": "W-1", "layer": "Walls"}],
      "databases": [{"type": "section", "name": "S-1", "shows": ["W-1"]}]})");
    ResetPropertyElement2Defult({});
    EXPECT_TRUE(Host::GetLayerCombinationChanges().empty());
    EXPECT_EQ(Host::GetReportText().find("ERROR"), std::string::npos) << Host::GetReportText();
}

TEST_F(ResetPropertiesTest, AViewThatCannotBeReachedIsReportedAndSkipped)
{
    struct Case {
        const char* call;
        const char* line;
    } cases[] = {
        {"ACAPI_Database_GetDatabasesOfKind", "ResetElementsInDB: ACAPI_Database"},
        {"ACAPI_Database_GetDatabaseInfo", "ResetElementsInDB: APIDb_GetDatabaseInfoID"},
        {"ACAPI_Database_ChangeCurrentDatabase", "ResetElementsInDB: APIDb_ChangeCurrentDatabaseID"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        Load("reset_properties.json");
        Host::ClearReport();
        Host::FailHostCall(c.call, APIERR_GENERAL);
        // The defaults and W-1 on the floor plan are reset; L-1, only in the section, is not.
        EXPECT_EQ(ResetPropertyElement2Defult(Definitions({"Note", "Mark"})), 5);
        EXPECT_TRUE(IsDefault("W-1", "Note"));
        EXPECT_FALSE(IsDefault("L-1", "Mark"));
        EXPECT_NE(Host::GetReportText().find(c.line), std::string::npos) << Host::GetReportText();
        EXPECT_NE(Host::GetReportText().find("Reset property done - :  1"), std::string::npos);
        Host::Reset();
    }
}

TEST_F(ResetPropertiesTest, AFailedWriteIsReportedAndNotCounted)
{
    Load("reset_properties.json");
    Host::SetUndoRefused(true);
    GS::HashTable<API_Guid, Int32> done;
    // Refused steps write nothing: no element counts, each is tried again in the next database.
    EXPECT_EQ(ResetElementsInDB(ResetKind_CurrentDatabase, Definitions({"Note"}), 0, done), 0);
    EXPECT_EQ(done.GetSize(), 0u);
    EXPECT_FALSE(IsDefault("W-1", "Note"));
}

}  // namespace

namespace {

// Tag is only for classified elements: W-2 lacks it, and that must not keep its Note from
// being reset.
TEST_F(ResetPropertiesTest, ADefinitionAnElementLacksIsLeftOut)
{
    LoadText(R"({"format": "quillmark-project", "version": 1, "layers": [{"name": "Walls"}],
      "classifications": [{"name": "Sys", "items": [{"id": "A"}]}],
      "propertyGroups": [{"name": "Spec", "properties": [
        {"name": "Note", "type": "text"}, {"name": "Tag", "type": "text", "availableFor": ["A"]}]}],
      "elements": [{"type": "Wall", "id": "W-2", "layer": "Walls", "properties": {"Spec/Note": "n"}}]})");
    EXPECT_EQ(ResetOneElemen(Id("W-2"), Definitions({"Note", "Tag"})), NoError);
    EXPECT_TRUE(IsDefault("W-2", "Note"));
    EXPECT_EQ(Host::GetReportText().find("ERROR"), std::string::npos) << Host::GetReportText();
}

}  // namespace
