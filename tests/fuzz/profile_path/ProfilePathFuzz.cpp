// Input: lines. Line 1 is the path's ID text, line 2 the clicked point "x y", every further
// line a segment "x1 y1 x2 y2" (missing numbers read as 0; lines with a number that is not
// finite are left out, as the host never hands such coordinates out).
// Checked: the factor and depth are positive and finite; the walk gives at most one record per
// kept segment, each record is one of the kept segments (either way round) and none twice.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../AddOnHost.hpp"
#include "../FuzzInput.hpp"
#include "tq/ProfilePath.hpp"

namespace {

std::vector<double> Numbers(const std::string& line, size_t count)
{
    std::vector<double> numbers(count, 0.0);
    const char* at = line.c_str();
    for (size_t i = 0; i < count; ++i) {
        char* end = nullptr;
        const double value = std::strtod(at, &end);
        if (end == at) break;
        numbers[i] = value;
        at = end;
    }
    return numbers;
}

void Require(bool holds, const char* what, const std::string& input)
{
    if (holds) return;
    std::fprintf(stderr, "profile_path: %s\ninput: %s\n", what, input.c_str());
    std::abort();
}

bool SameSegment(const Geometry::Sector& a, const Geometry::Sector& b)
{
    return (a.c1 == b.c1 && a.c2 == b.c2) || (a.c1 == b.c2 && a.c2 == b.c1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::ResetAddOnState();
    const std::string bytes = Fuzz::Bytes(data, size);
    const std::vector<std::string> lines = Fuzz::Split(bytes, "\n");

    const ProfilePathSettings settings = ReadProfilePathSettings(GS::UniString(lines[0]));
    Require(settings.factor > 0.0 && std::isfinite(settings.factor), "a factor that is not positive and finite", bytes);
    Require(settings.depth > 0.0 && std::isfinite(settings.depth), "a depth that is not positive and finite", bytes);

    const std::vector<double> click = Numbers(lines.size() > 1 ? lines[1] : std::string(), 2);
    GS::Array<Geometry::Sector> segments;
    for (size_t i = 2; i < lines.size(); ++i) {
        const std::vector<double> n = Numbers(lines[i], 4);
        bool finite = true;
        for (const double v : n) finite = finite && std::isfinite(v);
        if (finite) segments.Push({{n[0], n[1]}, {n[2], n[3]}});
    }
    const GS::Array<Geometry::Sector> kept = KeepProfileSegments(segments);
    const GS::Array<AutoFunc::SSectLine> walked = WalkProfileChain(kept, {click[0], click[1]});
    Require(walked.GetSize() <= kept.GetSize(), "more records than segments", bytes);
    std::vector<bool> used(kept.GetSize(), false);
    for (const AutoFunc::SSectLine& line : walked) {
        bool found = false;
        for (UIndex i = 0; i < kept.GetSize() && !found; ++i) {
            if (used[i] || !SameSegment(line.segment, kept[i])) continue;
            used[i] = true;
            found = true;
        }
        Require(found, "a record that is no segment of the path, or one segment twice", bytes);
    }
    return 0;
}
