#pragma once
// Small geometric operations of the finish calculation: slab planes, coverage tolerance,
// rectangle subtraction, bands beside a segment and plan rotation. Pure, fixed tolerances.
#include "GS/Array.hpp"
#include "Geometry/Polygon2D.hpp"
#include "roombook/records/RoombookRecords.hpp"

namespace Roombook {

// The height of the slab piece's plane over the plan point; no checks.
double OtdSlab_ZAt(const OtdSlab& slab, const Geometry::Point2D& point);
// Same slopes within 1e-6, and the same height within 1e-6 at every vertex of the polygons.
bool OtdSlab_IsCoplanarWith(const OtdSlab& a, const OtdSlab& b, const Geometry::MultiPolygon2D& polygons);

// The area two polygon sets may differ by and still count as equal: (|area| x 0.05 + 1) x 1e-6.
double Polygons_AreaTolerance(const Geometry::MultiPolygon2D& polygons);

// What of P lies outside Q is within P's area tolerance.
bool Polygons_IsCoveredBy(const Geometry::MultiPolygon2D& p, const Geometry::MultiPolygon2D& q);

// All four bounds finite and the box not empty (strictly, no tolerance).
bool Box_IsValid(const Geometry::Box2DData& box);
// The box less every cut box, as boxes. False with nothing out for an invalid box or cut box.
bool Box_SubtractAll(const Geometry::Box2DData& box, const GS::Array<Geometry::Box2DData>& cuts,
                     GS::Array<Geometry::Box2DData>& result);

// A band beside a->b: p1, p2 are a and b moved `offset` along the left-hand normal of a->b (the
// right-hand one with `otherSide`), p3, p4 those moved back by `depth`. False for a zero or
// non-finite length, a depth that is not positive and finite, or a non-finite offset.
bool Segment_OffsetCorners(const Geometry::Point2D& a, const Geometry::Point2D& b, double depth, double offset,
                           bool otherSide, Geometry::Point2D& p1, Geometry::Point2D& p2, Geometry::Point2D& p3,
                           Geometry::Point2D& p4);
// The polygon through a, b, b + (dx, dy), a + (dx, dy).
Geometry::Polygon2D& Polygon_FromOffsetSegment(Geometry::Polygon2D& polygon, const Geometry::Point2D& a,
                                               const Geometry::Point2D& b, double dx, double dy);

Geometry::Point2D& Point2_Rotate(const Geometry::Point2D& point, Geometry::Point2D& rotated, double sine,
                                 double cosine);

}  // namespace Roombook
