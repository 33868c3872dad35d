// Input: the whole input is a project file's text.
// Property: a text that loads is written; the written text loads again into an equal project
// and is written again byte for byte the same. A text that fails to load gives a one-line
// message and leaves the empty project as it was. The indices of stories and attributes that a
// loaded file gives or implies (previous + 1) are the ones the project holds.
#include <rapidjson/document.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "../FuzzInput.hpp"
#include "Project.hpp"

namespace {

// What the file gives or implies, sorted; false when an index is not a whole number, which the
// loader has already judged.
bool FileIndices(const rapidjson::Value& parent, const char* key, long long first, std::vector<long long>* indices)
{
    indices->clear();
    if (!parent.IsObject()) return true;
    const auto member = parent.FindMember(key);
    if (member == parent.MemberEnd() || !member->value.IsArray()) return true;
    long long next = first;
    for (const rapidjson::Value& item : member->value.GetArray()) {
        long long index = next;
        if (item.IsObject() && item.HasMember("index")) {
            if (!item["index"].IsInt64()) return false;
            index = item["index"].GetInt64();
        }
        indices->push_back(index);
        next = index + 1;
    }
    std::sort(indices->begin(), indices->end());
    return true;
}

template <class Table>
std::vector<long long> LoadedIndices(const Table& table)
{
    std::vector<long long> indices;
    for (const auto& entry : table) indices.push_back(entry.index);
    std::sort(indices.begin(), indices.end());
    return indices;
}

template <class Table>
void CheckIndices(const rapidjson::Value& parent, const char* key, long long first, const Table& table,
                  const std::string& input)
{
    std::vector<long long> expected;
    if (!FileIndices(parent, key, first, &expected)) return;
    if (expected == LoadedIndices(table)) return;
    const std::string what = std::string("loaded indices differ from the file's: ") + key;
    Fuzz::Fail(what.c_str(), input, Host::SaveProjectText());
}

void CheckAllIndices(const std::string& input)
{
    rapidjson::Document file;
    file.Parse(input.data(), input.size());
    if (file.HasParseError() || !file.IsObject()) return;
    const Host::Model::Project& project = Host::GetProject();
    CheckIndices(file, "stories", 0, project.stories, input);
    CheckIndices(file, "layers", 1, project.layers, input);
    const auto attributes = file.FindMember("attributes");
    if (attributes == file.MemberEnd()) return;
    const rapidjson::Value& tables = attributes->value;
    CheckIndices(tables, "lineTypes", 1, project.lineTypes, input);
    CheckIndices(tables, "fills", 1, project.fills, input);
    CheckIndices(tables, "composites", 1, project.composites, input);
    CheckIndices(tables, "surfaces", 1, project.surfaces, input);
    CheckIndices(tables, "profiles", 1, project.profiles, input);
    CheckIndices(tables, "buildingMaterials", 1, project.buildingMaterials, input);
}

const std::string& EmptyProjectText()
{
    static const std::string text = [] {
        Host::ResetProject();
        return Host::SaveProjectText();
    }();
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& empty = EmptyProjectText();
    const std::string input = Fuzz::Bytes(data, size);
    Host::ResetProject();
    std::string error;
    if (!Host::LoadProjectText(input, "fuzz.json", &error)) {
        if (error.empty() || error.find('\n') != std::string::npos)
            Fuzz::Fail("a failed load gives no one-line message", input, error);
        const std::string after = Host::SaveProjectText();
        if (after != empty) Fuzz::Fail("a failed load changed the project", empty, after);
        return 0;
    }

    CheckAllIndices(input);
    const Host::Model::Project loaded = Host::GetProject();
    const std::string written = Host::SaveProjectText();
    Host::ResetProject();
    if (!Host::LoadProjectText(written, "written.json", &error)) Fuzz::Fail(error.c_str(), input, written);
    if (Host::GetProject() != loaded) Fuzz::Fail("the written text loads into another project", input, written);
    const std::string rewritten = Host::SaveProjectText();
    if (rewritten != written) Fuzz::Fail("writing again gives another text", written, rewritten);
    return 0;
}
