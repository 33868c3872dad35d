#pragma once
// Revision tables on layouts: the change markers and the changes of each layout's current
// revision are grouped per change, numbered into the marker symbols and written into the
// layout's custom fields and the summary sheets.
#include <functional>

#include "API/APIGuid.hpp"
#include "API/Database.hpp"
#include "API/Revisions.hpp"
#include "GS/Array.hpp"
#include "GS/HashTable.hpp"
#include "GS/Types.hpp"
#include "GS/UniString.hpp"

// One change marker, or one change of the layout's current revision (null markerGuid).
struct Change {
    API_Guid markerGuid = APINULLGuid;  // the marker symbol carrying the GDL parameters
    GS::UniString key;
    GS::UniString changeText;
    GS::UniString codeText;
    GS::UniString areaNumber;
    GS::UniString surname;
    Int32 code = 0;
    Int32 type = 0;  // change kind 0-4
};

// Every change of one key on one layout: markers first, then the revision's changes.
struct Changes {
    GS::Array<Change> changes;
    Int32 markerCount = 0;
    GS::UniString surname;
    Int32 type = 0;
    GS::UniString keyText;
    GS::UniString codeText;
    GS::UniString notes;  // distinct change texts joined with ";@"
    Int32 code = 0;
};

// One change note of a summary sheet.
struct Notes {
    GS::HashTable<GS::UniString, Int32> layouts;  // layout ID → the change's kind there
    Int32 code = 0;
    GS::UniString codeText;
};

using RevisionScheme = GS::HashTable<GS::UniString, API_Guid>;  // lower-case field name → field
using ChangesTable = GS::HashTable<GS::UniString, Changes>;     // change key → its changes
using SummaryMap = GS::HashTable<GS::UniString, API_DatabaseUnId>;
using NoteMap = GS::HashTable<GS::UniString, GS::HashTable<GS::UniString, Notes>>;

// ---- reading ----

// A change identifier read as words. With more than three words the key is words 1, 2 and 4,
// the number word 4 and kindWord word 3; otherwise the key is the whole text.
struct ChangeIdentifier {
    GS::UniString key;
    GS::UniString numberText;
    GS::UniString kindWord;
    bool moreThanThreeWords = false;
};
ChangeIdentifier ParseChangeIdentifier(const GS::UniString& text);
// The first of the kind words (items 28-31, kinds 1-4) that word contains; 0 for none.
Int32 ChangeKindOfWord(const GS::UniString& word, const GS::Array<GS::UniString>& kindWords);
// Items 28-31 of the message list, in the application's language.
GS::Array<GS::UniString> ChangeKindWords();
// The text as a decimal Int32: leading white space, an optional sign, digits, anything after
// them ignored. False, with code 0, when there are no digits or the number does not fit.
bool ReadChangeCode(const GS::UniString& text, Int32& code);
// The non-empty change texts as one note: trimmed, without repeats, in natural order, joined
// with ";@".
GS::UniString ReduceNotes(const GS::Array<GS::UniString>& changeTexts);

// The layout book's "quillmark_" fields and the change field "quillmark_code_change"; true when
// any was found.
bool GetScheme(RevisionScheme& scheme);
// Calls layoutChanges for each document revision whose layout is processed, with the layout's
// database current and the (non-empty) changes of the layout's current revision.
void WalkRevisions(const std::function<void(const API_RVMDocumentRevision& revision,
                                            const GS::Array<API_RVMChange>& changes)>& layoutChanges);

struct MarkerParams {
    GS::UniString changeText;
    GS::UniString areaNumber;
    GS::UniString numberText;
    Int32 type = 0;
    GS::UniString surname;
    Int32 code = 0;
};
bool ReadChangeMarkerParams(const API_Guid& symbolGuid, MarkerParams& params);
bool GetMarkerPos(const API_Guid& markerGuid);
// Adds the usable change markers of the current database; true when the table is not empty.
bool GetChangesMarker(ChangesTable& table);
void GetChangesLayout(const GS::Array<API_RVMChange>& changes, const RevisionScheme& scheme, ChangesTable& table);
// Agrees kind, surname, key, number, notes and code per entry; true when a marker problem the
// user must see was reported.
bool CheckChangesMarkers(ChangesTable& table, const GS::UniString& subset, const GS::UniString& layoutId);

// ---- writing ----

// Menu item 13.
void SetRevision();
void GetAllChangesMarker(const RevisionScheme& scheme);
void RunRevisionUndoable(ChangesTable& table);
void ChangeAllMarkerText(ChangesTable& table);
void ChangeMarkerText(const API_Guid& symbolGuid, const GS::UniString& areaNumber, const GS::UniString& codeText,
                      bool isTeamwork);
bool ChangeLayoutProperty(const ChangesTable& table, const RevisionScheme& scheme, const API_DatabaseUnId& layoutDb,
                          const GS::UniString& layoutId, SummaryMap& summaries, NoteMap& notes);
// Rows of every change mapped to each sheet, keys in natural order.
void FillSummarySheets(const RevisionScheme& scheme, const SummaryMap& summaries, const NoteMap& notes);
