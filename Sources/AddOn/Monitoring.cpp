#include "Monitoring.hpp"

#include "API/Database.hpp"
#include "API/ElementFilter.hpp"
#include "API/ElementRecords.hpp"
#include "API/Environment.hpp"
#include "API/ErrorCodes.hpp"
#include "API/LibraryParts.hpp"
#include "API/Notifications.hpp"
#include "API/ProcessWindow.hpp"
#include "API/Undo.hpp"
#include "CommonFunction.hpp"
#include "GS/Array.hpp"
#include "GS/HashTable.hpp"
#include "PropertyCache.hpp"
#include "RelatedElements.hpp"
#include "Reporter.hpp"
#include "Sync.hpp"
#include "SyncSettings.hpp"

namespace {

constexpr Int64 RepeatWindowNs = 500000000;
constexpr UInt32 EventTableLimit = 5000;
constexpr API_ElemFilterFlags MonitoredFilter = 0x211;

// In the order of attachment; MEP elements and dimensions follow separately.
const API_ElemTypeID MonitoredTypes[] = {API_ObjectID, API_WindowID, API_DoorID,  API_ZoneID,  API_WallID,
                                         API_SlabID,   API_ColumnID, API_BeamID,  API_RoofID,  API_MeshID,
                                         API_MorphID,  API_CurtainWallID,         API_RailingID};

GS::HashTable<API_Guid, Int64>& EventTimes()
{
    static GS::HashTable<API_Guid, Int64> times;
    return times;
}

// False when the observer could not be attached; an element observed already counts as done.
bool AttachObserver(const API_Guid& elemGuid)
{
    const GSErrCode err = ACAPI_Element_AttachObserver(elemGuid);
    if (err == NoError || err == APIERR_LINKEXIST) return true;
    report_error("MonByType", "AttachObserver", err, elemGuid);
    return false;
}

bool SameDatabase(const API_DatabaseInfo& a, const API_DatabaseInfo& b)
{
    return a.typeID == b.typeID && a.databaseUnId.elemSetId == b.databaseUnId.elemSetId;
}

API_Guid OpeningMarker(const API_Elem_Head& head)
{
    API_Element element;
    element.header.guid = head.guid;
    const GSErrCode err = ACAPI_Element_Get(&element);
    if (err != NoError) {
        report_error("RunParam", "ACAPI_Element_Get", err, head.guid);
        return APINULLGuid;
    }
    return head.type.typeID == API_WindowID ? element.window.markerGuid : element.door.markerGuid;
}

void RunMarkerParam(const API_Guid& markerGuid, const API_DatabaseInfo& current)
{
    API_DatabaseInfo markerDb;
    if (ACAPI_Database_GetContainingDatabase(&markerGuid, &markerDb) != NoError) return;
    const bool switched = !SameDatabase(markerDb, current);
    if (switched && ACAPI_Database_ChangeCurrentDatabase(&markerDb) != NoError) return;
    API_Elem_Head markerHead;
    markerHead.guid = markerGuid;
    GSErrCode err = ACAPI_Element_GetHeader(&markerHead);
    if (err != NoError) {
        report_error("RunParam marker", "ACAPI_Element_GetHeader", err, markerGuid);
    } else {
        err = ACAPI_LibraryManagement_RunGDLParScript(&markerHead, 0);
        if (err != NoError) report_error("RunParam marker", "APIAny_RunGDLParScriptID", err, markerGuid);
    }
    if (switched) {
        API_DatabaseInfo back = current;
        ACAPI_Database_ChangeCurrentDatabase(&back);
    }
}

// The loop both selection walkers share: one phase, a step after each element, no report
// line when cancelled. Returns false when cancelled.
bool WalkSelection(const GS::Array<API_Guid>& guids, const GS::UniString& title,
                   const std::function<void(const API_Guid&, UInt32)>& visit)
{
    const GS::UniString stepText = "working...";
    const Int32 nPhase = 1;
    ACAPI_ProcessWindow_InitProcessWindow(&title, &nPhase);
    CloseProcessWindowGuard closeWindow;
    Int32 counter = 0;
    for (UInt32 i = 0; i < guids.GetSize(); ++i) {
        visit(guids[i], i);
        if (StepProgress(stepText, counter)) return false;
    }
    return true;
}

}  // namespace

// ---- observers ----

void MonAll(SyncSettings& syncSettings)
{
    if (!syncSettings.GetSyncMon()) return;
    const Int64 start = ACAPI_GetClockMilliseconds();
    const GS::UniString title = "Monitor All";
    const Int32 nPhase = 1;
    ACAPI_ProcessWindow_InitProcessWindow(&title, &nPhase);
    CloseProcessWindowGuard closeWindow;
    for (const API_ElemTypeID type : MonitoredTypes) {
        if (!MonByType(type, syncSettings) || ACAPI_ProcessWindow_IsProcessCanceled()) return;
    }
    MonByType(API_ExternalElemID, syncSettings);
    if (PropertyCache::Instance().dimRulesPresent) MonByType(API_DimensionID, syncSettings);
    report_error("MonAll", ElapsedText(start), NoError, APINULLGuid);
}

bool MonByType(API_ElemTypeID elementType, const SyncSettings& syncSettings)
{
    GS::Array<API_Guid> guids;
    if (ACAPI_Element_GetElemList(elementType, &guids, MonitoredFilter) != NoError || guids.IsEmpty()) return true;
    for (const API_Guid& guid : guids) {
        if (!AttachObserver(guid)) continue;
        if (ACAPI_ProcessWindow_IsProcessCanceled()) return false;
        if (!syncSettings.GetCwallS()) continue;
        GS::Array<API_Guid> related;
        GetRelationsElement(guid, elementType, syncSettings, related, false, false);
        for (const API_Guid& part : related) {
            if (!AttachObserver(part)) continue;
            if (ACAPI_ProcessWindow_IsProcessCanceled()) return false;
        }
    }
    return true;
}

// ---- debounce ----

bool IsElementEventRepeated(const API_Guid& elemGuid)
{
    const Int64 now = ACAPI_GetSteadyClockNanoseconds();
    GS::HashTable<API_Guid, Int64>& times = EventTimes();
    if (times.GetSize() > EventTableLimit) {
        GS::Array<API_Guid> stale;
        for (const auto& entry : times)
            if (now - entry.value > RepeatWindowNs) stale.Push(entry.key);
        for (const API_Guid& guid : stale) times.Delete(guid);
        // Everything still fresh: dropping it all is what keeps the table bounded.
        if (times.GetSize() > EventTableLimit) times.Clear();
    }
    if (Int64* last = times.GetPtr(elemGuid)) {
        // A repeat does not renew the time, so a steady stream is let through every 500 ms.
        if (now - *last < RepeatWindowNs) return true;
        *last = now;
        return false;
    }
    times.Add(elemGuid, now);
    return false;
}

void ResetElementEventTimes() { EventTimes().Clear(); }

// ---- parameter scripts ----

void RunParamSelected(SyncSettings& syncSettings)
{
    const Int64 start = ACAPI_GetClockMilliseconds();
    const GS::UniString title = "Run parameter script";
    API_AttributeIndex layerCombination = 0;
    GSErrCode err = ACAPI_Navigator_GetCurrLayerComb(&layerCombination);
    if (err != NoError) {
        report_error(title, "APIEnv_GetCurrLayerCombID", err, APINULLGuid);
        return;
    }
    // The host takes script runs only inside an undo step.
    ACAPI_CallUndoableCommand(title, [&]() -> GSErrCode {
        CallOnSelectedElements([](const API_Guid& guid, const SyncSettings&) { RunParam(guid); }, false, true,
                               syncSettings, title, false);
        return NoError;
    });
    SyncCurrentSelection(syncSettings);
    err = NoError;
    if (layerCombination > 0) err = ACAPI_Navigator_ChangeCurrLayerComb(&layerCombination);
    ACAPI_Database_RebuildCurrentDatabase();
    report_error(title, ElapsedText(start), err, APINULLGuid);
}

void RunParam(const API_Guid& elemGuid)
{
    API_Elem_Head head;
    head.guid = elemGuid;
    if (ACAPI_Element_GetHeader(&head) != NoError) return;
    API_DatabaseInfo elementDb;
    API_DatabaseInfo current;
    if (ACAPI_Database_GetContainingDatabase(&elemGuid, &elementDb) != NoError) return;
    if (ACAPI_Database_GetCurrentDatabase(&current) != NoError) return;
    GSErrCode err = NoError;
    if (SameDatabase(elementDb, current)) {
        err = ACAPI_LibraryManagement_RunGDLParScript(&head, 0);
    } else {
        if (ACAPI_Database_ChangeCurrentDatabase(&elementDb) != NoError) return;
        err = ACAPI_LibraryManagement_RunGDLParScript(&head, 0);
        API_DatabaseInfo back = current;
        ACAPI_Database_ChangeCurrentDatabase(&back);
    }
    if (err != NoError) {
        report_error("RunParam", "APIAny_RunGDLParScriptID", err, elemGuid);
        return;
    }
    if (head.type.typeID != API_WindowID && head.type.typeID != API_DoorID) return;
    const API_Guid markerGuid = OpeningMarker(head);
    if (markerGuid != APINULLGuid) RunMarkerParam(markerGuid, current);
}

// ---- the selection ----

void CallOnSelectedElements(const SelectedElementCallback& callback, bool assertIfNoSel, bool onlyEditable,
                            const SyncSettings& syncSettings, const GS::UniString& title, bool addRelated)
{
    const GS::Array<API_Guid> guids = GetSelectedElements(assertIfNoSel, onlyEditable, addRelated);
    if (guids.IsEmpty()) return;
    const Int64 start = ACAPI_GetClockMilliseconds();
    const bool done =
        WalkSelection(guids, title, [&](const API_Guid& guid, UInt32) { callback(guid, syncSettings); });
    if (!done) return;
    report_error(title + " Selected",
                 GS::UniString::Printf(" %d qty", static_cast<int>(guids.GetSize())) +
                     ElapsedText(start),
                 NoError, APINULLGuid);
}

void CallOnSelectedElementsIndexed(const IndexedElementCallback& callback, bool assertIfNoSel, bool onlyEditable,
                                   const GS::UniString& title, bool addRelated)
{
    const GS::Array<API_Guid> guids = GetSelectedElements(assertIfNoSel, onlyEditable, addRelated);
    if (guids.IsEmpty()) {
        if (!assertIfNoSel) callback(APINULLGuid, 0);
        return;
    }
    const Int64 start = ACAPI_GetClockMilliseconds();
    if (!WalkSelection(guids, title, callback)) return;
    const double elapsedMs = static_cast<double>(ACAPI_GetClockMilliseconds() - start);
    report_error(title + " Selected",
                 GS::UniString::Printf(" %d qty", static_cast<int>(guids.GetSize())) +
                     GS::UniString::Printf(" %.0f ms", elapsedMs),
                 NoError, APINULLGuid);
}
