#pragma once
// Elements as the runner's user names them: by element ID or GUID.
#include <string>
#include <vector>

#include "API/APIGuid.hpp"

namespace Runner {

// False with the first reference that names no element in *missing.
bool FindElements(const std::vector<std::string>& refs, std::vector<API_Guid>* guids, std::string* missing);
// Comma-separated references ("W-1,W-2").
std::vector<std::string> SplitRefs(const std::string& text);
// Selects the elements and tells the add-on, as the user's selection does.
void SelectAsUser(const std::vector<API_Guid>& guids);

}  // namespace Runner
