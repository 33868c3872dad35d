/*
 * Decides which mesh faces and slab pieces carry a region's floor and cuts them into floor pieces
 * that follow the topmost surface. MeshFloor_Discover lists the meshes under each zone, and their
 * bodies and snapshot data must be filled in before resolving. Resolve turns upward faces into
 * plan polygons with a plane, adds slab pieces inside the mesh area, merges coinciding candidates
 * into domains, gives each area to the highest domain and settles ties. Candidates, supports and
 * shares build up in a Resolution; the caller's pieces, covered area and trace are written only
 * once the claims cover the mesh area.
 */
#include "roombook/collect/MeshFloorDomains.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "API/ElementFilter.hpp"
#include "API/ElementMemo.hpp"
#include "API/ErrorCodes.hpp"
#include "ElementGeometry.hpp"
#include "GS/Exception.hpp"
#include "Geometry/Polygon2DOperations.hpp"
#include "Reporter.hpp"
#include "roombook/collect/ReadCache.hpp"
#include "roombook/collect/SurfacePieceConversion.hpp"
#include "roombook/records/FinishGeometry.hpp"
#include "roombook/records/GeometryPrimitives.hpp"
#include "roombook/records/PlanBoxes.hpp"
#include "roombook/records/Tolerances.hpp"

namespace Roombook {

namespace {

// One bound serves plane distances, slope and normal differences, the vertical part of a normal
// and plan areas, so changing it moves all these tests at once.
constexpr double Tiny = 1e-6;
// A mesh that only touches a zone along an edge can still give a sliver of overlap; at or below
// this area it does not count as lying under the zone.
constexpr double EdgeContactArea = 1e-12;
// Polygons whose boxes stay this far apart have no overlap of any area.
constexpr double OverlapBoxMargin = PointTolerance;
// How far below the floor level an upward face may top out and still carry the floor.
constexpr double FloorReach = 0.5;
// These numbers are compared with baseType and elementType of the records. Elements read from
// Archicad are tested against API_MeshID instead.
constexpr Int32 MeshType = 10;
constexpr Int32 SlabType = 8;
constexpr Int32 RoofType = 9;

const char* const DiscoveryFunction = "Mesh discovery";

GSErrCode ReadMeshPolygon(const API_Guid& mesh, Geometry::Polygon2D& polygon)
{
    API_ElementMemo memo;
    GSErrCode err = ACAPI_Element_GetMemo(mesh, &memo, APIMemoMask_Polygon);
    if (err == NoError) err = MemoToPolygon(memo, polygon);
    // Runs on the failure path too, so no memo handles are left behind when reading or converting
    // fails.
    ACAPI_DisposeElemMemoHdls(&memo);
    return err;
}

// Of the three accepted values, discovery singles out 1 as codeOne; 2 and 3 are handled alike.
bool Mesh_HasKnownCode(const API_Element& element)
{
    return element.header.type.typeID == API_MeshID && element.mesh.skirt >= 1 && element.mesh.skirt <= 3;
}

// The absolute areas of the overlap's polygons; false when the overlap cannot be computed.
bool OverlapArea(const Geometry::Polygon2D& a, const Geometry::Polygon2D& b, double& area)
{
    area = 0.0;
    try {
        for (const Geometry::Polygon2D& part : Geometry::Intersect({a}, {b}))
            area += std::fabs(Geometry::GetArea(part));
    } catch (const GS::GSException&) {
        return false;
    }
    // A sum that is NaN or infinite counts as a failure, so the caller cannot take it for "no
    // overlap".
    return std::isfinite(area);
}

// The plane tests look only at vertices. That is enough for straight edges, but an arc bulges past
// its end points and could hide a higher or lower spot.
bool HasArcs(const Geometry::Polygon2D& polygon)
{
    for (const Geometry::Contour2D& contour : polygon.contours)
        if (!contour.arcs.IsEmpty()) return true;
    return false;
}

// Without this test a polygon with no vertices would keep its starting height of minus infinity in
// Polygons_WhereNotAbove and be taken as lying wholly below.
bool HasVertex(const Geometry::Polygon2D& polygon)
{
    for (const Geometry::Contour2D& contour : polygon.contours)
        if (!contour.vertices.IsEmpty()) return true;
    return false;
}

// What every mesh floor piece carries besides its plane.
void MeshPiece_Complete(OtdSlab& piece, const API_Guid& mesh, Int16 story)
{
    piece.draw.baseGuid = mesh;
    piece.draw.baseType = MeshType;
    piece.draw.favoriteType = RoofType;
    piece.draw.typeOtd = TypeOtd_Floor;
    piece.story = story;
    piece.flag = true;
}

// The slopes must be exactly zero, with no tolerance. A single piece failing here makes
// Resolution_AddSlabCandidates, and with it the whole resolution, fail.
bool SlabPiece_IsUsable(const OtdSlab& piece)
{
    return piece.enabled && piece.draw.baseGuid != APINULLGuid && piece.draw.baseType == SlabType &&
           !Geometry::IsEmpty(piece.polygon) && std::isfinite(piece.level) && piece.slopeX == 0.0 &&
           piece.slopeY == 0.0;
}

double Face_TopZ(const RoomSurface& face)
{
    double top = -std::numeric_limits<double>::infinity();
    for (const RoomSurfaceContour& contour : face.contours)
        for (const RoomSurfaceVertex& vertex : contour.vertices) top = std::max(top, vertex.world.z);
    return top;
}

// The part of `polygons` a face of the source may carry: a code-1 mesh is a solid standing on its
// base, so only over its underside; any other mesh where the face is at or below the level.
bool Face_CarryingPart(const Geometry::MultiPolygon2D& polygons, bool codeOne, bool hasDownward,
                       const Geometry::MultiPolygon2D& underside, const OtdSlab& plane, const OtdSlab& levelPlane,
                       Geometry::MultiPolygon2D& part)
{
    part.Clear();
    if (codeOne) {
        // No downward face means the base is unknown, which is a failure. A base that exists but
        // lies above the level gives an empty underside instead, and so an empty part with a true
        // result.
        if (!hasDownward) return false;
        part = Geometry::Intersect(polygons, underside);
        return true;
    }
    return Polygons_WhereNotAbove(polygons, plane, levelPlane, part);
}

// The candidate must coincide with every member, not just the first or last, so small differences
// cannot add up. With level planes at 0, 0.8e-6 and 1.6e-6 the second joins the first, but the
// third is refused: it is within Tiny of the second, yet not of the first.
bool Domain_Accepts(const MeshFloorDomain& domain, const MeshFloorDomain& candidate)
{
    if (!OtdSlab_IsSameSource(domain.piece, candidate.piece)) return false;
    Geometry::MultiPolygon2D over = domain.polygon;
    over.Append(candidate.polygon);
    for (const OtdSlab& member : domain.members) {
        // Unit normals hardly change between steep planes, so mesh slopes are also compared
        // directly. At slope 10 a slope difference of 5e-5 turns the normal by only about 5e-7,
        // which OtdSlab_CoincidesOver would let pass over a small area.
        if (candidate.piece.draw.baseType == MeshType &&
            (!(std::fabs(member.slopeX - candidate.piece.slopeX) <= Tiny) ||
             !(std::fabs(member.slopeY - candidate.piece.slopeY) <= Tiny)))
            return false;
        if (!OtdSlab_CoincidesOver(member, candidate.piece, over)) return false;
    }
    return true;
}

// Each candidate joins the first domain that accepts it, so the result depends on the order of the
// candidates, which Resolve sorts beforehand. A domain keeps the plane of its first candidate,
// while polygons, members and support indexes accumulate.
GS::Array<MeshFloorDomain> Candidates_Merge(const GS::Array<MeshFloorDomain>& candidates)
{
    GS::Array<MeshFloorDomain> domains;
    for (const MeshFloorDomain& candidate : candidates) {
        // Points into domains, so nothing may be pushed to that array while it is in use.
        MeshFloorDomain* target = nullptr;
        for (MeshFloorDomain& domain : domains) {
            if (!Domain_Accepts(domain, candidate)) continue;
            target = &domain;
            break;
        }
        if (target == nullptr) {
            MeshFloorDomain domain = candidate;
            domain.members = {candidate.piece};
            domains.Push(domain);
            continue;
        }
        Geometry::MultiPolygon2D both = target->polygon;
        both.Append(candidate.polygon);
        target->polygon = Geometry::Unify(both);
        target->members.Push(candidate.piece);
        target->supports.Append(candidate.supports);
    }
    return domains;
}

// Each domain's claim: its area less where another domain lies above it.
bool Domains_Claims(const GS::Array<MeshFloorDomain>& domains, GS::Array<Geometry::MultiPolygon2D>& claims)
{
    claims.Clear();
    for (UIndex i = 0; i < domains.GetSize(); ++i) {
        Geometry::MultiPolygon2D claim = domains[i].polygon;
        for (UIndex j = 0; j < domains.GetSize() && !claim.IsEmpty(); ++j) {
            if (j == i) continue;
            const Geometry::MultiPolygon2D meet = Geometry::Intersect(domains[i].polygon, domains[j].polygon);
            // Planes that coincide are left for Claims_ResolveTies. At equal height neither is
            // above the other, so each would remove the shared area from the other's claim and
            // nobody would keep it.
            if (meet.IsEmpty() || OtdSlab_CoincidesOver(domains[i].piece, domains[j].piece, meet)) continue;
            // Where domain i is not above domain j, i gives way. With i at 0.00 and j at 0.05, i
            // loses the overlap; on j's own turn the result is empty and j keeps it.
            Geometry::MultiPolygon2D notAbove;
            if (!Polygons_WhereNotAbove(domains[j].polygon, domains[i].piece, domains[j].piece, notAbove))
                return false;
            claim = Geometry::Subtract(claim, notAbove);
        }
        claims.Push(claim);
    }
    return true;
}

// The earlier domain keeps an area two claims share; sources that differ there cannot share it.
bool Claims_ResolveTies(const GS::Array<MeshFloorDomain>& domains, GS::Array<Geometry::MultiPolygon2D>& claims)
{
    for (UIndex j = 0; j < domains.GetSize(); ++j) {
        for (UIndex l = 0; l < j; ++l) {
            const Geometry::MultiPolygon2D shared = Geometry::Intersect(claims[j], claims[l]);
            // Slivers up to Tiny stay in both claims and do not count as a conflict between
            // sources.
            if (!(Polygons_TotalArea(shared) > Tiny)) continue;
            if (!OtdSlab_IsSameSource(domains[j].piece, domains[l].piece)) return false;
            claims[j] = Geometry::Subtract(claims[j], claims[l]);
        }
    }
    return true;
}

// Both directions are needed because equal areas prove nothing: two unit squares side by side have
// the same area, yet each subtraction leaves a whole square.
bool Polygons_DifferBy(const Geometry::MultiPolygon2D& a, const Geometry::MultiPolygon2D& b)
{
    return Polygons_TotalArea(Geometry::Subtract(a, b)) > Tiny || Polygons_TotalArea(Geometry::Subtract(b, a)) > Tiny;
}

// Working state of one Resolve call. The supports and winners start as copies of the trace's, so
// new indexes carry on from those already recorded, and a failed call leaves the trace alone.
struct Resolution {
    GS::Array<MeshFloorFiniteSupport> supports;
    GS::Array<MeshFloorWinnerContribution> winners;
    GS::Array<MeshFloorDomain> candidates;
    Geometry::MultiPolygon2D meshArea;
};

// Adds a candidate for each upward face that carries floor inside the region. With a trace, it
// also records a support for the whole face, before clipping, so a support may exist for a face
// that gives no candidate here.
bool Resolution_AddMeshCandidates(Resolution& r, const Geometry::MultiPolygon2D& region, double level, Int16 story,
                                  const MeshFloorSource& source, bool traced)
{
    const OtdSlab levelPlane = LevelPlane(level);
    for (const RoomSurfaceBody& body : source.bodies) {
        Geometry::MultiPolygon2D underside;
        bool hasDownward = false;
        if (source.codeOne && !MeshBody_Underside(body, levelPlane, underside, hasDownward)) return false;
        for (const RoomSurface& face : body.faces) {
            if (!Vec3_IsFinite(face.normal)) return false;
            if (!(face.normal.z > Tiny)) continue;
            OtdSlab plane;
            Geometry::MultiPolygon2D facePolygon;
            if (!RoomSurface_ToFloorPlane(face, plane, facePolygon)) return false;
            // At level 3.0 a face topping out at 2.5 is still used and one at 2.4 is skipped. The
            // test comes after the plane conversion, so a malformed face fails the resolution
            // however deep it lies.
            if (Face_TopZ(face) < level - FloorReach) continue;
            MeshPiece_Complete(plane, source.elementGuid, story);
            MeshFloorDomain candidate;
            if (traced) {
                MeshFloorFiniteSupport support;
                if (!Face_CarryingPart(facePolygon, source.codeOne, hasDownward, underside, plane, levelPlane,
                                       support.supportPolygon))
                    return false;
                support.meshGuid = source.elementGuid;
                support.sourceGuid = source.sourceGuid;
                support.sourceType = MeshType;
                support.bodyIndex = face.bodyIndex;
                support.polygonIndex = face.polygonIndex;
                support.polygonAttribute = face.polygonAttribute;
                support.plane = plane;
                support.facePolygon = facePolygon;
                // Taken before the push below, so it is the position the support is about to get.
                // Swapping the two lines would make every index one too high.
                candidate.supports.Push(static_cast<Int32>(r.supports.GetSize()));
                r.supports.Push(support);
            }
            Geometry::MultiPolygon2D part = Geometry::Intersect(facePolygon, region);
            // A face that misses the region is not tested for carrying, so without a trace it
            // cannot fail the resolution for want of a downward face.
            if (!part.IsEmpty()) {
                Geometry::MultiPolygon2D carried;
                if (!Face_CarryingPart(part, source.codeOne, hasDownward, underside, plane, levelPlane, carried))
                    return false;
                part = carried;
            }
            if (part.IsEmpty()) continue;
            r.meshArea.Append(part);
            candidate.piece = plane;
            candidate.polygon = part;
            r.candidates.Push(candidate);
        }
    }
    return true;
}

bool Resolution_AddSlabCandidates(Resolution& r, Int16 story, const GS::Array<OtdSlab>& slabPieces)
{
    // All slabs are checked before any is added, even those that would not meet the mesh area.
    for (const OtdSlab& slab : slabPieces)
        if (!SlabPiece_IsUsable(slab)) return false;
    for (const OtdSlab& slab : slabPieces) {
        MeshFloorDomain candidate;
        candidate.piece = slab;
        candidate.piece.draw.typeOtd = TypeOtd_Floor;
        candidate.piece.story = story;
        candidate.piece.flag = true;
        // Slabs compete only where there is mesh floor, so the mesh area must be complete and
        // unified before this step. The candidate has no supports, so slab-based pieces get no
        // shares recorded in Resolve.
        candidate.polygon = Geometry::Intersect({slab.polygon}, r.meshArea);
        if (!candidate.polygon.IsEmpty()) r.candidates.Push(candidate);
    }
    return true;
}

bool Resolve(const Geometry::MultiPolygon2D& region, double level, Int16 story,
             const GS::Array<MeshFloorSource>& sources, const GS::Array<OtdSlab>& slabPieces,
             GS::Array<OtdSlab>& pieces, Geometry::MultiPolygon2D& covered, FloorDomainTrace* trace)
{
    Resolution r;
    if (trace != nullptr) {
        r.supports = trace->meshSupports;
        r.winners = trace->meshWinners;
    }
    // Without meshes, and where no mesh reaches the region, the floor is the slabs' alone.
    const auto endWithoutMesh = [&]() {
        // Supports of faces outside the region may have been gathered by now, and they are kept
        // although no piece results.
        if (trace != nullptr) {
            trace->meshSupports = r.supports;
            trace->meshWinners = r.winners;
        }
        covered.Clear();
        return true;
    };
    // Comes before the region test: an empty region is fine without sources but an error with
    // them.
    if (sources.IsEmpty()) return endWithoutMesh();
    if (region.IsEmpty() || !std::isfinite(level)) return false;
    for (const MeshFloorSource& source : sources) {
        if (!MeshFloorSource_IsValid(source)) return false;
        if (!Resolution_AddMeshCandidates(r, region, level, story, source, trace != nullptr)) return false;
    }
    r.meshArea = Geometry::Unify(r.meshArea);
    if (r.meshArea.IsEmpty()) return endWithoutMesh();
    if (!Resolution_AddSlabCandidates(r, story, slabPieces)) return false;
    // Exact ties keep their order of entry, meshes before slabs. The order decides which domain a
    // candidate joins and which domain keeps a shared area.
    std::stable_sort(r.candidates.begin(), r.candidates.end(), MeshFloorDomain_Less);

    const GS::Array<MeshFloorDomain> domains = Candidates_Merge(r.candidates);
    GS::Array<Geometry::MultiPolygon2D> claims;
    if (!Domains_Claims(domains, claims) || !Claims_ResolveTies(domains, claims)) return false;

    GS::Array<OtdSlab> produced;
    Geometry::MultiPolygon2D collected;
    for (UIndex i = 0; i < domains.GetSize(); ++i) {
        // A claim may fall into several separate polygons, and each becomes its own piece with the
        // domain's plane.
        for (const Geometry::Polygon2D& w : claims[i]) {
            OtdSlab piece = domains[i].piece;
            piece.polygon = w;
            // Index the piece will have in the caller's array after the final append. With 4
            // pieces already there and 2 produced so far, the next one gets 6.
            const Int32 pieceIndex = static_cast<Int32>(pieces.GetSize() + produced.GetSize());
            if (trace != nullptr) {
                for (const Int32 k : domains[i].supports) {
                    // Merged faces share one piece, so the piece is split back into the part
                    // resting on each support.
                    const Geometry::MultiPolygon2D share = Geometry::Intersect(r.supports[k].supportPolygon, {w});
                    if (!share.IsEmpty()) r.winners.Push({k, pieceIndex, share});
                }
            }
            produced.Push(piece);
            collected.Push(w);
        }
    }
    // The pieces together must give the mesh area again, within Tiny each way. This catches area
    // lost or added by the cutting before anything is handed to the caller.
    if (Polygons_DifferBy(Geometry::Unify(collected), r.meshArea)) return false;

    if (trace != nullptr) {
        trace->meshSupports = r.supports;
        trace->meshWinners = r.winners;
    }
    pieces.Append(produced);
    covered = r.meshArea;
    return true;
}

}  // namespace

// Sets no slopes, so the plane is level only while a new OtdSlab starts with zero slopes.
OtdSlab LevelPlane(double level)
{
    OtdSlab plane;
    plane.level = level;
    plane.refLevel = level;
    return plane;
}

// The snapshot must belong to the same mesh. MeshFloor_Discover sets neither snapshotGuid nor
// snapshotStatus, so a source straight from discovery does not pass.
bool MeshFloorSource_IsValid(const MeshFloorSource& source)
{
    return source.elementType == MeshType && source.elementGuid != APINULLGuid &&
           source.sourceGuid == source.elementGuid && source.snapshotGuid == source.elementGuid &&
           (source.snapshotStatus == 1 || source.snapshotStatus == 2);
}

// Collects the plan area of the downward faces where they are at or below the level. hasDownward
// is reported separately because the underside may be empty although such faces exist.
bool MeshBody_Underside(const RoomSurfaceBody& body, const OtdSlab& levelPlane, Geometry::MultiPolygon2D& underside,
                        bool& hasDownward)
{
    underside.Clear();
    hasDownward = false;
    for (const RoomSurface& face : body.faces) {
        if (!Vec3_IsFinite(face.normal)) return false;
        if (!(face.normal.z < -Tiny)) continue;
        hasDownward = true;
        OtdSlab plane;
        Geometry::MultiPolygon2D polygons;
        if (!RoomSurface_ToFloorPlane(face, plane, polygons)) return false;
        if (!Polygons_WhereNotAbove(polygons, plane, levelPlane, underside)) return false;
    }
    try {
        // Polygons_WhereNotAbove appends, so the faces' parts have piled up side by side and are
        // joined only here.
        underside = Geometry::Unify(underside);
    } catch (const GS::GSException&) {
        return false;
    }
    return true;
}

// The result replaces sources only when every mesh was handled. One unreadable mesh ends the run
// with false and leaves sources unchanged.
bool MeshFloor_Discover(GS::HashTable<API_Guid, GS::Array<MeshFloorSource>>& sources,
                        const GS::HashTable<API_Guid, bool>& classItems,
                        const GS::HashTable<API_Guid, Geometry::Polygon2D>& zonePolygons, ReadCache* cache,
                        bool prefilter)
{
    if (zonePolygons.IsEmpty()) {
        sources.Clear();
        return true;
    }
    GS::Array<API_Guid> meshes;
    const GSErrCode listErr = ACAPI_Element_GetElemList(
        API_MeshID, &meshes, APIFilt_OnVisibleLayer | APIFilt_VisibleByRenovation, APIVarId_Generic, APINULLGuid);
    if (listErr != NoError) {
        report_error(DiscoveryFunction, "ACAPI_Element_GetElemList failed before writing", listErr, APINULLGuid);
        return false;
    }
    // The zones in the table's order, which the lists keep.
    GS::Array<const API_Guid*> zoneKeys;
    // Keys, outlines and boxes share one position per zone, so all three must be filled together.
    // The pointers lead into zonePolygons, which must stay unchanged during the call.
    GS::Array<const Geometry::Polygon2D*> zoneOutlines;
    std::vector<PlanBox> zoneBoxes;
    for (const auto& zone : zonePolygons) {
        zoneKeys.Push(&zone.key);
        zoneOutlines.Push(&zone.value);
        zoneBoxes.push_back(prefilter ? PlanBox_Grown(PlanBox_OfPolygon(zone.value), OverlapBoxMargin) : PlanBox());
    }
    const PlanBoxIndex zoneIndex = PlanBoxIndex_Build(zoneBoxes);
    GS::HashTable<API_Guid, GS::Array<MeshFloorSource>> collected;
    for (const API_Guid& mesh : meshes) {
        API_Guid item;
        if (!Element_PassesFilter(mesh) || ReadCache_FindClassificationIn(mesh, classItems, item, cache)) continue;
        Geometry::Polygon2D polygon;
        const GSErrCode memoErr = ReadMeshPolygon(mesh, polygon);
        if (memoErr != NoError) {
            report_error(DiscoveryFunction, "Incomplete mesh polygon; stopped before writing", memoErr, mesh);
            return false;
        }
        GS::Array<API_Guid> overlapped;
        for (const UIndex z : PlanBoxIndex_Find(zoneIndex, PlanBox_OfPolygon(polygon))) {
            double area = 0.0;
            if (!OverlapArea(polygon, *zoneOutlines[z], area)) {
                report_error(DiscoveryFunction, "Non-finite overlap; stopped before writing", APIERR_BADPARS, mesh);
                return false;
            }
            if (area > EdgeContactArea) overlapped.Push(*zoneKeys[z]);
        }
        if (overlapped.IsEmpty()) continue;
        // Settings are read only for meshes that overlap a zone, so an unknown code on a mesh
        // elsewhere does not stop the run.
        const ElementRead read = ReadCache_GetElement(mesh, cache);
        GSErrCode settingsErr = read.errorCode;
        if (settingsErr == NoError && !Mesh_HasKnownCode(read.element)) settingsErr = APIERR_BADPARS;
        if (settingsErr != NoError) {
            report_error(DiscoveryFunction, "Mesh settings unavailable; stopped before writing", settingsErr, mesh);
            return false;
        }
        MeshFloorSource source;
        source.elementGuid = mesh;
        source.elementType = MeshType;
        source.sourceGuid = mesh;
        source.codeOne = read.element.mesh.skirt == 1;
        for (const API_Guid& zone : overlapped) {
            if (!collected.ContainsKey(zone)) collected.Add(zone, GS::Array<MeshFloorSource>());
            collected.Get(zone).Push(source);
        }
    }
    sources = collected;
    return true;
}

// Gives the plane through the first vertex as a height plus slopes, and appends the plan outline
// to polygons. A normal of (0.6, 0, 0.8) gives slopeX -0.75: the plane drops 0.75 for each 1 along
// x. Upward and downward faces both work, since the sign of the normal cancels in the division.
bool RoomSurface_ToFloorPlane(const RoomSurface& face, OtdSlab& plane, Geometry::MultiPolygon2D& polygons)
{
    const Vec3& n = face.normal;
    if (!Vec3_IsFinite(n) || !std::isfinite(face.offset)) return false;
    if (face.contours.IsEmpty() || face.contours[0].vertices.IsEmpty() || !(std::fabs(n.z) > Tiny)) return false;
    const Vec3 p0 = face.contours[0].vertices[0].world;
    const double length = Vec3_Length(n);
    // Dividing by the length turns the result into a true distance, so the normal need not be a
    // unit vector. The vertex must satisfy n·p + offset = 0 within Tiny.
    if (!Vec3_IsFinite(p0) || !(std::fabs(Vec3_Dot(n, p0) + face.offset) / length <= Tiny)) return false;

    OtdSlab made;
    made.level = p0.z;
    made.refLevel = p0.z;
    made.x0 = p0.x;
    made.y0 = p0.y;
    made.slopeX = -n.x / n.z;
    made.slopeY = -n.y / n.z;

    RoomSurfacePiece flat;
    flat.ownerKind = SurfacePiece_NoSourceFace;
    flat.normal = {0.0, 0.0, -1.0};
    double area = 0.0;
    for (const RoomSurfaceContour& contour : face.contours) {
        const GS::Array<RoomSurfaceVertex>& v = contour.vertices;
        if (v.GetSize() < 3) return false;
        RoomSurfacePieceContour flatContour;
        flatContour.hole = contour.hole;
        double sum = 0.0;
        for (UIndex i = 0; i < v.GetSize(); ++i) {
            const Vec3& p = v[i].world;
            // A vertex off the plane makes the whole face fail, because one height and two slopes
            // could not describe it.
            if (!Vec3_IsFinite(p) || !(std::fabs(Vec3_Dot(n, Vec3_Sub(p, p0))) / length <= Tiny)) return false;
            const Vec3& q = v[(i + 1) % v.GetSize()].world;
            // Twice the contour's signed plan area, measured from p0 so that large coordinates do
            // not eat up precision.
            sum += (q.y - p0.y) * (p.x - p0.x) - (q.x - p0.x) * (p.y - p0.y);
            flatContour.points.Push({p.x, p.y, 0.0});
        }
        // The hole flag decides the sign, not the direction of the contour. A 4 by 3 outline with
        // a 1 by 1 hole gives 12 - 1 = 11.
        area += (contour.hole ? -0.5 : 0.5) * std::fabs(sum);
        flat.contours.Push(flatContour);
    }
    if (!std::isfinite(area) || area < 0.0) return false;
    // A face without plan area is valid: the plane is returned and no polygon is added.
    if (area == 0.0) {
        plane = made;
        return true;
    }
    flat.area = area;
    GS::Array<OtdSlab> slabs;
    if (!RoomSurfacePiece_ToOtdSlab(flat, 0, slabs)) return false;
    for (const OtdSlab& slab : slabs) polygons.Push(slab.polygon);
    plane = made;
    return true;
}

// Compares the unit normals, then the heights at the region's vertices. The height difference of
// two planes is linear, so over straight-edged polygons it is largest at a vertex. With an empty
// region only the normals count, whatever the heights.
bool OtdSlab_CoincidesOver(const OtdSlab& a, const OtdSlab& b, const Geometry::MultiPolygon2D& region)
{
    const double la = std::sqrt(a.slopeX * a.slopeX + a.slopeY * a.slopeY + 1.0);
    const double lb = std::sqrt(b.slopeX * b.slopeX + b.slopeY * b.slopeY + 1.0);
    const Vec3 difference{a.slopeX / la - b.slopeX / lb, a.slopeY / la - b.slopeY / lb, 1.0 / la - 1.0 / lb};
    if (!(Vec3_Length(difference) <= Tiny)) return false;
    for (const Geometry::Polygon2D& polygon : region) {
        if (HasArcs(polygon)) return false;
        for (const Geometry::Contour2D& contour : polygon.contours)
            for (const Geometry::Point2D& vertex : contour.vertices)
                if (!(std::fabs(OtdSlab_ZAt(a, vertex) - OtdSlab_ZAt(b, vertex)) <= Tiny)) return false;
    }
    return true;
}

// Appends to result the parts of region where plane a is at or below plane b; result is neither
// cleared first nor touched on failure. Callers use this both for piling up parts and for finding
// where one domain gives way to another.
bool Polygons_WhereNotAbove(const Geometry::MultiPolygon2D& region, const OtdSlab& a, const OtdSlab& b,
                            Geometry::MultiPolygon2D& result)
{
    const double dx = a.slopeX - b.slopeX;
    const double dy = a.slopeY - b.slopeY;
    const double length = std::hypot(dx, dy);
    Geometry::MultiPolygon2D found;
    for (const Geometry::Polygon2D& polygon : region) {
        if (HasArcs(polygon) || !HasVertex(polygon)) return false;
        double lowest = std::numeric_limits<double>::infinity();
        double highest = -std::numeric_limits<double>::infinity();
        for (const Geometry::Contour2D& contour : polygon.contours) {
            for (const Geometry::Point2D& vertex : contour.vertices) {
                const double h = OtdSlab_ZAt(a, vertex) - OtdSlab_ZAt(b, vertex);
                if (!std::isfinite(h)) return false;
                lowest = std::min(lowest, h);
                highest = std::max(highest, h);
            }
        }
        if (highest <= 0.0) {
            found.Push(polygon);
            continue;
        }
        // Here a touches b at most along an edge or in a point, which leaves no area to keep.
        if (lowest >= 0.0) continue;
        // Only a polygon with heights on both sides gets here, and a dividing line needs planes of
        // different slope.
        if (!(length > 0.0) || !std::isfinite(length)) return false;
        // Solves height of a minus height of b <= 0 for the distance along the slope difference.
        // If a rises 0.5 per unit of x from 0 at the origin and b is level at 1, then dx and
        // length are 0.5 and the offset is 1 / 0.5 = 2, so the part with x up to 2 is kept.
        const double offset = (OtdSlab_ZAt(b, {a.x0, a.y0}) - a.level + dx * a.x0 + dy * a.y0) / length;
        try {
            found.Append(Geometry::CutByHalfPlane(polygon, {{dx / length, dy / length}, offset}));
        } catch (const GS::GSException&) {
            return false;
        }
    }
    result.Append(found);
    return true;
}

// Orders by slope, then by the plane's height at the plan origin. The comparisons are exact
// because a tolerance would break the consistent ordering that sorting needs.
bool MeshFloorDomain_Less(const MeshFloorDomain& a, const MeshFloorDomain& b)
{
    if (a.piece.slopeX != b.piece.slopeX) return a.piece.slopeX < b.piece.slopeX;
    if (a.piece.slopeY != b.piece.slopeY) return a.piece.slopeY < b.piece.slopeY;
    return MeshFloorDomain_ZAt(a, 0.0, 0.0) < MeshFloorDomain_ZAt(b, 0.0, 0.0);
}

double MeshFloorDomain_ZAt(const MeshFloorDomain& domain, double x, double y)
{
    return OtdSlab_ZAt(domain.piece, {x, y});
}

// Polygon operations inside Resolve may throw; this turns a GSException into false, so callers
// have one kind of failure to handle.
bool MeshFloor_ResolveDomainsTraced(const Geometry::MultiPolygon2D& region, double referenceLevel, Int16 story,
                                    const GS::Array<MeshFloorSource>& sources, const GS::Array<OtdSlab>& slabPieces,
                                    GS::Array<OtdSlab>& pieces, Geometry::MultiPolygon2D& covered,
                                    FloorDomainTrace* trace)
{
    try {
        return Resolve(region, referenceLevel, story, sources, slabPieces, pieces, covered, trace);
    } catch (const GS::GSException&) {
        return false;
    }
}

bool MeshFloor_ResolveDomains(const Geometry::MultiPolygon2D& region, double referenceLevel, Int16 story,
                              const GS::Array<MeshFloorSource>& sources, const GS::Array<OtdSlab>& slabPieces,
                              GS::Array<OtdSlab>& pieces, Geometry::MultiPolygon2D& covered)
{
    return MeshFloor_ResolveDomainsTraced(region, referenceLevel, story, sources, slabPieces, pieces, covered,
                                          nullptr);
}

// Works one way only: it adds what a has and b lacks. To get the differences on both sides, call
// it again with a and b swapped. The areas are appended without being unified.
void OtdSlabs_AddUnsharedAreas(Geometry::MultiPolygon2D& result, const GS::Array<OtdSlab>& a,
                               const GS::Array<OtdSlab>& b)
{
    for (const OtdSlab& piece : a) {
        Geometry::MultiPolygon2D shared;
        for (const OtdSlab& other : b) {
            if (!OtdSlab_IsSameSource(piece, other)) continue;
            const Geometry::MultiPolygon2D overlap = Geometry::Intersect({piece.polygon}, {other.polygon});
            // An overlap counts as shared only where the planes coincide too. The same source at
            // another height leaves the area in the result.
            if (!overlap.IsEmpty() && OtdSlab_CoincidesOver(piece, other, overlap)) shared.Append(overlap);
        }
        result.Append(Geometry::Subtract({piece.polygon}, shared));
    }
}

}  // namespace Roombook
