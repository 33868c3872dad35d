#pragma once
// The geometry library's polygon operations: building polygons from flat lists, boolean
// operations, regularisation, arc division and cuts by segments and half-planes.
//
// Results are regular: every polygon has a counter-clockwise boundary and clockwise holes,
// contours do not cross, and polygons of one result do not overlap. Arcs of the input are
// followed along short chords (as GetArea does); results of boolean operations and cuts
// hold no arcs. Operations that can fail throw GS::GSException: non-finite coordinates, lists
// that do not fit together, an unusable argument, or the boolean machinery giving up.
#include "GS/Array.hpp"
#include "GS/Exception.hpp"
#include "GS/Types.hpp"
#include "Geometry/Polygon2D.hpp"
#include "Geometry/Tolerance.hpp"

namespace Geometry {

// ---- building ----

// Creation flags. Without PolyCreate_Regularize the contours are taken as given, in one
// polygon; with it the result is regularised (see Regularize) and may be several polygons
// or none.
constexpr UInt32 PolyCreate_Regularize = 16;

// Contour i runs from the point after contourEnds[i - 1] (from point 0 for the first) to
// point contourEnds[i], 0-based; a contour's first point is not repeated at its end, and a
// repeat that is there is dropped. The first contour bounds, the others are holes. An arc's
// begIndex and endIndex are 0-based point indices of one edge of a contour (the closing edge
// runs from the contour's last point to its first). Throws when the ends do not increase,
// do not end at the last point, or an arc is not an edge.
MultiPolygon2D CreatePolygons(const GS::Array<Point2D>& points,
                              const GS::Array<UIndex>& contourEnds,
                              const GS::Array<PolyArcRec>& arcs,
                              UInt32 flags);

// ---- regularising and boolean operations ----

// The region the polygon encloses, counted even-odd over all its contours: repeated and
// spike points go, a crossing contour splits, a hole outside the boundary is a region of
// its own, contours of no area vanish. A polygon that is already regular keeps its
// contours and arcs, turned to the regular orientation.
MultiPolygon2D Regularize(const Polygon2D& polygon);

// Each operand is the union of its polygons, each regularised first.
MultiPolygon2D Unify(const MultiPolygon2D& polygons);
MultiPolygon2D Intersect(const MultiPolygon2D& a, const MultiPolygon2D& b);
// a less b.
MultiPolygon2D Subtract(const MultiPolygon2D& a, const MultiPolygon2D& b);

// ---- measures and selections (these never throw) ----

// Signed: positive for a counter-clockwise contour.
double GetContourArea(const Contour2D& contour);
// The sum of the polygons' areas (GetArea).
double GetArea(const MultiPolygon2D& polygons);
// The first polygon of largest area; an empty polygon when there is none.
Polygon2D LargestPolygon(const MultiPolygon2D& polygons);
// The boundary alone.
Polygon2D FillHoles(const Polygon2D& polygon);
MultiPolygon2D FillHoles(const MultiPolygon2D& polygons);

// ---- arcs ----

// Arcs become chords that stay within maxDifference of the arc.
struct ArcDivParams {
    double maxDifference = EPS;

    ArcDivParams() = default;
    explicit ArcDivParams(double difference) : maxDifference(difference) {}
};

// The same contours with every arc replaced by chords; throws for a maxDifference that is
// not positive. A very large arc is divided into at most 4096 chords.
Polygon2D DivideArcs(const Polygon2D& polygon, const ArcDivParams& params);
MultiPolygon2D DivideArcs(const MultiPolygon2D& polygons, const ArcDivParams& params);

// ---- cuts ----

// Boundary modes of IntersectSegment: whether a stretch of the segment running along the
// polygon's boundary is inside.
constexpr Int32 Boundary_Excluded = 0;
constexpr Int32 Boundary_Included = 1;

// The pieces of the segment inside the polygon, each from its c1 side to its c2 side, in
// that order; pieces that meet are one. Throws for another boundary mode.
GS::Array<Sector> IntersectSegment(const Polygon2D& polygon, const Sector& segment, Int32 boundaryMode);

// The points v with normal.x * v.x + normal.y * v.y <= offset.
struct HalfPlane2D {
    Point2D normal;
    double offset = 0.0;
};

// The part of the polygon inside the half-plane. Throws for a zero or non-finite normal or
// offset.
MultiPolygon2D CutByHalfPlane(const Polygon2D& polygon, const HalfPlane2D& halfPlane);

}  // namespace Geometry
