// Selection, process window, making elements editable, highlight, Teamwork and lookups.
#include "CommonFunction.hpp"

#include "API/ElementFilter.hpp"
#include "API/Classifications.hpp"
#include "API/ElementTool.hpp"
#include "API/Environment.hpp"
#include "API/ErrorCodes.hpp"
#include "API/ProcessWindow.hpp"
#include "API/Teamwork.hpp"
#include "API/UserInput.hpp"
#include "DG/Dialogs.hpp"
#include "ElementTypes.hpp"
#include "GS/HashTable.hpp"
#include "Helpers.hpp"
#include "Reporter.hpp"

// ---- selection and long loops ----

GS::Array<API_Guid> GetSelectedGuids(bool assertIfNoSel, bool onlyEditable)
{
    API_SelectionInfo selectionInfo;
    GS::Array<API_Neig> selNeigs;
    const GSErrCode err = ACAPI_Selection_Get(&selectionInfo, &selNeigs, onlyEditable, true);
    // The list is tested as well as the code, so a call that succeeds with nothing selected also
    // raises the alert. Any other error skips the loop and returns an empty array.
    if ((err == APIERR_NOSEL || selNeigs.IsEmpty()) && assertIfNoSel)
        DGAlert(DG_ERROR, "Error", "Empty", GS::UniString(), "Ok");
    GS::Array<API_Guid> guids;
    if (err != NoError) return guids;
    for (const API_Neig& neig : selNeigs) guids.Push(neig.guid);
    return guids;
}

bool StepProgress(const GS::UniString& text, Int32& counter)
{
    counter += 1;
    // Only the redraw is thinned out. The cancel query below runs on each step, so step 11 is
    // counted without being shown and can still stop the caller's loop.
    if (counter < 10 || counter % 10 == 0) {
        const bool showPercent = true;
        ACAPI_ProcessWindow_SetNextProcessPhase(&text, &counter, &showPercent);
    }
    return ACAPI_ProcessWindow_IsProcessCanceled();
}

CloseProcessWindowGuard::~CloseProcessWindowGuard()
{
    if (close) ACAPI_ProcessWindow_CloseProcessWindow();
}

GroupSuspensionGuard::GroupSuspensionGuard()
{
    bool suspended = false;
    // The tool call works as a toggle, so it is made only when the query succeeds and finds groups
    // active. A failed query leaves the groups alone and switched false.
    if (ACAPI_View_IsSuspendGroupOn(&suspended) == NoError && !suspended)
        switched = ACAPI_Element_Tool({}, APITool_SuspendGroups, nullptr) == NoError;
}

GroupSuspensionGuard::~GroupSuspensionGuard()
{
    // Repeating the toggle restores the earlier state. Without the test, a scope that found groups
    // already suspended would switch them back on.
    if (switched) ACAPI_Element_Tool({}, APITool_SuspendGroups, nullptr);
}

void CallOnSelectedGuids(const SelectedGuidCallback& callback, bool assertIfNoSel, bool onlyEditable,
                         const GS::UniString& title)
{
    const GS::Array<API_Guid> guids = GetSelectedGuids(assertIfNoSel, onlyEditable);
    if (guids.IsEmpty()) {
        // Callbacks used with assertIfNoSel false must accept APINULLGuid. No process window is
        // open for this call, and it also happens when reading the selection failed.
        if (!assertIfNoSel) callback(APINULLGuid, 0);
        return;
    }
    const Int64 start = ACAPI_GetClockMilliseconds();
    const Int32 nPhase = 1;
    ACAPI_ProcessWindow_InitProcessWindow(&title, &nPhase);
    // Declared right after the window opens, so both the return on cancel and the normal end close
    // it.
    CloseProcessWindowGuard closeAtEnd;
    const GS::UniString stepText = "working...";
    Int32 counter = 0;
    for (UInt32 i = 0; i < guids.GetSize(); ++i) {
        // Cancelling takes effect before the current element's callback. Elements already handled
        // stay handled, and the closing report is skipped.
        if (StepProgress(stepText, counter)) return;
        callback(guids[i], i);
    }
    const double elapsed = static_cast<double>(ACAPI_GetClockMilliseconds() - start);
    const GS::UniString message = GS::UniString::Printf(" %d qty", static_cast<int>(guids.GetSize())) +
                                  GS::UniString::Printf(" %.0f ms", elapsed);
    report_error(title + " Selected", message, NoError, APINULLGuid);
}

// ---- making elements editable ----

bool PrepareElementsForUpdate(const GS::HashSet<API_Guid>& elements, Int32& status)
{
    // An empty set counts as success, so a caller that must tell it from Ready has to read status.
    if (elements.IsEmpty()) {
        status = PrepareStatus::NothingGiven;
        return true;
    }
    GS::Array<API_Guid> guids;
    for (const API_Guid& guid : elements) {
        // A layer that cannot be changed is reported by the helper and does not end the loop. The
        // unlock and reserve steps below decide the result.
        UnhideUnlockElementLayer(guid);
        guids.Push(guid);
    }
    GSErrCode err = ACAPI_Element_Tool(guids, APITool_Unlock, nullptr);
    if (err != NoError) {
        report_error("PrepareElementsForUpdate", "Unlock elements", err, APINULLGuid);
        status = PrepareStatus::UnlockFailed;
        return false;
    }
    bool isTeamwork = false;
    short userId = 0;
    // The return code is not needed here: on failure isTeamwork comes back false, so the project
    // is treated as a solo one and reserving is skipped.
    GetTeamworkInfo(isTeamwork, userId);
    GS::HashTable<API_Guid, short> conflicts;
    if (isTeamwork && !guids.IsEmpty()) {
        err = ACAPI_Teamwork_ReserveElements(guids, &conflicts, true);
        if (err != NoError) {
            report_error("PrepareElementsForUpdate", "ReserveElements", err, APINULLGuid);
            status = PrepareStatus::ReserveFailed;
            return false;
        }
    }
    // Outside Teamwork the table is never filled, so solo projects end here as Ready. A reserve
    // call can succeed and still list conflicts, which is why they are checked apart from err.
    if (conflicts.IsEmpty()) {
        status = PrepareStatus::Ready;
        return true;
    }
    report_error("PrepareElementsForUpdate", "Can't reserve elements", NoError, APINULLGuid);
    status = PrepareStatus::ReservedByOthers;
    return false;
}

void UnhideUnlockElementLayer(const API_Guid& elemGuid)
{
    if (ACAPI_Element_Filter(elemGuid, APIFilt_OnVisibleLayer)) return;
    API_Elem_Head elemHead;
    elemHead.guid = elemGuid;
    const GSErrCode err = ACAPI_Element_GetHeader(&elemHead);
    if (err != NoError) {
        report_error("UnhideUnlockElementLayer", "", err, elemGuid);
        return;
    }
    UnhideUnlockElementLayerOfHead(elemHead);
}

void UnhideUnlockElementLayerOfHead(const API_Elem_Head& elemHead)
{
    // Windows and doors follow the layer of the wall they sit in.
    const API_ElemTypeID typeId = GetElemTypeIdOfHead(elemHead);
    if (typeId == API_WindowID || typeId == API_DoorID) return;
    // The GUID overload has already made this test, but a caller holding a header can enter here
    // directly.
    if (ACAPI_Element_Filter(elemHead.guid, APIFilt_OnVisibleLayer)) return;
    UnhideUnlockElementLayer(elemHead.layer);
}

void UnhideUnlockElementLayer(const API_AttributeIndex& layerIndex)
{
    API_Attribute attrib;
    attrib.header.typeID = API_LayerID;
    attrib.header.index = layerIndex;
    GSErrCode err = ACAPI_Attribute_Get(&attrib);
    if (err != NoError) {
        report_error("UnhideUnlockElementLayer", "ACAPI_Attribute_Get", err, APINULLGuid);
        return;
    }
    const Int32 mask = APILay_Hidden | APILay_Locked;
    // A layer with neither flag costs no modify call. When many elements share one hidden layer,
    // the first successful pass clears it and later ones stop here.
    if ((attrib.header.flags & mask) == 0) return;
    // Clears just these two bits. The other flags go back to the host as they were read.
    attrib.header.flags &= ~mask;
    err = ACAPI_Attribute_Modify(&attrib);
    if (err != NoError) report_error("UnhideUnlockElementLayer", attrib.header.name, err, APINULLGuid);
}

// ---- highlight, Teamwork, project ----

namespace {

// The channels run red, green, blue, alpha, which makes an opaque orange.
const API_RGBAColor HighlightColor{1.0, 0.65, 0.0, 1.0};

// One body serves both the array and the hash set, as it needs nothing but iteration over GUIDs.
// The old highlight is cleared first, so a new call replaces it instead of adding to it.
template <class Guids>
GSErrCode Highlight(const Guids& guids)
{
    ACAPI_UserInput_ClearElementHighlight();
    GS::HashTable<API_Guid, API_RGBAColor> colors;
    for (const API_Guid& guid : guids) colors.Put(guid, HighlightColor);
    ACAPI_UserInput_SetElementHighlight(colors);
    return NoError;
}

}  // namespace

GSErrCode HighlightElementList(const GS::Array<API_Guid>& guids) { return Highlight(guids); }

GSErrCode HighlightElementSet(const GS::HashSet<API_Guid>& guids) { return Highlight(guids); }

GSErrCode GetTeamworkInfo(bool& isTeamwork, short& userId)
{
    isTeamwork = false;
    userId = 0;
    API_ProjectInfo projectInfo;
    const GSErrCode err = ACAPI_ProjectOperation_Project(&projectInfo);
    if (err != NoError) return err;
    isTeamwork = projectInfo.teamwork;
    userId = projectInfo.userId;
    return NoError;
}

bool IsTestProject()
{
    API_ProjectInfo projectInfo;
    if (ACAPI_ProjectOperation_Project(&projectInfo) != NoError || projectInfo.untitled) return false;
    // This is a plain substring search, so "MyTest_01" matches and so does "Latest".
    return projectInfo.projectName.ToLowerCase().Contains("test");
}

// ---- lookups ----

GSErrCode GetElementByPropertyDescription(const API_PropertyDefinition& definition, const GS::UniString& value,
                                          GS::Array<API_Guid>& elements)
{
    const GS::UniString wanted = value.ToLowerCase();
    const API_ElemFilterFlags visible =
        APIFilt_OnVisibleLayer | APIFilt_InMyWorkspace | APIFilt_HasAccessRight | APIFilt_VisibleByRenovation |
        APIFilt_InStructureDisplay;
    GSErrCode err = NoError;
    elements.Clear();
    for (const API_Guid& item : definition.availability) {
        GS::Array<API_Guid> carriers;
        err = ACAPI_Element_GetElementsWithClassification(item, carriers);
        // A failing item is reported and passed over, so matches under the remaining items are
        // still collected. A failing property read below skips a single element in the same way.
        if (err != NoError) {
            report_error("GetElementByPropertyDescription", "ACAPI_Element_GetElementsWithClassification", err, item);
            continue;
        }
        for (const API_Guid& guid : carriers) {
            if (!ACAPI_Element_Filter(guid, visible)) continue;
            API_Property property;
            err = ACAPI_Element_GetPropertyValue(guid, definition.guid, property);
            if (err != NoError) {
                report_error("GetElementByPropertyDescription", "ACAPI_Element_GetPropertyValue", err, guid);
                continue;
            }
            // A value without normal status has no text to compare, and a default is not the
            // element's own.
            if (property.value.variantStatus != API_VariantStatusNormal || property.isDefault) continue;
            const GS::UniString& text = property.value.singleVariant.variant.uniStringValue;
            // Empty text is ruled out first, so searching for an empty value finds nothing.
            if (!text.IsEmpty() && text.ToLowerCase() == wanted) elements.Push(guid);
        }
    }
    return err;
}

bool API_AttributeIndexFindByName(const GS::UniString& name, const API_AttrTypeID& type, API_AttributeIndex& index)
{
    // Gives early failures a defined result. After a failed lookup by number, index keeps the
    // number that was tried, so callers must go by the return value.
    index = 0;
    if (type == API_ZombieAttrID) return false;
    API_Attr_Head head;
    head.typeID = type;
    head.name = name;
    const GSErrCode searchErr = ACAPI_Attribute_Search(&head);
    if (searchErr == NoError) {
        index = head.index;
        return true;
    }
    report_error("API_AttributeIndexFindByName", "ACAPI_Attribute_Search" + name, searchErr, APINULLGuid);
    double number = 0.0;
    // The text is read as a number only after the name search fails. For "12", an attribute really
    // named "12" wins; otherwise index 12 is tried.
    if (!UniStringToDouble(name, number)) {
        report_error("API_AttributeIndexFindByName", "ACAPI_Attribute_Search - " + name, searchErr, APINULLGuid);
        return false;
    }
    // Attributes are sometimes named in rules by their index.
    index = DoubleToInt32(number, "API_AttributeIndexFindByName", "индекс атрибута " + name);
    API_Attribute attrib;
    attrib.header.typeID = type;
    attrib.header.index = index;
    // Only the success of this read matters: it shows that an attribute of this type exists at the
    // index.
    const GSErrCode err = ACAPI_Attribute_Get(&attrib);
    if (err == NoError) return true;
    report_error("API_AttributeIndexFindByName", "ACAPI_Attribute_Search - UniStringToDouble" + name, err,
                 APINULLGuid);
    return false;
}
