#pragma once
// Results: from the calculated rooms, what a run tells: the tables and totals queued for each
// zone's result properties, one record per piece for callers, and the check that the project is
// set up for finishing at all.
//
// One record per finishing piece of a run, for callers that want to know per zone which element
// now carries each finish, whether it was drawn at all, and its length and area.
#include "API/APIGuid.hpp"
#include "GS/Array.hpp"
#include "roombook/records/RoombookRecords.hpp"
#include "roombook/records/RoombookTables.hpp"

namespace Roombook {

struct RoomBookFinishResult {
    API_Guid zone;
    // The piece's record after drawing; its wasCreated is set only for an element both written
    // and created anew.
    OtdDrawData drawing;
    double length = 0.0;
    double area = 0.0;
    bool lengthAvailable = false;
    bool areaAvailable = false;
    bool present = false;  // clear for a room's header entry
    bool isValid = false;
    bool drawingEnabled = false;
};

// Appends a piece entry; a value not given or not finite is kept as 0, not available.
void RoomBookFinishResult_Add(GS::Array<RoomBookFinishResult>& results, const API_Guid& zone,
                              const OtdDrawData& drawing, double length, bool lengthGiven, double area,
                              bool areaGiven, bool isValid, bool drawingEnabled);
// The room's piece entries: walls, slabs, cornices, skirtings, floor edge strips.
void OtdRoom_CollectResults(const OtdRoom& room, GS::Array<RoomBookFinishResult>& results);
// A room that creates elements: a header entry with its zone, then its piece entries. Nothing for
// any other room.
void OtdRoom_AddResults(const OtdRoom& room, GS::Array<RoomBookFinishResult>& results);

// From start to end in 3D.
double OtdPiece_Length(const OtdWall& piece);
double OtdPiece_Length(const OtdBeam& piece);

}  // namespace Roombook
