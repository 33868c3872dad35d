#pragma once
// The material, Favorite and layers of each finishing piece, and the existing finishing element
// a slab piece takes over.
#include <array>

#include "API/APIGuid.hpp"
#include "GS/Array.hpp"
#include "GS/HashTable.hpp"
#include "GS/Types.hpp"
#include "GS/UniString.hpp"
#include "ParamValue.hpp"
#include "roombook/materials/FinishFavorites.hpp"
#include "roombook/materials/FinishLayers.hpp"
#include "roombook/records/RoombookRecords.hpp"
#include "roombook/records/RoombookTables.hpp"

namespace Roombook {

// The zone material slot a piece of that kind shows (a slot is set when its text is not empty;
// an empty choice falls back to the default slot). A band or reveal whose slot counts in the
// same result property as the main slot becomes a main wall piece.
void FinishMaterial_SelectByType(Int32& typeOtd, FinishMaterial& material, const FinishMaterial& main,
                                 const FinishMaterial& upper, const FinishMaterial& lower, const FinishMaterial& reveals,
                                 const FinishMaterial& column, const FinishMaterial& floor,
                                 const FinishMaterial& ceiling, const FinishMaterial& fallback);

// Chooses the piece's material from the room's slots and appends it as the piece's marked layer.
void OtdWall_ApplyMaterial(OtdWall& wall, const std::array<FinishMaterial, MaterialSlotCount>& slots);

// Favorite and Favorite layers of every valid wall piece.
void OtdWalls_ResolveMaterials(GS::Array<OtdWall>& walls, ParamDict& layerDict, const ParamValue& layerRule,
                               FavoriteTable& favorites);

// Finish layers, material and Favorite of every slab piece of the room; a piece whose element's
// finishing is switched off is disabled. Without its flag a piece takes over the first
// reusable existing finish of its zone, base element and kind.
void OtdRoom_ResolveSlabMaterials(OtdRoom& room, const API_Guid& zone, const ParamDictByElement& requests,
                                  const ParamValue& layerRule, ParamDict& layerDict,
                                  FinishLinkTable& existingFinishes, const CompositesByElement& composites,
                                  bool hasExistingFinishes, FavoriteTable& favorites);

}  // namespace Roombook
