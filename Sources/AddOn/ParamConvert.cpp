// Simple values, formats and GDL parameters; IFC values and host properties are in
// ParamConvertHost.cpp.
#include "ParamConvert.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "API/ErrorCodes.hpp"
#include "API/Resources.hpp"
#include "Definitions.hpp"
#include "FormatStrings.hpp"
#include "Helpers.hpp"
#include "ResourceIds.hpp"
#include "ValueContext.hpp"

namespace {

// Fills only what is still empty, so a name or key the caller has set survives. With
// ParamPrefix::Gdl the name "Width" gives the key "{@gdl:width}".
void SetNameAndKey(ParamValue& pvalue, const GS::UniString& name, const GS::UniString& prefix)
{
    // The name is filled before the early return below, so a record that came with a key but
    // without a name still gets one.
    if (pvalue.name.IsEmpty()) pvalue.name = name;
    if (!pvalue.rawName.IsEmpty()) return;
    pvalue.rawName = prefix + name.ToLowerCase() + Text::CloseBrace;
    // 4 is also what ConvertToParamValue gives a GDL parameter. It is set together with a new key;
    // a record that brought its own key keeps its fromType.
    if (prefix == ParamPrefix::Gdl) pvalue.fromType = 4;
}

// The type is held twice, in the record and in its data. Both must agree, because
// ConvertByFormatString tests the one in val while other readers may take the outer one.
void SetType(ParamValue& pvalue, ParamValueType type)
{
    pvalue.type = type;
    pvalue.val.type = type;
}

// A format that is already there wins, so a caller can set its own before converting.
void SetFormatIfEmpty(const ValueContext& context, ParamValueData& data, const GS::UniString& formatText)
{
    if (data.formatstring.isEmpty) data.formatstring = ParseFormatString(context, formatText);
}

// Natural order of two texts, as the add-on's sorting compares them.
int CompareNatural(const GS::UniString& a, const GS::UniString& b)
{
    // The objects returned by this lambda are temporaries that live until the comparison has
    // returned, which keeps both Get() pointers valid during the call.
    const auto bytes = [](const GS::UniString& text) {
        return text.ToCStr(0, text.GetLength(), DefaultCharCode(text));
    };
    return NaturalCompare(bytes(a).Get(), bytes(b).Get());
}

void JoinText(GS::UniString& joined, const GS::UniString& text)
{
    // The separator depends on the text gathered so far: an empty first part leaves no leading
    // separator, while "a" followed by an empty part gives "a;".
    if (!joined.IsEmpty()) joined += Text::Semicolon;
    joined += text;
}

}  // namespace

GS::UniString BoolText(const ValueContext& context, bool value)
{
    // The language offset shifts the resource id, so the same item index picks the text from
    // another string list.
    return RSGetIndString(ResId::MessageList + context.languageOffset,
                          value ? MessageItem::True : MessageItem::False, ACAPI_GetOwnResModule());
}

// ---- simple values ----

bool ConvertBoolToParamValue(const ValueContext& context, ParamValue& pvalue, const GS::UniString& name, bool value)
{
    SetNameAndKey(pvalue, name, ParamPrefix::Gdl);
    SetType(pvalue, API_PropertyBooleanValueType);
    ParamValueData& v = pvalue.val;
    v.boolValue = value;
    v.uniStringValue = BoolText(context, value);
    // The number fields mirror the flag as 1 or 0, so a Boolean can be used like a number.
    v.intValue = value ? 1 : 0;
    v.doubleValue = value ? 1.0 : 0.0;
    v.rawDoubleValue = v.doubleValue;
    v.isNumeric = true;
    v.hasRawDouble = true;
    pvalue.isValid = true;
    SetFormatIfEmpty(context, v, FormatText::WholeMetres);
    return true;
}

bool ConvertIntToParamValue(const ValueContext& context, ParamValue& pvalue, const GS::UniString& name, Int32 value)
{
    SetNameAndKey(pvalue, name, ParamPrefix::Gdl);
    SetType(pvalue, API_PropertyIntegerValueType);
    ParamValueData& v = pvalue.val;
    v.intValue = value;
    v.doubleValue = value;
    v.rawDoubleValue = value;
    // Only positive integers count as true: -1 gives false here, while ConvertDoubleToParamValue
    // tests for non-zero.
    v.boolValue = value > 0;
    v.isNumeric = true;
    v.hasRawDouble = true;
    v.uniStringValue = GS::UniString::Printf("%d", value);
    pvalue.isValid = true;
    SetFormatIfEmpty(context, v, FormatText::WholeMetres);
    return true;
}

bool ConvertDoubleToParamValue(ParamValue& pvalue, const GS::UniString& name, double value)
{
    // No context is passed in, so no default format is set here; whatever format the record has
    // stays.
    SetNameAndKey(pvalue, name, ParamPrefix::Gdl);
    SetType(pvalue, API_PropertyRealValueType);
    ParamValueData& v = pvalue.val;
    v.isNumeric = true;
    v.intValue = DoubleToInt32(value, "ConvertDoubleToParamValue", "double " + GS::UniString::Printf("%g", value));
    v.doubleValue = value;
    v.rawDoubleValue = value;
    v.hasRawDouble = true;
    v.boolValue = IsNonZero(value);
    // Only the text is shortened: 2.34567 reads "2.346", while doubleValue and rawDoubleValue keep
    // 2.34567.
    v.uniStringValue = GS::UniString::Printf("%.3f", value);
    pvalue.isValid = true;
    return true;
}

bool ConvertStringToParamValue(ParamValue& pvalue, const GS::UniString& name, const GS::UniString& value)
{
    SetNameAndKey(pvalue, name, ParamPrefix::Gdl);
    SetType(pvalue, API_PropertyStringValueType);
    SetStringContent(pvalue.val, value);
    pvalue.isValid = true;
    return true;
}

void SetStringContent(ParamValueData& v, const GS::UniString& value)
{
    // This sets the type of the data alone. ConvertStringToParamValue sets the outer type of the
    // record as well.
    v.type = API_PropertyStringValueType;
    v.uniStringValue = value;
    // Truth follows the text and not the number: "0" is a non-empty text and so true, although its
    // doubleValue is 0.
    v.boolValue = !value.IsEmpty();
    double number = 0.0;
    // "12,5" is numeric with doubleValue 12.5. "abc" is not numeric and falls to the branch below,
    // which gives 1 in both number fields; an empty text gives 0.
    v.isNumeric = UniStringToDouble(value, number);
    if (v.isNumeric) {
        v.doubleValue = number;
        v.intValue = DoubleToInt32Ceil(number, "ConvertStringToParamValue", "строка ", value);
    } else {
        v.doubleValue = value.IsEmpty() ? 0.0 : 1.0;
        v.intValue = value.IsEmpty() ? 0 : 1;
    }
    v.rawDoubleValue = v.doubleValue;
    v.hasRawDouble = true;
}

bool ConvertAttributeToParamValue(ParamValue& pvalue, const GS::UniString& name, const API_Attr_Head& attribute)
{
    SetNameAndKey(pvalue, name, ParamPrefix::Attrib);
    SetType(pvalue, API_PropertyStringValueType);
    ParamValueData& v = pvalue.val;
    // The index goes into the number fields, but the type stays string, so ConvertByFormatString
    // leaves the record alone and the text remains the attribute's name.
    v.intValue = attribute.index;
    v.doubleValue = attribute.index;
    v.rawDoubleValue = attribute.index;
    v.hasRawDouble = true;
    v.boolValue = attribute.index > 0;
    v.uniStringValue = attribute.name;
    pvalue.isValid = true;
    pvalue.fromAttribElement = true;
    return true;
}

void ConvertByFormatString(ParamValue& pvalue)
{
    ParamValueData& v = pvalue.val;
    // Formats apply to integers and reals; texts and Booleans leave unchanged.
    if (v.type != API_PropertyIntegerValueType && v.type != API_PropertyRealValueType) return;
    // The exact number must be saved before doubleValue is rounded below. MakeVariant writes it
    // back to a property when the format has writeRaw.
    if (!v.hasRawDouble) {
        v.rawDoubleValue = v.doubleValue;
        v.hasRawDouble = true;
    }
    // The text is made before the rounding, so it is formatted from the number as it came in.
    v.uniStringValue = ParamValueToString(pvalue);
    const FormatString& f = v.formatstring;
    int digits = f.decimals;
    // The factor shifts how many digits of the stored number matter. With decimals 1 and factor
    // 1000, log10 adds 3, so 0.12347 is rounded to 4 digits and becomes 0.1235.
    if (f.factor != 1.0) digits += static_cast<int>(std::log10(f.factor));
    v.doubleValue = round_to_digits(v.doubleValue, digits);
    v.intValue = DoubleToInt32(v.doubleValue, "ConvertByFormatString", "значение ", pvalue.rawName);
    // Integer and flag are derived from the rounded number, so a small value that rounds to 0
    // becomes false.
    v.boolValue = IsNonZero(v.doubleValue);
}

// ---- GDL parameters ----

bool ConvertToParamValue(const ValueContext& context, ParamValue& pvalue, const API_AddParType& param)
{
    // The work is done on a copy, which carries the slice bounds and arrayMode in. On failure the
    // copy is dropped and pvalue stays as it was.
    ParamValueData data = pvalue.val;
    if (param.typeMod == API_ParArray) {
        if (!ConvertArrayParamToParamValue(context, data, param.typeID, param.value.uStrArray,
                                           param.value.realArray, param.dim1, param.dim2))
            return false;
    } else if (param.typeMod == API_ParSimple) {
        if (!ConvertToParamValue(context, data, param.typeID, param.value.uStr, param.value.real)) return false;
    }
    if (pvalue.rawName.IsEmpty()) pvalue.rawName = ParamPrefix::Gdl + param.name.ToLowerCase() + Text::CloseBrace;
    if (pvalue.name.IsEmpty()) pvalue.name = param.name;
    // The copy is taken over only after the conversion has succeeded; the outer type follows the
    // type found there.
    pvalue.val = data;
    pvalue.type = data.type;
    pvalue.fromGDLparam = true;
    pvalue.fromType = 4;
    pvalue.isValid = true;
    return true;
}

bool ConvertToParamValueKeepFormat(const ValueContext& context, ParamValue* pvalue, const API_AddParType& param)
{
    if (pvalue == nullptr) return false;
    // The conversion replaces the format with the one belonging to the parameter type, so the
    // caller's format is saved first and put back afterwards if it was not empty.
    const FormatString format = pvalue->val.formatstring;
    ConvertToParamValue(context, *pvalue, param);
    if (pvalue->isValid && !format.isEmpty) pvalue->val.formatstring = format;
    return pvalue->isValid;
}

bool ConvertToParamValue(const ValueContext& context, ParamValueData& data, API_AddParID typeID,
                         const GS::UniString& text, double number)
{
    // Data is changed before the type is known to be readable, so a false result can leave it half
    // changed. The callers in this file therefore pass a copy or a fresh record.
    data.isNumeric = false;
    const double r = Round5(number);
    const GS::UniString funcName = "ConvertToParamValue";
    // Results are gathered in locals and stored after the switch. A branch that sets nothing else
    // keeps the rounded input as its number.
    double resultNumber = r;
    Int32 resultInt = 0;
    GS::UniString resultText;
    bool boolIsSet = false;

    switch (typeID) {
        case APIParT_CString: {
            data.type = API_PropertyStringValueType;
            resultText = text;
            double read = 0.0;
            if (UniStringToDouble(text, read)) {
                resultNumber = Round5(read);
                resultInt = DoubleToInt32Ceil(resultNumber, funcName, "строка " + text);
                data.isNumeric = true;
            } else {
                resultNumber = text.IsEmpty() ? 0.0 : 1.0;
                resultInt = text.IsEmpty() ? 0 : 1;
            }
            // A non-empty text is true even when it reads as 0. boolIsSet keeps the general rule
            // after the switch from replacing this with a test of the number.
            data.boolValue = IsNonZero(resultNumber) || !text.IsEmpty();
            boolIsSet = true;
            break;
        }
        case APIParT_Integer:
        case APIParT_PenCol:
            data.type = API_PropertyIntegerValueType;
            resultInt = DoubleToInt32Ceil(r, funcName, "параметр " + text);
            resultText = GS::UniString::Printf("%d", resultInt);
            data.isNumeric = true;
            data.formatstring = ParseFormatString(context, FormatText::WholeMetres);
            break;
        case APIParT_Length:
            data.type = API_PropertyRealValueType;
            // The text is in millimetres while the numbers stay as given: 1.25 gives the text
            // "1250" and doubleValue 1.25, and intValue is taken from 1.25, not from 1250.
            resultText = GS::UniString::Printf("%.0f", r * 1000.0);
            resultInt = DoubleToInt32Ceil(r, funcName, "параметр " + text);
            data.isNumeric = true;
            data.formatstring = ParseFormatString(context, FormatText::OneDecimalMm);
            break;
        case APIParT_Angle:
            data.type = API_PropertyRealValueType;
            // Converts radians to degrees from the unrounded input. Pi / 2 gives 90, whereas
            // starting from r, which is 1.5708, would give 90.00021.
            resultNumber = Round5(number * 180.0 / Pi);
            resultInt = DoubleToInt32Ceil(resultNumber, funcName, "угол");
            resultText = GS::UniString::Printf("%.1f", resultNumber);
            data.isNumeric = true;
            data.formatstring = ParseFormatString(context, "2m");
            break;
        case APIParT_RealNum:
        case APIParT_ColRGB:
        case APIParT_Intens:
            data.type = API_PropertyRealValueType;
            resultText = GS::UniString::Printf("%.3f", r);
            resultInt = DoubleToInt32Ceil(r, funcName, "параметр " + text);
            data.isNumeric = true;
            data.formatstring = ParseFormatString(context, "3m");
            break;
        case APIParT_LineTyp:
        case APIParT_Mater:
        case APIParT_FillPat:
        case APIParT_BuildingMaterial:
        case APIParT_Profile: {
            const Int32 index = DoubleToInt32(r, funcName, "индекс атрибута " + text);
            API_Attribute attribute;
            // The host finds an attribute by type and index, so both must be set before the call.
            attribute.header.typeID = GdlParamAttributeType(typeID);
            attribute.header.index = index;
            const GSErrCode err = ACAPI_Attribute_Get(&attribute);
            if (err == APIERR_BADNAME) {
                // The host has no name for the index (index 0 among them): keep what was read.
                resultInt = index;
                resultText = text;
                break;
            }
            // Any other error fails the parameter, unlike the missing name handled above.
            if (err != NoError) return false;
            data.type = API_PropertyStringValueType;
            resultText = attribute.header.name;
            // The index becomes the number, but isNumeric stays false, so CollapseArrayValues
            // joins or compares such cells as texts and does not add up their indexes.
            resultNumber = index;
            resultInt = index;
            data.boolValue = index != 0;
            boolIsSet = true;
            data.formatstring = ParseFormatString(context, FormatText::WholeMetres);
            break;
        }
        case APIParT_Boolean: {
            data.type = API_PropertyBooleanValueType;
            const bool on = IsNonZero(r);
            resultText = BoolText(context, on);
            resultNumber = on ? 1.0 : 0.0;
            resultInt = on ? 1 : 0;
            data.isNumeric = true;
            data.formatstring = ParseFormatString(context, FormatText::WholeMetres);
            break;
        }
        default:
            return false;
    }

    // Covers the types that have not settled their own truth value.
    if (!boolIsSet) data.boolValue = IsNonZero(resultNumber);
    data.doubleValue = resultNumber;
    data.rawDoubleValue = resultNumber;
    data.hasRawDouble = true;
    data.intValue = resultInt;
    data.uniStringValue = resultText;
    return true;
}

bool ConvertArrayParamToParamValue(const ValueContext& context, ParamValueData& data, API_AddParID typeID,
                                   const GS::Array<GS::UniString>& texts, const GS::Array<double>& numbers,
                                   Int32 rows, Int32 columns)
{
    const Int32 firstRow = data.arrayRowStart;
    // Bounds count from 1 and include both ends. An end of 0 means up to the last row or column of
    // the array.
    const Int32 lastRow = data.arrayRowEnd > 0 ? data.arrayRowEnd : rows;
    const Int32 firstColumn = data.arrayColumnStart;
    const Int32 lastColumn = data.arrayColumnEnd > 0 ? data.arrayColumnEnd : columns;

    const bool isText = typeID == APIParT_CString;
    // The product is formed in 64 bits, because two large Int32 dimensions could overflow.
    Int64 cellCount = (rows > 0 && columns > 0) ? static_cast<Int64>(rows) * columns : 0;
    // A record shorter than its dimensions has no more cells than it holds.
    cellCount = std::min<Int64>(cellCount, isText ? texts.GetSize() : numbers.GetSize());
    // Leaving here also protects the division below: a non-zero count implies that columns is
    // greater than 0.
    if (cellCount == 0) return false;

    GS::Array<ParamValueData> cells;
    for (Int64 k = 0; k < cellCount; ++k) {
        // Turns the running index into a position counted from 1. With 3 columns, k = 4 gives row
        // 2, column 2.
        const Int32 row = static_cast<Int32>(k / columns) + 1;
        const Int32 column = static_cast<Int32>(k % columns) + 1;
        if (row < firstRow || row > lastRow || column < firstColumn || column > lastColumn) continue;
        ParamValueData cell;
        const UIndex at = static_cast<UIndex>(k);
        const bool converted = isText ? ConvertToParamValue(context, cell, typeID, texts[at], 0.0)
                                      : ConvertToParamValue(context, cell, typeID, GS::UniString(), numbers[at]);
        // A cell that cannot be read is left out; the others still count.
        if (!converted) continue;
        cell.arrayRowStart = row;
        cell.arrayRowEnd = row;
        cell.arrayColumnStart = column;
        cell.arrayColumnEnd = column;
        cells.Push(cell);
    }
    // Data has not been touched up to this point, so a false result leaves it unchanged.
    if (cells.IsEmpty()) return false;
    CollapseArrayValues(cells, data);
    return true;
}

void CollapseArrayValues(const GS::Array<ParamValueData>& cells, ParamValueData& data)
{
    if (cells.IsEmpty()) return;
    // Mode and bounds are saved because data is later overwritten with the first cell, whose
    // bounds describe just that cell.
    const Int32 mode = data.arrayMode;
    const Int32 rowStart = data.arrayRowStart;
    const Int32 rowEnd = data.arrayRowEnd;
    const Int32 columnStart = data.arrayColumnStart;
    const Int32 columnEnd = data.arrayColumnEnd;
    const ParamValueData& first = cells[0];

    // The result still takes type and format from the first cell, and it counts as numeric when at
    // least one cell does.
    if (mode < 1 || mode > 4) {
        data.type = first.type;
        data.formatstring = first.formatstring;
        data.uniStringValue.Clear();
        data.intValue = 0;
        data.doubleValue = 0.0;
        data.rawDoubleValue = 0.0;
        data.boolValue = false;
        data.isNumeric = std::any_of(cells.begin(), cells.end(), [](const ParamValueData& c) { return c.isNumeric; });
        return;
    }

    // Maximum and minimum start from the first cell, the sums from nothing. Starting a minimum at
    // 0 would let 0 win over cells holding 5 and 7.
    const bool extreme = mode == 3 || mode == 4;
    GS::UniString text = extreme ? first.uniStringValue : GS::UniString();
    Int32 integer = extreme ? first.intValue : 0;
    double number = extreme ? first.doubleValue : 0.0;
    bool boolean = extreme ? first.boolValue : mode == 4;
    bool numeric = false;

    for (const ParamValueData& cell : cells) {
        if (cell.isNumeric) {
            numeric = true;
            switch (mode) {
                case 1:
                case 2:
                    // The addition runs in 64 bits, since overflow in signed 32-bit arithmetic is
                    // undefined; the result is then narrowed to Int32.
                    integer = static_cast<Int32>(static_cast<Int64>(integer) + cell.intValue);
                    number += cell.doubleValue;
                    if (cell.boolValue) boolean = true;
                    JoinText(text, cell.uniStringValue);
                    break;
                case 3:
                    number = std::max(number, cell.doubleValue);
                    integer = std::max(integer, cell.intValue);
                    // For the sums and the maximum one true cell is enough; for the minimum below,
                    // one false cell makes the result false.
                    if (cell.boolValue) boolean = true;
                    break;
                default:
                    number = std::min(number, cell.doubleValue);
                    integer = std::min(integer, cell.intValue);
                    if (!cell.boolValue) boolean = false;
                    break;
            }
        } else if (mode == 1 || mode == 2) {
            // A cell that is not numeric adds its text but not its substitute number, so "abc"
            // does not add 1 to a sum.
            JoinText(text, cell.uniStringValue);
        }
        // The text extreme is found separately from the number, in natural order, so "10" ranks
        // above "9". Text and number may therefore come from different cells.
        if (mode == 3 && CompareNatural(cell.uniStringValue, text) > 0) text = cell.uniStringValue;
        if (mode == 4 && CompareNatural(cell.uniStringValue, text) < 0) text = cell.uniStringValue;
    }

    // The first cell supplies type, format and whatever is not set below, so this copy must come
    // before the other assignments.
    data = first;
    // Cells "b", "a", "b" give "a;b" in mode 1 and "b;a;b" in mode 2.
    data.uniStringValue = mode == 1 ? SortTextPartsJoined(text, Text::Semicolon) : text;
    data.arrayRowStart = rowStart;
    data.arrayRowEnd = rowEnd;
    data.arrayColumnStart = columnStart;
    data.arrayColumnEnd = columnEnd;
    data.arrayMode = mode;
    data.boolValue = boolean;
    data.doubleValue = number;
    data.rawDoubleValue = number;
    data.hasRawDouble = true;
    data.intValue = integer;
    data.isNumeric = numeric;
}

Int16 GetLayerStructureType(Int32 flags)
{
    // This bit is tested first and wins when both are set: flags 0x22 give 2.
    if ((flags & 0x2) != 0) return 2;
    if ((flags & 0x20) != 0) return 32;
    return 0;
}

// Must cover the same types as the attribute branch of ConvertToParamValue, which asks the host
// for whatever type is returned here.
API_AttrTypeID GdlParamAttributeType(API_AddParID typeID)
{
    switch (typeID) {
        case APIParT_LineTyp: return API_LinetypeID;
        case APIParT_Mater: return API_MaterialID;
        case APIParT_FillPat: return API_FilltypeID;
        case APIParT_BuildingMaterial: return API_BuildingMaterialID;
        case APIParT_Profile: return API_ProfileID;
        default: return API_ZombieAttrID;
    }
}
