#pragma once
// Finishing elements an earlier run left: which zone and base element each belongs to and what
// finishing type it has, so that a new run can take them over instead of drawing new ones.
#include "API/APIGuid.hpp"
#include "GS/Array.hpp"
#include "GS/HashTable.hpp"
#include "GS/Types.hpp"
#include "LinkedElements.hpp"
#include "roombook/materials/FinishClasses.hpp"
#include "roombook/records/RoombookTables.hpp"

namespace Roombook {

// The finishes of one zone: base element → TypeOtd or 0 → finishing elements.
using ZoneFinishLinks = GS::HashTable<API_Guid, GS::HashTable<Int32, GS::HashTable<API_Guid, bool>>>;
// Finishing element → its TypeOtd.
using FinishElementTypes = GS::HashTable<API_Guid, Int32>;
// Base element → the finishing elements naming it.
using BaseFinishLinks = GS::HashTable<API_Guid, GS::HashTable<API_Guid, bool>>;

// The finishes linked to the zones. Elements the host's filter refuses with flag 16 are added
// to `refused`. An empty table when the zone links cannot be read.
FinishLinkTable& FinishLinks_ReadZoneFinishes(FinishLinkTable& table, const GS::Array<API_Guid>& zones,
                                              const FinishClassItems& classItems, const FinishClassMap& classMap,
                                              bool& hasExisting, GS::HashTable<API_Guid, bool>& refused,
                                              ReadCache& cache);
// Finishing elements with a base-element link and no zone link (a run stopped between drawing
// and linking leaves them) are filed under the run zone they stand in: on their story, holding
// their plan point (a wall's or beam's reference line middle, an object's position, a point inside
// a slab's or roof's polygon) or, failing that, nearest to it within 1 m. Those that stand in a
// zone outside the run are left alone.
void FinishLinks_AdoptUnlinked(const GS::Array<API_Guid>& zones, const FinishClassItems& classItems,
                               LinkMap& zoneLinks);
void FinishLinks_ReadBaseLinks(ZoneFinishLinks& zoneLinks, const FinishElementTypes& types, bool& hasExisting);
void FinishLinks_AddBaseLinks(ZoneFinishLinks& zoneLinks, const FinishElementTypes& types,
                              const BaseFinishLinks& baseLinks, bool& hasExisting);
// Floor-classified beams linked to no base element are filed under the zone as skirtings.
void FinishLinks_AddUnlinkedBeams(const API_Guid& zone, const GS::HashTable<API_Guid, bool>& floorBeams,
                                  ZoneFinishLinks& zoneLinks, bool& hasExisting);
// Whether an element of that type can be a finish of that kind.
bool FinishType_FitsElementType(Int32 typeOtd, Int32 elementType);

}  // namespace Roombook
