#pragma once
// Boost.Geometry as every source of the geometry library includes it. Without robustness
// rescaling: it snaps the points a boolean operation computes to a grid of about 1e-7 of
// the operands' extent, coarser than the millimetre fractions callers compare areas at.
// Every source must see the same setting.
#define BOOST_GEOMETRY_NO_ROBUSTNESS

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/linestring.hpp>
#include <boost/geometry/geometries/multi_linestring.hpp>
#include <boost/geometry/geometries/multi_polygon.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <boost/geometry/geometries/ring.hpp>
#include <boost/geometry/geometries/segment.hpp>
