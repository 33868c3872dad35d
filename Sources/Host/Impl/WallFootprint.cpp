/*
 * Tests whether a plan point or a height falls on a wall, and whether a wall owns an opening of a
 * given type. The plan test picks a polygon, arc or straight routine from the wall's geometry. The
 * arc and straight routines both reduce the point to a fraction along the reference line and a
 * signed distance across it, then share one check against the two faces. Plan and height are
 * tested separately, so a hit in space needs both calls. Nothing is kept between calls.
 */
#include "WallFootprint.hpp"

#include <algorithm>
#include <cmath>

#include "Editing.hpp"
#include "ElementIndex.hpp"

namespace HostImpl {

namespace {

using Host::Model::Element;

constexpr double Pi = 3.14159265358979323846;

API_Coord Sub(const API_Coord& a, const API_Coord& b) { return {a.x - b.x, a.y - b.y}; }
double Dot(const API_Coord& a, const API_Coord& b) { return a.x * b.x + a.y * b.y; }

double SegmentDistance(const API_Coord& p, const API_Coord& a, const API_Coord& b)
{
    const API_Coord ab = Sub(b, a);
    const double length2 = Dot(ab, ab);
    // The projection is clamped so that points past an end measure to that end: with a = (0,0), b
    // = (4,0) and p = (6,0), t is 1.5, clamped to 1, and the distance is 2. A zero-length segment
    // measures to a.
    const double t = length2 > 0.0 ? std::clamp(Dot(Sub(p, a), ab) / length2, 0.0, 1.0) : 0.0;
    return std::hypot(p.x - (a.x + t * ab.x), p.y - (a.y + t * ab.y));
}

// The thickness at the fraction t of the way from the start to the end.
double ThicknessAt(const Element& wall, double t)
{
    const double start = wall.construction.thickness;
    const double end = wall.wall.thicknessAtEnd.value_or(start);
    return start + (end - start) * t;
}

// The faces lie at `across` F and F - T from the reference line, measured along the wall's
// left normal (its right one when flipped).
bool AcrossWithin(const Element& wall, double across, double t, double tolerance)
{
    // The offset does not vary with t, so on a tapering wall only the second face moves. With
    // offset 0.15 and thickness 0.3 narrowing to 0.1, the faces are at 0.15 and -0.15 at the
    // start, 0.15 and 0.05 at the end.
    const double first = WallOffsetOf(wall);
    const double second = first - ThicknessAt(wall, t);
    return across >= std::min(first, second) - tolerance && across <= std::max(first, second) + tolerance;
}

bool StraightContains(const Element& wall, const API_Coord& s, const API_Coord& e, const API_Coord& p,
                      double tolerance)
{
    const API_Coord d = Sub(e, s);
    const double length = std::hypot(d.x, d.y);
    // Coinciding ends give no direction to divide by.
    if (!(length > 0.0)) return false;
    const API_Coord dir{d.x / length, d.y / length};
    const double side = wall.placement.flipped ? -1.0 : 1.0;
    const API_Coord normal{-dir.y * side, dir.x * side};
    const double along = Dot(Sub(p, s), dir);
    if (along < -tolerance || along > length + tolerance) return false;
    // A point accepted just beyond an end uses the thickness at that end.
    return AcrossWithin(wall, Dot(Sub(p, s), normal), std::clamp(along / length, 0.0, 1.0), tolerance);
}

// The reference line runs along the arc from s to e turning by angle (counter-clockwise when
// positive); across is measured towards the left of the way the arc runs.
bool ArcContains(const Element& wall, const API_Coord& s, const API_Coord& e, const API_Coord& p, double tolerance)
{
    const double angle = wall.wall.arcAngle;
    const API_Coord chord = Sub(e, s);
    const double c = std::hypot(chord.x, chord.y);
    const double half = angle / 2.0;
    // Both divisions below need a non-zero half-angle sine, which a full turn lacks.
    if (!(c > 0.0) || std::fabs(std::sin(half)) < 1e-12) return false;
    const API_Coord mid{(s.x + e.x) / 2.0, (s.y + e.y) / 2.0};
    const double toCentre = 1.0 / (2.0 * std::tan(half));
    // The centre lies on the chord's perpendicular bisector. For s = (0,0), e = (2,0) and a
    // quarter turn, toCentre is 0.5, the centre (1,1) and the radius about 1.414.
    const API_Coord centre{mid.x - chord.y * toCentre, mid.y + chord.x * toCentre};
    const double radius = c / (2.0 * std::fabs(std::sin(half)));
    const double distance = std::hypot(p.x - centre.x, p.y - centre.y);
    const double side = wall.placement.flipped ? -1.0 : 1.0;
    // The centre is on the left of a counter-clockwise arc, so nearer points count as positive
    // there and as negative on a clockwise one.
    const double across = side * (angle > 0.0 ? radius - distance : distance - radius);
    // Swept angle from the start, in the arc's own sense, within [0, |angle|] give or take.
    const double start = std::atan2(s.y - centre.y, s.x - centre.x);
    double swept = std::atan2(p.y - centre.y, p.x - centre.x) - start;
    if (angle < 0.0) swept = -swept;
    // The difference of two atan2 results can be negative; adding two full turns first keeps
    // fmod's result from 0 up to 2 Pi.
    swept = std::fmod(swept + 4.0 * Pi, 2.0 * Pi);
    const double slack = distance > 0.0 ? tolerance / distance : 0.0;
    // Slack is the tolerance as an angle at the point's distance. A sweep just under a full turn
    // means the point lies just before the start, so it is kept.
    if (swept > std::fabs(angle) + slack && swept < 2.0 * Pi - slack) return false;
    const double t = std::clamp(swept > std::fabs(angle) ? 0.0 : swept / std::fabs(angle), 0.0, 1.0);
    return AcrossWithin(wall, across, t, tolerance);
}

bool PolygonalContains(const Element& wall, const API_Coord& p, double tolerance)
{
    if (PolygonContains(wall, p)) return true;
    for (const Host::Model::PolygonContour& contour : wall.polygon) {
        const USize n = contour.points.GetSize();
        // The modulo closes the contour from its last point to its first.
        for (USize i = 0; i < n; ++i)
            if (SegmentDistance(p, contour.points[i], contour.points[(i + 1) % n]) <= tolerance) return true;
    }
    return false;
}

}  // namespace

double WallOffsetOf(const Element& wall)
{
    // A given offset wins even when it is zero.
    if (wall.wall.offset) return *wall.wall.offset;
    const double thickness = wall.construction.thickness;
    switch (wall.wall.referenceLineLocation) {
        // With thickness 0.3 the faces lie at 0.15 and -0.15; case 2 puts them at 0.3 and 0, the
        // default at 0 and -0.3.
        case 1: return thickness / 2.0;
        case 2: return thickness;
        default: return 0.0;
    }
}

bool WallHolds(const Host::Model::Project& project, const Element& wall, API_ElemTypeID type)
{
    // Settings are no project element and hold nothing.
    if (Host::Model::FindElement(project, wall.guid) == nullptr) return false;
    for (const API_Guid& owned : OwnedElements(project, wall.guid)) {
        const Element* opening = Host::Model::FindElement(project, owned);
        if (opening != nullptr && opening->type == type) return true;
    }
    return false;
}

bool WallFootprintContains(const Element& wall, const API_Coord& point, double tolerance)
{
    if (wall.wall.geometry == 2) return PolygonalContains(wall, point, tolerance);
    if (wall.position.GetSize() != 2) return false;
    const API_Coord& s = wall.position[0];
    const API_Coord& e = wall.position[1];
    // A zero angle must take the straight path, as the arc test rejects it.
    if (wall.wall.arcAngle != 0.0) return ArcContains(wall, s, e, point, tolerance);
    return StraightContains(wall, s, e, point, tolerance);
}

bool WallSpansHeight(const Host::Model::Project& project, const Element& wall, double z, double tolerance)
{
    const Host::Model::Story* story = Host::Model::FindStory(project, wall.story);
    const double bottom = (story != nullptr ? story->level : 0.0) + wall.wall.bottomOffset;
    const double top = bottom + wall.placement.height;
    // Taking min and max keeps the range valid for a negative height.
    return z >= std::min(bottom, top) - tolerance && z <= std::max(bottom, top) + tolerance;
}

}  // namespace HostImpl
