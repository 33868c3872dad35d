// "Create subelements" through the add-on's menu on generated projects of 1,000 and 10,000
// (opt-in, with QUILLMARK_BENCH_LARGE=1, 100,000) source objects, each with a mark of its own,
// so that every source makes one row and one specification element. peak_KiB/row is what the
// run added to the process's resident peak, per row; a later change that shrinks the records
// a row carries shows there.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "AddOnModule.hpp"
#include "BenchAddOn.hpp"
#include "BenchMemory.hpp"
#include "AddOnResources.hpp"
#include "Host.hpp"
#include "HostInput.hpp"
#include "HostUndo.hpp"
#include "Project.hpp"
#include "PropertyCache.hpp"
#include "SyncMemo.hpp"
#include "SyncSettings.hpp"

namespace {

constexpr Int32 SpecMenuItem = 11;

void Append(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Append(std::string& out, const char* format, ...)
{
    char buffer[256];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    out.append(buffer, n < static_cast<int>(sizeof(buffer)) ? n : sizeof(buffer) - 1);
}

// One rule grouping the sources by their mark into rows of the favourite "Row", which the run
// places and then synchronises.
std::string SpecProjectText(int sources)
{
    std::string out;
    out.reserve(static_cast<size_t>(sources) * 200 + 4096);
    out += R"({"layers": [{"name": "Base"}, {"name": "Spec"}],
  "classifications": [{"name": "Sys", "items": [{"id": "Spec-A"}]}],
  "propertyGroups": [{"name": "Spec", "properties": [
    {"name": "Rule", "type": "boolean", "default": false, "description": "Spec_rule_v2{Row; g(mark;mark;;1) s(o;q)}"},
    {"name": "Spec name", "description": "spec_rule_name", "availableFor": ["Spec-A"]},
    {"name": "Sources", "description": "sync_guid Spec/Rule", "availableFor": ["Spec-A"]},
    {"name": "Sync", "type": "boolean", "default": true, "description": "Sync_flag", "availableFor": ["Spec-A"]},
    {"name": "Row text", "description": "Sync_from{o}", "availableFor": ["Spec-A"]}]}],
  "library": {"parts": [
    {"name": "Src part", "gdlParameters": [{"name": "mark", "type": "text", "value": ""}]},
    {"name": "Row part", "gdlParameters": [{"name": "o", "type": "text", "value": ""},
      {"name": "q", "type": "integer", "value": 0}, {"name": "quillmark_spec_hrow", "type": "length", "value": 0.5}]}]},
  "favorites": [{"name": "Row", "type": "Object", "layer": "Spec", "libraryPart": "Row part",
    "classification": {"Sys": "Spec-A"},
    "gdlParameters": [{"name": "o", "type": "text", "value": ""}, {"name": "q", "type": "integer", "value": 0},
      {"name": "quillmark_spec_hrow", "type": "length", "value": 0.5}]}],
  "elements": [)";
    for (int i = 0; i < sources; ++i)
        Append(out,
               R"(%s{"type": "Object", "id": "S-%d", "libraryPart": "Src part", "properties": {"Spec/Rule": true},)"
               R"( "gdlParameters": [{"name": "mark", "type": "text", "value": "M%d"}]})",
               i == 0 ? "" : ",\n", i, i);
    out += "]}";
    return out;
}

// ---- resident memory ----

using Bench::StartMemoryWindow;
using Bench::StatusKiB;

// ---- the add-on as the host starts it ----

using Bench::AddOnSession;

// The run as the user makes it: the rule ticked in the choice dialog, the corner clicked.
bool RunSpec(std::string* error)
{
    Host::QueueDialogAnswer(1);
    Host::QueuePointInput({10.0, 0.0, 0.0});
    GSErrCode result = NoError;
    return Host::RunMenuItem(SpecMenuItem, &result, error) && result == NoError;
}

Int64 ProjectElementCount() { return static_cast<Int64>(Host::GetProject().elements.GetSize()); }

void BM_SpecRun(benchmark::State& state)
{
    const int sources = static_cast<int>(state.range(0));
    const std::string text = SpecProjectText(sources);
    std::string error;
    AddOnSession session(&error);
    if (!session.ok) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        if (!Host::LoadProjectText(text, "spec-bench.json", &error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        Host::ClearReport();
        const Int64 before = ProjectElementCount();
        const long startKiB = StartMemoryWindow();
        const auto start = std::chrono::steady_clock::now();
        const bool ok = RunSpec(&error);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const long peakKiB = StatusKiB("VmHWM");
        const Int64 rows = ProjectElementCount() - before;
        if (!ok || rows != sources) {
            state.SkipWithError(ok ? "the run did not make one element per source" : error.c_str());
            return;
        }
        state.SetIterationTime(seconds);
        state.counters["rows"] = static_cast<double>(rows);
        state.counters["peak_MiB"] = peakKiB / 1024.0;
        state.counters["peak_KiB/row"] = static_cast<double>(peakKiB - startKiB) / static_cast<double>(rows);
        // Undo both steps, so the next load does not keep them alive.
        while (Host::UndoLastStep()) {
        }
    }
}

const bool registered = [] {
    const auto add = [](int sources, int iterations) {
        benchmark::RegisterBenchmark("BM_SpecRun", BM_SpecRun)
            ->Arg(sources)
            ->UseManualTime()
            ->Iterations(iterations)
            ->Unit(benchmark::kMillisecond);
    };
    add(1000, 3);
    add(10000, 1);
    const char* large = std::getenv("QUILLMARK_BENCH_LARGE");
    if (large != nullptr && std::string(large) == "1") add(100000, 1);
    return true;
}();

}  // namespace
