/*
 * Produces the planar faces of building elements, each with contours, an outward normal and a
 * plane offset. One path reads them from the host's 3D model: RoomSurfaceSnapshot_Read walks an
 * element's bodies and polygons, fetches components through a cache kept per body and transforms
 * the result to world coordinates. The other path computes them from an element's own dimensions,
 * for slabs, plain upright columns, plain straight beams and rectangles lying on a face. Both fill
 * the same RoomSurface records, where a point p of the face satisfies normal · p + offset = 0.
 * Model reading collects errors by code; the analytic functions answer with true or false.
 */
#include "roombook/collect/RoomSurfaces.hpp"

#include <cmath>
#include <limits>

#include "API/ErrorCodes.hpp"
#include "ElementGeometry.hpp"
#include "GS/Exception.hpp"
#include "Geometry/Polygon2DOperations.hpp"
#include "roombook/records/GeometryPrimitives.hpp"
#include "roombook/records/Tolerances.hpp"

namespace Roombook {

// Each code names the step that failed. "pedgRange" is about the polygon's first and last edge
// entry, before any of them is read, while "pedg", "edge" and "vertex" come from fetching a single
// component.
const char* const ReadErrorGet3DInfo = "get3DInfo";
const char* const ReadErrorBody = "body";
const char* const ReadErrorPolygon = "polygon";
const char* const ReadErrorNormal = "normal";
const char* const ReadErrorPedg = "pedg";
const char* const ReadErrorEdge = "edge";
const char* const ReadErrorVertex = "vertex";
const char* const ReadErrorPedgRange = "pedgRange";
const char* const ReadErrorEdgeContinuity = "edgeContinuity";
const char* const ReadErrorContourClosure = "contourClosure";
const char* const ReadErrorTransform = "transform";

namespace {

// Signed references are turned into indexes with std::abs, and this value has no positive
// counterpart in Int32, so it is refused before abs is called.
constexpr Int32 SmallestInt32 = std::numeric_limits<Int32>::min();

bool IsFinite(double v) { return std::isfinite(v); }

Vec3 Scaled(const Vec3& a, double f) { return Vec3{a.x * f, a.y * f, a.z * f}; }
Vec3 Added(const Vec3& a, const Vec3& b) { return Vec3{a.x + b.x, a.y + b.y, a.z + b.z}; }

// Analytic points are already in world coordinates, so each serves as local and world position
// alike, and no transform follows.
RoomSurfaceContour ContourOf(const GS::Array<Vec3>& points, bool hole)
{
    RoomSurfaceContour contour;
    contour.hole = hole;
    for (const Vec3& p : points) contour.vertices.Push(RoomSurfaceVertex{p, p});
    return contour;
}

// The contours and the offset are still missing here; the caller adds the contours and then calls
// SetOffsetFromFirstVertex.
RoomSurface AnalyticFace(const Vec3& normal, Int32 id, Int32 tag)
{
    RoomSurface face;
    face.analytic = 1;
    face.id = id;
    face.tag = tag;
    face.localNormal = normal;
    face.normal = normal;
    return face;
}

void SetOffsetFromFirstVertex(RoomSurface& face)
{
    face.offset = -Vec3_Dot(face.normal, face.contours[0].vertices[0].world);
}

// The contour being read from a polygon's edges, and the two vertex numbers its closing needs.
struct OpenContour {
    GS::Array<RoomSurfaceVertex> vertices;
    // Vertex numbers of the model count from 1, so 0 stands for none yet.
    Int32 firstStart = 0;
    Int32 lastEnd = 0;
};

// Moves the open contour into the face and empties it for the next one. The reader calls it at
// each separator and once more after the last edge.
bool SurfaceContour_Close(OpenContour& open, RoomSurface& face, GS::Array<RoomSurfaceReadError>& errors)
{
    // Fewer than three vertices enclose no area, and the last edge has to end where the first
    // began. An empty contour, as two separators in a row would give, fails here too.
    if (open.vertices.GetSize() < 3 || open.lastEnd != open.firstStart) {
        RoomSurfaceReadErrors_AddBadParameter(errors, ReadErrorContourClosure);
        return false;
    }
    RoomSurfaceContour contour;
    // The first contour of a face is its outline and each later one a hole; RoomSurface_Transform
    // and the sliver test rely on that order.
    contour.hole = !face.contours.IsEmpty();
    contour.vertices = std::move(open.vertices);
    face.contours.Push(std::move(contour));
    open = OpenContour();
    return true;
}

// Anchors 0 to 8 number a grid of three by three, row by row: anchor 5 is column 2, row 1.
Int32 AnchorColumn(Int32 anchor) { return anchor % 3; }
Int32 AnchorRow(Int32 anchor) { return anchor / 3; }

// The section's corners around the axis: x from the anchor's column, y from its row.
struct Section {
    double xMin = 0.0, xMax = 0.0, yMin = 0.0, yMax = 0.0;
};

bool Section_FromAnchor(Int32 anchor, double width, double depth, double veneer, Section& section)
{
    // Column 0 puts the core's left edge on the axis, column 1 its middle, column 2 its right
    // edge.
    section.xMin = -AnchorColumn(anchor) * width / 2.0 - veneer;
    section.xMax = section.xMin + width + 2.0 * veneer;
    // Row 0 puts the core below the axis, from -depth to 0; row 1 centres it, and row 2 puts it
    // above, from 0 to depth.
    section.yMin = (AnchorRow(anchor) * 0.5 - 1.0) * depth - veneer;
    section.yMax = section.yMin + depth + 2.0 * veneer;
    const double extentX = section.xMax - section.xMin;
    const double extentY = section.yMax - section.yMin;
    return IsFinite(section.xMin) && IsFinite(section.xMax) && IsFinite(section.yMin) && IsFinite(section.yMax) &&
           IsFinite(extentX) && IsFinite(extentY) && extentX > PointTolerance && extentY > PointTolerance;
}

// Called only once the faces are complete, so a source is not left with half a body when an
// analytic reading fails.
void Source_SetAnalyticBody(RoomSurfaceSource& source, const API_Guid& element, Int32 elementType,
                            const API_Guid& sourceGuid, GS::Array<RoomSurface>&& faces)
{
    // Starts from an empty record, which drops earlier bodies and read errors.
    source = RoomSurfaceSource();
    source.elementGuid = element;
    source.elementType = elementType;
    source.sourceGuid = sourceGuid;
    source.snapshotGuid = sourceGuid;
    source.snapshotStatus = 1;
    RoomSurfaceBody body;
    // Bodies read from the model have indexes above 0, so 0 does not collide with one of them.
    body.bodyIndex = 0;
    body.faces = std::move(faces);
    source.bodies.Push(std::move(body));
    source.preparationMode = 1;
}

}  // namespace

// ---- read errors ----

void RoomSurfaceReadErrors_Add(GS::Array<RoomSurfaceReadError>& errors, const GS::UniString& code, GSErrCode errorCode)
{
    errors.Push(RoomSurfaceReadError{code, static_cast<Int32>(errorCode)});
}

void RoomSurfaceReadErrors_AddBadParameter(GS::Array<RoomSurfaceReadError>& errors, const GS::UniString& code)
{
    RoomSurfaceReadErrors_Add(errors, code, APIERR_BADPARS);
}

// ---- faces from the 3D model ----

bool Component3DCache_Get(Component3DCache& cache, API_3DTypeID type, Int32 index, Int32 count,
                          API_Component3D& component, GS::Array<RoomSurfaceReadError>& errors, const char* code)
{
    // Component indexes count from 1. A reference of 0, or one beyond the body's count, ends here
    // without a call to the host.
    if (index < 1 || index > count) {
        RoomSurfaceReadErrors_Add(errors, code, APIERR_BADINDEX);
        return false;
    }
    // The key does not hold the body index, so a cache must serve one body only; the snapshot
    // reading makes a new one for each body.
    const std::pair<Int32, Int32> key{static_cast<Int32>(type), index};
    auto found = cache.entries.find(key);
    if (found == cache.entries.end()) {
        Component3DCacheEntry entry;
        entry.component.header.typeID = type;
        entry.component.header.index = index;
        entry.component.header.bodyIndex = cache.bodyIndex;
        entry.errorCode = ACAPI_ModelAccess_GetComponent(&entry.component);
        found = cache.entries.emplace(key, entry).first;
    }
    // Failures are cached like results: the host is asked once, but each request for the component
    // records the error again. `component` is left untouched on failure.
    if (found->second.errorCode != NoError) {
        RoomSurfaceReadErrors_Add(errors, code, found->second.errorCode);
        return false;
    }
    component = found->second.component;
    return true;
}

// Follows the model's chain from polygon to edge entry to edge to vertex, building contours on the
// way. On false, `face` may be partly filled and must not be used, and the reason has been added
// to `errors`.
bool RoomSurface_FromModelPolygon(Component3DCache& cache, const API_BodyType& body, Int32 bodyIndex,
                                  Int32 polygonIndex, RoomSurface& face, GS::Array<RoomSurfaceReadError>& errors)
{
    face = RoomSurface();
    API_Component3D component;
    if (!Component3DCache_Get(cache, API_PgonID, polygonIndex, body.nPgon, component, errors, ReadErrorPolygon))
        return false;
    // Copied, because `component` is reused by each of the fetches below.
    const API_PgonType polygon = component.pgon;
    face.bodyIndex = bodyIndex;
    face.polygonIndex = polygonIndex;
    face.polygonAttribute = polygon.iumat;

    if (polygon.ivect == SmallestInt32) {
        RoomSurfaceReadErrors_Add(errors, ReadErrorNormal, APIERR_BADINDEX);
        return false;
    }
    if (!Component3DCache_Get(cache, API_VectID, std::abs(polygon.ivect), body.nVect, component, errors,
                              ReadErrorNormal))
        return false;
    // A negative reference means the stored vector reversed: -7 reads vector 7 and flips its three
    // coordinates.
    const double sign = polygon.ivect < 0 ? -1.0 : 1.0;
    face.localNormal = Vec3{sign * component.vect.x, sign * component.vect.y, sign * component.vect.z};

    // Checked as a whole first, so the loop below runs at least once and stays inside the body's
    // edge entries.
    if (polygon.fpedg < 1 || polygon.lpedg > body.nPedg || polygon.fpedg > polygon.lpedg) {
        RoomSurfaceReadErrors_Add(errors, ReadErrorPedgRange, APIERR_BADINDEX);
        return false;
    }
    OpenContour open;
    for (Int32 pedgIndex = polygon.fpedg; pedgIndex <= polygon.lpedg; ++pedgIndex) {
        if (!Component3DCache_Get(cache, API_PedgID, pedgIndex, body.nPedg, component, errors, ReadErrorPedg))
            return false;
        const Int32 edgeRef = component.pedg.pedg;
        // An entry of 0 separates contours: what was read so far is closed, and the next entry
        // starts a hole.
        if (edgeRef == 0) {
            if (!SurfaceContour_Close(open, face, errors)) return false;
            continue;
        }
        if (edgeRef == SmallestInt32) {
            RoomSurfaceReadErrors_Add(errors, ReadErrorEdge, APIERR_BADINDEX);
            return false;
        }
        if (!Component3DCache_Get(cache, API_EdgeID, std::abs(edgeRef), body.nEdge, component, errors, ReadErrorEdge))
            return false;
        // The sign gives the direction in which the edge is walked: 12 runs from vert1 to vert2,
        // -12 from vert2 to vert1. Both numbers are taken out now, before `component` is
        // overwritten by the vertex.
        const Int32 start = edgeRef > 0 ? component.edge.vert1 : component.edge.vert2;
        const Int32 end = edgeRef > 0 ? component.edge.vert2 : component.edge.vert1;
        // Each edge must start where the one before it ended. Only `end` needs a range check here,
        // as `start` gets its own when the vertex is fetched.
        if (end < 1 || end > body.nVert || (!open.vertices.IsEmpty() && start != open.lastEnd)) {
            RoomSurfaceReadErrors_Add(errors, ReadErrorEdgeContinuity, APIERR_BADINDEX);
            return false;
        }
        if (!Component3DCache_Get(cache, API_VertID, start, body.nVert, component, errors, ReadErrorVertex))
            return false;
        if (open.vertices.IsEmpty()) open.firstStart = start;
        // Only the start vertex of each edge is stored, so a closed contour does not repeat its
        // first point. The world position stays zero until the transform below.
        open.vertices.Push(RoomSurfaceVertex{Vec3{component.vert.x, component.vert.y, component.vert.z}, Vec3{}});
        open.lastEnd = end;
    }
    // No separator follows the last contour, so it is closed here.
    if (!SurfaceContour_Close(open, face, errors)) return false;
    if (!RoomSurface_Transform(body.tranmat, face)) {
        RoomSurfaceReadErrors_AddBadParameter(errors, ReadErrorTransform);
        return false;
    }
    return true;
}

// Fills the world positions, the world normal and the offset from the local ones. Normal and
// offset are written only on success, but world positions may already have changed when it gives
// false.
bool RoomSurface_Transform(const API_Tranmat& tranmat, RoomSurface& face)
{
    if (face.contours.IsEmpty() || face.contours[0].hole || face.contours[0].vertices.GetSize() < 3) return false;
    // Twelve numbers in three rows of four: the first three of a row turn and scale, the fourth
    // shifts.
    const double* m = tranmat.tmx;
    for (int i = 0; i < 12; ++i)
        if (!IsFinite(m[i])) return false;
    // Cofactors of the 3 x 3 part: the inverse transpose, times the determinant.
    const double c00 = m[5] * m[10] - m[6] * m[9];
    const double c01 = m[6] * m[8] - m[4] * m[10];
    const double c02 = m[4] * m[9] - m[5] * m[8];
    const double c10 = m[2] * m[9] - m[1] * m[10];
    const double c11 = m[0] * m[10] - m[2] * m[8];
    const double c12 = m[1] * m[8] - m[0] * m[9];
    const double c20 = m[1] * m[6] - m[2] * m[5];
    const double c21 = m[2] * m[4] - m[0] * m[6];
    const double c22 = m[0] * m[5] - m[1] * m[4];
    const double det = m[0] * c00 + m[1] * c01 + m[2] * c02;
    // A determinant of zero flattens space, so no normal could be derived and the division below
    // would fail.
    if (!IsFinite(det) || det == 0.0) return false;
    const Vec3& n = face.localNormal;
    // A normal turned by the matrix itself would lean off the face under uneven scaling, hence the
    // inverse transpose. Dividing by the signed determinant also keeps it outward in a mirrored
    // body: with x mirrored the determinant is -1 and (1, 0, 0) becomes (-1, 0, 0).
    Vec3 normal{(c00 * n.x + c01 * n.y + c02 * n.z) / det, (c10 * n.x + c11 * n.y + c12 * n.z) / det,
                (c20 * n.x + c21 * n.y + c22 * n.z) / det};
    const double length = Vec3_Length(normal);
    if (!IsFinite(length) || length == 0.0) return false;
    normal = Scaled(normal, 1.0 / length);
    for (RoomSurfaceContour& contour : face.contours) {
        if (contour.vertices.GetSize() < 3) return false;
        for (RoomSurfaceVertex& vertex : contour.vertices) {
            const Vec3& p = vertex.local;
            vertex.world = Vec3{m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3], m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7],
                                m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]};
            if (!Vec3_IsFinite(vertex.world)) return false;
        }
    }
    const double offset = -Vec3_Dot(normal, face.contours[0].vertices[0].world);
    if (!IsFinite(offset)) return false;
    face.normal = normal;
    face.offset = offset;
    return true;
}

// Picks out very low faces of walls in the 3D model, which the snapshot reading then leaves out.
// Whatever cannot be judged, such as a missing outline or a value that is not finite, gives false,
// so the face is kept.
bool RoomSurface_IsWallSliver(Int32 elementType, const RoomSurface& face)
{
    if (elementType != API_WallID || face.analytic != 0) return false;
    if (face.contours.IsEmpty() || face.contours[0].hole) return false;
    if (!Vec3_IsFinite(face.normal)) return false;
    // The plan length of the normal is 0 for a level face. Those are not slivers, however small
    // their height span.
    const double planLength = std::hypot(face.normal.x, face.normal.y);
    if (!IsFinite(planLength) || !(planLength > PointTolerance)) return false;
    double zMin = std::numeric_limits<double>::infinity();
    double zMax = -std::numeric_limits<double>::infinity();
    for (const RoomSurfaceContour& contour : face.contours) {
        if (contour.vertices.GetSize() < 3) return false;
        for (const RoomSurfaceVertex& vertex : contour.vertices) {
            if (!Vec3_IsFinite(vertex.world)) return false;
            zMin = std::min(zMin, vertex.world.z);
            zMax = std::max(zMax, vertex.world.z);
        }
    }
    const double span = zMax - zMin;
    // The span is measured over all contours. A span of exactly 0 does not count, nor does one
    // equal to the limit.
    return span > 0.0 && span < WallSliverHeight;
}

// Reads on after an error, so one snapshot can hold several errors next to the bodies that could
// be read; the status tells whether it is complete.
RoomSurfaceSnapshot RoomSurfaceSnapshot_Read(const API_Elem_Head& head)
{
    RoomSurfaceSnapshot snapshot;
    snapshot.elementGuid = head.guid;
    API_ElemInfo3D info;
    if (const GSErrCode err = ACAPI_ModelAccess_Get3DInfo(head, &info); err != NoError) {
        RoomSurfaceReadErrors_Add(snapshot.readErrors, ReadErrorGet3DInfo, err);
    } else if (info.fbody > 0) {
        // The first body index is above 0 only when the element has bodies; otherwise this is
        // skipped and the status becomes 2.
        for (Int32 bodyIndex = info.fbody; bodyIndex <= info.lbody; ++bodyIndex) {
            API_Component3D component;
            component.header.typeID = API_BodyID;
            component.header.index = bodyIndex;
            const GSErrCode err = ACAPI_ModelAccess_GetComponent(&component);
            // An index without a body is a normal gap, not an error.
            if (err == APIERR_NO3DBODY) continue;
            if (err != NoError) {
                RoomSurfaceReadErrors_Add(snapshot.readErrors, ReadErrorBody, err);
                continue;
            }
            RoomSurfaceBody body;
            body.bodyIndex = bodyIndex;
            Component3DCache cache;
            cache.bodyIndex = bodyIndex;
            // A polygon that fails is left out while the rest of the body is still read; its error
            // makes the status 3 in the end.
            for (Int32 polygonIndex = 1; polygonIndex <= component.body.nPgon; ++polygonIndex) {
                RoomSurface face;
                if (RoomSurface_FromModelPolygon(cache, component.body, bodyIndex, polygonIndex, face,
                                                 snapshot.readErrors) &&
                    !RoomSurface_IsWallSliver(head.type.typeID, face))
                    body.faces.Push(std::move(face));
            }
            snapshot.bodies.Push(std::move(body));
        }
    }
    // Errors come first: 3 with any read error, even when bodies were read, else 1 with bodies and
    // 2 without.
    snapshot.status = !snapshot.readErrors.IsEmpty() ? 3 : (!snapshot.bodies.IsEmpty() ? 1 : 2);
    return snapshot;
}

// ---- analytic faces ----

bool AssemblySegment_IsPlainRectangle(const API_AssemblySegmentData& data)
{
    // The analytic boxes know only four flat sides and two ends, so a round, profiled or layered
    // segment has to be refused here.
    return data.modelElemStructureType == API_BasicStructure && !data.isCircular && data.shapeCode == 0 &&
           data.isHomogeneous;
}

// Wraps points that already lie in one plane; neither that nor the given normal is checked against
// them.
void RoomSurface_FromPlanarPolygon(RoomSurface& face, const GS::Array<Vec3>& points, const Vec3& normal, Int32 id,
                                   Int32 tag)
{
    face = AnalyticFace(normal, id, tag);
    GS::Array<Vec3> open = points;
    // A closing point equal to the first is dropped, since contours here are stored without it:
    // five points of a closed rectangle become four. Without any points the offset keeps its
    // default.
    if (open.GetSize() > 1 && open[0] == open[open.GetSize() - 1]) open.Pop();
    face.contours.Push(ContourOf(open, false));
    if (!open.IsEmpty()) SetOffsetFromFirstVertex(face);
}

// Boxes are given in the face's own plane, with x along `u` and y along `v` from `origin`. Faces
// and `idCounter` change only on success, so a caller can go on as if a failed call had not been
// made.
bool RoomSurfaces_FromFaceBoxes(const GS::Array<Geometry::Box2DData>& boxes, const Vec3& origin, const Vec3& u,
                                const Vec3& v, const Vec3& normal, Int32& idCounter, GS::Array<RoomSurface>& faces,
                                Int32 tag)
{
    Geometry::MultiPolygon2D united;
    try {
        Geometry::MultiPolygon2D rectangles;
        for (const Geometry::Box2DData& box : boxes) {
            Geometry::Polygon2D rectangle;
            Polygon_Rectangle(rectangle, box.xMin, box.xMax, box.yMin, box.yMax);
            rectangles.Push(rectangle);
        }
        // Overlapping boxes are merged first; one face for each box would cover the shared area
        // twice.
        united = Geometry::Unify(rectangles);
    } catch (const GS::GSException&) {
        return false;
    }
    auto worldOf = [&](const Geometry::Point2D& p) { return Added(origin, Added(Scaled(u, p.x), Scaled(v, p.y))); };
    GS::Array<RoomSurface> made;
    Int32 counter = idCounter;
    // Each separate piece of the union becomes a face. With `idCounter` at 6, two pieces get ids 7
    // and 8 and the counter ends at 8.
    for (const Geometry::Polygon2D& polygon : united) {
        if (polygon.contours.IsEmpty()) return false;
        RoomSurface face = AnalyticFace(normal, ++counter, tag);
        for (const Geometry::Contour2D& contour : polygon.contours) {
            // The vertices alone describe straight edges only, so a contour with arcs cannot be
            // turned into a flat face here.
            if (!contour.arcs.IsEmpty()) return false;
            GS::Array<Vec3> points;
            for (const Geometry::Point2D& p : contour.vertices) points.Push(worldOf(p));
            face.contours.Push(ContourOf(points, !face.contours.IsEmpty()));
        }
        if (face.contours[0].vertices.IsEmpty()) return false;
        SetOffsetFromFirstVertex(face);
        made.Push(std::move(face));
    }
    // Handed over only after the last piece has succeeded.
    for (RoomSurface& face : made) faces.Push(std::move(face));
    idCounter = counter;
    return true;
}

// When it gives false, `source` still names the slab but has no bodies, and nothing has been added
// to `slabs`.
bool SlabSource_Read(RoomSurfaceSource& source, const API_Element& slab, const GS::Array<Story>& stories,
                     GS::Array<OtdSlab>& slabs)
{
    source = RoomSurfaceSource();
    source.elementGuid = slab.header.guid;
    source.sourceGuid = slab.header.guid;
    source.elementType = API_SlabID;
    API_ElementMemo memo;
    if (ACAPI_Element_GetMemo(slab.header.guid, &memo, APIMemoMask_Polygon) != NoError) return false;
    Geometry::Polygon2D polygon;
    if (MemoToPolygon(memo, polygon) != NoError) return false;
    // The faces are placed at absolute heights, so the slab's level is converted with its story
    // before it is passed on.
    const double absoluteLevel = ElevationToAbsolute(slab.slab.level, slab.header.floorInd, stories);
    return SlabSource_FromPolygon(slab, absoluteLevel, polygon, slabs, source);
}

// Builds bottom, top and side faces for the slab and one OtdSlab piece. Both outputs are written
// at the end, so a false result leaves `source` and `slabs` as they were.
bool SlabSource_FromPolygon(const API_Element& slab, double absoluteLevel, const Geometry::Polygon2D& polygon,
                            GS::Array<OtdSlab>& slabs, RoomSurfaceSource& source)
{
    const API_SlabType& record = slab.slab;
    // Written as a negated comparison so that a thickness that is not a number is refused as well.
    if (!IsFinite(record.level) || !IsFinite(record.offsetFromTop) || !IsFinite(record.thickness) ||
        !(record.thickness > 0.0))
        return false;
    // With absolute level 3.0, offset 0 and thickness 0.2 the top lies at 3.0 and the bottom at
    // 2.8.
    const double top = absoluteLevel + record.offsetFromTop;
    const double bottom = top - record.thickness;
    if (!IsFinite(top) || !IsFinite(bottom) || !(top > bottom)) return false;
    if (polygon.contours.IsEmpty()) return false;
    const double area = Geometry::GetArea(Geometry::MultiPolygon2D{polygon});
    if (!IsFinite(area) || !(area > 0.0)) return false;

    Geometry::Polygon2D divided;
    try {
        // Curved edges are cut into chords, because each side face has to be flat.
        divided = Geometry::DivideArcs(polygon, Geometry::ArcDivParams(ArcDivisionTolerance));
    } catch (const GS::GSException&) {
        return false;
    }
    GS::Array<RoomSurface> faces;
    Int32 n = 0;
    for (const Geometry::Polygon2D& part : Geometry::MultiPolygon2D{divided}) {
        if (part.contours.IsEmpty()) return false;
        // Ids run on over all parts, bottom and top before the sides: a rectangular slab gets 1
        // and 2 for these and 3 to 6 for its sides. In the list the sides come first.
        RoomSurface bottomFace = AnalyticFace(Vec3{0.0, 0.0, -1.0}, n + 1, -1);
        RoomSurface topFace = AnalyticFace(Vec3{0.0, 0.0, 1.0}, n + 2, -1);
        n += 2;
        for (const Geometry::Contour2D& contour : part.contours) {
            if (!contour.arcs.IsEmpty()) return false;
            const bool hole = !bottomFace.contours.IsEmpty();
            GS::Array<Vec3> lower;
            GS::Array<Vec3> upper;
            const UIndex count = contour.vertices.GetSize();
            for (UIndex j = 0; j < count; ++j) {
                const Geometry::Point2D& a = contour.vertices[j];
                // The modulo joins the last vertex back to the first, which gives the closing
                // side.
                const Geometry::Point2D& b = contour.vertices[(j + 1) % count];
                lower.Push(Vec3{a.x, a.y, bottom});
                upper.Push(Vec3{a.x, a.y, top});
                const double dx = b.x - a.x;
                const double dy = b.y - a.y;
                const double length = std::hypot(dx, dy);
                // Repeated points give an edge without direction; it gets no side face and uses no
                // id.
                if (!(length > 0.0)) continue;
                // The normal points to the right of the edge: from (0, 0) to (4, 0) it is (0, -1,
                // 0), away from the inside of an outline that runs counterclockwise. A hole
                // running clockwise gets normals into its opening.
                RoomSurface side = AnalyticFace(Vec3{dy / length, -dx / length, 0.0}, ++n, -1);
                side.contours.Push(ContourOf(
                    {Vec3{a.x, a.y, bottom}, Vec3{b.x, b.y, bottom}, Vec3{b.x, b.y, top}, Vec3{a.x, a.y, top}}, false));
                SetOffsetFromFirstVertex(side);
                faces.Push(std::move(side));
            }
            // `hole` was fixed before the edges were walked, so bottom and top treat the contour
            // alike.
            bottomFace.contours.Push(ContourOf(lower, hole));
            topFace.contours.Push(ContourOf(upper, hole));
        }
        // The offsets below read the first vertex of each outline, and the top has the same number
        // of vertices as the bottom.
        if (bottomFace.contours[0].vertices.IsEmpty()) return false;
        SetOffsetFromFirstVertex(bottomFace);
        SetOffsetFromFirstVertex(topFace);
        faces.Push(std::move(bottomFace));
        faces.Push(std::move(topFace));
    }
    Source_SetAnalyticBody(source, slab.header.guid, API_SlabID, slab.header.guid, std::move(faces));

    OtdSlab piece;
    // The piece keeps the original polygon, arcs included; only the faces use the divided one.
    piece.polygon = polygon;
    // The piece's level is its underside, while `refLevel` holds the slab's absolute level without
    // the offset from the top.
    piece.level = bottom;
    piece.thickness = top - bottom;
    piece.draw.baseType = API_SlabID;
    piece.draw.favoriteType = API_SlabID;
    piece.draw.baseGuid = slab.header.guid;
    piece.story = slab.header.floorInd;
    piece.refLevel = absoluteLevel;
    slabs.Push(std::move(piece));
    return true;
}

// Computes the six faces of an upright rectangular column without the 3D model. `segment` must be
// the column's single segment, with its guid as header; `source` is replaced only when true is
// returned.
bool ColumnSource_AnalyticBox(const API_Element& column, const API_Element& segment, double storyLevel,
                              RoomSurfaceSource& source)
{
    const API_ColumnType& c = column.column;
    const API_ColumnSegmentType& s = segment.columnSegment;
    if (column.header.type.typeID != API_ColumnID || column.header.guid == APINULLGuid) return false;
    if (segment.header.type.typeID != API_ColumnSegmentID || segment.header.guid == APINULLGuid ||
        s.owner != column.header.guid)
        return false;
    // Outside 0 to 8 the anchor has no place in the grid, and the box has neither a lean nor a
    // change of section.
    if (c.nSegments != 1 || c.isSlanted || c.coreAnchor < 0 || c.coreAnchor > 8) return false;
    if (!AssemblySegment_IsPlainRectangle(s.assemblySegmentData)) return false;

    // With story level 3.0, bottom offset 0.1 and height 2.7 the column runs from 3.1 to 5.8.
    const double bottom = storyLevel + c.bottomOffset;
    const double top = bottom + c.height;
    const double angle = c.axisRotationAngle + c.slantDirectionAngle;
    if (!IsFinite(bottom) || !IsFinite(top) || !(c.height > PointTolerance) || !IsFinite(c.origoPos.x) ||
        !IsFinite(c.origoPos.y) || !IsFinite(c.axisRotationAngle) || !IsFinite(c.slantDirectionAngle))
        return false;
    const double veneer = s.venThick;
    const double width = s.assemblySegmentData.nominalWidth;
    const double depth = s.assemblySegmentData.nominalHeight;
    if (!IsFinite(veneer) || veneer < 0.0 || !IsFinite(width) || !(width > PointTolerance) || !IsFinite(depth) ||
        !(depth > PointTolerance))
        return false;
    Section section;
    if (!Section_FromAnchor(c.coreAnchor, width, depth, veneer, section)) return false;

    const double sine = std::sin(angle);
    const double cosine = std::cos(angle);
    // Turns a section point about the column's axis, then moves it to the column's position in
    // plan.
    auto place = [&](double x, double y) {
        return Geometry::Point2D{c.origoPos.x + x * cosine - y * sine, c.origoPos.y + x * sine + y * cosine};
    };
    // Counterclockwise in the section, beginning at xMin, yMin; entry j of the normals belongs to
    // the edge from corner j to the next.
    const Geometry::Point2D corners[4] = {place(section.xMin, section.yMin), place(section.xMax, section.yMin),
                                          place(section.xMax, section.yMax), place(section.xMin, section.yMax)};
    const Geometry::Point2D localNormals[4] = {{0.0, -1.0}, {1.0, 0.0}, {0.0, 1.0}, {-1.0, 0.0}};
    GS::Array<RoomSurface> faces;
    for (int j = 0; j < 4; ++j) {
        const Geometry::Point2D& a = corners[j];
        const Geometry::Point2D& b = corners[(j + 1) % 4];
        const Geometry::Point2D& ln = localNormals[j];
        // Normals are turned by the same angle as the corners but not moved, as they are
        // directions.
        const Vec3 normal{ln.x * cosine - ln.y * sine, ln.x * sine + ln.y * cosine, 0.0};
        RoomSurface side = AnalyticFace(normal, j + 1, -1);
        side.contours.Push(ContourOf(
            {Vec3{a.x, a.y, bottom}, Vec3{b.x, b.y, bottom}, Vec3{b.x, b.y, top}, Vec3{a.x, a.y, top}}, false));
        SetOffsetFromFirstVertex(side);
        faces.Push(std::move(side));
    }
    const double heights[2] = {bottom, top};
    // The caps take ids 5 and 6 after the sides' 1 to 4, bottom first.
    for (int k = 0; k < 2; ++k) {
        RoomSurface cap = AnalyticFace(Vec3{0.0, 0.0, k == 0 ? -1.0 : 1.0}, 5 + k, -1);
        GS::Array<Vec3> points;
        for (const Geometry::Point2D& p : corners) points.Push(Vec3{p.x, p.y, heights[k]});
        cap.contours.Push(ContourOf(points, false));
        SetOffsetFromFirstVertex(cap);
        faces.Push(std::move(cap));
    }
    // Finite inputs can still overflow when they are added or multiplied, so the finished points
    // are tested before the source is touched.
    for (const RoomSurface& face : faces)
        for (const RoomSurfaceVertex& vertex : face.contours[0].vertices)
            if (!Vec3_IsFinite(vertex.world)) return false;
    Source_SetAnalyticBody(source, column.header.guid, API_ColumnID, segment.header.guid, std::move(faces));
    return true;
}

// Computes the six faces of a plain straight beam. A beam with more than one segment, holes,
// curves, slants or a sideways offset gives false and leaves `source` as it was.
bool BeamSource_AnalyticBox(const API_Element& beam, const API_ElementMemo& memo, double storyLevel,
                            RoomSurfaceSource& source)
{
    const API_BeamType& b = beam.beam;
    if (beam.header.type.typeID != API_BeamID || beam.header.guid == APINULLGuid) return false;
    if (b.nSegments != 1 || memo.beamSegments.GetSize() != 1) return false;
    const API_BeamSegmentType& segment = memo.beamSegments[0];
    if (segment.head.type.typeID != API_BeamSegmentID || segment.head.guid == APINULLGuid ||
        !AssemblySegment_IsPlainRectangle(segment.assemblySegmentData))
        return false;
    // Holes would cut the side faces, and the ends are built square to the axis, so both the hole
    // list and the two end cuts are checked first.
    if (!memo.beamHoles.IsEmpty() || memo.assemblySegmentCuts.GetSize() != 2) return false;
    for (const API_AssemblySegmentCutData& cut : memo.assemblySegmentCuts)
        if (cut.cutType != 1) return false;
    // Straight and on its axis: no curve, no slant, no sideways shift.
    if (b.curveAngle != 0.0 || b.isSlanted || b.offset != 0.0 || b.slantAngle != 0.0 || b.verticalCurveHeight != 0.0)
        return false;
    if (b.anchorPoint < 0 || b.anchorPoint > 8) return false;

    const double level = storyLevel + b.level;
    const double dx = b.endC.x - b.begC.x;
    const double dy = b.endC.y - b.begC.y;
    // The length also divides the direction below, so a beam whose ends coincide in plan is
    // refused here.
    const double length = std::hypot(dx, dy);
    if (!IsFinite(level) || !IsFinite(length) || !(length > PointTolerance) || !IsFinite(b.profileAngle))
        return false;
    const double width = segment.assemblySegmentData.nominalWidth;
    const double depth = segment.assemblySegmentData.nominalHeight;
    if (!IsFinite(width) || !(width > PointTolerance) || !IsFinite(depth) || !(depth > PointTolerance)) return false;
    Section section;
    if (!Section_FromAnchor(b.anchorPoint, width, depth, 0.0, section)) return false;

    // The section's x runs to the right of the axis seen along it, y upward; the profile angle
    // turns both about the axis.
    const Vec3 axis{dx / length, dy / length, 0.0};
    // For an axis along (1, 0, 0) this gives (0, -1, 0), the right-hand side when looking along
    // the beam.
    const Vec3 right{axis.y, -axis.x, 0.0};
    const Vec3 up{0.0, 0.0, 1.0};
    const double sine = std::sin(b.profileAngle);
    const double cosine = std::cos(b.profileAngle);
    // At profile angle 0 these equal `right` and `up`; at a quarter turn `across` points up and
    // `upward` to the left.
    const Vec3 across = Added(Scaled(right, cosine), Scaled(up, sine));
    const Vec3 upward = Added(Scaled(right, -sine), Scaled(up, cosine));
    const Vec3 start{b.begC.x, b.begC.y, level};
    // Maps a distance along the axis and a point of the section to world coordinates, measured
    // from the beam's start at its reference level.
    auto at = [&](double along, double x, double y) {
        return Added(start, Added(Scaled(axis, along), Added(Scaled(across, x), Scaled(upward, y))));
    };
    const double xs[4] = {section.xMin, section.xMax, section.xMax, section.xMin};
    const double ys[4] = {section.yMin, section.yMin, section.yMax, section.yMax};
    // In the order of the section's edges: below, right, above, left. Entry j fits the edge from
    // corner j to corner j + 1.
    const Vec3 sideNormals[4] = {Scaled(upward, -1.0), across, upward, Scaled(across, -1.0)};
    GS::Array<RoomSurface> faces;
    for (int j = 0; j < 4; ++j) {
        const int k = (j + 1) % 4;
        RoomSurface side = AnalyticFace(sideNormals[j], j + 1, -1);
        // Each side runs along one section edge at the start and returns along the same edge at
        // the far end.
        side.contours.Push(ContourOf({at(0.0, xs[j], ys[j]), at(0.0, xs[k], ys[k]), at(length, xs[k], ys[k]),
                                      at(length, xs[j], ys[j])},
                                     false));
        SetOffsetFromFirstVertex(side);
        faces.Push(std::move(side));
    }
    // The ends take ids 5 and 6; the one at the start faces backwards along the axis.
    for (int e = 0; e < 2; ++e) {
        RoomSurface end = AnalyticFace(Scaled(axis, e == 0 ? -1.0 : 1.0), 5 + e, -1);
        GS::Array<Vec3> points;
        for (int j = 0; j < 4; ++j) points.Push(at(e == 0 ? 0.0 : length, xs[j], ys[j]));
        end.contours.Push(ContourOf(points, false));
        SetOffsetFromFirstVertex(end);
        faces.Push(std::move(end));
    }
    // The middle of the box, used to prove that the normals point outward.
    const Vec3 centre = at(length / 2.0, (section.xMin + section.xMax) / 2.0, (section.yMin + section.yMax) / 2.0);
    for (const RoomSurface& face : faces) {
        // The centre must lie behind each face, and each vertex on its face's plane within 1e-6.
        // For the right side of a beam 0.3 wide the centre gives about -0.15; a normal turned
        // inward would give a positive value and fail the reading.
        if (!(Vec3_Dot(face.normal, centre) + face.offset < -5e-7)) return false;
        for (const RoomSurfaceVertex& vertex : face.contours[0].vertices)
            if (!Vec3_IsFinite(vertex.world) || std::fabs(Vec3_Dot(face.normal, vertex.world) + face.offset) > 1e-6)
                return false;
    }
    // The source is filed under the beam, while the part is its single segment, matching how
    // segments are listed from the 3D model.
    Source_SetAnalyticBody(source, beam.header.guid, API_BeamID, segment.head.guid, std::move(faces));
    return true;
}

}  // namespace Roombook
