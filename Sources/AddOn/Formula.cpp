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

#include <cmath>
#include <cstdio>
#include <string>
#include <unordered_map>

#include "Definitions.hpp"
#include "FormatStrings.hpp"
#include "Helpers.hpp"

namespace {

// Both caches are emptied whole once they pass this size.
constexpr std::size_t CacheLimit = 4096;

// Formulas come from project data and ExprTk has loops: all loops of one formula together get
// this many iterations, after which the formula fails.
constexpr exprtk::details::_uint64_t LoopBudget = 100000;
// Vectors a formula declares; ExprTk would otherwise accept billions of elements.
constexpr std::size_t MaxVectorSize = 100000;

struct ExprResult {
    bool ok = false;
    double value = 0.0;
};

class LoopGuard final : public exprtk::loop_runtime_check {
public:
    LoopGuard()
    {
        loop_set = e_all_loops;
        max_loop_iterations = LoopBudget;
    }
    void Reset()
    {
        iterations_ = 0;
        overrun_ = false;
    }
    bool Overrun() const { return overrun_; }
    // Called once per iteration of any loop; once the budget is spent every loop stops at once,
    // nested ones included.
    bool check() override { return !overrun_ && ++iterations_ <= LoopBudget; }
    void handle_runtime_violation(const violation_context&) override { overrun_ = true; }

private:
    exprtk::details::_uint64_t iterations_ = 0;
    bool overrun_ = false;
};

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
        parser.settings().set_max_local_vector_size(MaxVectorSize);
        parser.register_loop_runtime_check(loopGuard);
        parser.register_vector_access_runtime_check(vectorGuard);
    }

    ExprResult Evaluate(const std::string& formula)
    {
        exprtk::expression<double> expression;
        if (!parser.compile(formula, expression)) return {};
        loopGuard.Reset();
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

}  // namespace

bool EvalExpression(GS::UniString& text)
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
            const FormatString format = FindFormatStringInText(text, expression, formatText);
            std::string formula = expression.ToCStr(0, GS::MaxUSize, charCode).Get();
            if (commasArePoints) CommasToPoints(formula);
            const ExprResult result = EvaluateCached(formula);
            if (result.ok) replacement = NumToString(result.value, format);
        }

        text.Delete(open, expression.GetLength() + 2 + formatText.GetLength());
        text.Insert(open, replacement);
        open = text.FindFirst(Char::Less, open + replacement.GetLength());
    }

    ResultCache()[input] = text;
    return !text.IsEmpty();
}

std::size_t FormulaResultCacheSize() { return ResultCache().size(); }
std::size_t FormulaExpressionCacheSize() { return ExpressionCache().size(); }
