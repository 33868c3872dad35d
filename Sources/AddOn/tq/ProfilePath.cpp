/*
 * Holds the text reading and plane geometry of a profile, without touching the host's views. The
 * path's segments go through KeepProfileSegments and then WalkProfileChain, which puts them in
 * order from the clicked end and gives each its angles. ProfileCutShapes and ProfileAzimuth build
 * on those angles, so the direction chosen in the walk, from far end back to near end, settles
 * both where the cut lies and from which side it is seen.
 */
#include "tq/ProfilePath.hpp"

#include <cmath>
#include <cstdio>
#include <string>

#include "GS/HashTable.hpp"
#include "Helpers.hpp"

namespace {

// 100 / the part when it reads as a number above 0; the fallback otherwise, also when the
// quotient is no positive finite number (a huge part would give a depth of 0).
double ReadDenominator(const GS::UniString& part, double fallback)
{
    double value = 0.0;
    // The comparison is negated so that a NaN gets the fallback too.
    if (!UniStringToDouble(part, value) || !(value > 0.0)) return fallback;
    const double quotient = 100.0 / value;
    return quotient > 0.0 && std::isfinite(quotient) ? quotient : fallback;
}

std::string PointKey(const Geometry::Point2D& point)
{
    char text[96];
    std::snprintf(text, sizeof(text), "%.3f;%.3f", point.x, point.y);
    return text;
}

double DistanceTo(const Geometry::Point2D& point, const API_Coord& clicked)
{
    return std::hypot(point.x - clicked.x, point.y - clicked.y);
}

// The chain's start: of the two ends met once, the one nearer the click (the first on a tie).
Geometry::Point2D FindChainStart(const GS::Array<Geometry::Sector>& segments, const API_Coord& clicked)
{
    GS::Array<Geometry::Point2D> points;
    GS::HashTable<std::string, Int32> counts;
    // Counts how many segment ends fall on each point. For the segments A-B and B-C the counts are
    // A 1, B 2 and C 1, which leaves A and C as the chain's ends.
    for (const Geometry::Sector& segment : segments) {
        for (const Geometry::Point2D& point : {segment.c1, segment.c2}) {
            points.Push(point);
            const std::string key = PointKey(point);
            if (Int32* count = counts.GetPtr(key)) ++*count;
            else counts.Add(key, 1);
        }
    }
    Geometry::Point2D ends[2];
    UInt32 found = 0;
    for (const Geometry::Point2D& point : points) {
        if (found == 2) break;
        if (counts.Get(PointKey(point)) == 1) ends[found++] = point;
    }
    return DistanceTo(ends[1], clicked) < DistanceTo(ends[0], clicked) ? ends[1] : ends[0];
}

}  // namespace

ProfilePathSettings ReadProfilePathSettings(const GS::UniString& idText)
{
    ProfilePathSettings settings;
    settings.baseName = idText;
    if (!idText.Contains("@")) return settings;
    GS::Array<GS::UniString> parts;
    SplitText(idText, "@", parts, true);
    if (parts.GetSize() > 0) settings.baseName = parts[0];
    // "P@500@1000" gives the base name "P", the factor 100 / 500 = 0.2 and the depth 100 / 1000 =
    // 0.1. A part that is missing or unreadable leaves its default.
    if (parts.GetSize() > 1) settings.factor = ReadDenominator(parts[1], settings.factor);
    if (parts.GetSize() > 2) settings.depth = ReadDenominator(parts[2], settings.depth);
    return settings;
}

GS::Array<Geometry::Sector> KeepProfileSegments(const GS::Array<Geometry::Sector>& segments)
{
    GS::Array<Geometry::Sector> kept;
    for (const Geometry::Sector& segment : segments) {
        const double length = std::hypot(segment.c2.x - segment.c1.x, segment.c2.y - segment.c1.y);
        if (length > ProfileMinSegmentLength) kept.Push(segment);
    }
    return kept;
}

GS::Array<AutoFunc::SSectLine> WalkProfileChain(const GS::Array<Geometry::Sector>& segments,
                                                const API_Coord& clicked)
{
    GS::Array<AutoFunc::SSectLine> lines;
    if (segments.IsEmpty()) return lines;
    GS::Array<Geometry::Sector> left = segments;
    Geometry::Point2D current = FindChainStart(segments, clicked);
    // A step takes the first remaining segment that touches the current point and removes it, so
    // none is walked twice. When nothing touches, the steps left over add nothing and the chain
    // ends there.
    for (UIndex step = 0; step < segments.GetSize(); ++step) {
        for (UIndex i = 0; i < left.GetSize(); ++i) {
            // Segments may be stored in either direction; the end that touches decides which one
            // is next.
            const bool atFirst = Geometry::IsNear(left[i].c1, current);
            if (!atFirst && !Geometry::IsNear(left[i].c2, current)) continue;
            const Geometry::Point2D next = atFirst ? left[i].c2 : left[i].c1;
            AutoFunc::SSectLine line;
            line.segment = {next, current};
            const double dx = next.x - current.x;
            const double dy = next.y - current.y;
            // Half a turn is added to point back against the walk: going from (0, 0) to (5, 0),
            // atan2 gives 0 and the angle is Pi.
            line.angle = nearly_equal(dx, 0.0) && nearly_equal(dy, 0.0) ? 0.0 : std::atan2(dy, dx) + Pi;
            line.anglePlus = line.angle + Pi / 2.0;
            line.angleMinus = line.angle - Pi / 2.0;
            lines.Push(line);
            // The index is not used again after the deletion, as the break leaves the loop.
            left.Delete(i);
            current = next;
            break;
        }
    }
    return lines;
}

GS::Array<API_3DCutShapeType> ProfileCutShapes(const AutoFunc::SSectLine& line, double depth)
{
    const double a = line.angle;
    const Geometry::Point2D& q = line.segment.c1;
    const Geometry::Point2D& p = line.segment.c2;
    // n: the normal of the segment's line; d: its direction from the far end to the near end.
    const double nq = -std::sin(a) * q.x + std::cos(a) * q.y;
    const double dq = std::cos(a) * q.x + std::sin(a) * q.y;
    const double dp = std::cos(a) * p.x + std::sin(a) * p.y;
    const auto plane = [](double pa, double pb, double pd) {
        API_3DCutShapeType shape;
        shape.cutStatus = 0;
        shape.cutPen = 3;
        shape.pa = pa;
        shape.pb = pb;
        shape.pc = 0.0;
        shape.pd = pd;
        return shape;
    };
    GS::Array<API_3DCutShapeType> shapes;
    // Reading a plane as pa*x + pb*y = pd, a segment walked from (0, 0) to (5, 0) with depth 0.01
    // has the angle Pi and gives, in this order, y = 0 along the segment, y = 0.01 behind it, x =
    // 5 at the far end and x = 0 at the near end.
    shapes.Push(plane(std::sin(-a), std::cos(-a), nq));
    shapes.Push(plane(std::sin(Pi - a), std::cos(Pi - a), -nq + depth));
    shapes.Push(plane(std::sin(-line.anglePlus), std::cos(-line.anglePlus), -dq));
    // The cosine needs no minus, since it is the same for an angle and its negative.
    shapes.Push(plane(std::sin(-line.angleMinus), std::cos(line.angleMinus), dp));
    return shapes;
}

// An angle of Pi becomes 180 + 90 = 270 degrees.
double ProfileAzimuth(const AutoFunc::SSectLine& line) { return line.angle * 57.29577951308232 + 90.0; }

void ScaleProfileProjection(API_Tranmat& tranmat, double factor)
{
    // Indexes count from 0. The terms for height and the shifts are left alone, so heights keep
    // their scale while plan lengths are stretched.
    for (const int term : {0, 1, 4, 5}) tranmat.tmx[term] *= factor;
}
