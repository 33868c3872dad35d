#pragma once
// The faces around a zone cut into surface pieces: faces of one plane are clipped to the zone
// and overlaid, and every cell of the overlay becomes a piece that knows the faces covering it.
#include <string>

#include "API/APIGuid.hpp"
#include "GS/Array.hpp"
#include "Geometry/Polygon2D.hpp"
#include "roombook/records/RoomSurfaceRecords.hpp"
#include "roombook/records/SurfaceFrames.hpp"

namespace Roombook {

// What goes wrong in a partition; each is recorded with APIERR_BADPARS.
extern const char* const PartitionZoneMemo;
extern const char* const PartitionSourceSnapshot;
extern const char* const PartitionInvalidSourcePlane;
extern const char* const PartitionConflictingSourceFace;
extern const char* const PartitionMemoSourceClip;
extern const char* const PartitionMemoGeometryException;
extern const char* const PartitionMemoCoverage;
extern const char* const PartitionMemoContactNormalConflict;

// One face of a source, while one zone is partitioned. The face lives in the source.
struct SourceFaceEntry {
    RoomSurfaceSourceFace face;
    const RoomSurface* surface = nullptr;
    std::string elementText;  // the GUIDs as text, to order by
    std::string sourceText;
};

struct PartitionCell {
    Geometry::Polygon2D polygon;  // in the group's frame
    GS::Array<UInt32> faces;      // indexes of the covering entries, in the order they were added
};

ZoneMemoPartition ZoneMemo_Partition(const API_Guid& zoneGuid, const Geometry::Polygon2D& zone, double zoneBottom,
                                     double zoneTop, const GS::Array<RoomSurfaceSource>& sources);
void SourceFaces_Collect(GS::Array<SourceFaceEntry>& entries, const GS::Array<RoomSurfaceSource>& sources,
                         ZoneMemoPartition& result);
bool SourceFace_Less(const SourceFaceEntry& a, const SourceFaceEntry& b);
// The same face identity; the polygon attribute is not part of it.
bool SourceFace_SameKey(const SourceFaceEntry& a, const SourceFaceEntry& b);
// Appends every polygon of positive area, each with a copy of the indexes.
void PartitionCells_Append(const Geometry::MultiPolygon2D& polygons, const GS::Array<UInt32>& faces,
                           GS::Array<PartitionCell>& cells);
void RoomSurfacePiece_FromCell(RoomSurfacePiece& piece, const PartitionCell& cell, const SurfaceFrame& frame,
                               const RoomSurface& groupFace, const GS::Array<SourceFaceEntry>& entries);

// A finite unit normal and offset, an area above 1e-6, and every contour of three or more
// finite points on the plane.
bool RoomSurfacePiece_IsValid(const RoomSurfacePiece& piece);

}  // namespace Roombook
