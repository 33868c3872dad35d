#pragma once
// Walls that stand under a room's flat ceiling are cut out of it: the project's walls whose
// body reaches a horizontal ceiling piece, each wall's plan cut at the piece's level, and the
// pieces less those cuts. A room weighs the walls whose reach in plan meets one of its ceiling
// boxes, and the cheap tests (height range, classification, plan box) come before any plan cut
// or opening read.
#include "API/APIGuid.hpp"
#include "GS/Array.hpp"
#include "GS/HashTable.hpp"
#include "Geometry/Polygon2D.hpp"
#include "roombook/records/PlanBoxes.hpp"
#include "roombook/records/RoomSurfaceRecords.hpp"
#include "roombook/records/RoombookTables.hpp"

namespace Roombook {

// Every wall that has cut a ceiling in this run, read once and reused for later rooms.
using CeilingWallSourceTable = GS::HashTable<API_Guid, CeilingWallSource>;

// Shared by all rooms of one calculation; the wall list is read at most once.
struct CeilingWallDiscovery {
    bool wallsListed = false;
    GS::Array<API_Guid> walls;
    RoomBookContext* context = nullptr;
    CeilingWallSourceTable sources;
    // The plan box each listed wall's body may reach, built with the first room when the
    // context's pre-filters are on; a wall whose box cannot be had reaches everywhere.
    bool reachIndexed = false;
    PlanBoxIndex reach;
};

// Enabled ceiling pieces with both slopes within 1e-6 of 0.
bool OtdSlab_IsHorizontalCeiling(const OtdSlab& slab);

// The stage for one room: true when the room has no horizontal ceiling piece or its ceilings
// were cut; false after a report, the room unchanged.
bool CeilingWall_Discover(CeilingWallDiscovery& discovery, OtdRoom& room);

// The walls that cut the room's horizontal ceiling pieces, in list order, one source per wall.
// A wall that cuts is read in full (openings too) the first time and kept in `table`. False
// on any unreadable or unsupported wall; the geometry and generic-opening cases are reported.
bool CeilingWall_Collect(const OtdRoom& room, RoomBookContext& context, const GS::Array<API_Guid>& walls,
                         CeilingWallSourceTable& table, GS::Array<CeilingWallSource>& sources);

// The wall's plan footprint at absolute level `level`, less the openings that reach it; empty
// when the level is outside the wall's height. False for a wall whose cut cannot be built:
// curved, slanted, polygonal, offset or degenerate basic walls and profile walls without body.
bool CeilingWall_SectionAt(const CeilingWallSource& source, double level, Geometry::MultiPolygon2D& cut);

// Replaces every horizontal ceiling piece a cut meets by the pieces left of it; only the first
// of them keeps the finishing element the piece was bound to. False leaves the room unchanged.
bool OtdRoom_CutCeilingsByWalls(OtdRoom& room, const GS::Array<CeilingWallSource>& sources);

}  // namespace Roombook
