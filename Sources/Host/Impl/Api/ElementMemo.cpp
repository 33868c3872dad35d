/*
 * Turns the model's elements into memos for callers, disposes of those memos, and writes changed
 * parameters back. ACAPI_Element_GetMemo resets the memo and lets one helper per part fill it,
 * each guarded by its mask bit and by whether the element has such data. The finished memo is
 * registered as memory blocks, which ACAPI_DisposeElemMemoHdls releases again, so the two calls
 * belong together. Polygon data is indexed from 1, with a placeholder at entry 0, and the parallel
 * arrays must stay in step with the coordinates.
 */
#include "API/ElementMemo.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "API/ErrorCodes.hpp"
#include "Api/ElementSegments.hpp"
#include "Editing.hpp"
#include "ElementStamps.hpp"
#include "HostCallState.hpp"
#include "HostState.hpp"
#include "LibraryPartsImpl.hpp"
#include "MemoryBlocks.hpp"
#include "Project.hpp"
#include "ProjectModel.hpp"
#include "ElementIndex.hpp"

namespace {

// Only these types get edge trims and side surfaces; for other polygons both arrays stay empty.
bool HasEdges(API_ElemTypeID type) { return type == API_SlabID || type == API_RoofID; }

// Adds to both arrays at once, so that one coordinate index serves for either. A side of 0 means
// no surface of its own and becomes an attribute without override.
void PushEdge(const Host::Model::PolygonEdge& edge, API_ElementMemo& memo)
{
    memo.edgeTrims.Push(API_EdgeTrim{edge.trimKind, edge.trimAngle});
    memo.sideMaterials.Push(edge.side == 0 ? API_OverriddenAttribute() : API_OverriddenAttribute{true, edge.side});
}

// Each contour is closed by a repeat of its first coordinate, which shares its vertex id and
// whose edge entry is unused.
void FillPolygon(const Host::Model::Element& element, API_ElementMemo& memo)
{
    const bool edges = HasEdges(element.type);
    // Entry 0 of each array is a placeholder that makes real points start at 1. It also lets
    // pends[i - 1] + 1 give the start of contour i, the first included.
    memo.coords.Push(API_Coord());
    memo.pends.Push(0);
    memo.vertexIDs.Push(0);
    if (edges) PushEdge({}, memo);
    UInt32 nextId = 0;
    UInt32 highest = 0;
    // A square with a triangular hole gives ten coordinates: the placeholder, 1 to 5 for the
    // square and 6 to 9 for the hole, closing points included. pends is then 0, 5, 9.
    for (const Host::Model::PolygonContour& contour : element.polygon) {
        if (contour.points.IsEmpty()) continue;
        const Int32 start = static_cast<Int32>(memo.coords.GetSize());
        // Stored ids are used only when there is one for each point; otherwise the whole contour
        // is numbered from the running counter.
        const bool ownIds = contour.vertexIds.GetSize() == contour.points.GetSize();
        for (UIndex i = 0; i < contour.points.GetSize(); ++i) {
            memo.coords.Push(contour.points[i]);
            const UInt32 id = ownIds ? contour.vertexIds[i] : ++nextId;
            memo.vertexIDs.Push(id);
            highest = std::max(highest, id);
            // An edge the model does not list is written as a plain one, which keeps the arrays in
            // step.
            if (edges) PushEdge(i < contour.edges.GetSize() ? contour.edges[i] : Host::Model::PolygonEdge(), memo);
        }
        memo.coords.Push(contour.points[0]);
        memo.vertexIDs.Push(memo.vertexIDs[static_cast<UIndex>(start)]);
        if (edges) PushEdge({}, memo);
        memo.pends.Push(static_cast<Int32>(memo.coords.GetSize()) - 1);
        for (const Host::Model::PolygonArc& arc : contour.arcs) {
            // arc.from counts from 0 within its contour. For a triangle starting at 6, an arc from
            // point 2 runs from 8 to 9, the closing coordinate, so even the last edge needs no
            // wrap back to the start.
            const Int32 begin = start + static_cast<Int32>(arc.from);
            memo.parcs.Push(API_PolyArc{begin, begin + 1, arc.angle});
        }
    }
    // Entry 0 carries the highest id in use. It can be filled only now, after all contours have
    // been seen.
    memo.vertexIDs[0] = highest;
}

// One open contour: the points from entry 1 on, not closed by a repeat.
void FillReferenceLine(const Host::Model::Element& railing, API_ElementMemo& memo)
{
    memo.coords.Push(API_Coord());
    memo.pends.Push(0);
    for (const API_Coord& point : railing.referenceLine) memo.coords.Push(point);
    // The last point's index equals the number of points because entry 0 is the placeholder: three
    // points give pends 0, 3.
    memo.pends.Push(static_cast<Int32>(railing.referenceLine.GetSize()));
}

// Segments are elements of their own, found through their owner. An element has one type, so at
// most one of the two lists is filled.
void FillSegments(const Host::Model::Element& element, UInt64 mask, API_ElementMemo& memo)
{
    const bool columns = element.type == API_ColumnID && (mask & APIMemoMask_ColumnSegment) != 0;
    const bool beams = element.type == API_BeamID && (mask & APIMemoMask_BeamSegment) != 0;
    if (!columns && !beams) return;
    const Host::Model::Project& project = Host::GetProject();
    for (const API_Guid& owned : HostImpl::OwnedElements(project, element.guid)) {
        const Host::Model::Element* part = Host::Model::FindElement(project, owned);
        if (part == nullptr) continue;
        const Host::Model::Element& e = *part;
        API_Elem_Head head;
        // The guid tells ACAPI_Element_GetHeader which element to read, so it must be set before
        // the call.
        head.guid = e.guid;
        ACAPI_Element_GetHeader(&head);
        if (columns && e.type == API_ColumnSegmentID) memo.columnSegments.Push(HostImpl::ColumnSegmentOf(e, head));
        if (beams && e.type == API_BeamSegmentID) memo.beamSegments.Push(HostImpl::BeamSegmentOf(e, head));
    }
}

// Holes, cuts and schemes each depend on their own mask bit, so a caller may ask for one without
// the others.
void FillBeamParts(const Host::Model::Element& beam, UInt64 mask, API_ElementMemo& memo)
{
    if (beam.type != API_BeamID) return;
    const Host::Model::Construction& c = beam.construction;
    if ((mask & APIMemoMask_BeamHole) != 0)
        for (const Host::Model::BeamHole& hole : c.holes)
            memo.beamHoles.Push(API_Beam_Hole{hole.type, hole.centerX, hole.centerZ, hole.width, hole.height});
    if ((mask & APIMemoMask_AssemblySegmentCut) != 0)
        for (const Host::Model::EndCut& cut : c.endCuts)
            memo.assemblySegmentCuts.Push(API_AssemblySegmentCutData{cut.type, cut.angle});
    // Stored schemes take precedence; the equal shares below are worked out only when the beam has
    // none.
    if ((mask & APIMemoMask_AssemblySegmentScheme) != 0 && !c.schemes.IsEmpty()) {
        for (const Host::Model::SegmentScheme& scheme : c.schemes)
            memo.assemblySegmentSchemes.Push(
                API_AssemblySegmentSchemeData{scheme.lengthType, scheme.fixedLength, scheme.proportion});
    } else if ((mask & APIMemoMask_AssemblySegmentScheme) != 0) {
        // Without lengths of their own the segments share the beam's length equally.
        UInt32 segments = 0;
        // The segments are counted first because each share is one over their number: four
        // segments give four schemes of 0.25. With none the loop below does not run, so nothing is
        // divided by zero.
        const Host::Model::Project& project = Host::GetProject();
        for (const API_Guid& owned : HostImpl::OwnedElements(project, beam.guid)) {
            const Host::Model::Element* part = Host::Model::FindElement(project, owned);
            if (part != nullptr && part->type == API_BeamSegmentID) ++segments;
        }
        for (UInt32 i = 0; i < segments; ++i)
            memo.assemblySegmentSchemes.Push(
                API_AssemblySegmentSchemeData{APIAssemblySegment_Proportional, 0.0, 1.0 / segments});
    }
}

// Follows the memo polygon's coordinates; a height the file lacks reads as 0.
GS::Array<double> MeshPolyZOf(const Host::Model::Element& element)
{
    // Heights form one flat list over all contours, without placeholder or closing points. `point`
    // therefore runs on from one contour to the next and is not advanced for the closing entry.
    const GS::Array<double>& heights = element.construction.meshHeights;
    auto heightAt = [&](UIndex i) { return i < heights.GetSize() ? heights[i] : 0.0; };
    GS::Array<double> polyZ;
    polyZ.Push(0.0);
    UIndex point = 0;
    for (const Host::Model::PolygonContour& contour : element.polygon) {
        if (contour.points.IsEmpty()) continue;
        const UIndex first = point;
        for (UIndex i = 0; i < contour.points.GetSize(); ++i) polyZ.Push(heightAt(point++));
        // The closing point repeats the height of the contour's first: heights 1, 2, 3, 4 on a
        // square become 0, 1, 2, 3, 4, 1.
        polyZ.Push(heightAt(first));
    }
    return polyZ;
}

// Items are written by kind, first lines, then arcs, then fills, so their order in the image does
// not tell how they were mixed in a drawing.
std::shared_ptr<const ProfileVectorImage> ProfileImageOf(const Host::Model::ProfileDrawing& drawing)
{
    auto image = std::make_shared<ProfileVectorImage>();
    for (const Host::Model::ProfileLine& line : drawing.lines) {
        ProfileVectorImageItem item;
        item.item_Typ = SyEnumType::SyLine;
        item.line = Sy_LineType{line.pen, line.begin, line.end};
        image->items.Push(item);
    }
    for (const Host::Model::ProfileArc& arc : drawing.arcs) {
        ProfileVectorImageItem item;
        item.item_Typ = SyEnumType::SyArc;
        item.arc = Sy_ArcType{arc.pen, arc.centre, arc.radius, arc.begAngle, arc.endAngle};
        image->items.Push(item);
    }
    for (const Host::Model::ProfileFill& fill : drawing.fills) {
        // One flat list holds every polygon of the fill; reading it back sorts out the holes.
        Geometry::Polygon2D all;
        for (const Geometry::Polygon2D& polygon : fill.polygons)
            for (const Geometry::Contour2D& contour : polygon.contours) all.contours.Push(contour);
        ProfileVectorImageItem item;
        item.item_Typ = SyEnumType::SyHatch;
        item.hatch.buildMatIdx = fill.buildingMaterial;
        item.hatch.profileItem = ProfileItem{fill.core, fill.finish};
        item.hatch.contours = Geometry::ConvertPolygon2DToPolygon2DData(all);
        image->items.Push(item);
    }
    return image;
}

// The body is built from copies of the morph's points and edges, so the memo does not depend on
// the element staying in the project.
std::shared_ptr<const Modeler::MeshBody> BodyOf(const Host::Model::MorphBody& morph)
{
    GS::Array<Modeler::VERT> vertices;
    for (const API_Coord3D& v : morph.vertices) vertices.Push(Modeler::VERT{v.x, v.y, v.z});
    GS::Array<Modeler::EDGE> edges;
    for (const auto& edge : morph.edges) edges.Push(Modeler::EDGE{edge.first, edge.second});
    return std::make_shared<const Modeler::MeshBody>(morph.solid, vertices, edges);
}

// The shown text of a measured value is the length in whole millimetres.
void FillDimElems(const Host::Model::Dimension& dimension, API_ElementMemo& memo)
{
    const Host::Model::Project& project = Host::GetProject();
    for (const Host::Model::DimensionPoint& point : dimension.points) {
        API_DimElem elem;
        elem.base.guid = point.base;
        // When the base element is not found, its guid is still reported but its type stays at the
        // default.
        if (const Host::Model::Element* base = Host::Model::FindElement(project, point.base))
            elem.base.type = API_ElemType(base->type, base->variation);
        elem.dimVal = point.measured;
        elem.note.notePen = point.note.pen;
        elem.note.contentType = point.note.custom ? API_NoteContent_Custom : API_NoteContent_Measured;
        // Filled even for a measured note, so the stored custom text can be read while `content`
        // shows the value.
        elem.note.contentUStr = point.note.customText;
        // A custom note shows its own text. A measured 1.2346 becomes 1234.6, is rounded to the
        // nearest whole number and reads "1235".
        elem.note.content = point.note.custom ? point.note.customText
                                              : GS::UniString::Printf("%lld", std::llround(point.measured * 1000.0));
        elem.note.noteFlag = point.note.flag;
        memo.dimElems.Push(elem);
    }
}

}  // namespace

// A part that is asked for but absent from the element stays empty, still with NoError. With a
// null memo or an unknown guid the call returns before the memo is reset.
GSErrCode ACAPI_Element_GetMemo(const API_Guid& elemGuid, API_ElementMemo* memo, UInt64 mask)
{
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_Element_GetMemo")) return failure;
    if (memo == nullptr) return APIERR_BADPARS;
    const Host::Model::Element* element = Host::Model::FindElement(std::as_const(Host::GetProject()), elemGuid);
    if (element == nullptr) return APIERR_BADID;
    *memo = API_ElementMemo();
    // A railing's polygon is its reference line.
    if ((mask & APIMemoMask_Polygon) != 0 && !element->referenceLine.IsEmpty())
        FillReferenceLine(*element, *memo);
    else if ((mask & APIMemoMask_Polygon) != 0 && !element->polygon.IsEmpty())
        FillPolygon(*element, *memo);
    if ((mask & APIMemoMask_AddPars) != 0) memo->params = HostImpl::ParametersOf(Host::GetProject(), *element);
    HostImpl::FillPartLists(*element, mask, *memo);
    if ((mask & APIMemoMask_CWallSegments) != 0 && element->type == API_CurtainWallID)
        for (const Host::Model::CurtainWallSegment& segment : element->placement.segments)
            memo->cWallSegments.Push(API_CWSegmentType{segment.begC, segment.endC});
    FillSegments(*element, mask, *memo);
    FillBeamParts(*element, mask, *memo);
    if ((mask & APIMemoMask_MeshPolyZ) != 0 && element->type == API_MeshID && !element->polygon.IsEmpty())
        memo->meshPolyZ = MeshPolyZOf(*element);
    if ((mask & APIMemoMask_CustomOrigProfile) != 0 && element->construction.profileDrawing.has_value())
        memo->customOrigProfile = ProfileImageOf(*element->construction.profileDrawing);
    if ((mask & APIMemoMask_MorphBody) != 0 && element->morph.has_value()) memo->morphBody = BodyOf(*element->morph);
    if ((mask & APIMemoMask_DimElems) != 0 && element->dimension.has_value()) FillDimElems(*element->dimension, *memo);
    if ((mask & APIMemoMask_ElemInfoString) != 0 && !element->id.IsEmpty())
        memo->elemInfoString = std::make_shared<const GS::UniString>(element->id);
    // Comes last because it registers what the finished memo holds; a part filled after this would
    // go unregistered.
    HostImpl::RegisterMemoBlocks(elemGuid, element->type, *memo);
    return NoError;
}

GSErrCode ACAPI_DisposeElemMemoHdls(API_ElementMemo* memo)
{
    if (memo == nullptr) return APIERR_BADPARS;
    // Must come before the reset, since the memo's contents are what identifies the blocks to
    // forget.
    HostImpl::ForgetMemoBlocks(*memo);
    *memo = API_ElementMemo();
    return NoError;
}

// Only the parameters can be changed this way, and the mask must be exactly APIMemoMask_AddPars:
// adding any other bit refuses the whole call.
GSErrCode ACAPI_Element_ChangeMemo(const API_Guid& elemGuid, UInt64 mask, const API_ElementMemo* memo)
{
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_Element_ChangeMemo")) return failure;
    if (const GSErrCode err = HostImpl::CheckWriteScope("ACAPI_Element_ChangeMemo"); err != NoError) return err;
    if (memo == nullptr || mask != APIMemoMask_AddPars) return APIERR_BADPARS;
    Host::Model::Element* element = Host::Model::FindElement(Host::GetProject(), elemGuid);
    if (element == nullptr) return APIERR_BADID;
    if (!HostImpl::StoreElementParameters(memo->params, *element)) return APIERR_BADPARS;
    // Reached only when the parameters were stored, so a refused list does not mark the element as
    // modified.
    HostImpl::StampElement(*element);
    return NoError;
}
