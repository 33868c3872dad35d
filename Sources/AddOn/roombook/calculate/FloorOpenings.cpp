/*
 * Collects the plan area that profiled walls cover at a room's level. A wall source not yet among
 * the room's surface walls is read through the read cache, the hatches of its custom profile
 * become polygons, and FloorOpening_ToPolygons slices these at the room level and spreads the
 * slices along the wall, less its openings. The results are united last, and the first wall that
 * fails ends the loop with the output empty.
 */
#include "roombook/calculate/FloorOpenings.hpp"

#include <cmath>

#include "API/ElementMemo.hpp"
#include "Geometry/Polygon2DOperations.hpp"
#include "VectorImage/ProfileVectorImage.hpp"
#include "roombook/calculate/ProfileFloors.hpp"
#include "roombook/collect/ReadCache.hpp"

namespace Roombook {

namespace {

constexpr double SlopeTolerance = 1e-6;
constexpr Int32 MeshBaseType = 10;

// One enabled floor piece that is no mesh and has both slopes within 1e-6 is enough. Without one
// the caller reports success with no region and reads no wall.
bool HasFlatFloor(const OtdRoom& room)
{
    for (const OtdSlab& slab : room.slabs) {
        if (slab.enabled && slab.draw.typeOtd == TypeOtd_Floor && slab.draw.baseType != MeshBaseType &&
            std::fabs(slab.slopeX) <= SlopeTolerance && std::fabs(slab.slopeY) <= SlopeTolerance)
            return true;
    }
    return false;
}

bool ReadProfileBody(const API_Guid& guid, Geometry::MultiPolygon2D& body)
{
    API_ElementMemo memo;
    const GSErrCode err = ACAPI_Element_GetMemo(guid, &memo, APIMemoMask_CustomOrigProfile);
    // The memo's handles are released on this path as well as at the end, since the memo may own
    // memory even when it holds no profile.
    if (err != NoError || memo.customOrigProfile == nullptr) {
        ACAPI_DisposeElemMemoHdls(&memo);
        return false;
    }
    bool ok = true;
    for (ConstVectorImageIterator it(*memo.customOrigProfile); ok && !it.IsEOI(); ++it) {
        if (it->item_Typ != SyHatch) continue;
        const HatchObject& hatch = it;
        Geometry::MultiPolygon2D polygons;
        // The first hatch that fails to convert stops the loop through ok. The body may then be
        // partly filled, so it must not be used after a false result.
        ok = hatch.ToPolygon2D(polygons, Geometry::VertexAndEdgeData_Keep) == NoError;
        body.Append(polygons);
    }
    ACAPI_DisposeElemMemoHdls(&memo);
    return ok && !body.IsEmpty();
}

// False when the wall cannot be read or cut; a wall that is not profiled adds nothing.
bool ProfileWall_FloorCut(const API_Guid& guid, const OtdRoom& room, RoomBookContext& context,
                          Geometry::MultiPolygon2D& cut)
{
    const ElementRead read = ReadCache_GetElement(guid, &context.readCache);
    if (read.errorCode != NoError) return false;
    const API_Element& wall = read.element;
    if (wall.wall.modelElemStructureType != API_ProfileStructure) return true;

    const Story* story = nullptr;
    for (const Story& s : context.stories)
        if (s.index == wall.header.floorInd) story = &s;
    if (story == nullptr) return false;
    const double baseLevel = story->level + wall.wall.bottomOffset;
    if (!std::isfinite(baseLevel)) return false;

    Geometry::MultiPolygon2D body;
    if (!ReadProfileBody(guid, body)) return false;

    GS::Array<OtdOpening> openings;
    if (context.openings.ContainsKey(guid)) openings = context.openings[guid];
    // FloorOpening_ToPolygons compares bottoms with an absolute level, while lower counts from the
    // wall's base: base 2.8 and lower 0.2 give 3.0. The array is a local copy, so the context
    // keeps its own values.
    for (OtdOpening& opening : openings) opening.bottom = baseLevel + opening.lower;
    return FloorOpening_ToPolygons(body, wall, baseLevel, room.level, openings, cut);
}

}  // namespace

bool OtdRoom_FloorOpeningsFromProfiles(const OtdRoom& room, RoomBookContext& context,
                                       Geometry::MultiPolygon2D& polygons)
{
    polygons.Clear();
    if (!HasFlatFloor(room)) return true;
    Geometry::MultiPolygon2D collected;
    for (const RoomSurfaceSource& source : room.surfaceSources) {
        if (source.elementType != 1 || room.surfaceWalls.ContainsKey(source.elementGuid)) continue;
        Geometry::MultiPolygon2D cut;
        if (!ProfileWall_FloorCut(source.elementGuid, room, context, cut)) return false;
        collected.Append(cut);
    }
    try {
        polygons = Geometry::Unify(collected);
    } catch (const GS::GSException&) {
        polygons.Clear();
        return false;
    }
    return true;
}

}  // namespace Roombook
