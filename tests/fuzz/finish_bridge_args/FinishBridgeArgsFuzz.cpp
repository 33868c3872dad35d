// Input: the first byte picks the parser (modulo 13), the rest is the argument text as UTF-8:
// the finishing palette's functions taking an argument (CreateMissingFinishFavorites,
// ApplyFinishDescriptions and the profile methods, sent by the page as a string; none when the
// text is empty), TakeProgressId on the text parsed as the palette parses it, and the name and
// marker rules IsProfileFileName, IsAbsoluteFolderPath and IsFinishMarker. The linked add-on runs
// afresh per input on a small project of zones with finishing parameters, the palette open, a
// file sandbox holding C:\Profiles with one profile opened and a few other entries.
// Property: a refusal ("success":false) leaves the project text and the sandbox's files as they
// were (a failed save that names a recovery file leaves files by design, the project still not);
// a failed open keeps the open profile; a JSON argument the palette takes, written again, is
// taken again as an equal value. TakeProgressId either takes a 1–128 byte id out of the object or
// leaves the object alone. The three rules accept exactly what their definitions allow, and the
// profile methods agree with the two path rules.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "../AddOnProject.hpp"
#include "../FuzzInput.hpp"
#include "Definitions.hpp"
#include "HostFiles.hpp"
#include "HostPalettes.hpp"
#include "IO/Location.hpp"
#include "Project.hpp"
#include "dialogs/RoomBookDG.hpp"
#include "palette/FinishJson.hpp"
#include "palette/FinishProfileFile.hpp"
#include "palette/FinishProfileMethods.hpp"
#include "palette/FinishPropertiesBridge.hpp"

namespace {

namespace fs = std::filesystem;

const char* const Project = R"({"format": "quillmark-project", "version": 1,
  "attributes": {"surfaces": [{"index": 3, "name": "Plaster"}, {"index": 7, "name": "Tile"}]},
  "propertyGroups": [{"name": "Finish", "properties": [
    {"name": "Type", "guid": "F1000000-0000-4000-8000-000000000201", "description": "quill_mark_fin_type"},
    {"name": "Note", "guid": "F1000000-0000-4000-8000-000000000202", "description": "plain {a;b}"}]}],
  "favorites": [{"name": "qlmrk wall", "type": "Wall"}],
  "elements": [
    {"type": "Zone", "id": "Z-1", "gdlParameters": [
      {"name": "tip_otd", "type": "text", "value": "Kitchen"}, {"name": "tip_pot", "type": "text", "value": "Paint"},
      {"name": "tip_plint_pot", "type": "text", "value": ""}, {"name": "tip_pol", "type": "text", "value": "Tile"},
      {"name": "tip_plint_pol", "type": "text", "value": ""}, {"name": "stwallmat", "type": "text", "value": "Plaster"},
      {"name": "stcolumnmat", "type": "text", "value": "Plaster"}, {"name": "votw2", "type": "text", "value": ""},
      {"name": "stwalldownmat", "type": "text", "value": ""}, {"name": "hroom_pot", "type": "length", "value": 2.7},
      {"name": "hpan", "type": "length", "value": 0}, {"name": "ispot", "type": "boolean", "value": true},
      {"name": "ispol", "type": "boolean", "value": true}]},
    {"type": "Zone", "id": "Z-2", "locked": true, "gdlParameters": [
      {"name": "tip_otd", "type": "text", "value": "Kitchen"}, {"name": "tip_pot", "type": "text", "value": "Paint"}]},
    {"type": "Zone", "id": "Z-3", "properties": {"Finish/Type": "Hall"}}]})";

// One type the zones of the project carry, saved pretty as the palette saves.
const char* const Profile = R"({
    "format": "QuillmarkFinishProfiles",
    "version": 1,
    "types": [
        {
            "id": "t1",
            "name": "Kitchen",
            "ceiling": {"type": "Paint", "plinth": null, "heightMm": null, "byZoneHeight": true},
            "aboveCeiling": {"type": null},
            "floor": {"type": "Tile", "plinth": null},
            "walls": {"finish": "Plaster"},
            "columns": {"sameAsWalls": true, "finish": null},
            "wallBottom": {"finish": null, "heightMm": null}
        }
    ]
})";

enum Parser {
    CreateFavorites,
    ApplyDescriptions,
    GetProfiles,
    OpenProfile,
    SaveType,
    SaveProfile,
    DeleteType,
    UpdateZones,
    UpdateAllZones,
    TakeProgress,
    ProfileFileName,
    AbsoluteFolderPath,
    FinishMarker,
    ParserCount
};

const char* const Functions[] = {"CreateMissingFinishFavorites", "ApplyFinishDescriptions", "GetFinishProfiles",
                                 "OpenFinishProfile", "SaveFinishType", "SaveFinishProfile", "DeleteFinishType",
                                 "UpdateFinishZones", "UpdateAllFinishZones"};

const std::string& SandboxRoot()
{
    static const std::string root = [] {
        char name[] = "/tmp/quillmark-fuzz-files-XXXXXX";
        if (mkdtemp(name) == nullptr) std::abort();
        return std::string(name);
    }();
    return root;
}

void WriteFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The same few entries for every input, so that no input sees another's files.
void LaySandbox()
{
    const fs::path root = SandboxRoot();
    std::error_code ignored;
    fs::remove_all(root / "C", ignored);
    fs::create_directories(root / "C" / "Profiles" / "old.json");
    WriteFile(root / "C" / "Profiles" / "a.json", Profile);
    WriteFile(root / "C" / "Profiles" / "B.JSON", NewFinishProfileText);
    WriteFile(root / "C" / "Profiles" / "notes.txt", "not a profile");
}

// Every file and folder under the root with the files' bytes.
std::map<std::string, std::string> ListSandbox()
{
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(SandboxRoot())) {
        const std::string name = entry.path().lexically_relative(SandboxRoot()).string();
        if (entry.is_directory()) {
            entries[name + "/"] = "";
        } else {
            std::ifstream in(entry.path(), std::ios::binary);
            entries[name] = std::string(std::istreambuf_iterator<char>(in), {});
        }
    }
    return entries;
}

std::string Shown(const std::map<std::string, std::string>& entries)
{
    std::string text;
    for (const auto& [name, bytes] : entries) text += name + " (" + std::to_string(bytes.size()) + " bytes)\n";
    return text;
}

// The reply text the page gets: the finishing functions answer a JSON text as a string.
std::string Call(const std::string& name, const std::string& argumentJson)
{
    std::string reply;
    std::string error;
    if (!Host::CallBridgeFunction(FinishPaletteGuid(), name, argumentJson, &reply, &error))
        Fuzz::Fail("the call failed", name + " " + argumentJson, error);
    rapidjson::Document outer;
    outer.Parse(reply.c_str(), reply.size());
    if (outer.HasParseError() || !outer.IsString()) Fuzz::Fail("the reply is no JSON string", name, reply);
    const std::string text(outer.GetString(), outer.GetStringLength());
    rapidjson::Document inner;
    inner.Parse(text.c_str(), text.size());
    if (inner.HasParseError() || !inner.IsObject() || !inner.HasMember("success") || !inner["success"].IsBool())
        Fuzz::Fail("the reply text is no finishing reply", name + " " + argumentJson, text);
    return text;
}

bool IsRefusal(const std::string& reply) { return reply.rfind("{\"success\":false", 0) == 0; }

std::string Stage(const std::string& reply)
{
    rapidjson::Document parsed;
    parsed.Parse(reply.c_str(), reply.size());
    if (!parsed.IsObject() || !parsed.HasMember("stage") || !parsed["stage"].IsString()) return "";
    return parsed["stage"].GetString();
}

std::string Write(const rapidjson::Value& value)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

// A JSON argument the palette takes is taken again, equal, once written by another writer.
void CheckRewrite(const GS::UniString& argument)
{
    rapidjson::Document first;
    if (!ParseFinishJsonArgument(argument, first)) return;
    const std::string written = Write(first);
    rapidjson::Document second;
    if (!ParseFinishJsonArgument(GS::UniString(written), second))
        Fuzz::Fail("a JSON argument written again is refused", argument.ToUtf8(), written);
    // Compared as written: rapidjson's own equality takes the first of two members of one name on both sides.
    if (Write(second) != written) Fuzz::Fail("a JSON argument written again differs", written, Write(second));
}

// The members as written, in name order: member order does not count.
std::multiset<std::string> Members(const rapidjson::Value& object)
{
    std::multiset<std::string> members;
    for (const auto& member : object.GetObject()) members.insert(Write(member.name) + ":" + Write(member.value));
    return members;
}

void CheckTakeProgressId(const GS::UniString& argument)
{
    rapidjson::Document document;
    if (!ParseFinishJsonArgument(argument, document)) return;
    const std::string before = Write(document);
    const std::multiset<std::string> membersBefore = Members(document);
    const rapidjson::Value::ConstMemberIterator member = document.FindMember("progressId");
    const bool hasMember = member != document.MemberEnd();
    const std::string expected =
        hasMember && member->value.IsString() ? std::string(member->value.GetString(), member->value.GetStringLength())
                                              : "";
    std::multiset<std::string> membersLeft = membersBefore;
    if (hasMember) membersLeft.erase(membersLeft.find(Write(member->name) + ":" + Write(member->value)));

    GS::UniString id;
    const bool taken = TakeProgressId(id, document);
    if (!taken) {
        if (Write(document) != before) Fuzz::Fail("a refused progress id changed the object", before, Write(document));
        if (!hasMember) Fuzz::Fail("an object without a progress id is refused", before, "");
        return;
    }
    if (!hasMember) {
        if (!id.IsEmpty() || Write(document) != before)
            Fuzz::Fail("no progress id, yet one taken", before, id.ToUtf8());
        return;
    }
    const std::string bytes = id.ToUtf8();
    if (bytes.empty() || bytes.size() > 128 || bytes != expected)
        Fuzz::Fail("the progress id taken is not the member's 1-128 bytes", before, bytes);
    if (Members(document) != membersLeft)
        Fuzz::Fail("the object keeps more than the other members", before, Write(document));
}

bool HasNul(const std::u16string& text) { return text.find(u'\0') != std::u16string::npos; }

bool IsMarker(const std::u16string& text)
{
    const std::u16string prefix = u"quill_mark_fin_";
    if (text.size() < 16 || text.size() > 64 || text.compare(0, prefix.size(), prefix) != 0) return false;
    for (const char16_t c : text.substr(prefix.size()))
        if (!((c >= u'0' && c <= u'9') || c == u'_' || (c >= u'a' && c <= u'z'))) return false;
    return true;
}

std::u16string Utf16(const GS::UniString& text)
{
    std::u16string out;
    for (UIndex i = 0; i < text.GetLength(); ++i) out += text[i];
    return out;
}

bool IsFolderPathText(const std::u16string& path)
{
    if (path.size() <= 2 || path.size() > 4096) return false;
    for (const char16_t c : path)
        if (c < 0x20) return false;
    const char16_t letter = path[0];
    const bool drive = ((letter >= u'A' && letter <= u'Z') || (letter >= u'a' && letter <= u'z')) && path[1] == u':' &&
                       (path[2] == u'/' || path[2] == u'\\');
    const bool network = (path[0] == u'\\' && path[1] == u'\\') || (path[0] == u'/' && path[1] == u'/');
    return drive || network;
}

// What the name rule demands besides the platform's own legality test.
bool MeetsFileNameShape(const std::u16string& name)
{
    if (name.empty() || name.size() > 255 || name.back() == u' ' || name.back() == u'.') return false;
    for (const char16_t c : name)
        if (c < 0x20 || c == u'/' || c == u'\\' || c == u':') return false;
    if (name.size() < 5) return false;
    std::u16string extension = name.substr(name.size() - 5);
    for (char16_t& c : extension)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    return extension == u".json";
}

std::string OpenArgument(const std::string& name, bool create)
{
    return Fuzz::AsJsonString(std::string("{\"folder\":\"C:\\\\Profiles\",\"name\":") + Fuzz::AsJsonString(name) +
                        ",\"create\":" + (create ? "true" : "false") + "}");
}

void CheckRules(Parser parser, const GS::UniString& text)
{
    const std::u16string units = Utf16(text);
    const std::string utf8 = text.ToUtf8();
    if (parser == FinishMarker) {
        if (IsFinishMarker(text) != IsMarker(units))
            Fuzz::Fail("the marker rule", utf8, IsMarker(units) ? "a marker" : "no marker");
        return;
    }
    if (parser == AbsoluteFolderPath) {
        const bool absolute = IsAbsoluteFolderPath(text);
        if (absolute != IsFolderPathText(units)) Fuzz::Fail("the folder rule", utf8, absolute ? "taken" : "refused");
        const std::string reply = Call("GetFinishProfiles", Fuzz::AsJsonString(utf8));
        const std::string stage = Stage(reply);
        // A NUL is refused before any rule.
        const bool agrees = absolute ? stage != "folderPath"
                                     : stage == "folderPath" || (stage == "argument" && HasNul(units));
        if (!agrees) Fuzz::Fail("listing disagrees with the folder rule", utf8, reply);
        return;
    }
    const bool legal = IsProfileFileName(text);
    if (legal && !MeetsFileNameShape(units)) Fuzz::Fail("the file name rule takes a bad name", utf8, "");
    // The sandbox's file system holds names of at most 255 bytes.
    if (legal && utf8.size() > 255) Fuzz::Fail("the file name rule takes a name the sandbox cannot hold", utf8, "");
    const std::string reply = Call("OpenFinishProfile", OpenArgument(utf8, true));
    if (!legal) {
        // A name that is no JSON string the palette takes is refused before the name rule.
        const bool argument = Stage(reply) == "argument" && (HasNul(units) || utf8.size() > 4096);
        if (Stage(reply) != "profilePath" && !argument)
            Fuzz::Fail("opening takes a name the rule refuses", utf8, reply);
        return;
    }
    if (IsRefusal(reply)) {
        if (Stage(reply) != "exists") Fuzz::Fail("a legal new profile name cannot be made", utf8, reply);
        return;
    }
    const std::string listed = Call("GetFinishProfiles", Fuzz::AsJsonString("C:\\Profiles"));
    if (listed.find(JsonEscapeFinish(text).ToUtf8()) == std::string::npos)
        Fuzz::Fail("a profile made is not listed", utf8, listed);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const auto parser = static_cast<Parser>(data[0] % ParserCount);
    // Through the host's own text type: what reaches the page is valid UTF-8.
    const GS::UniString text(Fuzz::Bytes(data + 1, size - 1));
    const std::string utf8 = text.ToUtf8();

    if (!Fuzz::StartAddOnOnProject(Project)) Fuzz::Fail("the project does not start", Project, "");
    LaySandbox();
    if (!Host::SetFileRoot(SandboxRoot())) Fuzz::Fail("no sandbox", SandboxRoot(), "");
    GSErrCode result = NoError;
    Host::SendPaletteMessage(FinishPaletteGuid(), 6, &result);
    if (IsRefusal(Call("OpenFinishProfile", OpenArgument("a.json", false))))
        Fuzz::Fail("the sandbox's profile does not open", Profile, "");

    CheckRewrite(text);
    if (parser == TakeProgress) {
        CheckTakeProgressId(text);
    } else if (parser >= ProfileFileName) {
        CheckRules(parser, text);
    } else {
        const std::string name = Functions[parser];
        const std::string projectBefore = Host::SaveProjectText();
        const auto filesBefore = ListSandbox();
        const std::string stateBefore = parser == OpenProfile ? Call("GetFinishState", "") : "";
        const std::string reply = Call(name, utf8.empty() ? "" : Fuzz::AsJsonString(utf8));
        if (IsRefusal(reply)) {
            if (Host::SaveProjectText() != projectBefore)
                Fuzz::Fail("a refusal changed the project", name + " " + utf8, reply);
            const auto filesAfter = ListSandbox();
            if (filesAfter != filesBefore && reply.find("\"recoveryFile\"") == std::string::npos)
                Fuzz::Fail("a refusal changed the files", name + " " + utf8 + "\n" + reply, Shown(filesAfter));
            if (parser == OpenProfile && Call("GetFinishState", "") != stateBefore)
                Fuzz::Fail("a failed open changed the open profile", utf8, reply);
        }
    }
    RoomBookDG::DestroyInstance();
    Host::Reset();
    return 0;
}
