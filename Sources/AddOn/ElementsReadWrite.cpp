/*
 * Moves parameter values between per-element dictionaries and the model. Reading hands each
 * non-empty dictionary to ParamDictRead, with component tables that are either shared or kept per
 * element. Writing goes from ElementsWrite to WriteElementValues, which removes values that only
 * hold a target, settles the kind of the rest and passes them to one writer per kind. Host errors
 * are reported rather than returned, so a refusal in one kind does not stop the next. WriteInfo
 * stands apart: it takes project information from the same queue and compares it with the stored
 * autotexts.
 */
#include "ElementsReadWrite.hpp"

#include <utility>

#include "API/AutoText.hpp"
#include "API/Classifications.hpp"
#include "API/ElementTool.hpp"
#include "API/Elements.hpp"
#include "API/Environment.hpp"
#include "API/ErrorCodes.hpp"
#include "API/Properties.hpp"
#include "CommonFunction.hpp"
#include "Definitions.hpp"
#include "FormatStrings.hpp"
#include "ParamConvertHost.hpp"
#include "ParamKeys.hpp"
#include "PropertyCache.hpp"
#include "RecordWriters.hpp"
#include "Reporter.hpp"

namespace ParamHelpers {

namespace {

// Serves both as the writing order and as the list of kinds that can be written. A kind added here
// also needs a case in WriteDictOfKind, or its values are dropped silently.
constexpr ParamType WriteOrder[] = {ParamKind::Property, ParamKind::Gdl,    ParamKind::Id,
                                    ParamKind::Class,    ParamKind::Attrib, ParamKind::Coord};

// False for ParamKind::Unknown, which is how WriteElementValues recognises a dictionary that has
// to be sorted.
bool IsWrittenKind(ParamType kind)
{
    for (const ParamType written : WriteOrder)
        if (written == kind) return true;
    return false;
}

// The definition to read the current value by, from the value or else the property cache.
bool FindDefinitionToRead(const ParamValue& value, API_PropertyDefinition& definition)
{
    // A definition carried by the value itself takes precedence over the cached one.
    if (DefinitionGuid(value) != APINULLGuid) {
        definition = DefinitionOf(value);
        return true;
    }
    const ParamValue* cached = PropertyCache::Instance().propertyDict.GetPtr(value.rawName);
    if (cached == nullptr || DefinitionGuid(*cached) == APINULLGuid) return false;
    definition = DefinitionOf(*cached);
    return true;
}

// The property-cache key of a property as the host returned it.
bool PropertyKey(const API_Property& property, GS::UniString& key)
{
    GS::UniString fullName;
    if (GetPropertyFullName(property.definition, fullName) != NoError) return false;
    // Must be spelled like the dictionary keys, as WriteProperty looks values up by it: a full
    // name "Walls/Height" gives the prefix followed by "walls/height}".
    key = ParamPrefix::Property + fullName.ToLowerCase() + "}";
    return true;
}

// Gives each valid value without a kind the kind of its key. The kind shared by all values when
// they are all valid and of one kind: such a dictionary needs no sorting, which copies every value.
ParamType StampKindsAndFindSingleKind(ParamDict& dict)
{
    ParamType single = ParamKind::Unknown;
    bool mixed = false;
    for (auto& entry : dict) {
        ParamValue& value = entry.value;
        // An invalid value forces the sorted route, because that is where invalid values are
        // filtered out.
        if (!value.isValid) {
            mixed = true;
            continue;
        }
        if (value.fromType == ParamKind::Unknown) value.fromType = GetParamTypeByPrefix(value.rawName);
        if (single == ParamKind::Unknown) single = value.fromType;
        mixed = mixed || value.fromType != single;
    }
    // Two property values and one GDL value give Unknown; three valid property values give
    // Property.
    return mixed ? ParamKind::Unknown : single;
}

// Only the classification case assigns classified, so the caller must start it at false, and kinds
// written afterwards keep the result.
void WriteDictOfKind(ParamType kind, const API_Guid& elemGuid, ParamDict& dict, bool& classified)
{
    switch (kind) {
        case ParamKind::Property: WriteProperty(elemGuid, dict); break;
        case ParamKind::Gdl: WriteGDL(elemGuid, dict); break;
        case ParamKind::Id: WriteID(elemGuid, dict); break;
        case ParamKind::Class: classified = WriteClassification(elemGuid, dict); break;
        case ParamKind::Attrib: WriteAttribute(elemGuid, dict); break;
        case ParamKind::Coord: WriteCoord(elemGuid, dict); break;
        default: break;
    }
}

}  // namespace

// The component tables are local and discarded on return; a caller that needs them uses
// ElementsReadWithComponents.
void ElementsRead(ParamDictByElement& dicts)
{
    CompositeTablesByElement composites;
    ListDataByElement listData;
    ElementsReadWithComponents(dicts, composites, listData, false, false);
}

void ElementsReadWithComponents(ParamDictByElement& dicts, CompositeTablesByElement& composites,
                                ListDataByElement& listData, bool compositesPerElement, bool listDataPerElement)
{
    for (auto& entry : dicts) {
        if (entry.value.IsEmpty()) continue;
        const API_Guid& elemGuid = entry.key;
        // The entry is created on first use. With the flag off, elements read later are handed the
        // same table that earlier ones were given.
        ParamCompositeTable& compositeTable = composites[compositesPerElement ? elemGuid : APINULLGuid];
        ListData::LibElement& listDataRecord = listData[listDataPerElement ? elemGuid : APINULLGuid];
        ParamDictRead(elemGuid, entry.value, compositeTable, listDataRecord, compositesPerElement,
                      listDataPerElement);
    }
}

GS::Array<API_Guid> ElementsWrite(ParamDictByElement& queue, GS::HashSet<API_Guid>* reported)
{
    GS::Array<API_Guid> classified;
    if (queue.IsEmpty()) return classified;
    // Comes after the empty check, so an empty queue suspends nothing, and stays in scope until
    // the whole queue is written.
    const GroupSuspensionGuard suspension;
    for (auto& entry : queue) {
        // The count is compared around each element, so a report line that is not an error marks
        // the element too: 12 lines before and 13 after adds its GUID to reported.
        const UInt64 linesBefore = ReportedLineCount();
        if (WriteElementValues(entry.key, entry.value)) classified.Push(entry.key);
        if (reported != nullptr && ReportedLineCount() != linesBefore) reported->Add(entry.key);
    }
    return classified;
}

// Changes the caller's dictionary: entries that only hold a target are deleted and missing kinds
// are filled in. A dictionary with nothing but held targets returns early and stays as it was.
bool WriteElementValues(const API_Guid& elemGuid, ParamDict& dict)
{
    if (dict.IsEmpty() || elemGuid == APINULLGuid) return false;
    if (!HoldsValuesToWrite(dict)) return false;
    // The keys are collected first because deleting entries inside the loop would disturb the
    // iteration.
    GS::Array<GS::UniString> held;
    for (const auto& entry : dict)
        if (entry.value.holdsTarget) held.Push(entry.key);
    for (const GS::UniString& key : held) dict.Delete(key);
    bool classified = false;
    // Runs after the held entries are gone, so that they cannot make a uniform dictionary look
    // mixed.
    const ParamType single = StampKindsAndFindSingleKind(dict);
    if (IsWrittenKind(single)) {
        WriteDictOfKind(single, elemGuid, dict, classified);
        return classified;
    }
    // Sorts copies by kind; invalid values and kinds without a writer drop out here.
    GS::HashTable<ParamType, ParamDict> byKind;
    for (const auto& entry : dict)
        if (entry.value.isValid && IsWrittenKind(entry.value.fromType))
            byKind[entry.value.fromType].Add(entry.key, entry.value);
    // Walks WriteOrder instead of the table, whose own order says nothing about which kind must go
    // first.
    for (const ParamType kind : WriteOrder) {
        ParamDict* values = byKind.GetPtr(kind);
        if (values != nullptr) WriteDictOfKind(kind, elemGuid, *values, classified);
    }
    return classified;
}

// Values take one of two routes. Those that carry a property with a definition are converted on a
// copy of it; the others need the element's current property from the host first. Both end in
// toWrite, which receives a property only when ConvertToProperty returns true. A value for which
// no definition is found is skipped without a report.
void WriteProperty(const API_Guid& elemGuid, const ParamDict& dict)
{
    if (elemGuid == APINULLGuid) return;
    GS::Array<API_PropertyDefinition> toRead;
    GS::Array<API_Property> toWrite;
    toWrite.EnsureCapacity(dict.GetSize());
    for (const auto& entry : dict) {
        const ParamValue& value = entry.value;
        if (value.property == nullptr || value.property->definition.guid == APINULLGuid) {
            API_PropertyDefinition definition;
            if (FindDefinitionToRead(value, definition)) toRead.Push(definition);
            continue;
        }
        API_Property property = *value.property;
        if (ConvertToProperty(value, property)) toWrite.Push(std::move(property));
    }
    if (!toRead.IsEmpty()) {
        GS::Array<API_Property> current;
        const GSErrCode err = ACAPI_Element_GetPropertyValues(elemGuid, toRead, current);
        if (err != NoError) {
            report_error("WriteProperty", "ACAPI_Element_GetPropertyValues", err, elemGuid);
            return;
        }
        // Returned properties are matched to values by their rebuilt key, so nothing depends on
        // the host keeping the order of toRead.
        for (API_Property& property : current) {
            GS::UniString key;
            if (!PropertyKey(property, key)) continue;
            const ParamValue* value = dict.GetPtr(key);
            if (value != nullptr && ConvertToProperty(*value, property)) toWrite.Push(std::move(property));
        }
    }
    const GSErrCode err = ACAPI_Element_SetProperties(elemGuid, toWrite);
    if (err != NoError) report_error("WriteProperty err", "ACAPI_Element_SetProperty", err, elemGuid);
}

// Looks up the element ID key alone and ignores other entries. An empty text is still passed on to
// the host.
void WriteID(const API_Guid& elemGuid, const ParamDict& dict)
{
    if (dict.IsEmpty() || elemGuid == APINULLGuid) return;
    const ParamValue* value = dict.GetPtr(ParamKey::ElementId);
    if (value == nullptr) return;
    const GS::UniString id = ParamValueToString(*value);
    const GSErrCode err = ACAPI_Element_ChangeElementInfoString(&elemGuid, &id);
    if (err != NoError) report_error("WriteID - ID", "ACAPI_Database(APIDb_ChangeElementInfoStringID", err, elemGuid);
}

// A refused item is reported and the loop goes on: with two items, one of them refused, the other
// is still added and the result is true.
bool WriteClassification(const API_Guid& elemGuid, const ParamDict& dict)
{
    bool added = false;
    for (const auto& entry : dict) {
        const API_Guid& itemGuid = entry.value.val.guidValue;
        if (itemGuid == APINULLGuid) continue;
        const GSErrCode err = ACAPI_Element_AddClassificationItem(elemGuid, itemGuid);
        if (err == NoError)
            added = true;
        else
            report_error("WriteClassification", "ACAPI_Element_AddClassificationItem", err, APINULLGuid);
    }
    return added;
}

bool HoldsValuesToWrite(const ParamDict& values)
{
    for (const auto& entry : values)
        if (!entry.value.holdsTarget) return true;
    return false;
}

// Applies the same tests that WriteElementValues makes before writing, so the two must change
// together. A queue with the null GUID, one element holding only targets and two with real values
// counts 2.
UInt32 CountElementsToWrite(const ParamDictByElement& queue)
{
    UInt32 count = 0;
    for (const auto& element : queue)
        if (element.key != APINULLGuid && HoldsValuesToWrite(element.value)) ++count;
    return count;
}

void WriteInfo(const ParamDictByElement& queue)
{
    if (queue.IsEmpty()) return;
    const Int64 start = ACAPI_GetClockMilliseconds();
    GS::HashTable<GS::UniString, GS::UniString> texts;
    // A run of the rules files the project information under the null GUID, where the first
    // element to queue a key keeps it; other callers queue it under their elements.
    const bool shared = queue.ContainsKey(APINULLGuid);
    for (const auto& element : queue)
        for (const auto& entry : element.value) {
            if (shared && element.key != APINULLGuid) continue;
            const ParamValue& value = entry.value;
            if (value.fromInfo && value.isValid) texts.Add(value.name, ParamValueToString(value));
        }
    // Returns before the host is asked for its autotexts, and without the timing line.
    if (texts.IsEmpty()) return;
    // The queue also holds values the first element of a run kept unchanged: only what differs
    // from the stored text is set.
    GS::HashTable<GS::UniString, GS::UniString> stored;
    GS::Array<API_AutoTextEntry> autotexts;
    // If the list cannot be fetched, stored stays empty and every collected text is set. Rows with
    // fewer than three columns are passed over, since index 2 would not exist.
    if (ACAPI_AutoText_GetAutoTexts(&autotexts, APIAutoText_All) == NoError)
        for (const API_AutoTextEntry& entry : autotexts)
            if (entry.GetSize() >= 3) stored.Put(entry[1], entry[2]);
    for (const auto& entry : texts) {
        const GS::UniString* current = stored.GetPtr(entry.key);
        // A name without a stored text is set as well; only an equal text is skipped.
        if (current != nullptr && *current == entry.value) continue;
        const GSErrCode err = ACAPI_AutoText_SetAnAutoText(&entry.key, &entry.value);
        if (err != NoError) report_error("WriteInfo", "APIAny_SetAnAutoTextID", err, APINULLGuid);
    }
    // Milliseconds to seconds: 1250 is reported as 1.250 s. The line is written even when no text
    // differed.
    const double seconds = static_cast<double>(ACAPI_GetClockMilliseconds() - start) / 1000.0;
    report_error("WriteInfo", "write " + GS::UniString::Printf(" %.3f s", seconds), NoError, APINULLGuid);
}

}  // namespace ParamHelpers
