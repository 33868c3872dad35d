/*
 * Finds the classification items whose descriptions carry a finishing id and translates between
 * such items and finishing types. FinishClassification_Read scans the classification cache, fills
 * the caller's two tables and leaves copies in PropertyCache. The lookups work on the map they are
 * given, so it must be filled first; an empty map yields a null item or TypeOtd_None. The two
 * directions are not exact inverses: the three reveal types share one item, which comes back as
 * TypeOtd_RevealMain.
 */
#include "roombook/materials/FinishClasses.hpp"

#include "GS/Array.hpp"
#include "PropertyCache.hpp"

namespace Roombook {

namespace {

// The marker and the words below must stay in lower case, because descriptions are lowered before
// they are searched.
const GS::UniString FinishMarker = "quill_mark_fin_";

// The order matters only for which id an item is entered under first.
const char* const ClassWords[] = {"class",   "walls",      "down_walls", "reveals", "windows_reveals",
                                  "doors_reveals", "columns", "ceil_beams", "wall_beams", "floors",
                                  "skirting", "cornice",   "ceils"};

const GS::Array<GS::UniString>& FullIds()
{
    // Built at the first call and kept, so a scan over many items does not join the ids again for
    // each one.
    static const GS::Array<GS::UniString> ids = [] {
        GS::Array<GS::UniString> made;
        for (const char* word : ClassWords) made.Push(FinishMarker + word);
        return made;
    }();
    return ids;
}

const API_Guid* ItemOf(const FinishClassMap& classMap, const char* word)
{
    // The pointer leads into the map itself, so it must not be kept across a change to the map.
    const ClassificationFunc::ClassificationValues* found = classMap.GetPtr(FinishClass_FullId(word));
    return found != nullptr ? &found->item.guid : nullptr;
}

bool IsItem(const API_Guid& itemGuid, const FinishClassMap& classMap, const char* word)
{
    const API_Guid* item = ItemOf(classMap, word);
    return item != nullptr && *item == itemGuid;
}

}  // namespace

GS::UniString FinishClass_FullId(const char* word) { return FinishMarker + word; }

void FinishClassification_Read(FinishClassMap& classMap, FinishClassItems& classItems)
{
    // Leaving before the two Clear calls is what lets the tables keep their content when no cache
    // is available.
    if (!EnsureClassificationCache()) return;
    classMap.Clear();
    classItems.Clear();
    // Systems are filed under two keys and some items twice; the first entry wins anyway.
    for (const auto& system : PropertyCache::Instance().classificationByName) {
        for (const auto& entry : system.value) {
            const ClassificationFunc::ClassificationValues& values = entry.value;
            const GS::UniString description = values.item.description.ToLowerCase();
            // A cheap first test: an item without the marker cannot hold one of the full ids.
            if (!description.Contains(FinishMarker)) continue;
            for (const GS::UniString& id : FullIds()) {
                if (!description.Contains(id)) continue;
                // One description may hold several ids, and its item is then entered under each of
                // them, but only once in the set of items.
                if (!classMap.ContainsKey(id)) classMap.Add(id, values);
                if (!classItems.ContainsKey(values.item.guid)) classItems.Add(values.item.guid, true);
            }
        }
    }
    // The copies are replaced even when the scan found nothing, so the shared tables never lag
    // behind the caller's.
    PropertyCache& cache = PropertyCache::Instance();
    cache.finishClassMap = classMap;
    cache.finishClassItems = classItems;
}

API_Guid TypeOtd_ToClassification(Int32 typeOtd, const FinishClassMap& classMap)
{
    const char* first = nullptr;
    const char* second = nullptr;
    switch (typeOtd) {
        case TypeOtd_WallMain:
        case TypeOtd_WallUp: first = "walls"; break;
        case TypeOtd_WallDown:
            first = "down_walls";
            second = "walls";
            break;
        case TypeOtd_RevealMain:
        case TypeOtd_RevealUp:
        case TypeOtd_RevealDown:
            first = "reveals";
            second = "walls";
            break;
        case TypeOtd_Column: first = "columns"; break;
        case TypeOtd_Floor: first = "floors"; break;
        case TypeOtd_Ceil: first = "ceils"; break;
        case TypeOtd_Skirting: first = "skirting"; break;
        case TypeOtd_Cornice: first = "cornice"; break;
        case TypeOtd_CeilBeam: first = "ceil_beams"; break;
        case TypeOtd_WallBeam: first = "wall_beams"; break;
        default: break;
    }
    // The words are tried from the most specific to the general. TypeOtd_WallDown tries
    // "down_walls", "walls" and "class"; TypeOtd_Floor has no second word, so the null is skipped
    // and it tries "floors" and "class".
    for (const char* word : {first, second, "class"}) {
        if (word == nullptr) continue;
        if (const API_Guid* item = ItemOf(classMap, word)) return *item;
    }
    return APINULLGuid;
}

TypeOtd Classification_ToTypeOtd(const API_Guid& itemGuid, const FinishClassMap& classMap, Int32 elementType)
{
    // An item for floors on a beam reads as TypeOtd_Skirting, and on other elements as
    // TypeOtd_Floor.
    const bool beam = elementType == 3;
    struct Entry {
        const char* word;
        TypeOtd type;
    };
    // The order decides when one item is entered under several words: an item marked for both
    // walls and columns reads as TypeOtd_WallMain. An item known only as "class" has no entry here
    // and gives TypeOtd_None.
    const Entry entries[] = {
        {"skirting", TypeOtd_Skirting},
        {"cornice", TypeOtd_Cornice},
        {"walls", TypeOtd_WallMain},
        {"down_walls", TypeOtd_WallDown},
        {"ceils", beam ? TypeOtd_Cornice : TypeOtd_Ceil},
        {"floors", beam ? TypeOtd_Skirting : TypeOtd_Floor},
        {"columns", TypeOtd_Column},
        {"reveals", TypeOtd_RevealMain},
        {"windows_reveals", TypeOtd_RevealMain},
        {"doors_reveals", TypeOtd_RevealMain},
        {"ceil_beams", TypeOtd_CeilBeam},
        {"wall_beams", TypeOtd_WallBeam},
    };
    for (const Entry& entry : entries)
        if (IsItem(itemGuid, classMap, entry.word)) return entry.type;
    return TypeOtd_None;
}

}  // namespace Roombook
