/*
 * Queues point inputs for the process and hands them out oldest first.
 */
#include "HostInput.hpp"

#include <deque>

namespace Host {

namespace {
std::deque<PointInput>& Points()
{
    static std::deque<PointInput> points;
    return points;
}
}  // namespace

void QueuePointInput(const PointInput& point) { Points().push_back(point); }

bool PopPointInput(PointInput* point)
{
    // With nothing queued, the caller's point stays as it was.
    if (Points().empty()) return false;
    *point = Points().front();
    Points().pop_front();
    return true;
}

void ClearPointInputs() { Points().clear(); }

}  // namespace Host
