#pragma once
// What a zone-finishing run holds: its rooms, the memo of its host reads and the tables that
// tie elements, zones and finishing elements together.
#include <array>
#include <memory>

#include "API/APIGuid.hpp"
#include "API/ElementRecords.hpp"
#include "API/Elements.hpp"
#include "ClassificationFunc.hpp"
#include "GS/Array.hpp"
#include "GS/HashTable.hpp"
#include "GS/Pair.hpp"
#include "GS/Types.hpp"
#include "GS/UniString.hpp"
#include "Geometry/Polygon2D.hpp"
#include "ParamValue.hpp"
#include "Story.hpp"
#include "roombook/records/RoomSurfaceRecords.hpp"
#include "roombook/records/RoombookRecords.hpp"

namespace Roombook {

// element type → element → zones. The draw stage keeps a second one, parent → finishing
// elements; the two are never mixed.
using LinkTable = GS::HashTable<Int32, GS::HashTable<API_Guid, GS::Array<API_Guid>>>;
// element type → the elements whose parameters the run reads; 17 holds the zone list.
using ElementsByType = GS::HashTable<Int32, GS::Array<API_Guid>>;
// owner wall → its openings as read, in the order met.
using OpeningTable = GS::HashTable<API_Guid, GS::Array<OtdOpening>>;
// zone → the slabs overlapping it in plan, no duplicates.
using ZoneSlabTable = GS::HashTable<API_Guid, GS::Array<API_Guid>>;
// zone → base element → TypeOtd or 0 → finishing elements, each true while it may be reused.
// The null base element holds the finishes whose base could not be found, the zone itself the
// floor-classified skirting beams linked to no base element.
using FinishLinkTable =
    GS::HashTable<API_Guid, GS::HashTable<API_Guid, GS::HashTable<Int32, GS::HashTable<API_Guid, bool>>>>;

// Appends the zone to the element's list, duplicates included; nothing for a null GUID.
void LinkTable_Add(const API_Guid& elementGuid, const API_Guid& zoneGuid, Int32 kind, LinkTable& table);
// Appends, duplicates included; nothing for a null GUID.
void ElementsByType_Add(const API_Guid& elementGuid, Int32 elementType, ElementsByType& table);

// ---- the read memo ----

struct ElementRead {
    API_Element element;  // header guid set to the one asked for
    Int32 errorCode = 0;
};

struct ClassificationRead {
    GS::Array<GS::Pair<API_Guid, API_Guid>> items;  // system, item; host order
    Int32 errorCode = 0;
};

// One request for the elements connected to an element; the first four fields are its key.
struct ConnectedElementsRead {
    API_ElemTypeID typeId = API_ZombieElemID;
    Int32 filterBits = 0;
    Int32 variationId = 0;
    API_Guid renovationFilterGuid;
    GS::Array<API_Guid> guids;
    Int32 errorCode = 0;
};

struct RoomRelationValues {
    GS::HashTable<Int32, GS::Array<API_Guid>> elementsByType;  // generic variation only
    GS::Array<RoomWallPart> wallParts;
    GS::Array<RoomBeamPart> beamParts;
};

// Every host read of one run, with its error code, so that each element is read once and a
// failed read keeps failing the same way.
struct ReadCache {
    GS::HashTable<API_Guid, RoomSurfaceSnapshot> snapshots;
    // An element record is large: each stands in an allocation of its own, so that the table's
    // growth moves and over-reserves pointers, not records.
    GS::HashTable<API_Guid, std::shared_ptr<const ElementRead>> elements;
    GS::HashTable<API_Guid, ClassificationRead> classifications;
    GS::HashTable<API_Guid, RoomRelationValues> roomRelations;
    GS::HashTable<API_Guid, GS::Array<ConnectedElementsRead>> connected;
};

// ---- the room ----

// The slots of OtdRoom::materials.
enum : Int32 {
    Material_Up = 0,
    Material_Main = 1,
    Material_Down = 2,
    Material_Column = 3,
    Material_Reveals = 4,
    Material_Floor = 5,
    Material_Ceil = 6,
    Material_FloorSkirting = 7,  // by-type key only
    Material_CeilCornice = 8,    // by-type key only
    Material_Zone = 9,           // the zone's own material number; the default slot
    MaterialSlotCount = 10,
};

// One zone of a run with everything found around it and the pieces computed for it. The wall
// bands from the floor up: [0, downHeight], [downHeight, mainTop], [mainTop, height].
struct OtdRoom {
    std::array<FinishMaterial, MaterialSlotCount> materials;
    GS::UniString skirtingLengthKey;
    GS::UniString corniceLengthKey;
    GS::UniString revealAreaKey;
    double height = 0.0;  // rounded to 0.001
    double level = 0.0;   // absolute, rounded to 0.001
    Int16 story = 0;
    GS::HashTable<API_Guid, GS::Array<Geometry::Sector>> wallEdges;  // wall → edges it was found along
    GS::Array<Geometry::Sector> outlineEdges;  // item k − 1 is room edge k
    RoomSurfaceCandidates candidates;
    ZoneMemoPartition partition;
    GS::Array<RoomWallPart> wallParts;
    GS::Array<RoomBeamPart> beamParts;
    double downHeight = 0.0;
    double mainHeight = 0.0;
    double upHeight = 0.0;
    double mainTop = 0.0;
    OtdSlab zoneSlab;
    GS::Array<API_Guid> floorSlabs;
    GS::Array<API_Guid> ceilingSlabs;
    GS::Array<RoomSurfaceSource> surfaceSources;
    GS::Array<MeshFloorSource> meshFloorSources;
    GS::Array<OtdWall> straightWallPieces;
    GS::Array<OtdWall> profileWallPieces;
    GS::Array<ProfileWallOwnerSection> profileSections;
    GS::HashTable<API_Guid, bool> surfaceWalls;  // left out of the partition
    Geometry::MultiPolygon2D profileRegion;
    GS::Array<ProfileFloorSource> profileFloorSources;
    GS::Array<OtdSlab> slabCandidates;
    GS::Array<OtdWall> walls;
    GS::Array<OtdSlab> slabs;
    GS::Array<OtdBeam> skirtings;
    GS::Array<OtdBeam> cornices;
    GS::Array<OtdBeam> floorEdgeStrips;
    bool hasCeil = true;
    bool hasFloor = true;
    bool ceilBySlab = false;
    bool floorBySlab = false;
    GS::UniString ceilingType;
    GS::UniString corniceType;
    GS::UniString floorType;
    GS::UniString skirtingType;
    GS::UniString wallType;
    API_Guid zoneGuid;
    bool collected = true;  // cleared when collection fails or the room is too low
    bool createElements = true;
    bool createCeil = true;
    bool createFloor = true;
    bool createWall = true;
    bool createColumn = true;
    bool createReveal = true;
};

// Drops what only collection and calculation read (sources, candidates, partitions, work
// pieces), keeping the final pieces, materials, flags and keys the results and drawing use.
void OtdRoom_ReleaseCalculation(OtdRoom& room);

// ---- the run ----

struct RoomBookContext {
    GS::HashTable<GS::UniString, ClassificationFunc::ClassificationValues> classMap;  // by full class id
    GS::HashTable<API_Guid, bool> classItems;  // finishing items: their elements are never sources
    GS::Array<Story> stories;
    ReadCache readCache;
    GS::Array<API_Guid> remainingFinishes;
    FinishLinkTable existingFinishes;
    GS::HashTable<API_Guid, OtdRoom> rooms;  // by zone
    LinkTable links;
    ParamDictByElement requests;
    ParamValue layerRule;
    ParamDict layerDict;
    GS::HashTable<GS::UniString, MatarialToFavorite> favorites;  // by lower-cased, trimmed name
    ElementsByType elementsByType;
    OpeningTable openings;
    ZoneSlabTable zoneSlabs;
    GS::HashTable<API_Guid, GS::Array<MeshFloorSource>> meshFloorSources;  // by zone
    const Int32* relationKinds = nullptr;  // a constant list of the program's
    Int32 relationKindCount = 0;
    // Off, the passes over pairs weigh every pair, as the tests that compare both ways need.
    bool planPrefilters = true;
    // Off, every element's requests are made at once and keep all their read values, as the
    // tests that compare both ways need.
    bool leanReading = true;
};

// Drops, once every room is calculated (each room has dropped its own work tables), the run's
// tables and reads only collection and calculation use; the drawing's reads (connections,
// classifications) stay.
void RoomBookContext_ReleaseCalculation(RoomBookContext& context);

}  // namespace Roombook
