#include "Notifications.hpp"

#include <initializer_list>

#include "API/AddOnPreferences.hpp"
#include "API/ErrorCodes.hpp"
#include "DimRound.hpp"
#include "CommonFunction.hpp"
#include "ElementsReadWrite.hpp"
#include "MEPv1.hpp"
#include "Monitoring.hpp"
#include "PropertyCache.hpp"
#include "Quillmark_Main.hpp"
#include "RelatedElements.hpp"
#include "Reporter.hpp"
#include "Sync.hpp"
#include "SyncMemo.hpp"
#include "SyncSettings.hpp"
#include "dialogs/BrowserPalette.hpp"
#include "dialogs/RoomBookDG.hpp"

namespace {

constexpr API_ElemVariationID GrelVariation = 0x4752454C;  // 'GREL'
constexpr short EventSyncMode = 2;

bool IsOneOf(API_ElementDBEventID id, std::initializer_list<API_ElementDBEventID> ids)
{
    for (const API_ElementDBEventID candidate : ids)
        if (candidate == id) return true;
    return false;
}

bool IsCurtainWallPart(API_ElemTypeID type)
{
    return type >= API_CurtainWallSegmentID && type <= API_CurtainWallAccessoryID;
}

void RemoveElementHandlers()
{
    const API_ToolBoxItem everyType{API_ElemType(API_ZombieElemID)};
    ACAPI_Element_CatchNewElement(&everyType, nullptr);
    ACAPI_Element_InstallElementObserver(nullptr);
}

// One pass of the element's rules, written straight to the host: the handler runs in the
// host's notification scope, where no undo step may be opened.
bool SyncAndWrite(const API_Guid& elemGuid, const SyncSettings& syncSettings, ParamDictByElement& queue,
                  GS::Array<API_Guid>* classified)
{
    queue.Clear();
    const bool more = SyncElementFromEvent(elemGuid, syncSettings, queue, EventSyncMode);
    if (queue.IsEmpty()) return more;
    const GS::Array<API_Guid> changed = ParamHelpers::ElementsWrite(queue);
    if (classified != nullptr) classified->Append(changed);
    return more;
}

GSErrCode RunProjectEvent(API_NotifyEventID notifID)
{
    SyncSettings syncSettings;
    syncSettings.Load(true);
    UpdateMenuChecks(syncSettings);
    GSErrCode result = NoError;
    switch (notifID) {
        case APINotify_New:
        case APINotify_NewAndReset:
        case APINotify_Open:
            ResetElementEventTimes();
            SyncMemo::Clear();
            result = ClearLegacyProjectPreferences();
            if (result != NoError)
                report_error("ProjectEventHandlerProc", "ClearLegacyProjectPreferences err", result, APINULLGuid);
            SetElementMonitoring(syncSettings.GetSyncMon());
            UpdatePropertyCache();
            break;
        case APINotify_ChangeProjectDB:
            UpdatePropertyCache();
            break;
        case APINotify_Close:
        case APINotify_Quit:
            ResetElementEventTimes();
            SyncMemo::Clear();
            if (notifID == APINotify_Quit) {
                RoomBookDG::DestroyInstance();
                BrowserPalette::DestroyInstance();
            }
            RemoveElementHandlers();
            break;
        case APINotify_ChangeFloor:
        case APINotify_ChangeLibrary:
        case APINotify_AllInputFinished:
            if (notifID == APINotify_ChangeLibrary) SyncMemo::Clear();
            DimRoundAll(syncSettings, false);
            ResetElementEventTimes();
            break;
        default:
            break;
    }
    return result;
}

void RunElementEvent(const API_NotifyElementType& elemType)
{
    const API_Elem_Head& head = elemType.elemHead;
    if (head.type.variationID == GrelVariation) return;
    SyncSettings syncSettings;
    syncSettings.Load(false);
    if (!syncSettings.GetSyncMon() || head.hotlinkGuid != APINULLGuid) return;
    const API_ElementDBEventID event = elemType.notifID;
    if (IsOneOf(event, {5, 11, 16})) ACAPI_Element_DetachObserver(head.guid);
    if (IsOneOf(event, {2, 13, 14})) ACAPI_Element_AttachObserver(head.guid);
    if (head.type.typeID == API_ExternalElemID) MEPv1::ClearCache();
    if (!IsOneOf(event, {1, 3, 4, 17, 18})) return;
    if (!IsElementHeadEditable(head, syncSettings, true)) return;
    if (event == APINotifyElement_New) ACAPI_Element_AttachObserver(head.guid);
    if (IsElementEventRepeated(head.guid)) return;
    // Logging curtain walls part by part would flood the report; this event's copy only.
    if (syncSettings.GetLogMon() && IsCurtainWallPart(head.type.typeID)) syncSettings.SetCwallS(false);

    ParamDictByElement queue;
    const bool more = SyncElementFromEvent(head.guid, syncSettings, queue, EventSyncMode);
    if (queue.IsEmpty()) return;
    GS::Array<API_Guid> classified = ParamHelpers::ElementsWrite(queue);
    if (more) SyncAndWrite(head.guid, syncSettings, queue, &classified);
    for (const API_Guid& guid : classified) {
        SyncAndWrite(guid, syncSettings, queue, nullptr);
        ParamHelpers::WriteInfo(queue);
    }
    if (classified.IsEmpty()) ParamHelpers::WriteInfo(queue);
}

}  // namespace

GSErrCode ProjectEventHandlerProc(API_NotifyEventID notifID, Int32)
{
    GSErrCode result = NoError;
    RunAtBoundary("ProjectEventHandlerProc", [&] { result = RunProjectEvent(notifID); });
    ACAPI_KeepInMemory(true);
    return result;
}

GSErrCode ClearLegacyProjectPreferences()
{
    Int32 version = 0;
    GSSize size = 0;
    GSErrCode err = ACAPI_GetPreferences(&version, &size, nullptr);
    if (err != NoError) return err;
    if (size == 0) return NoError;
    err = ACAPI_SetPreferences(0, 0, nullptr);
    if (err != NoError) return err;
    err = ACAPI_GetPreferences(&version, &size, nullptr);
    if (err != NoError) return err;
    return size != 0 ? APIERR_GENERAL : NoError;
}

void SetElementMonitoring(bool on)
{
    bool isTeamwork = false;
    short userId = 0;
    GetTeamworkInfo(isTeamwork, userId);
    const API_ToolBoxItem everyType{API_ElemType(API_ZombieElemID)};
    if (on) {
        ACAPI_Element_CatchNewElement(&everyType, ElementEventHandler);
        ACAPI_Element_InstallElementObserver(ElementEventHandler);
        if (isTeamwork) ACAPI_Notification_CatchElementReservationChange(ReservationChangeHandler);
        return;
    }
    ResetElementEventTimes();
    RemoveElementHandlers();
    if (isTeamwork) ACAPI_Notification_CatchElementReservationChange(nullptr);
}

// Writes made here before an exception stay: the handler runs in the host's notification
// scope, where there is no undo step to take them back.
GSErrCode ElementEventHandler(const API_NotifyElementType* elemType)
{
    RunAtBoundary("ElementEventHandler", [&] { RunElementEvent(*elemType); });
    return NoError;
}

GSErrCode SelectionChangeHandler(const API_Neig*)
{
    RunAtBoundary("SelectionChangeHandler", [] { BrowserPalette::SelectionChanged(); });
    return NoError;
}

GSErrCode ReservationChangeHandler(const GS::HashTable<API_Guid, short>& reserved,
                                   const GS::HashSet<API_Guid>& released, const GS::HashSet<API_Guid>& deleted)
{
    RunAtBoundary("ReservationChangeHandler", [&] {
        SyncSettings syncSettings;
        syncSettings.Load(false);
        for (const API_Guid& guid : released) ACAPI_Element_DetachObserver(guid);
        for (const API_Guid& guid : deleted) ACAPI_Element_DetachObserver(guid);
        for (const auto& entry : reserved)
            if (IsElementEditable(entry.key, syncSettings, true)) ACAPI_Element_AttachObserver(entry.key);
    });
    return NoError;
}
