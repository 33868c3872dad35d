/*
 * Converts the attribute tables and the elements' IFC properties between the project file's JSON
 * and the model. Reading runs each table through ReadTable, which handles guid, index and name and
 * leaves the rest to the ReadExtra overload for the type; writing mirrors this with WriteTable and
 * WriteExtra. References between attributes are accepted by name or index and checked against
 * tables already read, so the order of tables matters when reading. Input errors are reported
 * through Fail on the JSON node at fault. Values that have a default are mostly left out on
 * writing and filled in again on reading.
 */
#include "ProjectFileAttributes.hpp"

#include <limits>
#include <vector>

namespace Host {
namespace ProjectFile {

namespace {

using namespace Model;

// ---- attribute tables ----

template <class T>
const T* ByIndex(const GS::Array<T>& table, Int64 index)
{
    // The result points into the table, so it must not be kept across a Push or Sort.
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

// Types without members of their own still need an overload, because ReadTable calls ReadExtra for
// every type.
void ReadExtra(const JsonNode&, const Project&, LineType&) {}
void ReadExtra(const JsonNode&, const Project&, Fill&) {}
struct UsageName {
    Int16 bit;
    const char* key;
};

// Used for both reading and writing; its order is the order in which usages are written.
const UsageName CompositeUsages[] = {
    {APICWall_ForWall, "wall"}, {APICWall_ForSlab, "slab"}, {APICWall_ForRoof, "roof"}, {APICWall_ForShell, "shell"}};

// An attribute by name or index; an index of 0 stands for none where that is allowed.
template <class T>
API_AttributeIndex ReadAttributeRef(const JsonNode& v, const GS::Array<T>& table, const std::string& what,
                                    bool noneAllowed)
{
    // Text is taken as a name only, so "3" looks for an attribute named 3 and not for index 3.
    if (v.Value().IsString()) {
        const T* attribute = ByName(table, v.Text());
        if (attribute == nullptr) v.Fail("unknown " + what + " " + v.Shown());
        return attribute->index;
    }
    if (!v.Value().IsInt()) v.Fail("expected a " + what + " name or index");
    const Int32 index = v.Value().GetInt();
    // With noneAllowed, 0 passes without a lookup. Otherwise 0 is looked up like any other index
    // and fails if the table has no such row.
    if ((index != 0 || !noneAllowed) && ByIndex(table, index) == nullptr)
        v.Fail("unknown " + what + " index " + std::to_string(index));
    return index;
}

// Appends the skins in file order. The building materials must have been read already, since every
// skin has to name one of them, and 0 for none is refused.
void ReadSkins(const JsonNode& array, const Project& project, Composite& composite)
{
    for (const JsonNode& v : array.Items()) {
        v.CheckObject({"material", "thickness", "core", "finish"});
        Skin skin;
        skin.buildingMaterial =
            ReadAttributeRef(v.Require("material"), project.buildingMaterials, "building material", false);
        const JsonNode thickness = v.Require("thickness");
        skin.thickness = thickness.Number();
        // A thickness of exactly 0 is allowed; only negative values fail.
        if (skin.thickness < 0.0) thickness.Fail("expected a thickness of 0 or more, not " + thickness.Shown());
        if (v.Bool("core", false)) skin.flags = static_cast<Int16>(skin.flags | APICWallComp_Core);
        if (v.Bool("finish", false)) skin.flags = static_cast<Int16>(skin.flags | APICWallComp_Finish);
        composite.skins.Push(skin);
    }
}

// Without a usage list the composite keeps the usage it was constructed with. A list replaces it
// entirely, so an empty list gives 0, which is different from leaving the key out.
void ReadExtra(const JsonNode& v, const Project& project, Composite& composite)
{
    if (const std::optional<JsonNode> skins = v.FindArray("skins")) ReadSkins(*skins, project, composite);
    const std::optional<JsonNode> usage = v.FindArray("usage");
    if (!usage) return;
    composite.usage = 0;
    for (const JsonNode& item : usage->Items()) {
        const std::string word = item.Utf8();
        const UsageName* found = nullptr;
        for (const UsageName& u : CompositeUsages)
            if (word == u.key) found = &u;
        if (found == nullptr) item.Fail("unknown composite usage " + QuoteJsonText(word));
        // The bit is tested before it is set, which is how a repeated word is noticed: in wall,
        // roof, wall the third finds its bit already there.
        if ((composite.usage & found->bit) != 0) item.Fail("usage " + QuoteJsonText(word) + " given twice");
        composite.usage = static_cast<Int16>(composite.usage | found->bit);
    }
}
void ReadExtra(const JsonNode&, const Project&, Surface&) {}
void ReadExtra(const JsonNode&, const Project&, Profile&) {}

// Fills and surfaces must be in the project by now, as references to them are checked here. A
// reference left out keeps the model's default, and an explicit 0 means none.
void ReadExtra(const JsonNode& v, const Project& project, BuildingMaterial& material)
{
    material.id = v.Text("id");
    material.description = v.Text("description");
    material.manufacturer = v.Text("manufacturer");
    if (const auto density = v.Find("density")) material.density = density->Number();
    if (const auto cutFill = v.Find("cutFill")) material.cutFill = ReadAttributeRef(*cutFill, project.fills, "fill", true);
    if (const auto surface = v.Find("surfaceMaterial"))
        material.surface = ReadAttributeRef(*surface, project.surfaces, "surface", true);
}

template <class T>
void ReadTable(const JsonNode& section, const char* key, const char* what, std::vector<const char*> keys,
               Project& project, GS::Array<T>& table, GuidPaths& guidPaths, std::vector<AttributeNode>* nodes = nullptr)
{
    // A missing table is not an error and leaves the project's table as it is.
    const std::optional<JsonNode> array = section.FindArray(key);
    if (!array) return;
    keys.insert(keys.end(), {"guid", "index", "name"});
    // The index for a row that gives none is one more than that of the row before, not the highest
    // so far. Rows with 5, none, 2, none get 5, 6, 2, 3. It is 64-bit so that adding 1 to the
    // largest Int32 does not overflow.
    Int64 next = 1;
    for (const JsonNode& v : array->Items()) {
        v.CheckObject(keys);
        T attribute;
        attribute.guid = ReadOwnGuid(v, guidPaths);
        const std::optional<JsonNode> index = v.Find("index");
        const Int64 n = index ? index->Integer(1, std::numeric_limits<Int32>::max()) : next;
        // Only an implicit index can get here too large: a row without an index after one that has
        // 2147483647.
        if (n > std::numeric_limits<Int32>::max())
            v.Fail(std::string("implicit ") + what + " index " + std::to_string(n) + " out of range");
        // Compared with the rows read so far. The error points at the index if the row gives one,
        // otherwise at the whole row.
        if (ByIndex(table, n) != nullptr)
            (index ? *index : v).Fail(std::string("duplicate ") + what + " index " + std::to_string(n));
        attribute.index = static_cast<API_AttributeIndex>(n);
        const JsonNode name = v.Require("name");
        attribute.name = name.Text();
        // Names must be unique within a table because references are looked up by name; the
        // comparison is exact, including case.
        if (ByName(table, attribute.name) != nullptr)
            name.Fail(std::string("duplicate ") + what + " name " + QuoteJsonText(attribute.name));
        ReadExtra(v, project, attribute);
        // Kept by index rather than by position, since the sort below can move the row.
        if (nodes != nullptr) nodes->push_back(AttributeNode{attribute.index, v});
        table.Push(attribute);
        next = n + 1;
    }
    // Sorted only after the last row, so the implicit numbering above follows file order.
    table.Sort([](const T& a, const T& b) { return a.index < b.index; });
}

template <class T>
void AssignGuids(GS::Array<T>& table, Project& project)
{
    // Taken by reference, so the guid is changed in the table itself and not in a copy.
    for (T& attribute : table) AssignGuid(project, &attribute.guid);
}

// ---- IFC values ----

IfcPrimitive InferPrimitive(const JsonNode& v)
{
    // Used when a property names no primitive type. The integer test comes before the general
    // number test, so 2 is Integer and 2.0 is Real. Logical is never inferred: true and false give
    // Boolean, and null fails.
    const rapidjson::Value& value = v.Value();
    if (value.IsBool()) return IfcPrimitive::Boolean;
    if (value.IsInt64()) return IfcPrimitive::Integer;
    if (value.IsNumber()) return IfcPrimitive::Real;
    if (value.IsString()) return IfcPrimitive::String;
    v.Fail("expected an integer, a number, a text or true/false");
}

// Fills the one value field that belongs to p.primitive, so the primitive must be set before the
// call.
void ReadIfcValue(const JsonNode& v, IfcProperty& p)
{
    switch (p.primitive) {
        case IfcPrimitive::Integer: p.intValue = v.Integer(); break;
        case IfcPrimitive::Real: p.realValue = v.Number(); break;
        case IfcPrimitive::Boolean: p.boolValue = v.Bool(); break;
        case IfcPrimitive::Logical:
            if (!v.Value().IsBool() && !v.Value().IsNull()) v.Fail("expected true, false or null");
            // The three logical states share intValue: 0 for false, 1 for null (unknown) and 2 for
            // true. WriteElementIfc turns them back the same way.
            p.intValue = v.Value().IsNull() ? 1 : (v.Value().GetBool() ? 2 : 0);
            break;
        case IfcPrimitive::String: p.textValue = v.Text(); break;
    }
}

// ---- writing ----

void WriteExtra(Writer&, const Project&, const LineType&) {}
void WriteExtra(Writer&, const Project&, const Fill&) {}
// Skins keep their order. A material is written by name when its index is found in the table and
// by bare index when it is not. The core and finish flags are written only when set, as ReadSkins
// takes a missing one as false.
void WriteSkins(Writer& w, const Project& project, const Composite& composite)
{
    if (composite.skins.IsEmpty()) return;
    w.Key("skins");
    w.StartArray();
    for (const Skin& skin : composite.skins) {
        w.StartObject();
        w.Key("material");
        if (const BuildingMaterial* material = ByIndex(project.buildingMaterials, skin.buildingMaterial))
            WriteText(w, material->name);
        else
            w.Int(skin.buildingMaterial);
        w.Key("thickness");
        w.Double(skin.thickness);
        if ((skin.flags & APICWallComp_Core) != 0) {
            w.Key("core");
            w.Bool(true);
        }
        if ((skin.flags & APICWallComp_Finish) != 0) {
            w.Key("finish");
            w.Bool(true);
        }
        w.EndObject();
    }
    w.EndArray();
}

void WriteExtra(Writer& w, const Project& project, const Composite& composite)
{
    WriteSkins(w, project, composite);
    // The full usage is expressed by leaving the key out. Any other value is written as a list,
    // and 0 gives an empty list, so it stays distinct from the full usage.
    if (composite.usage == APICWall_ForAll) return;
    w.Key("usage");
    w.StartArray();
    for (const UsageName& u : CompositeUsages)
        if ((composite.usage & u.bit) != 0) w.String(u.key);
    w.EndArray();
}
void WriteExtra(Writer&, const Project&, const Surface&) {}
void WriteExtra(Writer&, const Project&, const Profile&) {}

// Density and the two references are left out when they are 0. The references are written by name
// where possible, which ReadAttributeRef resolves again.
void WriteExtra(Writer& w, const Project& project, const BuildingMaterial& material)
{
    WriteTextMember(w, "id", material.id);
    WriteTextMember(w, "description", material.description);
    WriteTextMember(w, "manufacturer", material.manufacturer);
    if (material.density != 0.0) {
        w.Key("density");
        w.Double(material.density);
    }
    if (material.cutFill != 0) {
        w.Key("cutFill");
        if (const Fill* fill = ByIndex(project.fills, material.cutFill))
            WriteText(w, fill->name);
        else
            w.Int(material.cutFill);
    }
    if (material.surface != 0) {
        w.Key("surfaceMaterial");
        if (const Surface* surface = ByIndex(project.surfaces, material.surface))
            WriteText(w, surface->name);
        else
            w.Int(material.surface);
    }
}

template <class T>
void WriteValues(Writer&, const T&, const MaterialValuesWriter&)
{
}

// Preferred over the empty template for building materials, so these are the only rows that pass
// through the caller's writer. An empty writer is skipped.
void WriteValues(Writer& w, const BuildingMaterial& material, const MaterialValuesWriter& writeValues)
{
    if (writeValues) writeValues(w, material);
}

template <class T>
void WriteTable(Writer& w, const Project& project, const char* key, const GS::Array<T>& table,
                const MaterialValuesWriter& writeValues = {})
{
    if (table.IsEmpty()) return;
    // The project is const here, so a copy is sorted. The output then follows the index even if
    // rows were added out of order since reading.
    GS::Array<T> sorted = table;
    sorted.Sort([](const T& a, const T& b) { return a.index < b.index; });
    w.Key(key);
    w.StartArray();
    for (const T& attribute : sorted) {
        w.StartObject();
        w.Key("guid");
        WriteText(w, APIGuidToString(attribute.guid));
        w.Key("index");
        w.Int(attribute.index);
        w.Key("name");
        WriteText(w, attribute.name);
        WriteExtra(w, project, attribute);
        WriteValues(w, attribute, writeValues);
        w.EndObject();
    }
    w.EndArray();
}

}  // namespace

// Fills the project's six attribute tables from the attributes section. Keys other than these are
// rejected by CheckObject. When materialValues is given, it receives the JSON node of each
// building material.
void ReadAttributes(const JsonNode& v, Project& project, GuidPaths& guidPaths,
                    std::vector<AttributeNode>* materialValues)
{
    v.CheckObject({"lineTypes", "fills", "composites", "surfaces", "profiles", "buildingMaterials"});
    ReadTable(v, "lineTypes", "line type", {}, project, project.lineTypes, guidPaths);
    // Fills and surfaces before building materials, materials before composites: each names
    // the ones before.
    ReadTable(v, "fills", "fill", {}, project, project.fills, guidPaths);
    ReadTable(v, "surfaces", "surface", {}, project, project.surfaces, guidPaths);
    // The keys classification and properties are allowed here but not read; their nodes are handed
    // out through materialValues for the caller to read.
    ReadTable(v, "buildingMaterials", "building material",
              {"id", "description", "manufacturer", "density", "cutFill", "surfaceMaterial", "classification",
               "properties"},
              project, project.buildingMaterials, guidPaths, materialValues);
    ReadTable(v, "composites", "composite", {"usage", "skins"}, project, project.composites, guidPaths);
    ReadTable(v, "profiles", "profile", {}, project, project.profiles, guidPaths);
}

// Covers the same six tables as ReadAttributes, so a table added there has to be added here too.
void AssignAttributeGuids(Project& project)
{
    AssignGuids(project.lineTypes, project);
    AssignGuids(project.fills, project);
    AssignGuids(project.composites, project);
    AssignGuids(project.surfaces, project);
    AssignGuids(project.profiles, project);
    AssignGuids(project.buildingMaterials, project);
}

// Appends the properties listed in the array to the element. Set, name and value are required,
// while type and primitive can be left out.
void ReadElementIfc(const JsonNode& v, Element& element)
{
    v.CheckArray();
    for (const JsonNode& item : v.Items()) {
        item.CheckObject({"set", "name", "type", "primitive", "value"});
        IfcProperty property;
        property.propertySet = item.Require("set").Text();
        property.name = item.Require("name").Text();
        // The set and name together identify a property, so the same name may occur in two sets.
        // Properties the element had before the call are compared as well.
        for (const IfcProperty& other : element.ifcProperties)
            if (other.propertySet == property.propertySet && other.name == property.name)
                item.Fail("duplicate IFC property " + QuoteJsonText(property.propertySet + "/" + property.name));
        const JsonNode value = item.Require("value");
        // A stated primitive wins over the form of the value: with Real stated, a value of 3 is
        // read as a number and not as an integer.
        if (const auto primitive = item.Find("primitive")) {
            const std::string word = primitive->Utf8();
            if (!IfcPrimitiveFromKey(word, &property.primitive))
                primitive->Fail("unknown IFC primitive type " + QuoteJsonText(word));
        } else {
            property.primitive = InferPrimitive(value);
        }
        ReadIfcValue(value, property);
        property.valueType = item.Text("type");
        // An empty type counts as missing and gets the default for the primitive, so the primitive
        // has to be settled first.
        if (property.valueType.IsEmpty()) property.valueType = IfcDefaultValueType(property.primitive);
        element.ifcProperties.Push(property);
    }
}

void WriteAttributes(Writer& w, const Project& project, const MaterialValuesWriter& writeValues)
{
    // With all tables empty, not even the attributes key is written.
    if (project.lineTypes.IsEmpty() && project.fills.IsEmpty() && project.composites.IsEmpty() &&
        project.surfaces.IsEmpty() && project.profiles.IsEmpty() && project.buildingMaterials.IsEmpty())
        return;
    w.Key("attributes");
    w.StartObject();
    // The order here need not match the reading order, because ReadAttributes finds each table by
    // its key.
    WriteTable(w, project, "lineTypes", project.lineTypes);
    WriteTable(w, project, "fills", project.fills);
    WriteTable(w, project, "composites", project.composites);
    WriteTable(w, project, "surfaces", project.surfaces);
    WriteTable(w, project, "profiles", project.profiles);
    WriteTable(w, project, "buildingMaterials", project.buildingMaterials, writeValues);
    w.EndObject();
}

// Writes nothing for an element without properties; otherwise it adds an ifc array in the form
// ReadElementIfc takes.
void WriteElementIfc(Writer& w, const Element& element)
{
    if (element.ifcProperties.IsEmpty()) return;
    w.Key("ifc");
    w.StartArray();
    for (const IfcProperty& p : element.ifcProperties) {
        w.StartObject();
        w.Key("set");
        WriteText(w, p.propertySet);
        w.Key("name");
        WriteText(w, p.name);
        // The default type is left out, as reading restores it from the primitive.
        if (p.valueType != GS::UniString(IfcDefaultValueType(p.primitive))) {
            w.Key("type");
            WriteText(w, p.valueType);
        }
        // Every other primitive type reads back from the value itself.
        if (p.primitive == IfcPrimitive::Logical) {
            // Needed because a logical true or false would read back as Boolean, and null would be
            // refused.
            w.Key("primitive");
            w.String(IfcPrimitiveKey(p.primitive));
        }
        w.Key("value");
        switch (p.primitive) {
            case IfcPrimitive::Integer: w.Int64(p.intValue); break;
            case IfcPrimitive::Real: w.Double(p.realValue); break;
            case IfcPrimitive::Boolean: w.Bool(p.boolValue); break;
            case IfcPrimitive::Logical:
                // 1 is written as null, 2 as true and anything else as false.
                if (p.intValue == 1)
                    w.Null();
                else
                    w.Bool(p.intValue == 2);
                break;
            case IfcPrimitive::String: WriteText(w, p.textValue); break;
        }
        w.EndObject();
    }
    w.EndArray();
}

}  // namespace ProjectFile
}  // namespace Host
