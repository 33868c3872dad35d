// Writing the project file: every GUID written out, references by their readable form where
// that form names exactly one thing, defaults left out.
#include <cstdio>
#include <string>
#include <unordered_map>

#include "FileReplace.hpp"
#include "Project.hpp"
#include "ProjectFileAttributes.hpp"
#include "ProjectFileCommon.hpp"
#include "ProjectFileConstruction.hpp"
#include "ProjectFileEditing.hpp"
#include "ProjectFileListData.hpp"
#include "ProjectFileElements.hpp"
#include "ProjectFileMemo.hpp"
#include "ProjectFilePlacement.hpp"
#include "ProjectFileLocation.hpp"
#include "ProjectFileLook.hpp"
#include "ProjectFileRoof.hpp"
#include "ProjectFileUnits.hpp"
#include "ProjectFileMep.hpp"
#include "ProjectFileDimensions.hpp"  // linear dimensions
#include "ProjectFileRevisions.hpp"   // change markers
#include "ProjectFileWall.hpp"
#include "ProjectFileWorkspace.hpp"
#include "ProjectModel.hpp"

namespace Host {

namespace {

using namespace Model;
using namespace ProjectFile;

// Key, String and Guid give the section writers below one way to write text, whichever string type
// they hold.
void Key(Writer& w, const char* key) { w.Key(key); }

void String(Writer& w, const std::string& text)
{
    // The length is passed along, so text with a zero character inside is written whole instead of
    // being cut there.
    w.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
}
void String(Writer& w, const GS::UniString& text) { String(w, text.ToUtf8()); }
// The pointer must not be null. Callers whose key lookup can return null pass "" in its place.
void String(Writer& w, const char* text) { w.String(text); }
void Guid(Writer& w, const API_Guid& guid) { String(w, APIGuidToString(guid)); }

// Relies on APIGuidFromString giving the null GUID for text it cannot parse; the null GUID's own
// text therefore does not count as one.
bool LooksLikeGuid(const GS::UniString& text) { return APIGuidFromString(text) != APINULLGuid; }

// ---- readable references ----

// How often each readable name occurs, so a reference can tell whether its name is unique.
struct NameCounts {
    // Elements without an ID are counted too, under empty text, which IsUniqueName refuses anyway.
    std::unordered_map<GS::UniString, int> elementIds;
    std::unordered_map<GS::UniString, int> definitionNames;
    std::unordered_map<GS::UniString, int> systemNames;
    std::unordered_map<GS::UniString, int> itemIds;
    // Kept per system beside the overall count, since an ID such as "01" may occur once in each of
    // two systems: unique within either, ambiguous across both.
    std::unordered_map<API_Guid, std::unordered_map<GS::UniString, int>> itemIdsBySystem;
};

// Run once at the start of a save. The counts are a snapshot, so they fit the references only as
// long as the project does not change during writing.
NameCounts CountNames(const Project& project)
{
    NameCounts counts;
    for (const auto& entry : project.elements) ++counts.elementIds[entry.value.id];
    // Counts the same full name that DefinitionRef writes. Counting the bare name would answer for
    // a different text.
    for (const auto& entry : project.propertyDefinitions)
        ++counts.definitionNames[PropertyFullName(project, entry.value)];
    for (const auto& entry : project.classificationSystems) ++counts.systemNames[entry.value.name];
    for (const auto& entry : project.classificationItems) {
        ++counts.itemIds[entry.value.id];
        ++counts.itemIdsBySystem[entry.value.system][entry.value.id];
    }
    return counts;
}

bool IsUniqueName(const std::unordered_map<GS::UniString, int>& counts, const GS::UniString& name)
{
    // Empty text names nothing, and a name that parses as a GUID would be taken for one on
    // reading, so neither may stand as a reference, however rare it is.
    if (name.IsEmpty() || LooksLikeGuid(name)) return false;
    auto found = counts.find(name);
    // A count of 2 makes both holders fall back to their GUIDs, not just the second.
    return found != counts.end() && found->second == 1;
}

// Also used for GUIDs that may have no element, such as that of a deleted drawing; those come back
// as the GUID text.
GS::UniString ElementRef(const Project& project, const NameCounts& counts, const API_Guid& guid)
{
    const Element* element = FindElement(project, guid);
    if (element != nullptr && IsUniqueName(counts.elementIds, element->id)) return element->id;
    return APIGuidToString(guid);
}

GS::UniString DefinitionRef(const Project& project, const NameCounts& counts, const PropertyDefinition& definition)
{
    const GS::UniString name = PropertyFullName(project, definition);
    // The group must exist because the full name is built with it. Without a group the GUID is the
    // reference left.
    if (project.propertyGroups.ContainsKey(definition.group) && IsUniqueName(counts.definitionNames, name))
        return name;
    return APIGuidToString(definition.guid);
}

GS::UniString SystemRef(const Project& project, const NameCounts& counts, const API_Guid& guid)
{
    const ClassificationSystem* system = project.classificationSystems.GetPtr(guid);
    if (system != nullptr && IsUniqueName(counts.systemNames, system->name)) return system->name;
    return APIGuidToString(guid);
}

// By item ID when that ID is unique among the items considered (one system, or all).
GS::UniString ItemRef(const Project& project, const NameCounts& counts, const API_Guid& guid, bool withinSystem)
{
    // withinSystem is true where the system is written beside the item, as in a classification
    // map, so the ID has to be unique just there. It is false where the item stands alone, as in a
    // property's availability.
    const ClassificationItem* item = FindClassificationItem(project, guid);
    if (item == nullptr) return APIGuidToString(guid);
    if (!withinSystem && IsUniqueName(counts.itemIds, item->id)) return item->id;
    if (withinSystem) {
        // find instead of [], as the counts are const and a lookup must not add a system.
        auto system = counts.itemIdsBySystem.find(item->system);
        if (system != counts.itemIdsBySystem.end() && IsUniqueName(system->second, item->id)) return item->id;
    }
    return APIGuidToString(guid);
}

// ---- values ----

void WriteVariant(Writer& w, const Variant& v)
{
    // The JSON type follows the variant's type, so text "5" stays in quotes and does not read back
    // as a number.
    switch (v.type) {
        case ValueType::Integer: w.Int(v.intValue); break;
        case ValueType::Real: w.Double(v.realValue); break;
        case ValueType::Text: String(w, v.textValue); break;
        case ValueType::Boolean: w.Bool(v.boolValue); break;
    }
}

// Writes what the user sees when it points to exactly one enum value, else the key's GUID. Two
// values both shown as "A" are written as GUIDs, and so is text that looks like a GUID. A key
// missing from the definition is written as its GUID.
void WriteEnumKey(Writer& w, const PropertyDefinition& definition, const API_Guid& key)
{
    const EnumValue* value = FindEnumValue(definition, key);
    bool unique = value != nullptr;
    if (unique && value->displayValue.type == ValueType::Text && LooksLikeGuid(value->displayValue.textValue))
        unique = false;
    // The unique test comes first in the condition and guards value, which is null when the key
    // was not found.
    for (const EnumValue& other : definition.enumValues)
        if (unique && other.key != key && other.displayValue == value->displayValue) unique = false;
    if (unique)
        WriteVariant(w, value->displayValue);
    else
        Guid(w, key);
}

// The JSON shape depends on the definition, not the value: one variant, an array of variants, one
// enum value or null, or an array of enum values. The value must therefore belong to this
// definition.
void WritePropertyValue(Writer& w, const PropertyDefinition& definition, const PropertyValue& value)
{
    switch (definition.collectionType) {
        case CollectionType::Single:
            // A key is already out at this point, so something has to follow it: without a
            // variant, a fresh one of the definition's type is written.
            WriteVariant(w, value.variants.IsEmpty() ? MakeVariant(definition.valueType) : value.variants[0]);
            break;
        case CollectionType::List:
            w.StartArray();
            for (const Variant& v : value.variants) WriteVariant(w, v);
            w.EndArray();
            break;
        case CollectionType::SingleEnum:
            if (value.keys.IsEmpty())
                w.Null();
            else
                WriteEnumKey(w, definition, value.keys[0]);
            break;
        case CollectionType::MultiEnum:
            w.StartArray();
            for (const API_Guid& key : value.keys) WriteEnumKey(w, definition, key);
            w.EndArray();
            break;
    }
}

// What counts as empty depends on the collection: for a single value it is one freshly made
// variant of the value type, for the others no variants and no keys.
bool IsEmptyValue(const PropertyDefinition& definition, const PropertyValue& value)
{
    PropertyValue empty;
    if (definition.collectionType == CollectionType::Single) empty.variants.Push(MakeVariant(definition.valueType));
    return value == empty;
}

// ---- sections ----

void WriteProjectInfo(Writer& w, const ProjectInfo& info)
{
    // The flags here are written even when false, unlike most flags further on.
    Key(w, "project");
    w.StartObject();
    Key(w, "name");
    String(w, info.name);
    Key(w, "path");
    String(w, info.path);
    Key(w, "untitled");
    w.Bool(info.untitled);
    Key(w, "teamwork");
    w.Bool(info.teamwork);
    WriteUserId(w, info);
    w.EndObject();
}

void WriteStories(Writer& w, const Project& project)
{
    // A copy is sorted by index, because the project is const and the stored order need not follow
    // the index.
    GS::Array<Story> stories = project.stories;
    stories.Sort([](const Story& a, const Story& b) { return a.index < b.index; });
    Key(w, "stories");
    w.StartArray();
    for (const Story& story : stories) {
        w.StartObject();
        Key(w, "index");
        w.Int(story.index);
        WriteTextMember(w, "name", story.name);
        Key(w, "level");
        w.Double(story.level);
        w.EndObject();
    }
    w.EndArray();
}

void WriteLayers(Writer& w, const Project& project)
{
    GS::Array<Layer> layers = project.layers;
    // Sorted by index in a copy, as for the stories, so the output does not depend on the stored
    // order.
    layers.Sort([](const Layer& a, const Layer& b) { return a.index < b.index; });
    Key(w, "layers");
    w.StartArray();
    for (const Layer& layer : layers) {
        w.StartObject();
        Key(w, "guid");
        Guid(w, layer.guid);
        Key(w, "index");
        w.Int(layer.index);
        Key(w, "name");
        String(w, layer.name);
        // Left out when false, as is "locked", so a missing key has to mean false.
        if (layer.hidden) {
            Key(w, "hidden");
            w.Bool(true);
        }
        if (layer.locked) {
            Key(w, "locked");
            w.Bool(true);
        }
        w.EndObject();
    }
    w.EndArray();
}

// Expects an open array and writes one object into it. Members at their defaults are skipped, with
// counts needed just for the items the property is available for.
void WriteDefinition(Writer& w, const Project& project, const NameCounts& counts, const PropertyDefinition& d)
{
    w.StartObject();
    Key(w, "guid");
    Guid(w, d.guid);
    Key(w, "name");
    String(w, d.name);
    WriteTextMember(w, "description", d.description);
    Key(w, "type");
    String(w, ValueTypeKey(d.valueType));
    if (d.collectionType != CollectionType::Single) {
        Key(w, "collection");
        String(w, CollectionTypeKey(d.collectionType));
    }
    if (d.measureType != MeasureType::Default) {
        Key(w, "measure");
        String(w, MeasureTypeKey(d.measureType));
    }
    // The default is true here, so the flag is written when false, the reverse of "builtIn" below.
    if (!d.editable) {
        Key(w, "editable");
        w.Bool(false);
    }
    if (d.builtIn) {
        Key(w, "builtIn");
        w.Bool(true);
    }
    // Lists and single values have no choices to name, so "values" belongs to the two enum
    // collections.
    if (d.collectionType == CollectionType::SingleEnum || d.collectionType == CollectionType::MultiEnum) {
        Key(w, "values");
        w.StartArray();
        for (const EnumValue& value : d.enumValues) {
            w.StartObject();
            Key(w, "guid");
            // The key's GUID is what WriteEnumKey falls back to when a display value is ambiguous,
            // so it has to be written with the value.
            Guid(w, value.key);
            Key(w, "value");
            WriteVariant(w, value.displayValue);
            // Optional, and tested for presence: a key of 0 or false that was set is still
            // written.
            if (value.nonDisplayValue) {
                Key(w, "key");
                WriteVariant(w, *value.nonDisplayValue);
            }
            w.EndObject();
        }
        w.EndArray();
    }
    if (!IsEmptyValue(d, d.defaultValue)) {
        Key(w, "default");
        WritePropertyValue(w, d, d.defaultValue);
    }
    if (!d.expressions.IsEmpty()) {
        Key(w, "expressions");
        w.StartArray();
        for (const GS::UniString& text : d.expressions) String(w, text);
        w.EndArray();
    }
    // A restricted property with no items writes an empty array, which keeps it apart from one
    // available for all.
    if (!d.availableForAll) {
        Key(w, "availableFor");
        w.StartArray();
        // An item here stands without its system, so its ID must be unique among the items of
        // every system.
        for (const API_Guid& item : d.availability) String(w, ItemRef(project, counts, item, false));
        w.EndArray();
    }
    w.EndObject();
}

void WritePropertyGroups(Writer& w, const Project& project, const NameCounts& counts)
{
    Key(w, "propertyGroups");
    w.StartArray();
    for (const auto& group : project.propertyGroups) {
        w.StartObject();
        Key(w, "guid");
        Guid(w, group.key);
        Key(w, "name");
        String(w, group.value.name);
        WriteTextMember(w, "description", group.value.description);
        if (group.value.groupType != API_PropertyCustomGroupType) {
            Key(w, "kind");
            String(w, GroupKindKey(group.value.groupType));
        }
        Key(w, "properties");
        w.StartArray();
        // Definitions live in one table for all groups, so each group picks out its own; within a
        // group they keep the table's order.
        for (const auto& definition : project.propertyDefinitions)
            if (definition.value.group == group.key) WriteDefinition(w, project, counts, definition.value);
        w.EndArray();
        w.EndObject();
    }
    w.EndArray();
}

// Writes one level of the tree and calls itself for the next, with the item just written as
// parent. The caller starts with the null GUID to get the top level. The hierarchy must have no
// cycle, or the recursion would not end.
void WriteItems(Writer& w, const Project& project, const API_Guid& system, const API_Guid& parent)
{
    w.StartArray();
    for (const API_Guid& guid : GetClassificationChildren(project, system, parent)) {
        const ClassificationItem& item = project.classificationItems.Get(guid);
        w.StartObject();
        Key(w, "guid");
        Guid(w, guid);
        Key(w, "id");
        String(w, item.id);
        WriteTextMember(w, "name", item.name);
        WriteTextMember(w, "description", item.description);
        // Asked for before the key is written, so a leaf has no "children" instead of an empty
        // array.
        if (!GetClassificationChildren(project, system, guid).IsEmpty()) {
            Key(w, "children");
            WriteItems(w, project, system, guid);
        }
        w.EndObject();
    }
    w.EndArray();
}

// "YYYY-MM-DD" of seconds since 1970-01-01 UTC; the time of day is not kept.
std::string DateText(UInt64 seconds)
{
    // Moves day 0 from 1970-01-01 to 0000-03-01. With years that start in March the leap day falls
    // at the end of a year, so the month arithmetic below needs no leap test. Second 0 gives day
    // 719468.
    const Int64 days = static_cast<Int64>(seconds / 86400u) + 719468;
    // An era is 400 years, or 146097 days, after which the calendar repeats. The input is
    // unsigned, so no rounding for negative days is needed. For second 0 the era is 4, and day
    // 135080 of it remains.
    const Int64 era = days / 146097;
    const Int64 dayOfEra = days - era * 146097;
    // Takes out the leap days before dividing by 365: one per 1460 days, less one per 36524, plus
    // one on the era's last day. For day 135080 that is (135080 - 92 + 3 - 0) / 365 = 369.
    const Int64 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const Int64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Five months from March on have 153 days together, which gives the month without a table. Day
    // of year 306 gives 1532 / 153 = 10, and the next line day 306 - 306 + 1 = 1.
    const Int64 monthIndex = (5 * dayOfYear + 2) / 153;
    const Int64 day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    // Index 0 is March and 9 is December; 10 and 11 are January and February, so 10 becomes month
    // 1.
    const Int64 month = monthIndex + (monthIndex < 10 ? 3 : -9);
    // January and February still count to the March-based year before, so they get one more: 369 +
    // 4 * 400 + 1 = 1970.
    const Int64 year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    char text[80];  // room for any Int64, though the reader allows only four-digit years
    std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld", static_cast<long long>(year),
                  static_cast<long long>(month), static_cast<long long>(day));
    return text;
}

void WriteClassifications(Writer& w, const Project& project)
{
    Key(w, "classifications");
    w.StartArray();
    for (const auto& system : project.classificationSystems) {
        w.StartObject();
        Key(w, "guid");
        Guid(w, system.key);
        Key(w, "name");
        String(w, system.value.name);
        WriteTextMember(w, "version", system.value.version);
        WriteTextMember(w, "description", system.value.description);
        WriteTextMember(w, "source", system.value.source);
        // 0 stands for no date, so it is left out rather than written as 1970-01-01.
        if (system.value.date != 0) {
            Key(w, "date");
            String(w, DateText(system.value.date));
        }
        Key(w, "items");
        WriteItems(w, project, system.key, APINULLGuid);
        w.EndObject();
    }
    w.EndArray();
}

// "classification" and "properties" as elements and building materials write them.
void WriteClassificationMap(Writer& w, const Project& project, const NameCounts& counts,
                            const GS::HashTable<API_Guid, API_Guid>& classification)
{
    // Systems serve as the object's keys, items as its values. Nothing is written for an empty
    // map.
    if (classification.IsEmpty()) return;
    Key(w, "classification");
    w.StartObject();
    for (const auto& entry : classification) {
        String(w, SystemRef(project, counts, entry.key));
        // The key before it already names the system, so the ID has to be unique in that system
        // alone.
        String(w, ItemRef(project, counts, entry.value, true));
    }
    w.EndObject();
}

void WritePropertyMap(Writer& w, const Project& project, const NameCounts& counts,
                      const GS::HashTable<API_Guid, PropertyValue>& properties)
{
    if (properties.IsEmpty()) return;
    Key(w, "properties");
    w.StartObject();
    // In the project's order of definitions, as an element's values have no order of their own:
    // the file says the same whatever order they were set in. A value of a deleted definition
    // is not part of the project.
    for (const auto& definition : project.propertyDefinitions) {
        const PropertyValue* value = properties.GetPtr(definition.key);
        if (value == nullptr) continue;
        // The name or GUID becomes the member's key, so it must differ between definitions;
        // DefinitionRef sees to that by giving a GUID for a name that occurs twice.
        String(w, DefinitionRef(project, counts, definition.value));
        WritePropertyValue(w, definition.value, *value);
    }
    w.EndObject();
}

// Layer by name (by index when it has none) and story, always written.
void WriteLayerAndStory(Writer& w, const Project& project, const Element& e)
{
    Key(w, "layer");
    // A layer that is found goes out as text, an index without a layer as a number, so the JSON
    // type tells the two apart.
    if (const Layer* layer = FindLayer(project, e.layer))
        String(w, layer->name);
    else
        w.Int(e.layer);
    Key(w, "story");
    w.Int(e.story);
}

// Writes identity and general members itself, then lets the writers of the other sections add
// theirs to the same open object. Those must keep to keys of their own, as nothing here guards
// against writing one twice.
void WriteElement(Writer& w, const Project& project, const NameCounts& counts, const Element& e)
{
    w.StartObject();
    Key(w, "guid");
    Guid(w, e.guid);
    Key(w, "type");
    // The lookup may give null for a type without a key, and String must not get a null pointer.
    String(w, ElemTypeKey(e.type) != nullptr ? ElemTypeKey(e.type) : "");
    if (e.variation != APIVarId_Generic) {
        Key(w, "variation");
        String(w, VariationToText(e.variation));
    }
    WriteTextMember(w, "id", e.id);
    WriteLayerAndStory(w, project, e);
    if (e.hotlinkGuid != APINULLGuid) {
        Key(w, "hotlink");
        // Written as a bare GUID, as is the renovation filter: ElementRef looks up elements, and
        // "owner" below is the one that names an element.
        Guid(w, e.hotlinkGuid);
    }
    if (e.renovationStatus != API_ExistingStatus) {
        Key(w, "renovation");
        String(w, RenovationStatusKey(e.renovationStatus) != nullptr ? RenovationStatusKey(e.renovationStatus) : "");
    }
    if (e.renovationFilterGuid != APINULLGuid) {
        Key(w, "renovationFilter");
        Guid(w, e.renovationFilterGuid);
    }
    if (e.owner != APINULLGuid) {
        Key(w, "owner");
        String(w, ElementRef(project, counts, e.owner));
    }
    WriteTextMember(w, "libraryPart", e.libraryPart);
    WriteClassificationMap(w, project, counts, e.classification);
    WritePropertyMap(w, project, counts, e.properties);
    WriteElementMemo(w, e);
    WriteElementIfc(w, e);
    WriteElementListData(w, e);
    // The section writers get the reference form as a function, so they need neither the project
    // nor the name counts.
    WriteElementEditing(w, e, [&](const API_Guid& g) { return ElementRef(project, counts, g); });
    WriteElementRecord(w, e, [&](const API_Guid& g) { return ElementRef(project, counts, g); });
    WritePlacement(w, e);
    WriteConstruction(w, e);
    WriteWallAndReductions(w, e);
    WriteRoof(w, e);
    WriteLook(w, e);
    WriteDimension(w, e, [&](const API_Guid& g) { return ElementRef(project, counts, g); });  // linear dimensions
    WriteChangeMarker(w, e, [&](const API_Guid& g) { return ElementRef(project, counts, g); });
    w.EndObject();
}

// Settings are written as an element without identity; the type is written by the caller.
void WriteSettingsMembers(Writer& w, const Project& project, const NameCounts& counts, const Element& e)
{
    // Expects an open object. Compared with WriteElement it leaves out GUID, ID, owner, hotlink
    // and renovation, as well as the IFC and list data, which describe one placed element and not
    // a setting.
    if (e.variation != APIVarId_Generic) {
        Key(w, "variation");
        String(w, VariationToText(e.variation));
    }
    WriteLayerAndStory(w, project, e);
    WriteTextMember(w, "libraryPart", e.libraryPart);
    WriteClassificationMap(w, project, counts, e.classification);
    WritePropertyMap(w, project, counts, e.properties);
    WriteElementMemo(w, e);
    WriteElementEditing(w, e, [&](const API_Guid& g) { return ElementRef(project, counts, g); });
    WriteElementRecord(w, e, [&](const API_Guid& g) { return ElementRef(project, counts, g); });
    WritePlacement(w, e);
    WriteConstruction(w, e);
    WriteWallAndReductions(w, e);
    WriteRoof(w, e);
    WriteLook(w, e);
    // Returns early when there are no segments, so members for elements of every kind have to go
    // above this line.
    if (e.segments.IsEmpty()) return;
    Key(w, "segments");
    w.StartArray();
    for (const Element& segment : e.segments) {
        w.StartObject();
        // A segment is written with just its record and construction, not as complete settings, so
        // anything else set on it is not kept.
        WriteElementRecord(w, segment, [&](const API_Guid& g) { return ElementRef(project, counts, g); });
        WriteConstruction(w, segment);
        w.EndObject();
    }
    w.EndArray();
}

void WriteFavorites(Writer& w, const Project& project, const NameCounts& counts)
{
    if (project.favorites.IsEmpty()) return;
    Key(w, "favorites");
    w.StartArray();
    for (const Favorite& favorite : project.favorites) {
        w.StartObject();
        Key(w, "name");
        String(w, favorite.name);
        Key(w, "type");
        String(w, ElemTypeKey(favorite.type) != nullptr ? ElemTypeKey(favorite.type) : "");
        // A favorite outside a folder has no key, so a missing "folder" means the top level.
        if (!favorite.folder.IsEmpty()) {
            Key(w, "folder");
            String(w, favorite.folder);
        }
        WriteSettingsMembers(w, project, counts, favorite.settings);
        w.EndObject();
    }
    w.EndArray();
}

// Statuses lie in one list for the whole project and are matched by type, variation and
// definition. Called inside the open object of one default, next to its values.
void WriteDefaultValueStatuses(Writer& w, const Project& project, const NameCounts& counts, const Element& defaults)
{
    bool any = false;
    // In the project's order of definitions, as values are written.
    for (const auto& definition : project.propertyDefinitions) {
        for (const DefaultValueStatus& status : project.defaultValueStatuses) {
            if (status.type != defaults.type || status.variation != defaults.variation ||
                status.definition != definition.key)
                continue;
            // The object is opened at the first match, so a default without statuses leaves no
            // empty "propertyStatuses" behind. The same flag decides whether to close it.
            if (!any) {
                Key(w, "propertyStatuses");
                w.StartObject();
                any = true;
            }
            String(w, DefinitionRef(project, counts, definition.value));
            String(w, status.status == API_VariantStatusNull ? "null" : "userUndefined");
        }
    }
    if (any) w.EndObject();
}

void WriteDefaults(Writer& w, const Project& project, const NameCounts& counts)
{
    if (project.defaults.IsEmpty()) return;
    Key(w, "defaults");
    w.StartObject();
    // Each type once, at its first entry; a type with more than one entry as an array.
    for (UIndex first = 0; first < project.defaults.GetSize(); ++first) {
        // For entries of types A, B, A the first round writes both A entries as an array, the
        // second writes B as one object, and the third is skipped, because the first A found is
        // not the entry at hand. Writing on every round would repeat the key.
        const API_ElemTypeID type = project.defaults[first].type;
        GS::Array<const Element*> entries;
        for (UIndex i = 0; i < project.defaults.GetSize(); ++i)
            if (project.defaults[i].type == type) entries.Push(&project.defaults[i]);
        if (entries[0] != &project.defaults[first]) continue;
        Key(w, ElemTypeKey(type) != nullptr ? ElemTypeKey(type) : "");
        // Opened and closed under the same condition, which has to stay the same in both places or
        // the JSON would not balance.
        if (entries.GetSize() > 1) w.StartArray();
        for (const Element* defaults : entries) {
            w.StartObject();
            WriteSettingsMembers(w, project, counts, *defaults);
            // Each entry passes its own variation along, so two defaults of one type do not mix
            // their statuses.
            WriteDefaultValueStatuses(w, project, counts, *defaults);
            w.EndObject();
        }
        if (entries.GetSize() > 1) w.EndArray();
    }
    w.EndObject();
}

void WriteGroups(Writer& w, const Project& project, const NameCounts& counts)
{
    if (project.groups.IsEmpty()) return;
    Key(w, "groups");
    w.StartArray();
    for (const ElementGroup& group : project.groups) {
        w.StartObject();
        Key(w, "guid");
        Guid(w, group.guid);
        if (group.parent != APINULLGuid) {
            // Groups have no name to refer to, so the parent is given by GUID, while members are
            // given as element references.
            Key(w, "parent");
            Guid(w, group.parent);
        }
        Key(w, "elements");
        w.StartArray();
        for (const API_Guid& guid : group.elements) String(w, ElementRef(project, counts, guid));
        w.EndArray();
        w.EndObject();
    }
    w.EndArray();
}

}  // namespace

// Builds the whole text in memory from the current project. The names are counted first, because
// every reference written later depends on the counts; after that each section adds its members to
// the one root object.
std::string SaveProjectText()
{
    const Project& project = GetProject();
    const NameCounts counts = CountNames(project);
    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    w.SetIndent(' ', 2);
    w.StartObject();
    Key(w, "format");
    String(w, "quillmark-project");
    Key(w, "version");
    w.Int(1);
    WriteProjectInfo(w, project.info);
    WriteStories(w, project);
    WriteCurrentStory(w, project);
    if (project.storyNumberingWithoutZero) {
        Key(w, "storyNumberingWithoutZero");
        w.Bool(true);
    }
    WriteUnits(w, project);
    WriteLayers(w, project);
    // Building materials carry classifications and properties like elements do. The callback lends
    // the attribute writer the two map writers, which need the name counts held here.
    WriteAttributes(w, project, [&](Writer& writer, const BuildingMaterial& material) {
        WriteClassificationMap(writer, project, counts, material.classification);
        WritePropertyMap(writer, project, counts, material.properties);
    });
    WriteProjectValues(w, project);
    WritePropertyGroups(w, project, counts);
    WriteClassifications(w, project);
    Key(w, "elements");
    w.StartArray();
    for (const auto& entry : project.elements) WriteElement(w, project, counts, entry.value);
    w.EndArray();
    Key(w, "selection");
    w.StartArray();
    // The selection is written even when empty, and keeps its order.
    for (const API_Guid& guid : project.selection) String(w, ElementRef(project, counts, guid));
    w.EndArray();
    WriteFavorites(w, project, counts);
    WriteDefaults(w, project, counts);
    WriteGroups(w, project, counts);
    WriteWorkspace(w, project, [&](const API_Guid& g) { return ElementRef(project, counts, g); });
    WriteMep(w, project, [&](const API_Guid& g) { return ElementRef(project, counts, g); });
    w.EndObject();
    // The size is passed along rather than left to a search for the terminating zero. The line
    // break ends the last line of the file.
    return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

// The text is complete before the file is touched, and the replacement is atomic, so a failed
// write leaves no half-written project behind.
bool SaveProjectFile(const std::string& path, std::string* error)
{
    std::string reason;
    if (HostImpl::ReplaceFileAtomically(path, SaveProjectText(), &reason)) return true;
    // error may be null when the caller needs just the result. On success it is left as it was.
    if (error != nullptr) *error = path + ": cannot write the file: " + reason;
    return false;
}

}  // namespace Host
