/*
 * Reads the process's memory figures from Linux's /proc, giving 0 for a field that is not found.
 */
#include "BenchMemory.hpp"

#include <malloc.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace Bench {

long StatusKiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.compare(0, prefix.size(), prefix) == 0) return std::atol(line.c_str() + prefix.size());
    return 0;
}

long StartMemoryWindow()
{
    malloc_trim(0);
    // Writing 5 resets VmHWM to the current resident size, so the trim must come first.
    std::ofstream("/proc/self/clear_refs") << "5";
    return StatusKiB("VmRSS");
}

}  // namespace Bench
