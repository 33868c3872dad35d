// Changing a property definition and adding a classification item: part of an undo step when
// made inside one, accepted without a step outside, and failable by the tests.
#include <gtest/gtest.h>

#include <string>

#include "API/Classifications.hpp"
#include "API/ErrorCodes.hpp"
#include "API/Properties.hpp"
#include "API/Undo.hpp"
#include "HostCalls.hpp"
#include "HostTest.hpp"
#include "HostUndo.hpp"
#include "ProjectModel.hpp"

namespace {

// The GUIDs the tests look up in the project that SetUp loads: a definition whose description
// starts as "old", a classification system, and that system's one root item, whose id is "A".
const API_Guid Finish = APIGuidFromString("5D000000-0000-4000-8000-000000000001");
const API_Guid System = APIGuidFromString("5C000000-0000-4000-8000-000000000001");
const API_Guid ItemA = APIGuidFromString("5C000000-0000-4000-8000-000000000002");

// The helpers are static so that the captureless lambdas handed to ACAPI_CallUndoableCommand can
// call them.
class HostDefinitionEditing : public TestHost::HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        Load("addon_commands.json");
    }

    static std::string Description()
    {
        API_PropertyDefinition definition;
        definition.guid = Finish;
        EXPECT_EQ(ACAPI_Property_GetPropertyDefinition(definition), NoError);
        return definition.description.ToUtf8();
    }

    // Reads the stored definition first, so that the change call gets every other field as it was
    // and only the description differs. The change's own result goes to the caller, which may
    // expect it to fail.
    static GSErrCode SetDescription(const char* text)
    {
        API_PropertyDefinition definition;
        definition.guid = Finish;
        EXPECT_EQ(ACAPI_Property_GetPropertyDefinition(definition), NoError);
        definition.description = text;
        return ACAPI_Property_ChangePropertyDefinition(definition);
    }

    // A null parent puts the item at the root of System, and a null next puts it last among its
    // siblings. The call writes the new GUID into item, and made receives it from there.
    static GSErrCode AddItem(const char* id, const API_Guid& parent, const API_Guid& next, API_Guid* made = nullptr)
    {
        API_ClassificationItem item;
        item.id = id;
        item.name = "n";
        const GSErrCode err = ACAPI_Classification_CreateClassificationItem(item, System, parent, next);
        if (made != nullptr) *made = item.guid;
        return err;
    }

    // Root items and children come from two different calls, so a null parent picks the first.
    // Each id is followed by a space: two items give "A B " and no items give an empty string.
    static std::string Ids(const API_Guid& parent)
    {
        GS::Array<API_ClassificationItem> items;
        if (parent == APINULLGuid)
            ACAPI_Classification_GetClassificationSystemRootItems(System, items);
        else
            ACAPI_Classification_GetClassificationItemChildren(parent, items);
        std::string ids;
        for (const API_ClassificationItem& item : items) ids += item.id.ToUtf8() + " ";
        return ids;
    }
};

TEST_F(HostDefinitionEditing, ChangesAreAcceptedOutsideAnUndoStepAndRolledBackInsideOne)
{
    EXPECT_EQ(SetDescription("outside"), NoError);
    EXPECT_EQ(AddItem("B", APINULLGuid, APINULLGuid), NoError);
    EXPECT_EQ(Description(), "outside");
    EXPECT_EQ(Ids(APINULLGuid), "A B ");
    EXPECT_TRUE(Host::GetUndoSteps().empty());

    // A failing step takes both back, the GUID counter included.
    const UInt64 counter = Host::GetProject().guidCounter;
    // The lambda drops the results of both edits and returns an error itself, so it is the step's
    // result that takes them back, not a failed edit.
    EXPECT_EQ(ACAPI_CallUndoableCommand("Step",
                                        [] {
                                            SetDescription("inside");
                                            AddItem("C", ItemA, APINULLGuid);
                                            return APIERR_GENERAL;
                                        }),
              APIERR_GENERAL);
    EXPECT_EQ(Description(), "outside");
    EXPECT_EQ(Ids(ItemA), "");
    // GUIDs of new items come from this counter, so after the rollback the next item gets the GUID
    // that "C" had briefly taken.
    EXPECT_EQ(Host::GetProject().guidCounter, counter);

    EXPECT_EQ(ACAPI_CallUndoableCommand("Step",
                                        [] {
                                            SetDescription("inside");
                                            return AddItem("C", ItemA, APINULLGuid);
                                        }),
              NoError);
    EXPECT_EQ(Ids(ItemA), "C ");
    // Both edits belong to one step, so a single undo restores the description and removes the
    // item.
    ASSERT_TRUE(Host::UndoLastStep());
    EXPECT_EQ(Description(), "outside");
    EXPECT_EQ(Ids(ItemA), "");
}

TEST_F(HostDefinitionEditing, NewItemsTakeSeededGuidsAndTheirPlaceBeforeTheNextItem)
{
    API_Guid first;
    API_Guid second;
    ASSERT_EQ(AddItem("B", APINULLGuid, APINULLGuid, &first), NoError);
    // With B given as the next item, Z lands between A and B rather than at the end.
    ASSERT_EQ(AddItem("Z", APINULLGuid, first, &second), NoError);
    EXPECT_EQ(Ids(APINULLGuid), "A Z B ");
    // Each new item moves the counter on by one and takes the GUID of the new value: after two
    // items, B has the one before the current value and Z the current one.
    EXPECT_EQ(first, Host::Model::GuidFromCounter(Host::GetProject().guidCounter - 1));
    EXPECT_EQ(second, Host::Model::GuidFromCounter(Host::GetProject().guidCounter));
}

TEST_F(HostDefinitionEditing, RefusesWhatTheHostWouldNotHold)
{
    const API_Guid unknown = APIGuidFromString("5C000000-0000-4000-8000-0000000000FF");
    API_ClassificationItem item;
    item.id = "B";
    // Called directly because AddItem always passes System, and here the system itself has to be
    // the unknown one.
    EXPECT_EQ(ACAPI_Classification_CreateClassificationItem(item, unknown, APINULLGuid, APINULLGuid), APIERR_BADID);
    EXPECT_EQ(AddItem("B", unknown, APINULLGuid), APIERR_BADID);
    EXPECT_EQ(AddItem("B", APINULLGuid, unknown), APIERR_BADID);
    EXPECT_EQ(AddItem("B", ItemA, ItemA), APIERR_BADID);  // A is not a child of itself
    EXPECT_EQ(AddItem("", APINULLGuid, APINULLGuid), APIERR_BADPARS);

    // The two refusals are kept apart: first an unknown GUID with a usable name, then a known GUID
    // with an empty name.
    API_PropertyDefinition definition;
    definition.guid = unknown;
    definition.name = "x";
    EXPECT_EQ(ACAPI_Property_ChangePropertyDefinition(definition), APIERR_BADID);
    definition.guid = Finish;
    definition.name = "";
    EXPECT_EQ(ACAPI_Property_ChangePropertyDefinition(definition), APIERR_BADPARS);

    // The arguments used after this are valid, so the errors can come only from the failures set
    // here. The checks that follow show that a failed call, like the refused ones before it,
    // changes nothing.
    Host::FailHostCall("ACAPI_Property_ChangePropertyDefinition", APIERR_GENERAL);
    Host::FailHostCall("ACAPI_Classification_CreateClassificationItem", APIERR_GENERAL);
    EXPECT_EQ(SetDescription("failed"), APIERR_GENERAL);
    EXPECT_EQ(AddItem("B", APINULLGuid, APINULLGuid), APIERR_GENERAL);
    EXPECT_EQ(Description(), "old");
    EXPECT_EQ(Ids(APINULLGuid), "A ");
    // Refused and failed calls count too: the direct call, four refused through AddItem and the
    // one made to fail give 6.
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_Classification_CreateClassificationItem"), 6);
}

}  // namespace
