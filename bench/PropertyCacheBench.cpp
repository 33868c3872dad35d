// The refresh that runs before every menu command, on a project of 2,000 property definitions
// (half with rules in their descriptions) and 10,000 classification items.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "Host.hpp"
#include "Project.hpp"
#include "PropertyCache.hpp"

namespace {

// Builds the project as JSON text by plain appending, so every separator and closing bracket
// depends on the loop position. With the arguments 20, 100, 5 and 2000 it yields 20 * 100 = 2,000
// definitions and 5 * 2,000 = 10,000 items.
std::string GeneratedProject(int groups, int definitionsPerGroup, int systems, int itemsPerSystem)
{
    std::string json = R"({"format": "quillmark-project", "version": 1, "propertyGroups": [)";
    // Each formatted piece must fit in 256 bytes: snprintf cuts a longer one short, which would
    // leave broken JSON.
    char buffer[256];
    for (int g = 0; g < groups; ++g) {
        std::snprintf(buffer, sizeof(buffer), R"(%s{"name": "Group %d", "properties": [)", g ? "," : "", g);
        json += buffer;
        for (int d = 0; d < definitionsPerGroup; ++d) {
            // Odd definitions carry the rules, and all of these read Def 0 of Group 0, which is
            // even and so has no rule itself.
            const char* rule = d % 2 == 0 ? "" : "Sync_from{Property:Group 0/Def 0}; Sync_to{Width}";
            std::snprintf(buffer, sizeof(buffer), R"(%s{"name": "Def %d", "description": "%s"})", d ? "," : "", d,
                          rule);
            json += buffer;
        }
        json += "]}";
    }
    json += R"(], "classifications": [)";
    for (int s = 0; s < systems; ++s) {
        std::snprintf(buffer, sizeof(buffer), R"(%s{"name": "System %d", "items": [)", s ? "," : "", s);
        json += buffer;
        // Ten roots with their children, so paths have some depth.
        const int perRoot = itemsPerSystem / 10;
        for (int r = 0; r < 10 && perRoot > 0; ++r) {
            std::snprintf(buffer, sizeof(buffer), R"(%s{"id": "R%d", "children": [)", r ? "," : "", r);
            json += buffer;
            for (int i = 1; i < perRoot; ++i) {
                std::snprintf(buffer, sizeof(buffer), R"(%s{"id": "R%d.%d"})", i > 1 ? "," : "", r, i);
                json += buffer;
            }
            json += "]}";
        }
        json += "]}";
    }
    json += "]}";
    return json;
}

void BM_UpdatePropertyCache(benchmark::State& state)
{
    std::string error;
    if (!Host::LoadProjectText(GeneratedProject(20, 100, 5, static_cast<int>(state.range(0)) / 5), "generated.json", &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    // Emptied once, before the loop: the first iteration fills the cache, later ones refresh what
    // the previous one left.
    PropertyCache::Instance() = PropertyCache();
    for (auto _ : state) {
        UpdatePropertyCache();
        benchmark::DoNotOptimize(PropertyCache::Instance().propertyDict.GetSize());
        // Clearing the report stays outside the measured time and keeps text from piling up across
        // iterations.
        state.PauseTiming();
        Host::ClearReport();
        state.ResumeTiming();
    }
    // Must be read before the cache is replaced below.
    state.counters["definitions"] = static_cast<double>(PropertyCache::Instance().propertyDict.GetSize());
    Host::ResetProject();
    PropertyCache::Instance() = PropertyCache();
}
// The argument is the number of classification items; 0 shows what the definitions alone cost.
BENCHMARK(BM_UpdatePropertyCache)->Arg(0)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
