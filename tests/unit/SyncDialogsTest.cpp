// The other-database dialog: its rows, its buttons, resizing, and going to the places it lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "API/Database.hpp"
#include "API/ElementRecords.hpp"
#include "API/ErrorCodes.hpp"
#include "AddOnTest.hpp"
#include "Host.hpp"
#include "HostCalls.hpp"
#include "HostDialogs.hpp"
#include "HostEditing.hpp"
#include "HostNavigation.hpp"
#include "Project.hpp"
#include "SyncDialogs.hpp"

namespace {

using Lines = std::vector<std::string>;
using Rows = std::vector<std::vector<std::string>>;
using Host::ClickStep;
using Host::CloseStep;
using Host::DoubleClickStep;
using Host::ResizeStep;
using Host::SelectRowStep;

// Item numbers start at 1, and Item() subtracts one to index the recorded items, so CloseItem is
// items[0] and Show3DItem is items[3].
constexpr Int32 CloseItem = 1, ShowItem = 2, ListItem = 3, Show3DItem = 4;

// Each test builds target lists from elements of the loaded fixture, plays a queued script of user
// actions against the dialog, and then compares what the host recorded: the layouts at opening and
// closing, the navigation log, the selection and the report text.
class SyncDialogsTest : public TestHost::AddOnTest {
protected:
    void SetUp() override
    {
        AddOnTest::SetUp();
        Load("other_db_dialog.json");
    }

    // A new host with the fixture: a case of its own.
    void Fresh()
    {
        // The calls stay paired: this TearDown closes the SetUp made by the test framework, and
        // the framework's own TearDown later closes the SetUp below. Run() expects exactly one
        // dialog record, so a loop that calls it several times has to come through here before
        // each call.
        TearDown();
        SetUp();
    }

    // The places of the elements as linked-element search files them.
    static GS::Array<SyncDialogs::OtherDbTarget> Targets(std::initializer_list<const char*> ids)
    {
        // Places stand in the order in which they first occur, and elements of one place are
        // gathered under it. The ids W-2, W-5, W-3 therefore give two targets: "First floor" with
        // W-2 and W-3, then "S-1" with W-5.
        GS::Array<SyncDialogs::OtherDbTarget> targets;
        for (const char* id : ids) {
            const API_Guid guid = Id(id);
            API_DatabaseInfo database;
            EXPECT_EQ(ACAPI_Database_GetContainingDatabase(&guid, &database), NoError);
            // Only an element on the floor plan is filed by story. The story index is passed on
            // for the others too, but there it does not tell places apart, as
            // AddingMergesOnlyTheSamePlace shows.
            const bool isStory = database.typeID == APIWind_FloorPlanID;
            const Int16 story = Read(id).header.floorInd;
            // The label shown in the row is the story's name for a floor plan and the database's
            // own name otherwise.
            SyncDialogs::AddOtherDbTarget(targets, database, isStory, story,
                                          isStory ? SyncDialogs::GetStoryName(story) : database.name, guid);
        }
        return targets;
    }

    // Runs the dialog on the elements' places with the user's actions; its one record.
    static Host::DialogRecord Run(std::initializer_list<const char*> ids, const std::vector<Host::DialogStep>& steps)
    {
        // The script has to be queued before the dialog is shown, because ShowOtherDbDialog plays
        // it and has finished with it by the time it returns.
        GS::Array<SyncDialogs::OtherDbTarget> targets = Targets(ids);
        Host::QueueDialogScript(steps);
        SyncDialogs::ShowOtherDbDialog(targets);
        const std::vector<Host::DialogRecord> records = Host::GetDialogRecords();
        EXPECT_EQ(records.size(), 1u);
        // With no record, an empty one is returned, so that back() is not called on an empty
        // vector after the count above has failed without ending the test.
        return records.empty() ? Host::DialogRecord() : records.back();
    }

    static const Host::DialogItemLayout& Item(const Host::DialogLayout& layout, Int32 index)
    {
        // at() throws for an item the layout does not have, so a wrong number or an empty record
        // fails the test instead of reading past the end. Index 0 also ends there, as -1 turns
        // into a huge size_t.
        return layout.items.at(static_cast<size_t>(index - 1));
    }

    static Lines SelectionIds()
    {
        Lines ids;
        // The ids keep the order of the host's selection, so comparisons with this list check
        // order as well as content. The lookup is dereferenced unchecked: every selected GUID must
        // belong to an element of the current project.
        for (const API_Guid& guid : Host::GetSelection())
            ids.push_back(Host::Model::FindElement(Host::GetProject(), guid)->id.ToUtf8());
        return ids;
    }
};

TEST_F(SyncDialogsTest, RowsCountTheElementsOfEachPlace)
{
    struct Case {
        std::initializer_list<const char*> ids;
        Rows rows;
    };
    // Rows follow the first appearance of each place, not the order of stories: W-5 before W-1
    // puts "S-1" above "Ground floor". In the second case W-3 still joins the row of W-2 although
    // W-4 came between them, and a place with an empty name keeps a row of its own.
    const Case cases[] = {
        {{"W-2", "W-3"}, {{"First floor", "2"}}},
        {{"W-2", "W-4", "W-3"}, {{"First floor", "2"}, {"", "1"}}},
        // A parent reached through two of its linked elements stands twice.
        {{"W-2", "W-3", "W-2"}, {{"First floor", "3"}}},
        {{"W-5", "W-1"}, {{"S-1", "1"}, {"Ground floor", "1"}}},
    };
    for (const Case& c : cases) {
        Fresh();
        const Host::DialogRecord record = Run(c.ids, {CloseStep()});
        EXPECT_EQ(Item(record.opened, ListItem).rows, c.rows);
        // The dialog opens with its first row selected, which is why a click on Show works without
        // choosing a row first.
        EXPECT_EQ(Item(record.opened, ListItem).selected, 1);
        EXPECT_FALSE(record.accepted);
        EXPECT_TRUE(Host::GetNavigationLog().empty());
    }
}

TEST_F(SyncDialogsTest, LayoutFollowsTheResourceAndTheLanguage)
{
    struct Case {
        const char* language;
        const char* title;
        const char* close;
        const char* show;
        const char* show3D;
        const char* nameHeader;
        const char* countHeader;
    };
    const Case cases[] = {
        {"INT", "Some of the related elements are not visible", "Close", "Show", "Show in 3D", "Database", "Elements"},
        {"RUS", "Часть связанных элементов не видна", "Закрыть", "Показать", "Показать в 3Д", "Имя БД", "Элементов"},
    };
    for (const Case& c : cases) {
        Host::SetApplicationLanguage(c.language);
        // An empty cache replaces the one filled under the previous language, so nothing kept from
        // that pass can carry over into this one.
        PropertyCache::Instance() = PropertyCache();
        GS::Array<SyncDialogs::OtherDbTarget> targets = Targets({"W-2"});
        Host::QueueDialogScript({CloseStep()});
        SyncDialogs::ShowOtherDbDialog(targets);
        // The host is not renewed between the two languages, so the newest record is taken instead
        // of going through Run(), which insists on a single one.
        const Host::DialogLayout layout = Host::GetDialogRecords().back().opened;
        EXPECT_EQ(layout.title, c.title);
        EXPECT_EQ(layout.width, 460);
        EXPECT_EQ(layout.height, 240);
        EXPECT_EQ(Item(layout, CloseItem).text, c.close);
        EXPECT_EQ(Item(layout, ShowItem).text, c.show);
        EXPECT_EQ(Item(layout, Show3DItem).text, c.show3D);

        const Host::DialogItemLayout& list = Item(layout, ListItem);
        EXPECT_EQ(list.kind, "list");
        ASSERT_EQ(list.columns.size(), 2u);
        EXPECT_EQ(list.columns[0].header, c.nameHeader);
        EXPECT_EQ(list.columns[1].header, c.countHeader);
        EXPECT_TRUE(list.columns[0].sizeable);
        EXPECT_FALSE(list.columns[1].sizeable);
        EXPECT_TRUE(list.headerSynchron);
        EXPECT_FALSE(list.headerPushable);
        EXPECT_EQ(list.columns[0].justification, 0);
        EXPECT_EQ(list.columns[1].justification, 256);
        EXPECT_EQ(list.columns[0].begin, 0);
        // The two columns share the item width without gap or overlap: the count column takes the
        // last 95 and the name column the rest. At an item width of 400 they would span 0 to 305
        // and 305 to 400.
        EXPECT_EQ(list.columns[0].end, list.itemWidth - 95);
        EXPECT_EQ(list.columns[1].begin, list.itemWidth - 95);
        EXPECT_EQ(list.columns[1].end, list.itemWidth);
    }
}

TEST_F(SyncDialogsTest, ShowGoesToTheSelectedPlace)
{
    struct Case {
        const char* name;
        std::vector<Host::DialogStep> steps;
        Lines log;
        Lines selection;
    };
    // The elements passed below give row 1, "First floor" with W-2 and W-3, and row 2, "S-1" with
    // W-5. The first case selects no row and relies on row 1 being selected at opening. A story
    // needs two steps, database and then story, while a section needs only the first. Closing, or
    // a script that ends with the dialog still open, must neither navigate nor select.
    const Case cases[] = {
        {"story row", {ClickStep(ShowItem)}, {"database FloorPlan", "story 1", "command DOOM"}, {"W-2", "W-3"}},
        {"database row", {SelectRowStep(2), ClickStep(ShowItem)}, {"database S-1", "command DOOM"}, {"W-5"}},
        {"double click", {DoubleClickStep(2)}, {"database S-1", "command DOOM"}, {"W-5"}},
        {"close", {SelectRowStep(2), ClickStep(CloseItem)}, {}, {}},
        {"no close at all", {SelectRowStep(2)}, {}, {}},
    };
    for (const Case& c : cases) {
        Fresh();
        const Host::DialogRecord record = Run({"W-2", "W-5", "W-3"}, c.steps);
        EXPECT_EQ(Host::GetNavigationLog(), c.log) << c.name;
        EXPECT_EQ(SelectionIds(), c.selection) << c.name;
        // The host puts trouble met while playing the script into the record, so this also covers
        // the case whose script never closes the dialog.
        EXPECT_TRUE(record.error.empty()) << c.name << ": " << record.error;
    }
}

TEST_F(SyncDialogsTest, ButtonsWithoutASelectedRowKeepTheDialogOpen)
{
    // Selecting row 0 leaves no row selected, so the two button clicks have nothing to act on. The
    // double click names its row itself and ends the dialog.
    const Host::DialogRecord record =
        Run({"W-2", "W-5"}, {SelectRowStep(0), ClickStep(ShowItem), ClickStep(Show3DItem), DoubleClickStep(1)});
    // All four steps being played proves that neither button closed the dialog, since the double
    // click could not have been reached otherwise.
    EXPECT_EQ(record.stepsPlayed, 4);
    EXPECT_TRUE(record.accepted);
    EXPECT_EQ(Host::GetNavigationLog(), (Lines{"database FloorPlan", "story 1", "command DOOM"}));
}

TEST_F(SyncDialogsTest, ShowIn3DShowsEveryPlace)
{
    // Row 2 is selected on purpose: Show in 3D ignores the selected row and takes the elements of
    // all targets. They come target by target, so W-3 precedes W-5 although it was passed after
    // it.
    Run({"W-2", "W-5", "W-3"}, {SelectRowStep(2), ClickStep(Show3DItem)});
    EXPECT_EQ(Host::GetNavigationLog(), (Lines{"show all in 3D", "zoom W-2,W-3,W-5", "command RDRW"}));
    EXPECT_EQ(SelectionIds(), (Lines{"W-2", "W-3", "W-5"}));
    EXPECT_EQ(Host::GetHighlight().elements.size(), 3u);
    // Failed steps are reported under this prefix, so its absence means that each step succeeded.
    EXPECT_EQ(Host::GetReportText().find("SyncShowSubelement"), std::string::npos) << Host::GetReportText();
}

TEST_F(SyncDialogsTest, ShowIn3DReportsAFailedStepAndGoesOn)
{
    struct Case {
        const char* call;
        const char* message;
        Lines log;
        bool failed;  // the result is the zoom's
    };
    // A failed call leaves no entry in the log, while the steps after it still leave theirs.
    // Failing to show everything in 3D is only reported and the result stays NoError; a failed
    // zoom is also returned to the caller.
    const Case cases[] = {
        {"ACAPI_View_ShowAllIn3D", "SyncShowSubelement: ShowAllIn3D", {"zoom W-2,W-5", "command RDRW"}, false},
        {"ACAPI_View_ZoomToElements", "SyncShowSubelement: ZoomToElements in 3D", {"show all in 3D", "command RDRW"}, true},
    };
    for (const Case& c : cases) {
        Fresh();
        // The failure is set after Fresh(), which starts a new host, and before the call under
        // test.
        Host::FailHostCall(c.call, APIERR_GENERAL);
        const GSErrCode err = SyncDialogs::ShowAllTargetsIn3D(Targets({"W-2", "W-5"}));
        EXPECT_EQ(err, c.failed ? APIERR_GENERAL : NoError) << c.call;
        EXPECT_NE(Host::GetReportText().find(c.message), std::string::npos) << Host::GetReportText();
        EXPECT_EQ(Host::GetNavigationLog(), c.log) << c.call;
        // The elements are selected in both cases, so neither failure keeps the selection from
        // being made.
        EXPECT_EQ(SelectionIds(), (Lines{"W-2", "W-5"})) << c.call;
    }
}

TEST_F(SyncDialogsTest, ShowIn3DWithADeletedElementStillZoomsNothing)
{
    GS::Array<SyncDialogs::OtherDbTarget> targets = Targets({"W-2"});
    // No element of the project has this GUID. One such entry makes both the selection and the
    // zoom fail for the whole list, so W-2, which does exist, is not zoomed to either; showing all
    // in 3D and the final command still run.
    targets[0].elements.Push(APIGuidFromString("00000000-0000-0000-0000-0000000000AB"));
    const GSErrCode err = SyncDialogs::ShowAllTargetsIn3D(targets);
    EXPECT_EQ(err, APIERR_BADID);
    const std::string report = Host::GetReportText();
    EXPECT_NE(report.find("SyncShowSubelement: Selection in 3D"), std::string::npos) << report;
    EXPECT_NE(report.find("SyncShowSubelement: ZoomToElements in 3D"), std::string::npos) << report;
    EXPECT_EQ(Host::GetNavigationLog(), (Lines{"show all in 3D", "command RDRW"}));
}

TEST_F(SyncDialogsTest, GoingToAPlaceStopsAtTheFirstFailure)
{
    struct Case {
        const char* name;
        const char* failCall;  // a host call made to fail, or nothing
        bool unknownDatabase;
        bool deletedElement;
        GSErrCode code;
        const char* message;
        Lines log;
    };
    // The steps run in the order database, story, selection. Each expected log holds just the
    // steps before the failing one, and the closing "command DOOM" of a successful visit is absent
    // from all three.
    const Case cases[] = {
        {"database", nullptr, true, false, APIERR_BADDATABASE, "SyncShowSubelement: APIDb_ChangeCurrentDatabaseID", {}},
        {"story", "ACAPI_ProjectSetting_ChangeStorySettings", false, false, APIERR_GENERAL,
         "SyncShowSubelement: APIEnv_ChangeStorySettingsID", {"database FloorPlan"}},
        {"selection", nullptr, false, true, APIERR_BADID, "SyncShowSubelement: ACAPI_Selection_Select",
         {"database FloorPlan", "story 1"}},
    };
    for (const Case& c : cases) {
        Fresh();
        // The target is copied out of the temporary array, which is gone after this statement, so
        // the changes below work on an object of its own.
        SyncDialogs::OtherDbTarget target = Targets({"W-2"})[0];
        if (c.failCall != nullptr) Host::FailHostCall(c.failCall, APIERR_GENERAL);
        if (c.unknownDatabase) {
            // The type changes together with the id: the target was a floor plan, and now it names
            // a section that the project does not contain.
            target.database.typeID = APIWind_SectionID;
            target.database.databaseUnId.elemSetId = APIGuidFromString("00000000-0000-0000-0000-0000000000CD");
        }
        if (c.deletedElement) target.elements.Push(APIGuidFromString("00000000-0000-0000-0000-0000000000AB"));
        EXPECT_EQ(SyncDialogs::GoToOtherDbTarget(target), c.code) << c.name;
        EXPECT_NE(Host::GetReportText().find(c.message), std::string::npos) << Host::GetReportText();
        EXPECT_EQ(Host::GetNavigationLog(), c.log) << c.name;
        // In the deleted-element case W-2 is still valid, yet nothing is selected: the selection
        // succeeds for the whole list or not at all.
        EXPECT_TRUE(Host::GetSelection().empty()) << c.name;
    }
}

TEST_F(SyncDialogsTest, ResizeKeepsButtonsAtTheirEdgesAndTheCountColumn95Wide)
{
    struct Case {
        Int32 dx, dy;
    };
    // The cases cover growing both ways, narrowing alone and heightening alone.
    const Case cases[] = {{100, 50}, {-60, 0}, {0, 30}};
    for (const Case& c : cases) {
        Fresh();
        const Host::DialogRecord record = Run({"W-2"}, {ResizeStep(c.dx, c.dy), CloseStep()});
        const Host::DialogLayout& before = record.opened;
        const Host::DialogLayout& after = record.closed;
        EXPECT_EQ(after.width, before.width + c.dx);
        EXPECT_EQ(after.height, before.height + c.dy);
        struct Moved {
            Int32 item, dx, dy;
        };
        // Close stays at the left edge and follows only the height; the other two buttons follow
        // the right edge as well. For a resize by 100 and 50, Close moves by 0 and 50 and Show by
        // 100 and 50. Their widths stay the same.
        for (const Moved m : {Moved{CloseItem, 0, c.dy}, Moved{ShowItem, c.dx, c.dy}, Moved{Show3DItem, c.dx, c.dy}}) {
            EXPECT_EQ(Item(after, m.item).x, Item(before, m.item).x + m.dx) << m.item;
            EXPECT_EQ(Item(after, m.item).y, Item(before, m.item).y + m.dy) << m.item;
            EXPECT_EQ(Item(after, m.item).width, Item(before, m.item).width) << m.item;
        }
        const Host::DialogItemLayout& list = Item(after, ListItem);
        EXPECT_EQ(list.width, Item(before, ListItem).width + c.dx);
        EXPECT_EQ(list.height, Item(before, ListItem).height + c.dy);
        EXPECT_EQ(list.x, 20);
        // The count column keeps its width and its place at the right end, so the name column
        // takes up the whole change, also when the dialog narrows by 60.
        EXPECT_EQ(list.columns[1].end - list.columns[1].begin, 95);
        EXPECT_EQ(list.columns[1].end, list.itemWidth);
        EXPECT_EQ(list.columns[0].end, list.columns[1].begin);
    }
}

TEST_F(SyncDialogsTest, AddingMergesOnlyTheSamePlace)
{
    API_DatabaseInfo plan;
    API_DatabaseInfo section;
    section.typeID = APIWind_SectionID;
    section.databaseUnId.elemSetId = APIGuidFromString("00000000-0000-0000-0000-000000000001");
    const API_Guid a = APIGuidFromString("00000000-0000-0000-0000-00000000000A");
    const API_Guid b = APIGuidFromString("00000000-0000-0000-0000-00000000000B");

    // A story is identified by database, story flag and index; other places by database and flag
    // alone. The six calls give four targets: the third joins "One", the fifth joins "S" although
    // its index is 7 and not 5, and the last stays apart from "One" because its story flag is
    // false.
    GS::Array<SyncDialogs::OtherDbTarget> targets;
    SyncDialogs::AddOtherDbTarget(targets, plan, true, 1, "One", a);
    SyncDialogs::AddOtherDbTarget(targets, plan, true, 2, "Two", a);
    SyncDialogs::AddOtherDbTarget(targets, plan, true, 1, "ignored", b);
    SyncDialogs::AddOtherDbTarget(targets, section, false, 5, "S", a);
    SyncDialogs::AddOtherDbTarget(targets, section, false, 7, "ignored", b);
    SyncDialogs::AddOtherDbTarget(targets, plan, false, 1, "Plan", b);

    ASSERT_EQ(targets.GetSize(), 4u);
    const std::vector<std::pair<std::string, USize>> expected = {{"One", 2}, {"Two", 1}, {"S", 2}, {"Plan", 1}};
    for (UIndex i = 0; i < targets.GetSize(); ++i) {
        EXPECT_EQ(targets[i].name.ToUtf8(), expected[i].first);
        EXPECT_EQ(targets[i].elements.GetSize(), expected[i].second) << i;
    }
    // A merged element goes to the end of the list, and the name and story index of the first call
    // stay.
    EXPECT_EQ(targets[0].elements[1], b);
    EXPECT_EQ(targets[2].storyIndex, 5);
}

TEST_F(SyncDialogsTest, EmptyListShowsNoDialog)
{
    GS::Array<SyncDialogs::OtherDbTarget> targets;
    // The click is queued so that a dialog shown by mistake would have a step to play; with no
    // targets the call returns before any dialog is invoked.
    Host::QueueDialogScript({ClickStep(ShowItem)});
    SyncDialogs::ShowOtherDbDialog(targets);
    EXPECT_TRUE(Host::GetInvokedDialogs().empty());
}

TEST_F(SyncDialogsTest, StoryNames)
{
    struct Case {
        Int16 index;
        const char* name;
    };
    // A story that exists gives its name even when that is empty, as with index 2. The "Story N"
    // fallback is for indexes without a story, negative ones included.
    const Case cases[] = {{0, "Ground floor"}, {1, "First floor"}, {2, ""}, {7, "Story 7"}, {-1, "Story -1"}};
    for (const Case& c : cases) EXPECT_EQ(SyncDialogs::GetStoryName(c.index).ToUtf8(), c.name) << c.index;

    // This project has no stories at all, so even index 0 gets the fallback.
    LoadText(R"({"format": "quillmark-project", "version": 1})");
    EXPECT_EQ(SyncDialogs::GetStoryName(0).ToUtf8(), "Story 0");
}

}  // namespace
