// The finishing palette's zone work on generated projects of 200 and 2,000 zones whose library
// parts carry the finishing parameters, every zone of finish type "Kitchen":
// - BM_FinishZoneInventory: every zone's finish type and preset (GetFinishZoneInventory).
// - BM_FinishZoneUpdate: "Kitchen" written into every zone, each of which changes.
// - BM_FinishZoneUpdateUnchanged: the same update again on zones that already carry it.
// ms/zone and the ratio of the two sizes show whether a call grows with the zones alone; each
// reply is checked, so a row never times a call that did less than it says.
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <string>

#include <rapidjson/document.h>

#include "BenchAddOn.hpp"
#include "BenchProjects.hpp"
#include "Project.hpp"
#include "palette/ZoneFinishFields.hpp"
#include "palette/ZoneFinishUpdate.hpp"

namespace {

using Bench::LoadFresh;

using Clock = std::chrono::steady_clock;

// The zones' own values, as a finish type carries them, are "Same"; the update writes these.
const char* const KitchenType =
    R"([{"id":"k","name":"Kitchen","ceiling":{"type":"Gypsum","plinth":null,"heightMm":3000,"byZoneHeight":false},)"
    R"("aboveCeiling":{"type":"Plaster"},"floor":{"type":"Tile floor","plinth":"Skirting"},)"
    R"("walls":{"finish":"Tile"},"columns":{"sameAsWalls":false,"finish":"Plaster"},)"
    R"("wallBottom":{"finish":null,"heightMm":null}}])";

std::string Parameter(const char* name, const char* type, const std::string& value)
{
    return std::string(R"({"name": ")") + name + R"(", "type": ")" + type + R"(", "value": )" + value + "}";
}

std::string ZoneFinishProjectText(int zones)
{
    std::string text = R"({"attributes": {"surfaces": [{"index": 3, "name": "Plaster"},)"
                       R"( {"index": 7, "name": "Tile"}]}, "elements": [)";
    for (int z = 0; z < zones; ++z) {
        text += std::string(z > 0 ? "," : "") + R"({"type": "Zone", "id": "Z-)" + std::to_string(z) +
                R"(", "gdlParameters": [)";
        text += Parameter("tip_otd", "text", "\"Kitchen\"") + "," + Parameter("tip_pot", "text", "\"Paint\"") + "," +
                Parameter("tip_plint_pot", "text", "\"Cornice\"") + "," +
                Parameter("tip_pol", "text", "\"Tile floor\"") + "," +
                Parameter("tip_plint_pol", "text", "\"Skirting\"") + "," +
                Parameter("stwallmat", "text", "\"Plaster\"") + "," + Parameter("stcolumnmat", "text", "\"Tile\"") +
                "," + Parameter("votw2", "text", "\"\"") + "," + Parameter("stwalldownmat", "text", "\"Tile\"") +
                "," + Parameter("hroom_pot", "length", "2.7") + "," + Parameter("hpan", "length", "0.9") + "," +
                Parameter("ispot", "boolean", "true") + "," + Parameter("ispol", "boolean", "true") + "]}";
    }
    return text + "]}";
}

// The number of zones the inventory found ready with a ready preset; -1 for an error reply.
int ReadyPresets(const std::string& reply)
{
    rapidjson::Document document;
    document.Parse(reply.c_str());
    if (document.HasParseError() || !document.IsObject() || !document.HasMember("zones")) return -1;
    int ready = 0;
    for (const rapidjson::Value& zone : document["zones"].GetArray())
        if (std::string(zone["presetStatus"].GetString()) == "ready") ++ready;
    return ready;
}

// The update's count of zones with that outcome ("updated", "unchanged"); -1 for an error reply.
int UpdateCount(const std::string& reply, const char* outcome)
{
    rapidjson::Document document;
    document.Parse(reply.c_str());
    if (document.HasParseError() || !document.IsObject() || !document.HasMember("results")) return -1;
    return document["results"][0][outcome].GetInt();
}

std::string Update(const rapidjson::Document& types, Int64& pushes)
{
    return UpdateFinishZoneTypes(types, [&pushes](const GS::UniString&, UInt32, UInt32) { ++pushes; }).ToUtf8();
}

void Report(benchmark::State& state, double seconds, int zones)
{
    state.SetIterationTime(seconds);
    state.counters["ms/zone"] += seconds * 1000.0 / zones;
}

// Runs the body with the add-on started, then turns the summed counters into averages.
void WithAddOn(benchmark::State& state, const std::function<void(int zones)>& body)
{
    std::string error;
    Bench::AddOnSession session(&error);
    if (!session.ok) {
        state.SkipWithError(error.c_str());
        return;
    }
    body(static_cast<int>(state.range(0)));
    for (const char* name : {"ms/zone", "pushes"})
        if (state.counters.count(name) != 0) state.counters[name].flags = benchmark::Counter::kAvgIterations;
}

void BM_FinishZoneInventory(benchmark::State& state)
{
    WithAddOn(state, [&state](int zones) {
        if (!LoadFresh(state, ZoneFinishProjectText(zones), "finish-palette-bench.json")) return;
        for (auto _ : state) {
            const auto start = Clock::now();
            const std::string reply = BuildFinishZoneInventoryReply().ToUtf8();
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            if (ReadyPresets(reply) != zones) {
                state.SkipWithError(("not every preset ready: " + reply.substr(0, 300)).c_str());
                return;
            }
            Report(state, seconds, zones);
        }
    });
}

// rerun: time a second update of the same type, which finds every zone carrying it already.
void RunUpdate(benchmark::State& state, bool rerun)
{
    WithAddOn(state, [&state, rerun](int zones) {
        const std::string text = ZoneFinishProjectText(zones);
        rapidjson::Document types;
        types.Parse(KitchenType);
        Int64 pushes = 0;
        for (auto _ : state) {
            if (!LoadFresh(state, text, "finish-palette-bench.json")) return;
            if (rerun && UpdateCount(Update(types, pushes), "updated") != zones) {
                state.SkipWithError("the first update did not change every zone");
                return;
            }
            pushes = 0;
            const auto start = Clock::now();
            const std::string reply = Update(types, pushes);
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            if (UpdateCount(reply, rerun ? "unchanged" : "updated") != zones) {
                state.SkipWithError(("not every zone " + std::string(rerun ? "unchanged: " : "updated: ") +
                                     reply.substr(0, 300)).c_str());
                return;
            }
            Report(state, seconds, zones);
            state.counters["pushes"] += static_cast<double>(pushes);
        }
    });
}

void BM_FinishZoneUpdate(benchmark::State& state) { RunUpdate(state, false); }

void BM_FinishZoneUpdateUnchanged(benchmark::State& state) { RunUpdate(state, true); }

}  // namespace

BENCHMARK(BM_FinishZoneInventory)->Arg(200)->Arg(2000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FinishZoneUpdate)->Arg(200)->Arg(2000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FinishZoneUpdateUnchanged)->Arg(200)->Arg(2000)->UseManualTime()->Unit(benchmark::kMillisecond);
