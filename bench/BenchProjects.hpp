#pragma once
// Generated projects for the whole-project benchmarks: walls with windows in them, objects and
// zones that enclose the objects, each element carrying ten synchronisation rules and a true
// "Sync_flag". The text comes from tests/support/GeneratedProjects, which the tests share.
#include <string>
#include <vector>

#include "API/APIGuid.hpp"
#include "GS/Array.hpp"
#include "GS/UniString.hpp"
#include "GeneratedProjects.hpp"

namespace benchmark {
class State;
}

namespace Bench {

enum class SyncKind { Wall, Window, Object, Zone };

using GeneratedProjects::ShapeFor;
using GeneratedProjects::SyncProjectShape;
using GeneratedProjects::SyncProjectText;

// What the ten rules of an element read and write, for a floor that makes the same host calls
// without the rule logic; they mirror the rule texts of GeneratedProjects.cpp.
enum class SyncSource { Property, Gdl, Id, Class, TwiceWidth, WidthTimesHeight };
struct SyncRuleTarget {
    const char* name;  // the target's definition in group "Bench"
    SyncSource source;
    const char* sourceName;  // the property or GDL parameter read, for those sources
};
const std::vector<SyncRuleTarget>& SyncRuleTargets(SyncKind kind);
// The definitions an element's rules read besides their targets: the flag and the source
// properties.
const std::vector<const char*>& SyncSourceProperties();
// The GDL parameters that windows, objects and zones carry.
const std::vector<const char*>& SyncGdlParameters();
const char* SyncClassificationSystem();

// Loads the project; false with the loader's message.
bool LoadSyncProject(const SyncProjectShape& shape, std::string* error);

// The loaded project's elements of one kind, in project order.
GS::Array<API_Guid> SyncElements(SyncKind kind);

}  // namespace Bench

namespace Bench {

// A zone-finishing project of `rooms` rooms on a grid whose neighbouring walls touch: each room
// four walls with a door and a window, a floor slab and a ceiling slab, and a zone with its
// finishing types, materials, create switches and result properties; the finishing classes, the
// two link properties, the recommended Favorites on a visible layer and a current layer
// combination ending "qlmrk_fin".
std::string FinishProjectText(int rooms);

// Loads it; false with the loader's message.
bool LoadFinishProject(int rooms, std::string* error);

// Loads the project text under the file name, with the property cache refreshed as the add-on
// keeps it and an empty report; false after skipping the benchmark with the loader's message.
bool LoadFresh(benchmark::State& state, const std::string& text, const char* fileName);

}  // namespace Bench
