#pragma once
// Materials, what finishing draws with: the finishing classes and layers, the Favorites by name
// with the defaults they stand in for, and the materials of a finishing type. It takes the
// project's classes, layers and Favorites and gives the tables collection, calculation and
// drawing look things up in.
//
// The Favorites finishing elements are drawn from: the run's Favorite table, the Favorite each
// piece takes, the readers of a Favorite's element, and making a Favorite for a finishing type.
#include "API/ElementMemo.hpp"
#include "API/ElementRecords.hpp"
#include "GS/HashTable.hpp"
#include "GS/UniString.hpp"
#include "ParamDict.hpp"
#include "ParamValue.hpp"
#include "roombook/records/RoombookRecords.hpp"

namespace Roombook {

// By lower-cased, trimmed Favorite name.
using FavoriteTable = GS::HashTable<GS::UniString, MatarialToFavorite>;

// The element types whose Favorites finishing uses, in the order they are scanned.
extern const API_ElemTypeID FinishFavoriteTypes[8];
// A Favorite's key in the table: its name lower-cased and trimmed.
GS::UniString FavoriteKey(const GS::UniString& name);

// ---- the table ----

// Fills the table from the Favorites of windows, doors, walls, columns, slabs, objects, zones
// and beams, in that order: the first Favorite met with a key keeps it. Reports the recommended
// Favorites that are missing; false for an empty table.
bool MatarialToFavorite_Collect(FavoriteTable& table);

// Chooses the Favorite a piece is drawn from. favorite holds the wanted name on entry and the
// taken entry (or no name and the requested type) on return.
void Favorite_ResolveOtd(MatarialToFavorite& favorite, const FinishMaterial& material, TypeOtd typeOtd,
                         Int32 requestedType, ParamDict& layerDict, const ParamValue& layerRule,
                         const GS::UniString& typeText, FavoriteTable& table);
// Reads the entry's finish layers once, a failed read included.
void MatarialToFavorite_ReadLayers(const ParamValue& layerRule, ParamDict& layerDict, const GS::UniString& key,
                                   FavoriteTable& table);
// The recommended name a piece falls back on; empty for types without one.
GS::UniString Favorite_DefaultName(TypeOtd typeOtd, Int32 requestedType, const FavoriteTable& table);
// A reveal is drawn as a wall unless asked as a beam with "qlmrk reveal up" present.
void Favorite_RequiredType(TypeOtd typeOtd, Int32 requestedType, Int32& requiredType, const FavoriteTable& table);

// Makes a Favorite of the tool defaults for the finishing type, classified with its finishing
// item, in the folder (none when empty). An empty name makes nothing and succeeds.
bool Favorite_CreateOtd(TypeOtd typeOtd, const GS::UniString& name, const GS::UniString& folder);

// ---- readers of a Favorite's element ----

// The readers leave the Favorite's layer as it is: they also run before the drawing's undo step,
// where the host refuses layer changes; the drawing opens its layers itself (FinishLayers_Open).
// False for an empty name or when the host has no such Favorite (not reported).
bool FavoriteElement_Get(const GS::UniString& name, API_Element& element);
// Element and memo; on failure the memo is released.
bool FavoriteElement_GetWithMemo(const GS::UniString& name, API_Element& element, API_ElementMemo& memo);
// The element type of the Favorite's element; 0 for an empty name or a host error.
Int32 FavoriteElement_GetType(const GS::UniString& name);

}  // namespace Roombook
