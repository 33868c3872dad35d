#pragma once
// Making the geometry library fail, for tests of how callers cope with a GS::GSException.
// The operations that take part are the ones of Geometry/Polygon2DOperations.hpp that may
// throw: CreatePolygons, Regularize, Unify, Intersect, Subtract, DivideArcs,
// IntersectSegment and CutByHalfPlane.
#include "GS/Types.hpp"

namespace Host {

// The operation after the next `skip` ones throws GS::GSException before doing anything;
// the others are not touched.
void FailNextGeometryOperation(Int32 skip = 0);
// Takes back a failure that has not happened yet.
void ClearGeometryFailure();
// True while a failure asked for has not happened yet.
bool IsGeometryFailurePending();

}  // namespace Host
