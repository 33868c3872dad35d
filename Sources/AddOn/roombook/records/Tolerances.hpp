#pragma once
#include "Geometry/Polygon2D.hpp"

// The tolerances of the zone-finishing geometry. Every stage compares with these values, so a
// face one stage keeps is never one another stage drops.

namespace Roombook {

// Point coincidence; unit length of normals; horizontal normals and vertical faces; minimum
// zone area and height band; level match of horizontal faces; minimum piece area; plane fit of
// finished pieces; minimum lengths and extents; relative collinearity of contour points;
// agreement of a face polygon's area with its contours.
constexpr double PointTolerance = 1e-6;

// Plane fit of a face's vertices to its frame; frame origin against the face's plane offset;
// end points of matching sectors; minimum length of a collinear overlap.
constexpr double FaceFitTolerance = 1e-4;

// Least absolute dot product of two unit normals on one plane, and least |n.z| of a
// horizontal face.
constexpr double CoplanarDotProduct = 0.999999;

// A region of area A is covered when at most (A * CoverageAreaShare + 1) * CoverageTolerance
// of it is left over.
constexpr double CoverageAreaShare = 0.05;
constexpr double CoverageTolerance = 1e-6;

// Greatest vertical extent of a wall face that is only a sliver.
constexpr double WallSliverHeight = 0.005;

// Areas in [0, NegligibleArea) count as nothing.
constexpr double NegligibleArea = 0.01;

// Arc segmentation of slab polygons.
constexpr double ArcDivisionTolerance = 1e-5;

// Direction of a sector; minimum beam-zone polygon area; minimum size of a beam piece.
constexpr double DirectionTolerance = 1e-12;

// The geometry library's defaults: the distance within which a sector contains a point, and
// the sine of the angle within which two unit directions are parallel.
constexpr double DefaultDistanceTolerance = Geometry::EPS;
constexpr double DefaultAngleTolerance = 1e-6;

}  // namespace Roombook
