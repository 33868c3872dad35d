#include "FormulaReader.hpp"

#include <utility>

#include "Definitions.hpp"
#include "Formula.hpp"
#include "ParamConvert.hpp"
#include "ParamKeys.hpp"
#include "PropertyCache.hpp"

namespace {

GS::UniString WithFormat(const GS::UniString& text, const FormatString& format)
{
    return format.isEmpty ? text : text + FormatText::Point + format.formatText;
}

// "<…>" and nothing else, as the evaluator cuts segments (up to the first ">").
bool IsOneExpression(const GS::UniString& text)
{
    if (!text.BeginsWith(Text::Less)) return false;
    const UIndex close = text.FindFirst(Char::Greater);
    return close != GS::MaxUIndex && close + 1 == text.GetLength();
}

ParamValueData Converted(const GS::UniString& text, const FormatString& format)
{
    ParamValueData converted;
    SetStringContent(converted, text);
    converted.formatstring = format;
    return converted;
}

bool Evaluate(const ValueContext& context, const ParamDict& params, ParamValue& value)
{
    const FormatString format = value.val.formatstring;
    // A text template keeps its words: a format behind it would be read as more words, or
    // its last word as a format.
    GS::UniString text = IsOneExpression(value.val.uniStringValue)
                             ? WithFormat(value.val.uniStringValue, format)
                             : value.val.uniStringValue;
    if (!ReplaceParamInExpression(context, params, text) || !EvalExpression(context, text)) return false;

    // The whole result evaluated once more gives the number; the text stays as first printed.
    GS::UniString whole = WithFormat("<" + text + ">", format);
    if (EvalExpression(context, whole)) {
        value.val = Converted(whole, format);
        value.val.uniStringValue = std::move(text);
    } else {
        value.val = Converted(text, format);
    }
    value.type = value.val.type;
    value.isValid = true;
    return true;
}

}  // namespace

namespace ParamHelpers {

bool ReadFormula(ParamDict& params, bool allowListData)
{
    bool anyEvaluated = false;
    const ValueContext context = GetValueContext();
    for (auto& entry : params) {
        ParamValue& value = entry.value;
        if (!value.val.hasFormula) continue;
        if (!allowListData && IsListDataKey(value.val.uniStringValue)) continue;
        if (Evaluate(context, params, value)) anyEvaluated = true;
    }
    return anyEvaluated;
}

}  // namespace ParamHelpers
