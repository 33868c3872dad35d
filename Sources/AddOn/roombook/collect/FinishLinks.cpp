/*
 * Sorts the finishing elements already standing in the project by zone, base element and finish
 * kind. The zones' links are read first, stray elements are then adopted into that map by where
 * they stand, and each zone's elements are finally typed by classification and filed under their
 * base elements. Adoption has to come before the per-zone pass, and skirting beams without a base
 * element are filed last because that step looks at what the base links produced. `hasExisting` is
 * only ever raised here and `refused` gathers elements over all zones, so the caller sets both up.
 */
#include "roombook/collect/FinishLinks.hpp"

#include <cmath>

#include "API/Classifications.hpp"
#include "API/ElementFilter.hpp"
#include "API/ElementMemo.hpp"
#include "API/ElementRecords.hpp"
#include "ElementGeometry.hpp"
#include "ElementTypes.hpp"
#include "GS/HashSet.hpp"
#include "Geometry/Polygon2D.hpp"
#include "LinkedElements.hpp"
#include "roombook/collect/ReadCache.hpp"

namespace Roombook {

namespace {

constexpr Int32 SkirtingType = TypeOtd_Skirting;
// How far outside a zone's plan an element may stand and still be the zone's: reveals and
// heads lie in the wall next to it.
constexpr double AdoptDistance = 1.0;

struct ZonePlan {
    API_Guid guid;
    short story = 0;
    Geometry::Polygon2D polygon;
};

// The memo is disposed whether or not the read worked, so both outcomes release its handles. After
// false the polygon must not be used.
bool PolygonOf(const API_Guid& guid, Geometry::Polygon2D& polygon)
{
    API_ElementMemo memo;
    const bool read = ACAPI_Element_GetMemo(guid, &memo, APIMemoMask_Polygon) == NoError &&
                      MemoToPolygon(memo, polygon) == NoError;
    ACAPI_DisposeElemMemoHdls(&memo);
    return read;
}

// 0 inside (holes are outside), else the plan distance to the nearest edge's chord.
double DistanceToPolygon(const Geometry::Polygon2D& polygon, const Geometry::Point2D& point)
{
    // The sectors are the parts of the horizontal line through the point that lie in the polygon,
    // so comparing x alone decides. Their ends may come in either order, hence fmin and fmax.
    for (const Geometry::Sector& inside : Geometry::IntersectLine(polygon, point, {1.0, 0.0}))
        if (std::fmin(inside.c1.x, inside.c2.x) <= point.x && point.x <= std::fmax(inside.c1.x, inside.c2.x))
            return 0.0;
    // A polygon without contours stays at infinity and so never comes within AdoptDistance.
    double nearest = INFINITY;
    for (const Geometry::Contour2D& contour : polygon.contours) {
        const USize n = contour.vertices.GetSize();
        for (UIndex i = 0; i < n; ++i) {
            const Geometry::Point2D& a = contour.vertices[i];
            const Geometry::Point2D& b = contour.vertices[(i + 1) % n];
            const double dx = b.x - a.x;
            const double dy = b.y - a.y;
            const double lengthSquared = dx * dx + dy * dy;
            // t is the foot of the perpendicular as a fraction of the edge, then held to 0..1 so
            // that the nearest point stays on the edge. For an edge from (0,0) to (4,0) and the
            // point (6,1), t is 24/16 = 1.5, becomes 1, and the distance is hypot(2,1), about
            // 2.24. An edge of zero length counts as its start point.
            double t = lengthSquared > 0.0 ? ((point.x - a.x) * dx + (point.y - a.y) * dy) / lengthSquared : 0.0;
            t = std::fmax(0.0, std::fmin(1.0, t));
            nearest = std::fmin(nearest, std::hypot(point.x - (a.x + t * dx), point.y - (a.y + t * dy)));
        }
    }
    return nearest;
}

// A point of the element's plan: the middle of a wall's or beam's reference line, an object's
// position, a point inside a slab's or roof's polygon.
bool PlanPointOf(const API_Guid& guid, Geometry::Point2D& point, short& story)
{
    API_Element element;
    element.header.guid = guid;
    if (ACAPI_Element_Get(&element) != NoError) return false;
    story = element.header.floorInd;
    const auto middle = [&point](const API_Coord& a, const API_Coord& b) {
        point = {(a.x + b.x) / 2, (a.y + b.y) / 2};
        return true;
    };
    switch (element.header.type.typeID) {
        case API_WallID: return middle(element.wall.begC, element.wall.endC);
        case API_BeamID: return middle(element.beam.begC, element.beam.endC);
        case API_ObjectID: point = {element.object.pos.x, element.object.pos.y}; return true;
        case API_SlabID:
        case API_RoofID: {
            Geometry::Polygon2D polygon;
            if (!PolygonOf(guid, polygon)) return false;
            const Geometry::Box2DData box = Geometry::GetBoundBox(polygon);
            const Geometry::Point2D centre{(box.xMin + box.xMax) / 2, (box.yMin + box.yMax) / 2};
            // The box centre can fall in a hole or a notch, so the middle of the first stretch
            // inside the polygon at that height is taken. With a box of 0 to 10 both ways and a
            // hole from 4 to 6, the stretches are 0..4 and 6..10; if the first is 0..4, the point
            // is (2, 5).
            const GS::Array<Geometry::Sector> inside = Geometry::IntersectLine(polygon, centre, {1.0, 0.0});
            if (inside.IsEmpty()) return false;
            point = {(inside[0].c1.x + inside[0].c2.x) / 2, centre.y};
            return true;
        }
        // Other element types have no plan point, so ZoneOf finds no zone for them and they are
        // not adopted.
        default: return false;
    }
}

// Takes the zones of the whole project whose header and polygon can be read, not just those of the
// run: an orphan in a foreign zone must be matched to that zone, or it would go to a run zone
// within reach.
GS::Array<ZonePlan> ZonePlans()
{
    GS::Array<ZonePlan> plans;
    GS::Array<API_Guid> zones;
    if (ACAPI_Element_GetElemList(API_ElemType(API_ZoneID), &zones) != NoError) return plans;
    for (const API_Guid& guid : zones) {
        ZonePlan plan;
        plan.guid = guid;
        API_Elem_Head head;
        head.guid = guid;
        if (ACAPI_Element_GetHeader(&head) != NoError || !PolygonOf(guid, plan.polygon)) continue;
        plan.story = head.floorInd;
        plans.Push(plan);
    }
    return plans;
}

// The zone the element stands in: on its story, holding its plan point or nearest to it within
// AdoptDistance; the first in the project's order on a tie. Null when none.
API_Guid ZoneOf(const API_Guid& element, const GS::Array<ZonePlan>& plans)
{
    Geometry::Point2D point;
    short story = 0;
    if (!PlanPointOf(element, point, story)) return APINULLGuid;
    API_Guid found = APINULLGuid;
    double nearest = AdoptDistance;
    for (const ZonePlan& plan : plans) {
        if (plan.story != story) continue;
        const double distance = DistanceToPolygon(plan.polygon, point);
        // The second test only lets the first match sit exactly at AdoptDistance; after that a
        // zone must be strictly nearer. Distances of 1.0, 1.0, 0.4 and 0.4 pick the first, keep
        // it, pick the third and keep that.
        if (distance < nearest || (found == APINULLGuid && distance <= nearest)) {
            found = plan.guid;
            nearest = distance;
        }
    }
    return found;
}

// Drops the parents of a link map and keeps the elements, each once however many parents name it.
GS::HashSet<API_Guid> LinkedIn(const LinkMap& links)
{
    GS::HashSet<API_Guid> linked;
    for (const auto& parent : links)
        for (const auto& element : parent.value) linked.Add(element.key);
    return linked;
}

// Elements of the finishing classes with a base-element link and no zone link, in the order the
// classes list them.
GS::Array<API_Guid> UnlinkedFinishes(const FinishClassItems& classItems, const LinkMap& zoneLinks)
{
    // Elements already linked to the run's zones are dropped first; zone links are then looked up
    // only for the rest, which also finds links to zones outside the run.
    const GS::HashSet<API_Guid> linkedToRun = LinkedIn(zoneLinks);
    GS::Array<API_Guid> candidates;
    GS::HashSet<API_Guid> seen;
    for (const auto& item : classItems) {
        GS::Array<API_Guid> carriers;
        if (ACAPI_Element_GetElementsWithClassification(item.key, carriers) != NoError) continue;
        // Add is true only for a new element, so one carried by two classes becomes a candidate
        // once.
        for (const API_Guid& element : carriers)
            if (seen.Add(element) && !linkedToRun.Contains(element)) candidates.Push(element);
    }
    if (candidates.IsEmpty()) return candidates;
    Int32 status = LinkStatus::Unchanged;
    LinkMap zoned;
    SyncGetSubelements(candidates, zoned, "zone", status);
    const GS::HashSet<API_Guid> withZone = LinkedIn(zoned);
    GS::Array<API_Guid> withoutZone;
    for (const API_Guid& element : candidates)
        if (!withZone.Contains(element)) withoutZone.Push(element);
    LinkMap based;
    // When no base-element links can be had, nothing is adopted: a classification alone does not
    // show that a run drew the element.
    if (withoutZone.IsEmpty() || !SyncGetSubelements(withoutZone, based, "base element", status)) return {};
    const GS::HashSet<API_Guid> withBase = LinkedIn(based);
    GS::Array<API_Guid> orphans;
    for (const API_Guid& element : withoutZone)
        if (withBase.Contains(element)) orphans.Push(element);
    return orphans;
}

// Types the elements linked to one zone and files them in the table. Elements outside the
// finishing classes are passed over entirely; those whose kind does not fit their element type are
// left out of the links but still tested for `refused`.
void ReadOneZone(const API_Guid& zone, const GS::HashTable<API_Guid, bool>& linked, const FinishClassItems& classItems,
                 const FinishClassMap& classMap, const API_Guid& floorsItem, FinishLinkTable& table, bool& hasExisting,
                 GS::HashTable<API_Guid, bool>& refused, ReadCache& cache)
{
    FinishElementTypes types;
    GS::HashTable<API_Guid, bool> floorBeams;
    for (const auto& link : linked) {
        const API_Guid& element = link.key;
        API_Guid item;
        if (!ReadCache_FindClassificationIn(element, classItems, item, &cache)) continue;
        const Int32 elementType = GetElemTypeIdByGuid(element);
        const Int32 typeOtd = Classification_ToTypeOtd(item, classMap, elementType);
        if (FinishType_FitsElementType(typeOtd, elementType)) {
            if (!types.ContainsKey(element)) types.Add(element, typeOtd);
            // A beam in the floors' class can come out as a skirting, since the element type takes
            // part in the choice. Such beams are remembered with their link value because they may
            // have no base element and would otherwise drop out of the links.
            if (typeOtd == SkirtingType && elementType == API_BeamID && floorsItem != APINULLGuid && item == floorsItem)
                floorBeams.Put(element, link.value);
        }
        // `refused` is shared by the zones, so an element already in it is not filtered again.
        if (!refused.ContainsKey(element) && !ACAPI_Element_Filter(element, APIFilt_InMyWorkspace, APIVarId_Generic, APINULLGuid))
            refused.Add(element, true);
    }
    // A zone already in the table keeps its entry; the test comes after the loop so that `refused`
    // is still filled.
    if (table.ContainsKey(zone)) return;
    ZoneFinishLinks zoneLinks;
    FinishLinks_ReadBaseLinks(zoneLinks, types, hasExisting);
    FinishLinks_AddUnlinkedBeams(zone, floorBeams, zoneLinks, hasExisting);
    table.Add(zone, std::move(zoneLinks));
}

}  // namespace

FinishLinkTable& FinishLinks_ReadZoneFinishes(FinishLinkTable& table, const GS::Array<API_Guid>& zones,
                                              const FinishClassItems& classItems, const FinishClassMap& classMap,
                                              bool& hasExisting, GS::HashTable<API_Guid, bool>& refused,
                                              ReadCache& cache)
{
    LinkMap zoneLinks;
    Int32 status = LinkStatus::Unchanged;
    // No zone link at all is what a run stopped before linking leaves: its elements are adopted.
    if (!SyncGetParentelement(zones, zoneLinks, "zone", status) && status != LinkStatus::NoLinks) return table;
    // Must precede the loop below: it adds elements to zoneLinks and may add zones that had no
    // link at all.
    FinishLinks_AdoptUnlinked(zones, classItems, zoneLinks);
    const API_Guid floorsItem = TypeOtd_ToClassification(TypeOtd_Floor, classMap);
    for (const auto& zone : zoneLinks)
        ReadOneZone(zone.key, zone.value, classItems, classMap, floorsItem, table, hasExisting, refused, cache);
    return table;
}

void FinishLinks_AdoptUnlinked(const GS::Array<API_Guid>& zones, const FinishClassItems& classItems,
                                LinkMap& zoneLinks)
{
    const GS::Array<API_Guid> orphans = UnlinkedFinishes(classItems, zoneLinks);
    if (orphans.IsEmpty()) return;
    // The plans cost a memo read per zone, so they are fetched only when there is something to
    // place.
    const GS::Array<ZonePlan> plans = ZonePlans();
    for (const API_Guid& orphan : orphans) {
        const API_Guid zone = ZoneOf(orphan, plans);
        if (zone == APINULLGuid || !zones.Contains(zone)) continue;
        GS::HashTable<API_Guid, bool>& linked = zoneLinks[zone];
        if (!linked.ContainsKey(orphan)) linked.Add(orphan, true);
    }
}

// When the links can be read, a finish that names no base element is not filed here; only
// floor-classed skirting beams are picked up later, by FinishLinks_AddUnlinkedBeams. When they
// cannot be read, the finishes go under the null guid and `hasExisting` is left as it was.
void FinishLinks_ReadBaseLinks(ZoneFinishLinks& zoneLinks, const FinishElementTypes& types, bool& hasExisting)
{
    const GS::Array<API_Guid> finishes = types.GetKeys();
    BaseFinishLinks baseLinks;
    Int32 status = LinkStatus::Unchanged;
    if (SyncGetSubelements(finishes, baseLinks, "base element", status)) {
        FinishLinks_AddBaseLinks(zoneLinks, types, baseLinks, hasExisting);
        return;
    }
    // Base elements unknown: the finishes stay reusable by kind alone.
    for (const auto& finish : types) zoneLinks[APINULLGuid][finish.value].Put(finish.key, true);
}

void FinishLinks_AddBaseLinks(ZoneFinishLinks& zoneLinks, const FinishElementTypes& types,
                              const BaseFinishLinks& baseLinks, bool& hasExisting)
{
    for (const auto& base : baseLinks) {
        for (const auto& finish : base.value) {
            const Int32* typeOtd = types.GetPtr(finish.key);
            if (typeOtd == nullptr) continue;
            // A finish linked to two base elements is filed under both.
            GS::HashTable<API_Guid, bool>& set = zoneLinks[base.key][*typeOtd];
            if (!set.ContainsKey(finish.key)) set.Add(finish.key, true);
            hasExisting = true;
        }
    }
}

// Runs after the base links are filed, since it searches them for each beam. A null zone is turned
// away because the null guid is already the key for an unknown base.
void FinishLinks_AddUnlinkedBeams(const API_Guid& zone, const GS::HashTable<API_Guid, bool>& floorBeams,
                                  ZoneFinishLinks& zoneLinks, bool& hasExisting)
{
    if (zone == APINULLGuid) return;
    for (const auto& beam : floorBeams) {
        bool linked = false;
        for (const auto& base : zoneLinks) {
            if (base.key == APINULLGuid) continue;
            const GS::HashTable<API_Guid, bool>* set = base.value.GetPtr(SkirtingType);
            if (set != nullptr && set->ContainsKey(beam.key)) linked = true;
        }
        // The beam leaves the unknown-base set even when a real base names it, so that it is not
        // found in both places. Its value stays true only if both records say so: true here and
        // false in the set gives false.
        bool value = beam.value;
        if (auto* unknownBase = zoneLinks.GetPtr(APINULLGuid)) {
            if (auto* set = unknownBase->GetPtr(SkirtingType); set != nullptr && set->ContainsKey(beam.key)) {
                value = beam.value && set->Get(beam.key);
                set->Delete(beam.key);
            }
        }
        if (linked) continue;
        zoneLinks[zone][SkirtingType].Put(beam.key, value);
        hasExisting = true;
    }
}

bool FinishType_FitsElementType(Int32 typeOtd, Int32 elementType)
{
    switch (typeOtd) {
        // Any band may be drawn from a beam Favorite, and a reveal head always is; it keeps the
        // wall class of its band.
        case TypeOtd_WallMain:
        case TypeOtd_WallUp:
        case TypeOtd_WallDown:
        case TypeOtd_Column:
        case TypeOtd_RevealMain:
        case TypeOtd_RevealUp:
        case TypeOtd_RevealDown:
        case TypeOtd_Skirting:
        case TypeOtd_Cornice:
            return elementType == API_WallID || elementType == API_BeamID || elementType == API_ObjectID;
        // Beams do not count as floors, so a floor-classed beam is kept only when it was typed as
        // a skirting. Roofs are accepted for floors but not for ceilings.
        case TypeOtd_Floor:
            return elementType == API_WallID || elementType == API_ObjectID || elementType == API_SlabID ||
                   elementType == API_RoofID;
        case TypeOtd_Ceil:
            return elementType == API_WallID || elementType == API_ObjectID || elementType == API_SlabID;
        default:
            // Kinds not listed fit any element type, so ReadOneZone does not drop them for a
            // mismatch.
            return true;
    }
}

}  // namespace Roombook
