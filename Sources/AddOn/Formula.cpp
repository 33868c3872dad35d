#include "Formula.hpp"

// Only this file includes ExprTk. What is switched off here is out of reach of a formula
// anyway (the runtime libraries need a symbol table, which formulas do not get) or only
// speeds up evaluating variables many times, while a formula is evaluated once.
#define exprtk_disable_enhanced_features
#define exprtk_disable_superscalar_unroll
#define exprtk_disable_rtl_io
#define exprtk_disable_rtl_io_file
#define exprtk_disable_rtl_vecops
#include <exprtk.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_map>

#include "Definitions.hpp"
#include "FormatStrings.hpp"
#include "Helpers.hpp"
#include "ValueContext.hpp"

namespace {

// Both caches are emptied whole once they pass this size.
constexpr std::size_t CacheLimit = 4096;

// Formulas come from project data, and ExprTk has loops, vectors and strings: one formula gets
// bounded work and memory. A formula past a bound fails like one that does not compile.
constexpr std::size_t MaxFormulaBytes = 64 * 1024;     // so no string of it is longer
constexpr std::size_t MaxVectorElements = 1000;         // all vectors of one formula together
constexpr exprtk::details::_uint64_t MaxIterations = 10000;  // all loops of one formula together
// An iteration may run every node of the formula once over all its vectors, so each one is
// charged the formula's tokens times its vector elements; this caps the work of the loops.
constexpr exprtk::details::_uint64_t LoopWorkBudget = 10000000;

struct ExprResult {
    bool ok = false;
    double value = 0.0;
};

class LoopGuard final : public exprtk::loop_runtime_check {
public:
    LoopGuard()
    {
        loop_set = e_all_loops;
        max_loop_iterations = MaxIterations;
    }
    void Reset(exprtk::details::_uint64_t costPerIteration)
    {
        cost_ = costPerIteration;
        iterations_ = 0;
        work_ = 0;
        overrun_ = false;
    }
    bool Overrun() const { return overrun_; }
    // Called once per iteration of any loop; once the budget is spent every loop stops at once,
    // nested ones included.
    bool check() override
    {
        if (overrun_) return false;
        work_ += cost_;
        return ++iterations_ <= MaxIterations && work_ <= LoopWorkBudget;
    }
    void handle_runtime_violation(const violation_context&) override { overrun_ = true; }

private:
    exprtk::details::_uint64_t cost_ = 1;
    exprtk::details::_uint64_t iterations_ = 0;
    exprtk::details::_uint64_t work_ = 0;
    bool overrun_ = false;
};

// What the formula's tokens say about its cost, read before it is compiled.
struct FormulaShape {
    std::size_t tokens = 0;
    std::size_t vectors = 0;  // declarations "var name[" ...
    std::size_t literalElements = 0;  // of the vectors declared with a plain number as size
    // A vector sized by an expression, or by a number past the bound: ExprTk converts the size
    // to int before checking it, which is undefined for a huge one.
    bool unsizedVector = false;
    bool declaresVariables = false;
    bool hasStrings = false;

    // Elements one vector may have, so that all of them together stay within the bound.
    std::size_t VectorBound() const { return vectors == 0 ? MaxVectorElements : MaxVectorElements / vectors; }
    // The most elements one statement of the formula can touch.
    std::size_t ElementsPerStatement() const { return std::max<std::size_t>(1, literalElements); }
};

FormulaShape ReadShape(const std::string& formula)
{
    FormulaShape shape;
    exprtk::lexer::generator lexer;
    if (!lexer.process(formula)) return shape;
    using Token = exprtk::lexer::token;
    shape.tokens = lexer.size();
    for (std::size_t i = 0; i < lexer.size(); ++i) {
        const Token& token = lexer[i];
        if (token.type == Token::e_string) shape.hasStrings = true;
        if (token.type != Token::e_symbol || !exprtk::details::imatch(token.value, "var")) continue;
        shape.declaresVariables = true;
        if (i + 2 >= lexer.size() || lexer[i + 2].type != Token::e_lsqrbracket) continue;
        ++shape.vectors;
        const bool literal = i + 4 < lexer.size() && lexer[i + 3].type == Token::e_number &&
                             lexer[i + 4].type == Token::e_rsqrbracket;
        const double size = literal ? std::strtod(lexer[i + 3].value.c_str(), nullptr) : 0.0;
        if (literal && size >= 0.0 && size <= static_cast<double>(MaxVectorElements))
            shape.literalElements += static_cast<std::size_t>(size);
        else
            shape.unsizedVector = true;
    }
    return shape;
}

class VectorGuard final : public exprtk::vector_access_runtime_check {
public:
    void Reset() { violated_ = false; }
    bool Violated() const { return violated_; }
    // Answering false makes ExprTk read the first element instead; the formula then fails.
    bool handle_runtime_violation(violation_context&) override
    {
        violated_ = true;
        return false;
    }

private:
    bool violated_ = false;
};

struct Evaluator {
    exprtk::parser<double> parser;
    LoopGuard loopGuard;
    VectorGuard vectorGuard;

    Evaluator() : parser(exprtk::parser<double>::settings_t(exprtk::parser<double>::settings_t::default_compile_all_opts))
    {
        parser.register_loop_runtime_check(loopGuard);
        parser.register_vector_access_runtime_check(vectorGuard);
    }

    ExprResult Evaluate(const std::string& formula)
    {
        if (formula.size() > MaxFormulaBytes) return {};
        const FormulaShape shape = ReadShape(formula);
        // A string variable can double its length with every statement, loops or not.
        if (shape.declaresVariables && shape.hasStrings) return {};
        if (shape.unsizedVector) return {};
        if (shape.VectorBound() == 0) return {};
        parser.settings().set_max_local_vector_size(shape.VectorBound());

        exprtk::expression<double> expression;
        if (!parser.compile(formula, expression)) return {};
        loopGuard.Reset(std::max<std::size_t>(1, shape.tokens) * shape.ElementsPerStatement());
        vectorGuard.Reset();
        double value = 0.0;
        try {
            value = expression.value();
        } catch (const std::exception&) {
            return {};
        }
        if (loopGuard.Overrun() || vectorGuard.Violated() || std::isnan(value)) return {};
        return {true, value};
    }
};

Evaluator& TheEvaluator()
{
    static Evaluator evaluator;
    return evaluator;
}

std::unordered_map<GS::UniString, GS::UniString>& ResultCache()
{
    static std::unordered_map<GS::UniString, GS::UniString> cache;
    return cache;
}

std::unordered_map<std::string, ExprResult>& ExpressionCache()
{
    static std::unordered_map<std::string, ExprResult> cache;
    return cache;
}

// Called before each lookup, so a table may hold one entry past the limit until the next one.
template <class Table>
Table& Bounded(Table& cache)
{
    if (cache.size() > CacheLimit) cache.clear();
    return cache;
}

// Whether the C runtime writes decimal commas; then commas in formulas are left as they are.
bool RuntimeWritesDecimalComma()
{
    char printed[32];
    std::snprintf(printed, sizeof(printed), "%.3f", 3.1456);
    return std::string(printed).find(',') != std::string::npos;
}

bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// A comma between two digits is a decimal comma.
void CommasToPoints(std::string& formula)
{
    for (std::size_t i = 1; i + 1 < formula.size(); ++i)
        if (formula[i] == ',' && IsAsciiDigit(formula[i - 1]) && IsAsciiDigit(formula[i + 1])) formula[i] = '.';
}

ExprResult EvaluateCached(const std::string& formula)
{
    std::unordered_map<std::string, ExprResult>& cache = Bounded(ExpressionCache());
    const auto found = cache.find(formula);
    if (found != cache.end()) return found->second;
    const ExprResult result = TheEvaluator().Evaluate(formula);
    cache.emplace(formula, result);
    return result;
}

// The characters of "<expression>" with the format written behind it; a format in double
// quotes goes with its quotes.
USize SegmentLength(const GS::UniString& text, UIndex open, UIndex close, const GS::UniString& formatText)
{
    if (formatText.IsEmpty()) return close - open + 1;
    UIndex at = close + 1;
    const bool quoted = at < text.GetLength() && text[at] == Char::Quote;
    if (quoted) ++at;
    if (text.GetSubstring(at, formatText.GetLength()) != formatText)
        return close - open + 1 + formatText.GetLength();
    at += formatText.GetLength();
    if (quoted && at < text.GetLength() && text[at] == Char::Quote) ++at;
    return at - open;
}

}  // namespace

bool EvalExpression(const ValueContext& context, GS::UniString& text)
{
    if (text.IsEmpty()) return false;
    if (!text.Contains(Char::Less) && !text.Contains(Char::Greater)) return false;

    {
        std::unordered_map<GS::UniString, GS::UniString>& cache = Bounded(ResultCache());
        const auto found = cache.find(text);
        if (found != cache.end()) {
            text = found->second;
            return !text.IsEmpty();
        }
    }

    const GS::UniString input = text;
    const bool commasArePoints = !RuntimeWritesDecimalComma();
    const GS::GSCharCode charCode = DefaultCharCode();

    UIndex open = text.FindFirst(Char::Less);
    while (open != GS::MaxUIndex) {
        const UIndex close = text.FindFirst(Char::Greater, open + 1);
        if (close == GS::MaxUIndex) break;
        const GS::UniString expression = text.GetSubstring(open + 1, close - open - 1);

        GS::UniString replacement;
        GS::UniString formatText;
        if (!expression.IsEmpty()) {
            // Searched from this segment on: the same expression earlier in the text, or a
            // format-like text before it, must not lend it its format.
            const FormatString format =
                FindFormatStringInText(context, text.GetSubstring(open, GS::MaxUSize), expression, formatText);
            std::string formula = expression.ToCStr(0, GS::MaxUSize, charCode).Get();
            if (commasArePoints) CommasToPoints(formula);
            const ExprResult result = EvaluateCached(formula);
            if (result.ok) replacement = NumToString(result.value, format);
        }

        text.Delete(open, SegmentLength(text, open, close, formatText));
        text.Insert(open, replacement);
        open = text.FindFirst(Char::Less, open + replacement.GetLength());
    }

    ResultCache()[input] = text;
    return !text.IsEmpty();
}

std::size_t FormulaResultCacheSize() { return ResultCache().size(); }
std::size_t FormulaExpressionCacheSize() { return ExpressionCache().size(); }
