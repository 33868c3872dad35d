#include "ProjectFileAttributes.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <unordered_set>
#include <vector>

#include "JsonInput.hpp"

namespace Host {
namespace ProjectFile {

namespace {

using namespace Model;
using Json = rapidjson::Value;

// ---- reading helpers (the reader's conventions: JSON paths, quoted texts) ----

std::string Quote(const std::string& text) { return QuoteJsonText(text); }
std::string Quote(const GS::UniString& text) { return Quote(text.ToUtf8()); }
std::string Member(const std::string& parent, const char* key) { return parent + "." + key; }
std::string At(const std::string& parent, std::size_t index) { return parent + "[" + std::to_string(index) + "]"; }
std::string Utf8(const Json& v) { return std::string(v.GetString(), v.GetStringLength()); }

const Json* Find(const Json& object, const char* key)
{
    auto it = object.FindMember(key);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

void CheckObject(const Json& v, const std::string& path, const std::vector<const char*>& keys, FailFunction fail)
{
    if (!v.IsObject()) fail(path, "expected an object");
    std::unordered_set<std::string> seen;
    for (auto m = v.MemberBegin(); m != v.MemberEnd(); ++m) {
        const std::string key = Utf8(m->name);
        const std::string p = JsonMemberPath(path, key);
        if (!seen.insert(key).second) fail(p, "duplicate key");
        if (std::none_of(keys.begin(), keys.end(), [&](const char* k) { return key == k; })) fail(p, "unknown key");
    }
}

GS::UniString GetText(const Json& v, const std::string& path, FailFunction fail)
{
    if (!v.IsString()) fail(path, "expected a text");
    return GS::UniString(Utf8(v));
}

GS::UniString GetText(const Json& object, const std::string& path, const char* key, FailFunction fail)
{
    const Json* v = Find(object, key);
    return v == nullptr ? GS::UniString() : GetText(*v, Member(path, key), fail);
}

const Json& Require(const Json& object, const std::string& path, const char* key, FailFunction fail)
{
    const Json* v = Find(object, key);
    if (v == nullptr) fail(path, std::string("missing key ") + Quote(std::string(key)));
    return *v;
}

Int64 GetInteger(const Json& v, const std::string& path, Int64 min, Int64 max, FailFunction fail)
{
    if (!v.IsInt64()) fail(path, "expected an integer");
    const Int64 n = v.GetInt64();
    if (n < min || n > max) fail(path, "integer " + std::to_string(n) + " out of range");
    return n;
}

double GetNumber(const Json& v, const std::string& path, FailFunction fail)
{
    if (!v.IsNumber()) fail(path, "expected a number");
    if (!std::isfinite(v.GetDouble())) fail(path, "number out of range");
    return v.GetDouble();
}

API_Guid ReadOwnGuid(const Json& object, const std::string& path, GuidPaths& guidPaths, FailFunction fail)
{
    const Json* v = Find(object, "guid");
    if (v == nullptr) return APINULLGuid;
    const std::string guidPath = Member(path, "guid");
    if (!v->IsString()) fail(guidPath, "expected a text");
    const std::string text = Utf8(*v);
    GS::Guid guid;
    if (!guid.ConvertFromString(GS::UniString(text))) fail(guidPath, "expected a GUID, not " + Quote(text));
    const API_Guid result = GSGuid2APIGuid(guid);
    if (result == APINULLGuid) fail(guidPath, "the null GUID names nothing");
    auto found = guidPaths.find(result);
    if (found != guidPaths.end())
        fail(guidPath, "duplicate GUID " + APIGuidToString(result).ToUtf8() + " (also at " + found->second + ")");
    guidPaths.emplace(result, guidPath);
    return result;
}

// ---- attribute tables ----

template <class T>
const T* ByIndex(const GS::Array<T>& table, Int64 index)
{
    for (const T& a : table)
        if (a.index == index) return &a;
    return nullptr;
}

template <class T>
const T* ByName(const GS::Array<T>& table, const GS::UniString& name)
{
    for (const T& a : table)
        if (a.name == name) return &a;
    return nullptr;
}

void ReadExtra(const Json&, const std::string&, const Project&, LineType&, FailFunction) {}
void ReadExtra(const Json&, const std::string&, const Project&, Fill&, FailFunction) {}
void ReadExtra(const Json&, const std::string&, const Project&, Composite&, FailFunction) {}
void ReadExtra(const Json&, const std::string&, const Project&, Surface&, FailFunction) {}
void ReadExtra(const Json&, const std::string&, const Project&, Profile&, FailFunction) {}

API_AttributeIndex ReadFillRef(const Json& v, const std::string& path, const Project& project, FailFunction fail)
{
    if (v.IsString()) {
        const Fill* fill = ByName(project.fills, GS::UniString(Utf8(v)));
        if (fill == nullptr) fail(path, "unknown fill " + Quote(Utf8(v)));
        return fill->index;
    }
    if (!v.IsInt()) fail(path, "expected a fill name or index");
    const Int32 index = v.GetInt();
    if (index != 0 && ByIndex(project.fills, index) == nullptr)
        fail(path, "unknown fill index " + std::to_string(index));
    return index;
}

void ReadExtra(const Json& v, const std::string& path, const Project& project, BuildingMaterial& material,
               FailFunction fail)
{
    material.id = GetText(v, path, "id", fail);
    material.description = GetText(v, path, "description", fail);
    material.manufacturer = GetText(v, path, "manufacturer", fail);
    if (const Json* density = Find(v, "density")) material.density = GetNumber(*density, Member(path, "density"), fail);
    if (const Json* cutFill = Find(v, "cutFill"))
        material.cutFill = ReadFillRef(*cutFill, Member(path, "cutFill"), project, fail);
}

template <class T>
void ReadTable(const Json& section, const std::string& sectionPath, const char* key, const char* what,
               std::vector<const char*> keys, Project& project, GS::Array<T>& table, GuidPaths& guidPaths,
               FailFunction fail)
{
    const Json* array = Find(section, key);
    if (array == nullptr) return;
    const std::string path = Member(sectionPath, key);
    if (!array->IsArray()) fail(path, "expected an array");
    keys.insert(keys.end(), {"guid", "index", "name"});
    Int64 next = 1;
    for (rapidjson::SizeType i = 0; i < array->Size(); ++i) {
        const std::string p = At(path, i);
        const Json& v = (*array)[i];
        CheckObject(v, p, keys, fail);
        T attribute;
        attribute.guid = ReadOwnGuid(v, p, guidPaths, fail);
        const Json* index = Find(v, "index");
        const Int64 n = index != nullptr ? GetInteger(*index, Member(p, "index"), 1,
                                                      std::numeric_limits<Int32>::max(), fail)
                                         : next;
        if (n > std::numeric_limits<Int32>::max())
            fail(p, std::string("implicit ") + what + " index " + std::to_string(n) + " out of range");
        if (ByIndex(table, n) != nullptr)
            fail(index != nullptr ? Member(p, "index") : p,
                 std::string("duplicate ") + what + " index " + std::to_string(n));
        attribute.index = static_cast<API_AttributeIndex>(n);
        attribute.name = GetText(Require(v, p, "name", fail), Member(p, "name"), fail);
        if (ByName(table, attribute.name) != nullptr)
            fail(Member(p, "name"), std::string("duplicate ") + what + " name " + Quote(attribute.name));
        ReadExtra(v, p, project, attribute, fail);
        table.Push(attribute);
        next = n + 1;
    }
    table.Sort([](const T& a, const T& b) { return a.index < b.index; });
}

template <class T>
void AssignGuids(GS::Array<T>& table, Project& project, GuidPaths& guidPaths)
{
    for (T& attribute : table) {
        if (attribute.guid != APINULLGuid) continue;
        do {
            attribute.guid = GuidFromCounter(++project.guidCounter);
        } while (guidPaths.count(attribute.guid) != 0);
        guidPaths.emplace(attribute.guid, std::string());
    }
}

// ---- IFC values ----

IfcPrimitive InferPrimitive(const Json& v, const std::string& path, FailFunction fail)
{
    if (v.IsBool()) return IfcPrimitive::Boolean;
    if (v.IsInt64()) return IfcPrimitive::Integer;
    if (v.IsNumber()) return IfcPrimitive::Real;
    if (v.IsString()) return IfcPrimitive::String;
    fail(path, "expected an integer, a number, a text or true/false");
    return IfcPrimitive::String;
}

void ReadIfcValue(const Json& v, const std::string& path, IfcProperty& p, FailFunction fail)
{
    switch (p.primitive) {
        case IfcPrimitive::Integer:
            p.intValue = GetInteger(v, path, std::numeric_limits<Int64>::min(), std::numeric_limits<Int64>::max(),
                                    fail);
            break;
        case IfcPrimitive::Real: p.realValue = GetNumber(v, path, fail); break;
        case IfcPrimitive::Boolean:
            if (!v.IsBool()) fail(path, "expected true or false");
            p.boolValue = v.GetBool();
            break;
        case IfcPrimitive::Logical:
            if (!v.IsBool() && !v.IsNull()) fail(path, "expected true, false or null");
            p.intValue = v.IsNull() ? 1 : (v.GetBool() ? 2 : 0);
            break;
        case IfcPrimitive::String: p.textValue = GetText(v, path, fail); break;
    }
}

// ---- writing ----

void String(Writer& w, const GS::UniString& text)
{
    const std::string utf8 = text.ToUtf8();
    w.String(utf8.data(), static_cast<rapidjson::SizeType>(utf8.size()));
}

void TextMember(Writer& w, const char* key, const GS::UniString& text)
{
    if (text.IsEmpty()) return;
    w.Key(key);
    String(w, text);
}

void WriteExtra(Writer&, const Project&, const LineType&) {}
void WriteExtra(Writer&, const Project&, const Fill&) {}
void WriteExtra(Writer&, const Project&, const Composite&) {}
void WriteExtra(Writer&, const Project&, const Surface&) {}
void WriteExtra(Writer&, const Project&, const Profile&) {}

void WriteExtra(Writer& w, const Project& project, const BuildingMaterial& material)
{
    TextMember(w, "id", material.id);
    TextMember(w, "description", material.description);
    TextMember(w, "manufacturer", material.manufacturer);
    if (material.density != 0.0) {
        w.Key("density");
        w.Double(material.density);
    }
    if (material.cutFill != 0) {
        w.Key("cutFill");
        if (const Fill* fill = ByIndex(project.fills, material.cutFill))
            String(w, fill->name);
        else
            w.Int(material.cutFill);
    }
}

template <class T>
void WriteTable(Writer& w, const Project& project, const char* key, const GS::Array<T>& table)
{
    if (table.IsEmpty()) return;
    GS::Array<T> sorted = table;
    sorted.Sort([](const T& a, const T& b) { return a.index < b.index; });
    w.Key(key);
    w.StartArray();
    for (const T& attribute : sorted) {
        w.StartObject();
        w.Key("guid");
        String(w, APIGuidToString(attribute.guid));
        w.Key("index");
        w.Int(attribute.index);
        w.Key("name");
        String(w, attribute.name);
        WriteExtra(w, project, attribute);
        w.EndObject();
    }
    w.EndArray();
}

}  // namespace

void ReadAttributes(const rapidjson::Value& v, const std::string& path, Project& project, GuidPaths& guidPaths,
                    FailFunction fail)
{
    CheckObject(v, path, {"lineTypes", "fills", "composites", "surfaces", "profiles", "buildingMaterials"}, fail);
    ReadTable(v, path, "lineTypes", "line type", {}, project, project.lineTypes, guidPaths, fail);
    // Fills before building materials: a material names its cut fill.
    ReadTable(v, path, "fills", "fill", {}, project, project.fills, guidPaths, fail);
    ReadTable(v, path, "composites", "composite", {}, project, project.composites, guidPaths, fail);
    ReadTable(v, path, "surfaces", "surface", {}, project, project.surfaces, guidPaths, fail);
    ReadTable(v, path, "profiles", "profile", {}, project, project.profiles, guidPaths, fail);
    ReadTable(v, path, "buildingMaterials", "building material",
              {"id", "description", "manufacturer", "density", "cutFill"}, project, project.buildingMaterials,
              guidPaths, fail);
}

void AssignAttributeGuids(Project& project, GuidPaths& guidPaths)
{
    AssignGuids(project.lineTypes, project, guidPaths);
    AssignGuids(project.fills, project, guidPaths);
    AssignGuids(project.composites, project, guidPaths);
    AssignGuids(project.surfaces, project, guidPaths);
    AssignGuids(project.profiles, project, guidPaths);
    AssignGuids(project.buildingMaterials, project, guidPaths);
}

void ReadElementIfc(const rapidjson::Value& v, const std::string& path, Element& element, FailFunction fail)
{
    if (!v.IsArray()) fail(path, "expected an array");
    for (rapidjson::SizeType i = 0; i < v.Size(); ++i) {
        const std::string p = At(path, i);
        const Json& item = v[i];
        CheckObject(item, p, {"set", "name", "type", "primitive", "value"}, fail);
        IfcProperty property;
        property.propertySet = GetText(Require(item, p, "set", fail), Member(p, "set"), fail);
        property.name = GetText(Require(item, p, "name", fail), Member(p, "name"), fail);
        for (const IfcProperty& other : element.ifcProperties)
            if (other.propertySet == property.propertySet && other.name == property.name)
                fail(p, "duplicate IFC property " + Quote(property.propertySet + "/" + property.name));
        const Json& value = Require(item, p, "value", fail);
        const std::string valuePath = Member(p, "value");
        if (const Json* primitive = Find(item, "primitive")) {
            if (!primitive->IsString()) fail(Member(p, "primitive"), "expected a text");
            const std::string word = Utf8(*primitive);
            if (!IfcPrimitiveFromKey(word, &property.primitive))
                fail(Member(p, "primitive"), "unknown IFC primitive type " + Quote(word));
        } else {
            property.primitive = InferPrimitive(value, valuePath, fail);
        }
        ReadIfcValue(value, valuePath, property, fail);
        property.valueType = GetText(item, p, "type", fail);
        if (property.valueType.IsEmpty()) property.valueType = IfcDefaultValueType(property.primitive);
        element.ifcProperties.Push(property);
    }
}

void WriteAttributes(Writer& w, const Project& project)
{
    if (project.lineTypes.IsEmpty() && project.fills.IsEmpty() && project.composites.IsEmpty() &&
        project.surfaces.IsEmpty() && project.profiles.IsEmpty() && project.buildingMaterials.IsEmpty())
        return;
    w.Key("attributes");
    w.StartObject();
    WriteTable(w, project, "lineTypes", project.lineTypes);
    WriteTable(w, project, "fills", project.fills);
    WriteTable(w, project, "composites", project.composites);
    WriteTable(w, project, "surfaces", project.surfaces);
    WriteTable(w, project, "profiles", project.profiles);
    WriteTable(w, project, "buildingMaterials", project.buildingMaterials);
    w.EndObject();
}

void WriteElementIfc(Writer& w, const Element& element)
{
    if (element.ifcProperties.IsEmpty()) return;
    w.Key("ifc");
    w.StartArray();
    for (const IfcProperty& p : element.ifcProperties) {
        w.StartObject();
        w.Key("set");
        String(w, p.propertySet);
        w.Key("name");
        String(w, p.name);
        if (p.valueType != GS::UniString(IfcDefaultValueType(p.primitive))) {
            w.Key("type");
            String(w, p.valueType);
        }
        // Every other primitive type reads back from the value itself.
        if (p.primitive == IfcPrimitive::Logical) {
            w.Key("primitive");
            w.String(IfcPrimitiveKey(p.primitive));
        }
        w.Key("value");
        switch (p.primitive) {
            case IfcPrimitive::Integer: w.Int64(p.intValue); break;
            case IfcPrimitive::Real: w.Double(p.realValue); break;
            case IfcPrimitive::Boolean: w.Bool(p.boolValue); break;
            case IfcPrimitive::Logical:
                if (p.intValue == 1)
                    w.Null();
                else
                    w.Bool(p.intValue == 2);
                break;
            case IfcPrimitive::String: String(w, p.textValue); break;
        }
        w.EndObject();
    }
    w.EndArray();
}

}  // namespace ProjectFile
}  // namespace Host
