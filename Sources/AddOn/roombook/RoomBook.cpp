#include "roombook/RoomBook.hpp"

#include <utility>

#include "API/AttributeList.hpp"
#include "API/Database.hpp"
#include "API/ElementFilter.hpp"
#include "API/ErrorCodes.hpp"
#include "API/ProcessWindow.hpp"
#include "API/Selection.hpp"
#include "CommonFunction.hpp"
#include "ElementTypes.hpp"
#include "ElementsReadWrite.hpp"
#include "Reporter.hpp"
#include "roombook/calculate/FinishCalculation.hpp"
#include "roombook/calculate/SurfaceReading.hpp"
#include "roombook/collect/FinishLinks.hpp"
#include "roombook/collect/ReadParamMap.hpp"
#include "roombook/collect/RoomCollection.hpp"
#include "roombook/draw/FinishDrawStage.hpp"
#include "roombook/materials/FinishFavorites.hpp"
#include "roombook/results/FinishConfig.hpp"
#include "roombook/results/ZoneResults.hpp"

namespace {

using namespace Roombook;

// Editable, on a visible layer, in my workspace, with access right, shown by renovation.
constexpr API_ElemFilterFlags ZoneFilter = 0x613;

bool IsZoneToDraw(const OtdRoom& room)
{
    return room.collected &&
           (room.createCeil || room.createFloor || room.createWall || room.createColumn || room.createReveal);
}

// Everything up to the calculation; false when a phase failed or the user cancelled, each
// phase having reported its own cause.
bool CollectAndCalculate(RoomBookContext& context, GS::Array<API_Guid>& zones, GS::UniString& title,
                         Int32& counter, GS::HashTable<API_Guid, bool>& refused)
{
    if (!RoomBook_PrepareZones(context, zones)) return false;
    if (!RoomBook_CollectRooms(zones, context, title, counter)) return false;
    if (!RoomBook_CollectElements(context, title, counter)) return false;
    if (!RoomSurfaces_ReadWallsAndProfiles(context, zones)) return false;
    OpeningParamMap openingMap;
    ZoneParamMap zoneMap;
    ReadParamMap_BuildOpening(openingMap);
    ReadParamMap_BuildZone(zoneMap);
    RequestForms forms;
    RoomBook_BuildRequestForms(context, openingMap, zoneMap, forms);
    // Zone values are written back as read; the values of the other elements only feed the
    // calculation.
    GS::HashSet<API_Guid> keepWhole;
    for (const auto& room : context.rooms) keepWhole.Add(room.key);
    // The collection's tables of elements and zones have become the requests.
    context.links = {};
    context.elementsByType = {};
    context.zoneSlabs = {};
    context.meshFloorSources = {};

    title = GS::UniString::Printf("Read data from %d elements(s)", static_cast<int>(forms.formOf.GetSize()));
    if (StepProgress(title, counter)) return false;
    CompositeTablesByElement composites;
    ListDataByElement listData;
    if (context.leanReading) {
        RoomBook_ReadRequestForms(forms, context.requests, composites, listData, 64, &keepWhole);
    } else {
        RequestForms_AddRequests(forms, context.requests);
        RoomBook_ReadRequests(context.requests, composites, listData);
    }
    MatarialToFavorite_Collect(context.favorites);
    bool hasExisting = false;
    FinishLinks_ReadZoneFinishes(context.existingFinishes, zones, context.classItems, context.classMap, hasExisting,
                                 refused, context.readCache);
    return RoomBook_CalcFinishing(context, openingMap, zoneMap, composites, hasExisting, title, counter);
}

// Queues every room's results and lists the zones to draw; false when the user cancelled.
bool QueueZoneResults(RoomBookContext& context, GS::Array<API_Guid>& zonesToDraw, ZoneResultContext& results,
                      GS::UniString& title, Int32& counter)
{
    title = GS::UniString::Printf("Calculate material for %d room(s)", static_cast<int>(context.rooms.GetSize()));
    for (const auto& entry : context.rooms) {
        if (StepProgress(title, counter)) return false;
        if (IsZoneToDraw(entry.value)) zonesToDraw.Push(entry.value.zoneGuid);
        ZoneResult_Write(entry.value, context.requests, results);
    }
    return true;
}

// False when the user's cancel stopped the run: before drawing nothing is written, while drawing
// the drawing is rolled back, once drawn only the closing synchronisation is left out.
bool RunStages(GS::Array<RoomBookFinishResult>* results, GS::Array<API_Guid>& zones, GS::UniString& title,
               Int32& counter, bool leanReading)
{
    RoomBookContext context;
    context.leanReading = leanReading;
    GS::HashTable<API_Guid, bool> refused;
    if (!CollectAndCalculate(context, zones, title, counter, refused)) return !ACAPI_ProcessWindow_IsProcessCanceled();

    zones.Clear();
    // Each stage lets go of what the later ones do not read, so that the run's peak, while
    // drawing and linking, holds little beside what it adds to the project.
    RoomBookContext_ReleaseCalculation(context);
    ZoneResultContext zoneResults;
    if (!QueueZoneResults(context, zones, zoneResults, title, counter)) return false;
    ZoneResult_WriteByType(context.rooms, context.requests, zoneResults);
    context.requests = {};
    // With no zone to draw the check is skipped: the stage still removes what no room claims.
    if (!zones.IsEmpty() && !FinishConfig_IsValid(context.classMap, context.classItems)) return true;
    LinkTable links;
    GSErrCode err = Roombook_DrawPieces(context.existingFinishes, context.remainingFinishes, context.rooms,
                                        context.stories, context, refused, zoneResults.queue, links, counter, results);
    if (err == NoError) {
        const Int32* kinds = context.relationKinds;
        const Int32 kindCount = context.relationKindCount;
        context = RoomBookContext();
        refused = {};
        zoneResults.formats = {};
        zoneResults.byType = {};
        err = FinishLinks_Write(std::move(links), zoneResults.queue, kinds, kindCount, counter) ? NoError : APIERR_CANCEL;
    }
    // The same code stands for elements that could not be made editable.
    return err != APIERR_CANCEL || !ACAPI_ProcessWindow_IsProcessCanceled();
}

}  // namespace

void RoomBook(GS::Array<RoomBookFinishResult>* results, const GS::Array<API_Guid>& zoneList, bool leanReading)
{
    if (results != nullptr) *results = GS::Array<RoomBookFinishResult>();
    GS::Array<API_Guid> zones = zoneList;
    GS::UniString title("RoomBook");
    const Int32 phaseCount = 1;
    ACAPI_ProcessWindow_InitProcessWindow(&title, &phaseCount);
    const CloseProcessWindowGuard closeWindow;
    Int32 counter = 1;
    FinishLayerCombination_Activate();
    if (zones.IsEmpty() && !RoomBook_GetZones(zones)) return;
    title = GS::UniString::Printf("Collect info from %d room(s)", static_cast<int>(zones.GetSize()));
    if (!RunStages(results, zones, title, counter, leanReading))
        report_error("RoomBook", "Execution interrupted by user", NoError, APINULLGuid);
}

void RoomBook_FromMenu(GS::Array<RoomBookFinishResult>* results) { RoomBook(results, GS::Array<API_Guid>()); }

bool RoomBook_GetZones(GS::Array<API_Guid>& zones)
{
    API_SelectionInfo selectionInfo;
    GS::Array<API_Neig> selected;
    const GSErrCode selectionErr = ACAPI_Selection_Get(&selectionInfo, &selected, true, true);
    if (selectionErr != APIERR_NOSEL) {
        for (const API_Neig& neig : selected) {
            if (GetElemTypeIdByGuid(neig.guid) != API_ZoneID) continue;
            if (ACAPI_Element_Filter(neig.guid, ZoneFilter)) zones.Push(neig.guid);
        }
    }
    if (zones.IsEmpty()) {
        const GSErrCode err = ACAPI_Element_GetElemList(API_ElemType(API_ZoneID), &zones, ZoneFilter);
        if (err != NoError) {
            report_error("RoomBook err", "ACAPI_Element_GetElemList", err, APINULLGuid);
            return false;
        }
    }
    if (!zones.IsEmpty()) return true;
    report_error("RoomBook err", "Zones not found or all not editable", NoError, APINULLGuid);
    return false;
}

bool FinishLayerCombination_Activate()
{
    GS::Array<API_Attribute> combinations;
    if (ACAPI_Attribute_GetAttributesByType(API_LayerCombID, combinations) != NoError) return false;
    for (const API_Attribute& combination : combinations) {
        const API_AttributeIndex index = combination.header.index;
        if (index <= 0 || !combination.header.name.ToLowerCase().EndsWith("qlmrk_fin")) continue;
        return ACAPI_Navigator_ChangeCurrLayerComb(&index) == NoError;
    }
    return false;
}
