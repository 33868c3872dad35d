/*
 * Builds, from a few numbers, the records that floor tests take as input. Face does the main work,
 * turning corner points into a surface with its plane; Up and Down pass it rectangles wound to
 * face up or down, and Mesh gathers such faces into a source with one body. SlabPiece and Plane
 * fill the same slab record, one with an outline and one with slopes. The winding of the points
 * alone decides which way a face looks.
 */
#pragma once
// Hand-made mesh faces, mesh sources and floor pieces for the floor-domain tests.
#include <initializer_list>

#include "API/APIGuid.hpp"
#include "Geometry/Polygon2D.hpp"
#include "Geometry/Polygon2DOperations.hpp"
#include "roombook/records/GeometryPrimitives.hpp"
#include "roombook/records/RoomSurfaceRecords.hpp"
#include "roombook/records/RoombookRecords.hpp"

namespace FloorFaces {

using namespace Roombook;

inline Geometry::Polygon2D Rect(double x0, double y0, double x1, double y1)
{
    Geometry::Polygon2D polygon;
    // Polygon_Rectangle takes both x values before both y values, unlike Rect, which takes one
    // corner and then the other.
    Polygon_Rectangle(polygon, x0, x1, y0, y1);
    return polygon;
}

inline double Area(const Geometry::MultiPolygon2D& polygons) { return Polygons_TotalArea(polygons); }
inline double Area(const Geometry::Polygon2D& polygon) { return Geometry::GetArea(polygon); }

constexpr Int16 StoryIndex = 2;

inline API_Guid Guid(const char* text) { return APIGuidFromString(text); }

inline const API_Guid MeshA = Guid("A0000000-0000-4000-8000-00000000000A");
inline const API_Guid MeshB = Guid("B0000000-0000-4000-8000-00000000000B");
inline const API_Guid SlabS = Guid("C0000000-0000-4000-8000-00000000000C");

// A planar face through the points, its unit normal by Newell's rule (counter-clockwise seen
// from above is upward).
inline RoomSurface Face(std::initializer_list<Vec3> points, Int32 polygonIndex, Int32 attribute = 0)
{
    RoomSurface face;
    face.bodyIndex = 1;
    face.polygonIndex = polygonIndex;
    face.polygonAttribute = attribute;
    RoomSurfaceContour contour;
    // The point is used for both positions a vertex holds, so the two always agree in these faces.
    for (const Vec3& p : points) contour.vertices.Push({p, p});
    Vec3 n{0, 0, 0};
    const GS::Array<RoomSurfaceVertex>& v = contour.vertices;
    // The modulo joins the last point back to the first, closing the contour without a repeated
    // point.
    for (UIndex i = 0; i < v.GetSize(); ++i) {
        const Vec3& a = v[i].world;
        const Vec3& b = v[(i + 1) % v.GetSize()].world;
        n.x += (a.y - b.y) * (a.z + b.z);
        n.y += (a.z - b.z) * (a.x + b.x);
        n.z += (a.x - b.x) * (a.y + b.y);
    }
    // The sum is twice the face's area long: a flat 2 by 1 rectangle facing up gives (0, 0, 4).
    // The points must therefore enclose an area, or there is no length to divide by.
    const double length = Vec3_Length(n);
    face.normal = {n.x / length, n.y / length, n.z / length};
    // Chosen so that normal · point + offset is zero on the plane. A level face at height 3 gets
    // -3 when it looks up and 3 when it looks down.
    face.offset = -Vec3_Dot(face.normal, v[0].world);
    face.contours.Push(contour);
    return face;
}

// An upward rectangle whose height runs from z0 at x0 to z1 at x1.
inline RoomSurface Up(double x0, double y0, double x1, double y1, double z0, double z1, Int32 polygonIndex = 1)
{
    // Height depends on x alone, so the four corners always lie in one plane.
    return Face({{x0, y0, z0}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z0}}, polygonIndex);
}

inline RoomSurface Down(double x0, double y0, double x1, double y1, double z, Int32 polygonIndex)
{
    // Goes along y first, the reverse of Up, which turns the normal down. This relies on x0 < x1
    // and y0 < y1; swapping one pair flips the face.
    return Face({{x0, y0, z}, {x0, y1, z}, {x1, y1, z}, {x1, y0, z}}, polygonIndex);
}

inline MeshFloorSource Mesh(const API_Guid& guid, GS::Array<RoomSurface> faces, bool codeOne = false)
{
    MeshFloorSource source;
    source.elementGuid = guid;
    // One GUID serves as element, source and snapshot, so tests tell meshes apart by a single
    // value.
    source.sourceGuid = guid;
    source.snapshotGuid = guid;
    source.snapshotStatus = 1;
    source.codeOne = codeOne;
    RoomSurfaceBody body;
    // Matches the body index Face writes into its surfaces.
    body.bodyIndex = 1;
    body.faces = faces;
    source.bodies.Push(body);
    return source;
}

inline OtdSlab SlabPiece(const Geometry::Polygon2D& polygon, double level, const API_Guid& guid = SlabS)
{
    OtdSlab piece;
    piece.polygon = polygon;
    piece.level = level;
    piece.refLevel = level;
    piece.draw.baseGuid = guid;
    piece.draw.baseType = 8;
    piece.draw.favoriteType = 8;
    piece.draw.typeOtd = TypeOtd_Floor;
    return piece;
}

inline OtdSlab Plane(double level, double sx = 0.0, double sy = 0.0, double x0 = 0.0, double y0 = 0.0)
{
    // The outline and drawing fields stay as the record makes them; with the default slopes the
    // plane is horizontal.
    OtdSlab plane;
    plane.level = level;
    plane.x0 = x0;
    plane.y0 = y0;
    plane.slopeX = sx;
    plane.slopeY = sy;
    return plane;
}

}  // namespace FloorFaces
