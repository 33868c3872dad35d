/*
 * Turns a hatch's flat contour lists into polygons. Each public method passes its contours to
 * Convert, which empties the result, checks the contours and only then converts them. The two
 * methods that call EnterHostCall return its code unchanged when it is not zero.
 */
#include "VectorImage/ProfileVectorImage.hpp"

#include "API/ErrorCodes.hpp"
#include "HostCallState.hpp"

namespace {

// Every contour of the flat form lies within its lists and has three distinct points.
bool HasProperContours(const Geometry::Polygon2DData& data)
{
    if (data.contourEnds.IsEmpty()) return false;
    // Contour c runs from one past the previous end to its own end, so entry 0 only marks where
    // the first begins. Ends 0, 4, 8 give vertices 1 to 4 and 5 to 8.
    for (UIndex c = 1; c < data.contourEnds.GetSize(); ++c) {
        const UIndex from = data.contourEnds[c - 1] + 1;
        const UIndex to = data.contourEnds[c];
        if (to < from || to >= data.vertices.GetSize()) return false;
        GS::Array<Geometry::Point2D> distinct;
        // Stops at the third distinct point; a closing point that repeats the first does not count
        // again.
        for (UIndex i = from; i <= to && distinct.GetSize() < 3; ++i)
            if (!distinct.Contains(data.vertices[i])) distinct.Push(data.vertices[i]);
        if (distinct.GetSize() < 3) return false;
    }
    return true;
}

GSErrCode Convert(const Geometry::Polygon2DData& contours, Geometry::MultiPolygon2D& polygons, bool keepArcs)
{
    polygons.Clear();
    if (!HasProperContours(contours)) return APIERR_GENERAL;
    polygons = Geometry::ConvertPolygon2DDataToMultiPolygon(contours);
    if (!keepArcs)
        for (Geometry::Polygon2D& polygon : polygons)
            for (Geometry::Contour2D& contour : polygon.contours) contour.arcs.Clear();
    return NoError;
}

}  // namespace

GSErrCode HatchObject::ToPolygon2D(Geometry::MultiPolygon2D& result, Geometry::VertexAndEdgeData /*option*/) const
{
    result.Clear();
    if (const GSErrCode failure = HostImpl::EnterHostCall("HatchObject::ToPolygon2D")) return failure;
    return Convert(contours, result, true);
}

GSErrCode HatchObject::ToPolygon2DAndProfile(Geometry::MultiPolygon2D& result, ProfileItem& profile,
                                             Geometry::VertexAndEdgeData /*option*/) const
{
    result.Clear();
    if (const GSErrCode failure = HostImpl::EnterHostCall("HatchObject::ToPolygon2DAndProfile")) return failure;
    const GSErrCode err = Convert(contours, result, true);
    // The profile is written only on success; after a failure the caller's item is unchanged.
    if (err == NoError) profile = profileItem;
    return err;
}

GSErrCode HatchObject::ToPolygon2DArray(GS::Array<Geometry::Polygon2D>& polygons, UInt32 flags) const
{
    // Bit 0 of the flags keeps the arcs: 3 keeps them, 2 clears them.
    return Convert(contours, polygons, (flags & 1) != 0);
}
