// "Sync all" through the add-on's menu on generated projects of 1,000, 10,000 and (opt-in, with
// QUILLMARK_BENCH_LARGE=1) 100,000 elements, each iteration beside the floor: the same reads
// and writes made straight through the host in one undo step, without rule logic. The
// iteration time is the command's; floor_ms and ratio come from the same iteration.
// Counters per element count the host calls the host layer counts (HostCalls.hpp), split into
// reads and writes; peak_MiB is the process's resident peak during the run and extra_MiB what
// the run added above the resident set it started from (extra_KiB/el per element).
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
#include "HostCalls.hpp"
#include "HostUndo.hpp"
#include "Project.hpp"
#include "PropertyCache.hpp"
#include "Quillmark_Main.hpp"
#include "SyncRuleParser.hpp"
#include "SyncSettings.hpp"

namespace {

constexpr Int32 SyncAllMenuItem = 2;

// Every call the host counts; writes change the project.
const char* const CountedReads[] = {
    "ACAPI_AddOnIdentifier_Application", "ACAPI_Attribute_Get", "ACAPI_Attribute_GetAttributesByType",
    "ACAPI_AutoText_GetAutoTexts",
    "ACAPI_Element_Get", "ACAPI_Element_GetConnectedElements", "ACAPI_Element_GetElemList",
    "ACAPI_Element_GetHeader", "ACAPI_Element_GetPropertyValue", "ACAPI_Element_GetPropertyValues",
    "ACAPI_Element_GetPropertyValuesByGuid",
    "ACAPI_Element_GetRelations", "ACAPI_Favorite_GetNum", "ACAPI_GetPreferences",
    "ACAPI_HierarchicalEditing_GetHierarchicalElementOwner", "ACAPI_LibraryPart_Get",
    "ACAPI_LibraryPart_GetActParameters", "ACAPI_LibraryPart_GetParams", "ACAPI_LibraryPart_OpenParameters",
    "ACAPI_LibraryPart_CloseParameters", "ACAPI_LibraryPart_Search", "ACAPI_Property_GetPropertyDefinitions",
    "ACAPI_Property_GetPropertyGroup", "ACAPI_Property_GetPropertyGroups", "ACAPI_View_IsSuspendGroupOn",
    "ACAPI_GeoLocation_GetPlaceSets", "ACAPI_GeoLocation_GetGeoLocation",
};
const char* const CountedWrites[] = {
    "ACAPI_AutoText_SetAnAutoText", "ACAPI_Element_AddClassificationItem", "ACAPI_Element_Change",
    "ACAPI_Element_ChangeElementInfoString", "ACAPI_Element_ChangeMemo", "ACAPI_Element_SetProperties",
    "ACAPI_Element_Tool", "ACAPI_LibraryManagement_RunGDLParScript", "ACAPI_LibraryPart_ChangeAParameter",
    "ACAPI_SetPreferences",
};

struct CallCounts {
    Int64 reads = 0;
    Int64 writes = 0;
};

CallCounts CountCalls()
{
    CallCounts counts;
    for (const char* call : CountedReads) counts.reads += Host::GetHostCallCount(call);
    for (const char* call : CountedWrites) counts.writes += Host::GetHostCallCount(call);
    return counts;
}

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

void SetPerElement(benchmark::State& state, const char* name, Int64 value, int count)
{
    state.counters[name] = static_cast<double>(value) / count;
}

// Runs the command timed and the floor after it on the same project, then puts the project
// back as it was before both; keeps the counters of the last iteration.
void MeasureIteration(benchmark::State& state, const Loaded& loaded, int count, bool changed)
{
    std::string error;
    CallCounts before = CountCalls();
    long startKiB = StartMemoryWindow();
    auto start = std::chrono::steady_clock::now();
    const bool ok = RunSyncAll(&error);
    const double syncMs = Milliseconds(start);
    const Memory syncMemory = EndMemoryWindow(startKiB);
    const CallCounts afterSync = CountCalls();
    if (!ok) {
        state.SkipWithError(error.c_str());
        return;
    }
    state.SetIterationTime(syncMs / 1000.0);
    const Int64 synced = SyncedElements(loaded.plan, loaded.all);
    const size_t reportBytes = Host::GetReportText().size();
    Host::ClearReport();
    const size_t stepsAfterSync = Host::GetUndoSteps().size();
    if (changed) Host::UndoLastStep();

    const CallCounts beforeFloor = CountCalls();
    startKiB = StartMemoryWindow();
    start = std::chrono::steady_clock::now();
    const GSErrCode floorErr = RunFloor(loaded.plan, loaded.all, changed);
    const double floorMs = Milliseconds(start);
    const Memory floorMemory = EndMemoryWindow(startKiB);
    const CallCounts afterFloor = CountCalls();
    if (floorErr != NoError) state.SkipWithError("the floor's host calls failed");
    if (changed) Host::UndoLastStep();

    state.counters["floor_ms"] = floorMs;
    state.counters["ratio"] = syncMs / floorMs;
    SetPerElement(state, "reads/el", afterSync.reads - before.reads, count);
    SetPerElement(state, "writes/el", afterSync.writes - before.writes, count);
    SetPerElement(state, "floor_reads/el", afterFloor.reads - beforeFloor.reads, count);
    SetPerElement(state, "floor_writes/el", afterFloor.writes - beforeFloor.writes, count);
    state.counters["peak_MiB"] = syncMemory.peakMiB;
    state.counters["extra_MiB"] = syncMemory.extraMiB;
    state.counters["extra_KiB/el"] = syncMemory.extraMiB * 1024.0 / count;
    state.counters["floor_extra_MiB"] = floorMemory.extraMiB;
    // The host's undo record of the same writes is in both; what is left is the add-on's own.
    state.counters["addon_KiB/el"] = std::max(0.0, syncMemory.extraMiB - floorMemory.extraMiB) * 1024.0 / count;
    state.counters["synced"] = static_cast<double>(synced);
    state.counters["undo_steps"] = static_cast<double>(stepsAfterSync);
    state.counters["report_KiB"] = reportBytes / 1024.0;
}

// With changed the project starts unsynchronised and every run writes; otherwise it starts
// synchronised, the run reads everything and changes nothing, and the floor only reads.
void RunSyncAllBenchmark(benchmark::State& state, bool changed)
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
    if (!changed && !RunSyncAll(&error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    Host::ClearReport();
    for (auto _ : state) MeasureIteration(state, loaded, count, changed);
}

void BM_SyncAll(benchmark::State& state) { RunSyncAllBenchmark(state, true); }
void BM_SyncAllUnchanged(benchmark::State& state) { RunSyncAllBenchmark(state, false); }

void Register(int count, int iterations)
{
    for (const auto& [name, fn] : {std::pair{"BM_SyncAll", &BM_SyncAll}, {"BM_SyncAllUnchanged", &BM_SyncAllUnchanged}})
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
