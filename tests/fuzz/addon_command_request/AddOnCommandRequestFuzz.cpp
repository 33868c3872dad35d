// Input: the whole input is a request text for Host::ExecuteJsonRequest, sent to the linked
// add-on started on a small project, with a test command ("Tests"/"Probe") of every schema
// keyword registered beside the add-on's own; the project and the add-on start afresh per input.
// Property: the reply is JSON and either {"succeeded":true,"result":{"addOnCommandResponse":
// {...}}} or {"succeeded":false,"error":{"code":integer,"message":text}}, nothing else; a
// request to the test command whose parameters its schema refuses never reaches Execute.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <rapidjson/document.h>

#include "../AddOnProject.hpp"
#include "../FuzzInput.hpp"
#include "TestCommand.hpp"

namespace {

const char* const Project = R"({"format": "quillmark-project", "version": 1,
  "stories": [{"index": 0, "name": "Ground floor", "level": 0.0}],
  "layers": [{"name": "Walls"}],
  "elements": [{"type": "Wall", "id": "W-1", "layer": "Walls"}]})";

bool HasExactly(const rapidjson::Value& object, std::initializer_list<const char*> names)
{
    if (!object.IsObject() || object.MemberCount() != names.size()) return false;
    for (const char* name : names)
        if (!object.HasMember(name)) return false;
    return true;
}

bool IsReplyShape(const rapidjson::Value& reply)
{
    if (!HasExactly(reply, {"succeeded", "result"}) && !HasExactly(reply, {"succeeded", "error"})) return false;
    if (!reply["succeeded"].IsBool()) return false;
    if (reply["succeeded"].GetBool())
        return reply.HasMember("result") && HasExactly(reply["result"], {"addOnCommandResponse"}) &&
               reply["result"]["addOnCommandResponse"].IsObject();
    if (!reply.HasMember("error")) return false;
    const rapidjson::Value& error = reply["error"];
    return HasExactly(error, {"code", "message"}) && error["code"].IsInt() && error["message"].IsString();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string request = Fuzz::Bytes(data, size);
    if (!Fuzz::StartAddOnOnProject(Project)) Fuzz::Fail("the project does not start", Project, "");
    const auto calls = std::make_shared<TestHost::TestCommandCalls>();
    auto probe = std::make_unique<TestHost::TestCommand>("Tests", "Probe", calls);
    probe->inputSchema = GS::UniString(TestHost::EveryKeywordSchema);
    std::unique_ptr<API_AddOnCommand> owned = std::move(probe);
    if (ACAPI_AddOnAddOnCommunication_InstallAddOnCommandHandler(owned) != NoError)
        Fuzz::Fail("the test command does not register", TestHost::EveryKeywordSchema, "");

    const std::string reply = Host::ExecuteJsonRequest(request);
    rapidjson::Document parsed;
    parsed.Parse(reply.c_str(), reply.size());
    if (parsed.HasParseError() || !IsReplyShape(parsed)) Fuzz::Fail("the reply has neither shape", request, reply);
    const bool refusedParameters =
        !parsed["succeeded"].GetBool() && parsed["error"]["code"].GetInt() == -2130313112 &&
        std::string(parsed["error"]["message"].GetString()).rfind("$.parameters.addOnCommandParameters", 0) == 0;
    if (refusedParameters && calls->executed != 0) Fuzz::Fail("refused parameters reached Execute", request, reply);
    if (calls->executed > 1) Fuzz::Fail("one request ran the command twice", request, reply);
    Host::Reset();
    return 0;
}
