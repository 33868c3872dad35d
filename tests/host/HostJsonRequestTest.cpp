// The add-on command registry's schema check and the host's JSON interface.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "API/ErrorCodes.hpp"
#include "HostTest.hpp"
#include "TestCommand.hpp"

namespace {

using TestHost::CommandRequestText;
using TestHost::TestCommand;
using TestHost::TestCommandCalls;

// Sends JSON requests to the host and compares the reply texts, together with counters that show
// whether the installed test command really ran. Schemas are checked when a command is registered.
// A request then has to pass the checks of its shape, of the command's name and of the input
// schema before Execute is called, and the reply is held against the response schema afterwards.
// Tests set up a command first and install it last, because installing hands it over to the
// registry.
const std::string Refused = R"({"succeeded":false,"error":{"code":-2130313112,"message":")";

class HostJsonRequestTest : public TestHost::HostTest {
protected:
    // Shared with the command, so the counters can still be read after the command has gone to the
    // registry.
    std::shared_ptr<TestCommandCalls> calls = std::make_shared<TestCommandCalls>();

    // The namespace and the default name are the ones most requests below address.
    std::unique_ptr<TestCommand> Make(const char* name = "Probe")
    {
        return std::make_unique<TestCommand>("Tests", name, calls);
    }

    void Install(std::unique_ptr<TestCommand> command)
    {
        // The install function takes a unique_ptr to the base class by reference and empties it on
        // success. A unique_ptr to TestCommand cannot bind to that, so ownership moves to a base
        // pointer first.
        std::unique_ptr<API_AddOnCommand> owned = std::move(command);
        ASSERT_EQ(ACAPI_AddOnAddOnCommunication_InstallAddOnCommandHandler(owned), NoError);
    }
};

TEST_F(HostJsonRequestTest, RegistrationRefusesSchemasOutsideTheSubset)
{
    // Picks which of the command's three schema texts a row replaces.
    enum Slot { Input, Definitions, Response };
    struct Case {
        Slot slot;
        const char* schema;
        bool accepted;
    };
    // Unsupported keywords are refused at any depth shown here, such as $ref under properties or
    // enum under items. Definitions have to be an object of named schemas, so a list is refused
    // although its element would pass.
    const Case cases[] = {
        {Input, TestHost::EveryKeywordSchema, true},
        {Definitions, R"({"point":{"type":"object","required":["x"]}})", true},
        {Response, R"({"type":"object","properties":{"ok":{"type":"boolean"}}})", true},
        {Input, "{\"type\":", false},
        {Input, R"({"type":"object","pattern":"a+"})", false},
        {Input, R"({"type":"null"})", false},
        {Input, R"({"type":["string","number"]})", false},
        {Input, R"({"additionalProperties":true})", false},
        {Input, R"({"minLength":-1})", false},
        {Input, R"({"required":"name"})", false},
        {Input, R"({"properties":{"a":{"$ref":"#/point"}}})", false},
        {Input, R"({"items":{"enum":[1]}})", false},
        {Input, "[]", false},
        {Definitions, R"([{"type":"object"}])", false},
        {Definitions, R"({"point":{"format":"uuid"}})", false},
        {Response, R"({"type":"object","oneOf":[]})", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.schema);
        // A name of its own for each row keeps registrations from getting in each other's way.
        auto command = Make(("Probe" + std::to_string(n++)).c_str());
        (c.slot == Input ? command->inputSchema : c.slot == Definitions ? command->definitions : command->responseSchema) =
            GS::UniString(c.schema);
        std::unique_ptr<API_AddOnCommand> owned = std::move(command);
        // Remembers the object's address, to check that a refusal leaves this very command in
        // owned.
        const API_AddOnCommand* raw = owned.get();
        const GSErrCode result = ACAPI_AddOnAddOnCommunication_InstallAddOnCommandHandler(owned);
        EXPECT_EQ(result, c.accepted ? NoError : APIERR_BADPARS);
        // A refused command stays with the caller.
        EXPECT_EQ(owned.get(), c.accepted ? nullptr : raw);
    }
    // Equals the number of accepted rows above, so refused commands left nothing in the registry.
    EXPECT_EQ(Host::GetAddOnCommands().size(), 3u);
}

// Per keyword of the schema one parameter object it accepts and one it refuses; a refused one
// never reaches Execute and names the path and the rule.
TEST_F(HostJsonRequestTest, ParametersAreCheckedAgainstTheInputSchemaBeforeExecute)
{
    auto command = Make();
    command->inputSchema = GS::UniString(TestHost::EveryKeywordSchema);
    Install(std::move(command));
    struct Case {
        const char* parameters;  // "" leaves addOnCommandParameters out
        const char* refusal;     // "" when accepted
    };
    // The refusals are pieces of the JSON reply as sent, so quotes inside a message appear with
    // their backslash. An integer is judged by value, which lets 3.0 pass and stops 2.5. 1e400
    // lies beyond the largest double, about 1.8e308, and already fails when the number is read.
    const Case cases[] = {
        {R"({"name":"ab"})", ""},
        {R"({})", R"($.parameters.addOnCommandParameters: required member \"name\" is missing)"},
        {"", R"($.parameters.addOnCommandParameters: required member \"name\" is missing)"},
        {R"({"name":"ab","extra":1})", "$.parameters.addOnCommandParameters.extra: not allowed (additionalProperties"},
        {R"({"name":"a"})", ".name: at least 2 characters required (minLength), 1 given"},
        {R"({"name":"жё"})", ""},  // two characters, four bytes
        {R"({"name":"ж"})", ".name: at least 2 characters required (minLength), 1 given"},
        {R"({"name":7})", ".name: must be of type string"},
        {R"({"name":"ab","count":3})", ""},
        {R"({"name":"ab","count":3.0})", ""},
        {R"({"name":"ab","count":2.5})", ".count: must be of type integer"},
        {R"({"name":"ab","ratio":1})", ""},
        {R"({"name":"ab","ratio":"1.5"})", ".ratio: must be of type number"},
        {R"({"name":"ab","ratio":1e400})", "Number too big"},
        {R"({"name":"ab","flag":false})", ""},
        {R"({"name":"ab","flag":0})", ".flag: must be of type boolean"},
        {R"({"name":"ab","tags":["x","y"]})", ""},
        {R"({"name":"ab","tags":"x"})", ".tags: must be of type array"},
        {R"({"name":"ab","tags":[]})", ".tags: at least 1 items required (minItems), 0 given"},
        {R"({"name":"ab","tags":["x",""]})", ".tags[1]: at least 1 characters required (minLength)"},
        {R"({"name":"ab","tags":["x",2]})", ".tags[1]: must be of type string"},
        {R"({"name":"ab","point":{"x":1.5}})", ""},
        {R"({"name":"ab","point":[]})", ".point: must be of type object"},
        {R"({"name":"ab","point":{}})", R"(.point: required member \"x\" is missing)"},
        {R"({"name":"ab","point":{"x":1,"y":2}})", ".point.y: not allowed (additionalProperties is false)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parameters);
        // The counter runs on across the rows, so each compares with its own starting value.
        const int before = calls->executed;
        const std::string reply = Host::ExecuteJsonRequest(CommandRequestText("Tests", "Probe", c.parameters));
        if (*c.refusal == '\0') {
            // The command echoes its parameters and the whole text is compared, so an accepted row
            // has to be written exactly as the host prints JSON, without spaces.
            EXPECT_EQ(reply, std::string(R"({"succeeded":true,"result":{"addOnCommandResponse":{"echo":)") +
                                 c.parameters + "}}}");
            EXPECT_EQ(calls->executed, before + 1);
        } else {
            // Refused ends at the opening quote of the message, so this checks the code and the
            // frame; the message itself is searched next.
            EXPECT_EQ(reply.compare(0, Refused.size(), Refused), 0) << reply;
            EXPECT_NE(reply.find(c.refusal), std::string::npos) << reply;
            EXPECT_EQ(calls->executed, before);
        }
    }
}

TEST_F(HostJsonRequestTest, RequestsOfAnotherShapeAreRefused)
{
    // Installed so that no refusal below is due to an empty registry; just the last two rows ask
    // for a command that does not exist.
    Install(Make());
    // A correct id, so that the extra member "id" is the only thing wrong in the row using it.
    const std::string probe = R"({"addOnCommandId":{"commandNamespace":"Tests","commandName":"Probe"}})";
    struct Case {
        std::string request;
        const char* reply;  // its start: code and the message's beginning
    };
    // Malformed requests answer -2130313112, an unsupported host command -2130312313, and an
    // unknown namespace or command name -2130313113.
    const Case cases[] = {
        {"{\"command\":", R"({"succeeded":false,"error":{"code":-2130313112,"message":"the request is not JSON: line 1)"},
        {"[]", R"({"succeeded":false,"error":{"code":-2130313112,"message":"$: the request must be an object")"},
        {R"({"parameters":{}})", R"({"succeeded":false,"error":{"code":-2130313112,"message":"$.command: a text is required")"},
        {R"({"command":"API.GetProductInfo","parameters":{}})",
         R"({"succeeded":false,"error":{"code":-2130312313,"message":"$.command: \"API.GetProductInfo\" is not supported)"},
        {R"({"command":"API.ExecuteAddOnCommand"})",
         R"({"succeeded":false,"error":{"code":-2130313112,"message":"$.parameters: an object is required")"},
        {R"({"command":"API.ExecuteAddOnCommand","parameters":)" + probe + R"(,"id":1})",
         R"({"succeeded":false,"error":{"code":-2130313112,"message":"$.id: unknown member")"},
        {R"({"command":"API.ExecuteAddOnCommand","parameters":{"addOnCommandId":{"commandNamespace":"Tests"}}})",
         R"({"succeeded":false,"error":{"code":-2130313112,"message":"$.parameters.addOnCommandId.commandName: a text is required")"},
        {CommandRequestText("Tests", "Probe", "[1]"),
         R"({"succeeded":false,"error":{"code":-2130313112,"message":"$.parameters.addOnCommandParameters: an object is required")"},
        {CommandRequestText("Other", "Probe", "{}"),
         R"({"succeeded":false,"error":{"code":-2130313113,"message":"no add-on command namespace \"Other\""}})"},
        {CommandRequestText("Tests", "Nope", "{}"),
         R"({"succeeded":false,"error":{"code":-2130313113,"message":"no add-on command \"Nope\" in namespace \"Tests\""}})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        const std::string reply = Host::ExecuteJsonRequest(c.request);
        // Compares only as many characters as the row gives, so a row may stop before the details
        // of a message.
        EXPECT_EQ(reply.compare(0, std::string(c.reply).size(), c.reply), 0) << reply;
    }
    EXPECT_EQ(calls->executed, 0);
}

// A command that answers with its own error reply has still been run: the interface succeeded.
TEST_F(HostJsonRequestTest, ACommandsErrorReplyIsASuccessOfTheInterface)
{
    auto command = Make();
    // The error is part of the command's own answer and comes back under result, unchanged.
    command->reply = GS::ObjectState{{"error", GS::ObjectState{{"code", static_cast<Int32>(APIERR_BADPARS)}}},
                                     {"message", "name is required"}};
    Install(std::move(command));
    EXPECT_EQ(Host::ExecuteJsonRequest(CommandRequestText("Tests", "Probe", "")),
              R"({"succeeded":true,"result":{"addOnCommandResponse":)"
              R"({"error":{"code":-2130313112},"message":"name is required"}}})");
    EXPECT_EQ(calls->executed, 1);
}

TEST_F(HostJsonRequestTest, ACommandThatThrowsAnswersAGeneralError)
{
    auto command = Make();
    command->throws = true;
    Install(std::move(command));
    // The exception does not reach the caller: its text ends up in the message, after "the command
    // failed: ".
    EXPECT_EQ(Host::ExecuteJsonRequest(CommandRequestText("Tests", "Probe", "")),
              R"({"succeeded":false,"error":{"code":-2130313215,"message":"the command failed: out of order"}})");
}

// The schema check belongs to the interface; a direct call reaches the command's own checks.
TEST_F(HostJsonRequestTest, RunAddOnCommandCallsExecuteWithoutTheSchema)
{
    auto command = Make();
    // This schema would refuse {"other":1} because name is missing; the echo shows that Execute
    // received it all the same.
    command->inputSchema = GS::UniString(TestHost::EveryKeywordSchema);
    Install(std::move(command));
    GS::ObjectState reply;
    std::string error;
    ASSERT_TRUE(Host::RunAddOnCommand("Probe", GS::ObjectState{{"other", 1}}, &reply, &error)) << error;
    EXPECT_EQ(Host::ObjectStateToJson(reply), R"({"echo":{"other":1}})");
}

TEST_F(HostJsonRequestTest, AReplyBreakingTheResponseSchemaIsReportedToTheCommand)
{
    auto command = Make();
    // The command's usual reply is an echo without the member ok, which is enough to break this
    // schema.
    command->responseSchema = GS::UniString(R"({"type":"object","required":["ok"]})");
    Install(std::move(command));
    const std::string reply = Host::ExecuteJsonRequest(CommandRequestText("Tests", "Probe", "{}"));
    EXPECT_EQ(reply, R"({"succeeded":false,"error":{"code":-2130313215,"message":"the command's reply breaks its )"
                     R"(response schema: $.result.addOnCommandResponse: required member \"ok\" is missing"}})");
    // The reply can be checked only after Execute has run, so the command is told that its answer
    // was turned down.
    EXPECT_EQ(calls->responseRefused, 1);
}

}  // namespace
