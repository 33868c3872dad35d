#include "MaterialReader.hpp"

#include <utility>

#include "API/Resources.hpp"
#include "BuildingMaterialValues.hpp"
#include "Definitions.hpp"
#include "EscapeCodes.hpp"
#include "FormatStrings.hpp"
#include "Formula.hpp"
#include "Helpers.hpp"
#include "LayerQuantities.hpp"
#include "MaterialLayers.hpp"
#include "ParamConvert.hpp"
#include "ParamDict.hpp"
#include "ParamKeys.hpp"
#include "PropertyCache.hpp"
#include "ResourceIds.hpp"

namespace {

const GS::UniString LayersInv = "{@material:layers_inv";
const GS::UniString LayersAuto = "{@material:layers_auto";
const GS::UniString NoSyncName = "{@property:nosyncname}";
const GS::UniString QtyKey = "{@material:qty}";
const GS::UniString UnitKey = "{@material:unit}";
const GS::UniString NKey = "{@material:n}";
const GS::UniString NsKey = "{@material:ns}";
constexpr Int32 SyncNameSlots = 20;

// The entry of a per-layer key, added when the rule did not ask for it; its format stays.
ParamValue& LayerValue(ParamDict& params, const GS::UniString& name)
{
    const GS::UniString key = ParamPrefix::Material + name + Text::CloseBrace;
    if (ParamValue* existing = params.GetPtr(key)) return *existing;
    ParamValue value;
    value.rawName = key;
    value.name = name;
    SetParamValueSourceFromKey(value);
    params.Add(key, value);
    return *params.GetPtr(key);
}

void SetReal(const ValueContext& context, ParamDict& params, const GS::UniString& name, double number,
             const GS::UniString& defaultFormat)
{
    ParamValue& value = LayerValue(params, name);
    FormatString format = value.val.formatstring;
    if (format.isEmpty) format = ParseFormatString(context, defaultFormat);
    ConvertDoubleToParamValue(value, {}, number);
    value.val.formatstring = format;
    value.val.doubleValue = number;
    value.val.rawDoubleValue = number;
    value.val.uniStringValue = NumToString(number, format);
}

void SetInteger(const ValueContext& context, ParamDict& params, const GS::UniString& name, Int32 number)
{
    ParamValue& value = LayerValue(params, name);
    const FormatString format = value.val.formatstring;
    ConvertIntToParamValue(context, value, {}, number);
    if (!format.isEmpty) value.val.formatstring = format;
}

void SetText(ParamDict& params, const GS::UniString& name, const GS::UniString& text)
{
    ParamValue& value = LayerValue(params, name);
    const FormatString format = value.val.formatstring;
    ConvertStringToParamValue(value, {}, text);
    value.val.formatstring = format;
}

void SetStructureType(ParamDict& params, Int16 structureType)
{
    Int32 item = MessageItem::StructureOther;
    Int32 number = 0;
    if (structureType == 2) {
        item = MessageItem::StructureCore;
        number = 2;
    } else if (structureType == 32) {
        item = MessageItem::StructureFinish;
        number = 1;
    }
    const GS::UniString word = GetMessageText(item);
    SetText(params, "structype", word);
    ParamValue& value = LayerValue(params, "structype");
    value.val.intValue = number;
    value.val.doubleValue = number;
    value.val.rawDoubleValue = number;
    value.val.boolValue = structureType == 2;
}

void SetLayerKeys(const ValueContext& context, ParamDict& params, const ParamValueComposite& layer,
                  bool withQuantities)
{
    SetStructureType(params, layer.structureType);
    SetReal(context, params, "layer thickness", layer.thickness, FormatText::OneDecimalMm);
    if (layer.minThickness != -1.0 && !nearly_equal(layer.minThickness, layer.thickness))
        SetReal(context, params, "layer min thickness", layer.minThickness, FormatText::OneDecimalMm);
    if (!withQuantities) return;
    SetReal(context, params, "area", layer.area, "2m");
    SetReal(context, params, "area_section", layer.areaSection, "2m");
    SetReal(context, params, "width", layer.width, "0mm");
    SetReal(context, params, "length", layer.length, "0mm");
    SetReal(context, params, "volume", layer.volume, "2m");
    SetReal(context, params, "qty", layer.quantity, "2m");
    SetText(params, "unit_prefix", GetUnitClass(context, layer.unit));
}

GS::UniString Placeholder(Int32 i) { return GS::UniString::Printf("&%d&", i); }

// The text between the first "<" and the next ">"; empty without both.
GS::UniString FirstExpression(const GS::UniString& text)
{
    const UIndex open = text.FindFirst(Char::Less);
    if (open == GS::MaxUIndex) return {};
    const UIndex close = text.FindFirst(Char::Greater, open + 1);
    if (close == GS::MaxUIndex) return {};
    return text.GetSubstring(open + 1, close - open - 1);
}

struct TemplateForm {
    bool inverted = false;
    bool hasFilter = false;
    Int16 filter = 0;
    bool syncNames = true;
};

TemplateForm ReadForm(const GS::UniString& key, const ParamComposite& composite, API_ElemTypeID elemType,
                      GS::UniString& templ)
{
    TemplateForm form;
    if (key.Contains(LayersInv)) {
        form.inverted = true;
    } else if (key.Contains(LayersAuto) && composite.structureType != API_ProfileStructure) {
        // Walls list their skins from the outside in, the other elements from the top down.
        form.inverted = elemType == API_WallID;
    }
    for (const auto& filter : {std::make_pair("_core", 2), std::make_pair("_finish", 32), std::make_pair("_other", 0)}) {
        if (!key.Contains(filter.first)) continue;
        form.hasFilter = true;
        form.filter = static_cast<Int16>(filter.second);
    }
    if (templ.Contains(NoSyncName)) {
        templ.DeleteAll(NoSyncName);
        form.syncNames = false;
    }
    if (templ == QtyKey || templ == UnitKey) form.syncNames = false;
    return form;
}

// Fills the request's template once per layer; false when no layer gave text.
bool FillTemplate(const ValueContext& context, const GS::UniString& key, ParamComposite& composite,
                  API_ElemTypeID elemType, ParamDict& params)
{
    GS::UniString templ = composite.name;
    const TemplateForm form = ReadForm(key, composite, elemType, templ);
    if (composite.layerCount == -2) MergeEqualLayers(composite.layers);
    const Int32 count = static_cast<Int32>(composite.layers.GetSize());
    const bool formula = composite.hasFormula;
    const bool withQuantities = composite.layerCount < 0;

    GS::UniString output;
    GS::UniString expression;
    GS::UniString formatText;
    if (formula) {
        output = templ;
        expression = FirstExpression(output);
        FindFormatStringInText(context, output, expression, formatText);
        // Each layer gets a placeholder where the expression stood, the last layer's first.
        if (!expression.IsEmpty()) {
            for (Int32 i = 0; i < count; ++i)
                output.ReplaceAll(expression, i + 1 < count ? expression + Placeholder(i) : Placeholder(i));
        }
    }

    bool produced = false;
    Int32 ns = 1;
    for (Int32 w = 1; w <= count; ++w) {
        ParamValueComposite& layer = composite.layers[form.inverted ? count - w : w - 1];
        GS::UniString text = formula ? expression : templ;
        if (form.hasFilter && layer.structureType != form.filter) {
            if (formula) output.DeleteAll(Placeholder(w - 1));
            continue;
        }
        const GS::UniString materialSuffix = MaterialKeySuffix(layer.index) + Text::CloseBrace;
        if (form.syncNames) ParamHelpers::FindSyncName(params, materialSuffix, text);
        SetLayerKeys(context, params, layer, withQuantities);
        text.ReplaceAll(NKey, GS::UniString::Printf("%d", w));
        SetInteger(context, params, "n", w);
        text.ReplaceAll(NsKey, GS::UniString::Printf("%d", ns));
        SetInteger(context, params, "ns", ns);
        text.ReplaceAll(Text::CloseBrace, materialSuffix);

        const bool substituted = !text.Contains(Char::OpenBrace) || ReplaceParamInExpression(context, params, text);
        if (!substituted) {
            if (formula) output.DeleteAll(Placeholder(w - 1));
            continue;
        }
        produced = true;
        ReplaceEscapeCodes(text);
        layer.text = text;
        if (formula) {
            output.ReplaceAll(Placeholder(w - 1), text);
        } else {
            output += text;
        }
        text.Trim();
        if (!text.IsEmpty()) ++ns;
    }
    if (!produced) return false;

    if (formula) {
        if (output.Contains(Char::OpenBrace)) ReplaceParamInExpression(context, params, output);
        if (!formatText.IsEmpty()) {
            const GS::UniString whole = Text::Less + FirstExpression(output) + Text::Greater + formatText;
            GS::UniString result = whole;
            EvalExpression(context, result);
            output.ReplaceAll(whole, result);
        }
        if (output.Contains(Char::Less) && output.Contains(Char::Greater)) {
            output.DeleteAll(Char::Less);
            output.DeleteAll(Char::Greater);
        }
        output = Text::Less + output + Text::Greater;
    }
    composite.name = output;
    if (ParamValue* value = params.GetPtr(key)) {
        const FormatString format = value->val.formatstring;
        const bool hasFormula = value->val.hasFormula;
        ConvertStringToParamValue(*value, {}, output);
        value->val.formatstring = format;
        value->val.hasFormula = hasFormula;
    }
    return true;
}

}  // namespace

namespace ParamHelpers {

bool FindSyncName(const ParamDict& params, const GS::UniString& materialSuffix, GS::UniString& text)
{
    // Asked twenty times per layer; printing the stems each time was most of a read.
    static const GS::Array<GS::UniString> stems = [] {
        GS::Array<GS::UniString> made;
        for (Int32 i = 0; i < SyncNameSlots; ++i) made.Push(GS::UniString::Printf("{@property:sync_name%d", i));
        return made;
    }();
    for (const GS::UniString& stem : stems) {
        const ParamValue* value = params.GetPtr(stem + materialSuffix);
        if (value == nullptr || !value->isValid || PropertyOf(*value).isDefault) continue;
        text = value->val.uniStringValue;
        return true;
    }
    return false;
}

bool ReadMaterial(const API_Element& element, ParamDict& params, ParamCompositeTable& composites, bool& allLayers)
{
    ParamDict paramsAdd;
    if (!Components(element, params, paramsAdd, composites, allLayers)) return false;
    if (composites.IsEmpty()) return true;
    ReadBuildingMaterialValues(paramsAdd, composites, params, allLayers);
    if (allLayers) ReadQuantities(element.header, params, composites);

    for (const char* name : {"n", "ns", "structype"}) {
        if (!params.ContainsKey(ParamPrefix::Material + name + Text::CloseBrace))
            AddValueToParamDict(params, element.header.guid, ParamPrefix::Material, name, GS::UniString());
    }

    bool produced = false;
    const ValueContext context = GetValueContext();
    for (auto& entry : composites) {
        if (!entry.value.name.Contains(Char::OpenBrace)) continue;
        if (FillTemplate(context, entry.key, entry.value, element.header.type.typeID, params)) produced = true;
    }
    return produced;
}

}  // namespace ParamHelpers
