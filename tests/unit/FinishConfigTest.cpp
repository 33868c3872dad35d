// Whether a project is set up for drawing finishing elements: the finishing classes, and the
// properties that link finishing elements to their zones and base elements.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AddOnTest.hpp"
#include "roombook/results/FinishConfig.hpp"

namespace {

using namespace Roombook;

// These messages are compared as whole texts, line breaks included, so any change to the add-on's
// English wording has to be repeated here.
const std::string NoClass =
    "Required finishing element class `quill_mark_fin_class` not found.\n"
    "Configure classes according to the add-on documentation.";
const std::string Incomplete =
    "Descriptions are missing for some classes. Element classification may be inaccurate.\n"
    "The process will continue. Configure classes according to the add-on documentation.";
const std::string NoZoneLink =
    "`Sync_GUID zone` property is missing for finishing elements.\n"
    "Configure properties as per the add-on documentation.";
// This message and the next go to the report window only, without the error mark, and never into
// the text the check returns.
const std::string BaseHidden =
    "'Sync_GUID base element' property found, but not displayed in Finish Element classification.\n"
    "Floor/ceiling updates require this property to be visible. Existing elements will be replaced.";
const std::string BaseMissing =
    "Missing 'Sync_GUID base element' property. Floor/ceiling/skirting/cornice updates require this property. "
    "Existing elements will be replaced";

// Names the finishing item in the message: Uncovered("floors") ends in ('quill_mark_fin_floors').
// An item without a key in the map needs the text built by hand, as the test with the empty key
// does.
std::string Uncovered(const char* word) { return NoZoneLink + " ('quill_mark_fin_" + word + "')"; }

// Items of a "Finishes" system beside a system with one plain item "Wall", and a "Links" group
// holding a plain "Note" besides the given definitions.
std::string Project(const std::string& items, const std::string& properties)
{
    // The unmarked "Wall" item gives definitions something to be available for outside finishing.
    // The plain "Note" keeps the property group from being empty, so a project with no given
    // properties still has definitions and the check goes on to the zone link.
    return R"({"classifications": [
  {"name": "Finishes", "items": [)" + items + R"(]},
  {"name": "Building", "items": [{"id": "Wall", "description": "walls"}]}],
 "propertyGroups": [{"name": "Links", "properties": [{"name": "Note"})" +
           (properties.empty() ? "" : ", " + properties) + "]}]}";
}

// The ids here are what availableFor lists refer to. The marker in the description may follow
// other words, as in Walls, or be in capitals, as in Floors.
const char* const ClassItem = R"({"id": "Fin", "description": "quill_mark_fin_class"})";
const char* const Walls = R"({"id": "W", "description": "Finish quill_mark_fin_walls"})";
const char* const Floors = R"({"id": "F", "description": "QUILL_MARK_FIN_FLOORS"})";
const char* const Ceils = R"({"id": "C", "description": "quill_mark_fin_ceils"})";

// The first argument is raw JSON, the quoted ids with commas between them, because it is pasted
// between the brackets as it stands.
std::string ZoneLink(const std::string& available, const char* description = "Sync_GUID zone")
{
    return std::string(R"({"name": "Zone", "description": ")") + description + R"(", "availableFor": [)" + available +
           "]}";
}

std::vector<std::string> AlertTexts()
{
    std::vector<std::string> texts;
    for (const Host::Alert& alert : Host::GetAlerts()) texts.push_back(alert.text);
    return texts;
}

// The prefix of an error in alerts and in the report window alike. Reports that are not errors
// lack the "!! ERROR !!" part, which the base element test relies on.
std::string ErrorLine(const std::string& message)
{
    return "Quillmark addon 2.01: !! ERROR !!RoomBook err: " + message;
}

class FinishConfigTest : public TestHost::AddOnTest {
protected:
    // A fresh host with the add-on's texts, holding the project.
    static void LoadAfresh(const std::string& project)
    {
        // The order matters: the host is reset before the add-on's texts and the project go in,
        // and the cache is emptied so that nothing read from the previous project answers for this
        // one. A failed assertion here leaves only this function, not the test that called it.
        Host::Reset();
        PropertyCache::Instance() = PropertyCache();
        std::string error;
        ASSERT_TRUE(TestHost::LoadAddOnResources(&error)) << error;
        LoadText(project);
    }
};

TEST_F(FinishConfigTest, FailedTestsAreCollectedInTheTextAndShownAsTheirStepsSay)
{
    struct Case {
        const char* name;
        std::string items;
        std::string properties;
        bool valid;
        std::string text;
        std::vector<std::string> alerts;  // the messages shown in alerts
    };
    const std::string all = std::string(ClassItem) + ", " + Walls + ", " + Floors + ", " + Ceils;
    // Either the class item or walls, floors and ceils together satisfy the class test. With
    // neither complete, the message is Incomplete and the check continues, so an uncovered item
    // can add a second message; with no finishing item at all it stops at NoClass. Each uncovered
    // item gives its own line and its own alert. Unlike the class markers, the zone link's
    // description must match in case, and a link available only for "Wall" covers nothing.
    const std::vector<Case> cases = {
        {"no finishing class", R"({"id": "X", "description": "plain"})", ZoneLink(R"("X")"), false, NoClass,
         {NoClass}},
        {"walls and floors without ceils", std::string(Walls) + ", " + Floors, ZoneLink(R"("W", "F")"), false,
         Incomplete, {}},
        {"walls, floors and ceils without the class", std::string(Walls) + ", " + Floors + ", " + Ceils,
         ZoneLink(R"("W", "F", "C")"), true, "", {}},
        {"only the class", ClassItem, ZoneLink(R"("Fin")"), true, "", {}},
        {"every item covered", all, ZoneLink(R"("Fin", "W", "F", "C")"), true, "", {}},
        {"two items uncovered", all, ZoneLink(R"("Fin", "W")"), false, Uncovered("floors") + "\n" + Uncovered("ceils"),
         {Uncovered("floors"), Uncovered("ceils")}},
        {"a lower-case marker", ClassItem, ZoneLink(R"("Fin")", "sync_guid zone"), false, Uncovered("class"),
         {Uncovered("class")}},
        {"the link available elsewhere", ClassItem, ZoneLink(R"("Wall")"), false, Uncovered("class"),
         {Uncovered("class")}},
        {"classes incomplete and an item uncovered", std::string(Walls) + ", " + Floors, ZoneLink(R"("W")"), false,
         Incomplete + "\n" + Uncovered("floors"), {Uncovered("floors")}},
        {"no readable property", ClassItem, "", false, Uncovered("class"), {Uncovered("class")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadAfresh(Project(c.items, c.properties));
        // The text is filled beforehand to show that the check replaces it instead of appending to
        // it, also when it has nothing to say.
        GS::UniString text = "left over";
        EXPECT_EQ(RoomBook_CheckFinishConfig(text), c.valid);
        EXPECT_EQ(text.ToUtf8(), c.text);
        std::vector<std::string> alerts;
        for (const std::string& message : c.alerts) alerts.push_back(ErrorLine(message));
        EXPECT_EQ(AlertTexts(), alerts);
        // Every message also stands in the report window, the alerted ones twice.
        const std::string report = Host::GetReportText();
        for (const std::string& message : c.alerts)
            EXPECT_EQ(TestHost::Occurrences(report, ErrorLine(message) + "\n"), 2u) << report;
        // Incomplete is written to the report but is not among the expected alerts. Its line is
        // looked for with a space after it, where the alerted messages are counted with a line
        // break.
        if (c.text.find(Incomplete) != std::string::npos) {
            EXPECT_NE(report.find(ErrorLine(Incomplete) + " "), std::string::npos) << report;
        }
    }
}

TEST_F(FinishConfigTest, WithoutPropertyDefinitionsTheCheckStopsAfterTheClasses)
{
    // This project has the class item but no property groups. The same item passes in the "only
    // the class" case, so the failure comes from the absent definitions. The returned text is
    // still the Incomplete message, with no alert, and the base element link is never reported on.
    LoadText(R"({"classifications": [{"name": "Finishes", "items": [)" + std::string(ClassItem) + "]}]}");
    GS::UniString text;
    EXPECT_FALSE(RoomBook_CheckFinishConfig(text));
    EXPECT_EQ(text.ToUtf8(), Incomplete);
    EXPECT_TRUE(Host::GetAlerts().empty());
    EXPECT_EQ(Host::GetReportText().find("Sync_GUID base element"), std::string::npos);
}

TEST_F(FinishConfigTest, BaseElementLinkIsOnlyReportedAndNeverFailsTheCheck)
{
    struct Case {
        const char* name;
        std::string properties;
        // Points to the message expected in the report, and count says how often. Reports are made
        // per definition, not per check: of the three definitions in the "two such definitions"
        // case, two are expected to be reported. A description in lower case is not recognised, so
        // that case reads as missing.
        const std::string* report;  // nullptr: neither report
        size_t count;
    };
    const std::string link = ZoneLink(R"("Fin")");
    const std::vector<Case> cases = {
        {"available for a finishing item", link + R"(, {"name": "Base", "description": "Sync_GUID base element",
          "availableFor": ["Wall", "Fin"]})", nullptr, 0},
        {"available for other items only", link + R"(, {"name": "Base", "description": "Sync_GUID base element",
          "availableFor": ["Wall"]})", &BaseHidden, 1},
        {"two such definitions", link + R"(, {"name": "Base", "description": "Sync_GUID base element",
          "availableFor": ["Wall"]}, {"name": "Base 2", "description": "Sync_GUID base element"},
          {"name": "Base 3", "description": "Sync_GUID base element", "availableFor": []})",
         &BaseHidden, 2},
        {"missing", link, &BaseMissing, 1},
        {"described in lower case", link + R"(, {"name": "Base", "description": "sync_guid base element",
          "availableFor": ["Fin"]})", &BaseMissing, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadAfresh(Project(ClassItem, c.properties));
        // The zone link covers the only finishing item in every case, so the result stays true and
        // the text empty whatever the base element link looks like.
        GS::UniString text;
        EXPECT_TRUE(RoomBook_CheckFinishConfig(text));
        EXPECT_EQ(text.ToUtf8(), "");
        EXPECT_TRUE(Host::GetAlerts().empty());
        const std::string report = Host::GetReportText();
        EXPECT_EQ(report.find("!! ERROR !!"), std::string::npos) << report;
        if (c.report == nullptr) {
            EXPECT_EQ(report.find("Sync_GUID base element"), std::string::npos) << report;
            continue;
        }
        EXPECT_EQ(TestHost::Occurrences(report, "Quillmark addon 2.01: RoomBook: " + *c.report), c.count) << report;
        // Both base element messages contain this phrase once. Finding it exactly count times
        // therefore shows that the other message was not written as well.
        EXPECT_EQ(TestHost::Occurrences(report, "Sync_GUID base element' property"), c.count) << report;
    }
}

TEST_F(FinishConfigTest, TheRunsCheckLeavesItsTableAsItWas)
{
    Load("finish_config.json");
    FinishClassMap classMap;
    FinishClassItems classItems;
    FinishClassification_Read(classMap, classItems);
    ASSERT_EQ(classItems.GetSize(), 4u);
    // The flags start as false, the opposite of what the check further down gives for this same
    // project. If FinishConfig_IsValid marked the caller's table, at least one of them would turn
    // true.
    for (auto& entry : classItems) entry.value = false;
    EXPECT_TRUE(FinishConfig_IsValid(classMap, classItems));
    for (const auto& entry : classItems) EXPECT_FALSE(entry.value);

    // The check marks what the zone link covers, whatever the flags held before.
    for (auto& entry : classItems) entry.value = true;
    GS::UniString text;
    EXPECT_TRUE(FinishConfig_Check(classMap, classItems, text));
    for (const auto& entry : classItems) EXPECT_TRUE(entry.value);
    EXPECT_EQ(Host::GetReportText().find("RoomBook"), std::string::npos) << Host::GetReportText();
}

// Both items carry the class marker, but the zone link covers only "Fin". The uncovered "W2" has
// no key in the map that leads back to it, so the message is still given, with nothing between the
// quotes.
TEST_F(FinishConfigTest, AnItemFiledUnderNoKeyOfTheMapIsNamedWithAnEmptyKey)
{
    // The map keeps the first item with a key; the second is in the table only.
    LoadText(Project(std::string(ClassItem) + R"(, {"id": "W2", "description": "quill_mark_fin_class too"})",
                     ZoneLink(R"("Fin")")));
    GS::UniString text;
    EXPECT_FALSE(RoomBook_CheckFinishConfig(text));
    EXPECT_EQ(text.ToUtf8(), NoZoneLink + " ('')");
}

TEST_F(FinishConfigTest, MessagesFollowTheHostLanguage)
{
    // A project without classifications fails at the first test, so the expected text is the
    // Russian counterpart of NoClass. The language is changed after loading and before the check,
    // so the message must be chosen when the check runs. The class marker itself is not
    // translated.
    LoadText("{}");
    Host::SetApplicationLanguage("RUS");
    GS::UniString text;
    EXPECT_FALSE(RoomBook_CheckFinishConfig(text));
    EXPECT_EQ(text.ToUtf8(),
              "Не найден обязательный класс для элементов отделки `quill_mark_fin_class`.\n"
              "Настройте классы согласно документации аддона.");
}

}  // namespace
