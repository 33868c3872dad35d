/*
 * Keeps a process-wide list of call names in a function-local static, appended, read and emptied
 * through three functions.
 */
#include "PendingServices.hpp"

namespace {
GS::Array<GS::UniString>& Calls()
{
    static GS::Array<GS::UniString> calls;
    return calls;
}
}  // namespace

void PendingService_Called(const char* name) { Calls().Push(GS::UniString(name)); }
const GS::Array<GS::UniString>& PendingService_Calls() { return Calls(); }
void PendingService_ClearCalls() { Calls().Clear(); }
