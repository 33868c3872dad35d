// Plane geometry the host's profile drawings are measured with: line cuts, perimeters, and
// fills turned back into polygons.
#include <gtest/gtest.h>

#include <cmath>

#include "API/ErrorCodes.hpp"
#include "Geometry/Polygon2D.hpp"
#include "VectorImage/ProfileVectorImage.hpp"

namespace {

using Geometry::Contour2D;
using Geometry::Point2D;
using Geometry::Polygon2D;
using Geometry::Sector;

constexpr double Pi = 3.14159265358979323846;

Contour2D ContourOf(std::initializer_list<Point2D> points)
{
    Contour2D contour;
    for (const Point2D& p : points) contour.vertices.Push(p);
    return contour;
}

Polygon2D PolygonOf(std::initializer_list<Contour2D> contours)
{
    Polygon2D polygon;
    for (const Contour2D& c : contours) polygon.contours.Push(c);
    return polygon;
}

void ExpectSectors(const GS::Array<Sector>& got, std::initializer_list<Sector> expected)
{
    ASSERT_EQ(got.GetSize(), expected.size());
    UIndex i = 0;
    for (const Sector& s : expected) {
        EXPECT_NEAR(got[i].c1.x, s.c1.x, 1e-9) << i;
        EXPECT_NEAR(got[i].c1.y, s.c1.y, 1e-9) << i;
        EXPECT_NEAR(got[i].c2.x, s.c2.x, 1e-9) << i;
        EXPECT_NEAR(got[i].c2.y, s.c2.y, 1e-9) << i;
        ++i;
    }
}

TEST(Polygon2DCut, LineThroughSquareLShapeAndHole)
{
    const Polygon2D square = PolygonOf({ContourOf({{0, 0}, {2, 0}, {2, 2}, {0, 2}})});
    ExpectSectors(Geometry::IntersectLine(square, {1, 1}, {1, 0}), {{{0, 1}, {2, 1}}});
    // The direction's order, whichever way it points.
    ExpectSectors(Geometry::IntersectLine(square, {1, 1}, {0, -3}), {{{1, 2}, {1, 0}}});
    EXPECT_TRUE(Geometry::IntersectLine(square, {5, 5}, {1, 0}).IsEmpty());
    EXPECT_TRUE(Geometry::IntersectLine(square, {1, 1}, {0, 0}).IsEmpty());

    // An L opening to the right: a horizontal cut at y = 1.5 meets the upright only, a
    // vertical cut at x = 1.5 meets the foot only, a diagonal one leaves in two pieces.
    const Polygon2D lShape = PolygonOf({ContourOf({{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}})});
    ExpectSectors(Geometry::IntersectLine(lShape, {0, 1.5}, {1, 0}), {{{0, 1.5}, {1, 1.5}}});
    ExpectSectors(Geometry::IntersectLine(lShape, {0.5, 2.5}, {1, -1}),
                  {{{0, 3}, {1, 2}}, {{2, 1}, {3, 0}}});

    const Polygon2D holed = PolygonOf({ContourOf({{0, 0}, {4, 0}, {4, 4}, {0, 4}}),
                                       ContourOf({{1, 1}, {3, 1}, {3, 3}, {1, 3}})});
    ExpectSectors(Geometry::IntersectLine(holed, {0, 2}, {1, 0}), {{{0, 2}, {1, 2}}, {{3, 2}, {4, 2}}});
}

TEST(Polygon2DCut, PerimeterMeasuresArcsAlongTheirCurve)
{
    EXPECT_DOUBLE_EQ(Geometry::GetPerimeter(ContourOf({{0, 0}, {3, 0}, {3, 4}})), 12.0);
    // A half disc of radius 1: the diameter and half the circle.
    Contour2D halfDisc = ContourOf({{-1, 0}, {1, 0}});
    halfDisc.arcs.Push(Geometry::ContourArc{1, Pi});
    EXPECT_NEAR(Geometry::GetPerimeter(halfDisc), 2.0 + Pi, 1e-12);
}

TEST(Polygon2DCut, HatchConversionRefusesContoursWithoutArea)
{
    HatchObject hatch;
    hatch.contours = Geometry::ConvertPolygon2DToPolygon2DData(
        PolygonOf({ContourOf({{0, 0}, {1, 0}, {1, 1}, {0, 1}}), ContourOf({{5, 5}, {6, 5}, {6, 6}})}));
    GS::Array<Geometry::Polygon2D> polygons;
    ASSERT_EQ(hatch.ToPolygon2DArray(polygons, 1), NoError);
    EXPECT_EQ(polygons.GetSize(), 2u);

    hatch.contours = Geometry::ConvertPolygon2DToPolygon2DData(
        PolygonOf({ContourOf({{0, 0}, {1, 0}, {1, 1}}), ContourOf({{5, 5}, {6, 5}, {5, 5}})}));
    EXPECT_EQ(hatch.ToPolygon2DArray(polygons, 1), APIERR_GENERAL);
    EXPECT_TRUE(polygons.IsEmpty());
}

}  // namespace
