#pragma once
// Proofs, before anything is written, that a room's floor pieces still rest on the mesh faces and
// slab pieces the floor-domain trace says they do, and that pieces and recorded shares cover each
// other. A check never repairs and never reports: false tells the caller to keep the room's
// existing finishes. The area tolerance of a set is Polygons_AreaTolerance (FinishGeometry.hpp).
#include "GS/Array.hpp"
#include "GS/Types.hpp"
#include "roombook/records/RoomSurfaceRecords.hpp"
#include "roombook/records/RoombookRecords.hpp"
#include "roombook/records/RoombookTables.hpp"

namespace Roombook {

// Records one horizontal slab floor piece of a slab source as a support (face may be null).
// True with nothing recorded without a trace; false, recording nothing, for a piece or source
// that cannot be a support.
bool SlabFloor_AddFiniteSupport(FloorDomainTrace* trace, const RoomSurfaceSource& source, const OtdSlab& piece,
                                const RoomSurface* face, Int32 pieceIndex);

// Matches every slab-based piece with the slab supports of its element at its level, records
// their shares and requires them to cover the piece exactly. True without a trace. Shares
// recorded before a failure stay.
bool SlabFloor_CheckSupportCoverage(FloorDomainTrace* trace, const GS::Array<OtdSlab>& pieces);

// Every mesh support re-derived from the room's mesh sources gives the same plane and polygons.
bool MeshFloor_CheckProvenance(const OtdRoom& room, const FloorDomainTrace& trace);

// Every recorded share lies on its support and in its piece, and every floor piece is covered by
// its mesh shares and by no others.
bool MeshFloor_CheckFinalDomains(const OtdRoom& room, const FloorDomainTrace& trace);

// The floor under one opening of a wall piece: wherever a mesh floor piece with shares reaches
// the opening at its sill, the strip under the opening's width up to the middle of its frame is
// covered by the room's floor pieces in that piece's plane. Requires the final domain check.
bool MeshFloor_CheckOpeningFloor(const OtdRoom& room, const FloorDomainTrace& trace, const OtdWall& wall,
                                 const OtdOpening& opening);
// The same for every opening of every valid wall piece of the room.
bool MeshFloor_CheckOpeningFloors(const OtdRoom& room, const FloorDomainTrace& trace);

}  // namespace Roombook
