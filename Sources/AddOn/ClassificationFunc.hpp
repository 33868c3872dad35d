#pragma once
// The project's classification systems and items as text-keyed tables in the property cache.
#include "API/APIGuid.hpp"
#include "API/Classifications.hpp"
#include "GS/HashTable.hpp"
#include "GS/Types.hpp"
#include "GS/UniString.hpp"

struct PropertyCache;

namespace ClassificationFunc {

struct ClassificationValues {
    API_ClassificationSystem system;
    API_ClassificationItem item;
    GS::UniString parentKey;  // the parent's ID in lower case; empty for a root item
    GS::UniString ownKey;     // the key the entry is stored under
};

// Item key (lower-case ID, "@system@" or "@quill_mark_class@") -> item.
using ClassificationDict = GS::HashTable<GS::UniString, ClassificationValues>;
// System key (lower-case name, and name + " v" + version) -> its items.
using SystemDict = GS::HashTable<GS::UniString, ClassificationDict>;
// Per system GUID: item GUID -> item key, and the null GUID -> system key.
using SystemGuidDict = GS::HashTable<API_Guid, GS::HashTable<API_Guid, GS::UniString>>;

// Reads every system with all its items into systems; the host's error code.
GSErrCode GetAllClassification(SystemDict& systems);
// Adds all descendants of the item, depth first.
void GatherAllDescendantOfClassification(const API_Guid& itemGuid, ClassificationDict& items,
                                         const API_ClassificationSystem& system);

}  // namespace ClassificationFunc

// Adds one item under its lower-case ID unless the key is taken; an item marked as the add-on's
// class item is also stored, replacing, under "@quill_mark_class@".
void StoreClassificationItem(const API_ClassificationItem& item, const API_ClassificationItem& parent,
                             ClassificationFunc::ClassificationDict& items, const API_ClassificationSystem& system);

// Empties and refills the classification tables of the cache.
void FillClassificationCache(PropertyCache& cache);
// Fills the tables once between refreshes; whether they are usable.
bool EnsureClassificationCache();

// The item of a system by GUIDs; an empty record when not found.
API_ClassificationItem GetClassificationItemByGuids(const API_Guid& systemGuid, const API_Guid& itemGuid);
// Both keys are expected in lower case; the null GUID when not found.
API_Guid GetClassificationItemGuid(const GS::UniString& systemKey, const GS::UniString& itemKey);
// The key the system was indexed under; empty when not found.
GS::UniString GetClassificationSystemName(const API_Guid& systemGuid);
// Prepends the IDs of the item and its ancestors to path, joined by "/", root first.
void GetClassificationPath(const API_ClassificationItem& item, const ClassificationFunc::ClassificationDict& items,
                           GS::UniString& path);

// Gives an element that has no classification in any system the add-on's class item.
void SetAutoclass(const API_Guid& elemGuid);
