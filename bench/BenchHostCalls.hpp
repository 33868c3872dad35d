#pragma once
// Every host call the add-on makes, as the host layer counts them (HostCalls.hpp): all counted
// names, split into writes (calls that change the project) and reads (all the others).
#include "GS/Types.hpp"

namespace Bench {

struct HostCallCounts {
    Int64 reads = 0;
    Int64 writes = 0;
    Int64 Total() const { return reads + writes; }
};

HostCallCounts CountHostCalls();
HostCallCounts operator-(const HostCallCounts& after, const HostCallCounts& before);

}  // namespace Bench
