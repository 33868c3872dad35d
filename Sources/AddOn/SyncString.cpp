/*
 * Parses one synchronisation rule, written as from{...}, to{...} or their _sub forms, into a
 * direction, a parameter description, a format and a list of values to ignore. SyncString takes
 * the direction from the opener, then lets ReadKindForm recognise the source kind and cut that
 * kind's words and templates out of the text. Type and switch checks follow, and what is left
 * between the braces is split at semicolons into key, array slice and ignore values. The steps
 * share one text and edit it in place, so their order matters: each reads what the earlier ones
 * left.
 */
#include "SyncString.hpp"

#include <cmath>
#include <initializer_list>
#include <utility>

#include "API/Elements.hpp"
#include "Definitions.hpp"
#include "FormatStrings.hpp"
#include "Helpers.hpp"
#include "ParamKeys.hpp"

namespace {

// The brace belongs to the opener, so "from{" isn't found inside "from_sub{".
const GS::UniString FromSubOpener = "from_sub{";
const GS::UniString ToSubOpener = "to_sub{";
const GS::UniString FromOpener = "from{";
const GS::UniString ToOpener = "to{";
const GS::UniString Self = "self";
const GS::UniString Comma = ",";

// Elements with a structure of building materials: walls, columns, beams, slabs, roofs,
// meshes, shells, morphs and the segments of beams and columns.
const std::initializer_list<Int32> StructuredTypes = {API_WallID,  API_ColumnID, API_BeamID,  API_SlabID,
                                                      API_RoofID,  API_MeshID,   API_ShellID, API_MorphID,
                                                      API_BeamSegmentID, API_ColumnSegmentID};
// The same without meshes, the one structured element that can carry GDL parameters.
const std::initializer_list<Int32> NoGdlTypes = {API_WallID,  API_ColumnID, API_BeamID,  API_SlabID,
                                                 API_RoofID,  API_ShellID,  API_MorphID, API_BeamSegmentID,
                                                 API_ColumnSegmentID};
// Consulted for attribute rules that name a composite; ProfileTypes does the same for those that
// name a profile.
const std::initializer_list<Int32> CompositeTypes = {API_WallID, API_SlabID, API_RoofID, API_MeshID, API_ShellID};
const std::initializer_list<Int32> ProfileTypes = {API_WallID,  API_ColumnID,      API_BeamID,
                                                   API_ShellID, API_BeamSegmentID, API_ColumnSegmentID};

bool IsOneOf(Int32 type, const std::initializer_list<Int32>& types)
{
    for (const Int32 t : types)
        if (t == type) return true;
    return false;
}

// A text with a start and an end mark, and where it stood with its marks.
struct Delimited {
    GS::UniString inner;
    // Index of the start mark, not of the inner text. In a"bc"d the inner text is bc, from is 1
    // and length is 4, so deleting from and length removes the quotes too.
    UIndex from = 0;
    USize length = 0;
};

bool FindBetween(const GS::UniString& text, UIndex first, UIndex last, Delimited& out)
{
    // GS::MaxUIndex is what a failed search returns. Marks side by side are accepted and give an
    // empty inner text with length 2.
    if (first == GS::MaxUIndex || last == GS::MaxUIndex || last <= first) return false;
    out.inner = text.GetSubstring(first + 1, last - first - 1);
    out.from = first;
    out.length = last - first + 1;
    return true;
}

bool FindQuoted(const GS::UniString& text, Delimited& out)
{
    // Takes the first pair of quotes; later quoted parts stay in the text for the steps that
    // follow.
    const UIndex first = text.FindFirst(Char::Quote);
    if (first == GS::MaxUIndex) return false;
    return FindBetween(text, first, text.FindFirst(Char::Quote, first + 1), out);
}

// The last ">" so that comparisons inside a formula stay part of it.
bool FindAngled(const GS::UniString& text, Delimited& out)
{
    // In <a > 1> the inner text is "a > 1". When the last ">" stands before the first "<",
    // FindBetween refuses the pair.
    return FindBetween(text, text.FindFirst(Char::Less), text.FindLast(Char::Greater), out);
}

// The text between the first "{" and the "}" after it; false when either is missing, so an
// unclosed rule never reads into the text after it.
bool BraceBody(const GS::UniString& text, GS::UniString& body)
{
    Delimited braces;
    const UIndex open = text.FindFirst(Char::OpenBrace);
    if (open == GS::MaxUIndex) return false;
    if (!FindBetween(text, open, text.FindFirst(Char::CloseBrace, open + 1), braces)) return false;
    // Body is left alone on failure, so callers that ignore the result must pass an empty one. The
    // first "}" ends the body even when it closes an inner brace, which is why templates with
    // braces are cut out before the body is split.
    body = braces.inner;
    return true;
}

// Deletes the first occurrence at or after from and moves from to that place. Successive calls
// thus remove pieces in order and can't hit equal text standing earlier; a part that isn't found
// leaves from unchanged.
void DeleteFirstFrom(GS::UniString& text, const GS::UniString& part, UIndex& from)
{
    if (part.IsEmpty()) return;
    const UIndex at = text.FindFirst(part, from);
    if (at == GS::MaxUIndex) return;
    text.Delete(at, part.GetLength());
    from = at;
}

// A file name or search key without quotes becomes a reference in braces.
GS::UniString AsReference(GS::UniString text)
{
    // For example, key becomes {key}, {key becomes {key}, and a quoted text stays as it is.
    if (text.Contains(Char::Quote)) return text;
    if (!text.Contains(Char::OpenBrace)) text = Text::OpenBrace + text;
    if (!text.Contains(Char::CloseBrace)) text += Text::CloseBrace;
    return text;
}

// Truncated toward zero and kept inside Int32 without a report: rule texts are checked
// silently.
Int32 BoundToInt(double value)
{
    // Comparisons with NaN are false, so it would slip past both limits into a cast that is
    // undefined for it.
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return 2147483647;
    // Written as a subtraction because 2147483648 alone doesn't fit a 32-bit int literal.
    if (value <= -2147483648.0) return -2147483647 - 1;
    return static_cast<Int32>(value);
}

void SetKind(ParamValue& param, ParamType type, bool ParamValue::*flag)
{
    // Flags are set but not cleared, so a param used for an earlier rule would keep its old kind
    // flag. A null flag suits kinds marked elsewhere, as formulas are by val.hasFormula.
    param.fromType = type;
    if (flag != nullptr) param.*flag = true;
}

// The error-correction level after the QR word, taken out of the text.
void ReadQRLevel(GS::UniString& text, ParamValue& param)
{
    // With the QR word gone, {Name;2;empty} gives level 2 and becomes {Name;empty}. The level has
    // to be the first part after the key.
    text.DeleteAll(SourceWord::QRCode);
    param.toQRCode = true;
    param.ruleNumber = 0;
    const UIndex open = text.FindFirst(Char::OpenBrace);
    if (open == GS::MaxUIndex) return;
    const UIndex close = text.FindFirst(Char::CloseBrace, open + 1);
    if (close == GS::MaxUIndex) return;
    const UIndex semicolon = text.FindFirst(Char::Semicolon, open + 1);
    // A semicolon beyond the closing brace belongs to the text after the rule.
    if (semicolon == GS::MaxUIndex || semicolon > close) return;
    UIndex end = text.FindFirst(Char::Semicolon, semicolon + 1);
    if (end == GS::MaxUIndex || end > close) end = close;
    GS::UniString level = text.GetSubstring(semicolon + 1, end - semicolon - 1);
    level.Trim();
    // Anything else stays in the text and is read later as an ordinary part, with ruleNumber left
    // at 0.
    if (level != "1" && level != "2" && level != "3" && level != "4") return;
    param.ruleNumber = level[0] - u'0';
    text.Delete(semicolon, end - semicolon);
}

bool ReadStoryForm(const ValueContext& context, GS::UniString& text, ParamValue& param, UInt32& direction)
{
    text.ReplaceFirst(SourceWord::Story, GS::UniString());
    SetKind(param, ParamKind::Story, &ParamValue::fromStory);
    // Stories are only read from, so this overrides the opener's direction.
    direction = SyncDirection::From;
    param.ruleNumber = 0;
    param.hasRuleNumber = false;
    param.val.uniStringValue.Clear();

    GS::UniString body;
    BraceBody(text, body);
    GS::Array<GS::UniString> parts;
    SplitText(body, Text::Semicolon, parts, false);
    // A missing, empty or "self" second part means the element's own story: ruleNumber stays 0 and
    // hasRuleNumber false.
    if (parts.GetSize() < 2 || parts[1].IsEmpty() || parts[1].ToLowerCase() == Self) return true;
    if (parts[1].BeginsWith(SourceWord::Property)) {
        FormatString unused;
        // The story is given by a property, whose key is kept here and later becomes the selector
        // in rawName.
        param.val.uniStringValue = GetRawParamName(context, parts[1], unused);
        return true;
    }
    Int16 index = 0;
    if (!UniStringToShort(parts[1], index)) {
        direction = SyncDirection::None;
        return false;
    }
    param.ruleNumber = index;
    // Tells an explicit story 0 apart from no number at all.
    param.hasRuleNumber = true;
    return true;
}

void ReadMaterialForm(const ValueContext& context, GS::UniString& text, bool isFormula, ParamValue& param,
                      FormatString& format, UInt32& direction)
{
    text.ReplaceAll(SourceWord::Material, GS::UniString());
    // Gives a rule without a layer count an explicit one, so that the comma search below finds it:
    // {Layers; is read as {Layers,20;.
    text.ReplaceAll("{Layers;", "{Layers,20;");
    text.ReplaceAll("{Layers_inv;", "{Layers_inv,20;");
    text.ReplaceAll("{Layers_auto;", "{Layers_auto,20;");

    Delimited templ;
    if (isFormula) {
        bool found = FindQuoted(text, templ);
        if (found) {
            // A quoted template is stored bare, an angled one with its brackets put back.
            param.val.uniStringValue = templ.inner;
        } else if ((found = FindAngled(text, templ))) {
            param.val.uniStringValue = Text::Less + templ.inner + Text::Greater;
        }
        if (found) {
            GS::UniString formatText;
            format = FindFormatStringInText(context, text, templ.inner, formatText);
            text.Delete(templ.from, templ.length);
            // The template is already deleted, so this index is where the text after it now
            // begins. Searching from here spares equal text in front of the template.
            UIndex from = templ.from;
            DeleteFirstFrom(text, formatText, from);
        }
        param.val.hasFormula = true;
    } else {
        if (FindQuoted(text, templ)) {
            param.val.uniStringValue = templ.inner;
            text.Delete(templ.from, templ.length);
        }
        param.val.hasFormula = false;
    }
    param.val.formatstring = format;
    SetKind(param, ParamKind::Material, &ParamValue::fromMaterial);
    param.layerCount = 20;
    // Done after the template was taken out, so spaces inside the template survive.
    text.DeleteAll(u' ');

    const UIndex comma = text.FindFirst(Char::Comma);
    // The count lies between the first comma and the next semicolon: {Layers,5; gives 5. A zero,
    // negative or unreadable count keeps the 20 set above.
    const UIndex semicolon = comma == GS::MaxUIndex ? GS::MaxUIndex : text.FindFirst(Char::Semicolon, comma + 1);
    if (semicolon != GS::MaxUIndex) {
        const GS::UniString layers = text.GetSubstring(comma + 1, semicolon - comma - 1);
        Int16 count = 0;
        if (layers == "all") {
            // Negative counts are markers, -1 for "all" and -2 for "unic". Both set allLayers,
            // which the type check requires for objects.
            param.layerCount = -1;
            param.allLayers = true;
        } else if (layers == "unic") {
            param.layerCount = -2;
            param.allLayers = true;
        } else if (UniStringToShort(layers, count) && count > 0) {
            param.layerCount = count;
        }
    }
    // Without a template the opener's direction stands.
    if (!param.val.uniStringValue.IsEmpty()) direction = SyncDirection::From;
}

bool ReadFormulaForm(const ValueContext& context, GS::UniString& text, ParamValue& param, FormatString& format,
                     UInt32& direction)
{
    Delimited formula;
    // Quotes win over angle brackets, so a quoted formula may hold several bracketed expressions.
    if (FindQuoted(text, formula)) {
        param.val.uniStringValue = formula.inner;
        // The quotes stay behind, so the body keeps a part and the rule is not taken for empty.
        formula.from += 1;
        formula.length -= 2;
    } else if (FindAngled(text, formula)) {
        param.val.uniStringValue = Text::Less + formula.inner + Text::Greater;
    } else {
        return false;  // "<" and ">" in the wrong order: nothing to evaluate
    }
    GS::UniString formatText;
    format = FindFormatStringInText(context, text, formula.inner, formatText);
    param.val.formatstring = format;
    // Braces inside the formula go with it: from{"<{a}+1>"} becomes from{""}, whose body can then
    // be found correctly by its first closing brace.
    text.Delete(formula.from, formula.length);
    UIndex from = formula.from;
    DeleteFirstFrom(text, formatText, from);
    // No kind flag is passed; val.hasFormula below marks the formula, and key building tests that.
    SetKind(param, ParamKind::Formula, nullptr);
    param.val.hasFormula = true;
    direction = SyncDirection::From;
    return true;
}

// Criteria 2 to 4 of a table lookup: a key piece and the column it is searched in.
struct LookupCriterion {
    // Index of the key among the comma-separated pieces; its column is the piece right after it.
    UIndex keyPiece;
    GS::UniString ParamValue::*key;
    Int32 ParamValueData::*column;
};

// "File:" body: first part with "lookup", second part file, output column, search key
// [, its column [, key 2, column 2 [, key 3, column 3 [, key 4, column 4]]]].
bool ReadFileForm(GS::UniString& text, ParamValue& param)
{
    text.ReplaceAll(SourceWord::File, GS::UniString());
    SetKind(param, ParamKind::File, &ParamValue::fromFile);
    GS::UniString body;
    if (!BraceBody(text, body)) return false;
    param.name = body;
    // Set before the checks below. ReadKeyAndFormat keeps a rawName that is already filled, so the
    // whole body remains the key even after the text is cut up.
    param.rawName = ParamPrefix::File + body.ToLowerCase() + Text::CloseBrace;

    GS::Array<GS::UniString> parts;
    SplitText(body, Text::Semicolon, parts, true);
    if (parts.GetSize() < 2) return false;
    const GS::UniString mode = parts[0].ToLowerCase();
    // The spelling "lokup" is accepted as well.
    if (mode.Contains("lookup") || mode.Contains("lokup")) param.val.arrayMode = 1;

    GS::Array<GS::UniString> pieces;
    SplitText(parts[1], Comma, pieces, false);
    if (pieces.GetSize() < 3) return false;
    GS::Array<GS::UniString> used = {pieces[0], pieces[1], pieces[2]};
    param.val.uniStringValue = AsReference(pieces[0]);
    Int16 number = 0;
    if (!UniStringToShort(pieces[1], number)) return false;
    // For file rules layerCount carries the output column, not a number of layers.
    param.layerCount = number;
    param.columnEndText = AsReference(pieces[2]);
    if (pieces.GetSize() > 3) {
        used.Push(pieces[3]);
        if (!pieces[3].IsEmpty()) {
            // A column that isn't a number rejects the rule, while an empty, zero or negative one
            // falls back to column 1 below.
            if (!UniStringToShort(pieces[3], number)) return false;
            if (number > 0) param.val.arrayColumnEnd = number;
        }
    }
    if (param.val.arrayColumnEnd == 0) param.val.arrayColumnEnd = 1;

    const LookupCriterion criteria[] = {
        {4, &ParamValue::columnStartText, &ParamValueData::arrayColumnStart},
        {6, &ParamValue::rowEndText, &ParamValueData::arrayRowEnd},
        {8, &ParamValue::rowStartText, &ParamValueData::arrayRowStart},
    };
    for (const LookupCriterion& criterion : criteria) {
        // A key without a column piece ends the list. In f,3,k1,1,k2,4 the pair at pieces 4 and 5
        // is taken as {k2} in column 4, and the next pair, at 6, stops the loop.
        if (pieces.GetSize() <= criterion.keyPiece + 1) break;
        const GS::UniString& key = pieces[criterion.keyPiece];
        const GS::UniString& column = pieces[criterion.keyPiece + 1];
        // An empty column, like a non-positive one or an empty key further down, skips its own
        // pair; later pairs are still tried.
        if (column.IsEmpty()) continue;
        if (!UniStringToShort(column, number)) return false;
        if (number <= 0 || key.IsEmpty()) continue;
        param.*criterion.key = AsReference(key);
        param.val.*criterion.column = number;
        used.Push(key);
        used.Push(column);
    }

    // What remains of the second part after its used pieces is read as ignore values.
    UIndex from = text.FindFirst(Char::Semicolon, text.FindFirst(Char::OpenBrace));
    for (const GS::UniString& piece : used) DeleteFirstFrom(text, piece, from);
    text.DeleteAll(Char::Comma);
    return true;
}

// Kinds that only need their word taken out, in the order they are tried after the formula.
struct WordForm {
    const GS::UniString& word;
    const GS::UniString& prefix;
    ParamType type;
    bool ParamValue::*flag;
    UInt32 forcedDirection;  // None keeps the opener's
};

// Words are searched for anywhere in the text and the first matching row wins, so the order of the
// rows decides rules that contain two of them.
const WordForm LaterWordForms[] = {
    {SourceWord::Glob, ParamPrefix::Glob, ParamKind::Glob, &ParamValue::fromGlob, SyncDirection::From},
    {SourceWord::Attribute, ParamPrefix::Attrib, ParamKind::Attrib, &ParamValue::fromAttribElement,
     SyncDirection::To},
    {SourceWord::Class, ParamPrefix::Class, ParamKind::Class, &ParamValue::fromClassification, SyncDirection::None},
    {SourceWord::Morph, ParamPrefix::Morph, ParamKind::Morph, &ParamValue::fromMorph, SyncDirection::From},
    {SourceWord::Info, ParamPrefix::Info, ParamKind::Info, &ParamValue::fromInfo, SyncDirection::None},
    {SourceWord::Ifc, ParamPrefix::Ifc, ParamKind::Ifc, &ParamValue::fromIFCProperty, SyncDirection::From},
    {SourceWord::Element, ParamPrefix::Element, ParamKind::Element, &ParamValue::fromElement, SyncDirection::From},
    {SourceWord::Mep, ParamPrefix::Mep, ParamKind::Mep, &ParamValue::fromMEP, SyncDirection::From},
    {SourceWord::Listdata, ParamPrefix::Listdata, ParamKind::Listdata, &ParamValue::fromListData,
     SyncDirection::From},
};

void ApplyWordForm(const WordForm& form, GS::UniString& text, ParamValue& param, UInt32& direction,
                   GS::UniString& prefix)
{
    // The word is taken out and its prefix handed back instead, so the key built later gets the
    // prefix once and the bare name after it.
    text.ReplaceAll(form.word, GS::UniString());
    SetKind(param, form.type, form.flag);
    prefix = form.prefix;
    if (form.forcedDirection != SyncDirection::None) direction = form.forcedDirection;
}

// Tries the source kinds in their fixed order, first match wins; false when none matches or
// the matching form is malformed.
bool ReadKindForm(const ValueContext& context, GS::UniString& text, bool isFormula, UInt32& direction,
                  ParamValue& param, FormatString& format, GS::UniString& prefix)
{
    GS::UniString body;
    BraceBody(text, body);
    body.Trim();
    // Tested before the other kinds, since a story rule may name a property in its second part and
    // would otherwise be taken for a property rule.
    if (body.BeginsWith(SourceWord::Story)) {
        prefix = ParamPrefix::Story;
        return ReadStoryForm(context, text, param, direction);
    }
    if (text.Contains("{id}") || text.Contains("{ID}")) {
        prefix = ParamPrefix::Id;
        SetKind(param, ParamKind::Id, &ParamValue::fromID);
        return true;
    }
    // The missing first letters let one test cover both the capital and the small spelling.
    const bool descriptionWord = text.Contains("escription:") || text.Contains("esc:");
    // A rule without a colon is a plain GDL parameter name. Description rules do contain a colon
    // and need the exception to arrive here.
    if ((!text.Contains(u':') || descriptionWord) && !isFormula) {
        USize removed = 0;
        for (const char* word : {"description:", "Description:", "desc:", "Desc:"}) removed += text.DeleteAll(word);
        prefix = ParamPrefix::Gdl;
        SetKind(param, ParamKind::Gdl, &ParamValue::fromGDLparam);
        if (removed > 0) param.fromGDLdescription = true;
        return true;
    }
    // A material rule needs a template, quoted or angled; without one the text goes on to the
    // later kinds.
    if (text.Contains(SourceWord::Material) && (text.Contains(Char::Quote) || isFormula)) {
        prefix = ParamPrefix::Material;
        ReadMaterialForm(context, text, isFormula, param, format, direction);
        return true;
    }
    if (text.Contains(SourceWord::Property)) {
        ApplyWordForm({SourceWord::Property, ParamPrefix::Property, ParamKind::Property, &ParamValue::fromProperty,
                       SyncDirection::None},
                      text, param, direction, prefix);
        return true;
    }
    if (text.Contains(SourceWord::Coord)) {
        ApplyWordForm({SourceWord::Coord, ParamPrefix::Coord, ParamKind::Coord, &ParamValue::fromCoord,
                       SyncDirection::None},
                      text, param, direction, prefix);
        // Orthogonal coordinates are measured against the project's north.
        if (text.Contains("orth")) param.fromGlob = true;
        // Only the symbol's position and rotation can be written.
        if (!text.Contains("symb_pos_") && !text.Contains("symb_rotangle")) direction = SyncDirection::From;
        return true;
    }
    if (isFormula) {
        prefix = ParamPrefix::Formula;
        return ReadFormulaForm(context, text, param, format, direction);
    }
    for (const WordForm& form : LaterWordForms) {
        if (!text.Contains(form.word)) continue;
        ApplyWordForm(form, text, param, direction, prefix);
        return true;
    }
    if (text.Contains(SourceWord::File)) {
        // Set before the form is read, so a malformed file rule still gets its elemType from
        // SyncString.
        prefix = ParamPrefix::File;
        direction = SyncDirection::From;
        if (ReadFileForm(text, param)) return true;
        direction = SyncDirection::None;
        return false;
    }
    return false;
}

// Runs after the kind's words were removed, so text is the shortened rule and the kind is known
// from the flags.
bool TypeAllowsParam(Int32 type, const ParamValue& param, const GS::UniString& text)
{
    if (param.fromGDLparam && IsOneOf(type, NoGdlTypes)) return false;
    if ((param.fromGDLdescription || param.fromListData) && type != API_ObjectID) return false;
    if (param.fromMaterial) {
        // Objects accept a material rule only for "all" or "unic" layers; other elements need a
        // structure of their own.
        if (type == API_ObjectID ? !param.allLayers : !IsOneOf(type, StructuredTypes)) return false;
    }
    if (param.fromMorph && type != API_MorphID) return false;
    // Layer attributes skip these checks and are allowed for any element type.
    if (param.fromAttribElement && !text.Contains("Layer")) {
        if (!IsOneOf(type, StructuredTypes)) return false;
        // Must precede the test for "Composite", which this longer word contains.
        if (text.Contains("CompositeType")) return true;
        if (text.Contains("Composite")) return IsOneOf(type, CompositeTypes);
        if (text.Contains("Profile")) return IsOneOf(type, ProfileTypes);
    }
    return true;
}

bool SwitchesAllowParam(const ParamValue& param, UInt32 direction, bool syncOn, bool correctionOn, bool classOn)
{
    // With synchronisation off, coordinates and classifications still pass, as they have switches
    // of their own below.
    if (!syncOn && !param.fromCoord && !param.fromClassification) return false;
    if (!correctionOn && param.fromCoord) return false;
    // The classification switch blocks just the direction To; reading a classification stays
    // allowed.
    if (!classOn && param.fromClassification && direction == SyncDirection::To) return false;
    return true;
}

// One slice bound: a number, or the key of the parameter that holds it.
void ReadBound(const GS::UniString& text, const GS::UniString& prefix, Int32& number, GS::UniString& key)
{
    if (text.IsEmpty()) return;  // an open end, not a key without a name
    double value = 0.0;
    if (UniStringToDouble(text, value)) {
        number = BoundToInt(value);
        // Negative bounds become 0: "-3" gives 0 and "2.9" gives 2.
        if (number < 0) number = 0;
        return;
    }
    // Text that isn't a number is built into a full key with the rule's own prefix, so the bound
    // is sought among parameters of the same kind.
    key = prefix + text + Text::CloseBrace;
}

// "(first,last)" or "(both)": a row or column range of the slice.
void ReadBoundPair(GS::UniString piece, const GS::UniString& prefix, Int32& start, Int32& end,
                   GS::UniString& startKey, GS::UniString& endKey)
{
    // Pieces arrive split at ")", so (1,3)(2) comes here as "(1,3" and "(2". The first gives 1 to
    // 3, the second 2 to 2.
    piece.Trim(u'(');
    piece.Trim();
    if (!piece.Contains(Char::Comma)) {
        ReadBound(piece, prefix, start, startKey);
        end = start;
        endKey = startKey;
        return;
    }
    GS::Array<GS::UniString> bounds;
    SplitText(piece, Comma, bounds, false);
    ReadBound(bounds[0], prefix, start, startKey);
    ReadBound(bounds[1], prefix, end, endKey);
}

// The collapse word of a GDL array and the slice after it; returns the part ignore values
// start at.
UIndex ReadArraySlice(const GS::UniString& written, const GS::UniString& prefix, const GS::UniString& name,
                      ParamValue& param)
{
    GS::UniString a = written.ToLowerCase();
    // Modes are 1 for unique values, 2 for sum, 3 for max and 4 for min; 0 means no collapse word
    // was found.
    Int32 mode = 0;
    if (a.Contains("uniq") || a.Contains("unic")) {
        mode = 1;
        a.DeleteAll("uniq");
        a.DeleteAll("unic");
    } else {
        for (const auto& word : {std::make_pair("sum", 2), std::make_pair("min", 4), std::make_pair("max", 3)}) {
            if (!a.Contains(word.first)) continue;
            mode = word.second;
            a.DeleteAll(word.first);
            break;
        }
    }
    // The part is no slice then, so ignore values start with it.
    if (mode == 0) return 1;
    param.val.arrayMode = mode;
    if (!param.fromGDLparam && !param.fromGDLdescription && !param.fromListData && !param.isArray) return 1;

    ParamValueData& val = param.val;
    // For uniq(1,3)(2) the collapse word is already gone from a, and rows become 1 to 3 and
    // columns 2 to 2. Without parentheses the bounds keep the values they had.
    if (written.Contains(u'(')) {
        GS::Array<GS::UniString> pieces;
        SplitText(a, ")", pieces, true);
        if (pieces.GetSize() > 0)
            ReadBoundPair(pieces[0], prefix, val.arrayRowStart, val.arrayRowEnd, param.rowStartText,
                          param.rowEndText);
        if (pieces.GetSize() > 1)
            ReadBoundPair(pieces[1], prefix, val.arrayColumnStart, val.arrayColumnEnd, param.columnStartText,
                          param.columnEndText);
    }
    param.isArray = true;
    param.arrayBoundsFromParams = !param.rowStartText.IsEmpty() || !param.rowEndText.IsEmpty() ||
                                  !param.columnStartText.IsEmpty() || !param.columnEndText.IsEmpty();
    // Readers look the slice up under this key, bounds and bound keys included.
    param.rawName = prefix + name.ToLowerCase() +
                    GS::UniString::Printf("@arr_%d_%d_%d_%d_%d", val.arrayRowStart, val.arrayRowEnd,
                                          val.arrayColumnStart, val.arrayColumnEnd, val.arrayMode) +
                    param.rowStartText + "_" + param.rowEndText + "_" + param.columnStartText + "_" +
                    param.columnEndText + Text::CloseBrace;
    return 2;
}

void ReadIgnoreValues(const GS::Array<GS::UniString>& parts, UIndex from, SyncIgnoreList& ignore)
{
    for (UIndex i = from; i < parts.GetSize(); ++i) {
        Delimited quoted;
        // Quotes around a value are dropped before the comparison, so "empty" in quotes acts like
        // the bare word.
        const GS::UniString value = FindQuoted(parts[i], quoted) ? quoted.inner : parts[i];
        if (value.IsEmpty()) continue;
        // The reserved words are matched in lower case as written; Empty would land among the
        // plain values.
        if (value == "empty") {
            ignore.ignoreEmpty = true;
        } else if (value == "trim_empty") {
            ignore.ignoreTrimEmpty = true;
        } else if (value == "def") {
            ignore.ignoreDefault = true;
        } else {
            // Stored in lower case, so a comparison has to lower the parameter's value too.
            ignore.values.Push(value.ToLowerCase());
        }
    }
}

// Key, name and format of the parameter from the body's parts; returns the part ignore
// values start at.
UIndex ReadKeyAndFormat(const ValueContext& context, const GS::Array<GS::UniString>& parts, GS::UniString& g,
                        const GS::UniString& prefix, ParamValue& param, FormatString& format)
{
    if (param.fromMaterial || param.val.hasFormula || param.fromStory) {
        // For materials and formulas the template itself is the selector, so two rules with
        // different templates get different keys.
        GS::UniString selector = param.val.uniStringValue;
        if (param.fromStory) {
            if (param.hasRuleNumber) {
                selector = GS::UniString::Printf("%d", static_cast<int>(param.ruleNumber));
            } else if (selector.IsEmpty()) {
                selector = Self;
            }
        }
        // The format is part of the key as well: one template shown in two formats makes two
        // parameters.
        param.rawName = prefix + g.ToLowerCase() + Text::Semicolon + selector + FormatText::Point +
                        format.formatText + Text::CloseBrace;
    } else {
        format = ParseFormatString(context, GetFormatStringFromRawName(context, g));
    }
    UIndex ignoreFrom = 1;
    if (param.fromClassification) {
        param.name = g.ToLowerCase();
        param.rawName = prefix + param.name;
        // The second part belongs to the classification key: with parts System and Wall the key is
        // the prefix followed by system;wall}. It therefore isn't an ignore value.
        if (parts.GetSize() > 1) {
            param.val.uniStringValue = parts[1];
            param.rawName += Text::Semicolon + parts[1].ToLowerCase();
        }
        param.rawName += Text::CloseBrace;
        ignoreFrom = parts.GetSize();
    }
    // Keys built earlier, for files, materials, formulas, stories and classes, are kept; the plain
    // form is for the rest.
    if (param.rawName.IsEmpty()) param.rawName = prefix + g.ToLowerCase() + Text::CloseBrace;
    if (param.name.IsEmpty()) param.name = g;
    return ignoreFrom;
}

}  // namespace

// False means the rule is malformed, unsuited to the element type or switched off. The outputs may
// be partly filled by then, so they describe a usable rule only on true.
bool SyncString(const ValueContext& context, Int32 elemType, GS::UniString ruleText, UInt32& direction,
                ParamValue& param, SyncIgnoreList& ignore, FormatString& format, bool syncOn, bool correctionOn,
                bool classOn, bool checkType)
{
    // A text holding several openers takes its direction from the first match in this order, not
    // from the one written first.
    if (ruleText.Contains(FromSubOpener)) {
        direction = SyncDirection::FromSub;
    } else if (ruleText.Contains(ToSubOpener)) {
        direction = SyncDirection::ToSub;
    } else if (ruleText.Contains(FromOpener)) {
        direction = SyncDirection::From;
    } else if (ruleText.Contains(ToOpener)) {
        direction = SyncDirection::To;
    } else {
        direction = SyncDirection::None;
        return false;
    }

    // Lets a rule be spread over several lines; breaks and tabs would otherwise end up in names
    // and keys.
    ruleText.DeleteAll(u'\n');
    ruleText.DeleteAll(u'\r');
    ruleText.DeleteAll(u'\t');
    // A bare symbol-position name is a coordinate.
    ruleText.ReplaceAll("{symb_pos_", "{Coord:symb_pos_");
    GS::UniString body;
    if (!BraceBody(ruleText, body)) return false;
    // Decided before the kind forms cut the text, since they may remove the brackets this looks
    // for.
    const bool isFormula = ruleText.Contains(Char::Less) && ruleText.Contains(Char::Greater);
    // Comes before the kinds, so neither the QR word nor its level is left to be read as part of
    // the key or as an ignore value.
    if (ruleText.Contains(SourceWord::QRCode)) ReadQRLevel(ruleText, param);

    GS::UniString prefix;
    const bool formRead = ReadKindForm(context, ruleText, isFormula, direction, param, format, prefix);
    if (!prefix.IsEmpty()) param.elemType = elemType;
    if (!formRead) return false;
    if (checkType && !TypeAllowsParam(elemType, param, ruleText)) return false;
    if (!SwitchesAllowParam(param, direction, syncOn, correctionOn, classOn)) return false;

    // Read anew because the kind forms have changed the text since the first check.
    if (!BraceBody(ruleText, body)) return false;
    GS::Array<GS::UniString> parts;
    SplitText(body, Text::Semicolon, parts, !param.fromStory);
    if (parts.IsEmpty()) return false;
    GS::UniString g = parts[0];
    g.ReplaceAll(Text::EscapedSlash, Text::Slash);

    if (param.fromStory) {
        const GS::UniString formatText = GetFormatStringFromRawName(context, g);
        if (!formatText.IsEmpty()) format = ParseFormatString(context, formatText);
        const GS::UniString what = g.ToLowerCase();
        // A story rule can ask for nothing but its level or height.
        if (what != "level" && what != "height") return false;
    }
    UIndex ignoreFrom = ReadKeyAndFormat(context, parts, g, prefix, param, format);
    if (parts.GetSize() < 2) return true;
    // The slice may take up the second part, in which case ignore values start at the third. A
    // classification has already used its parts.
    if (!param.fromStory && !param.fromClassification) ignoreFrom = ReadArraySlice(parts[1], prefix, g, param);
    // The second part of a story rule selects the story and mustn't be read as an ignore value.
    if (param.fromStory) ignoreFrom = 2;
    ReadIgnoreValues(parts, ignoreFrom, ignore);
    return true;
}
