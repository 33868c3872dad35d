#include "DimRound.hpp"

#include "Definitions.hpp"
#include "Helpers.hpp"
#include "ParamKeys.hpp"
#include "PendingServices.hpp"

namespace {

const GS::UniString Dash = "-";
const GS::UniString Comma = ",";

// A whole decimal number, blanks around it allowed.
bool ParseInt32(GS::UniString text, Int32& value)
{
    text.Trim();
    if (text.IsEmpty()) return false;
    UIndex i = (text[0] == u'-' || text[0] == u'+') ? 1 : 0;
    if (i == text.GetLength()) return false;
    Int64 number = 0;
    for (; i < text.GetLength(); ++i) {
        if (text[i] < u'0' || text[i] > u'9') return false;
        number = number * 10 + (text[i] - u'0');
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
    bool found = false;
    if (options.Contains("deletewall")) {
        options.DeleteAll("deletewall");
        rule.writeRounded = rule.deleteWall = true;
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
        options.DeleteAll("classicround");
        options.DeleteAll("classic");
        rule.classicRound = true;
    }
    return found;
}

void ReadDimFormula(GS::UniString piece, DimRule& rule, bool& formulaHasReferences)
{
    // The options are lower case by now, so this also matches <MeasuredValue>.
    piece.ReplaceAll("<measuredvalue>", "{MeasuredValue}");
    formulaHasReferences = AddParamsFromText(piece, rule.formulaParams) || formulaHasReferences;
    rule.formula = piece;
}

}  // namespace

bool ParseDimRule(const GS::UniString& ruleText, DimRule& rule, bool& formulaHasReferences, bool& layerRule)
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
    rule.ruleKey = rule.layerMatch.IsEmpty() ? GS::UniString::Printf("%d", static_cast<int>(rule.dimPen))
                                             : rule.layerMatch;

    GS::UniString options = halves[1].ToLowerCase();
    bool accepted = ReadDimKeywords(options, rule);
    if (!options.Contains(Comma)) return accepted;
    GS::Array<GS::UniString> pieces;
    SplitText(options, Comma, pieces, true);
    if (pieces.GetSize() < 2) return accepted;

    // Every number tried overrules what was decided before it: the last one decides.
    accepted = ParseInt32(pieces[0], rule.roundingStep);
    accepted = UniStringToShort(pieces[1], rule.markPen);
    for (UIndex i = 2; i < pieces.GetSize(); ++i) {
        if (pieces[i].Contains(Char::OpenBrace) && pieces[i].Contains(Char::CloseBrace)) {
            ReadDimFormula(pieces[i], rule, formulaHasReferences);
        } else if (i == 2) {
            Int32 write = 0;
            accepted = ParseInt32(pieces[i], write);
            rule.writeRounded = write > 0;
        }
    }
    return accepted;
}

bool ParseDimRules(DimRules& dimRules, const GS::UniString& text, bool& layerRules)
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
        if (!ParseDimRule(ruleText, rule, hasReferences, isLayerRule)) continue;
        if (dimRules.ContainsKey(rule.ruleKey)) continue;
        layerRules = layerRules || isLayerRule;
        dimRules.Add(rule.ruleKey, rule);
        filed = true;
    }
    return filed;
}

void DimRoundAll(const SyncSettings&, bool) { PendingService_Called("DimRoundAll"); }
