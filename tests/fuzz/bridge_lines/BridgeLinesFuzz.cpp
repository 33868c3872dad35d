// Input: lines a harness sends the runner's bridge mode, on the linked add-on started on a small
// project with the property palette open; the project, the add-on and the palette start afresh
// per input.
// Property: every line written is one JSON object, and each input line gets exactly one answer
// besides the pushes, reloads and size changes it causes; file actions touch nothing outside the
// file sandbox.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include <rapidjson/document.h>

#include "../AddOnProject.hpp"
#include "../FuzzInput.hpp"
#include "Bridge.hpp"
#include "Definitions.hpp"
#include "HostFiles.hpp"
#include "HostPalettes.hpp"
#include "Project.hpp"
#include "dialogs/BrowserPalette.hpp"

namespace {

const char* const Project = R"({"format": "quillmark-project", "version": 1,
  "propertyGroups": [{"name": "G", "properties": [
    {"name": "Mark", "type": "text", "description": "Sync_from{Property:G/Name}"},
    {"name": "Name", "type": "text"}]}],
  "elements": [{"type": "Wall", "id": "W-1", "properties": {"G/Name": "a"}},
               {"type": "Wall", "id": "W-2", "properties": {"G/Mark": "m"}}]})";

// A sandbox for file actions beside a folder no action may reach; made once per process.
const std::filesystem::path& SandboxParent()
{
    static const std::filesystem::path parent = [] {
        const std::filesystem::path made = std::filesystem::temp_directory_path() /
                                           ("quillmark-fuzz-bridge-" + std::to_string(::getpid()));
        std::filesystem::create_directories(made / "outside");
        return made;
    }();
    return parent;
}

// Every entry below the sandbox's parent but inside the sandbox itself.
std::vector<std::string> OutsideEntries()
{
    std::vector<std::string> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(SandboxParent())) {
        const std::string relative = entry.path().lexically_relative(SandboxParent()).generic_string();
        if (relative != "root" && relative.rfind("root/", 0) != 0) entries.push_back(relative);
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

bool IsCaused(const rapidjson::Document& line)
{
    return line.HasMember("push") || line.HasMember("reload") || line.HasMember("size");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input = Fuzz::Bytes(data, size);
    if (!Fuzz::StartAddOnOnProject(Project)) Fuzz::Fail("the project does not start", Project, "");
    BrowserPalette::TogglePalette();
    Host::SetIdleFinishesLoading(false);
    const std::filesystem::path root = SandboxParent() / "root";
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    if (!Host::SetFileRoot(root.string())) Fuzz::Fail("the sandbox cannot be set", root.string(), "");
    const std::vector<std::string> outside = OutsideEntries();

    std::vector<std::string> written;
    Runner::Bridge bridge;
    bridge.palette = PropertyPaletteGuid();
    bridge.loadedProject = Host::SaveProjectText();
    bridge.settingsPath = "/nonexistent/QuillmarkAddonConfig.json";
    bridge.write = [&](const std::string& line) { written.push_back(line); };
    Runner::AnnounceBridge(bridge);
    Runner::ConnectBridge(bridge);

    std::size_t lines = 0;
    std::size_t start = 0;
    while (start < input.size()) {
        const std::size_t end = input.find('\n', start);
        Runner::AnswerBridgeLine(bridge, input.substr(start, end == std::string::npos ? std::string::npos : end - start));
        ++lines;
        if (end == std::string::npos) break;
        start = end + 1;
    }

    std::size_t answers = 0;
    for (const std::string& line : written) {
        rapidjson::Document parsed;
        parsed.Parse<rapidjson::kParseValidateEncodingFlag | rapidjson::kParseIterativeFlag>(line.c_str(), line.size());
        if (parsed.HasParseError() || !parsed.IsObject()) Fuzz::Fail("a line is not one JSON object", input, line);
        if (line.find('\n') != std::string::npos) Fuzz::Fail("a line holds a line break", input, line);
        if (!IsCaused(parsed)) ++answers;
    }
    if (answers != lines + 2) Fuzz::Fail("not one answer per line", input, std::to_string(answers));
    if (OutsideEntries() != outside) Fuzz::Fail("a file action reached outside the sandbox", input, "");
    BrowserPalette::DestroyInstance();
    Host::Reset();
    return 0;
}
