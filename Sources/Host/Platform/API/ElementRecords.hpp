#pragma once
// Element records: the header and the type-specific parts of an element, read whole with
// ACAPI_Element_Get. Each type's part is filled only for an element of that type.
#include "API/APIGuid.hpp"
#include "API/Coords.hpp"
#include "API/ElementFilter.hpp"
#include "API/Elements.hpp"
#include "GS/HashSet.hpp"
#include "GS/UniString.hpp"
#include "GS/Types.hpp"

// ---- walls, columns, beams, openings, objects, zones, structured elements ----

// How a structured element is built: of one building material, of a composite or of a profile.
enum API_ModelElemStructureType : Int32 {
    API_BasicStructure = 0,
    API_CompositeStructure = 1,
    API_ProfileStructure = 2,
};

// A surface material that replaces the one the structure gives, where overridden is set.
struct API_OverriddenAttribute {
    bool overridden = false;
    API_AttributeIndex attributeIndex = 0;

    bool operator==(const API_OverriddenAttribute& o) const
    {
        return overridden == o.overridden && attributeIndex == o.attributeIndex;
    }
    bool operator!=(const API_OverriddenAttribute& o) const { return !(*this == o); }
};

constexpr Int32 APIWtyp_Normal = 0;
constexpr Int32 APIWtyp_Trapez = 1;
constexpr Int32 APIWtyp_Poly = 2;
constexpr Int32 APISect_Normal = 0;
constexpr Int32 APISect_Poly = 1;
constexpr Int32 APISect_Slanted = 3;
constexpr Int32 APISect_Trapez = 5;

struct API_WallType {
    API_Coord begC;
    API_Coord endC;
    API_ModelElemStructureType modelElemStructureType = API_BasicStructure;
    API_AttributeIndex composite = 0;
    API_AttributeIndex buildingMaterial = 0;
    bool flipped = false;  // drawn mirrored about its reference line
    double height = 0.0;   // metres
    double thickness = 0.0;             // metres
    API_AttributeIndex profileAttr = 0;  // with a profile structure
    // How the wall meets zones: 0 it bounds them, 1 it is cut out of their area, 2 no effect.
    Int32 zoneRel = 0;
    // Where the reference line lies across the wall: 0 the outside face, 1 the centre, 2 the
    // inside face (the sides as seen unflipped).
    Int32 referenceLineLocation = 0;
    double offset = 0.0;        // of the first face from the reference line, metres
    double thickness1 = 0.0;    // at the end; thickness is the one at the start
    double bottomOffset = 0.0;  // of the base above the home story, metres
    // The footprint: 0 a straight box, 1 a trapezoid (thickness1 differs), 2 a polygon of its
    // own (the polygon memo).
    Int32 type = APIWtyp_Normal;
    double angle = 0.0;  // of the arc a curved wall follows, radians; 0 straight
    // The section across the wall: 0 upright, 1 a profile, 3 one face slanted, 5 both faces
    // slanted (slantAlpha, slantBeta).
    Int32 profileType = APISect_Normal;
    double slantAlpha = 1.5707963267948966;  // the first face's angle to the horizontal, radians; π/2 upright
    double slantBeta = 1.5707963267948966;   // the second face's
    // Lean of the whole wall from the vertical, radians; 0 upright. Walls of logs and walls
    // whose footprint the reference line does not describe carry the two values below.
    double inclination = 0.0;
    bool logWall = false;
    Int16 footprintKind = 0;
    double offsetFromOutside = 0.0;  // a straight basic wall: 0
    bool hasDoor = false;    // holds doors
    bool hasWindow = false;  // holds windows
    Int16 relativeTopStory = 0;  // the story its top is linked to, relative to its own; 0 none
    double topOffset = 0.0;      // of the top below the linked story, metres; with a top link only
    // The reference-side, opposite-side and edge surfaces.
    API_OverriddenAttribute refMat;
    API_OverriddenAttribute oppMat;
    API_OverriddenAttribute sidMat;
};

struct API_ColumnType {
    API_Coord origoPos;
    double axisRotationAngle = 0.0;  // radians
    UInt32 nSegments = 0;
    double slantDirectionAngle = 0.0;  // radians; the section turns by both angles together
    double height = 0.0;               // metres
    double bottomOffset = 0.0;         // of the base above its story, metres
    // Where the origin sits in the section: 0-8 row by row from the bottom left, 4 the centre.
    Int32 coreAnchor = 0;
    bool isSlanted = false;
};

struct API_BeamType {
    API_Coord begC;
    API_Coord endC;
    UInt32 nSegments = 0;
    bool isFlipped = false;
    double level = 0.0;   // of the reference axis above the home story, metres
    double offset = 0.0;  // the body shifted sideways from the reference line, metres
    double slantAngle = 0.0;  // radians
    bool isSlanted = false;
    double curveAngle = 0.0;  // radians; 0 for a straight beam
    double verticalCurveHeight = 0.0;  // metres
    double profileAngle = 0.0;  // radians: the section turned about the axis
    // Where the reference axis sits in the section: 0-8 row by row from the bottom left, so
    // the top lies at the level for 6-8.
    Int32 anchorPoint = 0;
    // How the plan shows it.
    short refPen = 1;
    API_AttributeIndex refLtype = 1;
    short sectContPen = 1;
    short cutFillPen = 1;
    short cutFillBackgroundPen = 0;
    short aboveViewLinePen = 1;
    bool holeContureOn = true;  // holes drawn on the plan
    Int32 showProjection = 0;   // 0 the home story's cut, 1 to the floor plan range, 2 everything
};

// A segment of a column or beam: a separate element owned by it.
// How one segment of a column or beam is built; the nominal sizes are those of its cross-section.
struct API_AssemblySegmentData {
    API_ModelElemStructureType modelElemStructureType = API_BasicStructure;
    API_AttributeIndex buildingMaterial = 0;  // basic segments
    API_AttributeIndex profileAttr = 0;       // profile segments
    double nominalHeight = 0.0;               // metres: the depth of the section
    double nominalWidth = 0.0;
    bool isCircular = false;
    Int32 shapeCode = 0;       // 0: a plain rectangle
    bool isHomogeneous = true;  // the section stays the same along the segment
};

// Which part of the structure a column's veneer belongs to.
enum API_VeneerTypeID : Int32 {
    APIVeneer_Core = 0,
    APIVeneer_Finish = 1,
    APIVeneer_Other = 2,
};

struct API_ColumnSegmentType {
    API_Elem_Head head;
    API_Guid owner;
    API_AssemblySegmentData assemblySegmentData;
    API_AttributeIndex venBuildingMaterial = 0;
    double venThick = 0.0;  // metres; 0 for none
    API_VeneerTypeID venType = APIVeneer_Core;
};

struct API_BeamSegmentType {
    API_Elem_Head head;
    API_Guid owner;
    API_AssemblySegmentData assemblySegmentData;
    // The surfaces of its four sides and its ends.
    API_OverriddenAttribute leftMaterial;
    API_OverriddenAttribute topMaterial;
    API_OverriddenAttribute rightMaterial;
    API_OverriddenAttribute bottomMaterial;
    API_OverriddenAttribute endsMaterial;
};

// A hole through a beam (memo APIMemoMask_BeamHole).
struct API_Beam_Hole {
    Int32 holeType = 0;    // 0: a rectangle, 1: a circle of diameter width
    double centerx = 0.0;  // along the axis from the beam's start, metres
    double centerz = 0.0;  // above the reference axis, metres
    double width = 0.0;
    double height = 0.0;
};

// How a beam's end is cut (memo APIMemoMask_AssemblySegmentCut: the start, then the end).
constexpr Int32 APIAssemblySegmentCut_Square = 1;  // square to the axis
struct API_AssemblySegmentCutData {
    Int32 cutType = APIAssemblySegmentCut_Square;
    double customAngle = 0.0;  // radians, for any other cut type
};

struct API_OpeningBaseType {
    bool useObjMaterials = true;  // the library part's own materials, not overridden ones
    Int32 libInd = 0;             // the library part (ACAPI_LibraryPart_Get); 0 for none
};

// Windows and doors.
struct API_WindowType {
    API_OpeningBaseType openingBase;
    API_Guid owner;       // the wall (or curtain wall) the opening sits in
    double objLoc = 0.0;  // distance along the owner wall, metres
    API_Guid markerGuid;  // the element drawing the opening's marker; null for none
    double lower = 0.0;   // sill above the wall's base, metres
    double width = 0.0;
    double height = 0.0;
    bool revealSide = false;  // placed from the wall's second face
    // Which point of the opening objLoc names (0 its centre), and which side that point is
    // measured from (0 the wall's start).
    Int32 fixPoint = 0;
    Int16 fixSide = 0;
};
using API_DoorType = API_WindowType;

// Objects and lamps.
struct API_ObjectType {
    bool useObjMaterials = true;
    API_Coord pos;
    double level = 0.0;  // above the story, metres
    double angle = 0.0;  // radians
    Int32 libInd = 0;    // the library part (ACAPI_LibraryPart_Get); 0 for none
    bool reflected = false;   // mirrored about the part's own y axis
    bool fixedAngle = false;  // keeps its angle on the plan when the view turns
    // How the plan symbol is shown: kind 257 with detail 1 is the part's own symbol, as drawn.
    Int16 displayKind = 0;
    Int16 displayDetail = 0;
    API_AttributeIndex mat = 0;  // the surface used where the part's own materials are not
};
using API_LampType = API_ObjectType;

struct API_ZoneType {
    bool oneMat = false;       // one material overrides the zone's surfaces
    bool manualPoly = false;   // drawn by hand, not from the surrounding walls
    bool refLineFlag = false;  // follows the walls' reference lines
    API_Coord pos;             // the zone's reference point
    double roomHeight = 0.0;   // metres
    double roomBaseLev = 0.0;  // of the floor above the home story, metres
    double roomFlrLevOffset = 0.0;  // added to the base level where the floor is finished, metres
    Int16 material = 0;        // the zone's surface material
    GS::UniString roomName;    // the zone's name
    GS::UniString roomNoStr;   // the zone's number, as the user typed it
};

struct API_MeshType {
    double level = 0.0;  // of the mesh's base plane above its story, metres
    API_AttributeIndex buildingMaterial = 0;
    // How the body is built: 1 a solid with its base plane, 2 the top surface with a skirt down
    // to the base, 3 the top surface only.
    Int16 skirt = 3;
};

struct API_MorphType {
    API_AttributeIndex buildingMaterial = 0;
    // Places the body (memo morphBody) in the model: the body's vertices are in its own
    // coordinates.
    API_Tranmat tranmat;
};

// Slabs, roofs and shells share the structure fields of walls.
struct API_StructuredType {
    API_ModelElemStructureType modelElemStructureType = API_BasicStructure;
    API_AttributeIndex composite = 0;
    API_AttributeIndex buildingMaterial = 0;
    double thickness = 0.0;  // metres
    // How the plan and sections show it.
    short pen = 1;
    API_AttributeIndex contLtype = 1;
    short sectContPen = 1;
    API_AttributeIndex sectContLtype = 1;
    short cutFillPen = 1;
    short cutFillBackgroundPen = 0;
    short floorFillPen = 1;
    short floorFillBGPen = 0;
    API_AttributeIndex floorFillInd = 0;
    bool use3DHatching = false;
    Int32 hatchOrientationType = 0;  // 0 fits the project origin, 1 the element, 2 a custom angle
    // The top, edge and bottom surfaces.
    API_OverriddenAttribute topMat;
    API_OverriddenAttribute sideMat;
    API_OverriddenAttribute botMat;
};
// A slab is read as a structured element too, hence the base.
struct API_SlabType : API_StructuredType {
    double level = 0.0;          // of the reference plane above the home story, metres
    double offsetFromTop = 0.0;  // of the top above the reference plane, metres
    // Where the reference plane lies: 0 the top, 1 the core's top, 2 the core's bottom, 3 the bottom.
    Int32 referencePlaneLocation = 0;
    Int32 showOnStories = 0;  // 0 the stories the settings name, 1 the home story only
};
// How an edge of a roof's or slab's outline is cut: 0 plumb, 1 square to the roof plane (a
// slab's: plumb), 2 level, 3 at the angle.
struct API_EdgeTrim {
    Int32 kind = 0;
    double angle = 1.5707963267948966;  // between the plane and the cut, radians, in (0, π)

    bool operator==(const API_EdgeTrim& o) const { return kind == o.kind && angle == o.angle; }
    bool operator!=(const API_EdgeTrim& o) const { return !(*this == o); }
};

constexpr Int32 API_PlaneRoofClass = 0;     // one plane over the outline
constexpr Int32 API_PolyRoofClass = 1;      // several planes; their data is not kept
// A roof is read as a structured element too, hence the base. A single-plane roof rises from
// its pivot line, at level, by slopeAngle to the side the flag names.
struct API_RoofType : API_StructuredType {
    Int32 roofClass = API_PlaneRoofClass;
    double level = 0.0;       // of the pivot line above the home story, metres
    double slopeAngle = 0.0;  // radians, in (−π/2, π/2)
    API_Coord pivotBegC;
    API_Coord pivotEndC;
    Int32 sideFlag = 0;  // 1: the plane rises on the left of the pivot line, seen from its start
    API_EdgeTrim edgeTrim;
};
using API_ShellType = API_StructuredType;

// ---- compound elements and their parts ----

struct API_CurtainWallType {
    bool hasNoParts = false;  // no frame, panel, junction or accessory belongs to it
    bool flipped = false;
    double angle = 90.0;      // inclination in degrees; 90 upright
};

// Curtain-wall parts are separate elements owned by their curtain wall. A part that is not
// built (switched off) keeps its record; a merged panel or frame lives on only as a record of
// the part it was merged into. Panels, junctions and accessories are drawn by an object
// element that carries their GDL parameters (objectGuid).
struct API_CWPanelType {
    API_Elem_Head head;
    API_Guid owner;       // the curtain wall
    API_Guid objectGuid;  // the object with the panel's parameters
    bool built = true;
    bool merged = false;
    API_Coord pos;            // the panel's reference point
    double height = 0.0;      // its own height value, metres
    Int32 segmentIndex = 0;   // the curtain-wall segment it sits on
};

// One segment of a curtain wall's base line (memo APIMemoMask_CWallSegments).
struct API_CWSegmentType {
    API_Coord begC;
    API_Coord endC;
};

struct API_CWFrameType {
    API_Elem_Head head;
    API_Guid owner;
    bool built = true;
    bool merged = false;
    Int32 kind = 1;  // 0: an empty frame slot with no profile
};

struct API_CWJunctionType {
    API_Elem_Head head;
    API_Guid owner;
    API_Guid objectGuid;
    bool built = true;
};

struct API_CWAccessoryType {
    API_Elem_Head head;
    API_Guid owner;
    API_Guid objectGuid;
    bool built = true;
};

// One part of a stair (riser, tread, structure) or of a railing (rails, posts, balusters,
// panels, ends ...). A stair without risers keeps its risers as records that are not built.
struct API_CompoundPartType {
    API_Elem_Head head;
    API_Guid owner;  // the stair or railing
    bool built = true;
};

// A section element: what an element looks like in a section, elevation or 3D document. It
// stands for its parent element.
struct API_SectElemType {
    API_Guid parentGuid;
    API_ElemType parentType;  // with the parent's variation and class
};

// Linear dimensions; their points are in the memo (APIMemoMask_DimElems).
struct API_DimensionType {
    short pen = 1;       // the dimension's pen number
    UInt8 noteFlag = 0;  // the note setting rewritten segment notes take
};

// A change marker on a layout or drawing: its change identifier text and the marker symbol (an
// object element) that carries the marker's GDL parameters. Its outline is the polygon memo.
struct API_ChangeMarkerType {
    GS::UniString changeId;
    API_Guid markerGuid;
};

// A hotspot: a point mark in the database it is placed in.
struct API_HotspotType {
    API_Coord pos;
    short pen = 1;  // 1-255
};

// A drawing placed on a layout. Its own coordinates (those of its database, APIWind_DrawingID,
// named by the drawing's GUID) are put on the layout scaled by ratio and moved by pos.
struct API_DrawingType {
    double ratio = 1.0;  // layout length / drawing length
    API_Coord pos;       // where the anchor lies on the layout
    bool useOwnOrigoAsAnchor = false;  // the anchor is the drawing's own origin
    bool isCutWithFrame = true;        // the drawing is clipped by its frame
};

struct API_ElementMemo;

// ---- the record ----

struct API_Element {
    API_Elem_Head header;
    API_WallType wall;
    API_ColumnType column;
    API_BeamType beam;
    API_WindowType window;
    API_DoorType door;
    API_ObjectType object;
    API_LampType lamp;
    API_ZoneType zone;
    API_SlabType slab;
    API_RoofType roof;
    API_ShellType shell;
    API_CurtainWallType curtainWall;
    API_CWPanelType cwPanel;
    API_CWFrameType cwFrame;
    API_CWJunctionType cwJunction;
    API_CWAccessoryType cwAccessory;
    API_SectElemType sectElem;
    API_MeshType mesh;
    API_MorphType morph;
    API_ColumnSegmentType columnSegment;
    API_BeamSegmentType beamSegment;
    API_DimensionType dimension;
    API_ChangeMarkerType changeMarker;
    API_HotspotType hotspot;
    API_DrawingType drawing;
};

// Which fields of a record ACAPI_Element_Change writes: ACAPI_ELEMENT_MASK_SET(mask,
// API_WallType, begC) names the wall's start, ACAPI_ELEMENT_MASK_SET(mask, API_Elem_Head, layer)
// the layer. The part a type field belongs to is the element's own type.
struct API_ElementMask {
    GS::HashSet<GS::UniString> fields;
};
#define ACAPI_ELEMENT_MASK_CLEAR(mask) ((mask).fields.Clear())
#define ACAPI_ELEMENT_MASK_SET(mask, recordType, field) ((mask).fields.Add(GS::UniString(#recordType "." #field)))

// Reads the element named by element->header.guid: the header and its type's part; every
// other part is reset. APIERR_BADID for an unknown element.
GSErrCode ACAPI_Element_Get(API_Element* element);

// Writes the masked fields of the element named by element->header.guid (a drawing's pos,
// useOwnOrigoAsAnchor and isCutWithFrame among them; its ratio is read only); nothing is written
// when any of them is refused. Walls, windows, doors, slabs, beams, roofs, objects and lamps
// write every field ACAPI_Element_Create takes, by the same rules (API_Elem_Head floorInd too;
// a wall's or beam's reference line, a window's owner and a roof's class are refused when that
// would break the rules). APIERR_BADID for an unknown element, APIERR_BADPARS for an empty
// mask, a field the element's type has not or a value Create refuses, APIERR_BADINDEX for a
// layer, story, composite, building material or surface the project has not.
// With a memo and a memoMask, the element mask may be empty, and the memo's parts the mask
// names are written as well:
// - a slab's or roof's polygon (APIMemoMask_Polygon) with its vertexIDs, edgeTrims and
//   sideMaterials, checked as Create checks them;
// - a beam's segments (APIMemoMask_BeamSegment: as many as it has, each written to the segment
//   element in order), schemes (APIMemoMask_AssemblySegmentScheme) and cuts
//   (APIMemoMask_AssemblySegmentCut);
// - the GDL parameters (APIMemoMask_AddPars) of objects, lamps, windows, doors and the like,
//   refused with APIERR_BADPARS as ACAPI_Element_ChangeMemo refuses them;
// - a dimension's points (APIMemoMask_DimElems; the other bits of the mask are ignored for a
//   dimension): each point's note takes its pen (1-255), content type, custom text and flag; the
//   base elements and measured values stay. APIERR_BADPARS for a mask without that bit, another
//   number of points, a bad pen or content type.
// A memo part the element's type has not is APIERR_BADPARS.
GSErrCode ACAPI_Element_Change(API_Element* element, const API_ElementMask* mask,
                               API_ElementMemo* memo = nullptr, UInt64 memoMask = 0, bool withDel = false);

// The tool's default settings of element->header.type: header (layer, story), type part and,
// when memo is given, its GDL parameters and a beam's segments, cuts, holes and schemes (one
// scheme per segment, sharing the length equally). A type without settings in the project gets an
// empty record on layer 1. APIERR_BADELEMENTTYPE for a type the project file cannot name.
GSErrCode ACAPI_Element_GetDefaults(API_Element* element, API_ElementMemo* memo);

// Places a new element from the record (header: type, layer, story; the type's part) and the
// memo, inside an undoable command. The new element is put in the current database; its GUID is
// written to element->header.guid.
// - objects and lamps: position, level, angle, mat and library part (object.libInd), with the
//   memo's GDL parameters (the part's defaults when the memo has none);
// - hotspots: pos and pen (1-255);
// - walls: every field but the ones read from what the wall holds (hasDoor, hasWindow); the
//   reference line must have a length, height and thickness be positive (thickness1 too for a
//   trapezoid), type 0 or 1, profileType 0, 3 or 5 with slant angles in (0, π), zoneRel 0-2,
//   referenceLineLocation 0-2; no memo;
// - windows and doors: in their owner wall, with libInd, objLoc within the wall's length, width
//   and height positive, lower, fixPoint and fixSide, revealSide, and the memo's GDL parameters;
// - slabs: the memo's polygon (with vertexIDs, edgeTrims and sideMaterials when given: a zero or
//   repeated vertex id gets a new one), thickness positive, level, offsetFromTop,
//   referencePlaneLocation 0-3, the display values and the three surfaces;
// - beams: begC to endC with a length, the memo's segments (nSegments of them, at least one),
//   one scheme per segment and two end cuts, the display values;
// - roofs: one plane (roofClass 0) with a pivot line of some length, slopeAngle in (−π/2, π/2),
//   sideFlag, edgeTrim of kind 0, 1 or 3 with an angle in (0, π), thickness positive, the memo's
//   polygon as for slabs (each edge trim of kind 0-3), the display values and the three surfaces.
// A structure's building material, composite (allowed for the type by its usage bits) or
// profile and every overridden surface must exist.
// APIERR_BADELEMENTTYPE for another type; APIERR_BADINDEX for a library part, layer, story or
// attribute the project has not; APIERR_LAYER_LOCKED on a locked layer; APIERR_BADID for a
// missing owner wall; APIERR_BADPARS for any other refused value, a missing or malformed memo
// part or a bad parameter list. Nothing is made when anything is refused.
GSErrCode ACAPI_Element_Create(API_Element* element, API_ElementMemo* memo);

// Removes the elements, all or none: APIERR_BADID for an unknown one, APIERR_NOTEDITABLE for
// one that is locked, hotlinked, on a locked layer or reserved by someone else. They leave the
// selection and their groups.
GSErrCode ACAPI_Element_Delete(const GS::Array<API_Guid>& elemGuids);

// The first element of element->header.type (a generic variation and a null class match
// any) that passes the filter bits and lies at the position. A wall is found when the point
// lies on or within its footprint (the band its thickness, offset and flip make along its
// reference line or arc, or its own polygon), 1 mm either way, and z lies between its bottom
// (its story's level + bottomOffset) and its top (+ height), 1 mm either way. Any other
// element: its polygon contains the point, or its reference point or axis is within 1 cm of
// it; z is not looked at. height is not looked at. The found element's header is written;
// APIERR_BADID when there is none, APIERR_BADPARS for a null argument.
GSErrCode ACAPI_Element_SearchElementByCoord(const API_Coord3D* coord, API_ElemFilterFlags filterBits,
                                             double height, API_Elem_Head* element);
