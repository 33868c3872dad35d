// Starts the host with the add-on's resources, then runs every benchmark of the folder.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "AddOnResources.hpp"
#include "Host.hpp"

int main(int argc, char** argv)
{
    Host::Reset();
    std::string error;
    if (!TestHost::LoadAddOnResources(&error)) {
        std::fprintf(stderr, "quillmark_bench: %s\n", error.c_str());
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
