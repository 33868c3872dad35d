#pragma once
// The state behind Host::GetHostCallCount and Host::FailHostCall.
#include "GS/Types.hpp"

namespace HostImpl {

// Counts a call; the code it was made to fail with, or NoError.
GSErrCode EnterHostCall(const char* call);
void ResetHostCalls();

}  // namespace HostImpl
