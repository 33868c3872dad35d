#include "Win/Shell.hpp"

#include "HostState.hpp"

namespace {

std::string Utf8(LPCWSTR text) { return text == nullptr ? std::string() : GS::UniString(text).ToUtf8(); }

}  // namespace

// Nothing is opened: the request is recorded and answered as a shell that took it.
HINSTANCE ShellExecuteW(HWND, LPCWSTR operation, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory, INT showCommand)
{
    const Host::ShellOpen open{Utf8(operation), Utf8(file), Utf8(parameters), Utf8(directory), showCommand};
    HostImpl::HostState& state = HostImpl::State();
    state.shellOpens.push_back(open);
    if (state.shellSink) state.shellSink(open);
    return reinterpret_cast<HINSTANCE>(static_cast<std::intptr_t>(42));
}
