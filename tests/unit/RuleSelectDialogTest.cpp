// The rule selection dialog: ticking rules in choice mode, counters in report mode, the text
// above the list, and the column layout before and after a resize.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AddOnTest.hpp"
#include "HostDialogs.hpp"
#include "RuleSelectDialog.hpp"

namespace {

using Host::ClickStep;
using Host::ListClickStep;
using Host::ResizeStep;

// Dialog items are numbered from 1, while the recorded layout holds them in an array from 0;
// Item() makes the conversion.
constexpr Int32 CancelItem = 1, ContinueItem = 2, ListItem = 3, TextItem = 4;
constexpr Int32 Ticked = -3, Unticked = -4;
// The list's 650 pixels less the scroll bar.
constexpr Int32 RowWidth = 634;

// Holds what Invoke returned and the host's record of the dialog, with its layout when opened and
// when closed. Comparing the two layouts shows what the scripted steps changed.
struct Outcome {
    bool accepted = false;
    Host::DialogRecord record;
};

// Each test fills a RuleSelectData, plays a script of clicks and resizes through Show, and then
// checks both the recorded layouts and the data, because the dialog writes the marks back into the
// record it was given.
class RuleSelectDialogTest : public TestHost::AddOnTest {
protected:
    // A new host: a case of its own.
    void Fresh()
    {
        // Cases looped inside one test would otherwise share a host, and Show expects exactly one
        // dialog record. The order matters: the running host is closed before the next is set up,
        // and the framework's own final TearDown then closes the last one.
        TearDown();
        SetUp();
    }

    static RuleSelectData TwoRules()
    {
        RuleSelectData data;
        data.checked.Put("Sum_A", true);
        data.checked.Put("Sum_B", true);
        data.counts.Put("Sum_A", "3");
        data.counts.Put("Sum_B", "12");
        return data;
    }

    static Outcome Show(RuleSelectData& data, const std::vector<Host::DialogStep>& steps)
    {
        // The script has to be queued before Invoke, which plays it and returns only when the
        // dialog has closed. A script therefore ends with a click on Continue or Cancel.
        Host::QueueDialogScript(steps);
        Outcome run;
        {
            // The inner block ends the dialog's life before the records are read.
            RuleSelectDialog dialog(data);
            run.accepted = dialog.Invoke();
        }
        const std::vector<Host::DialogRecord> records = Host::GetDialogRecords();
        // ASSERT macros return without a value and cannot be used in a function that returns one.
        // An empty list is therefore reported here and skipped below, which leaves a default
        // record in the outcome.
        EXPECT_EQ(records.size(), 1u);
        if (!records.empty()) run.record = records.back();
        return run;
    }

    static const Host::DialogItemLayout& Item(const Host::DialogLayout& layout, Int32 index)
    {
        // The checked access throws if the dialog recorded too few items, so a missing item fails
        // the test instead of reading past the array.
        return layout.items.at(static_cast<size_t>(index - 1));
    }

    // Flattens each column to begin, end, justification and header width, so that a whole layout
    // can be compared at once.
    static std::vector<std::vector<Int32>> Columns(const Host::DialogItemLayout& list)
    {
        std::vector<std::vector<Int32>> columns;
        for (const Host::DialogListColumn& column : list.columns)
            columns.push_back({column.begin, column.end, column.justification, column.headerWidth});
        return columns;
    }

    // Check icon and greying of each row.
    static std::vector<std::pair<Int32, bool>> Ticks(const Host::DialogItemLayout& list)
    {
        // The tick is the icon of the row's first cell and the greying belongs to the row as a
        // whole. The two are separate, and a row can be unticked without being greyed.
        std::vector<std::pair<Int32, bool>> ticks;
        for (const Host::DialogListRow& row : list.rowStates) ticks.emplace_back(row.cells.at(0).icon, row.enabled);
        return ticks;
    }
};

TEST_F(RuleSelectDialogTest, ChoiceModeShowsTickedRulesWithTheCountColumn)
{
    RuleSelectData data = TwoRules();
    data.title = "Sum the selections";
    const Outcome run = Show(data, {ClickStep(ContinueItem)});
    ASSERT_TRUE(run.accepted);
    const Host::DialogLayout& opened = run.record.opened;
    EXPECT_EQ(opened.title, "Quillmark addon 2.01:  Sum the selections");
    EXPECT_EQ(opened.iconModule, -4);
    EXPECT_EQ(opened.icon, 1);
    EXPECT_EQ(Item(opened, ContinueItem).text, "Continue");
    EXPECT_EQ(Item(opened, CancelItem).text, "Cancel");

    const Host::DialogItemLayout& list = Item(opened, ListItem);
    std::vector<std::string> headers;
    for (const Host::DialogListColumn& column : list.columns) headers.push_back(column.header);
    EXPECT_EQ(headers, (std::vector<std::string>{"", "Property Name", "No. of El"}));
    EXPECT_TRUE(list.headerSynchron);
    EXPECT_FALSE(list.headerPushable);
    // With a row of 634 the check column takes 0 to 30, the count column the last 50 from 584, and
    // the name column the 554 between them. The columns have to join without gaps, since a click
    // is assigned to a column by its x.
    EXPECT_EQ(Columns(list), (std::vector<std::vector<Int32>>{
                                 {0, 30, 256, 30}, {30, RowWidth - 50, 0, RowWidth - 50 - 30}, {RowWidth - 50, RowWidth, 256, 50}}));
    EXPECT_EQ(list.columns[1].headerMinWidth, 200);
    EXPECT_EQ((std::vector<bool>{list.columns[0].sizeable, list.columns[1].sizeable, list.columns[2].sizeable}),
              (std::vector<bool>{false, true, false}));
    EXPECT_EQ(list.rows, (std::vector<std::vector<std::string>>{{"", "Sum_A", "3"}, {"", "Sum_B", "12"}}));
    EXPECT_EQ(Ticks(list), (std::vector<std::pair<Int32, bool>>{{Ticked, true}, {Ticked, true}}));
    // Neither warning nor message: the text gives its place to the list.
    EXPECT_FALSE(Item(opened, TextItem).visible);
    // The list moves up to y = 15 and grows by the 65 of the hidden text, to a height of 230.
    EXPECT_EQ(list.y, 75 - 65 + 5);
    EXPECT_EQ(list.height, 165 + 65);
    EXPECT_TRUE(data.checked.Get("Sum_A"));
    EXPECT_TRUE(data.checked.Get("Sum_B"));
}

TEST_F(RuleSelectDialogTest, ClicksInTheCheckCellToggleRules)
{
    struct Case {
        const char* name;
        std::vector<Host::DialogStep> steps;
        bool accepted;
        bool a, b;  // the record's marks afterwards
        std::vector<std::pair<Int32, bool>> ticks;
        Int32 selected;  // a toggled row is deselected; another click leaves its row selected
    };
    // A click toggles only when its x lies strictly between 0 and 30: 1, 15 and 29 do, 0 and 30 do
    // not. Marks are written at once and Cancel does not restore them, so after a cancelled dialog
    // Sum_A is still false and the caller has to go by the returned value.
    const std::vector<Case> cases = {
        {"check cell greys the row", {ListClickStep(1, 15), ClickStep(ContinueItem)}, true, false, true,
         {{Unticked, false}, {Ticked, true}}, 0},
        {"name column changes nothing", {ListClickStep(1, 100), ClickStep(ContinueItem)}, true, true, true,
         {{Ticked, true}, {Ticked, true}}, 1},
        {"the cell's edges are outside it", {ListClickStep(2, 0), ListClickStep(2, 30), ClickStep(ContinueItem)}, true,
         true, true, {{Ticked, true}, {Ticked, true}}, 2},
        {"a greyed row stays greyed outside the cell",
         {ListClickStep(2, 1), ListClickStep(2, 200), ListClickStep(2, RowWidth - 10), ClickStep(ContinueItem)}, true,
         true, false, {{Ticked, true}, {Unticked, false}}, 2},
        {"a second click ticks it again", {ListClickStep(2, 29), ListClickStep(2, 29), ClickStep(ContinueItem)}, true,
         true, true, {{Ticked, true}, {Ticked, true}}, 0},
        {"cancel", {ListClickStep(1, 15), ClickStep(CancelItem)}, false, false, true, {{Unticked, false}, {Ticked, true}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without a new host the records of the earlier cases would still be there when Show
        // counts them.
        Fresh();
        RuleSelectData data = TwoRules();
        const Outcome run = Show(data, c.steps);
        EXPECT_EQ(run.accepted, c.accepted);
        EXPECT_EQ(run.record.error, "");
        EXPECT_EQ(data.checked.Get("Sum_A"), c.a);
        EXPECT_EQ(data.checked.Get("Sum_B"), c.b);
        const Host::DialogItemLayout& list = Item(run.record.closed, ListItem);
        EXPECT_EQ(Ticks(list), c.ticks);
        EXPECT_EQ(list.selected, c.selected);
    }
}

TEST_F(RuleSelectDialogTest, UntickedInputRowsStartUnticked)
{
    RuleSelectData data = TwoRules();
    data.checked.Put("Sum_B", false);
    const Outcome run = Show(data, {ListClickStep(2, 10), ClickStep(ContinueItem)});
    // A rule that comes in unticked has the empty icon but is not greyed. Greying appears only
    // when a click removes the tick.
    EXPECT_EQ(Ticks(Item(run.record.opened, ListItem)), (std::vector<std::pair<Int32, bool>>{{Ticked, true}, {Unticked, true}}));
    EXPECT_TRUE(data.checked.Get("Sum_B"));
}

TEST_F(RuleSelectDialogTest, ReportModeShowsCounterColumnsAndIgnoresClicks)
{
    RuleSelectData data;
    data.reportMode = true;
    data.message = "Done: 2 rules";
    for (const char* name : {"Rule 1", "Rule 2"}) data.checked.Put(name, true);
    for (const char* header : {"All", "New", "Kept", "Skipped", "Errors"}) data.headers.Push(header);
    // The values are matched to the headers by position. The sixth value has no header and is
    // dropped, and the single value of the second rule fills the first counter and leaves the
    // others without text.
    data.columns.Put("Rule 1", {"5", "2", "3", "0", "0", "extra"});
    data.columns.Put("Rule 2", {"7"});
    data.colours.Put("Rule 2", Gfx::Color(0, 128, 0));

    const Outcome run = Show(data, {ListClickStep(1, 5), ClickStep(CancelItem)});
    const Host::DialogItemLayout& list = Item(run.record.opened, ListItem);
    // Five counters of 60 leave 634 - 300 = 334 for the name. The check column is still there with
    // no width, so the name stays column 1 and the counters start at column 2 in both modes.
    const Int32 nameEnd = RowWidth - 5 * 60;
    std::vector<std::vector<Int32>> expected = {{0, 0, 256, 0}, {0, nameEnd, 0, nameEnd}};
    for (Int32 i = 0; i < 5; ++i) expected.push_back({nameEnd + i * 60, nameEnd + (i + 1) * 60, 256, 60});
    EXPECT_EQ(Columns(list), expected);
    EXPECT_EQ(list.columns[4].header, "Kept");
    EXPECT_EQ(list.rows, (std::vector<std::vector<std::string>>{{"", "Rule 1", "5", "2", "3", "0", "0"},
                                                                {"", "Rule 2", "7"}}));
    ASSERT_EQ(list.rowStates.size(), 2u);
    for (const Host::DialogListCell& cell : list.rowStates[0].cells) {
        EXPECT_EQ(cell.iconModule, -1);
        EXPECT_EQ(cell.colour, "");
    }
    // The colour applies to the counters alone, and to all five of them, even though this rule has
    // text for only one. The check and name cells keep the default colour.
    for (size_t tab = 0; tab < 7; ++tab)
        EXPECT_EQ(list.rowStates[1].cells.at(tab).colour, tab < 2 ? "" : "#008000") << tab;
    // The click at x = 5 would toggle a rule in choice mode. Here the rows are the same when the
    // dialog closes, and the mark in the data stays set.
    EXPECT_EQ(Ticks(Item(run.record.closed, ListItem)), Ticks(list));
    EXPECT_TRUE(data.checked.Get("Rule 1"));

    const Host::DialogItemLayout& text = Item(run.record.opened, TextItem);
    EXPECT_TRUE(text.visible);
    EXPECT_EQ(text.text, "Done: 2 rules");
    EXPECT_EQ(text.textColour, "");
    EXPECT_EQ(text.width, RowWidth);
}

TEST_F(RuleSelectDialogTest, WarningShowsTheWarningTextAndRedCounts)
{
    struct Case {
        const char* name;
        const char* message;
        bool messageRed;
        const char* text;
        const char* textColour;
    };
    // With a warning and no message the built-in text stands in, in red. A message of its own
    // replaces that text, and messageRed then decides its colour.
    const std::vector<Case> cases = {
        {"no message", "", true,
         "ATTENTION!\nAll elements, for which the rules of the processed properties are applicable, will be processed",
         "#FF0000"},
        {"message", "Check the rules", false, "Check the rules", ""},
        {"red message", "Check the rules", true, "Check the rules", "#FF0000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        RuleSelectData data = TwoRules();
        data.warning = true;
        data.message = c.message;
        data.messageRed = c.messageRed;
        data.colours.Put("Sum_B", Gfx::Color(0, 0, 255));
        const Outcome run = Show(data, {ClickStep(ContinueItem)});
        EXPECT_EQ(run.record.opened.icon, 2);
        const Host::DialogItemLayout& text = Item(run.record.opened, TextItem);
        EXPECT_EQ(text.text, c.text);
        EXPECT_EQ(text.textColour, c.textColour);
        // The text ends at 5 + 65 = 70 and the list starts at 75, so the two do not overlap when
        // both are shown.
        EXPECT_EQ(std::vector<Int32>({text.x, text.y, text.width, text.height}), std::vector<Int32>({20, 5, RowWidth, 65}));
        const Host::DialogItemLayout& list = Item(run.record.opened, ListItem);
        EXPECT_EQ(list.y, 75);
        // A warning turns the counts red, but a rule's own colour goes first: Sum_A has none and
        // turns red, Sum_B stays blue.
        EXPECT_EQ(list.rowStates.at(0).cells.at(2).colour, "#FF0000");
        EXPECT_EQ(list.rowStates.at(1).cells.at(2).colour, "#0000FF");
    }
}

TEST_F(RuleSelectDialogTest, ResizeMovesButtonsAndStretchesTheNameColumn)
{
    RuleSelectData data = TwoRules();
    // The message keeps the text item visible, so the list stays at y = 75 instead of moving up
    // over it.
    data.message = "Choose";
    data.columnWidth = 80;
    // The resize steps are increments: the second one adds nothing and must leave the first in
    // place. The click afterwards shows that the check cell still reacts in the new layout.
    const Outcome run = Show(data, {ResizeStep(100, 40), ResizeStep(0, 0), ListClickStep(1, 15), ClickStep(ContinueItem)});
    ASSERT_TRUE(run.accepted);
    const Host::DialogLayout& closed = run.record.closed;
    auto rect = [&](Int32 index) {
        const Host::DialogItemLayout& item = Item(closed, index);
        return std::vector<Int32>{item.x, item.y, item.width, item.height};
    };
    EXPECT_EQ(rect(ContinueItem), (std::vector<Int32>{680, 305, 80, 25}));
    EXPECT_EQ(rect(CancelItem), (std::vector<Int32>{20, 305, 80, 25}));
    // The list takes up the whole growth: 650 + 100 = 750 wide and 165 + 40 = 205 high. The text
    // grows in width only.
    EXPECT_EQ(rect(ListItem), (std::vector<Int32>{20, 75, 750, 205}));
    EXPECT_EQ(rect(TextItem), (std::vector<Int32>{20, 5, RowWidth + 100, 65}));
    // With a row of 734 and a count column of 80, the name runs from 30 to 654. The check and
    // count columns keep their widths, so the name column alone absorbs the extra 100.
    const Int32 width = RowWidth + 100;
    EXPECT_EQ(Columns(Item(closed, ListItem)), (std::vector<std::vector<Int32>>{
                                                   {0, 30, 256, 30}, {30, width - 80, 0, width - 80 - 30}, {width - 80, width, 256, 80}}));
    EXPECT_FALSE(data.checked.Get("Sum_A"));
}

}  // namespace
