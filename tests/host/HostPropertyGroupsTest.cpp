// Property groups of each kind as the add-on reads them, and their place in the project file.
#include <gtest/gtest.h>

#include "API/ErrorCodes.hpp"
#include "API/Properties.hpp"
#include "HostCalls.hpp"
#include "HostTest.hpp"
#include "Project.hpp"
#include "ProjectModel.hpp"

namespace {

class HostPropertyGroupsTest : public TestHost::HostTest {};

TEST_F(HostPropertyGroupsTest, GroupsCarryTheirKindThroughReadAndWrite)
{
    // One group of each kind is looked up by guid, then the whole project goes through a write and
    // a second load.
    Load("property_cache.json");
    struct Case {
        const char* guid;
        API_PropertyGroupType kind;
    };
    const Case cases[] = {
        {"60000000-0000-4000-8000-000000000001", API_PropertyCustomGroupType},
        {"3CF63E55-AA52-4AB4-B1C3-0920B2F352BF", API_PropertyStaticBuiltInGroupType},
        {"6EE946D2-E840-4909-8EF1-F016AE905C52", API_PropertyDynamicBuiltInGroupType},
    };
    for (const Case& c : cases) {
        API_PropertyGroup group;
        group.guid = APIGuidFromString(c.guid);
        // The guid set above is the lookup key and the call fills in the rest, so a failed call
        // ends the test before groupType is read.
        ASSERT_EQ(ACAPI_Property_GetPropertyGroup(group), NoError) << c.guid;
        EXPECT_EQ(group.groupType, c.kind) << c.guid;
    }

    const std::string written = Host::SaveProjectText();
    EXPECT_NE(written.find("\"kind\": \"dynamic\""), std::string::npos);
    // Declared by value, so this copy of the project outlives the reset on the next line and can
    // be compared with the reloaded one.
    const Host::Model::Project loaded = Host::GetProject();
    Host::ResetProject();
    LoadText(written);
    EXPECT_TRUE(Host::GetProject() == loaded);
    // Writing again must give the same text, which also catches a difference that the model
    // comparison does not see.
    EXPECT_EQ(Host::SaveProjectText(), written);
}

TEST_F(HostPropertyGroupsTest, AnUnknownKindIsAnErrorAtItsPath)
{
    std::string error;
    EXPECT_FALSE(Host::LoadProjectText(R"({"propertyGroups": [{"name": "G", "kind": "odd"}]})", "k.json", &error));
    // Indices in the path count from zero, so the first group's kind is propertyGroups[0].kind.
    EXPECT_NE(error.find("propertyGroups[0].kind"), std::string::npos) << error;
}

TEST_F(HostPropertyGroupsTest, GroupAndDefinitionReadsAreCountedAndCanFail)
{
    Load("property_cache.json");
    GS::Array<API_PropertyGroup> groups;
    ASSERT_EQ(ACAPI_Property_GetPropertyGroups(groups), NoError);
    EXPECT_EQ(groups.GetSize(), 5u);
    // Set after the groups are listed, as groups[0] supplies the guid for the call that is to
    // fail.
    Host::FailHostCall("ACAPI_Property_GetPropertyDefinitions", APIERR_GENERAL);
    GS::Array<API_PropertyDefinition> definitions;
    EXPECT_EQ(ACAPI_Property_GetPropertyDefinitions(groups[0].guid, definitions), APIERR_GENERAL);
    EXPECT_TRUE(definitions.IsEmpty());
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_Property_GetPropertyGroups"), 1);
    // The failed call counts too: one call made, one counted.
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_Property_GetPropertyDefinitions"), 1);
}

}  // namespace
