/*
 * Groups wall pieces that share an owner, the same source faces and one plane, then replaces each
 * group by the regions of its union. Candidates are sorted, and the first unused one becomes the
 * seed, whose SeedFrame turns points of the plane into 2D coordinates and back. BelongsToSet picks
 * the members, UniteSet unites them in those coordinates and checks areas, and PieceFromPolygon
 * lifts each region back to 3D. One set that fails its checks refuses the whole call.
 */
#include "roombook/calculate/CoplanarWalls.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "GS/Exception.hpp"
#include "Geometry/Polygon2DOperations.hpp"
#include "roombook/collect/SurfacePieces.hpp"
#include "roombook/records/GeometryPrimitives.hpp"

namespace Roombook {

namespace {

constexpr double Tiny = 1e-6;

double PlanLength(const Vec3& v) { return std::hypot(v.x, v.y); }

// The plan length test leaves out horizontal faces, whose normal has no plan direction from which
// SeedFrame could take its level axis.
bool IsCandidate(const RoomSurfacePiece& piece)
{
    return piece.ownerKind == SurfacePiece_OneElement && piece.ownerGuid != APINULLGuid && piece.ownerType == 1 &&
           !piece.sourceFaces.IsEmpty() && RoomSurfacePiece_IsValid(piece) && PlanLength(piece.normal) > Tiny;
}

// Sorting by plane and then area makes the choice of seeds and the output order depend on geometry
// rather than on input order; full ties keep their input order through the stable sort.
bool CandidateLess(const RoomSurfacePiece& a, const RoomSurfacePiece& b)
{
    const double ka[] = {a.normal.x, a.normal.y, a.normal.z, a.offset, a.area};
    const double kb[] = {b.normal.x, b.normal.y, b.normal.z, b.offset, b.area};
    return std::lexicographical_compare(std::begin(ka), std::end(ka), std::begin(kb), std::end(kb));
}

// The seed's plane with face coordinates (s along the level direction U, z the height).
struct SeedFrame {
    Vec3 normal;  // unit
    double offset = 0.0;
    double t = 0.0;  // plan length of the unit normal
    Vec3 u;
    Vec3 origin;

    explicit SeedFrame(const RoomSurfacePiece& seed)
    {
        const double length = Vec3_Length(seed.normal);
        // Normal and offset are divided by the same length, so the plane equation normal·p +
        // offset = 0 still describes the same plane.
        normal = {seed.normal.x / length, seed.normal.y / length, seed.normal.z / length};
        offset = seed.offset / length;
        t = PlanLength(normal);
        u = {-normal.y / t, normal.x / t, 0.0};
        // The point of the plane at height 0 nearest the world origin. Normal (3, 4, 0) with
        // offset -10 becomes (0.6, 0.8, 0) with -2, so t is 1, u is (-0.8, 0.6, 0) and origin is
        // (1.2, 1.6, 0); the point (0.4, 2.2, 3) then maps to (1, 3).
        origin = {-offset * normal.x / (t * t), -offset * normal.y / (t * t), 0.0};
    }
    Vec2 Map(const Vec3& p) const { return {(p.x - origin.x) * u.x + (p.y - origin.y) * u.y, p.z}; }
    Vec3 Unmap(const Vec2& f) const
    {
        // On a leaning plane the plan position shifts with height; this term moves the point along
        // the normal's plan direction so that it lands on the plane again.
        const double rise = normal.z / (t * t);
        return {f.x * u.x + origin.x - rise * normal.x * f.y, f.x * u.y + origin.y - rise * normal.y * f.y, f.y};
    }
};

// Each face of one list equals a different face of the other.
bool SameFaces(const GS::Array<RoomSurfaceSourceFace>& a, const GS::Array<RoomSurfaceSourceFace>& b)
{
    if (a.GetSize() != b.GetSize()) return false;
    // Marking matched faces makes repeats count: {A, A, B} against {A, B, B} fails, because the
    // second A finds no free partner.
    std::vector<bool> taken(b.GetSize(), false);
    for (const RoomSurfaceSourceFace& face : a) {
        bool matched = false;
        for (UIndex j = 0; j < b.GetSize() && !matched; ++j) {
            if (taken[j] || b[j] != face) continue;
            taken[j] = true;
            matched = true;
        }
        if (!matched) return false;
    }
    return true;
}

bool BelongsToSet(const RoomSurfacePiece& seed, const SeedFrame& frame, const RoomSurfacePiece& piece)
{
    if (piece.ownerGuid != seed.ownerGuid || piece.ownerType != seed.ownerType) return false;
    if (!SameFaces(seed.sourceFaces, piece.sourceFaces)) return false;
    // The tests are written as !(x <= Tiny) so that a NaN refuses the piece too. Opposite normals
    // differ by 2, so the two sides of a wall are not joined.
    if (!(Vec3_Length(Vec3_Sub(piece.normal, frame.normal)) <= Tiny)) return false;
    for (const RoomSurfacePieceContour& contour : piece.contours) {
        for (const Vec3& p : contour.points) {
            if (!(std::fabs(Vec3_Dot(frame.normal, p) + frame.offset) <= Tiny)) return false;
            // Map keeps the height, so a point at distance d from the plane comes back d / t away
            // in plan. With t = 0.01, a point 5e-7 off passes the plane test but returns 5e-5 away
            // and is refused here.
            if (!(Vec3_Length(Vec3_Sub(frame.Unmap(frame.Map(p)), p)) <= Tiny)) return false;
        }
    }
    return true;
}

// The allowed area error grows with the edge length: a perimeter of 12 allows 2.4e-5, and below
// 0.5 the floor of 1e-6 applies.
double Tolerance(double perimeter) { return std::max(2.0 * perimeter * Tiny, Tiny); }

// The member's outline and holes as polygons in the seed's face coordinates; adds its edge
// lengths to the perimeter.
Geometry::MultiPolygon2D MemberPolygons(const RoomSurfacePiece& member, const SeedFrame& frame, double& perimeter)
{
    GS::Array<Geometry::Point2D> points;
    GS::Array<UIndex> ends;
    for (const RoomSurfacePieceContour& contour : member.contours) {
        const GS::Array<Vec3> cleaned = Contour_RemoveRedundantPoints(contour.points);
        for (UIndex i = 0; i < cleaned.GetSize(); ++i) {
            perimeter += Vec3_Length(Vec3_Sub(cleaned[(i + 1) % cleaned.GetSize()], cleaned[i]));
            points.Push(frame.Map(cleaned[i]));
        }
        // Each entry is the index of a contour's last point in the shared list, so an outline and
        // a hole of four points each give 3 and 7. The guard keeps the unsigned subtraction from
        // wrapping while the list is still empty.
        if (!points.IsEmpty()) ends.Push(points.GetSize() - 1);
    }
    return Geometry::CreatePolygons(points, ends, {}, Geometry::PolyCreate_Regularize);
}

RoomSurfacePiece PieceFromPolygon(const RoomSurfacePiece& seed, const SeedFrame& frame,
                                  const Geometry::Polygon2D& polygon)
{
    RoomSurfacePiece piece;
    piece.ownerKind = seed.ownerKind;
    piece.ownerGuid = seed.ownerGuid;
    piece.ownerType = seed.ownerType;
    piece.normal = frame.normal;
    piece.offset = frame.offset;
    // Face coordinates use the height instead of the length along the slope, which shrinks areas
    // by t; with t = 0.8, a mapped area of 4 is a true area of 5.
    piece.area = Geometry::GetArea(polygon) / frame.t;
    piece.sourceFaces = seed.sourceFaces;
    for (UIndex c = 0; c < polygon.contours.GetSize(); ++c) {
        RoomSurfacePieceContour contour;
        contour.hole = c != 0;
        for (const Geometry::Point2D& vertex : polygon.contours[c].vertices) contour.points.Push(frame.Unmap(vertex));
        piece.contours.Push(contour);
    }
    return piece;
}

// The set's members united; false when a member has no polygon or the areas do not add up.
bool UniteSet(const GS::Array<const RoomSurfacePiece*>& members, const SeedFrame& frame,
              GS::Array<RoomSurfacePiece>& produced)
{
    double perimeter = 0.0;
    double memberSum = 0.0;
    Geometry::MultiPolygon2D collected;
    for (const RoomSurfacePiece* member : members) {
        const Geometry::MultiPolygon2D polygons = MemberPolygons(*member, frame, perimeter);
        if (polygons.IsEmpty()) return false;
        const double area = Geometry::GetArea(polygons) / frame.t;
        // Catches a member whose contours do not rebuild the area it was recorded with. The
        // perimeter is the running sum over the members read so far.
        if (!(std::fabs(area - member->area) <= Tolerance(perimeter))) return false;
        // Two upright 2 by 3 rectangles overlapping by 1 by 3 sum to 12 while their union has 9,
        // so the last check below refuses them.
        memberSum += area;
        collected.Append(polygons);
    }
    const Geometry::MultiPolygon2D united = Geometry::Unify(collected);
    if (united.IsEmpty()) return false;
    const double tolerance = Tolerance(perimeter);
    if (!(Geometry::GetArea(Geometry::Subtract(collected, united)) / frame.t <= tolerance)) return false;
    if (!(Geometry::GetArea(Geometry::Subtract(united, collected)) / frame.t <= tolerance)) return false;
    // The library unites each operand before subtracting, so members that overlap show only
    // in the sum of their areas.
    if (!(memberSum - Geometry::GetArea(united) / frame.t <= tolerance)) return false;
    for (const Geometry::Polygon2D& polygon : united) produced.Push(PieceFromPolygon(*members[0], frame, polygon));
    return true;
}

}  // namespace

bool RoomSurfacePieces_UniteCoplanarWalls(const GS::Array<RoomSurfacePiece>& pieces, Int16 /*story*/,
                                          GS::Array<RoomSurfacePiece>& united)
{
    GS::Array<RoomSurfacePiece> passed;
    std::vector<const RoomSurfacePiece*> candidates;
    for (const RoomSurfacePiece& piece : pieces) {
        if (IsCandidate(piece))
            candidates.push_back(&piece);
        else
            passed.Push(piece);
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const RoomSurfacePiece* a, const RoomSurfacePiece* b) { return CandidateLess(*a, *b); });

    GS::Array<RoomSurfacePiece> produced;
    std::vector<bool> used(candidates.size(), false);
    try {
        for (size_t i = 0; i < candidates.size(); ++i) {
            if (used[i]) continue;
            const SeedFrame frame(*candidates[i]);
            GS::Array<const RoomSurfacePiece*> members;
            std::vector<size_t> memberIndexes;
            // Members are compared with the seed and not with one another, so small deviations
            // cannot add up along a chain of pieces.
            for (size_t j = i; j < candidates.size(); ++j) {
                if (used[j] || !BelongsToSet(*candidates[i], frame, *candidates[j])) continue;
                members.Push(candidates[j]);
                memberIndexes.push_back(j);
            }
            if (members.IsEmpty()) return false;
            if (members.GetSize() == 1) {
                // A piece alone in its set is copied as it came, without the cleaning and
                // rebuilding of contours.
                produced.Push(*candidates[i]);
            } else if (!UniteSet(members, frame, produced)) {
                return false;
            }
            for (const size_t j : memberIndexes) used[j] = true;
        }
    } catch (const GS::GSException&) {
        return false;
    }
    // `united` is first touched here, after the last possible refusal, which keeps it unchanged on
    // false.
    united.Append(passed);
    united.Append(produced);
    return true;
}

}  // namespace Roombook
