/*
 * Implements the project held in memory: comparing its records, building variants and identifiers,
 * looking things up, and turning enum values into text keys and back. Code inside Model works on
 * the project or records passed to it, while the functions at the end, outside Model, reach the
 * one shared instance through GetProject. Lookups that return pointers give null when nothing
 * matches and otherwise point into the project's own containers, so a result must not be kept
 * across changes to them. New identifiers come from a counter and a set stored in the project, so
 * the same calls on a fresh project give the same identifiers.
 */
#include "ProjectModel.hpp"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "HostCallState.hpp"
#include "Project.hpp"
#include "ElementIndex.hpp"

namespace Host {
namespace Model {

// ---- equality ----

bool ProjectInfo::operator==(const ProjectInfo& o) const
{
    return name == o.name && path == o.path && untitled == o.untitled && teamwork == o.teamwork &&
           userId == o.userId;
}

bool UnitPreferences::operator==(const UnitPreferences& o) const
{
    return lengthDecimals == o.lengthDecimals && areaDecimals == o.areaDecimals &&
           volumeDecimals == o.volumeDecimals && angleDecimals == o.angleDecimals &&
           useDisplayedValues == o.useDisplayedValues;
}

bool Story::operator==(const Story& o) const { return index == o.index && name == o.name && level == o.level; }

bool Layer::operator==(const Layer& o) const
{
    return index == o.index && name == o.name && hidden == o.hidden && locked == o.locked && guid == o.guid;
}

// Only the member that the type selects is compared, so leftovers in the other members don't
// matter. Reals are compared exactly, without tolerance: 0.1 + 0.2 differs from 0.3, and a NaN
// differs even from itself.
bool Variant::operator==(const Variant& o) const
{
    if (type != o.type) return false;
    switch (type) {
        case ValueType::Integer: return intValue == o.intValue;
        case ValueType::Real: return realValue == o.realValue;
        case ValueType::Text: return textValue == o.textValue;
        case ValueType::Boolean: return boolValue == o.boolValue;
    }
    // Reached only when type holds none of the four values above; such a variant is unequal even
    // to itself.
    return false;
}

bool PropertyValue::operator==(const PropertyValue& o) const { return variants == o.variants && keys == o.keys; }

bool EnumValue::operator==(const EnumValue& o) const
{
    return key == o.key && displayValue == o.displayValue && nonDisplayValue == o.nonDisplayValue;
}

bool PropertyGroup::operator==(const PropertyGroup& o) const
{
    return guid == o.guid && name == o.name && description == o.description && groupType == o.groupType;
}

bool PropertyDefinition::operator==(const PropertyDefinition& o) const
{
    return guid == o.guid && group == o.group && name == o.name && description == o.description &&
           valueType == o.valueType && collectionType == o.collectionType && measureType == o.measureType &&
           defaultValue == o.defaultValue && expressions == o.expressions && enumValues == o.enumValues && editable == o.editable &&
           builtIn == o.builtIn &&
           availableForAll == o.availableForAll && availability == o.availability;
}

bool ClassificationSystem::operator==(const ClassificationSystem& o) const
{
    return guid == o.guid && name == o.name && version == o.version && description == o.description &&
           source == o.source && date == o.date;
}

bool ClassificationItem::operator==(const ClassificationItem& o) const
{
    return guid == o.guid && system == o.system && parent == o.parent && id == o.id && name == o.name &&
           description == o.description;
}

// Project equality compares elements through this operator, so a new field of Element has to be
// added here or a change to it goes unnoticed.
bool Element::operator==(const Element& o) const
{
    return guid == o.guid && type == o.type && variation == o.variation && layer == o.layer && story == o.story &&
           hotlinkGuid == o.hotlinkGuid && renovationStatus == o.renovationStatus &&
           renovationFilterGuid == o.renovationFilterGuid && id == o.id && owner == o.owner &&
           libraryPart == o.libraryPart && properties == o.properties && classification == o.classification &&
           ifcProperties == o.ifcProperties &&
           listDescriptors == o.listDescriptors && listComponents == o.listComponents &&
           polygon == o.polygon && gdlParameters == o.gdlParameters &&
           position == o.position && locked == o.locked && reservedBy == o.reservedBy && accessRight == o.accessRight && part == o.part &&
           record == o.record && placement == o.placement && morph == o.morph &&
           dimension == o.dimension && changeMarker == o.changeMarker &&
           construction == o.construction && wall == o.wall && roof == o.roof && zone == o.zone &&
           display == o.display && surfaces == o.surfaces &&
           drawing == o.drawing && referenceLine == o.referenceLine && bodies3D == o.bodies3D &&
           segments == o.segments;
}

bool Body3D::operator==(const Body3D& o) const
{
    // The matrix sits in a plain array inside an API struct, so its entries are compared one by
    // one. The three-iterator form of std::equal doesn't check lengths; that works here because
    // both sides have the same fixed-size array type.
    return vertices == o.vertices && edges == o.edges && polygonEdges == o.polygonEdges && normals == o.normals &&
           polygons == o.polygons && error == o.error &&
           std::equal(std::begin(tranmat.tmx), std::end(tranmat.tmx), std::begin(o.tranmat.tmx));
}

bool ElementRecord::operator==(const ElementRecord& o) const
{
    return angle == o.angle && level == o.level && location == o.location && marker == o.marker &&
           useObjectMaterials == o.useObjectMaterials && reflected == o.reflected && fixedAngle == o.fixedAngle &&
           displayKind == o.displayKind && displayDetail == o.displayDetail && structure == o.structure &&
           composite == o.composite &&
           buildingMaterial == o.buildingMaterial && materialOverride == o.materialOverride &&
           manualPolygon == o.manualPolygon && byReferenceLine == o.byReferenceLine && fromZone == o.fromZone &&
           toZone == o.toZone && roomElements == o.roomElements && wallParts == o.wallParts &&
           beamParts == o.beamParts && pen == o.pen;
}

bool MorphBody::operator==(const MorphBody& o) const
{
    return solid == o.solid && vertices == o.vertices && edges == o.edges &&
           std::equal(std::begin(tranmat.tmx), std::end(tranmat.tmx), std::begin(o.tranmat.tmx));
}

bool DrawingLink::operator==(const DrawingLink& o) const
{
    return type == o.type && flags == o.flags && viewId == o.viewId && viewName == o.viewName;
}

bool Drawing::operator==(const Drawing& o) const
{
    return ratio == o.ratio && anchorOwnOrigin == o.anchorOwnOrigin && cutWithFrame == o.cutWithFrame &&
           link == o.link;
}

bool ElementPart::operator==(const ElementPart& o) const
{
    return built == o.built && merged == o.merged && degenerate == o.degenerate && frameKind == o.frameKind &&
           object == o.object;
}

// Settings are compared first, and && stops there if they differ, so the elements are walked only
// when all settings match.
bool Project::operator==(const Project& o) const { return SameSettings(o) && elements == o.elements; }

// Compares what Project::operator== covers except the elements. guidCounter and usedGuids are not
// part of it, so two projects with equal content count as equal even if one has handed out more
// identifiers.
bool Project::SameSettings(const Project& o) const
{
    return info == o.info && stories == o.stories && storyNumberingWithoutZero == o.storyNumberingWithoutZero &&
           layers == o.layers && propertyGroups == o.propertyGroups &&
           propertyDefinitions == o.propertyDefinitions && classificationSystems == o.classificationSystems &&
           classificationItems == o.classificationItems && selection == o.selection &&
           lineTypes == o.lineTypes && fills == o.fills && composites == o.composites && surfaces == o.surfaces &&
           profiles == o.profiles && buildingMaterials == o.buildingMaterials &&
           currentStory == o.currentStory && units == o.units && autoTexts == o.autoTexts &&
           location == o.location && deletedAttributes == o.deletedAttributes && favorites == o.favorites && defaults == o.defaults &&
           recordDefaults == o.recordDefaults && defaultValueStatuses == o.defaultValueStatuses &&
           groups == o.groups && library == o.library &&
           workspace == o.workspace && mep == o.mep;
}

bool AutoText::operator==(const AutoText& o) const { return key == o.key && name == o.name && value == o.value; }

// The API structs are compared member by member through short aliases: m and p belong to this
// side, n and q to the other. All numbers must match exactly, with no rounding.
bool Location::operator==(const Location& o) const
{
    const API_MapConversionData& m = mapConversion;
    const API_MapConversionData& n = o.mapConversion;
    const API_PlaceInfo& p = place;
    const API_PlaceInfo& q = o.place;
    return surveyPoint == o.surveyPoint && m.eastings == n.eastings && m.northings == n.northings &&
           m.orthogonalHeight == n.orthogonalHeight && m.xAxisAbscissa == n.xAxisAbscissa &&
           m.xAxisOrdinate == n.xAxisOrdinate && m.scale == n.scale && p.longitude == q.longitude &&
           p.latitude == q.latitude && p.altitude == q.altitude && p.north == q.north &&
           p.sunAngXY == q.sunAngXY && p.sunAngZ == q.sunAngZ && origin == o.origin && offset == o.offset &&
           std::equal(std::begin(surveyTransformation.tmx), std::end(surveyTransformation.tmx),
                      std::begin(o.surveyTransformation.tmx));
}

// ---- variants ----

Variant MakeVariant(ValueType type)
{
    // Sets only the type; the value members stay as a new Variant has them. The Make functions
    // below build on this, so the type always agrees with the member they fill.
    Variant v;
    v.type = type;
    return v;
}

Variant MakeInteger(Int32 value)
{
    Variant v = MakeVariant(ValueType::Integer);
    v.intValue = value;
    return v;
}

Variant MakeReal(double value)
{
    Variant v = MakeVariant(ValueType::Real);
    v.realValue = value;
    return v;
}

Variant MakeText(const GS::UniString& value)
{
    Variant v = MakeVariant(ValueType::Text);
    v.textValue = value;
    return v;
}

Variant MakeBoolean(bool value)
{
    Variant v = MakeVariant(ValueType::Boolean);
    v.boolValue = value;
    return v;
}

// ---- GUIDs ----

API_Guid GuidFromCounter(UInt64 counter)
{
    // Maps a counter to an identifier whose other assigned parts are constant, which makes it
    // predictable. The version field starts with hex digit 4 and the clock field with bits 10, the
    // layout of a version 4 UUID, though nothing in it is random.
    API_Guid g;
    g.time_low = 0x51A7E000;
    g.time_hi_and_version = 0x4000;
    g.clock_seq_hi_and_reserved = 0x80;
    // Writes the low 48 bits of the counter, highest byte first. Counter 258 is 0x0102, so node[4]
    // becomes 1, node[5] becomes 2 and the rest 0. Higher bits are dropped, so identifiers are
    // distinct only for counters below 2^48.
    for (int i = 0; i < 6; ++i) g.node[i] = static_cast<UChar>(counter >> (8 * (5 - i)));
    return g;
}

// Counter 0 is set aside for the floor plan. NewGuid raises the counter before using it, so
// starting from 0 its first identifier is the one for 1.
API_Guid FloorPlanGuid() { return GuidFromCounter(0); }

// Answers from what the project contains at this moment and does not consult usedGuids, which also
// remembers identifiers whose owner may be gone. Keyed tables are asked first, then the lists are
// scanned.
bool IsGuidUsed(const Project& project, const API_Guid& guid)
{
    if (project.elements.ContainsKey(guid) || project.propertyDefinitions.ContainsKey(guid) ||
        project.propertyGroups.ContainsKey(guid) || project.classificationSystems.ContainsKey(guid) ||
        project.classificationItems.ContainsKey(guid))
        return true;
    for (const Layer& layer : project.layers)
        if (layer.guid == guid) return true;
    // A deleted drawing's database still names it: a new element must not take its place.
    for (const Database& database : project.workspace.databases)
        if (database.guid == guid || database.drawing == guid) return true;
    for (const ElementGroup& group : project.groups)
        if (group.guid == guid) return true;
    if (IsAttributeGuidUsed(project, guid) || IsMepGuidUsed(project.mep, guid)) return true;
    // Enum values have identifiers of their own, stored inside their property definition, so every
    // definition has to be searched before the guid counts as free.
    for (const auto& entry : project.propertyDefinitions)
        if (FindEnumValue(entry.value, guid) != nullptr) return true;
    return false;
}

// Gives an identifier that was not yet in usedGuids and records it at once, so two calls in a row
// differ even if the caller stores neither.
API_Guid NewGuid(Project& project)
{
    API_Guid guid;
    // insert reports false in second when the identifier is already in the set, and the loop then
    // moves on. With the counter at 4 and the identifier for 5 already taken, 5 is tried and
    // skipped, 6 is returned and the counter stays at 6.
    do {
        guid = GuidFromCounter(++project.guidCounter);
    } while (!project.usedGuids.insert(guid).second);
    return guid;
}

// ---- lookups ----

const Layer* FindLayer(const Project& project, API_AttributeIndex index)
{
    // Matches the layer's index member, not its position in the list.
    for (const Layer& layer : project.layers)
        if (layer.index == index) return &layer;
    return nullptr;
}

Layer* FindLayer(Project& project, API_AttributeIndex index)
{
    // Iterated as changeable, so the layer is the project's own and not one an undo step shares.
    for (Layer& layer : project.layers)
        if (layer.index == index) return &layer;
    return nullptr;
}

const Layer* FindLayerByName(const Project& project, const GS::UniString& name)
{
    // If two layers share a name, the one earlier in the list is returned.
    for (const Layer& layer : project.layers)
        if (layer.name == name) return &layer;
    return nullptr;
}

const Story* FindStory(const Project& project, short index)
{
    for (const Story& story : project.stories)
        if (story.index == index) return &story;
    return nullptr;
}

// Both overloads give null for an unknown guid. The second one lets the caller change the element
// in place.
const Element* FindElement(const Project& project, const API_Guid& guid) { return project.elements.GetPtr(guid); }
Element* FindElement(Project& project, const API_Guid& guid) { return project.elements.GetPtr(guid); }

const PropertyDefinition* FindPropertyDefinition(const Project& project, const API_Guid& guid)
{
    return project.propertyDefinitions.GetPtr(guid);
}

const ClassificationItem* FindClassificationItem(const Project& project, const API_Guid& guid)
{
    return project.classificationItems.GetPtr(guid);
}

// Needs an exact match of type and variation; the fallback to the generic variation is left to
// DefaultsInEffect.
const Element* FindDefaults(const Project& project, API_ElemTypeID type, API_ElemVariationID variation)
{
    for (const Element& defaults : project.defaults)
        if (defaults.type == type && defaults.variation == variation) return &defaults;
    return nullptr;
}

const Element* DefaultsInEffect(const Project& project, API_ElemTypeID type, API_ElemVariationID variation)
{
    // Defaults stored for the variation itself win over the generic ones of the same type. If
    // neither exists the result is null, which DefaultElementOf handles.
    if (const Element* own = FindDefaults(project, type, variation)) return own;
    return FindDefaults(project, type, APIVarId_Generic);
}

// Builds a new element's starting settings by value, so the caller can change the result without
// touching the project's defaults.
Element DefaultElementOf(const Project& project, API_ElemTypeID type, API_ElemVariationID variation)
{
    Element settings;
    if (const Element* inEffect = DefaultsInEffect(project, type, variation)) {
        settings = *inEffect;
    } else {
        settings.type = type;
        // Without stored defaults the element goes on layer 1 if the project has a layer with that
        // index, and gets 0 if not.
        settings.layer = FindLayer(project, 1) != nullptr ? 1 : 0;
    }
    // Must come after the copy: when the generic defaults were used, settings still carries the
    // generic variation and not the one asked for.
    settings.variation = variation;
    return settings;
}

const ElementGroup* FindGroup(const Project& project, const API_Guid& guid)
{
    for (const ElementGroup& group : project.groups)
        if (group.guid == guid) return &group;
    return nullptr;
}

const Favorite* FindFavorite(const Project& project, const GS::UniString& name)
{
    for (const Favorite& favorite : project.favorites)
        if (favorite.name == name) return &favorite;
    return nullptr;
}

// The result counts from 1, so 0 is free to mean not found. A part at array position 2 gives 3,
// and the caller has to subtract 1 before indexing parts.
Int32 FindLibraryPartIndex(const Project& project, const GS::UniString& name)
{
    // An empty name counts as no library part, even if some part in the list has an empty name.
    if (name.IsEmpty()) return 0;
    const GS::Array<LibraryPart>& parts = project.library.parts;
    for (UIndex i = 0; i < parts.GetSize(); ++i)
        if (parts[i].name == name) return static_cast<Int32>(i) + 1;
    return 0;
}

// Joins group and property name with a slash, so "Rating" in group "Fire" gives "Fire/Rating". If
// the group can't be found, the bare property name is returned.
GS::UniString PropertyFullName(const Project& project, const PropertyDefinition& definition)
{
    const PropertyGroup* group = project.propertyGroups.GetPtr(definition.group);
    if (group == nullptr) return definition.name;
    return group->name + "/" + definition.name;
}

// The element's own value wins, otherwise the definition's default applies. The result is a
// reference into one of the two arguments, so both must outlive it and a temporary must not be
// passed.
const PropertyValue& GetPropertyValue(const Element& element, const PropertyDefinition& definition)
{
    const PropertyValue* stored = element.properties.GetPtr(definition.guid);
    return stored != nullptr ? *stored : definition.defaultValue;
}

// Tells a stored value from a default, which GetPropertyValue hides. A stored value that happens
// to equal the default still counts as set.
bool IsPropertyValueSet(const Element& element, const PropertyDefinition& definition)
{
    return element.properties.ContainsKey(definition.guid);
}

// One matching classification item is enough. Only the items assigned to the element are looked
// up, not their parents, so an availability list naming just a parent item doesn't cover an
// element classified with its child. An unclassified element has only the properties available for
// all.
bool IsPropertyAvailable(const Element& element, const PropertyDefinition& definition)
{
    if (definition.availableForAll) return true;
    for (const auto& entry : element.classification)
        if (definition.availability.Contains(entry.value)) return true;
    return false;
}

const EnumValue* FindEnumValue(const PropertyDefinition& definition, const API_Guid& key)
{
    for (const EnumValue& value : definition.enumValues)
        if (value.key == key) return &value;
    return nullptr;
}

// Returns direct children only; a caller that wants the whole tree repeats the call for each
// child. They come in the container's iteration order, not sorted, and the array is empty if
// nothing matches.
GS::Array<API_Guid> GetClassificationChildren(const Project& project, const API_Guid& system,
                                              const API_Guid& parent)
{
    GS::Array<API_Guid> children;
    for (const auto& entry : project.classificationItems)
        if (entry.value.system == system && entry.value.parent == parent) children.Push(entry.key);
    return children;
}

// ---- element types ----

namespace {

// The key identifies a type in text and has no spaces; the display name is for reading and may
// differ altogether, as with "CutPlane" and "Section".
struct TypeName {
    API_ElemTypeID type;
    const char* key;
    const char* displayName;
};

// The one source for the four functions below, so a new row makes a type known to all of them.
// Searches stop at the first match, so types and keys must each be unique. Row order is also the
// order AllElemTypes returns.
const TypeName kTypeNames[] = {
    {API_WallID, "Wall", "Wall"},
    {API_ColumnID, "Column", "Column"},
    {API_BeamID, "Beam", "Beam"},
    {API_WindowID, "Window", "Window"},
    {API_DoorID, "Door", "Door"},
    {API_ObjectID, "Object", "Object"},
    {API_LampID, "Lamp", "Lamp"},
    {API_SlabID, "Slab", "Slab"},
    {API_RoofID, "Roof", "Roof"},
    {API_MeshID, "Mesh", "Mesh"},
    {API_DimensionID, "Dimension", "Dimension"},
    {API_RadialDimensionID, "RadialDimension", "Radial Dimension"},
    {API_LevelDimensionID, "LevelDimension", "Level Dimension"},
    {API_AngleDimensionID, "AngleDimension", "Angle Dimension"},
    {API_TextID, "Text", "Text"},
    {API_LabelID, "Label", "Label"},
    {API_ZoneID, "Zone", "Zone"},
    {API_HatchID, "Hatch", "Hatch"},
    {API_LineID, "Line", "Line"},
    {API_PolyLineID, "PolyLine", "Polyline"},
    {API_ArcID, "Arc", "Arc"},
    {API_CircleID, "Circle", "Circle"},
    {API_SplineID, "Spline", "Spline"},
    {API_HotspotID, "Hotspot", "Hotspot"},
    {API_CutPlaneID, "CutPlane", "Section"},
    {API_CameraID, "Camera", "Camera"},
    {API_CamSetID, "CamSet", "Camera Set"},
    {API_GroupID, "Group", "Group"},
    {API_SectElemID, "SectElem", "Section Element"},
    {API_DrawingID, "Drawing", "Drawing"},
    {API_PictureID, "Picture", "Picture"},
    {API_DetailID, "Detail", "Detail"},
    {API_ElevationID, "Elevation", "Elevation"},
    {API_InteriorElevationID, "InteriorElevation", "Interior Elevation"},
    {API_WorksheetID, "Worksheet", "Worksheet"},
    {API_HotlinkID, "Hotlink", "Hotlink"},
    {API_CurtainWallID, "CurtainWall", "Curtain Wall"},
    {API_CurtainWallSegmentID, "CurtainWallSegment", "Curtain Wall Segment"},
    {API_CurtainWallFrameID, "CurtainWallFrame", "Curtain Wall Frame"},
    {API_CurtainWallPanelID, "CurtainWallPanel", "Curtain Wall Panel"},
    {API_CurtainWallJunctionID, "CurtainWallJunction", "Curtain Wall Junction"},
    {API_CurtainWallAccessoryID, "CurtainWallAccessory", "Curtain Wall Accessory"},
    {API_ShellID, "Shell", "Shell"},
    {API_SkylightID, "Skylight", "Skylight"},
    {API_MorphID, "Morph", "Morph"},
    {API_ChangeMarkerID, "ChangeMarker", "Change Marker"},
    {API_StairID, "Stair", "Stair"},
    {API_RiserID, "Riser", "Riser"},
    {API_TreadID, "Tread", "Tread"},
    {API_StairStructureID, "StairStructure", "Stair Structure"},
    {API_RailingID, "Railing", "Railing"},
    {API_RailingToprailID, "RailingToprail", "Railing Top Rail"},
    {API_RailingHandrailID, "RailingHandrail", "Railing Handrail"},
    {API_RailingRailID, "RailingRail", "Railing Rail"},
    {API_RailingPostID, "RailingPost", "Railing Post"},
    {API_RailingInnerPostID, "RailingInnerPost", "Railing Inner Post"},
    {API_RailingBalusterID, "RailingBaluster", "Railing Baluster"},
    {API_RailingPanelID, "RailingPanel", "Railing Panel"},
    {API_RailingSegmentID, "RailingSegment", "Railing Segment"},
    {API_RailingNodeID, "RailingNode", "Railing Node"},
    {API_RailingBalusterSetID, "RailingBalusterSet", "Railing Baluster Set"},
    {API_RailingPatternID, "RailingPattern", "Railing Pattern"},
    {API_RailingToprailEndID, "RailingToprailEnd", "Railing Top Rail End"},
    {API_RailingHandrailEndID, "RailingHandrailEnd", "Railing Handrail End"},
    {API_RailingRailEndID, "RailingRailEnd", "Railing Rail End"},
    {API_RailingToprailConnectionID, "RailingToprailConnection", "Railing Top Rail Connection"},
    {API_RailingHandrailConnectionID, "RailingHandrailConnection", "Railing Handrail Connection"},
    {API_RailingRailConnectionID, "RailingRailConnection", "Railing Rail Connection"},
    {API_RailingEndFinishID, "RailingEndFinish", "Railing End Finish"},
    {API_BeamSegmentID, "BeamSegment", "Beam Segment"},
    {API_ColumnSegmentID, "ColumnSegment", "Column Segment"},
    {API_OpeningID, "Opening", "Opening"},
    {API_ExternalElemID, "External", "External Element"},
};

const TypeName* FindTypeName(API_ElemTypeID type)
{
    for (const TypeName& t : kTypeNames)
        if (t.type == type) return &t;
    return nullptr;
}

}  // namespace

// Null for a type without a row, so check the result before building a std::string from it.
const char* ElemTypeKey(API_ElemTypeID type)
{
    const TypeName* t = FindTypeName(type);
    return t != nullptr ? t->key : nullptr;
}

const char* ElemTypeDisplayName(API_ElemTypeID type)
{
    const TypeName* t = FindTypeName(type);
    return t != nullptr ? t->displayName : nullptr;
}

// Accepts exact, case-sensitive keys and not display names: "CutPlane" is found, "Section" is not.
// On failure *type keeps its old value.
bool ElemTypeFromKey(const std::string& key, API_ElemTypeID* type)
{
    for (const TypeName& t : kTypeNames) {
        if (key == t.key) {
            *type = t.type;
            return true;
        }
    }
    return false;
}

GS::Array<API_ElemTypeID> AllElemTypes()
{
    GS::Array<API_ElemTypeID> types;
    for (const TypeName& t : kTypeNames) types.Push(t.type);
    return types;
}

namespace {

// One row of a table that pairs an enum value with its text key; KeyOf and ValueOf read it in
// opposite directions.
template <class T>
struct Word {
    T value;
    const char* key;
};

// Taking the table by reference to an array lets the compiler deduce its length, so callers pass
// no size. A value missing from the table gives null.
template <class T, std::size_t N>
const char* KeyOf(const Word<T> (&words)[N], T value)
{
    for (const Word<T>& w : words)
        if (w.value == value) return w.key;
    return nullptr;
}

// The reverse of KeyOf. The comparison is case-sensitive, and *value is written only on a match,
// so a caller can preset a fallback.
template <class T, std::size_t N>
bool ValueOf(const Word<T> (&words)[N], const std::string& key, T* value)
{
    for (const Word<T>& w : words) {
        if (key == w.key) {
            *value = w.value;
            return true;
        }
    }
    return false;
}

// Each enum below has one table used for both directions. Renaming a key changes what is written
// and also stops text holding the old key from being recognised.
const Word<ValueType> kValueTypes[] = {
    {ValueType::Integer, "integer"},
    {ValueType::Real, "real"},
    {ValueType::Text, "text"},
    {ValueType::Boolean, "boolean"},
};
const Word<CollectionType> kCollectionTypes[] = {
    {CollectionType::Single, "single"},
    {CollectionType::List, "list"},
    {CollectionType::SingleEnum, "singleEnum"},
    {CollectionType::MultiEnum, "multiEnum"},
};
const Word<MeasureType> kMeasureTypes[] = {
    {MeasureType::Default, "default"}, {MeasureType::Length, "length"}, {MeasureType::Area, "area"},
    {MeasureType::Volume, "volume"},   {MeasureType::Angle, "angle"},
};
const Word<API_PropertyGroupType> kGroupKinds[] = {
    {API_PropertyCustomGroupType, "custom"},
    {API_PropertyStaticBuiltInGroupType, "static"},
    {API_PropertyDynamicBuiltInGroupType, "dynamic"},
};
const Word<API_RenovationStatusType> kRenovationStatuses[] = {
    {API_ExistingStatus, "existing"},
    {API_NewStatus, "new"},
    {API_DemolishedStatus, "demolished"},
    {API_UndefinedStatus, "undefined"},
};

}  // namespace

// Both functions of a pair share a table, so a key from one is read back by the other:
// CollectionType::List gives "list", and "list" gives CollectionType::List.
const char* ValueTypeKey(ValueType type) { return KeyOf(kValueTypes, type); }
bool ValueTypeFromKey(const std::string& key, ValueType* type) { return ValueOf(kValueTypes, key, type); }
const char* CollectionTypeKey(CollectionType type) { return KeyOf(kCollectionTypes, type); }
bool CollectionTypeFromKey(const std::string& key, CollectionType* type)
{
    return ValueOf(kCollectionTypes, key, type);
}
const char* MeasureTypeKey(MeasureType type) { return KeyOf(kMeasureTypes, type); }
bool MeasureTypeFromKey(const std::string& key, MeasureType* type) { return ValueOf(kMeasureTypes, key, type); }
const char* GroupKindKey(API_PropertyGroupType kind) { return KeyOf(kGroupKinds, kind); }
bool GroupKindFromKey(const std::string& key, API_PropertyGroupType* kind) { return ValueOf(kGroupKinds, key, kind); }
const char* RenovationStatusKey(API_RenovationStatusType status) { return KeyOf(kRenovationStatuses, status); }
bool RenovationStatusFromKey(const std::string& key, API_RenovationStatusType* status)
{
    return ValueOf(kRenovationStatuses, key, status);
}

bool VariationFromText(const std::string& text, API_ElemVariationID* variation)
{
    // The code packs one byte per character, so the text must be exactly four bytes long; shorter
    // text is not padded.
    if (text.size() != 4) return false;
    API_ElemVariationID code = 0;
    for (unsigned char c : text) {
        // Only printable ASCII, space included, is accepted.
        if (c < 0x20 || c > 0x7E) return false;
        // Moves earlier characters up a byte and puts the new one at the bottom, so the first ends
        // up highest: "ABCD" becomes 0x41424344. The result goes to *variation only after all four
        // pass, so a failure leaves it unchanged.
        code = (code << 8) | c;
    }
    *variation = code;
    return true;
}

std::string VariationToText(API_ElemVariationID variation)
{
    std::string text;
    // Undoes VariationFromText by taking the highest byte first: 0x41424344 gives "ABCD". The text
    // is always four characters, but bytes are not checked, so a zero byte becomes a NUL character
    // that VariationFromText would refuse.
    for (int shift = 24; shift >= 0; shift -= 8) text += static_cast<char>((variation >> shift) & 0xFF);
    return text;
}

bool IsAttributeDeleted(const Project& project, API_AttrTypeID type, API_AttributeIndex index)
{
    // Type and index must both match; the same index under another attribute type is a different
    // attribute.
    for (const DeletedAttribute& deleted : project.deletedAttributes)
        if (deleted.type == type && deleted.index == index) return true;
    return false;
}

}  // namespace Model

// ---- the open project ----

Model::Project& GetProject()
{
    // Created on the first call and kept until the program ends, so each caller gets the same
    // object. The language guards its creation against concurrent first calls, but not later reads
    // and writes.
    static Model::Project project;
    return project;
}

void ResetProject()
{
    // Assigns into the existing object, so references from GetProject stay valid, while pointers
    // to its former elements, layers or other content don't. The counter and used identifiers are
    // replaced too, so NewGuid starts its sequence again.
    GetProject() = Model::Project();
    // Called after the assignment, when the new project is already in place.
    HostImpl::NoteProjectChange();
    // Faults set for a test belong to the project it ran on.
    HostImpl::ResetHostCalls();
}

// Reads the text as a guid first and as an element ID second. Returns false for empty, unknown or
// ambiguous text, and then leaves *guid untouched.
bool FindElement(const GS::UniString& idOrGuid, API_Guid* guid)
{
    const Model::Project& project = GetProject();
    if (idOrGuid.IsEmpty()) return false;
    const API_Guid asGuid = APIGuidFromString(idOrGuid);
    // Text that parses as a guid but names no element is not rejected here; it still gets its
    // chance as an ID below.
    if (asGuid != APINULLGuid && project.elements.ContainsKey(asGuid)) {
        *guid = asGuid;
        return true;
    }
    const API_Guid* found = nullptr;
    for (const auto& entry : project.elements) {
        if (entry.value.id != idOrGuid) continue;
        // IDs need not be unique, so the loop goes on after a hit. If two elements have the ID
        // "W-1", the search fails instead of picking one of them.
        if (found != nullptr) return false;
        found = &entry.key;
    }
    if (found == nullptr) return false;
    *guid = *found;
    return true;
}

// Replaces the whole selection with the list as given; the guids are not checked against the
// project's elements. An empty vector clears it.
void SetSelection(const std::vector<API_Guid>& elements) { GetProject().selection = GS::Array<API_Guid>(elements); }

// Returns a separate vector, so changing it doesn't alter the selection until it is passed to
// SetSelection.
std::vector<API_Guid> GetSelection() { return GetProject().selection.AsStd(); }

}  // namespace Host
