/*
 * Turns a profiled wall into layered wall strips for one zone and into the wall's plan area at
 * floor level. ProfileWall_BuildSections drives this: it lays an axis with s along the wall and x
 * across it, lets ProfileWall_CutSections split the profile into height bands with a layer list
 * per vertical face, keeps the sides nearest to the zone and cuts the openings out. Owner sections
 * keep the area of the openings, so that ProfileWall_OpeningPieces can find the layers around each
 * opening. These three functions collect into locals first, so on false their outputs are empty.
 */
#include "roombook/calculate/ProfileWalls.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Geometry/Polygon2DOperations.hpp"
#include "roombook/materials/FinishLayers.hpp"
#include "roombook/records/FinishGeometry.hpp"
#include "roombook/records/GeometryPrimitives.hpp"
#include "roombook/records/WallPartClipping.hpp"

namespace Roombook {

namespace {

// Used for lengths and heights inside the profile; the coarser PlanTolerance serves plan
// positions, openings and zones.
constexpr double ProfileTolerance = 1e-8;
constexpr double PlanTolerance = 1e-6;
// The structure type at which the walk through the layers behind a face ends.
constexpr Int16 CoreStructure = 2;

// Arcs with angle zero count as straight edges, so such a polygon can still go through CutEdges.
bool HasArc(const Geometry::Polygon2D& polygon)
{
    for (const Geometry::Contour2D& contour : polygon.contours)
        for (const Geometry::ContourArc& arc : contour.arcs)
            if (arc.arcAngle != 0.0) return true;
    return false;
}

// Cuts by intersecting the polygon with the segment from..to at height y, which also works for
// arcs. The segment must reach past the polygon on both sides, or the outer stretches come out too
// short. The intersection tells nothing of the edges' slopes, so the width is left at -1.
bool CutPolygon(const Geometry::Polygon2D& polygon, double y, double from, double to, Int32 component,
                GS::Array<ProfileLayerInterval>& intervals)
{
    GS::Array<Geometry::Sector> pieces;
    try {
        pieces =
            Geometry::IntersectSegment(polygon, Geometry::Sector{{from, y}, {to, y}}, Geometry::Boundary_Included);
    } catch (const GS::GSException&) {
        return false;
    }
    for (const Geometry::Sector& piece : pieces) {
        // The direction of a returned piece is not relied on; the interval needs start <= end.
        const double x0 = std::min(piece.c1.x, piece.c2.x);
        const double x1 = std::max(piece.c1.x, piece.c2.x);
        if (!std::isfinite(x0) || !std::isfinite(x1)) return false;
        // Drops mere touches, such as a corner that just meets the line.
        if (x1 - x0 > ProfileTolerance) intervals.Push({x0, x1, component, -1.0});
    }
    return true;
}

// One edge crossing the cut line; the slope is the change of x per unit of height.
struct Crossing {
    double x = 0.0;
    double slope = 0.0;
};

// Cuts a polygon without arcs by pairing its edge crossings from left to right: material lies
// between the 1st and 2nd, the 3rd and 4th, and so on. Holes need no special care, since their
// edges just add crossings. Unlike CutPolygon it knows both bounding edges and can tell whether
// the stretch keeps its width over the height.
bool CutEdges(const Geometry::Polygon2D& polygon, double y, Int32 component,
              GS::Array<ProfileLayerInterval>& intervals)
{
    std::vector<Crossing> crossings;
    for (const Geometry::Contour2D& contour : polygon.contours) {
        const USize n = contour.vertices.GetSize();
        for (UIndex i = 0; i < n; ++i) {
            const Geometry::Point2D& p = contour.vertices[i];
            const Geometry::Point2D& q = contour.vertices[(i + 1) % n];
            // Half-open test: the lower end of an edge counts, the upper does not, so a vertex on
            // the line is not counted twice where the outline passes through it. Horizontal edges
            // fail both halves, which also keeps the division below away from zero. For the
            // triangle (0,0), (2,0), (1,2), y = 0 gives the crossings 0 and 2, and y = 2 gives
            // none.
            if (!((p.y <= y && y < q.y) || (q.y <= y && y < p.y))) continue;
            const double x = p.x + (y - p.y) * (q.x - p.x) / (q.y - p.y);
            const double slope = (q.x - p.x) / (q.y - p.y);
            if (!std::isfinite(x) || !std::isfinite(slope)) return false;
            crossings.push_back({x, slope});
        }
    }
    // A closed outline crosses the line an even number of times; an odd count would pair material
    // with empty space.
    if (crossings.size() % 2 != 0) return false;
    std::stable_sort(crossings.begin(), crossings.end(),
                     [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
    for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
        const double length = crossings[i + 1].x - crossings[i].x;
        if (!(length > ProfileTolerance)) continue;
        // Equal slopes mean parallel sides, so the length holds at other heights between the same
        // two edges as well. Otherwise -1 marks a width that varies: sides with slopes 0 and 0.5
        // and 0.2 apart here are 0.25 apart 0.1 higher up.
        const double width = crossings[i].slope == crossings[i + 1].slope ? length : -1.0;
        intervals.Push({crossings[i].x, crossings[i + 1].x, component, width});
    }
    return true;
}

// An outline edge with the index of its component, so that crossings can be sought between
// different components.
struct ProfileEdge {
    Geometry::Point2D p;
    Geometry::Point2D q;
    double arc = 0.0;
    Int32 component = 0;
};

// A vertical edge of the united outline, with low < high; the drawing direction survives in
// upwards.
struct FaceEdge {
    double x = 0.0;
    double low = 0.0;
    double high = 0.0;
    bool upwards = false;
};

// The height where two straight edges cross; none for parallel ones or a crossing off either.
bool EdgesCross(const ProfileEdge& a, const ProfileEdge& b, double& height)
{
    // Solves a.p + t * r = b.p + u * s with cross products; t and u in [0, 1] put the point on
    // both edges. For (0,0)-(2,2) and (0,2)-(2,0) the denominator is -8, t = u = 0.5 and the
    // height is 1.
    const double rx = a.q.x - a.p.x, ry = a.q.y - a.p.y;
    const double sx = b.q.x - b.p.x, sy = b.q.y - b.p.y;
    const double denominator = rx * sy - ry * sx;
    if (denominator == 0.0 || !std::isfinite(denominator)) return false;
    const double wx = b.p.x - a.p.x, wy = b.p.y - a.p.y;
    const double t = (wx * sy - wy * sx) / denominator;
    const double u = (wx * ry - wy * rx) / denominator;
    if (!(t >= 0.0 && t <= 1.0 && u >= 0.0 && u <= 1.0)) return false;
    height = a.p.y + t * ry;
    return std::isfinite(height);
}

// Gathers boxes, levels and edges of the components; false for unusable geometry.
bool CollectProfile(const GS::Array<ProfileWallComponent>& components, double& xmin, double& xmax,
                    Geometry::MultiPolygon2D& region, std::vector<double>& levels, std::vector<ProfileEdge>& edges)
{
    // Start values for min and max; every component must supply a polygon with a positive area, so
    // after success both are finite for a non-empty list.
    xmin = INFINITY;
    xmax = -INFINITY;
    for (UIndex c = 0; c < components.GetSize(); ++c) {
        const Geometry::MultiPolygon2D& polygons = components[c].polygon;
        if (polygons.IsEmpty()) return false;
        for (const Geometry::Polygon2D& polygon : polygons) {
            const Geometry::Box2DData box = Geometry::GetBoundBox(polygon);
            if (!std::isfinite(box.xMin) || !std::isfinite(box.xMax) || !std::isfinite(box.yMin) ||
                !std::isfinite(box.yMax))
                return false;
            if (!(Geometry::GetArea(polygon) > 0.0)) return false;
            xmin = std::min(xmin, box.xMin);
            xmax = std::max(xmax, box.xMax);
            region.Push(polygon);
            // The box heights are added besides the vertices because an arc can bulge above or
            // below its end points.
            levels.push_back(box.yMin);
            levels.push_back(box.yMax);
            for (const Geometry::Contour2D& contour : polygon.contours) {
                const USize n = contour.vertices.GetSize();
                for (UIndex i = 0; i < n; ++i) {
                    ProfileEdge edge{contour.vertices[i], contour.vertices[(i + 1) % n], 0.0, static_cast<Int32>(c)};
                    // Arcs are stored apart from the vertices and refer to the edge that starts at
                    // vertex begIndex.
                    for (const Geometry::ContourArc& arc : contour.arcs)
                        if (arc.begIndex == i) edge.arc = arc.arcAngle;
                    if (!std::isfinite(edge.p.x) || !std::isfinite(edge.p.y) || !std::isfinite(edge.q.x) ||
                        !std::isfinite(edge.q.y) || !std::isfinite(edge.arc))
                        return false;
                    edges.push_back(edge);
                    levels.push_back(edge.p.y);
                    levels.push_back(edge.q.y);
                }
            }
        }
    }
    return true;
}

// The vertical edges of the united outline; their heights go into the levels too.
bool CollectFaceEdges(const Geometry::MultiPolygon2D& region, std::vector<double>& levels,
                      std::vector<FaceEdge>& faces)
{
    Geometry::MultiPolygon2D united;
    try {
        // Joints between touching components vanish in the union, so what remains vertical is a
        // face of the whole profile and not a boundary between two layers.
        united = Geometry::Unify(region);
    } catch (const GS::GSException&) {
        return false;
    }
    for (const Geometry::Polygon2D& polygon : united) {
        for (const Geometry::Contour2D& contour : polygon.contours) {
            const USize n = contour.vertices.GetSize();
            for (UIndex i = 0; i < n; ++i) {
                const Geometry::Point2D& p = contour.vertices[i];
                const Geometry::Point2D& q = contour.vertices[(i + 1) % n];
                // Added before the filter below, so slanted and curved edges contribute their
                // heights too. The union can have vertices that no single component has, and a
                // face must not start or end inside a band.
                levels.push_back(p.y);
                levels.push_back(q.y);
                bool arc = false;
                for (const Geometry::ContourArc& a : contour.arcs)
                    if (a.begIndex == i && a.arcAngle != 0.0) arc = true;
                // Written as negated comparisons so that NaN is skipped as well.
                if (arc || !(std::fabs(p.x - q.x) <= ProfileTolerance) || !(std::fabs(q.y - p.y) > ProfileTolerance))
                    continue;
                // The direction of the edge later serves as the side of the face, which relies on
                // the united outline having its material to the left of each edge: an upward edge
                // then has it at smaller x.
                faces.push_back({p.x, std::min(p.y, q.y), std::max(p.y, q.y), q.y > p.y});
            }
        }
    }
    return true;
}

}  // namespace

// Builds the local frame from the straight line begC to endC: d points along the wall and n is d
// turned left by 90 degrees. A wall from (0,0) to (3,4) gets length 5, d = (0.6, 0.8) and n =
// (-0.8, 0.6). False when the ends practically coincide, as no direction can be derived then.
bool WallAxis_FromWall(const API_WallType& wall, WallAxis& axis)
{
    axis = WallAxis();
    const double length = std::hypot(wall.endC.x - wall.begC.x, wall.endC.y - wall.begC.y);
    if (!std::isfinite(wall.begC.x) || !std::isfinite(wall.begC.y) || !std::isfinite(length) ||
        !(length > PlanTolerance))
        return false;
    axis.start = {wall.begC.x, wall.begC.y};
    axis.d = {(wall.endC.x - wall.begC.x) / length, (wall.endC.y - wall.begC.y) / length};
    axis.n = {-axis.d.y, axis.d.x};
    axis.length = length;
    return true;
}

// From wall coordinates to plan coordinates. With the (3,4) wall from the origin, s = 5 and x = 1
// give (2.2, 4.6); WallAxis_Along and WallAxis_Across lead back to 5 and 1.
Geometry::Point2D WallAxis_Point(const WallAxis& axis, double s, double x)
{
    return {axis.start.x + s * axis.d.x + x * axis.n.x, axis.start.y + s * axis.d.y + x * axis.n.y};
}

// Projection on the unit vector d, hence a true length; negative before the start of the wall and
// above axis.length beyond its end.
double WallAxis_Along(const WallAxis& axis, const Geometry::Point2D& point)
{
    return (point.x - axis.start.x) * axis.d.x + (point.y - axis.start.y) * axis.d.y;
}

// Signed distance from the axis line, positive to the left of the wall's direction.
double WallAxis_Across(const WallAxis& axis, const Geometry::Point2D& point)
{
    return (point.x - axis.start.x) * axis.n.x + (point.y - axis.start.y) * axis.n.y;
}

// Counter-clockwise from the lower left corner.
std::array<Geometry::Point2D, 4> Box_Corners(const Geometry::Box2DData& box)
{
    return {Geometry::Point2D{box.xMin, box.yMin}, Geometry::Point2D{box.xMax, box.yMin},
            Geometry::Point2D{box.xMax, box.yMax}, Geometry::Point2D{box.xMin, box.yMax}};
}

// With s0 < s1 and x0 < x1 the contour runs counter-clockwise, since d and n form a right-handed
// pair. The first vertex is not repeated at the end; the edge loops here close a contour by
// wrapping the index.
Geometry::Polygon2D WallAxis_Quad(const WallAxis& axis, double s0, double s1, double x0, double x1)
{
    Geometry::Contour2D contour;
    contour.vertices = {WallAxis_Point(axis, s0, x0), WallAxis_Point(axis, s1, x0), WallAxis_Point(axis, s1, x1),
                        WallAxis_Point(axis, s0, x1)};
    Geometry::Polygon2D polygon;
    polygon.contours = {contour};
    return polygon;
}

// Appends the intervals component by component, so they are not ordered by x;
// ProfileIntervals_FromFace sorts them where the order from a face matters. In mode
// ProfileCut_Edges a polygon with arcs still takes the segment cut, so its intervals have width
// -1. The range from..to has an effect in the segment cut alone.
bool ProfileComponents_CutAtLevel(const GS::Array<ProfileWallComponent>& components, double y, double from,
                                  double to, GS::Array<ProfileLayerInterval>& intervals, Int32 mode)
{
    intervals.Clear();
    for (UIndex c = 0; c < components.GetSize(); ++c) {
        for (const Geometry::Polygon2D& polygon : components[c].polygon) {
            const Int32 component = static_cast<Int32>(c);
            const bool ok = mode == ProfileCut_Edges && !HasArc(polygon)
                                ? CutEdges(polygon, y, component, intervals)
                                : CutPolygon(polygon, y, from, to, component, intervals);
            if (!ok) {
                // Intervals of earlier components must not pass for a complete cut.
                intervals.Clear();
                return false;
            }
        }
    }
    return true;
}

// Keeps what lies on the material side of the face at x and sorts it as seen from there. Side true
// looks towards smaller x, side false towards larger x. An interval that reaches across x is kept
// whole; one that merely touches x from the other side is dropped by the tolerance.
GS::Array<ProfileLayerInterval> ProfileIntervals_FromFace(const GS::Array<ProfileLayerInterval>& intervals, double x,
                                                          bool side)
{
    std::vector<ProfileLayerInterval> material;
    for (const ProfileLayerInterval& interval : intervals) {
        const bool onMaterialSide = side ? interval.start < x - ProfileTolerance : interval.end > x + ProfileTolerance;
        if (onMaterialSide) material.push_back(interval);
    }
    const LayerIntervalOrder order{side, x};
    std::stable_sort(material.begin(), material.end(), [&order](const ProfileLayerInterval& a,
                                                               const ProfileLayerInterval& b) {
        return LayerInterval_Less(order, {a.start, a.end, a.component}, {b.start, b.end, b.component});
    });
    GS::Array<ProfileLayerInterval> sorted;
    for (const ProfileLayerInterval& interval : material) sorted.Push(interval);
    return sorted;
}

// Walks from the face into the wall and takes layers as long as they join up. With side false, x =
// 0 and the intervals 0..0.02, 0.02..0.2 (core) and 0.2..0.22 it takes two layers, 0.02 thick at
// position 0 and 0.18 thick at position 0.02, and stops at the core. False if nothing lies at the
// face.
bool ProfileSection_FaceLayers(const GS::Array<ProfileWallComponent>& components,
                               const GS::Array<ProfileLayerInterval>& intervals, double x, bool side,
                               ParamComposite& layers, GS::Array<Int32>& taken)
{
    layers = ParamComposite();
    taken.Clear();
    // The depth reached so far, as an x coordinate; it starts at the face.
    double c = x;
    for (const ProfileLayerInterval& interval : ProfileIntervals_FromFace(intervals, x, side)) {
        // Clamped to the face, so an interval that begins in front of it gets position 0, although
        // its thickness stays the full length.
        const double nearEnd = side ? std::min(x, interval.end) : std::max(x, interval.start);
        const bool contiguous = side ? nearEnd >= c - ProfileTolerance : nearEnd <= c + ProfileTolerance;
        // A gap ends the list: what lies behind an air space does not belong to this face.
        if (!contiguous) break;
        if (interval.component < 0 || static_cast<UIndex>(interval.component) >= components.GetSize()) break;
        ParamValueComposite layer = components[interval.component].layer;
        // Measured at the height of the cut; the width field tells whether it holds over the band.
        layer.thickness = interval.end - interval.start;
        layer.width = interval.width;
        layer.position = std::fabs(nearEnd - x);
        layer.number = static_cast<Int32>(layers.layers.GetSize()) + 1;
        layers.layers.Push(layer);
        taken.Push(interval.component);
        // Takes the farthest end, so a short interval inside a longer one does not pull the
        // reached depth back.
        c = side ? std::min(c, interval.start) : std::max(c, interval.end);
        // Tested after the push, so the core itself is the last layer of the list.
        if (layer.structureType == CoreStructure) break;
    }
    layers.structureType = 2;
    layers.elemType = 1;
    layers.flag = !layers.layers.IsEmpty();
    return layers.flag;
}

// Splits the profile between lower and upper, both in profile heights, into bands in which the
// order of the layers does not change, and writes one section per vertical face and band. The band
// limits come from vertices, from edge crossings of different components and from the united
// outline. The floor cut is taken at lower.
bool ProfileWall_CutSections(const GS::Array<ProfileWallComponent>& components, double lower, double upper,
                             ProfileSectionSet& result)
{
    result = ProfileSectionSet();
    if (!std::isfinite(lower) || !std::isfinite(upper) || !(upper > lower) || components.IsEmpty()) return false;

    double xmin = 0.0, xmax = 0.0;
    Geometry::MultiPolygon2D region;
    std::vector<double> levels;
    std::vector<ProfileEdge> edges;
    if (!CollectProfile(components, xmin, xmax, region, levels, edges)) return false;
    for (size_t i = 0; i < edges.size(); ++i) {
        // Overlapping components can swap their order where their edges cross, without a vertex
        // there, so such heights become band limits too. Curved edges are left out because
        // EdgesCross handles straight ones.
        if (edges[i].arc != 0.0) continue;
        for (size_t j = i + 1; j < edges.size(); ++j) {
            double height = 0.0;
            if (edges[j].arc != 0.0 || edges[j].component == edges[i].component) continue;
            if (EdgesCross(edges[i], edges[j], height)) levels.push_back(height);
        }
    }
    std::vector<FaceEdge> faces;
    if (!CollectFaceEdges(region, levels, faces)) return false;

    // Makes the cutting segment start and end outside all components, by the profile's own width
    // or at least 1.
    const double margin = std::max(xmax - xmin, 1.0);
    const double from = xmin - margin, to = xmax + margin;
    if (!std::isfinite(from) || !std::isfinite(to)) return false;

    ProfileSectionSet set;
    GS::Array<ProfileLayerInterval> intervals;
    if (!ProfileComponents_CutAtLevel(components, lower, from, to, intervals, ProfileCut_Polygon)) return false;
    for (const ProfileLayerInterval& interval : intervals) {
        if (!set.floorCut.IsEmpty() && interval.start <= set.floorCut.GetLast().c2.x + ProfileTolerance) {
            Geometry::Sector& last = set.floorCut[set.floorCut.GetSize() - 1];
            last.c2.x = std::max(last.c2.x, interval.end);
            continue;
        }
        set.floorCut.Push(Geometry::Sector{{interval.start, lower}, {interval.end, lower}});
    }

    std::sort(levels.begin(), levels.end());
    // Removes exact duplicates; levels that differ by rounding leave a tiny band, which the height
    // test below skips.
    levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
    for (size_t i = 1; i < levels.size(); ++i) {
        // Clips each band to the wanted range; bands outside it get a negative height and drop
        // out. Levels 0, 1 and 3 with lower 0.2 and upper 2.7 give the bands 0.2 to 1 and 1 to
        // 2.7.
        const double lo = std::max(levels[i - 1], lower);
        const double hi = std::min(levels[i], upper);
        if (!(hi - lo > ProfileTolerance)) continue;
        // The middle of a band keeps away from the vertices, and for straight edges what is found
        // there holds for the whole band. Edge mode is needed for the constant widths.
        if (!ProfileComponents_CutAtLevel(components, lo + (hi - lo) / 2.0, from, to, intervals, ProfileCut_Edges))
            return false;
        for (const FaceEdge& face : faces) {
            // Face ends are levels themselves, so a face spans a band completely or not at all,
            // apart from rounding.
            if (!(face.low <= lo + ProfileTolerance && face.high >= hi - ProfileTolerance)) continue;
            ProfileWallSection section;
            section.offset = face.x;
            section.bottom = lo;
            section.height = hi - lo;
            section.side = face.upwards;
            GS::Array<Int32> taken;
            // A face without a single layer makes the whole cut fail rather than yield a section
            // without a composite.
            if (!ProfileSection_FaceLayers(components, intervals, face.x, face.upwards, section.layers, taken))
                return false;
            set.sections.Push(section);
        }
    }
    result = set;
    return true;
}

// Gives each opening of the piece the layers of the wall around it, as copies of the piece limited
// in height. A new copy starts wherever an owner section begins or ends within the opening. At
// each height the sections must cover the full opening width with equal layers, otherwise the
// result is false and no pieces are returned.
bool ProfileWall_OpeningPieces(const OtdWall& piece, const GS::Array<ProfileWallOwnerSection>& ownerSections,
                               GS::Array<OtdWall>& pieces, const OtdRoom* zone)
{
    pieces.Clear();
    const double c = std::hypot(piece.x1 - piece.x0, piece.y1 - piece.y0);
    if (!std::isfinite(c) || !(c > PlanTolerance)) return false;
    const double a = (piece.x1 - piece.x0) / c, b = (piece.y1 - piece.y0) / c;
    // Position along the piece and signed distance from its line, in the same units as the opening
    // positions.
    const auto along = [&](const Geometry::Point2D& p) { return (p.x - piece.x0) * a + (p.y - piece.y0) * b; };
    const auto across = [&](const Geometry::Point2D& p) { return (p.y - piece.y0) * a - (p.x - piece.x0) * b; };

    std::vector<const ProfileWallOwnerSection*> owned;
    for (const ProfileWallOwnerSection& section : ownerSections) {
        if (section.wall != piece.draw.baseGuid) continue;
        const double sx = section.segment.c2.x - section.segment.c1.x;
        const double sy = section.segment.c2.y - section.segment.c1.y;
        const double length = std::hypot(sx, sy);
        if (!std::isfinite(length) || !(length > PlanTolerance)) continue;
        // Same direction and parallel: the dot product rejects the opposite face of the wall,
        // whose segments run the other way, and the cross product limits the sine of the angle to
        // the tolerance.
        if (!(sx * a + sy * b > 0.0) || !(std::fabs(sx * b - sy * a) <= PlanTolerance * length)) continue;
        // Parallel is not enough; both ends must lie on the line of the piece, or a stepped face
        // at another offset would be taken.
        if (!(std::fabs(across(section.segment.c1)) <= PlanTolerance) ||
            !(std::fabs(across(section.segment.c2)) <= PlanTolerance))
            continue;
        // Checked after the position tests, so an unusable section elsewhere on the wall does no
        // harm, while one on this line fails the call.
        if (!section.layers.flag || section.layers.layers.IsEmpty() || !std::isfinite(section.bottom) ||
            !std::isfinite(section.height) || !(section.height > 0.0))
            return false;
        owned.push_back(&section);
    }

    const double base = OtdWall_BaseHeight(piece);
    GS::Array<OtdWall> result;
    for (const OtdOpening& opening : piece.openings) {
        if (opening.guid == APINULLGuid) continue;
        // The position is the middle of the opening: position 2 and width 1 give 1.5 to 2.5.
        const double start = opening.position - opening.width / 2.0;
        const double end = opening.position + opening.width / 2.0;
        // The visible height is the overlap of opening and piece, and of the zone as well if one
        // is given.
        double low = std::max(opening.bottom, base);
        double high = std::min(base + piece.height, opening.bottom + opening.height);
        if (zone != nullptr) {
            if (!std::isfinite(zone->level) || !std::isfinite(zone->height) || !(zone->height > 0.0)) return false;
            low = std::max(low, zone->level);
            high = std::min(high, zone->level + zone->height);
        }
        if (!std::isfinite(start) || !std::isfinite(end) || !std::isfinite(low) || !std::isfinite(high)) return false;
        if (!(end - start > PlanTolerance) || start < -PlanTolerance || end > c + PlanTolerance) return false;
        // An opening entirely above or below that range is no error; it just gives no piece.
        if (!(high - low > PlanTolerance)) continue;

        std::vector<double> levels{low, high};
        for (const ProfileWallOwnerSection* section : owned) {
            // With an opening from 0 to 2.1 and sections from 0 to 1 and from 1 to 3, the levels
            // are 0, 1 and 2.1, hence two pieces.
            for (const double level : {section->bottom, section->bottom + section->height})
                if (level > low && level < high) levels.push_back(level);
        }
        std::sort(levels.begin(), levels.end());
        levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
        for (size_t i = 1; i < levels.size(); ++i) {
            if (!(levels[i] - levels[i - 1] > PlanTolerance)) continue;
            const double middle = levels[i - 1] + (levels[i] - levels[i - 1]) / 2.0;
            std::vector<std::pair<double, double>> covered;
            const ProfileWallOwnerSection* first = nullptr;
            for (const ProfileWallOwnerSection* section : owned) {
                // Section limits are levels, so a section that contains the middle covers the
                // whole band.
                if (!(section->bottom <= middle && middle <= section->bottom + section->height)) continue;
                const double from = std::max(start, along(section->segment.c1));
                const double to = std::min(end, along(section->segment.c2));
                if (!(to - from > PlanTolerance)) continue;
                if (first == nullptr) first = section;
                if (!ParamComposite_Equals(first->layers, section->layers)) return false;
                covered.emplace_back(from, to);
            }
            std::sort(covered.begin(), covered.end());
            // Sweeps over the sorted stretches: for an opening from 1.5 to 2.5, the stretches
            // 1.5..2 and 2..2.5 close it, while 1.5..1.9 and 2.1..2.5 leave a gap and fail.
            double reached = start;
            for (const auto& interval : covered) {
                if (interval.first > reached + PlanTolerance) return false;
                reached = std::max(reached, interval.second);
            }
            if (first == nullptr || reached < end - PlanTolerance) return false;

            OtdWall band = piece;
            // The copy carries this one opening alone, and the composite replaces the layers of
            // the piece.
            band.openings = {opening};
            band.layers.Clear();
            band.composite = first->layers;
            band.hasLimit = true;
            band.limitMin = levels[i - 1];
            band.limitMax = levels[i];
            result.Push(band);
        }
    }
    pieces.Append(result);
    return true;
}

namespace {

// The openings in the two forms the subtraction needs, one for the strips and one for the floor
// region.
struct WallOpeningBoxes {
    GS::Array<Geometry::Box2DData> boxes;      // (s, absolute z)
    GS::Array<Geometry::Box2DData> floorBoxes;  // (s, [0, 1]) of those reaching the floor
};

// An opening without a positive width or height fails the call. The boxes are appended, so the
// result has to come in empty.
bool Openings_ToBoxes(const GS::Array<OtdOpening>& openings, double baseLevel, double floorLevel,
                      WallOpeningBoxes& result)
{
    for (const OtdOpening& opening : openings) {
        const double s0 = opening.position - opening.width / 2.0;
        const double s1 = opening.position + opening.width / 2.0;
        const double z0 = baseLevel + opening.lower;
        const double z1 = z0 + opening.height;
        if (!std::isfinite(s0) || !std::isfinite(s1) || !std::isfinite(z0) || !std::isfinite(z1)) return false;
        if (!(opening.width > 0.0) || !(opening.height > 0.0)) return false;
        result.boxes.Push({s0, z0, s1, z1});
        // Probing just above the floor counts a door that starts at floor level, but not an
        // opening that ends exactly there or one with a sill.
        const double probe = floorLevel + PlanTolerance;
        // The unit height turns the stretch into a box, so that Box_SubtractAll can subtract
        // stretches along the wall.
        if (z0 <= probe && probe < z1) result.floorBoxes.Push({s0, 0.0, s1, 1.0});
    }
    return true;
}

// The offsets f, g of the zone on the probe across the wall at the middle of [s0, s1]; f > g
// when the probe misses the zone.
bool Zone_AcrossRange(const WallAxis& axis, const Geometry::Polygon2D& zonePolygon, double s0, double s1,
                      const GS::Array<ProfileWallSection>& sections, double& f, double& g)
{
    const Geometry::Box2DData box = Geometry::GetBoundBox(zonePolygon);
    double a = INFINITY, b = -INFINITY;
    for (const Geometry::Point2D& corner : Box_Corners(box)) {
        a = std::min(a, WallAxis_Across(axis, corner));
        b = std::max(b, WallAxis_Across(axis, corner));
    }
    // Face offsets widen the range as well, and one unit is added at both ends, so the probe
    // passes completely through the zone and the wall.
    for (const ProfileWallSection& section : sections) {
        a = std::min(a, section.offset);
        b = std::max(b, section.offset);
    }
    const double middle = (s0 + s1) / 2.0;
    GS::Array<Geometry::Sector> pieces;
    try {
        pieces = Geometry::IntersectSegment(
            zonePolygon, {WallAxis_Point(axis, middle, a - 1.0), WallAxis_Point(axis, middle, b + 1.0)},
            Geometry::Boundary_Excluded);
    } catch (const GS::GSException&) {
        return false;
    }
    f = INFINITY;
    g = -INFINITY;
    for (const Geometry::Sector& piece : pieces) {
        for (const Geometry::Point2D& end : {piece.c1, piece.c2}) {
            f = std::min(f, WallAxis_Across(axis, end));
            g = std::max(g, WallAxis_Across(axis, end));
        }
    }
    return true;
}

// Whether the sections of each side include one nearest to the zone.
void ActiveSides(const GS::Array<ProfileWallSection>& sections, double f, double g, bool& activeTrue,
                 bool& activeFalse)
{
    // Zero inside f..g, otherwise the distance to the nearer end. With faces at 0 (side false) and
    // 0.2 (side true) and a zone from 0.2 to 4.2, the distances are 0.2 and 0, so side true
    // becomes active. If the zone spans the wall, both are 0 and both sides are active.
    const auto distance = [f, g](double offset) { return offset < f ? f - offset : offset > g ? offset - g : 0.0; };
    double nearest = INFINITY;
    for (const ProfileWallSection& section : sections) nearest = std::min(nearest, distance(section.offset));
    activeTrue = activeFalse = false;
    for (const ProfileWallSection& section : sections) {
        if (!(distance(section.offset) <= nearest + ProfileTolerance)) continue;
        (section.side ? activeTrue : activeFalse) = true;
    }
}

// The width of the floor stretch that contains the offset; 0 for a face that projects beyond what
// stands at floor level.
double FloorCut_Width(const GS::Array<Geometry::Sector>& floorCut, double offset)
{
    double width = 0.0;
    for (const Geometry::Sector& stretch : floorCut)
        if (stretch.c1.x - PlanTolerance <= offset && offset <= stretch.c2.x + PlanTolerance)
            width = stretch.c2.x - stretch.c1.x;
    return width;
}

// Places a level strip parallel to the axis at the given offset; from may exceed to, which
// reverses its direction.
void Strip_SetEnds(OtdWall& strip, const WallAxis& axis, double from, double to, double offset, double z)
{
    const Geometry::Point2D start = WallAxis_Point(axis, from, offset);
    const Geometry::Point2D end = WallAxis_Point(axis, to, offset);
    strip.x0 = start.x;
    strip.y0 = start.y;
    strip.x1 = end.x;
    strip.y1 = end.y;
    strip.z0 = strip.z1 = z;
}

// Refers to locals of ProfileWall_BuildSections and must not outlive that call.
struct SectionContext {
    const API_Element& wall;
    const WallAxis& axis;
    const OtdRoom& zone;
    double baseLevel;
    const ProfileSectionSet& set;
    const WallOpeningBoxes& openings;
};

// The strips and owner sections one face section gives over [s0, s1].
bool Section_Strips(const SectionContext& context, const ProfileWallSection& section, double s0, double s1,
                    GS::Array<OtdWall>& strips, GS::Array<ProfileWallOwnerSection>& owners)
{
    const API_Guid wallGuid = context.wall.header.guid;
    const double bottom = context.baseLevel + section.bottom;
    ParamComposite layers = section.layers;
    layers.elemGuid = wallGuid;

    OtdWall strip;
    // The direction depends on the side: for side true the material is at smaller x and the strip
    // runs with the axis, for side false against it. So the open side of the face lies to the left
    // of the strip in both cases.
    Strip_SetEnds(strip, context.axis, section.side ? s0 : s1, section.side ? s1 : s0, section.offset, bottom);
    strip.height = section.height;
    strip.draw.baseGuid = wallGuid;
    strip.draw.baseType = 1;
    strip.fromSurface = true;
    const API_WallType& w = context.wall.wall;
    const GS::Array<OtdWall> pieces =
        OtdWall_ClipToWallParts(strip, {w.begC.x, w.begC.y}, {w.endC.x, w.endC.y}, context.zone.wallParts,
                                context.zone.outlineEdges, context.zone.level, context.zone.walls, true);
    for (const OtdWall& piece : pieces) {
        const double a = WallAxis_Along(context.axis, {piece.x0, piece.y0});
        const double b = WallAxis_Along(context.axis, {piece.x1, piece.y1});
        // Pieces may run against the axis, hence min and max before clamping to the common
        // stretch.
        const double u0 = std::max(s0, std::min(a, b));
        const double u1 = std::min(s1, std::max(a, b));
        if (!(u1 - u0 > PlanTolerance)) continue;

        ProfileWallOwnerSection owner;
        owner.wall = wallGuid;
        owner.segment = {WallAxis_Point(context.axis, u0, section.offset),
                         WallAxis_Point(context.axis, u1, section.offset)};
        // Same direction as the strips; ProfileWall_OpeningPieces compares it with the direction
        // of the piece.
        if (!section.side) owner.segment.InvertDirection();
        owner.bottom = bottom;
        owner.height = section.height;
        owner.layers = layers;
        owners.Push(owner);

        GS::Array<Geometry::Box2DData> rectangles;
        // The openings are cut from the strips here, after the owner section was stored with its
        // full area. Without that order, no layers would be found at an opening.
        if (!Box_SubtractAll({u0, bottom, u1, bottom + section.height}, context.openings.boxes, rectangles))
            return false;
        for (const Geometry::Box2DData& r : rectangles) {
            OtdWall finish;
            Strip_SetEnds(finish, context.axis, section.side ? r.xMin : r.xMax, section.side ? r.xMax : r.xMin,
                          section.offset, r.yMin);
            finish.height = r.yMax - r.yMin;
            finish.story = context.zone.story;
            finish.draw.baseGuid = wallGuid;
            finish.draw.baseType = 1;
            finish.draw.favoriteType = 1;
            finish.draw.typeOtd = TypeOtd_WallMain;
            finish.composite = layers;
            finish.baseThickness = FloorCut_Width(context.set.floorCut, section.offset);
            finish.fromSurface = true;
            strips.Push(finish);
        }
    }
    return true;
}

}  // namespace

// Fills strips, the floor region and, if asked for, the owner sections of a straight profiled wall
// along one zone. A wall of another kind, unusable zone data or a failed geometry step gives
// false. A zone that does not overlap the wall lengthwise is a success with empty strips; the
// region is still built.
bool ProfileWall_BuildSections(const API_Element& wall, double baseLevel, const OtdRoom& zone,
                               const GS::Array<OtdOpening>& openings,
                               const GS::Array<ProfileWallComponent>& components, GS::Array<OtdWall>& strips,
                               Geometry::MultiPolygon2D& region, GS::Array<ProfileWallOwnerSection>* ownerSections)
{
    strips.Clear();
    region.Clear();
    if (ownerSections != nullptr) ownerSections->Clear();

    const API_WallType& w = wall.wall;
    WallAxis axis;
    if (wall.header.type.typeID != API_WallID || w.modelElemStructureType != API_ProfileStructure || w.logWall ||
        w.angle != 0.0 || !std::isfinite(baseLevel) || !WallAxis_FromWall(w, axis))
        return false;
    if (!std::isfinite(zone.level) || !std::isfinite(zone.height) || !(zone.height > PlanTolerance)) return false;
    const Geometry::Polygon2D& zonePolygon = zone.zoneSlab.polygon;
    if (Geometry::IsEmpty(zonePolygon)) return false;

    ProfileSectionSet set;
    // The zone's range is moved from absolute heights to the profile: level 3, height 2.5 and base
    // level 2.8 give 0.2 to 2.7.
    if (!ProfileWall_CutSections(components, zone.level - baseLevel, zone.level + zone.height - baseLevel, set))
        return false;
    WallOpeningBoxes boxes;
    if (!Openings_ToBoxes(openings, baseLevel, zone.level, boxes)) return false;

    double sMin = INFINITY, sMax = -INFINITY;
    for (const Geometry::Contour2D& contour : zonePolygon.contours) {
        for (const Geometry::Point2D& vertex : contour.vertices) {
            const double s = WallAxis_Along(axis, vertex);
            if (!std::isfinite(s)) return false;
            sMin = std::min(sMin, s);
            sMax = std::max(sMax, s);
        }
    }
    // The stretch the zone and the wall have in common, measured along the axis; it is negative or
    // zero in length if they do not meet.
    const double s0 = std::max(0.0, sMin);
    const double s1 = std::min(axis.length, sMax);

    GS::Array<OtdWall> newStrips;
    GS::Array<ProfileWallOwnerSection> owners;
    if (s1 - s0 > PlanTolerance) {
        double f = 0.0, g = 0.0;
        if (!Zone_AcrossRange(axis, zonePolygon, s0, s1, set.sections, f, g)) return false;
        // f > g means the probe found no part of the zone, so no face can be assigned to it.
        if (f <= g) {
            bool activeTrue = false, activeFalse = false;
            ActiveSides(set.sections, f, g, activeTrue, activeFalse);
            const SectionContext context{wall, axis, zone, baseLevel, set, boxes};
            for (const ProfileWallSection& section : set.sections) {
                // The whole side is kept, not just its nearest section, so the set-back parts of a
                // stepped profile get strips too.
                if (!(section.side ? activeTrue : activeFalse)) continue;
                if (!Section_Strips(context, section, s0, s1, newStrips, owners)) return false;
            }
        }
    }

    GS::Array<Geometry::Box2DData> along;
    // The region follows the full wall length and not the zone's stretch; openings that reach the
    // floor interrupt it.
    if (!Box_SubtractAll({0.0, 0.0, axis.length, 1.0}, boxes.floorBoxes, along)) return false;
    Geometry::MultiPolygon2D quads;
    for (const Geometry::Sector& stretch : set.floorCut)
        for (const Geometry::Box2DData& interval : along)
            quads.Push(WallAxis_Quad(axis, interval.xMin, interval.xMax, stretch.c1.x, stretch.c2.x));
    Geometry::MultiPolygon2D united;
    try {
        united = Geometry::Unify(quads);
    } catch (const GS::GSException&) {
        return false;
    }

    // Nothing below can return false, so the outputs are filled together or stay empty.
    strips.Append(newStrips);
    region = united;
    if (ownerSections != nullptr) ownerSections->Append(owners);
    return true;
}

}  // namespace Roombook
