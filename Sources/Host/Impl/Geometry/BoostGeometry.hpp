#pragma once
// Boost.Geometry as the geometry library's sources include it, for areas, boxes, line cuts
// and point tests (the boolean operations run on GEOS, GeosOverlay.hpp). Without robustness
// rescaling: it snaps the points an intersection computes to a grid of about 1e-7 of the
// operands' extent, coarser than the millimetre fractions callers compare at. Every source
// must see the same setting.
#define BOOST_GEOMETRY_NO_ROBUSTNESS

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/linestring.hpp>
#include <boost/geometry/geometries/multi_linestring.hpp>
#include <boost/geometry/geometries/multi_polygon.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <boost/geometry/geometries/ring.hpp>
#include <boost/geometry/geometries/segment.hpp>
