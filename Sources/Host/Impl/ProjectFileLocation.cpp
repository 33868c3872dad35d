/*
 * Turns several top-level sections of the project's JSON into model values and back.
 * ReadProjectValues and WriteProjectValues hand each section to its own reader or writer, and
 * small tables of keys drive both directions for the map, place and deleted-attribute data, so the
 * names cannot drift apart. Optional parts that are absent leave the model's current value alone.
 * Deleted indexes are compared with the live attribute tables of the same Project, so those tables
 * must be filled first. On writing, a section that is empty or equal to a default-built object is
 * left out, and reading its absence gives the default again.
 */
#include "ProjectFileLocation.hpp"

#include <limits>
#include <string>
#include <vector>

#include "ProjectFileMemo.hpp"

namespace Host {
namespace ProjectFile {

namespace {

using namespace Model;

// ---- autotexts ----

void ReadAutoTexts(const JsonNode& array, Project& project)
{
    // Entries are compared with those already pushed, so a repeated key is reported at the later
    // entry. Only keys must be non-empty and unique; two autotexts may share a name.
    for (const JsonNode& v : array.Items()) {
        v.CheckObject({"name", "key", "value"});
        AutoText text;
        text.name = v.Require("name").Text();
        const JsonNode key = v.Require("key");
        text.key = key.Text();
        if (text.key.IsEmpty()) key.Fail("empty autotext key");
        for (const AutoText& other : project.autoTexts)
            if (other.key == text.key) key.Fail("duplicate autotext key " + QuoteJsonText(text.key));
        text.value = v.Text("value");
        project.autoTexts.Push(text);
    }
}

// ---- location ----

API_Coord3D ReadPoint3D(const JsonNode& v)
{
    // The array test comes first so that Size and At are reached only on an array. [1, 2] fails as
    // surely as an object does.
    if (!v.Value().IsArray() || v.Size() != 3) v.Fail("expected a point [x, y, z]");
    return API_Coord3D{v.At(0).Number(), v.At(1).Number(), v.At(2).Number()};
}

// The numbers of a record by their keys in the file, in the order they are written.
template <class T>
struct NumberField {
    const char* key;
    // A member pointer lets one table row serve both for assigning on reading and for fetching on
    // writing.
    double T::*member;
};

const NumberField<API_MapConversionData> MapConversionFields[] = {
    {"eastings", &API_MapConversionData::eastings},
    {"northings", &API_MapConversionData::northings},
    {"orthogonalHeight", &API_MapConversionData::orthogonalHeight},
    {"xAxisAbscissa", &API_MapConversionData::xAxisAbscissa},
    {"xAxisOrdinate", &API_MapConversionData::xAxisOrdinate},
    {"scale", &API_MapConversionData::scale},
};

// The two sun keys differ from their member names. The strings are the file format, so renaming
// one makes CheckObject refuse files written before.
const NumberField<API_PlaceInfo> PlaceFields[] = {
    {"longitude", &API_PlaceInfo::longitude},
    {"latitude", &API_PlaceInfo::latitude},
    {"altitude", &API_PlaceInfo::altitude},
    {"north", &API_PlaceInfo::north},
    {"sunAzimuth", &API_PlaceInfo::sunAngXY},
    {"sunAltitude", &API_PlaceInfo::sunAngZ},
};

// N is deduced from the table, so a new row is accepted, read and written without touching this
// code. A number that is absent keeps what the record held.
template <class T, std::size_t N>
void ReadNumbers(const JsonNode& v, const NumberField<T> (&fields)[N], T& record)
{
    std::vector<const char*> keys;
    for (const NumberField<T>& field : fields) keys.push_back(field.key);
    v.CheckObject(keys);
    for (const NumberField<T>& field : fields)
        if (const auto number = v.Find(field.key)) record.*field.member = number->Number();
}

void ReadTransformation(const JsonNode& v, API_Tranmat& tm)
{
    // The count is taken from the member array itself, and the length is compared with it before
    // the first element is overwritten.
    constexpr std::size_t Count = sizeof(tm.tmx) / sizeof(tm.tmx[0]);
    if (!v.Value().IsArray() || v.Size() != Count) v.Fail("expected 12 numbers, a 3 x 4 matrix by rows");
    for (std::size_t i = 0; i < Count; ++i) tm.tmx[i] = v.At(i).Number();
}

void ReadLocation(const JsonNode& v, Location& location)
{
    v.CheckObject({"surveyPoint", "mapConversion", "place", "origin", "offset", "surveyTransformation"});
    if (const auto point = v.Find("surveyPoint")) location.surveyPoint = ReadPoint3D(*point);
    if (const auto map = v.Find("mapConversion")) ReadNumbers(*map, MapConversionFields, location.mapConversion);
    if (const auto place = v.Find("place")) ReadNumbers(*place, PlaceFields, location.place);
    if (const auto origin = v.Find("origin")) location.origin = ReadPoint3D(*origin);
    if (const auto offset = v.Find("offset")) location.offset = ReadPoint(*offset);
    if (const auto tm = v.Find("surveyTransformation")) ReadTransformation(*tm, location.surveyTransformation);
}

// ---- deleted attributes ----

struct DeletedTable {
    const char* key;
    API_AttrTypeID type;
};

// The row order is the order in which the groups are written. A new row also needs its key in the
// CheckObject list of ReadDeletedAttributes and its own case in IsLiveIndex.
constexpr DeletedTable DeletedTables[] = {
    {"layers", API_LayerID},
    {"composites", API_CompWallID},
    {"surfaces", API_MaterialID},
    {"buildingMaterials", API_BuildingMaterialID},
};

// The index stays Int64 here, so the comparison is made before any narrowing to the attribute
// index type.
template <class T>
bool HasIndex(const GS::Array<T>& table, Int64 index)
{
    for (const T& a : table)
        if (a.index == index) return true;
    return false;
}

bool IsLiveIndex(const Project& project, API_AttrTypeID type, Int64 index)
{
    switch (type) {
        case API_LayerID: return HasIndex(project.layers, index);
        case API_CompWallID: return HasIndex(project.composites, index);
        case API_MaterialID: return HasIndex(project.surfaces, index);
        // Stands for building materials, the one type of DeletedTables without a case above. Any
        // further type would be looked up in the wrong table here.
        default: return HasIndex(project.buildingMaterials, index);
    }
}

void ReadDeletedAttributes(const JsonNode& v, Project& project)
{
    v.CheckObject({"layers", "composites", "surfaces", "buildingMaterials"});
    for (const DeletedTable& table : DeletedTables) {
        const std::optional<JsonNode> array = v.FindArray(table.key);
        if (!array) continue;
        for (const JsonNode& item : array->Items()) {
            // Indexes start at 1, and the range is enforced before the cast below.
            const Int64 index = item.Integer(1, std::numeric_limits<Int32>::max());
            const std::string shown = std::to_string(index);
            // An index is either live or deleted, never both: with a layer of index 3 in the
            // project, "layers": [3] is refused. The same number in another table is no conflict,
            // since the lookup goes by type.
            if (IsLiveIndex(project, table.type, index)) item.Fail("index " + shown + " belongs to an attribute");
            const auto n = static_cast<API_AttributeIndex>(index);
            if (IsAttributeDeleted(project, table.type, n)) item.Fail("duplicate deleted index " + shown);
            project.deletedAttributes.Push(DeletedAttribute{table.type, n});
        }
    }
    // Sorting by type and then index makes the stored list independent of the order in the file:
    // layers given as [7, 2] are kept, and later written, as 2, 7.
    project.deletedAttributes.Sort([](const DeletedAttribute& a, const DeletedAttribute& b) {
        return a.type != b.type ? a.type < b.type : a.index < b.index;
    });
}

// ---- writing ----

void WritePoint3D(Writer& w, const API_Coord3D& point)
{
    w.StartArray();
    w.Double(point.x);
    w.Double(point.y);
    w.Double(point.z);
    w.EndArray();
}

template <class T, std::size_t N>
void WriteNumbers(Writer& w, const char* key, const NumberField<T> (&fields)[N], const T& record)
{
    w.Key(key);
    w.StartObject();
    // Every number of the record is written, defaults included; leaving out happens only for the
    // location as a whole.
    for (const NumberField<T>& field : fields) {
        w.Key(field.key);
        w.Double(record.*field.member);
    }
    w.EndObject();
}

// Once any part of the location differs from the default, all parts are written, so the section
// read back does not lean on defaults.
void WriteLocation(Writer& w, const Location& location)
{
    w.Key("location");
    w.StartObject();
    w.Key("surveyPoint");
    WritePoint3D(w, location.surveyPoint);
    WriteNumbers(w, "mapConversion", MapConversionFields, location.mapConversion);
    WriteNumbers(w, "place", PlaceFields, location.place);
    w.Key("origin");
    WritePoint3D(w, location.origin);
    w.Key("offset");
    WritePoint(w, location.offset);
    w.Key("surveyTransformation");
    w.StartArray();
    for (const double value : location.surveyTransformation.tmx) w.Double(value);
    w.EndArray();
    w.EndObject();
}

void WriteDeletedAttributes(Writer& w, const Project& project)
{
    w.Key("deletedAttributes");
    w.StartObject();
    for (const DeletedTable& table : DeletedTables) {
        // Collects one type at a time from the mixed list, keeping its order, so that a type with
        // nothing deleted gets no key at all.
        GS::Array<API_AttributeIndex> indexes;
        for (const DeletedAttribute& deleted : project.deletedAttributes)
            if (deleted.type == table.type) indexes.Push(deleted.index);
        if (indexes.IsEmpty()) continue;
        w.Key(table.key);
        w.StartArray();
        for (const API_AttributeIndex index : indexes) w.Int(index);
        w.EndArray();
    }
    w.EndObject();
}

// ---- library ----

// A part's parameters have the shape of an element's "gdlParameters" and are read by the same code.
void ReadLibrary(const JsonNode& v, Library& library)
{
    v.CheckObject({"folder", "parts"});
    library.folder = v.Text("folder");
    const std::optional<JsonNode> parts = v.FindArray("parts");
    if (!parts) return;
    for (const JsonNode& item : parts->Items()) {
        item.CheckObject({"name", "gdlParameters"});
        LibraryPart part;
        const JsonNode name = item.Require("name");
        part.name = name.Text();
        if (part.name.IsEmpty()) name.Fail("a library part needs a name");
        // Part names are compared as spelled, whereas the names of GDL parameters are compared in
        // lower case.
        for (const LibraryPart& other : library.parts)
            if (other.name == part.name) name.Fail("library part " + QuoteJsonText(part.name) + " given twice");
        // ReadElementMemo fills an Element, so a temporary one carries the parameters over. The
        // key check above has already refused "polygon" and "referenceLine", so only
        // "gdlParameters" can be found in the item.
        Model::Element holder;
        ReadElementMemo(item, holder);
        part.parameters = holder.gdlParameters;
        library.parts.Push(part);
    }
}

void WriteLibrary(Writer& w, const Library& library)
{
    w.Key("library");
    w.StartObject();
    if (!library.folder.IsEmpty()) {
        w.Key("folder");
        WriteText(w, library.folder);
    }
    if (!library.parts.IsEmpty()) {
        w.Key("parts");
        w.StartArray();
        for (const LibraryPart& part : library.parts) {
            w.StartObject();
            w.Key("name");
            WriteText(w, part.name);
            // The reverse of the reader's detour: only the parameters of the temporary element are
            // set, so WriteElementMemo adds at most "gdlParameters" to the open part object, and
            // nothing for a part without parameters.
            Model::Element holder;
            holder.gdlParameters = part.parameters;
            WriteElementMemo(w, holder);
            w.EndObject();
        }
        w.EndArray();
    }
    w.EndObject();
}

}  // namespace

void ReadProjectValues(const JsonNode& root, Project& project)
{
    if (const auto texts = root.FindArray("autotexts")) ReadAutoTexts(*texts, project);
    if (const auto location = root.Find("location")) ReadLocation(*location, project.location);
    // Needs the layers, composites, surfaces and building materials already in the project; with
    // empty tables, an index in use would pass as deleted.
    if (const auto deleted = root.Find("deletedAttributes")) ReadDeletedAttributes(*deleted, project);
    if (const auto library = root.Find("library")) ReadLibrary(*library, project.library);
}

void WriteProjectValues(Writer& w, const Project& project)
{
    if (!project.autoTexts.IsEmpty()) {
        w.Key("autotexts");
        w.StartArray();
        for (const AutoText& text : project.autoTexts) {
            w.StartObject();
            w.Key("name");
            WriteText(w, text.name);
            w.Key("key");
            WriteText(w, text.key);
            w.Key("value");
            WriteText(w, text.value);
            w.EndObject();
        }
        w.EndArray();
    }
    // Compared with a freshly built Location, the state a new Project is expected to hold, so
    // leaving the section out loses nothing on reading.
    if (!(project.location == Location())) WriteLocation(w, project.location);
    if (!project.deletedAttributes.IsEmpty()) WriteDeletedAttributes(w, project);
    if (!(project.library == Library())) WriteLibrary(w, project.library);
}

}  // namespace ProjectFile
}  // namespace Host
