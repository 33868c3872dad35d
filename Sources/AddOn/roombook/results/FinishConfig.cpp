/*
 * Tests whether the finishing classes and the link properties are set up, reports what is lacking
 * and gathers the messages that count against the setup in one text. FinishConfig_Check does the
 * work; the other two entry points call it with a freshly read item table or with a copy. An empty
 * class map ends the check at once, and so does a failure to load the property definitions, which
 * the link tests read from the property cache. The item table carries the result between steps:
 * MarkZoneLinkedItems sets its flags, then ReportUncoveredItems reads them. The base link is
 * reported but does not change the verdict.
 */
#include "roombook/results/FinishConfig.hpp"

#include "API/ErrorCodes.hpp"
#include "GS/HashSet.hpp"
#include "PropertyCache.hpp"
#include "Reporter.hpp"

namespace Roombook {

namespace {

constexpr Int32 MessageNoClass = 50;
// Serves two failures: an incomplete set of classes and property definitions that could not be
// loaded.
constexpr Int32 MessageClassesIncomplete = 51;
constexpr Int32 MessageNoZoneLink = 52;

const char* const ReportFunction = "RoomBook err";

void AppendLine(GS::UniString& text, const GS::UniString& line)
{
    // The separator goes in front of a line and only after earlier text, so the first message does
    // not start with a blank line.
    if (!text.IsEmpty()) text += "\n";
    text += line;
}

bool HasClass(const FinishClassMap& classMap, const char* word)
{
    return classMap.ContainsKey(FinishClass_FullId(word));
}

// A definition can sit in the cache under more than one key; each counts once.
template <typename Visit>
void ForEachCachedDefinition(Visit&& visit)
{
    GS::HashSet<API_Guid> seen;
    for (const auto& entry : PropertyCache::Instance().propertyDict) {
        const API_PropertyDefinition& definition = DefinitionOf(entry.value);
        // Definitions without a guid cannot be told apart, so they are passed over instead of
        // being counted as one.
        if (definition.guid == APINULLGuid || seen.Contains(definition.guid)) continue;
        seen.Add(definition.guid);
        visit(definition);
    }
}

bool IsZoneLink(const API_PropertyDefinition& definition)
{
    // The description identifies the link, not the name or guid, and both fragments must occur in
    // it; rewording the description in the project makes the property unrecognised.
    return definition.description.Contains("Sync_GUID") && definition.description.Contains("zone");
}

bool IsBaseLink(const API_PropertyDefinition& definition)
{
    return definition.description.Contains("Sync_GUID") && definition.description.Contains("base element");
}

GS::UniString ClassKeyOf(const FinishClassMap& classMap, const API_Guid& item)
{
    // The map is keyed by class, so finding the class of an item takes a scan; an item of no class
    // gives an empty name.
    for (const auto& entry : classMap)
        if (entry.value.item.guid == item) return entry.key;
    return {};
}

void MarkZoneLinkedItems(FinishClassItems& classItems)
{
    // Flags are the check's own result, whatever the caller's table held.
    for (auto& entry : classItems) entry.value = false;
    ForEachCachedDefinition([&](const API_PropertyDefinition& definition) {
        if (!IsZoneLink(definition)) return;
        // Items outside the finishing classes have no entry and are skipped. Flags are only raised
        // here, so several zone link properties can cover the items between them.
        for (const API_Guid& item : definition.availability)
            if (bool* flag = classItems.GetPtr(item)) *flag = true;
    });
}

bool ReportUncoveredItems(const FinishClassMap& classMap, const FinishClassItems& classItems, GS::UniString& text)
{
    // The result is true on failure, the opposite sense of FinishConfig_Check.
    bool failed = false;
    for (const auto& entry : classItems) {
        if (entry.value) continue;
        const GS::UniString message =
            GetMessageText(MessageNoZoneLink) + " ('" + ClassKeyOf(classMap, entry.key) + "')";
        report_error(ReportFunction, message, APIERR_GENERAL, APINULLGuid, true);
        AppendLine(text, message);
        failed = true;
    }
    return failed;
}

// Only tells the user: finishing elements are replaced instead of updated without this link.
void ReportBaseLink(const FinishClassItems& classItems)
{
    bool found = false;
    ForEachCachedDefinition([&](const API_PropertyDefinition& definition) {
        if (!IsBaseLink(definition)) return;
        // Set before the availability is looked at, so a property that exists but is not displayed
        // does not also get the message about a missing one.
        found = true;
        // One finishing class that shows the property is enough. The return leaves only the
        // lambda, and the remaining definitions are still visited.
        for (const API_Guid& item : definition.availability)
            if (classItems.ContainsKey(item)) return;
        report_error("RoomBook",
                     "'Sync_GUID base element' property found, but not displayed in Finish Element classification.\n"
                     "Floor/ceiling updates require this property to be visible. Existing elements will be replaced.",
                     NoError, APINULLGuid);
    });
    if (found) return;
    report_error("RoomBook",
                 "Missing 'Sync_GUID base element' property. Floor/ceiling/skirting/cornice updates require this "
                 "property. Existing elements will be replaced",
                 NoError, APINULLGuid);
}

}  // namespace

bool RoomBook_CheckFinishConfig(GS::UniString& text)
{
    FinishClassMap classMap;
    FinishClassItems classItems;
    FinishClassification_Read(classMap, classItems);
    return FinishConfig_Check(classMap, classItems, text);
}

bool FinishConfig_IsValid(const FinishClassMap& classMap, FinishClassItems classItems)
{
    // The collected text is dropped, but the failures have still been reported to the user.
    GS::UniString text;
    return FinishConfig_Check(classMap, classItems, text);
}

bool FinishConfig_Check(const FinishClassMap& classMap, FinishClassItems& classItems, GS::UniString& text)
{
    text.Clear();
    if (classMap.IsEmpty()) {
        text = GetMessageText(MessageNoClass);
        report_error(ReportFunction, text, APIERR_GENERAL, APINULLGuid, true);
        return false;
    }
    bool failed = false;
    const bool partsMissing = !HasClass(classMap, "walls") || !HasClass(classMap, "floors") ||
                              !HasClass(classMap, "ceils");
    // The class "class" suffices by itself; without it walls, floors and ceils are all needed, so
    // walls and floors alone fail.
    if (!HasClass(classMap, "class") && partsMissing) {
        const GS::UniString message = GetMessageText(MessageClassesIncomplete);
        report_error(ReportFunction, message, APIERR_GENERAL, APINULLGuid);
        AppendLine(text, message);
        // The check goes on after this failure, so the user learns of missing links in the same
        // pass.
        failed = true;
    }
    if (!PropertyCache::Instance().EnsurePropertyDefinitions()) {
        const GS::UniString message = GetMessageText(MessageClassesIncomplete);
        report_error(ReportFunction, message, APIERR_GENERAL, APINULLGuid);
        AppendLine(text, message);
        return false;
    }
    MarkZoneLinkedItems(classItems);
    if (ReportUncoveredItems(classMap, classItems, text)) failed = true;
    ReportBaseLink(classItems);
    return !failed;
}

}  // namespace Roombook
