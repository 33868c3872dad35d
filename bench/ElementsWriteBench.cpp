// Writing one wall's ten changed property values through the write queue, against the host's
// own write of the same ten values, the floor the writer cannot go below. Both run inside one
// undo step, as a synchronisation does; each iteration alternates between two value sets so
// that every write changes all ten values.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "API/ErrorCodes.hpp"
#include "API/Properties.hpp"
#include "BenchWall.hpp"
#include "API/Undo.hpp"
#include "ElementsReadWrite.hpp"
#include "Host.hpp"
#include "ParamConvertHost.hpp"
#include "Project.hpp"
#include "PropertyCache.hpp"

namespace {

constexpr int PropertyCount = Bench::WallPropertyCount;

// The wall's ten values as the reader gives them, each then set to offset + its index.
ParamDictByElement Queue(const API_Guid& wall, double offset)
{
    ParamDict dict;
    for (int i = 0; i < PropertyCount; ++i) {
        ParamValue value;
        value.rawName = GS::UniString("{@property:bench/p") + std::to_string(i).c_str() + "}";
        dict.Add(value.rawName, value);
    }
    ParamDictByElement queue;
    queue.Add(wall, dict);
    ParamHelpers::ElementsRead(queue);
    Int32 i = 0;
    for (auto& entry : queue.Get(wall)) {
        entry.value.val.doubleValue = offset + i;
        entry.value.val.rawDoubleValue = offset + i;
        ++i;
    }
    return queue;
}

GS::Array<API_Property> HostProperties(const ParamDictByElement& queue, const API_Guid& wall)
{
    GS::Array<API_Property> properties;
    for (const auto& entry : queue.Get(wall)) {
        API_Property property = PropertyOf(entry.value);
        ConvertToProperty(entry.value, property);
        properties.Push(property);
    }
    return properties;
}

void BM_ElementsWrite_WallTenProperties(benchmark::State& state)
{
    API_Guid wall;
    if (!Bench::LoadWall(state, wall, false)) return;
    ParamDictByElement queues[2] = {Queue(wall, 0.5), Queue(wall, 0.25)};
    int turn = 0;
    ACAPI_CallUndoableCommand("Bench", [&] {
        for (auto _ : state) {
            ParamHelpers::ElementsWrite(queues[turn]);
            turn ^= 1;
        }
        return NoError;
    });
    if (!Host::GetReportText().empty()) state.SkipWithError("the writer reported a failure");
    Bench::FinishWall();
}
BENCHMARK(BM_ElementsWrite_WallTenProperties);

void BM_HostSetProperties_WallTenProperties(benchmark::State& state)
{
    API_Guid wall;
    if (!Bench::LoadWall(state, wall, false)) return;
    const GS::Array<API_Property> properties[2] = {HostProperties(Queue(wall, 0.5), wall),
                                                   HostProperties(Queue(wall, 0.25), wall)};
    int turn = 0;
    GSErrCode err = NoError;
    ACAPI_CallUndoableCommand("Bench", [&] {
        for (auto _ : state) {
            err |= ACAPI_Element_SetProperties(wall, properties[turn]);
            turn ^= 1;
        }
        return NoError;
    });
    if (err != NoError) state.SkipWithError("the host refused the write");
    Bench::FinishWall();
}
BENCHMARK(BM_HostSetProperties_WallTenProperties);

}  // namespace
