/*
 * Runs the host's database, element list and default property calls against a loaded project and
 * compares their answers. A test loads a project file or inline JSON into the host, calls the API,
 * and checks the return code and the filled output. The host's project is the shared state, so
 * steps within a test build on each other: a database switch or a write decides what the later
 * reads answer. Writes to elements and defaults have to run inside an undoable command, while
 * plain reads need none.
 */
#include <string>

#include "API/Database.hpp"
#include "API/ElementFilter.hpp"
#include "API/ErrorCodes.hpp"
#include "API/Properties.hpp"
#include "API/Undo.hpp"
#include "HostTest.hpp"
#include "HostUndo.hpp"
#include "Project.hpp"
#include "ProjectModel.hpp"

namespace {

class HostResetServicesTest : public TestHost::HostTest {
protected:
    // Reads the first property group only, so a project with at least one group has to be loaded
    // before the call. The order of the result matters: the tests address values[0] and values[1]
    // by it.
    GS::Array<API_PropertyDefinition> Definitions()
    {
        GS::Array<API_PropertyGroup> groups;
        ACAPI_Property_GetPropertyGroups(groups);
        GS::Array<API_PropertyDefinition> definitions;
        ACAPI_Property_GetPropertyDefinitions(groups[0].guid, definitions);
        return definitions;  // Note, Mark
    }
};

TEST_F(HostResetServicesTest, ListsDatabasesByKind)
{
    Load("reset_properties.json");
    struct Case {
        const char* kind;
        size_t count;
        GSErrCode err;
    };
    // GLDI is a known kind of which the project has none, so it answers NoError with an empty
    // list. GDAT is refused, and its list has to be empty as well.
    for (const Case& c : {Case{"GSDI", 1, NoError}, Case{"GEDI", 1, NoError}, Case{"GLDI", 0, NoError},
                          Case{"GDAT", 0, APIERR_BADPARS}}) {
        SCOPED_TRACE(c.kind);
        // Packs the four letters with the first in the highest byte: 'G', 'S', 'D', 'I' are 0x47,
        // 0x53, 0x44, 0x49 and give 0x47534449, the literal the next test passes.
        const GSType kind = (GSType(c.kind[0]) << 24) | (GSType(c.kind[1]) << 16) | (GSType(c.kind[2]) << 8) |
                            GSType(c.kind[3]);
        GS::Array<API_DatabaseUnId> databases;
        EXPECT_EQ(ACAPI_Database_GetDatabasesOfKind(kind, &databases), c.err);
        EXPECT_EQ(databases.GetSize(), c.count);
        // The empty cases end here, since databases[0] below needs an entry.
        if (c.count == 0) continue;
        API_DatabaseInfo info;  // by the id alone: the type is answered
        info.databaseUnId = databases[0];
        ASSERT_EQ(ACAPI_Database_GetDatabaseInfo(&info), NoError);
        EXPECT_EQ(info.name, GS::UniString(c.kind[1] == 'S' ? "S-1" : "E-1"));
        EXPECT_EQ(info.typeID, c.kind[1] == 'S' ? APIWind_SectionID : APIWind_ElevationID);
    }
    API_DatabaseInfo floorPlan;
    ASSERT_EQ(ACAPI_Database_GetCurrentDatabase(&floorPlan), NoError);
    // A wrong type is put in on purpose. The lookup goes by the id, so the answer overwrites the
    // layout type with that of the floor plan.
    floorPlan.typeID = APIWind_LayoutID;
    ASSERT_EQ(ACAPI_Database_GetDatabaseInfo(&floorPlan), NoError);
    EXPECT_EQ(floorPlan.typeID, APIWind_FloorPlanID);
    // Neither the null GUID nor the GUID of an element names a database.
    for (const API_Guid& unknown : {APINULLGuid, Id("W-1")}) {
        API_DatabaseInfo info;
        info.databaseUnId.elemSetId = unknown;
        EXPECT_EQ(ACAPI_Database_GetDatabaseInfo(&info), APIERR_BADDATABASE);
    }
}

// W-1 is placed on the floor plan and shown by the section, where L-1 is placed.
TEST_F(HostResetServicesTest, AViewListsTheElementsItShows)
{
    Load("reset_properties.json");
    GS::Array<API_DatabaseUnId> sections;
    ASSERT_EQ(ACAPI_Database_GetDatabasesOfKind(0x47534449 /* GSDI */, &sections), NoError);
    API_DatabaseInfo section;
    section.typeID = APIWind_SectionID;
    section.databaseUnId = sections[0];
    // The element list is taken from the current database, so the section has to be made current
    // before the list is read.
    ASSERT_EQ(ACAPI_Database_ChangeCurrentDatabase(&section), NoError);
    GS::Array<API_Guid> listed;
    ASSERT_EQ(ACAPI_Element_GetElemList(API_ZombieElemID, &listed), NoError);
    // The comparison includes the order: the shown W-1 comes before L-1, which is placed in the
    // section itself.
    EXPECT_EQ(listed, GS::Array<API_Guid>({Id("W-1"), Id("L-1")}));

    // Deleting a shown element takes it off the view, and the project still saves and reads.
    ASSERT_EQ(ACAPI_CallUndoableCommand("Delete", [&] { return ACAPI_Element_Delete({Id("W-1")}); }), NoError);
    ASSERT_EQ(ACAPI_Element_GetElemList(API_ZombieElemID, &listed), NoError);
    EXPECT_EQ(listed, GS::Array<API_Guid>({Id("L-1")}));

    // W-1 was the last shown element, and the writer then leaves the key out instead of writing an
    // empty list.
    const std::string text = Host::SaveProjectText();
    EXPECT_EQ(text.find("\"shows\""), std::string::npos);
}

TEST_F(HostResetServicesTest, ShowsOnlyOnViewsOfTheModel)
{
    std::string error;
    // W-1 exists in this text, so the refusal comes from the type of the database and not from an
    // unknown element.
    EXPECT_FALSE(Host::LoadProjectText(R"({"format": "quillmark-project", "version": 1,
      "elements": [{"type": "Wall", "id": "W-1"}],
      "databases": [{"type": "layout", "name": "L", "shows": ["W-1"]}]})", "t.json", &error));
    EXPECT_NE(error.find("only views of the model"), std::string::npos) << error;
}

TEST_F(HostResetServicesTest, DefaultElementValuesReadAndWrittenInAStep)
{
    Load("reset_properties.json");
    const GS::Array<API_PropertyDefinition> definitions = Definitions();
    GS::Array<API_Property> values;
    // A variation without an entry of its own reads the generic one.
    ASSERT_EQ(ACAPI_Element_GetPropertyValuesOfDefaultElem(API_ElemType(API_SlabID, 0x44525320), definitions, values),
              NoError);
    ASSERT_EQ(values.GetSize(), 2u);
    // The two values cover both states: the first has a text of its own, the second is at its
    // default and that default is undefined.
    EXPECT_FALSE(values[0].isDefault);
    EXPECT_EQ(values[0].value.singleVariant.variant.uniStringValue, GS::UniString("d"));
    EXPECT_EQ(values[0].value.variantStatus, API_VariantStatusNormal);
    EXPECT_TRUE(values[1].isDefault);
    EXPECT_EQ(values[1].value.variantStatus, API_VariantStatusUserUndefined);

    // Swaps the two states: the first value goes back to its default, the second gets its own
    // text. The second was read as undefined, so its status and type are set along with the
    // string.
    values[0].isDefault = true;
    values[1].isDefault = false;
    values[1].value.variantStatus = API_VariantStatusNormal;
    values[1].value.singleVariant.variant.type = API_PropertyStringValueType;
    values[1].value.singleVariant.variant.uniStringValue = "k";
    EXPECT_EQ(ACAPI_Element_SetPropertiesOfDefaultElem(API_SlabID, values), APIERR_NEEDSUNDOSCOPE);
    ASSERT_EQ(ACAPI_CallUndoableCommand("Set", [&] { return ACAPI_Element_SetPropertiesOfDefaultElem(API_SlabID, values); }),
              NoError);
    // Reads into the same array, so the checks below see what the host stored and not what the
    // test prepared.
    ASSERT_EQ(ACAPI_Element_GetPropertyValuesOfDefaultElem(API_SlabID, definitions, values), NoError);
    EXPECT_TRUE(values[0].isDefault);
    EXPECT_EQ(values[1].value.singleVariant.variant.uniStringValue, GS::UniString("k"));
    EXPECT_EQ(values[1].value.variantStatus, API_VariantStatusNormal);

    // A type without defaults of its own gets them on the first write.
    ASSERT_EQ(ACAPI_CallUndoableCommand("Set", [&] { return ACAPI_Element_SetPropertiesOfDefaultElem(API_ColumnID, values); }),
              NoError);
    EXPECT_EQ(ACAPI_Element_GetPropertyValuesOfDefaultElem(API_ColumnID, definitions, values), NoError);
    EXPECT_EQ(values[1].value.singleVariant.variant.uniStringValue, GS::UniString("k"));

    // Each of the two commands made a step of its own. The first undo takes back the column write,
    // the second the slab write, after which the slab's second value is undefined again.
    ASSERT_TRUE(Host::UndoLastStep());
    ASSERT_TRUE(Host::UndoLastStep());
    ASSERT_EQ(ACAPI_Element_GetPropertyValuesOfDefaultElem(API_SlabID, definitions, values), NoError);
    EXPECT_EQ(values[1].value.variantStatus, API_VariantStatusUserUndefined);
    EXPECT_EQ(ACAPI_Element_GetPropertyValuesOfDefaultElem(API_ZombieElemID, definitions, values),
              APIERR_BADELEMENTTYPE);
}

TEST_F(HostResetServicesTest, StatusesAndShowsRoundTrip)
{
    Load("reset_properties.json");
    const std::string text = Host::SaveProjectText();
    // Both keys have to be in the text, or the comparison below could pass without covering them.
    EXPECT_NE(text.find("\"propertyStatuses\""), std::string::npos);
    EXPECT_NE(text.find("\"shows\""), std::string::npos);
    // This is a copy, so it keeps the old state while LoadText replaces the host's project.
    const Host::Model::Project before = Host::GetProject();
    LoadText(text);
    EXPECT_TRUE(Host::GetProject() == before);
}

TEST_F(HostResetServicesTest, StatusOfAPropertyWithAValueIsRefused)
{
    std::string error;
    // Spec/Note is the group name and the property name. It gets the value "d" and a status in the
    // same defaults entry, and the loader takes only one of the two.
    EXPECT_FALSE(Host::LoadProjectText(R"({"format": "quillmark-project", "version": 1,
      "propertyGroups": [{"name": "Spec", "properties": [{"name": "Note", "type": "text"}]}],
      "defaults": {"Slab": {"properties": {"Spec/Note": "d"}, "propertyStatuses": {"Spec/Note": "null"}}}})",
                                       "t.json", &error));
    EXPECT_NE(error.find("has a value"), std::string::npos) << error;
}

}  // namespace
