// Modal dialogs built from a dialog resource, answered by a script of the user's actions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DG/Dialogs.hpp"
#include "Host.hpp"
#include "HostDialogs.hpp"
#include "HostTest.hpp"

namespace {

// Items are numbered from 1 in the order they stand here, so the list is item 2. A rect is x, y,
// width, height. The text is a global because g_files keeps a pointer to its bytes, which must
// stay valid while the module uses the resource.
const std::string g_dialog = R"({"size": [200, 100], "items": [
  {"kind": "button", "rect": [10, 70, 50, 20]},
  {"kind": "singleSelListBox", "rect": [10, 10, 180, 50], "header": true},
  {"kind": "button", "rect": [140, 70, 50, 20]}]})";
// An item kind that the host does not accept, which makes the whole resource unusable.
const std::string g_broken = R"({"size": [200, 100], "items": [{"kind": "slider"}]})";
// Two resources and an entry of nulls that ends the table.
API_ModuleResourceFile g_files[3];

API_AddonType DontRegister(API_EnvirParams*) { return APIAddon_DontRegister; }
GSErrCode Nothing() { return NoError; }
const API_ModuleResourceFile* Resources() { return g_files; }

// Button 1 cancels, button 3 accepts; a double click accepts; resizing widens the list.
class TestDialog : public DG::ModalDialog,
                   public DG::PanelObserver,
                   public DG::ButtonItemObserver,
                   public DG::ListBoxObserver {
public:
    // The base is built from the resource before the three items bind to their numbers in it. Row
    // texts go in last, each into column 1 of the row that AppendItem has just returned.
    explicit TestDialog(short resId = 100)
        : DG::ModalDialog(ACAPI_GetOwnResModule(), resId), cancel(*this, 1), list(*this, 2), ok(*this, 3)
    {
        Attach(static_cast<DG::PanelObserver&>(*this));
        cancel.Attach(*this);
        ok.Attach(*this);
        list.Attach(*this);
        for (const char* text : {"a", "b"}) list.SetTabItemText(list.AppendItem(), 1, text);
    }
    // The items are public so that tests can set them up before Invoke.
    DG::Button cancel;
    DG::SingleSelListBox list;
    DG::Button ok;
    // What the observers were told, in order. Each handler adds its entry before it asks to close,
    // so the closing event is recorded as well.
    std::vector<std::string> events;

private:
    // Sources are compared by address: ok accepts and every other button cancels.
    void ButtonClicked(const DG::ButtonClickEvent& ev) override
    {
        events.push_back("click " + std::to_string(ev.GetSource()->GetId()));
        PostCloseRequest(ev.GetSource() == &ok ? DG::Accept : DG::Cancel);
    }
    void ListBoxDoubleClicked(const DG::ListBoxDoubleClickEvent& ev) override
    {
        events.push_back("double " + std::to_string(ev.GetSource()->GetSelectedItem()));
        PostCloseRequest(DG::Accept);
    }
    // Records the row, the mouse offset and the selection as it stands during the event, and
    // leaves the dialog open. "list 2 15 2" shows that the clicked row is already selected when
    // this runs.
    void ListBoxClicked(const DG::ListBoxClickEvent& ev) override
    {
        events.push_back("list " + std::to_string(ev.GetRow()) + " " + std::to_string(ev.GetMouseOffsetX()) + " " +
                         std::to_string(ev.GetSource()->GetSelectedItem()));
    }
    // The event carries changes, not new sizes, and they are passed on as they are: a change of 40
    // takes the list from 180 to 220 wide.
    void PanelResized(const DG::PanelResizeEvent& ev) override
    {
        events.push_back("resize " + std::to_string(ev.GetHorizontalChange()) + " " +
                         std::to_string(ev.GetVerticalChange()));
        list.Resize(ev.GetHorizontalChange(), ev.GetVerticalChange());
    }
};

class HostDialogsTest : public TestHost::HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        const auto bytes = [](const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); };
        // The table has to be filled before StartModule, which is given Resources to reach it.
        g_files[0] = {"DLG/100.json", bytes(g_dialog), g_dialog.size()};
        g_files[1] = {"DLG/101.json", bytes(g_broken), g_broken.size()};
        g_files[2] = {nullptr, nullptr, 0};
        StartModule(DontRegister, Nothing, Nothing, Nothing, Resources);
    }
};

TEST_F(HostDialogsTest, ScriptsPlayIntoTheObserversUntilTheDialogCloses)
{
    struct Case {
        const char* script;
        bool accepted;
        std::vector<std::string> events;
        // Counts the step that closes the dialog but not one that fails. "select 2; click 3; click
        // 1" plays 2, as the click on button 3 closes the dialog before the last step; "select 3;
        // click 3" plays 0, as there is no row 3 and the script stops there.
        Int32 stepsPlayed;
        Int32 selected;
        std::string error;
    };
    // Row 0 in a select step clears the selection, while the click and double-click steps on the
    // list refuse it.
    const Case cases[] = {
        {"select 2; click 3; click 1", true, {"click 3"}, 2, 2, ""},
        {"click 1", false, {"click 1"}, 1, 0, ""},
        {"double-click 2", true, {"double 2"}, 1, 2, ""},
        {"resize 30 -5; select 1", false, {"resize 30 -5"}, 2, 1, ""},  // no close: the user shut the window
        {"select 1; select 0; close; click 3", false, {}, 3, 0, ""},
        {"select 3; click 3", false, {}, 0, 0, "the list has no row 3"},
        {"click 2", false, {}, 0, 0, "no button 2"},
        {"double-click 0", false, {}, 0, 0, "the list has no row 0"},
        {"list-click 2 15; click 3", true, {"list 2 15 2", "click 3"}, 2, 2, ""},
        {"list-click 0 15", false, {}, 0, 0, "the list has no row 0"},
    };
    for (const Case& c : cases) {
        std::vector<Host::DialogStep> steps;
        std::string error;
        ASSERT_TRUE(Host::ParseDialogScript(c.script, &steps, &error)) << error;
        // The script must be queued before Invoke, which takes it. A new dialog for each case
        // starts with no events and no selection.
        Host::QueueDialogScript(steps);
        TestDialog dialog;
        EXPECT_EQ(dialog.Invoke(), c.accepted) << c.script;
        EXPECT_EQ(dialog.events, c.events) << c.script;
        const Host::DialogRecord record = Host::GetDialogRecords().back();
        EXPECT_TRUE(record.scripted);
        EXPECT_EQ(record.accepted, c.accepted) << c.script;
        EXPECT_EQ(record.stepsPlayed, c.stepsPlayed) << c.script;
        // The layout's items count from 0, so the list, item 2 of the dialog, is at index 1.
        EXPECT_EQ(record.closed.items.at(1).selected, c.selected) << c.script;
        EXPECT_EQ(record.error, c.error) << c.script;
    }
}

TEST_F(HostDialogsTest, LayoutIsReadBackAsOpenedAndAsClosed)
{
    Host::QueueDialogScript({Host::ResizeStep(40, 20), Host::CloseStep()});
    TestDialog dialog;
    dialog.SetTitle("Title");
    dialog.cancel.SetText("Cancel");
    dialog.list.SetTabFieldCount(2);
    // Column 2 runs from 100 to 164, which is the list's item width before the resize.
    dialog.list.SetTabFieldProperties(2, 100, 164, DG::ListBox::Center, DG::ListBox::NoTruncate);
    dialog.list.SetHeaderItemCount(2);
    dialog.list.SetHeaderItemText(2, "Count");
    dialog.list.SetHeaderItemSizeableFlag(1, true);
    dialog.list.SetTabItemText(2, 2, "7");
    dialog.list.SelectItem(2);
    // A close step ends the dialog without accepting it, so Invoke gives false.
    EXPECT_FALSE(dialog.Invoke());

    const Host::DialogRecord record = Host::GetDialogRecords().back();
    EXPECT_EQ(record.resId, 100);
    EXPECT_EQ(record.opened.title, "Title");
    // The opened layout is taken before the script plays and the closed one after it: a resize by
    // 40 and 20 turns 200 by 100 into 240 by 120.
    EXPECT_EQ(record.opened.width, 200);
    EXPECT_EQ(record.closed.width, 240);
    EXPECT_EQ(record.closed.height, 120);
    ASSERT_EQ(record.opened.items.size(), 3u);
    const Host::DialogItemLayout& button = record.opened.items[0];
    EXPECT_EQ(button.kind, "button");
    EXPECT_EQ(button.text, "Cancel");
    EXPECT_EQ(std::vector<Int32>({button.x, button.y, button.width, button.height}), std::vector<Int32>({10, 70, 50, 20}));
    const Host::DialogItemLayout& list = record.opened.items[1];
    EXPECT_EQ(list.kind, "list");
    // Rows are 16 narrower than the list itself, here 164, and stay so after the resize, when 220
    // gives 204.
    EXPECT_EQ(list.itemWidth, 180 - 16);
    // A row holds cells only up to the last text set, so the first row has one cell although the
    // list has two columns.
    EXPECT_EQ(list.rows, (std::vector<std::vector<std::string>>{{"a"}, {"b", "7"}}));
    EXPECT_EQ(list.selected, 2);
    ASSERT_EQ(list.columns.size(), 2u);
    EXPECT_EQ(list.columns[1].begin, 100);
    EXPECT_EQ(list.columns[1].end, 164);
    // Center, as set above, reads back as its number.
    EXPECT_EQ(list.columns[1].justification, 256);
    EXPECT_EQ(list.columns[1].header, "Count");
    EXPECT_TRUE(list.columns[0].sizeable);
    // The list grows only because the dialog's PanelResized handler passes the change on to it.
    EXPECT_EQ(record.closed.items[1].width, 220);
    EXPECT_EQ(record.closed.items[1].itemWidth, 220 - 16);
}

// Icons, colours and greying belong to their row, wherever deletions move it.
TEST_F(HostDialogsTest, RowStatesFollowTheirRows)
{
    // A number answer is not played as a click: 1 makes Invoke give true, although button 1
    // cancels in this dialog.
    Host::QueueDialogAnswer(1);
    TestDialog dialog;
    dialog.list.SetTabFieldCount(2);
    dialog.list.SetTabItemIcon(2, 1, DG::Icon(DG::Icon::BuiltInIcons, -3));
    dialog.list.SetTabItemColor(2, 2, Gfx::Color(1, 2, 254));
    dialog.list.DisableItem(2);
    dialog.list.SetTabItemIcon(3, 1, DG::Icon(DG::Icon::BuiltInIcons, -4));  // no row 3: nothing
    // Row 2 becomes row 1, and its icon, colour and disabled state must move with it.
    dialog.list.DeleteItem(1);
    EXPECT_TRUE(dialog.Invoke());
    const Host::DialogItemLayout list = Host::GetDialogRecords().back().closed.items.at(1);
    ASSERT_EQ(list.rowStates.size(), 1u);
    EXPECT_FALSE(list.rowStates[0].enabled);
    ASSERT_EQ(list.rowStates[0].cells.size(), 2u);
    // This is how BuiltInIcons reads back, not the icon -4 meant for row 3. A cell without an icon
    // has module -1, and one without a colour has an empty text.
    EXPECT_EQ(list.rowStates[0].cells[0].iconModule, -4);
    EXPECT_EQ(list.rowStates[0].cells[0].icon, -3);
    EXPECT_EQ(list.rowStates[0].cells[0].colour, "");
    EXPECT_EQ(list.rowStates[0].cells[1].iconModule, -1);
    // Two hexadecimal digits for each of red, green and blue: 1, 2 and 254 give 01, 02 and FE.
    EXPECT_EQ(list.rowStates[0].cells[1].colour, "#0102FE");
    EXPECT_EQ(dialog.list.GetTabItemIcon(1, 1), DG::Icon(DG::Icon::BuiltInIcons, -3));
}

TEST_F(HostDialogsTest, NumberAnswersAndScriptsShareOneQueue)
{
    Host::QueueDialogAnswer(3);
    Host::QueueDialogScript({Host::ClickStep(3)});
    Host::QueueDialogAnswer(0);
    // Entries are used in the order they were queued, whichever kind they are: answer 3 accepts,
    // the script clicks button 3, and answer 0 cancels.
    const std::vector<bool> accepted = {true, true, false, false};  // the last finds the queue empty
    for (size_t i = 0; i < accepted.size(); ++i) {
        TestDialog dialog;
        EXPECT_EQ(dialog.Invoke(), accepted[i]) << i;
    }
    const std::vector<Host::DialogRecord> records = Host::GetDialogRecords();
    // The dialog that found the queue empty is recorded too.
    ASSERT_EQ(records.size(), 4u);
    EXPECT_FALSE(records[0].scripted);
    EXPECT_TRUE(records[1].scripted);
}

TEST_F(HostDialogsTest, ABrokenResourceGivesADialogWithoutItemsAndAnAlert)
{
    Host::QueueDialogScript({Host::ClickStep(1)});
    TestDialog dialog(101);
    EXPECT_FALSE(dialog.Invoke());
    // The dialog still opens and takes its script, but without items the first click finds no
    // button.
    EXPECT_EQ(Host::GetDialogRecords().back().error, "no button 1");
    ASSERT_EQ(Host::GetAlerts().size(), 1u);
    EXPECT_EQ(Host::GetAlerts()[0].title, "dialog resource 101");
}

TEST_F(HostDialogsTest, ScriptText)
{
    struct Case {
        const char* text;
        bool ok;
        std::vector<Host::DialogStep::Kind> kinds;
        // Only the start of the message is compared, so a case can give just the step number and
        // leave out the list of forms.
        std::string error;
    };
    using K = Host::DialogStep;
    // Spaces around a step are allowed, but an error quotes the step with them, as in " press 1".
    // A semicolon at the end starts another, empty step, so "click 1;" fails at step 2.
    const Case cases[] = {
        {"select 1;click 2 ; double-click 3;resize -4 5; close;list-click 1 15", true,
         {K::SelectRow, K::Click, K::DoubleClick, K::Resize, K::Close, K::ListClick}, ""},
        {"list-click 1", false, {}, "dialog step 1"},
        {"", false, {}, "dialog step 1 \"\": not select N, click N, double-click N, resize DX DY, list-click ROW X or close"},
        {"click 1;", false, {}, "dialog step 2 \"\""},
        {"click", false, {}, "dialog step 1 \"click\""},
        {"click 1 2", false, {}, "dialog step 1"},
        {"resize 1", false, {}, "dialog step 1"},
        {"select x", false, {}, "dialog step 1"},
        {"select 99999", false, {}, "dialog step 1"},
        {"close; press 1", false, {}, "dialog step 2 \" press 1\""},
    };
    for (const Case& c : cases) {
        std::vector<Host::DialogStep> steps;
        std::string error;
        EXPECT_EQ(Host::ParseDialogScript(c.text, &steps, &error), c.ok) << c.text;
        std::vector<Host::DialogStep::Kind> kinds;
        for (const Host::DialogStep& step : steps) kinds.push_back(step.kind);
        // A bad step leaves no steps at all: "close; press 1" gives none, although its first step
        // is valid.
        EXPECT_EQ(kinds, c.kinds) << c.text;
        // An rfind from position 0 can match only at the start, so 0 means the message begins with
        // the expected text. An empty expected text matches any message.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << ": " << error;
    }
    std::vector<Host::DialogStep> steps;
    std::string error;
    ASSERT_TRUE(Host::ParseDialogScript("resize -4 5", &steps, &error));
    // A resize step keeps DX in a and DY in b, signs included.
    EXPECT_EQ(steps[0].a, -4);
    EXPECT_EQ(steps[0].b, 5);
}

}  // namespace
