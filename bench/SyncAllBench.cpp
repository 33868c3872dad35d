// "Sync all" through the add-on's menu on generated projects of 1,000, 10,000 and (opt-in, with
// QUILLMARK_BENCH_LARGE=1) 100,000 elements, each iteration beside the floor: the same reads
// and writes made straight through the host in one undo step, without rule logic. Three rows a
// size: a first run, a rerun after its undo, and a run that finds nothing to change. The time
// is the mean of the iterations' command times; ratio, floor_ms and every other counter come
// from the same iterations. Counters per element count every host call the host layer counts
// (bench/BenchHostCalls.hpp), split into reads and writes; peak_MiB is the process's resident
// peak during the runs and extra_MiB what a run added above the resident set it started from
// (extra_KiB/el per element).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "AddOnModule.hpp"
#include "BenchAddOn.hpp"
#include "BenchHostCalls.hpp"
#include "BenchMemory.hpp"
#include "API/Classifications.hpp"
#include "API/ElementMemo.hpp"
#include "API/Elements.hpp"
#include "API/ErrorCodes.hpp"
#include "API/Properties.hpp"
#include "API/Undo.hpp"
#include "AddOnResources.hpp"
#include "BenchProjects.hpp"
#include "Host.hpp"
#include "HostUndo.hpp"
#include "Project.hpp"
#include "PropertyCache.hpp"
#include "Quillmark_Main.hpp"
#include "SyncMemo.hpp"
#include "SyncRuleParser.hpp"
#include "SyncSettings.hpp"

namespace {

constexpr Int32 SyncAllMenuItem = 2;

using Bench::CountHostCalls;
using Bench::HostCallCounts;

// ---- resident memory ----

using Bench::StartMemoryWindow;
using Bench::StatusKiB;

struct Memory {
    double peakMiB = 0;
    double extraMiB = 0;
};

Memory EndMemoryWindow(long startKiB)
{
    const long peak = StatusKiB("VmHWM");
    return {peak / 1024.0, (peak - startKiB) / 1024.0};
}

// ---- the add-on as the host starts it ----

using Bench::AddOnSession;

double Milliseconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

bool RunSyncAll(std::string* error)
{
    GSErrCode result = NoError;
    return Host::RunMenuItem(SyncAllMenuItem, &result, error) && result == NoError;
}

// ---- the floor ----

struct FloorPlan {
    std::map<std::string, API_PropertyDefinition> definitions;  // by name in group "Bench"
    GS::Array<API_PropertyDefinition> toRead[2];                // sources, then the ten targets; [0] walls
};

FloorPlan MakeFloorPlan()
{
    FloorPlan plan;
    GS::Array<API_PropertyGroup> groups;
    ACAPI_Property_GetPropertyGroups(groups);
    for (const API_PropertyGroup& group : groups) {
        GS::Array<API_PropertyDefinition> definitions;
        ACAPI_Property_GetPropertyDefinitions(group.guid, definitions);
        for (const API_PropertyDefinition& d : definitions) plan.definitions[d.name.ToUtf8()] = d;
    }
    for (int wall = 0; wall < 2; ++wall) {
        const Bench::SyncKind kind = wall == 0 ? Bench::SyncKind::Wall : Bench::SyncKind::Object;
        for (const char* name : Bench::SyncSourceProperties()) plan.toRead[wall].Push(plan.definitions[name]);
        for (const Bench::SyncRuleTarget& t : Bench::SyncRuleTargets(kind))
            plan.toRead[wall].Push(plan.definitions[t.name]);
    }
    return plan;
}

void SetValue(API_Property& property, double number)
{
    property.isDefault = false;
    property.value.variantStatus = API_VariantStatusNormal;
    property.value.singleVariant.variant.type = API_PropertyRealValueType;
    property.value.singleVariant.variant.doubleValue = number;
}

void SetValue(API_Property& property, const GS::UniString& text)
{
    property.isDefault = false;
    property.value.variantStatus = API_VariantStatusNormal;
    property.value.singleVariant.variant.type = API_PropertyStringValueType;
    property.value.singleVariant.variant.uniStringValue = text;
}

// Copies a source property's value, whatever its type.
void SetValue(API_Property& property, const API_Property& source)
{
    property.isDefault = false;
    property.value = source.value;
    property.value.variantStatus = API_VariantStatusNormal;
}

struct ElementReads {
    GS::Array<API_Property> properties;  // sources, then targets
    GS::Array<API_AddParType> gdl;
    GS::UniString id;
    GS::UniString classItem;
};

// The host calls the rules need for one element: its property values, GDL parameters, ID and
// classification item.
GSErrCode ReadElement(const API_Guid& guid, bool hasGdl, const GS::Array<API_PropertyDefinition>& toRead,
                      ElementReads& reads)
{
    GSErrCode err = ACAPI_Element_GetPropertyValues(guid, toRead, reads.properties);
    if (hasGdl) {
        API_ElementMemo memo;
        err |= ACAPI_Element_GetMemo(guid, &memo, APIMemoMask_AddPars);
        reads.gdl = memo.params;
        ACAPI_DisposeElemMemoHdls(&memo);
    }
    err |= ACAPI_Element_GetElementInfoString(&guid, &reads.id);
    GS::Array<GS::Pair<API_Guid, API_Guid>> items;
    err |= ACAPI_Element_GetClassificationItems(guid, items);
    if (!items.IsEmpty()) {
        API_ClassificationItem item;
        item.guid = items[0].second;
        err |= ACAPI_Classification_GetClassificationItem(item);
        reads.classItem = item.id;
    }
    return err;
}

const API_AddParType* FindGdl(const GS::Array<API_AddParType>& parameters, const char* name)
{
    for (const API_AddParType& p : parameters)
        if (p.name.ToUtf8() == name) return &p;
    return nullptr;
}

// The ten target values the rules give, computed in place without any rule logic.
GS::Array<API_Property> TargetValues(Bench::SyncKind kind, const ElementReads& reads)
{
    const size_t sources = Bench::SyncSourceProperties().size();
    const API_Property& width = reads.properties[3];
    const API_Property& height = reads.properties[4];
    std::map<std::string, const API_Property*> byName;
    for (const API_Property& p : reads.properties) byName[p.definition.name.ToUtf8()] = &p;
    GS::Array<API_Property> targets;
    const std::vector<Bench::SyncRuleTarget>& rules = Bench::SyncRuleTargets(kind);
    for (size_t i = 0; i < rules.size(); ++i) {
        API_Property target = reads.properties[static_cast<UInt32>(sources + i)];
        switch (rules[i].source) {
            case Bench::SyncSource::Property:
                // The chained rule reads the ID its sibling rule has just written.
                if (rules[i].sourceName == std::string("Element ID"))
                    SetValue(target, reads.id);
                else
                    SetValue(target, *byName[rules[i].sourceName]);
                break;
            case Bench::SyncSource::Gdl:
                if (const API_AddParType* p = FindGdl(reads.gdl, rules[i].sourceName)) {
                    if (p->typeID == APIParT_CString)
                        SetValue(target, p->value.uStr);
                    else
                        SetValue(target, p->value.real);
                }
                break;
            case Bench::SyncSource::Id: SetValue(target, reads.id); break;
            case Bench::SyncSource::Class: SetValue(target, reads.classItem); break;
            case Bench::SyncSource::TwiceWidth:
                SetValue(target, width.value.singleVariant.variant.doubleValue * 2);
                break;
            case Bench::SyncSource::WidthTimesHeight:
                SetValue(target, width.value.singleVariant.variant.doubleValue *
                                     height.value.singleVariant.variant.doubleValue);
                break;
        }
        targets.Push(target);
    }
    return targets;
}

struct KindElements {
    Bench::SyncKind kind;
    GS::Array<API_Guid> elements;
};

std::vector<KindElements> AllElements()
{
    std::vector<KindElements> all;
    for (Bench::SyncKind kind :
         {Bench::SyncKind::Object, Bench::SyncKind::Wall, Bench::SyncKind::Window, Bench::SyncKind::Zone})
        all.push_back({kind, Bench::SyncElements(kind)});
    return all;
}

// Reads every element's values and, with write, writes its ten targets in one undo step.
GSErrCode RunFloor(const FloorPlan& plan, const std::vector<KindElements>& all, bool write)
{
    GSErrCode err = NoError;
    const auto body = [&]() -> GSErrCode {
        ElementReads reads;
        for (const KindElements& group : all) {
            const bool isWall = group.kind == Bench::SyncKind::Wall;
            const GS::Array<API_PropertyDefinition>& toRead = plan.toRead[isWall ? 0 : 1];
            for (const API_Guid& guid : group.elements) {
                err |= ReadElement(guid, !isWall, toRead, reads);
                if (write) err |= ACAPI_Element_SetProperties(guid, TargetValues(group.kind, reads));
            }
        }
        return NoError;
    };
    if (write)
        ACAPI_CallUndoableCommand("Bench floor", body);
    else
        body();
    return err;
}

// ---- checks before timing ----

// Every kind's first element carries the flag and ten rules the parser accepts.
bool RulesParse(std::string* error)
{
    for (const KindElements& group : AllElements()) {
        if (group.elements.IsEmpty()) continue;
        const API_Guid guid = group.elements[0];
        GS::Array<API_PropertyDefinition> definitions;
        ACAPI_Element_GetPropertyDefinitions(guid, API_PropertyDefinitionFilter_All, definitions);
        API_Elem_Head head;
        head.guid = guid;
        ACAPI_Element_GetHeader(&head);
        GS::Array<WriteData> writes;
        ParamDictByElement toRead;
        bool hasSub = false;
        for (const API_PropertyDefinition& d : definitions)
            ParseSyncRule(guid, head.type.typeID, d, writes, toRead, hasSub, true, true, true, ParamDict());
        if (writes.GetSize() != 10) {
            *error = "element " + std::to_string(static_cast<int>(group.kind)) + " has " +
                     std::to_string(writes.GetSize()) + " parsed rules, not 10";
            return false;
        }
    }
    return true;
}

// Elements whose "Mark copy" holds their Mark: those the run synchronised.
Int64 SyncedElements(const FloorPlan& plan, const std::vector<KindElements>& all)
{
    const GS::Array<API_PropertyDefinition> pair = {plan.definitions.at("Mark"), plan.definitions.at("Mark copy")};
    Int64 synced = 0;
    for (const KindElements& group : all)
        for (const API_Guid& guid : group.elements) {
            GS::Array<API_Property> values;
            if (ACAPI_Element_GetPropertyValues(guid, pair, values) != NoError || values.GetSize() != 2) continue;
            synced += !values[1].isDefault && values[0].value.singleVariant.variant.uniStringValue ==
                                                  values[1].value.singleVariant.variant.uniStringValue;
        }
    return synced;
}

struct Loaded {
    FloorPlan plan;
    std::vector<KindElements> all;
};

bool Load(benchmark::State& state, int count, Loaded& loaded)
{
    std::string error;
    if (!Bench::LoadSyncProject(Bench::ShapeFor(count), &error)) {
        state.SkipWithError(error.c_str());
        return false;
    }
    UpdatePropertyCache();
    if (!RulesParse(&error)) {
        state.SkipWithError(error.c_str());
        return false;
    }
    Host::ClearReport();
    loaded.plan = MakeFloorPlan();
    loaded.all = AllElements();
    return true;
}

// The rows: a first run on the unsynchronised project (no settled elements remembered), a
// rerun of it after its undo, and a run on the synchronised project that finds nothing to change.
enum class RunKind { First, Rerun, Unchanged };

// The sums over a row's iterations; every counter is their mean, the ratio that of the sums,
// so time, ratio and counters come from the same iterations.
struct Sums {
    int iterations = 0;
    double syncMs = 0;
    double floorMs = 0;
    HostCallCounts sync;
    HostCallCounts floor;
    double peakMiB = 0;  // the highest
    double extraMiB = 0;
    double floorExtraMiB = 0;
    double addonMiB = 0;
    double synced = 0;
    double undoSteps = 0;
    double reportKiB = 0;
};

// Runs the command timed and the floor after it on the same project, then puts the project
// back as it was before both.
bool MeasureIteration(benchmark::State& state, const Loaded& loaded, RunKind kind, Sums& sums)
{
    const bool changed = kind != RunKind::Unchanged;
    std::string error;
    if (kind != RunKind::Unchanged) SyncMemo::Clear();
    if (kind == RunKind::Rerun) {
        if (!RunSyncAll(&error) || !Host::UndoLastStep()) {
            state.SkipWithError(error.empty() ? "the first run left no step to undo" : error.c_str());
            return false;
        }
        Host::ClearReport();
    }
    const HostCallCounts before = CountHostCalls();
    long startKiB = StartMemoryWindow();
    auto start = std::chrono::steady_clock::now();
    const bool ok = RunSyncAll(&error);
    const double syncMs = Milliseconds(start);
    const Memory syncMemory = EndMemoryWindow(startKiB);
    const HostCallCounts sync = CountHostCalls() - before;
    if (!ok) {
        state.SkipWithError(error.c_str());
        return false;
    }
    state.SetIterationTime(syncMs / 1000.0);
    const Int64 synced = SyncedElements(loaded.plan, loaded.all);
    const size_t reportBytes = Host::GetReportText().size();
    Host::ClearReport();
    const size_t stepsAfterSync = Host::GetUndoSteps().size();
    if (changed) Host::UndoLastStep();

    const HostCallCounts beforeFloor = CountHostCalls();
    startKiB = StartMemoryWindow();
    start = std::chrono::steady_clock::now();
    const GSErrCode floorErr = RunFloor(loaded.plan, loaded.all, changed);
    const double floorMs = Milliseconds(start);
    const Memory floorMemory = EndMemoryWindow(startKiB);
    const HostCallCounts floor = CountHostCalls() - beforeFloor;
    if (floorErr != NoError) {
        state.SkipWithError("the floor's host calls failed");
        return false;
    }
    if (changed) Host::UndoLastStep();

    ++sums.iterations;
    sums.syncMs += syncMs;
    sums.floorMs += floorMs;
    sums.sync.reads += sync.reads;
    sums.sync.writes += sync.writes;
    sums.floor.reads += floor.reads;
    sums.floor.writes += floor.writes;
    sums.peakMiB = std::max(sums.peakMiB, syncMemory.peakMiB);
    sums.extraMiB += syncMemory.extraMiB;
    sums.floorExtraMiB += floorMemory.extraMiB;
    // The host's undo record of the same writes is in both; what is left is the add-on's own.
    sums.addonMiB += std::max(0.0, syncMemory.extraMiB - floorMemory.extraMiB);
    sums.synced += static_cast<double>(synced);
    sums.undoSteps += static_cast<double>(stepsAfterSync);
    sums.reportKiB += reportBytes / 1024.0;
    return true;
}

void SetCounters(benchmark::State& state, const Sums& sums, int count)
{
    if (sums.iterations == 0) return;
    const double n = sums.iterations;
    const auto perElement = [&](Int64 total) { return static_cast<double>(total) / n / count; };
    state.counters["floor_ms"] = sums.floorMs / n;
    state.counters["ratio"] = sums.syncMs / sums.floorMs;
    state.counters["reads/el"] = perElement(sums.sync.reads);
    state.counters["writes/el"] = perElement(sums.sync.writes);
    state.counters["floor_reads/el"] = perElement(sums.floor.reads);
    state.counters["floor_writes/el"] = perElement(sums.floor.writes);
    state.counters["peak_MiB"] = sums.peakMiB;
    state.counters["extra_MiB"] = sums.extraMiB / n;
    state.counters["extra_KiB/el"] = sums.extraMiB / n * 1024.0 / count;
    state.counters["floor_extra_MiB"] = sums.floorExtraMiB / n;
    state.counters["addon_KiB/el"] = sums.addonMiB / n * 1024.0 / count;
    state.counters["synced"] = sums.synced / n;
    state.counters["undo_steps"] = sums.undoSteps / n;
    state.counters["report_KiB"] = sums.reportKiB / n;
}

// A first run and a rerun start from the unsynchronised project and write; an unchanged run
// starts synchronised, reads everything and changes nothing, and its floor only reads.
void RunSyncAllBenchmark(benchmark::State& state, RunKind kind)
{
    const int count = static_cast<int>(state.range(0));
    std::string error;
    AddOnSession session(&error);
    if (!session.ok) {
        state.SkipWithError(error.c_str());
        return;
    }
    Loaded loaded;
    if (!Load(state, count, loaded)) return;
    if (kind == RunKind::Unchanged && !RunSyncAll(&error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    Host::ClearReport();
    Sums sums;
    for (auto _ : state)
        if (!MeasureIteration(state, loaded, kind, sums)) return;
    SetCounters(state, sums, count);
}

void BM_SyncAll(benchmark::State& state) { RunSyncAllBenchmark(state, RunKind::First); }
void BM_SyncAllRerun(benchmark::State& state) { RunSyncAllBenchmark(state, RunKind::Rerun); }
void BM_SyncAllUnchanged(benchmark::State& state) { RunSyncAllBenchmark(state, RunKind::Unchanged); }

void Register(int count, int iterations)
{
    for (const auto& [name, fn] : {std::pair{"BM_SyncAll", &BM_SyncAll}, {"BM_SyncAllRerun", &BM_SyncAllRerun},
                                   {"BM_SyncAllUnchanged", &BM_SyncAllUnchanged}})
        benchmark::RegisterBenchmark(name, fn)
            ->Arg(count)
            ->UseManualTime()
            ->Iterations(iterations)
            ->Unit(benchmark::kMillisecond);
}

const bool registered = [] {
    Register(1000, 5);
    Register(10000, 2);
    // Minutes per iteration, so only on request.
    const char* large = std::getenv("QUILLMARK_BENCH_LARGE");
    if (large != nullptr && std::string(large) == "1") Register(100000, 1);
    return true;
}();

}  // namespace
