#pragma once
// The calculation phase of a zone-finishing run: every collected room turned into its final
// finishing pieces. Nothing is written to the project here.
#include "GS/Types.hpp"
#include "GS/UniString.hpp"
#include "roombook/FinishLayers.hpp"
#include "roombook/ReadParamMap.hpp"
#include "roombook/RoombookTables.hpp"

namespace Roombook {

// True when every room was processed; false when the user cancelled or a stage asked the run to
// stop, so that nothing is written and the existing finishes stay.
bool RoomBook_CalcFinishing(RoomBookContext& context, const OpeningParamMap& openingMap, const ZoneParamMap& zoneMap,
                            const CompositesByElement& composites, bool hasExistingFinishes, GS::UniString& title,
                            Int32& counter);

// Drops wall and slab pieces of negligible area; the finishing element a dropped slab piece had
// taken over goes back to the zone's existing finishes. False when the table lacks the zone or
// the base element of such a piece.
bool OtdRoom_DropNegligiblePieces(OtdRoom& room, FinishLinkTable& existingFinishes,
                                  const GS::Array<OtdDrawData>& reused);

}  // namespace Roombook
