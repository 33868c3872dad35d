/*
 * Turns point lists into GEOS geometries, runs boolean operations on them and turns the results
 * back into point lists. Data enters through PolygonShape, LineShape or RingLineShape, passes
 * through Overlay and leaves through PolygonsOf or LinesOf, which first flatten collections with
 * Parts. Closing points are added on the way in and, for polygon rings, taken off on the way out.
 * The calls share a GEOS context and the last error text, both held per thread. GEOS failures come
 * back as null, zero, false or an empty list, so a caller that wants the reason must ask
 * LastGeosMessage on the same thread.
 */
#include "GeosOverlay.hpp"

#define GEOS_USE_ONLY_R_API
#include <geos_c.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace GeometryImpl {

namespace {

// Overwritten by the next error and not cleared by a success, so it can describe an earlier call
// than the last one.
thread_local std::string lastMessage;

void KeepError(const char* message, void*) { lastMessage = message; }

void IgnoreNotice(const char*, void*) {}

// One context per thread: a GEOS context must not be shared between threads.
GEOSContextHandle_t Context()
{
    struct Handle {
        GEOSContextHandle_t context = GEOS_init_r();
        Handle()
        {
            GEOSContext_setErrorMessageHandler_r(context, KeepError, nullptr);
            GEOSContext_setNoticeMessageHandler_r(context, IgnoreNotice, nullptr);
        }
        ~Handle() { GEOS_finish_r(context); }
    };
    // Built at the thread's first call and finished when the thread ends.
    thread_local Handle handle;
    return handle.context;
}

// A closed ring's coordinates; null for fewer than three points.
GEOSGeometry* LinearRing(const Ring& ring)
{
    if (ring.size() < 3) return nullptr;
    std::vector<double> buffer;
    buffer.reserve(2 * ring.size() + 2);
    for (const Point2D& p : ring) {
        buffer.push_back(p.x);
        buffer.push_back(p.y);
    }
    // GEOS accepts a linear ring only when its last point repeats its first, so a triangle goes in
    // as four points, eight doubles.
    buffer.push_back(ring.front().x);
    buffer.push_back(ring.front().y);
    const GEOSContextHandle_t context = Context();
    GEOSCoordSequence* sequence =
        GEOSCoordSeq_copyFromBuffer_r(context, buffer.data(), static_cast<unsigned>(ring.size() + 1), 0, 0);
    // The new ring takes ownership of the sequence, so it is not destroyed here.
    return sequence == nullptr ? nullptr : GEOSGeom_createLinearRing_r(context, sequence);
}

// Copies the coordinates out as x, y pairs; an empty list stands for an empty geometry as well as
// for a failed read.
std::vector<Point2D> PointsOf(const GEOSGeometry* line)
{
    const GEOSContextHandle_t context = Context();
    std::vector<Point2D> points;
    // The sequence still belongs to the line and must not be destroyed.
    const GEOSCoordSequence* sequence = GEOSGeom_getCoordSeq_r(context, line);
    unsigned size = 0;
    if (sequence == nullptr || GEOSCoordSeq_getSize_r(context, sequence, &size) == 0 || size == 0) return points;
    std::vector<double> buffer(2 * size);
    if (GEOSCoordSeq_copyToBuffer_r(context, sequence, buffer.data(), 0, 0) == 0) return points;
    for (unsigned i = 0; i < size; ++i) points.push_back(Point2D{buffer[2 * i], buffer[2 * i + 1]});
    return points;
}

Ring RingOf(const GEOSGeometry* ring)
{
    Ring points = PointsOf(ring);
    // A square arrives as five points and leaves as four, the form Ring promises.
    if (points.size() > 1 && points.front() == points.back()) points.pop_back();
    return points;
}

// Every simple part of a shape, collections and multi-geometries opened.
void Parts(const GEOSGeometry* shape, std::vector<const GEOSGeometry*>& parts)
{
    const GEOSContextHandle_t context = Context();
    const int type = GEOSGeomTypeId_r(context, shape);
    if (type == GEOS_MULTIPOLYGON || type == GEOS_MULTILINESTRING || type == GEOS_GEOMETRYCOLLECTION ||
        type == GEOS_MULTIPOINT) {
        const int n = GEOSGetNumGeometries_r(context, shape);
        // Recursion is needed because a collection may itself hold multi-geometries. The collected
        // pointers are borrowed from the outer shape and are valid only while it lives.
        for (int i = 0; i < n; ++i) Parts(GEOSGetGeometryN_r(context, shape, i), parts);
        return;
    }
    parts.push_back(shape);
}

}  // namespace

// Uses the context of the thread that drops the shape, which need not be the one that made it.
void ShapeDeleter::operator()(GEOSGeom_t* shape) const { GEOSGeom_destroy_r(Context(), shape); }

Shape EmptyShape() { return Shape(GEOSGeom_createEmptyPolygon_r(Context())); }

// The first ring is the boundary and the others are holes. Nothing here checks that the holes lie
// inside or that rings do not cross; IsValidShape answers that.
Shape PolygonShape(const std::vector<Ring>& rings)
{
    if (rings.empty()) return EmptyShape();
    const GEOSContextHandle_t context = Context();
    std::vector<GEOSGeometry*> made;
    for (const Ring& ring : rings) {
        GEOSGeometry* linear = LinearRing(ring);
        if (linear == nullptr) {
            // No polygon owns the rings made so far, so they have to be freed by hand before
            // giving up.
            for (GEOSGeometry* done : made) GEOSGeom_destroy_r(context, done);
            return nullptr;
        }
        made.push_back(linear);
    }
    // The polygon takes the rings, not the array of holes.
    return Shape(GEOSGeom_createPolygon_r(context, made[0], made.data() + 1, static_cast<unsigned>(made.size() - 1)));
}

Shape LineShape(const Point2D& from, const Point2D& to)
{
    const double buffer[] = {from.x, from.y, to.x, to.y};
    const GEOSContextHandle_t context = Context();
    GEOSCoordSequence* sequence = GEOSCoordSeq_copyFromBuffer_r(context, buffer, 2, 0, 0);
    return Shape(sequence == nullptr ? nullptr : GEOSGeom_createLineString_r(context, sequence));
}

// The ring as a closed line instead of an area, so that intersecting it with another line yields
// the stretches they share. Two points are enough here: they give a line that runs out and back.
Shape RingLineShape(const Ring& ring)
{
    if (ring.size() < 2) return nullptr;
    std::vector<double> buffer;
    for (const Point2D& p : ring) {
        buffer.push_back(p.x);
        buffer.push_back(p.y);
    }
    buffer.push_back(ring.front().x);
    buffer.push_back(ring.front().y);
    const GEOSContextHandle_t context = Context();
    GEOSCoordSequence* sequence =
        GEOSCoordSeq_copyFromBuffer_r(context, buffer.data(), static_cast<unsigned>(ring.size() + 1), 0, 0);
    return Shape(sequence == nullptr ? nullptr : GEOSGeom_createLineString_r(context, sequence));
}

Shape Overlay(Boolean operation, const GEOSGeom_t* a, const GEOSGeom_t* b, double scale)
{
    const GEOSContextHandle_t context = Context();
    // The scale is the inverse of the grid step: 1e9 rounds the result to steps of 1e-9. A scale
    // of 0 falls through to the plain floating-point overlay below.
    if (scale > 0.0) {
        const double grid = 1.0 / scale;
        switch (operation) {
        case Boolean::Union: return Shape(GEOSUnionPrec_r(context, a, b, grid));
        case Boolean::Intersection: return Shape(GEOSIntersectionPrec_r(context, a, b, grid));
        case Boolean::Difference: return Shape(GEOSDifferencePrec_r(context, a, b, grid));
        case Boolean::SymDifference: return Shape(GEOSSymDifferencePrec_r(context, a, b, grid));
        }
    }
    switch (operation) {
    case Boolean::Union: return Shape(GEOSUnion_r(context, a, b));
    case Boolean::Intersection: return Shape(GEOSIntersection_r(context, a, b));
    case Boolean::Difference: return Shape(GEOSDifference_r(context, a, b));
    case Boolean::SymDifference: return Shape(GEOSSymDifference_r(context, a, b));
    }
    return nullptr;
}

// GEOS answers 1 for valid, 0 for invalid and 2 for an exception, hence the comparison with 1
// instead of a plain truth test.
bool IsValidShape(const GEOSGeom_t* shape) { return shape != nullptr && GEOSisValid_r(Context(), shape) == 1; }

double ShapeArea(const GEOSGeom_t* shape)
{
    double area = 0.0;
    // A failed measurement looks the same as an area of zero to the caller.
    if (shape == nullptr || GEOSArea_r(Context(), shape, &area) == 0) return 0.0;
    return area;
}

void ShapeExtent(const GEOSGeom_t* a, const GEOSGeom_t* b, double& magnitude, double& diagonal)
{
    const GEOSContextHandle_t context = Context();
    bool first = true;
    double xMin = 0.0, yMin = 0.0, xMax = 0.0, yMax = 0.0;
    for (const GEOSGeom_t* shape : {a, b}) {
        // The emptiness test gives 2 on an exception, so a shape GEOS cannot examine is left out
        // as well.
        if (shape == nullptr || GEOSisEmpty_r(context, shape) != 0) continue;
        double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
        if (GEOSGeom_getExtent_r(context, shape, &x0, &y0, &x1, &y1) == 0) continue;
        // The first box replaces the zeros instead of being merged with them; otherwise a shape
        // between x = 100 and 110 would get a box reaching back to the origin.
        xMin = first ? x0 : std::min(xMin, x0);
        yMin = first ? y0 : std::min(yMin, y0);
        xMax = first ? x1 : std::max(xMax, x1);
        yMax = first ? y1 : std::max(yMax, y1);
        first = false;
    }
    // For a box from (3, 4) to (6, 8) the diagonal is 5 and the magnitude 8.
    diagonal = std::hypot(xMax - xMin, yMax - yMin);
    magnitude = std::max({std::fabs(xMin), std::fabs(xMax), std::fabs(yMin), std::fabs(yMax)});
}

std::vector<std::vector<Ring>> PolygonsOf(const GEOSGeom_t* shape)
{
    const GEOSContextHandle_t context = Context();
    std::vector<std::vector<Ring>> polygons;
    std::vector<const GEOSGeometry*> parts;
    if (shape != nullptr) Parts(shape, parts);
    for (const GEOSGeometry* part : parts) {
        // An intersection can also leave lines and points where the operands merely touch; these
        // have no area and are dropped.
        if (GEOSGeomTypeId_r(context, part) != GEOS_POLYGON || GEOSisEmpty_r(context, part) != 0) continue;
        std::vector<Ring>& rings = polygons.emplace_back();
        // Boundary first, then holes: the same order PolygonShape takes, so a result can be fed
        // back in.
        rings.push_back(RingOf(GEOSGetExteriorRing_r(context, part)));
        const int holes = GEOSGetNumInteriorRings_r(context, part);
        for (int i = 0; i < holes; ++i) rings.push_back(RingOf(GEOSGetInteriorRingN_r(context, part, i)));
    }
    return polygons;
}

std::vector<Ring> LinesOf(const GEOSGeom_t* shape)
{
    const GEOSContextHandle_t context = Context();
    std::vector<Ring> lines;
    std::vector<const GEOSGeometry*> parts;
    if (shape != nullptr) Parts(shape, parts);
    for (const GEOSGeometry* part : parts) {
        const int type = GEOSGeomTypeId_r(context, part);
        if (type != GEOS_LINESTRING && type != GEOS_LINEARRING) continue;
        std::vector<Point2D> points = PointsOf(part);
        // Unlike RingOf, this keeps the closing repeat of a line that ends where it starts.
        if (points.size() >= 2) lines.push_back(std::move(points));
    }
    return lines;
}

int Orientation(const Point2D& a, const Point2D& b, const Point2D& c)
{
    // For a = (0, 0), b = (1, 0) and c = (1, 1) the result is 1. GEOS returns 2 if it raises an
    // exception, so callers should compare with a definite value.
    return GEOSOrientationIndex_r(Context(), a.x, a.y, b.x, b.y, c.x, c.y);
}

// The pointer refers to this thread's string and goes stale once another error replaces the text;
// copy it to keep it.
const char* LastGeosMessage() { return lastMessage.c_str(); }

}  // namespace GeometryImpl
