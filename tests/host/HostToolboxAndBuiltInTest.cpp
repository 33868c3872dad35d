// Built-in property definitions, deleted surface materials and the toolbox listing.
#include <gtest/gtest.h>

#include "API/AttributeList.hpp"
#include "API/Attributes.hpp"
#include "API/ErrorCodes.hpp"
#include "API/Properties.hpp"
#include "API/Toolbox.hpp"
#include "HostCalls.hpp"
#include "HostTest.hpp"
#include "Project.hpp"
#include "ProjectModel.hpp"

namespace {

// Exercises three kinds of answers the test host gives through the API. Two tests load the same
// small project text: one takes a built-in property definition through reading, a refused change,
// filtered listing and a save and reload, the other lists surfaces with a deleted index among them
// and then tries to read that index. The third loads no project; it compares the toolbox listing
// with and without hidden tools and then makes the call fail.
class HostToolboxAndBuiltInTest : public TestHost::HostTest {};

// Index 2 is deleted and lies between the live surfaces 1 and 3, so a listing in index order has
// it in the middle. "Own" carries no builtIn mark and has to read as a custom definition.
constexpr const char kProject[] = R"({
  "attributes": {"surfaces": [{"index": 1, "name": "Paint"}, {"index": 3, "name": "Tile"}]},
  "deletedAttributes": {"surfaces": [2]},
  "propertyGroups": [{"name": "G", "properties": [
    {"guid": "B1000000-0000-4000-8000-000000000001", "name": "Own"},
    {"guid": "B1000000-0000-4000-8000-000000000002", "name": "Area", "builtIn": true}
  ]}],
  "elements": [{"type": "Wall", "id": "W-1", "position": [[0, 0], [1, 0]]}]
})";

TEST_F(HostToolboxAndBuiltInTest, BuiltInDefinitionsReadAsSuchRefuseChangesAndRoundTrip)
{
    LoadText(kProject);
    API_PropertyDefinition own;
    own.guid = APIGuidFromString("B1000000-0000-4000-8000-000000000001");
    ASSERT_EQ(ACAPI_Property_GetPropertyDefinition(own), NoError);
    EXPECT_EQ(own.definitionType, API_PropertyCustomDefinitionType);
    API_PropertyDefinition builtIn;
    builtIn.guid = APIGuidFromString("B1000000-0000-4000-8000-000000000002");
    ASSERT_EQ(ACAPI_Property_GetPropertyDefinition(builtIn), NoError);
    EXPECT_EQ(builtIn.definitionType, API_PropertyStaticBuiltInDefinitionType);
    builtIn.description = "changed";
    // The new description sits only in the local copy; the refusal must come from the definition
    // being built in, as nothing else about it was altered.
    EXPECT_EQ(ACAPI_Property_ChangePropertyDefinition(builtIn), APIERR_READONLY);

    const API_Guid wall = Id("W-1");
    const struct {
        API_PropertyDefinitionFilter filter;
        // Expected names in listing order, each closed by a semicolon, so a missing, extra or
        // swapped definition changes the joined string.
        const char* names;
    } filters[] = {{API_PropertyDefinitionFilter_UserDefined, "Own;"},
                   {API_PropertyDefinitionFilter_BuiltIn, "Area;"},
                   {API_PropertyDefinitionFilter_All, "Own;Area;"}};
    for (const auto& f : filters) {
        GS::Array<API_PropertyDefinition> definitions;
        ASSERT_EQ(ACAPI_Element_GetPropertyDefinitions(wall, f.filter, definitions), NoError);
        std::string names;
        for (const auto& d : definitions) names += d.name.ToUtf8() + ";";
        EXPECT_EQ(names, f.names) << f.filter;
    }

    const std::string written = Host::SaveProjectText();
    EXPECT_NE(written.find("\"builtIn\": true"), std::string::npos);
    EXPECT_NE(written.find("\"deletedAttributes\""), std::string::npos);
    // Has to be a copy: GetProject hands out the live project, which the reset and reload below
    // replace.
    const Host::Model::Project loaded = Host::GetProject();
    Host::ResetProject();
    LoadText(written);
    // Compares the whole model, so a value lost in writing or reading shows up even where the text
    // searches above would miss it.
    EXPECT_TRUE(Host::GetProject() == loaded);
}

TEST_F(HostToolboxAndBuiltInTest, ADeletedSurfaceIsListedButNotRead)
{
    LoadText(kProject);
    GS::Array<API_Attribute> surfaces;
    ASSERT_EQ(ACAPI_Attribute_GetAttributesByType(API_MaterialID, surfaces), NoError);
    // Three entries for two live surfaces: 1, the deleted 2, and 3.
    ASSERT_EQ(surfaces.GetSize(), 3u);
    API_Attribute deleted;
    deleted.header.typeID = API_MaterialID;
    // The index comes from the listing itself, which shows that a caller walking the list can meet
    // an entry that Get then refuses.
    deleted.header.index = surfaces[1].header.index;
    EXPECT_EQ(deleted.header.index, 2);
    EXPECT_EQ(ACAPI_Attribute_Get(&deleted), APIERR_ATTRIBUTE_DELETED);

    std::string error;
    // Index 1 is given both as a live surface and as a deleted one. The loader has to turn down
    // such a contradiction and say why in the error text.
    EXPECT_FALSE(Host::LoadProjectText(
        R"({"attributes": {"surfaces": [{"index": 1, "name": "P"}]}, "deletedAttributes": {"surfaces": [1]}})",
        "d.json", &error));
    EXPECT_NE(error.find("belongs to an attribute"), std::string::npos) << error;
}

TEST_F(HostToolboxAndBuiltInTest, TheToolboxListsHiddenToolsOnlyWhenAskedAndCanFail)
{
    API_ToolBoxInfo shown;
    ASSERT_EQ(ACAPI_Toolbox_GetToolBoxInfo(shown, false), NoError);
    API_ToolBoxInfo all;
    ASSERT_EQ(ACAPI_Toolbox_GetToolBoxInfo(all, true), NoError);
    EXPECT_EQ(shown.nItems, static_cast<Int32>(shown.data.GetSize()));
    EXPECT_EQ(all.nItems, static_cast<Int32>(all.data.GetSize()));
    // Strictly greater, otherwise a listing that ignored the flag would pass the checks on order
    // below.
    EXPECT_GT(all.nItems, shown.nItems);
    EXPECT_EQ(all.data[0].type.typeID, API_WallID);
    // The shown tools come first, in the same order.
    for (Int32 i = 0; i < shown.nItems; ++i) EXPECT_EQ(all.data[i].type.typeID, shown.data[i].type.typeID);
    const auto lists = [](const API_ToolBoxInfo& info, API_ElemTypeID type) {
        for (const API_ToolBoxItem& item : info.data)
            if (item.type.typeID == type) return true;
        return false;
    };
    EXPECT_FALSE(lists(shown, API_CurtainWallPanelID));
    EXPECT_TRUE(lists(all, API_CurtainWallPanelID));
    EXPECT_TRUE(lists(shown, API_ZoneID));

    // Here "all" still holds the full listing from the earlier call, so the zero count and empty
    // data below show that a failing call clears its output.
    Host::FailHostCall("ACAPI_Toolbox_GetToolBoxInfo", APIERR_GENERAL);
    EXPECT_EQ(ACAPI_Toolbox_GetToolBoxInfo(all, true), APIERR_GENERAL);
    EXPECT_EQ(all.nItems, 0);
    EXPECT_TRUE(all.data.IsEmpty());
}

}  // namespace
