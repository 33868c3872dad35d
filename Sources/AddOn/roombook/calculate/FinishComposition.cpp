/*
 * Builds the text of each layer of a composite from a template, and reads the material components
 * of a wall with its own profile. For texts, the keys named by the template are gathered in one
 * dictionary, filled with the values of the layer materials, and then replaced layer by layer
 * until no brace is left. For profiles, each hatch becomes a component, sorted by boolean
 * properties of its material. Both use the shared property cache and keys that carry a material
 * suffix, so that one dictionary can hold the same property for several materials.
 */
#include "roombook/calculate/FinishComposition.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include "API/ElementMemo.hpp"
#include "BuildingMaterialValues.hpp"
#include "Definitions.hpp"
#include "EscapeCodes.hpp"
#include "FormatStrings.hpp"
#include "MaterialReader.hpp"
#include "ParamConvert.hpp"
#include "ParamDict.hpp"
#include "ParamKeys.hpp"
#include "PropertyCache.hpp"
#include "ResourceIds.hpp"
#include "ValueTransfer.hpp"
#include "VectorImage/ProfileVectorImage.hpp"
#include "roombook/materials/FinishLayers.hpp"

namespace Roombook {

namespace {

const GS::UniString NoSyncNameMarker = "{@property:nosyncname}";
const GS::UniString ThicknessKey = "{@material:layer thickness}";
const GS::UniString MinThicknessKey = "{@material:layer min thickness}";
const GS::UniString NumberKey = "{@material:n}";
// Unlike the plain layer number, this one advances only after a layer whose finished text is not
// blank.
const GS::UniString NonEmptyNumberKey = "{@material:ns}";
const GS::UniString StructureKey = "{@material:structype}";
// Searched for in a property's description, not in its name.
const GS::UniString FinishSwitchMarker = "quill_mark_layer_onoff";
constexpr Int32 SyncNameSlots = 20;

constexpr Int16 CoreStructure = 2;
constexpr Int16 FinishStructure = 32;
constexpr Int16 OtherStructure = 0;

void SetLayerReal(const FormatString& format, double number, ParamValue& value)
{
    ConvertDoubleToParamValue(value, {}, number);
    value.val.formatstring = format;
    // Set after the conversion so that this test decides. A negative, infinite or NaN thickness is
    // invalid, and a template that names it then refuses the whole composition.
    value.isValid = std::isfinite(number) && number >= 0.0;
}

void SetLayerText(const GS::UniString& text, ParamValue& value)
{
    ConvertStringToParamValue(value, {}, text);
    value.isValid = true;
}

// The dictionary's entry under key, made when the template did not name it.
ParamValue& LayerEntry(ParamDict& dict, const GS::UniString& key)
{
    if (ParamValue* present = dict.GetPtr(key)) return *present;
    ParamValue value;
    value.rawName = key;
    value.name = key;
    SetParamValueSourceFromKey(value);
    dict.Add(key, value);
    // Looked up again because callers must write to the dictionary's own entry, not to the local
    // value. SetLayerValues finishes with each reference before it asks for the next entry.
    return *dict.GetPtr(key);
}

GS::UniString StructureText(Int16 structureType)
{
    if (structureType == CoreStructure) return GetMessageText(MessageItem::StructureCore);
    if (structureType == FinishStructure) return GetMessageText(MessageItem::StructureFinish);
    return GetMessageText(MessageItem::StructureOther);
}

struct LayerKeys {
    GS::UniString suffix;  // U+0003 and the material index
    GS::UniString structureText;
};

// The value a key of the template stands for in this layer; false when it has none.
bool ResolveKey(const ValueContext& context, const ParamDict& dict, const LayerKeys& layer,
                const GS::UniString& keyText, GS::UniString& out)
{
    FormatString format;
    const GS::UniString rawKey = GetRawParamName(context, keyText, format);
    if (rawKey == StructureKey) {
        // An empty structure word counts as unresolved instead of silently leaving a gap in the
        // text.
        if (layer.structureText.IsEmpty()) return false;
        out = layer.structureText;
        return true;
    }
    // These four keys have no material suffix: SetLayerValues overwrites them before each layer is
    // expanded. Other keys are looked up with the suffix of the layer's material.
    const bool layerKey =
        rawKey == ThicknessKey || rawKey == MinThicknessKey || rawKey == NumberKey || rawKey == NonEmptyNumberKey;
    const GS::UniString lookup = layerKey ? rawKey : PerMaterialKey(rawKey, layer.suffix);
    const ParamValue* value = dict.GetPtr(lookup);
    if (value == nullptr || !value->isValid) return false;
    out = format.isEmpty ? ParamValueToString(*value) : ParamValueToString(*value, format);
    return true;
}

// One pass over every "{...}" of text; false when a brace is unclosed or a key unresolved.
bool ExpandOnce(const ValueContext& context, const ParamDict& dict, const LayerKeys& layer, GS::UniString& text)
{
    // The result is gathered apart and stored only at the end, so a refused pass leaves `text` as
    // it was. Inserted values are not searched again in this pass; braces inside them wait for the
    // next one.
    GS::UniString next;
    UIndex from = 0;
    const USize length = text.GetLength();
    while (from < length) {
        const UIndex open = text.FindFirst(Char::OpenBrace, from);
        if (open == GS::MaxUIndex) {
            next += text.GetSubstring(from, length - from);
            break;
        }
        next += text.GetSubstring(from, open - from);
        const UIndex close = text.FindFirst(Char::CloseBrace, open + 1);
        if (close == GS::MaxUIndex) return false;
        // For "a{b}c" open is 1 and close is 3, so the key has 3 - 1 - 1 = 1 character, and the
        // search goes on at 4 with the tail "c".
        const GS::UniString keyText = text.GetSubstring(open + 1, close - open - 1);
        // The first closing brace ends a key, so "{a{b}}" gives the key "a{b" and is refused: keys
        // cannot be nested.
        if (keyText.IsEmpty() || keyText.Contains(Char::OpenBrace) || keyText.Contains(SubKeyMark)) return false;
        GS::UniString value;
        if (!ResolveKey(context, dict, layer, keyText, value)) return false;
        next += value;
        // Values that name themselves more than once would grow without bound in ten passes.
        if (next.GetLength() > MaxExpandedLength) return false;
        from = close + 1;
    }
    text = next;
    return true;
}

// A key whose value is another key needs a second pass: {x} giving {y} and {y} giving "brick"
// takes two. `passes` counts the failed pass too.
bool ExpandLayerText(const ValueContext& context, const ParamDict& dict, const LayerKeys& layer,
                     GS::UniString& text, Int32& passes)
{
    passes = 0;
    while (passes < CompositionMaxPasses && text.Contains(Char::OpenBrace)) {
        ++passes;
        if (!ExpandOnce(context, dict, layer, text)) return false;
    }
    // A key that gives itself back keeps its braces until the pass limit and is refused here, as
    // is a stray closing brace, which ExpandOnce copies through.
    return !text.Contains(Char::OpenBrace) && !text.Contains(Char::CloseBrace);
}

void SetLayerValues(const ValueContext& context, const ParamValueComposite& layer, Int32 n, Int32 ns,
                    ParamDict& dict)
{
    const FormatString millimetres = ParseFormatString(context, FormatText::OneDecimalMm);
    SetLayerReal(millimetres, layer.thickness, LayerEntry(dict, ThicknessKey));
    SetLayerReal(millimetres, layer.minThickness, LayerEntry(dict, MinThicknessKey));
    SetLayerText(GS::UniString::Printf("%d", n), LayerEntry(dict, NumberKey));
    SetLayerText(GS::UniString::Printf("%d", ns), LayerEntry(dict, NonEmptyNumberKey));
}

// The sync-name slots unless switched off, then every layer material's values of the keys,
// references inside those values included.
void ReadCompositionValues(const ValueContext& context, const ParamComposite& input, const ParamValue& templ,
                           const GS::UniString& text, bool syncNames, ParamDict& dict)
{
    // Enters the slots sync_name0 to sync_name19 before the reads below, which work on the keys
    // present in the dictionary.
    if (syncNames)
        for (Int32 k = 0; k < SyncNameSlots; ++k)
            AddEmptyParamToParamDict(context, dict, GS::UniString::Printf("@property:sync_name%d", k));
    PropertyCache& cache = PropertyCache::Instance();
    if (cache.EnsurePropertyDefinitions()) UpdateParamDictValues(cache.propertyDict, dict);

    ParamDict nested;
    // Keys met inside the materials' values are gathered in `nested` and read by the last call, so
    // that a later pass can resolve them too.
    for (const ParamValueComposite& layer : input.layers) ParamHelpers::GetAttributeValues(layer.index, dict, nested);
    // A copy carries the expanded template as its name, so the caller's composite stays as it is.
    ParamComposite named = input;
    named.name = text;
    ParamCompositeTable composites;
    composites.Add(templ.rawName, named);
    ParamHelpers::ReadBuildingMaterialValues(nested, composites, dict, false);
}

// The first finish switch and the first floor switch of the project's properties, each
// entered in dict; empty keys where the project has none.
void FindProfileSwitches(const PropertyCache& cache, GS::UniString& finishKey, GS::UniString& floorKey,
                         ParamDict& dict)
{
    for (const auto& entry : cache.propertyDict) {
        const ParamValue& value = entry.value;
        // The two tests are independent, so one property may serve as both switches. The first
        // match in the table's own order is kept.
        if (finishKey.IsEmpty() && DefinitionOf(value).description.Contains(FinishSwitchMarker)) {
            finishKey = value.rawName;
            dict.Put(value.rawName, value);
        }
        if (floorKey.IsEmpty() && ParamValue_IsFloorLayerSwitch(value)) {
            floorKey = value.rawName;
            dict.Put(value.rawName, value);
        }
    }
}

// The material's boolean under the property's key, read on first need; none when the material
// has no valid boolean value of it.
const ParamValue* MaterialBoolean(const GS::UniString& rawKey, API_AttributeIndex index, ParamDict& dict)
{
    const GS::UniString key = PerMaterialKey(rawKey, MaterialKeySuffix(index));
    // A material used by several hatches is not read again once its key is present, even if the
    // value found there was not valid.
    if (!dict.ContainsKey(key)) {
        ParamDict references;
        ParamHelpers::GetAttributeValues(index, dict, references);
    }
    const ParamValue* value = dict.GetPtr(key);
    if (value == nullptr || !value->isValid || value->val.type != API_PropertyBooleanValueType) return nullptr;
    return value;
}

Int16 HatchStructureType(const ProfileItem& item)
{
    // Core is tested first, so a hatch flagged as both core and finish counts as core.
    const UInt32 flags = item.GetFlags();
    if ((flags & ProfileItem::CoreFlag) != 0) return CoreStructure;
    if ((flags & ProfileItem::FinishFlag) != 0) return FinishStructure;
    return OtherStructure;
}

bool IsEmptyPolygon(const Geometry::MultiPolygon2D& polygon)
{
    // Also true for a polygon without parts, since all_of holds on an empty range.
    return std::all_of(polygon.begin(), polygon.end(),
                       [](const Geometry::Polygon2D& part) { return Geometry::IsEmpty(part); });
}

// The components of the profile's hatches; false at the first hatch that cannot be read or
// whose material's finish switch has no boolean value.
bool CollectComponents(const ProfileVectorImage& profile, const GS::UniString& finishKey, const GS::UniString& floorKey,
                       ParamDict& dict, GS::Array<ProfileWallComponent>& finishing,
                       GS::Array<ProfileWallComponent>& all)
{
    // `all` receives each hatch, `finishing` only those whose finish switch is on; in a project
    // without that switch the two lists are equal. Items other than hatches are passed over.
    for (ConstVectorImageIterator it(profile); !it.IsEOI(); ++it) {
        if (it->item_Typ != SyHatch) continue;
        const HatchObject& hatch = it;
        ProfileWallComponent component;
        ProfileItem item;
        const GSErrCode err = hatch.ToPolygon2DAndProfile(component.polygon, item, Geometry::VertexAndEdgeData_Omit);
        if (err != NoError || IsEmptyPolygon(component.polygon)) return false;
        const API_AttributeIndex index = hatch.GetBuildMatIdx().ToGSAttributeIndex_Deprecated();
        component.layer.index = index;
        component.layer.structureType = HatchStructureType(hatch.GetProfileItem());

        bool finished = true;
        if (!finishKey.IsEmpty()) {
            const ParamValue* on = MaterialBoolean(finishKey, index, dict);
            if (on == nullptr) return false;
            // Copied out before the floor switch is looked up, because that call can add entries
            // to the dictionary `on` points into.
            finished = on->val.boolValue;
        }
        // A missing floor value is no refusal, unlike a missing finish value: the component just
        // keeps its default for floorFinish.
        const ParamValue* floor = floorKey.IsEmpty() ? nullptr : MaterialBoolean(floorKey, index, dict);
        if (floor != nullptr) component.floorFinish = floor->val.boolValue;
        all.Push(component);
        if (finished) finishing.Push(component);
    }
    return true;
}

}  // namespace

// `output` is assigned only after the last layer has expanded, so a refusal leaves it alone. The
// pass count in `stats` is also set when a layer fails, but not for an input without layers.
bool FinishComposition_Build(const ParamComposite& input, const ParamValue& templ, ParamComposite& output,
                             FinishCompositionStats* stats)
{
    if (input.layers.IsEmpty()) return false;
    const ValueContext context = GetValueContext();
    // Percent names are references too ("%nosyncname%" is the marker); the braced ones stay as
    // written, an empty one included, so that it refuses.
    GS::UniString text = templ.val.uniStringValue;
    ReplacePercentNames(text, true);
    ParamDict dict;
    // The parameters are registered from a copy, so whatever that call does to its text, the
    // template keeps its braces for the expansion.
    GS::UniString registered = text;
    AddParamsFromRuleText(context, registered, dict, true);
    const bool syncNames = !text.Contains(NoSyncNameMarker);
    // Removed after the test above and before the expansion, where it would otherwise be treated
    // as a key to resolve.
    text.DeleteAll(NoSyncNameMarker);
    ReadCompositionValues(context, input, templ, text, syncNames, dict);

    ParamComposite built = input;
    built.name = text;
    Int32 ns = 1;
    Int32 mostPasses = 0;
    for (UIndex i = 0; i < built.layers.GetSize(); ++i) {
        ParamValueComposite& layer = built.layers[i];
        // Must come before the expansion, as the entries still hold the previous layer's numbers.
        // If the second of three layers ends up blank, n runs 1, 2, 3 and ns runs 1, 2, 2.
        SetLayerValues(context, layer, static_cast<Int32>(i) + 1, ns, dict);
        const LayerKeys keys{MaterialKeySuffix(layer.index), StructureText(layer.structureType)};
        // Each layer starts from a fresh copy of the template, since the sync name and the
        // expansion change it.
        GS::UniString working = text;
        if (syncNames) ParamHelpers::FindSyncName(dict, keys.suffix + Text::CloseBrace, working);
        Int32 passes = 0;
        const bool expanded = ExpandLayerText(context, dict, keys, working, passes);
        mostPasses = std::max(mostPasses, passes);
        if (!expanded) {
            if (stats != nullptr) stats->passes = mostPasses;
            return false;
        }
        // Done after the braces are resolved, so characters that come from escape codes are not
        // read as keys.
        ReplaceEscapeCodes(working);
        // Stored before trimming: spaces at the ends stay in the layer's text, and the trimmed
        // copy only decides whether ns advances.
        layer.text = working;
        working.Trim();
        if (!working.IsEmpty()) ++ns;
    }
    if (stats != nullptr) stats->passes = mostPasses;
    output = built;
    return true;
}

// Both lists are emptied first and stay empty on each refusal, so callers never see old or partial
// components. Success means at least one hatch was read; `finishing` may still be empty when each
// material has its switch off.
bool ProfileComponent_ResolveMaterial(const API_Element& wall, GS::Array<ProfileWallComponent>& finishing,
                                      GS::Array<ProfileWallComponent>& all)
{
    finishing.Clear();
    all.Clear();
    if (wall.header.type.typeID != API_WallID || wall.wall.modelElemStructureType != API_ProfileStructure)
        return false;
    API_ElementMemo memo;
    const GSErrCode err = ACAPI_Element_GetMemo(wall.header.guid, &memo, APIMemoMask_CustomOrigProfile);
    // The shared pointer keeps the profile alive after the memo is disposed of, which happens
    // whether or not the read succeeded.
    const std::shared_ptr<const ProfileVectorImage> profile = err == NoError ? memo.customOrigProfile : nullptr;
    ACAPI_DisposeElemMemoHdls(&memo);
    if (profile == nullptr) return false;
    PropertyCache& cache = PropertyCache::Instance();
    // Without property definitions the switches cannot be told from missing ones, so the wall is
    // refused here, whereas the text builder goes on without them.
    if (!cache.EnsurePropertyDefinitions()) return false;

    GS::UniString finishKey;
    GS::UniString floorKey;
    ParamDict dict;
    FindProfileSwitches(cache, finishKey, floorKey, dict);
    // The hatches read before the failing one are already in the lists, hence the clearing.
    if (!CollectComponents(*profile, finishKey, floorKey, dict, finishing, all)) {
        finishing.Clear();
        all.Clear();
        return false;
    }
    return !all.IsEmpty();
}

}  // namespace Roombook
