#pragma once
// An add-on command of the tests' own: its schemas and reply are set by the test, and it
// counts the calls of Execute, so a test sees whether a request reached it.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "API/AddOnCommands.hpp"
#include "GS/ObjectState.hpp"
#include "Host.hpp"

namespace TestHost {

// A command's parameters or reply as JSON, and the error reply of the add-on's commands.
inline std::string Json(const GS::ObjectState& state) { return Host::ObjectStateToJson(state); }

inline GS::ObjectState Params(const std::string& json)
{
    GS::ObjectState state;
    std::string error;
    EXPECT_TRUE(Host::ObjectStateFromJson(json, &state, &error)) << error;
    return state;
}

inline std::string Error(Int32 code, const std::string& message)
{
    return "{\"error\":{\"code\":" + std::to_string(code) + "},\"message\":\"" + message + "\"}";
}

// Every keyword of the schema subset the host understands.
inline const char* const EveryKeywordSchema = R"({"type":"object","description":"every keyword",
  "properties":{
    "name":{"type":"string","minLength":2,"description":"at least two characters"},
    "count":{"type":"integer"},
    "ratio":{"type":"number"},
    "flag":{"type":"boolean"},
    "tags":{"type":"array","minItems":1,"items":{"type":"string","minLength":1}},
    "point":{"type":"object","properties":{"x":{"type":"number"}},"required":["x"],"additionalProperties":false}},
  "required":["name"],"additionalProperties":false})";

// The answers every test command shares: no schemas, the main thread, a process window, and
// nothing done when a reply breaks its schema. Subclasses give the names and Execute.
class PlainCommand : public API_AddOnCommand {
public:
    GS::Optional<GS::UniString> GetSchemaDefinitions() const override { return {}; }
    GS::Optional<GS::UniString> GetInputParametersSchema() const override { return {}; }
    GS::Optional<GS::UniString> GetResponseSchema() const override { return {}; }
    API_AddOnCommandExecutionPolicy GetExecutionPolicy() const override { return API_AddOnCommandRunsOnMainThread; }
    bool IsProcessWindowVisible() const override { return true; }
    void OnResponseValidationFailed(const GS::ObjectState&) const override {}
};

struct TestCommandCalls {
    int executed = 0;
    int responseRefused = 0;
};

class TestCommand : public PlainCommand {
public:
    TestCommand(std::string nameSpace, std::string name, std::shared_ptr<TestCommandCalls> calls)
        : nameSpace_(std::move(nameSpace)), name_(std::move(name)), calls_(std::move(calls))
    {
    }
    GS::Optional<GS::UniString> inputSchema;
    GS::Optional<GS::UniString> definitions;
    GS::Optional<GS::UniString> responseSchema;
    // Set: Execute answers with it; otherwise it echoes its parameters as {"echo": {...}}.
    GS::Optional<GS::ObjectState> reply;
    bool throws = false;

    GS::String GetName() const override { return GS::UniString(name_); }
    GS::String GetNamespace() const override { return GS::UniString(nameSpace_); }
    GS::Optional<GS::UniString> GetSchemaDefinitions() const override { return definitions; }
    GS::Optional<GS::UniString> GetInputParametersSchema() const override { return inputSchema; }
    GS::Optional<GS::UniString> GetResponseSchema() const override { return responseSchema; }
    GS::ObjectState Execute(const GS::ObjectState& parameters, API_AddOnCommandContext&) const override
    {
        ++calls_->executed;
        if (throws) throw std::runtime_error("out of order");
        return reply ? *reply : GS::ObjectState{{"echo", parameters}};
    }
    void OnResponseValidationFailed(const GS::ObjectState&) const override { ++calls_->responseRefused; }

private:
    std::string nameSpace_;
    std::string name_;
    std::shared_ptr<TestCommandCalls> calls_;
};

// A request of the host's JSON interface for the command; parameters is JSON text or empty
// (left out).
inline std::string CommandRequestText(const std::string& nameSpace, const std::string& name,
                                      const std::string& parameters)
{
    std::string request = R"({"command":"API.ExecuteAddOnCommand","parameters":{"addOnCommandId":{"commandNamespace":")" +
                          nameSpace + R"(","commandName":")" + name + R"("})";
    if (!parameters.empty()) request += R"(,"addOnCommandParameters":)" + parameters;
    return request + "}}";
}

}  // namespace TestHost
