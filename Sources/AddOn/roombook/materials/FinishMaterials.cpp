/*
 * Gives finishing pieces their material, kind, layers and Favorite. A wall piece passes two
 * stages: OtdWall_ApplyMaterial picks a room slot and appends it as a layer, then
 * OtdWalls_ResolveMaterials resolves the Favorite from the material and kind stored on the piece,
 * so the choice has to be made first. Slab pieces do it all in one pass, which reads the element's
 * layers, appends the material, resolves the Favorite and may then hand over an existing finish.
 * That last step uses up entries of the shared existingFinishes table, so the order of the slabs
 * decides which piece gets which finish.
 */
#include "roombook/materials/FinishMaterials.hpp"

namespace Roombook {

namespace {

bool IsSet(const FinishMaterial& slot) { return !slot.text.IsEmpty(); }

// The TypeOtd a band or reveal keeps: the main wall's when its slot counts with the main slot.
Int32 KindUnlessCountedAsMain(const FinishMaterial& slot, const FinishMaterial& main, Int32 kind)
{
    // The slot's text plays no part here: an empty upper slot with a resultKey other than the main
    // one shows the main material, yet its piece stays TypeOtd_WallUp.
    return slot.resultKey == main.resultKey ? TypeOtd_WallMain : kind;
}

// Adds the Favorite's layers behind those the piece already has, so the layer of its own material
// stays in front. The material is replaced only when the Favorite's first layer is a marked one.
void TakeFavoriteLayers(const MatarialToFavorite& favorite, FinishMaterial& material,
                        GS::Array<ParamValueComposite>& layers)
{
    if (!favorite.layersRead || favorite.layers.IsEmpty()) return;
    FinishMaterial_FromMarkedLayer(material, favorite.layers);
    for (const ParamValueComposite& layer : favorite.layers) layers.Push(layer);
}

}  // namespace

// Rewrites typeOtd as well as the material, so it is not repeatable: a TypeOtd_RevealUp comes back
// as a main reveal or main wall, and a second call would no longer consider the upper slot.
void FinishMaterial_SelectByType(Int32& typeOtd, FinishMaterial& material, const FinishMaterial& main,
                                 const FinishMaterial& upper, const FinishMaterial& lower, const FinishMaterial& reveals,
                                 const FinishMaterial& column, const FinishMaterial& floor,
                                 const FinishMaterial& ceiling, const FinishMaterial& fallback)
{
    switch (typeOtd) {
        case TypeOtd_WallMain:
            material = main;
            break;
        case TypeOtd_WallUp:
            material = IsSet(upper) ? upper : main;
            typeOtd = KindUnlessCountedAsMain(upper, main, TypeOtd_WallUp);
            break;
        case TypeOtd_WallDown:
            material = IsSet(lower) ? lower : main;
            typeOtd = KindUnlessCountedAsMain(lower, main, TypeOtd_WallDown);
            break;
        case TypeOtd_RevealMain:
            material = IsSet(reveals) ? reveals : main;
            typeOtd = KindUnlessCountedAsMain(reveals, main, TypeOtd_RevealMain);
            break;
        case TypeOtd_RevealUp:
            // A reveal beside a band tries the reveal slot, then the band's slot, then the main
            // one. With reveals empty, upper set and differing result keys, the piece shows the
            // upper material but is counted as TypeOtd_RevealMain.
            material = IsSet(reveals) ? reveals : (IsSet(upper) ? upper : main);
            typeOtd = KindUnlessCountedAsMain(reveals, main, TypeOtd_RevealMain);
            break;
        case TypeOtd_RevealDown:
            material = IsSet(reveals) ? reveals : (IsSet(lower) ? lower : main);
            typeOtd = KindUnlessCountedAsMain(reveals, main, TypeOtd_RevealMain);
            break;
        case TypeOtd_Column:
            material = IsSet(column) ? column : main;
            typeOtd = KindUnlessCountedAsMain(column, main, TypeOtd_Column);
            break;
        case TypeOtd_Floor:
            material = floor;
            break;
        case TypeOtd_Ceil:
            material = ceiling;
            break;
        default:
            material = FinishMaterial();
            break;
    }
    // Catches an empty floor or ceiling slot, an empty main slot reached by falling back, and the
    // blank material of an unknown kind.
    if (!IsSet(material)) material = fallback;
}

// Call it once per wall: each call may append another layer, and the kind it stores is the
// rewritten one.
void OtdWall_ApplyMaterial(OtdWall& wall, const std::array<FinishMaterial, MaterialSlotCount>& slots)
{
    Int32 typeOtd = wall.draw.typeOtd;
    FinishMaterial material;
    FinishMaterial_SelectByType(typeOtd, material, slots[Material_Main], slots[Material_Up], slots[Material_Down],
                                slots[Material_Reveals], slots[Material_Column], slots[Material_Floor],
                                slots[Material_Ceil], slots[Material_Zone]);
    wall.draw.typeOtd = static_cast<TypeOtd>(typeOtd);
    // The append takes the material by non-const reference, so the piece receives it only
    // afterwards, with whatever the append changed.
    FinishMaterial_AppendLayer(material, wall.layers);
    wall.draw.material = material;
}

void OtdWalls_ResolveMaterials(GS::Array<OtdWall>& walls, ParamDict& layerDict, const ParamValue& layerRule,
                               FavoriteTable& favorites)
{
    for (OtdWall& wall : walls) {
        if (!wall.valid) continue;
        Favorite_ResolveOtd(wall.draw.favorite, wall.draw.material, wall.draw.typeOtd, wall.draw.favoriteType,
                            layerDict, layerRule, GS::UniString(), favorites);
        TakeFavoriteLayers(wall.draw.favorite, wall.draw.material, wall.layers);
    }
}

void OtdRoom_ResolveSlabMaterials(OtdRoom& room, const API_Guid& zone, const ParamDictByElement& requests,
                                  const ParamValue& layerRule, ParamDict& layerDict,
                                  FinishLinkTable& existingFinishes, const CompositesByElement& composites,
                                  bool hasExistingFinishes, FavoriteTable& favorites)
{
    for (OtdSlab& slab : room.slabs) {
        GS::UniString favoriteName;
        // Read before the enabled check, so a piece that is already disabled still gets its layers
        // filled.
        if (!ElementFinishLayers_Read(slab.draw.baseGuid, false, slab.layers, requests, composites, layerRule,
                                      favoriteName, nullptr, nullptr)) {
            slab.enabled = false;
            continue;
        }
        if (!slab.enabled) continue;
        if (slab.draw.typeOtd == TypeOtd_Ceil) slab.typeText = room.ceilingType;
        if (slab.draw.typeOtd == TypeOtd_Floor) slab.typeText = room.floorType;
        slab.draw.favorite.name = favoriteName;
        FinishMaterial_AppendLayer(slab.draw.material, slab.layers);
        // A mesh has its Favorite looked up as a slab's; other base types use the piece's own
        // favoriteType.
        const Int32 favoriteType = slab.draw.baseType == API_MeshID ? API_SlabID : slab.draw.favoriteType;
        Favorite_ResolveOtd(slab.draw.favorite, slab.draw.material, slab.draw.typeOtd, favoriteType, layerDict,
                            layerRule, slab.typeText, favorites);
        if (slab.draw.baseType == API_MeshID) TakeFavoriteLayers(slab.draw.favorite, slab.draw.material, slab.layers);

        // Only the zone's own and collected pieces take over an earlier run's finish; pieces
        // built from surfaces are matched by the draw stage.
        if (slab.flag || !hasExistingFinishes) continue;
        // The table is nested: zone, base element, kind, then the existing finish's GUID with a
        // flag telling whether it may be reused.
        auto* zoneFinishes = existingFinishes.GetPtr(zone);
        auto* byKind = zoneFinishes != nullptr ? zoneFinishes->GetPtr(slab.draw.baseGuid) : nullptr;
        if (byKind == nullptr) continue;
        auto* candidates = byKind->GetPtr(slab.draw.typeOtd);
        // Kind 0 serves only when the piece's kind has no table at all; a table whose entries are
        // used up does not lead on to it.
        if (candidates == nullptr) candidates = byKind->GetPtr(0);
        if (candidates == nullptr) continue;
        for (const auto& candidate : *candidates) {
            if (!candidate.value) continue;
            // The key is copied because deleting the entry ends the life of the candidate it
            // belongs to, and the loop must stop right after for the same reason. The deletion
            // keeps two pieces from taking one finish: with two reusable candidates, the first
            // slab takes one and the next slab the other.
            const API_Guid taken = candidate.key;
            slab.draw.otdGuid = taken;
            candidates->Delete(taken);
            break;
        }
    }
}

}  // namespace Roombook
