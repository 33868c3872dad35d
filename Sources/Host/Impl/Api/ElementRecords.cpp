/*
 * Translates between the elements stored in the project and the API's element records, in both
 * directions. Reading starts from the header, fills the member that belongs to the element's type,
 * then lays the placement values over it; the same two fill steps serve stored elements and tool
 * settings. A change works on copies: memo first, then the masked fields and their checks, and the
 * project is written once everything has been accepted. Fields are addressed by text such as
 * "API_WallType.begC", so the lists of names and the code applying them must agree. The remaining
 * entry points find an element at a point and report a panel's degenerate flag.
 */
#include "API/ElementRecords.hpp"

#include <utility>

#include "API/ElementMemo.hpp"
#include "API/ErrorCodes.hpp"
#include "Api/ElementBuild.hpp"
#include "Api/ElementSegments.hpp"
#include "Api/ElementSettings.hpp"
#include "Editing.hpp"
#include "ElementStamps.hpp"
#include "LibraryPartsImpl.hpp"
#include "HostCallState.hpp"
#include "HostState.hpp"
#include "Project.hpp"
#include "CoordinateIndex.hpp"
#include "ElementIndex.hpp"
#include "WallFootprint.hpp"

namespace {

using Host::Model::Element;

// This is a range test on the type ids, so it holds as long as the ids from frame to accessory,
// both included, belong to curtain wall parts and nothing else.
bool IsCurtainWallPartType(API_ElemTypeID type)
{
    return type >= API_CurtainWallFrameID && type <= API_CurtainWallAccessoryID;
}

// Stops at the first frame-to-accessory element among those owned. An owned guid that no longer
// resolves to an element is passed over, so a wall whose list holds nothing but such guids counts
// as having no parts.
bool HasCurtainWallParts(const Element& curtainWall)
{
    const Host::Model::Project& project = Host::GetProject();
    for (const API_Guid& guid : HostImpl::OwnedElements(project, curtainWall.guid)) {
        const Element* part = Host::Model::FindElement(project, guid);
        if (part != nullptr && IsCurtainWallPartType(part->type)) return true;
    }
    return false;
}

// The owner's guid is reported even when the owner cannot be found; in that case parentType keeps
// its default value.
API_SectElemType SectElemOf(const Element& sectElem)
{
    API_SectElemType record;
    record.parentGuid = sectElem.owner;
    if (const Element* parent = Host::Model::FindElement(std::as_const(Host::GetProject()), sectElem.owner))
        record.parentType = API_ElemType(parent->type, parent->variation);
    return record;
}

// A point that was not stored reads as a default coordinate instead of running past the array.
// With one stored point, index 0 gives that point and index 1 gives API_Coord().
API_Coord PositionAt(const Element& e, UIndex index)
{
    return index < e.position.GetSize() ? e.position[index] : API_Coord();
}

// Counts owned elements of exactly the given type. An owner with two column segments and one other
// element gives 2 for API_ColumnSegmentID.
UInt32 CountOwned(const Element& owner, API_ElemTypeID type)
{
    const Host::Model::Project& project = Host::GetProject();
    // Settings and other records outside the project own nothing; asking the owner index for
    // them would rebuild it after every creation.
    if (Host::Model::FindElement(project, owner.guid) == nullptr) return 0;
    UInt32 count = 0;
    for (const API_Guid& guid : HostImpl::OwnedElements(project, owner.guid)) {
        const Element* part = Host::Model::FindElement(project, guid);
        if (part != nullptr && part->type == type) ++count;
    }
    return count;
}

// Slot value 0 means the surface is not overridden and yields a default record; another value, say
// 12, yields {true, 12}. The slot must exist in the element's surfaces; the callers here use 0 to
// 4.
API_OverriddenAttribute SurfaceAt(const Element& e, UIndex slot)
{
    const API_AttributeIndex index = e.surfaces[slot];
    return index == 0 ? API_OverriddenAttribute() : API_OverriddenAttribute{true, index};
}

// Builds the part that slab, roof and shell records share. Slab and roof copy it into their base
// and add their own fields, while for a shell it is the whole record.
API_StructuredType StructureOf(const Element& e)
{
    API_StructuredType s;
    s.modelElemStructureType = e.record.structure;
    s.composite = e.record.composite;
    s.buildingMaterial = e.record.buildingMaterial;
    s.thickness = e.construction.thickness;
    const Host::Model::ElementDisplay& d = e.display;
    s.pen = d.pen;
    s.contLtype = d.contLtype;
    s.sectContPen = d.sectContPen;
    s.sectContLtype = d.sectContLtype;
    s.cutFillPen = d.cutFillPen;
    s.cutFillBackgroundPen = d.cutFillBackgroundPen;
    s.floorFillPen = d.floorFillPen;
    s.floorFillBGPen = d.floorFillBGPen;
    s.floorFillInd = d.floorFillInd;
    s.use3DHatching = d.use3DHatching;
    s.hatchOrientationType = d.hatchOrientationType;
    // For these types the slots run top, side, bottom. Walls use the same three slots in another
    // sense, see WallOf, so a slot number has a meaning only together with the element type.
    s.topMat = SurfaceAt(e, 0);
    s.sideMat = SurfaceAt(e, 1);
    s.botMat = SurfaceAt(e, 2);
    return s;
}

// Used for column and beam segments alike. The values are matched by position, so their order must
// follow the members of API_AssemblySegmentData.
API_AssemblySegmentData SegmentDataOf(const Element& segment)
{
    const Host::Model::Construction& c = segment.construction;
    return {segment.record.structure, segment.record.buildingMaterial, c.profile, c.nominalHeight, c.nominalWidth,
            c.circular, c.shapeCode, c.homogeneous};
}

API_SlabType SlabOf(const Element& e)
{
    API_SlabType slab;
    // Assigning through a reference to the base fills the shared structure fields and leaves the
    // slab's own members alone, which are set one by one below.
    static_cast<API_StructuredType&>(slab) = StructureOf(e);
    slab.level = e.record.level;
    slab.offsetFromTop = e.placement.topOffset;
    slab.referencePlaneLocation = e.placement.referencePlane;
    slab.showOnStories = e.display.showOnStories;
    return slab;
}

// The library index is looked up from the stored part on each read, so the record reflects the
// project's current library list and not a number saved with the element.
Int32 LibIndOf(const Element& e) { return Host::Model::FindLibraryPartIndex(Host::GetProject(), e.libraryPart); }

// Serves objects and lamps. The last value is the raw surface index of slot 0, where 0 is passed
// on as it is, unlike the override records that SurfaceAt makes.
API_ObjectType ObjectOf(const Element& e)
{
    const Host::Model::ElementRecord& r = e.record;
    return {r.useObjectMaterials, PositionAt(e, 0), r.level, r.angle, LibIndOf(e),
            r.reflected, r.fixedAngle, r.displayKind, r.displayDetail, e.surfaces[0]};
}

// Follows the same scheme as SlabOf: shared structure through the base, then the roof's own shape.
// The edge trim is a pair, kind first and angle second.
API_RoofType RoofOf(const Element& e)
{
    const Host::Model::RoofShape& shape = e.roof;
    API_RoofType roof;
    static_cast<API_StructuredType&>(roof) = StructureOf(e);
    roof.roofClass = shape.roofClass;
    roof.level = e.record.level;
    roof.slopeAngle = shape.slopeAngle;
    roof.pivotBegC = shape.pivotBegin;
    roof.pivotEndC = shape.pivotEnd;
    roof.sideFlag = shape.sideFlag;
    roof.edgeTrim = {shape.edgeTrimKind, shape.edgeTrimAngle};
    return roof;
}

// One builder for windows and doors. The values are positional, and the nested base record with
// the material flag and library index has to come first.
API_WindowType OpeningOf(const Element& e)
{
    const Host::Model::Placement& p = e.placement;
    return {API_OpeningBaseType{e.record.useObjectMaterials, LibIndOf(e)},
            e.owner,
            e.record.location,
            e.record.marker,
            p.lowerHeight,
            p.width,
            p.height,
            p.revealSide,
            p.fixPoint,
            p.fixSide};
}

// Gathers the wall from its record, placement, construction and wall shape. Structure fields are
// copied singly here because the wall record is not filled through the structured base as slabs
// and roofs are.
API_WallType WallOf(const Element& e)
{
    const Host::Model::ElementRecord& r = e.record;
    const Host::Model::WallShape& shape = e.wall;
    API_WallType wall;
    wall.begC = PositionAt(e, 0);
    wall.endC = PositionAt(e, 1);
    wall.modelElemStructureType = r.structure;
    wall.composite = r.composite;
    wall.buildingMaterial = r.buildingMaterial;
    wall.flipped = e.placement.flipped;
    wall.height = e.placement.height;
    wall.thickness = e.construction.thickness;
    wall.profileAttr = e.construction.profile;
    wall.zoneRel = shape.zoneRelation;
    wall.referenceLineLocation = shape.referenceLineLocation;
    // The offset is worked out by WallOffsetOf from the whole element, while the neighbouring
    // values are copied from their stored fields.
    wall.offset = HostImpl::WallOffsetOf(e);
    // A wall without its own end thickness is equally thick at both ends. Thickness 0.3 with no
    // end value reports 0.3 and 0.3; with an end value of 0.2 it reports 0.3 and 0.2.
    wall.thickness1 = shape.thicknessAtEnd.value_or(e.construction.thickness);
    wall.bottomOffset = shape.bottomOffset;
    wall.type = shape.geometry;
    wall.angle = shape.arcAngle;
    wall.profileType = shape.section;
    wall.slantAlpha = shape.slantAlpha;
    wall.slantBeta = shape.slantBeta;
    wall.inclination = shape.inclination;
    wall.logWall = shape.logWall;
    wall.footprintKind = shape.footprintKind;
    wall.offsetFromOutside = shape.offsetFromOutside;
    // From the openings the wall owns, so the flags can never disagree with them.
    const Host::Model::Project& project = Host::GetProject();
    wall.hasDoor = HostImpl::WallHolds(project, e, API_DoorID);
    wall.hasWindow = HostImpl::WallHolds(project, e, API_WindowID);
    wall.relativeTopStory = shape.relativeTopStory;
    wall.topOffset = shape.topOffset;
    // For walls the slots run reference side, opposite side, ends or sides as sidMat. Slot 1 is
    // therefore the opposite face here, where StructureOf reads it as the side.
    wall.refMat = SurfaceAt(e, 0);
    wall.oppMat = SurfaceAt(e, 1);
    wall.sidMat = SurfaceAt(e, 2);
    return wall;
}

// Combines flags from the general record with heights, material and texts from the zone's own
// data. The position falls back to a default coordinate when no point is stored.
API_ZoneType ZoneOf(const Element& e)
{
    const Host::Model::ElementRecord& r = e.record;
    API_ZoneType zone;
    zone.oneMat = r.materialOverride;
    zone.manualPoly = r.manualPolygon;
    zone.refLineFlag = r.byReferenceLine;
    zone.pos = PositionAt(e, 0);
    zone.roomHeight = e.zone.height;
    zone.roomBaseLev = e.zone.baseLevel;
    zone.roomFlrLevOffset = e.zone.levelOffset;
    zone.material = e.zone.material;
    zone.roomName = e.zone.name;
    zone.roomNoStr = e.zone.number;
    return zone;
}

// Flips, heights, slant, a zone's and a panel's point: what the coordinate values read.
void FillPlacement(const Element& e, API_Element& record)
{
    const Host::Model::Placement& p = e.placement;
    // Has to run after FillTypePart, which assigns the whole column, beam and panel members; run
    // before it, the values set here would be lost. Types without a case are left as they are.
    switch (e.type) {
        case API_ColumnID:
            record.column.slantDirectionAngle = p.slantAngle;
            record.column.bottomOffset = p.bottomOffset;
            record.column.coreAnchor = p.anchor;
            record.column.isSlanted = p.slanted;
            break;
        case API_BeamID:
            record.beam.isFlipped = p.flipped;
            record.beam.offset = p.offset;
            record.beam.slantAngle = p.slantAngle;
            record.beam.isSlanted = p.slanted;
            record.beam.curveAngle = p.curveAngle;
            record.beam.verticalCurveHeight = p.verticalCurveHeight;
            record.beam.profileAngle = p.profileAngle;
            record.beam.anchorPoint = p.anchor;
            record.beam.refPen = e.display.refPen;
            record.beam.refLtype = e.display.refLtype;
            record.beam.sectContPen = e.display.sectContPen;
            record.beam.cutFillPen = e.display.cutFillPen;
            record.beam.cutFillBackgroundPen = e.display.cutFillBackgroundPen;
            record.beam.aboveViewLinePen = e.display.aboveViewLinePen;
            record.beam.holeContureOn = e.display.holeContureOn;
            record.beam.showProjection = e.display.showProjection;
            break;
        case API_CurtainWallID:
            record.curtainWall.flipped = p.flipped;
            // The curtain wall's angle in the record comes from the placement's inclination, not
            // from its slant or curve angle.
            record.curtainWall.angle = p.inclination;
            break;
        case API_CurtainWallPanelID:
            // These three members were filled with placeholders by FillTypePart and get their real
            // values here.
            record.cwPanel.pos = PositionAt(e, 0);
            record.cwPanel.height = p.elevation;
            record.cwPanel.segmentIndex = p.segmentIndex;
            break;
        default: break;
    }
}

// The part of the record that belongs to the element's type.
void FillTypePart(const Element& e, API_Element& record)
{
    // Curtain wall parts and segments carry a copy of the header inside their own member, so the
    // record's header must be complete before this function is called.
    const API_Elem_Head& head = record.header;
    const Host::Model::ElementPart& part = e.part;
    const Host::Model::ElementRecord& r = e.record;
    switch (e.type) {
        case API_WallID: record.wall = WallOf(e); break;
        case API_ColumnID:
            // The braces replace the whole column member, which resets what is not listed. The
            // height is therefore set afterwards, and so are the slant and anchor in
            // FillPlacement.
            record.column = {PositionAt(e, 0), r.angle, CountOwned(e, API_ColumnSegmentID)};
            record.column.height = e.construction.height;
            break;
        case API_BeamID:
            // A beam's segment count comes from the elements it owns. For settings that gives 0,
            // and SettingsRecord puts its own count in place.
            record.beam = {PositionAt(e, 0), PositionAt(e, 1), CountOwned(e, API_BeamSegmentID)};
            record.beam.level = r.level;
            break;
        case API_WindowID: record.window = OpeningOf(e); break;
        case API_DoorID: record.door = OpeningOf(e); break;
        case API_ObjectID: record.object = ObjectOf(e); break;
        case API_LampID: record.lamp = ObjectOf(e); break;
        case API_ZoneID: record.zone = ZoneOf(e); break;
        case API_SlabID: record.slab = SlabOf(e); break;
        case API_RoofID: record.roof = RoofOf(e); break;
        case API_ShellID: record.shell = StructureOf(e); break;
        case API_CurtainWallID: record.curtainWall.hasNoParts = !HasCurtainWallParts(e); break;
        case API_CurtainWallFrameID: record.cwFrame = {head, e.owner, part.built, part.merged, part.frameKind}; break;
        // The empty point, 0.0 and 0 stand in for position, height and segment index until
        // FillPlacement sets them.
        case API_CurtainWallPanelID: record.cwPanel = {head, e.owner, part.object, part.built, part.merged, {}, 0.0, 0}; break;
        case API_CurtainWallJunctionID: record.cwJunction = {head, e.owner, part.object, part.built}; break;
        case API_CurtainWallAccessoryID: record.cwAccessory = {head, e.owner, part.object, part.built}; break;
        case API_SectElemID: record.sectElem = SectElemOf(e); break;
        case API_MeshID:
            record.mesh = {e.construction.meshLevel, r.buildingMaterial, e.construction.meshSkirt};
            break;
        case API_MorphID:
            record.morph.buildingMaterial = r.buildingMaterial;
            // Morph data is optional on an element; without it the transformation keeps the
            // default of the fresh record. Dimensions and change markers below are treated the
            // same way.
            if (e.morph) record.morph.tranmat = e.morph->tranmat;
            break;
        case API_HotspotID: record.hotspot = {PositionAt(e, 0), r.pen}; break;
        case API_DrawingID:
            record.drawing = {e.drawing.ratio, PositionAt(e, 0), e.drawing.anchorOwnOrigin, e.drawing.cutWithFrame};
            break;
        case API_ColumnSegmentID: record.columnSegment = HostImpl::ColumnSegmentOf(e, head); break;
        case API_BeamSegmentID: record.beamSegment = HostImpl::BeamSegmentOf(e, head); break;
        case API_DimensionID:
            if (e.dimension) record.dimension = {e.dimension->pen, e.dimension->noteFlag};
            break;
        case API_ChangeMarkerID:
            if (e.changeMarker) record.changeMarker = {e.changeMarker->changeId, e.changeMarker->symbol};
            break;
        // Other types have no member filled here, so their record holds the header and whatever
        // defaults it started with.
        default: break;
    }
}

}  // namespace

namespace HostImpl {

// The first three values are positional; the veneer is added by name afterwards. Used both for a
// segment read by itself and, through the shared header, for the owner's memo.
API_ColumnSegmentType ColumnSegmentOf(const Element& segment, const API_Elem_Head& head)
{
    const Host::Model::Construction& c = segment.construction;
    API_ColumnSegmentType record{head, segment.owner, SegmentDataOf(segment)};
    record.venBuildingMaterial = c.veneerMaterial;
    record.venThick = c.veneerThickness;
    // The stored veneer type is converted by number, so its values must match those of
    // API_VeneerTypeID.
    record.venType = static_cast<API_VeneerTypeID>(c.veneerType);
    return record;
}

// A beam segment has five surface slots, 0 to 4, passed in the order of the record's members. An
// entry of 0 becomes a default, not overridden, attribute.
API_BeamSegmentType BeamSegmentOf(const Element& segment, const API_Elem_Head& head)
{
    return {head,
            segment.owner,
            SegmentDataOf(segment),
            SurfaceAt(segment, 0),
            SurfaceAt(segment, 1),
            SurfaceAt(segment, 2),
            SurfaceAt(segment, 3),
            SurfaceAt(segment, 4)};
}

// Produces the same kind of record for tool settings as ACAPI_Element_Get does for a placed
// element. The header is filled by hand from type, layer and story, and its guid keeps the default
// value.
API_Element SettingsRecord(const Element& settings)
{
    API_Element record;
    record.header.type = API_ElemType(settings.type, settings.variation);
    record.header.layer = settings.layer;
    record.header.floorInd = settings.story;
    FillTypePart(settings, record);
    FillPlacement(settings, record);
    // Settings own no elements: a beam's segments are kept with them.
    if (settings.type == API_BeamID) record.beam.nSegments = settings.segments.GetSize();
    return record;
}

}  // namespace HostImpl

// The caller's guid is the one input; the rest of the record is output. Because the record is
// cleared before the lookup, a failed call also loses what the caller had in it, apart from the
// guid.
GSErrCode ACAPI_Element_Get(API_Element* element)
{
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_Element_Get")) return failure;
    if (element == nullptr) return APIERR_BADPARS;
    // Saved before the record is reset, since the reset wipes the header along with it.
    const API_Guid guid = element->header.guid;
    *element = API_Element();
    element->header.guid = guid;
    // Fills the header first, because FillTypePart copies it into curtain wall parts and segments.
    const GSErrCode err = ACAPI_Element_GetHeader(&element->header);
    if (err != NoError) return err;
    // The dereference relies on the header call having succeeded for this same guid, so keep the
    // early return above it.
    const Element& stored = *Host::Model::FindElement(std::as_const(Host::GetProject()), guid);
    FillTypePart(stored, *element);
    FillPlacement(stored, *element);
    return NoError;
}

namespace {

// The mask names each type field by its record type; aliases of one record stand for it.
GS::Array<GS::UniString> RecordNamesOf(API_ElemTypeID type)
{
    // Window and door accept each other's record name, as do object and lamp, and slab, roof and
    // shell. A door can be masked as "API_WindowType.objLoc". An empty list means no type field of
    // that element can be named, so such a mask entry is refused.
    switch (type) {
        case API_WallID: return {"API_WallType"};
        case API_ColumnID: return {"API_ColumnType"};
        case API_BeamID: return {"API_BeamType"};
        case API_WindowID:
        case API_DoorID: return {"API_WindowType", "API_DoorType"};
        case API_ObjectID:
        case API_LampID: return {"API_ObjectType", "API_LampType"};
        case API_SlabID:
        case API_RoofID:
        case API_ShellID: return {"API_StructuredType", "API_SlabType", "API_RoofType", "API_ShellType"};
        case API_DrawingID: return {"API_DrawingType"};
        default: return {};
    }
}

// A whitelist of what TypeFieldOf lets through. Each name needs a matching branch in
// ApplyTypeField or its helpers; a name added here alone would be accepted and change nothing.
GS::Array<GS::UniString> WritableFieldsOf(API_ElemTypeID type)
{
    switch (type) {
        case API_WallID: return {"begC", "endC", "modelElemStructureType", "composite", "buildingMaterial"};
        case API_ColumnID: return {"origoPos", "axisRotationAngle"};
        case API_BeamID:
            return {"begC", "endC", "level", "offset", "slantAngle", "isSlanted", "curveAngle",
                    "verticalCurveHeight", "profileAngle", "anchorPoint"};
        case API_WindowID:
        case API_DoorID: return {"objLoc"};
        case API_ObjectID:
        case API_LampID: return {"pos", "level", "angle"};
        case API_SlabID:
        case API_RoofID:
        case API_ShellID: return {"modelElemStructureType", "composite", "buildingMaterial"};
        // The ratio is the drawing's scale, set where it is placed from: read only.
        case API_DrawingID: return {"pos", "useOwnOrigoAsAnchor", "isCutWithFrame"};
        default: return {};
    }
}

// The field part of "Record.field" when the record and field are ones the type writes.
bool TypeFieldOf(API_ElemTypeID type, const GS::UniString& masked, GS::UniString& field)
{
    // Tries each record name of the type as a prefix. "API_WallType.begC" has the 13-character
    // prefix "API_WallType.", which leaves "begC" and returns true; "API_WallType.height" leaves
    // "height", which is not writable, and returns false. Use field only after a true result.
    for (const GS::UniString& record : RecordNamesOf(type)) {
        const GS::UniString prefix = record + ".";
        if (!masked.BeginsWith(prefix)) continue;
        field = masked.GetSubstring(prefix.GetLength(), masked.GetLength() - prefix.GetLength());
        for (const GS::UniString& writable : WritableFieldsOf(type))
            if (writable == field) return true;
    }
    return false;
}

// Being listed is not enough: a composite marked as deleted counts as missing even though it is
// still found in the list.
bool CompositeExists(const Host::Model::Project& project, API_AttributeIndex index)
{
    for (const Host::Model::Composite& composite : project.composites)
        if (composite.index == index) return !Host::Model::IsAttributeDeleted(project, API_CompWallID, index);
    return false;
}

// Same rule as for composites: the material has to be found and must not be marked as deleted.
bool BuildingMaterialExists(const Host::Model::Project& project, API_AttributeIndex index)
{
    return Host::Model::FindBuildingMaterial(project, index) != nullptr &&
           !Host::Model::IsAttributeDeleted(project, API_BuildingMaterialID, index);
}

// Fills the gap with default points when the index lies past the end. Setting index 1 on an
// element with no points pushes two, then writes the second, so point 0 stays at API_Coord().
void SetPosition(Element& e, UIndex index, const API_Coord& point)
{
    while (e.position.GetSize() <= index) e.position.Push(API_Coord());
    e.position[index] = point;
}

// A name that is none of the three has no effect, so the wall case can pass every field through
// here, its end points included.
void ApplyStructureField(const GS::UniString& field, const API_StructuredType& from, Host::Model::ElementRecord& to)
{
    if (field == "modelElemStructureType") to.structure = from.modelElemStructureType;
    if (field == "composite") to.composite = from.composite;
    if (field == "buildingMaterial") to.buildingMaterial = from.buildingMaterial;
}

// Copies the three writable structure values of a wall into the shared form, so walls can use
// ApplyStructureField together with slabs, roofs and shells. The other members keep their
// defaults.
API_StructuredType WallStructure(const API_WallType& wall)
{
    API_StructuredType s;
    s.modelElemStructureType = wall.modelElemStructureType;
    s.composite = wall.composite;
    s.buildingMaterial = wall.buildingMaterial;
    return s;
}

// The member is chosen by the type in the caller's own header, so that header has to carry the
// element's type. Slab and roof are reduced to their structured base by the return; a type not
// listed is read from the shell member.
API_StructuredType StructuredPartOf(const API_Element& element)
{
    switch (element.header.type.typeID) {
        case API_WallID: return WallStructure(element.wall);
        case API_SlabID: return element.slab;
        case API_RoofID: return element.roof;
        default: return element.shell;
    }
}

// One test per writable beam field. Values are copied as given; the anchor's range is checked
// later, in ApplyOtherFields.
void ApplyBeamField(const GS::UniString& field, const API_BeamType& beam, Element& to)
{
    Host::Model::Placement& p = to.placement;
    if (field == "begC") SetPosition(to, 0, beam.begC);
    if (field == "endC") SetPosition(to, 1, beam.endC);
    if (field == "level") to.record.level = beam.level;
    if (field == "offset") p.offset = beam.offset;
    if (field == "slantAngle") p.slantAngle = beam.slantAngle;
    if (field == "isSlanted") p.slanted = beam.isSlanted;
    if (field == "curveAngle") p.curveAngle = beam.curveAngle;
    if (field == "verticalCurveHeight") p.verticalCurveHeight = beam.verticalCurveHeight;
    if (field == "profileAngle") p.profileAngle = beam.profileAngle;
    if (field == "anchorPoint") p.anchor = beam.anchorPoint;
}

// Copies one named field from the caller's record into the working copy, choosing the member by
// the type of the element being changed. The name should already have passed TypeFieldOf.
void ApplyTypeField(const GS::UniString& field, const API_Element& from, Element& to)
{
    Host::Model::ElementRecord& r = to.record;
    switch (to.type) {
        case API_WallID:
            if (field == "begC") SetPosition(to, 0, from.wall.begC);
            if (field == "endC") SetPosition(to, 1, from.wall.endC);
            ApplyStructureField(field, StructuredPartOf(from), r);
            break;
        case API_ColumnID:
            if (field == "origoPos") SetPosition(to, 0, from.column.origoPos);
            if (field == "axisRotationAngle") r.angle = from.column.axisRotationAngle;
            break;
        case API_BeamID: ApplyBeamField(field, from.beam, to); break;
        // No name test is needed for windows and doors while objLoc is their single writable
        // field. A second one would need a test here, or it would move the opening too.
        case API_WindowID: r.location = from.window.objLoc; break;
        case API_DoorID: r.location = from.door.objLoc; break;
        case API_ObjectID:
        case API_LampID: {
            // Objects and lamps share a record type but lie in separate members, so the right one
            // is picked before the common fields are copied.
            const API_ObjectType& object = to.type == API_ObjectID ? from.object : from.lamp;
            if (field == "pos") SetPosition(to, 0, object.pos);
            if (field == "level") r.level = object.level;
            if (field == "angle") r.angle = object.angle;
            break;
        }
        case API_DrawingID:
            if (field == "pos") SetPosition(to, 0, from.drawing.pos);
            if (field == "useOwnOrigoAsAnchor") to.drawing.anchorOwnOrigin = from.drawing.useOwnOrigoAsAnchor;
            if (field == "isCutWithFrame") to.drawing.cutWithFrame = from.drawing.isCutWithFrame;
            break;
        // Slabs, roofs and shells arrive here, having nothing writable beyond the three structure
        // fields.
        default: ApplyStructureField(field, StructuredPartOf(from), r); break;
    }
}

// The notes of a dimension's points from the memo; false, nothing changed, when one is refused.
bool ApplyDimensionNotes(const API_ElementMemo& memo, UInt64 memoMask, Element& element)
{
    if (!element.dimension || (memoMask & APIMemoMask_DimElems) == 0) return false;
    GS::Array<Host::Model::DimensionPoint>& points = element.dimension->points;
    // Notes are paired with the dimension's points by index, so the memo must bring exactly one
    // entry per point: three points need three entries, and points cannot be added or removed this
    // way.
    if (memo.dimElems.GetSize() != points.GetSize()) return false;
    for (UIndex i = 0; i < points.GetSize(); ++i) {
        const API_NoteType& note = memo.dimElems[i].note;
        // Pens 1 to 255 are accepted, so 0 is refused as well as 256.
        if (note.notePen < 1 || note.notePen > 255) return false;
        if (note.contentType != API_NoteContent_Measured && note.contentType != API_NoteContent_Custom) return false;
        Host::Model::DimensionNote& stored = points[i].note;
        stored.pen = note.notePen;
        stored.custom = note.contentType == API_NoteContent_Custom;
        // A measured note drops its custom text, so old text cannot come back if the note is
        // switched to custom later.
        stored.customText = stored.custom ? note.contentUStr : GS::UniString();
        stored.flag = note.noteFlag;
    }
    return true;
}

// A dimension's notes, else the GDL parameters; false, nothing changed, when the memo is refused.
bool ApplyMemo(const API_ElementMemo& memo, UInt64 memoMask, Element& element)
{
    // A dimension is finished here whatever the result; it does not fall through to the GDL
    // parameters. Other elements need the parameter bit in the mask and parameters that
    // StoreElementParameters accepts.
    if (element.dimension) return ApplyDimensionNotes(memo, memoMask, element);
    return (memoMask & APIMemoMask_AddPars) != 0 && HostImpl::StoreElementParameters(memo.params, element);
}

// The memo parts a beam may change, alone or in combination. ApplyChangedMemo refuses a mask with
// a bit outside this set.
constexpr UInt64 BeamMemoParts =
    APIMemoMask_BeamSegment | APIMemoMask_AssemblySegmentScheme | APIMemoMask_AssemblySegmentCut;

// A slab's or roof's polygon, a beam's segments, schemes and cuts, or what ApplyMemo writes.
GSErrCode ApplyChangedMemo(const API_ElementMemo& memo, UInt64 memoMask, Element& element,
                           GS::Array<Element>& segments)
{
    const Host::Model::Project& project = Host::GetProject();
    switch (element.type) {
        case API_SlabID:
        case API_RoofID:
            // The mask must be the polygon bit and nothing else. An extra bit is refused instead
            // of ignored, so the caller does not take an unsupported part for written.
            if (memoMask != APIMemoMask_Polygon) return APIERR_BADPARS;
            return HostImpl::ApplyPolygonMemo(project, memo, element);
        case API_BeamID:
            // Clears the permitted bits and refuses the call if something is left over. Segment
            // and cut bits together leave 0 and pass; adding the polygon bit leaves that bit and
            // fails.
            if ((memoMask & ~BeamMemoParts) != 0) return APIERR_BADPARS;
            for (const API_Guid& owned : HostImpl::OwnedElements(project, element.guid)) {
                const Element* part = Host::Model::FindElement(project, owned);
                // Copies are collected, so the memo is applied to them and the stored segments
                // stay untouched until ACAPI_Element_Change writes them back.
                if (part != nullptr && part->type == API_BeamSegmentID) segments.Push(*part);
            }
            // Without segments there is nothing for a beam memo to apply to, so the call is
            // refused.
            if (segments.IsEmpty()) return APIERR_BADPARS;
            return HostImpl::ApplyBeamMemo(project, memo, memoMask, element, segments);
        default: return ApplyMemo(memo, memoMask, element) ? NoError : APIERR_BADPARS;
    }
}

// The field of "Record.field" when the type is built from records and has it.
bool BuildFieldOf(API_ElemTypeID type, const GS::UniString& masked, GS::UniString& field)
{
    // Splits the name as TypeFieldOf does, but tests it against BuildFieldsOf, the list for types
    // built from records. As there, field is meaningful only when the result is true.
    for (const GS::UniString& record : RecordNamesOf(type)) {
        const GS::UniString prefix = record + ".";
        if (!masked.BeginsWith(prefix)) continue;
        field = masked.GetSubstring(prefix.GetLength(), masked.GetLength() - prefix.GetLength());
        for (const GS::UniString& known : HostImpl::BuildFieldsOf(type))
            if (known == field) return true;
    }
    return false;
}

// The header's layer and story.
GSErrCode ApplyHeadField(const GS::UniString& masked, const API_Elem_Head& head, Element& changed, bool& known)
{
    const Host::Model::Project& project = Host::GetProject();
    // Tells the caller whether the name was a header field at all. When it ends up false the
    // result is NoError, and the caller goes on to try the name as a type field.
    known = true;
    if (masked == "API_Elem_Head.layer") {
        changed.layer = head.layer;
        const Host::Model::Layer* layer = Host::Model::FindLayer(project, changed.layer);
        if (layer == nullptr) return APIERR_BADINDEX;
        // A locked target layer stops types built from records; other types may be moved to it. A
        // layer that does not exist is refused for both with the line above.
        return layer->locked && HostImpl::IsBuiltType(changed.type) ? APIERR_LAYER_LOCKED : NoError;
    }
    if (masked == "API_Elem_Head.floorInd" && HostImpl::IsBuiltType(changed.type)) {
        changed.story = head.floorInd;
        // A project without stories accepts story 0 and no other; with stories, the index must
        // belong to one of them.
        const bool exists = project.stories.IsEmpty() ? changed.story == 0
                                                      : Host::Model::FindStory(project, changed.story) != nullptr;
        return exists ? NoError : APIERR_BADINDEX;
    }
    // Reached by other names, and by floorInd on a type not built from records. The latter then
    // fails the type field lookup too and ends as APIERR_BADPARS.
    known = false;
    return NoError;
}

// Fields of the types built from records, by the rules of ACAPI_Element_Create.
GSErrCode ApplyBuiltFields(const API_ElementMask& mask, const API_Element& from, Element& changed)
{
    // Checking waits until every masked field has been applied, so a rule that involves two fields
    // sees both new values and the order of the mask does not matter.
    GS::Array<GS::UniString> checks;
    for (const GS::UniString& masked : mask.fields) {
        bool head = false;
        if (const GSErrCode err = ApplyHeadField(masked, from.header, changed, head); err != NoError) return err;
        if (head) continue;
        GS::UniString field;
        if (!BuildFieldOf(changed.type, masked, field)) return APIERR_BADPARS;
        HostImpl::ApplyBuildField(field, from, changed);
        checks.Push(field);
    }
    for (const GS::UniString& field : checks)
        if (const GSErrCode err = HostImpl::CheckBuildField(Host::GetProject(), field, changed); err != NoError)
            return err;
    return NoError;
}

// Handles the types not built from records. Indices are checked as soon as their field is applied,
// ranges once at the end.
GSErrCode ApplyOtherFields(const API_ElementMask& mask, const API_Element& from, Element& changed)
{
    const Host::Model::Project& project = Host::GetProject();
    for (const GS::UniString& masked : mask.fields) {
        bool head = false;
        if (const GSErrCode err = ApplyHeadField(masked, from.header, changed, head); err != NoError) return err;
        if (head) continue;
        GS::UniString field;
        if (!TypeFieldOf(changed.type, masked, field)) return APIERR_BADPARS;
        ApplyTypeField(field, from, changed);
        // Each index is tested only when the mask names it, so a composite or material that has
        // since been deleted does not block a change to something else.
        if (field == "composite" && !CompositeExists(project, changed.record.composite)) return APIERR_BADINDEX;
        if (field == "buildingMaterial" && !BuildingMaterialExists(project, changed.record.buildingMaterial))
            return APIERR_BADINDEX;
    }
    // The range checks look at the resulting element whatever the mask named, so they also run
    // when the mask is empty and a memo alone was given. Anchors 0 to 8 pass, 9 does not.
    if (changed.placement.anchor < 0 || changed.placement.anchor > 8) return APIERR_BADPARS;
    const API_ModelElemStructureType structure = changed.record.structure;
    if (structure < API_BasicStructure || structure > API_ProfileStructure) return APIERR_BADPARS;
    return NoError;
}

}  // namespace

GSErrCode ACAPI_Element_Change(API_Element* element, const API_ElementMask* mask, API_ElementMemo* memo,
                               UInt64 memoMask, bool /*withDel*/)
{
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_Element_Change")) return failure;
    if (const GSErrCode err = HostImpl::CheckWriteScope("ACAPI_Element_Change"); err != NoError) return err;
    // A memo counts only together with a non-zero mask. An empty field mask is then allowed, but
    // the mask pointer itself is still required.
    const bool withMemo = memo != nullptr && memoMask != 0;
    if (element == nullptr || mask == nullptr || (mask->fields.IsEmpty() && !withMemo)) return APIERR_BADPARS;
    Host::Model::Project& project = Host::GetProject();
    // Looked up as const because nothing is written yet; the writable lookups come after all
    // checks have passed.
    const Element* current = Host::Model::FindElement(std::as_const(project), element->header.guid);
    if (current == nullptr) return APIERR_BADID;
    // Locked, hotlinked, on a locked layer or held by someone else: the host leaves it alone.
    if (HostImpl::IsBuiltType(current->type) &&
        !HostImpl::PassesFilter(project, *current, APIFilt_IsEditable, APIVarId_Generic))
        return APIERR_NOTEDITABLE;
    // Memo and fields are applied to this copy, and an early return simply drops it.
    Element changed = *current;
    GS::Array<Element> segments;
    // The memo goes first, so the masked fields and their checks work on the element as the memo
    // leaves it.
    if (withMemo)
        if (const GSErrCode err = ApplyChangedMemo(*memo, memoMask, changed, segments); err != NoError) return err;
    const bool built = HostImpl::IsBuiltType(changed.type);
    const GSErrCode err =
        built ? ApplyBuiltFields(*mask, *element, changed) : ApplyOtherFields(*mask, *element, changed);
    if (err != NoError) return err;
    // Runs after the checks, on values that have been accepted, and before the element is stored.
    if (built) HostImpl::NormaliseBuilt(changed);
    // From here on the project is written and no error is returned, so a new check belongs above
    // this loop. The list is empty unless a beam's memo was applied.
    for (Element& segment : segments) {
        Element& stored = *Host::Model::FindElement(project, segment.guid);
        // An unchanged segment is neither written nor stamped, so changing one of three segments
        // stamps that one.
        if (stored == segment) continue;
        stored = std::move(segment);
        HostImpl::StampElement(stored);
    }
    Element& stored = *Host::Model::FindElement(project, changed.guid);
    stored = std::move(changed);
    // Unlike its segments, the element itself is stamped on every successful call, even if its
    // values turn out the same.
    HostImpl::StampElement(stored);
    return NoError;
}

// The header is input and output: its type says what to look for, and it is replaced by the header
// of the first match. If nothing matches, it stays as the caller passed it.
GSErrCode ACAPI_Element_SearchElementByCoord(const API_Coord3D* coord, API_ElemFilterFlags filterBits,
                                             double /*height*/, API_Elem_Head* element)
{
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_Element_SearchElementByCoord")) return failure;
    if (coord == nullptr || element == nullptr) return APIERR_BADPARS;
    // A point on a face, or at the top of a wall a zone reaches, must still find the wall.
    constexpr double WallTolerance = 0.001;
    const API_ElemType wanted = element->type;
    // The candidates are gathered in plan; the height enters only through the wall test below.
    const API_Coord point{coord->x, coord->y};
    Host::Model::Project& project = Host::GetProject();
    for (const Element* candidate : HostImpl::ElementsNear(project, wanted.typeID, point, WallTolerance)) {
        const Element& e = *candidate;
        // The place first: it rules out nearly every element, and more cheaply than the filter.
        if (e.type == API_WallID) {
            // A wall must hold the point within its footprint and also span its height, each with
            // the tolerance of 0.001. A point inside the outline but well above the top is
            // therefore not a hit.
            if (!HostImpl::WallFootprintContains(e, point, WallTolerance)) continue;
            if (!HostImpl::WallSpansHeight(project, e, coord->z, WallTolerance)) continue;
        } else if (!HostImpl::PolygonContains(e, point) && !HostImpl::IsNearPosition(e, point)) {
            continue;
        }
        // The variation is tested here because the candidates were requested by type id alone.
        if (!HostImpl::PassesFilter(project, e, filterBits, wanted.variationID)) continue;
        // Filled in a local header first, so a failing header call leaves the caller's record
        // unchanged.
        API_Elem_Head head;
        head.guid = e.guid;
        const GSErrCode err = ACAPI_Element_GetHeader(&head);
        if (err != NoError) return err;
        *element = head;
        return NoError;
    }
    return APIERR_BADID;
}

// The result is written only after the guid has been found and proved to be a panel; on an error
// the caller's flag keeps its value. An unknown guid and an element of another type give different
// codes.
GSErrCode ACAPI_Element_IsCWPanelDegenerate(const API_Guid& panelGuid, bool* isDegenerate)
{
    if (isDegenerate == nullptr) return APIERR_BADPARS;
    const Element* panel = Host::Model::FindElement(std::as_const(Host::GetProject()), panelGuid);
    if (panel == nullptr) return APIERR_BADID;
    if (panel->type != API_CurtainWallPanelID) return APIERR_BADELEMENTTYPE;
    *isDegenerate = panel->part.degenerate;
    return NoError;
}
