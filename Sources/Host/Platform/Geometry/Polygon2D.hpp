#pragma once
// The geometry library's plane polygons: contours with arcs, polygons with holes and
// multipolygons, and the flat 1-based form the host's polygon memos are copied through.
#include "GS/Array.hpp"
#include "GS/Optional.hpp"
#include "GS/Types.hpp"
#include "Geometry/Tolerance.hpp"

namespace Geometry {

struct Point2D {
    double x = 0.0;
    double y = 0.0;

    bool operator==(const Point2D& o) const { return x == o.x && y == o.y; }
    bool operator!=(const Point2D& o) const { return !(*this == o); }
};

struct Box2DData {
    double xMin = 0.0;
    double yMin = 0.0;
    double xMax = 0.0;
    double yMax = 0.0;

    bool operator==(const Box2DData& o) const
    {
        return xMin == o.xMin && yMin == o.yMin && xMax == o.xMax && yMax == o.yMax;
    }
};

// The edge from vertex begIndex of its contour to the next vertex (the last vertex's edge
// goes back to the first) is an arc of arcAngle radians, positive counter-clockwise.
struct ContourArc {
    UIndex begIndex = 0;
    double arcAngle = 0.0;

    bool operator==(const ContourArc& o) const { return begIndex == o.begIndex && arcAngle == o.arcAngle; }
};

// A closed contour; its first vertex is not repeated at the end.
struct Contour2D {
    GS::Array<Point2D> vertices;
    GS::Array<ContourArc> arcs;

    bool operator==(const Contour2D& o) const { return vertices == o.vertices && arcs == o.arcs; }
};

// The first contour is the boundary, the others are holes in it. No contours: empty.
struct Polygon2D {
    GS::Array<Contour2D> contours;

    bool operator==(const Polygon2D& o) const { return contours == o.contours; }
    bool operator!=(const Polygon2D& o) const { return !(*this == o); }
};

using MultiPolygon2D = GS::Array<Polygon2D>;

// Points closer than EPS, or than the tolerance, are the same point.
bool IsNear(const Point2D& a, const Point2D& b);
bool IsNear(const Point2D& a, const Point2D& b, double tolerance);

bool IsEmpty(const Polygon2D& polygon);
// Boundary less holes; arcs are measured along short chords.
double GetArea(const Polygon2D& polygon);
// The box around every contour, arcs included; all zero for an empty polygon.
Box2DData GetBoundBox(const Polygon2D& polygon);
// The length of a closed contour, arcs along their curve.
double GetPerimeter(const Contour2D& contour);

// A straight piece from c1 to c2.
struct Sector {
    Point2D c1;
    Point2D c2;

    void InvertDirection()
    {
        const Point2D first = c1;
        c1 = c2;
        c2 = first;
    }
    double GetLength() const;
    // The unit vector from c1 to c2; none when the sector is not longer than the tolerance
    // (or not finite).
    GS::Optional<Point2D> GetDirection(const DistanceTolerance& tolerance = DistanceTolerance()) const;
    // The point lies within the tolerance of the sector, ends included.
    bool ContainsPoint(const Point2D& point, const DistanceTolerance& tolerance = DistanceTolerance()) const;
};

// The pieces of the endless line through `point` in `direction` that lie inside the polygon
// (holes cut out; arcs measured along short chords), in the direction's order. A zero
// direction or an empty polygon gives none.
GS::Array<Sector> IntersectLine(const Polygon2D& polygon, const Point2D& point, const Point2D& direction);

// ---- the flat form ----

struct PolyArcRec {
    UIndex begIndex = 0;
    UIndex endIndex = 0;
    double arcAngle = 0.0;

    bool operator==(const PolyArcRec& o) const
    {
        return begIndex == o.begIndex && endIndex == o.endIndex && arcAngle == o.arcAngle;
    }
};

// Every list is used from entry 1: vertices[0] and arcs[0] hold nothing, contourEnds[0] is 0
// and contourEnds[i] is the index of the last vertex of contour i, a repeat of its first.
struct Polygon2DData {
    GS::Array<Point2D> vertices;
    GS::Array<UIndex> contourEnds;
    GS::Array<PolyArcRec> arcs;
    Box2DData boundBox;
};

// Entry 0 of each list in place, nothing else.
void InitPolygon2DData(Polygon2DData& data);
void UpdatePolygon2DDataBoundBox(Polygon2DData& data);

// Sorts the contours into polygons: a contour inside an odd number of others is a hole of
// the innermost one, every other contour bounds a polygon of its own. Polygons come in the
// order of their boundaries; arcs whose edge is not in the data are dropped.
MultiPolygon2D ConvertPolygon2DDataToMultiPolygon(const Polygon2DData& data);
Polygon2DData ConvertPolygon2DToPolygon2DData(const Polygon2D& polygon);

}  // namespace Geometry
