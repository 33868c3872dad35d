/*
 * Finds the finish layers of walls and similar elements by having each composite layer described
 * in a small bracket text and reading that text back. MaterialLayerRule_Build writes the text
 * template and the switch entries into a parameter dictionary; ElementFinishLayers_Read looks them
 * up there under the same keys and hands the filled composite to LayerNotation_Read. That step
 * yields the layers up to the core, a joined Favorite name and, for a marked first layer, its
 * surface material. The remaining functions measure the distance to the core, carry a marked layer
 * over to a finish material and back, compare composites and split a slab at its reference plane.
 */
#include "roombook/materials/FinishLayers.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <utility>

#include "Definitions.hpp"
#include "ParamDict.hpp"
#include "ParamKeys.hpp"
#include "PropertyCache.hpp"
#include "Reporter.hpp"
#include "ValueTransfer.hpp"

namespace Roombook {

namespace {

// The markers are searched for in a property's description, not its name, so renaming a property
// in the project does not break the link.
const GS::UniString LayerMarker = "quill_mark_layer_";
const GS::UniString ElementMarker = "quill_mark_element_";
const GS::UniString FloorSwitchMarker = LayerMarker + "floor_onoff";

const GS::UniString RuleKey = "{@material:layers,20}";
const GS::UniString HasFinishFlag = "{@flag:rawname_hasfin_elem}";
const GS::UniString ElementOnFlag = "{@flag:rawname_element_onoff}";
const GS::UniString FloorLayerFlag = "{@flag:rawname_floor_layer_onoff}";
const GS::UniString NameBeginning = "l[1:%BuildingMaterialProperties/Building Material Name%";

const GS::UniString LayerOn = "l[1:";
const GS::UniString NoFavorite = "f[]";
const GS::UniString FavoriteOpen = "f[";
const GS::UniString At = "@";
const GS::UniString Close = "]";
const GS::UniString Marked = "h[0]";

// Gives the keys sync_name0 to sync_name19.
constexpr Int32 SyncNameEntries = 20;

// The order is load-bearing: the values index the found array, and MarkerOf adds a position in its
// text list to LayerOnOff. MarkerCount doubles as "no marker".
enum Marker : Int32 {
    FloorSwitch,
    LayerOnOff,
    LayerDescription,
    LayerFavorite,
    LayerHasFinish,
    ElementHasFinish,
    ElementOnOff,
    MarkerCount
};

// A marker counts only on its own: "quill_mark_layer_onoff_old" is another word.
bool HasMarker(const GS::UniString& description, const GS::UniString& marker)
{
    return description.Contains(marker) && !description.Contains(marker + "_");
}

// The floor switch has its own test because it must also be a single boolean; the other markers
// are judged by description alone.
Int32 MarkerOf(const ParamValue& value)
{
    if (ParamValue_IsFloorLayerSwitch(value)) return FloorSwitch;
    const GS::UniString& description = DefinitionOf(value).description;
    // In the order of Marker, from LayerOnOff on.
    static const GS::UniString markers[] = {LayerMarker + "onoff",        LayerMarker + "description",
                                            LayerMarker + "favorite_name", LayerMarker + "has_finish",
                                            ElementMarker + "has_finish",  ElementMarker + "onoff"};
    for (Int32 i = 0; i < MarkerCount - LayerOnOff; ++i)
        if (HasMarker(description, markers[i])) return LayerOnOff + i;
    return MarkerCount;
}

// Stores two entries: the flag, whose text is the raw name of the property, and the property
// itself. Readers go through the flag to find the value, so they need only the fixed flag key and
// not the project's property.
void AddFlagEntry(const GS::UniString& flagKey, ParamValue property, ParamDict& dict)
{
    ParamValue flag;
    flag.rawName = flagKey;
    flag.name = flagKey;
    flag.type = 3;
    flag.val.type = 3;
    flag.val.uniStringValue = property.rawName;
    flag.isValid = true;
    SetParamValueSourceFromKey(flag);
    AddParamValue2ParamDict(APINULLGuid, flag, dict);
    AddParamValue2ParamDict(APINULLGuid, property, dict);
}

// The property a flag entry names, when it holds a valid false.
bool FlagIsFalse(const ParamDict& dict, const GS::UniString& flagKey)
{
    const ParamValue* flag = dict.GetPtr(flagKey);
    if (flag == nullptr) return false;
    const ParamValue* value = dict.GetPtr(flag->val.uniStringValue);
    return value != nullptr && value->isValid && value->val.type == API_PropertyBooleanValueType &&
           !value->val.boolValue;
}

// Counts from the given side: with count 4 and side true, i = 0 gives layers[3]. The caller must
// keep i below count and count within the array.
const ParamValueComposite& LayerFromSide(const GS::Array<ParamValueComposite>& layers, Int32 count, bool side,
                                         Int32 i)
{
    return layers[side ? count - 1 - i : i];
}

// Clamps a requested count to the array, so a negative count gives 0 and one that is too large
// gives the array's size.
Int32 UsableCount(const GS::Array<ParamValueComposite>& layers, Int32 count)
{
    return std::max<Int32>(0, std::min<Int32>(count, static_cast<Int32>(layers.GetSize())));
}

// The text between the first "@" and the next "]" (or the end); empty without "@".
GS::UniString AfterAt(const GS::UniString& text)
{
    const UIndex at = text.FindFirst(At);
    if (at == GS::MaxUIndex) return {};
    const UIndex close = text.FindFirst(Close, at + 1);
    const USize end = close == GS::MaxUIndex ? text.GetLength() : close;
    return text.GetSubstring(at + 1, end - at - 1);
}

// What "l[1:Plaster]f[]" and a blank leave once the brackets go; short texts leave nothing.
GS::UniString WithoutEnds(GS::UniString text)
{
    const USize length = text.GetLength();
    // Four characters go in front ("l[1:") and five behind ("]f[]" and the blank):
    // "l[1:Plaster]f[] " has 16, so 16 - 9 = 7 are kept, "Plaster".
    if (length <= 9) return {};
    return text.GetSubstring(4, length - 9);
}

// Gives the layer the surface material its building material shows; false after a report.
bool ResolveSurfaceMaterial(ParamValueComposite& layer)
{
    API_Attribute material;
    material.header.typeID = API_BuildingMaterialID;
    material.header.index = layer.index;
    GSErrCode err = ACAPI_Attribute_Get(&material);
    if (err != NoError) {
        report_error("RoomBook", "ACAPI_Attribute_Get building material " + layer.text, err, APINULLGuid);
        return false;
    }
    API_Attribute surface;
    surface.header.typeID = API_MaterialID;
    // Two lookups are needed because a layer knows only its building material; the surface is the
    // one that material shows where it is cut.
    surface.header.index = material.buildingMaterial.cutMaterial;
    err = ACAPI_Attribute_Get(&surface);
    if (err != NoError) {
        report_error("RoomBook", "ACAPI_Attribute_Get material " + layer.text, err, APINULLGuid);
        return false;
    }
    layer.surfaceMaterial = surface.header.index;
    layer.surfaceMaterialName = surface.header.name;
    return true;
}

}  // namespace

// Sorts the project's properties by marker, then builds the rule from those found. If the property
// definitions cannot be loaded, it returns with both dict and rule untouched.
void MaterialLayerRule_Build(ParamDict& dict, ParamValue& rule)
{
    PropertyCache& cache = PropertyCache::Instance();
    if (!cache.EnsurePropertyDefinitions()) return;

    std::array<std::optional<ParamValue>, MarkerCount> found;
    GS::UniString duplicates;
    for (const auto& entry : cache.propertyDict) {
        const Int32 marker = MarkerOf(entry.value);
        if (marker == MarkerCount) continue;
        // The first property met with a marker is used; later ones are only named in the report.
        if (found[marker]) {
            duplicates += entry.value.name + " ";
            continue;
        }
        found[marker] = entry.value;
    }
    if (!duplicates.IsEmpty())
        report_error("RoomBook", "Duplicate properties for materials/elements were found: " + duplicates, NoError,
                     APINULLGuid);

    rule = ParamValue();
    rule.rawName = RuleKey;
    rule.name = RuleKey;
    SetParamValueSourceFromKey(rule);  // the material flag: the reader fills the template per layer
    rule.layerCount = 20;

    const auto keyOf = [&found](Int32 marker) {
        return found[marker] ? found[marker]->rawName : GS::UniString();
    };
    GS::UniString templ;
    // Both properties are required together. Otherwise the fixed "l[1:" start makes every layer
    // count as switched on, with the building material's name as its text.
    if (found[LayerOnOff] && found[LayerDescription]) {
        templ = "l[" + keyOf(LayerOnOff) + ":" + keyOf(LayerDescription);
    } else {
        templ = NameBeginning;
        report_error("RoomBook",
                     "Required properties 'quill_mark_layer_onoff' and 'quill_mark_layer_description' not found in "
                     "Building Materials. Processing all Finish layers with Building Material Name as identifier.",
                     NoError, APINULLGuid);
    }
    // A property that was not found leaves its brackets empty, "f[]" or "h[]", which
    // LayerNotation_Read takes as no Favorite and no mark.
    templ += "]f[" + keyOf(LayerFavorite) + "]h[" + keyOf(LayerHasFinish) + "] %nosyncname%";

    const ValueContext context = GetValueContext();
    if (AddParamsFromRuleText(context, templ, dict, true)) {
        for (Int32 i = 0; i < SyncNameEntries; ++i)
            AddEmptyParamToParamDict(context, dict, GS::UniString::Printf("@property:sync_name%d", i));
        UpdateParamDictValues(cache.propertyDict, dict);
    }
    rule.type = 3;
    rule.val.type = 3;
    rule.val.uniStringValue = templ;

    const std::pair<Int32, const GS::UniString*> flags[] = {
        {ElementHasFinish, &HasFinishFlag}, {ElementOnOff, &ElementOnFlag}, {FloorSwitch, &FloorLayerFlag}};
    // A flag is added only for a property that exists. FlagIsFalse answers false for a missing
    // flag, so without the property the element stays on and keeps its material.
    for (const auto& flag : flags)
        if (found[flag.first]) AddFlagEntry(*flag.second, *found[flag.first], dict);
    AddParamValue2ParamDict(APINULLGuid, rule, dict);
}

// Returns false only when the element's own switch is off. Having no dictionary, rule or composite
// still returns true and leaves layers as they came in. A composite passed by the caller replaces
// the lookup in composites.
bool ElementFinishLayers_Read(const API_Guid& elemGuid, bool side, GS::Array<ParamValueComposite>& layers,
                              const ParamDictByElement& dicts, const CompositesByElement& composites,
                              const ParamValue& rule, GS::UniString& favoriteName, OtdWall* wall,
                              const ParamComposite* composite)
{
    if (wall != nullptr) {
        wall->coreOffset = 0.0;
        wall->coreOffsetValid = false;
    }
    static const ParamDict emptyDict;
    const ParamDict* dict = dicts.GetPtr(elemGuid);
    if (dict == nullptr) {
        if (composite == nullptr) return true;
        dict = &emptyDict;
    }
    const ParamComposite* used = composite;
    if (used == nullptr) {
        if (!dict->ContainsKey(rule.rawName)) return true;
        const ParamCompositeTable* table = composites.GetPtr(elemGuid);
        if (table == nullptr) return true;
        used = table->GetPtr(rule.rawName);
        if (used == nullptr) return true;
    }
    if (FlagIsFalse(*dict, ElementOnFlag)) return false;
    const bool keepMaterial = !FlagIsFalse(*dict, HasFinishFlag);
    // A composite passed in is read in its stored order; side applies only to one looked up for
    // the element.
    const bool usedSide = composite != nullptr ? false : side;

    if (wall != nullptr && wall->draw.baseType == 1 && !wall->hasLimit && used->structureType == 1 &&
        !used->layers.IsEmpty()) {
        const Int32 count = static_cast<Int32>(used->layers.GetSize());
        wall->coreOffsetValid = LayerList_OffsetToCore(used->layers, count, usedSide, CoreLayer, wall->coreOffset);
        // A switched-off floor layer in front of the core ends the offset early. With layers of
        // 0.02 and 0.05 before the core the offset is 0.07; if the second is off, it becomes 0.02.
        if (const ParamValue* flag = dict->GetPtr(FloorLayerFlag)) {
            double sum = 0.0;
            for (Int32 i = 0; i < count; ++i) {
                const ParamValueComposite& layer = LayerFromSide(used->layers, count, usedSide, i);
                if (layer.structureType == CoreLayer) break;
                if (!std::isfinite(layer.thickness) || layer.thickness < 0.0) break;
                if (!MaterialLayer_FloorLayerOn(*dict, flag->val.uniStringValue, layer)) {
                    wall->coreOffset = sum;
                    wall->coreOffsetValid = true;
                    break;
                }
                sum += layer.thickness;
                if (!std::isfinite(sum)) break;
            }
        }
    }
    LayerNotation_Read(*used, usedSide, layers, favoriteName, keepMaterial);
    return true;
}

// Taken layers are appended, so entries already in the array count as its first layer in the tests
// at the end. An empty composite returns before favoriteName is cleared, leaving the old name.
void LayerNotation_Read(const ParamComposite& composite, bool side, GS::Array<ParamValueComposite>& layers,
                        GS::UniString& favoriteName, bool keepMaterial)
{
    if (composite.layers.IsEmpty()) return;
    favoriteName.Clear();
    GS::Array<ParamValueComposite> slice;
    ParamComposite_TakeLayersToCore(composite, side, static_cast<Int32>(composite.layers.GetSize()), slice);

    for (const ParamValueComposite& layer : slice) {
        GS::UniString text = layer.text;
        // The mark must be noted before the "h" parts are deleted, as the text no longer shows it
        // afterwards.
        const bool marked = text.Contains(Marked);
        text.DeleteAll("h[1]");
        text.DeleteAll(Marked);
        text.DeleteAll("h[]");
        if (text.Contains(NoFavorite)) {
            text = WithoutEnds(text);
        } else {
            // The "@" is a temporary delimiter for AfterAt. "l[1:Plaster]f[Paint]" becomes
            // "l[1:Plaster]@Paint]" and gives "Paint"; the next replacement makes
            // "@Plaster]@Paint]", whose first "@" gives "Plaster".
            text.ReplaceAll(FavoriteOpen, At);
            GS::UniString word = AfterAt(text);
            word.Trim();
            // Words of several layers are joined from the outside in: "Paint" and "Wood" end as
            // "paint_wood", lower-cased like the keys of the Favorite table.
            if (!word.IsEmpty()) favoriteName += (favoriteName.IsEmpty() ? "" : "_") + word;
            text.ReplaceAll(LayerOn, At);
            text = AfterAt(text);
        }
        // The test uses the untouched layer.text, since the working copy has lost its "l[1:" by
        // now.
        if (!layer.text.Contains(LayerOn)) continue;
        ParamValueComposite taken = layer;
        taken.text = text;
        if (marked) taken.structureType = MarkedLayer;
        layers.Push(taken);
    }
    if (!favoriteName.IsEmpty()) favoriteName.SetToLowerCase();

    ParamValueComposite chosen;
    // With no layer taken and the element's finish flag false, the outermost layer stands in as a
    // marked one. slice[0] exists because the composite is not empty.
    if (layers.IsEmpty() && !keepMaterial) {
        chosen = slice[0];
        chosen.structureType = MarkedLayer;
    } else if (!layers.IsEmpty() && layers[0].structureType == MarkedLayer) {
        chosen = layers[0];
    } else {
        return;
    }
    if (!ResolveSurfaceMaterial(chosen)) return;
    if (layers.IsEmpty()) {
        chosen.text.Clear();
        layers.Push(chosen);
    } else {
        layers[0].surfaceMaterial = chosen.surfaceMaterial;
        layers[0].surfaceMaterialName = chosen.surfaceMaterialName;
    }
}

// Sums the thicknesses in front of the first layer of the wanted type. Fails on an empty list or
// on a negative or non-finite thickness met before that layer.
bool LayerList_OffsetToCore(const GS::Array<ParamValueComposite>& layers, Int32 count, bool side,
                            Int16 structureType, double& offset)
{
    offset = 0.0;
    const Int32 n = UsableCount(layers, count);
    double sum = 0.0;
    for (Int32 i = 0; i < n; ++i) {
        const ParamValueComposite& layer = LayerFromSide(layers, n, side, i);
        if (!std::isfinite(layer.thickness) || layer.thickness < 0.0) return false;
        if (layer.structureType == structureType) {
            offset = sum;
            return true;
        }
        sum += layer.thickness;
        if (!std::isfinite(sum)) return false;
    }
    if (n == 0) return false;
    // Without a layer of that type the middle is taken: 0.1 and 0.2 give 0.15.
    offset = sum / 2.0;
    return true;
}

// On is the default: a missing, invalid or non-boolean value leaves the layer on.
bool MaterialLayer_FloorLayerOn(const ParamDict& dict, const GS::UniString& rawKey, const ParamValueComposite& layer)
{
    // The mask keeps the low 16 bits, so a negative index still gives a positive key number: -1
    // becomes 65535.
    const GS::UniString key = PerMaterialKey(rawKey, MaterialKeySuffix(layer.index & 0xFFFF));
    const ParamValue* value = dict.GetPtr(key);
    if (value == nullptr) return true;
    // A value held only for a target of another rule was never read for this material.
    return !(value->isValid && value->val.type == API_PropertyBooleanValueType && !value->val.boolValue &&
             !value->holdsTarget);
}

bool ParamValue_IsFloorLayerSwitch(const ParamValue& value)
{
    const API_PropertyDefinition& definition = DefinitionOf(value);
    return HasMarker(definition.description, FloorSwitchMarker) &&
           definition.collectionType == API_PropertySingleCollectionType &&
           definition.valueType == API_PropertyBooleanValueType;
}

// Only the first layer is looked at; if it is not marked, the material stays unchanged.
void FinishMaterial_FromMarkedLayer(FinishMaterial& material, const GS::Array<ParamValueComposite>& layers)
{
    if (layers.IsEmpty() || layers[0].structureType != MarkedLayer) return;
    material.text = layers[0].surfaceMaterialName;
    const double index = layers[0].surfaceMaterial;
    // The index is held as a double, so it is checked before the cast to Int16; NaN or a value
    // outside the range becomes 0.
    material.material = std::isfinite(index) && std::fabs(index) < 32768.0 ? static_cast<Int16>(index) : 0;
}

// The marked first layer is copied into material before anything is appended, so material may
// change even when an ignored text adds no layer.
void FinishMaterial_AppendLayer(FinishMaterial& material, GS::Array<ParamValueComposite>& layers)
{
    FinishMaterial_FromMarkedLayer(material, layers);
    ParamValueComposite layer;
    layer.index = material.material;
    if (material.text.Contains("fin_ignore") || material.text.Contains("----")) return;
    GS::UniString trimmed = material.text;
    trimmed.Trim();
    trimmed.ReplaceAll("  ", " ");
    const UIndex at = trimmed.FindFirst(At);
    // Only the part before "@" names the layer: "Oak@matt" gives "Oak".
    layer.text = at != GS::MaxUIndex ? trimmed.GetPrefix(at) : material.text;
    layer.structureType = MarkedLayer;
    layers.Push(layer);
}

// Layers must match in order as well as content, and doubles are compared exactly, without
// tolerance. A NaN makes two composites unequal, even a composite and its own copy. The surface
// material's name is not compared.
bool ParamComposite_Equals(const ParamComposite& a, const ParamComposite& b)
{
    if (a.elemGuid != b.elemGuid || a.structureType != b.structureType) return false;
    if (a.layers.GetSize() != b.layers.GetSize()) return false;
    for (UIndex i = 0; i < a.layers.GetSize(); ++i) {
        const ParamValueComposite& x = a.layers[i];
        const ParamValueComposite& y = b.layers[i];
        if (x.index != y.index || x.structureType != y.structureType || x.number != y.number || x.text != y.text)
            return false;
        if (!(x.thickness == y.thickness) || !(x.position == y.position) || !(x.surfaceMaterial == y.surfaceMaterial))
            return false;
    }
    return true;
}

// Copies layers up to and including the first core layer, or all n without one. From the end, a
// count below the array's size walks back from entry count - 1: with count 3 the order is 2, 1, 0.
void ParamComposite_TakeLayersToCore(const ParamComposite& composite, bool fromEnd, Int32 count,
                                     GS::Array<ParamValueComposite>& layers)
{
    const Int32 n = UsableCount(composite.layers, count);
    for (Int32 i = 0; i < n; ++i) {
        const ParamValueComposite& layer = LayerFromSide(composite.layers, n, fromEnd, i);
        layers.Push(layer);
        if (layer.structureType == CoreLayer) break;
    }
}

// Splits the thickness at the reference plane, measuring skins from the top. Skins of 0.05, core
// 0.2 and 0.03 give 0.05 above and 0.23 below for plane 1, and 0.25 and 0.03 for plane 2. On
// failure both results are 0.
bool Slab_ReferenceOffsets(Int32 structureType, double thickness, Int32 referencePlane,
                           const GS::Array<API_CWallComponent>& skins, double& above, double& below)
{
    above = 0.0;
    below = 0.0;
    if (!std::isfinite(thickness) || thickness < 0.0) return false;
    bool hasCore = false;
    double coreTop = 0.0;
    double coreBottom = 0.0;
    if (structureType == 1) {
        if (skins.IsEmpty()) return false;
        double sum = 0.0;
        for (const API_CWallComponent& skin : skins) {
            if (!std::isfinite(skin.fillThick) || skin.fillThick < 0.0) continue;
            const bool core = (skin.flagBits & APICWallComp_Core) != 0;
            // With several core skins, the top comes from the first and the bottom from the last,
            // so skins between them count as core.
            if (core && !hasCore) coreTop = sum;
            sum += skin.fillThick;
            if (core) {
                hasCore = true;
                coreBottom = sum;
            }
        }
        // Skins skipped above make the sum fall short, so this check also rejects a slab whose
        // skins do not add up. The tolerance is 1e-9 up to a thickness of 1 and grows in
        // proportion beyond that.
        if (!std::isfinite(sum) || std::fabs(sum - thickness) > std::max(thickness, 1.0) * 1e-9) return false;
    } else if (structureType != 0) {
        return false;
    }
    double c = 0.0;
    switch (referencePlane) {
        case 0: c = 0.0; break;
        case 1:
            if (!hasCore) return false;
            c = coreTop;
            break;
        case 2:
            if (!hasCore) return false;
            c = coreBottom;
            break;
        case 3: c = thickness; break;
        default: return false;
    }
    // The skin sum may exceed the thickness by rounding, so above is capped to keep below from
    // going negative.
    above = std::min(c, thickness);
    if (!(above > 0.0)) above = 0.0;
    below = thickness - above;
    return true;
}

// Takes the numbers from the slab element; skins matter only for a composite slab, and the caller
// supplies them.
bool Slab_ReferenceOffsets(const API_Element& slab, const GS::Array<API_CWallComponent>& skins, double& above,
                           double& below)
{
    return Slab_ReferenceOffsets(slab.slab.modelElemStructureType, slab.slab.thickness,
                                 slab.slab.referencePlaneLocation, skins, above, below);
}

}  // namespace Roombook
