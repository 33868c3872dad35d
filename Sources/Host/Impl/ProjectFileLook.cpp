/*
 * Reads and writes how an element is drawn: its display pens, line types and switches, and the
 * surfaces assigned to its faces. Beams take one set of display keys, slabs and roofs another,
 * each held in tables shared by ReadDisplay and WriteDisplay. Surfaces go by slot, where the
 * position of a name in SurfaceNames is the index into the element's surfaces. ReadLook also
 * checks the side surfaces of polygon edges, so the element's type and polygon and the project's
 * surfaces must be in place before it runs. The writers leave out values that equal the default.
 */
#include "ProjectFileLook.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace Host {
namespace ProjectFile {

namespace {

using Model::ElementDisplay;

struct ShortKey {
    const char* key;
    short ElementDisplay::*member;
    // The smallest value accepted on reading: 0 for the background pens, 1 for the rest. The upper
    // limit of 255 is common to all and stands in ReadDisplay.
    short lowest;
};
struct IndexKey {
    const char* key;
    API_AttributeIndex ElementDisplay::*member;
};

const ShortKey StructuredPens[] = {{"pen", &ElementDisplay::pen, 1},
                                   {"sectContPen", &ElementDisplay::sectContPen, 1},
                                   {"cutFillPen", &ElementDisplay::cutFillPen, 1},
                                   {"cutFillBackgroundPen", &ElementDisplay::cutFillBackgroundPen, 0},
                                   {"floorFillPen", &ElementDisplay::floorFillPen, 1},
                                   {"floorFillBGPen", &ElementDisplay::floorFillBGPen, 0}};
const IndexKey StructuredIndexes[] = {{"contLtype", &ElementDisplay::contLtype},
                                      {"sectContLtype", &ElementDisplay::sectContLtype},
                                      {"floorFillInd", &ElementDisplay::floorFillInd}};
// Several rows point at the same members as StructuredPens; the tables differ in which keys a type
// may use, not in where the values are kept.
const ShortKey BeamPens[] = {{"refPen", &ElementDisplay::refPen, 1},
                             {"sectContPen", &ElementDisplay::sectContPen, 1},
                             {"cutFillPen", &ElementDisplay::cutFillPen, 1},
                             {"cutFillBackgroundPen", &ElementDisplay::cutFillBackgroundPen, 0},
                             {"aboveViewLinePen", &ElementDisplay::aboveViewLinePen, 1}};
const IndexKey BeamIndexes[] = {{"refLtype", &ElementDisplay::refLtype}};

// ReadDisplay and WriteDisplay treat whatever is not a beam as a slab or roof, so a type added
// here gets those keys unless they are changed too.
bool TakesDisplay(API_ElemTypeID type) { return IsOneOf(type, {API_SlabID, API_RoofID, API_BeamID}); }

// The surface slots' names by type; none for a type without surfaces.
std::vector<const char*> SurfaceNames(API_ElemTypeID type)
{
    // The order is significant, because the position is the slot: "side" is slot 2 for a wall but
    // slot 1 for a slab or roof. Reordering a list would move surfaces between faces. The longest
    // list needs five slots in the element.
    switch (type) {
        case API_WallID: return {"reference", "opposite", "side"};
        case API_SlabID:
        case API_RoofID: return {"top", "side", "bottom"};
        case API_BeamSegmentID: return {"left", "top", "right", "bottom", "ends"};
        case API_ObjectID:
        case API_LampID: return {"material"};
        default: return {};
    }
}

bool SurfaceExists(const Model::Project& project, API_AttributeIndex index)
{
    for (const Model::Surface& surface : project.surfaces)
        if (surface.index == index) return true;
    return false;
}

API_AttributeIndex ReadSurface(const JsonNode& v, const Model::Project& project)
{
    // 0 is refused because it marks a slot without a surface; such a slot is expressed by leaving
    // out its key.
    const auto index = static_cast<API_AttributeIndex>(v.Integer(1, INT32_MAX));
    if (!SurfaceExists(project, index)) v.Fail("unknown surface index " + std::to_string(index));
    return index;
}

// The permitted keys are gathered for the type first and checked together, so a key of the other
// set, such as "refPen" on a slab, is refused before any value is stored.
void ReadDisplay(const JsonNode& v, API_ElemTypeID type, ElementDisplay& d)
{
    const bool beam = type == API_BeamID;
    std::vector<const char*> keys;
    if (beam) {
        for (const ShortKey& k : BeamPens) keys.push_back(k.key);
        for (const IndexKey& k : BeamIndexes) keys.push_back(k.key);
        keys.insert(keys.end(), {"holeContureOn", "showProjection"});
    } else {
        for (const ShortKey& k : StructuredPens) keys.push_back(k.key);
        for (const IndexKey& k : StructuredIndexes) keys.push_back(k.key);
        keys.insert(keys.end(), {"use3DHatching", "hatchOrientationType"});
        // Roofs do not get this key, so the lookup at the end of the function can find it only for
        // a slab.
        if (type == API_SlabID) keys.push_back("showOnStories");
    }
    v.CheckObject(keys);
    // The arrays have different lengths and so different types, which the conditional operator
    // cannot join; copying both into vectors gives it a common type. The range-for keeps the
    // temporary vector alive for the whole loop.
    for (const ShortKey& k : beam ? std::vector<ShortKey>(std::begin(BeamPens), std::end(BeamPens))
                                  : std::vector<ShortKey>(std::begin(StructuredPens), std::end(StructuredPens)))
        if (const auto f = v.Find(k.key)) d.*k.member = static_cast<short>(f->Integer(k.lowest, 255));
    // Unlike surface indexes, line type and fill indexes may be 0, and they are not looked up in
    // the project here.
    for (const IndexKey& k : beam ? std::vector<IndexKey>(std::begin(BeamIndexes), std::end(BeamIndexes))
                                  : std::vector<IndexKey>(std::begin(StructuredIndexes), std::end(StructuredIndexes)))
        if (const auto f = v.Find(k.key)) d.*k.member = static_cast<API_AttributeIndex>(f->Integer(0, INT32_MAX));
    if (beam) {
        // An absent key sets true rather than keeping the current value. This must agree with the
        // default in ElementDisplay, because WriteDisplay leaves the key out when the value equals
        // that default.
        d.holeContureOn = v.Bool("holeContureOn", true);
        if (const auto f = v.Find("showProjection")) d.showProjection = static_cast<Int32>(f->Integer(0, 2));
        return;
    }
    // Absence means false here, which is why the writer emits this key only when it is true.
    d.use3DHatching = v.Bool("use3DHatching", false);
    if (const auto f = v.Find("hatchOrientationType")) d.hatchOrientationType = static_cast<Int32>(f->Integer(0, 2));
    if (const auto f = v.Find("showOnStories")) d.showOnStories = static_cast<Int32>(f->Integer(0, 1));
}

// Int64 is wide enough for the pens, attribute indexes and Int32 settings passed in, so one helper
// serves them all.
void WriteInt(Writer& w, const char* key, Int64 value, Int64 byDefault)
{
    if (value == byDefault) return;
    w.Key(key);
    w.Int64(value);
}

void WriteDisplay(Writer& w, API_ElemTypeID type, const ElementDisplay& d)
{
    // A default-built object supplies the values to compare with, so a changed default in the
    // model is followed without edits here.
    const ElementDisplay plain;
    const bool beam = type == API_BeamID;
    w.Key("display");
    w.StartObject();
    if (beam) {
        for (const ShortKey& k : BeamPens) WriteInt(w, k.key, d.*k.member, plain.*k.member);
        for (const IndexKey& k : BeamIndexes) WriteInt(w, k.key, d.*k.member, plain.*k.member);
        if (d.holeContureOn != plain.holeContureOn) {
            w.Key("holeContureOn");
            w.Bool(d.holeContureOn);
        }
        WriteInt(w, "showProjection", d.showProjection, plain.showProjection);
    } else {
        for (const ShortKey& k : StructuredPens) WriteInt(w, k.key, d.*k.member, plain.*k.member);
        for (const IndexKey& k : StructuredIndexes) WriteInt(w, k.key, d.*k.member, plain.*k.member);
        if (d.use3DHatching) {
            w.Key("use3DHatching");
            w.Bool(true);
        }
        WriteInt(w, "hatchOrientationType", d.hatchOrientationType, plain.hatchOrientationType);
        WriteInt(w, "showOnStories", d.showOnStories, plain.showOnStories);
    }
    w.EndObject();
}

}  // namespace

void ReadLook(const JsonNode& object, const Model::Project& project, Model::Element& element)
{
    if (const auto v = FindFor(object, "display", TakesDisplay(element.type)))
        ReadDisplay(*v, element.type, element.display);
    const std::vector<const char*> names = SurfaceNames(element.type);
    if (const auto v = FindFor(object, "surfaces", !names.empty())) {
        v->CheckObject(std::vector<const char*>(names));
        // Slots whose key is absent keep their value; names.size() bounds the slots this type
        // uses.
        for (UIndex slot = 0; slot < names.size(); ++slot)
            if (const auto f = v->Find(names[slot])) element.surfaces[slot] = ReadSurface(*f, project);
    }
    // The edge reader checks only the range of "side", as it has no project at hand; the existence
    // of the surface is checked here. A side of 0 means none was given.
    for (UIndex k = 0; k < element.polygon.GetSize(); ++k) {
        const GS::Array<Model::PolygonEdge>& edges = element.polygon[k].edges;
        for (UIndex i = 0; i < edges.GetSize(); ++i)
            if (edges[i].side != 0 && !SurfaceExists(project, edges[i].side))
                object.Require("polygon").At(k).Require("edges").At(i).Require("side").Fail(
                    "unknown surface index " + std::to_string(edges[i].side));
    }
}

void WriteLook(Writer& w, const Model::Element& element)
{
    if (TakesDisplay(element.type) && element.display != Model::ElementDisplay())
        WriteDisplay(w, element.type, element.display);
    const std::vector<const char*> names = SurfaceNames(element.type);
    bool any = false;
    // Looks over the slots first, so that an element without surfaces gets no empty "surfaces"
    // object.
    for (UIndex slot = 0; slot < names.size(); ++slot) any = any || element.surfaces[slot] != 0;
    if (!any) return;
    w.Key("surfaces");
    w.StartObject();
    for (UIndex slot = 0; slot < names.size(); ++slot) {
        // A zero must not be written, since ReadSurface accepts nothing below 1.
        if (element.surfaces[slot] == 0) continue;
        w.Key(names[slot]);
        w.Int(element.surfaces[slot]);
    }
    w.EndObject();
}

}  // namespace ProjectFile
}  // namespace Host
