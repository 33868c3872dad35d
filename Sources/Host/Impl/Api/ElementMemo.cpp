#include "API/ElementMemo.hpp"

#include "API/ErrorCodes.hpp"
#include "Editing.hpp"
#include "Project.hpp"
#include "ProjectModel.hpp"

namespace {

// Each contour is closed by a repeat of its first coordinate, which shares its vertex id.
void FillPolygon(const Host::Model::Element& element, API_ElementMemo& memo)
{
    memo.coords.Push(API_Coord());
    memo.pends.Push(0);
    memo.vertexIDs.Push(0);
    UInt32 nextId = 0;
    for (const Host::Model::PolygonContour& contour : element.polygon) {
        if (contour.points.IsEmpty()) continue;
        const Int32 start = static_cast<Int32>(memo.coords.GetSize());
        const UInt32 firstId = nextId + 1;
        for (const API_Coord& point : contour.points) {
            memo.coords.Push(point);
            memo.vertexIDs.Push(++nextId);
        }
        memo.coords.Push(contour.points[0]);
        memo.vertexIDs.Push(firstId);
        memo.pends.Push(static_cast<Int32>(memo.coords.GetSize()) - 1);
        for (const Host::Model::PolygonArc& arc : contour.arcs) {
            const Int32 begin = start + static_cast<Int32>(arc.from);
            memo.parcs.Push(API_PolyArc{begin, begin + 1, arc.angle});
        }
    }
    memo.vertexIDs[0] = nextId;
}

}  // namespace

GSErrCode ACAPI_Element_GetMemo(const API_Guid& elemGuid, API_ElementMemo* memo, UInt64 mask)
{
    if (memo == nullptr) return APIERR_BADPARS;
    const Host::Model::Element* element = Host::Model::FindElement(Host::GetProject(), elemGuid);
    if (element == nullptr) return APIERR_BADID;
    *memo = API_ElementMemo();
    if ((mask & APIMemoMask_Polygon) != 0 && !element->polygon.IsEmpty()) FillPolygon(*element, *memo);
    if ((mask & APIMemoMask_AddPars) != 0) memo->params = element->gdlParameters;
    HostImpl::FillPartLists(*element, mask, *memo);
    return NoError;
}

GSErrCode ACAPI_DisposeElemMemoHdls(API_ElementMemo* memo)
{
    if (memo == nullptr) return APIERR_BADPARS;
    *memo = API_ElementMemo();
    return NoError;
}
