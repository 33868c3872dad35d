// Input: the command line's arguments, separated by NUL or newline bytes (an empty input is no
// argument at all). Checked: nothing crashes, and a rejected command line gets a message of
// one line.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "../FuzzInput.hpp"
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
    }
    return 0;
}
