/*
 * Records which slab pieces a room's floor came from and checks that the finished floor pieces are
 * still backed by the slab and mesh geometry behind them. Supports are the source areas, and
 * shares (the winners) tie a part of a support to a floor piece. Slab supports are added first,
 * the coverage check turns them into slab shares, and the later checks only read the trace. Shares
 * name supports and pieces by array position, so those positions must still be right for
 * `room.slabs` when the final checks run. The public checks turn a GS exception into false, so
 * geometry that cannot be computed counts as not proven.
 */
#include "roombook/collect/FloorProvenance.hpp"

#include <algorithm>
#include <cmath>

#include "GS/Exception.hpp"
#include "Geometry/Polygon2DOperations.hpp"
#include "roombook/collect/MeshFloorDomains.hpp"
#include "roombook/records/FinishGeometry.hpp"
#include "roombook/records/GeometryPrimitives.hpp"

namespace Roombook {

namespace {

// One tolerance serves for lengths, levels, areas and the upward part of a normal, so changing it
// shifts all of these tests at once.
constexpr double Tiny = 1e-6;
constexpr Int32 MeshType = 10;
constexpr Int32 SlabType = 8;

template <class T>
bool InRange(Int32 index, const GS::Array<T>& items)
{
    // The sign is tested before the cast, which would turn -1 into a huge unsigned number.
    return index >= 0 && static_cast<UIndex>(index) < items.GetSize();
}

bool Polygons_DifferBy(const Geometry::MultiPolygon2D& a, const Geometry::MultiPolygon2D& b)
{
    return Polygons_TotalArea(Geometry::Subtract(a, b)) > Tiny || Polygons_TotalArea(Geometry::Subtract(b, a)) > Tiny;
}

// Both directions are needed, since a one-way test would also accept an area that is merely larger
// than the other.
bool CoverEachOther(const Geometry::MultiPolygon2D& a, const Geometry::MultiPolygon2D& b)
{
    return Polygons_IsCoveredBy(a, b) && Polygons_IsCoveredBy(b, a);
}

bool SlabSupport_Matches(const SlabFloorFiniteSupport& support, const OtdSlab& piece)
{
    return support.elementGuid == piece.draw.baseGuid && support.elementType == piece.draw.baseType;
}

// Cuts each slab-based piece against the supports of the same element, records the overlaps as
// shares and demands that together they fill the piece. Shares are pushed as they are found, so
// they remain in the trace when the result is false, and a second call appends them again.
bool CheckCoverage(FloorDomainTrace& trace, const GS::Array<OtdSlab>& pieces)
{
    for (UIndex i = 0; i < pieces.GetSize(); ++i) {
        const OtdSlab& piece = pieces[i];
        if (piece.draw.baseType != SlabType) continue;
        const bool flat = piece.slopeX == 0.0 && piece.slopeY == 0.0 && std::isfinite(piece.level);
        Geometry::MultiPolygon2D covered;
        for (UIndex j = 0; j < trace.slabSupports.GetSize(); ++j) {
            const SlabFloorFiniteSupport& support = trace.slabSupports[j];
            if (!SlabSupport_Matches(support, piece)) continue;
            const Geometry::MultiPolygon2D share = Geometry::Intersect(support.supportPolygon, {piece.polygon});
            // A sloped piece gets no share at all and so fails below if it has any area. The
            // negated comparison also skips a support whose level is NaN.
            if (share.IsEmpty() || !flat || !(std::fabs(support.piece.level - piece.level) <= Tiny)) continue;
            trace.slabWinners.Push({static_cast<Int32>(j), static_cast<Int32>(i), share});
            covered.Append(share);
        }
        // Shares of different supports may overlap or abut, so they are unified before being
        // compared with the piece.
        if (Polygons_DifferBy({piece.polygon}, Geometry::Unify(covered))) return false;
    }
    return true;
}

// Two snapshots of the same mesh give null just like none, because it would be unclear which one
// the support came from.
const MeshFloorSource* Room_FindMeshSource(const OtdRoom& room, const API_Guid& mesh)
{
    const MeshFloorSource* found = nullptr;
    for (const MeshFloorSource& source : room.meshFloorSources) {
        if (source.elementGuid != mesh) continue;
        if (found != nullptr) return nullptr;
        found = &source;
    }
    return found;
}

// The one face of the snapshot the support names; null for none or several.
const RoomSurface* Snapshot_FindFace(const MeshFloorSource& source, Int32 bodyIndex, Int32 polygonIndex,
                                     const RoomSurfaceBody*& body)
{
    // Cleared first because the loop uses null to detect a second body with the same index. The
    // caller gets the body even when no single face is found in it.
    body = nullptr;
    for (const RoomSurfaceBody& candidate : source.bodies) {
        if (candidate.bodyIndex != bodyIndex) continue;
        if (body != nullptr) return nullptr;
        body = &candidate;
    }
    if (body == nullptr) return nullptr;
    const RoomSurface* found = nullptr;
    for (const RoomSurface& face : body->faces) {
        if (face.bodyIndex != bodyIndex || face.polygonIndex != polygonIndex) continue;
        if (found != nullptr) return nullptr;
        found = &face;
    }
    return found;
}

// Computes a mesh support afresh from the room's snapshot of the mesh and compares it with the
// recorded one, so a support that was altered or whose source has changed does not pass.
bool MeshSupport_Rederives(const OtdRoom& room, const MeshFloorFiniteSupport& s)
{
    const MeshFloorSource* source = Room_FindMeshSource(room, s.meshGuid);
    if (source == nullptr || !MeshFloorSource_IsValid(*source) || source->elementType != s.sourceType ||
        s.sourceGuid != source->sourceGuid)
        return false;
    if (s.bodyIndex <= 0 || s.polygonIndex <= 0) return false;
    const RoomSurfaceBody* body = nullptr;
    const RoomSurface* face = Snapshot_FindFace(*source, s.bodyIndex, s.polygonIndex, body);
    // Only a non-analytic face pointing upwards can carry floor. Written as !(z > Tiny), the test
    // turns away a NaN normal too.
    if (face == nullptr || face->analytic != 0 || !(face->normal.z > Tiny) ||
        face->polygonAttribute != s.polygonAttribute)
        return false;

    OtdSlab plane;
    Geometry::MultiPolygon2D facePolygon;
    if (!RoomSurface_ToFloorPlane(*face, plane, facePolygon)) return false;
    const OtdSlab levelPlane = LevelPlane(room.level);
    Geometry::MultiPolygon2D carried;
    // The carried part is found in one of two ways, depending on the source: the face cut with the
    // underside of its body, or the face cut by height against the room's level plane. This must
    // match how the support was made, or the comparison below fails.
    if (source->codeOne) {
        Geometry::MultiPolygon2D underside;
        bool hasDownward = false;
        if (!MeshBody_Underside(*body, levelPlane, underside, hasDownward) || !hasDownward) return false;
        carried = Geometry::Intersect(facePolygon, underside);
    } else if (!Polygons_WhereNotAbove(facePolygon, plane, levelPlane, carried)) {
        return false;
    }
    // The plane, the whole face and the carried part must each agree; mutual coverage catches a
    // recorded area that is too small as well as one that is too large.
    return OtdSlab_IsCoplanarWith(plane, s.plane, facePolygon) && CoverEachOther(facePolygon, s.facePolygon) &&
           CoverEachOther(carried, s.supportPolygon);
}

// Proves a chain for one share: it lies within its support, the support within the mesh face, and
// the share also within the final piece on the same plane. The index test has to come first
// because the arrays are read right after it.
bool MeshShare_Holds(const OtdRoom& room, const FloorDomainTrace& trace, const MeshFloorWinnerContribution& c)
{
    if (!InRange(c.supportIndex, trace.meshSupports) || !InRange(c.pieceIndex, room.slabs) || c.polygon.IsEmpty())
        return false;
    const MeshFloorFiniteSupport& s = trace.meshSupports[c.supportIndex];
    const OtdSlab& r = room.slabs[c.pieceIndex];
    if (s.sourceType != MeshType || s.meshGuid == APINULLGuid || s.sourceGuid == APINULLGuid || s.bodyIndex <= 0 ||
        s.polygonIndex <= 0)
        return false;
    if (r.draw.typeOtd != TypeOtd_Floor || r.draw.baseType != MeshType || r.draw.baseGuid != s.meshGuid) return false;
    return OtdSlab_IsCoplanarWith(s.plane, r, c.polygon) && Polygons_IsCoveredBy(s.supportPolygon, s.facePolygon) &&
           Polygons_IsCoveredBy(c.polygon, s.supportPolygon) && Polygons_IsCoveredBy(c.polygon, {r.polygon});
}

// The same chain as for meshes, with the original slab piece in place of the mesh face.
bool SlabShare_Holds(const OtdRoom& room, const FloorDomainTrace& trace, const SlabFloorWinnerContribution& c)
{
    if (!InRange(c.supportIndex, trace.slabSupports) || !InRange(c.pieceIndex, room.slabs) || c.polygon.IsEmpty())
        return false;
    const SlabFloorFiniteSupport& s = trace.slabSupports[c.supportIndex];
    const OtdSlab& r = room.slabs[c.pieceIndex];
    if (s.elementType != SlabType || s.elementGuid == APINULLGuid) return false;
    if (r.draw.baseType != SlabType || r.draw.baseGuid != s.elementGuid || r.draw.typeOtd != TypeOtd_Floor)
        return false;
    return OtdSlab_IsCoplanarWith(s.piece, r, c.polygon) && Polygons_IsCoveredBy(s.supportPolygon, s.piecePolygon) &&
           Polygons_IsCoveredBy(c.polygon, s.supportPolygon) && Polygons_IsCoveredBy(c.polygon, {r.polygon});
}

// Each floor piece is covered by its own mesh shares and meets the others' no more than they
// may differ by.
bool FloorPiece_MatchesShares(const OtdSlab& r, Int32 index, const FloorDomainTrace& trace)
{
    Geometry::MultiPolygon2D own;
    for (const MeshFloorWinnerContribution& c : trace.meshWinners)
        if (c.pieceIndex == index) own.Append(c.polygon);
    own = Geometry::Unify(own);
    // Only a mesh-based floor needs mesh shares; a floor on another base ends here with true,
    // before the overlap test.
    if (own.IsEmpty()) return r.draw.baseType != MeshType;
    if (!Polygons_IsCoveredBy({r.polygon}, own)) return false;
    for (const MeshFloorWinnerContribution& c : trace.meshWinners) {
        if (c.pieceIndex == index) continue;
        // The allowed overlap depends on the other share's own area tolerance, so neighbours that
        // merely touch along an edge do not fail.
        if (Polygons_TotalArea(Geometry::Intersect({r.polygon}, c.polygon)) > Polygons_AreaTolerance(c.polygon))
            return false;
    }
    return true;
}

// Without mesh shares the only demand is that no floor piece claims a mesh as its base; slab
// shares are then not looked at. Otherwise each share is tested on its own first, and then each
// floor piece against the shares as a whole.
bool CheckFinalDomains(const OtdRoom& room, const FloorDomainTrace& trace)
{
    if (trace.meshWinners.IsEmpty()) {
        for (const OtdSlab& piece : room.slabs)
            if (piece.draw.typeOtd == TypeOtd_Floor && piece.draw.baseType == MeshType) return false;
        return true;
    }
    for (const MeshFloorWinnerContribution& c : trace.meshWinners)
        if (!MeshShare_Holds(room, trace, c)) return false;
    for (const SlabFloorWinnerContribution& c : trace.slabWinners)
        if (!SlabShare_Holds(room, trace, c)) return false;
    for (UIndex i = 0; i < room.slabs.GetSize(); ++i) {
        const OtdSlab& r = room.slabs[i];
        if (r.draw.typeOtd == TypeOtd_Floor && !FloorPiece_MatchesShares(r, static_cast<Int32>(i), trace))
            return false;
    }
    return true;
}

bool MeshPiece_HasShares(const FloorDomainTrace& trace, Int32 index)
{
    for (const MeshFloorWinnerContribution& c : trace.meshWinners)
        if (c.pieceIndex == index) return true;
    return false;
}

bool Segment_MeetsPolygon(const Geometry::Polygon2D& polygon, const Geometry::Sector& segment)
{
    // With the boundary included, a floor that ends exactly on the wall's line still meets it.
    // Touching at a single point gives a part of no length and does not count.
    for (const Geometry::Sector& part : Geometry::IntersectSegment(polygon, segment, Geometry::Boundary_Included))
        if (part.GetLength() > Tiny) return true;
    return false;
}

// Builds the strip of floor under the opening, from the wall's base line into the wall, and
// requires the floors to cover it wherever a mesh floor reaches the opening. An opening with no
// usable size has no strip to cover and gives true.
bool OpeningFloor_IsCovered(const OtdRoom& room, const FloorDomainTrace& trace, const OtdWall& wall,
                            const OtdOpening& opening)
{
    const double dx = wall.x1 - wall.x0;
    const double dy = wall.y1 - wall.y0;
    const double length = std::hypot(dx, dy);
    const double depth = Opening_CenterOffset(opening);
    for (const double value : {length, depth, opening.position, opening.width, opening.bottom, opening.height})
        if (!std::isfinite(value)) return true;
    // Also keeps the division by length further down from a zero divisor.
    if (length <= Tiny || depth <= Tiny || opening.width <= Tiny || opening.height <= Tiny) return true;
    // The position is the opening's middle along the wall, and the strip is cut to the wall's
    // ends. On a wall of 5.0, a position of 0.3 and a width of 1.0 give -0.2..0.8, which becomes
    // 0..0.8.
    const double s0 = std::max(0.0, opening.position - opening.width / 2.0);
    const double s1 = std::min(length, opening.position + opening.width / 2.0);
    if (s1 - s0 <= Tiny) return true;
    // (ux, uy) is the wall's unit direction and (uy, -ux) its right-hand normal: for a wall along
    // +x and a depth of 0.15 the strip is shifted by (0, -0.15).
    const double ux = dx / length;
    const double uy = dy / length;
    const Geometry::Point2D a{wall.x0 + s0 * ux, wall.y0 + s0 * uy};
    const Geometry::Point2D b{wall.x0 + s1 * ux, wall.y0 + s1 * uy};
    Geometry::Polygon2D stripPolygon;
    // Into the wall: the right-hand side of the piece's base line, as the floor runs into openings.
    Polygon_FromOffsetSegment(stripPolygon, a, b, depth * uy, -depth * ux);
    const Geometry::MultiPolygon2D strip = {stripPolygon};
    const Geometry::Point2D middle{(a.x + b.x) / 2.0, (a.y + b.y) / 2.0};

    for (UIndex i = 0; i < room.slabs.GetSize(); ++i) {
        const OtdSlab& r = room.slabs[i];
        if (r.draw.typeOtd != TypeOtd_Floor || r.draw.baseType != MeshType) continue;
        if (!MeshPiece_HasShares(trace, static_cast<Int32>(i))) continue;
        const double top = OtdSlab_ZAt(r, middle);
        // The floor must lie at or above the sill and below the head. For an opening from 0 to
        // 2.1, a floor at 0 counts, while floors at -0.1 and at 2.1 do not concern it.
        if (!(opening.bottom <= top + Tiny && top + Tiny < opening.bottom + opening.height)) continue;
        if (!Segment_MeetsPolygon(r.polygon, {a, b})) continue;
        // Floors on the same plane count together whatever their base, so a strip shared by two
        // pieces, or by a mesh and a slab, is still covered.
        Geometry::MultiPolygon2D floor;
        for (const OtdSlab& q : room.slabs)
            if (q.draw.typeOtd == TypeOtd_Floor && OtdSlab_IsCoplanarWith(r, q, strip)) floor.Push(q.polygon);
        if (!Polygons_IsCoveredBy(strip, floor)) return false;
    }
    return true;
}

}  // namespace

// Records a level slab piece as its own support. A null trace means nothing is being traced and
// counts as success, while false means that the piece and its source do not agree and nothing was
// recorded.
bool SlabFloor_AddFiniteSupport(FloorDomainTrace* trace, const RoomSurfaceSource& source, const OtdSlab& piece,
                                const RoomSurface* face, Int32 pieceIndex)
{
    if (trace == nullptr) return true;
    if (source.elementGuid == APINULLGuid || source.elementType != SlabType) return false;
    if (source.sourceGuid == APINULLGuid || source.sourceGuid != source.snapshotGuid) return false;
    if (piece.draw.baseGuid != source.elementGuid || piece.draw.baseType != SlabType || !piece.enabled) return false;
    // The slopes must be exactly zero, the same condition under which CheckCoverage later hands
    // out shares.
    if (Geometry::IsEmpty(piece.polygon) || !std::isfinite(piece.level) || piece.slopeX != 0.0 ||
        piece.slopeY != 0.0)
        return false;
    SlabFloorFiniteSupport support;
    support.elementGuid = source.elementGuid;
    support.sourceGuid = source.sourceGuid;
    support.elementType = SlabType;
    support.analytic = source.preparationMode;
    support.pieceIndex = pieceIndex;
    // The face is optional; without one the support keeps its default face indices.
    if (face != nullptr) {
        support.bodyIndex = face->bodyIndex;
        support.polygonIndex = face->polygonIndex;
        support.polygonAttribute = face->polygonAttribute;
    }
    support.piece = piece;
    support.piecePolygon = {piece.polygon};
    // The support starts out as the whole piece, so the containment asked for in SlabShare_Holds
    // is met from the start.
    support.supportPolygon = {piece.polygon};
    trace->slabSupports.Push(support);
    return true;
}

bool SlabFloor_CheckSupportCoverage(FloorDomainTrace* trace, const GS::Array<OtdSlab>& pieces)
{
    if (trace == nullptr) return true;
    try {
        return CheckCoverage(*trace, pieces);
    } catch (const GS::GSException&) {
        return false;
    }
}

// Covers the mesh supports only; a trace without any passes.
bool MeshFloor_CheckProvenance(const OtdRoom& room, const FloorDomainTrace& trace)
{
    try {
        for (const MeshFloorFiniteSupport& support : trace.meshSupports)
            if (!MeshSupport_Rederives(room, support)) return false;
    } catch (const GS::GSException&) {
        return false;
    }
    return true;
}

bool MeshFloor_CheckFinalDomains(const OtdRoom& room, const FloorDomainTrace& trace)
{
    try {
        return CheckFinalDomains(room, trace);
    } catch (const GS::GSException&) {
        return false;
    }
}

bool MeshFloor_CheckOpeningFloor(const OtdRoom& room, const FloorDomainTrace& trace, const OtdWall& wall,
                                 const OtdOpening& opening)
{
    // The share indices must be proven first, because the opening test relies on them to tell
    // which floor pieces the meshes back.
    if (!MeshFloor_CheckFinalDomains(room, trace)) return false;
    try {
        return OpeningFloor_IsCovered(room, trace, wall, opening);
    } catch (const GS::GSException&) {
        return false;
    }
}

// Checks the final domains once for the whole room instead of once per opening, then stops at the
// first opening whose strip is not covered. Walls not marked valid are passed over.
bool MeshFloor_CheckOpeningFloors(const OtdRoom& room, const FloorDomainTrace& trace)
{
    if (!MeshFloor_CheckFinalDomains(room, trace)) return false;
    try {
        for (const OtdWall& wall : room.walls) {
            if (!wall.valid) continue;
            for (const OtdOpening& opening : wall.openings)
                if (!OpeningFloor_IsCovered(room, trace, wall, opening)) return false;
        }
    } catch (const GS::GSException&) {
        return false;
    }
    return true;
}

}  // namespace Roombook
