#pragma once
// GEOS, through its reentrant C interface, as the geometry library's boolean machinery. Its
// overlay (OverlayNG) nodes the operands exactly in floating point and falls back to snapping
// and snap-rounding by itself when that fails, so nearly coincident edges, touching corners
// and thin polygons come out right; given a grid it snap-rounds to it from the start.
#include <memory>
#include <vector>

#include "Geometry/Polygon2D.hpp"

struct GEOSGeom_t;

namespace GeometryImpl {

using Geometry::Point2D;

struct ShapeDeleter {
    void operator()(GEOSGeom_t* shape) const;
};

// A polygonal (or, from a cut, linear) GEOS geometry; null when GEOS could not make it.
using Shape = std::unique_ptr<GEOSGeom_t, ShapeDeleter>;

// A closed point list without its closing repeat.
using Ring = std::vector<Point2D>;

enum class Boolean { Union, Intersection, Difference, SymDifference };

Shape EmptyShape();
// A polygon of a boundary and holes; null when a ring has fewer than three points.
Shape PolygonShape(const std::vector<Ring>& rings);
Shape LineShape(const Point2D& from, const Point2D& to);
Shape RingLineShape(const Ring& ring);

// The operation's result; snap-rounded to the grid of 1 / scale unless scale is 0. Null when
// GEOS gives up.
Shape Overlay(Boolean operation, const GEOSGeom_t* a, const GEOSGeom_t* b, double scale);

// False as well where GEOS cannot tell.
bool IsValidShape(const GEOSGeom_t* shape);
double ShapeArea(const GEOSGeom_t* shape);
// The largest absolute coordinate and the diagonal of the box around both; zero when empty.
void ShapeExtent(const GEOSGeom_t* a, const GEOSGeom_t* b, double& magnitude, double& diagonal);

// The polygons of a polygonal shape, each its boundary and holes as GEOS orders them.
std::vector<std::vector<Ring>> PolygonsOf(const GEOSGeom_t* shape);
// The point lists of a linear shape's lines of two points or more.
std::vector<Ring> LinesOf(const GEOSGeom_t* shape);

// The sign of the turn from a to b to c, exactly: 1 left, -1 right, 0 on one line.
int Orientation(const Point2D& a, const Point2D& b, const Point2D& c);

// The last message GEOS gave on this thread.
const char* LastGeosMessage();

}  // namespace GeometryImpl
