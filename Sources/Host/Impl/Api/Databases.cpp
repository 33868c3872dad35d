/*
 * Keeps track of the current database and the current window, and describes, lists and creates
 * databases. The floor plan is not in the workspace's list: inside it is the null guid, outside it
 * is FloorPlanGuid, and the calls translate between the two. DescribeDatabase is the shared
 * lookup; the calls that change something check its answer first and write to the workspace after
 * that. Changes are also noted in the monitoring state or the navigation log, and the functions at
 * the end read some of that state back.
 */
#include "API/Database.hpp"
#include "API/ErrorCodes.hpp"
#include "HostCallState.hpp"
#include "HostMonitoring.hpp"
#include "HostState.hpp"
#include "NavigationLog.hpp"
#include "Project.hpp"

namespace {

// The floor plan when guid is null (the model's name for it); false when the project has no
// such database.
bool DescribeDatabase(const API_Guid& guid, API_DatabaseInfo* info)
{
    *info = API_DatabaseInfo();
    // The type, index and name keep the record's defaults here. Callers go on to compare typeID
    // with APIWind_FloorPlanID, so they depend on what that default is.
    if (guid == APINULLGuid) {
        info->databaseUnId.elemSetId = Host::Model::FloorPlanGuid();
        return true;
    }
    const GS::Array<Host::Model::Database>& databases = Host::GetProject().workspace.databases;
    for (UIndex i = 0; i < databases.GetSize(); ++i) {
        if (databases[i].guid != guid) continue;
        info->typeID = databases[i].type;
        // The position in the list of all databases, from 1, and not a count within the type. A
        // section stored third has index 3 even if it is the only section.
        info->index = static_cast<Int32>(i) + 1;
        info->databaseUnId.elemSetId = guid;
        info->name = databases[i].name;
        info->ref = databases[i].ref;
        info->linkedElement = databases[i].drawing;
        return true;
    }
    return false;
}

// Packs four characters into one number with the first in the highest byte: "GSDI" gives
// 0x47534449. The array of 5 includes the closing zero, so a code of another length doesn't
// compile. Going through UChar keeps a character above 127 from spreading its sign over the other
// bytes.
constexpr GSType Kind(const char (&code)[5])
{
    return (GSType(UChar(code[0])) << 24) | (GSType(UChar(code[1])) << 16) | (GSType(UChar(code[2])) << 8) |
           GSType(UChar(code[3]));
}

// Leaves *type alone when the code is unknown. The floor plan and drawing databases have no code
// in this table, so they can't be listed by kind.
bool DatabaseTypeOfKind(GSType kind, API_DatabaseTypeID* type)
{
    static const struct {
        GSType kind;
        API_DatabaseTypeID type;
    } kinds[] = {{Kind("GSDI"), APIWind_SectionID},         {Kind("GEDI"), APIWind_ElevationID},
                 {Kind("GIED"), APIWind_InteriorElevationID}, {Kind("GDDI"), APIWind_DetailID},
                 {Kind("GWDI"), APIWind_WorksheetID},       {Kind("GD3D"), APIWind_DocumentFrom3DID},
                 {Kind("GLDI"), APIWind_LayoutID},          {Kind("GMDI"), APIWind_MasterLayoutID}};
    for (const auto& entry : kinds) {
        if (entry.kind != kind) continue;
        *type = entry.type;
        return true;
    }
    return false;
}

// The floor plan (null) is found by its type alone.
API_Guid WantedDatabase(API_DatabaseTypeID type, const API_DatabaseUnId& id)
{
    // Whatever id comes with the floor plan type is ignored. For the other types the id is handed
    // on as it is, including a null one, which the type comparison in the callers then has to
    // catch.
    return type == APIWind_FloorPlanID ? APINULLGuid : id.elemSetId;
}

// A drawing's own database by its drawing; null when the drawing has none.
API_Guid DrawingDatabase(const API_Guid& drawing)
{
    // Without this test, a null guid would match a drawing database whose own drawing is null.
    if (drawing == APINULLGuid) return APINULLGuid;
    for (const Host::Model::Database& database : Host::GetProject().workspace.databases)
        if (database.type == APIWind_DrawingID && database.drawing == drawing) return database.guid;
    return APINULLGuid;
}

// Strictly less, so a text of exactly API_UniLongNameLen characters is already refused.
bool FitsRecord(const GS::UniString& text) { return text.GetLength() < API_UniLongNameLen; }

// DescribeDatabase gives the floor plan no name, so windows get one here. The database calls don't
// use this and return the name field as the lookup left it.
GS::UniString WindowName(const API_DatabaseInfo& database)
{
    return database.typeID == APIWind_FloorPlanID ? GS::UniString("Floor Plan") : database.name;
}

}  // namespace

GSErrCode ACAPI_Database_GetCurrentDatabase(API_DatabaseInfo* dbInfo)
{
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_Database_GetCurrentDatabase")) return failure;
    if (dbInfo == nullptr) return APIERR_BADPARS;
    return DescribeDatabase(Host::GetProject().workspace.currentDatabase, dbInfo) ? NoError : APIERR_BADDATABASE;
}

GSErrCode ACAPI_Database_ChangeCurrentDatabase(API_DatabaseInfo* dbInfo)
{
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_Database_ChangeCurrentDatabase")) return failure;
    if (dbInfo == nullptr) return APIERR_BADPARS;
    const bool drawing = dbInfo->typeID == APIWind_DrawingID;
    // A drawing's database is addressed through linkedElement, the drawing placed on the layout,
    // and its databaseUnId is not read. The other types go by their id.
    const API_Guid wanted =
        drawing ? DrawingDatabase(dbInfo->linkedElement) : WantedDatabase(dbInfo->typeID, dbInfo->databaseUnId);
    API_DatabaseInfo found;
    // For a drawing, null means that no database was found, while DescribeDatabase would take null
    // as the floor plan, so the drawing case is tested first. The type comparison refuses an id
    // that belongs to a database of another type than the one asked for.
    if ((drawing && wanted == APINULLGuid) || !DescribeDatabase(wanted, &found) || found.typeID != dbInfo->typeID)
        return APIERR_BADDATABASE;
    Host::Model::Workspace& workspace = Host::GetProject().workspace;
    // Stores the inside form, with null for the floor plan, which is what DescribeDatabase expects
    // when ACAPI_Database_GetCurrentDatabase asks later.
    workspace.currentDatabase = wanted;
    // Without the database interface the host opens the database's window as well.
    if (!HostImpl::State().databaseInterface) workspace.currentWindow = wanted;
    // Noted on each successful change, even when the wanted database was already current. The
    // floor plan shows up in this list as a null guid.
    HostImpl::State().monitoring.databaseChanges.push_back(wanted);
    // navigation log
    HostImpl::LogNavigation("database " + (found.typeID == APIWind_FloorPlanID ? std::string("FloorPlan")
                                                                              : found.name.ToUtf8()));
    *dbInfo = found;
    return NoError;
}

GSErrCode ACAPI_Database_GetContainingDatabase(const API_Guid* elemGuid, API_DatabaseInfo* dbInfo)
{
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_Database_GetContainingDatabase")) return failure;
    if (elemGuid == nullptr || dbInfo == nullptr) return APIERR_BADPARS;
    const Host::Model::Project& project = Host::GetProject();
    if (Host::Model::FindElement(project, *elemGuid) == nullptr) return APIERR_BADID;
    API_Guid database;
    // An element without an entry leaves the guid at its initial value, and when that is null the
    // lookup answers with the floor plan.
    project.workspace.elementDatabases.Get(*elemGuid, &database);
    return DescribeDatabase(database, dbInfo) ? NoError : APIERR_BADDATABASE;
}

GSErrCode ACAPI_Database_GetDatabaseInfo(API_DatabaseInfo* dbInfo)
{
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_Database_GetDatabaseInfo")) return failure;
    if (dbInfo == nullptr) return APIERR_BADPARS;
    // The type is what the call answers, so only the id is looked at.
    const API_Guid id = dbInfo->databaseUnId.elemSetId;
    API_DatabaseInfo found;
    // Translates the outside name of the floor plan back to null. A null id from the caller is
    // refused first, because the lookup would otherwise answer it with the floor plan.
    if (id == APINULLGuid || !DescribeDatabase(id == Host::Model::FloorPlanGuid() ? APINULLGuid : id, &found))
        return APIERR_BADDATABASE;
    *dbInfo = found;
    return NoError;
}

GSErrCode ACAPI_Database_GetDatabasesOfKind(GSType kindCode, GS::Array<API_DatabaseUnId>* databases)
{
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_Database_GetDatabasesOfKind")) return failure;
    if (databases == nullptr) return APIERR_BADPARS;
    // Emptied before the code is checked, so an unknown kind returns APIERR_BADPARS together with
    // an empty list.
    databases->Clear();
    // A starting value that is not used as an answer: either DatabaseTypeOfKind overwrites it or
    // the call returns.
    API_DatabaseTypeID type = APIWind_FloorPlanID;
    if (!DatabaseTypeOfKind(kindCode, &type)) return APIERR_BADPARS;
    for (const Host::Model::Database& database : Host::GetProject().workspace.databases) {
        if (database.type != type) continue;
        API_DatabaseUnId id;
        id.elemSetId = database.guid;
        databases->Push(id);
    }
    return NoError;
}

GSErrCode ACAPI_Database_GetDocumentFrom3DDatabases(GS::Array<API_DatabaseUnId>* databases)
{
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_Database_GetDocumentFrom3DDatabases"))
        return failure;
    if (databases == nullptr) return APIERR_BADPARS;
    databases->Clear();
    for (const Host::Model::Database& database : Host::GetProject().workspace.databases) {
        if (database.type != APIWind_DocumentFrom3DID) continue;
        API_DatabaseUnId id;
        id.elemSetId = database.guid;
        databases->Push(id);
    }
    return NoError;
}

// Accepted in any command and kept out of undo steps (KeepDirectWrites), so no write scope check.
GSErrCode ACAPI_Database_NewDatabase(API_DatabaseInfo* dbInfo)
{
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_Database_NewDatabase")) return failure;
    // The type and both texts are checked before the project is touched, so a refused call uses up
    // no guid and adds no database.
    if (dbInfo == nullptr || dbInfo->typeID != APIWind_DocumentFrom3DID || !FitsRecord(dbInfo->name) ||
        !FitsRecord(dbInfo->ref))
        return APIERR_BADPARS;
    Host::Model::Project& project = Host::GetProject();
    Host::Model::Database database;
    database.guid = Host::Model::NewGuid(project);
    database.type = APIWind_DocumentFrom3DID;
    database.name = dbInfo->name;
    database.ref = dbInfo->ref;
    // The new document starts from the 3D view the workspace has at this moment, so the view must
    // be set before the call.
    database.document3D = project.workspace.view3D;
    project.workspace.databases.Push(database);
    dbInfo->databaseUnId.elemSetId = database.guid;
    // The size after the push equals the index DescribeDatabase will report: with three databases
    // already there, the new one is 4. The current database and window stay as they were.
    dbInfo->index = static_cast<Int32>(project.workspace.databases.GetSize());
    dbInfo->linkedElement = APINULLGuid;
    return NoError;
}

GSErrCode ACAPI_Database_RebuildCurrentDatabase()
{
    // A rebuild is just counted, for GetRebuildCount to report. The call doesn't go through
    // EnterHostCall, unlike the others here.
    ++HostImpl::State().monitoring.rebuilds;
    return NoError;
}

GSErrCode ACAPI_Database_SetDatabaseInterface(bool on)
{
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_Database_SetDatabaseInterface")) return failure;
    // Takes effect on later calls of ACAPI_Database_ChangeCurrentDatabase: while the flag is off,
    // they move the current window along with the database. Switching it moves nothing by itself.
    HostImpl::State().databaseInterface = on;
    HostImpl::LogNavigation(on ? "database interface on" : "database interface off");
    return NoError;
}

GSErrCode ACAPI_Window_GetCurrentWindow(API_WindowInfo* windowInfo)
{
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_Window_GetCurrentWindow")) return failure;
    if (windowInfo == nullptr) return APIERR_BADPARS;
    API_DatabaseInfo database;
    if (!DescribeDatabase(Host::GetProject().workspace.currentWindow, &database)) return APIERR_BADWINDOW;
    *windowInfo = API_WindowInfo();
    windowInfo->typeID = database.typeID;
    windowInfo->databaseUnId = database.databaseUnId;
    // Built field by field from the database record, so the floor plan window has a name even
    // though its database record has none.
    windowInfo->name = WindowName(database);
    return NoError;
}

GSErrCode ACAPI_Window_ChangeWindow(const API_WindowInfo* windowInfo)
{
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_Window_ChangeWindow")) return failure;
    if (windowInfo == nullptr) return APIERR_BADPARS;
    // A window for a drawing is addressed by the guid of its database. The way through
    // linkedElement exists just for changing the database.
    const API_Guid wanted = WantedDatabase(windowInfo->typeID, windowInfo->databaseUnId);
    API_DatabaseInfo found;
    if (!DescribeDatabase(wanted, &found) || found.typeID != windowInfo->typeID) return APIERR_BADWINDOW;
    // Moves the window alone; the current database stays, so the two can differ after this call.
    Host::GetProject().workspace.currentWindow = wanted;
    HostImpl::LogNavigation("window " + WindowName(found).ToUtf8());
    return NoError;
}

GSErrCode ACAPI_Navigator_GetCurrLayerComb(API_AttributeIndex* layerCombIndex)
{
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_Navigator_GetCurrLayerComb")) return failure;
    if (layerCombIndex == nullptr) return APIERR_BADPARS;
    *layerCombIndex = Host::GetProject().workspace.currentLayerCombination;
    return NoError;
}

GSErrCode ACAPI_Navigator_ChangeCurrLayerComb(const API_AttributeIndex* layerCombIndex)
{
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_Navigator_ChangeCurrLayerComb")) return failure;
    if (layerCombIndex == nullptr) return APIERR_BADPARS;
    Host::Model::Workspace& workspace = Host::GetProject().workspace;
    // Layer combinations are numbered from 1: with three of them, 1 to 3 pass, and 0 and 4 give
    // APIERR_BADINDEX with the current one unchanged.
    if (*layerCombIndex < 1 || *layerCombIndex > static_cast<Int32>(workspace.layerCombinations.GetSize()))
        return APIERR_BADINDEX;
    workspace.currentLayerCombination = *layerCombIndex;
    HostImpl::State().monitoring.layerCombinationChanges.push_back(*layerCombIndex);
    return NoError;
}

namespace Host {

Int32 GetRebuildCount() { return HostImpl::State().monitoring.rebuilds; }

// Returned by value, so the caller holds a snapshot that later changes don't extend.
std::vector<API_Guid> GetDatabaseChanges() { return HostImpl::State().monitoring.databaseChanges; }

std::vector<API_AttributeIndex> GetLayerCombinationChanges()
{
    return HostImpl::State().monitoring.layerCombinationChanges;
}

API_Guid GetCurrentWindow() { return GetProject().workspace.currentWindow; }

bool IsDatabaseInterfaceOn() { return HostImpl::State().databaseInterface; }

}  // namespace Host
