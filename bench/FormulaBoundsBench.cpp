// The worst formulas a project can hold: each one must end with bounded work and memory.
// Every iteration evaluates a text not seen before, so neither cache answers it.
#include <benchmark/benchmark.h>

#include <string>

#include "Formula.hpp"
#include "PropertyCache.hpp"

namespace {

void RunDistinct(benchmark::State& state, const std::string& head, const std::string& tail)
{
    int n = 0;
    for (auto _ : state) {
        GS::UniString t = GS::UniString(head) + std::to_string(n++) + tail;
        benchmark::DoNotOptimize(EvalExpression(GetValueContext(), t));
    }
}

// A vector of 100,000 elements added to 100,000 times.
void BM_Formula_HugeVectorLoop(benchmark::State& state)
{
    RunDistinct(state, "<var v[100000] := {0}; for (var i := 0; i < 100000 + ",
                "; i += 1) { v += 1; }; v[0]>");
}
BENCHMARK(BM_Formula_HugeVectorLoop)->Unit(benchmark::kMillisecond);

// A string doubled forty times.
void BM_Formula_StringDoubling(benchmark::State& state)
{
    RunDistinct(state, "<var s := 'ab'; for (var i := 0; i < 40 + ", "; i += 1) { s := s + s; }; 1>");
}
BENCHMARK(BM_Formula_StringDoubling)->Unit(benchmark::kMillisecond);

// The largest vector allowed, in a loop of as many statements as the argument: the loop budget
// is charged per token, so more statements stop sooner and the cost stays flat.
void BM_Formula_VectorLoopStatements(benchmark::State& state)
{
    std::string body;
    for (int64_t i = 0; i < state.range(0); ++i) body += "v += 1; ";
    RunDistinct(state, "<var v[1000] := {0}; for (var i := 0; i < 1e9 + ", "; i += 1) { " + body + "}; v[0]>");
}
BENCHMARK(BM_Formula_VectorLoopStatements)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

// A plain counting loop that just fits the iteration bound.
void BM_Formula_ScalarLoop(benchmark::State& state)
{
    RunDistinct(state, "<var s := 0; for (var i := 0; i < 10000; i += 1) { s += ", " }; s>");
}
BENCHMARK(BM_Formula_ScalarLoop)->Unit(benchmark::kMillisecond);

}  // namespace
