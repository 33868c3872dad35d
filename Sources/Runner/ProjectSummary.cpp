#include "ProjectSummary.hpp"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <map>

namespace Runner {

namespace {

struct Counts {
    long changed = 0;
    long added = 0;
    long removed = 0;

    bool Any() const { return changed != 0 || added != 0 || removed != 0; }
};

struct TypeCounts {
    Counts elements;
    Counts values;
};

using Leaves = std::map<std::string, std::string>;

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
        for (const auto& member : value.GetObject())
            CollectLeaves(member.value, path + "/" + member.name.GetString(), leaves);
        return;
    }
    if (value.IsArray()) {
        bool scalars = true;
        for (const auto& item : value.GetArray()) scalars = scalars && !item.IsObject() && !item.IsArray();
        if (!scalars) {
            rapidjson::SizeType i = 0;
            for (const auto& item : value.GetArray()) CollectLeaves(item, path + "[" + std::to_string(i++) + "]", leaves);
            return;
        }
    }
    leaves[path] = Compact(value);
}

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
        CollectLeaves(e, "", element.leaves);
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

}  // namespace

std::vector<std::string> SummaryLines(const std::string& before, const std::string& after)
{
    rapidjson::Document old;
    rapidjson::Document now;
    old.Parse(before.c_str(), before.size());
    now.Parse(after.c_str(), after.size());
    const auto oldElements = ElementsByGuid(old);
    const auto newElements = ElementsByGuid(now);

    std::map<std::string, TypeCounts> byType;
    for (const auto& [guid, element] : oldElements) {
        const auto found = newElements.find(guid);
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
