// Input: fixed-size fields describing up to eight planar faces, each a normal (three signed
// bytes), a rectangle in its plane (origin and two sizes, signed 16-bit centimetres), an
// element number (one byte, its type from the low bits) and an optional rectangular hole,
// then a zone rectangle and its height.
// The faces go through SurfaceFace_BuildFittedFrame, ZoneMemo_Partition and the three
// conversions of surface pieces into finishing pieces.
// Checked: nothing crashes or hangs; pieces and areas are finite; a refused conversion appends
// nothing and leaves its output alone.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "../FuzzInput.hpp"
#include "GS/Exception.hpp"
#include "roombook/collect/SurfacePieceConversion.hpp"
#include "roombook/collect/SurfacePieces.hpp"
#include "roombook/records/GeometryPrimitives.hpp"

namespace {

using Roombook::Vec3;

// Gives metres from -327.68 to 327.67: a stored 250 becomes 2.5. Each call takes the next two
// bytes, so the order of calls is part of the input format.
double Centimetres(Fuzz::Input& in) { return in.Take<int16_t>() / 100.0; }

// With s and t as perpendicular unit vectors, a and b are distances in metres from o along the two
// plane axes.
Vec3 At(const Vec3& o, const Vec3& s, const Vec3& t, double a, double b)
{
    return {o.x + a * s.x + b * t.x, o.y + a * s.y + b * t.y, o.z + a * s.z + b * t.z};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input = Fuzz::Bytes(data, size);
    Fuzz::Input in(data, size);
    GS::Array<Roombook::RoomSurfaceSource> sources;
    // The remainder keeps the count within 1 to 8: a byte of 8 gives 1 face, 255 gives 8.
    const int faces = 1 + in.Take<uint8_t>() % 8;
    for (int f = 0; f < faces; ++f) {
        double nx = in.Take<int8_t>();
        double ny = in.Take<int8_t>();
        double nz = in.Take<int8_t>();
        const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
        // Three zero bytes have no direction, so an upward normal stands in and the division by
        // zero is avoided.
        const Vec3 n = length == 0.0 ? Vec3{0, 0, 1} : Vec3{nx / length, ny / length, nz / length};
        // The cross product with the vertical gives a horizontal axis in the plane. For a vertical
        // normal it vanishes, so the x axis is used instead. Normal (1, 0, 0) gives s = (0, -1, 0)
        // and t = (0, 0, -1).
        Vec3 s = Roombook::Vec3_Cross(n, {0, 0, 1});
        if (Roombook::Vec3_Length(s) < 1e-9) s = {1, 0, 0};
        s = {s.x / Roombook::Vec3_Length(s), s.y / Roombook::Vec3_Length(s), s.z / Roombook::Vec3_Length(s)};
        const Vec3 t = Roombook::Vec3_Cross(n, s);
        // Braces evaluate left to right, so the bytes are read as x, y, z; function arguments
        // would not fix that order.
        const Vec3 o{Centimetres(in), Centimetres(in), Centimetres(in)};
        const double w = Centimetres(in);
        const double h = Centimetres(in);
        const uint8_t element = in.Take<uint8_t>();
        const uint8_t hole = in.Take<uint8_t>();
        Roombook::RoomSurface face;
        face.normal = n;
        // Puts o on the plane dot(normal, p) + offset = 0: an upward normal with o.z = 2.5 gives
        // -2.5.
        face.offset = -Roombook::Vec3_Dot(n, o);
        face.polygonIndex = f + 1;
        Roombook::RoomSurfaceContour outline;
        // The sizes are signed, so the outline may turn either way round, or collapse to a line or
        // point when one is zero.
        for (const auto& k : {std::make_pair(0.0, 0.0), std::make_pair(w, 0.0), std::make_pair(w, h),
                              std::make_pair(0.0, h)}) {
            const Vec3 p = At(o, s, t, k.first, k.second);
            outline.vertices.Push({p, p});
        }
        face.contours.Push(outline);
        if (hole % 3 == 0) {
            Roombook::RoomSurfaceContour inner;
            inner.hole = true;
            // These corners run opposite to the outline's. As fractions of w and h they stay
            // within the rectangle for either sign: w = 4 puts them at 1 and 3.
            for (const auto& k : {std::make_pair(0.25, 0.25), std::make_pair(0.25, 0.75), std::make_pair(0.75, 0.75),
                                  std::make_pair(0.75, 0.25)}) {
                const Vec3 p = At(o, s, t, k.first * w, k.second * h);
                inner.vertices.Push({p, p});
            }
            face.contours.Push(inner);
        }
        Roombook::RoomSurfaceSource source;
        // The sum runs from 10 to 89, always two digits, which keeps the GUID at full length.
        // Bytes 80 apart share a GUID and, as 80 is a multiple of 4, also the type chosen below.
        source.elementGuid = APIGuidFromString(("00000000-0000-4000-8000-0000000000" + std::to_string(10 + element % 80)).c_str());
        source.elementType = (element & 3) == 0 ? 8 : 1;
        source.sourceGuid = source.snapshotGuid = source.elementGuid;
        source.snapshotStatus = 1;
        Roombook::RoomSurfaceBody body;
        body.faces.Push(face);
        source.bodies.Push(body);
        sources.Push(source);
        Roombook::SurfaceFrame frame;
        Roombook::SurfaceFace_BuildFittedFrame(frame, face);
    }
    Geometry::Polygon2D zone;
    const double x0 = Centimetres(in);
    const double y0 = Centimetres(in);
    // The absolute size keeps x1 at or above x0, though the zone may still have zero width.
    const double x1 = x0 + std::fabs(Centimetres(in));
    const double y1 = y0 + std::fabs(Centimetres(in));
    zone.contours.Push({{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, {}});
    const double bottom = Centimetres(in);
    const double top = bottom + std::fabs(Centimetres(in));

    Roombook::ZoneMemoPartition partition;
    try {
        partition = Roombook::ZoneMemo_Partition(APIGuidFromString("00000000-0000-4000-8000-000000000001"), zone,
                                                 bottom, top, sources);
    } catch (const GS::GSException&) {
        Fuzz::Fail("an exception left the partition", input, "");
    }
    for (const Roombook::RoomSurfacePiece& piece : partition.pieces) {
        if (!std::isfinite(piece.area) || !Roombook::Vec3_IsFinite(piece.normal))
            Fuzz::Fail("a piece that is not finite", input, std::to_string(piece.area));
        GS::Array<Roombook::OtdSlab> slabs;
        // One entry is present beforehand, so a refusal must leave the count at exactly 1.
        slabs.Push(Roombook::OtdSlab());
        if (!Roombook::RoomSurfacePiece_ToOtdSlab(piece, 0, slabs) && slabs.GetSize() != 1)
            Fuzz::Fail("a refused slab conversion appended", input, "");
        Roombook::OtdWall wall;
        // A marker value: if the conversion refuses, finding another height shows that it wrote to
        // its output.
        wall.height = -42;
        if (!Roombook::RoomSurfacePiece_ToOtdWall(piece, 0, wall) && wall.height != -42)
            Fuzz::Fail("a refused wall conversion wrote", input, "");
        GS::Array<Roombook::OtdWall> walls;
        walls.Push(Roombook::OtdWall());
        if (!Roombook::RoomSurfacePiece_ToOtdWallWithOpenings(piece, 0, walls) && walls.GetSize() != 1)
            Fuzz::Fail("a refused conversion with openings appended", input, "");
    }
    return 0;
}
