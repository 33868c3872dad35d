/*
 * Reads and writes cutting planes and projections in two places: the 3D window's settings in the
 * workspace, and the settings each 3D document keeps for itself. Each API call first passes
 * through EnterHostCall and returns its failure before looking at the arguments. Writers finish
 * their checks before they store anything, so a refused call leaves the settings as they were.
 */
#include "API/View3D.hpp"

#include "API/ErrorCodes.hpp"
#include "HostCallState.hpp"
#include "Project.hpp"

namespace {

// A 3D document; null when the id names none.
Host::Model::Database* FindDocument3D(const API_DatabaseUnId* id)
{
    // The pointer leads into the workspace's own array, so writes through it change the project;
    // it must not be kept once databases are added or removed.
    if (id == nullptr) return nullptr;
    // The type is tested along with the GUID, so the id of another kind of database finds nothing
    // and the callers answer APIERR_BADDATABASE.
    for (Host::Model::Database& database : Host::GetProject().workspace.databases)
        if (database.guid == id->elemSetId && database.type == APIWind_DocumentFrom3DID) return &database;
    return nullptr;
}

}  // namespace

// The window's settings are no part of the model: they are written in any command and kept out
// of undo steps (KeepDirectWrites), so none of these writes checks the write scope.

GSErrCode ACAPI_View_Get3DCuttingPlanes(API_3DCutPlanesInfo* planes)
{
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_View_Get3DCuttingPlanes")) return failure;
    if (planes == nullptr) return APIERR_BADPARS;
    *planes = Host::GetProject().workspace.view3D.cuttingPlanes;
    return NoError;
}

GSErrCode ACAPI_View_Change3DCuttingPlanes(const API_3DCutPlanesInfo* planes)
{
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_View_Change3DCuttingPlanes")) return failure;
    // The null test comes first because the validity check reads through the pointer.
    if (planes == nullptr || !Host::Model::AreCuttingPlanesValid(*planes)) return APIERR_BADPARS;
    Host::GetProject().workspace.view3D.cuttingPlanes = *planes;
    return NoError;
}

GSErrCode ACAPI_View_Get3DProjectionSets(API_3DProjectionInfo* projection)
{
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_View_Get3DProjectionSets")) return failure;
    if (projection == nullptr) return APIERR_BADPARS;
    *projection = Host::GetProject().workspace.view3D.projection;
    return NoError;
}

GSErrCode ACAPI_View_Change3DProjectionSets(const API_3DProjectionInfo* projection)
{
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_View_Change3DProjectionSets")) return failure;
    if (projection == nullptr) return APIERR_BADPARS;
    // A reference to the live settings: the terms must be compared while it still holds the former
    // projection, so it is assigned last.
    API_3DProjectionInfo& stored = Host::GetProject().workspace.view3D.projection;
    // The caller's struct is const, so the terms are adjusted in a copy. If the azimuth goes from
    // 30 to 45 and the terms are those stored, they are worked out anew for 45; if the terms
    // differ too, they are kept as given. A perspective projection skips this.
    API_3DProjectionInfo changed = *projection;
    // Terms handed back unchanged mean "as the azimuth says"; changed ones are the caller's own.
    if (!changed.isPersp && Host::Model::SameTerms(changed.axono.tranmat, stored.axono.tranmat))
        changed.axono.tranmat = Host::Model::TermsForAzimuth(changed.axono.azimuth);
    stored = changed;
    return NoError;
}

GSErrCode ACAPI_Database_GetDocumentFrom3DSettings(const API_DatabaseUnId* databaseUnId,
                                                   API_DocumentFrom3DType* settings)
{
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_Database_GetDocumentFrom3DSettings")) return failure;
    if (settings == nullptr) return APIERR_BADPARS;
    const Host::Model::Database* document = FindDocument3D(databaseUnId);
    if (document == nullptr) return APIERR_BADDATABASE;
    // Just these two members are written; whatever else the caller's struct holds stays.
    settings->cutSetting = document->document3D.cuttingPlanes;
    settings->projectionSetting = document->document3D.projection;
    return NoError;
}

GSErrCode ACAPI_Database_ChangeDocumentFrom3DSettings(const API_DatabaseUnId* databaseUnId,
                                                      const API_DocumentFrom3DType* settings)
{
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_Database_ChangeDocumentFrom3DSettings"))
        return failure;
    if (settings == nullptr) return APIERR_BADPARS;
    Host::Model::Database* document = FindDocument3D(databaseUnId);
    if (document == nullptr) return APIERR_BADDATABASE;
    // Tested after the lookup, so an unknown document is reported as such even when the planes are
    // invalid too.
    if (!Host::Model::AreCuttingPlanesValid(settings->cutSetting)) return APIERR_BADPARS;
    document->document3D.cuttingPlanes = settings->cutSetting;
    // Stored as given: unlike the window's projection, the terms are not derived from the azimuth
    // here.
    document->document3D.projection = settings->projectionSetting;
    return NoError;
}
