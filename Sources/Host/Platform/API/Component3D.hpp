#pragma once
// An element's 3D model, read one component at a time. The model is made of bodies numbered
// through the whole project; an element names the range of its own. Inside a body its
// polygons, polygon edges, edges, vertices and normals are numbered from 1.
#include "API/Coords.hpp"
#include "API/Elements.hpp"
#include "GS/Types.hpp"

// A body the host keeps but has nothing of to show (it is cut away, for one).
constexpr GSErrCode APIERR_NO3DBODY = static_cast<GSErrCode>(0x8106012E);

// The bodies of an element: fbody to lbody; both 0 when it has none.
struct API_ElemInfo3D {
    Int32 fbody = 0;
    Int32 lbody = 0;
};

enum API_3DTypeID : Int32 {
    API_Undefined3DID = 0,
    API_BodyID = 1,
    API_PgonID = 2,
    API_PedgID = 3,
    API_EdgeID = 4,
    API_VertID = 5,
    API_VectID = 6,
};

// What is asked for: the body by its project-wide index, or a component by its index in the
// body named by bodyIndex.
struct API_3D_Head {
    API_3DTypeID typeID = API_Undefined3DID;
    Int32 index = 0;
    Int32 bodyIndex = 0;  // components other than bodies
};

struct API_BodyType {
    Int32 nPgon = 0;
    Int32 nPedg = 0;
    Int32 nEdge = 0;
    Int32 nVert = 0;
    Int32 nVect = 0;
    API_Tranmat tranmat;  // body coordinates to the model's, rows of a 3 x 4 matrix
};

// A polygon's contours are its polygon edges fpedg..lpedg; a 0 among them ends one contour.
struct API_PgonType {
    Int32 fpedg = 0;
    Int32 lpedg = 0;
    Int32 ivect = 0;  // the normal; negative: the normal reversed
    Int32 iumat = 0;  // the polygon's material
};

// An edge of a polygon's contour: edge |pedg|, walked backwards when negative; 0 ends a contour.
struct API_PedgType {
    Int32 pedg = 0;
};

struct API_EdgeType {
    Int32 vert1 = 0;
    Int32 vert2 = 0;
};

struct API_VertType {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

struct API_VectType {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// One component: header says which; the record of its type is filled, the others are reset.
struct API_Component3D {
    API_3D_Head header;
    API_BodyType body;
    API_PgonType pgon;
    API_PedgType pedg;
    API_EdgeType edge;
    API_VertType vert;
    API_VectType vect;
};

// APIERR_BADPARS for a null record, APIERR_BADID for an unknown element.
GSErrCode ACAPI_ModelAccess_Get3DInfo(const API_Elem_Head& elemHead, API_ElemInfo3D* info3D);

// Fills the record of component->header. APIERR_BADPARS for a null record or an unknown type,
// APIERR_BADINDEX for a body or an index outside the model; a body may answer with its own
// error (APIERR_NO3DBODY ...).
GSErrCode ACAPI_ModelAccess_GetComponent(API_Component3D* component);
