// GUIDs the host makes: never one the project file names anywhere, whatever its order, and never
// one handed out before in the run, whether its owner was deleted, undone or rolled back.
#include <gtest/gtest.h>

#include <string>

#include "API/APIGuid.hpp"
#include "API/Elements.hpp"
#include "API/ErrorCodes.hpp"
#include "API/Favorites.hpp"
#include "API/Undo.hpp"
#include "HostTest.hpp"
#include "HostUndo.hpp"
#include "Project.hpp"

namespace {

using namespace Host::Model;

// Writes the GUID of a counter value in the text form project files use, so a test can put into
// its JSON the exact GUID the host would otherwise make next.
std::string Text(UInt64 counter) { return APIGuidToString(GuidFromCounter(counter)).ToUtf8(); }

class ProjectGuidsTest : public TestHost::HostTest {
protected:
    // A hotspot made through the host's API in a step of its own.
    static API_Guid MakeHotspot()
    {
        // The create call writes the new GUID into the header, which is where it is read from
        // afterwards. The check is an EXPECT because gtest's ASSERT macros cannot be used in a
        // function that returns a value.
        API_Element element;
        element.header.type = API_ElemType(API_HotspotID);
        element.header.layer = 1;
        EXPECT_EQ(ACAPI_CallUndoableCommand("Make", [&] { return ACAPI_Element_Create(&element, nullptr); }),
                  NoError);
        return element.header.guid;
    }
};

// Passes only if the loader knows every GUID in the file before it makes the first one. A loader
// that made them while reading would give wall A the GUID of counter 1 and then meet the same GUID
// further down.
TEST_F(ProjectGuidsTest, GuidsNamedLaterInTheFileAreNotMadeForEarlierObjects)
{
    // Each file names the first GUID the counter would make only after the element without one.
    struct Case {
        const char* what;
        std::string tail;
    };
    // Each tail is placed after the elements array, so its GUID is read last. The drawing case
    // differs from the others: its GUID is only a reference, to an element the file does not hold,
    // and must still count as taken.
    const Case cases[] = {
        {"a database", R"("databases": [{"guid": ")" + Text(1) + R"(", "type": "section"}])"},
        {"a group", R"("groups": [{"guid": ")" + Text(1) + R"(", "elements": ["A", "B"]}])"},
        {"a layout field", R"("layoutBook": [{"guid": ")" + Text(1) + R"(", "name": "F"}])"},
        {"a deleted drawing", R"("databases": [{"type": "drawing", "drawing": ")" + Text(1) + R"("}])"},
    };
    for (const Case& c : cases) {
        std::string error;
        const std::string json = R"({"elements": [{"type": "Wall", "id": "A"}, {"type": "Wall", "id": "B"}], )" +
                                 c.tail + "}";
        ASSERT_TRUE(Host::LoadProjectText(json, "t.json", &error)) << c.what << ": " << error;
        // Counter 1 is named in the tail, so A gets 2 and B gets 3. The same numbers hold in each
        // round, so every load must start the counter again.
        EXPECT_EQ(Id("A"), GuidFromCounter(2)) << c.what;
        EXPECT_EQ(Id("B"), GuidFromCounter(3)) << c.what;
        // Nor later in the run.
        const API_Guid next = NewGuid(Host::GetProject());
        for (const API_Guid& taken : {GuidFromCounter(1), Id("A"), Id("B")}) EXPECT_NE(next, taken) << c.what;
    }
}

TEST_F(ProjectGuidsTest, ADuplicateNamesBothPlaces)
{
    // The second wall and the section share a GUID. The error is reported at the later place,
    // databases[0], and points back to the earlier one, elements[1], with indexes counted from
    // zero.
    const std::string json = R"({"elements": [{"type": "Wall"}, {"type": "Wall", "guid": ")" + Text(7) +
                             R"("}], "databases": [{"type": "section", "guid": ")" + Text(7) + R"("}]})";
    std::string error;
    EXPECT_FALSE(Host::LoadProjectText(json, "t.json", &error));
    EXPECT_EQ(error, "t.json: $.databases[0].guid: duplicate GUID " + Text(7) + " (also at $.elements[1].guid)");
}

TEST_F(ProjectGuidsTest, NoGuidIsHandedOutTwiceInARun)
{
    // A saved project: every GUID written, so the counter starts below them.
    LoadText(R"({"layers": [{"name": "L", "guid": ")" + Text(3) + R"("}],
        "elements": [{"type": "Hotspot", "id": "A", "guid": ")" + Text(1) + R"("},
                     {"type": "Hotspot", "id": "B", "guid": ")" + Text(2) + R"("}]})");

    // Deleting A leaves GUID 1 unused in the project. A check against present elements alone would
    // hand it out again; the expected result is 4, the first counter value past the three the file
    // names.
    ASSERT_EQ(ACAPI_CallUndoableCommand("Delete", [] { return ACAPI_Element_Delete({Id("A")}); }), NoError);
    const API_Guid afterDelete = MakeHotspot();
    EXPECT_EQ(afterDelete, GuidFromCounter(4));

    // Undone: the project is as it was, byte for byte, and the GUID stays spent.
    const std::string beforeMade = Host::SaveProjectText();
    const API_Guid undone = MakeHotspot();
    ASSERT_TRUE(Host::UndoLastStep());
    // The saved text must match although the counter has moved on, so the spent GUID may leave no
    // trace in the file.
    EXPECT_EQ(Host::SaveProjectText(), beforeMade);
    const API_Guid afterUndo = MakeHotspot();
    EXPECT_NE(afterUndo, undone);

    // Rolled back likewise.
    API_Guid rolledBack = APINULLGuid;
    // The element is created, then the command returns an error, which makes the host roll the
    // step back. The GUID is copied out inside the command, while the element still exists.
    EXPECT_EQ(ACAPI_CallUndoableCommand("Fail",
                                        [&] {
                                            API_Element element;
                                            element.header.type = API_ElemType(API_HotspotID);
                                            element.header.layer = 1;
                                            ACAPI_Element_Create(&element, nullptr);
                                            rolledBack = element.header.guid;
                                            return APIERR_GENERAL;
                                        }),
              APIERR_GENERAL);
    // Guards the comparison further down: had the creation failed, rolledBack would still be null
    // and differ from any new GUID without proving anything.
    ASSERT_NE(rolledBack, APINULLGuid);
    const API_Guid afterRollback = MakeHotspot();

    // Counters 1 to 3 came from the file, and 1 belonged to the deleted hotspot. None may come
    // back through any of the four ways a hotspot was made here.
    for (const API_Guid& made : {afterDelete, undone, afterUndo, afterRollback}) {
        EXPECT_NE(made, GuidFromCounter(1));
        EXPECT_NE(made, GuidFromCounter(2));
        EXPECT_NE(made, GuidFromCounter(3));
    }
    EXPECT_NE(afterRollback, rolledBack);
    EXPECT_NE(afterRollback, undone);
    EXPECT_NE(afterRollback, afterUndo);

    // A new project starts afresh.
    Host::ResetProject();
    // The reset puts the counter back to its start, so GUIDs are unique within one project's run
    // and may repeat in the next.
    EXPECT_EQ(NewGuid(Host::GetProject()), GuidFromCounter(1));
}

TEST_F(ProjectGuidsTest, AFavoritesFolderRoundTrips)
{
    // In the file a folder is a single string, while the API holds a list of names. Top has no
    // folder field, which is how a favorite at the top level is written.
    LoadText(R"({"layers": [{"name": "L"}],
        "favorites": [{"name": "Kept", "type": "Object", "folder": "Finishing"}, {"name": "Top", "type": "Wall"}]})");
    API_Favorite made;
    made.name = "Made";
    made.element.header.type = API_ElemType(API_SlabID);
    made.element.header.layer = 1;
    made.folder = GS::Array<GS::UniString>{"Rooms"};
    ASSERT_EQ(ACAPI_Favorite_Create(made), NoError);

    const std::string written = Host::SaveProjectText();
    LoadText(written);
    // Saving, loading and saving again must give identical text, which covers the favorite made
    // through the API as well as the two from the file.
    EXPECT_EQ(Host::SaveProjectText(), written);
    struct Case {
        const char* name;
        GS::Array<GS::UniString> folder;
    };
    const Case cases[] = {{"Kept", {"Finishing"}}, {"Top", {}}, {"Made", {"Rooms"}}};
    for (const Case& c : cases) {
        API_Favorite read;
        read.name = c.name;
        // The folder is optional in the record, so it is given a value before the call and can be
        // dereferenced after it. For Top the list is expected to be empty.
        read.folder.emplace();
        ASSERT_EQ(ACAPI_Favorite_Get(&read), NoError) << c.name;
        EXPECT_EQ(*read.folder, c.folder) << c.name;
    }

    std::string error;
    EXPECT_FALSE(Host::LoadProjectText(R"({"favorites": [{"name": "F", "type": "Wall", "folder": ""}]})", "t.json",
                                       &error));
    EXPECT_EQ(error, "t.json: $.favorites[0].folder: an empty folder name (the top has none)");
}

}  // namespace
