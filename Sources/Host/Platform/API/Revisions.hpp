#pragma once
// Layouts and the host's revision management: the layout book's custom fields, a layout's
// settings with its custom data, document revisions, the changes of a layout's current
// revision, and the custom fields defined for changes.
#include "API/APIGuid.hpp"
#include "API/Database.hpp"
#include "GS/Array.hpp"
#include "GS/HashTable.hpp"
#include "GS/Ref.hpp"
#include "GS/Types.hpp"
#include "GS/UniString.hpp"

// ---- layout book and layout settings ----

// The custom fields the project defines for layouts: field GUID → field name, in the order the
// fields were defined.
struct API_LayoutBook {
    GS::HashTable<API_Guid, GS::UniString> customDataScheme;
};

GSErrCode ACAPI_Navigator_GetLayoutBook(API_LayoutBook* layoutBook);

// A layout's settings. customData maps a custom field's GUID to the layout's text for it; it is
// null for a layout that carries no custom data at all, and holds only the fields given a value.
struct API_LayoutInfo {
    GS::UniString layoutName;
    GS::UniString layoutId;      // the layout's ID text
    GS::UniString subsetText;    // the subset the layout lies in
    GS::Ref<GS::HashTable<API_Guid, GS::UniString>> customData;
};

// APIERR_BADDATABASE when dbUnId names no layout.
GSErrCode ACAPI_Navigator_GetLayoutSets(API_LayoutInfo* layoutInfo, const API_DatabaseUnId* dbUnId);
// Stores the layout's custom data (the other members are not written); a null customData leaves
// it as it is. Made directly, inside or outside an undoable command, never an undo step of its own.
// APIERR_BADDATABASE when dbUnId names no layout.
GSErrCode ACAPI_Navigator_ChangeLayoutSets(const API_LayoutInfo* layoutInfo, const API_DatabaseUnId* dbUnId);

// ---- revision management ----

struct API_RVMLayoutInfo {
    API_DatabaseUnId dbId;      // the layout's database
    GS::UniString id;           // the layout's ID text
    GS::UniString subsetText;   // the subset the layout lies in
};

struct API_RVMDocumentRevision {
    API_Guid guid;
    GS::UniString id;
    API_RVMLayoutInfo layoutInfo;
};

// One change: its identifier text, its description, and its custom data (custom change field
// GUID → text).
struct API_RVMChange {
    GS::UniString id;
    GS::UniString description;
    GS::HashTable<API_Guid, GS::UniString> customData;
};

// Every document revision of the project, in the order they were issued.
GSErrCode ACAPI_Revision_GetRVMDocumentRevisions(GS::Array<API_RVMDocumentRevision>* revisions);
// The changes a document revision lists. APIERR_BADID for an unknown revision.
GSErrCode ACAPI_Revision_GetRVMDocumentRevisionChanges(const API_Guid* revisionGuid,
                                                       GS::Array<API_RVMChange>* changes);
// The changes of the layout's current (not yet issued) revision, in their order. APIERR_BADDATABASE
// when dbId names no layout.
GSErrCode ACAPI_Revision_GetRVMLayoutCurrentRevisionChanges(const API_DatabaseUnId* dbId,
                                                             GS::Array<API_RVMChange>* changes);
// The custom fields defined for changes: field GUID → name, in the order they were defined.
GSErrCode ACAPI_Revision_GetRVMChangeCustomScheme(GS::HashTable<API_Guid, GS::UniString>* customScheme);

// ---- Teamwork owner of a database ----

// The Teamwork member who holds the database (0 when nobody does). APIERR_NOTINTEAMWORK in a
// single-user project, APIERR_BADDATABASE for an unknown database.
GSErrCode ACAPI_Database_GetTWOwner(const API_DatabaseInfo* dbInfo, short* userId);
