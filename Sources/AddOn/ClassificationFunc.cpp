/*
 * Loads the host's classification systems and item trees into the shared PropertyCache and answers
 * lookups from there. The main table leads from system key and item key to a record; a second one,
 * derived from it, leads from GUIDs back to those keys, so a GUID lookup finds the keys first and
 * the record after. The lookups go through EnsureClassificationCache, which fills the tables on
 * first use and remembers a failure. SetAutoclass takes the marked item from the same tables and
 * assigns it to unclassified elements.
 */
#include "ClassificationFunc.hpp"

#include "API/ErrorCodes.hpp"
#include "Definitions.hpp"
#include "GS/Array.hpp"
#include "GS/Pair.hpp"
#include "PropertyCache.hpp"
#include "Reporter.hpp"

namespace {

using ClassificationFunc::ClassificationDict;
using ClassificationFunc::ClassificationValues;

// Key of the entry that stands for the system itself. ClassificationReader.cpp looks up the same
// text, so the two must change together.
const GS::UniString SystemKey = "@system@";

// The marker may stand anywhere in the description and in any letter case.
bool IsClassMarked(const API_ClassificationItem& item)
{
    const GS::UniString description = item.description.ToLowerCase();
    return description.Contains("quill_mark_class") || description.Contains("quillmark_class") ||
           description.Contains("quillmarkclass");
}

GS::UniString Trimmed(GS::UniString text)
{
    text.Trim();
    return text;
}

// The pointer goes into the cache's tables and must not be kept across a refill, which clears
// them.
const ClassificationValues* FindEntry(const GS::UniString& systemKey, const GS::UniString& itemKey)
{
    const ClassificationDict* items = PropertyCache::Instance().classificationByName.GetPtr(systemKey);
    return items != nullptr ? items->GetPtr(itemKey) : nullptr;
}

// Per system: the null GUID to the key it was first met under, every item GUID to its item key.
void IndexByGuid(PropertyCache& cache)
{
    for (const auto& system : cache.classificationByName) {
        const ClassificationValues* own = system.value.GetPtr(SystemKey);
        // The table that holds only the marker item has no system entry and is passed over here.
        if (own == nullptr) continue;
        const API_Guid& systemGuid = own->system.guid;
        // A system can be stored under its name and under name plus version; the second one met
        // adds nothing new.
        if (cache.classificationByGuid.ContainsKey(systemGuid)) continue;
        GS::HashTable<API_Guid, GS::UniString> keys;
        keys.Add(APINULLGuid, system.key);
        // The null GUID is reserved for the system key, so entries without an item GUID stay out.
        // A marked item occurs under its ID and under the marker key; Put lets the later one
        // replace the earlier, and both lead to the same item.
        for (const auto& entry : system.value)
            if (entry.value.item.guid != APINULLGuid) keys.Put(entry.value.item.guid, entry.key);
        cache.classificationByGuid.Add(systemGuid, keys);
    }
}

// Depth first; the parent record travels along so that no item is asked for twice.
void GatherChildren(const API_ClassificationItem& parent, ClassificationDict& items,
                    const API_ClassificationSystem& system)
{
    GS::Array<API_ClassificationItem> children;
    const GSErrCode err = ACAPI_Classification_GetClassificationItemChildren(parent.guid, children);
    if (err != NoError) {
        report_error("ClassificationFunc::GatherAllDescendantOfClassification",
                     "ACAPI_Classification_GetClassificationItemChildren", err, parent.guid);
        // Only this branch is lost; the caller goes on with the remaining siblings.
        return;
    }
    for (const API_ClassificationItem& child : children) {
        // Stored before its own children are visited, so among equal IDs the item met first in
        // this order keeps the key.
        StoreClassificationItem(child, parent, items, system);
        GatherChildren(child, items, system);
    }
}

}  // namespace

void StoreClassificationItem(const API_ClassificationItem& item, const API_ClassificationItem& parent,
                             ClassificationDict& items, const API_ClassificationSystem& system)
{
    // GetAllClassification relies on the empty case: it stores a blank item, which has no ID and
    // so becomes the system's entry.
    const GS::UniString key = item.id.IsEmpty() ? SystemKey : item.id.ToLowerCase();
    // IDs differing only in letter case share a key: after "A1", a later "a1" is not added.
    if (!items.ContainsKey(key)) items.Add(key, ClassificationValues{system, item, parent.id.ToLowerCase(), key});
    if (IsClassMarked(item))
        items.Put(RuleWord::ClassMarker, ClassificationValues{system, item, {}, RuleWord::ClassMarker});
}

namespace ClassificationFunc {

void GatherAllDescendantOfClassification(const API_Guid& itemGuid, ClassificationDict& items,
                                         const API_ClassificationSystem& system)
{
    // The record is fetched for its ID, which becomes the parentKey of the direct children; the
    // item itself is not stored.
    API_ClassificationItem parent;
    parent.guid = itemGuid;
    // An unknown item keeps only its GUID; the children call that follows reports it.
    if (ACAPI_Classification_GetClassificationItem(parent) != NoError) {
        parent = API_ClassificationItem();
        parent.guid = itemGuid;
    }
    GatherChildren(parent, items, system);
}

GSErrCode GetAllClassification(SystemDict& systems)
{
    GS::Array<API_ClassificationSystem> all;
    const GSErrCode err = ACAPI_Classification_GetClassificationSystems(all);
    if (err != NoError) {
        report_error("ClassificationFunc::GetAllClassification", "ACAPI_Classification_GetClassificationSystems", err,
                     APINULLGuid);
        return err;
    }
    for (const API_ClassificationSystem& system : all) {
        // A system "Main" of version "2.0" gets the keys "main" and "main v2.0".
        const GS::UniString nameKey = Trimmed(system.name.ToLowerCase());
        const GS::UniString versionKey =
            Trimmed(system.name.ToLowerCase() + " v" + system.editionVersion.ToLowerCase());
        const bool hadMarker = systems.ContainsKey(RuleWord::ClassMarker);
        // Skipped only when both keys are taken. A second edition of "Main" shares the name key,
        // but its version key is still free, so it is read.
        if (systems.ContainsKey(nameKey) && systems.ContainsKey(versionKey)) continue;

        GS::Array<API_ClassificationItem> roots;
        const GSErrCode rootErr = ACAPI_Classification_GetClassificationSystemRootItems(system.guid, roots);
        if (rootErr != NoError) {
            report_error("ClassificationFunc::GetAllClassification",
                         "ACAPI_Classification_GetClassificationSystemRootItems", rootErr, system.guid);
            // One unreadable system does not stop the others, and the function still returns
            // NoError.
            continue;
        }
        ClassificationDict items;
        for (const API_ClassificationItem& root : roots) {
            // The blank parent gives roots an empty parentKey, which is where
            // GetClassificationPath stops.
            StoreClassificationItem(root, API_ClassificationItem(), items, system);
            GatherChildren(root, items, system);
        }
        // Must come before the system entry is stored, since that entry would make every table
        // non-empty.
        if (items.IsEmpty()) continue;

        StoreClassificationItem(API_ClassificationItem(), API_ClassificationItem(), items, system);
        // The first system with a marked item supplies the marker. It is stored as a system of its
        // own, so that SetAutoclass finds it without knowing which system it belongs to.
        if (!hadMarker && items.ContainsKey(RuleWord::ClassMarker)) {
            ClassificationDict marker;
            marker.Add(RuleWord::ClassMarker, items.Get(RuleWord::ClassMarker));
            systems.Add(RuleWord::ClassMarker, marker);
        }
        systems.Add(nameKey, items);
        systems.Add(versionKey, items);
    }
    return NoError;
}

}  // namespace ClassificationFunc

void FillClassificationCache(PropertyCache& cache)
{
    cache.classificationByName.Clear();
    cache.classificationByGuid.Clear();
    cache.classificationPaths.Clear();
    // Set whatever the outcome, so that EnsureClassificationCache does not repeat a failed read at
    // every lookup.
    cache.classificationRead = true;
    if (ClassificationFunc::GetAllClassification(cache.classificationByName) == NoError) cache.classificationOk = true;
    // The table was cleared above and stays empty when the read fails, so this also resets a flag
    // left true by an earlier fill. A project without any items counts as unusable too.
    if (cache.classificationByName.IsEmpty()) cache.classificationOk = false;
    if (cache.classificationOk) IndexByGuid(cache);
}

bool EnsureClassificationCache()
{
    PropertyCache& cache = PropertyCache::Instance();
    if (cache.classificationOk) return true;
    // Already tried without success; only a refresh leads to another attempt.
    if (cache.classificationRead) return false;
    FillClassificationCache(cache);
    return cache.classificationOk;
}

API_ClassificationItem GetClassificationItemByGuids(const API_Guid& systemGuid, const API_Guid& itemGuid)
{
    if (!EnsureClassificationCache()) return {};
    const auto* keys = PropertyCache::Instance().classificationByGuid.GetPtr(systemGuid);
    if (keys == nullptr) return {};
    // Both keys come from the system's GUID table: the item's GUID gives the item key, the null
    // GUID the system key.
    const GS::UniString* itemKey = keys->GetPtr(itemGuid);
    const GS::UniString* systemKey = keys->GetPtr(APINULLGuid);
    if (itemKey == nullptr || systemKey == nullptr) return {};
    const ClassificationValues* entry = FindEntry(*systemKey, *itemKey);
    return entry != nullptr ? entry->item : API_ClassificationItem();
}

API_Guid GetClassificationItemGuid(const GS::UniString& systemKey, const GS::UniString& itemKey)
{
    if (!EnsureClassificationCache()) return APINULLGuid;
    const ClassificationValues* entry = FindEntry(systemKey, itemKey);
    return entry != nullptr ? entry->item.guid : APINULLGuid;
}

GS::UniString GetClassificationSystemName(const API_Guid& systemGuid)
{
    if (!EnsureClassificationCache()) return {};
    const auto* keys = PropertyCache::Instance().classificationByGuid.GetPtr(systemGuid);
    if (keys == nullptr) return {};
    const GS::UniString* systemKey = keys->GetPtr(APINULLGuid);
    return systemKey != nullptr ? *systemKey : GS::UniString();
}

void GetClassificationPath(const API_ClassificationItem& item, const ClassificationDict& items, GS::UniString& path)
{
    if (!EnsureClassificationCache()) return;
    GS::UniString key = item.id.ToLowerCase();
    // A table made by hand may hold a loop of parents; no path is longer than the table.
    for (USize step = 0; step < items.GetSize(); ++step) {
        const ClassificationValues* entry = items.GetPtr(key);
        if (entry == nullptr) return;
        // With parents A.1 and A, the item A.1.2 builds up "A.1.2", then "A.1/A.1.2", then
        // "A/A.1/A.1.2". The IDs keep their original letter case, as only the keys are lowered.
        path = path.IsEmpty() ? entry->item.id : entry->item.id + "/" + path;
        const GS::UniString& parentKey = entry->parentKey;
        // Ends at a root, at an item that is its own parent, and at a parent the table does not
        // hold.
        if (parentKey.IsEmpty() || parentKey == key || !items.ContainsKey(parentKey)) return;
        key = parentKey;
    }
}

void SetAutoclass(const API_Guid& elemGuid)
{
    if (!EnsureClassificationCache()) return;
    const ClassificationValues* marker = FindEntry(RuleWord::ClassMarker, RuleWord::ClassMarker);
    if (marker == nullptr) return;
    GS::Array<GS::Pair<API_Guid, API_Guid>> pairs;
    GSErrCode err = ACAPI_Element_GetClassificationItems(elemGuid, pairs);
    if (err != NoError) {
        report_error("SetAutoclass", "ACAPI_Element_GetClassificationItems", err, elemGuid);
        return;
    }
    // One pair with a real item is enough to leave the element alone; pairs with a null item do
    // not count as a classification.
    for (const auto& pair : pairs)
        if (pair.second != APINULLGuid) return;
    err = ACAPI_Element_AddClassificationItem(elemGuid, marker->item.guid);
    if (err != NoError) report_error("SetAutoclass", "ACAPI_Element_AddClassificationItem", err, elemGuid);
}
