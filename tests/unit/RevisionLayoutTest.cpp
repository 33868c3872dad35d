// Revision tables on layouts: which markers are read, what the run writes into the layouts'
// fields and marker symbols, and that it always gives the user's view back.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "API/Database.hpp"
#include "API/ElementMemo.hpp"
#include "API/Elements.hpp"
#include "API/ErrorCodes.hpp"
#include "AddOnTest.hpp"
#include "HostCalls.hpp"
#include "HostNavigation.hpp"
#include "HostUndo.hpp"
#include "Project.hpp"
#include "tq/Revision.hpp"

namespace {

using TestHost::Occurrences;

// Tests load a project, run the revision code and read the result back through these helpers,
// which look layouts up by name and elements by ID. Fields reads the host's project model
// directly, while Memo and Stamp go through API calls. Comparing a read taken before the run with
// one taken after it shows whether an element was written.
class RevisionLayoutTest : public TestHost::AddOnTest {
protected:
    // A fresh host for the next case of a table: failures, undo steps and the report go.
    void Restart()
    {
        // The framework calls SetUp and TearDown once around the whole test body, not around each
        // loop pass. Tearing down first and then setting up keeps the calls paired, so the
        // framework's own final TearDown still meets a host that is set up.
        TearDown();
        SetUp();
    }

    // The layout's custom data by field name.
    static std::map<std::string, std::string> Fields(const char* layout)
    {
        const Host::Model::Workspace& workspace = Host::GetProject().workspace;
        std::map<std::string, std::string> fields;
        for (const Host::Model::Database& db : workspace.databases) {
            if (db.name != layout) continue;
            // Names come from the project-wide layout book and values from the layout, joined by
            // the field's GUID. A value whose GUID is not in the book therefore does not show up
            // in the map.
            for (const Host::Model::CustomField& field : workspace.revisions.layoutBook) {
                // A field for which the layout holds no value is left out, while a cleared one
                // stays in the map with an empty string. The field cases rely on that difference.
                const GS::UniString* value = db.layout.customData.GetPtr(field.guid);
                if (value != nullptr) fields[field.name.ToUtf8()] = value->ToUtf8();
            }
        }
        return fields;
    }

    // The text value of the symbol's parameter whose name holds part.
    static std::string Param(const char* symbol, const char* part)
    {
        for (const API_AddParType& par : Memo(symbol).params)
            if (par.name.Contains(part)) return par.value.uStr.ToUtf8();
        return "<none>";
    }

    static API_ElementMemo Memo(const char* id)
    {
        API_ElementMemo memo;
        // EXPECT is used because ASSERT can only stand in a function returning void. After a
        // failed call the test is marked failed but goes on with whatever the memo holds. The mask
        // asks for the added parameters alone, so other memo parts must not be relied on here.
        EXPECT_EQ(ACAPI_Element_GetMemo(Id(id), &memo, APIMemoMask_AddPars), NoError) << id;
        return memo;
    }

    // The modification stamp tells a skipped write from a write of the same value, which comparing
    // parameter values cannot do.
    static UInt64 Stamp(const char* id)
    {
        API_Elem_Head head;
        head.guid = Id(id);
        EXPECT_EQ(ACAPI_Element_GetHeader(&head), NoError) << id;
        return head.modiStamp;
    }
};

TEST_F(RevisionLayoutTest, MarkersAreTakenWhenTheirThreeRequiredParametersAreThere)
{
    Load("revision_markers.json");
    ChangesTable table;
    // The result is true although two of the markers listed below are not taken, so a skipped
    // marker does not make the whole read fail.
    EXPECT_TRUE(GetChangesMarker(table));
    const struct {
        const char* key;
        bool taken;
        Int32 type;
        const char* surname;
    } cases[] = {
        {"K A 1", true, 2, ""},         // no "quillmark_surname"
        {"K A 2", true, 0, "Ivanov"},   // no "quillmark_type_change"
        {"K A 3", false, 0, ""},        // no "quillmark_nuch_change"
        {"K A 4", true, 1, "Sidorov"},  // "my_quillmark_surname" counts
        {"K A 6", false, 0, ""},        // a marker without memo
        {"K A 7", true, 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // GetPtr gives null for an absent key, which is how a marker that was not taken is
        // recognised. The assertion after it has already compared that with the expectation, so a
        // null entry can simply end the pass.
        const Changes* entry = table.GetPtr(c.key);
        ASSERT_EQ(entry != nullptr, c.taken);
        if (entry == nullptr) continue;
        ASSERT_EQ(entry->changes.GetSize(), 1u);
        // A missing optional parameter leaves its default: K A 2 has no type and reads as 0, K A 1
        // has no surname and reads as an empty text.
        EXPECT_EQ(entry->changes[0].type, c.type);
        EXPECT_EQ(entry->changes[0].surname.ToUtf8(), c.surname);
    }
    // Skipping the marker without memo says nothing.
    EXPECT_EQ(Host::GetReportText(), "");

    // A symbol (no polygon) read as a marker's polygon.
    EXPECT_FALSE(GetMarkerPos(Id("PREFIXED")));
    // The report was empty just before the call, so the one line counted here comes from
    // GetMarkerPos.
    EXPECT_EQ(Occurrences(Host::GetReportText(), "GetMarkerPos: memo polygon is empty"), 1u) << Host::GetReportText();
}

TEST_F(RevisionLayoutTest, AMarkerWithoutAccessRightIsReportedAndKept)
{
    Load("revision_markers.json");
    ChangesTable table;
    GetChangesMarker(table);
    // True means that a problem was found. The run is started all the same, to show that one
    // refused marker does not stop the others from being numbered. The arguments "S" and "L-1"
    // appear in the report joined as "S/L-1".
    EXPECT_TRUE(CheckChangesMarkers(table, "S", "L-1"));
    RunRevisionUndoable(table);
    const std::string report = Host::GetReportText();
    EXPECT_EQ(Occurrences(report, "Marker has not access right : K A 7 sheet ID S/L-1"), 1u) << report;
    EXPECT_EQ(Occurrences(report, "Marker not HasAccessRight"), 1u) << report;
    EXPECT_EQ(Param("NO-RIGHT", "quillmark_nuch_change"), "9");
    EXPECT_EQ(Param("NO-RIGHT", "quillmark_nizm_change"), "9");
    // The others were numbered.
    EXPECT_EQ(Param("PREFIXED", "quillmark_nuch_change"), "1");
    EXPECT_EQ(Param("PREFIXED", "quillmark_nizm_change"), "4");
}

// An empty string as value is a real expectation: the field must be present and cleared. It is not
// interchangeable with a null value.
struct FieldCase {
    const char* what;
    const char* layout;
    const char* field;
    const char* value;  // nullptr: the layout holds no value for it
};

TEST_F(RevisionLayoutTest, TheRunWritesTheLayoutFields)
{
    // A qtyissue field holds key, marker count, kind word and, if there is one, the surname,
    // joined by "@": two markers of kind 1 give "Ch A 1@2@Изм@Petrov". In an izm field the first
    // number is the row and the second the column. On an ordinary layout the row follows the
    // change's code text, so change 9 fills row 9 although it stands first in the qtyissue fields.
    // On the summary the rows run on, so row 3 can show change number 2.
    const struct {
        const char* fixture;
        std::vector<FieldCase> fields;
    } fixtures[] = {
        {"revision_two_layouts.json",
         {
             {"change 1: two markers of kind 1 and a surname", "Sheet 1", "quillmark_qtyissue_1", "Ch A 1@2@Изм@Petrov"},
             {"change 2: kind 2, no markers", "Sheet 1", "quillmark_qtyissue_2", "Ch A 2@0@Зам"},
             {"note", "Sheet 1", "quillmark_note", "Изм. 1; 2 (Зам.)"},
             {"notes without @", "Sheet 1", "quillmark_izm_1_column_3", "Дверь;Окно"},
             {"code from the change field", "Sheet 1", "quillmark_izm_1_column_4", "5"},
             {"layout ID", "Sheet 1", "quillmark_izm_2_column_2", "А-1"},
             {"no text: no column 3", "Sheet 1", "quillmark_izm_2_column_3", nullptr},
             {"row 3 cleared, not rewritten", "Sheet 1", "quillmark_qtyissue_3", ""},
             {"a field of no concern kept", "Sheet 1", "Sheet title", "Plan"},
             // "РВИ" in capitals: the summary of both changes, rows numbered on.
             {"summary row 1", "Summary", "quillmark_izm_1_column_3", "Дверь"},
             {"summary row 1 layouts", "Summary", "quillmark_izm_1_column_2", "А-1"},
             {"a note on two layouts, listed once", "Summary", "quillmark_izm_2_column_3", "Окно"},
             {"its layouts joined", "Summary", "quillmark_izm_2_column_2", "А-1, РВИ-1"},
             {"the second change's note", "Summary", "quillmark_izm_3_column_3", "Стена"},
             {"its number", "Summary", "quillmark_izm_3_column_1", "2"},
             {"the sheet's own note kept", "Summary", "quillmark_note", "Изм. 1; 2 (Зам.)"},
         }},
        {"revision_layout_edges.json",
         {
             {"9 before 10", "Mine", "quillmark_qtyissue_1", "K A 9@0@Изм"},
             {"10 after 9", "Mine", "quillmark_qtyissue_2", "K A 10@1@Изм"},
             {"K B 3 last", "Mine", "quillmark_qtyissue_3", "K B 3@0@Нов"},
             {"note in row order", "Mine", "quillmark_note", "Изм. 9; 10; 3 (Нов.)"},
             {"row 0 cleared", "Mine", "quillmark_qtyissue_0", ""},
             {"row 5 cleared", "Mine", "quillmark_qtyissue_5", ""},
             {"code text 3 in row 3: column 1", "Mine", "quillmark_izm_3_column_1", "3"},
             {"column 2", "Mine", "quillmark_izm_3_column_2", "L-1"},
             {"column 4", "Mine", "quillmark_izm_3_column_4", "7"},
             {"code 0: no column 4", "Mine", "quillmark_izm_9_column_4", nullptr},
             {"empty notes: no column 3", "Mine", "quillmark_izm_9_column_3", nullptr},
             {"a marker not reserved: its text still written", "Mine", "quillmark_izm_10_column_3", "Окно"},
             {"no layout type field: no summary", "Mine", "quillmark_izm_1_column_2", nullptr},
             {"another user's layout untouched", "Theirs", "quillmark_qtyissue_0", "kept"},
             {"nothing written to it", "Theirs", "quillmark_qtyissue_1", nullptr},
         }},
    };
    for (const auto& f : fixtures) {
        SCOPED_TRACE(f.fixture);
        // Both fixtures run within one test body, so the second must not see the first one's
        // report or project.
        Restart();
        Load(f.fixture);
        SetRevision();
        const std::string report = Host::GetReportText();
        EXPECT_EQ(Occurrences(report, "not found"), 0u) << report;
        for (const FieldCase& c : f.fields) {
            SCOPED_TRACE(c.what);
            const std::map<std::string, std::string> fields = Fields(c.layout);
            const auto found = fields.find(c.field);
            // The null case has to come first, since a null pointer cannot be compared as text.
            // Its failure message may use found->second because the message is built only when the
            // check fails, that is, when the field was found.
            if (c.value == nullptr)
                EXPECT_TRUE(found == fields.end()) << c.field << " = " << found->second;
            else if (found == fields.end())
                ADD_FAILURE() << c.field << " missing";
            else
                EXPECT_EQ(found->second, c.value) << c.field;
        }
    }
}

TEST_F(RevisionLayoutTest, MarkersAreNumberedAndEqualValuesAreNotWritten)
{
    Load("revision_two_layouts.json");
    // Both stamps must be read before the run. SYM-2 ends with area 2 and number 1 and an
    // unchanged stamp, so it was not written. SYM-1 gets a new stamp.
    const UInt64 unchanged = Stamp("SYM-2");
    const UInt64 renumbered = Stamp("SYM-1");
    SetRevision();
    const struct {
        const char* symbol;
        const char* area;
        const char* number;
    } cases[] = {
        {"SYM-1", "1", "1"}, {"SYM-2", "2", "1"},  // kind 1: areas in marker order
        {"SYM-3", "1", "1"},                       // the same change on the other layout
        {"SYM-4", "", "2"},                        // kind 2: no area number
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.symbol);
        EXPECT_EQ(Param(c.symbol, "quillmark_nuch_change"), c.area);
        EXPECT_EQ(Param(c.symbol, "quillmark_nizm_change"), c.number);
    }
    EXPECT_EQ(Stamp("SYM-2"), unchanged);
    EXPECT_NE(Stamp("SYM-1"), renumbered);
}

TEST_F(RevisionLayoutTest, AMarkerReservedByAnotherUserIsNotReservedAndKeepsItsValues)
{
    Load("revision_layout_edges.json");
    // The stamp is compared as well as the value, so even rewriting the old "4" into the reserved
    // symbol would fail the test.
    const UInt64 stamp = Stamp("SYM-TAKEN");
    SetRevision();
    const std::string report = Host::GetReportText();
    EXPECT_EQ(Occurrences(report, "ChangeMarkerText: Marker not reserved"), 1u) << report;
    EXPECT_EQ(Occurrences(report, "Marker not in on workspace : K A 10 sheet ID S/L-1"), 1u) << report;
    EXPECT_GE(Occurrences(report, "Check Marker reservation"), 1u) << report;
    EXPECT_EQ(Param("SYM-TAKEN", "quillmark_nuch_change"), "4");
    EXPECT_EQ(Stamp("SYM-TAKEN"), stamp);
}

TEST_F(RevisionLayoutTest, EachLayoutIsOneUndoStepNamedInTheLanguage)
{
    const std::pair<const char*, const char*> cases[] = {
        {"ENG", "Renumbering selected elements"},
        {"RUS", "Перенумерование выделенных элементов"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        Restart();
        Load("revision_two_layouts.json");
        Host::SetApplicationLanguage(c.first);
        // The cache is replaced after the language is set and before the run. Texts held from the
        // previous language could otherwise supply the name of the undo step.
        PropertyCache::Instance() = PropertyCache();
        SetRevision();
        // The fixture has two layouts, so the same name is expected exactly twice. Without the
        // restart the second language would also see the first one's steps.
        EXPECT_EQ(Host::GetUndoSteps(), std::vector<std::string>({c.second, c.second}));
    }
}

TEST_F(RevisionLayoutTest, TheViewIsGivenBackWhenAHostCallFails)
{
    const struct {
        const char* call;
        // Number of calls let through before the failure begins: 0 fails the first call, 1 the
        // second. The failure then lasts, which is why the last case cannot switch back either.
        Int32 after;
        const char* line;
        bool restored;
    } cases[] = {
        {"ACAPI_Revision_GetRVMDocumentRevisionChanges", 1, "APIDb_GetRVMDocumentRevisionChangesID", true},
        {"ACAPI_Navigator_ChangeLayoutSets", 0, "APIEnv_ChangeLayoutSetsID", true},
        // The second switch fails, and so does the way back.
        {"ACAPI_Database_ChangeCurrentDatabase", 1, "SetRevision: APIDb_ChangeCurrentDatabaseID", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        Restart();
        Load("revision_two_layouts.json");
        // Loading comes first and the log is cleared after it, so the entries checked below belong
        // to the run alone. The failure is set last, so calls made by loading do not use up its
        // count.
        Host::ClearNavigationLog();
        Host::FailHostCall(c.call, APIERR_GENERAL, c.after);
        SetRevision();
        const std::string report = Host::GetReportText();
        EXPECT_GE(Occurrences(report, c.line), 1u) << report;
        const std::vector<std::string> log = Host::GetNavigationLog();
        // The checks below index from the end with size() - 3. With a shorter log that unsigned
        // subtraction would wrap round, so the test has to stop here.
        ASSERT_GE(log.size(), 3u);
        EXPECT_EQ(log.front(), "database interface on");
        // The interface must be switched off as the last step in all three cases, even when the
        // view could not be restored.
        EXPECT_EQ(log.back(), "database interface off");
        EXPECT_FALSE(Host::IsDatabaseInterfaceOn());
        if (c.restored) {
            // The way back has a fixed order: first the database, then the window, and only then
            // the interface off.
            EXPECT_EQ(log[log.size() - 3], "database FloorPlan");
            EXPECT_EQ(log[log.size() - 2], "window Floor Plan");
            EXPECT_EQ(Occurrences(report, "SetRevision: end"), 1u) << report;
        } else {
            EXPECT_EQ(Occurrences(report, "SetRevision: end"), 0u) << report;
        }
    }
}

}  // namespace
