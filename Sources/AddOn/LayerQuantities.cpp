/*
 * Turns the volumes and projected areas that the host reports per skin into the layer quantities
 * of the composite entries with layerCount below 1. ReadQuantities builds one model layer per skin
 * and one total per material, with units, factors and thicknesses taken from params. Where the
 * structure pairs with the model by position, MatchLayers completes the model layers and they
 * replace the entry's layers; otherwise ShareByMaterial splits the material totals over the layers
 * already there. Requests gathered in nested on the way are read once the layers are in place.
 */
#include "LayerQuantities.hpp"

#include "API/ErrorCodes.hpp"
#include "API/Quantities.hpp"
#include "BuildingMaterialValues.hpp"
#include "Definitions.hpp"
#include "ElementReaders.hpp"
#include "Helpers.hpp"
#include "ParamDict.hpp"
#include "ParamKeys.hpp"
#include "PropertyCache.hpp"
#include "Reporter.hpp"

namespace {

const GS::UniString ListDataThickness = "{@listdata:quill_mark_th";

using MaterialTable = GS::HashTable<Int32, ParamValueComposite>;

// Used before the divisions below, so that a rounding remainder such as 1e-13 counts as zero and
// not as a divisor.
bool IsZero(double value) { return nearly_equal(value, 0.0); }


// "{@property:...}" less its "}".
GS::UniString PropertyStem(const GS::UniString& reference) { return "{" + reference; }

// A missing and an invalid value both give null, so callers simply keep their default. The pointer
// leads into params and is meant for use at once, before params changes.
const ParamValue* ValidValue(const ParamDict& params, const GS::UniString& stem, Int32 index)
{
    const ParamValue* value = params.GetPtr(PerMaterialKey(stem, MaterialKeySuffix(index)));
    return value != nullptr && value->isValid ? value : nullptr;
}

// The core flag is tested first, so a skin with both flags gives 2; one with neither gives 0.
// MatchLayers compares the result with the structure layer's own type.
Int16 GetLayerStructureType(Int16 flags)
{
    if ((flags & APICWallComp_Core) != 0) return 2;
    if ((flags & APICWallComp_Finish) != 0) return 32;
    return 0;
}

void ReportThickness(double first, double second, Int32 index, const API_Guid& elemGuid)
{
    report_error("Warning : Layer thickness",
                 GS::UniString::Printf("Different thickness in property and model : %f <-> %f attrib inx: %d", first,
                                       second, static_cast<int>(index)),
                 APIERR_GENERAL, elemGuid);
}

// Unit word, reserve factor and thickness of a material, read into params on first need.
ParamValueComposite ReadMaterialValues(Int32 index, ParamDict& params, ParamDict& nested)
{
    // Must come first: the lookups below read from params what this call puts there.
    ParamHelpers::GetAttributeValues(index, params, nested);
    ParamValueComposite material;
    material.index = index;
    if (const ParamValue* unit = ValidValue(params, PropertyStem(PropertyKey::BuildingMaterialUnits), index))
        material.unit = unit->val.uniStringValue;
    // Stays 1.0 unless the property holds a value above zero: 1.05 is taken, while 0 or -0.1
    // leaves 1.0.
    material.factor = 1.0;
    if (const ParamValue* factor = ValidValue(params, PropertyStem(PropertyKey::BuildingMaterialKzap), index)) {
        const double f = factor->val.doubleValue;
        if (!IsZero(f) && f > 0.0) material.factor = f;
    }
    if (const ParamValue* th = ValidValue(params, ListDataThickness, index)) material.thickness = th->val.doubleValue;
    // The list data thickness has precedence; the material property is asked only when that one is
    // absent or zero.
    if (IsZero(material.thickness)) {
        material.thickness = 0.0;
        if (const ParamValue* th = ValidValue(params, PropertyStem(PropertyKey::BuildingMaterialTh), index))
            material.thickness = th->val.doubleValue;
    }
    return material;
}

// Fills only the fields that are still zero, so values already known are kept and a missing
// divisor leaves its result at zero. Volume 0.6 with thickness 0.2 and section area 0.12 gives
// area 3, length 5 and width 0.6. The quantity by unit is selected last because it needs the
// finished fields.
void DeriveQuantities(ParamValueComposite& layer)
{
    if (IsZero(layer.area) && !IsZero(layer.thickness)) layer.area = layer.volume / layer.thickness;
    if (IsZero(layer.length) && !IsZero(layer.areaSection)) layer.length = layer.volume / layer.areaSection;
    if (IsZero(layer.width) && !IsZero(layer.thickness)) layer.width = layer.areaSection / layer.thickness;
    if (IsZero(layer.areaSection) && !IsZero(layer.length)) layer.areaSection = layer.volume / layer.length;
    SelectLayerQuantityByUnit(layer);
}

// False when a structure layer does not meet its model layer.
bool MatchLayers(const GS::Array<ParamValueComposite>& structure, Int32 structureType,
                 GS::Array<ParamValueComposite>& model, const API_Guid& elemGuid)
{
    for (const ParamValueComposite& h : structure) {
        // number is the one-based position of the skin in the model, so 1 to the model's size is
        // valid.
        if (h.number < 1 || static_cast<USize>(h.number) > model.GetSize()) return false;
        ParamValueComposite& f = model[h.number - 1];
        // The material must agree in each pair; the layer types are compared only when the
        // composite has a structure type other than 0.
        if (f.index != h.index || (f.structureType != h.structureType && structureType != 0)) return false;
        // A thickness known to the model is kept and the difference merely reported; a zero one is
        // taken from the structure.
        if (!nearly_equal(f.thickness, h.thickness) && !IsZero(f.thickness))
            ReportThickness(f.thickness, h.thickness, f.index, elemGuid);
        if (IsZero(f.thickness)) f.thickness = h.thickness;
        if (h.minThickness > 0.0) f.minThickness = h.minThickness;
        // These overwrite the model's fields, zeros included, before DeriveQuantities fills what
        // is still zero.
        f.length = h.length;
        f.width = h.width;
        f.areaSection = h.areaSection;
        f.structureType = h.structureType;
        DeriveQuantities(f);
    }
    return true;
}

// Sums over the layers of one material, used as the denominators when its volume is split.
struct MaterialShare {
    double sectionArea = 0.0;
    double thickness = 0.0;
};

// Shares each material's model volume between the layers of that material.
void ShareByMaterial(ParamCompositeTable& composites, const MaterialTable& materials, bool structureEmpty,
                     const API_Guid& elemGuid)
{
    GS::HashTable<Int32, MaterialShare> shares;
    for (const auto& entry : composites) {
        if (entry.value.layerCount >= 1) continue;
        for (const ParamValueComposite& layer : entry.value.layers) {
            MaterialShare& share = shares[layer.index];
            share.sectionArea += layer.areaSection;
            share.thickness += layer.thickness;
        }
        // Only the first entry with layerCount below 1 is summed; adding further entries would
        // enlarge the denominators and shrink each share.
        break;
    }
    for (auto& entry : composites) {
        if (entry.value.layerCount >= 1) continue;
        for (ParamValueComposite& x : entry.value.layers) {
            const ParamValueComposite* material = materials.GetPtr(x.index);
            const MaterialShare* share = shares.GetPtr(x.index);
            if (material == nullptr || share == nullptr) continue;
            // Without any section area for the material, its projected area in the model serves as
            // the whole.
            const double whole = IsZero(share->sectionArea) ? material->area : share->sectionArea;
            double thickness = x.thickness;
            if (!IsZero(material->thickness)) {
                if (!nearly_equal(material->thickness, thickness))
                    ReportThickness(material->thickness, thickness, x.index, elemGuid);
                thickness = material->thickness;
            }
            // s is the layer's part of the material's volume. A layer that makes up the whole sum
            // gets exactly 1; otherwise section area decides, then thickness. Section areas 0.03
            // and 0.09 with thicknesses 0.05 and 0.15 give s = 0.25 and 0.75, so a material volume
            // of 2 becomes 0.5 and 1.5.
            double s = 0.0;
            if (nearly_equal(x.thickness, share->thickness) && !IsZero(x.thickness)) s = 1.0;
            else if (nearly_equal(x.areaSection, whole) && !IsZero(x.areaSection)) s = 1.0;
            else if (!IsZero(whole)) s = x.areaSection / whole;
            else if (!IsZero(share->thickness)) s = x.thickness / share->thickness;
            // Uses the layer's previous volume, so it has to precede the assignment of the shared
            // volume below.
            if (IsZero(x.areaSection) && !IsZero(x.length)) x.areaSection = x.volume / x.length;
            if (IsZero(x.areaSection)) x.areaSection = s * whole;
            // With no structure to measure by, a layer without a share takes the material's full
            // volume.
            if (IsZero(s) && structureEmpty) s = 1.0;
            x.unit = material->unit;
            x.factor = material->factor;
            x.volume = s * material->volume;
            if (!IsZero(thickness) && IsZero(x.area)) x.area = x.volume / thickness;
            if (!IsZero(x.areaSection) && IsZero(x.length)) x.length = x.volume / x.areaSection;
            if (!IsZero(x.thickness) && IsZero(x.width)) x.width = x.areaSection / thickness;
            SelectLayerQuantityByUnit(x);
        }
    }
}

// Reads the gathered requests against the layers now in composites, so the layers must be assigned
// before the call. The dictionary is emptied afterwards, and an empty one costs nothing.
void ReadNested(ParamDict& nested, ParamCompositeTable& composites, ParamDict& params)
{
    if (nested.IsEmpty()) return;
    ParamHelpers::ReadBuildingMaterialValues(nested, composites, params, true);
    nested.Clear();
}

// A request added here is read only with its definition, which the cache knows.
void AddMaterialRequest(ParamDict& params, const GS::UniString& reference)
{
    const GS::UniString key = PropertyStem(reference) + Text::CloseBrace;
    if (params.ContainsKey(key)) return;
    AddEmptyParamToParamDict(GetValueContext(), params, reference);
    if (ParamValue* value = params.GetPtr(key)) ApplyCachedParamValue(key, *value);
}

}  // namespace

void ReadQuantities(const API_Elem_Head& elemHead, ParamDict& params, ParamCompositeTable& composites)
{
    API_QuantityPar quantityPar;
    quantityPar.minOpeningSize = 0.00001;
    API_Quantities quantities;
    const GSErrCode err =
        ACAPI_Element_GetMoreQuantities(elemHead.guid, quantityPar, APIQuantMask_Composites, &quantities);
    if (err != NoError) {
        report_error("ReadQuantities", "ACAPI_Element_GetMoreQuantities", err, elemHead.guid);
        return;
    }
    // The three requests must be in params before the first ReadMaterialValues, which looks their
    // values up per material.
    AddMaterialRequest(params, PropertyKey::BuildingMaterialTh);
    AddMaterialRequest(params, PropertyKey::BuildingMaterialUnits);
    AddMaterialRequest(params, PropertyKey::BuildingMaterialKzap);
    ParamDict nested;

    // The first all-layers request with no positive layerCount decides which composite sets the
    // structure type. With none found, the type is 0 and the structure counts as empty.
    const ParamComposite* reference = nullptr;
    for (const auto& entry : params) {
        if (!entry.value.allLayers || entry.value.layerCount > 0) continue;
        reference = composites.GetPtr(entry.value.rawName);
        break;
    }
    const Int32 structureType = reference != nullptr ? reference->structureType : 0;
    const bool structureEmpty = reference == nullptr || reference->layers.IsEmpty();

    GS::Array<ParamValueComposite> model;
    MaterialTable materials;
    for (const API_CompositeQuantity& q : quantities.composites) {
        const Int32 index = q.buildMatIndices;
        ParamValueComposite* material = materials.GetPtr(index);
        // Skins of one material add up here, and its properties are read only for the first of
        // them.
        if (material != nullptr) {
            material->volume += q.volumes;
            material->area += q.projectedArea;
        } else {
            ParamValueComposite read = ReadMaterialValues(index, params, nested);
            read.volume = q.volumes;
            read.area = q.projectedArea;
            materials.Add(index, read);
            // Fetched again from the table, since read is only the local copy.
            material = materials.GetPtr(index);
        }
        ParamValueComposite layer;
        layer.index = index;
        layer.volume = q.volumes;
        layer.area = q.projectedArea;
        layer.thickness = material->thickness;
        // Counted before the push, so the first skin gets 1, as MatchLayers expects.
        layer.number = static_cast<Int32>(model.GetSize()) + 1;
        layer.unit = material->unit;
        layer.factor = material->factor;
        layer.structureType = GetLayerStructureType(q.flags);
        model.Push(layer);
    }

    GS::Array<ParamValueComposite> structure;
    for (const auto& entry : composites) {
        if (entry.value.layerCount < 1 && !entry.value.layers.IsEmpty()) {
            structure = entry.value.layers;
            break;
        }
    }

    // Structure type 2 is not paired by position; its volumes go through ShareByMaterial.
    const bool isProfile = structureType == 2;
    const bool sameCount = model.GetSize() == structure.GetSize();
    bool matched = true;
    if (!isProfile && sameCount) matched = MatchLayers(structure, structureType, model, elemHead.guid);
    // Model layers that replace a structure of another layer count still want their quantity.
    const bool unmatchedModel = !isProfile && !sameCount;
    if ((structure.IsEmpty() && structureEmpty) || unmatchedModel)
        for (ParamValueComposite& layer : model) DeriveQuantities(layer);

    // matched is also true when the layer counts differ, so the model's layers replace the
    // structure then too. Only a failed pairing or structure type 2 goes on below.
    if (!isProfile && matched) {
        // A model without quantities would leave the requests without any layer.
        if (!model.IsEmpty())
            for (auto& entry : composites)
                if (entry.value.layerCount < 1) entry.value.layers = model;
        ReadNested(nested, composites, params);
        return;
    }
    if (structureEmpty && !model.IsEmpty())
        for (auto& entry : composites)
            if (entry.value.layerCount < 1 && entry.value.layers.IsEmpty()) entry.value.layers = model;
    ReadNested(nested, composites, params);
    // Comes last so that entries which have just received the model's layers are given their
    // shares as well.
    ShareByMaterial(composites, materials, structureEmpty, elemHead.guid);
}
