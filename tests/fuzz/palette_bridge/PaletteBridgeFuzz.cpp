// Input: the first byte picks one of the property palette's 22 page functions, the rest is its
// argument as the page would send it (JSON; not JSON: sent as a string), on the linked add-on
// started on a small project with the palette open and two walls selected; the project, the
// add-on and the palette start afresh per input.
// Property: every reply that is a text holding JSON parses as JSON; a call answered with a
// refusal ("success" false with a message, "ok" false, or the busy and error forms) leaves the
// project as it was.
#include <cstddef>
#include <cstdint>
#include <string>

#include <rapidjson/document.h>

#include "../AddOnProject.hpp"
#include "../FuzzInput.hpp"
#include "Definitions.hpp"
#include "HostPalettes.hpp"
#include "Project.hpp"
#include "dialogs/BrowserPalette.hpp"

namespace {

const char* const Project = R"({"format": "quillmark-project", "version": 1,
  "propertyGroups": [{"name": "G", "properties": [
    {"name": "Mark", "type": "text", "description": "Sync_from{Property:G/Name}"},
    {"name": "Name", "type": "text"}]}],
  "classifications": [{"name": "C", "items": [{"id": "A"}, {"id": "B"}]}],
  "elements": [{"type": "Wall", "id": "W-1", "properties": {"G/Name": "a"}, "classification": {"C": "A"}},
               {"type": "Wall", "id": "W-2", "properties": {"G/Mark": "m"}}]})";

const char* const Functions[] = {
    "GetFilterPresets", "GetPropertiesList", "GetPropertyValue", "ResetPropertyToDefault", "HighlightElements",
    "GetSelectionInfo", "SetLimit10", "SetLimit50", "SetLimit100", "SetLimit200", "SetLimit1000",
    "EnableCatchSelectionChanges", "DisableCatchSelectionChanges", "RefreshSelectionInfoUI", "OpenWebsite",
    "ParsePropertyDescription", "ParsePropertyForElement", "GetClassification", "SetClassification",
    "SetPaletteCollapsed", "GetSpecRuleProperties", "CheckSpecRuleByPropertyGuid"};

bool IsRefusal(const rapidjson::Value& reply)
{
    if (!reply.IsObject()) return false;
    const auto falseMember = [&](const char* name) {
        return reply.HasMember(name) && reply[name].IsBool() && !reply[name].GetBool();
    };
    return (falseMember("success") && reply.HasMember("message")) || falseMember("ok") ||
           (reply.HasMember("status") && reply["status"].IsString() &&
            (std::string(reply["status"].GetString()) == "busy" || std::string(reply["status"].GetString()) == "error"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const std::string name = Functions[data[0] % 22];
    std::string argument = Fuzz::Bytes(data + 1, size - 1);
    if (!Fuzz::StartAddOnOnProject(Project)) Fuzz::Fail("the project does not start", Project, "");
    BrowserPalette::TogglePalette();
    API_Guid w1;
    API_Guid w2;
    Host::FindElement("W-1", &w1);
    Host::FindElement("W-2", &w2);
    Host::SetSelection({w1, w2});
    std::string error;
    if (!argument.empty() && !Host::CheckBridgeArgument(argument, &error)) argument = Fuzz::AsJsonString(argument);
    const std::string before = Host::SaveProjectText();

    std::string reply;
    if (!Host::CallBridgeFunction(PropertyPaletteGuid(), name, argument, &reply, &error))
        Fuzz::Fail("the call failed", name + " " + argument, error);
    rapidjson::Document parsed;
    parsed.Parse(reply.c_str(), reply.size());
    if (parsed.HasParseError()) Fuzz::Fail("the reply is no JSON", name + " " + argument, reply);
    const rapidjson::Value* shown = &parsed;
    rapidjson::Document inner;
    if (parsed.IsString() && parsed.GetStringLength() > 0 && parsed.GetString()[0] == '{') {
        inner.Parse(parsed.GetString(), parsed.GetStringLength());
        if (inner.HasParseError()) Fuzz::Fail("a JSON text reply does not parse", name + " " + argument, reply);
        shown = &inner;
    }
    if (IsRefusal(*shown) && Host::SaveProjectText() != before)
        Fuzz::Fail("a refused call changed the project", name + " " + argument, reply);
    BrowserPalette::DestroyInstance();
    Host::Reset();
    return 0;
}
