/*
 * Numbers the change markers of each visited layout and writes the results into the marker symbols
 * and the layout fields. SetRevision reads the field scheme, then GetAllChangesMarker takes one
 * layout at a time with a fresh ChangesTable: read, check, number, write. That order matters,
 * because numbering relies on the kinds CheckChangesMarkers settles, and the layout fields take
 * the marker counts that numbering leaves in the table. SummaryMap and NoteMap live across the
 * whole walk and feed FillSummarySheets, which therefore runs last. A failure on one marker or
 * layout is reported and the rest go on.
 */
#include "tq/Revision.hpp"

#include <algorithm>
#include <map>
#include <string>

#include "API/ElementFilter.hpp"
#include "API/ElementMemo.hpp"
#include "API/ElementRecords.hpp"
#include "API/ErrorCodes.hpp"
#include "API/Undo.hpp"
#include "CommonFunction.hpp"
#include "Helpers.hpp"
#include "PropertyCache.hpp"
#include "Reporter.hpp"
#include "tq/DocView.hpp"

namespace {

constexpr Int32 UndoNameItem = 3;
constexpr Int32 SummaryTypeItem = 33;
// Longest text written into a marker parameter; ChangeMarkerText cuts anything beyond it.
constexpr USize MaxParamLength = 255;

using CustomData = GS::HashTable<API_Guid, GS::UniString>;

// The std::string copies the characters before the temporary made by ToCStr ends, so the result
// can outlive this call as a map key.
std::string KeyBytes(const GS::UniString& key)
{
    return key.ToCStr(0, key.GetLength(), DefaultCharCode()).Get();
}

struct NaturalLess {
    bool operator()(const std::string& a, const std::string& b) const { return NaturalCompare(a.c_str(), b.c_str()) < 0; }
};

// Kinds count from 1 and the array from 0, so kind 2 gives kindWords[1]. Kind 0 and values outside
// 1-4 give an empty text, which callers use as the sign to leave the word out.
GS::UniString KindWord(Int32 kind, const GS::Array<GS::UniString>& kindWords)
{
    return kind >= 1 && kind <= 4 ? kindWords[kind - 1] : GS::UniString();
}

// Writes the field when the scheme has it; a missing field is reported and the others go on.
void WriteField(const RevisionScheme& scheme, CustomData& data, const GS::UniString& name, const GS::UniString& value,
                bool& changed)
{
    const API_Guid* field = scheme.GetPtr(name);
    if (field == nullptr) {
        report_error("ChangeLayoutProperty err", "not found " + name, NoError, APINULLGuid);
        return;
    }
    data.Put(*field, value);
    changed = true;
}

// Empties the rows 0..N-1 (N the scheme's size) the layout holds values for.
bool ClearRows(const RevisionScheme& scheme, CustomData& data, bool withNote)
{
    // A scheme of 20 names probes rows 0 to 19. Values are emptied in place, and names the scheme
    // lacks or the layout has no value for are passed over, so probing too many rows does no harm.
    bool changed = false;
    auto clear = [&](const GS::UniString& name) {
        const API_Guid* field = scheme.GetPtr(name);
        GS::UniString* value = field != nullptr ? data.GetPtr(*field) : nullptr;
        if (value == nullptr) return;
        value->Clear();
        changed = true;
    };
    const Int32 rows = static_cast<Int32>(scheme.GetSize());
    for (Int32 i = 0; i < rows; ++i) {
        clear(GS::UniString::Printf("quillmark_qtyissue_%d", i));
        for (Int32 column = 1; column <= 5; ++column) clear(GS::UniString::Printf("quillmark_izm_%d_column_%d", i, column));
    }
    // With a note field in the scheme the result is true even if the layout held no note, so
    // ChangeLayoutProperty then sends the layout back in any case.
    if (withNote && scheme.ContainsKey("quillmark_note")) {
        clear("quillmark_note");
        changed = true;
    }
    return changed;
}

// The whole value must equal the message text, ignoring case. A scheme without the type field, or
// a layout without a value for it, counts as an ordinary sheet.
bool IsSummarySheet(const RevisionScheme& scheme, const CustomData& data)
{
    const API_Guid* typeField = scheme.GetPtr("quillmark_layout_type");
    const GS::UniString* value = typeField != nullptr ? data.GetPtr(*typeField) : nullptr;
    return value != nullptr && value->ToLowerCase() == GetMessageText(SummaryTypeItem).ToLowerCase();
}

// Regroups one layout's entry by note text, so that equal notes from several layouts share one
// record. If layout 01 has "a;@b" and layout 02 has "b" under the same key, "a" ends with layout
// 01 and "b" with both. The code and number text come from the first entry that brings the note.
void FeedNoteMap(const Changes& entry, const GS::UniString& layoutId, NoteMap& notes)
{
    if (!notes.ContainsKey(entry.keyText)) notes.Add(entry.keyText, GS::HashTable<GS::UniString, Notes>());
    GS::HashTable<GS::UniString, Notes>& inner = notes.Get(entry.keyText);
    GS::Array<GS::UniString> parts;
    SplitText(entry.notes, ";@", parts, true);
    for (const GS::UniString& part : parts) {
        if (!inner.ContainsKey(part)) {
            Notes note;
            note.code = entry.code;
            note.codeText = entry.codeText;
            inner.Add(part, note);
        }
        inner.Get(part).layouts.Add(layoutId, entry.type);
    }
}

GS::UniString JoinLayouts(const Notes& note)
{
    std::map<std::string, GS::UniString, NaturalLess> ordered;
    for (const auto& layout : note.layouts) ordered.emplace(KeyBytes(layout.key), layout.key);
    GS::UniString joined;
    for (const auto& layout : ordered) {
        if (!joined.IsEmpty()) joined += ", ";
        joined += layout.second;
    }
    return joined;
}

}  // namespace

void SetRevision()
{
    RevisionScheme scheme;
    if (!GetScheme(scheme)) {
        report_error("SetRevision", "Check layout property - quillmark property not found", NoError, APINULLGuid, true);
        return;
    }
    // WalkRevisions makes one layout database after another current and does not switch back
    // itself, so the pass is bracketed by DocView_RememberStart and DocView_Leave. If remembering
    // the start fails, no marker or layout is touched.
    DocView view = DocView_Begin();
    DocView_RunThen(
        [&] {
            if (DocView_RememberStart(view, "SetRevision") == NoError) GetAllChangesMarker(scheme);
        },
        [&] {
            if (DocView_Leave(view, "SetRevision")) report_error("SetRevision", "end", NoError, APINULLGuid);
        });
}

void GetAllChangesMarker(const RevisionScheme& scheme)
{
    SummaryMap summaries;
    NoteMap notes;
    bool problems = false;
    WalkRevisions([&](const API_RVMDocumentRevision& revision, const GS::Array<API_RVMChange>& changes) {
        // A new table for each layout keeps marker counts and agreed kinds from running over into
        // the next one. Markers are read before the revision's changes, so where both supply a
        // number text or a code, the marker's value is met first.
        ChangesTable table;
        GetChangesMarker(table);
        GetChangesLayout(changes, scheme, table);
        // A problem does not stop the writing: the flag is only gathered here, and the user gets
        // one message after the walk.
        if (CheckChangesMarkers(table, revision.layoutInfo.subsetText, revision.layoutInfo.id)) problems = true;
        RunRevisionUndoable(table);
        ChangeLayoutProperty(table, scheme, revision.layoutInfo.dbId, revision.layoutInfo.id, summaries, notes);
    });
    if (problems) report_error("", "Check Marker reservation", APIERR_GENERAL, APINULLGuid, true);
    // Both maps stay empty when the scheme has no "quillmark_layout_type" field, and then no
    // summary sheet is filled.
    if (!summaries.IsEmpty() && !notes.IsEmpty()) FillSummarySheets(scheme, summaries, notes);
}

void RunRevisionUndoable(ChangesTable& table)
{
    // The marker edits of one layout form one undoable command. The command returns NoError even
    // if a marker was refused, since ChangeMarkerText reports that itself. It must run before
    // ChangeLayoutProperty, which writes the markerCount set inside it.
    ACAPI_CallUndoableCommand(GetMessageText(UndoNameItem), [&]() -> GSErrCode {
        ChangeAllMarkerText(table);
        return NoError;
    });
}

void ChangeAllMarkerText(ChangesTable& table)
{
    bool isTeamwork = false;
    short userId = 0;
    GetTeamworkInfo(isTeamwork, userId);
    for (auto& pair : table) {
        Changes& entry = pair.value;
        Int32 counter = 0;
        for (Change& change : entry.changes) {
            // CheckChangesMarkers has given every change of an entry the same kind, so either all
            // markers of the entry are numbered or none is. Three markers of kind 1 get "1", "2",
            // "3" and markerCount 3; for kind 2 the area numbers are emptied and markerCount stays
            // 0. Changes without a marker take no number.
            if (change.type == 1 && !(change.markerGuid == APINULLGuid)) {
                ++counter;
                change.areaNumber = GS::UniString::Printf("%d", counter);
                entry.markerCount = counter;
            } else {
                change.areaNumber.Clear();
            }
            ChangeMarkerText(change.markerGuid, change.areaNumber, change.codeText, isTeamwork);
        }
    }
}

void ChangeMarkerText(const API_Guid& symbolGuid, const GS::UniString& areaNumber, const GS::UniString& codeText,
                      bool isTeamwork)
{
    // Changes that come from the revision rather than from a marker have a null guid and no symbol
    // to write to.
    if (symbolGuid == APINULLGuid) return;
    if (!ACAPI_Element_Filter(symbolGuid, APIFilt_HasAccessRight)) {
        report_error("ChangeMarkerText", "Marker not HasAccessRight", NoError, symbolGuid);
        return;
    }
    // The host counts another user's reservation as not editable too; the reservation is the
    // reason the user can act on, so it is tested first.
    if (isTeamwork && !ACAPI_Element_Filter(symbolGuid, APIFilt_InMyWorkspace)) {
        report_error("ChangeMarkerText", "Marker not reserved", NoError, symbolGuid);
        return;
    }
    if (!ACAPI_Element_Filter(symbolGuid, APIFilt_IsEditable)) {
        report_error("ChangeMarkerText", "Marker not Editable", NoError, symbolGuid);
        return;
    }
    API_Element element{};
    element.header.guid = symbolGuid;
    GSErrCode err = ACAPI_Element_Get(&element);
    if (err != NoError) {
        report_error("ChangeMarkerText", "ACAPI_Element_Get", err, symbolGuid);
        return;
    }
    API_ElementMemo memo;
    err = ACAPI_Element_GetMemo(symbolGuid, &memo, APIMemoMask_AddPars);
    if (err != NoError) {
        report_error("ChangeMarkerText", "ACAPI_Element_GetMemo", err, symbolGuid);
        ACAPI_DisposeElemMemoHdls(&memo);
        return;
    }
    // The cut comes before the comparison below, so a 300-character text is compared by its first
    // 255 characters and does not count as different on each run.
    const GS::UniString area = areaNumber.GetPrefix(std::min(areaNumber.GetLength(), MaxParamLength));
    const GS::UniString number = codeText.GetPrefix(std::min(codeText.GetLength(), MaxParamLength));
    bool areaMet = false, numberMet = false, changed = false;
    // Parameters are found by a part of their name. A value that already matches is left alone,
    // and if neither differs the element is not changed at all.
    for (API_AddParType& par : memo.params) {
        if (par.name.Contains("quillmark_nuch_change")) {
            areaMet = true;
            if (par.value.uStr != area) {
                par.value.uStr = area;
                changed = true;
            }
        }
        if (par.name.Contains("quillmark_nizm_change")) {
            numberMet = true;
            if (par.value.uStr != number) {
                par.value.uStr = number;
                changed = true;
            }
        }
        if (areaMet && numberMet) break;
    }
    if (changed) {
        API_ElementMask mask;
        err = ACAPI_Element_Change(&element, &mask, &memo, APIMemoMask_AddPars, true);
        if (err != NoError) report_error("ChangeMarkerText", "ACAPI_Element_Change", err, symbolGuid);
    }
    ACAPI_DisposeElemMemoHdls(&memo);
}

bool ChangeLayoutProperty(const ChangesTable& table, const RevisionScheme& scheme, const API_DatabaseUnId& layoutDb,
                          const GS::UniString& layoutId, SummaryMap& summaries, NoteMap& notes)
{
    API_LayoutInfo layoutInfo;
    GSErrCode err = ACAPI_Navigator_GetLayoutSets(&layoutInfo, &layoutDb);
    if (err != NoError) {
        report_error("ChangeLayoutProperty", "APIEnv_GetLayoutSetsID", err, APINULLGuid);
        return false;
    }
    if (layoutInfo.customData == nullptr) {
        report_error("ChangeLayoutProperty", "layoutInfo.customData == nullptr", NoError, APINULLGuid);
        return false;
    }
    // The edits below work on the data held by layoutInfo and reach the layout only through
    // ACAPI_Navigator_ChangeLayoutSets at the end.
    CustomData& data = *layoutInfo.customData;
    // Old rows are emptied first, because a later run may have fewer changes and would otherwise
    // leave rows of the earlier one standing.
    bool changed = ClearRows(scheme, data, true);

    std::map<std::string, GS::UniString, NaturalLess> ordered;
    // Sorting by key text fixes the row order, which the hash table does not promise; the table
    // key is kept as the value to find the entry again.
    for (const auto& pair : table) ordered[KeyBytes(pair.value.keyText)] = pair.key;

    const GS::Array<GS::UniString> kindWords = ChangeKindWords();
    const bool hasLayoutType = scheme.ContainsKey("quillmark_layout_type");
    const bool summarySheet = IsSummarySheet(scheme, data);
    GS::UniString note;
    Int32 row = 1;
    for (const auto& orderedKey : ordered) {
        const Changes& entry = table.Get(orderedKey.second);
        const GS::UniString kindWord = KindWord(entry.type, kindWords);
        // Parts are joined with "@": key "a b 5" with two markers, kind word "w" and surname "s"
        // gives "a b 5@2@w@s". Empty parts are dropped with their separator, so without a kind
        // word the surname follows the count directly.
        GS::UniString quantity = entry.keyText + "@" + GS::UniString::Printf("%d", entry.markerCount);
        if (!kindWord.IsEmpty()) quantity += "@" + kindWord;
        if (!entry.surname.IsEmpty()) quantity += "@" + entry.surname;
        WriteField(scheme, data, GS::UniString::Printf("quillmark_qtyissue_%d", row), quantity, changed);

        if (note.IsEmpty()) note = "Изм. ";
        note += entry.codeText;
        // Kind 1 gets no word in the note. Number 1 of kind 1 followed by number 2 of kind 3 with
        // word "w" builds "Изм. 1; 2 (w.); ".
        if (entry.type >= 2 && entry.type <= 4) note += " (" + kindWord + ".)";
        note += "; ";

        // The row of these columns is the change's own number text, not the running row used for
        // the quantity field: number "5" goes to "quillmark_izm_5_column_1" even if it is the
        // first entry. A number without such fields is reported by WriteField.
        const GS::UniString column = "quillmark_izm_" + entry.codeText + "_column_";
        WriteField(scheme, data, column + "1", entry.codeText, changed);
        WriteField(scheme, data, column + "2", layoutId, changed);
        if (!entry.notes.IsEmpty()) {
            GS::UniString noteText = entry.notes;
            // Removing "@" turns the ";@" separators into plain semicolons, so "a;@b" is shown as
            // "a;b".
            noteText.DeleteAll('@');
            WriteField(scheme, data, column + "3", noteText, changed);
        }
        if (entry.code > 0) WriteField(scheme, data, column + "4", GS::UniString::Printf("%d", entry.code), changed);

        if (hasLayoutType) {
            // The first summary sheet that carries a key keeps it; a later sheet with the same key
            // does not replace it. Notes are gathered from ordinary layouts as well.
            if (summarySheet && !summaries.ContainsKey(entry.keyText)) summaries.Add(entry.keyText, layoutDb);
            FeedNoteMap(entry, layoutId, notes);
        }
        ++row;
    }
    if (!note.IsEmpty()) {
        if (scheme.ContainsKey("quillmark_note")) {
            // Spaces go first, since the trailing one would shield the last semicolon from the
            // second trim.
            note.Trim();
            note.Trim(';');
            WriteField(scheme, data, "quillmark_note", note, changed);
        } else {
            report_error("ChangeLayoutProperty err", "not found quillmark_note", NoError, APINULLGuid);
        }
    }
    if (changed) {
        err = ACAPI_Navigator_ChangeLayoutSets(&layoutInfo, &layoutDb);
        if (err != NoError) report_error("GetChangesMarker", "APIEnv_ChangeLayoutSetsID", err, APINULLGuid);
    }
    return true;
}

void FillSummarySheets(const RevisionScheme& scheme, const SummaryMap& summaries, const NoteMap& notes)
{
    // One pass per sheet, over every change key mapped to it: a sheet summarising several
    // changes must list them all, not only the last.
    GS::Array<API_DatabaseUnId> sheets;
    for (const auto& pair : notes) {
        const API_DatabaseUnId* sheet = summaries.GetPtr(pair.key);
        // Keys that no summary sheet carries are skipped, so their notes appear on no sheet.
        if (sheet == nullptr) continue;
        const bool known = std::any_of(sheets.begin(), sheets.end(),
                                       [&](const API_DatabaseUnId& s) { return s.elemSetId == sheet->elemSetId; });
        if (!known) sheets.Push(*sheet);
    }
    for (const API_DatabaseUnId& sheet : sheets) {
        // A multimap keeps two keys that NaturalCompare treats as equal, so neither loses its
        // rows.
        std::multimap<std::string, GS::UniString, NaturalLess> keys;
        for (const auto& pair : notes) {
            const API_DatabaseUnId* mapped = summaries.GetPtr(pair.key);
            if (mapped != nullptr && mapped->elemSetId == sheet.elemSetId) keys.emplace(KeyBytes(pair.key), pair.key);
        }
        API_LayoutInfo layoutInfo;
        GSErrCode err = ACAPI_Navigator_GetLayoutSets(&layoutInfo, &sheet);
        if (err != NoError) {
            report_error("GetAllChangesMarker", "APIEnv_GetLayoutSetsID", err, APINULLGuid);
            continue;
        }
        if (layoutInfo.customData == nullptr) continue;
        CustomData& data = *layoutInfo.customData;
        // The sheet was already written by ChangeLayoutProperty as a layout of its own. Its change
        // and quantity rows are emptied here, while its note stays.
        bool changed = ClearRows(scheme, data, false);
        Int32 row = 1;
        for (const auto& key : keys) {
            // The row number runs on across keys: two notes under the first key and one under the
            // second fill rows 1, 2 and 3. Unlike on ordinary layouts, the row here is not the
            // change number.
            for (const auto& notePair : notes.Get(key.second)) {
                const Notes& note = notePair.value;
                WriteField(scheme, data, GS::UniString::Printf("quillmark_izm_%d_column_1", row), note.codeText, changed);
                WriteField(scheme, data, GS::UniString::Printf("quillmark_izm_%d_column_2", row), JoinLayouts(note),
                           changed);
                WriteField(scheme, data, GS::UniString::Printf("quillmark_izm_%d_column_3", row), notePair.key, changed);
                if (note.code > 0)
                    WriteField(scheme, data, GS::UniString::Printf("quillmark_izm_%d_column_4", row),
                               GS::UniString::Printf("%d", note.code), changed);
                ++row;
            }
        }
        if (changed) {
            err = ACAPI_Navigator_ChangeLayoutSets(&layoutInfo, &sheet);
            if (err != NoError) report_error("GetAllChangesMarker", "APIEnv_ChangeLayoutSetsID", err, APINULLGuid);
        }
    }
}
