/*
 * Answers questions about project elements for the editing calls: whether an element passes a
 * filter, which neig id belongs to its type, whether a point touches it, and which parts belong to
 * a curtain wall, stair or railing. The functions read the project model and leave it unchanged;
 * FillPartLists writes its results into the caller's memo. PassesFilter builds on the small tests
 * for ownership, editability and type. The one piece of state kept here is the EditingState behind
 * Editing, which ResetEditing replaces.
 */
#include "Editing.hpp"

#include <cmath>

#include "API/Elements.hpp"
#include "Project.hpp"

namespace HostImpl {

using namespace Host::Model;

namespace {

constexpr double NearDistance = 0.01;  // metres

// Pairs an element type with its neig id; inIndex is passed on to callers of NeigIdOfType.
struct NeigEntry {
    API_ElemTypeID type;
    API_NeigID neig;
    Int32 inIndex;
};

// Read in both directions, by type and by neig id, and the first match wins. A new row must
// therefore repeat neither value, or one of the lookups would not lead back.
const NeigEntry NeigTable[] = {
    {API_WallID, APINeig_Wall, 1},
    {API_ColumnID, APINeig_Column, 0},
    {API_BeamID, APINeig_Beam, 1},
    {API_WindowID, APINeig_Window, 0},
    {API_DoorID, APINeig_Door, 0},
    {API_ObjectID, APINeig_Object, 1},
    {API_LampID, APINeig_Lamp, 1},
    {API_SlabID, APINeig_Slab, 1},
    {API_RoofID, APINeig_Roof, 1},
    {API_MeshID, APINeig_Mesh, 1},
    {API_DimensionID, APINeig_Dimension, 1},
    {API_RadialDimensionID, APINeig_RadialDimension, 1},
    {API_LevelDimensionID, APINeig_LevelDimension, 1},
    {API_AngleDimensionID, APINeig_AngleDimension, 1},
    {API_TextID, APINeig_Text, 1},
    {API_LabelID, APINeig_Label, 1},
    {API_ZoneID, APINeig_Zone, 1},
    {API_HatchID, APINeig_Hatch, 1},
    {API_LineID, APINeig_Line, 1},
    {API_PolyLineID, APINeig_PolyLine, 1},
    {API_ArcID, APINeig_Arc, 1},
    {API_CircleID, APINeig_Circle, 1},
    {API_SplineID, APINeig_Spline, 1},
    {API_HotspotID, APINeig_Hotspot, 1},
    {API_CutPlaneID, APINeig_CutPlane, 1},
    {API_CameraID, APINeig_Camera, 1},
    {API_SectElemID, APINeig_SectElem, 1},
    {API_DrawingID, APINeig_Drawing, 1},
    {API_PictureID, APINeig_Picture, 1},
    {API_DetailID, APINeig_Detail, 1},
    {API_ElevationID, APINeig_Elevation, 1},
    {API_InteriorElevationID, APINeig_InteriorElevation, 1},
    {API_WorksheetID, APINeig_Worksheet, 1},
    {API_CurtainWallID, APINeig_CurtainWall, 1},
    {API_CurtainWallSegmentID, APINeig_CurtainWallSegment, 1},
    {API_CurtainWallFrameID, APINeig_CurtainWallFrame, 1},
    {API_CurtainWallPanelID, APINeig_CurtainWallPanel, 1},
    {API_CurtainWallJunctionID, APINeig_CurtainWallJunction, 1},
    {API_CurtainWallAccessoryID, APINeig_CurtainWallAccessory, 1},
    {API_ShellID, APINeig_Shell, 1},
    {API_SkylightID, APINeig_Skylight, 0},
    {API_MorphID, APINeig_Morph, 1},
    {API_ChangeMarkerID, APINeig_ChangeMarker, 1},
};

// Drawings, annotations and 2D elements have no body in 3D.
bool IsModelType(API_ElemTypeID type)
{
    // Types not listed count as having a body, so a new 2D type must be added here or it would
    // pass the 3D filter.
    switch (type) {
        case API_DimensionID:
        case API_RadialDimensionID:
        case API_LevelDimensionID:
        case API_AngleDimensionID:
        case API_TextID:
        case API_LabelID:
        case API_HatchID:
        case API_LineID:
        case API_PolyLineID:
        case API_ArcID:
        case API_CircleID:
        case API_SplineID:
        case API_HotspotID:
        case API_CutPlaneID:
        case API_CameraID:
        case API_CamSetID:
        case API_GroupID:
        case API_SectElemID:
        case API_DrawingID:
        case API_PictureID:
        case API_DetailID:
        case API_ElevationID:
        case API_InteriorElevationID:
        case API_WorksheetID:
        case API_HotlinkID:
        case API_ChangeMarkerID:
        case API_ZombieElemID:
            return false;
        default:
            return true;
    }
}

bool IsMine(const Project& project, const Element& element)
{
    // Outside teamwork every element counts as one's own, whatever reservedBy holds.
    return !project.info.teamwork || element.reservedBy == project.info.userId;
}

bool IsEditable(const Project& project, const Element& element)
{
    const Layer* layer = FindLayer(project, element.layer);
    // A layer that cannot be found does not block editing. The element's own lock and its hotlink
    // are checked apart from the layer, and ownership comes last.
    if (layer != nullptr && layer->locked) return false;
    if (element.locked || element.hotlinkGuid != APINULLGuid) return false;
    return IsMine(project, element);
}

double DistanceToSegment(const API_Coord& p, const API_Coord& a, const API_Coord& b)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double lengthSquared = dx * dx + dy * dy;
    // A segment of zero length would divide by zero, so t stays 0 and the result is the distance
    // to a.
    double t = lengthSquared > 0.0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / lengthSquared : 0.0;
    // Holding t between 0 and 1 measures to the nearer end when the point lies beyond the segment.
    // For a segment from (0,0) to (10,0) and the point (12,0), t is 1.2, is cut to 1, and the
    // distance is 2.
    t = std::fmax(0.0, std::fmin(1.0, t));
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

API_CompoundPartType CompoundPart(const Element& part)
{
    API_CompoundPartType record;
    // The guid goes in first because the header call uses it to find the element.
    record.head.guid = part.guid;
    ACAPI_Element_GetHeader(&record.head);
    record.owner = part.owner;
    record.built = part.part.built;
    return record;
}

// The stair or railing list of a part type, with its mask; nullptr for other types.
GS::Array<API_CompoundPartType>* CompoundList(API_ElemTypeID type, API_ElementMemo& memo, UInt64* listMask)
{
    // The mask is written only when a list is returned, so the caller must test the pointer before
    // relying on the mask.
    switch (type) {
        case API_RiserID: *listMask = APIMemoMask_StairRiser; return &memo.stairRisers;
        case API_TreadID: *listMask = APIMemoMask_StairTread; return &memo.stairTreads;
        case API_StairStructureID: *listMask = APIMemoMask_StairStructure; return &memo.stairStructures;
        case API_RailingNodeID: *listMask = APIMemoMask_RailingNode; return &memo.railingNodes;
        case API_RailingSegmentID: *listMask = APIMemoMask_RailingSegment; return &memo.railingSegments;
        case API_RailingPostID: *listMask = APIMemoMask_RailingPost; return &memo.railingPosts;
        case API_RailingInnerPostID: *listMask = APIMemoMask_RailingInnerPost; return &memo.railingInnerPosts;
        case API_RailingRailID: *listMask = APIMemoMask_RailingRail; return &memo.railingRails;
        case API_RailingHandrailID: *listMask = APIMemoMask_RailingHandrail; return &memo.railingHandrails;
        case API_RailingToprailID: *listMask = APIMemoMask_RailingToprail; return &memo.railingToprails;
        case API_RailingPanelID: *listMask = APIMemoMask_RailingPanel; return &memo.railingPanels;
        case API_RailingBalusterID: *listMask = APIMemoMask_RailingBaluster; return &memo.railingBalusters;
        case API_RailingBalusterSetID:
            *listMask = APIMemoMask_RailingBalusterSet;
            return &memo.railingBalusterSets;
        case API_RailingPatternID: *listMask = APIMemoMask_RailingPattern; return &memo.railingPatterns;
        // Ends of toprails, handrails and rails share one list and one mask bit, as do their
        // connections below. A reader tells them apart by the type in the head.
        case API_RailingToprailEndID:
        case API_RailingHandrailEndID:
        case API_RailingRailEndID:
            *listMask = APIMemoMask_RailingEnd;
            return &memo.railingEnds;
        case API_RailingToprailConnectionID:
        case API_RailingHandrailConnectionID:
        case API_RailingRailConnectionID:
            *listMask = APIMemoMask_RailingConnection;
            return &memo.railingConnections;
        case API_RailingEndFinishID: *listMask = APIMemoMask_RailingEndFinish; return &memo.railingEndFinishes;
        default: return nullptr;
    }
}

void AddCurtainWallPart(const Element& part, UInt64 mask, API_ElementMemo& memo)
{
    API_Elem_Head head;
    head.guid = part.guid;
    ACAPI_Element_GetHeader(&head);
    // Each kind of part is added only if its own mask bit is set. Curtain wall segments have no
    // case and are passed over.
    switch (part.type) {
        case API_CurtainWallFrameID:
            if ((mask & APIMemoMask_CWallFrames) != 0)
                memo.cWallFrames.Push({head, part.owner, part.part.built, part.part.merged, part.part.frameKind});
            break;
        case API_CurtainWallPanelID:
            if ((mask & APIMemoMask_CWallPanels) != 0)
                memo.cWallPanels.Push({head, part.owner, part.part.object, part.part.built, part.part.merged,
                                       part.position.IsEmpty() ? API_Coord() : part.position[0],
                                       part.placement.elevation, part.placement.segmentIndex});
            break;
        case API_CurtainWallJunctionID:
            if ((mask & APIMemoMask_CWallJunctions) != 0)
                memo.cWallJunctions.Push({head, part.owner, part.part.object, part.part.built});
            break;
        case API_CurtainWallAccessoryID:
            if ((mask & APIMemoMask_CWallAccessories) != 0)
                memo.cWallAccessories.Push({head, part.owner, part.part.object, part.part.built});
            break;
        default:
            break;
    }
}

}  // namespace

short CurrentStory(const Project& project)
{
    // A story chosen explicitly wins, even if its index is 0, since the test is whether a value is
    // present. Otherwise the first story in the list is used, and 0 when there are none.
    if (project.currentStory) return *project.currentStory;
    return project.stories.IsEmpty() ? 0 : project.stories[0].index;
}

bool IsPartType(API_ElemTypeID type)
{
    // The range tests rely on the order of the API's type constants: all types numbered between
    // the two ends count as parts.
    return (type >= API_CurtainWallSegmentID && type <= API_CurtainWallAccessoryID) ||
           (type >= API_RiserID && type <= API_StairStructureID) ||
           (type >= API_RailingToprailID && type <= API_RailingEndFinishID) || type == API_BeamSegmentID ||
           type == API_ColumnSegmentID;
}

bool PassesFilter(const Project& project, const Element& element, API_ElemFilterFlags filterBits,
                  API_ElemVariationID variation)
{
    // The conditions add up: an element must meet each one whose bit is set, and bits not set are
    // not looked at. With no bits and the generic variation, every element passes.
    if (variation != APIVarId_Generic && element.variation != variation) return false;
    if ((filterBits & APIFilt_IsEditable) != 0 && !IsEditable(project, element)) return false;
    if ((filterBits & APIFilt_OnVisibleLayer) != 0) {
        const Layer* layer = FindLayer(project, element.layer);
        // An element whose layer is not found is treated as visible, in line with IsEditable.
        if (layer != nullptr && layer->hidden) return false;
    }
    if ((filterBits & APIFilt_OnCurrentStory) != 0 && element.story != CurrentStory(project)) return false;
    if ((filterBits & APIFilt_In3D) != 0 && !IsModelType(element.type)) return false;
    if ((filterBits & APIFilt_InMyWorkspace) != 0 && !IsMine(project, element)) return false;
    if ((filterBits & APIFilt_IsIndependent) != 0 && IsPartType(element.type)) return false;
    // Here the element's renovation status is looked up in the hidden set, while the structure
    // display test below looks up the element's own guid.
    if ((filterBits & APIFilt_VisibleByRenovation) != 0 &&
        project.workspace.renovationHidden.Contains(element.renovationStatus))
        return false;
    if ((filterBits & APIFilt_InStructureDisplay) != 0 && project.workspace.structureHidden.Contains(element.guid))
        return false;
    if ((filterBits & APIFilt_HasAccessRight) != 0 && !element.accessRight) return false;
    return true;
}

API_NeigID NeigIdOfType(API_ElemTypeID type, Int32* inIndex)
{
    for (const NeigEntry& entry : NeigTable) {
        if (entry.type != type) continue;
        // The index is optional: callers that want only the neig id pass null. For a type without
        // a row it is set to 0, so it is never left unset.
        if (inIndex != nullptr) *inIndex = entry.inIndex;
        return entry.neig;
    }
    if (inIndex != nullptr) *inIndex = 0;
    return APINeig_None;
}

API_ElemTypeID TypeOfNeigId(API_NeigID neigID)
{
    for (const NeigEntry& entry : NeigTable)
        if (entry.neig == neigID) return entry.type;
    // The zombie type is the answer for an id that no row holds, including APINeig_None.
    return API_ZombieElemID;
}

bool IsNearPosition(const Element& element, const API_Coord& point)
{
    const GS::Array<API_Coord>& position = element.position;
    // The number of positions decides the shape: one is a point and two are the ends of a segment.
    // With none, or more than two, the element is not matched here.
    if (position.GetSize() == 1) return std::hypot(point.x - position[0].x, point.y - position[0].y) <= NearDistance;
    if (position.GetSize() == 2) return DistanceToSegment(point, position[0], position[1]) <= NearDistance;
    return false;
}

// Even-odd over all contours, so holes fall out; arcs are taken as their chords.
bool PolygonContains(const Element& element, const API_Coord& point)
{
    bool inside = false;
    for (const PolygonContour& contour : element.polygon) {
        const USize n = contour.points.GetSize();
        // j trails i by one and starts at the last point, so the closing edge is tested first. An
        // empty contour never enters the loop, so n - 1 is not used as an index.
        for (USize i = 0, j = n - 1; i < n; j = i++) {
            const API_Coord& a = contour.points[i];
            const API_Coord& b = contour.points[j];
            // The first test takes edges with one end above the point's y and the other not, so a
            // shared corner is not counted twice and a horizontal edge never reaches the division.
            // For a square from 0 to 4 with a hole from 1 to 3, the point (2,2) crosses the edges
            // at x = 3 and x = 4, two flips, and is outside; (0.5,2) crosses at 1, 3 and 4 and is
            // inside.
            if ((a.y > point.y) != (b.y > point.y) && point.x < (b.x - a.x) * (point.y - a.y) / (b.y - a.y) + a.x)
                inside = !inside;
        }
    }
    return inside;
}

void FillPartLists(const Element& element, UInt64 mask, API_ElementMemo& memo)
{
    const bool curtainWall = element.type == API_CurtainWallID;
    const bool stairOrRailing = element.type == API_StairID || element.type == API_RailingID;
    // Other types have no part lists here, so the walk over the whole project is skipped and the
    // memo stays as it was.
    if (!curtainWall && !stairOrRailing) return;
    for (const auto& entry : Host::GetProject().elements) {
        const Element& part = entry.value;
        // Parts are found by their owner's guid, not from a list on the owner, so they appear in
        // project order. They are added to what the memo already holds; nothing is cleared first.
        if (part.owner != element.guid) continue;
        if (curtainWall) {
            AddCurtainWallPart(part, mask, memo);
            continue;
        }
        UInt64 listMask = 0;
        GS::Array<API_CompoundPartType>* list = CompoundList(part.type, memo, &listMask);
        // The pointer is tested first because listMask stays 0 for a type without a list.
        if (list != nullptr && (mask & listMask) != 0) list->Push(CompoundPart(part));
    }
}

EditingState& Editing()
{
    // The state is made on the first call and lives until the program ends, so the reference
    // handed out stays valid.
    static EditingState state;
    return state;
}

// Assigning a fresh state keeps the object in place: references from Editing remain usable and see
// the reset values.
void ResetEditing() { Editing() = EditingState(); }

}  // namespace HostImpl
