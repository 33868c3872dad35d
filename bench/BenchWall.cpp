/*
 * Builds a one-wall project as JSON text, loads it through LoadFresh and looks the wall up by its
 * id to hand its guid to the caller. The report, the project and the property cache are shared by
 * the whole process, so FinishWall empties them once a benchmark has finished its loop.
 */
#include "BenchWall.hpp"

#include <cstdio>
#include <string>

#include "BenchProjects.hpp"
#include "Host.hpp"
#include "Project.hpp"
#include "PropertyCache.hpp"

namespace Bench {

namespace {

std::string WallWithProperties(bool withRules)
{
    std::string json = R"({"format": "quillmark-project", "version": 1, "layers": [{"name": "Walls"}],)"
                       R"( "propertyGroups": [{"name": "Bench", "properties": [)";
    std::string values;
    char buffer[256];
    for (int i = 0; i < WallPropertyCount; ++i) {
        char rule[64] = "";
        // The modulo closes the rules into a ring: P0 reads P1, and P9 reads P0. Without rules the
        // string stays empty and no description is written.
        if (withRules)
            std::snprintf(rule, sizeof(rule), R"(, "description": "Sync_from{Property:Bench/P%d}")",
                          (i + 1) % WallPropertyCount);
        std::snprintf(buffer, sizeof(buffer), R"(%s{"name": "P%d", "type": "real", "measure": "length"%s})",
                      i ? "," : "", i, rule);
        json += buffer;
        std::snprintf(buffer, sizeof(buffer), R"(%s"Bench/P%d": %d.125)", i ? "," : "", i, i);
        values += buffer;
    }
    json += R"(]}], "elements": [{"type": "Wall", "id": "W-1", "layer": "Walls", "properties": {)" + values + "}}]}";
    return json;
}

}  // namespace

bool LoadWall(benchmark::State& state, API_Guid& wall, bool withRules)
{
    // LoadFresh has already marked the benchmark as skipped when it fails, so the caller only has
    // to return.
    if (!Bench::LoadFresh(state, WallWithProperties(withRules), "bench.json")) return false;
    if (!Host::FindElement(GS::UniString("W-1"), &wall)) {
        state.SkipWithError("no wall W-1");
        return false;
    }
    return true;
}

void FinishWall()
{
    Host::ClearReport();
    Host::ResetProject();
    PropertyCache::Instance() = PropertyCache();
}

}  // namespace Bench
