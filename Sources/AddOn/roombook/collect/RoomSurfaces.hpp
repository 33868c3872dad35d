#pragma once
// Elements described as planar faces in world coordinates: read from the host's 3D model one
// component at a time, or computed from the element's own data (slabs from their outline,
// plain rectangular columns and beams from their section). Reading problems are collected as
// read errors for later stages to judge, never reported here.
#include <map>
#include <utility>

#include "API/Component3D.hpp"
#include "API/ElementMemo.hpp"
#include "API/ElementRecords.hpp"
#include "GS/Array.hpp"
#include "GS/Types.hpp"
#include "GS/UniString.hpp"
#include "Geometry/Polygon2D.hpp"
#include "Story.hpp"
#include "roombook/records/RoomSurfaceRecords.hpp"
#include "roombook/records/RoombookRecords.hpp"

namespace Roombook {

// ---- read errors ----

// What reading a 3D model records: the query or component that failed, a broken polygon-edge
// range, edge chain or contour, or a transformation that places nothing.
extern const char* const ReadErrorGet3DInfo;      // "get3DInfo"
extern const char* const ReadErrorBody;           // "body"
extern const char* const ReadErrorPolygon;        // "polygon"
extern const char* const ReadErrorNormal;         // "normal"
extern const char* const ReadErrorPedg;           // "pedg"
extern const char* const ReadErrorEdge;           // "edge"
extern const char* const ReadErrorVertex;         // "vertex"
extern const char* const ReadErrorPedgRange;      // "pedgRange"
extern const char* const ReadErrorEdgeContinuity; // "edgeContinuity"
extern const char* const ReadErrorContourClosure; // "contourClosure"
extern const char* const ReadErrorTransform;      // "transform"

void RoomSurfaceReadErrors_Add(GS::Array<RoomSurfaceReadError>& errors, const GS::UniString& code,
                               GSErrCode errorCode);
// The same with APIERR_BADPARS.
void RoomSurfaceReadErrors_AddBadParameter(GS::Array<RoomSurfaceReadError>& errors, const GS::UniString& code);

// ---- faces from the 3D model ----

struct Component3DCacheEntry {
    API_Component3D component;
    GSErrCode errorCode = NoError;
};

// The component reads of one body. Neighbouring polygons share edges and vertices, so each
// (component type, index) is asked of the host once, failures included.
struct Component3DCache {
    Int32 bodyIndex = 0;
    std::map<std::pair<Int32, Int32>, Component3DCacheEntry> entries;
};

// Reads component `index` (1..count) of the cache's body. An index outside 1..count adds
// (code, APIERR_BADINDEX), a failed read (code, the host's code); both give false.
bool Component3DCache_Get(Component3DCache& cache, API_3DTypeID type, Int32 index, Int32 count,
                          API_Component3D& component, GS::Array<RoomSurfaceReadError>& errors, const char* code);

// The face of polygon `polygonIndex` of the body, in world coordinates. False drops the face;
// what went wrong is in `errors`.
bool RoomSurface_FromModelPolygon(Component3DCache& cache, const API_BodyType& body, Int32 bodyIndex,
                                  Int32 polygonIndex, RoomSurface& face, GS::Array<RoomSurfaceReadError>& errors);

// World coordinates, unit normal and plane offset from the body's 3 x 4 transformation; false
// for a singular or non-finite transformation or result.
bool RoomSurface_Transform(const API_Tranmat& tranmat, RoomSurface& face);

// A model face of a wall that is not horizontal and spans less than WallSliverHeight in z: what
// the modeller leaves where wall ends meet. Such faces are left out of a wall's snapshot.
bool RoomSurface_IsWallSliver(Int32 elementType, const RoomSurface& face);

// Every body of the element with the faces it keeps. The status is 3 when anything could not
// be read, else 1 with at least one body, else 2. Not memoised: the run's read cache is.
RoomSurfaceSnapshot RoomSurfaceSnapshot_Read(const API_Elem_Head& head);

// ---- analytic faces ----

// One outer contour through `points` (a repeat of the first point at the end is dropped).
void RoomSurface_FromPlanarPolygon(RoomSurface& face, const GS::Array<Vec3>& points, const Vec3& normal, Int32 id,
                                   Int32 tag);

// The union of the boxes (xmin, ymin, xmax, ymax in the frame o, u, v) as analytic faces with
// normal n, numbered on from `idCounter`. False leaves `faces` as it was.
bool RoomSurfaces_FromFaceBoxes(const GS::Array<Geometry::Box2DData>& boxes, const Vec3& origin, const Vec3& u,
                                const Vec3& v, const Vec3& normal, Int32& idCounter, GS::Array<RoomSurface>& faces,
                                Int32 tag);

// A slab's body from its outline: side faces, then bottom and top, per polygon. The slab's
// piece is added to `slabs`. False leaves the source without a body and `slabs` as it was.
bool SlabSource_Read(RoomSurfaceSource& source, const API_Element& slab, const GS::Array<Story>& stories,
                     GS::Array<OtdSlab>& slabs);
bool SlabSource_FromPolygon(const API_Element& slab, double absoluteLevel, const Geometry::Polygon2D& polygon,
                            GS::Array<OtdSlab>& slabs, RoomSurfaceSource& source);

// A basic, square-cornered section that stays the same along the segment: its body is a box.
bool AssemblySegment_IsPlainRectangle(const API_AssemblySegmentData& data);

// The box of a one-segment, plain rectangular, upright column, its veneer included.
bool ColumnSource_AnalyticBox(const API_Element& column, const API_Element& segment, double storyLevel,
                              RoomSurfaceSource& source);

// The box of a straight one-segment beam of plain rectangular section, without holes.
bool BeamSource_AnalyticBox(const API_Element& beam, const API_ElementMemo& memo, double storyLevel,
                            RoomSurfaceSource& source);

}  // namespace Roombook
