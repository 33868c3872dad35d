// Input: the command line's arguments, separated by NUL or newline bytes (an empty input is no
// argument at all). Checked: nothing crashes, a rejected command line gets a message of one
// line, and an accepted one holds only palette messages 1–7 and page-call arguments the host
// takes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "../FuzzInput.hpp"
#include "HostPalettes.hpp"
#include "RunnerArgs.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input = Fuzz::Bytes(data, size);
    std::vector<std::string> args;
    if (size > 0) args = Fuzz::Split(input, std::string("\0\n", 2));
    Runner::Options options;
    std::string error;
    if (!Runner::ParseArguments(args, &options, &error)) {
        if (error.empty() || error.find('\n') != std::string::npos)
            Fuzz::Fail("a rejected command line without a one-line message", input, error);
        return 0;
    }
    for (const Runner::Action& action : options.actions) {
        if (action.kind == Runner::Action::PaletteMessage && (action.number < 1 || action.number > 7))
            Fuzz::Fail("a palette message outside 1-7 accepted", input, std::to_string(action.number));
        if (action.kind == Runner::Action::Js && !Host::CheckBridgeArgument(action.json, &error))
            Fuzz::Fail("a page-call argument the host refuses accepted", input, error);
    }
    return 0;
}
