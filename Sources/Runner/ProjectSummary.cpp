/*
 * Compares two project texts in JSON, either as counts per element type (SummaryLines) or as one
 * line per changed value (ChangeLines). Both parse the two texts, pair elements by GUID, and
 * compare values as compact JSON text under a path or name. What lies outside "elements" and
 * "selection" is compared separately as the project's own values. The counting side uses maps
 * sorted by path, while the listing side uses vectors that keep the order of the record's members.
 * Elements without a string GUID cannot be paired and are passed over.
 */
#include "ProjectSummary.hpp"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <map>
#include <set>
#include <utility>

namespace Runner {

namespace {

struct Counts {
    long changed = 0;
    long added = 0;
    long removed = 0;

    bool Any() const { return changed != 0 || added != 0 || removed != 0; }
};

// An element with three differing leaves adds 1 to elements.changed and 3 to values.changed.
struct TypeCounts {
    Counts elements;
    Counts values;
};

using Leaves = std::map<std::string, std::string>;

// Strings keep their quotes in this form, so the text "1" and the number 1 compare as different
// values.
std::string Compact(const rapidjson::Value& value)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

// Every scalar under value by its path; arrays of scalars count as one value.
void CollectLeaves(const rapidjson::Value& value, const std::string& path, Leaves& leaves)
{
    if (value.IsObject()) {
        // Each level adds a slash and its key: {"a":{"b":1}} under an empty path becomes "/a/b"
        // with the text 1. An empty object leaves no entry.
        for (const auto& member : value.GetObject())
            CollectLeaves(member.value, path + "/" + member.name.GetString(), leaves);
        return;
    }
    if (value.IsArray()) {
        // An empty array stays true here and is stored as [], so emptying a list shows up as one
        // changed value.
        bool scalars = true;
        for (const auto& item : value.GetArray()) scalars = scalars && !item.IsObject() && !item.IsArray();
        if (!scalars) {
            rapidjson::SizeType i = 0;
            // Records are told apart by place: two of them under "/p" give "/p[0]/x" and
            // "/p[1]/x". Inserting one at the front therefore makes the later ones compare against
            // their former neighbours.
            for (const auto& item : value.GetArray()) CollectLeaves(item, path + "[" + std::to_string(i++) + "]", leaves);
            return;
        }
    }
    leaves[path] = Compact(value);
}

// Before {a:1, b:2} and after {a:1, b:3, c:4} give 1 changed, 1 added, 0 removed. The first loop
// finds what changed or went, the second what is new.
Counts CompareLeaves(const Leaves& before, const Leaves& after)
{
    Counts counts;
    for (const auto& [path, text] : before) {
        const auto found = after.find(path);
        if (found == after.end()) {
            ++counts.removed;
        } else if (found->second != text) {
            ++counts.changed;
        }
    }
    for (const auto& entry : after)
        if (before.count(entry.first) == 0) ++counts.added;
    return counts;
}

struct Element {
    std::string type;
    Leaves leaves;
};

std::map<std::string, Element> ElementsByGuid(const rapidjson::Document& doc)
{
    std::map<std::string, Element> elements;
    if (!doc.IsObject() || !doc.HasMember("elements") || !doc["elements"].IsArray()) return elements;
    for (const auto& e : doc["elements"].GetArray()) {
        if (!e.IsObject() || !e.HasMember("guid") || !e["guid"].IsString()) continue;
        Element element;
        element.type = e.HasMember("type") && e["type"].IsString() ? e["type"].GetString() : "";
        // The whole record is collected, "guid" and "type" included, so these two also count among
        // the values of an added or removed element.
        CollectLeaves(e, "", element.leaves);
        // When a GUID occurs twice, the later record replaces the earlier one.
        elements[e["guid"].GetString()] = std::move(element);
    }
    return elements;
}

// What is outside the elements; the selection is the user's, not the project's.
Leaves ProjectLeaves(const rapidjson::Document& doc)
{
    Leaves leaves;
    if (!doc.IsObject()) return leaves;
    for (const auto& member : doc.GetObject()) {
        const std::string name = member.name.GetString();
        if (name != "elements" && name != "selection") CollectLeaves(member.value, name, leaves);
    }
    return leaves;
}

std::string CountsText(const Counts& c)
{
    return std::to_string(c.changed) + " changed, " + std::to_string(c.added) + " added, " +
           std::to_string(c.removed) + " removed";
}

// ---- value by value ----

// A record's values in its order, each named as a user reads it.
using NamedValues = std::vector<std::pair<std::string, std::string>>;

// Gives null both for a missing member and for a value that is no object, so callers can chain
// lookups without checking first; RapidJSON's own operator[] asserts when the member is absent.
const rapidjson::Value* Member(const rapidjson::Value& object, const char* name)
{
    if (!object.IsObject()) return nullptr;
    const auto found = object.FindMember(name);
    return found == object.MemberEnd() ? nullptr : &found->value;
}

// Leaves come out sorted by path within this one value, because they pass through a map. Sorting
// is by text, so "[10]" precedes "[2]".
void AddLeaves(const rapidjson::Value& value, const std::string& path, NamedValues& values)
{
    Leaves leaves;
    CollectLeaves(value, path, leaves);
    for (auto& [leafPath, text] : leaves) values.emplace_back(leafPath, std::move(text));
}

// An array of records that each have a "name" reads better by name than by place.
bool AllNamed(const rapidjson::Value& value)
{
    // An empty array is not treated as named, so AddNamedLeaves hands it to AddLeaves, which
    // records it as [].
    if (!value.IsArray() || value.Empty()) return false;
    for (const auto& item : value.GetArray()) {
        const rapidjson::Value* name = Member(item, "name");
        if (name == nullptr || !name->IsString()) return false;
    }
    return true;
}

void AddNamedLeaves(const rapidjson::Value& value, const std::string& path, NamedValues& values)
{
    if (!AllNamed(value)) {
        AddLeaves(value, path, values);
        return;
    }
    // An array "layers" holding {"name":"Core","width":5} gives "layers/Core/width" with 5. The
    // name becomes part of the path and gets no value of its own, so a renamed record reads as
    // values lost under the old name and gained under the new one. AllNamed has already proved
    // that each item is an object with a string name.
    for (const auto& item : value.GetArray())
        for (const auto& member : item.GetObject())
            if (std::string(member.name.GetString()) != "name")
                AddLeaves(member.value, path + "/" + item["name"].GetString() + "/" + member.name.GetString(), values);
}

// Library part name -> its default parameters, for elements that list only what they override.
using PartDefaults = std::map<std::string, const rapidjson::Value*>;

// The map points into doc instead of copying, so doc must stay alive and unchanged while the
// result is used. NamedElements keeps to this by using the defaults before it returns.
PartDefaults PartDefaultsOf(const rapidjson::Document& doc)
{
    PartDefaults defaults;
    const rapidjson::Value* library = Member(doc, "library");
    const rapidjson::Value* parts = library != nullptr ? Member(*library, "parts") : nullptr;
    if (parts == nullptr || !parts->IsArray()) return defaults;
    for (const auto& part : parts->GetArray()) {
        const rapidjson::Value* name = Member(part, "name");
        const rapidjson::Value* parameters = Member(part, "gdlParameters");
        // AddParameters reads each parameter's name unchecked, so AllNamed has to hold before a
        // list is stored. When two parts share a name, emplace keeps the first.
        if (name != nullptr && name->IsString() && parameters != nullptr && AllNamed(*parameters))
            defaults.emplace(name->GetString(), parameters);
    }
    return defaults;
}

std::string AsciiLower(std::string text)
{
    // Bytes outside A to Z stay as they are, which leaves multi-byte UTF-8 letters intact.
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// A written file leaves out a value that is its type's zero.
std::string OmittedValue(const rapidjson::Value& parameter)
{
    const rapidjson::Value* type = Member(parameter, "type");
    const std::string word = type != nullptr && type->IsString() ? type->GetString() : "";
    if (word == "text") return "\"\"";
    if (word == "boolean") return "false";
    return "0";
}

// Expects an array for which AllNamed holds. The set listed carries over from the element's own
// parameters to the part's defaults, so the call that comes first wins for a name.
void AddParameters(const rapidjson::Value& parameters, std::set<std::string>& listed, NamedValues& values)
{
    for (const auto& parameter : parameters.GetArray()) {
        // GDL names ignore case: a part's default stands only where the element lists no such name.
        if (!listed.insert(AsciiLower(parameter["name"].GetString())).second) continue;
        // A parameter holds its content under "value" or "array"; with neither, the zero of its
        // type stands in, so a left-out 0 and a written 0 compare as equal.
        const rapidjson::Value* given = Member(parameter, "value");
        if (given == nullptr) given = Member(parameter, "array");
        values.emplace_back(std::string("gdl:") + parameter["name"].GetString(),
                            given != nullptr ? Compact(*given) : OmittedValue(parameter));
    }
}

NamedValues ElementValues(const rapidjson::Value& element, const PartDefaults& defaults)
{
    NamedValues values;
    std::set<std::string> listed;
    for (const auto& member : element.GetObject()) {
        const std::string name = member.name.GetString();
        const rapidjson::Value& value = member.value;
        // The GUID pairs the elements and the type is printed on the added and removed lines, so
        // neither is listed as a value.
        if (name == "guid" || name == "type") continue;
        if (name == "id") {
            values.emplace_back("ID", Compact(value));
        } else if ((name == "properties" || name == "classification") && value.IsObject()) {
            // Classification entries get a prefix so that a system and a property of the same name
            // stay two values.
            const std::string prefix = name == "classification" ? "class:" : "";
            for (const auto& entry : value.GetObject())
                values.emplace_back(prefix + entry.name.GetString(), Compact(entry.value));
        } else if (name == "gdlParameters" && AllNamed(value)) {
            AddParameters(value, listed, values);
        } else {
            AddNamedLeaves(value, name, values);
        }
    }
    // Defaults come after the loop, once all own parameters are in the set, wherever "libraryPart"
    // stands in the record. With own A=5 and defaults a=1, B=2 the result is gdl:A 5 and gdl:B 2.
    // A parameter that goes from unlisted to listed at its default value thus causes no line.
    const rapidjson::Value* part = Member(element, "libraryPart");
    if (part != nullptr && part->IsString()) {
        const auto found = defaults.find(part->GetString());
        if (found != defaults.end()) AddParameters(*found->second, listed, values);
    }
    return values;
}

struct NamedElement {
    std::string guid;
    std::string type;
    std::string label;
    NamedValues values;
};

std::vector<NamedElement> NamedElements(const rapidjson::Document& doc)
{
    std::vector<NamedElement> elements;
    const rapidjson::Value* all = Member(doc, "elements");
    if (all == nullptr || !all->IsArray()) return elements;
    const PartDefaults defaults = PartDefaultsOf(doc);
    for (const auto& e : all->GetArray()) {
        const rapidjson::Value* guid = Member(e, "guid");
        if (guid == nullptr || !guid->IsString()) continue;
        NamedElement element;
        element.guid = guid->GetString();
        const rapidjson::Value* type = Member(e, "type");
        element.type = type != nullptr && type->IsString() ? type->GetString() : "";
        const rapidjson::Value* id = Member(e, "id");
        // An ID that is missing, not a string or empty would leave the line without a name, so the
        // GUID takes its place.
        element.label = id != nullptr && id->IsString() && id->GetStringLength() != 0 ? id->GetString() : element.guid;
        element.values = ElementValues(e, defaults);
        elements.push_back(std::move(element));
    }
    return elements;
}

// Leaves out the same two members as ProjectLeaves, but names records and keeps the order of the
// file's top-level members.
NamedValues ProjectValues(const rapidjson::Document& doc)
{
    NamedValues values;
    if (!doc.IsObject()) return values;
    for (const auto& member : doc.GetObject()) {
        const std::string name = member.name.GetString();
        if (name != "elements" && name != "selection") AddNamedLeaves(member.value, name, values);
    }
    return values;
}

const char* const NoValue = "(no value)";

void AddValueLines(const std::string& label, const NamedValues& before, const NamedValues& after,
                   std::vector<std::string>& lines)
{
    // The maps serve lookup by name, while the loops below walk the vectors, so lines follow the
    // record's order and not the alphabet.
    const std::map<std::string, std::string> old(before.begin(), before.end());
    const std::map<std::string, std::string> now(after.begin(), after.end());
    auto line = [&](const std::string& what, const std::string& from, const std::string& to) {
        lines.push_back(label + "  " + what + ": " + from + " -> " + to);
    };
    for (const auto& [what, text] : after) {
        const auto found = old.find(what);
        if (found == old.end()) line(what, NoValue, text);
        else if (found->second != text) line(what, found->second, text);
    }
    // Values that are gone come last, in their old order. One that held 5 reads "5 -> (no value)".
    for (const auto& [what, text] : before)
        if (now.count(what) == 0) line(what, text, NoValue);
}

}  // namespace

std::vector<std::string> ChangeLines(const std::string& before, const std::string& after)
{
    rapidjson::Document old;
    rapidjson::Document now;
    old.Parse(before.c_str(), before.size());
    now.Parse(after.c_str(), after.size());
    const std::vector<NamedElement> oldElements = NamedElements(old);
    const std::vector<NamedElement> newElements = NamedElements(now);
    std::map<std::string, const NamedElement*> oldByGuid;
    std::map<std::string, const NamedElement*> newByGuid;
    // The maps hold pointers into the two vectors, which are const and complete by now; growing a
    // vector after this would leave the pointers dangling.
    for (const NamedElement& element : oldElements) oldByGuid[element.guid] = &element;
    for (const NamedElement& element : newElements) newByGuid[element.guid] = &element;

    std::vector<std::string> lines;
    for (const NamedElement& element : newElements) {
        const auto found = oldByGuid.find(element.guid);
        // A new element gets this single line without its values. Lines follow the order of the
        // after text, then come the removed elements in the before text's order, then the
        // project's values.
        if (found == oldByGuid.end()) lines.push_back(element.label + "  added: " + element.type);
        else AddValueLines(element.label, found->second->values, element.values, lines);
    }
    for (const NamedElement& element : oldElements)
        if (newByGuid.count(element.guid) == 0) lines.push_back(element.label + "  removed: " + element.type);
    AddValueLines("project", ProjectValues(old), ProjectValues(now), lines);
    if (lines.empty()) lines.push_back("no changes");
    return lines;
}

std::vector<std::string> SummaryLines(const std::string& before, const std::string& after)
{
    rapidjson::Document old;
    rapidjson::Document now;
    old.Parse(before.c_str(), before.size());
    now.Parse(after.c_str(), after.size());
    const auto oldElements = ElementsByGuid(old);
    const auto newElements = ElementsByGuid(now);

    // Being sorted by type name, this map also sets the order of the summary lines.
    std::map<std::string, TypeCounts> byType;
    for (const auto& [guid, element] : oldElements) {
        const auto found = newElements.find(guid);
        // The entry is made even when the element turns out unchanged, which is why types without
        // any element count are skipped when the lines are written.
        TypeCounts& counts = byType[element.type];
        if (found == newElements.end()) {
            ++counts.elements.removed;
            counts.values.removed += static_cast<long>(element.leaves.size());
            continue;
        }
        const Counts values = CompareLeaves(element.leaves, found->second.leaves);
        if (values.Any()) ++counts.elements.changed;
        counts.values.changed += values.changed;
        counts.values.added += values.added;
        counts.values.removed += values.removed;
    }
    for (const auto& [guid, element] : newElements) {
        // Elements present on both sides were compared in the first loop; counting them here again
        // would report them as added.
        if (oldElements.count(guid) != 0) continue;
        TypeCounts& counts = byType[element.type];
        ++counts.elements.added;
        counts.values.added += static_cast<long>(element.leaves.size());
    }

    std::vector<std::string> lines;
    for (const auto& [type, counts] : byType) {
        if (!counts.elements.Any()) continue;
        lines.push_back(type + ": elements " + CountsText(counts.elements) + "; values " + CountsText(counts.values));
    }
    const Counts project = CompareLeaves(ProjectLeaves(old), ProjectLeaves(now));
    if (project.Any()) lines.push_back("project: values " + CountsText(project));
    if (lines.empty()) lines.push_back("no changes");
    return lines;
}

}  // namespace Runner
