#pragma once
// Floor and ceiling pieces of a room from its slabs, its zone and its meshes: each point of the
// zone is finished by the nearest slab in reach (the highest for floors, the lowest for
// ceilings), a floor slab standing above the zone's floor gets side pieces along its free edges,
// and where meshes carry the floor the slab pieces give way to the mesh floor domains.
#include <limits>

#include "API/APIGuid.hpp"
#include "GS/Array.hpp"
#include "GS/Types.hpp"
#include "Geometry/Polygon2D.hpp"
#include "roombook/records/RoomSurfaceRecords.hpp"
#include "roombook/records/RoombookRecords.hpp"
#include "roombook/records/RoombookTables.hpp"

namespace Roombook {

// A slab piece that may finish part of a zone, with the height range of its source body. The
// zone's own piece has an empty range, so it never gets side pieces.
struct SlabCandidate {
    OtdSlab slab;
    double zmin = std::numeric_limits<double>::infinity();
    double zmax = -std::numeric_limits<double>::infinity();
    bool zonePiece = false;
};

struct FloorPieceResult {
    GS::Array<OtdSlab> pieces;
    GS::Array<OtdWall> sidePieces;
    Geometry::MultiPolygon2D meshDomainRegion;  // where mesh domains replaced the slab pieces
    Geometry::MultiPolygon2D changedRegion;     // where the pieces differ from the slab projection
    double ambiguousArea = 0.0;
};

// Fills the room's slab pieces and adds slab side pieces to its wall pieces. Reports under
// "Surface finish"; false when the floor (without meshes) or the ceiling cannot be projected,
// or when the floor cannot be resolved against its meshes.
bool OtdRoom_ProjectSlabFinishes(OtdRoom& room, FloorDomainTrace& trace);

// The region to finish (from the zone's snapshot, or its polygon) and the pieces of the listed
// slabs within reach of the zone's level, for kind 8 (floors) or 9 (ceilings). A null zone
// snapshot, slab candidate list, support trace, reference level or zone polygon is not given.
// With a support trace, every floor piece accepted is recorded as a slab support.
bool SlabFinish_CollectCandidates(const RoomSurfaceSnapshot* zoneSnapshot, const GS::Array<RoomSurfaceSource>& sources,
                                  const GS::Array<API_Guid>& slabGuids, Int32 kind, Int16 story,
                                  const GS::Array<OtdSlab>* roomSlabCandidates, Geometry::MultiPolygon2D& region,
                                  GS::Array<SlabCandidate>& candidates, FloorDomainTrace* supports,
                                  const double* referenceLevel, const Geometry::Polygon2D* zonePolygon);

// Gives each part of the region to one candidate and appends the pieces (and, with a zone piece
// and a side output, the slab side pieces). Same-level overlaps of slabs are finished by none;
// their area is added to `ambiguousArea`. Nothing is appended on failure.
bool SlabFinish_Project(const RoomSurfaceSnapshot* zoneSnapshot, const GS::Array<RoomSurfaceSource>& sources,
                        const GS::Array<API_Guid>& slabGuids, Int32 kind, Int16 story, GS::Array<OtdSlab>& pieces,
                        double& ambiguousArea, const OtdSlab* zonePiece, bool bySlab, GS::Array<OtdWall>* sidePieces,
                        const GS::Array<OtdSlab>* roomSlabCandidates, const double* referenceLevel,
                        const Geometry::Polygon2D* zonePolygon);

// The floor projection resolved against the mesh floor domains; with a trace, the slab and mesh
// supports and their shares in the resulting pieces are recorded and checked.
bool FloorPieces_FromSlabsAndMeshes(const RoomSurfaceSnapshot* zoneSnapshot,
                                    const GS::Array<RoomSurfaceSource>& sources, const GS::Array<API_Guid>& slabGuids,
                                    Int16 story, const OtdSlab* zonePiece, bool bySlab,
                                    const GS::Array<OtdSlab>* roomSlabCandidates, const double* referenceLevel,
                                    const Geometry::Polygon2D* zonePolygon,
                                    const GS::Array<MeshFloorSource>& meshSources, FloorPieceResult& result,
                                    FloorDomainTrace* trace);
// The same, added to running totals; the new trace entries point past the pieces and supports
// already accumulated. The totals stay as they were on failure.
bool FloorPieces_Accumulate(const RoomSurfaceSnapshot* zoneSnapshot, const GS::Array<RoomSurfaceSource>& sources,
                            const GS::Array<API_Guid>& slabGuids, Int16 story, const OtdSlab* zonePiece, bool bySlab,
                            const GS::Array<OtdSlab>* roomSlabCandidates, const double* referenceLevel,
                            const Geometry::Polygon2D* zonePolygon, const GS::Array<MeshFloorSource>& meshSources,
                            FloorPieceResult& total, FloorDomainTrace* trace);

// The domain pieces, then what the slab pieces keep outside the domain region, merged; `indexMap`
// takes each mesh piece's position in the domain pieces to its position in the result. False,
// with the outputs untouched, when the domain pieces do not make up the region or the result
// pieces overlap.
bool OtdSlabs_ReplaceByDomains(const GS::Array<OtdSlab>& slabPieces, const GS::Array<OtdSlab>& domainPieces,
                               const Geometry::MultiPolygon2D& domainRegion, GS::Array<OtdSlab>& result,
                               GS::Array<Int32>& indexMap);

// Unites the horizontal floor pieces of one slab that agree in everything but their polygon.
// With an index map: one entry per piece given, the output position of each mesh piece, -1 for
// the others. The geometry library's exceptions pass on to the caller.
void OtdSlabs_MergeSameSource(GS::Array<OtdSlab>& pieces, GS::Array<Int32>* indexMap);

// Where two piece lists differ: what either has that the other does not cover with a piece of
// the same source in the same plane, united. Exceptions pass on to the caller.
Geometry::MultiPolygon2D Polygons_UnsharedAreas(const GS::Array<OtdSlab>& a, const GS::Array<OtdSlab>& b);
// The pieces' polygons, in order, not united.
Geometry::MultiPolygon2D OtdSlabs_ToPolygons(const GS::Array<OtdSlab>& pieces);

// The piece's reference level, when finite and within [low − 1e-6, high + 1e-6].
bool OtdSlab_LevelInRange(const OtdSlab& piece, double low, double high, double& z);

}  // namespace Roombook
