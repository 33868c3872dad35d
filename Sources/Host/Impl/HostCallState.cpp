/*
 * Counts host calls by name and makes chosen ones fail or throw. Each call reports through
 * EnterHostCall, which compares its new count with the plans that FailHostCall and ThrowInHostCall
 * stored. Plans are kept as absolute counts, so the count at planning time matters.
 */
#include "HostCallState.hpp"

#include <map>
#include <new>
#include <string>

#include "HostCalls.hpp"

namespace HostImpl {

namespace {

struct Failure {
    GSErrCode code = NoError;
    Int32 from = 0;  // the count of the first call that fails
};

struct CallState {
    std::map<std::string, Int32> counts;
    std::map<std::string, Failure> failures;
    std::map<std::string, Int32> throwAt;  // the count of the one call that throws
};

// Built on first use, so it is ready whenever the first call comes.
CallState& Calls()
{
    static CallState state;
    return state;
}

}  // namespace

GSErrCode EnterHostCall(const char* call)
{
    CallState& state = Calls();
    // A new name starts at 0, so its first call counts as 1.
    const Int32 count = ++state.counts[call];
    const auto thrown = state.throwAt.find(call);
    if (thrown != state.throwAt.end() && count == thrown->second) {
        // Removed before throwing, so the plan is spent. A throw wins over a planned failure.
        state.throwAt.erase(thrown);
        throw std::bad_alloc();
    }
    const auto failure = state.failures.find(call);
    // Once reached, the failure holds for all later calls.
    if (failure == state.failures.end() || count < failure->second.from) return NoError;
    return failure->second.code;
}

void ResetHostCalls() { Calls() = CallState(); }

}  // namespace HostImpl

namespace Host {

Int32 GetHostCallCount(const std::string& call)
{
    const auto& counts = HostImpl::Calls().counts;
    const auto found = counts.find(call);
    return found == counts.end() ? 0 : found->second;
}

void FailHostCall(const std::string& call, GSErrCode code, Int32 after)
{
    // With 2 calls counted and after at 1, this stores 4: the third call passes, the fourth fails.
    HostImpl::Calls().failures[call] = HostImpl::Failure{code, GetHostCallCount(call) + after + 1};
}

void ThrowInHostCall(const std::string& call, Int32 nth)
{
    if (nth < 1) return;
    HostImpl::Calls().throwAt[call] = GetHostCallCount(call) + nth;
}

}  // namespace Host
