/*
 * Turns contours with arcs into plain point lists by replacing each arc with short chords. Outline
 * walks the vertices and, for an edge that carries an arc, calls AppendArcPoints, which picks a
 * step count from the angle and lets AppendArcPointsInSteps place the points. Angles are signed
 * radians, positive for counter-clockwise, and degenerate arcs add nothing, so the edge stays
 * straight.
 */
#include "PolygonOutline.hpp"

#include <algorithm>
#include <cmath>

namespace GeometryImpl {

namespace {

constexpr double Pi = 3.14159265358979323846;
// Arcs are walked in steps of at most 5 degrees.
constexpr double ArcStep = Pi / 36.0;
constexpr int MaxArcSteps = 72;

}  // namespace

double ArcRadius(const Point2D& p, const Point2D& q, double angle)
{
    const double chord = std::hypot(q.x - p.x, q.y - p.y);
    const double halfSine = std::sin(std::fabs(angle) / 2.0);
    if (angle == 0.0 || !std::isfinite(angle) || chord == 0.0 || halfSine == 0.0) return 0.0;
    // From chord = 2 r sin(angle / 2): a chord of 2 with a half turn gives radius 1.
    return chord / (2.0 * std::fabs(halfSine));
}

void AppendArcPointsInSteps(const Point2D& p, const Point2D& q, double angle, int steps, std::vector<Point2D>& out)
{
    const double dx = q.x - p.x;
    const double dy = q.y - p.y;
    const double chord = std::hypot(dx, dy);
    if (angle == 0.0 || !std::isfinite(angle) || chord == 0.0) return;
    const double tanHalf = std::tan(angle / 2.0);
    if (tanHalf == 0.0 || !std::isfinite(tanHalf)) return;
    // The centre lies on the chord's left normal for a counter-clockwise arc.
    const double d = (chord / 2.0) / tanHalf;
    // The sign of d picks the side, so clockwise arcs need no separate case. For p (0,0), q (2,0)
    // and a quarter turn, d is 1 and the centre (1,1).
    const double cx = (p.x + q.x) / 2.0 - dy / chord * d;
    const double cy = (p.y + q.y) / 2.0 + dx / chord * d;
    const double radius = std::hypot(p.x - cx, p.y - cy);
    const double start = std::atan2(p.y - cy, p.x - cx);
    // Both ends are left out because the caller supplies them; one step therefore adds no point.
    for (int i = 1; i < steps; ++i) {
        const double a = start + angle * i / steps;
        out.push_back(Point2D{cx + radius * std::cos(a), cy + radius * std::sin(a)});
    }
}

void AppendArcPoints(const Point2D& p, const Point2D& q, double angle, std::vector<Point2D>& out)
{
    if (!std::isfinite(angle)) return;
    // Never more steps than one whole turn takes, whatever angle a file holds.
    const double wanted = std::ceil(std::fabs(angle) / ArcStep);
    // The cap is tested while the value is still a double, so a huge angle cannot overflow the
    // cast. An arc of 12 degrees gives 3 steps, hence 2 points; the minimum of 2 keeps a midpoint
    // on very flat arcs.
    const int steps = wanted >= MaxArcSteps ? MaxArcSteps : std::max(2, static_cast<int>(wanted));
    AppendArcPointsInSteps(p, q, angle, steps, out);
}

std::vector<Point2D> Outline(const Contour2D& contour)
{
    std::vector<Point2D> points;
    const USize n = contour.vertices.GetSize();
    for (UIndex i = 0; i < n; ++i) {
        const Point2D& p = contour.vertices[i];
        points.push_back(p);
        for (const Geometry::ContourArc& arc : contour.arcs)
            if (arc.begIndex == i) AppendArcPoints(p, contour.vertices[(i + 1) % n], arc.arcAngle, points);
    }
    return points;
}

}  // namespace GeometryImpl
