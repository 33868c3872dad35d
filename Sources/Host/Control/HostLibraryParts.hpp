#pragma once
// What the add-on did with library parts' parameters, as the runner and the tests see it.
// The add-on never includes this.
#include <vector>

#include "API/APIGuid.hpp"

namespace Host {

// The elements whose parameter scripts ran, oldest first.
std::vector<API_Guid> GetParameterScriptRuns();
// Whether an editing of an element's parameters is open.
bool IsParameterEditingOpen();

}  // namespace Host
