// Layouts, revision management, windows, the database interface and change markers: how the
// project file holds them and what the host's calls answer.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "API/Database.hpp"
#include "API/ElementFilter.hpp"
#include "API/ElementMemo.hpp"
#include "API/ErrorCodes.hpp"
#include "API/Revisions.hpp"
#include "API/Undo.hpp"
#include "HostCalls.hpp"
#include "HostNavigation.hpp"
#include "HostTest.hpp"
#include "HostUndo.hpp"
#include "ProjectModel.hpp"

namespace {

// Fields of the layout book in host_layouts.json. NoteField is written under its name,
// quillmark_note; SecondDup is one of two fields named Dup, so the file can only address it by
// GUID.
const API_Guid NoteField = APIGuidFromString("C0000000-0000-4000-8000-000000000001");
const API_Guid SecondDup = APIGuidFromString("C0000000-0000-4000-8000-000000000004");

// Loads the same layout project before each test, so a test may change it without affecting the
// next. The helpers turn names from the file into the ids and structures the calls take, and they
// look the names up in the project that is loaded at that moment.
class HostRevisionsTest : public TestHost::HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        Load("host_layouts.json");
    }

    // Searches the whole list, so with a repeated name the last database wins. An unknown name
    // fails the test but does not stop it: the caller goes on with a null id.
    static API_DatabaseUnId Db(const char* name)
    {
        API_DatabaseUnId id;
        for (const Host::Model::Database& database : Host::GetProject().workspace.databases)
            if (database.name == name) id.elemSetId = database.guid;
        EXPECT_NE(id.elemSetId, APINULLGuid) << name;
        return id;
    }

    // Sets the layout type whatever kind of database the name belongs to, so the name has to be
    // that of a layout.
    static API_DatabaseInfo Layout(const char* name)
    {
        API_DatabaseInfo info;
        info.typeID = APIWind_LayoutID;
        info.databaseUnId = Db(name);
        return info;
    }

    // Reads the settings, changes one field and writes all of them back, so the other fields keep
    // their values. The layout needs custom data to put the note into: L-1 has it, L-2 does not.
    // The first error is returned, which lets a command use this as its result.
    static GSErrCode WriteNote(const char* layout, const char* text)
    {
        API_LayoutInfo info;
        const API_DatabaseUnId id = Db(layout);
        if (const GSErrCode err = ACAPI_Navigator_GetLayoutSets(&info, &id)) return err;
        info.customData->Put(NoteField, text);
        return ACAPI_Navigator_ChangeLayoutSets(&info, &id);
    }

    static GS::UniString Note(const char* layout)
    {
        API_LayoutInfo info;
        const API_DatabaseUnId id = Db(layout);
        EXPECT_EQ(ACAPI_Navigator_GetLayoutSets(&info, &id), NoError);
        return info.customData.IsNull() ? GS::UniString("<none>") : info.customData->Get(NoteField);
    }

    // Fetches the modification stamp fresh from the host. Taken before and after a call, it shows
    // whether the element was written.
    static UInt64 Stamp(const char* id)
    {
        API_Elem_Head head;
        head.guid = Id(id);
        EXPECT_EQ(ACAPI_Element_GetHeader(&head), NoError);
        return head.modiStamp;
    }
};

TEST_F(HostRevisionsTest, FileRoundTripsThroughTheWriter)
{
    // A copy, since LoadText below replaces the project it is compared with.
    const Host::Model::Project loaded = Host::GetProject();
    const std::string written = Host::SaveProjectText();
    LoadText(written, "written.json");
    // Two checks: the model survives the trip through the text, and writing the reloaded model
    // gives the same text again.
    EXPECT_EQ(Host::GetProject(), loaded);
    EXPECT_EQ(Host::SaveProjectText(), written);
    // Unique names are written as names; a repeated one by GUID.
    EXPECT_NE(written.find(R"("quillmark_note": "old")"), std::string::npos) << written;
    EXPECT_NE(written.find(R"("C0000000-0000-4000-8000-000000000004": "x")"), std::string::npos);
    // A missing customData is written as an explicit null and a denied access right as false, so
    // neither is lost on the way.
    EXPECT_NE(written.find(R"("customData": null)"), std::string::npos);
    EXPECT_NE(written.find(R"("accessRight": false)"), std::string::npos);

    const Host::Model::Workspace& workspace = loaded.workspace;
    ASSERT_EQ(workspace.revisions.layoutBook.GetSize(), 4u);
    EXPECT_EQ(workspace.revisions.layoutBook[3].name, "Dup");
    // The front window and the current database are held separately: the file puts S-1 in front
    // while the current database stays at the null GUID.
    EXPECT_EQ(workspace.currentWindow, Db("S-1").elemSetId);
    EXPECT_EQ(workspace.currentDatabase, APINULLGuid);
}

TEST_F(HostRevisionsTest, MistakesNameTheirPath)
{
    // json is the inside of the root object without its braces, where is the path the message has
    // to name, and what is a part of its text. An empty what checks the path alone, as an empty
    // string is found in any message.
    struct Case {
        std::string json;
        std::string where;
        std::string what;
    };
    // Ends in a comma, so a case has to add at least one more key. Layout field B is there twice,
    // which makes its name ambiguous, and C is the only change field, so A is unknown inside a
    // change.
    const std::string book = R"("layoutBook": [{"name": "A"}, {"name": "B"}, {"name": "B"}], "changeCustomFields": [{"name": "C"}], )";
    // Leaves the object open after the "layout" key. A case appends the value and the closing
    // brace: adding {"ID": "1"}} completes the layout and then the database.
    const std::string layout = R"({"type": "layout", "name": "L", "layout": )";
    // Some values are wrong only by type or range. The custom field A gets the number 1 instead of
    // a text, and the owner 40000 is above 32767, the largest value of the 16-bit short in which
    // GetTWOwner hands it out.
    const std::vector<Case> cases = {
        {book + R"("databases": [)" + layout + R"({"ID": "1"}}])", "$.databases[0].layout.ID", "unknown key"},
        {book + R"("databases": [{"type": "section", "name": "L", "layout": {}}])", "$.databases[0].layout", "only a database"},
        {book + R"("databases": [)" + layout + R"({"customData": {"Z": "1"}}}])", "$.databases[0].layout.customData.Z",
         "unknown layout field"},
        {book + R"("databases": [)" + layout + R"({"customData": {"B": "1"}}}])", "$.databases[0].layout.customData.B",
         "ambiguous"},
        {book + R"("databases": [)" + layout + R"({"customData": {"A": 1}}}])", "$.databases[0].layout.customData.A", ""},
        {book + R"("databases": [)" + layout + R"({"owner": 40000}}])", "$.databases[0].layout.owner", ""},
        {book + R"("databases": [)" + layout + R"({"currentRevisionChanges": [{"description": "d"}]}}])",
         "$.databases[0].layout.currentRevisionChanges[0]", "id"},
        {book + R"("databases": [)" + layout + R"({"currentRevisionChanges": [{"id": "1", "customData": {"A": "1"}}]}}])",
         "$.databases[0].layout.currentRevisionChanges[0].customData.A", "unknown change field"},
        {book + R"("databases": [{"type": "section", "name": "S"}], "revisions": [{"layout": "S"}])",
         "$.revisions[0].layout", "no layout"},
        {book + R"("revisions": [{"layout": "nowhere"}])", "$.revisions[0].layout", "unknown database"},
        {book + R"("databases": [)" + layout + R"({}}], "revisions": [{"layout": "L", "changesFail": 1}])",
         "$.revisions[0].changesFail", ""},
        {R"("currentWindow": "nowhere")", "$.currentWindow", "unknown database"},
        {R"("layoutBook": [{"guid": "C0000000-0000-4000-8000-000000000009", "name": "A"}], "changeCustomFields": [{"guid": "C0000000-0000-4000-8000-000000000009", "name": "B"}])",
         "$.changeCustomFields[0].guid", "duplicate GUID"},
        {R"("elements": [{"type": "Wall", "id": "W"}, {"type": "ChangeMarker", "changeMarker": {"changeId": "1", "symbol": "W"}}])",
         "$.elements[1].changeMarker.symbol", "no Object"},
        {R"("elements": [{"type": "Object", "id": "O", "changeMarker": {"changeId": "1", "symbol": "O"}}])",
         "$.elements[0].changeMarker", "has no"},
        {R"("elements": [{"type": "Object", "id": "O"}, {"type": "ChangeMarker", "changeMarker": {"symbol": "O"}}])",
         "$.elements[1].changeMarker", "changeId"},
        {R"("elements": [{"type": "Wall", "accessRight": "no"}])", "$.elements[0].accessRight", ""},
    };
    for (const Case& c : cases) {
        // Starts each case from an empty host, so names from the case before, or from the file
        // SetUp loaded, cannot resolve a reference that should fail.
        Host::Reset();
        std::string error;
        const std::string json = "{" + c.json + "}";
        EXPECT_FALSE(Host::LoadProjectText(json, "bad.json", &error)) << json;
        // rfind with position 0 tests for a prefix. For the current window case the message has to
        // start with "bad.json: $.currentWindow: ", so a longer or shorter path does not pass.
        EXPECT_EQ(error.rfind("bad.json: " + c.where + ": ", 0), 0u) << json << "\n" << error;
        EXPECT_NE(error.find(c.what), std::string::npos) << json << "\n" << error;
    }
}

TEST_F(HostRevisionsTest, LayoutBookAndLayoutSettings)
{
    API_LayoutBook book;
    ASSERT_EQ(ACAPI_Navigator_GetLayoutBook(&book), NoError);
    // The scheme is keyed by GUID with the name as value, which is why both Dup fields are listed.
    // The comparison also fixes the order, that of the layout book.
    std::vector<std::string> names;
    for (const auto& entry : book.customDataScheme) names.push_back(entry.value.ToUtf8());
    EXPECT_EQ(names, (std::vector<std::string>{"quillmark_note", "quillmark_qtyissue_1", "Dup", "Dup"}));

    API_LayoutInfo info;
    API_DatabaseUnId id = Db("L-1");
    ASSERT_EQ(ACAPI_Navigator_GetLayoutSets(&info, &id), NoError);
    EXPECT_EQ(info.layoutName, "L-1");
    EXPECT_EQ(info.layoutId, "1");
    EXPECT_EQ(info.subsetText, "A");
    ASSERT_FALSE(info.customData.IsNull());
    // Only fields with a value are held: the book has four, L-1 fills the note and the second Dup.
    EXPECT_EQ(info.customData->GetSize(), 2u);
    EXPECT_EQ(info.customData->Get(SecondDup), "x");

    EXPECT_EQ(Note("L-2"), "<none>");
    // S-1 is a section. Both reading and writing layout settings refuse it, although the id
    // belongs to an existing database.
    id = Db("S-1");
    EXPECT_EQ(ACAPI_Navigator_GetLayoutSets(&info, &id), APIERR_BADDATABASE);
    EXPECT_EQ(ACAPI_Navigator_ChangeLayoutSets(&info, &id), APIERR_BADDATABASE);

    // A null customData writes nothing; a field outside the book is refused whole.
    API_LayoutInfo none;
    id = Db("L-1");
    EXPECT_EQ(ACAPI_Navigator_ChangeLayoutSets(&none, &id), NoError);
    EXPECT_EQ(Note("L-1"), "old");
    // Reads again to get a filled table to change. One valid and one stray field go in together,
    // and the valid note must not get through either. The GUID of the element W serves as one that
    // is no field of the book.
    ASSERT_EQ(ACAPI_Navigator_GetLayoutSets(&info, &id), NoError);
    info.customData->Put(NoteField, "new");
    info.customData->Put(Id("W"), "stray");
    EXPECT_EQ(ACAPI_Navigator_ChangeLayoutSets(&info, &id), APIERR_BADPARS);
    EXPECT_EQ(Note("L-1"), "old");
}

TEST_F(HostRevisionsTest, LayoutSettingsAreWrittenOutsideUndo)
{
    // Outside any command: accepted, no step.
    EXPECT_EQ(WriteNote("L-1", "direct"), NoError);
    EXPECT_TRUE(Host::GetUndoSteps().empty());

    // Inside a command that only writes them: no step either, and a rollback keeps them.
    EXPECT_EQ(ACAPI_CallUndoableCommand("only layout", [] { return WriteNote("L-1", "in command"); }), NoError);
    EXPECT_TRUE(Host::GetUndoSteps().empty());
    // The error makes the host roll the command back. The note written before the error stays all
    // the same.
    EXPECT_EQ(ACAPI_CallUndoableCommand("fails", [] {
                  WriteNote("L-1", "kept");
                  return APIERR_GENERAL;
              }),
              APIERR_GENERAL);
    EXPECT_EQ(Note("L-1"), "kept");

    // Undoing a step with a marker write takes back the marker, not the layout fields.
    EXPECT_EQ(ACAPI_CallUndoableCommand("rename", [] {
                  const API_Guid sym = Id("SYM");
                  const GS::UniString id = "S2";
                  WriteNote("L-1", "with marker");
                  return ACAPI_Element_ChangeElementInfoString(&sym, &id);
              }),
              NoError);
    ASSERT_EQ(Host::GetUndoSteps().size(), 1u);
    // The undo renames S2 back to SYM, so the lookup by the old id succeeds again, while the note
    // keeps its last text.
    EXPECT_TRUE(Host::UndoLastStep());
    EXPECT_EQ(Note("L-1"), "with marker");
    API_Guid sym;
    EXPECT_TRUE(Host::FindElement("SYM", &sym));
}

TEST_F(HostRevisionsTest, RevisionsAndTheirChanges)
{
    GS::Array<API_RVMDocumentRevision> revisions;
    ASSERT_EQ(ACAPI_Revision_GetRVMDocumentRevisions(&revisions), NoError);
    ASSERT_EQ(revisions.GetSize(), 2u);
    EXPECT_EQ(revisions[0].id, "R1");
    // The revision carries the id and subset of its layout, the same "1" and "A" that the settings
    // of L-1 answer.
    EXPECT_EQ(revisions[0].layoutInfo.dbId.elemSetId, Db("L-1").elemSetId);
    EXPECT_EQ(revisions[0].layoutInfo.id, "1");
    EXPECT_EQ(revisions[0].layoutInfo.subsetText, "A");

    GS::Array<API_RVMChange> changes;
    ASSERT_EQ(ACAPI_Revision_GetRVMDocumentRevisionChanges(&revisions[0].guid, &changes), NoError);
    ASSERT_EQ(changes.GetSize(), 1u);
    EXPECT_EQ(changes[0].id, "Изм 1 Изм 1");
    // Two failures to keep apart: a revision that exists can still fail to give its changes, while
    // a GUID that belongs to no revision is a bad id.
    EXPECT_EQ(ACAPI_Revision_GetRVMDocumentRevisionChanges(&revisions[1].guid, &changes), APIERR_GENERAL);
    const API_Guid unknown = Id("W");
    EXPECT_EQ(ACAPI_Revision_GetRVMDocumentRevisionChanges(&unknown, &changes), APIERR_BADID);

    GS::HashTable<API_Guid, GS::UniString> scheme;
    ASSERT_EQ(ACAPI_Revision_GetRVMChangeCustomScheme(&scheme), NoError);
    ASSERT_EQ(scheme.GetSize(), 1u);
    // The scheme has a single field, so its first key is the GUID under which the changes below
    // hold their code.
    const API_Guid codeField = scheme.begin()->key;
    EXPECT_EQ(scheme.begin()->value, "quillmark_code_change");

    API_DatabaseUnId id = Db("L-1");
    ASSERT_EQ(ACAPI_Revision_GetRVMLayoutCurrentRevisionChanges(&id, &changes), NoError);
    ASSERT_EQ(changes.GetSize(), 1u);
    EXPECT_EQ(changes[0].description, "d");
    EXPECT_EQ(changes[0].customData.Get(codeField), "12");
    // A layout without changes is no error. The array still holds the change of L-1 here, so the
    // check also shows that the call empties it.
    id = Db("L-2");
    ASSERT_EQ(ACAPI_Revision_GetRVMLayoutCurrentRevisionChanges(&id, &changes), NoError);
    EXPECT_TRUE(changes.IsEmpty());
    id = Db("S-1");
    EXPECT_EQ(ACAPI_Revision_GetRVMLayoutCurrentRevisionChanges(&id, &changes), APIERR_BADDATABASE);
}

TEST_F(HostRevisionsTest, TeamworkOwnerOfADatabase)
{
    // Starts at -1, a value no check expects, so an answer that was never written would show.
    short owner = -1;
    API_DatabaseInfo layout = Layout("L-1");
    EXPECT_EQ(ACAPI_Database_GetTWOwner(&layout, &owner), APIERR_NOTINTEAMWORK);
    // GetProject gives access to the live project, so the next call already sees teamwork switched
    // on. The same layout was refused a moment before.
    Host::GetProject().info.teamwork = true;
    ASSERT_EQ(ACAPI_Database_GetTWOwner(&layout, &owner), NoError);
    EXPECT_EQ(owner, 2);
    layout = Layout("L-2");
    ASSERT_EQ(ACAPI_Database_GetTWOwner(&layout, &owner), NoError);
    // owner held 2 from L-1, so the 0 has to come from this call.
    EXPECT_EQ(owner, 0);
    // The type still says layout, but the id is now that of an element and finds no database.
    layout.databaseUnId.elemSetId = Id("W");
    EXPECT_EQ(ACAPI_Database_GetTWOwner(&layout, &owner), APIERR_BADDATABASE);
}

TEST_F(HostRevisionsTest, WindowsAndTheDatabaseInterface)
{
    API_WindowInfo window;
    ASSERT_EQ(ACAPI_Window_GetCurrentWindow(&window), NoError);
    EXPECT_EQ(window.typeID, APIWind_SectionID);
    EXPECT_EQ(window.name, "S-1");

    // Without the database interface a database switch brings its window to the front.
    API_DatabaseInfo layout = Layout("L-1");
    ASSERT_EQ(ACAPI_Database_ChangeCurrentDatabase(&layout), NoError);
    EXPECT_EQ(Host::GetCurrentWindow(), Db("L-1").elemSetId);
    // From here on a database switch leaves the windows alone: L-2 becomes the current database
    // while L-1 stays in front.
    ASSERT_EQ(ACAPI_Database_SetDatabaseInterface(true), NoError);
    EXPECT_TRUE(Host::IsDatabaseInterfaceOn());
    layout = Layout("L-2");
    ASSERT_EQ(ACAPI_Database_ChangeCurrentDatabase(&layout), NoError);
    EXPECT_EQ(Host::GetCurrentWindow(), Db("L-1").elemSetId);

    // A window info left at its initial values asks for the floor plan. The host keeps that as the
    // null GUID, but the API answers with the floor plan's own GUID, so the two checks below
    // expect different ids.
    API_WindowInfo plan;
    ASSERT_EQ(ACAPI_Window_ChangeWindow(&plan), NoError);
    EXPECT_EQ(Host::GetCurrentWindow(), APINULLGuid);
    ASSERT_EQ(ACAPI_Window_GetCurrentWindow(&window), NoError);
    EXPECT_EQ(window.name, "Floor Plan");
    EXPECT_EQ(window.databaseUnId.elemSetId, Host::Model::FloorPlanGuid());
    window.typeID = APIWind_SectionID;
    window.databaseUnId = Db("S-1");
    // The type and the id have to agree. The same id is accepted as a section and refused as a
    // layout.
    ASSERT_EQ(ACAPI_Window_ChangeWindow(&window), NoError);
    window.typeID = APIWind_LayoutID;  // S-1 is no layout
    EXPECT_EQ(ACAPI_Window_ChangeWindow(&window), APIERR_BADWINDOW);
    ASSERT_EQ(ACAPI_Database_SetDatabaseInterface(false), NoError);

    // The log has the successful switches in call order. The refused window change is missing, and
    // the window that the first database switch brought to the front has no entry of its own.
    EXPECT_EQ(Host::GetNavigationLog(),
              (std::vector<std::string>{"database L-1", "database interface on", "database L-2", "window Floor Plan",
                                        "window S-1", "database interface off"}));
    EXPECT_FALSE(Host::IsDatabaseInterfaceOn());
}

TEST_F(HostRevisionsTest, EveryNewCallCanBeFailed)
{
    API_LayoutBook book;
    API_LayoutInfo info;
    const API_DatabaseUnId id = Db("L-1");
    API_DatabaseInfo layout = Layout("L-1");
    API_WindowInfo window;
    GS::Array<API_RVMDocumentRevision> revisions;
    // Filled before the calls run, since one of them reads revisions[0]. Teamwork is switched on
    // for a similar reason: without it the owner call would fail on its first run.
    ASSERT_EQ(ACAPI_Revision_GetRVMDocumentRevisions(&revisions), NoError);
    GS::Array<API_RVMChange> changes;
    GS::HashTable<API_Guid, GS::UniString> scheme;
    short owner = 0;
    Host::GetProject().info.teamwork = true;
    // The order matters, as the calls share their structures. GetLayoutSets fills the info that
    // ChangeLayoutSets writes back, and GetCurrentWindow fills the window that ChangeWindow asks
    // for. A failed GetRVMDocumentRevisions must also leave its array filled, because the next
    // entry takes a GUID from it.
    const std::vector<std::pair<std::string, std::function<GSErrCode()>>> calls = {
        {"ACAPI_Navigator_GetLayoutBook", [&] { return ACAPI_Navigator_GetLayoutBook(&book); }},
        {"ACAPI_Navigator_GetLayoutSets", [&] { return ACAPI_Navigator_GetLayoutSets(&info, &id); }},
        {"ACAPI_Navigator_ChangeLayoutSets", [&] { return ACAPI_Navigator_ChangeLayoutSets(&info, &id); }},
        {"ACAPI_Revision_GetRVMDocumentRevisions", [&] { return ACAPI_Revision_GetRVMDocumentRevisions(&revisions); }},
        {"ACAPI_Revision_GetRVMDocumentRevisionChanges",
         [&] { return ACAPI_Revision_GetRVMDocumentRevisionChanges(&revisions[0].guid, &changes); }},
        {"ACAPI_Revision_GetRVMLayoutCurrentRevisionChanges",
         [&] { return ACAPI_Revision_GetRVMLayoutCurrentRevisionChanges(&id, &changes); }},
        {"ACAPI_Revision_GetRVMChangeCustomScheme", [&] { return ACAPI_Revision_GetRVMChangeCustomScheme(&scheme); }},
        {"ACAPI_Database_GetTWOwner", [&] { return ACAPI_Database_GetTWOwner(&layout, &owner); }},
        {"ACAPI_Database_SetDatabaseInterface", [&] { return ACAPI_Database_SetDatabaseInterface(true); }},
        {"ACAPI_Database_ChangeCurrentDatabase", [&] { return ACAPI_Database_ChangeCurrentDatabase(&layout); }},
        {"ACAPI_Window_GetCurrentWindow", [&] { return ACAPI_Window_GetCurrentWindow(&window); }},
        {"ACAPI_Window_ChangeWindow", [&] { return ACAPI_Window_ChangeWindow(&window); }},
    };
    for (const auto& [name, call] : calls) {
        EXPECT_EQ(call(), NoError) << name;
        // The last argument is the number of calls let through first. With 1, the next call still
        // succeeds and the one after it fails, so a test can fail a later call of a longer run.
        Host::FailHostCall(name, APIERR_GENERAL, 1);
        EXPECT_EQ(call(), NoError) << name;
        EXPECT_EQ(call(), APIERR_GENERAL) << name;
    }
    // A failed switch leaves no trace.
    Host::ClearNavigationLog();
    ACAPI_Database_ChangeCurrentDatabase(&layout);
    ACAPI_Window_ChangeWindow(&window);
    ACAPI_Database_SetDatabaseInterface(false);
    EXPECT_TRUE(Host::GetNavigationLog().empty());
}

TEST_F(HostRevisionsTest, ChangeMarkersOnTheirLayout)
{
    const API_Element marker = Read("M-1");
    EXPECT_EQ(marker.changeMarker.changeId, "Изм 1 Изм. 1");
    // The marker refers to its symbol by GUID; SYM is an element of its own, with its own
    // parameters.
    EXPECT_EQ(marker.changeMarker.markerGuid, Id("SYM"));
    // The flag follows the content: M-1 has an outline to fetch as a memo, M-2 has none.
    EXPECT_TRUE(marker.header.hasMemo);
    EXPECT_FALSE(Read("M-2").header.hasMemo);

    API_ElementMemo memo;
    ASSERT_EQ(ACAPI_Element_GetMemo(Id("M-1"), &memo, APIMemoMask_Polygon), NoError);
    EXPECT_EQ(memo.coords.GetSize(), 5u);  // entry 0 unused, three points, the first repeated
    // pends has an unused entry 0 too, followed by the index of the last point of each contour.
    // One contour of three points closes at index 4, the repeated first point.
    ASSERT_EQ(memo.pends.GetSize(), 2u);
    EXPECT_EQ(memo.pends[1], 4);

    const API_ElemFilterFlags access = APIFilt_HasAccessRight;
    // The access right is separate from the other flags: M-2 lacks it and still counts as editable
    // and in the own workspace.
    EXPECT_TRUE(ACAPI_Element_Filter(Id("M-1"), access));
    EXPECT_FALSE(ACAPI_Element_Filter(Id("M-2"), access));
    EXPECT_TRUE(ACAPI_Element_Filter(Id("M-2"), APIFilt_IsEditable | APIFilt_InMyWorkspace));

    GS::Array<API_Guid> list;
    ASSERT_EQ(ACAPI_Element_GetElemList(API_ChangeMarkerID, &list), NoError);
    EXPECT_TRUE(list.IsEmpty());  // the floor plan has none
    // The markers are placed on L-1, so the same list call finds them only after the switch.
    API_DatabaseInfo layout = Layout("L-1");
    ASSERT_EQ(ACAPI_Database_ChangeCurrentDatabase(&layout), NoError);
    ASSERT_EQ(ACAPI_Element_GetElemList(API_ChangeMarkerID, &list), NoError);
    EXPECT_EQ(list, (GS::Array<API_Guid>{Id("M-1"), Id("M-2")}));
}

TEST_F(HostRevisionsTest, SymbolParametersWrittenThroughElementChange)
{
    const UInt64 symStamp = Stamp("SYM");
    const UInt64 otherStamp = Stamp("OTHER");
    API_Element element = Read("SYM");
    API_ElementMemo memo;
    ASSERT_EQ(ACAPI_Element_GetMemo(Id("SYM"), &memo, APIMemoMask_AddPars), NoError);
    // Changes one parameter and hands the whole list back, so the others are written with the
    // values they were read with.
    memo.params[0].value.uStr = "1";
    API_ElementMask mask;
    // The memo mask names the part to write. The arguments are the same as in the command below,
    // so only the missing undo scope can cause the refusal.
    EXPECT_EQ(ACAPI_Element_Change(&element, &mask, &memo, APIMemoMask_AddPars, true), APIERR_NEEDSUNDOSCOPE);

    ASSERT_EQ(ACAPI_CallUndoableCommand("number", [&] {
                  return ACAPI_Element_Change(&element, &mask, &memo, APIMemoMask_AddPars, true);
              }),
              NoError);
    // Reads into a new memo, so the checks see the host's values and not the edited ones.
    API_ElementMemo read;
    ASSERT_EQ(ACAPI_Element_GetMemo(Id("SYM"), &read, APIMemoMask_AddPars), NoError);
    EXPECT_EQ(read.params[0].value.uStr, "1");
    EXPECT_EQ(read.params[1].value.uStr, "7");
    // The stamp grows for the written element alone, which shows that the call did not touch
    // OTHER.
    EXPECT_GT(Stamp("SYM"), symStamp);
    EXPECT_EQ(Stamp("OTHER"), otherStamp);

    // A memo without the parameter part is refused and writes nothing.
    const UInt64 written = Stamp("SYM");
    EXPECT_EQ(ACAPI_CallUndoableCommand("bad", [&] {
                  return ACAPI_Element_Change(&element, &mask, &memo, APIMemoMask_Polygon, true);
              }),
              APIERR_BADPARS);
    EXPECT_EQ(Stamp("SYM"), written);
}

}  // namespace
