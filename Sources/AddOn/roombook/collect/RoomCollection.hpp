#pragma once
// Collect, the first stage of a run: it takes the chosen zones and gives rooms (heights, edges,
// walls along the edges, own floor pieces, surface sources), the zones' and openings'
// parameters, the elements around each zone as openings, wall strips and slab entries, and the
// finishes an earlier run left with their links. It only reads the project.
//
// Here the run's zones become rooms with their heights, edges,
// relations, walls found along their edges, own floor pieces and surface sources; the link
// table says which element belongs to which zone, and the elements are then turned into
// openings, wall strips and slab entries.
#include "API/APIGuid.hpp"
#include "API/Coords.hpp"
#include "API/ElementFilter.hpp"
#include "API/ElementMemo.hpp"
#include "API/ElementRecords.hpp"
#include "API/Elements.hpp"
#include "API/Relations.hpp"
#include "GS/Array.hpp"
#include "GS/HashTable.hpp"
#include "GS/Types.hpp"
#include "GS/UniString.hpp"
#include "Geometry/Polygon2D.hpp"
#include "Story.hpp"
#include "roombook/records/RoombookTables.hpp"

namespace Roombook {

// Window, door, wall, column, slab, zone, beam: openings first, so that the opening table is
// complete before any wall strip is cut.
extern const Int32 RelationKinds[7];
constexpr Int32 RelationKindCount = 7;

// Stores the relation kinds, reads the finishing classification and the stories, builds the
// zone-slab table and discovers the meshes under the zones. False, with one report, when a
// zone's polygon cannot be read; false when mesh discovery fails.
bool RoomBook_PrepareZones(RoomBookContext& context, const GS::Array<API_Guid>& zones);

// Collects every zone into the room table; false when the user cancelled or the openings of a
// linked wall could not be read.
bool RoomBook_CollectRooms(const GS::Array<API_Guid>& zones, RoomBookContext& context,
                           const GS::UniString& progressTitle, Int32& progressCounter);

// Fills the room of one zone and links what belongs to it; false, with the room left out,
// when the zone cannot be read, is too low, or nothing was found around it.
bool OtdRoom_CollectInfo(const GS::Array<Story>& stories, const API_Guid& zoneGuid, OtdRoom& room,
                         LinkTable& links, const ZoneSlabTable& zoneSlabs, ReadCache* cache,
                         const GS::HashTable<API_Guid, GS::Array<MeshFloorSource>>& meshFloorSources);

// Height and absolute level, each rounded to 0.001.
void OtdRoom_SetHeightAndLevel(const API_Element& zone, double absoluteBaseLevel, OtdRoom& room);

// Outline edges: one per vertex index of the memo polygon (item k − 1 is room edge k), a
// zero-length edge closing each contour. Search edges: the wall reductions that coincide with
// an outline reduction. Both stay empty when the reductions cannot be enumerated.
void OtdRoom_ZoneEdges(const API_ElementMemo& memo, const API_Element& zone, GS::Array<Geometry::Sector>& searchEdges,
                       GS::Array<Geometry::Sector>& outlineEdges);

// Turns the linked elements into openings, wall strips and slab entries, openings first; false
// only when the user cancelled.
bool RoomBook_CollectElements(RoomBookContext& context, const GS::UniString& progressTitle, Int32& progressCounter);

// Each element's zone list of the relation kinds without repeats.
void RoomRelations_UniqueElements(LinkTable& links);

void GuidSet_ToArray(const GS::HashTable<API_Guid, bool>& set, GS::Array<API_Guid>& array);

// Re-reads the 3D snapshots of the room's mesh floor sources just before they are used; false
// when a mesh changed kind or its snapshot is unusable, and then the room keeps its sources.
bool OtdRoom_RefreshMeshFloorSnapshots(OtdRoom& room, ReadCache* cache);

// ---- host reading ----

struct ElementSearchPars {
    API_ElemType type;
    API_ElemFilterFlags filterBits = APIFilt_None;
    API_Coord3D loc;  // z absolute
};

// The element of the type at the point; the null GUID with the host's code when there is none.
GSErrCode Element_SearchByCoord(const ElementSearchPars& pars, API_Guid& found);

// The edges of a zone's area reductions, by reduction kind.
struct ReductionSectors {
    GS::Array<Geometry::Sector> walls;    // kind 2
    GS::Array<Geometry::Sector> columns;  // kind 3
    GS::Array<Geometry::Sector> outline;  // kind 1
    GS::Array<Geometry::Sector> lower;    // kind 5
};

// Enumerates the zone's reductions into `sectors`; the host's code.
GSErrCode RoomReductions_Collect(const API_Guid& zoneGuid, ReductionSectors& sectors);
// The enumeration's callback: sorts the polygon's edges into the lists of the enumeration in
// progress (none outside one) and releases the polygon.
void RoomReductions_CollectSectors(API_RoomReductionPolyType* polygon);

}  // namespace Roombook
