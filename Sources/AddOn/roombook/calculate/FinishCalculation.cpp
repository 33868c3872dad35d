/*
 * Takes the collected rooms one after another through a fixed chain of stages: zone parameters,
 * surface contacts, slab materials, wall pieces, floor changes, ceiling cuts, strips and
 * skirtings. Each stage changes the room in place and later ones read the result, so their order
 * matters. A stage can report and go on, skip its room, or stop the whole run. The ceiling wall
 * discovery and the material memo are shared by the rooms, and the table of existing finishes
 * loses or regains entries as finishing elements are taken over or released.
 */
#include "roombook/calculate/FinishCalculation.hpp"

#include <cmath>

#include "CommonFunction.hpp"
#include "Geometry/Polygon2D.hpp"
#include "Reporter.hpp"
#include "roombook/calculate/CeilingWalls.hpp"
#include "roombook/calculate/FloorEdgeStrips.hpp"
#include "roombook/calculate/FloorExtensions.hpp"
#include "roombook/calculate/FloorOpenings.hpp"
#include "roombook/calculate/Skirtings.hpp"
#include "roombook/calculate/SlabSideRemainders.hpp"
#include "roombook/calculate/SurfaceContacts.hpp"
#include "roombook/calculate/WallPieces.hpp"
#include "roombook/collect/FloorProvenance.hpp"
#include "roombook/collect/RoomCollection.hpp"
#include "roombook/collect/ZoneParams.hpp"
#include "roombook/materials/FinishMaterials.hpp"
#include "roombook/records/GeometryPrimitives.hpp"

namespace Roombook {

namespace {

// The host's bad-parameters code: every stop and notice of the calculation carries it.
constexpr GSErrCode CalcErr = static_cast<GSErrCode>(0x81060068);

void Report(const char* category, const char* message, const API_Guid& zone)
{
    report_error(category, message, CalcErr, zone);
}

double OtdSlab_FinishArea(const OtdSlab& slab)
{
    const double area = Geometry::GetArea(slab.polygon);
    // For this base type the plan area is stretched to the sloped one: with slopeX 0.75 and slopeY
    // 0 the factor is 1.25, so a plan area of 8 counts as 10.
    if (slab.draw.baseType != 10) return area;
    return area * std::sqrt(1.0 + slab.slopeX * slab.slopeX + slab.slopeY * slab.slopeY);
}

// A room the surface contacts could not describe: neither written, drawn, listed nor emptied,
// so its zone keeps its results and its finishing elements.
void OtdRoom_Skip(const API_Guid& zone, OtdRoom& room, FinishLinkTable& existingFinishes)
{
    room.collected = false;
    existingFinishes.Delete(zone);
}

// Done also covers rooms left alone or skipped, and the loop moves on to the next room; Stop makes
// RoomBook_CalcFinishing return false at once.
enum class RoomOutcome { Done, Stop };

// Ceilings cut by the walls under them, negligible pieces dropped, floor edge strips laid.
RoomOutcome OtdRoom_FinishPieces(RoomBookContext& context, const API_Guid& zone, OtdRoom& room,
                                 const GS::Array<OtdDrawData>& reused, CeilingWallDiscovery& discovery)
{
    // The cuts come before the drop so that slivers they leave are removed too. A finishing
    // element whose ceiling piece was cut away entirely is then no longer found among the slabs,
    // and the drop step gives it back.
    if (!CeilingWall_Discover(discovery, room)) return RoomOutcome::Stop;
    if (!OtdRoom_DropNegligiblePieces(room, context.existingFinishes, reused)) {
        Report("RoomBook", "Cannot release negligible finish; existing finishes retained", zone);
        return RoomOutcome::Stop;
    }
    // The strips are laid on the pieces that survive the drop. They are optional, so a failure is
    // reported and the room still counts as done.
    if (!FloorEdgeStrips_Prepare(room, context.favorites, room.floorEdgeStrips))
        Report("Floor edge strip", "Cannot prepare floor perimeter; strip skipped", zone);
    return RoomOutcome::Done;
}

RoomOutcome OtdRoom_CalcFinishing(RoomBookContext& context, const API_Guid& zone, OtdRoom& room,
                                  const OpeningParamMap& openingMap,
                                  const ZoneParamMap& zoneMap, const CompositesByElement& composites,
                                  bool hasExistingFinishes, MaterialMemo& memo, CeilingWallDiscovery& discovery)
{
    // A zone without a request keeps its pieces as collected; only its skirtings, cornices and
    // strips were cleared by the caller.
    if (!context.requests.ContainsKey(zone)) return RoomOutcome::Done;
    OtdRoom_ReadZoneParams(memo, room, context.requests, zoneMap);
    if (!room.collected) return RoomOutcome::Done;

    if (!OtdRoom_RefreshMeshFloorSnapshots(room, &context.readCache)) {
        Report("Mesh floor", "Incomplete source snapshot; stopped before writing", zone);
        return RoomOutcome::Stop;
    }
    // The contact stage may change the room's walls, so the collected ones are copied first. Later
    // tests look at both lists, so a room whose walls were all used up still takes the wall path.
    const GS::Array<OtdWall> collectedWalls = room.walls;
    FloorDomainTrace trace;
    if (!OtdRoom_AssignSurfaceContacts(room, context.classItems, &context.readCache, trace)) {
        // With mesh floor sources a contact failure ends the run; without them only this room is
        // skipped. The skip happens before slab materials are resolved.
        if (room.hasFloor && !room.meshFloorSources.IsEmpty()) {
            Report("Mesh floor", "Mixed geometry refused; existing finishes retained", zone);
            return RoomOutcome::Stop;
        }
        OtdRoom_Skip(zone, room, context.existingFinishes);
        return RoomOutcome::Done;
    }
    if (!MeshFloor_CheckProvenance(room, trace) || !MeshFloor_CheckFinalDomains(room, trace)) {
        Report("Mesh floor", "Invalid source provenance; existing finishes retained", zone);
        return RoomOutcome::Stop;
    }
    if (room.walls.IsEmpty() && room.slabs.IsEmpty() && collectedWalls.IsEmpty()) return RoomOutcome::Done;

    OtdRoom_ResolveSlabMaterials(room, zone, context.requests, context.layerRule, context.layerDict,
                                 context.existingFinishes, composites, hasExistingFinishes, context.favorites);
    // Remembers which finishing elements the slabs hold before any piece is extended, split, cut
    // or dropped. OtdRoom_DropNegligiblePieces later compares this list with the slabs that remain
    // to find the elements to give back.
    GS::Array<OtdDrawData> reused;
    for (const OtdSlab& slab : room.slabs)
        if (slab.draw.otdGuid != APINULLGuid) reused.Push(slab.draw);

    Geometry::MultiPolygon2D profileFloorRegion;
    if (!OtdRoom_FloorOpeningsFromProfiles(room, context, profileFloorRegion)) {
        Report("Profile floor", "Unsupported or incomplete wall section; existing finishes retained", zone);
        return RoomOutcome::Stop;
    }

    const bool wallPath = !room.walls.IsEmpty() || !collectedWalls.IsEmpty();
    // Profile walls alone can bring a floor, so a room without ordinary walls still goes through
    // the floor stages and skirtings.
    const bool floorPath = !profileFloorRegion.IsEmpty() || !room.profileFloorSources.IsEmpty();
    // A room of slabs alone has no wall to carry a skirting.
    if (!wallPath && !floorPath) return OtdRoom_FinishPieces(context, zone, room, reused, discovery);
    if (wallPath)
        OtdRoom_BuildWallPieces(room, collectedWalls, context.requests, context.layerRule, context.layerDict,
                                openingMap, composites, trace, context.favorites);

    // A refused extension is only reported and the run continues with the floor as it was.
    if (!FloorCore_Extend(room))
        Report("Floor core extension", "Contour topology changed; original floor retained", zone);
    // The domains were checked once after the contacts; wall building and the floor extension have
    // run since, so they are checked again before profile floors are applied.
    if (!MeshFloor_CheckFinalDomains(room, trace)) {
        Report("Mesh floor", "Final domains changed; existing finishes retained", zone);
        return RoomOutcome::Stop;
    }
    if (!OtdRoom_ApplyProfileFloors(room, profileFloorRegion)) {
        Report("Profile floor", "Profile floor region failed; existing finishes retained", zone);
        return RoomOutcome::Stop;
    }
    if (!OtdRoom_SplitSlabSideRemainders(room))
        Report("Surface finish", "Accepted slab side remainder is ambiguous or unrepresentable", zone);
    // Skirtings come after this because they are built from the final floor and ceiling pieces,
    // with cuts made and negligible pieces gone.
    if (OtdRoom_FinishPieces(context, zone, room, reused, discovery) == RoomOutcome::Stop) return RoomOutcome::Stop;
    if (!OtdRoom_BuildSkirtingPieces(room, context.layerDict, context.layerRule, context.favorites)) {
        Report("Skirting", "Cannot prepare final floor/ceiling beam arrays", zone);
        return RoomOutcome::Stop;
    }
    return RoomOutcome::Done;
}

}  // namespace

// Works on copies of the wall and slab lists and replaces the room's own lists only when each lost
// finishing element has found its place in the table.
bool OtdRoom_DropNegligiblePieces(OtdRoom& room, FinishLinkTable& existingFinishes,
                                  const GS::Array<OtdDrawData>& reused)
{
    GS::Array<OtdWall> walls;
    for (const OtdWall& wall : room.walls)
        if (!Area_IsNegligible(OtdWall_Area(wall))) walls.Push(wall);
    GS::Array<OtdSlab> slabs;
    for (const OtdSlab& slab : room.slabs)
        if (!Area_IsNegligible(OtdSlab_FinishArea(slab))) slabs.Push(slab);

    for (const OtdDrawData& draw : reused) {
        bool kept = false;
        // One remaining slab with the element is enough: when a ceiling was cut into several
        // pieces, the one that kept the element holds it.
        for (const OtdSlab& slab : slabs) kept = kept || slab.draw.otdGuid == draw.otdGuid;
        if (kept) continue;
        auto* byBase = existingFinishes.GetPtr(room.zoneGuid);
        auto* byType = byBase == nullptr ? nullptr : byBase->GetPtr(draw.baseGuid);
        if (byType == nullptr) return false;
        auto* finishes = byType->GetPtr(static_cast<Int32>(draw.typeOtd));
        // The table is nested by zone, base element and finish type. An element of type 3 goes to
        // the entry for 3 or, without one, to the entry for 0; if both are missing the function
        // refuses.
        if (finishes == nullptr) finishes = byType->GetPtr(0);
        if (finishes == nullptr) return false;
        // An element already listed keeps its value and is not added twice.
        if (!finishes->ContainsKey(draw.otdGuid)) finishes->Add(draw.otdGuid, true);
    }
    room.walls = std::move(walls);
    room.slabs = std::move(slabs);
    return true;
}

bool RoomBook_CalcFinishing(RoomBookContext& context, const OpeningParamMap& openingMap, const ZoneParamMap& zoneMap,
                            const CompositesByElement& composites, bool hasExistingFinishes, GS::UniString& title,
                            Int32& counter)
{
    title = GS::UniString::Printf("Calculate finising elements for %d room(s)",
                                  static_cast<Int32>(context.rooms.GetSize()));
    // Lives for the whole loop so that the wall list and the walls already read serve the later
    // rooms as well.
    CeilingWallDiscovery discovery;
    discovery.context = &context;
    MaterialMemo memo;
    for (auto& entry : context.rooms) {
        OtdRoom& room = entry.value;
        // Cleared before the progress step and the request test, so results of an earlier
        // calculation do not remain even in rooms that are then left alone.
        room.skirtings.Clear();
        room.cornices.Clear();
        room.floorEdgeStrips.Clear();
        if (StepProgress(title, counter)) return false;
        if (OtdRoom_CalcFinishing(context, entry.key, room, openingMap, zoneMap, composites, hasExistingFinishes, memo,
                                  discovery) == RoomOutcome::Stop)
            return false;
        // No other room's calculation reads them: the run holds one room's work tables at a time.
        OtdRoom_ReleaseCalculation(room);
    }
    return true;
}

}  // namespace Roombook
