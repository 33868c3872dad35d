/*
 * Calls the host's element, attribute and project-info functions and checks both the code they
 * return and the record they fill in. The fixture loads one project file before each test, and the
 * two static GUIDs pick elements out of it; the layer and identity tests then replace that project
 * with inline JSON. There is one current project, reached through Host, so a load or reset in the
 * middle of a test changes what the calls after it see. Failures are tested next to successes,
 * with a null record or GUID pointer giving APIERR_BADPARS.
 */
#include <gtest/gtest.h>

#include <string>

#include "API/Attributes.hpp"
#include "API/Elements.hpp"
#include "API/Environment.hpp"
#include "API/ErrorCodes.hpp"
#include "HostTest.hpp"
#include "Project.hpp"

namespace {

class ProjectApiTest : public TestHost::HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        Load("report_elements.json");
    }

    // Both GUIDs have to match elements in report_elements.json. The wall carries a hotlink GUID
    // and the slab has none, which gives the header test one case of each.
    static const API_Guid kHotlinkedWall;
    static const API_Guid kSlab;
};

const API_Guid ProjectApiTest::kHotlinkedWall = APIGuidFromString("0D0E0F10-0000-4000-8000-0000000000A1");
const API_Guid ProjectApiTest::kSlab = APIGuidFromString("0D0E0F10-0000-4000-8000-0000000000A2");

TEST_F(ProjectApiTest, HeaderOfAnElement)
{
    // Only the GUID goes in; the call looks the element up by it and fills the other fields.
    API_Elem_Head head;
    head.guid = kHotlinkedWall;
    ASSERT_EQ(ACAPI_Element_GetHeader(&head), NoError);
    EXPECT_EQ(head.type, API_ElemType(API_WallID));
    EXPECT_EQ(head.layer, 2);
    EXPECT_EQ(head.floorInd, 0);
    EXPECT_EQ(head.hotlinkGuid, APIGuidFromString("0D0E0F10-0000-4000-8000-0000000000F1"));
    EXPECT_EQ(head.renovationStatus, API_NewStatus);
    EXPECT_EQ(head.renovationFilterGuid, APINULLGuid);

    // A fresh record keeps the wall's hotlink and renovation status from passing for the slab's.
    head = API_Elem_Head();
    head.guid = kSlab;
    ASSERT_EQ(ACAPI_Element_GetHeader(&head), NoError);
    EXPECT_EQ(head.type.typeID, API_SlabID);
    EXPECT_EQ(head.hotlinkGuid, APINULLGuid);
    EXPECT_EQ(head.renovationStatus, API_ExistingStatus);

    struct Case {
        API_Guid guid;
        GSErrCode expected;
    };
    // Three GUIDs that name no element: the null one, one that the project does not use, and one
    // that exists but belongs to a layer. The last shows that the lookup is limited to elements.
    for (const Case& c : {Case{APINULLGuid, APIERR_BADID},
                          Case{APIGuidFromString("0D0E0F10-0000-4000-8000-0000000000FF"), APIERR_BADID},
                          Case{Host::GetProject().layers[0].guid, APIERR_BADID}}) {
        API_Elem_Head missing;
        missing.guid = c.guid;
        EXPECT_EQ(ACAPI_Element_GetHeader(&missing), c.expected) << APIGuidToString(c.guid).ToUtf8();
    }
    EXPECT_EQ(ACAPI_Element_GetHeader(nullptr), APIERR_BADPARS);
}

TEST_F(ProjectApiTest, ElementTypeNames)
{
    struct Case {
        API_ElemTypeID type;
        const char* name;
    };
    for (const Case& c : {Case{API_WallID, "Wall"}, Case{API_ZoneID, "Zone"}, Case{API_ObjectID, "Object"},
                          Case{API_CurtainWallPanelID, "Curtain Wall Panel"}, Case{API_HatchID, "Hatch"}}) {
        GS::UniString name;
        EXPECT_EQ(ACAPI_Element_GetElemTypeName(c.type, name), NoError);
        EXPECT_EQ(name, c.name);
    }
    // The preset text shows that a refused type leaves the caller's string as it was.
    GS::UniString name = "unchanged";
    EXPECT_EQ(ACAPI_Element_GetElemTypeName(API_ZombieElemID, name), APIERR_BADPARS);
    EXPECT_EQ(ACAPI_Element_GetElemTypeName(static_cast<API_ElemTypeID>(99), name), APIERR_BADPARS);
    EXPECT_EQ(name, "unchanged");
}

TEST_F(ProjectApiTest, ElementIdText)
{
    GS::UniString id;
    EXPECT_EQ(ACAPI_Element_GetElementInfoString(&kHotlinkedWall, &id), NoError);
    EXPECT_EQ(id, "HW-1");
    EXPECT_EQ(ACAPI_Element_GetElementInfoString(&kSlab, &id), NoError);
    // An element without an ID is a success with an empty text, not an error.
    EXPECT_EQ(id, "");
    EXPECT_EQ(ACAPI_Element_GetElementInfoString(&APINULLGuid, &id), APIERR_BADID);
    EXPECT_EQ(ACAPI_Element_GetElementInfoString(nullptr, &id), APIERR_BADPARS);
}

TEST_F(ProjectApiTest, LayerAttributes)
{
    std::string error;
    // The indexes skip 3 on purpose, so the cases below can ask for a gap between existing layers.
    ASSERT_TRUE(Host::LoadProjectText(R"({"layers": [
        {"index": 1, "name": "Plain"}, {"index": 2, "name": "Hidden", "hidden": true},
        {"index": 4, "name": "Both", "hidden": true, "locked": true,
         "guid": "0D0E0F10-0000-4000-8000-000000000004"}]})",
                                      "layers.json", &error))
        << error;
    struct Case {
        API_AttributeIndex index;
        GSErrCode expected;
        const char* name;
        Int32 flags;
    };
    // Flags combine as bits, so the layer that is hidden and locked returns both. The missing
    // indexes 3 and 0 must leave the name empty and the flags at zero.
    for (const Case& c : {Case{1, NoError, "Plain", 0}, Case{2, NoError, "Hidden", APILay_Hidden},
                          Case{4, NoError, "Both", APILay_Hidden | APILay_Locked}, Case{3, APIERR_BADINDEX, "", 0},
                          Case{0, APIERR_BADINDEX, "", 0}}) {
        API_Attribute attribute;
        attribute.header.typeID = API_LayerID;
        attribute.header.index = c.index;
        EXPECT_EQ(ACAPI_Attribute_Get(&attribute), c.expected) << c.index;
        EXPECT_EQ(attribute.header.name, c.name) << c.index;
        EXPECT_EQ(attribute.header.flags, c.flags) << c.index;
    }
    API_Attribute both;
    both.header.typeID = API_LayerID;
    both.header.index = 4;
    ASSERT_EQ(ACAPI_Attribute_Get(&both), NoError);
    EXPECT_EQ(both.header.guid, APIGuidFromString("0D0E0F10-0000-4000-8000-000000000004"));

    // Index 1 does exist as a layer, so the refusal comes from the attribute type and not from the
    // index.
    API_Attribute other;
    other.header.typeID = API_ZombieAttrID;
    other.header.index = 1;
    EXPECT_EQ(ACAPI_Attribute_Get(&other), APIERR_BADPARS);
    EXPECT_EQ(ACAPI_Attribute_Get(nullptr), APIERR_BADPARS);
}

TEST_F(ProjectApiTest, ProjectIdentity)
{
    std::string error;
    ASSERT_TRUE(Host::LoadProjectText(
        R"({"project": {"name": "Дом", "path": "/p/Дом.pln", "teamwork": true}})", "p.json", &error))
        << error;
    API_ProjectInfo info;
    ASSERT_EQ(ACAPI_ProjectOperation_Project(&info), NoError);
    EXPECT_FALSE(info.untitled);
    EXPECT_TRUE(info.teamwork);
    EXPECT_EQ(info.projectName, "Дом");
    EXPECT_EQ(info.projectPath, "/p/Дом.pln");

    // The same info record is used again, so the untitled state and the empty name prove that the
    // call overwrites what the named project left there.
    Host::ResetProject();
    ASSERT_EQ(ACAPI_ProjectOperation_Project(&info), NoError);
    EXPECT_TRUE(info.untitled);
    EXPECT_FALSE(info.teamwork);
    EXPECT_EQ(info.projectName, "");
    EXPECT_EQ(ACAPI_ProjectOperation_Project(nullptr), APIERR_BADPARS);
}

}  // namespace
