// Input: the first byte picks a family of nearly degenerate polygon pairs (a rectangle standing on
// a stretch of another's edge, corner on corner, a copy moved by 1e-9 to 5e-9, a thin strip with
// itself or shifted along), every next two bytes (little-endian) one of its parameters in
// [0, 1): quarter turn or any angle, near the origin or 1 km from it, sizes, inside or outside
// (tests/support/NearlyDegenerateGeometry.hpp). The pair goes through intersect, unify and
// subtract, and its first polygon through the three with itself.
// Checked: no operation refuses; the results are regular; |A∪B| = |A| + |B| − |A∩B|,
// |A−B| = |A| − |A∩B|, A ∩ A = A, A ∪ A = A, A − A = ∅ and |A∩B| within the pair's known
// bounds, each to the snapping grid of 1e-9 along both perimeters.
#include <cstddef>
#include <cstdint>
#include <string>

#include "../FuzzInput.hpp"
#include "GS/Exception.hpp"
#include "Geometry/Polygon2DOperations.hpp"
#include "NearlyDegenerateGeometry.hpp"

namespace {

bool Regular(const Geometry::MultiPolygon2D& polygons)
{
    for (const Geometry::Polygon2D& polygon : polygons)
        for (UIndex i = 0; i < polygon.contours.GetSize(); ++i)
            if ((Geometry::GetContourArea(polygon.contours[i]) > 0.0) != (i == 0)) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const NearlyDegenerate::Pair pair = NearlyDegenerate::PairFromBytes(data, size);
    NearlyDegenerate::Areas areas;
    try {
        using namespace Geometry;
        if (!Regular(Intersect({pair.a}, {pair.b})) || !Regular(Unify({pair.a, pair.b})) ||
            !Regular(Subtract({pair.a}, {pair.b})))
            Fuzz::Fail("a result not regular", pair.description, "");
        areas = NearlyDegenerate::LibraryAreas(pair);
    } catch (const GS::GSException& e) {
        Fuzz::Fail("an operation refused", pair.description, e.what());
    }
    const std::string broken = NearlyDegenerate::Broken(pair, areas);
    if (!broken.empty()) Fuzz::Fail("an oracle broken", pair.description, broken);
    return 0;
}
