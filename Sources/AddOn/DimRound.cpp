/*
 * Turns rule texts into dimension rules and applies them to the segment notes of dimensions,
 * changing their text and pen. ParseDimRules files the rules by pen number or layer text, and the
 * property cache later supplies them to DimAutoRound. For one dimension, that method collects the
 * matching rules, loads the memo, and lets ApplyDimRule edit each note in place, with DimParse
 * deciding what to do with text and pen. The memo is written back once, at the end, and only if
 * some note differs. The remaining functions feed it one element or a whole list.
 */
#include "DimRound.hpp"

#include <cmath>

#include "API/ElementFilter.hpp"
#include "API/ElementMemo.hpp"
#include "API/ElementRecords.hpp"
#include "API/ProcessWindow.hpp"
#include "API/Undo.hpp"
#include "Definitions.hpp"
#include "EscapeCodes.hpp"
#include "Formula.hpp"
#include "Helpers.hpp"
#include "ParamConvert.hpp"
#include "ParamKeys.hpp"
#include "PropertyCache.hpp"
#include "ReadingDriver.hpp"
#include "Reporter.hpp"

namespace {

const GS::UniString Dash = "-";
const GS::UniString Comma = ",";

// A whole decimal number, blanks around it allowed.
bool ParseInt32(GS::UniString text, Int32& value)
{
    // The value is written only on success, so a caller's default survives a text that is empty, a
    // lone sign, or not all digits.
    text.Trim();
    if (text.IsEmpty()) return false;
    UIndex i = (text[0] == u'-' || text[0] == u'+') ? 1 : 0;
    if (i == text.GetLength()) return false;
    Int64 number = 0;
    for (; i < text.GetLength(); ++i) {
        if (text[i] < u'0' || text[i] > u'9') return false;
        number = number * 10 + (text[i] - u'0');
        // The limit is one above the largest Int32 so that "-2147483648" passes; the positive twin
        // is refused after the sign is applied. Stopping here also keeps a long row of digits from
        // overflowing the Int64.
        if (number > 2147483648LL) return false;
    }
    if (text[0] == u'-') number = -number;
    if (number > 2147483647LL) return false;
    value = static_cast<Int32>(number);
    return true;
}

// Removes the keywords from the options and applies them; true when one that makes a rule on
// its own was found ("classic" only changes how a step rounds).
bool ReadDimKeywords(GS::UniString& options, DimRule& rule)
{
    // Keywords are cut out of the options so that the numbers left can be split at commas. The
    // order matters for writeRounded: "checkcustom" comes last and switches off what "deletewall"
    // or "resettext" switched on, though a number in the third place can still overrule it.
    bool found = false;
    if (options.Contains("deletewall")) {
        options.DeleteAll("deletewall");
        rule.writeRounded = rule.deleteWall = true;
        // A rule made of a keyword alone names no mark pen, so the dimension's own pen stands in
        // until a second number replaces it.
        rule.markPen = rule.dimPen;
        found = true;
    }
    if (options.Contains("resettext")) {
        options.DeleteAll("resettext");
        rule.writeRounded = rule.resetText = true;
        rule.markPen = rule.dimPen;
        found = true;
    }
    if (options.Contains("checkcustom")) {
        options.DeleteAll("checkcustom");
        rule.writeRounded = false;
        rule.checkCustom = true;
        found = true;
    }
    if (options.Contains("classic")) {
        // The longer word goes first; otherwise "round" would be left behind among the options.
        options.DeleteAll("classicround");
        options.DeleteAll("classic");
        rule.classicRound = true;
    }
    return found;
}

void ReadDimFormula(const ValueContext& context, GS::UniString piece, DimRule& rule, bool& formulaHasReferences)
{
    // The options are lower case by now, so this also matches <MeasuredValue>.
    piece.ReplaceAll("<measuredvalue>", "{MeasuredValue}");
    // The call stands left of the "or" so that it runs for every formula, even when an earlier one
    // has already set the flag.
    formulaHasReferences = AddParamsFromText(context, piece, rule.formulaParams) || formulaHasReferences;
    rule.formula = piece;
}

}  // namespace

// A rule reads as pen or quoted layer text, a dash, then options. For example "1-5,3,1" means
// dimension pen 1, step 5, mark pen 3, and write the rounded text. There must be exactly one dash
// between two parts, so a further minus sign in the options, even inside a formula, makes the rule
// fail.
bool ParseDimRule(const ValueContext& context, const GS::UniString& ruleText, DimRule& rule,
                  bool& formulaHasReferences, bool& layerRule)
{
    rule = DimRule();
    formulaHasReferences = false;
    layerRule = false;
    GS::Array<GS::UniString> halves;
    SplitText(ruleText, Dash, halves, false);
    if (halves.GetSize() != 2) return false;

    GS::UniString key = halves[0];
    if (key.Contains(Char::Quote)) {
        key.ReplaceAll("\"", " ");
        key.Trim();
        // Quotes around nothing would file a layer rule under pen 0.
        if (key.IsEmpty()) return false;
        rule.layerMatch = key;
        layerRule = true;
    } else if (!UniStringToShort(key, rule.dimPen)) {
        return false;
    }
    // The pen is printed back from its number because RulesFor builds its search key with the same
    // format; the raw text might carry blanks and would then not be found.
    rule.ruleKey = rule.layerMatch.IsEmpty() ? GS::UniString::Printf("%d", static_cast<int>(rule.dimPen))
                                             : rule.layerMatch;

    // Only the options are lowered; the layer text keeps its capitals because it is compared with
    // layer names as written.
    GS::UniString options = halves[1].ToLowerCase();
    bool accepted = ReadDimKeywords(options, rule);
    // Without a comma there are no numbers to read, so the rule counts only if a keyword made it
    // one: "1-resettext" is accepted, "1-5" is not.
    if (!options.Contains(Comma)) return accepted;
    GS::Array<GS::UniString> pieces;
    SplitText(options, Comma, pieces, true);
    if (pieces.GetSize() < 2) return accepted;

    // Every number tried overrules what was decided before it: the last one decides.
    accepted = ParseInt32(pieces[0], rule.roundingStep);
    accepted = UniStringToShort(pieces[1], rule.markPen);
    for (UIndex i = 2; i < pieces.GetSize(); ++i) {
        // A piece in braces is a formula wherever it stands from the third place on. The write
        // switch is read in the third place only, and a number above 0 turns it on.
        if (pieces[i].Contains(Char::OpenBrace) && pieces[i].Contains(Char::CloseBrace)) {
            ReadDimFormula(context, pieces[i], rule, formulaHasReferences);
        } else if (i == 2) {
            Int32 write = 0;
            accepted = ParseInt32(pieces[i], write);
            rule.writeRounded = write > 0;
        }
    }
    return accepted;
}

// The result is true when at least one rule was filed; a rule that cannot be parsed is passed over
// without spoiling the others. The old rules are dropped first, even if the new text yields none.
bool ParseDimRules(const ValueContext& context, DimRules& dimRules, const GS::UniString& text, bool& layerRules)
{
    dimRules.Clear();
    layerRules = false;
    GS::Array<GS::UniString> ruleTexts;
    if (text.Contains(Char::Semicolon)) {
        SplitText(text, Text::Semicolon, ruleTexts, true);
    } else {
        ruleTexts.Push(text);
    }
    bool filed = false;
    for (const GS::UniString& ruleText : ruleTexts) {
        DimRule rule;
        bool hasReferences = false;
        bool isLayerRule = false;
        if (!ParseDimRule(context, ruleText, rule, hasReferences, isLayerRule)) continue;
        // The first rule for a key wins: "1-5,3,1;1-10,3,1" keeps step 5. A dropped duplicate does
        // not set layerRules either, since that flag is raised only for rules that are filed.
        if (dimRules.ContainsKey(rule.ruleKey)) continue;
        layerRules = layerRules || isLayerRule;
        dimRules.Add(rule.ruleKey, rule);
        filed = true;
    }
    return filed;
}


// ---- rounding ----

namespace {

const char* const DimFunction = "DimAutoRound";
const char* const MeasuredValueKey = "{@gdl:measuredvalue}";
constexpr API_ElemFilterFlags DimensionFilter = 5651;
// The same mask loads the memo and writes it back, so the change covers just what was loaded.
constexpr UInt64 DimMemoMask = 0x3FFFFFFFBFFFFFFFULL;

// Fills the formula's values: the measured value as rounded, then what the element gives.
void FillFormulaValues(const ValueContext& context, ParamDict& params, Int32 rounded, const API_Guid& elemGuid,
                       const ParamDict* values)
{
    // The measured value is filled first and marked valid, which makes the loop below skip it. A
    // formula therefore works with the rounded number and not with a value read from the element.
    if (ParamValue* measured = params.GetPtr(MeasuredValueKey)) {
        ConvertIntToParamValue(context, *measured, "MeasuredValue", rounded);
        measured->isValid = true;
    }
    // Values read beforehand are preferred, and the element is read again only if a key is absent
    // from them. A key that is present but invalid is copied as it is and causes no second read.
    // An empty dictionary means there is nothing to fetch, while a null pointer means nobody has
    // read yet.
    if (values != nullptr && !values->IsEmpty()) {
        bool missing = false;
        for (auto& entry : params) {
            if (entry.value.isValid) continue;
            const ParamValue* from = values->GetPtr(entry.key);
            if (from == nullptr) {
                missing = true;
                continue;
            }
            entry.value.val = from->val;
            entry.value.type = from->type;
            entry.value.isValid = from->isValid;
        }
        if (missing && elemGuid != APINULLGuid) ParamDictReadSimple(elemGuid, params);
    } else if (values == nullptr && elemGuid != APINULLGuid) {
        ParamDictReadSimple(elemGuid, params);
    }
}

// The rules of the dimension's pen first, then every layer rule whose text its layer name holds.
GS::Array<const DimRule*> RulesFor(const PropertyCache& cache, short pen, API_AttributeIndex layer)
{
    // The pointers lead into the cache's own rules, so they hold only while that table stays
    // unchanged.
    GS::Array<const DimRule*> rules;
    const GS::UniString key = GS::UniString::Printf("%d", static_cast<int>(pen));
    if (const DimRule* rule = cache.dimRules.GetPtr(key)) rules.Push(rule);
    // When the pen rule is the only rule there is, no layer rule can exist and the layer name need
    // not be looked up.
    if ((rules.IsEmpty() || cache.dimRules.GetSize() > 1) && cache.dimRuleFlag) {
        const GS::UniString layerName = GetLayerFromCache(layer);
        for (const auto& entry : cache.dimRules) {
            // Only layer rules: a pen number found among the digits of a layer name is no match.
            if (entry.value.layerMatch.IsEmpty() || !layerName.Contains(entry.key)) continue;
            rules.Push(&entry.value);
        }
    }
    return rules;
}

// DimAutoRound gives up on the entire dimension when this holds for one of its points.
bool IsVetoPoint(const API_DimElem& point)
{
    const API_ElemTypeID type = point.base.type.typeID;
    return type == API_OpeningID || (type == API_ColumnID && nearly_equal(point.dimVal, 0.0));
}

void SetCustomText(API_NoteType& note, const GS::UniString& text, UInt8 noteFlag)
{
    note.contentType = API_NoteContent_Custom;
    note.contentUStr = text;
    note.noteFlag = noteFlag;
}

void SetMeasured(API_NoteType& note, UInt8 noteFlag)
{
    note.contentType = API_NoteContent_Measured;
    // The old text is emptied too, because SameNote compares texts and a leftover would count as a
    // difference.
    note.contentUStr = GS::UniString();
    note.noteFlag = noteFlag;
}

// Values taken from the dimension itself, the same for all its segments.
struct DimContext {
    short pen = 0;
    UInt8 noteFlag = 0;
    bool manyPoints = false;
};

// What the rules did to the dimension so far: changed a note, or gave a segment the mark pen
// (also when it already had it, so that "checkcustom" does not take back on the next run what
// the rule marked on the first).
struct DimProgress {
    bool changed = false;
    bool marked = false;
};

bool SameNote(const API_NoteType& a, const API_NoteType& b)
{
    return a.notePen == b.notePen && a.contentType == b.contentType && a.contentUStr == b.contentUStr &&
           a.noteFlag == b.noteFlag;
}

// One rule on one segment.
void ApplyDimRule(const ValueContext& context, const DimRule& rule, const DimContext& dim, API_DimElem& point,
                  bool same, const API_Guid& g, const GS::UniString& cur, Int32 e0, const ParamDict& values,
                  DimProgress& progress)
{
    bool& changed = progress.changed;
    API_NoteType& note = point.note;
    // Blanks a segment whose end points lie on the same wall, which is its thickness. With only
    // two points that would be the dimension's single text, so it is kept.
    if (point.base.type.typeID == API_WallID && same && rule.deleteWall && dim.manyPoints) {
        if (!cur.IsEmpty()) {
            SetCustomText(note, GS::UniString(), note.noteFlag);
            changed = true;
        }
        if (note.noteFlag != 0) {
            note.noteFlag = 0;
            changed = true;
        }
    } else if (!rule.resetText) {
        GS::UniString text;
        short a = DimText_None;
        short p = DimPen_None;
        if (DimParse(context, point.dimVal, g, e0, cur, text, a, p, rule, g != APINULLGuid ? &values : nullptr)) {
            // With writeRounded off the action becomes "measured", which the branches below carry
            // out only with writeRounded on. The text is then left alone and just the pen can
            // change; a formula is exempt and is written either way.
            if (!rule.writeRounded && a != DimText_Formula) a = DimText_Measured;
            if ((a == DimText_Rounded && rule.writeRounded) || a == DimText_Formula) {
                SetCustomText(note, text, dim.noteFlag);
                changed = true;
            } else if (a == DimText_Measured && e0 != 0 && rule.writeRounded) {
                SetMeasured(note, dim.noteFlag);
                changed = true;
            }
            const short pen = p == DimPen_Dimension ? dim.pen : p == DimPen_Mark ? rule.markPen : note.notePen;
            if (p == DimPen_Mark) progress.marked = true;
            if (note.notePen != pen) {
                note.notePen = pen;
                note.noteFlag = dim.noteFlag;
                changed = true;
            }
        }
    }
    // Only a text that is not already the measured one is reset, so a second run finds nothing to
    // do.
    if (rule.resetText && e0 != 0) {
        note.notePen = dim.pen;
        SetMeasured(note, dim.noteFlag);
        changed = true;
    }
    // Custom texts get the mark pen, and measured ones return to the dimension's pen. The return
    // is withheld once a rule has changed or marked something, because progress runs on through
    // the segments of one dimension.
    if (rule.checkCustom) {
        if (e0 == 1 && note.notePen != rule.markPen) {
            note.notePen = rule.markPen;
            changed = true;
        } else if (e0 == 0 && note.notePen != dim.pen && !changed && !progress.marked) {
            note.notePen = dim.pen;
            changed = true;
        }
    }
}

}  // namespace

// Decides without touching the note: newText is the proposed text, and the two actions tell the
// caller what to do with text and pen. False means neither needs attention.
bool DimParse(const ValueContext& context, double measured, const API_Guid& elemGuid, Int32 contentType,
              const GS::UniString& current, GS::UniString& newText, short& textAction, short& penAction,
              const DimRule& rule, const ParamDict* values)
{
    textAction = DimText_None;
    penAction = DimPen_None;
    // Metres become whole millimetres. With step 5, 1.234 m gives x = 1234; rounded to 1235, d is
    // 1 and the segment counts as altered. For 1.235 m d is 0 and the measured text can stay. Both
    // x and n are whole, so d has no fraction.
    const double x = std::round(measured * 1000.0);
    const Int32 step = rule.roundingStep > 0 ? rule.roundingStep : 1;
    const Int32 m = DoubleToInt32(x, "DimParse", "размер для округления", GS::UniString());
    const Int32 n = rule.classicRound ? ceil_mod_classic(m, step) : round_up_to_multiple(m, step);
    newText = GS::UniString::Printf("%d", n);
    const double d = std::fabs(x - n);

    bool f = false;
    if (!rule.formula.IsEmpty()) {
        // A copy is filled, so the values of one segment do not leak into the rule and from there
        // into the next segment.
        ParamDict params = rule.formulaParams;
        if (params.ContainsKey(MeasuredValueKey) || elemGuid != APINULLGuid)
            FillFormulaValues(context, params, n, elemGuid, values);
        GS::UniString text = rule.formula;
        if (ReplaceParamInExpression(context, params, text)) {
            f = true;
            // Only text with both angle brackets is calculated; otherwise the text with its values
            // put in is already the result.
            if (text.Contains(Char::Less) && text.Contains(Char::Greater)) f = EvalExpression(context, text);
            ReplaceBackslashN(text, false);
            newText = text;
        }
    }

    if (rule.roundingStep > 0) {
        if (contentType == 1) {
            if (f || d >= 1.0) {
                // A custom text that already reads as wanted asks for no action, neither on text
                // nor on pen, which keeps repeated runs from rewriting it.
                if (newText != current) {
                    textAction = DimText_Rounded;
                    penAction = DimPen_Mark;
                }
            } else {
                textAction = DimText_Measured;
                penAction = DimPen_Dimension;
            }
        } else if (contentType == 0) {
            if (f || d >= 1.0) {
                textAction = DimText_Rounded;
                penAction = DimPen_Mark;
            } else {
                penAction = DimPen_Dimension;
            }
        }
    } else {
        if (contentType == 1) textAction = DimText_Measured;
        penAction = d <= 0.099 ? DimPen_Dimension : DimPen_Mark;
    }
    // A formula takes effect only where the step branch chose to write, so a rule whose step is 0
    // or less never writes its formula.
    if (f && textAction == DimText_Rounded) textAction = DimText_Formula;
    return textAction != DimText_None || penAction != DimPen_None;
}

GSErrCode DimAutoRound(const API_Guid& elemGuid, const SyncSettings&, bool direct)
{
    API_Element element;
    element.header.guid = elemGuid;
    GSErrCode err = ACAPI_Element_Get(&element);
    if (err != NoError) {
        report_error(DimFunction, "ACAPI_Element_Get", err, elemGuid);
        return err;
    }
    // Elements that do not qualify return NoError, so callers going through a mixed list see no
    // failure. Elements from a hotlinked module are left alone too.
    if (!element.header.hasMemo || element.header.type.typeID != API_DimensionID) return NoError;
    if (element.header.hotlinkGuid != APINULLGuid) return NoError;

    const PropertyCache& cache = PropertyCache::Instance();
    DimContext dim;
    dim.pen = element.dimension.pen;
    dim.noteFlag = element.dimension.noteFlag;
    const GS::Array<const DimRule*> rules = RulesFor(cache, dim.pen, element.header.layer);
    if (rules.IsEmpty()) return NoError;

    API_ElementMemo memo;
    err = ACAPI_Element_GetMemo(elemGuid, &memo, DimMemoMask);
    if (err != NoError) {
        report_error(DimFunction, "ACAPI_Element_GetMemo", err, elemGuid);
        // The guard below does not exist yet at this point, so the memo is released by hand.
        ACAPI_DisposeElemMemoHdls(&memo);
        return err;
    }
    // Released on every way out.
    struct MemoRelease {
        API_ElementMemo& memo;
        ~MemoRelease() { ACAPI_DisposeElemMemoHdls(&memo); }
    } release{memo};

    // Edits go straight into the memo and reach the project only through the change call at the
    // end. Returning before it, as the veto inside the loop does, discards them all.
    GS::Array<API_DimElem>& points = memo.dimElems;
    if (points.IsEmpty() || IsVetoPoint(points[0])) return NoError;

    // Gathers the keys of all formulas once, so that each segment needs one read of its element
    // however many rules apply.
    ParamDict params;
    for (const DimRule* rule : rules)
        for (const auto& entry : rule->formulaParams)
            if (!params.ContainsKey(entry.key)) params.Add(entry.key, entry.value);
    dim.manyPoints = points.GetSize() > 2;
    const ValueContext context = GetValueContext();
    DimProgress progress;
    bool changed = false;
    API_Guid prevGuid = points[0].base.guid;
    for (UIndex i = 1; i < points.GetSize(); ++i) {
        API_DimElem& point = points[i];
        // A segment on an opening or a column's zero point leaves the whole dimension as it is.
        if (IsVetoPoint(point)) return NoError;
        if (nearly_equal(point.dimVal, 0.0)) continue;
        const GS::UniString cur = point.note.content;
        const Int32 e0 = point.note.contentType;
        const bool same = point.base.guid == prevGuid;
        // Element values are used only when both ends of the segment lie on the same element.
        // Otherwise the null GUID tells DimParse to read nothing, and a formula can count on the
        // measured value alone.
        const API_Guid g = same ? point.base.guid : APINULLGuid;
        ParamDict values = params;
        if (g != APINULLGuid && !values.IsEmpty()) ParamDictReadSimple(g, values);
        const API_NoteType before = point.note;
        for (const DimRule* rule : rules)
            ApplyDimRule(context, *rule, dim, point, same, g, cur, e0, values, progress);
        // Rules may set a note and set it back: only a note that ends up different is a change.
        changed = changed || !SameNote(before, point.note);
        prevGuid = point.base.guid;
    }
    if (!changed) return NoError;

    API_ElementMask mask;
    // The cleared mask leaves the element's own fields as they are; only the memo parts are
    // written.
    ACAPI_ELEMENT_MASK_CLEAR(mask);
    const auto change = [&]() -> GSErrCode { return ACAPI_Element_Change(&element, &mask, &memo, DimMemoMask); };
    // Elements may be changed only inside an undoable command, so direct is for callers that have
    // already opened one; otherwise the change gets its own undo step.
    err = direct ? change() : ACAPI_CallUndoableCommand("Change dimension text", change);
    if (err != NoError) report_error(DimFunction, "ACAPI_Element_Change", err, elemGuid);
    return err;
}

// True means the user cancelled. A dimension that fails is reported and the loop goes on;
// cancelling is checked after each element, so the current one is always finished.
bool DimRoundByType(API_ElemTypeID elementType, const SyncSettings& syncSettings, bool direct)
{
    GS::Array<API_Guid> guids;
    const GSErrCode err = ACAPI_Element_GetElemList(API_ElemType(elementType), &guids, DimensionFilter);
    if (err != NoError) report_error(DimFunction, "ACAPI_Element_GetElemList", err, APINULLGuid);
    for (const API_Guid& guid : guids) {
        const GSErrCode e = DimAutoRound(guid, syncSettings, direct);
        if (e != NoError) report_error(DimFunction, DimFunction, e, guid);
        if (ACAPI_ProcessWindow_IsProcessCanceled()) return true;
    }
    return false;
}

void DimRoundAll(const SyncSettings& syncSettings, bool direct)
{
    if (!PropertyCache::Instance().dimRulesPresent) return;
    DimRoundByType(API_DimensionID, syncSettings, direct);
}

// Handles a single element in its own undo step. An element that the filter rejects, or whose
// header cannot be read when checkType is on, gives NoError.
GSErrCode DimAutoRoundElement(const API_Guid& elemGuid, const SyncSettings& syncSettings, bool checkType)
{
    if (!ACAPI_Element_Filter(elemGuid, DimensionFilter)) return NoError;
    if (checkType) {
        API_Elem_Head head;
        head.guid = elemGuid;
        if (ACAPI_Element_GetHeader(&head) != NoError || head.type.typeID != API_DimensionID) return NoError;
    }
    return DimAutoRound(elemGuid, syncSettings, false);
}
