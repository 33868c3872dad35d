/*
 * Reads the classifications of the selected elements into one JSON text for the palette, and sets
 * one classification on the selection. Reading counts how many elements carry each system and item
 * pair and splits the pairs into shared and differing ones. Setting resolves the page's text to a
 * pair and adds the item inside one undoable command, counting successes and errors per element.
 * Both ways rely on the classification tables in the shared PropertyCache, which must be filled
 * before a path can be built or looked up. Exceptions end as error replies.
 */
#include "palette/ClassificationReplies.hpp"

#include <exception>

#include "API/Classifications.hpp"
#include "API/Undo.hpp"
#include "ClassificationFunc.hpp"
#include "CommonFunction.hpp"
#include "GS/HashTable.hpp"
#include "Helpers.hpp"
#include "PropertyCache.hpp"
#include "Reporter.hpp"
#include "palette/PaletteJson.hpp"
#include "palette/PaletteSelection.hpp"

namespace {

using Pair = GS::Pair<API_Guid, API_Guid>;  // system, item

// Two carried entries count as the same only when system and item both match.
struct PairKey {
    API_Guid system;
    API_Guid item;
    bool operator==(const PairKey& other) const { return system == other.system && item == other.item; }
};

// For names and paths, which are free text: escaping keeps a quote in them from ending the JSON
// string.
GS::UniString Quoted(const GS::UniString& text) { return "\"" + JsonEscape(text) + "\""; }

// Leaves the object open on purpose. Each caller adds the closing brace, with or without debug
// members before it.
GS::UniString Empty(const char* status) { return GS::UniString("{\"common\":true,\"commonPath\":[],\"differing\":[],\"options\":[],\"status\":\"") + status + "\""; }

GS::Ref<JS::Base> Text(const GS::UniString& text) { return GS::NewRef<JS::Value>(text); }

// The item's path in whichever cached system holds its GUID; "Unknown" when none does.
GS::UniString PathOfItem(const PropertyCache& cache, const API_Guid& itemGuid)
{
    // Goes through the entries one by one and stops at the first with this GUID. The whole table
    // of the system is handed on, since the path is built from it.
    for (const auto& system : cache.classificationByName)
        for (const auto& entry : system.value)
            if (entry.value.item.guid == itemGuid) {
                GS::UniString path;
                GetClassificationPath(entry.value.item, system.value, path);
                return path;
            }
    return "Unknown";
}

// Filled once; cleared with the classification cache. Every system key lists its items, so
// a path comes once per key.
const GS::Array<GS::UniString>& AllItemPaths(PropertyCache& cache)
{
    // An empty list is the sign that it is not filled yet, so there is no separate flag to keep in
    // step.
    if (cache.classificationPaths.IsEmpty())
        for (const auto& system : cache.classificationByName)
            for (const auto& entry : system.value) {
                GS::UniString path;
                GetClassificationPath(entry.value.item, system.value, path);
                if (!path.IsEmpty()) cache.classificationPaths.Push(path);  // the system's own entry has none
            }
    return cache.classificationPaths;
}

GS::UniString TextArray(const GS::Array<GS::UniString>& items)
{
    GS::UniString out = "[";
    for (UIndex i = 0; i < items.GetSize(); ++i) out += (i > 0 ? "," : "") + Quoted(items[i]);
    return out + "]";
}

// With three elements that all carry Q while two carry P, Q becomes "commonPath", P goes to
// "differing" with count 2 of total 3, and "common" is false. An empty selection gets the empty
// form with status "ok", before the cache is touched.
GS::UniString ClassificationJson(UInt32 elementLimit)
{
    const GS::Array<API_Guid> elements = LimitSelectionGuids(GetSelectedGuids(false, false), elementLimit);
    if (elements.IsEmpty()) return Empty("ok") + "}";
    PropertyCache& cache = PropertyCache::Instance();
    if (!cache.classificationRead) FillClassificationCache(cache);
    if (!EnsureClassificationCache() || cache.classificationByName.IsEmpty())
        return Empty("error") + ",\"debug_error\":\"ReadSystemDict failed\"}";

    // Pairs in the order they are first met.
    GS::Array<PairKey> pairs;
    // counts and paths run parallel to pairs, so all three must be extended together, as in the
    // branch below.
    GS::Array<Int32> counts;
    GS::Array<GS::UniString> paths;
    for (const API_Guid& element : elements) {
        GS::Array<Pair> carried;
        // An element that cannot be read is left out of the counts but stays in the total, so no
        // pair can then count as shared by all.
        if (ACAPI_Element_GetClassificationItems(element, carried) != NoError) continue;
        for (const Pair& pair : carried) {
            const PairKey key{pair.first, pair.second};
            UIndex at = 0;
            while (at < pairs.GetSize() && !(pairs[at] == key)) ++at;
            if (at == pairs.GetSize()) {
                pairs.Push(key);
                counts.Push(0);
                // The search through the cache is done once per distinct pair and not once per
                // element.
                paths.Push(PathOfItem(cache, pair.second));
            }
            ++counts[at];
        }
    }
    const Int32 total = static_cast<Int32>(elements.GetSize());
    // Turns false at the first pair that some element lacks. Elements without any classification
    // leave it true, with an empty "commonPath".
    bool common = true;
    GS::UniString commonPath;
    bool haveCommon = false;
    GS::UniString differing = "[";
    for (UIndex i = 0; i < pairs.GetSize(); ++i) {
        if (counts[i] == total) {
            // The first fully shared pair supplies the path. Further shared ones go into neither
            // list.
            if (!haveCommon) commonPath = paths[i];
            haveCommon = true;
            continue;
        }
        common = false;
        // The text starts as a lone bracket, so a length above 1 means that an entry is already
        // there and a comma is needed.
        if (differing.GetLength() > 1) differing += ",";
        differing += "{\"classification\": " + Quoted(paths[i]) + ",\"count\": " + GS::UniString::Printf("%d", counts[i]) +
                     ",\"total\": " + GS::UniString::Printf("%d", total) + "}";
    }
    differing += "]";
    GS::Array<GS::UniString> commonParts;
    // The page gets the path as its levels: "A > B" goes out as ["A","B"].
    if (haveCommon) SplitText(commonPath, " > ", commonParts, true);
    return "{\"common\": " + GS::UniString(common ? "true" : "false") + ",\"commonPath\": " + TextArray(commonParts) +
           ",\"differing\": " + differing + ",\"options\": " + TextArray(AllItemPaths(cache)) + ",\"status\": \"ok\"}";
}

// Builds a script object with real members, unlike GetClassification, whose reply is JSON text
// inside a string value.
GS::Ref<JS::Base> Reply(std::initializer_list<std::pair<const char*, GS::Ref<JS::Base>>> items)
{
    const GS::Ref<JS::Object> reply = GS::NewRef<JS::Object>();
    for (const auto& item : items) reply->AddItem(item.first, item.second);
    return reply;
}

// Has the same "success" member as a finished call, so the page can test that first; the counts
// are absent here.
GS::Ref<JS::Base> Refused(const GS::UniString& message)
{
    return Reply({{"success", GS::NewRef<JS::Value>(false)}, {"message", GS::NewRef<JS::Value>(message)}});
}

// The item whose path is the value, else "systemGuid:itemGuid"; false when neither names one.
bool FindItem(const GS::UniString& value, API_Guid& systemGuid, API_Guid& itemGuid)
{
    // Paths are tried first, so a value that equals a path is never read as a GUID pair. If
    // several entries have the same path, the first one met is taken.
    for (const auto& system : PropertyCache::Instance().classificationByName)
        for (const auto& entry : system.value) {
            GS::UniString path;
            GetClassificationPath(entry.value.item, system.value, path);
            // A system's own entry has an empty path; without this test an empty value would match
            // it.
            if (path.IsEmpty() || path != value) continue;
            systemGuid = entry.value.system.guid;
            itemGuid = entry.value.item.guid;
            return true;
        }
    GS::Array<GS::UniString> parts;
    // GUID texts contain no colon, so a valid pair splits into exactly two parts. Such a pair is
    // checked only for not being null and is not looked up in the cache.
    if (SplitText(value, ":", parts, false) != 2 || parts.GetSize() != 2) return false;
    systemGuid = APIGuidFromString(parts[0].ToUtf8().c_str());
    itemGuid = APIGuidFromString(parts[1].ToUtf8().c_str());
    return systemGuid != APINULLGuid && itemGuid != APINULLGuid;
}

}  // namespace

// Changes elements, so it has to run inside an undoable command, as SetClassification does. It
// returns NoError even when single elements fail, so that one failure does not undo the others;
// failures show only in counts, which is added to and not reset.
GSErrCode SetClassificationCommand(const GS::Array<API_Guid>& elements, const API_Guid& systemGuid,
                                   const API_Guid& itemGuid, ClassificationCounts& counts)
{
    for (const API_Guid& element : elements) {
        GS::Array<Pair> carried;
        bool already = false;
        // An element that already has the pair counts as a success and is not modified. If its
        // items cannot be read, the add is tried anyway.
        if (ACAPI_Element_GetClassificationItems(element, carried) == NoError)
            for (const Pair& pair : carried) already = already || (pair.first == systemGuid && pair.second == itemGuid);
        if (already) {
            ++counts.successCount;
            continue;
        }
        const GSErrCode err = ACAPI_Element_AddClassificationItem(element, itemGuid);
        if (err == NoError) {
            ++counts.successCount;
        } else {
            ++counts.errorCount;
            report_error("SetClassificationCommand", "ACAPI_Element_AddClassificationItem", err, element);
        }
    }
    return NoError;
}

// Failures keep the members of a normal reply, empty and with status "error", and add debug
// members, so the page can read the result the same way.
GS::Ref<JS::Base> GetClassification(UInt32 elementLimit)
{
    try {
        return Text(ClassificationJson(elementLimit));
    } catch (const std::exception& e) {
        return Text(Empty("error") + ",\"debug_error\":\"std::exception\",\"debug_exception\":\"" +
                    JsonEscape(GS::UniString(e.what())) + "\"}");
    } catch (...) {
        return Text(Empty("error") + ",\"debug_error\":\"unknown exception\"}");
    }
}

GS::Ref<JS::Base> SetClassification(GS::Ref<JS::Base> argument, UInt32 elementLimit)
{
    try {
        const GS::Ref<JS::Value> value = GS::DynamicCast<JS::Value>(argument);
        if (value == nullptr) return Refused("Expected classificationValue as string argument");
        const GS::UniString wanted = value->GetString();
        const GS::Array<API_Guid> elements = LimitSelectionGuids(GetSelectedGuids(false, true), elementLimit);
        if (elements.IsEmpty()) return Refused("No elements selected");
        // Must come before FindItem, which reads the cache directly and does not fill it.
        if (!EnsureClassificationCache() || PropertyCache::Instance().classificationByName.IsEmpty())
            return Refused("Failed to load classification systems");
        API_Guid systemGuid = APINULLGuid;
        API_Guid itemGuid = APINULLGuid;
        if (!FindItem(wanted, systemGuid, itemGuid)) return Refused("Classification not found: " + wanted);
        ClassificationCounts counts;
        // The whole selection is one step for undo. The command writes into counts by reference,
        // and the reply is built from it afterwards.
        const GSErrCode err = ACAPI_CallUndoableCommand("Set Classification", [&]() -> GSErrCode {
            return SetClassificationCommand(elements, systemGuid, itemGuid, counts);
        });
        // A step the host refused or failed changed nothing: it must not read as done.
        if (err != NoError) ++counts.errorCount;
        // Any error makes "success" false and the status "partial". With five elements of which
        // one is refused, successCount is 4 and errorCount 1, and the four changes stay.
        return Reply({{"success", GS::NewRef<JS::Value>(counts.errorCount == 0)},
                      {"successCount", GS::NewRef<JS::Value>(counts.successCount)},
                      {"errorCount", GS::NewRef<JS::Value>(counts.errorCount)},
                      {"status", GS::NewRef<JS::Value>(counts.errorCount == 0 ? "ok" : "partial")}});
    } catch (const std::exception& e) {
        return Refused(GS::UniString(e.what()));
    } catch (...) {
        return Refused("Unknown error");
    }
}
