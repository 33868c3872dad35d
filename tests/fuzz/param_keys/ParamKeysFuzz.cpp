// Input: byte 0 flags (bit 0: plain %names% are properties, bit 1: the host speaks Russian,
// bit 2: values are numbers), the rest UTF-8 text: a key or rule text, then after the first
// NUL byte the text every reference found in it gets as its value.
// Checked: nothing crashes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "../AddOnHost.hpp"
#include "../FuzzInput.hpp"
#include "Helpers.hpp"
#include "ParamKeys.hpp"

namespace {

void GiveValues(ParamDict& dict, const GS::UniString& valueText, bool numbers)
{
    double number = 0.0;
    const bool isNumber = numbers && UniStringToDouble(valueText, number);
    for (auto& entry : dict) {
        ParamValue& value = entry.value;
        value.isValid = true;
        if (isNumber) {
            value.type = value.val.type = API_PropertyRealValueType;
            value.val.doubleValue = value.val.rawDoubleValue = number;
            value.val.isNumeric = true;
        } else {
            value.type = value.val.type = API_PropertyStringValueType;
            value.val.uniStringValue = valueText;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::Input in(data, size);
    const uint8_t flags = in.Take<uint8_t>();
    const std::vector<std::string> parts = Fuzz::Split(in.Rest(), Fuzz::Nul, 2);
    const GS::UniString text(parts[0]);
    const GS::UniString valueText(parts.size() > 1 ? parts[1] : std::string());

    Fuzz::ResetAddOnState();
    Host::SetApplicationLanguage((flags & 2) != 0 ? "RUS" : "INT");

    FormatString format;
    GetRawParamName(GetValueContext(), text, format);
    GetParamTypeByPrefix(text);
    ApplyMaterialAliases(GetValueContext(), text.ToLowerCase());
    IsListDataKey(text);
    Int16 shortValue = 0;
    UniStringToShort(text, shortValue);
    NaturalCompare_Helpers(parts[0].c_str(), valueText.ToUtf8().c_str());

    ParamValue keyed;
    keyed.rawName = text;
    SetParamValueSourceFromKey(keyed);
    ParamValue sliced;
    sliced.rawName = text;
    SetArraySliceFromKey(sliced);

    ParamDict dict;
    GS::UniString rule = text;
    AddParamsFromRuleText(GetValueContext(), rule, dict, (flags & 1) != 0);
    GiveValues(dict, valueText, (flags & 4) != 0);
    ReplaceParamInExpression(GetValueContext(), dict, rule);
    return 0;
}
