#pragma once
// Generated project files for the benchmarks and the tests that need projects of many elements:
// walls with windows in them, objects and zones that enclose the objects, every element
// carrying synchronisation rules. Deterministic: the same arguments give the same text.
#include <cstdint>
#include <string>
#include <vector>

namespace GeneratedProjects {

struct SyncProjectShape {
    int walls = 0;
    int windows = 0;
    int objects = 0;
    int zones = 0;
    int Total() const { return walls + windows + objects + zones; }
};

// 8 walls, 5 windows, 5 objects and 2 zones in every 20 elements.
SyncProjectShape ShapeFor(int elementCount);

// Ten rules per element (property copies, one of them chained, the element ID, a
// classification, two formulas and, where the element has them, GDL parameters), all elements
// with a true "Sync_flag".
std::string SyncProjectText(const SyncProjectShape& shape);

struct LibraryFile {
    std::string name;  // below the project's "library" folder
    std::string text;
};

struct ProjectFiles {
    std::string project;  // to be written beside a folder "library" holding the files below
    std::vector<LibraryFile> library;
};

// The same project with a rule of every kind "Sync all" writes, each of them writing something:
// GDL parameters, element IDs, classifications, the layer, coordinates, table-file lookups,
// "_sub" rules between walls and their windows and between zones and what they enclose,
// "Sync_GUID" links, chains of rules in both orders and across elements, project information,
// and elements whose "Sync_flag" is false or missing. The seed varies the values and which
// elements take part in what.
ProjectFiles AllRuleKindsProject(const SyncProjectShape& shape, std::uint32_t seed);

}  // namespace GeneratedProjects
