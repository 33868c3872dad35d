#pragma once
// An element's 3D model as the host hands it out component by component
// (ACAPI_ModelAccess_Get3DInfo, ACAPI_ModelAccess_GetComponent), and builders for tests. The
// project file holds it as an element's `bodies`.
#include "API/Coords.hpp"
#include "API/Elements.hpp"
#include "GS/Array.hpp"
#include "GS/Types.hpp"

namespace Host {
namespace Model {

struct Polygon3D {
    Int32 firstEdge = 0;  // polygon edges, 1-based
    Int32 lastEdge = 0;
    Int32 normal = 0;     // 1-based; negative: reversed
    Int32 material = 0;

    bool operator==(const Polygon3D& o) const
    {
        return firstEdge == o.firstEdge && lastEdge == o.lastEdge && normal == o.normal && material == o.material;
    }
};

struct Edge3D {
    Int32 vert1 = 0;  // 1-based
    Int32 vert2 = 0;

    bool operator==(const Edge3D& o) const { return vert1 == o.vert1 && vert2 == o.vert2; }
};

// Lists the host numbers from 1; every index is kept as given, so a test can build a body the
// host would not (a broken chain, an index out of range).
struct Body3D {
    GS::Array<API_Coord3D> vertices;
    GS::Array<Edge3D> edges;
    GS::Array<Int32> polygonEdges;  // signed edge numbers; 0 ends a contour
    GS::Array<API_Coord3D> normals;
    GS::Array<Polygon3D> polygons;
    API_Tranmat tranmat;
    GSErrCode error = NoError;  // what reading the body answers (APIERR_NO3DBODY ...)

    bool operator==(const Body3D& o) const;
};

// A planar face for the builder: its contours, the first the boundary (counter-clockwise seen
// from where the normal points), the rest holes (clockwise); taken as given.
struct Face3D {
    GS::Array<GS::Array<API_Coord3D>> contours;
    API_Coord3D normal;
    Int32 material = 0;
};

}  // namespace Model

// A body of the faces: equal points share a vertex, edges between the same vertices share an
// edge (walked backwards from the other side), equal normals share one; identity transformation.
Model::Body3D Body3DFromFaces(const GS::Array<Model::Face3D>& faces);

// An axis-parallel box from min to max: six faces with outward normals, in the order bottom,
// top, then the sides at y = min, x = max, y = max, x = min.
Model::Body3D MakeBoxBody(const API_Coord3D& min, const API_Coord3D& max);

// Replaces the element's bodies; APIERR_BADID for an unknown element.
GSErrCode Set3DModel(const API_Guid& element, const GS::Array<Model::Body3D>& bodies);

}  // namespace Host
