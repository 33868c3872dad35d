#pragma once
// A room's wall and slab pieces rebuilt from what touches it: the slabs above and below, the
// faces of its surface model no other stage covers, the plain walls along its edges, the
// profiled walls' pieces and the beams that cross it. Problems go to the report under
// "Surface finish".
#include "API/APIGuid.hpp"
#include "API/ElementRecords.hpp"
#include "GS/Array.hpp"
#include "GS/HashTable.hpp"
#include "roombook/records/RoomSurfaceRecords.hpp"
#include "roombook/records/RoombookTables.hpp"

namespace Roombook {

// False only when the slab projection or the coplanar union fails; the room's walls and slabs
// are emptied all the same.
bool OtdRoom_AssignSurfaceContacts(OtdRoom& room, const GS::HashTable<API_Guid, bool>& classItems, ReadCache* cache,
                                   FloorDomainTrace& trace);

// The room's strips of readable plain walls that are not left out of its surface model; their
// surface pieces are not added, so these strips finish them.
void OtdRoom_CollectPlainWallPieces(const OtdRoom& room, ReadCache* cache, GS::Array<OtdWall>& pieces);

// Adds the partition's pieces that no other stage covers and cuts the wall pieces made from
// wall faces to the zone's wall parts. `ambiguous` gains the elements of pieces shared by several
// elements that no stage finishes. False, reported, when the coplanar union fails.
bool OtdRoom_AddSurfacePieces(OtdRoom& room, ReadCache* cache, bool& unsupported, GS::Array<API_Guid>& ambiguous);

// Turns one piece into wall pieces, else into floor or ceiling pieces, and appends them to the
// room; `forcedType` 0 keeps the type the conversion gives. False when the piece cannot be
// represented; a negligible piece is accepted without effect.
bool OtdRoom_AddSurfacePiece(OtdRoom& room, const RoomSurfacePiece& piece, ReadCache* cache, Int32 forcedType);

// The finish pieces of the beams over the room, each beam once for a point contact.
void OtdRoom_AddBeamFinishes(OtdRoom& room, const GS::HashTable<API_Guid, bool>& classItems, ReadCache* cache,
                             bool& unsupported);

// A straight, upright, non-profiled wall whose finish follows its reference line.
bool Wall_IsPlain(const API_Element& element);

}  // namespace Roombook
