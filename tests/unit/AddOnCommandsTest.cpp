// The add-on commands as the host registers and runs them: the shared readers and replies,
// registration, the classification and property description commands, and the specification,
// synchronisation and health commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "API/Classifications.hpp"
#include "API/ErrorCodes.hpp"
#include "AddOnModule.hpp"
#include "AddOnTest.hpp"
#include "HostCalls.hpp"
#include "HostDialogs.hpp"
#include "HostEditing.hpp"
#include "HostInput.hpp"
#include "HostMonitoring.hpp"
#include "HostUndo.hpp"
#include "ProjectModel.hpp"
#include "SyncSettings.hpp"
#include "TestCommand.hpp"
#include "json_commands/AddOnCommands.hpp"
#include "json_commands/PropertyCommands.hpp"
#include "json_commands/RoomBookCommands.hpp"
#include "json_commands/SpecCommands.hpp"

namespace {

// The codes are written out as signed numbers instead of taken from the host's constants, so the
// tests compare with what a caller reads in the JSON reply, and a code that came out differently
// would show as a failure.
constexpr Int32 BadParameters = -2130313112;
constexpr Int32 BadId = -2130313115;
constexpr Int32 General = -2130313215;
// The fixture's Walls/Finish definition, whose description is "old" before a test changes it.
// Several tests compare with that text, so it has to stay the same in the project file.
const char* const WallsFinish = "5D000000-0000-4000-8000-000000000001";
const char* const OtherFinish = "5D000000-0000-4000-8000-000000000002";
// Classification system that exists in the fixture. The failure tests use the same GUID with
// another ending to name a system the project does not have.
const char* const SystemGuid = "5C000000-0000-4000-8000-000000000001";

using TestHost::Error;
using TestHost::Json;
using TestHost::Params;

// Each test calls Start (or starts the add-on by hand), sends commands with Run and then looks at
// the reply and at the host's project, report or undo history. The settings state and the
// documents folder are set up per test, so no test reads the settings of another.
class AddOnCommandsTest : public TestHost::AddOnTest {
protected:
    // The base set-up has to come first because the rest works on the host it prepares. The
    // documents folder is pointed at a fresh temporary directory before any add-on starts, so a
    // settings file is looked for there and not in the user's real folder.
    void SetUp() override
    {
        TestHost::AddOnTest::SetUp();
        ResetSyncSettingsState();
        folder = TestHost::MakeTempDir();
        Host::SetSpecialFolder(API_UserDocumentsFolderID, folder);
    }

    // The settings state is cleared again before the base class takes the host down, so tests of
    // other fixtures do not inherit the values read here.
    void TearDown() override
    {
        ResetSyncSettingsState();
        TestHost::AddOnTest::TearDown();
    }

    // Loads the project (none: an empty one) and starts the add-on as the host does.
    void Start(const std::string& fixture = "addon_commands.json")
    {
        // With an empty name nothing is loaded and the project stays as the host holds it. Tests
        // that want it empty after an earlier load call Host::Reset first.
        if (!fixture.empty()) Load(fixture);
        // The resources alone were loaded for the test; the add-on now starts in their place.
        if (Host::IsModuleLoaded()) Host::UnloadModule();
        std::string error;
        // A fatal assertion leaves only this helper. The calling test goes on, so a failed start
        // is usually followed by further failures, and this first one is the one to read.
        ASSERT_TRUE(TestHost::StartLinkedAddOn(nullptr, &error)) << error;
        // Lines reported during the start are dropped, so a test sees only what its own commands
        // report. A test about start-up messages must start the add-on itself, as the refused
        // registration test does.
        Host::ClearReport();
    }

    // Hands the parameters straight to the command, without the schema check of the JSON
    // interface, so the command's own checks can be reached. The expectation covers only that the
    // command ran: an error reply counts as a run, and the caller compares the reply.
    static GS::ObjectState Run(const char* name, const std::string& json = "{}")
    {
        GS::ObjectState reply;
        std::string error;
        EXPECT_TRUE(Host::RunAddOnCommand(name, Params(json), &reply, &error)) << error;
        return reply;
    }

    // Reads the description through the host's API and not from a command's reply, so it shows
    // what is really stored. A failure armed for ACAPI_Property_GetPropertyDefinition would hit
    // this call too and must be disarmed before.
    static std::string Description(const char* guid)
    {
        API_PropertyDefinition definition;
        definition.guid = APIGuidFromString(guid);
        EXPECT_EQ(ACAPI_Property_GetPropertyDefinition(definition), NoError);
        return definition.description.ToUtf8();
    }

    std::string folder;
};

// Length alone does not decide. The text with an opening brace and a trailing space has 38
// characters, just like a properly braced one, and the text with the shifted hyphen still has 36,
// yet both are refused. Surrounding spaces are not trimmed.
TEST(AddOnCommandHelpers, IsGuidTextAcceptsOnlyTheHyphenatedFormWithOrWithoutBraces)
{
    struct Case {
        const char* text;
        bool accepted;
    };
    const Case cases[] = {
        {"5d000000-0000-4000-8000-00000000abcd", true},
        {"5D000000-0000-4000-8000-00000000ABCD", true},
        {"{5D000000-0000-4000-8000-00000000ABCD}", true},
        {" 5D000000-0000-4000-8000-00000000ABCD", false},
        {"5D000000-0000-4000-8000-00000000ABCD ", false},
        {"{5D000000-0000-4000-8000-00000000ABCD", false},
        {"{5D000000-0000-4000-8000-00000000ABCD ", false},
        {"5D0000000-000-4000-8000-00000000ABCD", false},  // a hyphen one place later
        {"5D000000000040008000000000000000ABCD", false},
        {"5D000000000040008000000000ABCD", false},
        {"5D000000-0000-4000-8000-00000000ABCG", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsGuidText(c.text), c.accepted) << "\"" << c.text << "\"";
}

// "present" tells whether the member is an array at all, "error" whether an entry was not a text.
// For ["a", 2, "c"] the read is present with an error and keeps only "a". An object or a single
// text reads like a missing member, without an error, so a caller cannot tell these apart from the
// result.
TEST(AddOnCommandHelpers, ReadTextArrayParameterStopsAtTheFirstValueThatIsNotAText)
{
    struct Case {
        const char* json;
        bool present;
        GSErrCode error;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {R"({"names": ["a", "b"]})", true, NoError, {"a", "b"}},
        {R"({"names": []})", true, NoError, {}},
        {R"({"names": ["a", 2, "c"]})", true, -7003, {"a"}},
        {R"({"names": {"a": "b"}})", false, NoError, {}},
        {R"({"names": "a"})", false, NoError, {}},
        {R"({"other": ["a"]})", false, NoError, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        GS::Array<GS::UniString> texts;
        const TextArrayRead read = ReadTextArrayParameter(Params(c.json), "names", texts);
        EXPECT_EQ(read.present, c.present);
        EXPECT_EQ(read.error, c.error);
        std::vector<std::string> got;
        for (const GS::UniString& t : texts) got.push_back(t.ToUtf8());
        EXPECT_EQ(got, c.texts);
    }
}

TEST(AddOnCommandHelpers, ErrorReplyCarriesTheSignedCodeBesideTheMessage)
{
    // The host's code has its top bit set, so the reply must carry it as a signed number: read as
    // unsigned, the same bits would give 2164654184 instead of -2130313112.
    EXPECT_EQ(Json(MakeCommandError(APIERR_BADPARS, "bad")), Error(BadParameters, "bad"));
    EXPECT_EQ(Json(MakeCommandSuccess()), "{\"success\":true}");
}

TEST(AddOnCommandHelpers, ValueListsComeOutInUniStringOrderWhateverTheInsertionOrder)
{
    // A hash table promises no order, so the list has to be sorted to give the same reply each
    // time. The order goes by character code: "B" (66) comes before "a" (97), and both before the
    // keys that start with "{" (123). An order that ignored case would put "a" first.
    GS::HashTable<GS::UniString, GS::UniString> values;
    for (const char* name : {"{@property:b}", "{@gdl:z}", "{@property:a}", "B", "a"}) values.Add(name, GS::UniString("v") + name);
    GS::ObjectState holder;
    holder.Add("list", SpecValueMap_ToList(values));
    EXPECT_EQ(Json(holder), R"({"list":[{"name":"B","value":"vB"},{"name":"a","value":"va"},)"
                            R"({"name":"{@gdl:z}","value":"v{@gdl:z}"},{"name":"{@property:a}","value":"v{@property:a}"},)"
                            R"({"name":"{@property:b}","value":"v{@property:b}"}]})");
}

// Names are compared in lower case without key decoration, so a parameter key and a plain name
// lead to the same definition. The prefix and the braces are dropped independently:
// "Walls/FINISH}}" has no prefix and loses both braces.
TEST(AddOnCommandHelpers, NormalizePropertyNameDropsTheKeyPrefixAndClosingBraces)
{
    EXPECT_EQ(NormalizePropertyName("{@property:Walls/Finish}").ToUtf8(), "walls/finish");
    EXPECT_EQ(NormalizePropertyName("Walls/FINISH}}").ToUtf8(), "walls/finish");
    EXPECT_EQ(NormalizePropertyName("walls/finish").ToUtf8(), "walls/finish");
}

// A command of the add-on's namespace registered before the add-on starts makes the host refuse
// the add-on's own command of that name.
class Squatter : public TestHost::PlainCommand {
public:
    // The clash needs both parts to match, this name and the namespace below. If the add-on's
    // command is renamed, this has to follow or the registration test no longer meets a refusal.
    GS::String GetName() const override { return "Spec"; }
    GS::String GetNamespace() const override { return "QuillmarkCommand"; }
    GS::ObjectState Execute(const GS::ObjectState&, API_AddOnCommandContext&) const override { return {}; }
};

TEST_F(AddOnCommandsTest, NineCommandsRegisterInTableOrderWithTheSharedAnswers)
{
    Start();
    std::vector<std::string> names;
    for (const Host::CommandInfo& command : Host::GetAddOnCommands()) {
        EXPECT_EQ(command.nameSpace, "QuillmarkCommand");
        names.push_back(command.name.ToUtf8());
    }
    // The host lists the commands in the order of registration, so this also fixes the order of
    // the add-on's table. A new command has to be added here, in the list of command classes below
    // and in the count of the refused registration test.
    const std::vector<std::string> expected = {
        "FavoritesList", "RoomBook", "Favorite_CreateOtd", "Roombook_CheckFinishConfiguration", "Spec", "SyncAll",
        "Health",        "CreateClassificationItem",      "SetPropertyDescription"};
    EXPECT_EQ(names, expected);
    EXPECT_EQ(Host::GetReportText(), "");
}

TEST_F(AddOnCommandsTest, RefusedRegistrationIsReportedAndTheOthersStillRegister)
{
    // Start is not used here: it would clear the report that holds the refusal. The module is
    // unloaded first so that the other command can take the name before the add-on starts and
    // registers its own.
    Load("addon_commands.json");
    Host::UnloadModule();
    std::unique_ptr<API_AddOnCommand> squatter = std::make_unique<Squatter>();
    ASSERT_EQ(ACAPI_AddOnAddOnCommunication_InstallAddOnCommandHandler(squatter), NoError);
    std::string error;
    ASSERT_TRUE(TestHost::StartLinkedAddOn(nullptr, &error)) << error;
    // The report names the command's class, while the clash is about its registered name "Spec".
    // The host answers a name already taken with the code for bad parameters.
    EXPECT_NE(Host::GetReportText().find("Failed to register SpecCommand, error: -2130313112"), std::string::npos)
        << Host::GetReportText();
    EXPECT_EQ(TestHost::Occurrences(Host::GetReportText(), "Failed to register"), 1u);
    EXPECT_EQ(Host::GetAddOnCommands().size(), 9u);  // the squatter and the eight others
}

TEST(AddOnCommandClasses, EveryCommandGivesTheSharedAnswersAndOnlyFourHaveAnInputSchema)
{
    struct Case {
        std::unique_ptr<API_AddOnCommand> command;
        bool schema;
    };
    // Filled by push_back because a braced initializer list copies its elements, and a Case that
    // owns its command through a unique_ptr cannot be copied.
    std::vector<Case> cases;
    cases.push_back({std::make_unique<RoomBookGetFavoritesCommand>(), false});
    cases.push_back({std::make_unique<RoomBookCommand>(), true});
    cases.push_back({std::make_unique<RoomBookCreateFavoriteCommand>(), false});
    cases.push_back({std::make_unique<RoomBookCheckFinishConfigCommand>(), false});
    cases.push_back({std::make_unique<SpecCommand>(), true});
    cases.push_back({std::make_unique<SyncAllCommand>(), false});
    cases.push_back({std::make_unique<HealthCommand>(), false});
    cases.push_back({std::make_unique<RoomBookCreateClassificationItemCommand>(), true});
    cases.push_back({std::make_unique<RoomBookSetPropertyDescriptionCommand>(), true});
    for (const Case& c : cases) {
        const API_AddOnCommand& command = *c.command;
        SCOPED_TRACE(command.GetName().ToUtf8());
        EXPECT_EQ(command.GetNamespace(), "QuillmarkCommand");
        EXPECT_FALSE(command.GetSchemaDefinitions().has_value());
        EXPECT_FALSE(command.GetResponseSchema().has_value());
        // The commands with a schema are the same four whose refusals the schema test at the end
        // of the file checks. A command that gains a schema needs true above and cases there.
        EXPECT_EQ(command.GetInputParametersSchema().has_value(), c.schema);
        EXPECT_EQ(command.GetExecutionPolicy(), 1);
        EXPECT_TRUE(command.IsProcessWindowVisible());
    }
}

TEST_F(AddOnCommandsTest, CreateClassificationItemFailuresInOrder)
{
    Start();
    const std::string system = std::string("\"systemGuid\": \"") + SystemGuid + "\"";
    const std::string rest = R"("itemId": "B", "itemName": "n", "itemDescription": "d")";
    struct Case {
        std::string params;
        const char* failCall;
        std::string reply;
    };
    // The first case has both a bad systemGuid and no itemId, and the missing member is what gets
    // reported: presence is checked before the form of the GUID. A well-formed GUID of an unknown
    // system passes the command's own checks and is refused by the host, whose code goes into the
    // reply.
    const std::vector<Case> cases = {
        {R"({"systemGuid": "x", "itemName": "n", "itemDescription": "d"})", nullptr,
         Error(BadParameters, "systemGuid, itemId, itemName and itemDescription are required")},
        {R"({"systemGuid": 5, "itemId": "B", "itemName": "n", "itemDescription": "d"})", nullptr,
         Error(BadParameters, "systemGuid, itemId, itemName and itemDescription are required")},
        {"{\"systemGuid\": \"not a guid\", " + rest + "}", nullptr, Error(BadParameters, "systemGuid is invalid")},
        {"{\"systemGuid\": \"5C000000-0000-4000-8000-0000000000FF\", " + rest + "}", nullptr,
         Error(BadId, "ACAPI_Classification_CreateClassificationItem failed")},
        {"{" + system + ", " + rest + "}", "ACAPI_Classification_CreateClassificationItem",
         Error(General, "ACAPI_Classification_CreateClassificationItem failed")},
    };
    const size_t items = Host::GetProject().classificationItems.GetSize();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        // Nothing in this loop disarms the failure, so the case that arms it stands last. A case
        // added after it could meet the failure as well.
        if (c.failCall != nullptr) Host::FailHostCall(c.failCall, APIERR_GENERAL);
        EXPECT_EQ(Json(Run("CreateClassificationItem", c.params)), c.reply);
    }
    // Compared once after all cases: a single item left behind by any of the refused calls would
    // make the count differ.
    EXPECT_EQ(Host::GetProject().classificationItems.GetSize(), items);
}

TEST_F(AddOnCommandsTest, CreateClassificationItemMakesARootOrAChildItemWithoutAnUndoStep)
{
    Start();
    // The system GUID is given in braces here and without them in the failure cases, so both
    // accepted forms reach the command.
    const std::string base = std::string("{\"systemGuid\": \"{") + SystemGuid +
                             R"(}", "itemId": "B", "itemName": "Bee", "itemDescription": "about B")";
    // No parent and an empty parent text both mean a root item, stored with the null GUID as its
    // parent. The three runs use the same itemId in the same project, so a repeated ID is not
    // refused.
    for (const char* parent : {"", R"(, "parentItemGuid": "")", R"(, "parentItemGuid": "5C000000-0000-4000-8000-000000000002")"}) {
        SCOPED_TRACE(parent);
        const GS::ObjectState reply = Run("CreateClassificationItem", base + parent + "}");
        GS::UniString guidText;
        ASSERT_TRUE(reply.Get("itemGuid", guidText)) << Json(reply);
        EXPECT_TRUE(IsGuidText(guidText));
        const Host::Model::ClassificationItem* item =
            Host::Model::FindClassificationItem(Host::GetProject(), APIGuidFromString(guidText));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->system, APIGuidFromString(SystemGuid));
        EXPECT_EQ(item->name, "Bee");
        EXPECT_EQ(item->description, "about B");
        const bool child = std::string(parent).find("0002") != std::string::npos;
        EXPECT_EQ(item->parent, child ? APIGuidFromString("5C000000-0000-4000-8000-000000000002") : APINULLGuid);
    }
    EXPECT_TRUE(Host::GetUndoSteps().empty());
}

TEST_F(AddOnCommandsTest, SetPropertyDescriptionFailuresInOrder)
{
    Start();
    struct Case {
        std::string params;
        const char* failCall;
        // How many calls of failCall still succeed once the failure is armed. With 0 the first one
        // fails; with 1 the command's lookup of the definition works and only the read-back after
        // the change fails, which is why that case ends with "x" stored.
        Int32 failAfter;
        std::string reply;
        const char* walls;  // the description of Walls/Finish afterwards
    };
    const std::vector<Case> cases = {
        {R"({"name": "Walls/Finish"})", nullptr, 0, Error(BadParameters, "description is required"), "old"},
        {R"({"name": "Walls/Finish", "description": 3})", nullptr, 0, Error(BadParameters, "description is required"),
         "old"},
        {R"({"description": "x"})", nullptr, 0, Error(BadParameters, "propertyGuid or name is required"), "old"},
        {R"({"description": "x", "propertyGuid": "5D00"})", nullptr, 0, Error(BadParameters, "propertyGuid is invalid"),
         "old"},
        {R"({"description": "x", "name": "Walls/Nothing"})", nullptr, 0,
         Error(BadId, "Property definition not found: Walls/Nothing"), "old"},
        {R"({"description": "x", "propertyGuid": "5D000000-0000-4000-8000-0000000000FF"})", nullptr, 0,
         Error(BadId, "ACAPI_Property_GetPropertyDefinition failed"), "old"},
        {R"({"description": "x", "name": "Walls/Finish"})", "ACAPI_Property_ChangePropertyDefinition", 0,
         Error(General, "ACAPI_Property_ChangePropertyDefinition failed"), "old"},
        // The change stays made when only the read-back fails.
        {R"({"description": "x", "name": "Walls/Finish"})", "ACAPI_Property_GetPropertyDefinition", 1,
         Error(General, "Read-back ACAPI_Property_GetPropertyDefinition failed"), "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        // A fresh project for each case: the read-back case really changes the description, and
        // without the reset a case after it would no longer start from "old".
        Host::Reset();
        Start();
        if (c.failCall != nullptr) Host::FailHostCall(c.failCall, APIERR_GENERAL, c.failAfter);
        EXPECT_EQ(Json(Run("SetPropertyDescription", c.params)), c.reply);
        // Description below calls ACAPI_Property_GetPropertyDefinition itself, so a failure still
        // armed for that call would break the check and not the command. Setting the failure to
        // NoError lets the call succeed again.
        Host::FailHostCall(c.failCall != nullptr ? c.failCall : "none", NoError);
        EXPECT_EQ(Description(WallsFinish), c.walls);
    }
    // Refused by the host: the same reply as a failed change.
    Host::Reset();
    Start();
    // The message is the one of a failed change, but the code is the host's own refusal,
    // APIERR_NOTSUBJECT, so a caller can still tell the two apart.
    Host::SetUndoRefused(true);
    EXPECT_EQ(Json(Run("SetPropertyDescription", R"({"description": "x", "name": "Walls/Finish"})")),
              Error(static_cast<Int32>(APIERR_NOTSUBJECT), "ACAPI_Property_ChangePropertyDefinition failed"));
}

TEST_F(AddOnCommandsTest, SetPropertyDescriptionFindsTheDefinitionAndMakesOneUndoStep)
{
    Start();
    // The GUID wins over a name that names another definition.
    EXPECT_EQ(Json(Run("SetPropertyDescription", std::string(R"({"description": "by guid", "name": "Walls/Finish", )") +
                                                     "\"propertyGuid\": \"" + OtherFinish + "\"}")),
              std::string(R"({"propertyGuid":")") + OtherFinish + R"(","changed":true,"description":"by guid"})");
    EXPECT_EQ(Description(WallsFinish), "old");

    // A parameter key in capitals names Walls/Finish.
    EXPECT_EQ(Json(Run("SetPropertyDescription", R"({"description": "new", "name": "{@PROPERTY:WALLS/FINISH}"})")),
              std::string(R"({"propertyGuid":")") + WallsFinish + R"(","changed":true,"description":"new"})");
    // One step per changing call. The entries are alike because the step's name does not mention
    // the property.
    EXPECT_EQ(Host::GetUndoSteps(), (std::vector<std::string>{"Set property description", "Set property description"}));

    // The same text again changes nothing and takes no step.
    EXPECT_EQ(Json(Run("SetPropertyDescription", R"({"description": "new", "name": "Walls/Finish"})")),
              std::string(R"({"propertyGuid":")") + WallsFinish + R"(","changed":false,"description":"new"})");
    EXPECT_EQ(Host::GetUndoSteps().size(), 2u);

    // An empty text is a valid description and clears the old one. Only a missing or non-text
    // description is refused.
    EXPECT_EQ(Json(Run("SetPropertyDescription", R"({"description": "", "name": "Walls/Finish"})")),
              std::string(R"({"propertyGuid":")") + WallsFinish + R"(","changed":true,"description":""})");
    // Takes back just the clearing, so the description is "new" again and not the "old" of the
    // fixture. The unchanged call in between left no step that would have to be undone first.
    ASSERT_TRUE(Host::UndoLastStep());
    EXPECT_EQ(Description(WallsFinish), "new");
}

TEST_F(AddOnCommandsTest, DefinitionAddedAfterTheCacheFillGetsItsRuleActingAtTheNextEdit)
{
    Start();
    ASSERT_EQ(Host::SendProjectEvent(APINotify_Open), NoError);  // fills the cache
    Host::Model::Project& project = Host::GetProject();
    Host::Model::PropertyDefinition late;
    late.guid = APIGuidFromString("5D000000-0000-4000-8000-000000000010");
    // Sharing the group of Walls/Finish is what makes the full name of the new definition
    // "Walls/Late", the name the command is given below.
    late.group = project.propertyDefinitions.Get(APIGuidFromString(WallsFinish)).group;
    late.name = "Late";
    project.propertyDefinitions.Add(late.guid, late);
    // The definition was written straight into the project, so the cache does not know it yet. The
    // test depends on this: if the cache already held it, the command's search beyond the cache
    // would not be exercised.
    ASSERT_FALSE(FindPropertyDefinitionInCache("Walls/Late").has_value());
    Host::ClearReport();

    const GS::ObjectState reply =
        Run("SetPropertyDescription", R"({"description": "Sync_from{Property:Walls/Src}", "name": "walls/late"})");
    EXPECT_EQ(Json(reply), R"({"propertyGuid":"5D000000-0000-4000-8000-000000000010","changed":true,)"
                           R"("description":"Sync_from{Property:Walls/Src}"})");
    // Cache keys are the lower-case full name wrapped as a parameter key. The definition and also
    // the source its new rule reads from must be there, since the rule can copy nothing without
    // its source.
    EXPECT_TRUE(PropertyCache::Instance().propertyDict.ContainsKey("{@property:walls/late}"));
    EXPECT_TRUE(PropertyCache::Instance().propertyDict.ContainsKey("{@property:walls/src}"));

    Host::ClearReport();
    API_Guid source;
    for (const auto& entry : Host::GetProject().propertyDefinitions)
        if (entry.value.name == "Src") source = entry.key;
    ASSERT_EQ(Host::EditElement(Id("W-1"),
                                [&](Host::Model::Element& wall) {
                                    Host::Model::PropertyValue value;
                                    value.variants.Push(Host::Model::MakeText("b2"));
                                    wall.properties.Put(source, value);
                                }),
              NoError);
    // Only Src was edited. Late got "b2" through the rule, which shows that the description set by
    // the command already acts at the next edit.
    EXPECT_EQ(PropertyText("W-1", "Late"), "b2");
    // The report was cleared just before the edit, so this shows that the edit worked with the
    // cache as the command left it and did not need to fill it anew.
    EXPECT_EQ(Host::GetReportText().find("Property Cache updated"), std::string::npos) << Host::GetReportText();
}

// Keeps the order in which the reply holds its members, so comparing with a list also checks the
// order a reader of the JSON sees.
std::vector<std::string> Keys(const GS::ObjectState& state)
{
    std::vector<std::string> keys;
    for (const GS::UniString& key : state.GetKeys()) keys.push_back(key.ToUtf8());
    return keys;
}

// A missing member or one that is no object is recorded as a failure and answered with an empty
// object. The static object keeps the returned reference valid, so the test can go on without
// reading through a null pointer.
const GS::ObjectState& Member(const GS::ObjectState& state, const char* key)
{
    static const GS::ObjectState none;
    const GS::ObjectStateValue* value = state.Find(key);
    EXPECT_TRUE(value != nullptr && value->IsObject()) << key;
    return value != nullptr && value->IsObject() ? value->GetObject() : none;
}

std::string Text(const GS::ObjectState& state, const char* key)
{
    GS::UniString text;
    EXPECT_TRUE(state.Get(key, text)) << key;
    return text.ToUtf8();
}

// A single member without the enclosing braces, so a test can add further members behind it. The x
// value of 10 is compared later with the position of the placed objects.
const char* const Point = R"("placementPoint": {"x": 10, "y": 0.5})";

TEST_F(AddOnCommandsTest, SpecChecksItsPointFirst)
{
    Start("spec_run.json");
    EXPECT_EQ(Json(Run("Spec", R"({"ruleNames": ["Row"]})")), Error(BadParameters, "placementPoint is missing"));
    EXPECT_EQ(Json(Run("Spec", R"({"placementPoint": 3})")), Error(BadParameters, "placementPoint is missing"));
    // One coordinate missing on either side, and one given as text: "1" is not converted to a
    // number but treated like a missing value.
    for (const char* point : {R"({"x": 1})", R"({"y": 1})", R"({"x": "1", "y": 1})"})
        EXPECT_EQ(Json(Run("Spec", std::string(R"({"placementPoint": )") + point + "}")),
                  Error(BadParameters, "placementPoint.x and placementPoint.y are required"))
            << point;
    EXPECT_EQ(Host::GetProject().elements.GetSize(), 4u);
}

TEST_F(AddOnCommandsTest, SpecRunsEveryRuleAtThePointWithoutAskingAnything)
{
    Start("spec_run.json");
    // A click waits in the queue. If the command asked for a point, it would take this one, and
    // the check at the end of the test would find the queue empty.
    Host::QueuePointInput(Host::PointInput());  // must stay unused
    Host::ClearProcessWindowEvents();
    // Asking for the parameters adds the five members from "created" to "messages". Without it the
    // reply ends after "prepareFailureStage".
    const GS::ObjectState reply = Run("Spec", std::string("{") + Point + R"(, "includeParameters": true})");
    const std::vector<std::string> expected = {
        "status", "resultCode", "elementsToCreate", "elementsToModify", "elementsToDelete", "elapsedSeconds",
        "includeParameters", "create", "grouping", "gdl", "deleteOld", "hasPrimaryError", "hasRecoveryError",
        "hasUnconfirmedCreate", "prepareFailureStage", "created", "modified", "deleted", "rules", "messages"};
    EXPECT_EQ(Keys(reply), expected);
    EXPECT_EQ(Text(reply, "status"), "completed") << Json(reply);
    EXPECT_EQ(Json(Member(reply, "create")), R"({"attempted":2,"succeeded":2,"failed":0})");
    EXPECT_EQ(Json(Member(reply, "rules")), R"({"rule":[{"name":"Spec/Rule","created":2,"modified":0,"deleted":0}]})");
    EXPECT_EQ(Json(Member(reply, "deleted")), R"({"element":[]})");
    EXPECT_EQ(Json(Member(reply, "modified")), R"({"element":[]})");
    const GS::ObjectStateValue::List& created = Member(reply, "created").Find("element")->GetList();
    ASSERT_EQ(created.size(), 2u);
    for (const GS::ObjectStateValue& dump : created) {
        std::vector<std::string> names;
        for (const GS::ObjectStateValue& entry : dump.GetObject().Find("property")->GetList())
            names.push_back(Text(entry.GetObject(), "name"));
        // A list of one or no names counts as sorted, so at least two are required for the next
        // check to prove anything.
        EXPECT_GE(names.size(), 2u) << Json(dump.GetObject());
        EXPECT_TRUE(std::is_sorted(names.begin(), names.end())) << Json(dump.GetObject());
    }
    // Placed at the point with no dialog, point request or process window.
    for (const auto& entry : Host::GetProject().elements) {
        if (entry.value.libraryPart != "Row part") continue;
        API_Element placed;
        placed.header.guid = entry.key;
        ASSERT_EQ(ACAPI_Element_Get(&placed), NoError);
        EXPECT_NEAR(placed.object.pos.x, 10.0, 1e-9);
    }
    // The four elements of the fixture and the two created ones. This also makes sure that the
    // loop above had new elements to look at.
    EXPECT_EQ(Host::GetProject().elements.GetSize(), 6u);
    EXPECT_TRUE(Host::GetDialogRecords().empty());
    // The only window is the one of the synchronisation of the new elements that follows the run.
    for (const Host::ProcessWindowEvent& e : Host::GetProcessWindowEvents())
        if (e.kind == Host::ProcessWindowEvent::Open) {
            EXPECT_EQ(e.text, "Sync Selected");
        }
    Host::PointInput unused;
    EXPECT_TRUE(Host::PopPointInput(&unused));
}

TEST_F(AddOnCommandsTest, SpecRepliesHowTheRunWent)
{
    struct Case {
        const char* name;
        const char* fixture;  // "" : an empty project
        std::string params;
        // The number is kept as text so that nullptr can stand for no failure. "1" lets the first
        // creation succeed and fails the second.
        const char* failCreateAfter;  // fail ACAPI_Element_Create after this many; nullptr: never
        std::string head;             // status to elementsToDelete, as JSON members
        std::string tail;             // the flags and the failure stage
    };
    // An empty project without named rules completes with zeros, while naming a rule that does not
    // exist fails with the code for bad parameters. A creation that fails does not fail the run:
    // status and result code stay those of a completed run, and only the flags and the counts in
    // "create" show it.
    const std::vector<Case> cases = {
        {"nothing to do", "", std::string("{") + Point + "}", nullptr,
         R"("status":"completed","resultCode":0,"elementsToCreate":0,"elementsToModify":0,"elementsToDelete":0)",
         R"("hasPrimaryError":false,"hasRecoveryError":false,"hasUnconfirmedCreate":false,"prepareFailureStage":"none")"},
        {"no rule of that name", "spec_run.json", std::string("{") + Point + R"(, "ruleNames": ["Nope"]})", nullptr,
         R"("status":"failed","resultCode":-2130313112,"elementsToCreate":0,"elementsToModify":0,"elementsToDelete":0)",
         R"("hasPrimaryError":false,"hasRecoveryError":false,"hasUnconfirmedCreate":false,"prepareFailureStage":"none")"},
        {"one creation fails", "spec_run.json", std::string("{") + Point + R"(, "ruleNames": ["Spec/Rule"]})", "1",
         R"("status":"completed","resultCode":0,"elementsToCreate":1,"elementsToModify":0,"elementsToDelete":0)",
         R"("hasPrimaryError":true,"hasRecoveryError":false,"hasUnconfirmedCreate":true,"prepareFailureStage":"none")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Host::Reset();
        std::string error;
        ASSERT_TRUE(TestHost::LoadAddOnResources(&error)) << error;
        // The cache is one object for the whole process and is not part of the host, so resetting
        // the host leaves it filled. Without this line a case could still find the properties and
        // rules of the fixture before it.
        PropertyCache::Instance() = PropertyCache();
        Start(c.fixture);
        if (c.failCreateAfter != nullptr)
            Host::FailHostCall("ACAPI_Element_Create", APIERR_GENERAL, std::stoi(c.failCreateAfter));
        GS::ObjectState reply = Run("Spec", c.params);
        // The fifteen members that come without includeParameters, against twenty with it.
        EXPECT_EQ(reply.GetSize(), 15u) << Json(reply);
        std::string json = Json(reply);
        const size_t elapsed = json.find(",\"elapsedSeconds\"");
        ASSERT_NE(elapsed, std::string::npos) << json;
        // The elapsed time may vary, so only the text before it is compared: from index 1, behind
        // the opening brace, up to the comma in front of "elapsedSeconds".
        EXPECT_EQ(json.substr(1, elapsed - 1), c.head);
        EXPECT_NE(json.find(c.tail), std::string::npos) << json;
        if (c.failCreateAfter != nullptr) {
            EXPECT_EQ(Json(Member(reply, "create")), R"({"attempted":2,"succeeded":1,"failed":1})");
        }
    }
}

TEST_F(AddOnCommandsTest, SyncAllReadsTheSettingsFileAgainEachTime)
{
    Start("monitoring.json");
    // This lies in the folder that SetUp named as the user's documents folder. The file is written
    // only after the add-on has started, so its values can only come from a read made by the
    // command itself.
    const std::string settings = folder + "/QuillmarkAddonConfig.json";
    TestHost::WriteFile(settings, R"({"wallS": false})");
    GS::ObjectState reply = Run("SyncAll");
    EXPECT_EQ(Keys(reply), (std::vector<std::string>{"status", "elapsedSeconds"}));
    EXPECT_EQ(Text(reply, "status"), "returned");
    EXPECT_EQ(PropertyText("W-1", "B"), "old");

    // Changed without restarting the add-on or clearing the settings state. If the command kept
    // the values of its first read, B would still be "old" after the second run.
    TestHost::WriteFile(settings, R"({"wallS": true})");
    Run("SyncAll");
    EXPECT_EQ(PropertyText("W-1", "B"), "a1");
    EXPECT_EQ(TestHost::ReadFile(settings), R"({"wallS": true})");  // not saved
    EXPECT_EQ(Host::GetReportText().find("START"), std::string::npos) << Host::GetReportText();
}

TEST_F(AddOnCommandsTest, SyncAllTimesTheSynchronisationOnHostClock)
{
    Start("monitoring.json");
    // A start other than zero, so that a reply carrying the clock's reading instead of a
    // difference would not pass as 0.
    Host::SetClock(1000);
    const GS::ObjectState reply = Run("SyncAll");
    double seconds = -1;
    ASSERT_TRUE(reply.Get("elapsedSeconds", seconds));
    EXPECT_EQ(seconds, 0.0);  // the clock stands still unless moved
}

TEST_F(AddOnCommandsTest, HealthNamesTheProjectOrUntitled)
{
    Start();
    EXPECT_EQ(Json(Run("Health")),
              R"({"status":"ok","version":"Quillmark addon 2.01: ","addon":"Quillmark","projectName":"Commands"})");
    // The reset also drops the resources that were loaded for the test, so they have to be loaded
    // again before the add-on can start in the nameless project.
    Host::Reset();
    std::string error;
    ASSERT_TRUE(TestHost::LoadAddOnResources(&error)) << error;
    Start("");
    EXPECT_EQ(Json(Run("Health")),
              R"({"status":"ok","version":"Quillmark addon 2.01: ","addon":"Quillmark","projectName":"untitled"})");
}

}  // namespace

// Through the host's JSON interface the four schemas refuse what they do not describe before
// the command runs: the interface answers, and the project, the undo history and the pending
// finishing services stay untouched. What they accept reaches the command.
TEST_F(AddOnCommandsTest, SchemasDecideWhatReachesTheCommands)
{
    Start();
    struct Case {
        const char* command;
        std::string parameters;
        // The schema keyword that the refusal must mention, so a case fails if its parameters are
        // refused for another reason than the intended one.
        const char* rule;  // empty: accepted
    };
    const std::string point = R"("placementPoint":{"x":1,"y":2})";
    const std::string item = std::string(R"("systemGuid":")") + SystemGuid + R"(","itemId":"N","itemName":"n")";
    // A schema looks only at the shape of the values. The accepted cases therefore include a zone
    // that is not a GUID, a rule that does not exist and an unknown property: these are left for
    // the command to judge.
    const std::vector<Case> cases = {
        {"RoomBook", "{}", ""},
        {"RoomBook", R"({"zones":["not a guid"]})", ""},
        {"RoomBook", R"({"zones":[]})", "minItems"},
        {"RoomBook", R"({"zones":[""]})", "minLength"},
        {"RoomBook", R"({"zones":[7]})", "type"},
        {"RoomBook", R"({"zones":"a"})", "type"},
        {"RoomBook", R"({"other":1})", "additionalProperties"},
        {"Spec", "{" + point + R"(,"ruleNames":["no such rule"],"includeParameters":true})", ""},
        {"Spec", "{}", "required"},
        {"Spec", R"({"placementPoint":{"x":1}})", "required"},
        {"Spec", R"({"placementPoint":{"x":"1","y":2}})", "type"},
        {"Spec", R"({"placementPoint":{"x":1,"y":2,"z":3}})", "additionalProperties"},
        {"Spec", "{" + point + R"(,"ruleNames":[]})", "minItems"},
        {"Spec", "{" + point + R"(,"ruleNames":[1]})", "type"},
        {"Spec", "{" + point + R"(,"includeParameters":"yes"})", "type"},
        {"CreateClassificationItem", "{" + item + R"(,"itemDescription":"d","parentItemGuid":"x"})", ""},
        {"CreateClassificationItem", "{" + item + "}", "required"},
        {"CreateClassificationItem", "{" + item + R"(,"itemDescription":5})", "type"},
        {"CreateClassificationItem", "{" + item + R"(,"itemDescription":"d","colour":"red"})", "additionalProperties"},
        {"SetPropertyDescription", R"({"name":"No/Such","description":"x"})", ""},
        {"SetPropertyDescription", R"({"name":"Walls/Finish"})", "required"},
        {"SetPropertyDescription", R"({"name":"Walls/Finish","description":1})", "type"},
        {"SetPropertyDescription", R"({"propertyGuid":7,"description":"x"})", "type"},
        {"SetPropertyDescription", R"({"name":"Walls/Finish","description":"x","force":true})", "additionalProperties"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.parameters);
        // Taken anew for each case, because an accepted command before it may have changed the
        // project. Only a refused request has to leave the text as it was.
        const std::string before = Host::SaveProjectText();
        const std::string reply =
            Host::ExecuteJsonRequest(R"({"command":"API.ExecuteAddOnCommand","parameters":{"addOnCommandId":)"
                                     R"({"commandNamespace":"QuillmarkCommand","commandName":")" +
                                     std::string(c.command) + R"("},"addOnCommandParameters":)" + c.parameters + "}}");
        // For an accepted case only the wrapper is compared. "succeeded" here means that the
        // command was run; its own answer inside may still be an error.
        if (*c.rule == '\0') {
            EXPECT_EQ(reply.rfind(R"({"succeeded":true,"result":{"addOnCommandResponse":)", 0), 0u) << reply;
            continue;
        }
        // Searching backwards from position 0 tests for a prefix. The text stops inside the path
        // because the rest differs with the place of the fault, such as a member of placementPoint
        // or an entry of zones.
        EXPECT_EQ(reply.rfind(R"({"succeeded":false,"error":{"code":-2130313112,"message":"$.parameters.addOnCommandParameters)", 0),
                  0u)
            << reply;
        EXPECT_NE(reply.find(c.rule), std::string::npos) << reply;
        EXPECT_EQ(Host::SaveProjectText(), before);
        // The project is not reset between the cases, so this also requires that the accepted
        // cases run before this one left no undo step.
        EXPECT_TRUE(Host::GetUndoSteps().empty());
    }
}
