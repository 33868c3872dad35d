// The host's navigation calls: what they change, what they refuse, and the log they leave.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "API/Database.hpp"
#include "API/ElementFilter.hpp"
#include "API/ErrorCodes.hpp"
#include "API/Navigation.hpp"
#include "API/Properties.hpp"
#include "HostCalls.hpp"
#include "HostNavigation.hpp"
#include "HostTest.hpp"

namespace {

// Adds nothing to the common fixture. Each test loads the project it needs, from a file or from
// text in the test.
class HostNavigationTest : public TestHost::HostTest {};

TEST_F(HostNavigationTest, StoryChangeMovesTheCurrentStory)
{
    Load("links_show.json");
    API_StoryCmdType cmd;
    cmd.index = 1;
    // Checked before the change as well, so that the result after it can only come from the new
    // current story.
    EXPECT_FALSE(ACAPI_Element_Filter(Id("UP"), APIFilt_OnCurrentStory));
    ASSERT_EQ(ACAPI_ProjectSetting_ChangeStorySettings(&cmd), NoError);
    EXPECT_TRUE(ACAPI_Element_Filter(Id("UP"), APIFilt_OnCurrentStory));

    cmd.index = 7;
    EXPECT_EQ(ACAPI_ProjectSetting_ChangeStorySettings(&cmd), APIERR_BADINDEX);
    cmd.index = 0;
    // The other reason for refusal: the action left at its default went through above, while
    // action 1 gives APIERR_BADPARS and not APIERR_BADINDEX.
    cmd.action = 1;
    EXPECT_EQ(ACAPI_ProjectSetting_ChangeStorySettings(&cmd), APIERR_BADPARS);
    // The two refused calls left no line, so the log shows what happened and not what was asked
    // for.
    EXPECT_EQ(Host::GetNavigationLog(), (std::vector<std::string>{"story 1"}));
}

TEST_F(HostNavigationTest, ViewCallsAreLoggedInOrder)
{
    Load("links_show.json");
    std::vector<std::string> sunk;
    // The sink receives each line when it is logged, and at the end its copy must equal the log
    // the host keeps.
    Host::SetNavigationSink([&](const std::string& line) { sunk.push_back(line); });

    const API_Guid cut = Id("CUT");
    API_DatabaseInfo section;
    // The section is reached through an element placed in it, which spares the test from knowing
    // the database's GUID.
    ASSERT_EQ(ACAPI_Database_GetContainingDatabase(&cut, &section), NoError);
    ASSERT_EQ(ACAPI_Database_ChangeCurrentDatabase(&section), NoError);
    EXPECT_EQ(ACAPI_View_ShowAllIn3D(), NoError);
    EXPECT_EQ(ACAPI_View_ZoomToElements({Id("PAR"), Id("NEAR")}), NoError);
    // An empty list is a bad parameter, while a GUID that no element has is a bad id.
    EXPECT_EQ(ACAPI_View_ZoomToElements({}), APIERR_BADPARS);
    EXPECT_EQ(ACAPI_View_ZoomToElements({APIGuidFromString("B0000000-0000-4000-8000-0000000000FF")}), APIERR_BADID);
    EXPECT_EQ(ACAPI_Command_Invoke(HostCommandCode('D', 'O', 'O', 'M')), NoError);
    EXPECT_EQ(ACAPI_Command_Invoke(HostCommandCode('R', 'D', 'R', 'W')), NoError);
    // A code the host does not know is refused, not ignored.
    EXPECT_EQ(ACAPI_Command_Invoke(HostCommandCode('N', 'O', 'P', 'E')), APIERR_BADPARS);
    // The same command that worked above now fails. The expected log has "command DOOM" once, so a
    // call that fails this way is not logged either.
    Host::FailHostCall("ACAPI_Command_Invoke", APIERR_GENERAL);
    EXPECT_EQ(ACAPI_Command_Invoke(HostCommandCode('D', 'O', 'O', 'M')), APIERR_GENERAL);

    // Five lines for five successful calls. The zoom line names the elements by id, in the order
    // they were passed.
    const std::vector<std::string> expected = {"database S-1", "show all in 3D", "zoom PAR,NEAR", "command DOOM",
                                               "command RDRW"};
    EXPECT_EQ(Host::GetNavigationLog(), expected);
    EXPECT_EQ(sunk, expected);
    Host::ClearNavigationLog();
    EXPECT_TRUE(Host::GetNavigationLog().empty());
}

TEST_F(HostNavigationTest, PropertyAvailabilityFollowsClassification)
{
    // P is available for items classified as In. A has that classification and B has Out, and in
    // all else that matters the two objects are alike.
    LoadText(R"({"format": "quillmark-project", "version": 1,
      "classifications": [{"name": "Sys", "items": [{"id": "In"}, {"id": "Out"}]}],
      "propertyGroups": [{"name": "L", "properties": [{"name": "P", "availableFor": ["In"]}]}],
      "elements": [{"type": "Object", "id": "A", "classification": {"Sys": "In"}},
                   {"type": "Object", "id": "B", "classification": {"Sys": "Out"}}]})");
    GS::Array<API_PropertyDefinition> definitions;
    // The text gives P no GUID, so the test takes it from the definitions listed for A.
    ASSERT_EQ(ACAPI_Element_GetPropertyDefinitions(Id("A"), API_PropertyDefinitionFilter_All, definitions), NoError);
    ASSERT_EQ(definitions.GetSize(), 1u);
    bool available = false;
    EXPECT_EQ(ACAPI_Element_IsPropertyDefinitionAvailable(Id("A"), definitions[0].guid, available), NoError);
    EXPECT_TRUE(available);
    // For B the call succeeds and the answer is no. The variable still holds true from A, so false
    // proves that it was written.
    EXPECT_EQ(ACAPI_Element_IsPropertyDefinitionAvailable(Id("B"), definitions[0].guid, available), NoError);
    EXPECT_FALSE(available);
    // An element's GUID in place of a property's is an error, which is different from the answer
    // "not available".
    EXPECT_EQ(ACAPI_Element_IsPropertyDefinitionAvailable(Id("A"), Id("A"), available), APIERR_BADID);
}

TEST_F(HostNavigationTest, ViewFiltersHideAndRoundTrip)
{
    Load("links_show.json");
    struct Case {
        const char* id;
        API_ElemFilterFlags bits;
        bool passes;
    };
    // GONE and SKIN are each hidden by one filter and pass the other, so the two filters are shown
    // to work independently.
    const Case cases[] = {
        {"GONE", APIFilt_VisibleByRenovation, false}, {"GONE", APIFilt_InStructureDisplay, true},
        {"SKIN", APIFilt_InStructureDisplay, false},  {"SKIN", APIFilt_VisibleByRenovation, true},
        {"NEAR", 0x1402, true},
    };
    for (const Case& c : cases) EXPECT_EQ(ACAPI_Element_Filter(Id(c.id), c.bits), c.passes) << c.id;

    const std::string saved = Host::SaveProjectText();
    // The search text includes the line break and the four spaces of the writer's layout, so a
    // change of indentation in the writer fails here too.
    EXPECT_NE(saved.find("\"renovationFilterHides\": [\n    \"demolished\""), std::string::npos) << saved;
    LoadText(saved);
    // Saving what was just loaded must give the same text again, so nothing is lost or reordered
    // on the way.
    EXPECT_EQ(Host::SaveProjectText(), saved);
    // The reloaded setting has to work as well, not merely be written back.
    EXPECT_FALSE(ACAPI_Element_Filter(Id("SKIN"), APIFilt_InStructureDisplay));
}

TEST_F(HostNavigationTest, ViewFiltersRejectBadEntries)
{
    // An unknown renovation status, the same status twice, and an unknown name in the structure
    // list.
    const char* const bad[] = {
        R"({"renovationFilterHides": ["ruined"]})",
        R"({"renovationFilterHides": ["new", "new"]})",
        R"({"structureDisplayHides": ["NOPE"]})",
    };
    for (const char* json : bad) {
        std::string error;
        EXPECT_FALSE(Host::LoadProjectText(json, "bad.json", &error)) << json;
        // The error has to contain the file name that was passed in, so that a user can see which
        // project is at fault.
        EXPECT_NE(error.find("bad.json"), std::string::npos) << error;
    }
}

}  // namespace
