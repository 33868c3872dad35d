#pragma once
// Draw, the last stage: it takes the rooms with their pieces and the earlier finishes and changes
// the project in one undoable command: elements drawn from Favorites or reused, old ones
// removed, grouped, classed and linked, and the zones' results written.
#include "API/APIGuid.hpp"
#include "GS/Array.hpp"
#include "GS/HashSet.hpp"
#include "GS/HashTable.hpp"
#include "GS/Types.hpp"
#include "GS/UniString.hpp"
#include "ParamValue.hpp"
#include "Story.hpp"
#include "roombook/records/RoombookTables.hpp"
#include "roombook/results/FinishResults.hpp"

namespace Roombook {

// Every failure is reported and ends the stage; results, when given, are filled only when the
// drawing command succeeded. 0; APIERR_CANCEL when the user stopped the drawing (rolled back) or
// the closing synchronisation; else the code that rolled the drawing back.
GSErrCode Roombook_Draw(FinishLinkTable& existing, GS::Array<API_Guid>& remainingFinishes,
                   GS::HashTable<API_Guid, OtdRoom>& rooms, const GS::Array<Story>& stories,
                   RoomBookContext& context, const GS::HashTable<API_Guid, bool>& toPrepare,
                   ParamDictByElement& queue, const Int32* kinds, Int32 kindCount, Int32& counter,
                   GS::Array<RoomBookFinishResult>* results);
// Roombook_Draw up to the links: the drawing command alone, its links (parent → finishing
// elements, by kind) added to links for FinishLinks_Write.
GSErrCode Roombook_DrawPieces(FinishLinkTable& existing, GS::Array<API_Guid>& remainingFinishes,
                              GS::HashTable<API_Guid, OtdRoom>& rooms, const GS::Array<Story>& stories,
                              RoomBookContext& context, const GS::HashTable<API_Guid, bool>& toPrepare,
                              ParamDictByElement& queue, LinkTable& links, Int32& counter,
                              GS::Array<RoomBookFinishResult>* results);

// The two zone-independent properties a drawn floor's skirting goes to. An empty name: not
// searched yet; " ": searched and not found.
struct SkirtingTargets {
    ParamValue type;
    ParamValue length;
};

// What the drawing command works on; everything it changes outlives it.
struct DrawRoomsScope {
    const GS::HashTable<API_Guid, bool>& toPrepare;
    const GS::Array<API_Guid>& obsolete;
    const GS::Array<API_Guid>& keptMeshFinishes;
    const FinishLinkTable& existing;
    const GS::Array<API_Guid>& existingElements;  // every earlier finishing element of the run's zones
    GS::HashTable<API_Guid, OtdRoom>& rooms;
    const GS::Array<Story>& stories;
    LinkTable& links;
    RoomBookContext& context;
    ParamDictByElement& queue;
    SkirtingTargets& skirting;
    const GS::UniString& title;
    Int32& counter;
    GS::Array<RoomBookFinishResult>& results;
    bool wantResults = false;
};

// Shows and unlocks every layer the drawing writes on: those of the Favorites (or tool defaults)
// the pieces of the creating rooms are drawn from, of the window Favorite where walls have
// openings, and of the existing elements, each reported. A layer that cannot be opened gives its code.
GSErrCode FinishLayers_Open(const GS::HashTable<API_Guid, OtdRoom>& rooms, const GS::Array<API_Guid>& existing);

// The body of the drawing command: 0, or the code that rolls it back.
GSErrCode Roombook_DrawRooms(DrawRoomsScope& scope);

// Queues the skirting type and length of a drawn, valid slab piece for its element.
void OtdSlab_QueueSkirtingInfo(ParamDictByElement& queue, ParamValue& typeTarget, ParamValue& lengthTarget,
                               const OtdSlab& piece);

// How many elements FinishLinks_Write reads back and writes at a time.
constexpr USize LinkBatchSize = 256;

// Queues the zone and base-element links of the drawn elements and writes the queue in an undo
// step of its own, which a cancel does not stop; the changed elements are synchronised while
// monitoring is on. False when the user cancelled that synchronisation. The links are chosen
// first and written batchSize elements at a time, with the result of one queue written at once;
// the queue is left empty.
bool FinishLinks_Write(LinkTable links, ParamDictByElement& queue, const Int32* kinds, Int32 kindCount,
                       Int32& counter, USize batchSize = LinkBatchSize);

// The existing finishing elements of the drawable mesh floor pieces; with onlyFailed only of the
// pieces whose error code is not 0.
GS::HashSet<API_Guid> MeshFloor_CollectFinishes(const GS::HashTable<API_Guid, OtdRoom>& rooms,
                                                const FinishLinkTable& existing, const RoomBookContext& context,
                                                bool onlyFailed);

// Appends every finishing element of the map, in map order.
void FinishLinks_CollectRemaining(const FinishLinkTable& existing, GS::Array<API_Guid>& guids);

}  // namespace Roombook
