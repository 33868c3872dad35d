// "Sync all" leaves out the elements its last run settled. Whatever one of them reads may change
// between two runs, also where the host moves no stamp of the element: each row makes one such
// change and the second run must write the row's value, and every row leaves the project exactly
// as the same runs without the memo leave it.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "API/Properties.hpp"
#include "API/Undo.hpp"
#include "AddOnTest.hpp"
#include "HostMonitoring.hpp"
#include "HostUndo.hpp"
#include "Project.hpp"
#include "PropertyCacheRefresh.hpp"
#include "Sync.hpp"
#include "SyncMemo.hpp"
#include "SyncSettings.hpp"
#include "TestHost.hpp"

namespace {

using Host::Model::Element;
using Host::Model::PropertyDefinition;

PropertyDefinition& DefinitionNamed(const char* name)
{
    for (auto& entry : Host::GetProject().propertyDefinitions)
        if (entry.value.name == name) return entry.value;
    ADD_FAILURE() << "no definition " << name;
    static PropertyDefinition none;
    return none;
}

class SyncMemoInputsTest : public TestHost::AddOnTest {
protected:
    void SetUp() override
    {
        AddOnTest::SetUp();
        settings.SetSyncMon(false);
    }

    void TearDown() override
    {
        SyncMemo::SetEnabled(true);
        AddOnTest::TearDown();
    }

    // As the menu command runs it: the property cache refreshed, then "Sync all".
    void Run()
    {
        UpdatePropertyCache();
        SyncAll(settings);
    }

    static Element& ElementOf(const char* elemId) { return *Host::Model::FindElement(Host::GetProject(), Id(elemId)); }

    // The user moves a wall: the wall's stamp moves; which zones enclose it follows from where it
    // stands, so the zones change without one.
    static void MoveWall(const char* wallId, double dy, const char* leftZone, const char* enteredZone)
    {
        const API_Guid wall = Id(wallId);
        ASSERT_EQ(Host::EditElement(wall,
                                    [dy](Element& e) {
                                        for (API_Coord& point : e.position) point.y += dy;
                                    }),
                  NoError);
        if (leftZone != nullptr) ElementOf(leftZone).record.roomElements.DeleteAll(wall);
        if (enteredZone != nullptr) ElementOf(enteredZone).record.roomElements.Insert(0, wall);
    }

    SyncSettings settings;
};

struct Row {
    const char* change;
    const char* fixture;
    std::function<void()> prepare;  // after loading, before the first run; may be empty
    std::function<void()> make;     // between the runs
    const char* element;
    const char* property;
    const char* expected;  // the element's own value after the second run ("-": none)
    bool remembered;       // whether the memo holds the element settled before the change
};

TEST_F(SyncMemoInputsTest, SecondRunWritesWhatEveryChangedInputGives)
{
    const std::string tables = TestHost::MakeTempDir();  // the library folder of the table-file row
    const auto writeRooms = [&tables](const char* finish) {
        TestHost::WriteFile(tables + "/rooms.txt", std::string("Room\tFinish\nHall\t") + finish + "\n");
    };
    const Row rows[] = {
        {"a \"_sub\" related element's value", "sync_memo_related.json", {}, [] { SetValue("D", "Value", "d2"); },
         "W", "Sub", "d2", true},
        {"a \"Sync_GUID\"-linked element's value", "sync_memo_related.json", {},
         [] { SetValue("P", "Value", "p2"); }, "L", "Linked", "p2", true},
        {"the curtain wall's value its parts take", "sync_memo_related.json", {},
         [] { SetValue("CW", "Push", "cw2"); }, "CW-P", "FromOwner", "cw2", true},
        {"a curtain-wall part's value the wall reads", "sync_memo_related.json", {},
         [] { SetValue("CW-P", "Value", "p2"); }, "CW", "Sub", "p2", true},
        {"a wall moved out of a zone", "sync_memo_zones.json", {}, [] { MoveWall("W1", 10.0, "Z1", nullptr); },
         "Z1", "Sub", "w2", true},
        {"a wall moved into a zone", "sync_memo_zones.json", {}, [] { MoveWall("W1", 2.0, nullptr, "Z2"); }, "Z2",
         "Sub", "w1", true},
        {"a zone's polygon", "sync_memo_zones.json", {},
         [] {
             // Grown over the window, the zone is the one on the window's side.
             ASSERT_EQ(Host::EditElement(Id("Z2"),
                                         [](Element& e) { e.polygon[0].points[0].y = -1.0; }),
                       NoError);
             ElementOf("WIN").record.fromZone = Id("Z2");
             ElementOf("WIN").record.toZone = Id("Z1");
         },
         "WIN", "Sub", "z2", true},
        // From here on nothing moves an element's stamp.
        {"a rule", "sync_memo_definitions.json", {},
         [] { DefinitionNamed("FromA").description = "Sync_from{Property:M/C}"; }, "W", "FromA", "c", true},
        {"a definition's default", "sync_memo_definitions.json", {},
         [] { DefinitionNamed("Plain").defaultValue.variants[0] = Host::Model::MakeText("d2"); }, "W", "FromPlain",
         "d2", true},
        // The wall has no classification item: the host lists the items of a definition for every
        // element and of one for all items alike, yet only the first is available to the wall.
        {"a definition's availability", "sync_memo_definitions.json", {},
         [] { DefinitionNamed("Limited").availableForAll = true; }, "W", "FromLimited", "l", true},
        // The element comes back as the first run found it, with the stamp it had then.
        {"an undo of the first run", "sync_memo_definitions.json", {}, [] { ASSERT_TRUE(Host::UndoLastStep()); }, "W",
         "FromA", "a", true},
        // "Caption" now describes another parameter of the part.
        {"the library part's parameter defaults", "sync_memo_library.json", {},
         [] {
             GS::Array<API_AddParType>& defaults = Host::GetProject().library.parts[0].parameters;
             defaults[0].description = "";
             defaults[1].description = "Caption";
         },
         "O", "Caption", "pine", true},
        {"a classification item", "sync_memo_project.json", {},
         [] {
             for (auto& item : Host::GetProject().classificationItems) item.value.id = "Outer walls";
         },
         "W", "Class", "Outer walls", true},
        {"project information", "sync_memo_project.json", {},
         [] { Host::GetProject().autoTexts[0].value = "W"; }, "W", "Stage", "W", true},
        {"a story's level", "sync_memo_project.json", {}, [] { Host::GetProject().stories[1].level = 3.5; }, "W",
         "Level", "3.50", true},
        {"place values", "sync_memo_project.json", {},
         [] { Host::GetProject().location.place.longitude = 0.75; }, "W", "Longitude", "0.75", true},
        {"the working units", "sync_memo_project.json", {}, [] { Host::GetProject().units.areaDecimals = 1; }, "W",
         "AreaText", "12,3", true},
        // Sources the memo cannot watch: their elements are synchronised on every run.
        {"a table file", "sync_memo_rerun.json",
         [&] {
             writeRooms("Paint");
             Host::GetProject().library.folder = GS::UniString(tables.c_str());
         },
         [&] { writeRooms("Tiles"); }, "O", "Finish", "Tiles", false},
        // The reader fills only the layer thicknesses of materials, which no rule turns into a
        // value here; the element reads its list data on every run all the same.
        {"list data", "sync_memo_rerun.json", {},
         [] { ElementOf("O").listDescriptors[0].name = "quill_mark_th;1;30"; }, "O", "Thickness", "-", false},
        // A formula reads the element's layer name.
        {"an attribute", "sync_memo_rerun.json", {}, [] { Host::GetProject().layers[0].name = "Outer"; }, "O",
         "Layer", "Outer 2", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.change);
        std::string without;
        for (const bool memo : {false, true}) {
            SyncMemo::SetEnabled(memo);
            Load(row.fixture);
            if (row.prepare) row.prepare();
            Run();
            Run();
            if (memo) {
                EXPECT_EQ(SyncMemo::Remembers(Id(row.element)), row.remembered);
            }
            row.make();
            Run();
            EXPECT_EQ(PropertyText(row.element, row.property), row.expected) << (memo ? "memo" : "no memo");
            if (!memo) {
                without = Host::SaveProjectText();
                continue;
            }
            EXPECT_EQ(Host::SaveProjectText(), without);
        }
    }
}

}  // namespace
