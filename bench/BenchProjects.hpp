#pragma once
// Generated projects for the whole-project benchmarks: walls with windows in them, objects and
// zones that enclose the objects, each element carrying ten synchronisation rules and a true
// "Sync_flag".
#include <string>
#include <vector>

#include "API/APIGuid.hpp"
#include "GS/Array.hpp"
#include "GS/UniString.hpp"

namespace Bench {

enum class SyncKind { Wall, Window, Object, Zone };

struct SyncProjectShape {
    int walls = 0;
    int windows = 0;
    int objects = 0;
    int zones = 0;
    int Total() const { return walls + windows + objects + zones; }
};

// 8 walls, 5 windows, 5 objects and 2 zones in every 20 elements.
SyncProjectShape ShapeFor(int elementCount);

std::string SyncProjectText(const SyncProjectShape& shape);

// What the ten rules of an element read and write, for a floor that makes the same host calls
// without the rule logic.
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
