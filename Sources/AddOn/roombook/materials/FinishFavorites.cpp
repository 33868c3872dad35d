/*
 * Collects the project's Favorites into a table keyed by normalised name and picks the one a
 * finishing piece is drawn with. MatarialToFavorite_Collect must fill the table first; with an
 * empty one Favorite_ResolveOtd leaves the piece's favorite as it is. Resolution goes from the
 * most specific name to the default one, and an entry's layers are read at most once and kept in
 * the table. The FavoriteElement readers fetch a Favorite from the host by name, and
 * Favorite_CreateOtd stores a new one made from default settings.
 */
#include "roombook/materials/FinishFavorites.hpp"

#include "API/Attributes.hpp"
#include "API/Favorites.hpp"
#include "CommonFunction.hpp"
#include "MaterialLayers.hpp"
#include "MaterialReader.hpp"
#include "PropertyCache.hpp"
#include "RelatedElements.hpp"
#include "Reporter.hpp"
#include "roombook/materials/FinishClasses.hpp"
#include "roombook/materials/FinishDefaults.hpp"
#include "roombook/materials/FinishLayers.hpp"

namespace Roombook {

namespace {

// These names are compared with table keys as they stand, so they must be written as FavoriteKey
// would return them: lower case, without blanks at the ends.
const char* const Wall = "qlmrk wall";
const char* const RevealUp = "qlmrk reveal up";
const char* const RevealSide = "qlmrk reveal side";
const char* const Ceil = "qlmrk ceil";
const char* const CeilSide = "qlmrk ceil side";
const char* const Floor = "qlmrk floor";
const char* const Window = "qlmrk window";
const char* const Skirting = "qlmrk skirting";
const char* const Cornice = "qlmrk cornice";
// The underscore keeps the search by type text apart from the fixed names above, which have a
// blank in that place.
const char* const TypePrefix = "qlmrk_";

const char* const ReportFunction = "RoomBook favorite";


bool Has(const FavoriteTable& table, const char* name) { return table.ContainsKey(GS::UniString(name)); }

// The names after the colon, each after one blank, separated by commas.
GS::UniString MissingText(const char* message, const GS::Array<GS::UniString>& missing)
{
    GS::UniString text(message);
    // Two missing names give "names: qlmrk wall, qlmrk window" after a message that ends in
    // "names:".
    for (UIndex i = 0; i < missing.GetSize(); ++i) text += (i == 0 ? " " : ", ") + missing[i];
    return text;
}

GS::Array<GS::UniString> MissingOf(const FavoriteTable& table, std::initializer_list<const char*> names)
{
    GS::Array<GS::UniString> missing;
    for (const char* name : names)
        if (!Has(table, name)) missing.Push(name);
    return missing;
}

// Thickness of a slab Favorite: a basic slab's own, a composite's skins added up.
void SlabFavorite_Read(const GS::UniString& hostName, MatarialToFavorite& entry)
{
    API_Element element;
    // A Favorite that cannot be read leaves the entry without thickness or depth, but it still
    // enters the table.
    if (!FavoriteElement_Get(hostName, element) || element.header.type.typeID != API_SlabID) return;
    const API_SlabType& slab = element.slab;
    GS::Array<API_CWallComponent> skins;
    if (slab.modelElemStructureType == API_BasicStructure) {
        entry.thickness = slab.thickness;
    } else if (slab.modelElemStructureType == API_CompositeStructure) {
        // Skins of 0.01 and 0.02 make a thickness of 0.03. They are also gathered in order,
        // because the offsets below are worked out from them; if the composite is not cached,
        // nothing is added.
        if (const GS::Array<CachedLayer>* cached = CompositeSkins(APINULLGuid, slab.composite)) {
            for (const CachedLayer& layer : *cached) {
                entry.thickness += layer.thickness;
                skins.Push(API_CWallComponent{layer.buildingMaterial, layer.thickness, layer.flags});
            }
        }
    }
    double above = 0.0;
    double below = 0.0;
    // Runs after the thickness is complete, as it takes it as input. Only the part above the
    // reference plane is kept; refDepthValid tells whether it can be used.
    entry.refDepthValid = Slab_ReferenceOffsets(slab.modelElemStructureType, entry.thickness,
                                                slab.referencePlaneLocation, skins, above, below);
    entry.refDepth = above;
}

void ReportMissing(const FavoriteTable& table)
{
    // These are notices and not failures: they carry NoError, and the collected table stays in
    // use.
    const GS::Array<GS::UniString> missing = MissingOf(table, {Wall, Floor, Ceil, Window});
    if (!missing.IsEmpty())
        report_error(ReportFunction,
                     MissingText("The recommended elements were not found in Favorites. Default tool settings will "
                                 "be used to create these elements.\nMissing element names:",
                                 missing),
                     NoError, APINULLGuid);
    // Reveals are told apart because Favorite_DefaultName turns to the wall Favorite for them, so
    // the text depends on whether that one exists.
    const GS::Array<GS::UniString> reveals = MissingOf(table, {RevealSide, RevealUp});
    if (reveals.IsEmpty()) return;
    const char* message =
        Has(table, Wall) ? "The recommended elements for reveal were not found in Favorites. 'qlmrk wall' will be "
                           "used to create these elements.\nMissing element names:"
                         : "The recommended elements for reveal were not found in Favorites. Default tool settings "
                           "will be used to create these elements.\nMissing element names:";
    report_error(ReportFunction, MissingText(message, reveals), NoError, APINULLGuid);
}

// The name written into a material text: between its first "@" and the next, or the end.
GS::UniString NameFromMaterial(const GS::UniString& text)
{
    // The added "@" makes sure a closing one is found. "Paint@Tile A@x" becomes "paint@tile a@x@"
    // with marks at 5 and 12, so 6 characters from 6 on give "tile a". The text must hold an "@"
    // of its own, which the caller checks.
    const GS::UniString lower = text.ToLowerCase() + "@";
    const UIndex first = lower.FindFirst('@');
    const UIndex next = lower.FindFirst('@', first + 1);
    GS::UniString name = lower.GetSubstring(first + 1, next - first - 1);
    name.Trim();
    return name;
}

}  // namespace

// ---- the table ----

const API_ElemTypeID FinishFavoriteTypes[8] = {API_WindowID, API_DoorID,   API_WallID, API_ColumnID,
                                               API_SlabID,   API_ObjectID, API_ZoneID, API_BeamID};

GS::UniString FavoriteKey(const GS::UniString& name)
{
    // Names that differ only in case or outer blanks share one key, so lookups must go through the
    // same form.
    GS::UniString key = name.ToLowerCase();
    key.Trim();
    return key;
}

bool MatarialToFavorite_Collect(FavoriteTable& table)
{
    table.Clear();
    // The order of the types settles clashes: if a wall and a slab Favorite share a key, the wall
    // comes first and is kept.
    for (const API_ElemTypeID type : FinishFavoriteTypes) {
        short count = 0;
        GS::Array<GS::UniString> names;
        if (GetFavoriteNamesByType(type, count, names) != NoError) continue;
        for (const GS::UniString& name : names) {
            const GS::UniString key = FavoriteKey(name);
            if (table.ContainsKey(key)) continue;
            MatarialToFavorite entry;
            entry.name = key;
            // The host is asked by the original spelling, since the key may differ from it in case
            // and blanks.
            entry.hostName = name;
            entry.type = type;
            if (type == API_SlabID) SlabFavorite_Read(name, entry);
            table.Add(key, entry);
        }
    }
    if (table.IsEmpty()) {
        report_error(ReportFunction, "Recommended items not found in favorites", NoError, APINULLGuid);
        return false;
    }
    ReportMissing(table);
    return true;
}

void Favorite_ResolveOtd(MatarialToFavorite& favorite, const FinishMaterial& material, TypeOtd typeOtd,
                         Int32 requestedType, ParamDict& layerDict, const ParamValue& layerRule,
                         const GS::UniString& typeText, FavoriteTable& table)
{
    if (table.IsEmpty()) return;
    // Copied because favorite is overwritten below while the old name is still needed.
    const GS::UniString candidate = favorite.name;
    const auto matches = [&](const GS::UniString& key) {
        const MatarialToFavorite* entry = table.GetPtr(key);
        // An object is accepted whatever type was asked for, as walls, slabs and beams can all be
        // drawn with one.
        return entry != nullptr && (entry->type == requestedType || entry->type == API_ObjectID);
    };
    const auto take = [&](const GS::UniString& key) {
        // Layers are read before the copy, so the piece receives them too. The key must be in the
        // table, which the callers test beforehand.
        MatarialToFavorite_ReadLayers(layerRule, layerDict, key, table);
        favorite = *table.GetPtr(key);
    };
    // This relies on the order of the enum: types numbered from TypeOtd_Floor to TypeOtd_Cornice
    // may be chosen by the type text.
    const bool byTypeText = typeOtd >= TypeOtd_Floor && typeOtd <= TypeOtd_Cornice;
    if (byTypeText && !typeText.IsEmpty()) {
        const GS::UniString key = FavoriteKey(typeText);
        if (matches(key)) return take(key);
        // The underscores stop a short text from matching inside a longer one: "A1" finds
        // "qlmrk_a1_floor" but not "qlmrk_a12_floor". The first entry that also has a fitting type
        // is taken.
        const GS::UniString pattern = "_" + typeText.ToLowerCase() + "_";
        for (const auto& entry : table) {
            if (entry.key.Contains(pattern) && entry.key.Contains(TypePrefix) && matches(entry.key))
                return take(entry.key);
        }
    }
    if (typeOtd == TypeOtd_Skirting || typeOtd == TypeOtd_Cornice) {
        const GS::UniString name =
            !candidate.IsEmpty() ? candidate : GS::UniString(typeOtd == TypeOtd_Skirting ? Skirting : Cornice);
        // Reset first, so a name that leads to no beam or object does not survive; the last line
        // of the method then supplies the type alone.
        favorite = MatarialToFavorite();
        const MatarialToFavorite* entry = table.GetPtr(name);
        if (entry != nullptr && (entry->type == API_BeamID || entry->type == API_ObjectID)) favorite = *entry;
    } else {
        if (material.text.Contains('@')) {
            const GS::UniString name = NameFromMaterial(material.text);
            // The joined name is the more specific and goes first: with "tile" in the material and
            // the candidate "qlmrk floor" it looks for "tile_qlmrk floor", then for "tile".
            if (!candidate.IsEmpty() && matches(name + "_" + candidate)) return take(name + "_" + candidate);
            if (matches(name)) return take(name);
        }
        if (!candidate.IsEmpty() && matches(candidate)) return take(candidate);
        // The default is looked for only while no type is settled; a favorite that has one is kept
        // even if its name matched nothing.
        if (favorite.type == 0) {
            const GS::UniString fallback = Favorite_DefaultName(typeOtd, requestedType, table);
            // Preset because Favorite_RequiredType writes to it for reveals alone. A reveal asked
            // for as a beam without a "qlmrk reveal up" Favorite gets the wall's name and the wall
            // type, so the wall Favorite passes the test.
            Int32 required = requestedType;
            Favorite_RequiredType(typeOtd, requestedType, required, table);
            const MatarialToFavorite* entry = table.GetPtr(fallback);
            if (entry != nullptr && (entry->type == required || entry->type == API_ObjectID)) return take(fallback);
        }
    }
    // Drawing chooses its drawer by the favorite's type, so a piece without a Favorite still needs
    // one.
    if (favorite.name.IsEmpty()) favorite.type = requestedType;
}

void MatarialToFavorite_ReadLayers(const ParamValue& layerRule, ParamDict& layerDict, const GS::UniString& key,
                                   FavoriteTable& table)
{
    MatarialToFavorite* entry = table.GetPtr(key);
    if (entry == nullptr || entry->layersRead) return;
    // Set before the attempt, so a Favorite whose layers cannot be read is not tried again for
    // each piece.
    entry->layersRead = true;
    API_Element element;
    if (!FavoriteElement_Get(entry->hostName.IsEmpty() ? entry->name : entry->hostName, element)) return;
    // The rule goes in under its raw name, and ReadMaterial's results are fetched under that name.
    // A dictionary without the slot ends the read, as nothing is added to it here.
    ParamValue* slot = layerDict.GetPtr(layerRule.rawName);
    if (slot == nullptr) return;
    *slot = layerRule;
    ParamCompositeTable composites;
    bool allLayers = false;
    if (!ParamHelpers::ReadMaterial(element, layerDict, composites, allLayers)) return;
    const ParamValue* read = layerDict.GetPtr(layerRule.rawName);
    const ParamComposite* composite = composites.GetPtr(layerRule.rawName);
    // All three must hold before the layers are touched; otherwise the entry keeps them as they
    // were.
    if (read == nullptr || !read->isValid || composite == nullptr) return;
    // A wall Favorite's finish is on the side it faces; every other reads from its first layer.
    GS::UniString favoriteWords;
    LayerNotation_Read(*composite, element.header.type.typeID == API_WallID && element.wall.flipped, entry->layers,
                       favoriteWords, true);
}

GS::UniString Favorite_DefaultName(TypeOtd typeOtd, Int32 requestedType, const FavoriteTable& table)
{
    switch (typeOtd) {
        case TypeOtd_WallMain:
        case TypeOtd_WallUp:
        case TypeOtd_WallDown:
        case TypeOtd_Column: return Wall;
        case TypeOtd_RevealMain:
        case TypeOtd_RevealUp:
        case TypeOtd_RevealDown: {
            const char* reveal = requestedType == API_BeamID ? RevealUp : RevealSide;
            // Falls back to the wall Favorite's name without checking that it exists; the caller
            // looks the name up anyway.
            return Has(table, reveal) ? reveal : Wall;
        }
        case TypeOtd_Floor: return requestedType == API_WallID ? Wall : Floor;
        case TypeOtd_Ceil:
            // A ceiling piece drawn as a wall prefers the side Favorite, then the wall one. The
            // plain ceiling name comes last and can then help only if it belongs to an object.
            if (requestedType != API_WallID) return Ceil;
            if (Has(table, CeilSide)) return CeilSide;
            return Has(table, Wall) ? Wall : Ceil;
        default: return GS::UniString();
    }
}

void Favorite_RequiredType(TypeOtd typeOtd, Int32 requestedType, Int32& requiredType, const FavoriteTable& table)
{
    // Outside the reveal range the caller's value stays untouched. The test expects the three
    // reveal types to lie next to each other in the enum.
    if (typeOtd < TypeOtd_RevealMain || typeOtd > TypeOtd_RevealDown) return;
    // A beam is required only if it was asked for and has its own Favorite, in step with the name
    // Favorite_DefaultName returns.
    requiredType = requestedType == API_BeamID && Has(table, RevealUp) ? API_BeamID : API_WallID;
}

bool Favorite_CreateOtd(TypeOtd typeOtd, const GS::UniString& name, const GS::UniString& folder)
{
    API_Element element;
    API_ElementMemo memo;
    bool read = false;
    bool withMemo = false;
    switch (typeOtd) {
        case TypeOtd_WallMain:
        case TypeOtd_WallUp:
        case TypeOtd_WallDown:
        case TypeOtd_RevealMain:
        case TypeOtd_RevealDown: read = Wall_GetDefault("", typeOtd, element); break;
        // The upper reveal is stored as a beam, while the other reveals are walls; this matches
        // the separate names for up and side.
        case TypeOtd_RevealUp:
        case TypeOtd_Skirting:
        case TypeOtd_Cornice:
            read = Beam_GetDefault("", typeOtd, element, memo);
            withMemo = true;
            break;
        case TypeOtd_Floor:
        case TypeOtd_Ceil: read = Slab_GetDefault("", typeOtd, element); break;
        default: return false;
    }
    // Without a name nothing is stored, and the result only tells whether the settings could be
    // read.
    if (!read || name.IsEmpty()) {
        ACAPI_DisposeElemMemoHdls(&memo);
        return read;
    }
    API_Favorite favorite;
    favorite.name = name;
    favorite.element = element;
    if (!folder.IsEmpty()) favorite.folder = GS::Array<GS::UniString>{folder};
    FinishClassMap classMap;
    FinishClassItems classItems;
    // Read afresh, so the new Favorite takes its class from the current cache and does not need
    // tables from the caller.
    FinishClassification_Read(classMap, classItems);
    const API_Guid item = TypeOtd_ToClassification(typeOtd, classMap);
    if (item != APINULLGuid) {
        for (const auto& entry : classMap) {
            // The Favorite needs the item's system as well, and the map holds both. An item may be
            // entered under several ids, so the first hit is enough.
            if (entry.value.item.guid != item) continue;
            favorite.classifications = GS::Array<GS::Pair<API_Guid, API_Guid>>{{entry.value.system.guid, item}};
            break;
        }
    }
    if (withMemo) favorite.memo = memo;
    ACAPI_DisposeElemMemoHdls(&memo);
    const GSErrCode err = ACAPI_Favorite_Create(favorite);
    if (favorite.memo) ACAPI_DisposeElemMemoHdls(&*favorite.memo);
    if (err != NoError) {
        report_error("Favorite_CreateOtd", "ACAPI_Favorite_Create", err, APINULLGuid);
        return false;
    }
    return true;
}

// ---- readers of a Favorite's element ----

bool FavoriteElement_Get(const GS::UniString& name, API_Element& element)
{
    if (name.IsEmpty()) return false;
    API_Favorite favorite;
    favorite.name = name;
    // On failure the caller's element is left as it was.
    if (ACAPI_Favorite_Get(&favorite) != NoError) return false;
    element = favorite.element;
    return true;
}

bool FavoriteElement_GetWithMemo(const GS::UniString& name, API_Element& element, API_ElementMemo& memo)
{
    if (name.IsEmpty()) return false;
    API_Favorite favorite;
    favorite.name = name;
    // The host fills the memo only when the optional holds one, so an empty memo is put in before
    // the call.
    favorite.memo.emplace();
    if (ACAPI_Favorite_Get(&favorite) != NoError) {
        ACAPI_DisposeElemMemoHdls(&*favorite.memo);
        return false;
    }
    element = favorite.element;
    // The handles pass to the caller here. What the caller's memo held before is not released,
    // which is why the functions in FinishDefaults.cpp clear it first.
    memo = *favorite.memo;
    return true;
}

Int32 FavoriteElement_GetType(const GS::UniString& name)
{
    API_Element element;
    // 0 stands for no such Favorite, the same value Favorite_ResolveOtd treats as a type not yet
    // settled.
    if (!FavoriteElement_Get(name, element)) return 0;
    return element.header.type.typeID;
}

}  // namespace Roombook
