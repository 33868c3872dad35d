/*
 * Fills the requested classification values of one element. The requests are first reduced to
 * their distinct systems; then the host is asked once per system for the element's item, and the
 * item's path is built from the cached tables. Requests for a system the cache does not know are
 * reported and left out.
 */
#include "ClassificationReader.hpp"

#include "API/Classifications.hpp"
#include "API/ErrorCodes.hpp"
#include "ClassificationFunc.hpp"
#include "Definitions.hpp"
#include "PropertyCache.hpp"
#include "Reporter.hpp"

namespace {

using ClassificationFunc::ClassificationDict;

const GS::UniString SystemEntry = "@system@";
const GS::UniString FullNameSuffix = ";fullname";

// System name -> system GUID, for the values whose system the cache knows.
GS::HashTable<GS::UniString, API_Guid> RequestedSystems(ParamDict& kindValues)
{
    const ClassificationFunc::SystemDict& systems = PropertyCache::Instance().classificationByName;
    GS::HashTable<GS::UniString, API_Guid> requested;
    for (auto& entry : kindValues) {
        ParamValue& value = entry.value;
        const ClassificationDict* items = systems.GetPtr(value.name);
        if (items == nullptr) {
            value.val.uniStringValue.Clear();
            report_error("System not found", value.name, NoError, APINULLGuid);
            continue;
        }
        // Put merges several requests for one system, such as its plain and its full-name key,
        // into one entry.
        if (const auto* system = items->GetPtr(SystemEntry)) requested.Put(value.name, system->system.guid);
    }
    return requested;
}

void SetText(ParamValue& value, ParamValueType type, const GS::UniString& path)
{
    value.isValid = true;
    value.val.type = type;
    value.type = type;
    value.val.uniStringValue = path;
}

}  // namespace

bool ReadClassification(const API_Guid& elemGuid, ParamDict& kindValues)
{
    if (!EnsureClassificationCache()) return false;
    const GS::HashTable<GS::UniString, API_Guid> systems = RequestedSystems(kindValues);
    bool anySet = false;
    for (const auto& system : systems) {
        API_ClassificationItem item;
        const GSErrCode err = ACAPI_Element_GetClassificationInSystem(elemGuid, system.value, item);
        if (err != NoError) {
            report_error("ReadClassification", "ACAPI_Element_GetClassificationInSystem", err, elemGuid);
            continue;
        }
        GS::UniString path;
        // The system key was found in this same table by RequestedSystems. An item the table does
        // not hold leaves path empty.
        GetClassificationPath(item, PropertyCache::Instance().classificationByName.Get(system.key), path);
        // For a system "main" this key ends in "main;fullname}" and the one below in "main}";
        // either, both or neither may have been requested.
        if (ParamValue* fullName = kindValues.GetPtr(ParamPrefix::Class + system.key + FullNameSuffix + Text::CloseBrace)) {
            SetText(*fullName, API_PropertyStringValueType, path);
            anySet = true;
        }
        if (ParamValue* guid = kindValues.GetPtr(ParamPrefix::Class + system.key + Text::CloseBrace)) {
            // The GUID value carries the path as its text as well, so it can be shown without
            // another lookup.
            SetText(*guid, API_PropertyGuidValueType, path);
            guid->val.guidValue = item.guid;
            anySet = true;
        }
    }
    return anySet;
}
