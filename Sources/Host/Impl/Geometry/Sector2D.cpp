/*
 * Measures a segment's length and direction and tests whether a point lies on it within a
 * tolerance.
 */
#include <cmath>

#include "BoostGeometry.hpp"

#include "Geometry/Polygon2D.hpp"

namespace Geometry {

namespace bg = boost::geometry;

double Sector::GetLength() const { return std::hypot(c2.x - c1.x, c2.y - c1.y); }

GS::Optional<Point2D> Sector::GetDirection(const DistanceTolerance& tolerance) const
{
    const double length = GetLength();
    // Written as a negated comparison so that a NaN tolerance also yields no direction.
    if (!std::isfinite(length) || !(length > tolerance.value)) return std::nullopt;
    return Point2D{(c2.x - c1.x) / length, (c2.y - c1.y) / length};
}

bool Sector::ContainsPoint(const Point2D& point, const DistanceTolerance& tolerance) const
{
    using BoostPoint = bg::model::d2::point_xy<double>;
    const bg::model::segment<BoostPoint> segment(BoostPoint(c1.x, c1.y), BoostPoint(c2.x, c2.y));
    // Distance is to the segment, not its infinite line: beyond an end, the nearer endpoint
    // counts.
    return bg::distance(BoostPoint(point.x, point.y), segment) <= tolerance.value;
}

}  // namespace Geometry
