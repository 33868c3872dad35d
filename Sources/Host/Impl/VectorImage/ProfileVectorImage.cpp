#include "VectorImage/ProfileVectorImage.hpp"

#include "API/ErrorCodes.hpp"

namespace {

// Every contour of the flat form lies within its lists and has three distinct points.
bool HasProperContours(const Geometry::Polygon2DData& data)
{
    if (data.contourEnds.IsEmpty()) return false;
    for (UIndex c = 1; c < data.contourEnds.GetSize(); ++c) {
        const UIndex from = data.contourEnds[c - 1] + 1;
        const UIndex to = data.contourEnds[c];
        if (to < from || to >= data.vertices.GetSize()) return false;
        GS::Array<Geometry::Point2D> distinct;
        for (UIndex i = from; i <= to && distinct.GetSize() < 3; ++i)
            if (!distinct.Contains(data.vertices[i])) distinct.Push(data.vertices[i]);
        if (distinct.GetSize() < 3) return false;
    }
    return true;
}

}  // namespace

GSErrCode Sy_HatchType::ToPolygon2DArray(GS::Array<Geometry::Polygon2D>& polygons, UInt32 flags) const
{
    polygons.Clear();
    if (!HasProperContours(contours)) return APIERR_GENERAL;
    polygons = Geometry::ConvertPolygon2DDataToMultiPolygon(contours);
    if ((flags & 1) == 0)
        for (Geometry::Polygon2D& polygon : polygons)
            for (Geometry::Contour2D& contour : polygon.contours) contour.arcs.Clear();
    return NoError;
}
