// Input: fixed-size fields. Two polygons of up to 16 points each (a count byte, a holes byte
// saying where contours end, an arc byte and angle, then x and y as signed 16-bit centimetres),
// a box and up to four cut boxes (16-bit centimetres), a face normal (three signed bytes), and
// two more polygons of up to 8 points whose coordinates lie a few units in the last place off
// centimetres (a count byte, then per coordinate 16-bit centimetres and a signed byte of units).
// The polygons go through the geometry library (build with regularising, unify, intersect,
// subtract, arc division), the box through Box_SubtractAll, a vertical or sloped face over the
// first polygon through RoomSurface_ClipToZone, and the nudged polygons through the boolean
// operations.
// Checked: nothing crashes or hangs; a library failure is a GS::GSException and nothing else;
// every area is finite and not negative; the boxes left are valid and cover no more than the box;
// the nudged polygons' intersection, union and difference have areas their operands allow.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "../FuzzInput.hpp"
#include "GS/Exception.hpp"
#include "Geometry/Polygon2DOperations.hpp"
#include "roombook/records/FaceClipping.hpp"
#include "roombook/records/FinishGeometry.hpp"
#include "roombook/records/GeometryPrimitives.hpp"

namespace {

double Centimetres(Fuzz::Input& in) { return in.Take<int16_t>() / 100.0; }

Geometry::MultiPolygon2D ReadPolygons(Fuzz::Input& in)
{
    const UInt32 count = 3 + in.Take<uint8_t>() % 14;
    const uint8_t holes = in.Take<uint8_t>();
    const uint8_t arcEdge = in.Take<uint8_t>();
    const double arcAngle = in.Take<int8_t>() / 40.0;
    GS::Array<Geometry::Point2D> points;
    for (UInt32 i = 0; i < count; ++i) {
        const double x = Centimetres(in);
        points.Push({x, Centimetres(in)});
    }
    // Contour ends: a hole after every point whose bit is set, the outline at least 3 long.
    GS::Array<UIndex> ends;
    for (UInt32 i = 2; i + 1 < count; ++i)
        if (((holes >> (i % 8)) & 1) != 0 && (ends.IsEmpty() || i >= ends[ends.GetSize() - 1] + 3)) ends.Push(i);
    if (ends.IsEmpty() || ends[ends.GetSize() - 1] != count - 1) ends.Push(count - 1);
    GS::Array<Geometry::PolyArcRec> arcs;
    if (arcEdge % 4 == 0 && arcAngle != 0.0) arcs.Push({0, 1, arcAngle});
    return Geometry::CreatePolygons(points, ends, arcs, Geometry::PolyCreate_Regularize);
}

void RequireArea(const Geometry::MultiPolygon2D& polygons, const char* what, const std::string& input)
{
    const double area = Geometry::GetArea(polygons);
    if (!std::isfinite(area) || area < -1e-9) Fuzz::Fail(what, input, std::to_string(area));
}

// Centimetres moved by whole units in the last place, as computed coordinates come.
double Nudged(Fuzz::Input& in)
{
    double value = Centimetres(in);
    const int units = in.Take<int8_t>();
    for (int i = 0; i < std::abs(units); ++i) value = std::nextafter(value, units > 0 ? 1e9 : -1e9);
    return value;
}

Geometry::Polygon2D ReadNudged(Fuzz::Input& in)
{
    const int count = 3 + in.Take<uint8_t>() % 6;
    Geometry::Contour2D contour;
    for (int i = 0; i < count; ++i) {
        const double x = Nudged(in);
        contour.vertices.Push({x, Nudged(in)});
    }
    Geometry::Polygon2D polygon;
    polygon.contours.Push(contour);
    return polygon;
}

// A face standing on the zone's outline: its plane through the first two points of the zone.
void CheckFace(Fuzz::Input& in, const Geometry::MultiPolygon2D& a, const std::string& input)
{
    const double nx = in.Take<int8_t>();
    const double ny = in.Take<int8_t>();
    const double nz = in.Take<int8_t>();
    if (a.IsEmpty() || a[0].contours.IsEmpty()) return;
    const Geometry::Contour2D& outline = a[0].contours[0];
    const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (length == 0.0 || outline.vertices.GetSize() < 2) return;
    Roombook::RoomSurface face;
    face.normal = {nx / length, ny / length, nz / length};
    Roombook::RoomSurfaceContour contour;
    const Roombook::Vec3 p{outline.vertices[0].x, outline.vertices[0].y, 0.0};
    // Two directions in the plane, from the normal.
    Roombook::Vec3 s = Roombook::Vec3_Cross(face.normal, {0, 0, 1});
    if (Roombook::Vec3_Length(s) < 1e-9) s = {1, 0, 0};
    const Roombook::Vec3 t = Roombook::Vec3_Cross(face.normal, s);
    for (const auto& k : {std::make_pair(0.0, 0.0), std::make_pair(5.0, 0.0), std::make_pair(5.0, 5.0),
                          std::make_pair(0.0, 5.0)}) {
        const Roombook::Vec3 q{p.x + k.first * s.x + k.second * t.x, p.y + k.first * s.y + k.second * t.y,
                               p.z + k.first * s.z + k.second * t.z};
        contour.vertices.Push({q, q});
    }
    face.contours.Push(contour);
    face.offset = -Roombook::Vec3_Dot(face.normal, p);
    Roombook::SurfaceFrame frame;
    if (!Roombook::SurfaceFace_BuildFittedFrame(frame, face)) return;
    Geometry::MultiPolygon2D clipped;
    try {
        if (Roombook::RoomSurface_ClipToZone(face, a[0], frame, 0.0, 2.7, clipped))
            RequireArea(clipped, "clip to zone", input);
    } catch (const GS::GSException&) {
    }
}

// A contour that does not cross itself: regularising takes it as it is.
bool IsSimple(const Geometry::Polygon2D& polygon)
{
    const Geometry::MultiPolygon2D regular = Geometry::Regularize(polygon);
    return regular.GetSize() == 1 && regular[0].contours.GetSize() == 1 &&
           regular[0].contours[0].vertices.GetSize() == polygon.contours[0].vertices.GetSize();
}

// Rounding aside, the results' areas stay within what the operands' areas allow: an
// intersection no larger than either, a union no smaller than either and no larger than both,
// a difference within what it takes from. Only for contours that do not cross themselves:
// regularising one that does computes points of its own, which the machinery may misjudge.
void CheckNudged(Fuzz::Input& in, const std::string& input)
{
    const Geometry::Polygon2D a = ReadNudged(in);
    const Geometry::Polygon2D b = ReadNudged(in);
    try {
        if (!IsSimple(a) || !IsSimple(b)) return;
        const double areaA = Geometry::GetArea(Geometry::Unify({a}));
        const double areaB = Geometry::GetArea(Geometry::Unify({b}));
        const double shared = Geometry::GetArea(Geometry::Intersect({a}, {b}));
        const double onlyA = Geometry::GetArea(Geometry::Subtract({a}, {b}));
        const double united = Geometry::GetArea(Geometry::Unify({a, b}));
        const double slack = 1e-7 * (1.0 + areaA + areaB);
        std::string areas;
        for (const double area : {areaA, areaB, shared, onlyA, united}) areas += std::to_string(area) + " ";
        if (shared > std::min(areaA, areaB) + slack) Fuzz::Fail("an intersection larger than an operand", input, areas);
        if (united < std::max(areaA, areaB) - slack || united > areaA + areaB + slack)
            Fuzz::Fail("a union smaller than an operand or larger than both", input, areas);
        if (onlyA > areaA + slack || onlyA < areaA - areaB - slack)
            Fuzz::Fail("a difference larger than what it takes from, or smaller than what is left", input, areas);
    } catch (const GS::GSException&) {
        // A refusal of the library is an answer.
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input = Fuzz::Bytes(data, size);
    Fuzz::Input in(data, size);
    Geometry::MultiPolygon2D a;
    Geometry::MultiPolygon2D b;
    try {
        a = ReadPolygons(in);
        b = ReadPolygons(in);
        RequireArea(a, "first polygon", input);
        RequireArea(Geometry::Unify(a), "unify", input);
        RequireArea(Geometry::Intersect(a, b), "intersect", input);
        RequireArea(Geometry::Subtract(a, b), "subtract", input);
        RequireArea(Geometry::DivideArcs(a, Geometry::ArcDivParams(1e-5)), "arc division", input);
    } catch (const GS::GSException&) {
        // A refusal of the library is an answer.
    }

    Geometry::Box2DData box{Centimetres(in), Centimetres(in), 0, 0};
    box.xMax = box.xMin + std::fabs(Centimetres(in));
    box.yMax = box.yMin + std::fabs(Centimetres(in));
    GS::Array<Geometry::Box2DData> cuts;
    for (int i = in.Take<uint8_t>() % 5; i > 0; --i) {
        const double x = Centimetres(in);
        const double y = Centimetres(in);
        cuts.Push({x, y, x + Centimetres(in), y + Centimetres(in)});
    }
    GS::Array<Geometry::Box2DData> left;
    if (Roombook::Box_SubtractAll(box, cuts, left)) {
        double area = 0.0;
        for (const Geometry::Box2DData& part : left) {
            if (!Roombook::Box_IsValid(part)) Fuzz::Fail("an invalid box left", input, "");
            area += (part.xMax - part.xMin) * (part.yMax - part.yMin);
        }
        if (area > (box.xMax - box.xMin) * (box.yMax - box.yMin) * (1 + 1e-9) + 1e-9)
            Fuzz::Fail("boxes left cover more than the box", input, std::to_string(area));
    } else if (!left.IsEmpty()) {
        Fuzz::Fail("a refused subtraction left boxes", input, "");
    }

    CheckFace(in, a, input);
    CheckNudged(in, input);
    return 0;
}
