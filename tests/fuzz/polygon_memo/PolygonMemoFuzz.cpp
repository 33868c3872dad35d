// Input: the whole input is a project file's text; its elements' polygons (points and arcs)
// reach the add-on as polygon memos. Each memo becomes a polygon, that polygon a memo again,
// and that memo a polygon once more. Checked: nothing crashes, and no polygon takes longer or
// more memory than the fuzzer's limits.
#include <cstddef>
#include <cstdint>
#include <string>

#include "../AddOnHost.hpp"
#include "../FuzzInput.hpp"
#include "API/ElementMemo.hpp"
#include "ElementGeometry.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::ResetAddOnState();
    Host::ResetProject();
    std::string error;
    if (!Host::LoadProjectText(Fuzz::Bytes(data, size), "fuzz.json", &error)) return 0;

    for (const API_Guid& guid : Host::GetProject().elements.GetKeys()) {
        API_ElementMemo memo;
        if (ACAPI_Element_GetMemo(guid, &memo, APIMemoMask_Polygon) != NoError) continue;
        Geometry::Polygon2D polygon;
        if (MemoToPolygon(memo, polygon) == NoError) {
            API_Polygon counts;
            API_ElementMemo again;
            if (PolygonToMemo(polygon, counts, again) == NoError) MemoToPolygon(again, polygon);
            ACAPI_DisposeElemMemoHdls(&again);
        }
        ACAPI_DisposeElemMemoHdls(&memo);
    }
    return 0;
}
