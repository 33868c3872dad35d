#pragma once
// Calculate: it takes the collected rooms and gives each its final pieces: wall faces and bands
// cut by openings, reveals, floor and ceiling pieces from slabs, meshes and roofs, strips and
// extensions, skirtings, beams and columns, each with its layer composition. Nothing is written.
#include "GS/Types.hpp"
#include "GS/UniString.hpp"
#include "roombook/collect/ReadParamMap.hpp"
#include "roombook/materials/FinishLayers.hpp"
#include "roombook/records/RoombookTables.hpp"

namespace Roombook {

// True when every room was processed; false when the user cancelled or a stage asked the run to
// stop, so that nothing is written and the existing finishes stay. A room's work tables
// (OtdRoom_ReleaseCalculation) are dropped once it is calculated.
bool RoomBook_CalcFinishing(RoomBookContext& context, const OpeningParamMap& openingMap, const ZoneParamMap& zoneMap,
                            const CompositesByElement& composites, bool hasExistingFinishes, GS::UniString& title,
                            Int32& counter);

// Drops wall and slab pieces of negligible area; the finishing element a dropped slab piece had
// taken over goes back to the zone's existing finishes. False when the table lacks the zone or
// the base element of such a piece.
bool OtdRoom_DropNegligiblePieces(OtdRoom& room, FinishLinkTable& existingFinishes,
                                  const GS::Array<OtdDrawData>& reused);

}  // namespace Roombook
