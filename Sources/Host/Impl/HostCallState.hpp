#pragma once
// The state behind Host::GetHostCallCount and Host::FailHostCall.
#include "GS/Types.hpp"

namespace HostImpl {

// Counts a call; the code it was made to fail with, or NoError. Throws std::bad_alloc when this
// is the call a test asked to throw (Host::ThrowInHostCall), before the call does anything.
GSErrCode EnterHostCall(const char* call);
void ResetHostCalls();

}  // namespace HostImpl
