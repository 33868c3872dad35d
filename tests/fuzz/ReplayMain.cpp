// Runs a fuzz target once over every file named on the command line or found in the folders
// named there (sorted, dot files skipped): how `make test` replays the seeds and every input
// that once failed, without clang. A crash, a failed check, an uncaught exception or an input
// running past the time limit ends the run with the input's path on standard error.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUILLMARK_HAS_ASAN 1
#endif
#endif
#ifndef QUILLMARK_HAS_ASAN
#define QUILLMARK_HAS_ASAN 0
#endif

namespace {

// libFuzzer's -timeout and -rss_limit_mb in `make fuzz`; here the memory limit is one on
// address space, which is what a process without a sanitizer can set on itself.
constexpr unsigned TimeLimitSeconds = 10;
constexpr rlim_t AddressSpaceLimit = rlim_t(4) << 30;

// Read by the signal handler, so a plain buffer rather than a std::string.
char currentInput[4096] = "(none)";

void WriteAll(const char* text) { (void)!write(STDERR_FILENO, text, std::strlen(text)); }

void OnFatalSignal(int signal)
{
    WriteAll(signal == SIGALRM ? "replay: time limit passed on input " : "replay: fatal signal on input ");
    WriteAll(currentInput);
    WriteAll("\n");
    ::signal(signal == SIGALRM ? SIGABRT : signal, SIG_DFL);
    raise(signal == SIGALRM ? SIGABRT : signal);
}

void InstallHandlers()
{
    // A stack overflow from deep nesting must still reach the handler.
    static std::vector<char> altStack(1 << 16);
    stack_t stack{};
    stack.ss_sp = altStack.data();
    stack.ss_size = altStack.size();
    sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_handler = OnFatalSignal;
    action.sa_flags = SA_ONSTACK;
    for (const int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGALRM}) sigaction(signal, &action, nullptr);
#if !defined(__SANITIZE_ADDRESS__) && !QUILLMARK_HAS_ASAN
    // A sanitizer reserves terabytes of address space up front.
    const rlimit limit{AddressSpaceLimit, AddressSpaceLimit};
    setrlimit(RLIMIT_AS, &limit);
#endif
}

std::vector<std::string> CollectInputs(int argc, char** argv)
{
    namespace fs = std::filesystem;
    std::vector<std::string> inputs;
    for (int i = 1; i < argc; ++i) {
        const fs::path path = argv[i];
        if (!fs::is_directory(path)) {
            inputs.push_back(path.string());
            continue;
        }
        std::vector<std::string> found;
        for (const fs::directory_entry& entry : fs::directory_iterator(path))
            if (entry.is_regular_file() && entry.path().filename().string()[0] != '.')
                found.push_back(entry.path().string());
        std::sort(found.begin(), found.end());
        inputs.insert(inputs.end(), found.begin(), found.end());
    }
    return inputs;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE_OR_FOLDER...\n", argv[0]);
        return 2;
    }
    InstallHandlers();
    const std::vector<std::string> inputs = CollectInputs(argc, argv);
    for (const std::string& path : inputs) {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "replay: cannot read %s\n", path.c_str());
            return 1;
        }
        const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        std::snprintf(currentInput, sizeof(currentInput), "%s", path.c_str());
        alarm(TimeLimitSeconds);
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        alarm(0);
    }
    std::printf("replay: %zu inputs passed\n", inputs.size());
    return 0;
}
