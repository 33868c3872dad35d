// The host's JSON interface: one request in, one reply out, for the add-on commands.
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <exception>

#include "API/ErrorCodes.hpp"
#include "CommandSchema.hpp"
#include "Host.hpp"
#include "HostState.hpp"
#include "JsonInput.hpp"
#include "ObjectStateJson.hpp"

namespace {

const char* const ExecuteAddOnCommand = "API.ExecuteAddOnCommand";

// Why a request is turned down. The checks below fill it through a pointer and return false or
// null, and Execute turns it into the reply.
struct Refusal {
    GSErrCode code = NoError;
    std::string message;
};

// The writer escapes the message, so quotes or line breaks taken over from the request cannot
// break the reply.
std::string ErrorReply(const Refusal& refusal)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("succeeded");
    writer.Bool(false);
    writer.Key("error");
    writer.StartObject();
    writer.Key("code");
    writer.Int(static_cast<Int32>(refusal.code));
    writer.Key("message");
    writer.String(refusal.message.c_str(), static_cast<rapidjson::SizeType>(refusal.message.size()));
    writer.EndObject();
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

std::string Text(const rapidjson::Value& text) { return std::string(text.GetString(), text.GetStringLength()); }

// A member of the shape: present and of its kind, and no member the shape does not name.
bool CheckMembers(const rapidjson::Value& object, const std::string& path,
                  std::initializer_list<const char*> known, Refusal* refusal)
{
    // Stops at the first member outside the list. Whether the listed ones are present is left to
    // Member.
    for (const auto& member : object.GetObject()) {
        bool found = false;
        for (const char* name : known) found = found || Text(member.name) == name;
        if (!found) {
            *refusal = {APIERR_BADPARS, path + "." + Text(member.name) + ": unknown member"};
            return false;
        }
    }
    return true;
}

// The kind test is passed as a pointer to a Value method such as IsString. An absent member and
// one of the wrong kind get the same message, for example "$.command: a text is required".
const rapidjson::Value* Member(const rapidjson::Value& object, const char* name, bool (rapidjson::Value::*is)() const,
                               const std::string& path, const char* kind, Refusal* refusal)
{
    const auto found = object.FindMember(name);
    if (found != object.MemberEnd() && (found->value.*is)()) return &found->value;
    *refusal = {APIERR_BADPARS, path + "." + name + ": " + kind + " is required"};
    return nullptr;
}

// Names are compared exactly, case included. The result points at a command owned by the host
// state, so it holds only while that command stays registered.
const API_AddOnCommand* FindCommand(const std::string& nameSpace, const std::string& name, Refusal* refusal)
{
    // Remembers whether any command had the namespace, so that the message can tell a wrong
    // namespace from a wrong name.
    bool namespaceKnown = false;
    for (const auto& command : HostImpl::State().commands) {
        if (command->GetNamespace().ToUtf8() != nameSpace) continue;
        namespaceKnown = true;
        if (command->GetName().ToUtf8() == name) return command.get();
    }
    if (!namespaceKnown) {
        *refusal = {APIERR_BADNAME, "no add-on command namespace \"" + nameSpace + "\""};
    } else {
        *refusal = {APIERR_BADNAME, "no add-on command \"" + name + "\" in namespace \"" + nameSpace + "\""};
    }
    return nullptr;
}

bool Validate(const GS::UniString& schemaText, const rapidjson::Value& value, const std::string& path,
              std::string* error)
{
    // The schema is parsed anew for each check, and its errors are not asked for.
    rapidjson::Document schema;
    Host::ParseJsonText(schema, schemaText.ToUtf8(), true, nullptr);  // checked when the command registered
    return HostImpl::ValidateAgainstSchema(schema, value, path, error);
}

// Works from the outside in: syntax, shape, command lookup, arguments against the input schema,
// the call, then the reply against the response schema. The first failing step decides the reply,
// and the command runs only once all the checks on the request have passed.
std::string Execute(const std::string& requestText)
{
    Refusal refusal;
    rapidjson::Document request;
    Host::JsonSyntaxError syntax;
    if (!Host::ParseJsonText(request, requestText, true, &syntax))
        return ErrorReply({APIERR_BADPARS, "the request is not JSON: " + Host::DescribeJsonError(requestText, syntax)});
    if (!request.IsObject()) return ErrorReply({APIERR_BADPARS, "$: the request must be an object"});
    const rapidjson::Value* command = Member(request, "command", &rapidjson::Value::IsString, "$", "a text", &refusal);
    if (command == nullptr) return ErrorReply(refusal);
    // Tested before the other members, so a request for a different command is told that it is not
    // supported, not that its members are unknown.
    if (Text(*command) != ExecuteAddOnCommand)
        return ErrorReply({APIERR_NOTSUPPORTED, "$.command: \"" + Text(*command) + "\" is not supported; only \"" +
                                                    ExecuteAddOnCommand + "\" is"});
    if (!CheckMembers(request, "$", {"command", "parameters"}, &refusal)) return ErrorReply(refusal);

    const rapidjson::Value* parameters =
        Member(request, "parameters", &rapidjson::Value::IsObject, "$", "an object", &refusal);
    if (parameters == nullptr ||
        !CheckMembers(*parameters, "$.parameters", {"addOnCommandId", "addOnCommandParameters"}, &refusal))
        return ErrorReply(refusal);
    const rapidjson::Value* id = Member(*parameters, "addOnCommandId", &rapidjson::Value::IsObject, "$.parameters",
                                        "an object", &refusal);
    if (id == nullptr) return ErrorReply(refusal);
    const std::string idPath = "$.parameters.addOnCommandId";
    if (!CheckMembers(*id, idPath, {"commandNamespace", "commandName"}, &refusal)) return ErrorReply(refusal);
    const rapidjson::Value* nameSpace = Member(*id, "commandNamespace", &rapidjson::Value::IsString, idPath, "a text", &refusal);
    // Skipped when the namespace is missing, so that the refusal already filled in is kept; the
    // one null test below then covers both members.
    const rapidjson::Value* name =
        nameSpace == nullptr ? nullptr : Member(*id, "commandName", &rapidjson::Value::IsString, idPath, "a text", &refusal);
    if (name == nullptr) return ErrorReply(refusal);

    const std::string argumentsPath = "$.parameters.addOnCommandParameters";
    // Stands in for left-out arguments, so they are validated and passed on like a given {}. It
    // must live as long as the pointer to it is used.
    const rapidjson::Value empty(rapidjson::kObjectType);
    const rapidjson::Value* arguments = &empty;
    if (parameters->HasMember("addOnCommandParameters")) {
        arguments = &(*parameters)["addOnCommandParameters"];
        if (!arguments->IsObject()) return ErrorReply({APIERR_BADPARS, argumentsPath + ": an object is required"});
    }

    const API_AddOnCommand* found = FindCommand(Text(*nameSpace), Text(*name), &refusal);
    if (found == nullptr) return ErrorReply(refusal);
    std::string error;
    // A command without an input schema gets its arguments unchecked.
    if (const auto schema = found->GetInputParametersSchema())
        if (!Validate(*schema, *arguments, argumentsPath, &error)) return ErrorReply({APIERR_BADPARS, error});

    API_AddOnCommandContext context;
    GS::ObjectState reply;
    // A command that throws answers an error: a caller waits on every request, and a listener
    // keeps serving the next one.
    try {
        // The conversion of the arguments is inside the try as well, so an exception from it is
        // also answered as a failed command.
        reply = found->Execute(HostImpl::ObjectFromJson(*arguments), context);
    } catch (const std::exception& e) {
        return ErrorReply({APIERR_GENERAL, "the command failed: " + std::string(e.what())});
    }
    // The same text is validated and sent, so the check covers exactly what the caller receives.
    const std::string replyText = Host::ObjectStateToJson(reply);
    if (const auto schema = found->GetResponseSchema()) {
        // The schema check works on JSON values, so the text is parsed back for it.
        rapidjson::Document replyJson;
        replyJson.Parse(replyText.c_str(), replyText.size());
        if (!Validate(*schema, replyJson, "$.result.addOnCommandResponse", &error)) {
            // The command has already run at this point; it is told of the breach before the
            // caller gets an error in place of the reply.
            found->OnResponseValidationFailed(reply);
            return ErrorReply({APIERR_GENERAL, "the command's reply breaks its response schema: " + error});
        }
    }
    // The reply text is already JSON and goes in as it stands; writing it as a string value would
    // quote and escape it.
    return "{\"succeeded\":true,\"result\":{\"addOnCommandResponse\":" + replyText + "}}";
}

}  // namespace

namespace Host {

std::string ExecuteJsonRequest(const std::string& requestText) { return Execute(requestText); }

}  // namespace Host
