/*
 * Fills the attribute entries of a parameter table for one element: structure kind, composite or
 * building material, and layer. Only keys already in the table are answered, and none are
 * inserted. The structure fields pass from the element record through Structure to ReadStructure,
 * while the layer is read for every element type. Names come from the shared property cache under
 * indexed keys, and the layer alone falls back to the host.
 */
#include "AttributeReader.hpp"

#include "API/Attributes.hpp"
#include "API/ErrorCodes.hpp"
#include "Definitions.hpp"
#include "ParamConvert.hpp"
#include "PropertyCache.hpp"
#include "Reporter.hpp"

namespace {

const GS::UniString FunctionName = "ParamHelpers::ReadAttributeValues";
const GS::UniString CompositeType = "{@attrib:compositetype}";

// The fields shared by the four structured element types, copied out so that ReadStructure needs
// no switch on the type. The kind decides which of the two indexes is looked up.
struct Structure {
    API_ModelElemStructureType kind = API_BasicStructure;
    API_AttributeIndex composite = 0;
    API_AttributeIndex buildingMaterial = 0;
};

Structure Of(const API_StructuredType& record)
{
    return {record.modelElemStructureType, record.composite, record.buildingMaterial};
}

// On false, structure keeps what it held, so the result must be tested before it is used.
bool StructureOf(const API_Element& element, Structure& structure)
{
    switch (element.header.type.typeID) {
        case API_WallID:
            structure = {element.wall.modelElemStructureType, element.wall.composite, element.wall.buildingMaterial};
            return true;
        case API_SlabID: structure = Of(element.slab); return true;
        case API_RoofID: structure = Of(element.roof); return true;
        case API_ShellID: structure = Of(element.shell); return true;
        default: return false;
    }
}

// Null means the key was not requested, which callers take as the signal to skip it.
ParamValue* MarkRead(ParamDict& params, const GS::UniString& key)
{
    ParamValue* value = params.GetPtr(key);
    if (value == nullptr) return nullptr;
    value->isValid = true;
    value->fromAttribElement = true;
    return value;
}

void SetTextType(ParamValue& value)
{
    value.val.type = API_PropertyStringValueType;
    value.type = value.val.type;
}

// For "layer" and 5 the key is the attribute prefix followed by "layer_inx_5" and the closing
// brace.
GS::UniString IndexKey(const GS::UniString& word, Int32 index)
{
    return ParamPrefix::Attrib + word + "_inx_" + GS::UniString::Printf("%d", index) + Text::CloseBrace;
}

// The cached name and index of the attribute under key; false when the cache lacks it.
bool TakeCached(const GS::UniString& key, ParamValue& value)
{
    ParamValue cached;
    if (!PropertyCache::Instance().GetParamValue(key, cached)) return false;
    // Only content and type are copied, so the requested entry keeps its own key, name and flags.
    value.val = cached.val;
    value.type = value.val.type;
    return true;
}

bool ReadStructure(const Structure& structure, ParamDict& params)
{
    struct Part {
        const char* word;
        API_ModelElemStructureType kind;
        API_AttributeIndex index;
    };
    const Part parts[] = {{"composite", API_CompositeStructure, structure.composite},
                          {"buildingmaterial", API_BasicStructure, structure.buildingMaterial}};
    bool anySet = false;
    for (const Part& part : parts) {
        ParamValue* value = MarkRead(params, ParamPrefix::Attrib + part.word + Text::CloseBrace);
        if (value == nullptr) continue;
        anySet = true;
        SetTextType(*value);
        // The record's index is a short in the host's own layout.
        const Int16 index = static_cast<Int16>(part.index);
        // A composite wall with composite 12 looks up "composite_inx_12"; its building material
        // part fails the kind test and stays a string without cached content.
        if (structure.kind == part.kind && index >= 1) TakeCached(IndexKey(part.word, index), *value);
    }
    if (ParamValue* value = MarkRead(params, CompositeType)) {
        anySet = true;
        SetTextType(*value);
        // Profiles do not reach this choice, because ReadAttributeValues filters them out
        // beforehand.
        value->val.uniStringValue = structure.kind == API_CompositeStructure ? "многослойка" : "строительный материал";
    }
    return anySet;
}

bool ReadLayer(const API_Elem_Head& header, ParamValue& value)
{
    const GS::UniString key = IndexKey("layer", header.layer);
    if (TakeCached(key, value)) return true;
    // Reported with NoError because a cache miss is not a host failure; the read below may still
    // succeed.
    report_error(FunctionName, "Layer not found - " + key, NoError, header.guid);
    API_Attribute attribute;
    attribute.header.typeID = API_LayerID;
    attribute.header.index = header.layer;
    const GSErrCode err = ACAPI_Attribute_Get(&attribute);
    if (err != NoError) {
        report_error(FunctionName, "ACAPI_Attribute_Get", err, header.guid);
        return false;
    }
    // The conversion goes into a scratch value, so that again only content and type reach the
    // requested entry.
    ParamValue converted;
    ConvertAttributeToParamValue(converted, "layer", attribute.header);
    value.val = converted.val;
    value.type = value.val.type;
    return true;
}

}  // namespace

namespace ParamHelpers {

bool ReadAttributeValues(const API_Element& element, ParamDict& params)
{
    if (params.IsEmpty()) return false;
    Structure structure;
    bool anySet = false;
    if (StructureOf(element, structure) && structure.kind != API_ProfileStructure) anySet = ReadStructure(structure, params);
    ParamValue* layer = MarkRead(params, ParamKey::Layer);
    if (layer == nullptr) return anySet;
    // ReadLayer stands first because || stops at a true left side; with the operands swapped, a
    // structure value already set would keep the layer from being read.
    return ReadLayer(element.header, *layer) || anySet;
}

}  // namespace ParamHelpers
