#pragma once
// Pairs of polygons on the edge of degeneracy, for the boolean operations' host test and fuzz
// target: a rectangle standing on a stretch of another's edge (outside or inside it), corner on
// corner, a copy moved by a few 1e-9 m, thin polygons with themselves or shifted along; each
// turned by any angle (or a quarter turn, exactly) and placed near the origin or 1 km from it.
// Coordinates are computed as callers compute them, so edges that meet in the plan meet only to
// a rounding error. Every pair knows the bounds of its intersection's area.
//
// The oracles need no second engine: |A∪B| = |A| + |B| − |A∩B|, |A−B| = |A| − |A∩B|,
// A ∩ A = A, A ∪ A = A, A − A = ∅, and the known bounds of |A∩B|.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "Geometry/Polygon2DOperations.hpp"

namespace NearlyDegenerate {

using Geometry::Point2D;
using Geometry::Polygon2D;

constexpr double Pi = 3.14159265358979323846;
constexpr int FamilyCount = 4;
const char* const FamilyNames[FamilyCount] = {"standing on an edge", "corner on corner", "moved copy", "thin"};

struct Pair {
    int family = 0;
    Polygon2D a;
    Polygon2D b;
    // The area of A∩B lies within these.
    double sharedLow = 0.0;
    double sharedHigh = 0.0;
    // What areas may miss by: the snapping grid of 1e-9 along both perimeters.
    double tolerance = 0.0;
    std::string description;
};

// The areas a pair's operations give, by whichever engine.
struct Areas {
    double a = 0.0;
    double b = 0.0;
    double shared = 0.0;      // A ∩ B
    double united = 0.0;      // A ∪ B
    double onlyA = 0.0;       // A − B
    double selfShared = 0.0;  // A ∩ A
    double selfUnited = 0.0;  // A ∪ A
    double selfLess = 0.0;    // A − A
};

// Turned about the local origin, then moved; a quarter turn swaps coordinates exactly.
struct Placement {
    double angle = 0.0;
    int quarterTurns = -1;  // 0-3 for a quarter turn, -1 for the angle
    double ox = 0.0;
    double oy = 0.0;

    Point2D Apply(const Point2D& p) const
    {
        Point2D t = p;
        if (quarterTurns >= 0) {
            for (int i = 0; i < quarterTurns; ++i) t = Point2D{-t.y, t.x};
        } else {
            const double c = std::cos(angle);
            const double s = std::sin(angle);
            t = Point2D{c * p.x - s * p.y, s * p.x + c * p.y};
        }
        return Point2D{t.x + ox, t.y + oy};
    }
};

inline Polygon2D Placed(const std::vector<Point2D>& local, const Placement& placement)
{
    Polygon2D polygon;
    Geometry::Contour2D& contour = polygon.contours.PushNew();
    for (const Point2D& p : local) contour.vertices.Push(placement.Apply(p));
    return polygon;
}

inline std::vector<Point2D> Rectangle(double x0, double y0, double x1, double y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

inline double Perimeter(const Polygon2D& polygon)
{
    return polygon.contours.IsEmpty() ? 0.0 : Geometry::GetPerimeter(polygon.contours[0]);
}

// A pair of the family from parameters in [0, 1) that `next` gives one by one.
template <class Next>
Pair MakePair(int family, Next&& next)
{
    Pair pair;
    pair.family = ((family % FamilyCount) + FamilyCount) % FamilyCount;
    Placement placement;
    if (next() < 0.25)
        placement.quarterTurns = static_cast<int>(next() * 4.0) % 4;
    else
        placement.angle = next() * 2.0 * Pi;
    const double away = next() < 0.5 ? 5.0 : 1000.0;
    const double direction = next() * 2.0 * Pi;
    placement.ox = away * std::cos(direction);
    placement.oy = away * std::sin(direction);

    const double w = 0.5 + 9.5 * next();
    const double h = 0.5 + 9.5 * next();
    const double bw = 0.1 + 4.9 * next();
    const double bh = 0.1 + 4.9 * next();
    const bool inside = next() < 0.5;
    char text[200];
    switch (pair.family) {
    case 0: {
        // B's base on a stretch of A's top edge; outside A it may reach past the edge's ends.
        const double from = inside ? next() * 0.8 * w : (next() * 1.1 - 0.2) * w;
        const double to = inside ? std::min(from + bw, w) : from + bw;
        const double high = inside ? std::min(bh, h) : bh;
        pair.a = Placed(Rectangle(0, 0, w, h), placement);
        pair.b = Placed(inside ? Rectangle(from, h - high, to, h) : Rectangle(from, h, to, h + high), placement);
        pair.sharedLow = pair.sharedHigh = inside ? (to - from) * high : 0.0;
        std::snprintf(text, sizeof(text), "%s %gx%g, B on [%g, %g] of its top, %g high", inside ? "inside" : "outside",
                      w, h, from, to, high);
        break;
    }
    case 1: {
        pair.a = Placed(Rectangle(0, 0, w, h), placement);
        const double sw = std::min(bw, w);
        const double sh = std::min(bh, h);
        pair.b = Placed(inside ? Rectangle(w - sw, h - sh, w, h) : Rectangle(w, h, w + bw, h + bh), placement);
        pair.sharedLow = pair.sharedHigh = inside ? sw * sh : 0.0;
        std::snprintf(text, sizeof(text), "%s %gx%g, B %gx%g", inside ? "inside" : "outside", w, h, bw, bh);
        break;
    }
    case 2: {
        // A rectangle, or a star of 3 to 8 points around the local origin; its copy moved by
        // 1e-9 to 5e-9, along an axis of the plan now and then.
        const int n = 3 + static_cast<int>(next() * 6.0) % 6;
        std::vector<Point2D> star = Rectangle(-w / 2, -h / 2, w / 2, h / 2);
        if (!inside) {
            star.clear();
            for (int i = 0; i < n; ++i) {
                const double at = (i + 0.1 + 0.8 * next()) * 2.0 * Pi / n;
                const double radius = 0.5 + 4.5 * next();
                star.push_back({radius * std::cos(at), radius * std::sin(at)});
            }
        }
        const double moved = 1e-9 * (1.0 + 4.0 * next());
        const double heading = next() < 0.5 ? static_cast<int>(next() * 4.0) * Pi / 2 : next() * 2.0 * Pi;
        pair.a = Placed(star, placement);
        Placement copy = placement;
        copy.ox += moved * std::cos(heading);
        copy.oy += moved * std::sin(heading);
        pair.b = Placed(star, copy);
        const double area = Geometry::GetArea(pair.a);
        pair.sharedLow = area - Perimeter(pair.a) * moved;
        pair.sharedHigh = area;
        std::snprintf(text, sizeof(text), "%d points, moved %g towards %g", static_cast<int>(star.size()), moved,
                      heading);
        break;
    }
    default: {
        // A strip 1 mm to 1 µm wide, with itself or with a copy shifted half along it.
        const double width = std::pow(10.0, -3.0 - 3.0 * next());
        const double along = inside ? 0.0 : w / 2.0;
        pair.a = Placed(Rectangle(0, 0, w, width), placement);
        pair.b = Placed(Rectangle(along, 0, along + w, width), placement);
        pair.sharedLow = pair.sharedHigh = (w - along) * width;
        std::snprintf(text, sizeof(text), "%g long, %g wide, shifted %g", w, width, along);
        break;
    }
    }
    pair.tolerance = 2e-9 * (Perimeter(pair.a) + Perimeter(pair.b)) + 1e-12;
    char where[160];
    if (placement.quarterTurns >= 0)
        std::snprintf(where, sizeof(where), ", %d quarter turns, at %.17g %.17g", placement.quarterTurns, placement.ox,
                      placement.oy);
    else
        std::snprintf(where, sizeof(where), ", turned %.17g, at %.17g %.17g", placement.angle, placement.ox,
                      placement.oy);
    pair.description = std::string(FamilyNames[pair.family]) + ": " + text + where;
    return pair;
}

// A pair from bytes, as the fuzz target reads them: the first byte picks the family, every next
// two bytes (little-endian) a parameter; parameters past the end are zero.
inline Pair PairFromBytes(const unsigned char* data, std::size_t size)
{
    std::size_t at = 1;
    const auto next = [&]() {
        unsigned value = 0;
        for (int i = 0; i < 2; ++i, ++at)
            if (at < size) value |= static_cast<unsigned>(data[at]) << (8 * i);
        return value / 65536.0;
    };
    return MakePair(size > 0 ? data[0] : 0, next);
}

// The oracles the areas break, one line each; empty when all hold.
inline std::string Broken(const Pair& pair, const Areas& x)
{
    std::string broken;
    const double tol = pair.tolerance;
    const auto check = [&](bool holds, const char* what, double got, double wanted) {
        if (holds) return;
        char line[200];
        std::snprintf(line, sizeof(line), "%s: %.12g, not %.12g\n", what, got, wanted);
        broken += line;
    };
    check(std::fabs(x.united - (x.a + x.b - x.shared)) <= tol, "|A∪B| = |A| + |B| − |A∩B|", x.united,
          x.a + x.b - x.shared);
    check(std::fabs(x.onlyA - (x.a - x.shared)) <= tol, "|A−B| = |A| − |A∩B|", x.onlyA, x.a - x.shared);
    check(x.shared >= pair.sharedLow - tol && x.shared <= pair.sharedHigh + tol, "|A∩B| within its bounds", x.shared,
          pair.sharedLow);
    check(std::fabs(x.selfShared - x.a) <= tol, "A ∩ A = A", x.selfShared, x.a);
    check(std::fabs(x.selfUnited - x.a) <= tol, "A ∪ A = A", x.selfUnited, x.a);
    check(std::fabs(x.selfLess) <= tol, "A − A = ∅", x.selfLess, 0.0);
    return broken;
}

// The areas the geometry library gives.
inline Areas LibraryAreas(const Pair& pair)
{
    using namespace Geometry;
    Areas x;
    x.a = GetArea(pair.a);
    x.b = GetArea(pair.b);
    x.shared = GetArea(Intersect({pair.a}, {pair.b}));
    x.united = GetArea(Unify({pair.a, pair.b}));
    x.onlyA = GetArea(Subtract({pair.a}, {pair.b}));
    x.selfShared = GetArea(Intersect({pair.a}, {pair.a}));
    x.selfUnited = GetArea(Unify({pair.a, pair.a}));
    x.selfLess = GetArea(Subtract({pair.a}, {pair.a}));
    return x;
}

}  // namespace NearlyDegenerate
