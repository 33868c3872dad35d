/*
 * Turns surface faces into 2D polygons in their own frame, cuts them to a zone, and finds where
 * two faces meet. RoomSurface_ClipToZone first converts the face, then chooses by the normal:
 * level and upright faces are intersected with a region built in the frame, while inclined ones
 * are cut in plan and lifted back onto their plane. SurfaceFaces_CommonSegments works apart from
 * the zone: it intersects the two planes and keeps the stretches of that line inside both polygon
 * sets. The outputs of the clipping functions are appended to and may be partly filled on failure,
 * so use them only after a true result.
 */
#include "roombook/records/FaceClipping.hpp"

#include <algorithm>
#include <cmath>

#include "Geometry/Polygon2DOperations.hpp"
#include "roombook/records/GeometryPrimitives.hpp"

namespace Roombook {

namespace {

// One tolerance for several measures: lengths, distances from a plane, areas, and the components
// of a unit normal.
constexpr double Tiny = 1e-6;
constexpr double Level = 0.999999;  // |n.z| above it: a horizontal face

bool HasArcs(const Geometry::MultiPolygon2D& polygons)
{
    for (const Geometry::Polygon2D& polygon : polygons)
        for (const Geometry::Contour2D& contour : polygon.contours)
            if (!contour.arcs.IsEmpty()) return true;
    return false;
}

// Every point of the polygons moved by `map`, contours and arcs kept.
template <typename Map>
Geometry::MultiPolygon2D MapPoints(const Geometry::MultiPolygon2D& polygons, Map map)
{
    // Arc angles are copied unchanged, which is right only for a map that keeps circles and their
    // turning sense. Projection between a tilted plane and the plan does not, hence the arc check
    // in ClipInclined.
    Geometry::MultiPolygon2D mapped = polygons;
    for (Geometry::Polygon2D& polygon : mapped)
        for (Geometry::Contour2D& contour : polygon.contours)
            for (Geometry::Point2D& point : contour.vertices) point = map(point);
    return mapped;
}

bool ClipInclined(const Geometry::MultiPolygon2D& facePolygons, const Geometry::Polygon2D& zone,
                  const SurfaceFrame& frame, double zoneBottom, double zoneTop, Geometry::MultiPolygon2D& clipped)
{
    const Vec3& n = frame.normal;
    const Vec3& o = frame.origin;
    // From n . (p - o) = 0 the plane is z = o.z + c * (x - o.x) + d * (y - o.y), and e is its rise
    // per unit of plan distance straight uphill.
    const double c = -n.x / n.z;
    const double d = -n.y / n.z;
    const double e = std::hypot(c, d);
    // Height does not change along level, since c * (-d) + d * c = 0; slope is the uphill
    // direction at right angles to it.
    const Geometry::Point2D level{-d / e, c / e};
    const Geometry::Point2D slope{c / e, d / e};
    double levelMin = 0.0;
    double levelMax = 0.0;
    // The mapping also collects the face's extent along level, so it has to run before the band is
    // built from levelMin and levelMax.
    const Geometry::MultiPolygon2D plan = MapPoints(facePolygons, [&](const Geometry::Point2D& p) {
        const Vec3 world = SurfaceFrame_FromFrame(frame, p);
        const double along = (world.x - o.x) * level.x + (world.y - o.y) * level.y;
        levelMin = std::min(levelMin, along);
        levelMax = std::max(levelMax, along);
        return Geometry::Point2D{world.x, world.y};
    });
    // Plan distances uphill from the origin at which the plane reaches the zone's bottom and top.
    // With e = 0.75, o.z = 0 and a zone from 0 to 3, s0 is 0 and s1 is 3 / 0.75 = 4.
    const double s0 = (zoneBottom - o.z) / e;
    const double s1 = (zoneTop - o.z) / e;
    const auto corner = [&](double s, double l) {
        return Geometry::Point2D{o.x + s * slope.x + l * level.x, o.y + s * slope.y + l * level.y};
    };
    Geometry::Polygon2D band;
    band.contours.Push({{corner(s0, levelMin), corner(s1, levelMin), corner(s1, levelMax), corner(s0, levelMax)}, {}});
    const Geometry::MultiPolygon2D inside = Geometry::Intersect(Geometry::Intersect(plan, {zone}), {band});
    // A curved zone edge becomes part of an ellipse on the tilted plane, which an arc angle cannot
    // describe, so the face is refused before anything is appended.
    if (HasArcs(inside)) return false;
    // Each plan point gets its height from the plane equation before it goes back into frame
    // coordinates.
    const Geometry::MultiPolygon2D mapped = MapPoints(inside, [&](const Geometry::Point2D& p) {
        return SurfaceFrame_ToFrame(frame, {p.x, p.y, o.z + c * (p.x - o.x) + d * (p.y - o.y)});
    });
    for (const Geometry::Polygon2D& polygon : mapped) clipped.Push(polygon);
    return true;
}

}  // namespace

// Adds up the area expected from the contours and compares it with that of the polygons made from
// them. The polygons are pushed before this last check, so a false result can leave some behind.
bool SourceFace_ToPolygons(const RoomSurface& face, const SurfaceFrame& frame, Geometry::MultiPolygon2D& polygons)
{
    if (face.contours.IsEmpty() || face.contours[0].hole || !RoomSurface_LiesInFrame(face, frame)) return false;
    GS::Array<Geometry::Point2D> points;
    GS::Array<UIndex> ends;
    double area = 0.0;
    for (UIndex c = 0; c < face.contours.GetSize(); ++c) {
        const RoomSurfaceContour& contour = face.contours[c];
        // The first contour must be the outline and each later one a hole.
        if (contour.vertices.GetSize() < 3 || contour.hole != (c != 0)) return false;
        const UIndex first = points.GetSize();
        for (const RoomSurfaceVertex& vertex : contour.vertices) points.Push(SurfaceFrame_ToFrame(frame, vertex.world));
        // Twice the signed area by the shoelace sum, the last point joined back to the contour's
        // first. Its absolute value is used below, so the winding does not matter: a 4 x 3 outline
        // with a 1 x 1 hole gives 12 - 1 = 11.
        double twice = 0.0;
        for (UIndex i = first; i < points.GetSize(); ++i) {
            const Geometry::Point2D& p = points[i];
            const Geometry::Point2D& q = points[i + 1 < points.GetSize() ? i + 1 : first];
            twice += p.x * q.y - p.y * q.x;
        }
        if (!std::isfinite(twice) || twice == 0.0) return false;
        // Each end is the index of a contour's last point, not one past it.
        ends.Push(points.GetSize() - 1);
        area += (c == 0 ? 0.5 : -0.5) * std::fabs(twice);
    }
    const Geometry::MultiPolygon2D made = Geometry::CreatePolygons(points, ends, {}, Geometry::PolyCreate_Regularize);
    for (const Geometry::Polygon2D& polygon : made) polygons.Push(polygon);
    // Regularizing can change the shape of contours that cross themselves or holes that reach
    // outside; the area then differs from the sum and the face is refused.
    return area > 0.0 && !made.IsEmpty() && std::fabs(Polygons_TotalArea(made) - area) <= Tiny;
}

bool RoomSurface_ZoneClipRegion(const RoomSurface& face, const Geometry::Polygon2D& zone, const SurfaceFrame& frame,
                                double zoneBottom, double zoneTop, Geometry::MultiPolygon2D& region)
{
    const Vec3& n = frame.normal;
    if (std::fabs(n.z) > Level) {
        // The sign of the determinant of u and v in plan. With u = (1, 0) and v = (0, -1) it is
        // -1: the frame sees the plan mirrored, so arcs have to bend the other way.
        const bool mirrored = frame.v.y * frame.u.x - frame.v.x * frame.u.y < 0.0;
        Geometry::Polygon2D mapped = zone;
        for (Geometry::Contour2D& contour : mapped.contours) {
            for (Geometry::Point2D& point : contour.vertices) point = SurfaceFrame_ToFrame(frame, {point.x, point.y, frame.origin.z});
            if (mirrored)
                for (Geometry::ContourArc& arc : contour.arcs) arc.arcAngle = -arc.arcAngle;
        }
        region = {mapped};
        return true;
    }
    if (std::fabs(n.z) > Tiny) return false;
    const double c = std::hypot(n.x, n.y);
    // The horizontal direction within the wall's plane. The extent along it starts at 0 and so
    // includes the frame origin.
    const Geometry::Point2D t{-n.y / c, n.x / c};
    double tMin = 0.0;
    double tMax = 0.0;
    for (const RoomSurfaceContour& contour : face.contours) {
        for (const RoomSurfaceVertex& vertex : contour.vertices) {
            const double along = (vertex.world.x - frame.origin.x) * t.x + (vertex.world.y - frame.origin.y) * t.y;
            tMin = std::min(tMin, along);
            tMax = std::max(tMax, along);
        }
    }
    region.Clear();
    // A face without width in plan leaves the region empty, which is a valid result and not a
    // failure.
    if (tMax - tMin <= Tiny) return true;
    const Geometry::Point2D o{frame.origin.x, frame.origin.y};
    const Geometry::Sector line{{o.x + tMin * t.x, o.y + tMin * t.y}, {o.x + tMax * t.x, o.y + tMax * t.y}};
    // A wall face usually runs along the zone's edge, so the boundary counts as inside.
    Geometry::MultiPolygon2D rectangles;
    // The wall is a line in plan. Each stretch of it inside the zone becomes a rectangle from
    // zoneBottom to zoneTop, so a recess in the outline can give several.
    for (const Geometry::Sector& piece : Geometry::IntersectSegment(zone, line, Geometry::Boundary_Included)) {
        // Drops places where the line only touches the outline at a point.
        if (std::hypot(piece.c2.x - piece.c1.x, piece.c2.y - piece.c1.y) <= Tiny) continue;
        Geometry::Polygon2D rectangle;
        rectangle.contours.Push({{SurfaceFrame_ToFrame(frame, {piece.c1.x, piece.c1.y, zoneBottom}),
                                  SurfaceFrame_ToFrame(frame, {piece.c2.x, piece.c2.y, zoneBottom}),
                                  SurfaceFrame_ToFrame(frame, {piece.c2.x, piece.c2.y, zoneTop}),
                                  SurfaceFrame_ToFrame(frame, {piece.c1.x, piece.c1.y, zoneTop})},
                                 {}});
        rectangles.Push(rectangle);
    }
    if (!rectangles.IsEmpty()) region = Geometry::Unify(rectangles);
    return true;
}

// True with nothing appended means that the face lies outside the zone.
bool RoomSurface_ClipToZone(const RoomSurface& face, const Geometry::Polygon2D& zone, const SurfaceFrame& frame,
                            double zoneBottom, double zoneTop, Geometry::MultiPolygon2D& clipped)
{
    Geometry::MultiPolygon2D polygons;
    if (!SourceFace_ToPolygons(face, frame, polygons)) return false;
    const Vec3& n = frame.normal;
    // This limit is tighter than Level: a face with n.z = 0.9999995 has a horizontal part of about
    // 0.001 and is cut as an inclined one.
    if (std::fabs(n.z) <= Tiny || std::hypot(n.x, n.y) <= Tiny) {
        Geometry::MultiPolygon2D region;
        if (!RoomSurface_ZoneClipRegion(face, zone, frame, zoneBottom, zoneTop, region)) return false;
        for (const Geometry::Polygon2D& polygon : Geometry::Intersect(polygons, region)) clipped.Push(polygon);
    } else if (!ClipInclined(polygons, zone, frame, zoneBottom, zoneTop, clipped)) {
        return false;
    }
    // Looks at the whole of clipped, including polygons the caller had in it before the call.
    return !HasArcs(clipped);
}

namespace {

// A face with its polygons in the coordinates of its own frame; points of two such faces can be
// compared only by way of world coordinates.
struct PlanarFace {
    SurfaceFrame frame;
    Geometry::MultiPolygon2D polygons;
};

bool ReadPlanarFace(const RoomSurface& face, PlanarFace& planar)
{
    if (!SurfaceFace_BuildFrame(planar.frame, face)) return false;
    const Vec3& first = face.contours[0].vertices[0].world;
    // Distances are measured from the first vertex along the normal. The negated comparison also
    // refuses a distance that is not a number.
    for (const RoomSurfaceContour& contour : face.contours)
        for (const RoomSurfaceVertex& vertex : contour.vertices)
            if (!Vec3_IsFinite(vertex.world) ||
                !(std::fabs(Vec3_Dot(planar.frame.normal, Vec3_Sub(vertex.world, first))) <= Tiny))
                return false;
    return SourceFace_ToPolygons(face, planar.frame, planar.polygons);
}

// The stretches of the sector inside the polygons; the common line of two faces usually runs
// along an edge of each, so the boundary counts as inside.
GS::Array<Geometry::Sector> InsideParts(const Geometry::MultiPolygon2D& polygons, const Geometry::Sector& sector)
{
    GS::Array<Geometry::Sector> parts;
    for (const Geometry::Polygon2D& polygon : polygons)
        for (const Geometry::Sector& part : Geometry::IntersectSegment(polygon, sector, Geometry::Boundary_Included))
            parts.Push(part);
    return parts;
}

}  // namespace

// Positions on the common line are handled as a single number t, so that stretches can be clamped,
// sorted and merged before they become points again. The segments are filled only at the end, so a
// false result leaves them empty.
bool SurfaceFaces_CommonSegments(const RoomSurface& a, const RoomSurface& b, GS::Array<OtdLinearSegment>& segments)
{
    segments.Clear();
    PlanarFace fa;
    PlanarFace fb;
    if (!ReadPlanarFace(a, fa) || !ReadPlanarFace(b, fb)) return false;
    const Vec3& na = fa.frame.normal;
    const Vec3& nb = fb.frame.normal;
    Vec3 d = Vec3_Cross(na, nb);
    const double d2 = Vec3_Dot(d, d);
    // For unit normals d2 is the squared sine of the angle between the planes, so 1e-12 stands for
    // a sine of 1e-6.
    if (!std::isfinite(d2) || d2 <= 1e-12) return false;
    // The point of both planes nearest the origin's projection: a mix of the two normals.
    const double ha = Vec3_Dot(na, fa.frame.origin);
    const double hb = Vec3_Dot(nb, fb.frame.origin);
    const double ab = Vec3_Dot(na, nb);
    // Solves ka + kb * ab = ha and ka * ab + kb = hb; the divisor 1 - ab * ab equals d2 for unit
    // normals. The planes x = 2 and y = 3 give ka = 2, kb = 3 and the point (2, 3, 0).
    const double ka = (ha - hb * ab) / d2;
    const double kb = (hb - ha * ab) / d2;
    const Vec3 point{ka * na.x + kb * nb.x, ka * na.y + kb * nb.y, ka * na.z + kb * nb.z};
    const double length = std::sqrt(d2);
    // Unit length makes t a true distance and lets along and at undo each other.
    d = {d.x / length, d.y / length, d.z / length};
    const auto along = [&](const Vec3& p) { return Vec3_Dot(d, Vec3_Sub(p, point)); };
    const auto at = [&](double t) { return Vec3{point.x + t * d.x, point.y + t * d.y, point.z + t * d.z}; };

    double tMin = 0.0;
    double tMax = 0.0;
    // The range starts from the first vertex and not from 0, because the chosen point can lie far
    // away from the face.
    bool first = true;
    for (const RoomSurfaceContour& contour : a.contours) {
        for (const RoomSurfaceVertex& vertex : contour.vertices) {
            const double t = along(vertex.world);
            tMin = first ? t : std::min(tMin, t);
            tMax = first ? t : std::max(tMax, t);
            first = false;
        }
    }
    if (tMax - tMin <= Tiny) return true;

    GS::Array<std::pair<double, double>> parts;
    const Geometry::Sector line{SurfaceFrame_ToFrame(fa.frame, at(tMin)), SurfaceFrame_ToFrame(fa.frame, at(tMax))};
    for (const Geometry::Sector& inA : InsideParts(fa.polygons, line)) {
        // Both ends go through world coordinates, as the two frames share neither origin nor axes.
        const Geometry::Sector inB{SurfaceFrame_ToFrame(fb.frame, SurfaceFrame_FromFrame(fa.frame, inA.c1)),
                                   SurfaceFrame_ToFrame(fb.frame, SurfaceFrame_FromFrame(fa.frame, inA.c2))};
        for (const Geometry::Sector& both : InsideParts(fb.polygons, inB)) {
            double t0 = along(SurfaceFrame_FromFrame(fb.frame, both.c1));
            double t1 = along(SurfaceFrame_FromFrame(fb.frame, both.c2));
            if (!std::isfinite(t0) || !std::isfinite(t1)) return false;
            // The ends may come back in either order along d, while clamping and merging need t0
            // below t1.
            if (t0 > t1) std::swap(t0, t1);
            t0 = std::max(t0, tMin);
            t1 = std::min(t1, tMax);
            if (t1 - t0 > Tiny) parts.Push({t0, t1});
        }
    }
    // Sorting by start lets one pass merge everything, as a part can then only join the last
    // merged one.
    std::sort(parts.begin(), parts.end());
    GS::Array<std::pair<double, double>> merged;
    for (const auto& part : parts) {
        // The parts (0, 2), (1.5, 3) and (4, 5) become (0, 3) and (4, 5). The larger end is kept
        // so that a part lying within the previous one does not shorten it.
        if (!merged.IsEmpty() && part.first <= merged[merged.GetSize() - 1].second + Tiny)
            merged[merged.GetSize() - 1].second = std::max(merged[merged.GetSize() - 1].second, part.second);
        else
            merged.Push(part);
    }
    for (const auto& part : merged) segments.Push({at(part.first), at(part.second)});
    return true;
}

}  // namespace Roombook
