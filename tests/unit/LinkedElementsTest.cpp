// Linked elements: writing a link to a clicked parent, and selecting the elements linked to
// the selection in both directions, with the reports on hidden, missing and elsewhere placed
// elements.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AddOnTest.hpp"
#include "Host.hpp"
#include "HostDialogs.hpp"
#include "HostInput.hpp"
#include "HostNavigation.hpp"
#include "HostUndo.hpp"
#include "LinkedElements.hpp"
#include "PropertyCache.hpp"
#include "ResourceIds.hpp"
#include "SyncSettings.hpp"

namespace {

// Links are stored as GUID text in the "Parent" and "Parent 2" properties. These two are the GUIDs
// of the elements PAR and OTHER, used to compare that text.
const char* const kPar = "A0000000-0000-4000-8000-000000000001";
const char* const kOther = "A0000000-0000-4000-8000-000000000002";

// The tests compare English report and alert texts, so the language is set before any of them
// runs. The usual course is to load a fixture, select elements by their ids, run a command and
// then check properties, selection, report or navigation log.
class LinkedElementsTest : public TestHost::AddOnTest {
protected:
    void SetUp() override
    {
        AddOnTest::SetUp();
        Host::SetApplicationLanguage("INT");
        settings.SetSyncMon(false);
    }

    // The order matters: the property cache is refreshed from the project just loaded, and the
    // report is cleared last so that messages from both steps cannot satisfy a later ReportHas().
    void LoadAndRefresh(const std::string& fixture)
    {
        Load(fixture);
        UpdatePropertyCache();
        Host::ClearReport();
    }

    void Select(std::initializer_list<const char*> ids)
    {
        std::vector<API_Guid> guids;
        for (const char* id : ids) guids.push_back(Id(id));
        Host::SetSelection(guids);
    }

    // Keeps the order of the host's selection, so comparisons with this list check the order as
    // well as the members.
    static std::vector<std::string> SelectedIds()
    {
        std::vector<std::string> ids;
        for (const API_Guid& guid : Host::GetSelection()) ids.push_back(IdText(guid));
        return ids;
    }

    static std::string IdText(const API_Guid& guid)
    {
        GS::UniString id;
        ACAPI_Element_GetElementInfoString(&guid, &id);
        return id.ToUtf8();
    }

    static bool ReportHas(const std::string& text) { return Host::GetReportText().find(text) != std::string::npos; }

    // Gives an empty text when no alert was shown, so a comparison fails cleanly instead of
    // reading from an empty list. Taking the last one matters where a test runs a command more
    // than once.
    static std::string LastAlert()
    {
        const std::vector<Host::Alert> alerts = Host::GetAlerts();
        return alerts.empty() ? std::string() : alerts.back().text;
    }

    SyncSettings settings;
};

TEST_F(LinkedElementsTest, SetSubelementFillsTheFirstFreeLinkInOneStep)
{
    LoadAndRefresh("links_set.json");
    Select({"FREE", "HALF", "FULL", "STALE", "BOTH", "PAR"});
    // The click stands for the user pointing at the parent, PAR, and must be queued before the
    // command asks for it. PAR is also part of the selection, which checks that it is left out of
    // its own children.
    Host::QueuePointInput({10, 10, 0});
    SetSubelement(settings);

    // The expected texts are std::string because BOTH holds two GUIDs joined by "; " in one
    // property.
    struct Case {
        const char* id;
        std::string parent;
        std::string parent2;
    };
    const std::string other = kOther;
    const Case cases[] = {
        {"FREE", kPar, "-"},
        {"HALF", other, kPar},  // a link to an existing element is kept
        {"FULL", other, other},  // no free link: unchanged
        {"STALE", kPar, "-"},    // its link names no existing element
        {"BOTH", std::string(kPar) + "; " + kOther, "-"},  // already linked to the parent
        {"PAR", "-", "-"},       // never its own parent
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(PropertyText(c.id, "Parent"), c.parent);
        EXPECT_EQ(PropertyText(c.id, "Parent 2"), c.parent2);
    }
    const std::vector<std::string> steps = Host::GetUndoSteps();
    ASSERT_FALSE(steps.empty());
    // Three elements are changed, FREE, HALF and STALE, but they have to share a single undo step.
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "SetSubelement"), 1);
    EXPECT_TRUE(ReportHas("Set SubElement:  0.000 s"));

    // One undo of the link step takes back every link it wrote.
    while (!Host::GetUndoSteps().empty() && Host::GetUndoSteps().back() != "SetSubelement") Host::UndoLastStep();
    ASSERT_TRUE(Host::UndoLastStep());
    // FREE was linked through "Parent" and HALF through "Parent 2", so the one undo is seen to
    // cover different elements and both properties.
    EXPECT_EQ(PropertyText("FREE", "Parent"), "-");
    EXPECT_EQ(PropertyText("HALF", "Parent 2"), "-");
}

TEST_F(LinkedElementsTest, SetSubelementStopsWithoutAClickOrSubelements)
{
    // Two ways to stop early: no point is queued for the first call, and in the second the clicked
    // parent is the whole selection. Neither may write a link, open an undo step or report a time.
    LoadAndRefresh("links_set.json");
    Select({"FREE"});
    SetSubelement(settings);  // the user gives no point
    Select({"PAR"});
    Host::QueuePointInput({10, 10, 0});
    SetSubelement(settings);  // the parent alone is no sub-element
    EXPECT_EQ(PropertyText("FREE", "Parent"), "-");
    EXPECT_EQ(PropertyText("PAR", "Parent"), "-");
    EXPECT_TRUE(Host::GetUndoSteps().empty());
    EXPECT_FALSE(ReportHas("Set SubElement"));
}

TEST_F(LinkedElementsTest, LookupsFollowEveryGuidOfALinkText)
{
    LoadAndRefresh("links_set.json");
    GS::Array<API_Guid> elements;
    elements.Push(Id("BOTH"));
    elements.Push(Id("STALE"));
    // SyncGetSubelements starts from the children and maps each parent to them. BOTH yields PAR
    // and OTHER, and STALE yields the GUID of no element, which makes three keys.
    LinkMap links;
    Int32 status = 0;
    ASSERT_TRUE(SyncGetSubelements(elements, links, "", status));
    // The text that is not a GUID is dropped; a GUID of no element still names a parent.
    ASSERT_EQ(links.GetSize(), 3u);
    EXPECT_TRUE(links[Id("PAR")].ContainsKey(Id("BOTH")));
    EXPECT_TRUE(links[Id("OTHER")].ContainsKey(Id("BOTH")));

    GS::Array<API_Guid> parents;
    parents.Push(Id("OTHER"));
    // The opposite direction: from a parent to the elements that name it. FULL names OTHER in both
    // of its properties but appears once, since the children are keys of a table.
    LinkMap children;
    ASSERT_TRUE(SyncGetParentelement(parents, children, "", status));
    const GS::Array<API_Guid> linked = children[Id("OTHER")].GetKeys();
    EXPECT_EQ(linked, (GS::Array<API_Guid>{Id("HALF"), Id("FULL"), Id("BOTH")}));

    // A filter no description holds leaves no link property.
    LinkMap none;
    // Reset so that the value checked below must come from the filtered call.
    status = 0;
    EXPECT_FALSE(SyncGetParentelement(parents, none, "no such text", status));
    EXPECT_EQ(status, LinkStatus::NoLinkProperties);
}

TEST_F(LinkedElementsTest, ShowSubelementSelectsTheParentsAndZooms)
{
    LoadAndRefresh("links_set.json");
    Select({"BOTH"});
    ShowSubelement(settings, true);
    // The starting element stays selected and its parents are added behind it. The reported total
    // of 2 counts the parents alone. With nothing hidden or elsewhere, the zoom command follows
    // directly, without an alert.
    EXPECT_EQ(SelectedIds(), (std::vector<std::string>{"BOTH", "PAR", "OTHER"}));
    EXPECT_EQ(Host::GetNavigationLog(), (std::vector<std::string>{"command DOOM"}));
    EXPECT_TRUE(ReportHas("Show Parent Element: 2 total elements find:  0.000 s"));
    EXPECT_TRUE(Host::GetAlerts().empty());
}

TEST_F(LinkedElementsTest, ShowSubelementWithoutLinksAlerts)
{
    struct Case {
        const char* json;
        const char* second;
    };
    // The two projects separate the reasons for finding nothing: the first defines no link
    // property at all, the second defines one but gives it no value. Both start the alert with the
    // same line and differ in the second.
    const Case cases[] = {
        {R"({"format": "quillmark-project", "version": 1, "elements": [{"type": "Object", "id": "A"}]})",
         "There are no available properties with the Sync_GUID description"},
        {R"({"format": "quillmark-project", "version": 1,
             "classifications": [{"name": "Sys", "items": [{"id": "Any"}]}],
             "propertyGroups": [{"name": "L", "properties": [{"name": "P", "description": "Sync_GUID"}]}],
             "elements": [{"type": "Object", "id": "A", "classification": {"Sys": "Any"}}]})",
         "Properties with the Sync_GUID description were found, but their values are empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.second);
        // The cache is a single shared instance that outlives a loaded project, so it is replaced
        // before each case to keep the properties of the previous one out.
        PropertyCache::Instance() = PropertyCache();
        LoadText(c.json);
        UpdatePropertyCache();
        Select({"A"});
        ShowSubelement(settings, true);
        EXPECT_EQ(LastAlert(), std::string("Related items were not found\n") + c.second);
        EXPECT_TRUE(Host::GetNavigationLog().empty());
    }
}

TEST_F(LinkedElementsTest, ShowSubelementRepairsLayersAndReportsWhatItCannotShow)
{
    // PAR has seven linked elements. Four join the selection and three stay hidden, which already
    // makes seven, so the 2 on other floor plans are counted again from within these groups and
    // are not added to them.
    LoadAndRefresh("links_show.json");
    Select({"PAR"});
    ShowSubelement(settings, true);  // the dialog is left cancelled

    // SHY's layer was shown; the door keeps the layer of its wall, so it stays hidden.
    EXPECT_EQ(SelectedIds(), (std::vector<std::string>{"PAR", "NEAR", "SHY", "UP", "CUT"}));
    for (const char* line : {"Element hide by Layer", "Element hide by Renovation", "Element hide by StructureDisplay",
                             "Diff floor: 1", "Diff DB: FloorPlan  <-> Section S-1",
                             "Show Sub Element: 7 total elements find, 2 on other floorplan, 3 on hidden "
                             "layers/filters:  0.000 s"})
        EXPECT_TRUE(ReportHas(line)) << line;
    EXPECT_EQ(Host::GetInvokedDialogs(), (std::vector<short>{ResId::OtherDbDialog}));
    // Remarks open the dialog in place of the zoom.
    EXPECT_TRUE(Host::GetNavigationLog().empty());
}

TEST_F(LinkedElementsTest, ShowSubelementReportsAMissingParent)
{
    LoadAndRefresh("links_show.json");
    Select({"ORPHAN"});
    ShowSubelement(settings, true);
    // The link names a parent that no longer exists, so it counts both as found and as missing.
    // That leaves nothing to select, and the result is an alert rather than the dialog for
    // elements placed elsewhere.
    EXPECT_TRUE(ReportHas("Has been delete"));
    EXPECT_TRUE(ReportHas("Show Parent Element: 1 total elements find, 1 not exsist Nothing to select - all hide!"));
    EXPECT_EQ(LastAlert(),
              "Related elements have been found, but are not available in their current form\n"
              "Related elements found:  1, \n 1 not exsist");  // the alert drops the last line break
    EXPECT_TRUE(Host::GetInvokedDialogs().empty());
}

TEST_F(LinkedElementsTest, TheDialogTakesTheUserToTheOtherStory)
{
    LoadAndRefresh("links_show.json");
    Select({"PAR"});
    // The answer is queued beforehand because the dialog opens and closes inside ShowSubelement.
    Host::QueueDialogScript({Host::ClickStep(2)});  // "Show" on the first row
    ShowSubelement(settings, true);
    const std::vector<Host::DialogRecord> dialogs = Host::GetDialogRecords();
    ASSERT_EQ(dialogs.size(), 1u);
    ASSERT_EQ(dialogs[0].opened.items.size(), 4u);
    // One row per place, with its name and the number of linked elements there. The first row is
    // the story "Upper", which the scripted click picks.
    EXPECT_EQ(dialogs[0].opened.items[2].rows,
              (std::vector<std::vector<std::string>>{{"Upper", "1"}, {"Section S-1", "1"}}));
    // The order counts: first the database, then the story, and the zoom last, once the right view
    // is open. When the dialog is cancelled this log stays empty.
    EXPECT_EQ(Host::GetNavigationLog(), (std::vector<std::string>{"database FloorPlan", "story 1", "command DOOM"}));
}

}  // namespace
