#pragma once
// Logging a navigation call (Control/HostNavigation.hpp).
#include <string>

namespace HostImpl {

void LogNavigation(const std::string& line);

}  // namespace HostImpl
