/*
 * Breaks a building element down into material layers and stores them in the composite requests
 * found in the parameter dictionary. ParamHelpers::Components drives it: the element is first
 * reduced to a Structure, then the "{@material:layers" values are registered as composites, and
 * last a builder chosen by structure type fills their layers. Registration has to come before
 * building, because the builders write into entries that already exist. Basic and composite
 * structures give every request the same list, while a profile is cut along a line per requested
 * pen and so can give each layer count its own list. The builders also pass each layer's material
 * to GetAttributeValues, and composite skins come through the shared PropertyCache.
 */
#include "MaterialLayers.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include "API/ElementMemo.hpp"
#include "API/Elements.hpp"
#include "BuildingMaterialValues.hpp"
#include "GS/HashTable.hpp"
#include "Geometry/Polygon2D.hpp"
#include "ParamConvert.hpp"
#include "PropertyCache.hpp"
#include "Reporter.hpp"

namespace {

const GS::UniString kComponents = "ParamHelpers::Components";
const GS::UniString kComposite = "materialString::ComponentsCompositeStructure";
// A prefix tested with Contains, so what follows it in a request, such as the ",20}" of the
// default key, may vary.
const GS::UniString kLayersKey = "{@material:layers";
const GS::UniString kDefaultKey = "{@material:layers,20}";

// What Components learns of an element before it builds the layers.
struct Structure {
    Int32 type = API_BasicStructure;  // 0 basic, 1 composite, 2 profile
    API_AttributeIndex attribute = 0;  // building material, composite or profile by type
    double thickness = 0.0;
    // ReadMesh is the one reader that sets this; for other elements it stays 0 and reaches the
    // main layer's minThickness as 0.
    double minValue = 0.0;
    // The wall's height for a wall, the nominal width for a basic column or beam segment, and 0
    // for the rest.
    double width = 0.0;
    // The distance between the axis ends for walls and beams and the height for a column with a
    // basic segment. Other elements, single column and beam segments included, leave it 0.
    double length = 0.0;
    // The three veneer fields are filled for columns and column segments and used by the basic
    // builder alone; a thickness of 0 means no veneer layer.
    API_AttributeIndex veneerMaterial = 0;
    double veneerThickness = 0.0;
    Int16 veneerStructureType = 0;
    // Sends Components to MorphLayer although the type says basic, because a morph brings no
    // thickness to build a basic layer from.
    bool morph = false;
};

double Distance(double x1, double y1, double x2, double y2) { return std::hypot(x2 - x1, y2 - y1); }

double Distance(const Geometry::Point2D& a, const Geometry::Point2D& b) { return Distance(a.x, a.y, b.x, b.y); }

// Gives the same codes as FillStructureType, 2 for core, 32 for finish and 0 for neither, so
// veneers and profile fills can be compared by structureType.
Int16 VeneerStructureType(API_VeneerTypeID type)
{
    switch (type) {
        case APIVeneer_Core: return 2;
        case APIVeneer_Finish: return 32;
        default: return 0;
    }
}

void SetStructured(const API_StructuredType& record, Structure& structure)
{
    structure.type = record.modelElemStructureType;
    structure.attribute =
        record.modelElemStructureType == API_CompositeStructure ? record.composite : record.buildingMaterial;
    structure.thickness = record.thickness;
}

// A profile segment leaves before the sizes are read, so its thickness and width stay 0 and the
// layer sizes come from cutting the profile instead.
void SetSegment(const API_AssemblySegmentData& segment, Structure& structure)
{
    structure.type = segment.modelElemStructureType;
    if (segment.modelElemStructureType == API_ProfileStructure) {
        structure.attribute = segment.profileAttr;
        return;
    }
    structure.attribute = segment.buildingMaterial;
    if (segment.modelElemStructureType != API_BasicStructure) return;
    structure.thickness = segment.nominalHeight;
    structure.width = segment.nominalWidth;
}

void SetVeneer(const API_ColumnSegmentType& segment, Structure& structure)
{
    structure.veneerMaterial = segment.venBuildingMaterial;
    structure.veneerThickness = segment.venThick;
    structure.veneerStructureType = VeneerStructureType(segment.venType);
}

// Only a column or beam of one segment has one structure. false after reporting why not.
bool ReadSegmentMemo(const API_Guid& guid, UInt32 nSegments, bool column, API_ElementMemo& memo)
{
    if (guid == APINULLGuid) return false;
    if (nSegments != 1) {
        report_error(kComponents, column ? "Multisegment column not supported" : "Multisegment beam not supported",
                     NoError, guid);
        return false;
    }
    const GSErrCode err =
        ACAPI_Element_GetMemo(guid, &memo, column ? APIMemoMask_ColumnSegment : APIMemoMask_BeamSegment);
    // A read without error can still bring no segments, and the callers index element 0 unchecked,
    // so an empty array counts as a failure here.
    if (err == NoError && !(column ? memo.columnSegments.IsEmpty() : memo.beamSegments.IsEmpty())) return true;
    report_error(kComponents,
                 column ? "ACAPI_Element_GetMemo - ColumnSegment" : "ACAPI_Element_GetMemo - BeamSegment", err, guid);
    ACAPI_DisposeElemMemoHdls(&memo);
    return false;
}

// Sizes count only for basic segments.
bool ReadColumn(const API_Element& element, Structure& structure)
{
    API_ElementMemo memo;
    if (!ReadSegmentMemo(element.header.guid, element.column.nSegments, true, memo)) return false;
    const API_ColumnSegmentType& segment = memo.columnSegments[0];
    SetSegment(segment.assemblySegmentData, structure);
    SetVeneer(segment, structure);
    if (structure.type == API_BasicStructure) structure.length = element.column.height;
    // The segment above is a reference into the memo, so this has to stay behind its last use.
    ACAPI_DisposeElemMemoHdls(&memo);
    return true;
}

bool ReadBeam(const API_Element& element, Structure& structure)
{
    API_ElementMemo memo;
    if (!ReadSegmentMemo(element.header.guid, element.beam.nSegments, false, memo)) return false;
    SetSegment(memo.beamSegments[0].assemblySegmentData, structure);
    // Unlike a column's height, the axis length counts whatever the segment is made of.
    structure.length = Distance(element.beam.begC.x, element.beam.begC.y, element.beam.endC.x, element.beam.endC.y);
    ACAPI_DisposeElemMemoHdls(&memo);
    return true;
}

// The mesh is as thick as its highest point above the story, and no thinner than nothing.
void ReadMesh(const API_Element& element, Structure& structure)
{
    const double level = element.mesh.level;
    structure.type = API_BasicStructure;
    structure.attribute = element.mesh.buildingMaterial;
    // These two values stand if the memo cannot be read: the mesh then counts as flat, with its
    // level as both thickness and minimum.
    structure.thickness = level;
    structure.minValue = level;
    API_ElementMemo memo;
    if (ACAPI_Element_GetMemo(element.header.guid, &memo, APIMemoMask_MeshPolyZ) != NoError) {
        ACAPI_DisposeElemMemoHdls(&memo);
        return;
    }
    // With a level of 1.0 and point heights of -0.3 and 0.5, the points lie at 0.7 and 1.5, giving
    // a thickness of 1.5 and a minimum of 0.7. The two start values differ: the highest cannot
    // fall below 0, the lowest cannot rise above the level.
    double highest = 0.0;
    double lowest = level;
    // The host numbers polygon points from 1, so entry 0 holds no point and would distort the
    // minimum if it were read.
    for (UIndex i = 1; i < memo.meshPolyZ.GetSize(); ++i) {
        const double z = memo.meshPolyZ[i] + level;
        highest = std::max(highest, z);
        lowest = std::min(lowest, z);
    }
    structure.thickness = highest;
    structure.minValue = lowest;
    ACAPI_DisposeElemMemoHdls(&memo);
}

// false for element types without layers and for failed reads.
bool ReadStructure(const API_Element& element, bool allLayers, Structure& structure)
{
    switch (element.header.type.typeID) {
        case API_WallID: {
            const API_WallType& wall = element.wall;
            structure.type = wall.modelElemStructureType;
            switch (wall.modelElemStructureType) {
                case API_CompositeStructure: structure.attribute = wall.composite; break;
                case API_ProfileStructure: structure.attribute = wall.profileAttr; break;
                default: structure.attribute = wall.buildingMaterial; break;
            }
            structure.thickness = wall.thickness;
            structure.width = wall.height;
            structure.length = Distance(wall.begC.x, wall.begC.y, wall.endC.x, wall.endC.y);
            return true;
        }
        case API_SlabID: SetStructured(element.slab, structure); return true;
        case API_RoofID: SetStructured(element.roof, structure); return true;
        case API_ShellID: SetStructured(element.shell, structure); return true;
        case API_MeshID: ReadMesh(element, structure); return true;
        case API_ColumnID: return ReadColumn(element, structure);
        case API_BeamID: return ReadBeam(element, structure);
        case API_ColumnSegmentID:
            SetSegment(element.columnSegment.assemblySegmentData, structure);
            SetVeneer(element.columnSegment, structure);
            return true;
        case API_BeamSegmentID: SetSegment(element.beamSegment.assemblySegmentData, structure); return true;
        case API_ObjectID:
            // Tests the flag as the caller passed it in. RegisterRequests may switch it on later,
            // but that comes too late for objects and morphs, which have been turned away by then.
            if (!allLayers) return false;
            structure.type = API_CompositeStructure;
            structure.attribute = 0;
            return true;
        case API_MorphID:
            if (!allLayers) return false;
            // A morph has one building material and no composite: it is listed as one basic layer.
            structure.type = API_BasicStructure;
            structure.attribute = element.morph.buildingMaterial;
            structure.morph = true;
            return true;
        default: return false;
    }
}

// Turns each distinct layers request into a composite keyed by its raw name. Entries already in
// the table are left as they are, so a caller may pass a table that has been partly filled.
void RegisterRequests(const API_Element& element, const Structure& structure, ParamDict& params,
                      ParamCompositeTable& composites, bool& allLayers)
{
    const Int32 elemType = element.header.type.typeID;
    for (auto& entry : params) {
        ParamValue& value = entry.value;
        if (!value.fromMaterial) continue;
        // Set before the layers test, so material values that ask for no layer list also learn the
        // element type.
        value.elemType = elemType;
        if (!value.rawName.Contains(kLayersKey) || composites.ContainsKey(value.rawName)) continue;
        ParamComposite composite;
        composite.name = value.val.uniStringValue;
        composite.structureType = structure.type;
        composite.elemGuid = element.header.guid;
        composite.elemType = elemType;
        composite.layerCount = value.layerCount;
        composite.hasFormula = value.val.hasFormula;
        composite.allLayers = value.allLayers;
        // One request for all layers switches the mode on for the whole element; it is not
        // switched off again here.
        if (value.allLayers) allLayers = true;
        composites.Add(value.rawName, composite);
    }
    // Without a request, the default entry gives the builders somewhere to store layers. Profiles
    // go without it: PrepareCuts falls back to its own default cuts when no pen was asked for, and
    // the cut materials still reach GetAttributeValues.
    if (!composites.IsEmpty() || structure.type == API_ProfileStructure) return;
    ParamComposite composite;
    composite.layerCount = 20;
    composite.structureType = structure.type;
    composite.elemGuid = element.header.guid;
    composite.elemType = elemType;
    composites.Add(kDefaultKey, composite);
}

// The requested layer count plays no part here: each entry gets its own copy of the full list.
// Only profiles tell requests apart by count.
void SetLayersOfAll(ParamCompositeTable& composites, const GS::Array<ParamValueComposite>& layers)
{
    for (auto& entry : composites) entry.value.layers = layers;
}

// Only the material and the number are set, since ReadStructure takes no dimensions from a morph.
bool MorphLayer(API_AttributeIndex material, ParamDict& params, ParamCompositeTable& composites, ParamDict& paramsAdd)
{
    ParamValueComposite layer;
    layer.index = material;
    layer.number = 1;
    ParamHelpers::GetAttributeValues(material, params, paramsAdd);
    SetLayersOfAll(composites, {layer});
    return true;
}

bool ProfileStructure(const API_Guid& guid, ParamDict& params, ParamCompositeTable& composites, ParamDict& paramsAdd,
                      double width, double length, bool& allLayers)
{
    API_ElementMemo memo;
    const GSErrCode err = ACAPI_Element_GetMemo(guid, &memo, APIMemoMask_CustomOrigProfile);
    if (err != NoError) {
        report_error(kComponents, "err", err, guid);
        ACAPI_DisposeElemMemoHdls(&memo);
        return false;
    }
    // The read can succeed and still bring no profile, so this is checked apart from the error
    // code before the pointer is dereferenced.
    if (memo.customOrigProfile == nullptr) {
        report_error(kComponents, "Profile not found, missing attribute", NoError, guid);
        ACAPI_DisposeElemMemoHdls(&memo);
        return false;
    }
    // The profile belongs to the memo, so the layers have to be built completely before the memo
    // is disposed.
    const bool found =
        ComponentsProfileStructure(*memo.customOrigProfile, params, composites, paramsAdd, width, length, allLayers);
    ACAPI_DisposeElemMemoHdls(&memo);
    return found;
}

// ---- profiles ----

struct ProfileCutLine {
    Geometry::Point2D direction;
    Geometry::Point2D start;
    Geometry::Point2D origin;
};

struct ProfileSegment {
    Geometry::Point2D begin;
    Geometry::Point2D end;
};

// Without a pen's lines the profile is cut along both axes through its origin.
void AddDefaultCutLines(GS::HashTable<Int16, ProfileCutLine>& cutLines, GS::HashTable<Int16, ParamComposite>& results)
{
    // The origin lies at the far end of the cut and positions are distances from it. On this
    // horizontal cut a piece centred at x = 0.4 is at 999.6 and one at x = 0.2 at 999.8, so layers
    // run from right to left; on the vertical cut below they run from bottom to top.
    cutLines.Put(20, ProfileCutLine{{2000.0, 0.0}, {-1000.0, 0.0}, {1000.0, 0.0}});
    cutLines.Put(6, ProfileCutLine{{0.0, 2000.0}, {0.0, 1000.0}, {0.0, -1000.0}});
    // Each cut needs a result under the same key, because CutPolygon passes over a cut line that
    // has none.
    results.Put(20, ParamComposite());
    results.Put(6, ParamComposite());
}

// The cut runs through the pen's nearest line end, from the farthest one towards it.
void AimCutLine(const GS::Array<ProfileSegment>& segments, ProfileCutLine& cutLine)
{
    double nearest = 300000.0;
    double farthest = 0.0;
    Geometry::Point2D nearestPoint;
    Geometry::Point2D farthestPoint;
    for (const ProfileSegment& segment : segments) {
        for (const Geometry::Point2D& point : {segment.begin, segment.end}) {
            const double d = Distance(cutLine.origin, point);
            if (d > farthest) {
                farthest = d;
                farthestPoint = point;
            }
            if (d < nearest) {
                nearest = d;
                nearestPoint = point;
            }
        }
    }
    // With the origin at (0, 0) and one line from (0.5, 0) to (2, 0), the cut starts at (0.5, 0)
    // with direction (-1.5, 0). The direction is not normalised; its length is the distance
    // between the two ends.
    cutLine.start = nearestPoint;
    cutLine.direction = {nearestPoint.x - farthestPoint.x, nearestPoint.y - farthestPoint.y};
}

// The shortest piece across the polygon through its centre, perpendicular to the edges the
// centre faces; 0 when there is none.
double ShortestCrossing(const Geometry::Polygon2D& polygon, const Geometry::Point2D& centre)
{
    constexpr double tolerance = 1e-12;
    double shortest = 0.0;
    // A flag rather than a test for 0 marks the first piece, so the initial 0 is never taken for a
    // real minimum and is returned only when nothing was measured or a piece has no length.
    bool first = true;
    for (const Geometry::Contour2D& contour : polygon.contours) {
        const USize n = contour.vertices.GetSize();
        for (UIndex i = 0; i < n; ++i) {
            const Geometry::Point2D& a = contour.vertices[i];
            const Geometry::Point2D& b = contour.vertices[(i + 1) % n];
            const double dx = b.x - a.x;
            const double dy = b.y - a.y;
            const double lengthSq = dx * dx + dy * dy;
            // An edge with coinciding ends has no direction, and its squared length would be the
            // divisor on the next line.
            if (lengthSq == 0.0) continue;
            const double u = ((centre.x - a.x) * dx + (centre.y - a.y) * dy) / lengthSq;
            // The value u is where the centre projects onto the edge, 0 at its start and 1 at its
            // end. Edges the centre does not face are skipped; the tolerance keeps a projection
            // that rounding has pushed just past a corner.
            if (u < -tolerance || u > 1.0 + tolerance) continue;
            // (-dy, dx) is the edge direction turned by 90 degrees. In a 0.3 by 0.2 rectangle the
            // long edges give a crossing of 0.2 and the short ones 0.3, so 0.2 is the result.
            for (const Geometry::Sector& piece : Geometry::IntersectLine(polygon, centre, {-dy, dx})) {
                const double d = Distance(piece.c1, piece.c2);
                if (first || d < shortest) shortest = d;
                first = false;
            }
        }
    }
    return shortest;
}

// With several contours the longest one counts, not their sum, so a hole's edge does not add to
// the outline.
double OutlineLength(const Geometry::Polygon2D& polygon)
{
    if (polygon.contours.GetSize() == 1) return Geometry::GetPerimeter(polygon.contours[0]);
    double longest = 0.0;
    for (const Geometry::Contour2D& contour : polygon.contours)
        longest = std::max(longest, Geometry::GetPerimeter(contour));
    return longest;
}

Int16 FillStructureType(const ProfileItem& item)
{
    if (item.IsCore()) return 2;
    if (item.IsFinish()) return 32;
    return 0;
}

}  // namespace

namespace ParamHelpers {

// Returns false when the element has no layers to offer or a read failed. By then requests may
// already have been registered in composites, so false does not mean the table is unchanged.
bool Components(const API_Element& element, ParamDict& params, ParamDict& paramsAdd, ParamCompositeTable& composites,
                bool& allLayers)
{
    Structure structure;
    // Has to run before RegisterRequests, which copies the structure type into each composite and
    // needs it to decide on the default entry.
    if (!ReadStructure(element, allLayers, structure)) return false;
    RegisterRequests(element, structure, params, composites, allLayers);
    const API_ElemTypeID typeId = element.header.type.typeID;
    // An object has no composite attribute to read (ReadStructure leaves it 0), so it stops here
    // with its requests registered and no layers added.
    if (typeId == API_ObjectID) return true;
    if (structure.morph) return MorphLayer(structure.attribute, params, composites, paramsAdd);
    switch (structure.type) {
        case API_BasicStructure:
            return ComponentsBasicStructure(structure.attribute, structure.thickness, structure.veneerMaterial,
                                            structure.veneerThickness, structure.minValue, params, composites,
                                            paramsAdd, structure.veneerStructureType, structure.width,
                                            structure.length);
        case API_CompositeStructure:
            return ComponentsCompositeStructure(element.header.guid, structure.attribute, params, composites, paramsAdd,
                                                structure.width, structure.length);
        case API_ProfileStructure:
            return ProfileStructure(element.header.guid, params, composites, paramsAdd, structure.width,
                                    structure.length, allLayers);
        default: return false;
    }
}

}  // namespace ParamHelpers

bool ComponentsBasicStructure(API_AttributeIndex material, double thickness, API_AttributeIndex veneerMaterial,
                              double veneerThickness, double minValue, ParamDict& params,
                              ParamCompositeTable& composites, ParamDict& paramsAdd, Int16 veneerStructureType,
                              double width, double length)
{
    GS::Array<ParamValueComposite> layers;
    // A veneer of 0.0001 or less counts as none, which leaves a single layer.
    if (veneerThickness > 1e-4) {
        ParamValueComposite veneer;
        veneer.index = veneerMaterial;
        veneer.thickness = veneerThickness;
        // The veneer is pushed first but carries number 2, while the main material, pushed second,
        // is number 1. Array order and numbering therefore differ, and code that needs the core
        // should go by number or structureType.
        veneer.number = 2;
        veneer.structureType = veneerStructureType;
        veneer.length = length;
        veneer.width = width;
        layers.Push(veneer);
        ParamHelpers::GetAttributeValues(veneerMaterial, params, paramsAdd);
    }
    ParamValueComposite main;
    main.index = material;
    main.thickness = thickness;
    main.minThickness = minValue;
    main.number = 1;
    main.structureType = 2;
    main.length = length;
    main.width = width;
    layers.Push(main);
    ParamHelpers::GetAttributeValues(material, params, paramsAdd);
    SetLayersOfAll(composites, layers);
    return true;
}

// The skins of a composite, read from the host on the cache's first request.
const GS::Array<CachedLayer>* CompositeSkins(const API_Guid& elemGuid, API_AttributeIndex compositeIndex)
{
    // Keyed by the composite's attribute index, so elements sharing a composite share one read.
    // Failures are not stored: the next element with that composite asks the host again and
    // reports again.
    GS::HashTable<Int32, GS::Array<CachedLayer>>& cached = PropertyCache::Instance().compositeLayers;
    if (const GS::Array<CachedLayer>* skins = cached.GetPtr(compositeIndex)) return skins;

    API_Attribute attribute;
    attribute.header.typeID = API_CompWallID;
    attribute.header.index = compositeIndex;
    GSErrCode err = ACAPI_Attribute_Get(&attribute);
    if (err != NoError) {
        report_error(kComposite, " ACAPI_Attribute_Get", err, elemGuid);
        return nullptr;
    }
    API_AttributeDef defs;
    err = ACAPI_Attribute_GetDef(API_CompWallID, compositeIndex, &defs);
    if (err != NoError) {
        report_error(kComposite, " ACAPI_Attribute_GetDef", err, elemGuid);
        ACAPI_DisposeAttrDefsHdls(&defs);
        return nullptr;
    }
    GS::Array<CachedLayer> skins;
    for (const API_CWallComponent& component : defs.cwall_compItems)
        skins.Push(CachedLayer{component.buildingMaterial, component.fillThick, component.flagBits});
    // The skins have been copied out by now, so the host's definition can be freed.
    ACAPI_DisposeAttrDefsHdls(&defs);
    cached.Add(compositeIndex, skins);
    // Returns the table's own copy, since the local array ends with this function. The pointer
    // should not be kept across changes to compositeLayers.
    return cached.GetPtr(compositeIndex);
}

bool ComponentsCompositeStructure(const API_Guid& elemGuid, API_AttributeIndex compositeIndex, ParamDict& params,
                                  ParamCompositeTable& composites, ParamDict& paramsAdd, double width,
                                  double length)
{
    const GS::Array<CachedLayer>* skins = CompositeSkins(elemGuid, compositeIndex);
    if (skins == nullptr) return false;
    GS::Array<ParamValueComposite> layers;
    Int32 number = 0;
    // The loop walks the cached array itself while calling GetAttributeValues, so that function
    // must not alter compositeLayers.
    for (const CachedLayer& skin : *skins) {
        ParamValueComposite layer;
        layer.index = skin.buildingMaterial;
        layer.thickness = skin.thickness;
        // Numbers start at 1 and follow the order in which the host lists the skins.
        layer.number = ++number;
        layer.structureType = GetLayerStructureType(skin.flags);
        layer.length = length;
        layer.width = width;
        layers.Push(layer);
        ParamHelpers::GetAttributeValues(skin.buildingMaterial, params, paramsAdd);
    }
    SetLayersOfAll(composites, layers);
    return true;
}

namespace {

// The cut lines and results of a profile, by layer count.
struct ProfileCuts {
    GS::HashTable<Int16, ProfileCutLine> cutLines;
    GS::HashTable<Int16, ParamComposite> results;
};

// A cut line per requested pen, aimed by that pen's lines and centred on its arc; the default
// cuts when the drawing has no line of a requested pen.
ProfileCuts PrepareCuts(const ProfileVectorImage& profile, const ParamCompositeTable& composites, bool& allLayers)
{
    ProfileCuts cuts;
    GS::HashTable<Int16, GS::Array<ProfileSegment>> segments;
    // The layer count doubles as the pen number to look for in the drawing. Requests with the same
    // count share one cut and one result.
    for (const auto& entry : composites) {
        const Int16 count = entry.value.layerCount;
        cuts.cutLines.Put(count, ProfileCutLine());
        segments.Put(count, GS::Array<ProfileSegment>());
        cuts.results.Put(count, ParamComposite());
        // Negative counts name no pen; they ask for whole pieces, which ComponentsProfileStructure
        // stores under -1 and -2.
        if (count < 0) allLayers = true;
    }
    bool hasLine = false;
    for (const ProfileVectorImageItem& item : profile.items) {
        if (item.item_Typ == SyEnumType::SyLine) {
            GS::Array<ProfileSegment>* penSegments = segments.GetPtr(static_cast<Int16>(item.line.sy_color));
            if (penSegments == nullptr) continue;
            penSegments->Push(ProfileSegment{item.line.begC, item.line.endC});
            hasLine = true;
        } else if (item.item_Typ == SyEnumType::SyArc) {
            ProfileCutLine* cutLine = cuts.cutLines.GetPtr(static_cast<Int16>(item.arc.sy_color));
            // The arc's centre becomes the point positions are measured from; if a pen has several
            // arcs, the last one in the drawing wins.
            if (cutLine != nullptr) cutLine->origin = item.arc.origC;
        }
    }
    if (!hasLine) {
        AddDefaultCutLines(cuts.cutLines, cuts.results);
        return cuts;
    }
    // Aiming waits until the whole drawing has been read, because a pen's arc may come after its
    // lines and AimCutLine measures from the arc's centre.
    for (const auto& entry : segments)
        if (!entry.value.IsEmpty()) AimCutLine(entry.value, cuts.cutLines.Get(entry.key));
    return cuts;
}

// The layers of one fill's polygon along every cut line; true when any line met it.
bool CutPolygon(const Geometry::Polygon2D& polygon, const ParamValueComposite& fill, ProfileCuts& cuts,
                ParamDict& params, ParamDict& paramsAdd)
{
    bool found = false;
    for (const auto& entry : cuts.cutLines) {
        // The entries for negative counts have no cut to make; their results are filled from the
        // whole pieces instead.
        if (entry.key < 0) continue;
        ParamComposite* result = cuts.results.GetPtr(entry.key);
        if (result == nullptr) continue;
        const ProfileCutLine& cutLine = entry.value;
        // A polygon with a hole or a notch can be met several times by one line, and each piece
        // becomes a layer of its own. For a piece from x = 0.1 to x = 0.3 on a horizontal cut, the
        // thickness is 0.2 and the position is taken at x = 0.2.
        for (const Geometry::Sector& piece : Geometry::IntersectLine(polygon, cutLine.start, cutLine.direction)) {
            ParamValueComposite layer = fill;
            layer.thickness = Distance(piece.c1, piece.c2);
            const Geometry::Point2D middle{(piece.c1.x + piece.c2.x) / 2.0, (piece.c1.y + piece.c2.y) / 2.0};
            layer.position = Distance(cutLine.origin, middle);
            result->layers.Push(layer);
            ParamHelpers::GetAttributeValues(layer.index, params, paramsAdd);
            found = true;
        }
    }
    return found;
}

// A polygon as one layer, as thick as its narrowest crossing; false when it has none.
bool WholePiece(const Geometry::Polygon2D& polygon, const Geometry::Point2D& centre, double width, double length,
                ParamValueComposite& layer)
{
    const double t = ShortestCrossing(polygon, centre);
    if (t == 0.0) return false;
    const double outline = OutlineLength(polygon);
    layer.thickness = t;
    // Measured from a point far out on the left, so pieces of ordinary size sort roughly from left
    // to right: centres at (0.1, 0) and (0.4, 0) give 10000.1 and 10000.4.
    layer.position = Distance(Geometry::Point2D{-10000.0, 0.0}, centre);
    // Half a rectangle's perimeter is the sum of its sides, so taking off the thickness leaves the
    // other side: 0.3 by 0.2 has a perimeter of 1.0, and 0.5 - 0.2 gives 0.3. A polygon with
    // several contours takes its longest contour's full length as the width.
    layer.width = polygon.contours.GetSize() == 1 ? outline / 2.0 - t : outline;
    if (layer.width == 0.0) layer.width = width;
    layer.length = length;
    return true;
}

// Ordered by position and numbered; pieces at exactly the same distance are one layer, the
// one found last.
GS::Array<ParamValueComposite> OrderedLayers(const GS::Array<ParamValueComposite>& pieces)
{
    std::map<double, ParamValueComposite> ordered;
    for (const ParamValueComposite& layer : pieces) ordered[layer.position] = layer;
    GS::Array<ParamValueComposite> layers;
    Int32 number = 0;
    for (auto& positioned : ordered) {
        positioned.second.number = ++number;
        layers.Push(positioned.second);
    }
    return layers;
}

}  // namespace

// Works in three stages: prepare the cuts, run each hatch polygon through them while collecting
// pieces, then order the pieces and hand them to the requests. Composites are written in the last
// stage only, so a false return leaves their layers as they were.
bool ComponentsProfileStructure(const ProfileVectorImage& profile, ParamDict& params,
                                ParamCompositeTable& composites, ParamDict& paramsAdd, double width, double length,
                                bool& allLayers)
{
    ProfileCuts cuts = PrepareCuts(profile, composites, allLayers);
    bool found = false;
    GS::Array<ParamValueComposite> allPieces;
    for (const ProfileVectorImageItem& item : profile.items) {
        if (item.item_Typ != SyEnumType::SyHatch) continue;
        GS::Array<Geometry::Polygon2D> polygons;
        // A hatch that cannot be turned into polygons is passed over and the remaining ones still
        // count.
        if (item.hatch.ToPolygon2DArray(polygons, 1) != NoError) continue;
        ParamValueComposite fill;
        fill.index = item.hatch.buildMatIdx;
        fill.structureType = FillStructureType(item.hatch.profileItem);
        for (const Geometry::Polygon2D& polygon : polygons) {
            // The area is that of the whole polygon, and each layer cut from it carries the full
            // value; adding up areaSection over several pieces of one polygon counts it more than
            // once.
            fill.areaSection = Geometry::GetArea(polygon);
            const Geometry::Box2DData box = Geometry::GetBoundBox(polygon);
            const Geometry::Point2D centre{(box.xMin + box.xMax) / 2.0, (box.yMin + box.yMax) / 2.0};
            // A copy, so the whole piece's thickness, position and sizes do not leak into the fill
            // that CutPolygon uses as its template.
            ParamValueComposite whole = fill;
            if (allLayers && WholePiece(polygon, centre, width, length, whole)) {
                ParamHelpers::GetAttributeValues(whole.index, params, paramsAdd);
                allPieces.Push(whole);
            }
            if (CutPolygon(polygon, fill, cuts, params, paramsAdd)) found = true;
        }
    }
    if (allLayers && !allPieces.IsEmpty()) {
        // Both negative counts get the same list; a count nobody requested has no result and is
        // skipped.
        for (const Int16 count : {Int16(-1), Int16(-2)})
            if (ParamComposite* result = cuts.results.GetPtr(count)) result->layers = allPieces;
        found = true;
    }
    if (!found) return false;
    for (auto& entry : composites) {
        // Looked up by layer count, so requests with equal counts end up with equal layers. A
        // request whose cut met nothing, while another one did, gets an empty list.
        const ParamComposite* result = cuts.results.GetPtr(entry.value.layerCount);
        if (result != nullptr) entry.value.layers = OrderedLayers(result->layers);
    }
    return true;
}

// Adds up layers of the same material and thickness. The first of each group is kept with its own
// number, position and width, and takes on the others' area, areaSection, volume, length and
// quantity.
void MergeEqualLayers(GS::Array<ParamValueComposite>& layers)
{
    if (layers.IsEmpty()) return;
    GS::HashTable<GS::UniString, ParamValueComposite> kept;
    for (const ParamValueComposite& layer : layers) {
        // Thickness is compared after rounding to four decimals: for material 12, thicknesses of
        // 0.1 and 0.10004 both give "12_0.1000" and merge, while 0.1002 stays separate.
        const GS::UniString key = GS::UniString::Printf("%d_%.4f", layer.index, layer.thickness);
        ParamValueComposite* first = kept.GetPtr(key);
        if (first == nullptr) {
            kept.Add(key, layer);
            continue;
        }
        first->area += layer.area;
        first->areaSection += layer.areaSection;
        first->volume += layer.volume;
        first->length += layer.length;
        first->quantity += layer.quantity;
    }
    // Emptied only now, because the loop above reads from the same array. The new order is that in
    // which the hash table lists its entries.
    layers.Clear();
    for (const auto& entry : kept) layers.Push(entry.value);
}
