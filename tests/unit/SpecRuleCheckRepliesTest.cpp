// The property palette's specification view: the candidate properties and the rule check over
// the selection, as the page receives them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AddOnTest.hpp"
#include "Project.hpp"
#include "palette/SpecRuleCheckReplies.hpp"

namespace {

// What the page gets when the payload itself is refused. The null in common tells this from an
// unknown property, which also has ok false but fills common in.
const char* const DefaultReply =
    R"({"ok":false,"checked":0,"totalSelected":0,"truncated":false,"common":null,"elements":[]})";

class SpecRuleCheckRepliesTest : public TestHost::AddOnTest {
protected:
    void SetUp() override
    {
        TestHost::AddOnTest::SetUp();
        Load("spec_diagnose.json");
    }

    // Looks a property up by its bare name, without the group that replies put in front, as in
    // Spec/Rule. An unknown name gives an empty text.
    static std::string Definition(const char* name)
    {
        for (const auto& entry : Host::GetProject().propertyDefinitions)
            if (entry.value.name == GS::UniString(name)) return APIGuidToString(entry.value.guid).ToUtf8();
        return {};
    }

    // A reply is a single JS string that holds JSON. The tests compare its raw text, so the order
    // of the members matters as well as their values.
    static std::string Text(const GS::Ref<JS::Base>& reply) { return GS::DynamicCast<JS::Value>(reply)->GetString().ToUtf8(); }

    // The payload is the text of a JSON array with the property guid first. The cap on checked
    // elements comes from limit: a second item of 50 does not raise a limit of 10.
    static std::string Check(const std::string& payload, UInt32 limit = 10)
    {
        return Text(CheckSpecRuleByPropertyGuid(GS::NewRef<JS::Value>(GS::UniString(payload)), limit));
    }

    // n copies of the fixture's one object, all selected.
    static void SelectCopies(int n)
    {
        std::string elements;
        for (int i = 1; i <= n; ++i)
            elements += std::string(i > 1 ? "," : "") + R"({"type":"Object","id":"C-)" + std::to_string(i) + "\"}";
        std::string text = TestHost::ReadFile(TestHost::FixturePath("spec_diagnose.json"));
        // 13 is the length of the searched text, so the copies go in right after the opening
        // bracket. This relies on the fixture spelling it with exactly one blank.
        const std::size_t at = text.find("\"elements\": [") + 13;
        // The comma after the copies is needed because the fixture's own object follows them. That
        // object stays in the project but is not selected.
        LoadText(text.insert(at, elements + ","));
        std::vector<API_Guid> guids;
        for (int i = 1; i <= n; ++i) guids.push_back(Id(("C-" + std::to_string(i)).c_str()));
        Host::SetSelection(guids);
    }
};

TEST_F(SpecRuleCheckRepliesTest, CandidatesFromTheProjectOrTheSelection)
{
    const std::string project = Text(GetSpecRuleProperties());
    // Searching backwards from position 0 can match only at the start, so a result of 0 means that
    // the reply begins with this text.
    EXPECT_EQ(project.rfind(R"({"source":"project","selectionCount":0,"properties":[{"id":")" + Definition("Rule") +
                                R"(","name":"Spec/Rule","hasSpecRule":true},)",
                            0),
              0u)
        << project;
    EXPECT_NE(project.find(R"("name":"Spec/Mark","hasSpecRule":false})"), std::string::npos);
    // "pec_rule" inside a longer word counts too.
    EXPECT_NE(project.find(R"("name":"Spec/Spec name","hasSpecRule":true})"), std::string::npos);

    // Selecting a single element is enough to switch the source from the project to the selection.
    Host::SetSelection({Id("S-1")});
    EXPECT_EQ(Text(GetSpecRuleProperties()).rfind(R"({"source":"selection","selectionCount":1,"properties":[)", 0), 0u);
}

TEST_F(SpecRuleCheckRepliesTest, RefusedPayloadsGiveTheDefaultReply)
{
    const std::string guid = Definition("Rule");
    // Refused in turn: a bare guid that is not in an array, a number in place of the guid, the
    // null guid, and a text that is no guid.
    for (const std::string& payload : {guid, std::string("[5,\"10\"]"), std::string(R"(["00000000-0000-0000-0000-000000000000","10"])"),
                                       std::string(R"(["not a guid","10"])")})
        EXPECT_EQ(Check(payload), DefaultReply) << payload;
    // The argument may also be no object at all, or a JS array instead of a text; both end in the
    // same reply.
    EXPECT_EQ(Text(CheckSpecRuleByPropertyGuid(GS::Ref<JS::Base>(), 10)), DefaultReply);
    EXPECT_EQ(Text(CheckSpecRuleByPropertyGuid(GS::NewRef<JS::Array>(), 10)), DefaultReply);
}

TEST_F(SpecRuleCheckRepliesTest, ParsedRuleWithNothingSelected)
{
    // An empty selection is no failure: ok depends here on the rule, which was found and parsed,
    // while the count is 0.
    const std::string reply = Check("[\"" + Definition("Rule") + "\",\"20\"]");
    EXPECT_EQ(reply.rfind(R"({"ok":true,"checked":0,"totalSelected":0,"truncated":false,"common":{"definitionFound":true,)"
                          R"("ruleParsed":true,"parseError":"None","parseErrorText":"","propertyName":"Spec/Rule",)",
                          0),
              0u)
        << reply;
    // The closing text is 16 characters long. Checking only the start and the end leaves the rest
    // of common open.
    EXPECT_EQ(reply.substr(reply.size() - 16), "},\"elements\":[]}");
}

TEST_F(SpecRuleCheckRepliesTest, UnparsedRuleStillListsTheElements)
{
    Host::SetSelection({Id("S-1")});
    const std::string reply = Check("[\"" + Definition("Broken") + "\",\"10\"]");
    // Without a parsed rule neither the favourite nor the destination is looked up, so these
    // members keep their defaults and the flag stays at NotChecked. The selected element is still
    // listed with its own flag.
    EXPECT_NE(reply.find(R"("ruleParsed":false,"parseError":"NoSummary","parseErrorText":"no summary part s@@ or fewer than two parts",)"
                         R"("propertyName":"Spec/Broken","favoriteFound":false,"fromDefaultElem":false,)"
                         R"("destinationNamePropFound":false,"destinationGuidPropFound":false,)"
                         R"("destinationFlag":{"checked":false,"value":false,"status":"Unknown","origin":"NotChecked","sourceName":""},)"
                         R"("missingWrite":[],"unresolvedInProject":[]},"elements":[{"guid":")" +
                         APIGuidToString(Id("S-1")).ToUtf8() + R"(","checkedElement":true,"elementFlag":{)"),
              std::string::npos)
        << reply;
}

TEST_F(SpecRuleCheckRepliesTest, UnknownPropertyAndTheElementLimit)
{
    SelectCopies(25);
    // The guid is well formed but belongs to no property, so the payload is accepted and the
    // elements are gone through: 10 of the 25 selected, hence truncated.
    const std::string reply = Check(R"(["5F000000-0000-4000-8000-0000000000AB","50"])");
    EXPECT_EQ(reply.rfind(R"({"ok":false,"checked":10,"totalSelected":25,"truncated":true,"common":{"definitionFound":false,)"
                          R"("ruleParsed":false,"parseError":"","parseErrorText":"определение свойства не найдено в проекте",)",
                          0),
              0u)
        << reply;
    std::size_t elements = 0;
    // Each search starts one character after the last hit, so each listed element is counted once.
    for (std::size_t at = reply.find("\"checkedElement\":true"); at != std::string::npos;
         at = reply.find("\"checkedElement\":true", at + 1))
        ++elements;
    EXPECT_EQ(elements, 10u);
    EXPECT_NE(reply.find(R"("elementFlag":{"checked":false,"value":false,"status":"NotPresent")"), std::string::npos);
    // A limit of 0 does not mean none: 10 elements are still checked. With 1000 the selection is
    // the smaller number, so all 25 are. The comma in the searched text keeps 10 from matching a
    // longer number.
    EXPECT_NE(Check(R"(["5F000000-0000-4000-8000-0000000000AB","50"])", 0).find("\"checked\":10,"), std::string::npos);
    EXPECT_NE(Check(R"(["5F000000-0000-4000-8000-0000000000AB","50"])", 1000).find("\"checked\":25,"), std::string::npos);
}

// A rule whose favourite is missing reads the default object in its place.
TEST_F(SpecRuleCheckRepliesTest, MissingFavouriteReadsTheDefaultObject)
{
    const std::string reply = Check("[\"" + Definition("Lost") + "\",\"10\"]");
    EXPECT_NE(reply.find(R"("favoriteFound":false,"fromDefaultElem":true,)"), std::string::npos) << reply;
    // The origin shows that the flag was looked for on the default object and not found there,
    // unlike NotChecked, where no search took place.
    EXPECT_NE(reply.find(R"("destinationFlag":{"checked":false,"value":false,"status":"NotPresent","origin":"DefaultElemValue",)"),
              std::string::npos)
        << reply;
}

TEST(SpecParseErrorNames, EveryCodeHasAName)
{
    // The position in the list is the code, so NoSummary is 4. Code 9 is the first without a name
    // of its own and gives Unknown; a new code needs its name before that entry and a higher loop
    // bound.
    const char* const expected[] = {"None",     "NoGroupMarker",    "GroupNotSplit",     "OutputPartCount", "NoSummary",
                                    "NoGroupsAccepted", "EmptyOutputSchema", "EmptySumSchema", "BadRoundingStep", "Unknown"};
    for (Int32 code = 0; code <= 9; ++code) EXPECT_STREQ(SpecParseError_Name(code), expected[code]) << code;
}

}  // namespace
