// Reading the project file. Strict on purpose: a typo in a hand-written fixture must stop the
// load with the JSON path of the mistake instead of passing silently.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <rapidjson/document.h>

#include "JsonInput.hpp"
#include "Project.hpp"
#include "ElementStamps.hpp"
#include "ProjectFileAttributes.hpp"
#include "ProjectFileCommon.hpp"
#include "ProjectFileConstruction.hpp"
#include "ProjectFileEditing.hpp"
#include "ProjectFileListData.hpp"
#include "ProjectFileElements.hpp"
#include "ProjectFileMemo.hpp"
#include "ProjectFileMep.hpp"
#include "ProjectFileDimensions.hpp"  // linear dimensions
#include "ProjectFileRevisions.hpp"   // change markers
#include "ProjectFilePlacement.hpp"
#include "ProjectFileLocation.hpp"
#include "ProjectFileLook.hpp"
#include "ProjectFileRoof.hpp"
#include "ProjectFileUnits.hpp"
#include "ProjectFileWall.hpp"
#include "ProjectFileWorkspace.hpp"
#include "ProjectModel.hpp"
#include "ElementIndex.hpp"

namespace Host {

namespace {

using namespace Model;
using namespace ProjectFile;

// A GUID text that names something in the file, or the null GUID when the text is no GUID.
API_Guid GuidOf(const GS::UniString& text) { return APIGuidFromString(text); }

// ---- what is read before GUIDs are known ----

struct DefinitionEntry {
    PropertyDefinition definition;
    // Kept because the default value and the availability list can be read only in
    // StoreProperties, once enumeration values have their GUIDs and the classification items are
    // stored.
    JsonNode json;
};

// A group and its definitions wait here until AssignGuids has run. StoreProperties then writes
// them to the project, linking each definition to its group by GUID.
struct GroupEntry {
    PropertyGroup group;
    std::vector<DefinitionEntry> definitions;
};

struct ItemEntry {
    ClassificationItem item;
    // -1 marks an item at the top of its system. It is an index and not a pointer because the
    // items vector grows while children are read, and not a GUID because a parent may have none
    // yet at that point.
    int parent = -1;  // index into the system's items
};

struct SystemEntry {
    ClassificationSystem system;
    std::vector<ItemEntry> items;  // depth first
};

// An element between the two passes: the first fills in GUID, type and ID, the second reads the
// rest from the kept JSON node, when references to other elements can be resolved.
struct ElementEntry {
    Element element;
    JsonNode json;
};

// Everything one load works on. The project inside is built up in place, the entry lists hold what
// still waits for GUIDs or references, and the maps turn names used in the file into GUIDs. It
// lives for a single ReadProject call, so a failed load discards it whole.
struct State {
    Project project;
    GuidPaths guidPaths;
    std::vector<GroupEntry> groups;
    std::vector<SystemEntry> systems;
    std::vector<ElementEntry> elements;
    std::vector<AttributeNode> materialValues;  // building materials' classification and properties
    // Filled once every GUID is known.
    std::unordered_map<GS::UniString, std::vector<API_Guid>> definitionsByName;
    // The same item ID may occur in several systems, or in several editions of one, so an ID maps
    // to a list. ResolveItem rejects a list longer than one, while ResolveItemInSystem picks the
    // entry of the wanted system.
    std::unordered_map<GS::UniString, std::vector<API_Guid>> itemsById;
    // Elements may share an ID without error; it becomes one only when a reference uses that ID.
    // Elements with an empty ID are not entered.
    std::unordered_map<GS::UniString, std::vector<API_Guid>> elementsById;
};

// ---- project, stories, layers ----

void ReadProjectInfo(State& state, const JsonNode& v)
{
    v.CheckObject({"name", "path", "untitled", "teamwork", "userId"});
    ProjectInfo& info = state.project.info;
    info.name = v.Text("name");
    info.path = v.Text("path");
    // A project without a path counts as untitled unless the file says otherwise, so the path has
    // to be read before this line.
    info.untitled = v.Bool("untitled", info.path.IsEmpty());
    info.teamwork = v.Bool("teamwork", false);
    ReadUserId(v, info);
}

void ReadStories(State& state, const JsonNode& array)
{
    // The index for the next story that gives none: one above the story listed before it, starting
    // at 0. Indices 5, none, none become 5, 6, 7. It is wider than a story index so that 32767 + 1
    // can be held and reported instead of wrapping.
    Int64 next = 0;
    for (const JsonNode& v : array.Items()) {
        v.CheckObject({"index", "name", "level"});
        Story story;
        const std::optional<JsonNode> index = v.Find("index");
        const Int64 n = index ? index->Integer(-32768, 32767) : next;
        // Only an implicit index can get here out of range, since an explicit one is limited when
        // it is read. The check must come before the casts to short below.
        if (n > 32767) v.Fail("implicit story index " + std::to_string(n) + " out of range");
        // Implicit numbers can collide as well: indices 2, 1, none give the third story 2 again.
        // The error points at the index when there is one, else at the whole story.
        if (FindStory(state.project, static_cast<short>(n)) != nullptr)
            (index ? *index : v).Fail("duplicate story index " + std::to_string(n));
        story.index = static_cast<short>(n);
        story.name = v.Text("name");
        if (const auto level = v.Find("level")) story.level = level->Number();
        state.project.stories.Push(story);
        next = n + 1;
    }
    // Sorted only after the loop, since implicit numbering follows the order in the file.
    // ReadElementLevel relies on the lowest story coming first.
    state.project.stories.Sort([](const Story& a, const Story& b) { return a.index < b.index; });
}

void ReadLayers(State& state, const JsonNode& array)
{
    // Implicit numbering works as for stories but starts at 1: none, 5, none become 1, 5, 6. The
    // 64-bit counter can hold one more than the largest index, which the range check below then
    // rejects.
    Int64 next = 1;
    for (const JsonNode& v : array.Items()) {
        v.CheckObject({"guid", "index", "name", "hidden", "locked"});
        Layer layer;
        layer.guid = ReadOwnGuid(v, state.guidPaths);
        const std::optional<JsonNode> index = v.Find("index");
        // An explicit index starts at 1 as well, which leaves 0 free for elements without a layer;
        // ReadElementLayer and ReadElementLevel use it that way.
        const Int64 n = index ? index->Integer(1, std::numeric_limits<Int32>::max()) : next;
        if (n > std::numeric_limits<Int32>::max())
            v.Fail("implicit layer index " + std::to_string(n) + " out of range");
        if (FindLayer(state.project, static_cast<API_AttributeIndex>(n)) != nullptr)
            (index ? *index : v).Fail("duplicate layer index " + std::to_string(n));
        layer.index = static_cast<API_AttributeIndex>(n);
        const JsonNode name = v.Require("name");
        layer.name = name.Text();
        // Elements may name their layer by text, so a second layer of the same name would make
        // such a reference unclear. The new layer is pushed further down and so cannot match
        // itself here.
        if (FindLayerByName(state.project, layer.name) != nullptr)
            name.Fail("duplicate layer name " + QuoteJsonText(layer.name));
        layer.hidden = v.Bool("hidden", false);
        layer.locked = v.Bool("locked", false);
        state.project.layers.Push(layer);
        next = n + 1;
    }
}

// ---- property values ----

Variant ReadVariant(const JsonNode& v, ValueType type)
{
    // The JSON value must fit the definition's type, as nothing is converted from text. Integers
    // are limited to 32 bits before the cast, so a larger number is an error and not a truncated
    // value.
    switch (type) {
        case ValueType::Integer:
            return MakeInteger(static_cast<Int32>(v.Integer(std::numeric_limits<Int32>::min(),
                                                            std::numeric_limits<Int32>::max())));
        case ValueType::Real: return MakeReal(v.Number());
        case ValueType::Text: return MakeText(v.Text());
        case ValueType::Boolean: return MakeBoolean(v.Bool());
    }
    return MakeVariant(type);
}

bool IsEnum(CollectionType type) { return type == CollectionType::SingleEnum || type == CollectionType::MultiEnum; }

// An enumeration value by its GUID key or by its display value.
API_Guid ReadEnumKey(const JsonNode& v, const PropertyDefinition& definition, const GS::UniString& fullName)
{
    // A text is tried as a GUID key first and as a display value second. A GUID that is no key of
    // this definition falls through, so a text enumeration may show GUID-like texts. The
    // definition's values need their keys by now, which AssignGuids provides.
    const rapidjson::Value& value = v.Value();
    if (value.IsString()) {
        const API_Guid key = GuidOf(v.Text());
        if (key != APINULLGuid && FindEnumValue(definition, key) != nullptr) return key;
    }
    // Checks the JSON type before ReadVariant does, so that a value of the wrong type is reported
    // as an unknown value of the property. For an integer enumeration 2 passes and 2.0 does not; a
    // real one takes both.
    bool typed = true;
    switch (definition.valueType) {
        case ValueType::Integer: typed = value.IsInt(); break;
        case ValueType::Real: typed = value.IsNumber(); break;
        case ValueType::Text: typed = value.IsString(); break;
        case ValueType::Boolean: typed = value.IsBool(); break;
    }
    const API_Guid* found = nullptr;
    if (typed) {
        const Variant wanted = ReadVariant(v, definition.valueType);
        for (const EnumValue& candidate : definition.enumValues) {
            if (candidate.displayValue != wanted) continue;
            // Two enumeration values may display the same, and then only the GUID key can tell
            // them apart. The search therefore goes on after the first match instead of stopping
            // there.
            if (found != nullptr) v.Fail("ambiguous value " + v.Shown() + " of " + QuoteJsonText(fullName));
            found = &candidate.key;
        }
    }
    if (found == nullptr) v.Fail("unknown value " + v.Shown() + " of " + QuoteJsonText(fullName));
    return *found;
}

PropertyValue ReadPropertyValue(const JsonNode& v, const PropertyDefinition& definition,
                                const GS::UniString& fullName)
{
    PropertyValue value;
    // Single and list values end up in variants, enumerations in keys; the other member stays
    // empty. Which JSON shape is accepted follows from the collection type alone.
    switch (definition.collectionType) {
        case CollectionType::Single:
            value.variants.Push(ReadVariant(v, definition.valueType));
            break;
        case CollectionType::List:
            v.CheckArray();
            for (const JsonNode& item : v.Items()) value.variants.Push(ReadVariant(item, definition.valueType));
            break;
        case CollectionType::SingleEnum:
            // JSON null stands for an enumeration with nothing chosen and leaves the keys empty.
            if (!v.Value().IsNull()) value.keys.Push(ReadEnumKey(v, definition, fullName));
            break;
        case CollectionType::MultiEnum:
            v.CheckArray();
            for (const JsonNode& item : v.Items()) {
                const API_Guid key = ReadEnumKey(item, definition, fullName);
                // Compared by resolved key, so a value given once by GUID and once by its display
                // value is still found to be a repeat.
                if (value.keys.Contains(key)) item.Fail("value " + item.Shown() + " given twice");
                value.keys.Push(key);
            }
            break;
    }
    return value;
}

PropertyValue EmptyValue(const PropertyDefinition& definition)
{
    PropertyValue value;
    // A single value always has one variant, even when the file gives no default. Lists and
    // enumerations start with nothing in them.
    if (definition.collectionType == CollectionType::Single) value.variants.Push(MakeVariant(definition.valueType));
    return value;
}

// ---- property groups and definitions ----

EnumValue ReadEnumValue(State& state, const JsonNode& v, ValueType type)
{
    EnumValue value;
    // The short form: a bare value such as "Oak" in place of an object. It has no GUID of its own,
    // so AssignGuids provides its key later.
    if (!v.Value().IsObject()) {
        value.displayValue = ReadVariant(v, type);
        return value;
    }
    v.CheckObject({"guid", "value", "key"});
    value.key = ReadOwnGuid(v, state.guidPaths);
    value.displayValue = ReadVariant(v.Require("value"), type);
    if (const auto key = v.Find("key")) value.nonDisplayValue = ReadVariant(*key, type);
    return value;
}

// A keyword member read with its table; false from the table is an unknown word.
template <class T>
void ReadKeyword(const JsonNode& object, const char* key, const char* what, bool (*fromKey)(const std::string&, T*),
                 T* result)
{
    // An absent key leaves the result untouched, so the caller's default stands. T follows from
    // the table function and the target, which must therefore agree on the enumeration.
    const std::optional<JsonNode> v = object.Find(key);
    if (!v) return;
    const std::string word = v->Utf8();
    if (!fromKey(word, result)) v->Fail(std::string("unknown ") + what + " " + QuoteJsonText(word));
}

DefinitionEntry ReadDefinition(State& state, const JsonNode& v)
{
    v.CheckObject({"guid", "name", "description", "type", "collection", "measure", "default", "values", "editable",
                   "availableFor", "expressions", "builtIn"});
    // The entry keeps the JSON node because "default" and "availableFor" are checked for spelling
    // here but read in StoreProperties.
    DefinitionEntry entry{PropertyDefinition(), v};
    PropertyDefinition& d = entry.definition;
    d.guid = ReadOwnGuid(v, state.guidPaths);
    d.name = v.Require("name").Text();
    d.description = v.Text("description");
    // Value type and collection type have to be known before "values" is read further down: the
    // one decides how each value is parsed, the other whether values are allowed at all.
    ReadKeyword(v, "type", "value type", ValueTypeFromKey, &d.valueType);
    ReadKeyword(v, "collection", "collection type", CollectionTypeFromKey, &d.collectionType);
    ReadKeyword(v, "measure", "measure type", MeasureTypeFromKey, &d.measureType);
    if (d.measureType != MeasureType::Default && d.valueType != ValueType::Real)
        v.Require("measure").Fail("a measure type needs the value type \"real\"");
    d.editable = v.Bool("editable", true);
    d.builtIn = v.Bool("builtIn", false);
    if (const auto expressions = v.FindArray("expressions"))
        for (const JsonNode& text : expressions->Items()) d.expressions.Push(text.Text());
    if (const auto values = v.FindArray("values")) {
        // The key itself is refused for single values and lists, even with an empty array, because
        // nothing would use the values.
        if (!IsEnum(d.collectionType)) values->Fail("only enumerations have values");
        for (const JsonNode& value : values->Items()) d.enumValues.Push(ReadEnumValue(state, value, d.valueType));
    }
    return entry;
}

void ReadPropertyGroups(State& state, const JsonNode& array)
{
    // Group names are unique in the file and property names within their group, since properties
    // are addressed as "group/property". StoreProperties builds that full name.
    std::unordered_set<GS::UniString> groupNames;
    for (const JsonNode& v : array.Items()) {
        v.CheckObject({"guid", "name", "description", "kind", "properties"});
        GroupEntry entry;
        entry.group.guid = ReadOwnGuid(v, state.guidPaths);
        const JsonNode name = v.Require("name");
        entry.group.name = name.Text();
        if (!groupNames.insert(entry.group.name).second)
            name.Fail("duplicate property group " + QuoteJsonText(entry.group.name));
        entry.group.description = v.Text("description");
        ReadKeyword(v, "kind", "group kind", GroupKindFromKey, &entry.group.groupType);
        if (const auto definitions = v.FindArray("properties")) {
            std::unordered_set<GS::UniString> names;
            for (const JsonNode& definition : definitions->Items()) {
                entry.definitions.push_back(ReadDefinition(state, definition));
                // A reference into the vector's last entry. It is used only before the next
                // push_back, which may move the entries.
                const GS::UniString& defined = entry.definitions.back().definition.name;
                if (!names.insert(defined).second)
                    definition.Require("name").Fail("duplicate property " +
                                                    QuoteJsonText(entry.group.name + "/" + defined));
            }
        }
        state.groups.push_back(std::move(entry));
    }
}

// ---- classifications ----

bool IsValidDate(int year, int month, int day)
{
    static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is checked before it serves as an index into the table.
    if (month < 1 || month > 12 || day < 1) return false;
    // Years divisible by 4 are leap years, except full centuries not divisible by 400: 2024-02-29
    // and 2000-02-29 are valid, 2100-02-29 is not.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= lengths[month - 1] + (month == 2 && leap ? 1 : 0);
}

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
Int64 DaysFromCivil(Int64 year, Int64 month, Int64 day)
{
    // Years are counted from March, so that the leap day falls at the end. January and February
    // belong to the year before: 1970-01-01 is worked out with year 1969.
    year -= month <= 2 ? 1 : 0;
    // An era is 400 years, after which the calendar repeats, and has 146097 days. The division
    // rounds towards zero, so the year must not be negative here; ReadDate admits only 1970 and
    // later.
    const Int64 era = year / 400;
    const Int64 yearOfEra = year - era * 400;
    // Days since 1 March. The month term gives 0 for March, 31 for April and 306 for January,
    // matching the month lengths with integer arithmetic alone.
    const Int64 dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const Int64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 719468 is the number of days from the start of era 0 to 1970-01-01. For that date the era is
    // 4 and the year in it 369: 584388 + 135080 - 719468 = 0. For 2000-03-01 it is 5 * 146097 -
    // 719468 = 11017.
    return era * 146097 + dayOfEra - 719468;
}

// "YYYY-MM-DD" as seconds since 1970-01-01 UTC.
UInt64 ReadDate(const JsonNode& v)
{
    const std::string text = v.Utf8();
    int year = 0;
    int month = 0;
    int day = 0;
    // The shape is checked character by character, with dashes at positions 4 and 7 and digits
    // elsewhere. std::stoi would accept blanks and signs and throws on other text; after this
    // check it sees digits only.
    bool shaped = text.size() == 10;
    for (std::size_t i = 0; shaped && i < text.size(); ++i)
        shaped = i == 4 || i == 7 ? text[i] == '-' : text[i] >= '0' && text[i] <= '9';
    if (shaped) {
        year = std::stoi(text.substr(0, 4));
        month = std::stoi(text.substr(5, 2));
        day = std::stoi(text.substr(8, 2));
    }
    if (!shaped || year < 1970 || !IsValidDate(year, month, day))
        v.Fail("expected a date \"YYYY-MM-DD\" from 1970 on, got " + QuoteJsonText(text));
    // Midnight at the start of the day: 1970-01-02 gives 86400. Years before 1970 have been
    // refused, so the unsigned result cannot wrap.
    return static_cast<UInt64>(DaysFromCivil(year, month, day)) * 86400u;
}

// Flattens the tree by recursion: each item is appended before its children, which get its index
// as parent. A with child B, followed by C, becomes A (-1), B (0), C (-1).
void ReadItems(State& state, SystemEntry& system, const JsonNode& array, int parent)
{
    for (const JsonNode& v : array.Items()) {
        v.CheckObject({"guid", "id", "name", "description", "children"});
        ItemEntry entry;
        entry.parent = parent;
        entry.item.guid = ReadOwnGuid(v, state.guidPaths);
        const JsonNode id = v.Require("id");
        entry.item.id = id.Text();
        // The ID must be unique in the whole system, not just among siblings, because
        // ResolveItemInSystem takes the first match. The list already holds all items read so far,
        // ancestors included.
        for (const ItemEntry& other : system.items)
            if (other.item.id == entry.item.id)
                id.Fail("duplicate item ID " + QuoteJsonText(entry.item.id) + " in classification system " +
                        QuoteJsonText(system.system.name));
        entry.item.name = v.Text("name");
        entry.item.description = v.Text("description");
        system.items.push_back(entry);
        // Taken after the push and before the recursion, which appends more items.
        const int self = static_cast<int>(system.items.size()) - 1;
        if (const auto children = v.FindArray("children")) ReadItems(state, system, *children, self);
    }
}

void ReadClassifications(State& state, const JsonNode& array)
{
    // Editions of one system share its name; only name and version together must be unique.
    std::unordered_set<GS::UniString> editions;
    for (const JsonNode& v : array.Items()) {
        v.CheckObject({"guid", "name", "version", "description", "source", "date", "items"});
        SystemEntry entry;
        entry.system.guid = ReadOwnGuid(v, state.guidPaths);
        const JsonNode name = v.Require("name");
        entry.system.name = name.Text();
        entry.system.version = v.Text("version");
        // The zero character keeps the two parts apart. Without it, name "A1" with version "2" and
        // name "A" with version "12" would give the same key.
        if (!editions.insert(entry.system.name + GS::UniChar(0) + entry.system.version).second)
            name.Fail("duplicate classification system " + QuoteJsonText(entry.system.name) +
                      (entry.system.version.IsEmpty() ? "" : " version " + QuoteJsonText(entry.system.version)));
        entry.system.description = v.Text("description");
        entry.system.source = v.Text("source");
        if (const auto date = v.Find("date")) entry.system.date = ReadDate(*date);
        // The system's name and version are set by now; ReadItems uses the name in its error
        // messages.
        if (const auto items = v.FindArray("items")) ReadItems(state, entry, *items, -1);
        state.systems.push_back(std::move(entry));
    }
}

// ---- elements, first pass: what identifies them ----

void ReadElementIdentity(State& state, const JsonNode& array)
{
    for (const JsonNode& v : array.Items()) {
        // The complete list of keys an element may have, although only three are read here. The
        // second pass reads the others, so a key added to one of its readers has to be added here
        // too or the file is refused.
        v.CheckObject({"guid", "type", "variation", "id", "layer", "story", "hotlink", "renovation",
                       "renovationFilter", "owner", "libraryPart", "properties", "classification", "polygon",
                       "gdlParameters", "ifc", "position", "locked", "reservedBy", "part", "angle", "level",
                       "location", "marker", "useObjectMaterials", "reflected", "fixedAngle", "displayKind",
                       "displayDetail", "structure", "composite", "buildingMaterial",
                       "zone", "zones", "encloses", "wallParts", "beamParts", "morph", "bodies", "placement",
                       "listData",
                       "construction",
                       "dimension", "changeMarker", "accessRight", "pen", "drawing", "link", "referenceLine", "wall",
                       "roof", "reductions", "display", "surfaces"});
        ElementEntry entry{Element(), v};
        entry.element.guid = ReadOwnGuid(v, state.guidPaths);
        const JsonNode type = v.Require("type");
        const std::string word = type.Utf8();
        if (!ElemTypeFromKey(word, &entry.element.type)) type.Fail("unknown element type " + QuoteJsonText(word));
        entry.element.id = v.Text("id");
        // The order of the file is kept, and the second pass goes through the elements in the same
        // order.
        state.elements.push_back(std::move(entry));
    }
}

// ---- GUIDs for what the file left without one ----

void AssignGuids(State& state)
{
    // Runs after the whole file has been scanned for identities and before anything is stored,
    // since the tables of the project use these GUIDs as keys. Each list that may hold an entry
    // without a GUID has to be visited here; groups of elements are read later and get theirs in
    // ReadGroups.
    const auto assign = [&](API_Guid* guid) { AssignGuid(state.project, guid); };
    for (Layer& layer : state.project.layers) assign(&layer.guid);
    AssignAttributeGuids(state.project);
    for (GroupEntry& group : state.groups) {
        assign(&group.group.guid);
        for (DefinitionEntry& definition : group.definitions) {
            assign(&definition.definition.guid);
            for (EnumValue& value : definition.definition.enumValues) assign(&value.key);
        }
    }
    for (SystemEntry& system : state.systems) {
        assign(&system.system.guid);
        for (ItemEntry& item : system.items) assign(&item.item.guid);
    }
    for (ElementEntry& element : state.elements) assign(&element.element.guid);
}

// ---- references ----

void StoreClassifications(State& state)
{
    for (const SystemEntry& system : state.systems) {
        state.project.classificationSystems.Add(system.system.guid, system.system);
        for (const ItemEntry& entry : system.items) {
            ClassificationItem item = entry.item;
            item.system = system.system.guid;
            // Turns the index of the parent into its GUID, which is possible only now that each
            // item has one. Items at the top get the null GUID.
            item.parent = entry.parent >= 0 ? system.items[entry.parent].item.guid : APINULLGuid;
            state.project.classificationItems.Add(item.guid, item);
            state.itemsById[item.id].push_back(item.guid);
        }
    }
}

// A classification item anywhere, by GUID or by its item ID.
API_Guid ResolveItem(const State& state, const JsonNode& v)
{
    const GS::UniString text = v.Text();
    const API_Guid guid = GuidOf(text);
    // A GUID is accepted only when it names a stored item. Otherwise the text is looked up as an
    // item ID, so an ID that looks like a GUID still works.
    if (guid != APINULLGuid && state.project.classificationItems.ContainsKey(guid)) return guid;
    auto found = state.itemsById.find(text);
    if (found == state.itemsById.end()) v.Fail("unknown classification item " + QuoteJsonText(text));
    if (found->second.size() > 1) v.Fail("ambiguous classification item " + QuoteJsonText(text));
    return found->second.front();
}

// A system named by a map's key; at is the member the key names.
API_Guid ResolveSystem(const State& state, const std::string& text, const JsonNode& at)
{
    const GS::UniString name(text);
    const API_Guid guid = GuidOf(name);
    if (guid != APINULLGuid && state.project.classificationSystems.ContainsKey(guid)) return guid;
    API_Guid found = APINULLGuid;
    for (const auto& entry : state.project.classificationSystems) {
        if (entry.value.name != name) continue;
        // Editions of one system share a name, so with two of them in the file the name alone is
        // refused and the key has to be the GUID.
        if (found != APINULLGuid) at.Fail("ambiguous classification system " + QuoteJsonText(text));
        found = entry.key;
    }
    if (found == APINULLGuid) at.Fail("unknown classification system " + QuoteJsonText(text));
    return found;
}

// An item of one system, by GUID or by its item ID.
API_Guid ResolveItemInSystem(const State& state, const API_Guid& system, const JsonNode& v)
{
    const GS::UniString text = v.Text();
    const API_Guid guid = GuidOf(text);
    const ClassificationItem* item = FindClassificationItem(state.project, guid);
    // The item must also belong to the system asked for. The GUID of another system's item goes on
    // to the lookup by ID and normally ends in the error below.
    if (item != nullptr && item->system == system) return guid;
    auto found = state.itemsById.find(text);
    if (found != state.itemsById.end())
        for (const API_Guid& candidate : found->second)
            if (state.project.classificationItems.Get(candidate).system == system) return candidate;
    v.Fail("unknown item " + QuoteJsonText(text) + " in classification system " +
           QuoteJsonText(state.project.classificationSystems.Get(system).name));
}

void StoreProperties(State& state)
{
    for (GroupEntry& group : state.groups) {
        state.project.propertyGroups.Add(group.group.guid, group.group);
        for (DefinitionEntry& entry : group.definitions) {
            PropertyDefinition& d = entry.definition;
            d.group = group.group.guid;
            const GS::UniString fullName = group.group.name + "/" + d.name;
            // The empty value is set first and replaced only when the file gives a default.
            // Reading an enumeration's default needs the keys from AssignGuids.
            d.defaultValue = EmptyValue(d);
            if (const auto v = entry.json.Find("default")) d.defaultValue = ReadPropertyValue(*v, d, fullName);
            if (const auto items = entry.json.FindArray("availableFor")) {
                // The presence of the key ends general availability, even with an empty array; the
                // definition then has no items in its availability list.
                d.availableForAll = false;
                for (const JsonNode& v : items->Items()) {
                    const API_Guid item = ResolveItem(state, v);
                    // Compared after resolving, so one item given by GUID and again by ID counts
                    // as a repeat.
                    if (d.availability.Contains(item)) v.Fail("item given twice");
                    d.availability.Push(item);
                }
            }
            // Stored only when complete: group, default and availability are all set by now.
            state.project.propertyDefinitions.Add(d.guid, d);
            state.definitionsByName[fullName].push_back(d.guid);
        }
    }
}

// A definition named by a map's key; at is the member the key names.
const PropertyDefinition& ResolveDefinition(const State& state, const std::string& text, const JsonNode& at)
{
    const GS::UniString name(text);
    const API_Guid guid = GuidOf(name);
    if (const PropertyDefinition* d = FindPropertyDefinition(state.project, guid)) return *d;
    auto found = state.definitionsByName.find(name);
    if (found == state.definitionsByName.end()) at.Fail("unknown property " + QuoteJsonText(text));
    // Possible although names are unique in each group, because a name may hold a slash: group "A"
    // with property "B/C" and group "A/B" with property "C" both give "A/B/C". The GUID still
    // tells them apart.
    if (found->second.size() > 1) at.Fail("ambiguous property " + QuoteJsonText(text));
    return state.project.propertyDefinitions.Get(found->second.front());
}

// An element by GUID or by element ID.
API_Guid ResolveElement(const State& state, const JsonNode& v)
{
    // Works only after StoreElements has entered the identities. A GUID is matched against the
    // elements of the project first, then the text is tried as an element ID.
    const GS::UniString text = v.Text();
    const API_Guid guid = GuidOf(text);
    if (guid != APINULLGuid && state.project.elements.ContainsKey(guid)) return guid;
    auto found = state.elementsById.find(text);
    if (found == state.elementsById.end() || text.IsEmpty()) v.Fail("unknown element " + QuoteJsonText(text));
    if (found->second.size() > 1) v.Fail("ambiguous element ID " + QuoteJsonText(text));
    return found->second.front();
}

// ---- elements, second pass ----

API_AttributeIndex ReadElementLayer(const State& state, const JsonNode& v)
{
    // Text is taken as a name, even if it consists of digits: "3" looks for a layer named 3, while
    // the number 3 looks for the index.
    if (v.Value().IsString()) {
        const Layer* layer = FindLayerByName(state.project, v.Text());
        if (layer == nullptr) v.Fail("unknown layer " + v.Shown());
        return layer->index;
    }
    if (!v.Value().IsInt()) v.Fail("expected a layer name or index");
    const Int32 index = v.Value().GetInt();
    // Index 0 is accepted without a layer behind it; other indices must exist.
    if (index != 0 && FindLayer(state.project, index) == nullptr) v.Fail("unknown layer index " + std::to_string(index));
    return index;
}

// System -> item, as elements and building materials list them.
void ReadClassificationMap(State& state, GS::HashTable<API_Guid, API_Guid>& classification, const JsonNode& v)
{
    v.CheckMap();
    for (const auto& [key, value] : v.Members()) {
        const API_Guid system = ResolveSystem(state, key, value);
        // The JSON keys may differ and still mean one system, say its GUID and its name, so the
        // check uses the resolved GUID.
        if (classification.ContainsKey(system)) value.Fail("classification system given twice");
        classification.Add(system, ResolveItemInSystem(state, system, value));
    }
}

void ReadElementClassification(State& state, Element& element, const JsonNode& v)
{
    ReadClassificationMap(state, element.classification, v);
}

// Definition -> value; available says whether the definition may hold a value there.
template <class Available>
void ReadPropertyMap(State& state, GS::HashTable<API_Guid, PropertyValue>& properties, const JsonNode& v,
                     Available available)
{
    v.CheckMap();
    for (const auto& [key, value] : v.Members()) {
        const PropertyDefinition& d = ResolveDefinition(state, key, value);
        const GS::UniString fullName = PropertyFullName(state.project, d);
        // As with classifications, a definition named once by GUID and once by its full name is
        // caught here, because the table is keyed by GUID.
        if (properties.ContainsKey(d.guid)) value.Fail("property " + QuoteJsonText(fullName) + " given twice");
        // Tested before the value is read, so a property that does not belong here is reported as
        // such and not as a malformed value.
        if (!available(d))
            value.Fail("property " + QuoteJsonText(fullName) + " is not available for this element's classification");
        properties.Add(d.guid, ReadPropertyValue(value, d, fullName));
    }
}

void ReadElementProperties(State& state, Element& element, const JsonNode& v)
{
    ReadPropertyMap(state, element.properties, v,
                    [&](const PropertyDefinition& d) { return IsPropertyAvailable(element, d); });
}

// Every definition may hold a value for a building material.
void ReadMaterialValues(State& state)
{
    // ReadAttributes collected these nodes early in the load. They wait until systems, items and
    // definitions are stored, because both maps refer to them. The building material is found
    // again by its attribute index.
    for (const AttributeNode& node : state.materialValues) {
        BuildingMaterial* material = nullptr;
        for (BuildingMaterial& m : state.project.buildingMaterials)
            if (m.index == node.index) material = &m;
        if (const auto classification = node.json.Find("classification"))
            ReadClassificationMap(state, material->classification, *classification);
        if (const auto properties = node.json.Find("properties"))
            ReadPropertyMap(state, material->properties, *properties, [](const PropertyDefinition&) { return true; });
    }
}

// Variation, layer and story. An element needs a story when the project has no story 0;
// settings then take the first story.
void ReadElementLevel(State& state, const JsonNode& v, Element& e, bool storyRequired)
{
    if (const auto variation = v.Find("variation")) {
        const std::string text = variation->Utf8();
        if (!VariationFromText(text, &e.variation))
            variation->Fail("expected a four-character code, not " + QuoteJsonText(text));
    }
    if (const auto layer = v.Find("layer"))
        e.layer = ReadElementLayer(state, *layer);
    else
        e.layer = FindLayer(state.project, 1) != nullptr ? 1 : 0;
    if (const auto story = v.Find("story")) {
        e.story = static_cast<short>(story->Integer(-32768, 32767));
        // In a project without stories only story 0 is accepted. With stories 1 and 2, story 0 is
        // an error like any other unknown index.
        const bool known = state.project.stories.IsEmpty() ? e.story == 0
                                                           : FindStory(state.project, e.story) != nullptr;
        if (!known) story->Fail("unknown story " + std::to_string(e.story));
    } else if (!state.project.stories.IsEmpty() && FindStory(state.project, 0) == nullptr) {
        if (storyRequired) v.Fail("missing key \"story\" (the project has no story 0)");
        // The stories are sorted, so this is the lowest: a file listing 3 and then 1 gives 1.
        e.story = state.project.stories[0].index;
    }
}

void ReadElementDetails(State& state, ElementEntry& entry)
{
    const JsonNode& v = entry.json;
    Element& e = entry.element;
    ReadElementLevel(state, v, e, true);
    // This GUID and that of the renovation filter are read without being looked up here, whereas
    // the owner has to be an element of the file.
    if (const auto hotlink = v.Find("hotlink")) e.hotlinkGuid = ReadGuid(*hotlink);
    ReadKeyword(v, "renovation", "renovation status", RenovationStatusFromKey, &e.renovationStatus);
    if (const auto filter = v.Find("renovationFilter")) e.renovationFilterGuid = ReadGuid(*filter);
    if (const auto owner = v.Find("owner")) e.owner = ResolveElement(state, *owner);
    e.libraryPart = v.Text("libraryPart");
    // Availability of properties depends on the classification, so it goes first.
    if (const auto classification = v.Find("classification")) ReadElementClassification(state, e, *classification);
    if (const auto properties = v.Find("properties")) ReadElementProperties(state, e, *properties);
    if (const auto ifc = v.Find("ifc")) ReadElementIfc(*ifc, e);
    ReadElementListData(v, e);
    ReadElementMemo(v, e);
    ReadElementEditing(v, e, [&](const JsonNode& r) { return ResolveElement(state, r); });
    ReadElementRecord(v, state.project, e, [&](const JsonNode& r) { return ResolveElement(state, r); });
    ReadPlacement(v, e);
    ReadDimension(v, e, [&](const JsonNode& r) { return ResolveElement(state, r); });  // linear dimensions
    ReadChangeMarker(v, e, [&](const JsonNode& r) { return ResolveElement(state, r); }, [&](const API_Guid& guid) {
        // The type is looked up in the entries of the first pass and not in the project, where
        // elements further down the file are still empty placeholders without their type.
        for (const ElementEntry& other : state.elements)
            if (other.element.guid == guid) return other.element.type;
        return API_ZombieElemID;
    });
    // After the polygon, which the mesh heights follow and a polygonal wall needs.
    ReadConstruction(v, state.project, e);
    ReadWallAndReductions(v, e);
    ReadRoof(v, e);
    ReadLook(v, state.project, e);
}

// Once every element's type is known: a wall part names a wall, a beam part a beam.
void CheckZonePartTypes(const Project& project, const ElementEntry& entry)
{
    const Model::ElementRecord& r = entry.element.record;
    // The record's parts and the JSON array are matched by position, so that an error can name the
    // exact entry. This cannot run while details are being read, since a part may name an element
    // whose type is not stored yet.
    for (UIndex i = 0; i < r.wallParts.GetSize(); ++i)
        if (FindElement(project, r.wallParts[i].wall)->type != API_WallID)
            entry.json.Require("wallParts").At(i).Require("wall").Fail("a wall part names a wall");
    for (UIndex i = 0; i < r.beamParts.GetSize(); ++i)
        if (FindElement(project, r.beamParts[i].beam)->type != API_BeamID)
            entry.json.Require("beamParts").At(i).Require("beam").Fail("a beam part names a beam");
}

void StoreElements(State& state)
{
    // Identities first: an owner may be listed after the element it owns.
    for (const ElementEntry& entry : state.elements) {
        // An empty placeholder is enough for ResolveElement to find the GUID. Until the second
        // loop reaches an element, the project knows nothing of it but that it exists.
        state.project.elements.Add(entry.element.guid, Element());
        if (!entry.element.id.IsEmpty()) state.elementsById[entry.element.id].push_back(entry.element.guid);
    }
    for (ElementEntry& entry : state.elements) {
        ReadElementDetails(state, entry);
        // Replaces the placeholder. While details are read, earlier elements are therefore
        // complete in the project and later ones are not.
        state.project.elements.Get(entry.element.guid) = entry.element;
    }
    for (const ElementEntry& entry : state.elements) CheckZonePartTypes(state.project, entry);
}

// ---- settings elements are placed from: favourites and the tools' defaults ----

const std::vector<const char*> SettingsKeys = {"variation", "layer", "story", "libraryPart", "classification",
                                               "properties", "gdlParameters", "position", "angle", "level",
                                               "useObjectMaterials", "reflected", "fixedAngle", "displayKind",
                                               "displayDetail", "pen", "display", "surfaces"};
// How a wall, slab, beam or roof is built; the settings of other types refuse these keys.
const std::vector<const char*> BuiltSettingsKeys = {"structure", "composite", "buildingMaterial", "placement",
                                                    "construction", "wall", "roof", "segments"};

bool HasBuiltSettings(API_ElemTypeID type)
{
    return IsOneOf(type, {API_WallID, API_SlabID, API_BeamID, API_RoofID});
}

void CheckSettingsObject(const JsonNode& v, std::initializer_list<const char*> ownKeys)
{
    std::vector<const char*> keys(ownKeys);
    keys.insert(keys.end(), SettingsKeys.begin(), SettingsKeys.end());
    // These keys are let through for every type, so that ReadSettings can refuse them with a
    // message naming the types that take them, instead of reporting an unknown key.
    keys.insert(keys.end(), BuiltSettingsKeys.begin(), BuiltSettingsKeys.end());
    v.CheckObject(keys);
}

// What the model works out is no setting.
void ReadSettingsConstruction(const JsonNode& v, const Project& project, Element& e)
{
    const auto construction = v.Find("construction");
    // Only an object can hold the two keys. A value of another shape is left to ReadConstruction
    // below.
    if (construction && construction->Value().IsObject()) {
        for (const char* key : {"quantities", "profileDrawing"})
            if (const auto given = construction->Find(key)) given->Fail("settings hold no " + std::string(key));
    }
    ReadConstruction(v, project, e);
}

// A beam's segments, each read as a segment element without identity.
void ReadSettingsSegments(const JsonNode& v, const Project& project, Element& beam)
{
    const auto segments = FindFor(v, "segments", beam.type == API_BeamID);
    if (!segments) return;
    segments->CheckArray();
    for (const JsonNode& item : segments->Items()) {
        item.CheckObject({"structure", "buildingMaterial", "construction"});
        Element segment;
        // The type is set before the readers run, because they go by it to decide which keys
        // belong to the element.
        segment.type = API_BeamSegmentID;
        // A segment is not allowed to refer to other elements, so the resolver only fails. It
        // needs its explicit return type, as the body returns nothing from which one could be
        // deduced.
        ReadElementRecord(item, project, segment, [](const JsonNode& r) -> API_Guid { r.Fail("no reference here"); });
        ReadSettingsConstruction(item, project, segment);
        beam.segments.Push(segment);
    }
}

// Settings of a type, read as an element of that type without identity.
Element ReadSettings(State& state, const JsonNode& v, API_ElemTypeID type)
{
    Element e;
    e.type = type;
    // Settings may refer to elements, so they can be read only after StoreElements.
    const auto resolve = [&](const JsonNode& r) { return ResolveElement(state, r); };
    if (!HasBuiltSettings(type)) {
        for (const char* key : BuiltSettingsKeys)
            if (const auto given = v.Find(key))
                given->Fail(std::string("only settings of walls, slabs, beams and roofs take \"") + key + "\"");
    }
    // Settings are not placed on a story of their own, so a missing story is no error here, unlike
    // for an element.
    ReadElementLevel(state, v, e, false);
    e.libraryPart = v.Text("libraryPart");
    // Availability of properties depends on the classification, so it goes first.
    if (const auto classification = v.Find("classification")) ReadElementClassification(state, e, *classification);
    if (const auto properties = v.Find("properties")) ReadElementProperties(state, e, *properties);
    ReadElementMemo(v, e);
    ReadElementEditing(v, e, resolve);
    ReadElementRecord(v, state.project, e, resolve);
    ReadPlacement(v, e);
    ReadSettingsConstruction(v, state.project, e);
    ReadWallSettings(v, e);
    ReadRoof(v, e);
    ReadLook(v, state.project, e);
    ReadSettingsSegments(v, state.project, e);
    return e;
}

void ReadFavorites(State& state, const JsonNode& array)
{
    for (const JsonNode& v : array.Items()) {
        CheckSettingsObject(v, {"name", "type", "folder"});
        Favorite favorite;
        favorite.name = v.Require("name").Text();
        // Favourites are told apart by name alone, whatever their folder or type.
        if (FindFavorite(state.project, favorite.name) != nullptr) v.Require("name").Fail("favorite given twice");
        if (const auto folder = v.Find("folder")) {
            favorite.folder = folder->Text();
            // A missing folder means the top level. An empty name would be a second way to say so
            // and is refused.
            if (favorite.folder.IsEmpty()) folder->Fail("an empty folder name (the top has none)");
        }
        const JsonNode type = v.Require("type");
        const std::string word = type.Utf8();
        if (!ElemTypeFromKey(word, &favorite.type)) type.Fail("unknown element type " + QuoteJsonText(word));
        favorite.settings = ReadSettings(state, v, favorite.type);
        state.project.favorites.Push(favorite);
    }
}

// Definition -> "null" or "userUndefined": the default element holds no value of it.
void ReadDefaultValueStatuses(State& state, const Element& settings, const JsonNode& v)
{
    v.CheckMap();
    for (const auto& [key, value] : v.Members()) {
        const PropertyDefinition& d = ResolveDefinition(state, key, value);
        const GS::UniString fullName = PropertyFullName(state.project, d);
        // The settings must already hold their classification and properties: a status makes sense
        // only for a property that is available and has no value.
        if (!IsPropertyAvailable(settings, d))
            value.Fail("property " + QuoteJsonText(fullName) + " is not available for this element's classification");
        if (settings.properties.ContainsKey(d.guid))
            value.Fail("property " + QuoteJsonText(fullName) + " has a value");
        DefaultValueStatus status;
        status.type = settings.type;
        status.variation = settings.variation;
        status.definition = d.guid;
        const std::string word = value.Utf8();
        if (word == "null")
            status.status = API_VariantStatusNull;
        else if (word == "userUndefined")
            status.status = API_VariantStatusUserUndefined;
        else
            value.Fail("expected \"null\" or \"userUndefined\", not " + QuoteJsonText(word));
        // A status is identified by type, variation and definition together, so different
        // variations of one type may each give a status for the same property. A repeat arises
        // when one definition is named by both GUID and full name.
        for (const DefaultValueStatus& other : state.project.defaultValueStatuses)
            if (other.type == status.type && other.variation == status.variation &&
                other.definition == status.definition)
                value.Fail("property " + QuoteJsonText(fullName) + " given twice");
        state.project.defaultValueStatuses.Push(status);
    }
}

void ReadDefaultEntry(State& state, const JsonNode& v, API_ElemTypeID type)
{
    CheckSettingsObject(v, {"propertyStatuses"});
    const Element settings = ReadSettings(state, v, type);
    // One type may have several entries but only one per variation. Two entries that both leave
    // "variation" out share the default one and collide, and then the error can point only at the
    // whole entry.
    if (FindDefaults(state.project, type, settings.variation) != nullptr) {
        if (const auto variation = v.Find("variation")) variation->Fail("variation given twice");
        v.Fail("settings without \"variation\" given twice");
    }
    state.project.defaults.Push(settings);
    if (const auto statuses = v.Find("propertyStatuses")) ReadDefaultValueStatuses(state, settings, *statuses);
}

void ReadDefaults(State& state, const JsonNode& map)
{
    map.CheckMap();
    for (const auto& [key, v] : map.Members()) {
        API_ElemTypeID type = API_ZombieElemID;
        if (!ElemTypeFromKey(key, &type)) v.Fail("unknown element type " + QuoteJsonText(key));
        // Checked before this key's own entries are added, since an array adds several of the same
        // type on purpose. What it catches is a type that an earlier key has already given.
        for (const Element& other : state.project.defaults)
            if (other.type == type) v.Fail("element type given twice");
        // One settings object, or an array of them, one per variation.
        if (v.Value().IsArray()) {
            for (const JsonNode& entry : v.Items()) ReadDefaultEntry(state, entry, type);
        } else {
            ReadDefaultEntry(state, v, type);
        }
    }
}

void ReadGroups(State& state, const JsonNode& array)
{
    for (const JsonNode& v : array.Items()) {
        v.CheckObject({"guid", "elements", "parent"});
        ElementGroup group;
        group.guid = ReadOwnGuid(v, state.guidPaths);
        // AssignGuids has already run when groups are read, so a group without a GUID gets one
        // here, before it is stored and can be named as a parent.
        AssignGuid(state.project, &group.guid);
        if (const auto parent = v.Find("parent")) {
            group.parent = ReadGuid(*parent);
            // Only groups stored so far are found, and this one is pushed at the end of the loop.
            // A group thus cannot be its own parent, and the parents cannot form a circle.
            if (FindGroup(state.project, group.parent) == nullptr) parent->Fail("unknown group (a parent is listed before its children)");
        }
        const JsonNode elements = v.Require("elements");
        elements.CheckArray();
        for (const JsonNode& item : elements.Items()) {
            const API_Guid guid = ResolveElement(state, item);
            if (group.elements.Contains(guid)) item.Fail("element given twice");
            group.elements.Push(guid);
        }
        // Repeats are refused above, so this counts distinct elements. Child groups do not count:
        // a group that has them still needs two elements of its own.
        if (group.elements.GetSize() < 2) elements.Fail("a group has two elements at least");
        state.project.groups.Push(group);
    }
}

void ReadSelection(State& state, const JsonNode& array)
{
    for (const JsonNode& v : array.Items()) {
        const API_Guid guid = ResolveElement(state, v);
        // Compared by GUID after resolving, so giving an element by ID and again by GUID is a
        // repeat too.
        if (state.project.selection.Contains(guid)) v.Fail("element selected twice");
        state.project.selection.Push(guid);
    }
}

// ---- the whole file ----

Project ReadProject(const JsonNode& root)
{
    State state;
    // GUIDs are made section by section as the file is read; none may be one a later section gives.
    ReserveNamedGuids(root.Value(), state.project);
    root.CheckObject({"format", "version", "project", "stories", "layers", "propertyGroups", "classifications",
                      "elements", "selection", "storyNumberingWithoutZero", "attributes", "currentStory", "units",
                      "autotexts", "location", "deletedAttributes", "library", "favorites", "defaults", "groups",
                      "layerCombinations", "currentLayerCombination", "databases", "currentDatabase",
                      "addOnPreferences", "parameterScripts", "mep", "renovationFilterHides",
                      "structureDisplayHides", "layoutBook", "changeCustomFields", "revisions", "currentWindow",
                      "view3D"});
    if (const auto format = root.Find("format")) {
        // Both "format" and "version" may be left out; only a wrong value is refused.
        if (format->Utf8() != "quillmark-project") format->Fail("expected \"quillmark-project\", not " + format->Shown());
    }
    if (const auto version = root.Find("version")) {
        if (version->Integer() != 1) version->Fail("unsupported version " + version->Shown());
    }
    if (const auto info = root.Find("project")) ReadProjectInfo(state, *info);
    if (const auto stories = root.FindArray("stories")) ReadStories(state, *stories);
    ReadCurrentStory(root, state.project);
    state.project.storyNumberingWithoutZero = root.Bool("storyNumberingWithoutZero", false);
    ReadUnits(root, state.project);
    if (const auto layers = root.FindArray("layers")) ReadLayers(state, *layers);
    if (const auto attributes = root.Find("attributes"))
        ReadAttributes(*attributes, state.project, state.guidPaths, &state.materialValues);
    ReadProjectValues(root, state.project);
    if (const auto groups = root.FindArray("propertyGroups")) ReadPropertyGroups(state, *groups);
    if (const auto systems = root.FindArray("classifications")) ReadClassifications(state, *systems);
    if (const auto elements = root.FindArray("elements")) ReadElementIdentity(state, *elements);

    // The turning point of the load: above, sections are read for what they define; below,
    // references between them are resolved. Nothing above may rely on an entry having a GUID.
    AssignGuids(state);
    // Comes after all implicit numbering, which follows the order in the file.
    state.project.layers.Sort([](const Layer& a, const Layer& b) { return a.index < b.index; });
    // The order of these four steps matters. Property availability names classification items,
    // material values need both systems and definitions, and elements need all of that for their
    // own classification and properties.
    StoreClassifications(state);
    StoreProperties(state);
    ReadMaterialValues(state);
    StoreElements(state);
    // From here on the sections may name elements, which StoreElements has entered.
    if (const auto selection = root.FindArray("selection")) ReadSelection(state, *selection);
    if (const auto favorites = root.FindArray("favorites")) ReadFavorites(state, *favorites);
    if (const auto defaults = root.Find("defaults")) ReadDefaults(state, *defaults);
    if (const auto groups = root.FindArray("groups")) ReadGroups(state, *groups);
    ReadWorkspace(root, state.project, state.guidPaths, [&](const JsonNode& r) { return ResolveElement(state, r); });
    ReadMep(root, state.project, state.guidPaths, [&](const JsonNode& r) { return ResolveElement(state, r); });
    // The project is a member of a local variable, and such a member is not moved by a plain
    // return. Without the move the whole project would be copied.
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
    // The new project is built completely before the current one is touched. A mistake anywhere in
    // the file thus leaves the current project as it was.
    try {
        Model::Project project = ReadProject(JsonNode(document, "$"));
        // A loaded element may differ from anything stamped before under the same GUID.
        HostImpl::StampAllElements(project);
        // Replaces the current project in one step, with its elements already stamped. The change
        // is noted afterwards, when the new project is in place.
        GetProject() = std::move(project);
        HostImpl::NoteProjectChange();
    } catch (const JsonReadError& e) {
        // The message reads source, JSON path, reason, with the path starting at "$" for the root.
        // The caller may pass no error text and then gets only the result.
        if (error != nullptr) *error = sourceName + ": " + e.path + ": " + e.message;
        return false;
    }
    return true;
}

bool LoadProjectFile(const std::string& path, std::string* error)
{
    // The system's reason goes with the message: a user cannot tell a typo from a permission.
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        if (error != nullptr) *error = path + ": cannot open the file: " + std::strerror(errno);
        return false;
    }
    std::string text;
    char chunk[65536];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, got);
    // The reason is saved before fclose, which may change errno. A short read alone does not tell
    // the end of the file from a failure, hence the question to ferror.
    const int readError = std::ferror(file) ? errno : 0;
    std::fclose(file);
    if (readError != 0) {
        if (error != nullptr) *error = path + ": cannot read the file: " + std::strerror(readError);
        return false;
    }
    // The text may have been read in full and still be refused; the path then serves as the source
    // name in the message.
    if (!LoadProjectText(text, path, error)) return false;
    // Set after the load, because loading replaces the whole project and would drop a folder set
    // earlier. The path "fixtures/house.json" gives "fixtures". Text loaded directly through
    // LoadProjectText does not pass here.
    GetProject().baseFolder = GS::UniString(std::filesystem::path(path).parent_path().string());
    return true;
}

}  // namespace Host
