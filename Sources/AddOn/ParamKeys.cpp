/*
 * Turns references written by users into normalised keys, records which source each key names, and
 * later puts the values back into texts. A rule text passes through AddParamsFromRuleText:
 * ReplacePercentNames turns percent marks into braces, then AddParamsFromText normalises each
 * reference with GetRawParamName and enters it in the caller's dictionary. Once the entries have
 * been filled and marked valid, ReplaceParamInExpression looks the same keys up and writes their
 * texts. The functions keep no state between calls, so both halves agree only because they build
 * keys in the same form. PrefixKinds links key prefixes and kinds in both directions.
 */
#include "ParamKeys.hpp"

#include "Definitions.hpp"
#include "FormatStrings.hpp"
#include "Helpers.hpp"
#include "ValueContext.hpp"

namespace {

struct PrefixKind {
    // Held by reference, so the named string has to outlive the table.
    const GS::UniString& prefix;
    ParamType type;
};

// Every prefix ends with ":", so no prefix starts another and the order never decides.
const PrefixKind PrefixKinds[] = {
    {ParamPrefix::Property, ParamKind::Property}, {ParamPrefix::Gdl, ParamKind::Gdl},
    {ParamPrefix::Description, ParamKind::Description}, {ParamPrefix::Coord, ParamKind::Coord},
    {ParamPrefix::Glob, ParamKind::Glob}, {ParamPrefix::Info, ParamKind::Info},
    {ParamPrefix::Mep, ParamKind::Mep}, {ParamPrefix::Formula, ParamKind::Formula},
    {ParamPrefix::Id, ParamKind::Id}, {ParamPrefix::Ifc, ParamKind::Ifc},
    {ParamPrefix::Morph, ParamKind::Morph}, {ParamPrefix::Attrib, ParamKind::Attrib},
    {ParamPrefix::Listdata, ParamKind::Listdata}, {ParamPrefix::Material, ParamKind::Material},
    {ParamPrefix::Class, ParamKind::Class}, {ParamPrefix::Element, ParamKind::Element},
    {ParamPrefix::File, ParamKind::File}, {ParamPrefix::Flag, ParamKind::Flag},
    {ParamPrefix::Story, ParamKind::Story},
};

// Compared with whole lower-case keys, so it is lower case and includes the opening brace. The two
// default name prefixes below have no brace because GetRawParamName adds it last.
const GS::UniString BuildingMaterialPropertyPrefix = "{@property:buildingmaterialproperties/";
const GS::UniString ArraySuffix = "@arr_";
const GS::UniString GdlNamePrefix = "@gdl:";
const GS::UniString IdNamePrefix = "@id:";
const GS::UniString Colon = ":";

// The source flag of a kind; the property kind marks building-material keys only when asked.
void SetKindFlag(ParamValue& value, ParamType type, bool markMaterialProperty)
{
    // A description sets both GDL flags, so later tests of fromGDLparam cover it too. A formula is
    // marked inside val, not on the value itself. Flag and unknown kinds end in the default branch
    // and get no mark.
    switch (type) {
        case ParamKind::Id: value.fromID = true; break;
        case ParamKind::Property:
            value.fromPropertyDefinition = true;
            // Such a key keeps the general property flag and gets the material flag on top of it.
            if (markMaterialProperty && value.rawName.BeginsWith(BuildingMaterialPropertyPrefix))
                value.fromMaterialProperty = true;
            break;
        case ParamKind::Coord: value.fromCoord = true; break;
        case ParamKind::Gdl: value.fromGDLparam = true; break;
        case ParamKind::Description:
            value.fromGDLparam = true;
            value.fromGDLdescription = true;
            break;
        case ParamKind::Info: value.fromInfo = true; break;
        case ParamKind::Ifc: value.fromIFCProperty = true; break;
        case ParamKind::Morph: value.fromMorph = true; break;
        case ParamKind::Attrib: value.fromAttribElement = true; break;
        case ParamKind::Listdata: value.fromListData = true; break;
        case ParamKind::Material: value.fromMaterial = true; break;
        case ParamKind::Glob: value.fromGlob = true; break;
        case ParamKind::Class: value.fromClassification = true; break;
        case ParamKind::Formula: value.val.hasFormula = true; break;
        case ParamKind::Element: value.fromElement = true; break;
        case ParamKind::Mep: value.fromMEP = true; break;
        case ParamKind::File: value.fromFile = true; break;
        case ParamKind::Story: value.fromStory = true; break;
        default: break;
    }
}

// Tells whether the source was already settled. isArray counts as well, so a value whose slice has
// been read is not read again. Glob, file, story and formula marks are not among the tests, so
// values with only those marks have their kind derived from the key again.
bool HasSourceFlag(const ParamValue& v)
{
    return v.fromCoord || v.fromGDLparam || v.fromGDLdescription || v.fromProperty || v.fromMaterial || v.fromInfo ||
           v.fromIFCProperty || v.fromMorph || v.fromPropertyDefinition || v.fromClassification || v.isArray ||
           v.fromMaterialProperty || v.fromAttribElement || v.fromListData || v.fromElement || v.fromMEP || v.fromID;
}

// Both sides are keys without braces, since GetRawParamName compares and replaces them before it
// adds the braces.
struct Alias {
    const GS::UniString& written;
    const GS::UniString& target;
};

// Several short names may share one target, as Th and LayerThickness do. A target is returned at
// once and not looked up again, so aliases do not chain.
const Alias FixedAliases[] = {
    {PropertyKey::Id, PropertyKey::BuildingMaterialId},
    {PropertyKey::N, MaterialKey::N},
    {PropertyKey::Ns, MaterialKey::Ns},
    {PropertyKey::LayerThickness, MaterialKey::LayerThickness},
    {PropertyKey::Th, MaterialKey::LayerThickness},
    {PropertyKey::LayerMinThickness, MaterialKey::LayerMinThickness},
    {PropertyKey::ThMin, MaterialKey::LayerMinThickness},
    {PropertyKey::BmatInx, MaterialKey::BmatInx},
    {PropertyKey::CutfillInx, MaterialKey::CutfillInx},
    {PropertyKey::QuillMarkTh, PropertyKey::BuildingMaterialTh},
    {PropertyKey::QuillMarkUnits, PropertyKey::BuildingMaterialUnits},
    {PropertyKey::Unit, PropertyKey::BuildingMaterialUnits},
    {PropertyKey::Kzap, PropertyKey::BuildingMaterialKzap},
    {PropertyKey::Area, MaterialKey::Area},
    {PropertyKey::Volume, MaterialKey::Volume},
    {PropertyKey::Qty, MaterialKey::Qty},
    {PropertyKey::UnitPrefix, MaterialKey::UnitPrefix},
    {PropertyKey::Length, MaterialKey::Length},
    {PropertyKey::AreaSection, MaterialKey::AreaSection},
    {PropertyKey::Width, MaterialKey::Width},
    {PropertyKey::Structype, MaterialKey::Structype},
};

// The text between the first "{" and the "}" after it; the rest after "{" when none follows.
GS::UniString InsideBraces(const GS::UniString& text)
{
    // For "{gdl:a}" the marks are at 0 and 6, so 5 characters from position 1 are taken: "gdl:a".
    // The search for the closing mark starts after the opening one, so a stray "}" in front is
    // ignored.
    const UIndex open = text.FindFirst(Char::OpenBrace);
    const UIndex close = text.FindFirst(Char::CloseBrace, open + 1);
    if (close == GS::MaxUIndex) return text.GetSubstring(open + 1, text.GetLength());
    return text.GetSubstring(open + 1, close - open - 1);
}

// Copies text into rewritten, handing each run between open and the next close, without the
// two marks, to onReference, which appends what stands for it. A mark without its partner is
// copied as it is. onReference returns false to stop, leaving rewritten unfinished.
template <typename OnReference>
bool RewriteDelimited(const GS::UniString& text, GS::UniChar open, GS::UniChar close, GS::UniString& rewritten,
                      OnReference&& onReference)
{
    // The text is read while rewritten grows, so the two must be different strings, and callers
    // assign the result back only after the run. With "a{b}c", "a" is copied, "b" goes to
    // onReference, and the second round copies "c".
    UIndex from = 0;
    while (from < text.GetLength()) {
        const UIndex first = text.FindFirst(open, from);
        // Without this test, a missing opening mark would make first + 1 wrap around and start the
        // second search at the wrong place.
        const UIndex last = first == GS::MaxUIndex ? GS::MaxUIndex : text.FindFirst(close, first + 1);
        if (last == GS::MaxUIndex) {
            rewritten += text.GetSubstring(from, text.GetLength());
            break;
        }
        rewritten += text.GetSubstring(from, first - from);
        // Moving past the closing mark matters when both marks are the same character: in
        // "%a%b%c%" the references are a and c, and b stays plain text.
        from = last + 1;
        if (!onReference(text.GetSubstring(first + 1, last - first - 1))) return false;
    }
    return true;
}

}  // namespace

ParamType GetParamTypeByPrefix(const GS::UniString& key)
{
    for (const PrefixKind& entry : PrefixKinds)
        if (key.BeginsWith(entry.prefix)) return entry.type;
    return ParamKind::Unknown;
}

GS::UniString GetPrefixByParamType(ParamType type)
{
    // Unknown has no row in the table, so it falls through to the empty text.
    for (const PrefixKind& entry : PrefixKinds)
        if (entry.type == type) return entry.prefix;
    return {};
}

void SetParamValueSourceFromKey(ParamValue& value)
{
    // An early return leaves fromType as it is too, so a source set by the caller is never
    // overruled by the key.
    if (HasSourceFlag(value)) return;
    value.fromType = GetParamTypeByPrefix(value.rawName);
    SetKindFlag(value, value.fromType, true);
    if (!value.fromGDLparam && !value.fromGDLdescription && !value.fromListData) return;
    SetArraySliceFromKey(value);
    // The four texts must be filled before this call. They count as bounds only for GDL values,
    // because other sources use the same fields for something else.
    if (value.fromGDLparam && (!value.rowStartText.IsEmpty() || !value.rowEndText.IsEmpty() ||
                               !value.columnStartText.IsEmpty() || !value.columnEndText.IsEmpty()))
        value.arrayBoundsFromParams = true;
}

void SetArraySliceFromKey(ParamValue& value)
{
    if (!value.rawName.Contains(ArraySuffix)) return;
    GS::UniString key = value.rawName;
    // The five-character suffix is swapped for the single character 1, which then serves as the
    // separator for the split.
    key.ReplaceAll(ArraySuffix, GS::UniString(1, GS::UniChar(1)));
    GS::Array<GS::UniString> parts;
    SplitTextFiltered(key, GS::UniString(1, GS::UniChar(1)), parts, Text::CloseBrace);
    if (parts.IsEmpty()) return;

    GS::UniString slice = parts[0];
    slice.DeleteAll(Char::CloseBrace);
    GS::Array<GS::UniString> numbers;
    SplitText(slice, "_", numbers, true);
    // The order of the fields is the order of the numbers in the key: "@arr_1_3_2_2_1" means rows
    // 1 to 3, column 2 only, collapse mode 1.
    Int32* const fields[] = {&value.val.arrayRowStart, &value.val.arrayRowEnd, &value.val.arrayColumnStart,
                             &value.val.arrayColumnEnd, &value.val.arrayMode};
    // Numbers after the fifth are ignored, and missing ones leave their fields unchanged.
    for (UIndex i = 0; i < numbers.GetSize() && i < 5; ++i) {
        double number = 0.0;
        // A zero or unreadable number keeps the field's present value but still uses up its place:
        // "@arr_0_3" leaves the first row open and sets the last row to 3.
        if (UniStringToDouble(numbers[i], number) && number > 0.01)
            *fields[i] = DoubleToInt32(number, "SetArraySliceFromKey", "граница среза массива");
    }
    value.isArray = true;
}

GS::UniString ApplyMaterialAliases(const ValueContext& context, const GS::UniString& reference)
{
    // Names without the property prefix, and the reserved sync name, keep their spelling.
    if (!reference.Contains(PropertyKey::Prefix) || reference.Contains(PropertyKey::SyncName)) return reference;
    // The whole reference has to match, so any format suffix must be gone by now. Fixed names are
    // tried before those of the context and win if both are equal.
    for (const Alias& alias : FixedAliases)
        if (reference == alias.written) return alias.target;

    // These names come from the context and may differ between calls, so the table is built anew
    // each time.
    const Alias localised[] = {
        {context.materialKeyName, PropertyKey::BuildingMaterialName},
        {context.materialKeyDescription, PropertyKey::BuildingMaterialDescription},
        {context.materialKeyDensity, PropertyKey::BuildingMaterialDensity},
        {context.materialKeyManufacturer, PropertyKey::BuildingMaterialManufacturer},
        {context.materialKeyCutFill, PropertyKey::BuildingMaterialCutFill},
        {context.materialKeyThickness, MaterialKey::LayerThickness},
    };
    for (const Alias& alias : localised)
        if (!alias.written.IsEmpty() && reference == alias.written) return alias.target;
    return reference;
}

GS::UniString GetRawParamName(const ValueContext& context, const GS::UniString& text, FormatString& format)
{
    // An empty text leaves format untouched; otherwise format is overwritten below, even when the
    // reference has no suffix.
    if (text.IsEmpty()) return {};
    GS::UniString reference = text.ToLowerCase();
    if (reference.Contains(Char::OpenBrace) && reference.Contains(Char::CloseBrace))
        reference = InsideBraces(reference);

    // Has to run before the aliases: it takes the format suffix off the reference, and
    // "length.1mm" would not equal an alias for "length".
    format = ParseFormatString(context, GetFormatStringFromRawName(context, reference));
    // Lower case is applied again because an alias target may bring its own spelling.
    reference = ApplyMaterialAliases(context, reference).ToLowerCase();

    GS::UniString prefix;
    GS::UniString name = reference;
    if (reference.Contains(Colon)) {
        GS::Array<GS::UniString> parts;
        SplitText(reference, Colon, parts, true);
        if (parts.GetSize() >= 2) {
            // "property:group/name" splits into the prefix "property:" and the name "group/name";
            // the "@" is added further down.
            prefix = parts[0] + Colon;
            name = parts[1].ToLowerCase();
        }
    }
    // A name without a kind is taken as a GDL parameter, except for the bare word id.
    if (prefix.IsEmpty()) prefix = (name == "id") ? IdNamePrefix : GdlNamePrefix;
    // With this, "gdl:a" and "@gdl:a" end up as the same key.
    if (!prefix.Contains(Char::At)) prefix = Text::At + prefix;
    name.ReplaceAll(Text::EscapedSlash, Text::Slash);
    return Text::OpenBrace + prefix + name + Text::CloseBrace;
}

bool AddParamsFromText(const ValueContext& context, GS::UniString& text, ParamDict& dict)
{
    if (text.IsEmpty() || !text.Contains(Char::OpenBrace)) return false;
    GS::UniString rewritten;
    RewriteDelimited(text, Char::OpenBrace, Char::CloseBrace, rewritten, [&](const GS::UniString& reference) {
        FormatString format;
        const GS::UniString key = GetRawParamName(context, reference, format);
        // The first occurrence fills the entry; later ones with the same key leave its name and
        // format alone. The rewritten text still carries the format of each occurrence.
        if (!dict.ContainsKey(key)) {
            // The new entry holds no content and isValid stays false, so ReplaceParamInExpression
            // drops the reference until a value has been filled in.
            ParamValue value;
            value.rawName = key;
            value.fromType = GetParamTypeByPrefix(key);
            // Story and flag references stay without a flag here, and no slice is read.
            if (value.fromType != ParamKind::Story) SetKindFlag(value, value.fromType, false);
            value.name = reference.ToLowerCase();
            value.val.formatstring = format;
            dict.Add(key, value);
        }
        if (format.isEmpty) {
            rewritten += key;
        } else {
            // The format goes back in front of the closing brace: "{length.1mm}" becomes
            // "{@gdl:length.1mm}", while the dictionary key is "{@gdl:length}".
            rewritten += key.GetPrefix(key.GetLength() - 1) + FormatText::Point + format.formatText + Text::CloseBrace;
        }
        return true;
    });
    text = rewritten;
    return true;
}

void ReplacePercentNames(GS::UniString& text, bool plainNamesAreProperties)
{
    if (!text.Contains(Char::Percent)) return;
    GS::UniString rewritten;
    RewriteDelimited(text, Char::Percent, Char::Percent, rewritten, [&](const GS::UniString& name) {
        // Two adjacent percent signs enclose no name and are kept as written.
        if (name.IsEmpty()) {
            // A name with "@" or ":" states its own kind, so "%gdl:A%" becomes "{gdl:a}" whatever
            // plainNamesAreProperties says. A plain "%Group/Name%" becomes
            // "{@property:group/name}" when it is set.
            rewritten += "%%";
        } else if (name.Contains(Char::At) || name.Contains(Colon) || !plainNamesAreProperties) {
            rewritten += Text::OpenBrace + name.ToLowerCase() + Text::CloseBrace;
        } else {
            rewritten += ParamPrefix::Property + name.ToLowerCase() + Text::CloseBrace;
        }
        return true;
    });
    text = rewritten;
}

bool AddParamsFromRuleText(const ValueContext& context, GS::UniString& text, ParamDict& dict,
                           bool plainNamesAreProperties)
{
    // Must come first, since AddParamsFromText sees only references in braces.
    ReplacePercentNames(text, plainNamesAreProperties);
    return AddParamsFromText(context, text, dict);
}

GS::UniString MaterialKeySuffix(Int32 materialIndex)
{
    return GS::UniString(1, SubKeyMark) + GS::UniString::Printf("%d", static_cast<int>(materialIndex));
}

GS::UniString PerMaterialKey(const GS::UniString& rawKey, const GS::UniString& materialSuffix)
{
    GS::UniString base = rawKey;
    // A key that lacks its closing brace is accepted; the result gets exactly one either way.
    if (base.GetLast() == Char::CloseBrace) base.SetLength(base.GetLength() - 1);
    return base + materialSuffix + Text::CloseBrace;
}

bool ReplaceParamInExpression(const ValueContext& context, const ParamDict& dict, GS::UniString& text)
{
    if (dict.IsEmpty() || text.IsEmpty()) return false;
    // A text without references is already complete and counts as success, although nothing was
    // replaced.
    if (!text.Contains(Char::OpenBrace)) return true;

    bool replacedAny = false;
    GS::UniString lastSubPart;  // remembered across references and passes
    // An entry not yet marked valid is treated like a missing one.
    auto valid = [&dict](const GS::UniString& key) -> const ParamValue* {
        const ParamValue* value = dict.GetPtr(key);
        return (value != nullptr && value->isValid) ? value : nullptr;
    };

    // Each pass resolves one level: if the value of a is "{@gdl:b}", the second pass replaces b.
    // The limit ends values that refer to each other in a circle.
    for (int pass = 0; pass < 10; ++pass) {
        bool foundReference = false;
        bool replacedInPass = false;
        GS::UniString rewritten;
        auto replaceReference = [&](GS::UniString inner) {
            foundReference = true;
            if (inner.IsEmpty()) return true;

            GS::UniString subPart;
            // The sub-part stands last in a key, so it is cut off before the format is read;
            // otherwise it would be taken as part of the format text.
            const UIndex mark = inner.FindLast(SubKeyMark);
            if (mark != GS::MaxUIndex) {
                subPart = inner.GetSubstring(mark, inner.GetLength()) + Text::CloseBrace;
                inner = inner.GetPrefix(mark);
            }
            const GS::UniString formatText = GetFormatStringFromRawName(context, inner);

            // The plain key wins, then the key with the reference's own sub-part, then with the
            // last one seen. So after a reference to material 12, a bare reference without a plain
            // value finds the value of material 12.
            const ParamValue* value = valid(Text::OpenBrace + inner + Text::CloseBrace);
            if (value == nullptr && !subPart.IsEmpty()) value = valid(Text::OpenBrace + inner + subPart);
            if (value == nullptr && !lastSubPart.IsEmpty()) value = valid(Text::OpenBrace + inner + lastSubPart);
            if (value != nullptr) {
                rewritten += formatText.IsEmpty() ? ParamValueToString(*value)
                                                  : ParamValueToString(*value, ParseFormatString(context, formatText));
                replacedInPass = true;
            }
            if (!subPart.IsEmpty()) lastSubPart = subPart;
            // Values may refer to themselves; each pass could multiply the text.
            return rewritten.GetLength() <= MaxExpandedLength;
        };
        const bool fitted = RewriteDelimited(text, Char::OpenBrace, Char::CloseBrace, rewritten, replaceReference);
        // The length is tested again because text copied after the last reference has not been
        // measured. If the very first pass is too long, the text stays unchanged and the result is
        // false.
        if (!fitted || rewritten.GetLength() > MaxExpandedLength) break;  // the last pass that fitted stands
        replacedAny = replacedAny || replacedInPass;
        text = rewritten;
        // An opening brace without a partner would otherwise keep the loop running without effect.
        if (!foundReference || !text.Contains(Char::OpenBrace)) break;
    }
    return replacedAny;
}

bool IsListDataKey(const GS::UniString& text)
{
    // The first test spares the five searches for most texts. The comparison is case-sensitive, so
    // the text must already be lower case.
    if (text.Contains("@listdata")) {
        for (const char* part : {"@listdata:elem.", "@listdata:prokat.", "@listdata:mat.", "@listdata:arm.",
                                 "@listdata:subpos."})
            if (text.Contains(GS::UniString(part))) return true;
    }
    // Percent spellings are recognised only before ReplacePercentNames has turned them into
    // braces. The dot is part of the match: "%elem.a%" counts, "%element%" does not.
    if (text.Contains(Char::Percent)) {
        for (const char* part : {"%elem.", "%prokat.", "%mat.", "%arm.", "%subpos."})
            if (text.Contains(GS::UniString(part))) return true;
    }
    return false;
}
