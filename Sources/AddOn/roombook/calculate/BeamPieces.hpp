#pragma once
// The finish pieces of a beam: the part of one beam face inside a zone's plan outline and
// height band, and the plain rectangles of a beam whose faces are computed, all in the beam's
// axis frame (a point at axis s and cross t lies at origin + s·axis + t·cross).
#include "GS/Array.hpp"
#include "GS/Types.hpp"
#include "Geometry/Polygon2D.hpp"
#include "roombook/records/RoomSurfaceRecords.hpp"

namespace Roombook {

// Appends the pieces of `face` inside the zone and the band [z1, z2], of the given kind. A side
// face (kind above 1) is first held to its own length along the axis and to the band. A piece
// is kept when its area exceeds 1e-12 and, unless `acceptAll`, its axis range overlaps
// [s1, s2] by more than 1e-6. False, with nothing appended, for a face without a frame or
// polygons, a piece with holes or arcs, or a piece vertex outside the band.
bool BeamFace_FinishPieces(const RoomSurface& face, const Geometry::Polygon2D& zone, const BeamAxisFrame& frame,
                           double s1, double s2, double z1, double z2, Int32 kind, bool acceptAll,
                           GS::Array<RoomSurfaceBeamPiece>& pieces);

// The contour's box in the axis frame, its axis range held to [lower, upper], as a horizontal
// rectangle at `height`. False, with the piece untouched, when less than 1e-6 of it is left.
// The kind is the caller's.
bool BeamPiece_HorizontalFromContour(RoomSurfaceBeamPiece& piece, const BeamAxisFrame& frame,
                                     const GS::Array<Geometry::Point2D>& contour, double lower, double upper,
                                     double height);
// The upright rectangle at cross offset `cross` from axis `start` to `end` and from height
// `bottom` to `top`, its corners in that order at the bottom first. The kind is the caller's.
void BeamPiece_VerticalRectangle(RoomSurfaceBeamPiece& piece, const BeamAxisFrame& frame, double start, double end,
                                 double cross, double bottom, double top);

}  // namespace Roombook
