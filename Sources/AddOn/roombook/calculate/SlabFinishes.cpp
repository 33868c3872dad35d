/*
 * Works out which slabs and meshes carry the floor and ceiling finish of a room and turns them
 * into level finish pieces, with vertical side pieces where a slab steps away from the zone's
 * level. Candidates are first collected from prepared slab data or from 3D model faces, then
 * sorted by height and cut one after another out of the zone's plan region, so an earlier
 * candidate takes its place from the later ones. For floors, mesh domains then replace the slab
 * pieces they cover, and an optional trace follows the changing piece indices. Results are built
 * in locals and handed over near the end.
 */
#include "roombook/calculate/SlabFinishes.hpp"

#include <cmath>
#include <limits>
#include <vector>

#include "API/ErrorCodes.hpp"
#include "GS/Exception.hpp"
#include "Geometry/Polygon2DOperations.hpp"
#include "Reporter.hpp"
#include "roombook/collect/FloorProvenance.hpp"
#include "roombook/collect/MeshFloorDomains.hpp"
#include "roombook/collect/SurfacePieceConversion.hpp"
#include "roombook/records/GeometryPrimitives.hpp"
#include "roombook/records/Tolerances.hpp"

namespace Roombook {

namespace {

// Serves both as a length tolerance for heights, normals and edges and as an area tolerance when
// polygon sets are compared, so changing it shifts both kinds of test.
constexpr double Tiny = 1e-6;
constexpr Int32 SlabType = 8;
constexpr Int32 MeshType = 10;
constexpr Int32 ZoneType = 17;
constexpr Int32 WallLikeFavorite = 1;
// How far a slab may lie beyond the zone's floor or ceiling level and still finish it.
constexpr double SlabReach = 0.5;
// Parts of a candidate smaller than this are left to the candidates after it.
constexpr double MinCandidateArea = 0.001;
// A floor step up to this height is covered by the floor finish itself.
constexpr double MinSideHeight = 0.005;

const char* const Category = "Surface finish";

// Start value for the minimum and maximum searches. A search that finds nothing stays infinite and
// is caught by a later isfinite or range test.
constexpr double Infinity = std::numeric_limits<double>::infinity();

// Whatever is not a floor is handled as a ceiling by the callers, which is sound only because
// CollectCandidates refuses other kinds first.
bool IsFloorKind(Int32 kind) { return kind == TypeOtd_Floor; }

bool FinishMaterial_Equal(const FinishMaterial& a, const FinishMaterial& b)
{
    return a.material == b.material && a.bmaterial == b.bmaterial && a.structtype == b.structtype &&
           a.text == b.text && a.resultKey == b.resultKey && a.resultByTypeKey == b.resultByTypeKey;
}

// Only level floor pieces that come from a slab and have no otdGuid may be joined. Mesh pieces
// fail the first test and so pass through a merge one to one, which the index map of
// OtdSlabs_MergeSameSource depends on.
bool IsMergeable(const OtdSlab& piece)
{
    return piece.draw.baseType == SlabType && piece.draw.typeOtd == TypeOtd_Floor && piece.slopeX == 0.0 &&
           piece.slopeY == 0.0 && piece.draw.otdGuid == APINULLGuid;
}

// Levels and origins are compared exactly, without a tolerance: pieces cut from one candidate
// carry copied values and match, while a difference of even 1e-9 keeps two pieces apart. Slopes
// are not compared because IsMergeable has already required both to be zero.
bool SameMergeGroup(const OtdSlab& a, const OtdSlab& b)
{
    return a.draw.baseGuid == b.draw.baseGuid && a.level == b.level && a.story == b.story &&
           a.thickness == b.thickness && a.skirtingLength == b.skirtingLength && a.text == b.text &&
           a.refLevel == b.refLevel && a.x0 == b.x0 && a.y0 == b.y0 && a.enabled == b.enabled && a.flag == b.flag &&
           a.typeText == b.typeText && FinishMaterial_Equal(a.draw.material, b.draw.material);
}

// ---- candidate collection ----

// A face with a vertical unit normal whose vertices all lie at the first one's height.
bool Face_IsLevel(const RoomSurface& face, bool checkNormal, double& z)
{
    if (face.contours.IsEmpty() || face.contours[0].vertices.IsEmpty()) return false;
    const Vec3& n = face.normal;
    // Zone faces are held to a vertical unit normal. For slab model faces this test is switched
    // off, and the equal vertex heights together with the sign of the normal decide.
    if (checkNormal && (std::hypot(n.x, n.y) > Tiny || std::fabs(std::fabs(n.z) - 1.0) > Tiny)) return false;
    z = face.contours[0].vertices[0].world.z;
    if (!std::isfinite(z)) return false;
    // Each vertex is compared with the first one, not with its neighbour, so small deviations
    // cannot add up to a slope. The negated comparison also turns away a NaN height.
    for (const RoomSurfaceContour& contour : face.contours)
        for (const RoomSurfaceVertex& vertex : contour.vertices)
            if (!(std::fabs(vertex.world.z - z) <= Tiny)) return false;
    return true;
}

// The level face as a surface piece looking from the zone into the owner (w = −1 down, +1 up),
// turned into slab pieces appended to `slabs`.
bool Face_ToSlabPieces(const RoomSurface& face, double z, double w, const API_Guid& owner, Int32 ownerType,
                       Int16 story, GS::Array<OtdSlab>& slabs)
{
    RoomSurfacePiece piece;
    piece.ownerKind = SurfacePiece_OneElement;
    piece.ownerGuid = owner;
    piece.ownerType = ownerType;
    piece.normal = {0.0, 0.0, w};
    // Keeps normal · point + offset = 0 for points of the face. Looking down at z = 3 gives w = -1
    // and an offset of 3, and -1 · 3 + 3 is 0.
    piece.offset = -w * z;
    double area = 0.0;
    for (const RoomSurfaceContour& contour : face.contours) {
        const GS::Array<RoomSurfaceVertex>& v = contour.vertices;
        // A degenerate contour fails the whole face, and the callers then give up the collection
        // instead of going on with a partial outline.
        if (v.GetSize() < 3) return false;
        RoomSurfacePieceContour out;
        out.hole = contour.hole;
        double twice = 0.0;
        for (UIndex i = 0; i < v.GetSize(); ++i) {
            // From the first vertex, so that far-off coordinates keep their precision.
            const Vec3& o = v[0].world;
            const Vec3& p = v[i].world;
            const Vec3& q = v[(i + 1) % v.GetSize()].world;
            // Shoelace sum giving twice the signed area. The unit square from (0,0) through (1,0),
            // (1,1) and (0,1) adds 0 + 1 + 1 + 0 = 2, which is halved to an area of 1.
            twice += (p.x - o.x) * (q.y - o.y) - (q.x - o.x) * (p.y - o.y);
            out.points.Push(p);
        }
        // The absolute value makes the winding irrelevant, and the hole flag alone decides the
        // sign. A 4 by 3 outline with a 1 by 1 hole gives 12 - 1 = 11.
        area += (contour.hole ? -0.5 : 0.5) * std::fabs(twice);
        piece.contours.Push(out);
    }
    piece.area = area;
    return RoomSurfacePiece_ToOtdSlab(piece, story, slabs);
}

// Flattens the zone faces that look along w into one plan region: the downward faces for a floor,
// the upward ones for a ceiling. The caller must start level at plus infinity for floors or minus
// infinity for ceilings, since it is only ever lowered or raised here. On failure level may
// already have moved, while region is untouched.
bool CollectZoneRegion(const RoomSurfaceSnapshot& zone, double w, Int16 story, Geometry::MultiPolygon2D& region,
                       double& level)
{
    if (zone.status != 1 && zone.status != 2) return false;
    Geometry::MultiPolygon2D found;
    for (const RoomSurfaceBody& body : zone.bodies) {
        for (const RoomSurface& face : body.faces) {
            double z = 0.0;
            if (!Face_IsLevel(face, true, z) || !(face.normal.z * w > 0.0)) continue;
            // With faces at different heights the outermost one counts: floor faces at 0.0 and 0.3
            // give level 0.0, yet both add their area to the region.
            level = w < 0.0 ? std::min(level, z) : std::max(level, z);
            GS::Array<OtdSlab> slabs;
            if (!Face_ToSlabPieces(face, z, w, zone.elementGuid, ZoneType, story, slabs)) return false;
            for (const OtdSlab& slab : slabs) found.Push(slab.polygon);
        }
    }
    if (found.IsEmpty()) return false;
    // Joins touching and overlapping faces, so that a place is present in the region once and no
    // seams between faces remain.
    region = Geometry::Unify(found);
    return true;
}

// Gives a pointer into the sources array, valid only as long as that array is not changed, or null
// when no slab with this guid is present.
const RoomSurfaceSource* FindSlabSource(const GS::Array<RoomSurfaceSource>& sources, const API_Guid& guid)
{
    for (const RoomSurfaceSource& source : sources)
        if (source.elementGuid == guid && source.elementType == SlabType) return &source;
    return nullptr;
}

// A floor slab must start at or below the zone's level and end no more than SlabReach under it.
// For level 0, a slab from -0.7 to -0.4 is taken, one from -0.9 to -0.6 is too deep, and one from
// 0.1 to 0.3 starts too high. Ceilings mirror this. The inverted infinite range of an empty body
// is rejected in both cases.
bool InReach(bool floor, double level, double zmin, double zmax)
{
    if (floor) return level >= zmin && level - SlabReach <= zmax;
    return level <= zmax && level + SlabReach >= zmin;
}

// Slab pieces computed from element data: the room's slab candidates of the element.
bool CollectPreparedPieces(const RoomSurfaceSource& source, Int32 kind, Int16 story, double level,
                           const GS::Array<OtdSlab>& roomSlabs, GS::Array<SlabCandidate>& candidates,
                           FloorDomainTrace* supports)
{
    if (roomSlabs.IsEmpty()) return false;
    const bool floor = IsFloorKind(kind);
    // Set before the height tests, so an element whose pieces are all out of reach still counts as
    // handled. Only an element without any prepared piece makes the function return false.
    bool any = false;
    for (const OtdSlab& slab : roomSlabs) {
        if (slab.draw.baseGuid != source.elementGuid) continue;
        any = true;
        const double r = slab.level;
        const double q = slab.level + slab.thickness;
        // Non-finite heights and a negative thickness, which makes r > q, drop just this piece and
        // do not fail the element.
        if (!std::isfinite(r) || !std::isfinite(q) || r > q || !InReach(floor, level, r, q)) continue;
        SlabCandidate candidate;
        candidate.slab = slab;
        candidate.slab.draw.typeOtd = static_cast<TypeOtd>(kind);
        candidate.slab.story = story;
        candidate.slab.flag = true;
        double z = 0.0;
        // From here on the candidate's level is the finish level, no longer the underside. A floor
        // takes the reference level if it lies within the slab, otherwise the top; a ceiling takes
        // the underside. For a slab from 2.7 to 3.0, a reference level of 2.95 is used as it is,
        // while 3.2 falls back to 3.0.
        candidate.slab.level = floor ? (OtdSlab_LevelInRange(slab, r, q, z) ? z : q) : r;
        candidate.zmin = r;
        candidate.zmax = q;
        // The current size is the index the candidate gets from the push below, so the support has
        // to be recorded first.
        if (!SlabFloor_AddFiniteSupport(supports, source, candidate.slab, nullptr,
                                        static_cast<Int32>(candidates.GetSize())))
            return false;
        candidates.Push(candidate);
    }
    return any;
}

// A body without vertices leaves the range inverted, from plus to minus infinity, and still
// returns true; InReach then discards it. One non-finite height fails the body, since the
// comparisons of min and max could otherwise hide it.
bool Body_HeightRange(const RoomSurfaceBody& body, double& zmin, double& zmax)
{
    zmin = Infinity;
    zmax = -Infinity;
    for (const RoomSurface& face : body.faces) {
        for (const RoomSurfaceContour& contour : face.contours) {
            for (const RoomSurfaceVertex& vertex : contour.vertices) {
                if (!std::isfinite(vertex.world.z)) return false;
                zmin = std::min(zmin, vertex.world.z);
                zmax = std::max(zmax, vertex.world.z);
            }
        }
    }
    return true;
}

// The level of the element's first prepared piece whose reference plane lies within the body.
void ModelPiece_TakeKnownLevel(OtdSlab& slab, const GS::Array<OtdSlab>& roomSlabs, double zmin, double zmax)
{
    for (const OtdSlab& known : roomSlabs) {
        double given = 0.0;
        // The body's own height range decides whether the prepared level belongs to this body,
        // which matters when an element has several. Without a match the slab keeps the height of
        // its model face.
        if (known.draw.baseGuid != slab.draw.baseGuid || !OtdSlab_LevelInRange(known, zmin, zmax, given)) continue;
        // Only the two levels are taken over. The outline and the thickness stay those of the 3D
        // model.
        slab.level = given;
        slab.refLevel = known.refLevel;
        return;
    }
}

// A piece that fails this test is still a candidate and can carry a finish; it is just not
// recorded as a support in the trace.
bool ModelPiece_IsSupport(const RoomSurfaceSource& source, const OtdSlab& slab)
{
    return slab.enabled && std::isfinite(slab.level) && slab.slopeX == 0.0 && slab.slopeY == 0.0 &&
           source.sourceGuid != APINULLGuid && slab.draw.baseGuid != APINULLGuid;
}

// Slab pieces from the faces of the slab's 3D model.
bool CollectModelPieces(const RoomSurfaceSource& source, Int32 kind, Int16 story, double level,
                        const GS::Array<OtdSlab>* roomSlabs, GS::Array<SlabCandidate>& candidates,
                        FloorDomainTrace* supports)
{
    const bool floor = IsFloorKind(kind);
    // Points from the zone into the slab. A wanted face looks back against it: an upper face with
    // normal z = 1 gives 1 · -1 = -1 for a floor and passes the test below.
    const double w = floor ? -1.0 : 1.0;
    for (const RoomSurfaceBody& body : source.bodies) {
        double zmin = 0.0;
        double zmax = 0.0;
        if (!Body_HeightRange(body, zmin, zmax)) return false;
        if (!InReach(floor, level, zmin, zmax)) continue;
        for (const RoomSurface& face : body.faces) {
            double z = 0.0;
            // Floors rest on the slab's upper faces, ceilings hang from its lower ones.
            if (!Face_IsLevel(face, false, z) || !(face.normal.z * w < 0.0)) continue;
            GS::Array<OtdSlab> slabs;
            if (!Face_ToSlabPieces(face, z, w, source.elementGuid, SlabType, story, slabs)) return false;
            for (OtdSlab& slab : slabs) {
                // The thickness is the height of the whole body, not the distance from this face
                // to the one under it, so all pieces of a stepped body share one value.
                slab.thickness = zmax - zmin;
                // Makes the face its own reference plane, so that refLevel holds a usable value
                // even if no prepared piece replaces it next.
                slab.refLevel = slab.level;
                if (floor && roomSlabs != nullptr) ModelPiece_TakeKnownLevel(slab, *roomSlabs, zmin, zmax);
                // Taken per piece and before the push, because one face can yield several pieces
                // and each support must point at its own candidate.
                const Int32 index = static_cast<Int32>(candidates.GetSize());
                if (floor && ModelPiece_IsSupport(source, slab))
                    SlabFloor_AddFiniteSupport(supports, source, slab, &face, index);
                candidates.Push({slab, zmin, zmax, false});
            }
        }
    }
    return true;
}

// Gathers the plan region and all candidates for one kind. A snapshot or a zone polygon is
// required. If both are given, the polygon replaces the region found in the snapshot, but the
// snapshot must still be usable; a reference level likewise replaces the level found there. Region
// and candidates are assigned only on success, whereas supports are written along the way.
bool CollectCandidates(const RoomSurfaceSnapshot* zoneSnapshot, const GS::Array<RoomSurfaceSource>& sources,
                       const GS::Array<API_Guid>& slabGuids, Int32 kind, Int16 story,
                       const GS::Array<OtdSlab>* roomSlabs, Geometry::MultiPolygon2D& region,
                       GS::Array<SlabCandidate>& candidates, FloorDomainTrace* supports, const double* referenceLevel,
                       const Geometry::Polygon2D* zonePolygon)
{
    if (kind != TypeOtd_Floor && kind != TypeOtd_Ceil) return false;
    if (zoneSnapshot == nullptr && zonePolygon == nullptr) return false;
    const bool floor = IsFloorKind(kind);
    double level = floor ? Infinity : -Infinity;
    Geometry::MultiPolygon2D found;
    if (zoneSnapshot != nullptr && !CollectZoneRegion(*zoneSnapshot, floor ? -1.0 : 1.0, story, found, level))
        return false;
    if (zonePolygon != nullptr) {
        if (Geometry::IsEmpty(*zonePolygon)) return false;
        found = {*zonePolygon};
    }
    if (referenceLevel != nullptr) level = *referenceLevel;
    // With a zone polygon alone nothing has set the level, so it is still infinite here. Callers
    // without a snapshot therefore have to pass a reference level.
    if (!std::isfinite(level)) return false;

    GS::Array<SlabCandidate> made;
    GS::Array<API_Guid> seen;
    for (const API_Guid& guid : slabGuids) {
        // A slab listed twice would give two identical candidates at one level, and Project would
        // treat their whole area as contested and give it to neither.
        if (seen.Contains(guid)) continue;
        seen.Push(guid);
        const RoomSurfaceSource* source = FindSlabSource(sources, guid);
        // One slab that cannot be found or used fails the whole collection, so the result never
        // silently lacks a slab that was asked for.
        if (source == nullptr || (source->snapshotStatus != 1 && source->snapshotStatus != 2)) return false;
        // Prepared data is used only if the source is in that mode and the caller passed room
        // slabs; in other cases the pieces come from the model faces.
        const bool ok = source->preparationMode == 1 && roomSlabs != nullptr
                            ? CollectPreparedPieces(*source, kind, story, level, *roomSlabs, made, supports)
                            : CollectModelPieces(*source, kind, story, level, roomSlabs, made, supports);
        if (!ok) return false;
    }
    region = found;
    candidates = made;
    return true;
}

// ---- projection ----

bool Candidate_Before(bool floor, const SlabCandidate& a, const SlabCandidate& b)
{
    if (a.slab.level != b.slab.level) return floor ? a.slab.level > b.slab.level : a.slab.level < b.slab.level;
    return !a.zonePiece && b.zonePiece;
}

// The stretches of a->b that do not run along the region's edges.
GS::Array<Geometry::Sector> Edge_FreeParts(const Geometry::Sector& edge, const Geometry::MultiPolygon2D& region)
{
    GS::Array<Geometry::Sector> parts;
    for (const Geometry::Polygon2D& polygon : region)
        parts.Append(Geometry::IntersectSegment(polygon, edge, Geometry::Boundary_Excluded));
    return parts;
}

// Vertical pieces along the free edges of a floor slab above the zone's floor (or a ceiling slab
// below its ceiling), where the finish steps between the two levels.
bool AddSidePieces(const SlabCandidate& q, const Geometry::Polygon2D& polygon, const OtdSlab& zonePiece, Int32 kind,
                   Int16 story, const Geometry::MultiPolygon2D& region, GS::Array<OtdWall>& sides)
{
    const double zoneLevel = zonePiece.level;
    // A slab that does not reach the zone's level has no edge face there to finish. That is a
    // normal case, hence true; false is kept for an outline that cannot be used.
    if (!(zoneLevel >= q.zmin && zoneLevel <= q.zmax)) return true;
    const bool floor = IsFloorKind(kind);
    // Positive when the slab reaches into the room. A floor slab at 0.12 over a zone level of 0.00
    // gives 0.12, and a ceiling slab at 2.50 under 2.70 gives 0.20. A slab on the far side gives a
    // negative step and no sides.
    const double step = floor ? q.slab.level - zoneLevel : zoneLevel - q.slab.level;
    if (!(step > MinSideHeight)) return true;
    // Side pieces are straight and follow the outer edge only, so holes are filled and arcs are
    // divided into chords before the edges are walked.
    const Geometry::Polygon2D outline =
        Geometry::DivideArcs(Geometry::FillHoles(polygon), Geometry::ArcDivParams(ArcDivisionTolerance));
    if (outline.contours.GetSize() != 1 || !outline.contours[0].arcs.IsEmpty()) return false;
    const GS::Array<Geometry::Point2D>& v = outline.contours[0].vertices;
    for (UIndex i = 0; i < v.GetSize(); ++i) {
        const Geometry::Sector edge{v[i], v[(i + 1) % v.GetSize()]};
        for (const Geometry::Sector& part : Edge_FreeParts(edge, region)) {
            if (!(part.GetLength() > Tiny)) continue;
            OtdWall side;
            // The ends are swapped, so the side runs against the outline: a part from (0,0) to
            // (4,0) becomes a side from (4,0) to (0,0).
            side.x0 = part.c2.x;
            side.y0 = part.c2.y;
            side.x1 = part.c1.x;
            side.y1 = part.c1.y;
            // The side starts at the lower of the two levels and rises by the step: from 0.00 to
            // 0.12 for the floor above, from 2.50 to 2.70 for the ceiling.
            OtdWall_SetBaseHeight(side, floor ? zoneLevel : q.slab.level);
            side.height = step;
            side.story = story;
            side.draw.baseGuid = q.slab.draw.baseGuid;
            side.draw.baseType = SlabType;
            side.draw.favoriteType = WallLikeFavorite;
            side.draw.typeOtd = static_cast<TypeOtd>(kind);
            side.draw.material = zonePiece.draw.material;
            side.fromSurface = true;
            side.slabSide = true;
            sides.Push(side);
        }
    }
    return true;
}

// Shares the region out among the candidates in sorted order. Pieces, side pieces and the
// ambiguous area are added to what the caller already has, and only after all candidates went
// through.
bool Project(const RoomSurfaceSnapshot* zoneSnapshot, const GS::Array<RoomSurfaceSource>& sources,
             const GS::Array<API_Guid>& slabGuids, Int32 kind, Int16 story, GS::Array<OtdSlab>& pieces,
             double& ambiguousArea, const OtdSlab* zonePiece, bool bySlab, GS::Array<OtdWall>* sidePieces,
             const GS::Array<OtdSlab>* roomSlabs, const double* referenceLevel, const Geometry::Polygon2D* zonePolygon)
{
    Geometry::MultiPolygon2D region;
    GS::Array<SlabCandidate> candidates;
    if (!CollectCandidates(zoneSnapshot, sources, slabGuids, kind, story, roomSlabs, region, candidates, nullptr,
                           referenceLevel, zonePolygon))
        return false;
    // The zone's own piece competes by level like a slab. With floors at 0.10 and -0.05 and the
    // zone at 0.00, the upper slab goes first, then the zone piece, and the lower slab gets only
    // what is left. With bySlab set, places without a slab get no piece.
    if (zonePiece != nullptr && !bySlab) {
        SlabCandidate zone;
        zone.slab = *zonePiece;
        zone.slab.draw.typeOtd = static_cast<TypeOtd>(kind);
        zone.zonePiece = true;
        candidates.Push(zone);
    }
    const bool floor = IsFloorKind(kind);
    candidates.Sort([floor](const SlabCandidate& a, const SlabCandidate& b) { return Candidate_Before(floor, a, b); });

    GS::Array<OtdSlab> made;
    GS::Array<OtdWall> sides;
    double ambiguous = 0.0;
    Geometry::MultiPolygon2D remaining = region;
    for (UIndex qi = 0; qi < candidates.GetSize(); ++qi) {
        const SlabCandidate& q = candidates[qi];
        const Geometry::MultiPolygon2D overlap = Geometry::Intersect(remaining, {q.slab.polygon});
        if (overlap.IsEmpty()) continue;
        // A candidate is given one connected part at most. Its other parts are not cut out for it
        // and stay in the remaining region.
        const Geometry::Polygon2D largest = Geometry::LargestPolygon(overlap);
        if (Geometry::GetArea(largest) < MinCandidateArea) continue;

        // Two slabs at one level over the same place: neither may claim it.
        Geometry::MultiPolygon2D piece = {largest};
        // Slab A over 0 to 6 and slab B over 4 to 10 at one level, 1 wide: A keeps 0 to 4, and 2
        // is added to the ambiguous area. All of 0 to 6 then leaves the remaining region, so B
        // finds only 6 to 10 and the shared strip is counted once. The zone piece neither contests
        // a slab nor is contested.
        for (UIndex ci = 0; ci < candidates.GetSize() && !q.zonePiece; ++ci) {
            const SlabCandidate& c = candidates[ci];
            if (ci == qi || c.zonePiece || !(std::fabs(c.slab.level - q.slab.level) <= Tiny)) continue;
            for (const Geometry::Polygon2D& part : Geometry::Intersect(piece, {c.slab.polygon})) {
                const double area = Geometry::GetArea(part);
                if (!Area_IsNegligible(area)) ambiguous += area;
            }
            // Cutting before the next comparison keeps a place under three slabs from being added
            // to the ambiguous area twice.
            piece = Geometry::Subtract(piece, {c.slab.polygon});
        }

        // A cut along a shared edge may leave a hairline spike, which would carry a skirting.
        const Geometry::Polygon2D kept = Polygon_WithoutSpikes(Geometry::LargestPolygon(piece));
        // A fully contested candidate yields no piece, but its area is still taken out below, so
        // that no lower candidate fills it.
        if (!Geometry::IsEmpty(kept)) {
            OtdSlab out = q.slab;
            out.polygon = kept;
            if (zonePiece != nullptr) out.draw.material = zonePiece->draw.material;
            made.Push(out);
            // The remaining region must still contain this piece here. Its edges across open floor
            // then lie inside the region and get a side, while those along the room's outline or
            // an earlier piece lie on the border and get none. After the cut below, all its edges
            // would be on the border.
            if (zonePiece != nullptr && sidePieces != nullptr &&
                !AddSidePieces(q, out.polygon, *zonePiece, kind, story, remaining, sides))
                return false;
        }

        // The whole claimed part goes, with its holes filled, not just what was kept. Later
        // candidates can therefore enter neither the contested areas nor the openings of this
        // piece.
        const Geometry::MultiPolygon2D left = Geometry::Subtract(remaining, {Geometry::FillHoles(largest)});
        remaining.Clear();
        // The region is carried on as a single polygon: if the cut splits it, only the largest
        // part is offered to the later candidates.
        if (!left.IsEmpty()) remaining.Push(Geometry::LargestPolygon(left));
    }
    // Ceilings are left out because IsMergeable accepts floor pieces only.
    if (floor) OtdSlabs_MergeSameSource(made, nullptr);
    if (sidePieces != nullptr) sidePieces->Append(sides);
    pieces.Append(made);
    ambiguousArea += ambiguous;
    return true;
}

// ---- meshes ----

void Trace_Append(FloorDomainTrace& total, const FloorDomainTrace& added, Int32 pieceOffset)
{
    // Both offsets have to be read before the supports are appended. With 3 mesh supports and 5
    // pieces already present, an added winner for piece 1 and support 0 becomes piece 6 and
    // support 3.
    const Int32 meshOffset = static_cast<Int32>(total.meshSupports.GetSize());
    const Int32 slabOffset = static_cast<Int32>(total.slabSupports.GetSize());
    total.meshSupports.Append(added.meshSupports);
    total.slabSupports.Append(added.slabSupports);
    for (MeshFloorWinnerContribution c : added.meshWinners) {
        c.pieceIndex += pieceOffset;
        c.supportIndex += meshOffset;
        total.meshWinners.Push(c);
    }
    for (SlabFloorWinnerContribution c : added.slabWinners) {
        c.pieceIndex += pieceOffset;
        c.supportIndex += slabOffset;
        total.slabWinners.Push(c);
    }
}

// Projects the slabs first, then lets the mesh domains replace them where they apply. The result
// is assigned only on success, but the trace is written along the way and may have changed when
// this returns false.
bool FromSlabsAndMeshes(const RoomSurfaceSnapshot* zoneSnapshot, const GS::Array<RoomSurfaceSource>& sources,
                        const GS::Array<API_Guid>& slabGuids, Int16 story, const OtdSlab* zonePiece, bool bySlab,
                        const GS::Array<OtdSlab>* roomSlabs, const double* referenceLevel,
                        const Geometry::Polygon2D* zonePolygon, const GS::Array<MeshFloorSource>& meshSources,
                        FloorPieceResult& result, FloorDomainTrace* trace)
{
    FloorPieceResult made;
    if (!SlabFinish_Project(zoneSnapshot, sources, slabGuids, TypeOtd_Floor, story, made.pieces, made.ambiguousArea,
                            zonePiece, bySlab, &made.sidePieces, roomSlabs, referenceLevel, zonePolygon))
        return false;

    Geometry::MultiPolygon2D region;
    GS::Array<SlabCandidate> candidates;
    const bool traced = trace != nullptr;
    // The projection above collects its candidates without a trace, so this second collection is
    // what records the slab supports. It is needed even if there are no meshes, because the
    // coverage check reads the trace.
    if (traced && !SlabFinish_CollectCandidates(zoneSnapshot, sources, slabGuids, TypeOtd_Floor, story, roomSlabs,
                                                region, candidates, trace, referenceLevel, zonePolygon))
        return false;
    const auto finishWithSlabs = [&]() {
        if (!SlabFloor_CheckSupportCoverage(trace, made.pieces)) return false;
        result = made;
        return true;
    };
    if (meshSources.IsEmpty()) return finishWithSlabs();

    if (!traced && !SlabFinish_CollectCandidates(zoneSnapshot, sources, slabGuids, TypeOtd_Floor, story, roomSlabs,
                                                 region, candidates, nullptr, referenceLevel, zonePolygon))
        return false;
    GS::Array<OtdSlab> slabPieces;
    // The meshes are compared with the full outlines of the candidates, not with the pieces
    // already cut by the projection.
    for (const SlabCandidate& candidate : candidates) {
        OtdSlab slab = candidate.slab;
        if (zonePiece != nullptr) slab.draw.material = zonePiece->draw.material;
        slabPieces.Push(slab);
    }
    const double reference = referenceLevel != nullptr ? *referenceLevel : Infinity;
    // The trace may hold winners from before this call. Only those added from here on refer to
    // domainPieces and may be renumbered below.
    const USize winnersBefore = traced ? trace->meshWinners.GetSize() : 0;
    GS::Array<OtdSlab> domainPieces;
    Geometry::MultiPolygon2D domainRegion;
    for (const Geometry::Polygon2D& polygon : region) {
        Geometry::MultiPolygon2D covered;
        if (!MeshFloor_ResolveDomainsTraced({polygon}, reference, story, meshSources, slabPieces, domainPieces,
                                            covered, trace))
            return false;
        domainRegion.Append(covered);
    }
    domainRegion = Geometry::Unify(domainRegion);
    // Where no domain was found, the projected slab pieces stand as they are.
    if (domainRegion.IsEmpty()) return finishWithSlabs();

    if (zonePiece != nullptr)
        for (OtdSlab& piece : domainPieces) piece.draw.material = zonePiece->draw.material;
    GS::Array<OtdSlab> replaced;
    GS::Array<Int32> indexMap;
    if (!OtdSlabs_ReplaceByDomains(made.pieces, domainPieces, domainRegion, replaced, indexMap)) return false;
    if (traced) {
        // The new winners still count in domainPieces, while the final list has been cut and
        // merged. The map translates them; an index outside it, or one mapped to -1 because the
        // piece is no mesh piece, fails the call.
        for (UIndex i = winnersBefore; i < trace->meshWinners.GetSize(); ++i) {
            Int32& index = trace->meshWinners[i].pieceIndex;
            if (index < 0 || static_cast<UIndex>(index) >= indexMap.GetSize() || indexMap[index] < 0) return false;
            index = indexMap[index];
        }
    }
    // Has to come before made.pieces is overwritten, since it compares the pieces before and after
    // the replacement.
    made.changedRegion = Polygons_UnsharedAreas(made.pieces, replaced);
    made.meshDomainRegion = domainRegion;
    made.pieces = replaced;
    return finishWithSlabs();
}

}  // namespace

bool OtdRoom_ProjectSlabFinishes(OtdRoom& room, FloorDomainTrace& trace)
{
    // The zone's slab serves as a template for both finish pieces; only material, type and level
    // differ. These pieces fill the places no slab claims, unless floorBySlab or ceilBySlab is
    // set.
    OtdSlab floorPiece = room.zoneSlab;
    floorPiece.draw.material = room.materials[Material_Floor];
    floorPiece.draw.typeOtd = TypeOtd_Floor;
    floorPiece.level = room.level;
    OtdSlab ceilingPiece = room.zoneSlab;
    ceilingPiece.draw.material = room.materials[Material_Ceil];
    ceilingPiece.draw.typeOtd = TypeOtd_Ceil;
    ceilingPiece.level = room.level + room.mainTop;
    // No snapshot is passed in the calls below, so this polygon and the reference level are the
    // only source for the region and the height.
    const Geometry::Polygon2D zonePolygon = room.zoneSlab.polygon;

    GS::Array<OtdSlab> pieces;
    double ambiguous = 0.0;
    if (room.hasFloor) {
        const double reference = room.level;
        if (room.meshFloorSources.IsEmpty()) {
            if (!SlabFinish_Project(nullptr, room.surfaceSources, room.floorSlabs, TypeOtd_Floor, room.story, pieces,
                                    ambiguous, &floorPiece, room.floorBySlab, &room.walls, &room.slabCandidates,
                                    &reference, &zonePolygon)) {
                report_error(Category, "Invalid original slab projection", APIERR_BADPARS, room.zoneGuid);
                return false;
            }
        } else {
            // Starts empty, so the accumulation just fills it, and the trace gains the winners and
            // supports of this room.
            FloorPieceResult total;
            if (!FloorPieces_Accumulate(nullptr, room.surfaceSources, room.floorSlabs, room.story, &floorPiece,
                                        room.floorBySlab, &room.slabCandidates, &reference, &zonePolygon,
                                        room.meshFloorSources, total, &trace))
                return false;
            pieces.Append(total.pieces);
            room.walls.Append(total.sidePieces);
            ambiguous = total.ambiguousArea;
        }
    }
    if (room.hasCeil) {
        const double reference = room.level + room.height;
        if (!SlabFinish_Project(nullptr, room.surfaceSources, room.ceilingSlabs, TypeOtd_Ceil, room.story, pieces,
                                ambiguous, &ceilingPiece, room.ceilBySlab, &room.walls, &room.slabCandidates,
                                &reference, &zonePolygon)) {
            report_error(Category, "Invalid original slab projection", APIERR_BADPARS, room.zoneGuid);
            return false;
        }
    }
    // Contested areas are reported but do not stop the room; they merely stay without a finish
    // piece. The sum covers floor and ceiling together.
    if (ambiguous > Tiny)
        report_error(Category, "Ambiguous projected slab ownership skipped", APIERR_BADPARS, room.zoneGuid);
    // Floor and ceiling pieces share one list and are told apart by typeOtd. They reach room.slabs
    // only once both kinds have succeeded, whereas side pieces go to room.walls kind by kind.
    for (OtdSlab& piece : pieces) {
        piece.draw.material = room.materials[piece.draw.typeOtd == TypeOtd_Floor ? Material_Floor : Material_Ceil];
        room.slabs.Push(piece);
    }
    return true;
}

// Wraps CollectCandidates so that a GS exception becomes false like any other failure. The
// supports are put back in both cases, so a caller can go on using its trace after a failed call.
bool SlabFinish_CollectCandidates(const RoomSurfaceSnapshot* zoneSnapshot, const GS::Array<RoomSurfaceSource>& sources,
                                  const GS::Array<API_Guid>& slabGuids, Int32 kind, Int16 story,
                                  const GS::Array<OtdSlab>* roomSlabCandidates, Geometry::MultiPolygon2D& region,
                                  GS::Array<SlabCandidate>& candidates, FloorDomainTrace* supports,
                                  const double* referenceLevel, const Geometry::Polygon2D* zonePolygon)
{
    // Supports recorded before a failure would point at candidates nobody gets.
    const FloorDomainTrace before = supports != nullptr ? *supports : FloorDomainTrace();
    bool ok = false;
    try {
        ok = CollectCandidates(zoneSnapshot, sources, slabGuids, kind, story, roomSlabCandidates, region, candidates,
                               supports, referenceLevel, zonePolygon);
    } catch (const GS::GSException&) {
        ok = false;
    }
    if (!ok && supports != nullptr) *supports = before;
    return ok;
}

// Turns GS exceptions from the polygon operations into false. The output arrays and the ambiguous
// area are added to, not reset, so one set of variables can gather floor and ceiling.
bool SlabFinish_Project(const RoomSurfaceSnapshot* zoneSnapshot, const GS::Array<RoomSurfaceSource>& sources,
                        const GS::Array<API_Guid>& slabGuids, Int32 kind, Int16 story, GS::Array<OtdSlab>& pieces,
                        double& ambiguousArea, const OtdSlab* zonePiece, bool bySlab, GS::Array<OtdWall>* sidePieces,
                        const GS::Array<OtdSlab>* roomSlabCandidates, const double* referenceLevel,
                        const Geometry::Polygon2D* zonePolygon)
{
    try {
        return Project(zoneSnapshot, sources, slabGuids, kind, story, pieces, ambiguousArea, zonePiece, bySlab,
                       sidePieces, roomSlabCandidates, referenceLevel, zonePolygon);
    } catch (const GS::GSException&) {
        return false;
    }
}

// A false result may leave partial records in the trace, so a caller that wants to keep its own
// trace intact passes a fresh one, as FloorPieces_Accumulate does.
bool FloorPieces_FromSlabsAndMeshes(const RoomSurfaceSnapshot* zoneSnapshot,
                                    const GS::Array<RoomSurfaceSource>& sources, const GS::Array<API_Guid>& slabGuids,
                                    Int16 story, const OtdSlab* zonePiece, bool bySlab,
                                    const GS::Array<OtdSlab>* roomSlabCandidates, const double* referenceLevel,
                                    const Geometry::Polygon2D* zonePolygon,
                                    const GS::Array<MeshFloorSource>& meshSources, FloorPieceResult& result,
                                    FloorDomainTrace* trace)
{
    try {
        return FromSlabsAndMeshes(zoneSnapshot, sources, slabGuids, story, zonePiece, bySlab, roomSlabCandidates,
                                  referenceLevel, zonePolygon, meshSources, result, trace);
    } catch (const GS::GSException&) {
        return false;
    }
}

bool FloorPieces_Accumulate(const RoomSurfaceSnapshot* zoneSnapshot, const GS::Array<RoomSurfaceSource>& sources,
                            const GS::Array<API_Guid>& slabGuids, Int16 story, const OtdSlab* zonePiece, bool bySlab,
                            const GS::Array<OtdSlab>* roomSlabCandidates, const double* referenceLevel,
                            const Geometry::Polygon2D* zonePolygon, const GS::Array<MeshFloorSource>& meshSources,
                            FloorPieceResult& total, FloorDomainTrace* trace)
{
    FloorPieceResult added;
    FloorDomainTrace addedTrace;
    if (!FloorPieces_FromSlabsAndMeshes(zoneSnapshot, sources, slabGuids, story, zonePiece, bySlab,
                                        roomSlabCandidates, referenceLevel, zonePolygon, meshSources, added,
                                        trace != nullptr ? &addedTrace : nullptr))
        return false;
    // All changes go into a copy, so that total and trace keep their old state if the polygon
    // union fails.
    FloorPieceResult next = total;
    try {
        Geometry::MultiPolygon2D domains = next.meshDomainRegion;
        domains.Append(added.meshDomainRegion);
        Geometry::MultiPolygon2D changed = next.changedRegion;
        changed.Append(added.changedRegion);
        next.meshDomainRegion = Geometry::Unify(domains);
        next.changedRegion = Geometry::Unify(changed);
    } catch (const GS::GSException&) {
        return false;
    }
    // Must run before the new pieces are appended, because the old piece count is the offset for
    // the added winners. It also comes after the last step that can return false, so the trace and
    // total advance together.
    if (trace != nullptr) Trace_Append(*trace, addedTrace, static_cast<Int32>(next.pieces.GetSize()));
    next.pieces.Append(added.pieces);
    next.sidePieces.Append(added.sidePieces);
    next.ambiguousArea += added.ambiguousArea;
    total = next;
    return true;
}

// Cuts the domain region out of the slab pieces and puts the domain pieces in its place. The
// checks demand that the domain pieces fill the region exactly and that no two pieces overlap;
// result and indexMap are assigned only if they pass.
bool OtdSlabs_ReplaceByDomains(const GS::Array<OtdSlab>& slabPieces, const GS::Array<OtdSlab>& domainPieces,
                               const Geometry::MultiPolygon2D& domainRegion, GS::Array<OtdSlab>& result,
                               GS::Array<Int32>& indexMap)
{
    try {
        // The domain pieces come first, so an index into domainPieces is also a valid index into
        // the map returned at the end.
        GS::Array<OtdSlab> all = domainPieces;
        for (const OtdSlab& piece : slabPieces) {
            // A slab piece can be split into several here or vanish altogether; each part keeps
            // the level and material of the piece it came from.
            for (const Geometry::Polygon2D& polygon : Geometry::Subtract({piece.polygon}, domainRegion)) {
                OtdSlab kept = piece;
                kept.polygon = polygon;
                all.Push(kept);
            }
        }
        // Compared in both directions: the first difference finds domain pieces reaching outside
        // the region, the second finds gaps in it.
        const Geometry::MultiPolygon2D united = Geometry::Unify(OtdSlabs_ToPolygons(domainPieces));
        if (Polygons_TotalArea(Geometry::Subtract(united, domainRegion)) > Tiny ||
            Polygons_TotalArea(Geometry::Subtract(domainRegion, united)) > Tiny)
            return false;
        // Every pair is intersected, so the cost grows with the square of the piece count. Pieces
        // that merely touch have no common area and pass.
        for (UIndex i = 0; i < all.GetSize(); ++i)
            for (UIndex j = i + 1; j < all.GetSize(); ++j)
                if (Polygons_TotalArea(Geometry::Intersect({all[i].polygon}, {all[j].polygon})) > Tiny) return false;
        GS::Array<Int32> map;
        OtdSlabs_MergeSameSource(all, &map);
        result = all;
        indexMap = map;
    } catch (const GS::GSException&) {
        return false;
    }
    return true;
}

// Joins slab floor pieces that agree in everything but their outline. The map gives the new index
// for mesh pieces and -1 for all others: slab, mesh and a touching piece of the same slab become
// two pieces with the map -1, 1, -1.
void OtdSlabs_MergeSameSource(GS::Array<OtdSlab>& pieces, GS::Array<Int32>* indexMap)
{
    const USize count = pieces.GetSize();
    std::vector<bool> used(count, false);
    GS::Array<Int32> map;
    GS::Array<OtdSlab> merged;
    for (UIndex i = 0; i < count; ++i) map.Push(-1);
    for (UIndex i = 0; i < count; ++i) {
        if (used[i]) continue;
        used[i] = true;
        const OtdSlab& first = pieces[i];
        // The mesh piece is pushed right below, so the present size of merged is its new index.
        if (first.draw.baseType == MeshType) map[i] = static_cast<Int32>(merged.GetSize());
        if (!IsMergeable(first)) {
            merged.Push(first);
            continue;
        }
        Geometry::MultiPolygon2D group = {first.polygon};
        for (UIndex j = i + 1; j < count; ++j) {
            if (used[j] || !IsMergeable(pieces[j]) || !SameMergeGroup(first, pieces[j])) continue;
            used[j] = true;
            group.Push(pieces[j].polygon);
        }
        // A piece without partners skips the union and keeps its polygon unchanged. Partners that
        // do not touch come out as separate polygons, each pushed as its own piece.
        if (group.GetSize() > 1) group = Geometry::Unify(group);
        for (const Geometry::Polygon2D& polygon : group) {
            OtdSlab piece = first;
            piece.polygon = polygon;
            merged.Push(piece);
        }
    }
    // Assigned only after the loop, because first refers into the old array.
    pieces = merged;
    if (indexMap != nullptr) *indexMap = map;
}

// The comparison is run both ways round, so that the result does not depend on which list is the
// earlier one.
Geometry::MultiPolygon2D Polygons_UnsharedAreas(const GS::Array<OtdSlab>& a, const GS::Array<OtdSlab>& b)
{
    Geometry::MultiPolygon2D unshared;
    OtdSlabs_AddUnsharedAreas(unshared, a, b);
    OtdSlabs_AddUnsharedAreas(unshared, b, a);
    return Geometry::Unify(unshared);
}

Geometry::MultiPolygon2D OtdSlabs_ToPolygons(const GS::Array<OtdSlab>& pieces)
{
    Geometry::MultiPolygon2D polygons;
    for (const OtdSlab& piece : pieces) polygons.Push(piece.polygon);
    return polygons;
}

// The accepted level is returned unclamped and may lie up to Tiny outside the range: for 2.7 to
// 3.0, a reference level of 3.0000005 passes and is returned as it is. On false z keeps its old
// value.
bool OtdSlab_LevelInRange(const OtdSlab& piece, double low, double high, double& z)
{
    const double z0 = piece.refLevel;
    if (!std::isfinite(z0) || !(z0 >= low - Tiny && z0 <= high + Tiny)) return false;
    z = z0;
    return true;
}

}  // namespace Roombook
