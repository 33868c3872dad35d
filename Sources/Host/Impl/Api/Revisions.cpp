/*
 * Serves layout settings, revision histories and database ownership from the project's workspace.
 * Layouts are found by id among the databases, and custom data is keyed by field ids whose names
 * come from separate schemes for the layout book and for changes. Results are copied out to the
 * caller; the one function that writes is ACAPI_Navigator_ChangeLayoutSets, which checks its whole
 * input before it stores anything.
 */
#include "API/Revisions.hpp"

#include "API/ErrorCodes.hpp"
#include "HostCallState.hpp"
#include "Project.hpp"
#include "ProjectModel.hpp"

namespace {

using Host::Model::Database;
using Host::Model::RevisionChange;

// The pointer leads into the project's own list, so writing through it changes the project. A
// database of another type is not found even if its id matches, which callers report as
// APIERR_BADDATABASE.
Database* FindLayout(const API_Guid& guid)
{
    for (Database& database : Host::GetProject().workspace.databases)
        if (database.guid == guid && database.type == APIWind_LayoutID) return &database;
    return nullptr;
}

// Turns a field list into a table from field id to display name, the form in which both custom
// schemes are handed out.
GS::HashTable<API_Guid, GS::UniString> SchemeOf(const GS::Array<Host::Model::CustomField>& fields)
{
    GS::HashTable<API_Guid, GS::UniString> scheme;
    for (const Host::Model::CustomField& field : fields) scheme.Add(field.guid, field.name);
    return scheme;
}

GS::Array<API_RVMChange> ChangesOf(const GS::Array<RevisionChange>& changes)
{
    GS::Array<API_RVMChange> result;
    for (const RevisionChange& change : changes) result.Push({change.id, change.description, change.customData});
    return result;
}

// Tells whether the layout book defines this field; fields of the change scheme do not count.
bool IsLayoutField(const API_Guid& guid)
{
    for (const Host::Model::CustomField& field : Host::GetProject().workspace.revisions.layoutBook)
        if (field.guid == guid) return true;
    return false;
}

}  // namespace

GSErrCode ACAPI_Navigator_GetLayoutBook(API_LayoutBook* layoutBook)
{
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_Navigator_GetLayoutBook")) return failure;
    if (layoutBook == nullptr) return APIERR_BADPARS;
    // Only the scheme is filled in; other members of the caller's struct are not touched.
    layoutBook->customDataScheme = SchemeOf(Host::GetProject().workspace.revisions.layoutBook);
    return NoError;
}

GSErrCode ACAPI_Navigator_GetLayoutSets(API_LayoutInfo* layoutInfo, const API_DatabaseUnId* dbUnId)
{
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_Navigator_GetLayoutSets")) return failure;
    if (layoutInfo == nullptr || dbUnId == nullptr) return APIERR_BADPARS;
    const Database* layout = FindLayout(dbUnId->elemSetId);
    if (layout == nullptr) return APIERR_BADDATABASE;
    *layoutInfo = API_LayoutInfo();
    layoutInfo->layoutName = layout->name;
    layoutInfo->layoutId = layout->layout.id;
    layoutInfo->subsetText = layout->layout.subset;
    // A null reference means the layout has no custom data, which differs from an empty table. The
    // table is a new copy, so edits to it reach the project only through
    // ACAPI_Navigator_ChangeLayoutSets.
    if (layout->layout.hasCustomData)
        layoutInfo->customData = GS::Ref<GS::HashTable<API_Guid, GS::UniString>>(
            new GS::HashTable<API_Guid, GS::UniString>(layout->layout.customData));
    return NoError;
}

GSErrCode ACAPI_Navigator_ChangeLayoutSets(const API_LayoutInfo* layoutInfo, const API_DatabaseUnId* dbUnId)
{
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_Navigator_ChangeLayoutSets")) return failure;
    if (layoutInfo == nullptr || dbUnId == nullptr) return APIERR_BADPARS;
    Database* layout = FindLayout(dbUnId->elemSetId);
    if (layout == nullptr) return APIERR_BADDATABASE;
    // Custom data is the only part stored by this call. A null reference therefore means nothing
    // to change, and it succeeds without clearing what the layout already has.
    if (layoutInfo->customData.IsNull()) return NoError;
    // A field outside the layout book would be data no project file could hold.
    for (const auto& entry : *layoutInfo->customData)
        if (!IsLayoutField(entry.key)) return APIERR_BADPARS;
    // No write scope and no undo step: layout settings are stored at once (see KeepDirectWrites in Undo.cpp).
    layout->layout.hasCustomData = true;
    // The new table replaces the old one as a whole, so a field the caller leaves out is lost; to
    // change one field, start from the table that ACAPI_Navigator_GetLayoutSets returns. An empty
    // table is stored as well, and the layout then counts as having custom data.
    layout->layout.customData = *layoutInfo->customData;
    return NoError;
}

GSErrCode ACAPI_Revision_GetRVMDocumentRevisions(GS::Array<API_RVMDocumentRevision>* revisions)
{
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_Revision_GetRVMDocumentRevisions")) return failure;
    if (revisions == nullptr) return APIERR_BADPARS;
    // Cleared only after the checks, so a refused call leaves the caller's array alone.
    revisions->Clear();
    for (const Host::Model::DocumentRevision& revision : Host::GetProject().workspace.revisions.documentRevisions) {
        const Database& layout = *FindLayout(revision.layout);
        API_RVMDocumentRevision entry;
        entry.guid = revision.guid;
        entry.id = revision.id;
        // This is the id the layout functions accept, so an entry can be used directly to query
        // its layout.
        entry.layoutInfo.dbId.elemSetId = layout.guid;
        entry.layoutInfo.id = layout.layout.id;
        entry.layoutInfo.subsetText = layout.layout.subset;
        revisions->Push(entry);
    }
    return NoError;
}

GSErrCode ACAPI_Revision_GetRVMDocumentRevisionChanges(const API_Guid* revisionGuid, GS::Array<API_RVMChange>* changes)
{
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_Revision_GetRVMDocumentRevisionChanges")) return failure;
    if (revisionGuid == nullptr || changes == nullptr) return APIERR_BADPARS;
    for (const Host::Model::DocumentRevision& revision : Host::GetProject().workspace.revisions.documentRevisions) {
        if (revision.guid != *revisionGuid) continue;
        // A revision marked this way exists but cannot give its changes, hence a different error
        // from the one for an unknown id. The caller's array is not modified in either case.
        if (revision.changesFail) return APIERR_GENERAL;
        *changes = ChangesOf(revision.changes);
        return NoError;
    }
    return APIERR_BADID;
}

GSErrCode ACAPI_Revision_GetRVMLayoutCurrentRevisionChanges(const API_DatabaseUnId* dbId, GS::Array<API_RVMChange>* changes)
{
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_Revision_GetRVMLayoutCurrentRevisionChanges"))
        return failure;
    if (dbId == nullptr || changes == nullptr) return APIERR_BADPARS;
    // Changes of the current revision are kept with the layout itself, not in the document
    // revisions, so the lookup goes by layout.
    const Database* layout = FindLayout(dbId->elemSetId);
    if (layout == nullptr) return APIERR_BADDATABASE;
    *changes = ChangesOf(layout->layout.currentRevisionChanges);
    return NoError;
}

GSErrCode ACAPI_Revision_GetRVMChangeCustomScheme(GS::HashTable<API_Guid, GS::UniString>* customScheme)
{
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_Revision_GetRVMChangeCustomScheme")) return failure;
    if (customScheme == nullptr) return APIERR_BADPARS;
    *customScheme = SchemeOf(Host::GetProject().workspace.revisions.changeCustomFields);
    return NoError;
}

GSErrCode ACAPI_Database_GetTWOwner(const API_DatabaseInfo* dbInfo, short* userId)
{
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_Database_GetTWOwner")) return failure;
    if (dbInfo == nullptr || userId == nullptr) return APIERR_BADPARS;
    const Host::Model::Project& project = Host::GetProject();
    // Checked before the database is considered, so outside teamwork even the floor plan has no
    // owner to report.
    if (!project.info.teamwork) return APIERR_NOTINTEAMWORK;
    // The floor plan is recognised by its type alone: its id is not looked up and user 0 is
    // returned.
    if (dbInfo->typeID == APIWind_FloorPlanID) {
        *userId = 0;
        return NoError;
    }
    // Searches databases of every type, which is why FindLayout, limited to layouts, is not used
    // here.
    for (const Database& database : project.workspace.databases) {
        if (database.guid != dbInfo->databaseUnId.elemSetId) continue;
        *userId = database.layout.owner;
        return NoError;
    }
    return APIERR_BADDATABASE;
}
