// Element records and memos written into the model, checked as the host checks them.
#include "Api/ElementBuild.hpp"

#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "API/ErrorCodes.hpp"
#include "HostState.hpp"
#include "LibraryPartsImpl.hpp"
#include "Project.hpp"
#include "WallFootprint.hpp"

namespace {

using Host::Model::Element;
using Host::Model::Project;

constexpr double Pi = 3.14159265358979323846;
// Lines no longer than this count as having no direction. OpeningOwner also uses it as the slack
// at the far end of a wall.
constexpr double MinLength = 1e-9;

// Both limits are excluded and a value that is not finite fails. Within(0.0, 0.0, 1e6) is false,
// so a height or width checked this way has to be positive.
bool Within(double value, double low, double high) { return std::isfinite(value) && value > low && value < high; }

double Distance(const API_Coord& a, const API_Coord& b) { return std::hypot(b.x - a.x, b.y - a.y); }

// A position that isn't set reads as a default point. An element with no positions so has both
// ends in one place, and the line checks refuse it.
API_Coord PositionAt(const Element& e, UIndex index)
{
    return index < e.position.GetSize() ? e.position[index] : API_Coord();
}

// Fills any gap with default points first, so the end of a line can be set before its beginning.
void SetPosition(Element& e, UIndex index, const API_Coord& point)
{
    while (e.position.GetSize() <= index) e.position.Push(API_Coord());
    e.position[index] = point;
}

// Reduces the pair of flag and index to one number, with 0 for no override. An index that comes
// with the flag off is dropped.
API_AttributeIndex Overridden(const API_OverriddenAttribute& surface)
{
    return surface.overridden ? surface.attributeIndex : 0;
}

bool SurfaceExists(const Project& project, API_AttributeIndex index)
{
    // 0 stands for no override, so it passes without a search. A surface that is still in the list
    // but marked deleted counts as missing.
    if (index == 0) return true;
    for (const Host::Model::Surface& surface : project.surfaces)
        if (surface.index == index) return !Host::Model::IsAttributeDeleted(project, API_MaterialID, index);
    return false;
}

// A composite counts when it is listed, not deleted and has the usage bit set. False doesn't say
// which of these failed; CheckStructure tells the cases apart.
bool CompositeFor(const Project& project, API_AttributeIndex index, Int16 usage)
{
    for (const Host::Model::Composite& composite : project.composites)
        if (composite.index == index)
            return !Host::Model::IsAttributeDeleted(project, API_CompWallID, index) && (composite.usage & usage) != 0;
    return false;
}

bool ProfileExists(const Project& project, API_AttributeIndex index)
{
    for (const Host::Model::Profile& profile : project.profiles)
        if (profile.index == index) return !Host::Model::IsAttributeDeleted(project, API_ProfileID, index);
    return false;
}

// Index 0 is the host's "none" for a basic structure.
bool BuildingMaterialOk(const Project& project, API_AttributeIndex index)
{
    return index == 0 || (Host::Model::FindBuildingMaterial(project, index) != nullptr &&
                          !Host::Model::IsAttributeDeleted(project, API_BuildingMaterialID, index));
}

// The lowest number depends on the pen: background pens are checked with 0 and the others with 1,
// while 255 is the top for both.
bool PenOk(short pen, short lowest) { return pen >= lowest && pen <= 255; }

Int16 UsageOf(API_ElemTypeID type)
{
    switch (type) {
        case API_WallID: return APICWall_ForWall;
        case API_SlabID: return APICWall_ForSlab;
        case API_RoofID: return APICWall_ForRoof;
        // Element types not named above are tested against the shell bit, so a type that needs its
        // own bit has to get a case here.
        default: return APICWall_ForShell;
    }
}

GSErrCode CheckStructure(const Project& project, const Element& e)
{
    const Host::Model::ElementRecord& r = e.record;
    switch (r.structure) {
        case API_BasicStructure: return BuildingMaterialOk(project, r.buildingMaterial) ? NoError : APIERR_BADINDEX;
        case API_CompositeStructure:
            // This loop separates two errors. A composite that exists but is deleted or not meant
            // for this element type gives APIERR_BADPARS; past the loop, a failure means the index
            // is not in the project at all, which gives APIERR_BADINDEX.
            for (const Host::Model::Composite& composite : project.composites)
                if (composite.index == r.composite && !CompositeFor(project, r.composite, UsageOf(e.type)))
                    return APIERR_BADPARS;
            return CompositeFor(project, r.composite, UsageOf(e.type)) ? NoError : APIERR_BADINDEX;
        case API_ProfileStructure:
            // Among the types checked here a profile is for walls alone. Beams keep their profiles
            // on their segments, where SegmentInto checks them.
            if (e.type != API_WallID) return APIERR_BADPARS;
            return ProfileExists(project, e.construction.profile) ? NoError : APIERR_BADINDEX;
        default: return APIERR_BADPARS;
    }
}

// BuildFieldsOf returns a reference, so types without a field table need a list that outlives the
// call.
const GS::Array<GS::UniString> NoFields;

// ---- the fields of each type ----

using Apply = std::function<void(const API_Element&, Element&)>;
using Check = std::function<GSErrCode(const Project&, const Element&)>;

// One field of an element type. apply copies the value from the record into the model element and
// can't report an error; check judges the element afterwards. A check may read other fields too,
// such as both ends of a wall, so fields that belong together should all be applied before any of
// them is checked.
struct Field {
    Apply apply;
    Check check;
};

// The check for fields where each value is accepted. It keeps check callable for each field, so
// CheckBuildField needs no test for an empty function.
GSErrCode Fine(const Project&, const Element&) { return NoError; }

// Turns a yes or no test on the element into a check that answers APIERR_BADPARS for no. Checks
// that need the project or another error code are written out instead.
Check Rule(std::function<bool(const Element&)> ok)
{
    return [ok](const Project&, const Element& e) { return ok(e) ? NoError : APIERR_BADPARS; };
}

// What a slot holds depends on the element type: slot 0 is topMat on a slab and refMat on a wall.
// The slot given here must be the one the field's apply writes.
Check SurfaceRule(UIndex slot)
{
    return [slot](const Project& project, const Element& e) {
        return SurfaceExists(project, e.surfaces[slot]) ? NoError : APIERR_BADINDEX;
    };
}

// Looks at both ends, so begC and endC share it. Moving one end onto the other is refused
// whichever of the two fields was set.
GSErrCode WallLine(const Project&, const Element& e)
{
    return Distance(PositionAt(e, 0), PositionAt(e, 1)) > MinLength ? NoError : APIERR_BADPARS;
}

GSErrCode WallThickness(const Project&, const Element& e)
{
    // Without a thickness of its own, the far end has the thickness of the wall. The end value is
    // judged for trapezoid walls alone, so a bad one on another wall passes here.
    const double end = e.wall.thicknessAtEnd.value_or(e.construction.thickness);
    const bool ok = std::isfinite(e.construction.thickness) && e.construction.thickness > 0.0 &&
                    (e.wall.geometry != APIWtyp_Trapez || (std::isfinite(end) && end > 0.0));
    return ok ? NoError : APIERR_BADPARS;
}

// A wall's offset stays where it was when its thickness or reference-line location changes.
void PinWallOffset(Element& e)
{
    // Must run before the new value is written, as WallOffsetOf works from the element as it
    // stands. An offset that is already set is kept, and NormaliseBuilt later drops one that turns
    // out to be redundant.
    if (!e.wall.offset) e.wall.offset = HostImpl::WallOffsetOf(e);
}

// Fixes the far end before the wall's thickness changes. A wall of 0.3 with no end value, set to
// 0.4, stays 0.3 at its far end; without this it would silently follow to 0.4.
void PinWallEndThickness(Element& e)
{
    if (!e.wall.thicknessAtEnd) e.wall.thicknessAtEnd = e.construction.thickness;
}

using FieldTable = std::map<std::string, Field>;

// A composite named is one the project has, whatever the structure; the structure's own
// attribute must fit it.
GSErrCode CheckComposite(const Project& project, const Element& e)
{
    // 0 means no composite and is fine as long as the structure isn't composite. When it is, the
    // search below runs and 0 ends in APIERR_BADINDEX unless the project has such an index.
    if (e.record.composite == 0 && e.record.structure != API_CompositeStructure) return NoError;
    for (const Host::Model::Composite& composite : project.composites)
        if (composite.index == e.record.composite) return CheckStructure(project, e);
    return APIERR_BADINDEX;
}

GSErrCode CheckBuildingMaterial(const Project& project, const Element& e)
{
    // The material must exist even when the structure is composite or a profile and doesn't use
    // it. Only then is the structure itself checked.
    return BuildingMaterialOk(project, e.record.buildingMaterial) ? CheckStructure(project, e) : APIERR_BADINDEX;
}

// The part function picks the structure values out of the record, so one set of fields serves
// types that keep them in different places. It is called anew on each apply and returns a copy.
void AddStructureFields(FieldTable& t, std::function<API_StructuredType(const API_Element&)> part)
{
    t["modelElemStructureType"] = {[part](const API_Element& f, Element& e) {
                                       e.record.structure = part(f).modelElemStructureType;
                                   }, CheckStructure};
    t["composite"] = {[part](const API_Element& f, Element& e) { e.record.composite = part(f).composite; },
                      CheckComposite};
    t["buildingMaterial"] = {[part](const API_Element& f, Element& e) {
                                 e.record.buildingMaterial = part(f).buildingMaterial;
                             }, CheckBuildingMaterial};
}

// Adds what slabs and roofs have in common on top of the structure fields: thickness, pens, line
// types, fills and surfaces. A difference between the two belongs in SlabFields or RoofFields.
void AddStructuredFields(FieldTable& t, std::function<API_StructuredType(const API_Element&)> part)
{
    AddStructureFields(t, part);
    t["thickness"] = {[part](const API_Element& f, Element& e) { e.construction.thickness = part(f).thickness; },
                      Rule([](const Element& e) { return Within(e.construction.thickness, 0.0, 1e6); })};
    using D = Host::Model::ElementDisplay;
    // The helper itself may hold t by reference, since it runs just within this function. The
    // functions it stores outlive the call, so they capture part and the member pointers by value.
    auto pen = [&t, part](const char* name, short D::*member, short lowest, short API_StructuredType::*from) {
        t[name] = {[part, member, from](const API_Element& f, Element& e) { e.display.*member = part(f).*from; },
                   Rule([member, lowest](const Element& e) { return PenOk(e.display.*member, lowest); })};
    };
    pen("pen", &D::pen, 1, &API_StructuredType::pen);
    pen("sectContPen", &D::sectContPen, 1, &API_StructuredType::sectContPen);
    pen("cutFillPen", &D::cutFillPen, 1, &API_StructuredType::cutFillPen);
    pen("cutFillBackgroundPen", &D::cutFillBackgroundPen, 0, &API_StructuredType::cutFillBackgroundPen);
    pen("floorFillPen", &D::floorFillPen, 1, &API_StructuredType::floorFillPen);
    pen("floorFillBGPen", &D::floorFillBGPen, 0, &API_StructuredType::floorFillBGPen);
    auto index = [&t, part](const char* name, API_AttributeIndex D::*member,
                            API_AttributeIndex API_StructuredType::*from) {
        // The test is for the sign alone: 0 and up pass, and the line type or fill is not looked
        // up in the project.
        t[name] = {[part, member, from](const API_Element& f, Element& e) { e.display.*member = part(f).*from; },
                   Rule([member](const Element& e) { return e.display.*member >= 0; })};
    };
    index("contLtype", &D::contLtype, &API_StructuredType::contLtype);
    index("sectContLtype", &D::sectContLtype, &API_StructuredType::sectContLtype);
    index("floorFillInd", &D::floorFillInd, &API_StructuredType::floorFillInd);
    t["use3DHatching"] = {[part](const API_Element& f, Element& e) { e.display.use3DHatching = part(f).use3DHatching; },
                          Fine};
    t["hatchOrientationType"] = {[part](const API_Element& f, Element& e) {
                                     e.display.hatchOrientationType = part(f).hatchOrientationType;
                                 }, Rule([](const Element& e) {
                                     return e.display.hatchOrientationType >= 0 && e.display.hatchOrientationType <= 2;
                                 })};
    // Fixes the slots for slabs and roofs: 0 for the top, 1 for the side and 2 for the bottom.
    auto surface = [&t, part](const char* name, UIndex slot, API_OverriddenAttribute API_StructuredType::*from) {
        t[name] = {[part, slot, from](const API_Element& f, Element& e) {
                       e.surfaces[slot] = Overridden(part(f).*from);
                   },
                   SurfaceRule(slot)};
    };
    surface("topMat", 0, &API_StructuredType::topMat);
    surface("sideMat", 1, &API_StructuredType::sideMat);
    surface("botMat", 2, &API_StructuredType::botMat);
}

FieldTable WallFields()
{
    FieldTable t;
    // Walls hand over their structure through a temporary with just the three values that
    // AddStructureFields reads. If that function starts to read another one, it must be copied
    // here too, or walls will get its default.
    AddStructureFields(t, [](const API_Element& f) {
        API_StructuredType s;
        s.modelElemStructureType = f.wall.modelElemStructureType;
        s.composite = f.wall.composite;
        s.buildingMaterial = f.wall.buildingMaterial;
        return s;
    });
    t["profileAttr"] = {[](const API_Element& f, Element& e) { e.construction.profile = f.wall.profileAttr; },
                        [](const Project& project, const Element& e) {
                            // A profile that is named must exist, whatever the structure. 0 is let
                            // through at this point, but with a profile structure CheckStructure
                            // then looks for it like any other index.
                            if (e.construction.profile != 0 && !ProfileExists(project, e.construction.profile))
                                return APIERR_BADINDEX;
                            return CheckStructure(project, e);
                        }};
    t["begC"] = {[](const API_Element& f, Element& e) { SetPosition(e, 0, f.wall.begC); }, WallLine};
    t["endC"] = {[](const API_Element& f, Element& e) { SetPosition(e, 1, f.wall.endC); }, WallLine};
    t["flipped"] = {[](const API_Element& f, Element& e) { e.placement.flipped = f.wall.flipped; }, Fine};
    t["height"] = {[](const API_Element& f, Element& e) { e.placement.height = f.wall.height; },
                   Rule([](const Element& e) { return Within(e.placement.height, 0.0, 1e6); })};
    // Both pins come before the assignment because each reads the old thickness. After it they
    // would store values worked out from the new one.
    t["thickness"] = {[](const API_Element& f, Element& e) {
                          PinWallOffset(e);
                          PinWallEndThickness(e);
                          e.construction.thickness = f.wall.thickness;
                      }, WallThickness};
    t["thickness1"] = {[](const API_Element& f, Element& e) { e.wall.thicknessAtEnd = f.wall.thickness1; },
                       WallThickness};
    t["zoneRel"] = {[](const API_Element& f, Element& e) { e.wall.zoneRelation = f.wall.zoneRel; },
                    Rule([](const Element& e) { return e.wall.zoneRelation >= 0 && e.wall.zoneRelation <= 2; })};
    t["referenceLineLocation"] = {[](const API_Element& f, Element& e) {
                                      // Pinned first for the same reason as with the thickness:
                                      // the offset must be worked out while the old location still
                                      // holds.
                                      PinWallOffset(e);
                                      e.wall.referenceLineLocation = f.wall.referenceLineLocation;
                                  }, Rule([](const Element& e) {
                                      return e.wall.referenceLineLocation >= 0 && e.wall.referenceLineLocation <= 2;
                                  })};
    t["offset"] = {[](const API_Element& f, Element& e) { e.wall.offset = f.wall.offset; },
                   Rule([](const Element& e) { return std::isfinite(HostImpl::WallOffsetOf(e)); })};
    t["bottomOffset"] = {[](const API_Element& f, Element& e) { e.wall.bottomOffset = f.wall.bottomOffset; },
                         Rule([](const Element& e) { return std::isfinite(e.wall.bottomOffset); })};
    t["topOffset"] = {[](const API_Element& f, Element& e) { e.wall.topOffset = f.wall.topOffset; },
                      Rule([](const Element& e) { return std::isfinite(e.wall.topOffset); })};
    t["relativeTopStory"] = {[](const API_Element& f, Element& e) {
                                 e.wall.relativeTopStory = f.wall.relativeTopStory;
                             },
                             Fine};
    // A polygonal wall needs an outline of its own, which only the project file gives.
    t["type"] = {[](const API_Element& f, Element& e) { e.wall.geometry = f.wall.type; },
                 Rule([](const Element& e) {
                     return e.wall.geometry == APIWtyp_Normal || e.wall.geometry == APIWtyp_Trapez ||
                            (e.wall.geometry == APIWtyp_Poly && !e.polygon.IsEmpty());
                 })};
    // An angle of either sign passes, and so does 0, but a full turn of 2 Pi in either direction
    // does not.
    t["angle"] = {[](const API_Element& f, Element& e) { e.wall.arcAngle = f.wall.angle; },
                  Rule([](const Element& e) { return Within(e.wall.arcAngle, -2.0 * Pi, 2.0 * Pi); })};
    t["profileType"] = {[](const API_Element& f, Element& e) { e.wall.section = f.wall.profileType; },
                        Rule([](const Element& e) {
                            const Int32 s = e.wall.section;
                            // A polygonal section needs a profile to give its shape, so this check
                            // depends on modelElemStructureType. When both change together, the
                            // structure has to be applied before this is checked.
                            return s == APISect_Normal || s == APISect_Slanted || s == APISect_Trapez ||
                                   (s == APISect_Poly && e.record.structure == API_ProfileStructure);
                        })};
    t["slantAlpha"] = {[](const API_Element& f, Element& e) { e.wall.slantAlpha = f.wall.slantAlpha; },
                       Rule([](const Element& e) { return Within(e.wall.slantAlpha, 0.0, Pi); })};
    t["slantBeta"] = {[](const API_Element& f, Element& e) { e.wall.slantBeta = f.wall.slantBeta; },
                      Rule([](const Element& e) { return Within(e.wall.slantBeta, 0.0, Pi); })};
    t["inclination"] = {[](const API_Element& f, Element& e) { e.wall.inclination = f.wall.inclination; },
                        Rule([](const Element& e) { return Within(e.wall.inclination, -Pi / 2.0, Pi / 2.0); })};
    t["logWall"] = {[](const API_Element& f, Element& e) { e.wall.logWall = f.wall.logWall; }, Fine};
    t["footprintKind"] = {[](const API_Element& f, Element& e) { e.wall.footprintKind = f.wall.footprintKind; }, Fine};
    t["offsetFromOutside"] = {[](const API_Element& f, Element& e) {
                                  e.wall.offsetFromOutside = f.wall.offsetFromOutside;
                              }, Rule([](const Element& e) { return std::isfinite(e.wall.offsetFromOutside); })};
    // Wall surfaces take slot 0 for the reference side, 1 for the opposite side and 2 for the
    // sides. SurfaceRule must be given the same slot as the assignment.
    t["refMat"] = {[](const API_Element& f, Element& e) { e.surfaces[0] = Overridden(f.wall.refMat); }, SurfaceRule(0)};
    t["oppMat"] = {[](const API_Element& f, Element& e) { e.surfaces[1] = Overridden(f.wall.oppMat); }, SurfaceRule(1)};
    t["sidMat"] = {[](const API_Element& f, Element& e) { e.surfaces[2] = Overridden(f.wall.sidMat); }, SurfaceRule(2)};
    return t;
}

// Doors and windows share one layout but sit in different members of the record. The choice
// follows the type in the record's own header, so that must be set; anything but a door is read as
// a window.
const API_WindowType& OpeningPart(const API_Element& f)
{
    return f.header.type.typeID == API_DoorID ? f.door : f.window;
}

// Shared by owner and objLoc, because a location makes sense only along a particular wall. A
// missing owner gives APIERR_BADID, and an owner that is not a wall gives APIERR_BADPARS.
GSErrCode OpeningOwner(const Project& project, const Element& e)
{
    const Element* wall = Host::Model::FindElement(project, e.owner);
    if (wall == nullptr) return APIERR_BADID;
    if (wall->type != API_WallID) return APIERR_BADPARS;
    const double length = Distance(PositionAt(*wall, 0), PositionAt(*wall, 1));
    // On a wall from (0,0) to (3,4) the length is 5, so 0 and 5 pass and 5.1 is refused. A
    // location that is not a number fails both comparisons.
    return e.record.location >= 0.0 && e.record.location <= length + MinLength ? NoError : APIERR_BADPARS;
}

FieldTable OpeningFields()
{
    FieldTable t;
    t["owner"] = {[](const API_Element& f, Element& e) { e.owner = OpeningPart(f).owner; }, OpeningOwner};
    t["objLoc"] = {[](const API_Element& f, Element& e) { e.record.location = OpeningPart(f).objLoc; }, OpeningOwner};
    t["openingBase"] = {[](const API_Element& f, Element& e) {
                            // apply gets no project argument, so this one fetches the open project
                            // itself in order to turn the library index into a name.
                            const Project& project = Host::GetProject();
                            const Int32 lib = OpeningPart(f).openingBase.libInd;
                            // libInd counts from 1, hence the - 1 below. The model keeps the
                            // part's name and not its number. An index outside the library clears
                            // the name, and it is left to the check to report that, as apply
                            // can't.
                            const bool known = lib >= 1 && lib <= static_cast<Int32>(project.library.parts.GetSize());
                            e.libraryPart = known ? project.library.parts[lib - 1].name : GS::UniString();
                            e.record.useObjectMaterials = OpeningPart(f).openingBase.useObjMaterials;
                        }, [](const Project& project, const Element& e) {
                            return Host::Model::FindLibraryPartIndex(project, e.libraryPart) > 0 ? NoError
                                                                                                 : APIERR_BADINDEX;
                        }};
    t["lower"] = {[](const API_Element& f, Element& e) { e.placement.lowerHeight = OpeningPart(f).lower; },
                  Rule([](const Element& e) { return std::isfinite(e.placement.lowerHeight); })};
    t["width"] = {[](const API_Element& f, Element& e) { e.placement.width = OpeningPart(f).width; },
                  Rule([](const Element& e) { return Within(e.placement.width, 0.0, 1e6); })};
    t["height"] = {[](const API_Element& f, Element& e) { e.placement.height = OpeningPart(f).height; },
                   Rule([](const Element& e) { return Within(e.placement.height, 0.0, 1e6); })};
    t["revealSide"] = {[](const API_Element& f, Element& e) { e.placement.revealSide = OpeningPart(f).revealSide; },
                       Fine};
    t["fixPoint"] = {[](const API_Element& f, Element& e) { e.placement.fixPoint = OpeningPart(f).fixPoint; }, Fine};
    t["fixSide"] = {[](const API_Element& f, Element& e) { e.placement.fixSide = OpeningPart(f).fixSide; }, Fine};
    return t;
}

// As with OpeningPart, the header of the record decides which member is read: lamp for lamps and
// object for the rest.
const API_ObjectType& ObjectPart(const API_Element& f)
{
    return f.header.type.typeID == API_LampID ? f.lamp : f.object;
}

FieldTable ObjectFields()
{
    FieldTable t;
    t["pos"] = {[](const API_Element& f, Element& e) { SetPosition(e, 0, ObjectPart(f).pos); }, Fine};
    t["level"] = {[](const API_Element& f, Element& e) { e.record.level = ObjectPart(f).level; },
                  Rule([](const Element& e) { return std::isfinite(e.record.level); })};
    t["angle"] = {[](const API_Element& f, Element& e) { e.record.angle = ObjectPart(f).angle; },
                  Rule([](const Element& e) { return std::isfinite(e.record.angle); })};
    t["useObjMaterials"] = {[](const API_Element& f, Element& e) {
                                e.record.useObjectMaterials = ObjectPart(f).useObjMaterials;
                            }, Fine};
    t["reflected"] = {[](const API_Element& f, Element& e) { e.record.reflected = ObjectPart(f).reflected; }, Fine};
    t["fixedAngle"] = {[](const API_Element& f, Element& e) { e.record.fixedAngle = ObjectPart(f).fixedAngle; }, Fine};
    t["displayKind"] = {[](const API_Element& f, Element& e) { e.record.displayKind = ObjectPart(f).displayKind; },
                        Fine};
    t["displayDetail"] = {[](const API_Element& f, Element& e) {
                              e.record.displayDetail = ObjectPart(f).displayDetail;
                          }, Fine};
    // mat is a plain index without an override flag, so it goes into slot 0 as it is and skips
    // Overridden. 0 still passes the check.
    t["mat"] = {[](const API_Element& f, Element& e) { e.surfaces[0] = ObjectPart(f).mat; }, SurfaceRule(0)};
    return t;
}

FieldTable SlabFields()
{
    FieldTable t;
    // The return type is written out so that the lambda gives just the API_StructuredType part of
    // the slab, which is all the shared fields read.
    AddStructuredFields(t, [](const API_Element& f) -> API_StructuredType { return f.slab; });
    t["level"] = {[](const API_Element& f, Element& e) { e.record.level = f.slab.level; },
                  Rule([](const Element& e) { return std::isfinite(e.record.level); })};
    t["offsetFromTop"] = {[](const API_Element& f, Element& e) { e.placement.topOffset = f.slab.offsetFromTop; },
                          Rule([](const Element& e) { return std::isfinite(e.placement.topOffset); })};
    t["referencePlaneLocation"] = {[](const API_Element& f, Element& e) {
                                       e.placement.referencePlane = f.slab.referencePlaneLocation;
                                   }, Rule([](const Element& e) {
                                       return e.placement.referencePlane >= 0 && e.placement.referencePlane <= 3;
                                   })};
    t["showOnStories"] = {[](const API_Element& f, Element& e) { e.display.showOnStories = f.slab.showOnStories; },
                          Rule([](const Element& e) {
                              return e.display.showOnStories == 0 || e.display.showOnStories == 1;
                          })};
    return t;
}

// Shared by whole roofs and single polygon edges. The angle must lie strictly between 0 and Pi for
// each kind, so callers have to give a usable angle even if the kind makes no use of it.
bool EdgeTrimOk(Int32 kind, double angle) { return kind >= 0 && kind <= 3 && Within(angle, 0.0, Pi); }

FieldTable RoofFields()
{
    FieldTable t;
    AddStructuredFields(t, [](const API_Element& f) -> API_StructuredType { return f.roof; });
    t["roofClass"] = {[](const API_Element& f, Element& e) { e.roof.roofClass = f.roof.roofClass; },
                      Rule([](const Element& e) { return e.roof.roofClass == API_PlaneRoofClass; })};
    t["level"] = {[](const API_Element& f, Element& e) { e.record.level = f.roof.level; },
                  Rule([](const Element& e) { return std::isfinite(e.record.level); })};
    t["slopeAngle"] = {[](const API_Element& f, Element& e) { e.roof.slopeAngle = f.roof.slopeAngle; },
                       Rule([](const Element& e) { return Within(e.roof.slopeAngle, -Pi / 2.0, Pi / 2.0); })};
    // Both ends of the pivot line share this check, which needs a real distance between them.
    // Apply both before checking when the whole line moves.
    Check pivot = Rule([](const Element& e) { return Distance(e.roof.pivotBegin, e.roof.pivotEnd) > MinLength; });
    t["pivotBegC"] = {[](const API_Element& f, Element& e) { e.roof.pivotBegin = f.roof.pivotBegC; }, pivot};
    t["pivotEndC"] = {[](const API_Element& f, Element& e) { e.roof.pivotEnd = f.roof.pivotEndC; }, pivot};
    t["sideFlag"] = {[](const API_Element& f, Element& e) { e.roof.sideFlag = f.roof.sideFlag; },
                     Rule([](const Element& e) { return e.roof.sideFlag == 0 || e.roof.sideFlag == 1; })};
    // Kind and angle form one field and are written together, so a change of kind takes over the
    // angle in the record too.
    t["edgeTrim"] = {[](const API_Element& f, Element& e) {
                         e.roof.edgeTrimKind = f.roof.edgeTrim.kind;
                         e.roof.edgeTrimAngle = f.roof.edgeTrim.angle;
                     }, Rule([](const Element& e) {
                         // Kind 2 is refused for the roof as a whole, although EdgeTrimOk allows
                         // it. Through ApplyPolygonMemo a single edge can still have it.
                         return e.roof.edgeTrimKind != 2 && EdgeTrimOk(e.roof.edgeTrimKind, e.roof.edgeTrimAngle);
                     })};
    return t;
}

GSErrCode BeamLine(const Project&, const Element& e)
{
    return Distance(PositionAt(e, 0), PositionAt(e, 1)) > MinLength ? NoError : APIERR_BADPARS;
}

FieldTable BeamFields()
{
    FieldTable t;
    t["begC"] = {[](const API_Element& f, Element& e) { SetPosition(e, 0, f.beam.begC); }, BeamLine};
    t["endC"] = {[](const API_Element& f, Element& e) { SetPosition(e, 1, f.beam.endC); }, BeamLine};
    // The accessor gives a reference, so the same function is used to write the field and to read
    // it back in the check. It takes a changeable element, hence the const_cast; the check itself
    // just reads.
    auto number = [&t](const char* name, double API_BeamType::*from, std::function<double&(Element&)> to) {
        t[name] = {[from, to](const API_Element& f, Element& e) { to(e) = f.beam.*from; },
                   Rule([to](const Element& e) { return std::isfinite(to(const_cast<Element&>(e))); })};
    };
    number("level", &API_BeamType::level, [](Element& e) -> double& { return e.record.level; });
    number("offset", &API_BeamType::offset, [](Element& e) -> double& { return e.placement.offset; });
    number("slantAngle", &API_BeamType::slantAngle, [](Element& e) -> double& { return e.placement.slantAngle; });
    number("curveAngle", &API_BeamType::curveAngle, [](Element& e) -> double& { return e.placement.curveAngle; });
    number("verticalCurveHeight", &API_BeamType::verticalCurveHeight,
           [](Element& e) -> double& { return e.placement.verticalCurveHeight; });
    number("profileAngle", &API_BeamType::profileAngle, [](Element& e) -> double& { return e.placement.profileAngle; });
    t["isSlanted"] = {[](const API_Element& f, Element& e) { e.placement.slanted = f.beam.isSlanted; }, Fine};
    t["isFlipped"] = {[](const API_Element& f, Element& e) { e.placement.flipped = f.beam.isFlipped; }, Fine};
    t["anchorPoint"] = {[](const API_Element& f, Element& e) { e.placement.anchor = f.beam.anchorPoint; },
                        Rule([](const Element& e) { return e.placement.anchor >= 0 && e.placement.anchor <= 8; })};
    using D = Host::Model::ElementDisplay;
    // Does for beams what the pen helper in AddStructuredFields does for slabs and roofs, but
    // reads straight from f.beam. t is held by reference here and must not be captured by the
    // stored functions.
    auto pen = [&t](const char* name, short D::*member, short lowest, short API_BeamType::*from) {
        t[name] = {[member, from](const API_Element& f, Element& e) { e.display.*member = f.beam.*from; },
                   Rule([member, lowest](const Element& e) { return PenOk(e.display.*member, lowest); })};
    };
    pen("refPen", &D::refPen, 1, &API_BeamType::refPen);
    pen("sectContPen", &D::sectContPen, 1, &API_BeamType::sectContPen);
    pen("cutFillPen", &D::cutFillPen, 1, &API_BeamType::cutFillPen);
    pen("cutFillBackgroundPen", &D::cutFillBackgroundPen, 0, &API_BeamType::cutFillBackgroundPen);
    pen("aboveViewLinePen", &D::aboveViewLinePen, 1, &API_BeamType::aboveViewLinePen);
    t["refLtype"] = {[](const API_Element& f, Element& e) { e.display.refLtype = f.beam.refLtype; },
                     Rule([](const Element& e) { return e.display.refLtype >= 0; })};
    t["holeContureOn"] = {[](const API_Element& f, Element& e) { e.display.holeContureOn = f.beam.holeContureOn; },
                          Fine};
    t["showProjection"] = {[](const API_Element& f, Element& e) { e.display.showProjection = f.beam.showProjection; },
                           Rule([](const Element& e) {
                               return e.display.showProjection >= 0 && e.display.showProjection <= 2;
                           })};
    return t;
}

// The tables are built together on the first call and last until the program ends, so pointers to
// their fields stay valid. Windows share a table with doors, and objects with lamps. Null means
// that the type can't be built, which is what IsBuiltType tests.
const FieldTable* TableOf(API_ElemTypeID type)
{
    static const FieldTable walls = WallFields();
    static const FieldTable openings = OpeningFields();
    static const FieldTable objects = ObjectFields();
    static const FieldTable slabs = SlabFields();
    static const FieldTable roofs = RoofFields();
    static const FieldTable beams = BeamFields();
    switch (type) {
        case API_WallID: return &walls;
        case API_WindowID:
        case API_DoorID: return &openings;
        case API_ObjectID:
        case API_LampID: return &objects;
        case API_SlabID: return &slabs;
        case API_RoofID: return &roofs;
        case API_BeamID: return &beams;
        default: return nullptr;
    }
}

// Null covers both an unknown type and a field name the type doesn't have. Names are compared
// exactly, including case.
const Field* FieldOf(API_ElemTypeID type, const GS::UniString& name)
{
    const FieldTable* table = TableOf(type);
    if (table == nullptr) return nullptr;
    const auto found = table->find(name.ToCStr().Get());
    return found == table->end() ? nullptr : &found->second;
}

// ---- memo parts ----

struct ContourRange {
    UIndex first = 0;  // its first coordinate
    UIndex last = 0;   // the closing repeat of the first
};

// Splits the memo's flat arrays into contours. Entry 0 of coords is unused, pends starts with 0,
// and each further entry is the index of a contour's closing point. A square has 6 coords and
// pends {0, 5}, which gives the range 1 to 5.
GSErrCode ContoursOf(const API_ElementMemo& memo, GS::Array<ContourRange>& contours)
{
    const GS::Array<API_Coord>& coords = memo.coords;
    const GS::Array<Int32>& pends = memo.pends;
    // The smallest outline is a triangle: the unused entry, three corners and the closing repeat
    // make 5 coordinates.
    if (coords.GetSize() < 5 || pends.GetSize() < 2 || pends[0] != 0) return APIERR_BADPARS;
    if (pends[pends.GetSize() - 1] != static_cast<Int32>(coords.GetSize()) - 1) return APIERR_BADPARS;
    for (UIndex k = 1; k < pends.GetSize(); ++k) {
        const Int32 first = pends[k - 1] + 1;
        const Int32 last = pends[k];
        // Asks for at least three corners besides the closing point. It also refuses pends that
        // don't increase, since the difference is then 0 or less.
        if (last - first < 3) return APIERR_BADPARS;
        const API_Coord& a = coords[static_cast<UIndex>(first)];
        const API_Coord& b = coords[static_cast<UIndex>(last)];
        // The closing point has to repeat the first one exactly; no tolerance is applied, so it
        // should be copied and not calculated again.
        if (a.x != b.x || a.y != b.y) return APIERR_BADPARS;
        for (Int32 i = first; i <= last; ++i) {
            const API_Coord& c = coords[static_cast<UIndex>(i)];
            if (!std::isfinite(c.x) || !std::isfinite(c.y)) return APIERR_BADPARS;
        }
        contours.Push({static_cast<UIndex>(first), static_cast<UIndex>(last)});
    }
    return NoError;
}

// The optional arrays run parallel to coords, with places for the unused entry 0 and the closing
// points too. An array is either left empty or has the full length.
bool SizeFits(UIndex size, const API_ElementMemo& memo) { return size == 0 || size == memo.coords.GetSize(); }

}  // namespace

namespace HostImpl {

bool IsBuiltType(API_ElemTypeID type) { return TableOf(type) != nullptr; }

const GS::Array<GS::UniString>& BuildFieldsOf(API_ElemTypeID type)
{
    // The list of each type is filled on its first use and then reused. References into a std::map
    // stay valid when other types are added, so the returned list can be held on to.
    static std::map<API_ElemTypeID, GS::Array<GS::UniString>> names;
    const FieldTable* table = TableOf(type);
    if (table == nullptr) return NoFields;
    GS::Array<GS::UniString>& list = names[type];
    if (list.IsEmpty())
        for (const auto& entry : *table) list.Push(GS::UniString(entry.first.c_str()));
    return list;
}

void ApplyBuildField(const GS::UniString& field, const API_Element& from, Element& to)
{
    // A name the type doesn't know is passed over in silence, as this function has no way to
    // report it. CheckBuildField answers APIERR_BADPARS for the same name.
    if (const Field* f = FieldOf(to.type, field)) f->apply(from, to);
}

GSErrCode CheckBuildField(const Project& project, const GS::UniString& field, const Element& element)
{
    const Field* f = FieldOf(element.type, field);
    return f == nullptr ? APIERR_BADPARS : f->check(project, element);
}

// Takes out what an element would have anyway without the stored value, such as the values pinned
// when a wall's thickness changed. Meant to run after the fields and the polygon have been
// written, as later writes can bring such values back.
void NormaliseBuilt(Element& e)
{
    if (e.type == API_WallID) {
        if (e.wall.thicknessAtEnd && *e.wall.thicknessAtEnd == e.construction.thickness) e.wall.thicknessAtEnd.reset();
        if (e.wall.offset) {
            const double offset = *e.wall.offset;
            // The stored offset has to go first, so that WallOffsetOf works one out from the rest
            // of the wall. It is put back only if the two differ.
            e.wall.offset.reset();
            if (HostImpl::WallOffsetOf(e) != offset) e.wall.offset = offset;
        }
    }
    // The counter runs on across contours: ids 1 2 3 and then 4 5 6 merely repeat the positions
    // and can go, while 1 2 3 and then 5 6 7 must stay.
    UInt32 next = 0;
    bool ordered = true;
    for (const Host::Model::PolygonContour& contour : e.polygon)
        for (UIndex i = 0; i < contour.points.GetSize(); ++i)
            ordered = ordered && (contour.vertexIds.IsEmpty() || contour.vertexIds[i] == ++next);
    for (Host::Model::PolygonContour& contour : e.polygon) {
        // The ids are dropped from all contours or from none, since one that is out of sequence
        // makes the numbering of the whole polygon matter.
        if (ordered) contour.vertexIds.Clear();
        bool plain = true;
        // Decided for each contour on its own: one edge that differs from the default keeps all
        // the edges of its contour, so the list stays parallel to the points.
        for (const Host::Model::PolygonEdge& edge : contour.edges) plain = plain && edge == Host::Model::PolygonEdge();
        if (plain) contour.edges.Clear();
    }
}

// Builds the new outline in a local array and assigns it as the last step, so an error at any
// point leaves the element's old polygon whole.
GSErrCode ApplyPolygonMemo(const Project& project, const API_ElementMemo& memo, Element& element)
{
    GS::Array<ContourRange> ranges;
    if (const GSErrCode err = ContoursOf(memo, ranges); err != NoError) return err;
    if (!SizeFits(memo.vertexIDs.GetSize(), memo) || !SizeFits(memo.edgeTrims.GetSize(), memo) ||
        !SizeFits(memo.sideMaterials.GetSize(), memo))
        return APIERR_BADPARS;
    // Slabs and roofs alone keep trims and surfaces per edge. For other types these arrays are
    // refused and not ignored, so the caller learns that they would have no effect.
    const bool edges = element.type == API_SlabID || element.type == API_RoofID;
    if (!edges && (!memo.edgeTrims.IsEmpty() || !memo.sideMaterials.IsEmpty())) return APIERR_BADPARS;
    GS::Array<Host::Model::PolygonContour> polygon;
    std::set<UInt32> used;
    UInt32 highest = 0;
    if (!memo.vertexIDs.IsEmpty())
        for (const ContourRange& range : ranges)
            for (UIndex i = range.first; i < range.last; ++i) highest = std::max(highest, memo.vertexIDs[i]);
    for (const ContourRange& range : ranges) {
        Host::Model::PolygonContour contour;
        // Stops before range.last, because the closing repeat is not a corner of its own in the
        // model.
        for (UIndex i = range.first; i < range.last; ++i) {
            contour.points.Push(memo.coords[i]);
            // A zero or repeated id is the caller asking for a new one.
            UInt32 id = memo.vertexIDs.IsEmpty() ? 0 : memo.vertexIDs[i];
            // The test for 0 comes first, so 0 never enters the set. A first use of an id is
            // recorded by the insert itself, and a failed insert marks a repeat.
            if (id == 0 || !used.insert(id).second) {
                id = ++highest;
                used.insert(id);
            }
            contour.vertexIds.Push(id);
            Host::Model::PolygonEdge edge;
            if (!memo.edgeTrims.IsEmpty()) {
                // Entry i describes the edge that starts at point i, so the last corner's entry
                // covers the edge back to the first.
                if (!EdgeTrimOk(memo.edgeTrims[i].kind, memo.edgeTrims[i].angle)) return APIERR_BADPARS;
                edge.trimKind = memo.edgeTrims[i].kind;
                edge.trimAngle = memo.edgeTrims[i].angle;
            }
            if (!memo.sideMaterials.IsEmpty()) {
                edge.side = Overridden(memo.sideMaterials[i]);
                if (!SurfaceExists(project, edge.side)) return APIERR_BADINDEX;
            }
            // Added even when the memo has no trims or surfaces, so slabs and roofs get one edge
            // per point. NormaliseBuilt removes them again if they are all default.
            if (edges) contour.edges.Push(edge);
        }
        polygon.Push(contour);
    }
    // Arcs use indices into the whole coords array, while the model wants them relative to their
    // contour. With contours at 1 to 5 and 6 to 10, an arc from 7 to 8 becomes from = 1 in the
    // second contour.
    for (const API_PolyArc& arc : memo.parcs) {
        bool placed = false;
        for (UIndex k = 0; k < ranges.GetSize() && !placed; ++k) {
            const Int32 first = static_cast<Int32>(ranges[k].first);
            const Int32 last = static_cast<Int32>(ranges[k].last);
            // begIndex may not be the closing point, since no edge starts there. The arc on the
            // last side of a contour at 1 to 5 runs from 4 to 5.
            if (arc.begIndex < first || arc.begIndex >= last) continue;
            // An arc spans exactly one edge. Its angle may have either sign, but 0 and a full turn
            // are refused.
            if (arc.endIndex != arc.begIndex + 1 || !Within(std::fabs(arc.arcAngle), 0.0, 2.0 * Pi))
                return APIERR_BADPARS;
            for (const Host::Model::PolygonArc& other : polygon[k].arcs)
                if (other.from == static_cast<UInt32>(arc.begIndex - first)) return APIERR_BADPARS;
            polygon[k].arcs.Push(Host::Model::PolygonArc{static_cast<UInt32>(arc.begIndex - first), arc.arcAngle});
            placed = true;
        }
        // Reached when begIndex lies in no contour, for example at the unused entry 0 or on a
        // closing point.
        if (!placed) return APIERR_BADPARS;
    }
    element.polygon = polygon;
    return NoError;
}

namespace {

// Checks the structure before writing it but the surfaces while writing them, so after an error
// the segment may be partly changed and its old state can't be counted on.
GSErrCode SegmentInto(const Project& project, const API_BeamSegmentType& from, Element& segment)
{
    const API_AssemblySegmentData& d = from.assemblySegmentData;
    switch (d.modelElemStructureType) {
        case API_BasicStructure:
            if (!BuildingMaterialOk(project, d.buildingMaterial)) return APIERR_BADINDEX;
            // The nominal sizes are checked for a basic structure alone. A segment with a profile
            // has them copied without a check.
            if (!Within(d.nominalWidth, 0.0, 1e6) || !Within(d.nominalHeight, 0.0, 1e6)) return APIERR_BADPARS;
            break;
        case API_ProfileStructure:
            if (!ProfileExists(project, d.profileAttr)) return APIERR_BADINDEX;
            break;
        // Unlike walls and slabs, beam segments can't have a composite structure.
        default: return APIERR_BADPARS;
    }
    segment.record.structure = d.modelElemStructureType;
    segment.record.buildingMaterial = d.buildingMaterial;
    Host::Model::Construction& c = segment.construction;
    c.profile = d.profileAttr;
    c.nominalHeight = d.nominalHeight;
    c.nominalWidth = d.nominalWidth;
    c.circular = d.isCircular;
    c.shapeCode = d.shapeCode;
    c.homogeneous = d.isHomogeneous;
    // The order sets the slots of a segment: 0 left, 1 top, 2 right, 3 bottom and 4 ends. Code
    // that reads segment surfaces depends on it.
    const API_OverriddenAttribute* surfaces[] = {&from.leftMaterial, &from.topMaterial, &from.rightMaterial,
                                                 &from.bottomMaterial, &from.endsMaterial};
    for (UIndex slot = 0; slot < 5; ++slot) {
        segment.surfaces[slot] = Overridden(*surfaces[slot]);
        if (!SurfaceExists(project, segment.surfaces[slot])) return APIERR_BADINDEX;
    }
    return NoError;
}

}  // namespace

GSErrCode ApplyBeamMemo(const Project& project, const API_ElementMemo& memo, UInt64 mask, Element& beam,
                        GS::Array<Element>& segments)
{
    // An empty list on entry means a new beam whose segments are to be made. This is read once
    // before the loop, since the first push would otherwise turn the making into an edit.
    const bool making = segments.IsEmpty();
    if ((mask & APIMemoMask_BeamSegment) != 0) {
        if (memo.beamSegments.IsEmpty()) return APIERR_BADPARS;
        // On an existing beam the memo must describe each of its segments; this call doesn't add
        // or remove any.
        if (!making && memo.beamSegments.GetSize() != segments.GetSize()) return APIERR_BADPARS;
        for (UIndex i = 0; i < memo.beamSegments.GetSize(); ++i) {
            if (making) {
                Element segment;
                segment.type = API_BeamSegmentID;
                // A new segment takes its layer and story from the beam, so those must already be
                // set on it.
                segment.layer = beam.layer;
                segment.story = beam.story;
                segments.Push(segment);
            }
            if (const GSErrCode err = SegmentInto(project, memo.beamSegments[i], segments[i]); err != NoError)
                return err;
        }
    }
    // Counted after the segments are made, so schemes in the same memo are matched against the new
    // ones. With no segments at all, a list of schemes that isn't empty is refused.
    const UIndex count = segments.GetSize();
    if ((mask & APIMemoMask_AssemblySegmentScheme) != 0 && !memo.assemblySegmentSchemes.IsEmpty()) {
        if (memo.assemblySegmentSchemes.GetSize() != count) return APIERR_BADPARS;
        beam.construction.schemes.Clear();
        bool equalShares = true;
        for (const API_AssemblySegmentSchemeData& s : memo.assemblySegmentSchemes) {
            const bool fixed = s.lengthType == APIAssemblySegment_Fixed;
            if (!fixed && s.lengthType != APIAssemblySegment_Proportional) return APIERR_BADPARS;
            // The check depends on the type: a fixed length must be above 0 and below 1e6, and a
            // share above 0 and at most about 1. The small excess lets a share of 1 through in
            // spite of the strict limit.
            if (fixed ? !Within(s.fixedLength, 0.0, 1e6) : !Within(s.lengthProportion, 0.0, 1.0 + 1e-9))
                return APIERR_BADPARS;
            // True as long as each segment is proportional and has exactly its even share. For
            // four segments that is 0.25 each, with no fixed length set.
            equalShares = equalShares && !fixed && s.fixedLength == 0.0 && s.lengthProportion == 1.0 / count;
            // Only the length its type reads is kept.
            beam.construction.schemes.Push(fixed ? Host::Model::SegmentScheme{s.lengthType, s.fixedLength, 1.0}
                                                 : Host::Model::SegmentScheme{s.lengthType, 0.0, s.lengthProportion});
        }
        // Even shares are stored as no schemes at all, so an empty list means that the segments
        // divide the beam equally.
        if (equalShares) beam.construction.schemes.Clear();
    }
    if ((mask & APIMemoMask_AssemblySegmentCut) != 0 && !memo.assemblySegmentCuts.IsEmpty()) {
        // A beam has two ends, so there must be exactly two cuts; entry 0 goes to endCuts[0] and
        // entry 1 to endCuts[1]. An empty list is skipped above and leaves the present cuts in
        // place.
        if (memo.assemblySegmentCuts.GetSize() != 2) return APIERR_BADPARS;
        for (UIndex i = 0; i < 2; ++i) {
            const API_AssemblySegmentCutData& cut = memo.assemblySegmentCuts[i];
            // The angle has to be finite whatever the cut type, as it is stored together with the
            // type in each case.
            if (cut.cutType < 0 || !std::isfinite(cut.customAngle)) return APIERR_BADPARS;
            beam.construction.endCuts[i] = Host::Model::EndCut{cut.cutType, cut.customAngle};
        }
    }
    return NoError;
}

}  // namespace HostImpl
