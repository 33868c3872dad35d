// Input: byte 0 the switches (bit 0 sync on, bit 1 coordinate correction on, bit 2
// classification on), byte 1 the element type id, the rest UTF-8: a property description, and
// after a NUL the value of the element's link property "Sync_GUID parent" (none without a NUL).
// The project holds an object and a wall to link to.
// Checked: nothing crashes; the result says whether anything was planned; a sub rule leaves
// exactly its own side open and sets the sub flag; every other transfer has both elements;
// every planned parameter has a key "{@...}".
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "../AddOnHost.hpp"
#include "../FuzzInput.hpp"
#include "SyncRuleParser.hpp"

namespace {

const char* const Project = R"({"format": "quillmark-project", "version": 1, "elements": [
  {"guid": "71000000-0000-4000-8000-000000000051", "type": "Object", "id": "O-1"},
  {"guid": "71000000-0000-4000-8000-000000000052", "type": "Wall", "id": "W-1"}]})";

void LoadProject()
{
    static const bool loaded = [] {
        Fuzz::StartAddOnHost();
        std::string error;
        if (!Host::LoadProjectText(Project, "fuzz.json", &error)) {
            std::fprintf(stderr, "fuzz: project: %s\n", error.c_str());
            std::abort();
        }
        return true;
    }();
    (void)loaded;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    LoadProject();
    Fuzz::ResetAddOnState();
    Fuzz::Input in(data, size);
    const uint8_t flags = in.Take<uint8_t>();
    const uint8_t elemType = in.Take<uint8_t>();
    const std::vector<std::string> parts = Fuzz::Split(in.Rest(), Fuzz::Nul, 2);

    ParamDict links;
    if (parts.size() > 1) {
        ParamValue link;
        link.rawName = "{@property:sync_guid parent}";
        link.isValid = true;
        link.val.uniStringValue = GS::UniString(parts[1]);
        links.Add(link.rawName, link);
    }
    API_PropertyDefinition definition;
    definition.guid = APIGuidFromString("71000000-0000-4000-8000-000000000011");
    definition.description = GS::UniString(parts[0]);
    const API_Guid element = APIGuidFromString("71000000-0000-4000-8000-000000000051");

    GS::Array<WriteData> writes;
    ParamDictByElement toRead;
    bool hasSub = false;
    const bool planned = ParseSyncRule(element, elemType, definition, writes, toRead, hasSub, (flags & 1) != 0,
                                       (flags & 2) != 0, (flags & 4) != 0, links);
    const GS::UniString& d = definition.description;
    const bool flagOnly = d.Contains("Sync_correct_flag") && !d.Contains("Sync_flag");
    if (planned != (!writes.IsEmpty() || flagOnly))
        Fuzz::Fail("the result does not say what was planned", parts[0], std::to_string(writes.GetSize()));
    bool anySub = false;
    for (const WriteData& w : writes) {
        anySub = anySub || w.toSub || w.fromSub;
        if ((w.guidTo == APINULLGuid) != w.toSub || (w.guidFrom == APINULLGuid) != w.fromSub)
            Fuzz::Fail("a transfer with a missing element", parts[0], w.paramTo.rawName.ToUtf8());
        if (!w.paramFrom.rawName.BeginsWith("{@") || !w.paramTo.rawName.BeginsWith("{@"))
            Fuzz::Fail("a transfer without keys", w.paramFrom.rawName.ToUtf8(), w.paramTo.rawName.ToUtf8());
    }
    if (anySub != hasSub) Fuzz::Fail("the sub flag does not match the sub rules", parts[0], "");
    return 0;
}
