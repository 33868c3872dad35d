// The per-rule step: rows read and rounded, and for rules that keep placed elements in step the
// count of rows to create, rows to modify and placed elements to delete.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AddOnTest.hpp"
#include "ParamConvert.hpp"
#include "spec/SpecProcess.hpp"
#include "spec/SpecRuleText.hpp"

namespace {

// The first three keys are read from the sources. The two Out keys are those the rules below
// write, and so what a placed element is compared by.
const char* const Mark = "{@gdl:mark}";
const char* const Name = "{@gdl:name}";
const char* const Qty = "{@gdl:qty}";
const char* const OutName = "{@gdl:o}";
const char* const OutQty = "{@gdl:q}";
// Differs from every guid that Placed() makes here, so it can be told apart from this rule's own
// deletions.
const API_Guid Foreign = APIGuidFromString("5F000000-0000-4000-8000-0000000000FF");

// The value is marked valid by hand after the conversion, so that it counts as one that was read
// from an element.
ParamValue Text(const char* key, const char* text)
{
    ParamValue value = TestHost::Request(key);
    ConvertStringToParamValue(value, {}, text);
    value.isValid = true;
    return value;
}

ParamValue Real(const char* key, double number)
{
    ParamValue value = TestHost::Request(key);
    ConvertDoubleToParamValue(value, {}, number);
    value.isValid = true;
    return value;
}

ParamDict Dict(std::initializer_list<ParamValue> values)
{
    ParamDict dict;
    for (const ParamValue& value : values) dict.Add(value.rawName, value);
    return dict;
}

// Sources A (M1 "Bolt" 1.2) and B (M2 "Nut" 4) of the fixture; the delete list already holds
// another rule's element.
class SpecProcessTest : public TestHost::AddOnTest {
protected:
    void SetUp() override
    {
        AddOnTest::SetUp();
        Load("spec_rows_visible.json");
        Source("A", "M1", "Bolt", 1.2);
        Source("B", "M2", "Nut", 4.0);
        deleteList.Push(Foreign);
    }

    // Puts the values straight into the read context and lists the element as a source, so the
    // tests choose the numbers themselves.
    void Source(const char* id, const char* mark, const char* name, double qty)
    {
        context.params.Put(Id(id), Dict({Text(Mark, mark), Text(Name, name), Real(Qty, qty)}));
        sources.Push(Id(id));
    }

    // Two digits fit the last part of the guid, so n must stay below 100. Put replaces the values
    // when a number is used again, which the cases of the synced test rely on. The caller has to
    // add the guid to placed.
    API_Guid Placed(UInt32 n, const char* name, double qty)
    {
        const API_Guid guid = APIGuidFromString(GS::UniString::Printf("5F000000-0000-4000-8000-0000000001%02u", n));
        context.params.Put(guid, Dict({Text(OutName, name), Real(OutQty, qty)}));
        return guid;
    }

    // Parses the text anew and hands over the current sources and placed elements. The tables and
    // the delete list are not cleared here, so a test that calls this more than once resets them
    // itself.
    UInt32 Process(const char* text)
    {
        rule = SpecRule_Parse(SpecRule_NormalizeText(text));
        rule.elements = sources;
        rule.existing_elements = placed;
        return SpecRule_Process(rule, context, createTable, modifyTable, deleteList, errors, false, nullptr);
    }

    Spec::SpecRule rule;
    Spec::ReadContext context;
    GS::Array<API_Guid> sources;
    GS::Array<API_Guid> placed;
    SpecRowTable createTable;
    SpecRowTable modifyTable;
    GS::Array<API_Guid> deleteList;
    GS::HashTable<API_Guid, bool> errors;
};

TEST_F(SpecProcessTest, PlainRuleCreatesEveryRowWithRoundedSums)
{
    placed = {Placed(1, "Bolt", 1.5), Placed(2, "Washer", 1.0)};
    EXPECT_EQ(Process("Spec_rule{Fav; g(mark;name;;qty) s(o;q;0.5)}"), 2u);
    ASSERT_EQ(createTable.GetSize(), 2u);
    EXPECT_DOUBLE_EQ(createTable["@M1"].out[1].value.val.doubleValue, 1.5);
    EXPECT_DOUBLE_EQ(createTable["@M2"].out[1].value.val.doubleValue, 4.0);
    EXPECT_TRUE(modifyTable.IsEmpty());
    ASSERT_EQ(deleteList.GetSize(), 1u);
    EXPECT_TRUE(errors.IsEmpty());
}

TEST_F(SpecProcessTest, SyncedRuleCountsOnlyItsOwnChanges)
{
    // The return value is the sum of rows to create, rows to modify and elements to delete. A
    // different sum for "Bolt" counts as one modification, not as a deletion and a creation, so
    // rows and placed elements are paired by name.
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, double>> placed;
        UInt32 changes;
        USize create;
        USize modify;
        USize deleted;  // appended after the foreign entry
    };
    // The placed 1.5 matches the source's 1.2 only once the sum is rounded to the step.
    const Case cases[] = {
        {"all placed and unchanged", {{"Bolt", 1.5}, {"Nut", 4.0}}, 0, 0, 0, 0},
        {"a changed sum", {{"Bolt", 2.0}, {"Nut", 4.0}}, 1, 0, 1, 0},
        {"a row not placed yet", {{"Bolt", 1.5}}, 1, 1, 0, 0},
        {"a placed element without row", {{"Bolt", 1.5}, {"Nut", 4.0}, {"Washer", 1.0}}, 1, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        createTable.Clear();
        modifyTable.Clear();
        // The foreign entry is put back for each case. It must stay first and is not part of the
        // returned count.
        deleteList = {Foreign};
        placed.Clear();
        UInt32 n = 0;
        // Numbering restarts, so guids are reused between cases. In the third case the values of
        // the second element are still in the context, yet "Nut" is created: the list of placed
        // elements decides, not what has been read.
        for (const auto& p : c.placed) placed.Push(Placed(++n, p.first, p.second));

        EXPECT_EQ(Process("Spec_rule_v2{Fav; g(mark;name;;qty) s(o;q;0.5)}"), c.changes);
        EXPECT_EQ(createTable.GetSize(), c.create);
        EXPECT_EQ(modifyTable.GetSize(), c.modify);
        // An ASSERT, because the next line indexes the list and needs at least one entry.
        ASSERT_EQ(deleteList.GetSize(), 1 + c.deleted);
        EXPECT_EQ(deleteList[0], Foreign);
    }
}

}  // namespace
