#include "GDLReader.hpp"

#include <array>

#include "API/ElementMemo.hpp"
#include "API/ErrorCodes.hpp"
#include "API/LibraryParts.hpp"
#include "ElementTypes.hpp"
#include "Helpers.hpp"
#include "ParamConvert.hpp"
#include "PropertyCache.hpp"
#include "Reporter.hpp"
#include "ValueTransfer.hpp"

namespace {

const GS::UniString ArrayMarker = "@arr";
constexpr Int32 DefaultArrayMode = 2;  // sum numbers, join texts in cell order

// The four bound keys of a request, each with the slice field it sets.
struct BoundSlot {
    const GS::UniString& key;
    Int32& bound;
};

std::array<BoundSlot, 4> BoundSlots(ParamValue& value)
{
    ParamValueData& v = value.val;
    return {{{value.rowStartText, v.arrayRowStart},
             {value.rowEndText, v.arrayRowEnd},
             {value.columnStartText, v.arrayColumnStart},
             {value.columnEndText, v.arrayColumnEnd}}};
}

// Bounds named by other parameters are read first, so the slices are cut by their values.
void ApplyBoundsFromParams(const API_Element& element, const API_Elem_Head& elemHead, ParamDict& requests)
{
    ParamDict bounds;
    for (auto& entry : requests) {
        if (!entry.value.arrayBoundsFromParams) continue;
        for (const BoundSlot& slot : BoundSlots(entry.value)) {
            if (slot.key.IsEmpty() || bounds.ContainsKey(slot.key)) continue;
            ParamValue bound;
            bound.fromGDLparam = true;
            bounds.Add(slot.key, bound);
        }
    }
    if (bounds.IsEmpty() || !ParamHelpers::GDLParamByName(element, elemHead, bounds, GDLSliceTable())) return;
    for (auto& entry : requests) {
        if (!entry.value.arrayBoundsFromParams) continue;
        for (const BoundSlot& slot : BoundSlots(entry.value)) {
            const ParamValue* bound = bounds.GetPtr(slot.key);
            // A bound parameter the element lacks leaves that end open.
            if (bound != nullptr && bound->isValid) slot.bound = bound->val.intValue;
        }
    }
}

bool ReadWholeNumber(const GS::UniString& text, Int32& number)
{
    double value = 0.0;
    if (!UniStringToDouble(text, value) || value < -2147483648.0 || value > 2147483647.0) return false;
    number = static_cast<Int32>(value);
    return true;
}

// Bounds and mode the key spells out fill what is still 0; returns the array's base key.
GS::UniString CompleteSliceFromKey(ParamValue& value)
{
    GS::Array<GS::UniString> pieces;
    SplitText(value.rawName, ArrayMarker, pieces, true);
    ParamValueData& v = value.val;
    const bool incomplete = v.arrayRowStart == 0 || v.arrayRowEnd == 0 || v.arrayColumnStart == 0 ||
                            v.arrayColumnEnd == 0 || v.arrayMode == 0;
    if (incomplete && pieces.GetSize() >= 2) {
        GS::Array<GS::UniString> numbers;
        SplitText(pieces[1], "_", numbers, true);
        Int32* const fields[] = {&v.arrayRowStart, &v.arrayRowEnd, &v.arrayColumnStart, &v.arrayColumnEnd,
                                 &v.arrayMode};
        for (UIndex i = 0; i < numbers.GetSize() && i < 5; ++i) {
            Int32 number = 0;
            if (*fields[i] == 0 && ReadWholeNumber(numbers[i], number)) *fields[i] = number;
        }
    }
    if (v.arrayMode == 0) v.arrayMode = DefaultArrayMode;
    if (pieces.IsEmpty()) return value.rawName;
    return pieces[0] + "}";
}

struct RequestTables {
    ParamDict byName;
    ParamDict byDescription;
    GDLSliceTable slices;
};

// Descriptions are matched for objects only; elsewhere a described request is looked up by
// its key as a name and is not found. replace: a request of the key itself wins over the
// copy a slice files under its base key.
void FileRequest(const GS::UniString& key, const ParamValue& value, bool isObject, bool replace, RequestTables& tables)
{
    ParamDict* table = nullptr;
    if (value.fromGDLdescription && isObject)
        table = &tables.byDescription;
    else if (value.fromGDLparam)
        table = &tables.byName;
    if (table == nullptr) return;
    if (replace)
        table->Put(key, value);
    else
        table->Add(key, value);
}

RequestTables SortRequests(ParamDict& requests, bool isObject)
{
    RequestTables tables;
    for (auto& entry : requests) {
        ParamValue& value = entry.value;
        if (value.isArray) {
            const GS::UniString baseKey = CompleteSliceFromKey(value);
            GS::Array<GS::UniString>& listed = tables.slices[baseKey];
            if (!listed.Contains(entry.key)) listed.Push(entry.key);
            FileRequest(baseKey, value, isObject, false, tables);
        }
        FileRequest(entry.key, value, isObject, true, tables);
    }
    return tables;
}

// Each matched description's request takes the value read under its parameter's key.
void CopyDescribedValues(const ParamDict& described, ParamDict& byName,
                         GS::HashSet<GS::UniString>& present)
{
    for (const auto& entry : described) {
        const ParamValue* read = byName.GetPtr(entry.value.name);
        if (read == nullptr) continue;
        ParamValue copy = *read;
        copy.name = entry.value.val.uniStringValue;
        // The dictionary's key, not the parameter's: a dictionary entry is found by its rawName.
        copy.rawName = entry.key;
        if (present.Contains(entry.value.name)) present.Add(entry.key);
        byName.Put(entry.key, copy);
    }
}

bool IsSliceOfPresentArray(const GS::UniString& key, const GDLSliceTable& slices,
                           const GS::HashSet<GS::UniString>& present)
{
    for (const auto& entry : slices)
        if (present.Contains(entry.key) && entry.value.Contains(key)) return true;
    return false;
}

// Only a key the part has no parameter of is skipped later: a slice that does not fit this
// element's array may fit the next one's.
void StoreResults(const API_Element& element, const ParamDict& requests, const RequestTables& tables,
                  const GS::HashSet<GS::UniString>& present, ParamDict& params)
{
    const Int32 libIndex = GetLibraryPartIndex(element);
    ParamDict results;
    for (const auto& entry : tables.byName) {
        const GS::UniString& key = entry.key;
        if (entry.value.isValid) {
            // Keys filed only for reading (array bases, named parameters of descriptions) may
            // belong to another element's entry in the dictionary.
            if (requests.ContainsKey(key)) results.Add(key, entry.value);
            continue;
        }
        if (present.Contains(key) || IsSliceOfPresentArray(key, tables.slices, present)) continue;
        AddGdlSkipParam(libIndex, key);
    }
    UpdateParamDictValues(results, params);
}

bool IsNeverRead(API_ElemTypeID typeId) { return typeId == API_RailingID || typeId == API_CurtainWallID; }

// A slice keeps the format it asked for; the parameter's own format would replace it.
bool ConvertSlice(const ValueContext& context, ParamValue& slice, const API_AddParType& parameter)
{
    const FormatString format = slice.val.formatstring;
    if (!ConvertToParamValue(context, slice, parameter)) return false;
    if (!format.isEmpty) slice.val.formatstring = format;
    return slice.isValid;
}

}  // namespace

Int32 GetLibraryPartIndex(const API_Element& element)
{
    switch (element.header.type.typeID) {
        case API_WindowID: return element.window.openingBase.libInd;
        case API_DoorID: return element.door.openingBase.libInd;
        case API_ObjectID: return element.object.libInd;
        case API_LampID: return element.lamp.libInd;
        default: return 0;
    }
}

bool ParamDictGetGDLValues(const API_Element& element, const API_Elem_Head& elemHead, ParamDict& kindValues,
                           ParamDict& params)
{
    const API_ElemTypeID typeId = GetElemTypeIdOfHead(elemHead);
    if (kindValues.IsEmpty() || IsNeverRead(typeId)) return false;

    ApplyBoundsFromParams(element, elemHead, kindValues);
    RequestTables tables = SortRequests(kindValues, typeId == API_ObjectID);
    if (tables.byName.IsEmpty() && tables.byDescription.IsEmpty()) return false;

    const bool described = !tables.byDescription.IsEmpty() &&
                           ParamHelpers::GDLParamByDescription(element, tables.byDescription, tables.byName);
    GS::HashSet<GS::UniString> present;
    const bool found = !tables.byName.IsEmpty() &&
                       ParamHelpers::GDLParamByName(element, elemHead, tables.byName, tables.slices, &present);
    // Nothing found means the list could not be read, or no key fits: nothing to learn.
    if (!found) return false;

    if (described) CopyDescribedValues(tables.byDescription, tables.byName, present);
    StoreResults(element, kindValues, tables, present, params);
    return true;
}

namespace ParamHelpers {

bool GDLParamByName(const API_Element& element, const API_Elem_Head& elemHead, ParamDict& requests,
                    const GDLSliceTable& slices, GS::HashSet<GS::UniString>* present)
{
    API_ElemTypeID ownerType = API_ZombieElemID;
    API_Guid ownerGuid = APINULLGuid;
    GetOwnerGuidAndType(element, elemHead, ownerType, ownerGuid);

    API_ElementMemo memo;
    const GSErrCode err = ACAPI_Element_GetMemo(ownerGuid, &memo, APIMemoMask_AddPars);
    if (err != NoError) {
        report_error("ParamHelpers::GDLParamByName", "GetGDLParameters", err, ownerGuid);
        ACAPI_DisposeElemMemoHdls(&memo);
        return false;
    }

    bool result = false;
    Int64 remaining = static_cast<Int64>(requests.GetSize());
    const ValueContext context = GetValueContext();
    for (const API_AddParType& parameter : memo.params) {
        const GS::UniString key = GetGDLParamRawName(parameter.name);
        ParamValue* request = requests.GetPtr(key);
        if (request == nullptr) continue;
        if (present != nullptr) present->Add(key);
        if (const GS::Array<GS::UniString>* sliceKeys = slices.GetPtr(key)) {
            for (const GS::UniString& sliceKey : *sliceKeys) {
                ParamValue* slice = requests.GetPtr(sliceKey);
                if (slice == nullptr) continue;
                if (ConvertSlice(context, *slice, parameter)) result = true;
                --remaining;
            }
        }
        if (ConvertToParamValueKeepFormat(context, request, parameter)) result = true;
        // Stops once every request has met its parameter.
        if (remaining <= 1) break;
        --remaining;
    }
    ACAPI_DisposeElemMemoHdls(&memo);
    return result;
}

bool GDLParamByDescription(const API_Element& element, ParamDict& described, ParamDict& byName)
{
    const API_Guid& elemGuid = element.header.guid;
    API_LibPart libPart;
    libPart.index = GetLibraryPartIndex(element);
    GSErrCode err = ACAPI_LibraryPart_Get(&libPart);
    if (err != NoError) {
        report_error("ParamHelpers::GDLParamByDescription", "ACAPI_LibPart_Get", err, elemGuid);
        return false;
    }
    GS::Array<API_AddParType> defaults;
    err = ACAPI_LibraryPart_GetParams(libPart.index, &defaults);
    if (err != NoError) {
        ACAPI_DisposeAddParHdl(&defaults);
        report_error("ParamHelpers::GDLParamByDescription", "ACAPI_LibPart_GetParams", err, elemGuid);
        return false;
    }
    if (defaults.IsEmpty()) {
        report_error("FindGDLParametersByDescription", "ACAPI_LibPart_GetParams", NoError, elemGuid);
        return false;
    }

    bool result = false;
    Int64 remaining = static_cast<Int64>(described.GetSize());
    // Two parameters of one description: the first names the request.
    GS::HashSet<GS::UniString> matched;
    for (const API_AddParType& parameter : defaults) {
        if (parameter.description.IsEmpty()) continue;
        const GS::UniString descriptionKey = GetGDLParamRawName(parameter.description);
        ParamValue* request = described.GetPtr(descriptionKey);
        if (request == nullptr || !matched.Add(descriptionKey)) continue;
        const GS::UniString nameKey = GetGDLParamRawName(parameter.name);
        if (!byName.ContainsKey(nameKey)) {
            request->rawName = nameKey;
            byName.Add(nameKey, *request);
        }
        request->val.uniStringValue = request->name;
        request->name = nameKey;
        result = true;
        if (remaining <= 1) break;
        --remaining;
    }
    ACAPI_DisposeAddParHdl(&defaults);
    return result;
}

}  // namespace ParamHelpers
