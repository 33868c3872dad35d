// The property palette's classification block: what the selected elements share, what they
// differ on, the item list, and one item given to all of them in one undo step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "API/Classifications.hpp"
#include "API/ErrorCodes.hpp"
#include "API/Undo.hpp"
#include "AddOnTest.hpp"
#include "HostCalls.hpp"
#include "HostUndo.hpp"
#include "Project.hpp"
#include "palette/ClassificationReplies.hpp"

namespace {

// The item list expected for a selection that is not empty, whatever its elements carry. An item
// comes up twice, in line with a system being cached under its bare name and under its name with
// version.
const char* const Options = R"("options": ["A","A/A1","B","A","A/A1","B","C","C"])";

class ClassificationRepliesTest : public TestHost::AddOnTest {
protected:
    void SetUp() override
    {
        TestHost::AddOnTest::SetUp();
        Load("palette_classes.json");
    }

    // Replaces the host's selection, in the order given. That order counts when a limit cuts the
    // selection short.
    static void Select(const std::vector<const char*>& ids)
    {
        std::vector<API_Guid> guids;
        for (const char* id : ids) guids.push_back(Id(id));
        Host::SetSelection(guids);
    }

    // GetClassification answers with a JSON text inside a single string value, whereas
    // SetClassification answers with an object, which Items below takes apart.
    static std::string Text(const GS::Ref<JS::Base>& reply)
    {
        return GS::DynamicCast<JS::Value>(reply)->GetString().ToUtf8();
    }

    // The reply object as "name=value" items joined by blanks.
    static std::string Items(const GS::Ref<JS::Base>& reply)
    {
        // Follows the order of the object's items, so the expected texts fix the order of the
        // fields as well as their values.
        std::string out;
        for (const JS::Object::Item& item : GS::DynamicCast<JS::Object>(reply)->GetItems()) {
            const GS::Ref<JS::Value> v = GS::DynamicCast<JS::Value>(item.second);
            // A value that is neither a boolean nor an integer is read as a string.
            std::string shown = v->GetType() == JS::Value::BOOL      ? (v->GetBool() ? "true" : "false")
                                : v->GetType() == JS::Value::INTEGER ? std::to_string(v->GetInteger())
                                                                     : v->GetString().ToUtf8();
            out += (out.empty() ? "" : " ") + item.first.ToUtf8() + "=" + shown;
        }
        return out;
    }

    // Keeps the item guids and drops their systems, in the order in which the host lists them.
    static std::vector<std::string> ItemsOf(const char* id)
    {
        GS::Array<GS::Pair<API_Guid, API_Guid>> pairs;
        EXPECT_EQ(ACAPI_Element_GetClassificationItems(Id(id), pairs), NoError);
        std::vector<std::string> out;
        for (const auto& pair : pairs) out.push_back(APIGuidToString(pair.second).ToUtf8());
        return out;
    }
};

// With W-1, W-2 and W-3 selected, C is carried by all three and is common. A/A1 is on two and B on
// one, so both are listed as differing, with their count out of 3.
TEST_F(ClassificationRepliesTest, SharedAndDifferingItemsOfTheSelection)
{
    struct Case {
        std::vector<const char*> selected;
        // How many of the selected elements are looked at. Zero means no limit: the fifteen
        // openings then give A ten times and B five times, while a limit of 10 sees only the ten
        // with A.
        UInt32 limit;
        std::string reply;
    };
    // Also written without blanks after the colons, unlike the other replies. The comparison is by
    // exact text, so the spacing is part of the expectation.
    const std::string empty = R"({"common":true,"commonPath":[],"differing":[],"options":[],"status":"ok"})";
    const Case cases[] = {
        {{}, 10, empty},
        // Two systems shared by all: one common path, items joined by "/".
        {{"W-1", "W-2"}, 10,
         std::string(R"({"common": true,"commonPath": ["A/A1"],"differing": [],)") + Options + R"(,"status": "ok"})"},
        {{"W-1", "W-2", "W-3"}, 10,
         std::string(R"({"common": false,"commonPath": ["C"],"differing": [{"classification": "A/A1","count": 2,"total": 3},)") +
             R"({"classification": "B","count": 1,"total": 3}],)" + Options + R"(,"status": "ok"})"},
        // An element without items still counts in the total.
        {{"W-4"}, 10, std::string(R"({"common": true,"commonPath": [],"differing": [],)") + Options + R"(,"status": "ok"})"},
        // Only the first ten of fifteen count.
        {{"O-1", "O-2", "O-3", "O-4", "O-5", "O-6", "O-7", "O-8", "O-9", "O-10", "O-11", "O-12", "O-13", "O-14", "O-15"},
         10, std::string(R"({"common": true,"commonPath": ["A"],"differing": [],)") + Options + R"(,"status": "ok"})"},
        {{"O-1", "O-2", "O-3", "O-4", "O-5", "O-6", "O-7", "O-8", "O-9", "O-10", "O-11", "O-12", "O-13", "O-14", "O-15"},
         0,
         std::string(R"({"common": false,"commonPath": [],"differing": [{"classification": "A","count": 10,"total": 15},)") +
             R"({"classification": "B","count": 5,"total": 15}],)" + Options + R"(,"status": "ok"})"},
    };
    for (const Case& c : cases) {
        Select(c.selected);
        EXPECT_EQ(Text(GetClassification(c.limit)), c.reply) << c.selected.size() << " selected";
    }
}

// The order of steps makes the case: the cache has to be filled before the item exists, or the
// item would be found there like any other.
TEST_F(ClassificationRepliesTest, AnItemInNoCachedSystemIsUnknown)
{
    Select({"W-3"});
    GetClassification(10);  // fills the cache
    // An item made after the cache was filled is in no cached system.
    API_ClassificationItem item;
    item.id = "New";
    ASSERT_EQ(ACAPI_CallUndoableCommand("New item",
                                        [&]() -> GSErrCode {
                                            // Creating the item fills in its guid, which the
                                            // second call needs. If the creation fails, its error
                                            // ends the step and the check around it stops the
                                            // test.
                                            const GSErrCode err = ACAPI_Classification_CreateClassificationItem(
                                                item, APIGuidFromString("5C100000-0000-4000-8000-000000000001"),
                                                APINULLGuid, APINULLGuid);
                                            return err != NoError ? err
                                                                  : ACAPI_Element_AddClassificationItem(Id("W-3"), item.guid);
                                        }),
              NoError);
    // Only the start of the reply is compared, since further text may follow the unknown item.
    EXPECT_NE(Text(GetClassification(10)).find(R"({"common": true,"commonPath": ["Unknown"])"), std::string::npos);
}

// Refusals come back as a message and not as counts, and none of them may open an undo step.
TEST_F(ClassificationRepliesTest, SetClassificationRepliesAndRefusals)
{
    const GS::Ref<JS::Base> none;
    Select({"W-1", "L-1"});
    EXPECT_EQ(Items(SetClassification(none, 10)), "success=false message=Expected classificationValue as string argument");
    // The text is taken as an item path first looked up in the cache, and the reply repeats it
    // when nothing matches.
    EXPECT_EQ(Items(SetClassification(GS::NewRef<JS::Value>("Nowhere"), 10)),
              "success=false message=Classification not found: Nowhere");
    Select({"L-1"});  // locked: not editable, so nothing is left
    EXPECT_EQ(Items(SetClassification(GS::NewRef<JS::Value>("B"), 10)), "success=false message=No elements selected");
    EXPECT_TRUE(Host::GetUndoSteps().empty());
    // An object argument fails the host's cast, which is no std::exception.
    EXPECT_EQ(Items(SetClassification(GS::NewRef<JS::Object>(), 10)), "success=false message=Unknown error");
}

// The new item replaces the one the element had in the same system and leaves other systems alone.
// W-1 thus ends with B from the first system and still has its C from the second.
TEST_F(ClassificationRepliesTest, SetClassificationByPathOrGuidsInOneUndoStep)
{
    Select({"W-1", "W-3", "L-1"});
    // W-3 already carries B: done without asking the host.
    EXPECT_EQ(Items(SetClassification(GS::NewRef<JS::Value>("B"), 10)), "success=true successCount=2 errorCount=0 status=ok");
    // One step for the whole selection, so a single undo takes back the change on all elements.
    EXPECT_EQ(Host::GetUndoSteps(), std::vector<std::string>{"Set Classification"});
    EXPECT_EQ(ItemsOf("W-1"), (std::vector<std::string>{"5C100000-0000-4000-8000-0000000000B0", "5C200000-0000-4000-8000-0000000000C0"}));
    EXPECT_EQ(ItemsOf("L-1"), std::vector<std::string>{"5C100000-0000-4000-8000-0000000000B0"});
    // The other form of the argument: the system's guid and the item's guid joined by a colon, in
    // place of a path.
    EXPECT_EQ(Items(SetClassification(
                  GS::NewRef<JS::Value>("5C100000-0000-4000-8000-000000000001:5C100000-0000-4000-8000-0000000000A1"), 10)),
              "success=true successCount=2 errorCount=0 status=ok");
    // This time W-3 does change, from B to A1.
    EXPECT_EQ(ItemsOf("W-3").front(), "5C100000-0000-4000-8000-0000000000A1");
}

TEST_F(ClassificationRepliesTest, FailedWritesAndARefusedStepAreCounted)
{
    Select({"W-1", "W-4"});
    // The first add goes through and the second fails. The element already written keeps its item
    // and is counted, and a single error is enough to make success false.
    Host::FailHostCall("ACAPI_Element_AddClassificationItem", APIERR_GENERAL, 1);
    EXPECT_EQ(Items(SetClassification(GS::NewRef<JS::Value>("B"), 10)),
              "success=false successCount=1 errorCount=1 status=partial");
    Host::SetUndoRefused(true);
    // A refused step counts as one error for the whole call and not one per element, hence 1 with
    // two elements selected. The status is "partial" even though nothing was written.
    EXPECT_EQ(Items(SetClassification(GS::NewRef<JS::Value>("A"), 10)),
              "success=false successCount=0 errorCount=1 status=partial");
    // Lifted again so that the refusal does not carry over to later steps.
    Host::SetUndoRefused(false);
}

}  // namespace
