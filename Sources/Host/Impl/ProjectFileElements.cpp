#include "ProjectFileElements.hpp"

#include <cstdint>
#include <string>

namespace Host {
namespace ProjectFile {

namespace {

using Model::Element;

bool IsObject(API_ElemTypeID type) { return IsOneOf(type, {API_ObjectID, API_LampID}); }
bool IsStructured(API_ElemTypeID type) { return IsOneOf(type, {API_WallID, API_SlabID, API_RoofID, API_ShellID}); }
// Meshes and morphs are of one building material; column and beam segments of one or of a profile.
bool IsSegment(API_ElemTypeID type) { return IsOneOf(type, {API_ColumnSegmentID, API_BeamSegmentID}); }
bool HasBuildingMaterial(API_ElemTypeID type)
{
    return IsStructured(type) || IsSegment(type) || IsOneOf(type, {API_MeshID, API_MorphID});
}
bool HasZonesBeside(API_ElemTypeID type)
{
    return IsOpening(type) || type == API_SkylightID ||
           (type >= API_CurtainWallSegmentID && type <= API_CurtainWallAccessoryID);
}

// A key given to an element whose type does not keep it.
const char* StructureKey(API_ModelElemStructureType structure)
{
    switch (structure) {
        case API_CompositeStructure: return "composite";
        case API_ProfileStructure: return "profile";
        default: return "basic";
    }
}

API_ModelElemStructureType ReadStructure(const JsonNode& v)
{
    const std::string word = v.Utf8();
    if (word == "basic") return API_BasicStructure;
    if (word == "composite") return API_CompositeStructure;
    if (word == "profile") return API_ProfileStructure;
    v.Fail("expected \"basic\", \"composite\" or \"profile\", not " + QuoteJsonText(word));
}

bool CompositeExists(const Model::Project& project, API_AttributeIndex index)
{
    for (const Model::Composite& composite : project.composites)
        if (composite.index == index) return true;
    return false;
}

void ReadZone(const JsonNode& v, Model::ElementRecord& r)
{
    v.CheckObject({"materialOverride", "manualPolygon", "byReferenceLine"});
    r.materialOverride = v.Bool("materialOverride", false);
    r.manualPolygon = v.Bool("manualPolygon", false);
    r.byReferenceLine = v.Bool("byReferenceLine", false);
}

API_Guid ReadOptionalElement(const JsonNode& v, const ResolveElement& resolveElement)
{
    return v.Value().IsNull() ? APINULLGuid : resolveElement(v);
}

void ReadZones(const JsonNode& v, Model::ElementRecord& r, const ResolveElement& resolveElement)
{
    v.CheckArray();
    if (v.Size() != 2) v.Fail("expected [from zone, to zone], null where there is none");
    r.fromZone = ReadOptionalElement(v.At(0), resolveElement);
    r.toZone = ReadOptionalElement(v.At(1), resolveElement);
}

Model::MorphBody ReadMorph(const JsonNode& v)
{
    v.CheckObject({"solid", "vertices", "edges"});
    Model::MorphBody body;
    body.solid = v.Bool("solid", false);
    if (const auto vertices = v.FindArray("vertices")) {
        for (const JsonNode& point : vertices->Items()) {
            point.CheckArray();
            if (point.Size() != 3) point.Fail("expected a point [x, y, z]");
            body.vertices.Push(API_Coord3D{point.At(0).Number(), point.At(1).Number(), point.At(2).Number()});
        }
    }
    const Int64 last = static_cast<Int64>(body.vertices.GetSize()) - 1;
    if (const auto edges = v.FindArray("edges")) {
        for (const JsonNode& edge : edges->Items()) {
            edge.CheckArray();
            if (edge.Size() != 2) edge.Fail("expected an edge [vertex, vertex]");
            body.edges.Push({static_cast<Int32>(edge.At(0).Integer(0, last)),
                             static_cast<Int32>(edge.At(1).Integer(0, last))});
        }
    }
    return body;
}

void WriteNumber(Writer& w, const char* key, double value, double fallback)
{
    if (value == fallback) return;
    w.Key(key);
    w.Double(value);
}

void WriteFlag(Writer& w, const char* key, bool value, bool fallback)
{
    if (value == fallback) return;
    w.Key(key);
    w.Bool(value);
}

void WriteOptionalElement(Writer& w, const API_Guid& guid,
                          const std::function<GS::UniString(const API_Guid&)>& elementRef)
{
    if (guid == APINULLGuid)
        w.Null();
    else
        WriteText(w, elementRef(guid));
}

void WriteMorph(Writer& w, const Model::MorphBody& body)
{
    w.Key("morph");
    w.StartObject();
    WriteFlag(w, "solid", body.solid, false);
    w.Key("vertices");
    w.StartArray();
    for (const API_Coord3D& v : body.vertices) {
        w.StartArray();
        w.Double(v.x);
        w.Double(v.y);
        w.Double(v.z);
        w.EndArray();
    }
    w.EndArray();
    w.Key("edges");
    w.StartArray();
    for (const auto& edge : body.edges) {
        w.StartArray();
        w.Int(edge.first);
        w.Int(edge.second);
        w.EndArray();
    }
    w.EndArray();
    w.EndObject();
}

}  // namespace

void ReadElementRecord(const JsonNode& object, const Model::Project& project, Element& element,
                       const ResolveElement& resolveElement)
{
    const API_ElemTypeID type = element.type;
    Model::ElementRecord& r = element.record;
    if (const auto v = FindFor(object, "angle", IsObject(type) || type == API_ColumnID)) r.angle = v->Number();
    if (const auto v = FindFor(object, "level", IsObject(type))) r.level = v->Number();
    if (const auto v = FindFor(object, "location", IsOpening(type))) r.location = v->Number();
    if (const auto v = FindFor(object, "marker", IsOpening(type))) r.marker = resolveElement(*v);
    if (const auto v = FindFor(object, "useObjectMaterials", IsOpening(type) || IsObject(type)))
        r.useObjectMaterials = v->Bool();
    if (const auto v = FindFor(object, "structure", IsStructured(type) || IsSegment(type)))
        r.structure = ReadStructure(*v);
    if (const auto v = FindFor(object, "composite", IsStructured(type))) {
        r.composite = static_cast<API_AttributeIndex>(v->Integer(1, INT32_MAX));
        if (!CompositeExists(project, r.composite)) v->Fail("unknown composite index " + std::to_string(r.composite));
    }
    if (const auto v = FindFor(object, "buildingMaterial", HasBuildingMaterial(type))) {
        r.buildingMaterial = static_cast<API_AttributeIndex>(v->Integer(1, INT32_MAX));
        if (Model::FindBuildingMaterial(project, r.buildingMaterial) == nullptr)
            v->Fail("unknown building material index " + std::to_string(r.buildingMaterial));
    }
    if (const auto v = FindFor(object, "zone", type == API_ZoneID)) ReadZone(*v, r);
    if (const auto v = FindFor(object, "zones", HasZonesBeside(type))) ReadZones(*v, r, resolveElement);
    if (const auto v = FindFor(object, "encloses", type == API_ZoneID)) {
        v->CheckArray();
        for (const JsonNode& item : v->Items()) r.roomElements.Push(resolveElement(item));
    }
    if (const auto v = FindFor(object, "morph", type == API_MorphID)) element.morph = ReadMorph(*v);
}

void WriteElementRecord(Writer& w, const Element& element,
                        const std::function<GS::UniString(const API_Guid&)>& elementRef)
{
    const Model::ElementRecord& r = element.record;
    const Model::ElementRecord defaults;
    WriteNumber(w, "angle", r.angle, defaults.angle);
    WriteNumber(w, "level", r.level, defaults.level);
    WriteNumber(w, "location", r.location, defaults.location);
    if (r.marker != APINULLGuid) {
        w.Key("marker");
        WriteText(w, elementRef(r.marker));
    }
    WriteFlag(w, "useObjectMaterials", r.useObjectMaterials, defaults.useObjectMaterials);
    if (r.structure != defaults.structure) {
        w.Key("structure");
        w.String(StructureKey(r.structure));
    }
    if (r.composite != 0) {
        w.Key("composite");
        w.Int(r.composite);
    }
    if (r.buildingMaterial != 0) {
        w.Key("buildingMaterial");
        w.Int(r.buildingMaterial);
    }
    if (r.materialOverride || r.manualPolygon || r.byReferenceLine) {
        w.Key("zone");
        w.StartObject();
        WriteFlag(w, "materialOverride", r.materialOverride, false);
        WriteFlag(w, "manualPolygon", r.manualPolygon, false);
        WriteFlag(w, "byReferenceLine", r.byReferenceLine, false);
        w.EndObject();
    }
    if (r.fromZone != APINULLGuid || r.toZone != APINULLGuid) {
        w.Key("zones");
        w.StartArray();
        WriteOptionalElement(w, r.fromZone, elementRef);
        WriteOptionalElement(w, r.toZone, elementRef);
        w.EndArray();
    }
    if (!r.roomElements.IsEmpty()) {
        w.Key("encloses");
        w.StartArray();
        for (const API_Guid& guid : r.roomElements) WriteText(w, elementRef(guid));
        w.EndArray();
    }
    if (element.morph) WriteMorph(w, *element.morph);
}

}  // namespace ProjectFile
}  // namespace Host
