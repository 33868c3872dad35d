/*
 * Turns the pieces of a calculated room into flat result records. OtdRoom_AddResults tests the
 * room, pushes a header and hands over to OtdRoom_CollectResults, which makes no such test itself.
 * The records of all pieces are built in RoomBookFinishResult_Add, so the rules for missing and
 * non-finite values hold for them alike.
 */
#include "roombook/results/FinishResults.hpp"

#include <cmath>

#include "Geometry/Polygon2D.hpp"
#include "roombook/materials/FinishDefaults.hpp"

namespace Roombook {

namespace {

// Height counts too, so a sloping piece gives its true length: from (0, 0, 0) to (2, 3, 6) it is
// 7.
template <class Piece>
double Length3D(const Piece& piece)
{
    return std::sqrt((piece.x1 - piece.x0) * (piece.x1 - piece.x0) + (piece.y1 - piece.y0) * (piece.y1 - piece.y0) +
                     (piece.z1 - piece.z0) * (piece.z1 - piece.z0));
}

bool RoomCreatesElements(const OtdRoom& room) { return room.createElements && room.collected; }

double OtdSlab_ResultArea(const OtdSlab& slab)
{
    const double area = Geometry::GetArea(slab.polygon);
    if (slab.draw.baseType != API_MeshID) return area;
    // The polygon gives the area in plan, and the factor turns it into the area on the slope: with
    // slopes 0.75 and 0 it is 1.25, so 10 becomes 12.5.
    return area * std::sqrt(1.0 + slab.slopeX * slab.slopeX + slab.slopeY * slab.slopeY);
}

void AddLinear(const GS::Array<OtdBeam>& pieces, const OtdRoom& room, GS::Array<RoomBookFinishResult>& results)
{
    // Linear pieces have no area, count as valid and depend on the room alone for being drawn.
    for (const OtdBeam& piece : pieces)
        RoomBookFinishResult_Add(results, room.zoneGuid, piece.draw, OtdPiece_Length(piece), true, 0.0, false, true,
                                 RoomCreatesElements(room));
}

}  // namespace

void RoomBookFinishResult_Add(GS::Array<RoomBookFinishResult>& results, const API_Guid& zone,
                              const OtdDrawData& drawing, double length, bool lengthGiven, double area,
                              bool areaGiven, bool isValid, bool drawingEnabled)
{
    RoomBookFinishResult result;
    result.zone = zone;
    result.drawing = drawing;
    result.drawing.wasCreated = drawing.writeSucceeded && drawing.wasCreated;
    result.lengthAvailable = lengthGiven && std::isfinite(length);
    // The flag tells a measured 0 from a value that was absent or not finite, as both are stored
    // as 0.
    result.length = result.lengthAvailable ? length : 0.0;
    result.areaAvailable = areaGiven && std::isfinite(area);
    result.area = result.areaAvailable ? area : 0.0;
    result.present = true;
    result.isValid = isValid;
    result.drawingEnabled = drawingEnabled;
    results.Push(result);
}

void OtdRoom_CollectResults(const OtdRoom& room, GS::Array<RoomBookFinishResult>& results)
{
    for (const OtdWall& wall : room.walls)
        RoomBookFinishResult_Add(results, room.zoneGuid, wall.draw, OtdPiece_Length(wall), true, OtdWall_Area(wall),
                                 true, wall.valid, OtdRoom_IsWallPieceDrawable(room, wall));
    for (const OtdSlab& slab : room.slabs)
        RoomBookFinishResult_Add(results, room.zoneGuid, slab.draw, 0.0, false, OtdSlab_ResultArea(slab), true,
                                 slab.enabled, OtdRoom_IsSlabPieceDrawable(room, slab));
    AddLinear(room.cornices, room, results);
    AddLinear(room.skirtings, room, results);
    AddLinear(room.floorEdgeStrips, room, results);
}

void OtdRoom_AddResults(const OtdRoom& room, GS::Array<RoomBookFinishResult>& results)
{
    if (!RoomCreatesElements(room)) return;
    // The header keeps the default flags; its clear `present` marks where the next room starts in
    // the list.
    RoomBookFinishResult header;
    header.zone = room.zoneGuid;
    results.Push(header);
    OtdRoom_CollectResults(room, results);
}

double OtdPiece_Length(const OtdWall& piece) { return Length3D(piece); }

double OtdPiece_Length(const OtdBeam& piece) { return Length3D(piece); }

}  // namespace Roombook
