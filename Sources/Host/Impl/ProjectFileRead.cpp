// Reading the project file. Strict on purpose: a typo in a hand-written fixture must stop the
// load with the JSON path of the mistake instead of passing silently.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <rapidjson/document.h>

#include "JsonInput.hpp"
#include "Project.hpp"
#include "ProjectModel.hpp"
#include "ProjectFileMemo.hpp"
#include "ProjectFileAttributes.hpp"
#include "ProjectFileEditing.hpp"
#include "ProjectFileUnits.hpp"

namespace Host {

namespace {

using namespace Model;
using Json = rapidjson::Value;

// Thrown inside the reader only; LoadProjectText turns it into the error text.
struct LoadError {
    std::string path;
    std::string message;
};

[[noreturn]] void Fail(const std::string& path, const std::string& message) { throw LoadError{path, message}; }

// ---- JSON paths and texts ----

std::string Quote(const std::string& text) { return QuoteJsonText(text); }
std::string Quote(const GS::UniString& text) { return Quote(text.ToUtf8()); }

std::string Member(const std::string& parent, const std::string& key) { return JsonMemberPath(parent, key); }

std::string At(const std::string& parent, std::size_t index) { return parent + "[" + std::to_string(index) + "]"; }

std::string Utf8(const Json& v) { return std::string(v.GetString(), v.GetStringLength()); }
GS::UniString Text(const Json& v) { return GS::UniString(Utf8(v)); }

// How a value is named in a message: texts quoted, everything else as JSON would write it.
std::string Shown(const Json& v)
{
    if (v.IsString()) return Quote(Utf8(v));
    if (v.IsBool()) return v.GetBool() ? "true" : "false";
    if (v.IsInt64()) return std::to_string(v.GetInt64());
    if (v.IsNumber()) {
        std::ostringstream out;
        out << v.GetDouble();
        return out.str();
    }
    if (v.IsNull()) return "null";
    return v.IsArray() ? "an array" : "an object";
}

// ---- shapes ----

const Json* Find(const Json& object, const char* key)
{
    auto it = object.FindMember(key);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

void CheckDuplicateKeys(const Json& object, const std::string& path)
{
    std::unordered_set<std::string> seen;
    for (auto m = object.MemberBegin(); m != object.MemberEnd(); ++m) {
        const std::string key = Utf8(m->name);
        if (!seen.insert(key).second) Fail(Member(path, key), "duplicate key");
    }
}

// An object whose keys are data (property names, system names).
void CheckMap(const Json& v, const std::string& path)
{
    if (!v.IsObject()) Fail(path, "expected an object");
    CheckDuplicateKeys(v, path);
}

// An object of the format itself: only the listed keys.
void CheckObject(const Json& v, const std::string& path, std::initializer_list<const char*> keys)
{
    CheckMap(v, path);
    for (auto m = v.MemberBegin(); m != v.MemberEnd(); ++m) {
        const std::string key = Utf8(m->name);
        const bool known = std::any_of(keys.begin(), keys.end(), [&](const char* k) { return key == k; });
        if (!known) Fail(Member(path, key), "unknown key");
    }
}

const Json& Require(const Json& object, const std::string& path, const char* key)
{
    const Json* v = Find(object, key);
    if (v == nullptr) Fail(path, std::string("missing key ") + Quote(std::string(key)));
    return *v;
}

std::string GetUtf8(const Json& v, const std::string& path)
{
    if (!v.IsString()) Fail(path, "expected a text");
    return Utf8(v);
}

GS::UniString GetText(const Json& v, const std::string& path) { return GS::UniString(GetUtf8(v, path)); }

GS::UniString GetText(const Json& object, const std::string& path, const char* key,
                      const GS::UniString& fallback = GS::UniString())
{
    const Json* v = Find(object, key);
    return v == nullptr ? fallback : GetText(*v, Member(path, key));
}

bool GetBool(const Json& object, const std::string& path, const char* key, bool fallback)
{
    const Json* v = Find(object, key);
    if (v == nullptr) return fallback;
    if (!v->IsBool()) Fail(Member(path, key), "expected true or false");
    return v->GetBool();
}

Int64 GetInteger(const Json& v, const std::string& path, Int64 min, Int64 max)
{
    if (!v.IsInt64()) Fail(path, "expected an integer");
    const Int64 n = v.GetInt64();
    if (n < min || n > max) Fail(path, "integer " + std::to_string(n) + " out of range");
    return n;
}

double GetNumber(const Json& v, const std::string& path)
{
    if (!v.IsNumber()) Fail(path, "expected a number");
    // JSON has no infinities: a number too large for a double could not be written back.
    if (!std::isfinite(v.GetDouble())) Fail(path, "number out of range");
    return v.GetDouble();
}

const Json* GetArray(const Json& object, const std::string& path, const char* key)
{
    const Json* v = Find(object, key);
    if (v != nullptr && !v->IsArray()) Fail(Member(path, key), "expected an array");
    return v;
}

API_Guid GetGuid(const Json& v, const std::string& path)
{
    const std::string text = GetUtf8(v, path);
    GS::Guid guid;
    if (!guid.ConvertFromString(GS::UniString(text))) Fail(path, "expected a GUID, not " + Quote(text));
    return GSGuid2APIGuid(guid);
}

// A GUID text that names something in the file, or the null GUID when the text is no GUID.
API_Guid GuidOf(const GS::UniString& text) { return APIGuidFromString(text); }

// ---- what is read before GUIDs are known ----

struct DefinitionEntry {
    PropertyDefinition definition;
    const Json* json = nullptr;
    std::string path;
};

struct GroupEntry {
    PropertyGroup group;
    std::vector<DefinitionEntry> definitions;
};

struct ItemEntry {
    ClassificationItem item;
    int parent = -1;  // index into the system's items
};

struct SystemEntry {
    ClassificationSystem system;
    std::vector<ItemEntry> items;  // depth first
};

struct ElementEntry {
    Element element;
    const Json* json = nullptr;
    std::string path;
};

struct State {
    Project project;
    std::unordered_map<API_Guid, std::string> guidPaths;  // GUIDs the file gives, and where
    std::vector<GroupEntry> groups;
    std::vector<SystemEntry> systems;
    std::vector<ElementEntry> elements;
    // Filled once every GUID is known.
    std::unordered_map<GS::UniString, std::vector<API_Guid>> definitionsByName;
    std::unordered_map<GS::UniString, std::vector<API_Guid>> itemsById;
    std::unordered_map<GS::UniString, std::vector<API_Guid>> elementsById;
};

// The object's own "guid", or the null GUID when it has none (one is made later).
API_Guid ReadOwnGuid(State& state, const Json& object, const std::string& path)
{
    const Json* v = Find(object, "guid");
    if (v == nullptr) return APINULLGuid;
    const std::string guidPath = Member(path, "guid");
    const API_Guid guid = GetGuid(*v, guidPath);
    if (guid == APINULLGuid) Fail(guidPath, "the null GUID names nothing");
    auto found = state.guidPaths.find(guid);
    if (found != state.guidPaths.end())
        Fail(guidPath, "duplicate GUID " + APIGuidToString(guid).ToUtf8() + " (also at " + found->second + ")");
    state.guidPaths.emplace(guid, guidPath);
    return guid;
}

// ---- project, stories, layers ----

void ReadProjectInfo(State& state, const Json& v, const std::string& path)
{
    CheckObject(v, path, {"name", "path", "untitled", "teamwork", "userId"});
    ProjectInfo& info = state.project.info;
    info.name = GetText(v, path, "name");
    info.path = GetText(v, path, "path");
    info.untitled = GetBool(v, path, "untitled", info.path.IsEmpty());
    info.teamwork = GetBool(v, path, "teamwork", false);
    ProjectFileEditing::ReadUserId(v, path, info, Fail);
}

void ReadStories(State& state, const Json& array, const std::string& path)
{
    Int64 next = 0;
    for (rapidjson::SizeType i = 0; i < array.Size(); ++i) {
        const std::string p = At(path, i);
        const Json& v = array[i];
        CheckObject(v, p, {"index", "name", "level"});
        Story story;
        const Json* index = Find(v, "index");
        const Int64 n = index != nullptr ? GetInteger(*index, Member(p, "index"), -32768, 32767) : next;
        if (n > 32767) Fail(p, "implicit story index " + std::to_string(n) + " out of range");
        if (FindStory(state.project, static_cast<short>(n)) != nullptr)
            Fail(index != nullptr ? Member(p, "index") : p, "duplicate story index " + std::to_string(n));
        story.index = static_cast<short>(n);
        story.name = GetText(v, p, "name");
        if (const Json* level = Find(v, "level")) story.level = GetNumber(*level, Member(p, "level"));
        state.project.stories.Push(story);
        next = n + 1;
    }
    state.project.stories.Sort([](const Story& a, const Story& b) { return a.index < b.index; });
}

void ReadLayers(State& state, const Json& array, const std::string& path)
{
    Int64 next = 1;
    for (rapidjson::SizeType i = 0; i < array.Size(); ++i) {
        const std::string p = At(path, i);
        const Json& v = array[i];
        CheckObject(v, p, {"guid", "index", "name", "hidden", "locked"});
        Layer layer;
        layer.guid = ReadOwnGuid(state, v, p);
        const Json* index = Find(v, "index");
        const Int64 n =
            index != nullptr ? GetInteger(*index, Member(p, "index"), 1, std::numeric_limits<Int32>::max()) : next;
        if (n > std::numeric_limits<Int32>::max())
            Fail(p, "implicit layer index " + std::to_string(n) + " out of range");
        if (FindLayer(state.project, static_cast<API_AttributeIndex>(n)) != nullptr)
            Fail(index != nullptr ? Member(p, "index") : p, "duplicate layer index " + std::to_string(n));
        layer.index = static_cast<API_AttributeIndex>(n);
        layer.name = GetText(Require(v, p, "name"), Member(p, "name"));
        if (FindLayerByName(state.project, layer.name) != nullptr)
            Fail(Member(p, "name"), "duplicate layer name " + Quote(layer.name));
        layer.hidden = GetBool(v, p, "hidden", false);
        layer.locked = GetBool(v, p, "locked", false);
        state.project.layers.Push(layer);
        next = n + 1;
    }
}

// ---- property values ----

Variant ReadVariant(const Json& v, const std::string& path, ValueType type)
{
    switch (type) {
        case ValueType::Integer:
            if (!v.IsInt()) Fail(path, "expected an integer");
            return MakeInteger(v.GetInt());
        case ValueType::Real:
            return MakeReal(GetNumber(v, path));
        case ValueType::Text:
            return MakeText(GetText(v, path));
        case ValueType::Boolean:
            if (!v.IsBool()) Fail(path, "expected true or false");
            return MakeBoolean(v.GetBool());
    }
    return MakeVariant(type);
}

bool IsEnum(CollectionType type) { return type == CollectionType::SingleEnum || type == CollectionType::MultiEnum; }

// An enumeration value by its GUID key or by its display value.
API_Guid ReadEnumKey(const Json& v, const std::string& path, const PropertyDefinition& definition,
                     const GS::UniString& fullName)
{
    if (v.IsString()) {
        const API_Guid key = GuidOf(Text(v));
        if (key != APINULLGuid && FindEnumValue(definition, key) != nullptr) return key;
    }
    const API_Guid* found = nullptr;
    bool typed = true;
    Variant wanted;
    switch (definition.valueType) {
        case ValueType::Integer: typed = v.IsInt(); break;
        case ValueType::Real: typed = v.IsNumber(); break;
        case ValueType::Text: typed = v.IsString(); break;
        case ValueType::Boolean: typed = v.IsBool(); break;
    }
    if (typed) {
        wanted = ReadVariant(v, path, definition.valueType);
        for (const EnumValue& value : definition.enumValues) {
            if (value.displayValue != wanted) continue;
            if (found != nullptr) Fail(path, "ambiguous value " + Shown(v) + " of " + Quote(fullName));
            found = &value.key;
        }
    }
    if (found == nullptr) Fail(path, "unknown value " + Shown(v) + " of " + Quote(fullName));
    return *found;
}

PropertyValue ReadPropertyValue(const Json& v, const std::string& path, const PropertyDefinition& definition,
                                const GS::UniString& fullName)
{
    PropertyValue value;
    switch (definition.collectionType) {
        case CollectionType::Single:
            value.variants.Push(ReadVariant(v, path, definition.valueType));
            break;
        case CollectionType::List:
            if (!v.IsArray()) Fail(path, "expected an array");
            for (rapidjson::SizeType i = 0; i < v.Size(); ++i)
                value.variants.Push(ReadVariant(v[i], At(path, i), definition.valueType));
            break;
        case CollectionType::SingleEnum:
            if (!v.IsNull()) value.keys.Push(ReadEnumKey(v, path, definition, fullName));
            break;
        case CollectionType::MultiEnum:
            if (!v.IsArray()) Fail(path, "expected an array");
            for (rapidjson::SizeType i = 0; i < v.Size(); ++i) {
                const API_Guid key = ReadEnumKey(v[i], At(path, i), definition, fullName);
                if (value.keys.Contains(key)) Fail(At(path, i), "value " + Shown(v[i]) + " given twice");
                value.keys.Push(key);
            }
            break;
    }
    return value;
}

PropertyValue EmptyValue(const PropertyDefinition& definition)
{
    PropertyValue value;
    if (definition.collectionType == CollectionType::Single) value.variants.Push(MakeVariant(definition.valueType));
    return value;
}

// ---- property groups and definitions ----

EnumValue ReadEnumValue(State& state, const Json& v, const std::string& path, ValueType type)
{
    EnumValue value;
    if (!v.IsObject()) {
        value.displayValue = ReadVariant(v, path, type);
        return value;
    }
    CheckObject(v, path, {"guid", "value", "key"});
    value.key = ReadOwnGuid(state, v, path);
    value.displayValue = ReadVariant(Require(v, path, "value"), Member(path, "value"), type);
    if (const Json* key = Find(v, "key")) value.nonDisplayValue = ReadVariant(*key, Member(path, "key"), type);
    return value;
}

DefinitionEntry ReadDefinition(State& state, const Json& v, const std::string& path)
{
    CheckObject(v, path,
                {"guid", "name", "description", "type", "collection", "measure", "default", "values", "editable",
                 "availableFor"});
    DefinitionEntry entry;
    entry.json = &v;
    entry.path = path;
    PropertyDefinition& d = entry.definition;
    d.guid = ReadOwnGuid(state, v, path);
    d.name = GetText(Require(v, path, "name"), Member(path, "name"));
    d.description = GetText(v, path, "description");
    if (const Json* type = Find(v, "type")) {
        const std::string word = GetUtf8(*type, Member(path, "type"));
        if (!ValueTypeFromKey(word, &d.valueType)) Fail(Member(path, "type"), "unknown value type " + Quote(word));
    }
    if (const Json* collection = Find(v, "collection")) {
        const std::string word = GetUtf8(*collection, Member(path, "collection"));
        if (!CollectionTypeFromKey(word, &d.collectionType))
            Fail(Member(path, "collection"), "unknown collection type " + Quote(word));
    }
    if (const Json* measure = Find(v, "measure")) {
        const std::string word = GetUtf8(*measure, Member(path, "measure"));
        if (!MeasureTypeFromKey(word, &d.measureType))
            Fail(Member(path, "measure"), "unknown measure type " + Quote(word));
        if (d.measureType != MeasureType::Default && d.valueType != ValueType::Real)
            Fail(Member(path, "measure"), "a measure type needs the value type \"real\"");
    }
    d.editable = GetBool(v, path, "editable", true);
    if (const Json* values = GetArray(v, path, "values")) {
        if (!IsEnum(d.collectionType)) Fail(Member(path, "values"), "only enumerations have values");
        for (rapidjson::SizeType i = 0; i < values->Size(); ++i)
            d.enumValues.Push(ReadEnumValue(state, (*values)[i], At(Member(path, "values"), i), d.valueType));
    }
    return entry;
}

void ReadPropertyGroups(State& state, const Json& array, const std::string& path)
{
    std::unordered_set<GS::UniString> groupNames;
    for (rapidjson::SizeType i = 0; i < array.Size(); ++i) {
        const std::string p = At(path, i);
        const Json& v = array[i];
        CheckObject(v, p, {"guid", "name", "description", "properties"});
        GroupEntry entry;
        entry.group.guid = ReadOwnGuid(state, v, p);
        entry.group.name = GetText(Require(v, p, "name"), Member(p, "name"));
        if (!groupNames.insert(entry.group.name).second)
            Fail(Member(p, "name"), "duplicate property group " + Quote(entry.group.name));
        entry.group.description = GetText(v, p, "description");
        if (const Json* definitions = GetArray(v, p, "properties")) {
            std::unordered_set<GS::UniString> names;
            for (rapidjson::SizeType j = 0; j < definitions->Size(); ++j) {
                const std::string dp = At(Member(p, "properties"), j);
                entry.definitions.push_back(ReadDefinition(state, (*definitions)[j], dp));
                const GS::UniString& name = entry.definitions.back().definition.name;
                if (!names.insert(name).second)
                    Fail(Member(dp, "name"), "duplicate property " + Quote(entry.group.name + "/" + name));
            }
        }
        state.groups.push_back(std::move(entry));
    }
}

// ---- classifications ----

void ReadItems(State& state, SystemEntry& system, const Json& array, const std::string& path, int parent)
{
    for (rapidjson::SizeType i = 0; i < array.Size(); ++i) {
        const std::string p = At(path, i);
        const Json& v = array[i];
        CheckObject(v, p, {"guid", "id", "name", "description", "children"});
        ItemEntry entry;
        entry.parent = parent;
        entry.item.guid = ReadOwnGuid(state, v, p);
        entry.item.id = GetText(Require(v, p, "id"), Member(p, "id"));
        for (const ItemEntry& other : system.items)
            if (other.item.id == entry.item.id)
                Fail(Member(p, "id"), "duplicate item ID " + Quote(entry.item.id) + " in classification system " +
                                          Quote(system.system.name));
        entry.item.name = GetText(v, p, "name");
        entry.item.description = GetText(v, p, "description");
        system.items.push_back(entry);
        const int self = static_cast<int>(system.items.size()) - 1;
        if (const Json* children = GetArray(v, p, "children"))
            ReadItems(state, system, *children, Member(p, "children"), self);
    }
}

void ReadClassifications(State& state, const Json& array, const std::string& path)
{
    std::unordered_set<GS::UniString> names;
    for (rapidjson::SizeType i = 0; i < array.Size(); ++i) {
        const std::string p = At(path, i);
        const Json& v = array[i];
        CheckObject(v, p, {"guid", "name", "version", "items"});
        SystemEntry entry;
        entry.system.guid = ReadOwnGuid(state, v, p);
        entry.system.name = GetText(Require(v, p, "name"), Member(p, "name"));
        if (!names.insert(entry.system.name).second)
            Fail(Member(p, "name"), "duplicate classification system " + Quote(entry.system.name));
        entry.system.version = GetText(v, p, "version");
        if (const Json* items = GetArray(v, p, "items")) ReadItems(state, entry, *items, Member(p, "items"), -1);
        state.systems.push_back(std::move(entry));
    }
}

// ---- elements, first pass: what identifies them ----

void ReadElementIdentity(State& state, const Json& array, const std::string& path)
{
    for (rapidjson::SizeType i = 0; i < array.Size(); ++i) {
        const std::string p = At(path, i);
        const Json& v = array[i];
        CheckObject(v, p,
                    {"guid", "type", "variation", "id", "layer", "story", "hotlink", "renovation",
                     "renovationFilter", "owner", "libraryPart", "properties", "classification",
                     "polygon", "gdlParameters", "ifc", "position", "locked", "reservedBy", "part"});
        ElementEntry entry;
        entry.json = &v;
        entry.path = p;
        entry.element.guid = ReadOwnGuid(state, v, p);
        const std::string type = GetUtf8(Require(v, p, "type"), Member(p, "type"));
        if (!ElemTypeFromKey(type, &entry.element.type))
            Fail(Member(p, "type"), "unknown element type " + Quote(type));
        entry.element.id = GetText(v, p, "id");
        state.elements.push_back(std::move(entry));
    }
}

// ---- GUIDs for what the file left without one ----

void AssignGuid(State& state, API_Guid* guid)
{
    if (*guid != APINULLGuid) return;
    do {
        *guid = GuidFromCounter(++state.project.guidCounter);
    } while (state.guidPaths.count(*guid) != 0);
    state.guidPaths.emplace(*guid, std::string());
}

void AssignGuids(State& state)
{
    for (Layer& layer : state.project.layers) AssignGuid(state, &layer.guid);
    ProjectFile::AssignAttributeGuids(state.project, state.guidPaths);
    for (GroupEntry& group : state.groups) {
        AssignGuid(state, &group.group.guid);
        for (DefinitionEntry& definition : group.definitions) {
            AssignGuid(state, &definition.definition.guid);
            for (EnumValue& value : definition.definition.enumValues) AssignGuid(state, &value.key);
        }
    }
    for (SystemEntry& system : state.systems) {
        AssignGuid(state, &system.system.guid);
        for (ItemEntry& item : system.items) AssignGuid(state, &item.item.guid);
    }
    for (ElementEntry& element : state.elements) AssignGuid(state, &element.element.guid);
}

// ---- references ----

void StoreClassifications(State& state)
{
    for (const SystemEntry& system : state.systems) {
        state.project.classificationSystems.Add(system.system.guid, system.system);
        for (const ItemEntry& entry : system.items) {
            ClassificationItem item = entry.item;
            item.system = system.system.guid;
            item.parent = entry.parent >= 0 ? system.items[entry.parent].item.guid : APINULLGuid;
            state.project.classificationItems.Add(item.guid, item);
            state.itemsById[item.id].push_back(item.guid);
        }
    }
}

// A classification item anywhere, by GUID or by its item ID.
API_Guid ResolveItem(const State& state, const Json& v, const std::string& path)
{
    const GS::UniString text = GetText(v, path);
    const API_Guid guid = GuidOf(text);
    if (guid != APINULLGuid && state.project.classificationItems.ContainsKey(guid)) return guid;
    auto found = state.itemsById.find(text);
    if (found == state.itemsById.end()) Fail(path, "unknown classification item " + Quote(text));
    if (found->second.size() > 1) Fail(path, "ambiguous classification item " + Quote(text));
    return found->second.front();
}

API_Guid ResolveSystem(const State& state, const std::string& text, const std::string& path)
{
    const GS::UniString name(text);
    const API_Guid guid = GuidOf(name);
    if (guid != APINULLGuid && state.project.classificationSystems.ContainsKey(guid)) return guid;
    for (const auto& entry : state.project.classificationSystems)
        if (entry.value.name == name) return entry.key;
    Fail(path, "unknown classification system " + Quote(text));
}

// An item of one system, by GUID or by its item ID.
API_Guid ResolveItemInSystem(const State& state, const API_Guid& system, const Json& v, const std::string& path)
{
    const GS::UniString text = GetText(v, path);
    const API_Guid guid = GuidOf(text);
    const ClassificationItem* item = FindClassificationItem(state.project, guid);
    if (item != nullptr && item->system == system) return guid;
    auto found = state.itemsById.find(text);
    if (found != state.itemsById.end())
        for (const API_Guid& candidate : found->second)
            if (state.project.classificationItems.Get(candidate).system == system) return candidate;
    Fail(path, "unknown item " + Quote(text) + " in classification system " +
                   Quote(state.project.classificationSystems.Get(system).name));
}

void StoreProperties(State& state)
{
    for (GroupEntry& group : state.groups) {
        state.project.propertyGroups.Add(group.group.guid, group.group);
        for (DefinitionEntry& entry : group.definitions) {
            PropertyDefinition& d = entry.definition;
            d.group = group.group.guid;
            const GS::UniString fullName = group.group.name + "/" + d.name;
            d.defaultValue = EmptyValue(d);
            if (const Json* v = Find(*entry.json, "default"))
                d.defaultValue = ReadPropertyValue(*v, Member(entry.path, "default"), d, fullName);
            if (const Json* items = GetArray(*entry.json, entry.path, "availableFor")) {
                d.availableForAll = false;
                const std::string p = Member(entry.path, "availableFor");
                for (rapidjson::SizeType i = 0; i < items->Size(); ++i) {
                    const API_Guid item = ResolveItem(state, (*items)[i], At(p, i));
                    if (d.availability.Contains(item)) Fail(At(p, i), "item given twice");
                    d.availability.Push(item);
                }
            }
            state.project.propertyDefinitions.Add(d.guid, d);
            state.definitionsByName[fullName].push_back(d.guid);
        }
    }
}

const PropertyDefinition& ResolveDefinition(const State& state, const std::string& text, const std::string& path)
{
    const GS::UniString name(text);
    const API_Guid guid = GuidOf(name);
    if (const PropertyDefinition* d = FindPropertyDefinition(state.project, guid)) return *d;
    auto found = state.definitionsByName.find(name);
    if (found == state.definitionsByName.end()) Fail(path, "unknown property " + Quote(text));
    if (found->second.size() > 1) Fail(path, "ambiguous property " + Quote(text));
    return state.project.propertyDefinitions.Get(found->second.front());
}

// An element by GUID or by element ID.
API_Guid ResolveElement(const State& state, const Json& v, const std::string& path)
{
    const GS::UniString text = GetText(v, path);
    const API_Guid guid = GuidOf(text);
    if (guid != APINULLGuid && state.project.elements.ContainsKey(guid)) return guid;
    auto found = state.elementsById.find(text);
    if (found == state.elementsById.end() || text.IsEmpty()) Fail(path, "unknown element " + Quote(text));
    if (found->second.size() > 1) Fail(path, "ambiguous element ID " + Quote(text));
    return found->second.front();
}

// ---- elements, second pass ----

API_AttributeIndex ReadElementLayer(const State& state, const Json& v, const std::string& path)
{
    if (v.IsString()) {
        const Layer* layer = FindLayerByName(state.project, Text(v));
        if (layer == nullptr) Fail(path, "unknown layer " + Shown(v));
        return layer->index;
    }
    if (!v.IsInt()) Fail(path, "expected a layer name or index");
    const Int32 index = v.GetInt();
    if (index != 0 && FindLayer(state.project, index) == nullptr)
        Fail(path, "unknown layer index " + std::to_string(index));
    return index;
}

void ReadElementClassification(State& state, Element& element, const Json& v, const std::string& path)
{
    CheckMap(v, path);
    for (auto m = v.MemberBegin(); m != v.MemberEnd(); ++m) {
        const std::string p = Member(path, Utf8(m->name));
        const API_Guid system = ResolveSystem(state, Utf8(m->name), p);
        if (element.classification.ContainsKey(system)) Fail(p, "classification system given twice");
        element.classification.Add(system, ResolveItemInSystem(state, system, m->value, p));
    }
}

void ReadElementProperties(State& state, Element& element, const Json& v, const std::string& path)
{
    CheckMap(v, path);
    for (auto m = v.MemberBegin(); m != v.MemberEnd(); ++m) {
        const std::string name = Utf8(m->name);
        const std::string p = Member(path, name);
        const PropertyDefinition& d = ResolveDefinition(state, name, p);
        const GS::UniString fullName = PropertyFullName(state.project, d);
        if (element.properties.ContainsKey(d.guid)) Fail(p, "property " + Quote(fullName) + " given twice");
        if (!IsPropertyAvailable(element, d))
            Fail(p, "property " + Quote(fullName) + " is not available for this element's classification");
        element.properties.Add(d.guid, ReadPropertyValue(m->value, p, d, fullName));
    }
}

void ReadElementDetails(State& state, ElementEntry& entry)
{
    const Json& v = *entry.json;
    const std::string& p = entry.path;
    Element& e = entry.element;
    if (const Json* variation = Find(v, "variation")) {
        const std::string text = GetUtf8(*variation, Member(p, "variation"));
        if (!VariationFromText(text, &e.variation))
            Fail(Member(p, "variation"), "expected a four-character code, not " + Quote(text));
    }
    if (const Json* layer = Find(v, "layer"))
        e.layer = ReadElementLayer(state, *layer, Member(p, "layer"));
    else
        e.layer = FindLayer(state.project, 1) != nullptr ? 1 : 0;
    if (const Json* story = Find(v, "story")) {
        const std::string sp = Member(p, "story");
        e.story = static_cast<short>(GetInteger(*story, sp, -32768, 32767));
        const bool known = state.project.stories.IsEmpty() ? e.story == 0
                                                           : FindStory(state.project, e.story) != nullptr;
        if (!known) Fail(sp, "unknown story " + std::to_string(e.story));
    } else if (!state.project.stories.IsEmpty() && FindStory(state.project, 0) == nullptr) {
        Fail(p, "missing key \"story\" (the project has no story 0)");
    }
    if (const Json* hotlink = Find(v, "hotlink")) e.hotlinkGuid = GetGuid(*hotlink, Member(p, "hotlink"));
    if (const Json* status = Find(v, "renovation")) {
        const std::string word = GetUtf8(*status, Member(p, "renovation"));
        if (!RenovationStatusFromKey(word, &e.renovationStatus))
            Fail(Member(p, "renovation"), "unknown renovation status " + Quote(word));
    }
    if (const Json* filter = Find(v, "renovationFilter"))
        e.renovationFilterGuid = GetGuid(*filter, Member(p, "renovationFilter"));
    if (const Json* owner = Find(v, "owner")) e.owner = ResolveElement(state, *owner, Member(p, "owner"));
    e.libraryPart = GetText(v, p, "libraryPart");
    // Availability of properties depends on the classification, so it goes first.
    if (const Json* classification = Find(v, "classification"))
        ReadElementClassification(state, e, *classification, Member(p, "classification"));
    if (const Json* properties = Find(v, "properties"))
        ReadElementProperties(state, e, *properties, Member(p, "properties"));
    if (const Json* ifc = Find(v, "ifc")) ProjectFile::ReadElementIfc(*ifc, Member(p, "ifc"), e, Fail);
    ProjectFileMemo::ReadError memoError;
    if (!ProjectFileMemo::ReadElementMemo(v, p, e, &memoError)) Fail(memoError.path, memoError.message);
    ProjectFileEditing::ReadElement(v, p, e, Fail,
                                    [&](const Json& r, const std::string& rp) { return ResolveElement(state, r, rp); });
}

void StoreElements(State& state)
{
    // Identities first: an owner may be listed after the element it owns.
    for (const ElementEntry& entry : state.elements) {
        state.project.elements.Add(entry.element.guid, Element());
        if (!entry.element.id.IsEmpty()) state.elementsById[entry.element.id].push_back(entry.element.guid);
    }
    for (ElementEntry& entry : state.elements) {
        ReadElementDetails(state, entry);
        state.project.elements.Get(entry.element.guid) = entry.element;
    }
}

void ReadSelection(State& state, const Json& array, const std::string& path)
{
    for (rapidjson::SizeType i = 0; i < array.Size(); ++i) {
        const API_Guid guid = ResolveElement(state, array[i], At(path, i));
        if (state.project.selection.Contains(guid)) Fail(At(path, i), "element selected twice");
        state.project.selection.Push(guid);
    }
}

// ---- the whole file ----

Project ReadProject(const Json& root)
{
    State state;
    CheckObject(root, "$",
                {"format", "version", "project", "stories", "layers", "propertyGroups", "classifications",
                 "elements", "selection", "storyNumberingWithoutZero", "attributes", "currentStory",
                 "units"});
    if (const Json* format = Find(root, "format")) {
        if (GetUtf8(*format, "$.format") != "quillmark-project")
            Fail("$.format", "expected \"quillmark-project\", not " + Shown(*format));
    }
    if (const Json* version = Find(root, "version")) {
        if (GetInteger(*version, "$.version", std::numeric_limits<Int64>::min(),
                       std::numeric_limits<Int64>::max()) != 1)
            Fail("$.version", "unsupported version " + Shown(*version));
    }
    if (const Json* info = Find(root, "project")) ReadProjectInfo(state, *info, "$.project");
    if (const Json* stories = GetArray(root, "$", "stories")) ReadStories(state, *stories, "$.stories");
    ProjectFileEditing::ReadCurrentStory(root, state.project, Fail);
    state.project.storyNumberingWithoutZero = GetBool(root, "$", "storyNumberingWithoutZero", false);
    ProjectFileUnits::ReadUnits(root, state.project, Fail);
    if (const Json* layers = GetArray(root, "$", "layers")) ReadLayers(state, *layers, "$.layers");
    if (const Json* attributes = Find(root, "attributes"))
        ProjectFile::ReadAttributes(*attributes, "$.attributes", state.project, state.guidPaths, Fail);
    if (const Json* groups = GetArray(root, "$", "propertyGroups"))
        ReadPropertyGroups(state, *groups, "$.propertyGroups");
    if (const Json* systems = GetArray(root, "$", "classifications"))
        ReadClassifications(state, *systems, "$.classifications");
    const Json* elements = GetArray(root, "$", "elements");
    if (elements != nullptr) ReadElementIdentity(state, *elements, "$.elements");

    AssignGuids(state);
    state.project.layers.Sort([](const Layer& a, const Layer& b) { return a.index < b.index; });
    StoreClassifications(state);
    StoreProperties(state);
    StoreElements(state);
    if (const Json* selection = GetArray(root, "$", "selection")) ReadSelection(state, *selection, "$.selection");
    return std::move(state.project);
}

}  // namespace

bool LoadProjectText(const std::string& json, const std::string& sourceName, std::string* error)
{
    rapidjson::Document document;
    JsonSyntaxError syntaxError;
    if (!ParseJsonText(document, json, true, &syntaxError)) {
        if (error != nullptr) *error = sourceName + ": " + DescribeJsonError(json, syntaxError);
        return false;
    }
    try {
        Model::Project project = ReadProject(document);
        GetProject() = std::move(project);
    } catch (const LoadError& e) {
        if (error != nullptr) *error = sourceName + ": " + e.path + ": " + e.message;
        return false;
    }
    return true;
}

bool LoadProjectFile(const std::string& path, std::string* error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error != nullptr) *error = path + ": cannot open the file";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        if (error != nullptr) *error = path + ": cannot read the file";
        return false;
    }
    return LoadProjectText(text.str(), path, error);
}

}  // namespace Host
