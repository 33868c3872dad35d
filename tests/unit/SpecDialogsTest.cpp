// The specification run's rule choice and its summary over the rule list dialog.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AddOnTest.hpp"
#include "Host.hpp"
#include "HostDialogs.hpp"
#include "spec/SpecDialogs.hpp"

namespace {

using Host::ClickStep;
using Host::ListClickStep;

// Item numbers start at 1, as in the dialog itself, and Item() takes 1 off to index the recorded
// items.
constexpr Int32 CancelItem = 1, ContinueItem = 2, ListItem = 3, TextItem = 4;

// The elements are null guids, as these tests need their number and not their identity. With valid
// set to false the rule stands for one the choice dialog has to leave out.
Spec::SpecRule Rule(const char* name, UInt32 elements, bool valid = true)
{
    Spec::SpecRule rule;
    rule.name = name;
    rule.is_valid = valid;
    for (UInt32 i = 0; i < elements; ++i) rule.elements.Push(API_Guid());
    return rule;
}

class SpecDialogsTest : public TestHost::AddOnTest {
protected:
    // With no dialog recorded this gives an empty record, so Item() throws from at() and the test
    // fails instead of reading past the end.
    static Host::DialogRecord LastDialog()
    {
        const std::vector<Host::DialogRecord> records = Host::GetDialogRecords();
        return records.empty() ? Host::DialogRecord() : records.back();
    }
    // The reference points into the record passed in, so callers keep that record in a local
    // variable for as long as they use the item.
    static const Host::DialogItemLayout& Item(const Host::DialogRecord& record, Int32 index)
    {
        return record.closed.items.at(static_cast<size_t>(index - 1));
    }
};

// Two rules with the same property name share one row, and the tick of that row stands for both.
// The cancel case unticks row 1 first: the flags must still be true afterwards, because ticks are
// written back only when the dialog is accepted.
TEST_F(SpecDialogsTest, ChoiceListsRequestedRulesOnceAndWritesTheTicks)
{
    struct Case {
        const char* name;
        std::vector<Host::DialogStep> steps;
        bool result;
        bool aRequested, twinRequested, bRequested;
    };
    // Rows in name order as the host's hash table gives them; a click in the check cell unticks.
    const std::vector<Case> cases = {
        {"accepted as shown", {ClickStep(ContinueItem)}, true, true, true, true},
        {"cancel changes nothing", {ListClickStep(1, 15), ClickStep(CancelItem)}, false, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpecRuleTable rules;
        rules.Add("a", Rule("G/A", 2));
        rules.Add("a2", Rule("G/A", 1));  // another body with the same property name
        rules.Add("b", Rule("G/B", 3));
        rules.Add("bad", Rule("G/Bad", 1, false));
        // The steps are queued before the call because the dialog runs inside it and takes its
        // clicks from the queue.
        Host::QueueDialogScript(c.steps);
        EXPECT_EQ(SpecRules_SelectDialog(rules), c.result);
        EXPECT_EQ(rules.Get("a").requested, c.aRequested);
        EXPECT_EQ(rules.Get("a2").requested, c.twinRequested);
        EXPECT_EQ(rules.Get("b").requested, c.bRequested);
        const Host::DialogRecord record = LastDialog();
        EXPECT_EQ(Item(record, ListItem).rows.size(), 2u);  // G/A once, G/Bad not at all
    }

    // Every tick cleared: accepted, yet nothing left to run.
    SpecRuleTable rules;
    rules.Add("a", Rule("G/A", 2));
    // The result is false as for a cancel, but here the cleared tick is written to the rule. A
    // caller that must tell the two apart has to look at the requested flags.
    Host::QueueDialogScript({ListClickStep(1, 15), ClickStep(ContinueItem)});
    EXPECT_FALSE(SpecRules_SelectDialog(rules));
    EXPECT_FALSE(rules.Get("a").requested);
}

TEST_F(SpecDialogsTest, SummaryShowsCountersAndMessagesOfListedRules)
{
    SpecRuleTable rules;
    // Without a result, or with one that holds no rule, no dialog opens at all.
    SpecRun_ShowSummary(rules, nullptr);
    SpecRunResult empty;
    SpecRun_ShowSummary(rules, &empty);
    EXPECT_TRUE(Host::GetDialogRecords().empty());

    SpecRunResult result;
    // Asking for the index of an unknown name adds a row of zero counters for it. "G/B" below is
    // asked for just for that effect, so it is listed with nothing done. The rules table stays
    // empty, so the listed rows come from the result alone.
    const UInt32 a = SpecRunResult_RuleIndex(result, "G/A");
    result.stats[a].created = 3;
    result.stats[a].deleted = 1;
    SpecRunResult_RuleIndex(result, "G/B");
    // The four messages test selection and order. Those of a listed rule come out with its name in
    // front and in the order pushed, the one without a rule follows them, and "G/Gone" is dropped
    // because it has no row.
    result.messages.Push(Spec::SpecMessage{"G/A", "first"});
    result.messages.Push(Spec::SpecMessage{"", "general"});
    result.messages.Push(Spec::SpecMessage{"G/Gone", "never shown"});
    result.messages.Push(Spec::SpecMessage{"G/A", "second"});
    SpecRun_ShowSummary(rules, &result);

    const Host::DialogRecord record = LastDialog();
    const Host::DialogItemLayout& list = Item(record, ListItem);
    ASSERT_EQ(list.rows.size(), 2u);
    std::vector<std::string> headers;
    for (const Host::DialogListColumn& column : list.columns) headers.push_back(column.header);
    EXPECT_EQ(headers, (std::vector<std::string>{"", "Property Name", "Created", "Modified", "Deleted"}));
    // The row order is not fixed, so the row of "G/A" is looked up, and 1 - rowA is then the other
    // of the two rows.
    const size_t rowA = list.rows[0][1] == "G/A" ? 0 : 1;
    EXPECT_EQ(list.rows[rowA], (std::vector<std::string>{"", "G/A", "3", "0", "1"}));
    EXPECT_EQ(list.rowStates[rowA].cells.at(2).colour, "#FF0000");
    EXPECT_EQ(list.rowStates[1 - rowA].cells.at(2).colour, "#FF0000");  // warning: first count in red
    EXPECT_EQ(list.rowStates[1 - rowA].cells.at(3).colour, "");
    // The escaped bytes are the UTF-8 form of the dash between the rule name and its text.
    EXPECT_EQ(Item(record, TextItem).text, "[G/A] \xE2\x80\x94 first\n[G/A] \xE2\x80\x94 second\ngeneral");
    EXPECT_EQ(Item(record, TextItem).textColour, "#FF0000");
}

// Both dialogs carry the command's own name, never summation's.
TEST_F(SpecDialogsTest, BothDialogsAreTitledWithTheCommandsMenuText)
{
    struct Case {
        const char* language;
        const char* title;
    };
    const Case cases[] = {
        {"INT", "Quillmark addon 2.01:  Create subelements"},
        {"RUS", "Quillmark addon 2.01:  Создать элементы"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        Host::SetApplicationLanguage(c.language);
        // A fresh cache after the language switch keeps anything read under the previous language
        // out of this pass.
        PropertyCache::Instance() = PropertyCache();
        SpecRuleTable rules;
        rules.Add("a", Rule("G/A", 1));
        Host::QueueDialogScript({ClickStep(ContinueItem)});
        SpecRules_SelectDialog(rules);
        SpecRunResult result;
        SpecRunResult_RuleIndex(result, "G/A");
        SpecRun_ShowSummary(rules, &result);
        const std::vector<Host::DialogRecord> records = Host::GetDialogRecords();
        // Guards the size() - 2 below, which would wrap around with fewer records. Counting from
        // the end picks this pass's choice dialog and then its summary, even if records of the
        // earlier language are still in the list.
        ASSERT_GE(records.size(), 2u);
        EXPECT_EQ(records[records.size() - 2].opened.title, c.title);
        EXPECT_EQ(records.back().opened.title, c.title);
    }
}

}  // namespace
