#pragma once
// Floors that rest on meshes: which meshes lie under which zones, the planes of their upward
// faces, and one floor region of a zone resolved into floor domains where the highest mesh face
// or slab piece wins. Every refusal returns false and leaves the outputs as they were.
#include "API/APIGuid.hpp"
#include "GS/Array.hpp"
#include "GS/HashTable.hpp"
#include "GS/Types.hpp"
#include "Geometry/Polygon2D.hpp"
#include "roombook/records/RoomSurfaceRecords.hpp"
#include "roombook/records/RoombookRecords.hpp"
#include "roombook/records/RoombookTables.hpp"

namespace Roombook {

// A floor candidate and, once candidates are merged, a floor domain; lives inside one resolution.
struct MeshFloorDomain {
    OtdSlab piece;
    Geometry::MultiPolygon2D polygon;
    GS::Array<OtdSlab> members;    // empty for a candidate
    GS::Array<Int32> supports;     // into the trace's mesh supports
};

// Fills zone → meshes under it. Reports under "Mesh discovery" and returns false when a mesh
// cannot be read; a mesh that overlaps no zone is never read. `prefilter` off weighs every mesh
// against every zone, where on only the zones whose plan box meets the mesh's are.
bool MeshFloor_Discover(GS::HashTable<API_Guid, GS::Array<MeshFloorSource>>& sources,
                        const GS::HashTable<API_Guid, bool>& classItems,
                        const GS::HashTable<API_Guid, Geometry::Polygon2D>& zonePolygons, ReadCache* cache,
                        bool prefilter = true);

// The plane of a face that is not vertical, and its plan polygons appended to `polygons`. The
// plane's level and reference point are the face's first vertex.
bool RoomSurface_ToFloorPlane(const RoomSurface& face, OtdSlab& plane, Geometry::MultiPolygon2D& polygons);

// The planes of a and b are one plane over every vertex of the region (within 1e-6).
bool OtdSlab_CoincidesOver(const OtdSlab& a, const OtdSlab& b, const Geometry::MultiPolygon2D& region);

// Appends the part of the region where plane a lies at or below plane b.
bool Polygons_WhereNotAbove(const Geometry::MultiPolygon2D& region, const OtdSlab& a, const OtdSlab& b,
                            Geometry::MultiPolygon2D& result);

// Smaller slope in x, then in y, then the lower plane at the origin first.
bool MeshFloorDomain_Less(const MeshFloorDomain& a, const MeshFloorDomain& b);
double MeshFloorDomain_ZAt(const MeshFloorDomain& domain, double x, double y);

// Resolves one floor polygon of a zone: appends the floor pieces to `pieces`, replaces `covered`
// by the area the mesh candidates cover and, with a trace, appends the mesh supports and their
// shares in the pieces. Nothing changes on failure.
bool MeshFloor_ResolveDomainsTraced(const Geometry::MultiPolygon2D& region, double referenceLevel, Int16 story,
                                    const GS::Array<MeshFloorSource>& sources, const GS::Array<OtdSlab>& slabPieces,
                                    GS::Array<OtdSlab>& pieces, Geometry::MultiPolygon2D& covered,
                                    FloorDomainTrace* trace);
bool MeshFloor_ResolveDomains(const Geometry::MultiPolygon2D& region, double referenceLevel, Int16 story,
                              const GS::Array<MeshFloorSource>& sources, const GS::Array<OtdSlab>& slabPieces,
                              GS::Array<OtdSlab>& pieces, Geometry::MultiPolygon2D& covered);

// Appends, for each piece of a, its polygon less where a piece of b of the same source lies in
// the same plane over it. The geometry library's exceptions pass on to the caller.
void OtdSlabs_AddUnsharedAreas(Geometry::MultiPolygon2D& result, const GS::Array<OtdSlab>& a,
                               const GS::Array<OtdSlab>& b);

// Valid for resolution: a mesh, read into a snapshot of itself that holds bodies or none.
bool MeshFloorSource_IsValid(const MeshFloorSource& source);

// The horizontal plane at that level.
OtdSlab LevelPlane(double level);

// What a code-1 mesh body stands on: its downward faces where they lie at or below the level
// plane, unified. False for a face that cannot be read, converted or cut.
bool MeshBody_Underside(const RoomSurfaceBody& body, const OtdSlab& levelPlane, Geometry::MultiPolygon2D& underside,
                        bool& hasDownward);

}  // namespace Roombook
