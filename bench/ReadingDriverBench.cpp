// Reading one wall's ten rule properties through the reading driver, against the host's own
// read of the same ten values, the floor the driver cannot go below.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "API/Properties.hpp"
#include "Host.hpp"
#include "Project.hpp"
#include "PropertyCache.hpp"
#include "ReadingDriver.hpp"

namespace {

constexpr int PropertyCount = 10;

std::string WallWithProperties()
{
    std::string json = R"({"format": "quillmark-project", "version": 1, "layers": [{"name": "Walls"}],)"
                       R"( "propertyGroups": [{"name": "Bench", "properties": [)";
    std::string values;
    char buffer[256];
    for (int i = 0; i < PropertyCount; ++i) {
        std::snprintf(buffer, sizeof(buffer), R"(%s{"name": "P%d", "type": "real", "measure": "length",)"
                      R"( "description": "Sync_from{Property:Bench/P%d}"})", i ? "," : "", i, (i + 1) % PropertyCount);
        json += buffer;
        std::snprintf(buffer, sizeof(buffer), R"(%s"Bench/P%d": %d.125)", i ? "," : "", i, i);
        values += buffer;
    }
    json += R"(]}], "elements": [{"type": "Wall", "id": "W-1", "layer": "Walls", "properties": {)" + values + "}}]}";
    return json;
}

bool LoadWall(benchmark::State& state, API_Guid& wall)
{
    std::string error;
    if (!Host::LoadProjectText(WallWithProperties(), "bench.json", &error) ||
        !Host::FindElement(GS::UniString("W-1"), &wall)) {
        state.SkipWithError(error.c_str());
        return false;
    }
    PropertyCache::Instance() = PropertyCache();
    UpdatePropertyCache();
    return true;
}

ParamDict Requests()
{
    ParamDict dict;
    for (int i = 0; i < PropertyCount; ++i) {
        ParamValue value;
        value.rawName = GS::UniString("{@property:bench/p") + std::to_string(i).c_str() + "}";
        dict.Add(value.rawName, value);
    }
    return dict;
}

void Finish()
{
    Host::ClearReport();
    Host::ResetProject();
    PropertyCache::Instance() = PropertyCache();
}

// A fresh dictionary per element, as the synchronisation builds one.
void BM_ParamDictRead_WallTenProperties(benchmark::State& state)
{
    API_Guid wall;
    if (!LoadWall(state, wall)) return;
    const ParamDict requests = Requests();
    for (auto _ : state) {
        ParamDict dict = requests;
        ParamDictReadSimple(wall, dict);
        benchmark::DoNotOptimize(dict.GetSize());
    }
    Finish();
}
BENCHMARK(BM_ParamDictRead_WallTenProperties);

void BM_HostGetPropertyValues_WallTenProperties(benchmark::State& state)
{
    API_Guid wall;
    if (!LoadWall(state, wall)) return;
    GS::Array<API_PropertyDefinition> definitions;
    for (const auto& entry : PropertyCache::Instance().propertyDict) definitions.Push(entry.value.definition);
    if (definitions.GetSize() != PropertyCount) {
        state.SkipWithError("the cache did not read the ten definitions");
        return;
    }
    for (auto _ : state) {
        GS::Array<API_Property> properties;
        ACAPI_Element_GetPropertyValues(wall, definitions, properties);
        benchmark::DoNotOptimize(properties.GetSize());
    }
    Finish();
}
BENCHMARK(BM_HostGetPropertyValues_WallTenProperties);

}  // namespace
