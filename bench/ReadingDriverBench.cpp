// Reading one wall's ten rule properties through the reading driver, against the host's own
// read of the same ten values, the floor the driver cannot go below.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "API/Properties.hpp"
#include "BenchWall.hpp"
#include "Host.hpp"
#include "Project.hpp"
#include "PropertyCache.hpp"
#include "ReadingDriver.hpp"

namespace {

constexpr int PropertyCount = Bench::WallPropertyCount;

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

// A fresh dictionary per element, as the synchronisation builds one.
void BM_ParamDictRead_WallTenProperties(benchmark::State& state)
{
    API_Guid wall;
    if (!Bench::LoadWall(state, wall, true)) return;
    const ParamDict requests = Requests();
    for (auto _ : state) {
        ParamDict dict = requests;
        ParamDictReadSimple(wall, dict);
        benchmark::DoNotOptimize(dict.GetSize());
    }
    Bench::FinishWall();
}
BENCHMARK(BM_ParamDictRead_WallTenProperties);

void BM_HostGetPropertyValues_WallTenProperties(benchmark::State& state)
{
    API_Guid wall;
    if (!Bench::LoadWall(state, wall, true)) return;
    GS::Array<API_PropertyDefinition> definitions;
    for (const auto& entry : PropertyCache::Instance().propertyDict) definitions.Push(DefinitionOf(entry.value));
    if (definitions.GetSize() != PropertyCount) {
        state.SkipWithError("the cache did not read the ten definitions");
        return;
    }
    for (auto _ : state) {
        GS::Array<API_Property> properties;
        ACAPI_Element_GetPropertyValues(wall, definitions, properties);
        benchmark::DoNotOptimize(properties.GetSize());
    }
    Bench::FinishWall();
}
BENCHMARK(BM_HostGetPropertyValues_WallTenProperties);

}  // namespace
