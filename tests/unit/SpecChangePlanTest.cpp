// Change plans of a rule that keeps its placed elements: which placed element stays, is rewritten
// or is deleted, and what the report says.
#include <gtest/gtest.h>

#include <string>

#include "AddOnTest.hpp"
#include "FormatStrings.hpp"
#include "ParamConvert.hpp"
#include "ParamDict.hpp"
#include "spec/SpecChangePlan.hpp"

namespace {

// Feeds calculated rows and placed elements to SpecRule_BuildChangePlan and checks how it sorts
// them. AddRow fills createTable and outParam, Placed fills the stored values and the rule's list
// of existing elements, and Plan then works on these shared members. An equal element takes its
// row out of createTable, a differing one moves the row to modifyTable, and an element without a
// row lands in deleteList. Rows and elements therefore have to be added before Plan, and a test
// that plans repeatedly has to clear them in between.
const API_Guid kSrc1 = APIGuidFromString("5E000000-0000-4000-8000-000000000001");
const API_Guid kSrc2 = APIGuidFromString("5E000000-0000-4000-8000-000000000002");
const char* const kName = "{@gdl:name}";
const char* const kQty = "{@gdl:qty}";
const char* const kGuids = "{@gdl:guids}";

ParamValue Text(const char* key, const GS::UniString& text)
{
    ParamValue value;
    value.rawName = key;
    ConvertStringToParamValue(value, "", text);
    // Set after the conversion, so the value is a string whatever type the conversion chose.
    value.val.type = API_PropertyStringValueType;
    value.isValid = true;
    return value;
}

ParamValue Real(const char* key, double number, const char* format = "")
{
    ParamValue value;
    value.rawName = key;
    ConvertDoubleToParamValue(value, "", number);
    // The format travels with the value, because the plan compares sums as the stored format shows
    // them.
    value.val.formatstring = ParseFormatString(GetValueContext(), format);
    value.isValid = true;
    return value;
}

class SpecChangePlanTest : public TestHost::AddOnTest {
protected:
    void SetUp() override
    {
        AddOnTest::SetUp();
        // The three keys have different roles: the name identifies a row, the quantity is its sum,
        // and the guids hold its sources as one text.
        rule.out_paramrawname.Push(kName);
        rule.out_sum_paramrawname.Push(kQty);
        rule.guid_paramrawname = kGuids;
        Host::ClearReport();
    }

    // A calculated row "@<name>" with its sum and sources.
    void AddRow(const GS::UniString& name, double qty, std::initializer_list<API_Guid> sources)
    {
        Spec::Element row;
        row.out.Push(Spec::OutputSlot{kName, Text(kName, name), false});
        // The last field is true for a summed slot and false for plain output.
        row.out.Push(Spec::OutputSlot{kQty, Real(kQty, qty), true});
        for (const API_Guid& g : sources) row.elements.Push(g);
        // The table key and the output text are the same here. outParam leads from the output text
        // to the key, and the plan uses it to find the row of a placed element.
        const GS::UniString key = "@" + name;
        createTable.Add(key, row);
        outParam.Add("@" + name, key);
    }

    // A placed element with stored values; an empty text leaves the key unread.
    API_Guid Placed(int n, const GS::UniString& name, double qty, const GS::UniString& guids, const char* qtyFormat = "20")
    {
        // The number fills the last two digits of the guid, so n must stay within 0 to 99 and
        // differ between the elements of one plan.
        const API_Guid guid = APIGuidFromString(GS::UniString::Printf("5E000000-0000-4000-8000-0000000001%02d", n));
        read.params.Put(guid, ParamDict());
        // A reference into the table, so the values added below land in read.params itself.
        ParamDict& stored = read.params.Get(guid);
        if (!name.IsEmpty()) stored.Add(kName, Text(kName, name));
        stored.Add(kQty, Real(kQty, qty, qtyFormat));
        if (!guids.IsEmpty()) stored.Add(kGuids, Text(kGuids, guids));
        rule.existing_elements.Push(guid);
        return guid;
    }

    void Plan()
    {
        // createTable goes in with all calculated rows and comes out with those still to be
        // created.
        SpecRule_BuildChangePlan(rule, read, ParseFormatString(GetValueContext(), ".2m"), outParam, skipped,
                                 createTable, modifyTable, deleteList);
    }

    std::string Report() const { return Host::GetReportText(); }

    Spec::SpecRule rule;
    Spec::ReadContext read;
    GS::HashTable<GS::UniString, GS::UniString> outParam;
    GS::HashSet<GS::UniString> skipped;
    SpecRowTable createTable;
    SpecRowTable modifyTable;
    GS::Array<API_Guid> deleteList;
};

GS::UniString Sources(std::initializer_list<API_Guid> guids, const char* tail = "")
{
    GS::UniString text;
    // The separator goes between guids and not in front of the first. The tail lets a test append
    // a broken part.
    for (const API_Guid& g : guids) text += (text.IsEmpty() ? "" : ";") + APIGuidToString(g);
    return text + tail;
}

TEST_F(SpecChangePlanTest, EqualElementsStayAndDuplicatesGo)
{
    AddRow("A", 12.004, {kSrc1, kSrc2});
    // The stored sum 12.00 and the calculated 12.004 agree once the stored format is applied;
    // the sources in another order are the same set.
    const API_Guid kept = Placed(1, "A", 12.0, Sources({kSrc2, kSrc1}));
    // The first element uses up row A. The twin has the same output text but finds no row left in
    // createTable, so it is deleted as a duplicate.
    const API_Guid twin = Placed(2, "A", 12.0, Sources({kSrc1, kSrc2}));
    Plan();
    EXPECT_TRUE(createTable.IsEmpty());
    EXPECT_TRUE(modifyTable.IsEmpty());
    ASSERT_EQ(deleteList.GetSize(), 1u);
    EXPECT_EQ(deleteList[0], twin);
    EXPECT_NE(Report().find("Spec: !elements.ContainsKey (key) @A"), std::string::npos) << Report();
    // Neither the rounded sum nor the swapped sources may be reported as a difference.
    EXPECT_EQ(Report().find("diff"), std::string::npos) << Report();
    (void)kept;
}

TEST_F(SpecChangePlanTest, ChangedElementsAreRewrittenFromTheirRow)
{
    struct Case {
        double storedQty;
        const char* guidsTail;
        bool noGuids;
        const char* line;  // expected report text; nullptr: no line
    };
    // One case for a changed sum, one for a source list with a bad part, and one for a source list
    // that was not read. Each alone is enough for a rewrite.
    const Case cases[] = {
        {12.5, "", false, "Spec: Sum diff: {@gdl:qty} old 12,50 <=> 12,00"},
        {12.0, ";", false, nullptr},  // a trailing ";" is an empty, unparsable part
        {12.0, "", true, "Spec: Param not valid: {@gdl:guids}"},
    };
    for (const Case& c : cases) {
        Host::ClearReport();
        // The members outlive a pass of the loop. Without clearing existing_elements, the element
        // numbered 1 would be listed twice and the second entry would count as a duplicate.
        createTable.Clear();
        modifyTable.Clear();
        outParam.Clear();
        read.params.Clear();
        rule.existing_elements.Clear();
        AddRow("A", 12.0, {kSrc1});
        const API_Guid placed = Placed(1, "A", c.storedQty, c.noGuids ? GS::UniString() : Sources({kSrc1}, c.guidsTail));
        Plan();
        SCOPED_TRACE(c.storedQty);
        ASSERT_EQ(modifyTable.GetSize(), 1u) << Report();
        // The row carries the guid of the element it is to be written into, so that element is
        // kept rather than replaced.
        EXPECT_EQ(modifyTable.Get("@A").placed_guid, placed);
        EXPECT_TRUE(createTable.IsEmpty());
        EXPECT_TRUE(deleteList.IsEmpty());
        // The trailing separator leads to a rewrite, but no report text is expected for it.
        if (c.line != nullptr) {
            EXPECT_NE(Report().find(c.line), std::string::npos) << Report();
        }
    }
}

TEST_F(SpecChangePlanTest, PlacedElementsWithoutTheirRowAreDeleted)
{
    AddRow("A", 1.0, {kSrc1});
    // The row is in skipped and outParam but not in createTable. That is how the plan tells a
    // refused row from a duplicate and picks the other report line.
    skipped.Add("@B");
    outParam.Add("@B", "@B");  // a row refused while reading still owns its output text
    // Without a name the output text is a bare "@", which is what the report line ends with.
    Placed(1, "", 1.0, Sources({kSrc1}));   // output unreadable
    Placed(2, "C", 1.0, Sources({kSrc1}));  // no row has this output
    Placed(3, "B", 1.0, Sources({kSrc1}));  // its row was refused
    Plan();
    EXPECT_EQ(deleteList.GetSize(), 3u);
    // None of the three placed elements matched row A, although all of them list its source.
    EXPECT_EQ(createTable.GetSize(), 1u);  // row A is still to be created
    for (const char* line : {"Spec: !hasunic @", "Spec: out_param.ContainsKey (key_out) @C",
                             "Spec: !elements.ContainsKey (key), row rejected by calc @B"})
        EXPECT_NE(Report().find(line), std::string::npos) << line << "\n" << Report();
}

}  // namespace
