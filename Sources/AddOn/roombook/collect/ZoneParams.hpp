#pragma once
// What a zone's finishing parameters make of its room, and an opening's of its reveal.
#include "API/APIGuid.hpp"
#include "GS/HashTable.hpp"
#include "GS/Types.hpp"
#include "GS/UniString.hpp"
#include "ParamValue.hpp"
#include "roombook/collect/ReadParamMap.hpp"
#include "roombook/records/RoombookTables.hpp"

namespace Roombook {

// Material text → surface material index; one per calculation, so each name is looked up once.
using MaterialMemo = GS::HashTable<GS::UniString, Int32>;

// Fills the zone's parameters from its read values and applies them: types, materials,
// heights, result keys, create switches, then the wall bands. A zone none of whose parameters
// could be read is reported and its room left as it was. The map is this room's own copy.
void OtdRoom_ReadZoneParams(MaterialMemo& memo, OtdRoom& room, const ParamDictByElement& results,
                            ZoneParamMap zoneMap);

// Finish types and which surfaces are finished. A type holding the "not set" word is no type; a
// cornice or skirting type holding the "by type" word takes the ceiling's or floor's type.
void ZoneParams_ApplyTypes(const ZoneParamMap& map, OtdRoom& room);
// The material slots up, main, down, column, ceiling and, when given, reveals.
void ZoneParams_ApplyMaterials(MaterialMemo& memo, const ZoneParamMap& map, OtdRoom& room);
void ZoneParams_ApplyHeights(const ZoneParamMap& map, OtdRoom& room);
// The raw keys of the zone properties that receive the results.
void ZoneParams_ApplyResultNames(const ZoneParamMap& map, OtdRoom& room);
// create_all_elements, when given, decides every switch alone.
void ZoneParams_ApplyCreateSwitches(const ZoneParamMap& map, OtdRoom& room);

// A text value becomes the index of the surface material of that name (or the text read as a
// number); other values keep their integer.
void MaterialName_ToIndex(MaterialMemo& memo, ParamValueData& value);

// The wall bands from the zone's height, main height and down height: [0, down], [down,
// mainTop], [mainTop, height], none negative, all rounded to 0.001. A room lower than 0.1 mm
// is not collected.
void OtdRoom_NormalizeHeights(OtdRoom& room);

// Frame thickness, reveal depth and reveal switch of an opening on the wall piece. The map is
// this opening's own copy.
void OtdOpening_ReadRevealParams(OtdOpening& opening, const ParamDictByElement& results, OpeningParamMap openingMap,
                                 const OtdWall& piece);

}  // namespace Roombook
