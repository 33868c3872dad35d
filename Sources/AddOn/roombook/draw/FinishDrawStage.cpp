/*
 * Draws the finishing pieces of the rooms as host elements in one undoable command, then links
 * them to their zones and base elements. Roombook_DrawPieces first sorts the elements of the last
 * run into those to delete at once and those to keep until their replacement stands, then runs
 * Roombook_DrawRooms inside the command. The drawing shares one link table and one property queue
 * with FinishLinks_Write, which writes both in batches and synchronises the elements. When the
 * drawing fails, its command returns the error and nothing is linked.
 */
#include "roombook/draw/FinishDrawStage.hpp"

#include <algorithm>

#include "API/Attributes.hpp"
#include "API/ElementRecords.hpp"
#include "API/ErrorCodes.hpp"
#include "API/ProcessWindow.hpp"
#include "API/Undo.hpp"
#include "CommonFunction.hpp"
#include "ElementsReadWrite.hpp"
#include "Helpers.hpp"
#include "LinkedElements.hpp"
#include "ParamConvert.hpp"
#include "ParamDict.hpp"
#include "PropertyCache.hpp"
#include "Reporter.hpp"
#include "Sync.hpp"
#include "SyncSettings.hpp"
#include "roombook/calculate/FloorEdgeStrips.hpp"
#include "roombook/draw/FinishReuse.hpp"
#include "roombook/draw/FloorRoofs.hpp"
#include "roombook/draw/RoomDrawing.hpp"
#include "roombook/materials/FinishClasses.hpp"
#include "roombook/materials/FinishDefaults.hpp"
#include "roombook/materials/FinishFavorites.hpp"

namespace Roombook {

namespace {

// Parents under this key of the link table are linked by the name "zone", those under other keys
// as base elements.
constexpr Int32 ZoneKind = 17;
constexpr Int32 MeshKind = API_MeshID;
constexpr Int32 DrawUndoMessage = 47;
// Both markers are looked for in the descriptions of properties, not in their names, so a renamed
// property is still found.
const char* const SkirtingTypeMarker = "quill_mark_element_tip_skirting";
const char* const SkirtingLengthMarker = "quill_mark_element_length_skirting";
// Stands in the name of a target whose search found nothing. It is not empty, so the search is not
// repeated for each slab.
const char* const NotFound = " ";
// Windows placed in the openings of finishing walls are drawn from this Favorite.
const char* const WindowFavorite = "qlmrk window";

bool IsUsableTarget(const ParamValue& target) { return !target.name.IsEmpty() && target.name != NotFound; }

void FindSkirtingTargets(ParamValue& typeTarget, ParamValue& lengthTarget)
{
    PropertyCache& cache = PropertyCache::Instance();
    // When the definitions cannot be loaded, both targets end up marked as not found.
    if (cache.EnsurePropertyDefinitions()) {
        for (const auto& entry : cache.propertyDict) {
            // The first property holding a marker wins, and the walk ends once both targets are
            // known.
            if (!typeTarget.name.IsEmpty() && !lengthTarget.name.IsEmpty()) break;
            const GS::UniString& description = DefinitionOf(entry.value).description;
            if (typeTarget.name.IsEmpty() && description.Contains(SkirtingTypeMarker)) typeTarget = entry.value;
            if (lengthTarget.name.IsEmpty() && description.Contains(SkirtingLengthMarker)) lengthTarget = entry.value;
        }
    }
    if (typeTarget.name.IsEmpty()) typeTarget.name = NotFound;
    if (lengthTarget.name.IsEmpty()) lengthTarget.name = NotFound;
}

void AddListed(const GS::HashTable<Int32, GS::HashTable<API_Guid, bool>>& byType, Int32 typeOtd,
               GS::HashSet<API_Guid>& found)
{
    const GS::HashTable<API_Guid, bool>* elements = byType.GetPtr(typeOtd);
    // A type without elements adds nothing. The set drops repeats, so a caller may ask for the
    // same type twice.
    if (elements == nullptr) return;
    for (const auto& entry : *elements) found.Add(entry.key);
}

GSErrCode DeleteElements(const GS::Array<API_Guid>& guids, const char* message)
{
    // An empty list is a success and does not reach the host.
    if (guids.IsEmpty()) return NoError;
    const GSErrCode err = ACAPI_Element_Delete(guids);
    if (err != NoError) report_error("RoomBook", message, err, APINULLGuid);
    return err;
}

// Unlike StepProgress, always shown: each of these texts stands for a whole phase.
bool ShowPhase(const GS::UniString& text, Int32& counter)
{
    counter += 1;
    const bool showPercent = true;
    ACAPI_ProcessWindow_SetNextProcessPhase(&text, &counter, &showPercent);
    // The caller decides what a cancel means: FinishLinks_Write ignores it before the links are
    // written and takes it only before the synchronisation.
    return ACAPI_ProcessWindow_IsProcessCanceled();
}

// The link kinds in writing order: the run's list, then meshes when it lacks them.
GS::Array<Int32> WritingOrder(const Int32* kinds, Int32 kindCount)
{
    // The order counts, because a later parent replaces an earlier one on the same property. A
    // null list gives meshes alone.
    GS::Array<Int32> order;
    for (Int32 i = 0; kinds != nullptr && i < kindCount; ++i) order.Push(kinds[i]);
    if (!order.Contains(MeshKind)) order.Push(MeshKind);
    return order;
}

// The layers found so far, and the Favorites and tool defaults already asked.
struct LayerSearch {
    // A set, so a layer used by many pieces is opened once.
    GS::HashSet<API_AttributeIndex> layers;
    // Names are kept even when the Favorite could not be read, so a missing one is asked for only
    // once.
    GS::HashSet<GS::UniString> favorites;
    GS::HashSet<Int32> toolTypes;
};

// A piece without a Favorite is drawn with the tool defaults of its type.
void AddFavoriteLayer(const MatarialToFavorite& favorite, LayerSearch& search)
{
    // The host's name for the Favorite goes before the plain name.
    const GS::UniString& name = favorite.hostName.IsEmpty() ? favorite.name : favorite.hostName;
    API_Element element;
    if (!name.IsEmpty()) {
        // A Favorite that cannot be read adds no layer and does not fall back on the tool
        // defaults.
        if (search.favorites.Add(name) && FavoriteElement_Get(name, element)) search.layers.Add(element.header.layer);
        return;
    }
    if (favorite.type <= 0 || !search.toolTypes.Add(favorite.type)) return;
    // The defaults are asked for by the type in the header, so it has to be set before the call.
    element.header.type = API_ElemType(static_cast<API_ElemTypeID>(favorite.type));
    if (ACAPI_Element_GetDefaults(&element, nullptr) == NoError) search.layers.Add(element.header.layer);
}

// Works for every piece record that keeps its Favorite in draw.favorite.
template <class Piece>
void AddPieceLayers(const GS::Array<Piece>& pieces, LayerSearch& search)
{
    for (const Piece& piece : pieces) AddFavoriteLayer(piece.draw.favorite, search);
}

// Opens one layer for the stage's writes and says so; a layer that cannot be opened fails the step.
GSErrCode FinishLayer_Open(API_AttributeIndex index)
{
    API_Attribute layer;
    layer.header.typeID = API_LayerID;
    layer.header.index = index;
    GSErrCode err = ACAPI_Attribute_Get(&layer);
    if (err != NoError) {
        report_error("RoomBook", "ACAPI_Attribute_Get", err, APINULLGuid);
        return err;
    }
    const bool hidden = (layer.header.flags & APILay_Hidden) != 0;
    const bool locked = (layer.header.flags & APILay_Locked) != 0;
    // A layer that is already visible and unlocked is not modified, and nothing is reported.
    if (!hidden && !locked) return NoError;
    // Only these two flags are cleared; the layer's other flags go back as they were read.
    layer.header.flags &= ~(APILay_Hidden | APILay_Locked);
    err = ACAPI_Attribute_Modify(&layer);
    const GS::UniString name = "\"" + layer.header.name + "\"";
    if (err != NoError) {
        report_error("RoomBook", "Cannot unlock the layer " + name + " of the finishing elements", err, APINULLGuid);
        return err;
    }
    const char* what = hidden && locked ? " unlocked and shown" : locked ? " unlocked" : " shown";
    // Reported with NoError: this tells the user of a changed layer, it is not a failure.
    report_error("RoomBook", "Layer " + name + what + " for the finishing elements", NoError, APINULLGuid);
    return NoError;
}

// The link each parent chose for an element, kept as property key and parent only: the full
// values (each holding the element's property record) are read back a batch at a time while
// writing, instead of all of them waiting for the write at once.
using ChosenLinks = GS::HashTable<API_Guid, GS::Array<GS::Pair<GS::UniString, API_Guid>>>;

// A later parent's link to the same property replaces the earlier one, as in one write queue.
void ChosenLinks_Take(const ParamDictByElement& linked, const API_Guid& parent, ChosenLinks& chosen)
{
    for (const auto& element : linked) {
        GS::Array<GS::Pair<GS::UniString, API_Guid>>& keys = chosen[element.key];
        for (const auto& value : element.value) {
            bool replaced = false;
            for (auto& key : keys)
                if (key.first == value.key) {
                    // Only the parent is exchanged, so a property has at most one entry per
                    // element. If A and then B link the same property, B alone is left.
                    key.second = parent;
                    replaced = true;
                }
            if (!replaced) keys.Push(GS::Pair<GS::UniString, API_Guid>(value.key, parent));
        }
    }
}

// The batch's link values as LinkSubelementsToParent made them: each element's property read as
// it stood before any link was written (an element is written only in its own batch), then
// given the parent's GUID.
void ChosenLinks_WriteBatch(const GS::Array<API_Guid>& batch, const ChosenLinks& chosen, ParamDictByElement& queue)
{
    // A key without a definition here is not read, so no link is written for it.
    const ParamDict& definitions = PropertyCache::Instance().propertyDict;
    ParamDictByElement reads;
    for (const API_Guid& element : batch) {
        const auto* keys = chosen.GetPtr(element);
        if (keys == nullptr) continue;
        ParamDict wanted;
        for (const auto& key : *keys)
            if (const ParamValue* definition = definitions.GetPtr(key.first)) wanted.Add(key.first, *definition);
        AddParamDict2ParamDictByElement(element, wanted, reads);
    }
    // One read serves the whole batch, before any of its elements is written.
    ParamHelpers::ElementsRead(reads);
    ParamDictByElement writes;
    for (const API_Guid& element : batch) {
        ParamDict* queued = queue.GetPtr(element);
        // The queued values are moved out, so each batch frees its share of the queue. The key
        // stays behind with an empty dictionary.
        ParamDict values = queued != nullptr ? std::move(*queued) : ParamDict();
        if (queued != nullptr) *queued = ParamDict();
        const auto* keys = chosen.GetPtr(element);
        const ParamDict* read = reads.GetPtr(element);
        if (keys != nullptr && read != nullptr)
            for (const auto& key : *keys) {
                const ParamValue* current = read->GetPtr(key.first);
                // A property that the read did not return gets no link, while the other values of
                // the element are still written.
                if (current == nullptr) continue;
                // The read result is constant, so the link is built on a copy that keeps the
                // property record and replaces the value.
                ParamValue link = *current;
                link.val.uniStringValue = APIGuidToString(key.second);
                link.val.type = API_PropertyStringValueType;
                link.isValid = true;
                // Put replaces a queued value of the same property, so the link wins over the
                // queue.
                values.Put(key.first, link);
            }
        writes.Add(element, std::move(values));
    }
    ParamHelpers::ElementsWrite(writes);
}

// The queue and the links in the order one queue holding both would be written: the queued
// elements, then those only linked.
void ChosenLinks_Write(const ChosenLinks& chosen, ParamDictByElement& queue, USize batchSize)
{
    // The order is fixed before the first batch, because writing a batch changes the queue's
    // values.
    GS::Array<API_Guid> order;
    for (const auto& entry : queue) order.Push(entry.key);
    for (const auto& entry : chosen)
        if (!queue.ContainsKey(entry.key)) order.Push(entry.key);
    GS::Array<API_Guid> batch;
    for (const API_Guid& element : order) {
        batch.Push(element);
        // With a batch size of 10, 25 elements are written as 10, 10 and 5; the last 5 are left to
        // the call after the loop.
        if (batch.GetSize() < batchSize) continue;
        ChosenLinks_WriteBatch(batch, chosen, queue);
        batch.Clear();
    }
    if (!batch.IsEmpty()) ChosenLinks_WriteBatch(batch, chosen, queue);
}

}  // namespace

// Inside the drawing step, so that an undo puts the layers back as they were.
GSErrCode FinishLayers_Open(const GS::HashTable<API_Guid, OtdRoom>& rooms, const GS::Array<API_Guid>& existing)
{
    LayerSearch search;
    for (const auto& entry : rooms) {
        const OtdRoom& room = entry.value;
        // Nothing is drawn for such a room, so its pieces need no open layer.
        if (!room.createElements) continue;
        AddPieceLayers(room.walls, search);
        AddPieceLayers(room.slabs, search);
        AddPieceLayers(room.skirtings, search);
        AddPieceLayers(room.cornices, search);
        AddPieceLayers(room.floorEdgeStrips, search);
        bool openings = false;
        for (const OtdWall& wall : room.walls) openings = openings || !wall.openings.IsEmpty();
        // The window Favorite matters only when some wall of the room has an opening.
        if (!openings) continue;
        MatarialToFavorite window;
        window.name = WindowFavorite;
        AddFavoriteLayer(window, search);
    }
    // Old elements are changed or deleted in the same step, so their layers must be open as well.
    for (const API_Guid& guid : existing) {
        API_Elem_Head head;
        head.guid = guid;
        // An element whose header cannot be read is passed over and does not stop the step.
        if (ACAPI_Element_GetHeader(&head) == NoError) search.layers.Add(head.layer);
    }
    // The first layer that fails ends the search, and the caller passes the error on before
    // anything is deleted.
    for (const API_AttributeIndex index : search.layers)
        if (const GSErrCode err = FinishLayer_Open(index); err != NoError) return err;
    return NoError;
}

void FinishLinks_CollectRemaining(const FinishLinkTable& existing, GS::Array<API_Guid>& guids)
{
    // The table is nested by zone, base element, finish type and element. Elements are appended as
    // found, so one listed under two zones appears twice, and what the array held before stays.
    for (const auto& zone : existing)
        for (const auto& base : zone.value)
            for (const auto& type : base.value)
                for (const auto& element : type.value) guids.Push(element.key);
}

GS::HashSet<API_Guid> MeshFloor_CollectFinishes(const GS::HashTable<API_Guid, OtdRoom>& rooms,
                                                const FinishLinkTable& existing, const RoomBookContext& context,
                                                bool onlyFailed)
{
    GS::HashSet<API_Guid> found;
    for (const auto& entry : rooms) {
        const OtdRoom& room = entry.value;
        const auto* zone = existing.GetPtr(room.zoneGuid);
        if (zone == nullptr) continue;
        for (const OtdSlab& piece : room.slabs) {
            // Only pieces that stand on a mesh and can be drawn have an old finish to look for.
            if (piece.draw.baseType != MeshKind || !OtdRoom_IsSlabPieceDrawable(room, piece)) continue;
            // A piece drawn without error no longer needs its old element, so it is left out when
            // only the failed ones are wanted.
            if (onlyFailed && piece.draw.drawError == NoError) continue;
            const auto* byType = zone->GetPtr(piece.draw.baseGuid);
            if (byType == nullptr) continue;
            // The old element may be listed under the piece's own type, under the type its
            // classification leads back to, or under no type. All three are looked up, and repeats
            // vanish in the set.
            const API_Guid item = TypeOtd_ToClassification(piece.draw.typeOtd, context.classMap);
            AddListed(*byType, piece.draw.typeOtd, found);
            AddListed(*byType, Classification_ToTypeOtd(item, context.classMap, 0), found);
            AddListed(*byType, TypeOtd_None, found);
        }
    }
    return found;
}

void OtdSlab_QueueSkirtingInfo(ParamDictByElement& queue, ParamValue& typeTarget, ParamValue& lengthTarget,
                               const OtdSlab& piece)
{
    // Only an element that was really written can take the values, so pieces that are off, failed
    // or without a GUID are passed over.
    if (!piece.enabled || !piece.draw.writeSucceeded || piece.draw.otdGuid == APINULLGuid) return;
    // The search runs at the first drawn slab. Afterwards both names are filled, with a property
    // or with the mark for not found, and the later slabs reuse them.
    if (typeTarget.name.IsEmpty() || lengthTarget.name.IsEmpty()) FindSkirtingTargets(typeTarget, lengthTarget);
    const API_Guid& element = piece.draw.otdGuid;
    if (IsUsableTarget(lengthTarget)) {
        ConvertDoubleToParamValue(lengthTarget, lengthTarget.name, piece.skirtingLength);
        lengthTarget.fromGuid = element;
        AddParamValue2ParamDictByElement(element, lengthTarget, queue);
    }
    if (IsUsableTarget(typeTarget)) {
        // A slab without skirting gets an empty text, which overwrites a type left from an earlier
        // run.
        const GS::UniString text = nearly_equal(piece.skirtingLength, 0.0) ? GS::UniString() : piece.text;
        ConvertStringToParamValue(typeTarget, typeTarget.name, text);
        typeTarget.fromGuid = element;
        AddParamValue2ParamDictByElement(element, typeTarget, queue);
    }
}

GSErrCode Roombook_DrawRooms(DrawRoomsScope& scope)
{
    // The layers come first, because the deletes and changes below act on elements that lie on
    // them.
    if (const GSErrCode err = FinishLayers_Open(scope.rooms, scope.existingElements); err != NoError) return err;
    GS::HashSet<API_Guid> toPrepare;
    for (const auto& entry : scope.toPrepare) toPrepare.Add(entry.key);
    Int32 status = 0;
    // A refused preparation counts as a cancel, before any element is deleted or drawn.
    if (!PrepareElementsForUpdate(toPrepare, status)) return APIERR_CANCEL;

    GSErrCode err = DeleteElements(scope.obsolete, "Cannot remove obsolete finishing elements");
    if (err != NoError) return err;

    for (auto& entry : scope.rooms) {
        // A cancel is taken between rooms only. It returns an error from the command, so the rooms
        // already drawn are rolled back with it.
        if (StepProgress(scope.title, scope.counter)) return APIERR_CANCEL;
        OtdRoom& room = entry.value;
        err = OtdRoom_Draw(scope.stories, room, scope.links, scope.context);
        // This runs before the error is tested. If the room failed, the entries queued here are
        // not written, since Roombook_Draw stops before the linking.
        for (const OtdSlab& piece : room.slabs)
            OtdSlab_QueueSkirtingInfo(scope.queue, scope.skirting.type, scope.skirting.length, piece);
        if (err != NoError) return err;
        if (scope.wantResults) OtdRoom_AddResults(room, scope.results);
    }

    // The old element of a mesh floor goes only once its roof stands.
    const GS::HashSet<API_Guid> failed = MeshFloor_CollectFinishes(scope.rooms, scope.existing, scope.context, true);
    // A kept element whose new piece failed stays in the model, so the mesh is not left without a
    // finish.
    GS::Array<API_Guid> replaced;
    for (const API_Guid& guid : scope.keptMeshFinishes)
        if (!failed.Contains(guid)) replaced.Push(guid);
    return DeleteElements(replaced, "Cannot remove obsolete Mesh finishes");
}

bool FinishLinks_Write(LinkTable links, ParamDictByElement& queue, const Int32* kinds, Int32 kindCount,
                       Int32& counter, USize batchSize)
{
    // Once the elements stand, a cancel is not taken until they are linked: an element without
    // its zone link is one the next run cannot find.
    const GS::UniString title = "Create link with base element";
    // The guard lives until the function returns, so it covers the writing and the synchronisation
    // too.
    const GroupSuspensionGuard suspension;

    // Holds each linked element once, in the order it is first met; the set beside it filters the
    // repeats.
    GS::Array<API_Guid> toSync;
    GS::HashSet<API_Guid> collected;
    ChosenLinks chosen;
    for (const Int32 kind : WritingOrder(kinds, kindCount)) {
        const auto* parents = links.GetPtr(kind);
        if (parents == nullptr) continue;
        const GS::UniString linkName = kind == ZoneKind ? "zone" : "base element";
        for (const auto& parent : *parents) {
            StepProgress(title, counter);
            API_Elem_Head head;
            head.guid = parent.key;
            ParamDictByElement linked;
            // When a parent cannot be linked, its elements get no link from it and are not put up
            // for synchronisation on its account.
            if (!LinkSubelementsToParent(head, parent.value, linked, linkName, true)) continue;
            ChosenLinks_Take(linked, parent.key, chosen);
            for (const API_Guid& element : parent.value)
                if (collected.Add(element)) toSync.Push(element);
        }
    }
    // The synchronisation at the end is the run's peak: it needs the elements alone.
    links = LinkTable();
    collected = GS::HashSet<API_Guid>();

    // Counts elements, not values: 5 queued elements and 8 linked ones, 3 of them in both, make
    // 10.
    USize written = queue.GetSize();
    for (const auto& entry : chosen)
        if (!queue.ContainsKey(entry.key)) ++written;
    if (written > 0) {
        const GS::UniString text = GS::UniString::Printf("Write GUID base and GUID zone to %d finishing element(s)",
                                                         static_cast<int>(written));
        ShowPhase(text, counter);
        // This is an undo step of its own, apart from the drawing, and its result is not looked
        // at.
        ACAPI_CallUndoableCommand("Write property to finishing element", [&]() -> GSErrCode {
            // A batch size of 0 is raised to 1.
            ChosenLinks_Write(chosen, queue, std::max<USize>(batchSize, 1));
            return NoError;
        });
    }
    // Both have been written by now and are emptied before the synchronisation, for the same
    // reason as the link table.
    chosen = ChosenLinks();
    queue = ParamDictByElement();

    if (toSync.IsEmpty()) return true;
    const GS::UniString text =
        GS::UniString::Printf("Sync %d finishing element with base and zone", static_cast<int>(written));
    const bool cancelled = ShowPhase(text, counter);
    SyncSettings settings;
    settings.Load(false);
    // With monitoring off there is nothing left to do, so a cancel at this point still counts as
    // success.
    if (!settings.GetSyncMon()) return true;
    // From here on false means that only the synchronisation was cut short; the links are already
    // written.
    if (cancelled) return false;
    const GS::Array<API_Guid> again = SyncSelected(settings, toSync);
    // The elements handed back get one second pass, unless the user has cancelled. What that pass
    // returns is not followed up.
    if (!again.IsEmpty() && !ACAPI_ProcessWindow_IsProcessCanceled()) SyncSelected(settings, again);
    return !ACAPI_ProcessWindow_IsProcessCanceled();
}

GSErrCode Roombook_DrawPieces(FinishLinkTable& existing, GS::Array<API_Guid>& remainingFinishes,
                              GS::HashTable<API_Guid, OtdRoom>& rooms, const GS::Array<Story>& stories,
                              RoomBookContext& context, const GS::HashTable<API_Guid, bool>& toPrepare,
                              ParamDictByElement& queue, LinkTable& links, Int32& counter,
                              GS::Array<RoomBookFinishResult>* results)
{
    // Floors and edge strips are settled before the reuse, which matches the pieces of the rooms
    // with existing elements.
    FloorsAsRoofs_Prepare(stories, rooms);
    FloorEdgeStrips_Deduplicate(rooms);
    // Taken before the reuse empties the map of the elements pieces take over.
    GS::Array<API_Guid> existingElements;
    FinishLinks_CollectRemaining(existing, existingElements);
    // The elements to prepare are added without a test for repeats, as the layer search works with
    // a set.
    for (const auto& entry : toPrepare) existingElements.Push(entry.key);
    GSErrCode err = Roombook_PrepareFinishReuse(rooms, existing, context);
    if (err != NoError) {
        report_error("RoomBook", "Cannot prepare existing finish updates", err, APINULLGuid);
        return err;
    }

    // What the reuse left in the table has no piece to take it over, so it is either deleted at
    // once or kept for a mesh floor.
    FinishLinks_CollectRemaining(existing, remainingFinishes);
    const GS::HashSet<API_Guid> meshFinishes = MeshFloor_CollectFinishes(rooms, existing, context, false);
    GS::Array<API_Guid> obsolete;
    GS::Array<API_Guid> keptMeshFinishes;
    // An element linked to two zones is listed under both; one delete is enough.
    GS::HashSet<API_Guid> sorted;
    for (const API_Guid& guid : remainingFinishes) {
        if (!sorted.Add(guid)) continue;
        (meshFinishes.Contains(guid) ? keptMeshFinishes : obsolete).Push(guid);
    }

    // Starts empty and is filled at the first drawn slab, so the property search is done once for
    // the whole run.
    SkirtingTargets skirting;
    const GS::UniString title = "Draw finishing element(s)";
    const GS::UniString undoName = GetMessageText(DrawUndoMessage);
    // Results are gathered here and handed over only after success, so a rollback leaves the
    // caller's list as it was.
    GS::Array<RoomBookFinishResult> drawn;
    DrawRoomsScope scope{toPrepare, obsolete, keptMeshFinishes, existing, existingElements, rooms, stories,
                         links,     context,  queue, skirting,  title,    counter,          drawn, results != nullptr};

    const GroupSuspensionGuard suspension;
    err = ACAPI_CallUndoableCommand(undoName, [&scope]() -> GSErrCode { return Roombook_DrawRooms(scope); });
    // The host takes back what the command did when the lambda returns an error, so the caller
    // finds the old elements in the model.
    if (err != NoError) {
        report_error("RoomBook", "Finish update rolled back", err, APINULLGuid);
        return err;
    }
    if (results != nullptr) *results = drawn;
    return NoError;
}

GSErrCode Roombook_Draw(FinishLinkTable& existing, GS::Array<API_Guid>& remainingFinishes,
                        GS::HashTable<API_Guid, OtdRoom>& rooms, const GS::Array<Story>& stories,
                        RoomBookContext& context, const GS::HashTable<API_Guid, bool>& toPrepare,
                        ParamDictByElement& queue, const Int32* kinds, Int32 kindCount, Int32& counter,
                        GS::Array<RoomBookFinishResult>* results)
{
    LinkTable links;
    const GSErrCode err = Roombook_DrawPieces(existing, remainingFinishes, rooms, stories, context, toPrepare, queue,
                                              links, counter, results);
    // A failed drawing was rolled back, so there are no elements to link.
    if (err != NoError) return err;
    // A cancel reported here comes after the elements were drawn and linked. It does not undo
    // them, unlike a cancel during the drawing.
    return FinishLinks_Write(links, queue, kinds, kindCount, counter) ? NoError : APIERR_CANCEL;
}

}  // namespace Roombook
