#pragma once
// The small vector, polygon and sector operations every zone-finishing stage shares. All are
// pure functions of their arguments; the tolerances they compare with are in Tolerances.hpp.
#include "GS/Array.hpp"
#include "GS/Types.hpp"
#include "Geometry/Polygon2D.hpp"
#include "roombook/records/Vec.hpp"

namespace Roombook {

struct OtdWall;

// ---- 3D vectors ----

Vec3 Vec3_Sub(const Vec3& a, const Vec3& b);
double Vec3_Dot(const Vec3& a, const Vec3& b);
Vec3 Vec3_Cross(const Vec3& a, const Vec3& b);
double Vec3_Length(const Vec3& a);
bool Vec3_IsFinite(const Vec3& a);
// At most PointTolerance apart.
bool Vec3_IsNear(const Vec3& a, const Vec3& b);

// ---- 2D directions ----

// For unit directions: the sine of the angle between them is below the tolerance.
bool Vec2_IsParallel(const Vec2& a, const Vec2& b, double angleTolerance);
bool Vec2_IsCodirectional(const Vec2& a, const Vec2& b, double angleTolerance);

// ---- polygons ----

// The sum of the polygons' areas (boundary less holes), in list order.
double Polygons_TotalArea(const Geometry::MultiPolygon2D& polygons);
// True on [0, NegligibleArea): a negative area is a fault to see, never nothing.
bool Area_IsNegligible(double area);
// One contour (x0, y0), (x1, y0), (x1, y1), (x0, y1), in this order whatever the signs.
void Polygon_Rectangle(Geometry::Polygon2D& polygon, double x0, double x1, double y0, double y1);
// The same rectangle, under the name the linear-piece builder calls it by.
void Polygon_FromBox(Geometry::Polygon2D& polygon, double x1, double x2, double y1, double y2);

// The polygon without the spikes rounding leaves where a boolean cut runs along an edge: a
// vertex where the contour turns back with its two edges less than PointTolerance apart goes,
// repeatedly; a contour left with fewer than three points goes too. Changes the area by less
// than PointTolerance times the spike's length.
Geometry::Polygon2D Polygon_WithoutSpikes(const Geometry::Polygon2D& polygon);

// ---- wall faces ----

// The point of the wall piece's face `along` from its start in the plan direction `direction`
// and at absolute height `height`; a slanted face leans by the piece's slopes above its base.
Vec3 WallFace_PointAt(const OtdWall& wall, const Vec2& direction, double along, double height);

// ---- sectors ----

// The first listed sector with the same end points (within FaceFitTolerance) in either
// direction; a reversed match turns `sector` round to run as the listed one.
bool Sectors_FindMatch(Geometry::Sector& sector, const GS::Array<Geometry::Sector>& sectors);
// A listed sector parallel to `sector` that touches it and is longer than FaceFitTolerance.
// `overlap` holds the last touching parallel sector looked at, even when the result is false.
bool Sectors_HasCollinearOverlap(const Geometry::Sector& sector, const GS::Array<Geometry::Sector>& sectors,
                                 Geometry::Sector& overlap);

// ---- layer intervals ----

struct LayerInterval {
    double start = 0.0;
    double end = 0.0;
    Int32 index = 0;
};

// Where the ordering looks from: downward orders by the intervals' ends below the reference,
// nearest first; upward by their starts above it.
struct LayerIntervalOrder {
    bool downward = false;
    double reference = 0.0;
};

// Strict weak order; equal keys fall back to the index.
bool LayerInterval_Less(const LayerIntervalOrder& order, const LayerInterval& a, const LayerInterval& b);

// ---- contours ----

// The contour without repeated points, without a closing repeat of its first point and without
// the middle points of straight runs. Three points are left as they are.
GS::Array<Vec3> Contour_RemoveRedundantPoints(const GS::Array<Vec3>& points);

}  // namespace Roombook
