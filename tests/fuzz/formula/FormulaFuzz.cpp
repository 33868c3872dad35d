// Input: the whole input is a UTF-8 text holding expressions between "<" and ">", each maybe
// followed by its format. Checked: nothing crashes, every text ends within the fuzzer's time
// and memory limits (loops and vectors a formula declares must not run away), and where the
// expressions are plain (each "<" closed by a ">" before the next "<") a format belongs to
// the expression it follows: the text evaluates as the pieces starting at each "<" do alone.
// Read as a rule's formula with the default format, a text that is more than one "<...>"
// gains no format: its text is what evaluating it alone gives.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "../AddOnHost.hpp"
#include "../FuzzInput.hpp"
#include "Formula.hpp"
#include "FormatStrings.hpp"
#include "FormulaReader.hpp"

namespace {

// The text cut before each "<"; empty when an expression is not closed before the next one.
std::vector<std::u16string> PlainPieces(const std::u16string& text)
{
    std::vector<std::u16string> pieces;
    size_t from = 0;
    while (from < text.size()) {
        const size_t next = text.find(u'<', from + 1);
        std::u16string piece = text.substr(from, next == std::u16string::npos ? std::u16string::npos : next - from);
        if (piece[0] == u'<' && piece.find(u'>') == std::u16string::npos) return {};
        pieces.push_back(piece);
        if (next == std::u16string::npos) break;
        from = next;
    }
    return pieces;
}

std::u16string Evaluated(const std::u16string& text)
{
    GS::UniString evaluated(text);
    EvalExpression(GetValueContext(), evaluated);
    return evaluated.ToU16();
}

// "<...>" alone, as the evaluator cuts segments: the one form a formula's format is for.
bool IsOneExpression(const std::u16string& text)
{
    return !text.empty() && text[0] == u'<' && text.find(u'>') == text.size() - 1;
}

// The formula text read as the sync reads a rule's formula written without a format.
void CheckTemplateGainsNoFormat(const std::u16string& text, const std::u16string& evaluated)
{
    if (IsOneExpression(text) || text.find(u'{') != std::u16string::npos) return;
    ParamValue formula;
    formula.rawName = "{@formula:x}";
    formula.val.hasFormula = true;
    formula.val.uniStringValue = GS::UniString(text);
    formula.val.formatstring = ParseFormatString(GetValueContext(), ".3m");
    ParamDict dict;
    dict.Add(formula.rawName, formula);
    if (!ParamHelpers::ReadFormula(dict, true)) return;
    const std::u16string read = dict[formula.rawName].val.uniStringValue.ToU16();
    if (read != evaluated)
        Fuzz::Fail("a text template gained the formula's format", GS::UniString(read).ToUtf8(),
                   GS::UniString(evaluated).ToUtf8());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::ResetAddOnState();
    const GS::UniString text(Fuzz::Bytes(data, size));
    const std::u16string whole = text.ToU16();
    const std::u16string evaluated = Evaluated(whole);
    CheckTemplateGainsNoFormat(whole, evaluated);

    const std::vector<std::u16string> pieces = PlainPieces(whole);
    if (pieces.size() < 2) return 0;
    std::u16string joined;
    for (const std::u16string& piece : pieces) joined += Evaluated(piece);
    if (joined != evaluated)
        Fuzz::Fail("a format reaches past its own expression", GS::UniString(evaluated).ToUtf8(),
                   GS::UniString(joined).ToUtf8());
    return 0;
}
