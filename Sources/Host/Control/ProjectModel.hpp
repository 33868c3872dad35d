#pragma once
// The host's in-memory project: plain records in tables keyed by GUID (tables keep insertion
// order, so everything enumerated from them comes out the same on every run).
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>

#include "API/APIGuid.hpp"
#include "API/Attributes.hpp"
#include "API/Coords.hpp"
#include "API/ElementMemo.hpp"
#include "API/ElementRecords.hpp"
#include "API/Elements.hpp"
#include "API/GeoLocation.hpp"
#include "API/Properties.hpp"
#include "GS/Array.hpp"
#include "GS/HashTable.hpp"
#include "GS/Types.hpp"
#include "GS/UniString.hpp"
#include "ProjectWorkspace.hpp"
#include "RecordTable.hpp"
// Placement of elements for their coordinate values.
#include "ElementConstruction.hpp"
#include "ElementLook.hpp"
#include "ElementPlacement.hpp"
#include "Host3DModel.hpp"
#include "Dimensions.hpp"  // linear dimensions
#include "MepModel.hpp"
#include "RoofShape.hpp"
#include "WallShape.hpp"

namespace Host {
namespace Model {

struct ProjectInfo {
    GS::UniString name;
    GS::UniString path;
    bool untitled = true;
    bool teamwork = false;
    short userId = 1;  // my Teamwork member id

    bool operator==(const ProjectInfo& o) const;
};

// The working units' decimal places and the calculation units' use of shown numbers.
struct UnitPreferences {
    Int16 lengthDecimals = 0;
    Int16 areaDecimals = 2;
    Int16 volumeDecimals = 2;
    Int16 angleDecimals = 2;
    bool useDisplayedValues = false;

    bool operator==(const UnitPreferences& o) const;
    bool operator!=(const UnitPreferences& o) const { return !(*this == o); }
};

struct Story {
    short index = 0;
    GS::UniString name;
    double level = 0.0;  // metres

    bool operator==(const Story& o) const;
};

struct Layer {
    API_AttributeIndex index = 0;  // 1-based
    GS::UniString name;
    bool hidden = false;
    bool locked = false;
    API_Guid guid;

    bool operator==(const Layer& o) const;
};

// ---- attributes besides layers: each table by index (1-based), names unique per type ----

struct LineType {
    API_AttributeIndex index = 0;
    GS::UniString name;
    API_Guid guid;

    bool operator==(const LineType& o) const;
};

struct Fill {
    API_AttributeIndex index = 0;
    GS::UniString name;
    API_Guid guid;

    bool operator==(const Fill& o) const;
};

struct Composite {
    API_AttributeIndex index = 0;
    GS::UniString name;
    API_Guid guid;
    Int16 usage = APICWall_ForAll;  // which structured elements may use it (APICWall_For*)
    GS::Array<Skin> skins;          // outside first

    bool operator==(const Composite& o) const;
};

// A surface material.
struct Surface {
    API_AttributeIndex index = 0;
    GS::UniString name;
    API_Guid guid;

    bool operator==(const Surface& o) const;
};

struct Profile {
    API_AttributeIndex index = 0;
    GS::UniString name;
    API_Guid guid;

    bool operator==(const Profile& o) const;
};

// ---- properties ----

enum class ValueType { Integer, Real, Text, Boolean };
enum class CollectionType { Single, List, SingleEnum, MultiEnum };
enum class MeasureType { Default, Length, Area, Volume, Angle };

// One primitive value; only the member of its type is meaningful.
struct Variant {
    ValueType type = ValueType::Text;
    Int32 intValue = 0;
    double realValue = 0.0;
    bool boolValue = false;
    GS::UniString textValue;

    bool operator==(const Variant& o) const;
    bool operator!=(const Variant& o) const { return !(*this == o); }
};

Variant MakeVariant(ValueType type);  // the zero value of the type
Variant MakeInteger(Int32 value);
Variant MakeReal(double value);
Variant MakeText(const GS::UniString& value);
Variant MakeBoolean(bool value);

// A property value shaped by its definition's collection type: a single value holds one
// variant, a list any number; enumerations hold the keys of the chosen values (a single
// choice at most one).
struct PropertyValue {
    GS::Array<Variant> variants;
    GS::Array<API_Guid> keys;

    bool operator==(const PropertyValue& o) const;
    bool operator!=(const PropertyValue& o) const { return !(*this == o); }
};

// An attribute like those above, here for its classification and property values.
struct BuildingMaterial {
    API_AttributeIndex index = 0;
    GS::UniString name;
    API_Guid guid;
    GS::UniString id;
    GS::UniString description;
    GS::UniString manufacturer;
    double density = 0.0;
    API_AttributeIndex cutFill = 0;  // a fill's index; 0 for none
    API_AttributeIndex surface = 0;  // a surface's index; 0 for none
    // Classification system GUID -> item GUID, in the project's order.
    GS::HashTable<API_Guid, API_Guid> classification;
    // Definition GUID -> stored value; a definition not in here reads its default.
    GS::HashTable<API_Guid, PropertyValue> properties;

    bool operator==(const BuildingMaterial& o) const;
};

struct EnumValue {
    API_Guid key;
    Variant displayValue;
    std::optional<Variant> nonDisplayValue;

    bool operator==(const EnumValue& o) const;
};

struct PropertyGroup {
    API_Guid guid;
    GS::UniString name;
    GS::UniString description;
    // The project's own (2) or a built-in one, static (0) or dynamic (1).
    API_PropertyGroupType groupType = API_PropertyCustomGroupType;

    bool operator==(const PropertyGroup& o) const;
};

struct PropertyDefinition {
    API_Guid guid;
    API_Guid group;
    GS::UniString name;
    GS::UniString description;  // where users write their rules
    ValueType valueType = ValueType::Text;
    CollectionType collectionType = CollectionType::Single;
    MeasureType measureType = MeasureType::Default;
    PropertyValue defaultValue;
    // The default's expression texts; the host does not evaluate them.
    GS::Array<GS::UniString> expressions;
    GS::Array<EnumValue> enumValues;
    bool editable = true;
    // A built-in definition: listed and read, never changed by an add-on.
    bool builtIn = false;
    // Classification items the definition applies to; every element when availableForAll.
    bool availableForAll = true;
    GS::Array<API_Guid> availability;

    bool operator==(const PropertyDefinition& o) const;
};

// ---- classifications ----

struct ClassificationSystem {
    API_Guid guid;
    GS::UniString name;
    GS::UniString version;
    GS::UniString description;
    GS::UniString source;
    UInt64 date = 0;  // seconds since 1970-01-01 UTC, a whole day

    bool operator==(const ClassificationSystem& o) const;
};

// Items are kept flat; an item's children are the items naming it as parent, in table order.
struct ClassificationItem {
    API_Guid guid;
    API_Guid system;
    API_Guid parent;  // null for a root item
    GS::UniString id;
    GS::UniString name;
    GS::UniString description;

    bool operator==(const ClassificationItem& o) const;
};

// ---- IFC ----

enum class IfcPrimitive { Integer, Real, Boolean, Logical, String };

// One IFC single value of an element; only the member of its primitive type is meaningful.
struct IfcProperty {
    GS::UniString propertySet;
    GS::UniString name;
    GS::UniString valueType;  // the IFC type name: "IfcLabel", "IfcLengthMeasure" ...
    IfcPrimitive primitive = IfcPrimitive::String;
    Int64 intValue = 0;  // integers; logicals: 0 false, 1 unknown, 2 true
    double realValue = 0.0;
    bool boolValue = false;
    GS::UniString textValue;

    bool operator==(const IfcProperty& o) const;
};

// ---- list data ----

// Where an element's list-data record lives: the project's list-data set, skipped by the
// host, or the element's library part itself.
enum class ListDataStatus : short { Normal = 0, Skipped = 1, Local = 2 };

// A descriptor or component of an element's list data; unit and quantity are the components'.
struct ListDataRecord {
    ListDataStatus status = ListDataStatus::Normal;
    GS::UniString code;
    GS::UniString keyCode;
    GS::UniString name;
    GS::UniString unitCode;
    double quantity = 0.0;

    bool operator==(const ListDataRecord& o) const
    {
        return status == o.status && code == o.code && keyCode == o.keyCode && name == o.name &&
               unitCode == o.unitCode && quantity == o.quantity;
    }
};

// ---- elements ----

// A bent edge of a polygon contour: from point `from` to the next one (the last point's edge
// goes back to the first), angle in radians, positive counter-clockwise.
struct PolygonArc {
    UInt32 from = 0;
    double angle = 0.0;

    bool operator==(const PolygonArc& o) const;
};

// How the edge starting at a point of a slab's or roof's contour is cut (API_EdgeTrim) and the
// surface of its side; 0: the element's own side surface.
struct PolygonEdge {
    Int32 trimKind = 0;
    double trimAngle = 1.5707963267948966;
    API_AttributeIndex side = 0;

    bool operator==(const PolygonEdge& o) const
    {
        return trimKind == o.trimKind && trimAngle == o.trimAngle && side == o.side;
    }
};

// One contour of an element's polygon, its first point not repeated at the end.
struct PolygonContour {
    GS::Array<API_Coord> points;
    GS::Array<PolygonArc> arcs;
    // One per point; empty: the points numbered in order across the polygon from 1.
    GS::Array<UInt32> vertexIds;
    // Slabs and roofs, one per point; empty: every edge plumb and of the element's side surface.
    GS::Array<PolygonEdge> edges;

    bool operator==(const PolygonContour& o) const;
};

// A polygon of a zone's area reductions: type 1 the zone's outline, 2 a wall, 3 a column, 5 a
// part lower than the reduction height, any other a further kind.
struct RoomReduction {
    Int32 type = 1;
    GS::Array<PolygonContour> contours;

    bool operator==(const RoomReduction& o) const { return type == o.type && contours == o.contours; }
};

// A zone's heights, surface material and area reductions.
struct ZoneShape {
    double height = 0.0;       // metres
    double baseLevel = 0.0;    // the floor above the home story, metres
    double levelOffset = 0.0;  // added to the base level where the floor is finished
    Int16 material = 0;
    GS::UniString name;
    GS::UniString number;
    GS::Array<RoomReduction> reductions;  // in the host's order

    bool operator==(const ZoneShape& o) const
    {
        return height == o.height && baseLevel == o.baseLevel && levelOffset == o.levelOffset &&
               material == o.material && name == o.name && number == o.number && reductions == o.reductions;
    }
    bool operator!=(const ZoneShape& o) const { return !(*this == o); }
};

// What a part of a curtain wall, stair or railing keeps besides its owner (the compound
// element). A part that is not built is switched off and kept as a record only; a merged
// panel or frame lives on only as a record of the one it was merged into.
struct ElementPart {
    bool built = true;
    bool merged = false;
    bool degenerate = false;  // a curtain-wall panel without area
    Int32 frameKind = 1;      // curtain-wall frames: 0 is an empty slot with no profile
    API_Guid object;          // the object carrying a panel's, junction's or accessory's parameters

    bool operator==(const ElementPart& o) const;
};

// A wall along a zone: the stretch from `from` to `to` (metres along its reference line) lies
// along zone edge `edge` (1-based).
struct ZoneWallPart {
    API_Guid wall;
    Int32 edge = 1;
    double from = 0.0;
    double to = 0.0;

    bool operator==(const ZoneWallPart& o) const
    {
        return wall == o.wall && edge == o.edge && from == o.from && to == o.to;
    }
};

// A beam over a zone: the stretch of its reference line over it.
struct ZoneBeamPart {
    API_Guid beam;
    double from = 0.0;
    double to = 0.0;

    bool operator==(const ZoneBeamPart& o) const { return beam == o.beam && from == o.from && to == o.to; }
};

// What walls, columns, beams, openings, objects, zones and structured elements keep of their
// own settings; each field is meaningful only for the types named beside it. Positions are
// in Element::position.
struct ElementRecord {
    double angle = 0.0;     // objects and lamps: rotation; columns: axis rotation (radians)
    // Objects and lamps: height above the story; slabs: of the reference plane; beams: of the
    // reference axis; roofs: of the pivot line (metres).
    double level = 0.0;
    double location = 0.0;  // windows and doors: distance along the owner wall (metres)
    API_Guid marker;        // windows and doors: the element drawing the marker
    bool useObjectMaterials = true;  // windows, doors, objects and lamps
    // Objects and lamps: mirrored, turning with the view, and how the plan symbol is shown.
    bool reflected = false;
    bool fixedAngle = false;
    Int16 displayKind = 0;
    Int16 displayDetail = 0;
    // Walls, slabs, roofs and shells: 0 basic, 1 composite, 2 profile, with the indexes.
    API_ModelElemStructureType structure = API_BasicStructure;
    API_AttributeIndex composite = 0;
    API_AttributeIndex buildingMaterial = 0;
    // Zones.
    bool materialOverride = false;
    bool manualPolygon = false;
    bool byReferenceLine = false;
    // Windows, doors and curtain-wall parts: the zones on both sides.
    API_Guid fromZone;
    API_Guid toZone;
    // Zones: the elements the zone encloses.
    GS::Array<API_Guid> roomElements;
    GS::Array<ZoneWallPart> wallParts;
    GS::Array<ZoneBeamPart> beamParts;
    short pen = 1;  // hotspots (1-255)

    bool operator==(const ElementRecord& o) const;
};

// A morph's body: a wire body has edges only, a solid one closes a volume.
struct MorphBody {
    bool solid = false;
    GS::Array<API_Coord3D> vertices;
    GS::Array<std::pair<Int32, Int32>> edges;  // vertex indexes
    API_Tranmat tranmat;  // places the body in the model; the vertices stay in its own coordinates

    bool operator==(const MorphBody& o) const;
};

// What a drawing on a layout shows: the view it was placed from. The texts fit the link
// record's fields, at most 255 bytes of UTF-8 each.
struct DrawingLink {
    Int32 type = 1;  // 1: a view of the project's own model
    UInt8 flags = 0;
    GS::UniString viewId;
    GS::UniString viewName;

    bool operator==(const DrawingLink& o) const;
};

// A drawing placed on a layout; its anchor is in Element::position.
struct Drawing {
    double ratio = 1.0;
    bool anchorOwnOrigin = false;
    bool cutWithFrame = true;
    DrawingLink link;

    bool operator==(const Drawing& o) const;
};

struct Element {
    API_Guid guid;
    API_ElemTypeID type = API_ZombieElemID;
    API_ElemVariationID variation = APIVarId_Generic;
    API_AttributeIndex layer = 0;
    short story = 0;
    API_Guid hotlinkGuid;
    API_RenovationStatusType renovationStatus = API_ExistingStatus;
    API_Guid renovationFilterGuid;
    GS::UniString id;
    API_Guid owner;  // the wall a door or window sits in
    GS::UniString libraryPart;
    // Definition GUID -> stored value; a definition not in here reads its default.
    GS::HashTable<API_Guid, PropertyValue> properties;
    // Classification system GUID -> item GUID.
    GS::HashTable<API_Guid, API_Guid> classification;
    // IFC single values, in the order the host lists them.
    GS::Array<IfcProperty> ifcProperties;
    // List data of library parts, each list in the host's order.
    GS::Array<ListDataRecord> listDescriptors;
    GS::Array<ListDataRecord> listComponents;
    // The outline of slabs, zones, meshes ...: the boundary, then its holes or further
    // separate contours; empty when the element has none.
    GS::Array<PolygonContour> polygon;
    // The GDL parameters of objects, windows, doors ... as the element holds them.
    GS::Array<API_AddParType> gdlParameters;
    // Where a click or a search by position finds the element (metres): its reference point,
    // or the start and end of a wall, beam or line; empty when not given.
    GS::Array<API_Coord> position;
    bool locked = false;    // the element's own lock, besides its layer's
    short reservedBy = 0;   // the Teamwork member holding the element; 0: free
    bool accessRight = true;  // false: my Teamwork role may not edit it
    ElementPart part;       // for parts of curtain walls, stairs and railings
    ElementRecord record;
    Placement placement;  // flips, heights, slant, curtain-wall segments
    Construction construction;  // thickness, segments, profile drawing, quantities
    WallShape wall;  // walls only
    RoofShape roof;  // roofs only
    ElementDisplay display;  // slabs, roofs, beams
    SurfaceSlots surfaces{};  // walls, slabs, roofs, beam segments, objects, lamps
    ZoneShape zone;  // zones only
    std::optional<MorphBody> morph;  // morphs only
    std::optional<Dimension> dimension;  // linear dimensions only
    std::optional<ChangeMarker> changeMarker;  // change markers only
    Drawing drawing;  // drawings only
    // Railings: the polyline they follow, in order; empty when not given.
    GS::Array<API_Coord> referenceLine;
    GS::Array<Body3D> bodies3D;  // the 3D model (Host3DModel.hpp)
    // Settings of a beam only (a favourite's or a tool's): its segments, each kept as a segment
    // without identity. A beam of the project owns its segments as elements of their own.
    GS::Array<Element> segments;
    // Moves on every change of the data above (HostImpl::StampElement); runtime state, not
    // saved, and left out of equality so that projects with the same content compare equal.
    UInt64 modiStamp = 0;

    bool operator==(const Element& o) const;
};

// A default element's value of a definition whose variant status is not normal.
struct DefaultValueStatus {
    API_ElemTypeID type = API_ZombieElemID;
    API_ElemVariationID variation = APIVarId_Generic;
    API_Guid definition;
    API_VariantStatus status = API_VariantStatusNull;

    bool operator==(const DefaultValueStatus& o) const
    {
        return type == o.type && variation == o.variation && definition == o.definition && status == o.status;
    }
};

// ---- project information and location ----

struct AutoText {
    GS::UniString name;  // as the user sees it
    GS::UniString key;   // the database key: "autotext-..." for the host's own
    GS::UniString value;

    bool operator==(const AutoText& o) const;
};

struct Location {
    API_Coord3D surveyPoint;
    API_MapConversionData mapConversion;
    API_PlaceInfo place;
    API_Coord3D origin;
    API_Coord offset;
    API_Tranmat surveyTransformation;

    bool operator==(const Location& o) const;
};

// A library part with GDL parameters; its index is its position in Library::parts, plus 1.
struct LibraryPart {
    GS::UniString name;
    GS::Array<API_AddParType> parameters;  // the defaults, in the part's order

    bool operator==(const LibraryPart& o) const { return name == o.name && parameters == o.parameters; }
};

// The project's loaded library: table files are the files inside this folder; the parts that
// elements are placed from are listed in parts.
struct Library {
    GS::UniString folder;  // as the project file gives it: relative to the project file's folder
    GS::Array<LibraryPart> parts;

    bool operator==(const Library& o) const { return folder == o.folder && parts == o.parts; }
};

// A deleted attribute keeps its index: the host still lists it.
struct DeletedAttribute {
    API_AttrTypeID type = API_ZombieAttrID;
    API_AttributeIndex index = 0;

    bool operator==(const DeletedAttribute& o) const { return type == o.type && index == o.index; }
};

// A favourite: named settings of one element type. The settings are kept as an element
// without a GUID; its type, layer, story, library part, classification, property values, GDL
// parameters, position, type record, placement, construction, wall or roof shape and a beam's
// segments are meaningful.
// Settings given whole as the host's element record and memo (walls, slabs, beams, windows,
// objects, roofs ...): favourites made by ACAPI_Favorite_Create or Host::SetFavoriteRecord, tool
// defaults set by Host::SetDefaultsRecord. Not in the project file. Never changed once made,
// so they are shared and compared by identity.
struct RecordSettings {
    API_Element element;
    API_ElementMemo memo;
};

struct Favorite {
    GS::UniString name;
    API_ElemTypeID type = API_ZombieElemID;
    Element settings;
    GS::UniString folder;  // the one folder it is kept in; empty at the top
    // When set, reads give this record and memo in place of those built from settings; the
    // classification stays in settings.
    std::shared_ptr<const RecordSettings> record;

    bool operator==(const Favorite& o) const
    {
        return name == o.name && type == o.type && settings == o.settings && folder == o.folder && record == o.record;
    }
};

// A group of elements, nested in its parent group (null for a top-level one).
struct ElementGroup {
    API_Guid guid;
    API_Guid parent;
    GS::Array<API_Guid> elements;

    bool operator==(const ElementGroup& o) const
    {
        return guid == o.guid && parent == o.parent && elements == o.elements;
    }
};

struct Project {
    ProjectInfo info;
    GS::Array<Story> stories;  // by index
    bool storyNumberingWithoutZero = false;  // story 0 is shown as number 1
    GS::Array<Layer> layers;   // by index
    // The other attribute tables, each by index.
    GS::Array<LineType> lineTypes;
    GS::Array<Fill> fills;
    GS::Array<Composite> composites;
    GS::Array<Surface> surfaces;
    GS::Array<Profile> profiles;
    GS::Array<BuildingMaterial> buildingMaterials;
    GS::HashTable<API_Guid, PropertyGroup> propertyGroups;
    GS::HashTable<API_Guid, PropertyDefinition> propertyDefinitions;
    GS::HashTable<API_Guid, ClassificationSystem> classificationSystems;
    GS::HashTable<API_Guid, ClassificationItem> classificationItems;
    RecordTable<API_Guid, Element> elements;  // stable entries; undo keeps only the changed ones
    GS::Array<API_Guid> selection;
    std::optional<short> currentStory;  // the story shown; the first story when not set
    UnitPreferences units;
    GS::Array<AutoText> autoTexts;  // in the host's order
    Location location;
    GS::Array<DeletedAttribute> deletedAttributes;  // by type, then index
    GS::Array<Favorite> favorites;  // in the host's order
    // The tools' default settings, one per element type and variation (Element::variation), kept
    // like a favourite's settings; a type's entries stay next to each other, as the file lists them.
    GS::Array<Element> defaults;
    // Tool defaults given whole; they come before those of `defaults` for their type and variation.
    GS::Array<std::shared_ptr<const RecordSettings>> recordDefaults;
    // Values of the default elements that hold no value (variant status other than normal).
    GS::Array<DefaultValueStatus> defaultValueStatuses;
    GS::Array<ElementGroup> groups;  // in the order they were made
    Library library;
    Workspace workspace;  // views, the add-on's preferences, parameter-script effects
    MepModel mep;         // what the MEP interface answers for the type-150 elements
    // The folder a relative library folder is taken from: the project file's own folder (empty:
    // the working folder). Where the project was read from, not part of its content.
    GS::UniString baseFolder;
    // Source of the GUIDs of things made without one; not part of the project's content.
    UInt64 guidCounter = 0;
    // Every GUID named by the file the project came from or handed out since, whatever became of
    // its owner: none is handed out again. Undo and rollback leave it alone, as a real host never
    // reuses a GUID; not part of the project's content.
    std::unordered_set<API_Guid> usedGuids;

    // Content equality: the GUID counter and the used GUIDs are left out.
    bool operator==(const Project& o) const;
    // The same, the element table left out too.
    bool SameSettings(const Project& o) const;
    bool operator!=(const Project& o) const { return !(*this == o); }
};

// ---- queries and helpers ----

// The next deterministic GUID not handed out or named before (Project::usedGuids); taken by the call.
API_Guid NewGuid(Project& project);
// The GUID the counter value stands for, whether used or not.
API_Guid GuidFromCounter(UInt64 counter);
// The floor plan's database id; the counter starts above it, so no GUID made for a project is it.
API_Guid FloorPlanGuid();
// Whether anything in the project now has the GUID (a walk over all of it).
bool IsGuidUsed(const Project& project, const API_Guid& guid);

const Layer* FindLayer(const Project& project, API_AttributeIndex index);
Layer* FindLayer(Project& project, API_AttributeIndex index);
const Layer* FindLayerByName(const Project& project, const GS::UniString& name);
const Story* FindStory(const Project& project, short index);
const Element* FindElement(const Project& project, const API_Guid& guid);
Element* FindElement(Project& project, const API_Guid& guid);
const PropertyDefinition* FindPropertyDefinition(const Project& project, const API_Guid& guid);
const ClassificationItem* FindClassificationItem(const Project& project, const API_Guid& guid);
// The tool's default settings of exactly that type and variation; nullptr when the project gives none.
const Element* FindDefaults(const Project& project, API_ElemTypeID type, API_ElemVariationID variation);
// The entry a variation reads: its own, else the type's generic one; nullptr when neither.
const Element* DefaultsInEffect(const Project& project, API_ElemTypeID type, API_ElemVariationID variation);
// The settings of the entry in effect taken as the variation's own; an empty record on layer 1
// when the type has no entry.
Element DefaultElementOf(const Project& project, API_ElemTypeID type, API_ElemVariationID variation);
const Favorite* FindFavorite(const Project& project, const GS::UniString& name);
const ElementGroup* FindGroup(const Project& project, const API_Guid& guid);
// The 1-based index of the library part of that name; 0 when the library has none.
Int32 FindLibraryPartIndex(const Project& project, const GS::UniString& name);

// "Group/Name"; just the name when the group is missing.
GS::UniString PropertyFullName(const Project& project, const PropertyDefinition& definition);
// The stored value, or the definition's default when the element has none.
const PropertyValue& GetPropertyValue(const Element& element, const PropertyDefinition& definition);
bool IsPropertyValueSet(const Element& element, const PropertyDefinition& definition);
// True when the definition applies to every element or to one of the element's items.
bool IsPropertyAvailable(const Element& element, const PropertyDefinition& definition);
// The enumeration value with that key; nullptr when none.
const EnumValue* FindEnumValue(const PropertyDefinition& definition, const API_Guid& key);
// Children of an item (null parent: the system's root items), in table order.
GS::Array<API_Guid> GetClassificationChildren(const Project& project, const API_Guid& system,
                                              const API_Guid& parent);

// ---- attributes besides layers (AttributeTables.cpp) ----

// Whether an attribute of any table other than the layers has the GUID.
bool IsAttributeGuidUsed(const Project& project, const API_Guid& guid);
// Whether the type's index belongs to a deleted attribute.
bool IsAttributeDeleted(const Project& project, API_AttrTypeID type, API_AttributeIndex index);
const Fill* FindFill(const Project& project, API_AttributeIndex index);
const BuildingMaterial* FindBuildingMaterial(const Project& project, API_AttributeIndex index);
// ACAPI_Attribute_Get for every type but layers: by header.index, or by header.name when the
// index is 0 (APIERR_BADINDEX, APIERR_BADNAME when missing; APIERR_BADPARS for an unknown type).
GSErrCode GetOtherAttribute(const Project& project, API_Attribute& attribute);

// ---- IFC ----

// Words the project file uses for IFC primitive types ("integer", "real", "boolean", "logical",
// "string") and the IFC type name a value of the type gets when none is given.
const char* IfcPrimitiveKey(IfcPrimitive primitive);
bool IfcPrimitiveFromKey(const std::string& key, IfcPrimitive* primitive);
const char* IfcDefaultValueType(IfcPrimitive primitive);

// ---- element types ----

// The type's key in the project file ("Wall", "CurtainWallPanel" ...); nullptr for a type
// without a name.
const char* ElemTypeKey(API_ElemTypeID type);
// The type's English display name ("Wall", "Curtain Wall Panel" ...); nullptr likewise.
const char* ElemTypeDisplayName(API_ElemTypeID type);
bool ElemTypeFromKey(const std::string& key, API_ElemTypeID* type);
// Every named type, in numbering order.
GS::Array<API_ElemTypeID> AllElemTypes();

// Words the project file uses for the enumerations; From* give false for an unknown word.
const char* ValueTypeKey(ValueType type);
bool ValueTypeFromKey(const std::string& key, ValueType* type);
const char* CollectionTypeKey(CollectionType type);
bool CollectionTypeFromKey(const std::string& key, CollectionType* type);
const char* MeasureTypeKey(MeasureType type);
// "custom", "static" or "dynamic": the kind of a property group.
const char* GroupKindKey(API_PropertyGroupType kind);
bool GroupKindFromKey(const std::string& key, API_PropertyGroupType* kind);
bool MeasureTypeFromKey(const std::string& key, MeasureType* type);
const char* RenovationStatusKey(API_RenovationStatusType status);
bool RenovationStatusFromKey(const std::string& key, API_RenovationStatusType* status);

// Four-character codes: "ABCD" <-> 0x41424344.
bool VariationFromText(const std::string& text, API_ElemVariationID* variation);
std::string VariationToText(API_ElemVariationID variation);

}  // namespace Model
}  // namespace Host
