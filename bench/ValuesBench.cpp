// Formulas, parameter keys and number texts: what a synchronisation run does per element.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "FormatStrings.hpp"
#include "Formula.hpp"
#include "ParamKeys.hpp"
#include "PropertyCache.hpp"

namespace {

// The same text for every element: answered by the result cache.
void BM_EvalExpression_RepeatedText(benchmark::State& state)
{
    // The text stays the same across passes, so any evaluation done on the first pass can serve
    // the later ones.
    const GS::UniString text = "S=<12.5*3.2+1>.2m m2, V=<12.5*3.2*0.25>.3m m3";
    for (auto _ : state) {
        // A fresh copy on each pass keeps whatever the call does to its argument away from the
        // next pass. The copy is part of the measured time.
        GS::UniString t = text;
        benchmark::DoNotOptimize(EvalExpression(GetValueContext(), t));
    }
}
BENCHMARK(BM_EvalExpression_RepeatedText);

// Texts that differ around a repeated expression: answered by the expression cache.
void BM_EvalExpression_DistinctTextsSameExpression(benchmark::State& state)
{
    int n = 0;
    for (auto _ : state) {
        // The counter changes only the words in front: "element 0: ", "element 1: " and so on,
        // while the part in angle brackets stays the same. Building the text is timed too.
        GS::UniString t = GS::UniString("element ") + std::to_string(n++) + ": <12.5*3.2+1>.2m";
        benchmark::DoNotOptimize(EvalExpression(GetValueContext(), t));
    }
}
BENCHMARK(BM_EvalExpression_DistinctTextsSameExpression);

// Every expression new: each one is compiled.
void BM_EvalExpression_DistinctExpressions(benchmark::State& state)
{
    int n = 0;
    for (auto _ : state) {
        // Here the counter stands inside the brackets, giving <0*1.5+2>, <1*1.5+2> and so on, so
        // no expression repeats within one run of the loop.
        GS::UniString t = GS::UniString("<") + std::to_string(n++) + "*1.5+2>.1mm";
        benchmark::DoNotOptimize(EvalExpression(GetValueContext(), t));
    }
}
BENCHMARK(BM_EvalExpression_DistinctExpressions);

void BM_GetRawParamName(benchmark::State& state)
{
    const std::vector<GS::UniString> references = {
        "Property:Group/Name", "{@gdl:length.1mm}", "ID", "{@property:th}", "Coord:x.2cm", "{@material:n}",
    };
    // The index wraps by the list's size: with six references, i = 6 takes the first one again.
    // The result is therefore an average over the mix.
    std::size_t i = 0;
    for (auto _ : state) {
        // Declared inside the loop so that each pass hands over a newly constructed format, not
        // one filled by the previous reference.
        FormatString format;
        benchmark::DoNotOptimize(GetRawParamName(GetValueContext(), references[i++ % references.size()], format));
    }
}
BENCHMARK(BM_GetRawParamName);

void BM_ParseFormatString_Cached(benchmark::State& state)
{
    const std::vector<GS::UniString> formats = {"1mm", ".3m", "2cmp", "03m", "0m", "1mmr"};
    std::size_t i = 0;
    // Nothing is cleared here, unlike in the uncached benchmark, which uses the same six texts.
    // Keep both lists equal, or the two times can't be compared.
    for (auto _ : state) benchmark::DoNotOptimize(ParseFormatString(GetValueContext(), formats[i++ % formats.size()]));
}
BENCHMARK(BM_ParseFormatString_Cached);

// With the cache emptied before every parse.
void BM_ParseFormatString_Uncached(benchmark::State& state)
{
    const std::vector<GS::UniString> formats = {"1mm", ".3m", "2cmp", "03m", "0m", "1mmr"};
    std::size_t i = 0;
    for (auto _ : state) {
        // The clearing has to stay inside the loop, because the texts recur every six passes. Its
        // own cost is included in the measured time.
        PropertyCache::Instance().formatStrings.Clear();
        benchmark::DoNotOptimize(ParseFormatString(GetValueContext(), formats[i++ % formats.size()]));
    }
}
BENCHMARK(BM_ParseFormatString_Uncached);

void BM_NumToString(benchmark::State& state)
{
    // Parsed before the loop, so that only the number formatting is timed.
    const FormatString formats[] = {ParseFormatString(GetValueContext(), "1mm"),
                                    ParseFormatString(GetValueContext(), ".3m"),
                                    ParseFormatString(GetValueContext(), "2cmp")};
    std::size_t i = 0;
    double x = 1.23456;
    for (auto _ : state) {
        // The 3 must match the length of the array above.
        benchmark::DoNotOptimize(NumToString(x, formats[i++ % 3]));
        // Keeps the number changing: the first format gets 1.23456 on pass 0 and 1.23756 on pass
        // 3.
        x += 0.001;
    }
}
BENCHMARK(BM_NumToString);

}  // namespace
