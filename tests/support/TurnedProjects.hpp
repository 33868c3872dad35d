#pragma once
// A project file turned about the plan's origin and then moved, as a user who rotates and drags
// the whole plan would leave it: every plan coordinate the project file holds goes with it
// (docs/project-file.md), everything measured along an element or above the story stays.
#include <string>

namespace TurnedProjects {

struct PlanMove {
    double angle = 0.0;  // radians, counter-clockwise
    double dx = 0.0;     // metres, after the turn
    double dy = 0.0;
};

// The project text with the move applied; throws std::runtime_error for text that is not a
// JSON object.
std::string TurnProjectText(const std::string& projectText, const PlanMove& move);

}  // namespace TurnedProjects
