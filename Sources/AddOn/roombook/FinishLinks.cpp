/*
 * Builds, for each zone, a table of the finishing elements linked to it, grouped by base element
 * and then by finishing type. Linked elements are first sorted by classification and element type,
 * then placed under their base elements; floor-classified beams without a base go under the zone
 * itself. The null guid as a base key means that the base is unknown. The existing flag and the
 * refused set are shared by all zones of a call and only gain entries.
 */
#include "roombook/FinishLinks.hpp"

#include "API/ElementFilter.hpp"
#include "ElementTypes.hpp"
#include "LinkedElements.hpp"
#include "roombook/ReadCache.hpp"

namespace Roombook {

namespace {

constexpr Int32 SkirtingType = TypeOtd_Skirting;

void ReadOneZone(const API_Guid& zone, const GS::HashTable<API_Guid, bool>& linked, const FinishClassItems& classItems,
                 const FinishClassMap& classMap, const API_Guid& floorsItem, FinishLinkTable& table, bool& hasExisting,
                 GS::HashTable<API_Guid, bool>& refused, ReadCache& cache)
{
    FinishElementTypes types;
    GS::HashTable<API_Guid, bool> floorBeams;
    for (const auto& link : linked) {
        const API_Guid& element = link.key;
        API_Guid item;
        // Elements outside the finish classes stop here, so neither the types nor the refused set
        // receives them.
        if (!ReadCache_FindClassificationIn(element, classItems, item, &cache)) continue;
        const Int32 elementType = GetElemTypeIdByGuid(element);
        const Int32 typeOtd = Classification_ToTypeOtd(item, classMap, elementType);
        if (FinishType_FitsElementType(typeOtd, elementType)) {
            if (!types.ContainsKey(element)) types.Add(element, typeOtd);
            // A beam that carries the floors item yet resolves to skirting is also kept apart with
            // its link value, since it may have no base element to be found under.
            if (typeOtd == SkirtingType && elementType == API_BeamID && floorsItem != APINULLGuid && item == floorsItem)
                floorBeams.Put(element, link.value);
        }
        // Also runs for elements whose type did not fit and for zones already in the table; the
        // lookup spares a second filter call when several zones share an element.
        if (!refused.ContainsKey(element) && !ACAPI_Element_Filter(element, APIFilt_InMyWorkspace, APIVarId_Generic, APINULLGuid))
            refused.Add(element, true);
    }
    if (table.ContainsKey(zone)) return;
    ZoneFinishLinks zoneLinks;
    // The base links must come first: the beam step searches them to tell which beams already have
    // a base.
    FinishLinks_ReadBaseLinks(zoneLinks, types, hasExisting);
    FinishLinks_AddUnlinkedBeams(zone, floorBeams, zoneLinks, hasExisting);
    table.Add(zone, std::move(zoneLinks));
}

}  // namespace

FinishLinkTable& FinishLinks_ReadZoneFinishes(FinishLinkTable& table, const GS::Array<API_Guid>& zones,
                                              const FinishClassItems& classItems, const FinishClassMap& classMap,
                                              bool& hasExisting, GS::HashTable<API_Guid, bool>& refused,
                                              ReadCache& cache)
{
    LinkMap zoneLinks;
    Int32 status = LinkStatus::Unchanged;
    if (!SyncGetParentelement(zones, zoneLinks, "zone", status)) return table;
    const API_Guid floorsItem = TypeOtd_ToClassification(TypeOtd_Floor, classMap);
    for (const auto& zone : zoneLinks)
        ReadOneZone(zone.key, zone.value, classItems, classMap, floorsItem, table, hasExisting, refused, cache);
    return table;
}

void FinishLinks_ReadBaseLinks(ZoneFinishLinks& zoneLinks, const FinishElementTypes& types, bool& hasExisting)
{
    const GS::Array<API_Guid> finishes = types.GetKeys();
    BaseFinishLinks baseLinks;
    Int32 status = LinkStatus::Unchanged;
    if (SyncGetSubelements(finishes, baseLinks, "base element", status)) {
        FinishLinks_AddBaseLinks(zoneLinks, types, baseLinks, hasExisting);
        return;
    }
    // Base elements unknown: the finishes stay reusable by kind alone.
    for (const auto& finish : types) zoneLinks[APINULLGuid][finish.value].Put(finish.key, true);
}

// Files each finish under its base and type. A finish linked to two bases is entered under both;
// one missing from types, such as one that did not fit its element type, is passed over.
void FinishLinks_AddBaseLinks(ZoneFinishLinks& zoneLinks, const FinishElementTypes& types,
                              const BaseFinishLinks& baseLinks, bool& hasExisting)
{
    for (const auto& base : baseLinks) {
        for (const auto& finish : base.value) {
            const Int32* typeOtd = types.GetPtr(finish.key);
            if (typeOtd == nullptr) continue;
            GS::HashTable<API_Guid, bool>& set = zoneLinks[base.key][*typeOtd];
            if (!set.ContainsKey(finish.key)) set.Add(finish.key, true);
            hasExisting = true;
        }
    }
}

void FinishLinks_AddUnlinkedBeams(const API_Guid& zone, const GS::HashTable<API_Guid, bool>& floorBeams,
                                  ZoneFinishLinks& zoneLinks, bool& hasExisting)
{
    // The zone's guid becomes a base key below, and a null one would mean an unknown base.
    if (zone == APINULLGuid) return;
    for (const auto& beam : floorBeams) {
        bool linked = false;
        for (const auto& base : zoneLinks) {
            if (base.key == APINULLGuid) continue;
            const GS::HashTable<API_Guid, bool>* set = base.value.GetPtr(SkirtingType);
            if (set != nullptr && set->ContainsKey(beam.key)) linked = true;
        }
        bool value = beam.value;
        // The beam leaves the unknown base whether linked or not, so that it is not listed twice.
        // Its value stays true only if both are: a link value of false with a stored true gives
        // false.
        if (auto* unknownBase = zoneLinks.GetPtr(APINULLGuid)) {
            if (auto* set = unknownBase->GetPtr(SkirtingType); set != nullptr && set->ContainsKey(beam.key)) {
                value = beam.value && set->Get(beam.key);
                set->Delete(beam.key);
            }
        }
        if (linked) continue;
        zoneLinks[zone][SkirtingType].Put(beam.key, value);
        hasExisting = true;
    }
}

// Decides which finishes ReadOneZone keeps. A roof passes as a floor but not as a ceiling, a beam
// passes as skirting but not as a floor, and types not listed accept any element.
bool FinishType_FitsElementType(Int32 typeOtd, Int32 elementType)
{
    switch (typeOtd) {
        // Any band may be drawn from a beam Favorite, and a reveal head always is; it keeps the
        // wall class of its band.
        case TypeOtd_WallMain:
        case TypeOtd_WallUp:
        case TypeOtd_WallDown:
        case TypeOtd_Column:
        case TypeOtd_RevealMain:
        case TypeOtd_RevealUp:
        case TypeOtd_RevealDown:
        case TypeOtd_Skirting:
        case TypeOtd_Cornice:
            return elementType == API_WallID || elementType == API_BeamID || elementType == API_ObjectID;
        case TypeOtd_Floor:
            return elementType == API_WallID || elementType == API_ObjectID || elementType == API_SlabID ||
                   elementType == API_RoofID;
        case TypeOtd_Ceil:
            return elementType == API_WallID || elementType == API_ObjectID || elementType == API_SlabID;
        default:
            return true;
    }
}

}  // namespace Roombook
