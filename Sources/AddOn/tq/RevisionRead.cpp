/*
 * Collects the changes of a layout from two sources, its change markers and its current revision,
 * and brings them to one agreed record per key. WalkRevisions makes a layout's database current
 * before it calls back, which GetChangesMarker depends on because it lists the markers of the
 * current database. GetChangesMarker and GetChangesLayout both build the key with
 * ParseChangeIdentifier, so a marker and a revision change with the same identifier meet in one
 * entry of the ChangesTable. CheckChangesMarkers comes after both and settles the kind, texts and
 * code that the writing side uses.
 */
#include <limits>

#include "API/ElementFilter.hpp"
#include "API/ElementMemo.hpp"
#include "API/ElementRecords.hpp"
#include "API/Elements.hpp"
#include "API/ErrorCodes.hpp"
#include "CommonFunction.hpp"
#include "Helpers.hpp"
#include "PropertyCache.hpp"
#include "Reporter.hpp"
#include "tq/Revision.hpp"

namespace {

// The four items from here on stand for kinds 1 to 4 in this order, so moving them in the message
// list changes what kind a word is read as.
constexpr Int32 FirstKindItem = 28;
constexpr GSErrCode MarkerProblemCode = APIERR_GENERAL;
constexpr GSErrCode CodeReadError = static_cast<GSErrCode>(0x81060068);

bool IsNull(const API_Guid& guid) { return guid == APINULLGuid; }

// Releases the memo on every path out of a reader.
struct MemoHolder {
    API_ElementMemo memo;
    ~MemoHolder() { ACAPI_DisposeElemMemoHdls(&memo); }
};

// Adds an empty entry on first use, so both readers can append without knowing which of them met
// the key first.
Changes& EntryOf(ChangesTable& table, const GS::UniString& key)
{
    if (!table.ContainsKey(key)) table.Add(key, Changes());
    return table.Get(key);
}

// The range from tab to carriage return covers the codes 9 to 13, so line feed, vertical tab and
// form feed count too.
bool IsWhiteSpace(GS::UniChar c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

GS::UniString SheetText(const GS::UniString& key, const GS::UniString& subset, const GS::UniString& layoutId)
{
    return key + " sheet ID " + subset + "/" + layoutId;
}

}  // namespace

// ---- identifiers ----

ChangeIdentifier ParseChangeIdentifier(const GS::UniString& text)
{
    GS::UniString trimmed = text;
    trimmed.Trim();
    trimmed.ReplaceAll("  ", " ");
    GS::Array<GS::UniString> words;
    SplitText(trimmed, " ", words, true);
    ChangeIdentifier identifier;
    // "a b c 5" gives key "a b 5", number "5" and kind word "c". The kind is left out of the key,
    // so "a b d 5" falls into the same entry, and words after the fourth are ignored. With three
    // words or fewer the number and kind word stay empty.
    if (words.GetSize() > 3) {
        identifier.moreThanThreeWords = true;
        identifier.numberText = words[3];
        identifier.numberText.Trim();
        identifier.kindWord = words[2];
        identifier.key = words[0] + " " + words[1] + " " + words[3];
    } else {
        identifier.key = trimmed;
    }
    identifier.key.Trim();
    return identifier;
}

// Tests in list order and returns the first hit, so if a word contains two of the kind words, the
// one with the lower kind wins.
Int32 ChangeKindOfWord(const GS::UniString& word, const GS::Array<GS::UniString>& kindWords)
{
    for (UIndex i = 0; i < kindWords.GetSize(); ++i) {
        // A list item missing from the resources must not match every word.
        if (!kindWords[i].IsEmpty() && word.Contains(kindWords[i])) return static_cast<Int32>(i) + 1;
    }
    return 0;
}

GS::Array<GS::UniString> ChangeKindWords()
{
    GS::Array<GS::UniString> words;
    for (Int32 item = FirstKindItem; item < FirstKindItem + 4; ++item) words.Push(GetMessageText(item));
    return words;
}

// Reads " -12abc" as -12 and "+7" as 7, while "abc" and a lone sign fail. The result is set to 0
// first, so a caller that goes on after a failure has a defined value.
bool ReadChangeCode(const GS::UniString& text, Int32& code)
{
    code = 0;
    const std::u16string& s = text.ToU16();
    std::size_t at = 0;
    while (at < s.size() && IsWhiteSpace(s[at])) ++at;
    bool negative = false;
    // The comparison uses the sign character and the increment then steps past it, so a plus sign
    // is consumed as well.
    if (at < s.size() && (s[at] == '+' || s[at] == '-')) negative = s[at++] == '-';
    const std::size_t digitsFrom = at;
    Int64 value = 0;
    for (; at < s.size() && s[at] >= '0' && s[at] <= '9'; ++at) {
        value = value * 10 + (s[at] - '0');
        // The limit is one above the largest Int32, because 2147483648 is still valid after a
        // minus sign; without one it is refused by the range test below. Leaving at the first
        // digit too many also keeps the Int64 from overflowing on long digit strings.
        if (value > static_cast<Int64>(std::numeric_limits<Int32>::max()) + 1) return false;
    }
    if (at == digitsFrom) return false;
    if (negative) value = -value;
    if (value > std::numeric_limits<Int32>::max() || value < std::numeric_limits<Int32>::min()) return false;
    code = static_cast<Int32>(value);
    return true;
}

GS::UniString ReduceNotes(const GS::Array<GS::UniString>& changeTexts)
{
    GS::UniString joined;
    // The texts "b", "", "a" and "b" are joined as "b ;@ a ;@ b"; the empty one is skipped so that
    // it leaves no empty part between two delimiters.
    for (const GS::UniString& text : changeTexts) {
        if (text.IsEmpty()) continue;
        if (!joined.IsEmpty()) joined += " ;@ ";
        joined += text;
    }
    if (joined.IsEmpty()) return joined;
    // The trailing delimiter sends a single text through the same trimming as several.
    return SortTextPartsJoined(joined + ";@", ";@");
}

// ---- scheme and walk ----

bool GetScheme(RevisionScheme& scheme)
{
    API_LayoutBook book;
    const GSErrCode err = ACAPI_Navigator_GetLayoutBook(&book);
    if (err != NoError) {
        report_error("GetScheme", "APIDb_GetLayoutBookID", err, APINULLGuid);
        return false;
    }
    for (const auto& field : book.customDataScheme) {
        const GS::UniString name = field.value.ToLowerCase();
        // The lower-case name is the table key, so lookups elsewhere must use lower-case names.
        if (name.Contains("quillmark_")) scheme.Add(name, field.key);
        // The layout type is also stored under its bare name, so a field whose name has more text
        // around it is still found by that key.
        if (name.Contains("quillmark_layout_type")) scheme.Add("quillmark_layout_type", field.key);
    }
    GS::HashTable<API_Guid, GS::UniString> changeScheme;
    ACAPI_Revision_GetRVMChangeCustomScheme(&changeScheme);
    // The first matching field is taken. If there is none, the key is missing from the scheme and
    // GetChangesLayout leaves the codes at 0.
    for (const auto& field : changeScheme) {
        if (field.value.ToLowerCase().Contains("quillmark_code_change")) {
            scheme.Add("quillmark_code_change", field.key);
            break;
        }
    }
    return !scheme.IsEmpty();
}

// A layout that fails at any step is reported and passed over without ending the walk. The
// database of the last layout reached stays current on return, so restoring the view is up to the
// caller.
void WalkRevisions(const std::function<void(const API_RVMDocumentRevision& revision,
                                            const GS::Array<API_RVMChange>& changes)>& layoutChanges)
{
    GS::Array<API_RVMDocumentRevision> revisions;
    GSErrCode err = ACAPI_Revision_GetRVMDocumentRevisions(&revisions);
    if (err != NoError) {
        report_error("GetChangesMarker", "APIDb_GetRVMDocumentRevisionsID", err, APINULLGuid);
        return;
    }
    bool isTeamwork = false;
    short userId = 0;
    GetTeamworkInfo(isTeamwork, userId);
    for (const API_RVMDocumentRevision& revision : revisions) {
        GS::Array<API_RVMChange> ownChanges;
        err = ACAPI_Revision_GetRVMDocumentRevisionChanges(&revision.guid, &ownChanges);
        if (err != NoError) {
            report_error("GetChangesMarker", "APIDb_GetRVMDocumentRevisionChangesID", err, revision.guid);
            continue;
        }
        API_DatabaseInfo layoutDb;
        layoutDb.typeID = APIWind_LayoutID;
        layoutDb.databaseUnId = revision.layoutInfo.dbId;
        // In Teamwork only layouts owned by the current user are processed. An owner that cannot
        // be read counts as someone else's, and such a layout is skipped without a report.
        if (isTeamwork) {
            short owner = 0;
            if (ACAPI_Database_GetTWOwner(&layoutDb, &owner) != NoError || owner != userId) continue;
        }
        err = ACAPI_Database_ChangeCurrentDatabase(&layoutDb);
        if (err != NoError) {
            report_error("GetChangesMarker", "APIDb_ChangeCurrentDatabaseID", err, APINULLGuid);
            continue;
        }
        GS::Array<API_RVMChange> changes;
        err = ACAPI_Revision_GetRVMLayoutCurrentRevisionChanges(&revision.layoutInfo.dbId, &changes);
        if (err != NoError) {
            report_error("GetChangesMarker", "APIDb_GetRVMLayoutCurrentRevisionChangesID", err, APINULLGuid);
            continue;
        }
        if (changes.IsEmpty()) continue;
        layoutChanges(revision, changes);
    }
}

// ---- markers ----

bool GetMarkerPos(const API_Guid& markerGuid)
{
    MemoHolder holder;
    const GSErrCode err = ACAPI_Element_GetMemo(markerGuid, &holder.memo, APIMemoMask_Polygon);
    if (err != NoError) {
        report_error("GetChangesMarker", "ACAPI_Element_GetMemo_1", err, markerGuid);
        return false;
    }
    const API_ElementMemo& memo = holder.memo;
    // The first end index plus one must be a valid coordinate index: with pends[0] at 0, two
    // coordinates pass and one does not. Both sides are widened to Int64 so that a signed index is
    // not compared with an unsigned size.
    if (memo.coords.IsEmpty() || memo.pends.IsEmpty() ||
        !(static_cast<Int64>(memo.pends[0]) + 1 < static_cast<Int64>(memo.coords.GetSize()))) {
        report_error("GetMarkerPos", "memo polygon is empty", NoError, markerGuid);
        return false;
    }
    return true;
}

bool ReadChangeMarkerParams(const API_Guid& symbolGuid, MarkerParams& params)
{
    MemoHolder holder;
    const GSErrCode err = ACAPI_Element_GetMemo(symbolGuid, &holder.memo, APIMemoMask_AddPars);
    if (err != NoError) {
        report_error("GetChangesMarker", "ACAPI_Element_GetMemo_2", err, symbolGuid);
        return false;
    }
    // One flag for each parameter lets the loop stop once all six are met.
    bool text = false, area = false, number = false, type = false, code = false, surname = false;
    auto trimmed = [](GS::UniString value) {
        value.Trim();
        return value;
    };
    for (const API_AddParType& par : holder.memo.params) {
        if (par.name.Contains("quillmark_change_text")) {
            params.changeText = trimmed(par.value.uStr);
            text = true;
        }
        if (par.name.Contains("quillmark_nuch_change")) {
            params.areaNumber = trimmed(par.value.uStr);
            area = true;
        }
        if (par.name.Contains("quillmark_nizm_change")) {
            params.numberText = trimmed(par.value.uStr);
            number = true;
        }
        if (par.name.Contains("quillmark_type_change")) {
            params.type = DoubleToInt32(par.value.real, "GetChangesMarker", "", par.name, symbolGuid);
            type = true;
        }
        if (par.name.Contains("quillmark_code_change")) {
            params.code = DoubleToInt32(par.value.real, "GetChangesMarker", "", par.name, symbolGuid);
            code = true;
        }
        if (par.name.Contains("quillmark_surname")) {
            params.surname = trimmed(par.value.uStr);
            surname = true;
        }
        if (text && area && number && type && code && surname) break;
    }
    // The text, area and number parameters are required. Kind, code and surname may be absent and
    // then keep their defaults of 0 and an empty text.
    return text && area && number;
}

bool GetChangesMarker(ChangesTable& table)
{
    GS::Array<API_Guid> markers;
    const GSErrCode err = ACAPI_Element_GetElemList(API_ChangeMarkerID, &markers);
    if (err != NoError) {
        report_error("GetChangesMarker", "ACAPI_Element_GetElemList", err, APINULLGuid);
        return false;
    }
    for (const API_Guid& guid : markers) {
        API_Element element{};
        element.header.guid = guid;
        // Elements that cannot be read or have no memo are dropped silently; the two readers below
        // report their own failures.
        if (ACAPI_Element_Get(&element) != NoError || !element.header.hasMemo) continue;
        if (!GetMarkerPos(guid)) continue;
        MarkerParams params;
        if (!ReadChangeMarkerParams(element.changeMarker.markerGuid, params)) continue;
        const ChangeIdentifier identifier = ParseChangeIdentifier(element.changeMarker.changeId);
        Change change;
        change.markerGuid = element.changeMarker.markerGuid;
        change.key = identifier.key;
        // The number in a long identifier takes precedence over the symbol's parameter, which
        // serves for identifiers of up to three words. A number of exactly "0" excludes the
        // marker.
        change.codeText = identifier.moreThanThreeWords ? identifier.numberText : params.numberText;
        if (change.codeText == "0") continue;
        // A kind parameter counts only with a long identifier and within 1-4; a value of 5 becomes
        // 0, meaning not stated, and CheckChangesMarkers decides later.
        change.type = identifier.moreThanThreeWords && params.type >= 1 && params.type <= 4 ? params.type : 0;
        change.changeText = params.changeText;
        change.areaNumber = params.areaNumber;
        change.surname = params.surname;
        change.code = params.code;
        EntryOf(table, change.key).changes.Push(change);
    }
    return !table.IsEmpty();
}

void GetChangesLayout(const GS::Array<API_RVMChange>& changes, const RevisionScheme& scheme, ChangesTable& table)
{
    const GS::Array<GS::UniString> kindWords = ChangeKindWords();
    const API_Guid* codeField = scheme.GetPtr("quillmark_code_change");
    for (const API_RVMChange& rvmChange : changes) {
        const ChangeIdentifier identifier = ParseChangeIdentifier(rvmChange.id);
        const Int32 kind = identifier.moreThanThreeWords ? ChangeKindOfWord(identifier.kindWord, kindWords) : 0;
        // The kind comes from the third word of the identifier, so changes with three words or
        // fewer, or with an unknown kind word, are left out.
        if (kind == 0 || identifier.numberText == "0") continue;
        // The markerGuid stays null, which is how the later steps tell a revision change from a
        // marker.
        Change change;
        change.key = identifier.key;
        change.codeText = identifier.numberText;
        change.type = kind;
        const GS::UniString* codeValue = codeField != nullptr ? rvmChange.customData.GetPtr(*codeField) : nullptr;
        // An unreadable code is reported, but the change is kept with code 0.
        if (codeValue != nullptr && !ReadChangeCode(*codeValue, change.code))
            report_error("GetChangesLayout", "std::stoi (code)", CodeReadError, APINULLGuid);
        EntryOf(table, change.key).changes.Push(change);
    }
}

bool CheckChangesMarkers(ChangesTable& table, const GS::UniString& subset, const GS::UniString& layoutId)
{
    bool problems = false;
    auto problem = [&](const GS::UniString& message) {
        report_error("GetChangesMarker", message, MarkerProblemCode, APINULLGuid);
        problems = true;
    };
    for (auto& pair : table) {
        Changes& entry = pair.value;
        Int32 markerKind = 0;
        Int32 revisionKind = 0;
        GS::UniString lastSurname;
        bool hasMarker = false;
        bool markerOfKind1 = false;
        GS::Array<GS::UniString> texts;
        for (const Change& change : entry.changes) {
            if (IsNull(change.markerGuid)) {
                // The kind from the revision is noted apart from the markers' kinds, because it
                // decides only when the entry has no marker.
                if (change.type != 0) revisionKind = change.type;
                continue;
            }
            hasMarker = true;
            if (change.type == 1) markerOfKind1 = true;
            const GS::UniString sheet = SheetText(change.key, subset, layoutId);
            // Differing kinds are reported without setting the result, unlike the surname and
            // access problems, which go through the problem lambda.
            if (markerKind != 0 && change.type != 0 && markerKind != change.type)
                report_error("GetChangesMarker", "Different type : " + sheet, MarkerProblemCode, APINULLGuid);
            // Surnames of three characters or fewer are neither compared nor kept, so the entry
            // takes the last longer one.
            if (change.surname.GetLength() > 3 && lastSurname.GetLength() > 3 && change.surname != lastSurname)
                problem("Different surname : " + lastSurname + "<->" + change.surname + " on " + sheet);
            if (change.surname.GetLength() > 3) lastSurname = change.surname;
            if (change.type != 0) markerKind = change.type;
            // The tests form one chain, so a marker gives at most one access message, for the
            // first test it fails.
            if (!ACAPI_Element_Filter(change.markerGuid, APIFilt_InMyWorkspace))
                problem("Marker not in on workspace : " + sheet);
            else if (!ACAPI_Element_Filter(change.markerGuid, APIFilt_HasAccessRight))
                problem("Marker has not access right : " + sheet);
            else if (!ACAPI_Element_Filter(change.markerGuid, APIFilt_IsEditable))
                problem("Marker not editable : " + sheet);
        }
        // One marker of kind 1 decides for the whole entry: kinds 2, 1 and 3 give 1. Without it
        // the last stated marker kind holds, so 2 then 3 gives 3, and markers that state no kind
        // count as 1.
        if (markerOfKind1)
            entry.type = 1;
        else if (!hasMarker)
            entry.type = revisionKind;
        else
            entry.type = markerKind != 0 ? markerKind : 1;
        entry.surname = lastSurname;
        // Every change takes the agreed kind, which ChangeAllMarkerText tests when it numbers
        // markers. Key, number and code come from the first change that has a usable value, and
        // since markers were added first, theirs go before the revision's.
        for (Change& change : entry.changes) {
            change.type = entry.type;
            if (entry.keyText.IsEmpty()) entry.keyText = change.key;
            if (entry.codeText.IsEmpty()) entry.codeText = change.codeText;
            if (entry.code <= 0 && change.code > 0) entry.code = change.code;
            if (!change.changeText.IsEmpty()) texts.Push(change.changeText);
        }
        entry.notes = ReduceNotes(texts);
    }
    return problems;
}
