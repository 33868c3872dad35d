/*
 * Serves the 3D bodies of the project as numbered components, and builds such bodies from plain
 * faces. Body numbers are not stored: FindBody and ACAPI_ModelAccess_Get3DInfo both count through
 * the elements, so giving one element more or fewer bodies shifts the numbers of those after it.
 * ACAPI_ModelAccess_GetComponent finds a body by number, then fills the record for the body itself
 * or for one of its parts, numbered from 1 within that body. Body3DFromFaces makes those part
 * lists, and Set3DModel puts finished bodies on an element.
 */
#include "API/Component3D.hpp"

#include <string>
#include <utility>

#include "API/ErrorCodes.hpp"
#include "ElementStamps.hpp"
#include "Host3DModel.hpp"
#include "HostCallState.hpp"
#include "Project.hpp"

namespace {

using Host::Model::Body3D;

// Body numbers run through the project's elements in their order, from 1.
const Body3D* FindBody(Int32 index)
{
    if (index < 1) return nullptr;
    Int32 first = 1;
    for (const auto& entry : Host::GetProject().elements) {
        const GS::Array<Body3D>& bodies = entry.value.bodies3D;
        const Int32 count = static_cast<Int32>(bodies.GetSize());
        // Here first is the number of this element's first body. With elements of 2, 0 and 3
        // bodies, index 4 passes the first two and leaves first at 3; 4 < 3 + 3 holds, so the
        // answer is bodies[1] of the third element.
        if (index < first + count) return &bodies[static_cast<UIndex>(index - first)];
        first += count;
    }
    return nullptr;
}

// Also decides which component types are served: ACAPI_ModelAccess_GetComponent refuses a type
// that gets null here. A new type needs a name here as well as a case in FillPart.
const char* TypeName(API_3DTypeID type)
{
    switch (type) {
        case API_BodyID: return "body";
        case API_PgonID: return "pgon";
        case API_PedgID: return "pedg";
        case API_EdgeID: return "edge";
        case API_VertID: return "vert";
        case API_VectID: return "vect";
        default: return nullptr;
    }
}

// The 1-based entry, or null outside the list.
template <typename T>
const T* At(const GS::Array<T>& list, Int32 index)
{
    // The test for less than 1 comes first, so a negative index is gone before the cast to
    // unsigned would turn it into a large number.
    if (index < 1 || static_cast<UInt32>(index) > list.GetSize()) return nullptr;
    return &list[static_cast<UIndex>(index - 1)];
}

GSErrCode FillBody(const Body3D& body, API_BodyType& record)
{
    if (body.error != NoError) return body.error;
    record.nPgon = static_cast<Int32>(body.polygons.GetSize());
    // Counts the 0 entries between contours too, so a body with holes in its faces reports more
    // polygon edges than it has sides.
    record.nPedg = static_cast<Int32>(body.polygonEdges.GetSize());
    record.nEdge = static_cast<Int32>(body.edges.GetSize());
    record.nVert = static_cast<Int32>(body.vertices.GetSize());
    record.nVect = static_cast<Int32>(body.normals.GetSize());
    record.tranmat = body.tranmat;
    return NoError;
}

// Reads the kind from c.header, which must be set before the call. A part number outside its list
// and a kind without a case both end in APIERR_BADINDEX.
GSErrCode FillPart(const Body3D& body, Int32 index, API_Component3D& c)
{
    switch (c.header.typeID) {
        case API_PgonID:
            if (const auto* p = At(body.polygons, index)) {
                c.pgon = {p->firstEdge, p->lastEdge, p->normal, p->material};
                return NoError;
            }
            break;
        case API_PedgID:
            if (const Int32* e = At(body.polygonEdges, index)) {
                // The value is an edge number with a sign: negative when the polygon runs along
                // the edge from vert2 to vert1, and 0 between two contours.
                c.pedg.pedg = *e;
                return NoError;
            }
            break;
        case API_EdgeID:
            if (const auto* e = At(body.edges, index)) {
                c.edge = {e->vert1, e->vert2};
                return NoError;
            }
            break;
        case API_VertID:
            if (const API_Coord3D* v = At(body.vertices, index)) {
                c.vert = {v->x, v->y, v->z};
                return NoError;
            }
            break;
        case API_VectID:
            if (const API_Coord3D* v = At(body.normals, index)) {
                c.vect = {v->x, v->y, v->z};
                return NoError;
            }
            break;
        default: break;
    }
    return APIERR_BADINDEX;
}

Int32 Number(UInt32 size) { return static_cast<Int32>(size); }

// Finds the point or adds it, and returns its number from 1. Faces that meet at a corner so share
// one vertex, which EdgeOf needs in order to recognise a shared edge by its vertex numbers.
Int32 VertexOf(Body3D& body, const API_Coord3D& point)
{
    for (UIndex i = 0; i < body.vertices.GetSize(); ++i)
        if (body.vertices[i] == point) return Number(i + 1);
    body.vertices.Push(point);
    return Number(body.vertices.GetSize());
}

Int32 EdgeOf(Body3D& body, Int32 from, Int32 to)
{
    for (UIndex i = 0; i < body.edges.GetSize(); ++i) {
        const Host::Model::Edge3D& edge = body.edges[i];
        if (edge.vert1 == from && edge.vert2 == to) return Number(i + 1);
        // The same edge walked the other way. If edge 1 runs from vertex 1 to 2, asking for 2 to 1
        // gives -1 and adds nothing. Numbers start at 1 because 0 could carry no sign.
        if (edge.vert1 == to && edge.vert2 == from) return -Number(i + 1);
    }
    body.edges.Push({from, to});
    return Number(body.edges.GetSize());
}

// Unlike edges, normals have no signed form: a normal and its opposite are two entries, so a box
// ends up with six.
Int32 NormalOf(Body3D& body, const API_Coord3D& normal)
{
    for (UIndex i = 0; i < body.normals.GetSize(); ++i)
        if (body.normals[i] == normal) return Number(i + 1);
    body.normals.Push(normal);
    return Number(body.normals.GetSize());
}

}  // namespace

GSErrCode ACAPI_ModelAccess_Get3DInfo(const API_Elem_Head& elemHead, API_ElemInfo3D* info3D)
{
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_ModelAccess_Get3DInfo")) return failure;
    if (info3D == nullptr) return APIERR_BADPARS;
    Int32 first = 1;
    for (const auto& entry : Host::GetProject().elements) {
        const Int32 count = Number(entry.value.bodies3D.GetSize());
        if (entry.value.guid == elemHead.guid) {
            *info3D = count == 0 ? API_ElemInfo3D() : API_ElemInfo3D{first, first + count - 1};
            return NoError;
        }
        first += count;
    }
    return APIERR_BADID;
}

GSErrCode ACAPI_ModelAccess_GetComponent(API_Component3D* component)
{
    const std::string call = "ACAPI_ModelAccess_GetComponent";
    if (const GSErrCode failure = HostImpl::EnterHostCall(call.c_str())) return failure;
    if (component == nullptr) return APIERR_BADPARS;
    // Kept aside because the record is reset below, which would wipe the request. FillPart later
    // reads the kind from the restored header.
    const API_3D_Head head = component->header;
    const char* type = TypeName(head.typeID);
    if (type == nullptr) return APIERR_BADPARS;
    // One kind of component can be counted and failed on its own ("…/pgon").
    if (const GSErrCode failure = HostImpl::EnterHostCall((call + "/" + type).c_str())) return failure;
    *component = API_Component3D();
    component->header = head;
    const bool isBody = head.typeID == API_BodyID;
    // For a body, index is the body's own number. For a part, bodyIndex names the body and index
    // the part within it.
    const Body3D* body = FindBody(isBody ? head.index : head.bodyIndex);
    if (body == nullptr) return APIERR_BADINDEX;
    if (body->error != NoError) return body->error;
    return isBody ? FillBody(*body, component->body) : FillPart(*body, head.index, *component);
}

namespace Host {

Model::Body3D Body3DFromFaces(const GS::Array<Model::Face3D>& faces)
{
    Model::Body3D body;
    for (const Model::Face3D& face : faces) {
        Model::Polygon3D polygon;
        // The number the next polygon edge will get. A first face with four points has edges 1 to
        // 4; give it a hole of three points and the separator takes 5 and lastEdge becomes 8.
        polygon.firstEdge = Number(body.polygonEdges.GetSize() + 1);
        for (UIndex c = 0; c < face.contours.GetSize(); ++c) {
            if (c > 0) body.polygonEdges.Push(0);
            const GS::Array<API_Coord3D>& points = face.contours[c];
            for (UIndex j = 0; j < points.GetSize(); ++j) {
                const Int32 from = VertexOf(body, points[j]);
                // The modulo joins the last point back to the first, so a contour lists its points
                // without repeating the first one at the end.
                const Int32 to = VertexOf(body, points[(j + 1) % points.GetSize()]);
                body.polygonEdges.Push(EdgeOf(body, from, to));
            }
        }
        polygon.lastEdge = Number(body.polygonEdges.GetSize());
        polygon.normal = NormalOf(body, face.normal);
        polygon.material = face.material;
        body.polygons.Push(polygon);
    }
    return body;
}

// Each face lists its corners counter-clockwise as seen from outside, so neighbours walk their
// shared edge in opposite directions. With min below max on each axis, this gives 8 vertices, 12
// edges and 24 signed polygon edges.
Model::Body3D MakeBoxBody(const API_Coord3D& min, const API_Coord3D& max)
{
    const double x0 = min.x, y0 = min.y, z0 = min.z, x1 = max.x, y1 = max.y, z1 = max.z;
    auto face = [](GS::Array<API_Coord3D> points, API_Coord3D normal) {
        Model::Face3D f;
        f.contours.Push(std::move(points));
        f.normal = normal;
        return f;
    };
    return Body3DFromFaces({
        face({{x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0}}, {0, 0, -1}),
        face({{x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}}, {0, 0, 1}),
        face({{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}}, {0, -1, 0}),
        face({{x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}}, {1, 0, 0}),
        face({{x1, y1, z0}, {x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}}, {0, 1, 0}),
        face({{x0, y1, z0}, {x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}}, {-1, 0, 0}),
    });
}

GSErrCode Set3DModel(const API_Guid& element, const GS::Array<Model::Body3D>& bodies)
{
    Model::Element* found = Model::FindElement(GetProject(), element);
    if (found == nullptr) return APIERR_BADID;
    // Replaces the element's whole list, so an empty array takes its bodies away. Body numbers
    // fetched earlier for later elements may no longer hold.
    found->bodies3D = bodies;
    HostImpl::StampElement(*found);
    return NoError;
}

}  // namespace Host
