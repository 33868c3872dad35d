#pragma once
// The benchmark process's resident memory, read from /proc: what a run added and its peak.

namespace Bench {

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM").
long StatusKiB(const char* field);

// The resident set after handing freed memory back, with the peak counter restarted from it.
long StartMemoryWindow();

}  // namespace Bench
