// Zone finishing on generated projects of 10, 100 and 1,000 rooms (BenchProjects'
// FinishProjectText), two ways:
// - BM_FinishingRun: the "RoomBook" run end to end, as the menu starts it, on all zones.
// - BM_FinishingStages: collection, reading and the per-room calculation in the run's order,
//   then the floor edge strips across rooms, each phase timed (*_ms). The second argument turns
//   the plan-box pre-filters of the passes over pairs on (1) or off (0), the run weighing every
//   pair as it did before them; fingerprint sums the pieces' coordinates and areas, and the rows
//   with the pre-filters on and off must show the same.
// ms/room and the ratio of two sizes show whether the run grows with the rooms alone;
// calls/room counts every host call the host layer counts (bench/BenchHostCalls.hpp) and should not move
// with the size; peak_MiB is the process's resident peak during the run, extra_KiB/room what the
// run added above the resident set it started from.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "BenchAddOn.hpp"
#include "BenchHostCalls.hpp"
#include "BenchMemory.hpp"
#include "BenchProjects.hpp"
#include "ElementsReadWrite.hpp"
#include "Host.hpp"
#include "HostUndo.hpp"
#include "Project.hpp"
#include "roombook/RoomBook.hpp"
#include "roombook/calculate/FinishCalculation.hpp"
#include "roombook/calculate/FloorEdgeStrips.hpp"
#include "roombook/calculate/SurfaceReading.hpp"
#include "roombook/collect/FinishLinks.hpp"
#include "roombook/collect/ReadParamMap.hpp"
#include "roombook/collect/RoomCollection.hpp"
#include "roombook/materials/FinishFavorites.hpp"

namespace {

using Bench::LoadFresh;

using namespace Roombook;

Int64 HostCalls() { return Bench::CountHostCalls().Total(); }

// Counters are summed over the iterations and shown as their mean, like the time.
void AverageOverIterations(benchmark::State& state)
{
    for (auto& counter : state.counters) counter.second.flags = benchmark::Counter::kAvgIterations;
}

GS::Array<API_Guid> Zones()
{
    GS::Array<API_Guid> zones;
    ACAPI_Element_GetElemList(API_ElemType(API_ZoneID), &zones);
    return zones;
}

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point& start)
{
    const Clock::time_point now = Clock::now();
    const double ms = std::chrono::duration<double, std::milli>(now - start).count();
    start = now;
    return ms;
}

// Milliseconds spent in each phase of one run.
struct PhaseTimes {
    double prepare = 0;  // zone preparation: the slabs and meshes under each zone
    double collect = 0;  // rooms and their elements
    double surfaces = 0;
    double read = 0;  // parameter maps, requests, values, Favorites, existing finishes
    double calc = 0;
    double strips = 0;  // floor edge strips across rooms
};

struct RunOutcome {
    Int64 pieces = -1;  // -1: a stage stopped the run
    double fingerprint = 0.0;
};

double Fingerprint(const OtdRoom& room)
{
    double sum = 0.0;
    for (const OtdWall& w : room.walls) sum += w.x0 + 2 * w.y0 + 3 * w.z0 + 5 * w.x1 + 7 * w.y1 + 11 * w.z1 + w.height;
    for (const OtdSlab& s : room.slabs) sum += 13 * Geometry::GetArea(s.polygon) + s.level;
    for (const GS::Array<OtdBeam>* beams : {&room.skirtings, &room.floorEdgeStrips})
        for (const OtdBeam& b : *beams) sum += b.x0 + 2 * b.y0 + 3 * b.z0 + 5 * b.x1 + 7 * b.y1 + 11 * b.z1;
    return sum;
}

// The run up to and including the calculation, as the zone-finishing command takes it, then the
// strips across rooms.
RunOutcome RunFinishing(GS::Array<API_Guid> zones, bool prefilters, PhaseTimes& times)
{
    RoomBookContext context;
    context.planPrefilters = prefilters;
    Int32 counter = 0;
    Clock::time_point mark = Clock::now();
    if (!RoomBook_PrepareZones(context, zones)) return {};
    times.prepare = Since(mark);
    if (!RoomBook_CollectRooms(zones, context, "Collect", counter)) return {};
    if (!RoomBook_CollectElements(context, "Elements", counter)) return {};
    times.collect = Since(mark);
    if (!RoomSurfaces_ReadWallsAndProfiles(context, zones)) return {};
    times.surfaces = Since(mark);
    OpeningParamMap openingMap;
    ZoneParamMap zoneMap;
    ReadParamMap_BuildOpening(openingMap);
    ReadParamMap_BuildZone(zoneMap);
    RoomBook_BuildReadRequests(context, openingMap, zoneMap);
    CompositesByElement composites;
    ListDataByElement listData;
    ParamHelpers::ElementsReadWithComponents(context.requests, composites, listData, true, false);
    MatarialToFavorite_Collect(context.favorites);
    bool hasExisting = false;
    GS::HashTable<API_Guid, bool> refused;
    FinishLinks_ReadZoneFinishes(context.existingFinishes, zones, context.classItems, context.classMap, hasExisting,
                                 refused, context.readCache);
    times.read = Since(mark);
    GS::UniString title;
    if (!RoomBook_CalcFinishing(context, openingMap, zoneMap, composites, hasExisting, title, counter)) return {};
    times.calc = Since(mark);
    FloorEdgeStrips_Deduplicate(context.rooms, prefilters);
    times.strips = Since(mark);
    RunOutcome outcome;
    outcome.pieces = 0;
    for (const auto& room : context.rooms) {
        outcome.pieces += room.value.walls.GetSize() + room.value.slabs.GetSize() + room.value.skirtings.GetSize() +
                          room.value.floorEdgeStrips.GetSize();
        outcome.fingerprint += Fingerprint(room.value);
    }
    return outcome;
}

Int64 ProjectElementCount() { return static_cast<Int64>(Host::GetProject().elements.GetSize()); }

void BM_FinishingRun(benchmark::State& state)
{
    const int rooms = static_cast<int>(state.range(0));
    std::string error;
    Bench::AddOnSession session(&error);
    if (!session.ok) {
        state.SkipWithError(error.c_str());
        return;
    }
    const std::string text = Bench::FinishProjectText(rooms);
    for (auto _ : state) {
        if (!LoadFresh(state, text, "finish-bench.json")) return;
        const Int64 elementsBefore = ProjectElementCount();
        const Int64 callsBefore = HostCalls();
        const long startKiB = Bench::StartMemoryWindow();
        const auto start = Clock::now();
        RoomBook(nullptr, {});
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        const long peakKiB = Bench::StatusKiB("VmHWM");
        const Int64 calls = HostCalls() - callsBefore;
        state.SetIterationTime(seconds);
        state.counters["ms/room"].value += seconds * 1000.0 / rooms;
        state.counters["calls/room"].value += static_cast<double>(calls) / rooms;
        state.counters["added/room"].value += static_cast<double>(ProjectElementCount() - elementsBefore) / rooms;
        state.counters["peak_MiB"].value += peakKiB / 1024.0;
        state.counters["extra_KiB/room"].value += static_cast<double>(peakKiB - startKiB) / rooms;
        // Undo every step, so the next load does not keep them alive.
        while (Host::UndoLastStep()) {
        }
    }
    AverageOverIterations(state);
}

void BM_FinishingStages(benchmark::State& state)
{
    const int rooms = static_cast<int>(state.range(0));
    const bool prefilters = state.range(1) != 0;
    std::string error;
    Bench::AddOnSession session(&error);
    if (!session.ok) {
        state.SkipWithError(error.c_str());
        return;
    }
    const std::string text = Bench::FinishProjectText(rooms);
    for (auto _ : state) {
        if (!LoadFresh(state, text, "finish-bench.json")) return;
        const GS::Array<API_Guid> zones = Zones();
        const Int64 callsBefore = HostCalls();
        const long startKiB = Bench::StartMemoryWindow();
        const auto start = std::chrono::steady_clock::now();
        PhaseTimes times;
        const RunOutcome outcome = RunFinishing(zones, prefilters, times);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const long peakKiB = Bench::StatusKiB("VmHWM");
        const Int64 calls = HostCalls() - callsBefore;
        if (outcome.pieces <= 0) {
            state.SkipWithError("the run stopped or made no piece");
            return;
        }
        state.SetIterationTime(seconds);
        state.counters["ms/room"].value += seconds * 1000.0 / rooms;
        state.counters["calls/room"].value += static_cast<double>(calls) / rooms;
        state.counters["pieces/room"].value += static_cast<double>(outcome.pieces) / rooms;
        state.counters["fingerprint"].value += outcome.fingerprint;
        state.counters["prepare_ms"].value += times.prepare;
        state.counters["collect_ms"].value += times.collect;
        state.counters["surfaces_ms"].value += times.surfaces;
        state.counters["read_ms"].value += times.read;
        state.counters["calc_ms"].value += times.calc;
        state.counters["strips_ms"].value += times.strips;
        state.counters["peak_MiB"].value += peakKiB / 1024.0;
        state.counters["extra_KiB/room"].value += static_cast<double>(peakKiB - startKiB) / rooms;
    }
    AverageOverIterations(state);
}

const bool registered = [] {
    const auto add = [](int rooms, int iterations) {
        benchmark::RegisterBenchmark("BM_FinishingRun", BM_FinishingRun)
            ->ArgNames({"rooms"})
            ->Arg(rooms)
            ->UseManualTime()
            ->Iterations(iterations)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_FinishingStages", BM_FinishingStages)
            ->ArgNames({"rooms", "prefilters"})
            ->Args({rooms, 1})
            ->Args({rooms, 0})
            ->UseManualTime()
            ->Iterations(iterations)
            ->Unit(benchmark::kMillisecond);
    };
    add(10, 5);
    add(100, 3);
    add(1000, 1);
    // The flatness of the cost per room shows only well past a thousand rooms; opt-in, as it
    // takes over a gigabyte.
    const char* large = std::getenv("QUILLMARK_BENCH_LARGE");
    if (large != nullptr && std::string(large) == "1") {
        benchmark::RegisterBenchmark("BM_FinishingRun", BM_FinishingRun)
            ->ArgNames({"rooms"})
            ->Arg(3000)
            ->UseManualTime()
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

}  // namespace
