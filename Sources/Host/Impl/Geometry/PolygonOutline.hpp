#pragma once
// Contours as point lists, shared by the geometry library's sources.
#include <vector>

#include "Geometry/Polygon2D.hpp"

namespace GeometryImpl {

using Geometry::Contour2D;
using Geometry::Point2D;

// The points strictly between p and q on the arc of the given angle, in steps of at most
// 5 degrees.
void AppendArcPoints(const Point2D& p, const Point2D& q, double angle, std::vector<Point2D>& out);
// The same in the given number of equal steps (at least 1).
void AppendArcPointsInSteps(const Point2D& p, const Point2D& q, double angle, int steps, std::vector<Point2D>& out);
// The radius of the arc; 0 when it is no arc.
double ArcRadius(const Point2D& p, const Point2D& q, double angle);
// The contour as points along its edges, arcs replaced by short chords; not closed.
std::vector<Point2D> Outline(const Contour2D& contour);

}  // namespace GeometryImpl
