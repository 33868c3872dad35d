/*
 * Reads short format texts into a FormatString and uses it to write numbers, parameter values and
 * host properties as text. Localised unit letters are first turned into Latin ones, then the
 * parser strips one mark after the other until only the decimals are left. Parsed formats are kept
 * in the context, which the finding functions share with the parser. The value functions pick the
 * number or text by type and pass numbers on to NumToString, where scaling, rounding and the
 * decimal separator are applied.
 */
#include "FormatStrings.hpp"

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

#include "Definitions.hpp"
#include "Helpers.hpp"
#include "ValueContext.hpp"

namespace {

// A unit a format text can name, with what it does to a number given in metres.
struct Unit {
    const GS::UniString& text;
    double factor;
    // Used when the format text gives no digits of its own: "mm" writes 1.234 as 1234, without
    // decimals.
    Int32 decimals;
};

// Tried in this order; "m" is the fallback. The factor is the number of units in a metre.
const Unit Units[] = {
    {FormatText::Millimetre, 1000.0, 0},
    {FormatText::Centimetre, 100.0, 1},
    {FormatText::Decimetre, 10.0, 2},
    {FormatText::Gm, 0.01, 3},
    {FormatText::Kilometre, 0.001, 3},
};

// ASCII digits only; digits of other scripts end a number.
bool IsDigit(GS::UniChar c) { return c >= u'0' && c <= u'9'; }

// The digits at the start of the text; 0 when it does not start with one. Capped so that a
// run of digits never overflows.
Int32 LeadingInteger(const GS::UniString& text)
{
    // 64 bits wide, because the value can pass the range of Int32 for one step before the cap
    // below catches it: 1000000000 followed by a 9 makes 10000000009.
    Int64 value = 0;
    for (GS::UniChar c : text) {
        if (!IsDigit(c)) break;
        value = value * 10 + (c - u'0');
        if (value > 1000000000) return 1000000000;
    }
    return static_cast<Int32>(value);
}

bool ContainsMetre(const ValueContext& context, const GS::UniString& text)
{
    if (text.Contains(FormatText::Metre)) return true;
    // The localised letter counts only once the language is read, and an empty letter is skipped
    // so that it cannot match every text.
    return context.languageRead && !context.unitLetterMetre.IsEmpty() && text.Contains(context.unitLetterMetre);
}

// Quotes, ">", "%", "}" and blanks around a format written after an expression.
void TrimFormatEnds(GS::UniString& text)
{
    auto isEnd = [](GS::UniChar c) {
        return c == Char::Quote || c == Char::Greater || c == Char::Percent || c == Char::CloseBrace || c == u' ';
    };
    USize from = 0;
    USize to = text.GetLength();
    while (from < to && isEnd(text[from])) ++from;
    while (to > from && isEnd(text[to - 1])) --to;
    // Only the ends are cut; the same characters inside the text stay.
    text = text.GetSubstring(from, to - from);
}

// An empty list gives an empty text. Empty parts still get their separator, so the number of parts
// stays visible.
GS::UniString JoinTexts(const GS::Array<GS::UniString>& parts)
{
    GS::UniString joined;
    for (UIndex i = 0; i < parts.GetSize(); ++i) {
        if (i > 0) joined += "; ";
        joined += parts[i];
    }
    return joined;
}

}  // namespace

void NormalizeUnitLetters(const ValueContext& context, GS::UniString& text)
{
    // Until the language is read the letters are placeholders, not localised letters.
    if (!context.languageRead) return;
    // Holds references, so nothing is copied; the context must outlive the loop, which it does as
    // a parameter.
    const struct {
        const GS::UniString& from;
        const GS::UniString& to;
    } letters[] = {
        {context.unitLetterMetre, FormatText::Metre},
        {context.unitLetterDeci, FormatText::D},
        {context.unitLetterCenti, FormatText::C},
    };
    for (const auto& letter : letters)
        if (!letter.from.IsEmpty()) text.ReplaceAll(letter.from, letter.to);
}

FormatString ParseFormatString(const ValueContext& context, const GS::UniString& formatText)
{
    // The key is the text as written, before its letters are normalised, so a localised and a
    // Latin spelling of one format have an entry each.
    if (const FormatString* cached = context.formatStrings.GetPtr(formatText)) return *cached;

    FormatString format;
    format.formatText = formatText;
    if (!formatText.IsEmpty()) {
        GS::UniString s = formatText;
        if (formatText.Contains(FormatText::Point)) {
            s.DeleteAll(FormatText::Point);
            format.formatText.DeleteAll(FormatText::Point);
        }
        NormalizeUnitLetters(context, s);
        // Starts from plain metres with three decimals and lets the first matching unit replace
        // that. Plain "m" cannot stand in the table's front, since each of the other units
        // contains it too.
        if (s.Contains(FormatText::Metre)) {
            const GS::UniString* unitText = &FormatText::Metre;
            format.factor = 1.0;
            format.decimals = 3;
            for (const Unit& unit : Units) {
                if (!s.Contains(unit.text)) continue;
                unitText = &unit.text;
                format.factor = unit.factor;
                format.decimals = unit.decimals;
                break;
            }
            // The unit has to go before the remaining marks are read, because only digits may be
            // left at the end. "2cmp" becomes "2p" here and "2" after the next step: centimetres,
            // decimal point, two decimals.
            s.DeleteAll(*unitText);
        }
        if (!s.IsEmpty() && s.Contains(FormatText::P)) {
            s.DeleteAll(FormatText::P);
            format.delimiter = FormatText::Point;
        }
        if (!s.IsEmpty() && s.Contains(FormatText::R)) {
            s.DeleteAll(FormatText::R);
            format.useRounded = true;
        }
        if (!s.IsEmpty() && s.Contains(FormatText::F)) {
            s.DeleteAll(FormatText::F);
            format.writeRaw = true;
        }
        // In "02mm" the zero is taken out and "2" remains, which gives two decimals with trailing
        // zeros kept. A zero alone leaves nothing, so both the unit's decimals and the trimming
        // stay as they were.
        if (!s.IsEmpty() && s.Contains(FormatText::Zero)) {
            s.DeleteAll(FormatText::Zero);
            s.Trim();
            if (!s.IsEmpty()) format.trimZeros = false;
        }
        // Digits override the decimals of the unit. If something other than a digit comes first,
        // the result is 0 decimals.
        if (!s.IsEmpty()) format.decimals = LeadingInteger(s);
        format.isParsed = true;
        format.isEmpty = false;
    }
    // No mark sets a step. The result is returned by value, so a caller can set one on its copy
    // without changing the cached format.
    format.roundStep = 0;
    context.formatStrings.Add(formatText, format);
    return format;
}

// Deletes each character a format may hold and accepts the text if nothing is left. "1mm" empties
// completely, while "room" leaves "oo". The text is taken by value because it is used up here.
bool IsFormatString(const ValueContext& context, GS::UniString text)
{
    NormalizeUnitLetters(context, text);
    if (context.formatStrings.ContainsKey(text)) return true;
    if (!text.Contains(FormatText::Metre)) return false;
    for (const char* mark : {"m", ".", "0", " "}) text.DeleteAll(GS::UniString(mark));
    for (const char* mark : {"1", "2", "3", "c", "d", "p", "r", "f", "g", "k", "4", "5", "6", "7", "8", "9"})
        text.DeleteAll(GS::UniString(mark));
    return text.IsEmpty();
}

// Takes the piece after the last point: "Width.1mm" gives "1mm" and leaves "Width". On each early
// return the name is unchanged.
GS::UniString GetFormatStringFromRawName(const ValueContext& context, GS::UniString& name)
{
    if (!name.Contains(FormatText::Point) || !ContainsMetre(context, name)) return {};
    GS::Array<GS::UniString> parts;
    SplitText(name, FormatText::Point, parts, true);
    if (parts.GetSize() < 2) return {};
    GS::UniString last = parts.GetLast();
    if (!ContainsMetre(context, last)) return {};
    // What follows a character with code 3 is not part of the format; it stays in the name, as
    // only the part before it is deleted.
    const UIndex sub = last.FindLast(GS::UniChar(3));
    if (sub != GS::MaxUIndex) last = last.GetPrefix(sub);
    if (!IsFormatString(context, last)) return {};
    // Must come before the letters are normalised: the name still has them as written, and a Latin
    // spelling would not be found in it.
    name.DeleteAll(FormatText::Point + last);
    NormalizeUnitLetters(context, last);
    return last;
}

// Takes the first ">" after the reference, or a quote if there is none, and reads up to the next
// "m". In "<A>.1mm" with reference "A" the format starts at index 3, the first "m" is at 5, and
// the second is added below. The positions found in t are used in t2, so a localised letter has to
// be as long as its Latin one.
FormatString FindFormatStringInText(const ValueContext& context, const GS::UniString& text,
                                    const GS::UniString& reference, GS::UniString& formatText)
{
    FormatString result = ParseFormatString(context, FormatText::ThreeDecimalsM);
    if (!text.Contains(FormatText::Point)) return result;
    GS::UniString t = text;
    NormalizeUnitLetters(context, t);
    if (!t.Contains(FormatText::Metre)) return result;

    // t is searched, the text as written (t2) gives the format back with its own letters.
    GS::UniString t2 = text;
    GS::UniString r = reference;
    t.DeleteAll(Char::OpenBrace);
    t2.DeleteAll(Char::OpenBrace);
    r.DeleteAll(Char::OpenBrace);

    const UIndex at = t.FindFirst(r);
    if (at == GS::MaxUIndex) return result;
    const UIndex afterReference = at + r.GetLength();
    UIndex open = t.FindFirst(Char::Greater, afterReference);
    if (open == GS::MaxUIndex) open = t.FindFirst(Char::Quote, afterReference);
    if (open == GS::MaxUIndex) return result;
    const UIndex unitEnd = t.FindFirst(Char::M, open + 1);
    if (unitEnd == GS::MaxUIndex) return result;
    const GS::UniString g = t.GetSubstring(open + 1, unitEnd - open);
    // A format behind an expression needs its point: "<A>1mm" keeps the default.
    if (!g.Contains(FormatText::Point) || g.Contains(Text::Space)) return result;
    // A format never reaches across the next expression.
    if (g.Contains(Char::Less)) return result;

    // Where g was taken from: the same characters may stand earlier, inside the reference.
    const UIndex gAt = open + 1;
    USize length = g.GetLength();
    // The search stopped at the first "m", so "mm" and "cmp" still lack a letter here.
    if (gAt + length < t.GetLength()) {
        const GS::UniChar next = t.GetSubstring(gAt + length, 1).ToLowerCase()[0];
        if (next == u'm' || next == u'p' || next == u'r' || next == u'f') ++length;
    }
    GS::UniString found = t2.GetSubstring(gAt, length);
    TrimFormatEnds(found);
    // Set only when a format was found; on the returns above the caller's text stays as it was.
    formatText = found;
    return ParseFormatString(context, found);
}

GS::UniString NumToString(double value, const FormatString& format)
{
    // Tested before scaling, so the limit is in metres whatever the unit. The result is a bare
    // "0", even when the format keeps trailing zeros.
    if (std::fabs(value) < 1e-8) return FormatText::Zero;
    double y = round_to_digits(value * format.factor, format.decimals);
    // The step applies to the number already in the format's unit, and its decimals are dropped
    // for it.
    if (format.roundStep > 0) {
        const Int32 whole = DoubleToInt32(y, "NumToString", "значение для округления до кратного");
        y = round_up_to_multiple(whole, format.roundStep);
    }
    // Only the printing falls back to 6 places.
    const int precision = (format.decimals >= 0 && format.decimals <= 17) ? format.decimals : 6;
    // As printf's "%.*f" prints it, without its locale: the point is replaced below anyway.
    // More than 127 characters count as nothing printed.
    char buffer[127];
    const std::to_chars_result printed =
        std::to_chars(buffer, buffer + sizeof(buffer), y, std::chars_format::fixed, precision);
    if (printed.ec != std::errc() || printed.ptr == buffer) return FormatText::Zero;

    // Sign, digits and point only, each its own UTF-16 unit.
    std::u16string text(buffer, printed.ptr);
    const std::size_t separator = text.find(u'.');
    // Without a separator there is nothing to trim; trimming here would turn "100" into "1".
    if (separator == std::u16string::npos) return GS::UniString(std::move(text));
    // "2.500" becomes "2.5", and "3.000" loses its point as well and becomes "3".
    if (format.trimZeros) {
        while (text.size() > separator + 1 && text.back() == u'0') text.pop_back();
        if (text.size() == separator + 1) {
            text.pop_back();
            return GS::UniString(std::move(text));
        }
    }
    // Replaced last, since the trimming above relies on its position. Only the first character of
    // a delimiter is used.
    text[separator] = format.delimiter.IsEmpty() ? u'.' : format.delimiter[0];
    return GS::UniString(std::move(text));
}

GS::UniString ParamValueToString(const ParamValue& value) { return ParamValueToString(value, value.val.formatstring); }

GS::UniString ParamValueToString(const ParamValue& value, const FormatString& format)
{
    switch (value.val.type) {
        case API_PropertyIntegerValueType:
            return NumToString(value.val.intValue, format);
        case API_PropertyRealValueType:
            // Without the "r" mark the unrounded number is written, then rounded to the decimals
            // of the format.
            return NumToString(format.useRounded ? value.val.doubleValue : value.val.rawDoubleValue, format);
        case API_PropertyStringValueType:
            return value.val.uniStringValue;
        case API_PropertyBooleanValueType:
            return value.val.boolValue ? "1" : "0";
        case API_PropertyGuidValueType:
            // Classification values carry their item's text; written into a text it must not
            // become "Invalid Value".
            return value.val.uniStringValue.IsEmpty() ? APIGuidToString(value.val.guidValue)
                                                      : value.val.uniStringValue;
        default:
            return "Invalid Value";
    }
}

GS::UniString PropertyValueToString(const API_Property& property) { return PropertyValueToString(property, FormatString()); }

GS::UniString PropertyValueToString(const API_Property& property, const FormatString& format)
{
    if (property.status == API_Property_NotAvailable) return {};
    // A property left at its default and not evaluated is read from its definition instead of its
    // own value.
    const API_PropertyValue& value = (property.isDefault && property.status == API_Property_NotEvaluated)
                                         ? property.definition.defaultValue.basicValue
                                         : property.value;
    const API_PropertyDefinition& definition = property.definition;
    switch (definition.collectionType) {
        case API_PropertySingleCollectionType:
            return VariantToString(value.singleVariant.variant, format);
        case API_PropertyListCollectionType: {
            GS::Array<GS::UniString> texts;
            for (const API_Variant& item : value.listVariant.variants) texts.Push(VariantToString(item, format));
            return JoinTexts(texts);
        }
        case API_PropertySingleChoiceEnumerationCollectionType:
            // The value holds just the key of the choice; the text to show is found in the
            // definition. A key that is not there gives an empty text.
            for (const API_SingleEnumerationVariant& possible : definition.possibleEnumValues)
                if (possible.keyVariant.guidValue == value.singleVariant.variant.guidValue)
                    return VariantToString(possible.displayVariant, format);
            return {};
        case API_PropertyMultipleChoiceEnumerationCollectionType: {
            const GS::Array<API_Variant>& chosen = value.listVariant.variants;
            GS::Array<GS::UniString> texts;
            // Walks the definition rather than the chosen keys, so the texts come out in the
            // definition's order. It stops once there is a text for each chosen key.
            for (const API_SingleEnumerationVariant& possible : definition.possibleEnumValues) {
                if (texts.GetSize() >= chosen.GetSize()) break;
                for (const API_Variant& key : chosen) {
                    if (key.guidValue != possible.keyVariant.guidValue) continue;
                    texts.Push(VariantToString(possible.displayVariant, format));
                    break;
                }
            }
            return JoinTexts(texts);
        }
        default:
            return {};
    }
}

GS::UniString VariantToString(const API_Variant& variant) { return VariantToString(variant, FormatString()); }

GS::UniString VariantToString(const API_Variant& variant, const FormatString& format)
{
    switch (variant.type) {
        case API_PropertyUndefinedValueType:
            return "@Undefined Value@";
        case API_PropertyIntegerValueType:
            return NumToString(variant.intValue, format);
        case API_PropertyRealValueType:
            return NumToString(variant.doubleValue, format);
        case API_PropertyStringValueType:
            return variant.uniStringValue;
        case API_PropertyBooleanValueType:
            return variant.boolValue ? "1" : "0";
        case API_PropertyGuidValueType:
            return APIGuidToString(variant.guidValue);
        default:
            return "@Invalid Value@";
    }
}

GS::UniString GetUnitClass(const ValueContext& context, const GS::UniString& unitWord)
{
    if (unitWord.IsEmpty()) return {};
    // Only the unit word is lowered, so the words in the context have to be lower case to match.
    const GS::UniString word = unitWord.ToLowerCase();
    // A word that was not loaded must not match everything.
    auto has = [&word](const GS::UniString& part) { return !part.IsEmpty() && word.Contains(part); };
    // The first match wins, so a word for an unspecified unit ends the search before area, volume
    // and length are tried.
    if (has(context.unitNoSpecifyRu)) return {};
    if (has(context.unitAreaRu) || has(context.unitAreaRuSymbol)) return "S";
    if (has(context.unitVolumeRu) || has(context.unitVolumeRuSymbol)) return "V";
    if (has(context.unitLengthRu)) return "L";
    return {};
}
