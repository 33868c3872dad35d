#pragma once
// What the actions did to the project, counted from two project texts.
#include <string>
#include <vector>

namespace Runner {

// One line per element type that differs ("Wall: elements 2 changed, 0 added, 0 removed;
// values 5 changed, 1 added, 0 removed"), a "project" line for what differs outside the
// elements, or "no changes". Values are the leaves of an element's record in the project file.
std::vector<std::string> SummaryLines(const std::string& before, const std::string& after);

}  // namespace Runner
