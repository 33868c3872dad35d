#pragma once
// What the actions did to the project, counted from two project texts.
#include <string>
#include <vector>

namespace Runner {

// One line per element type that differs ("Wall: elements 2 changed, 0 added, 0 removed;
// values 5 changed, 1 added, 0 removed"), a "project" line for what differs outside the
// elements, or "no changes". Values are the leaves of an element's record in the project file.
std::vector<std::string> SummaryLines(const std::string& before, const std::string& after);

// One line per changed value, element by element: `W-1  Общие/Марка: "" -> "НС-1"`, where the
// value is named as the rule guide names it (ID, Group/Name, class:SYSTEM, gdl:NAME, or its
// path in the element's record); `W-9  added: Wall` and `W-1  removed: Wall` for whole
// elements; `project  …` for values outside the elements; "no changes" when nothing differs.
// An element is named by its ID after the actions (before, when it was removed), or its GUID.
std::vector<std::string> ChangeLines(const std::string& before, const std::string& after);

}  // namespace Runner
