// The zone-finishing commands: their own parameter checks (reached by calling Execute directly),
// the grouping of the run's records into rooms and types, the configuration check, making a
// finishing Favorite and listing the Favorites the run can use.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "API/ErrorCodes.hpp"
#include "AddOnModule.hpp"
#include "AddOnTest.hpp"
#include "HostCalls.hpp"
#include "HostUndo.hpp"
#include "ProjectModel.hpp"
#include "TestCommand.hpp"
#include "json_commands/RoomBookCommands.hpp"

namespace {

using Roombook::RoomBookFinishResult;

// The codes are spelled out as numbers, so a changed code in a reply makes the comparisons fail;
// taking them from a constant shared with the commands would let such a change pass unnoticed.
constexpr Int32 BadParameters = -2130313112;
constexpr Int32 BadElementType = -2130313103;
constexpr Int32 General = -2130313215;
// GUID text of the element that the default fixture calls Z-1, in upper case and without braces.
// Replies quote a zone text the way it was passed, so this same constant serves as the parameter
// and as the tail of the expected message.
const char* const ZoneGuid = "2B000000-0000-4000-8000-00000000000A";
// Compared with reply text that is already JSON, so the line break is written as a backslash
// followed by n, the two characters JSON uses for it, and not as a real newline.
const char* const NoClass =
    "Required finishing element class `quill_mark_fin_class` not found.\\n"
    "Configure classes according to the add-on documentation.";

using TestHost::Error;
using TestHost::Json;
using TestHost::Params;

// Used both to build a parameter and to build the message expected back. Since the reply echoes
// its input, the tests don't depend on whether this form has braces or which case it uses.
std::string GuidText(const API_Guid& guid) { return APIGuidToString(guid).ToUtf8(); }

// Runs the commands by name through the simulated host. A test calls Start first to load a project
// and register the commands, then Run with JSON parameters, and compares the reply as text. Start
// may be called again within a test to continue on another project, and everything changed before
// that call is gone.
class RoomBookCommandsTest : public TestHost::AddOnTest {
protected:
    void SetUp() override
    {
        TestHost::AddOnTest::SetUp();
    }

    // Loads the project (none: an empty one) and starts the add-on as the host does.
    void Start(const std::string& fixture = "roombook_commands.json")
    {
        // True when a test calls Start a second time. The commands are then still registered with
        // the old host, so host, property cache and resources are all renewed before the next
        // project is loaded.
        if (Host::IsModuleLoaded()) {
            // A fresh host: commands stay registered with the host that first had them.
            Host::Reset();
            // The cache is one instance for the whole process and isn't part of the host, so
            // resetting the host alone would leave values of the previous project in it.
            PropertyCache::Instance() = PropertyCache();
            std::string error;
            ASSERT_TRUE(TestHost::LoadAddOnResources(&error)) << error;
        }
        if (fixture.empty()) {
            // An empty name stands for a project without any elements, attributes or Favorites,
            // which the tests use for the nothing-found replies.
            LoadText("{}");
        } else {
            Load(fixture);
        }
        // Unloading has to come before the start below, so that the add-on goes through its whole
        // start with the new project already in place.
        if (Host::IsModuleLoaded()) Host::UnloadModule();
        std::string error;
        // A failed ASSERT leaves just this helper, not the calling test, so a test whose Start
        // failed still goes on and can show follow-up failures; the first message is the one to
        // read.
        ASSERT_TRUE(TestHost::StartLinkedAddOn(nullptr, &error)) << error;
        Host::ClearReport();
    }

    static GS::ObjectState Run(const char* name, const std::string& json = "{}")
    {
        // The expectation covers whether the host could run the command at all. A refusal by the
        // command itself, such as a bad parameter, still counts as run and comes back as the
        // reply, which is why the error cases can use this helper too.
        GS::ObjectState reply;
        std::string error;
        EXPECT_TRUE(Host::RunAddOnCommand(name, Params(json), &reply, &error)) << error;
        return reply;
    }

    // Whether the finishing run was started: it reports that it found no zone in a project without one.
    static bool RunReached()
    {
        // Searches everything reported so far, so the report must have been cleared since any
        // earlier run; Start does that, and loops over several cases do it themselves.
        return Host::GetReportText().find("Zones not found or all not editable") != std::string::npos;
    }
};

// The texts pass through a chain of checks: a list of strings, a readable GUID, not null, an
// element that can be read, a zone, and finally editable and visible. Each row fails at one link
// and expects that link's message with the offending text, and no row may change the project or
// leave an undo step.
TEST_F(RoomBookCommandsTest, RoomBookAnswersTheFirstZoneTextItCannotUse)
{
    Start();
    const std::string locked = GuidText(Id("Z-LOCKED"));
    const std::string hidden = GuidText(Id("Z-HIDDEN"));
    const std::string wallText = "{2b000000-0000-4000-8000-00000000000b}";
    const std::string unknown = "2B000000-0000-4000-8000-0000000000FF";
    // A row with failCall set makes that host call fail while the command runs, which reaches an
    // error that the parameters alone can't produce: the GUID is good, yet its header can't be
    // read.
    struct Case {
        std::string params;
        std::string reply;
        const char* failCall = nullptr;
    };
    // One message covers a value that isn't a list, an empty list and a list with a member that
    // isn't a string. In the row with ZoneGuid and 7, the usable first entry doesn't save the
    // list.
    const std::string notAList = Error(BadParameters, "zones must be a non-empty array of GUID strings");
    const std::vector<Case> cases = {
        {R"({"zones": "x"})", notAList},
        {R"({"zones": {"a": "b"}})", notAList},
        {R"({"zones": []})", notAList},
        {std::string(R"({"zones": [")") + ZoneGuid + R"(", 7]})", notAList},
        {R"({"zones": ["nope"]})", Error(BadParameters, "Invalid zone GUID: nope")},
        {std::string(R"({"zones": [" )") + ZoneGuid + R"("]})",
         Error(BadParameters, std::string("Invalid zone GUID:  ") + ZoneGuid)},
        {R"({"zones": ["00000000-0000-0000-0000-000000000000"]})", Error(BadParameters, "Zone GUID must not be null")},
        {"{\"zones\": [\"" + unknown + "\"]}",
         Error(static_cast<Int32>(APIERR_BADID), "Cannot read zone: " + unknown)},
        {std::string(R"({"zones": [")") + ZoneGuid + R"("]})",
         Error(static_cast<Int32>(APIERR_MEMFULL), std::string("Cannot read zone: ") + ZoneGuid),
         "ACAPI_Element_GetHeader"},
        {"{\"zones\": [\"" + wallText + "\"]}", Error(BadElementType, "Element is not a zone: " + wallText)},
        {"{\"zones\": [\"" + locked + "\"]}", Error(BadParameters, "Zone is not editable or visible: " + locked)},
        {"{\"zones\": [\"" + hidden + "\"]}", Error(BadParameters, "Zone is not editable or visible: " + hidden)},
        // A usable zone before an unusable text does not start the run.
        {std::string(R"({"zones": [")") + ZoneGuid + R"(", "x"]})", Error(BadParameters, "Invalid zone GUID: x")},
    };
    // Taken once before the loop and compared after it, so a write by any of the rows shows up at
    // the end.
    const std::string before = Host::SaveProjectText();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        Host::ClearReport();
        if (c.failCall != nullptr) Host::FailHostCall(c.failCall, APIERR_MEMFULL);
        EXPECT_EQ(Json(Run("RoomBook", c.params)), c.reply);
        // Setting the call back to NoError keeps the failure from reaching the rows that follow,
        // which read headers as well and would then get the wrong message.
        if (c.failCall != nullptr) Host::FailHostCall(c.failCall, NoError);
        EXPECT_FALSE(RunReached());
    }
    EXPECT_EQ(Host::SaveProjectText(), before);
    EXPECT_TRUE(Host::GetUndoSteps().empty());
}

// Duplicates are recognised by the GUID they stand for and not by their spelling. Lower case,
// braced, lower case again gives three texts but one zone, Z-1. Parameters without zones are valid
// and give an empty list.
TEST_F(RoomBookCommandsTest, ZoneTextsNameEachZoneOnceWithOrWithoutBraces)
{
    Start();
    struct Case {
        std::string params;
        size_t zones;
    };
    const std::string braced = std::string("{") + ZoneGuid + "}";
    const std::string lower = "2b000000-0000-4000-8000-00000000000a";
    const std::vector<Case> cases = {
        {"{}", 0},
        {"{\"zones\": [\"" + braced + "\", \"" + ZoneGuid + "\"]}", 1},
        {"{\"zones\": [\"" + lower + "\", \"" + braced + "\", \"" + lower + "\"]}", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        GS::Array<API_Guid> zones;
        zones.Push(Id("W-1"));  // dropped: the list is the parameters' own
        GS::ObjectState error;
        // A true result with an empty list is how absent zones are told apart from bad ones, which
        // give false and fill the error reply.
        ASSERT_TRUE(RoomBookZones_Read(Params(c.params), zones, error)) << Json(error);
        ASSERT_EQ(zones.GetSize(), c.zones);
        if (c.zones == 1) {
            EXPECT_EQ(zones[0], Id("Z-1"));
        }
    }
    // Each GUID of a duplicate is looked at once.
    const Int32 reads = Host::GetHostCallCount("ACAPI_Element_GetHeader");
    // The host's call counter is a running total, so the test takes the difference around a single
    // read. Two spellings of Z-1 must add 1 to it: the second is dropped before its header is
    // fetched.
    GS::Array<API_Guid> zones;
    GS::ObjectState error;
    RoomBookZones_Read(Params("{\"zones\": [\"" + braced + "\", \"" + ZoneGuid + "\"]}"), zones, error);
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_Element_GetHeader") - reads, 1);
}

// The empty project shows that finding no zone is still a normal reply with an empty room list;
// the cause appears just in the report. The second half checks the members of the reply and their
// order, leaving the content of the rooms to the grouping tests.
TEST_F(RoomBookCommandsTest, RoomBookRunsOnTheSelectionWithoutZonesAndRepliesWhatTheRunGave)
{
    Start("");
    EXPECT_EQ(Json(Run("RoomBook")), R"({"status":"returned","rooms":[]})");
    EXPECT_TRUE(RunReached()) << Host::GetReportText();

    Start();
    const GS::ObjectState reply = Run("RoomBook", std::string(R"({"zones": [")") + ZoneGuid + R"("]})");
    const GS::Array<GS::UniString> keys = reply.GetKeys();
    ASSERT_EQ(keys.GetSize(), 2u) << Json(reply);
    EXPECT_EQ(keys[0], "status");
    EXPECT_EQ(keys[1], "rooms");
    GS::UniString status;
    ASSERT_TRUE(reply.Get("status", status));
    EXPECT_EQ(status, "returned");
}

RoomBookFinishResult Header(const API_Guid& zone)
{
    // Sets nothing but the zone and leaves the record not present. Such a record opens a room in
    // the reply without adding a piece to it.
    RoomBookFinishResult header;
    header.zone = zone;
    return header;
}

RoomBookFinishResult Piece(const API_Guid& zone, Roombook::TypeOtd typeOtd, int n)
{
    RoomBookFinishResult piece;
    piece.zone = zone;
    // Being present is what makes the record count as a piece; without it the grouping would treat
    // it like a header.
    piece.present = true;
    piece.drawing.typeOtd = typeOtd;
    piece.drawing.drawError = n;  // tells the pieces apart
    return piece;
}

// Per room its zone's last digit, per type its TypeOtd and the pieces' numbers.
std::string Outline(const GS::ObjectStateValue::List& rooms)
{
    // Gives a short text to compare instead of nested lists. In "1[1:1 3 8:2 ]" the zone ends in
    // 1, type 1 holds pieces 1 and 3, and type 8 holds piece 2; a blank follows each piece number,
    // also the last.
    std::string outline;
    for (const GS::ObjectStateValue& room : rooms) {
        GS::UniString zone;
        room.GetObject().Get("zone_guid", zone);
        // The test zones differ in their last digit, which is the last character because the reply
        // writes GUIDs without braces.
        outline += zone.ToUtf8().back();
        outline += "[";
        for (const GS::ObjectStateValue& type : room.GetObject().Find("types")->GetList()) {
            Int32 typeOtd = 0;
            type.GetObject().Get("TypeOtd", typeOtd);
            outline += std::to_string(typeOtd) + ":";
            for (const GS::ObjectStateValue& piece : type.GetObject().Find("elements")->GetList()) {
                Int32 n = 0;
                piece.GetObject().Get("draw_error", n);
                outline += std::to_string(n) + " ";
            }
        }
        outline += "]";
    }
    return outline;
}

// Order comes from first occurrence and not from sorting: with the header of b before that of a,
// room 2 precedes room 1. A late piece joins the room and type already opened, and a header that
// follows its room's pieces adds no second room.
TEST(RoomBookReply, RecordsAreGroupedByZoneThenTypeInTheOrderTheyFirstOccur)
{
    const API_Guid a = APIGuidFromString("2B000000-0000-4000-8000-000000000001");
    const API_Guid b = APIGuidFromString("2B000000-0000-4000-8000-000000000002");
    using namespace Roombook;
    struct Case {
        const char* name;
        GS::Array<RoomBookFinishResult> results;
        std::string outline;
    };
    const std::vector<Case> cases = {
        {"no records", {}, ""},
        {"a header only", {Header(a)}, "1[]"},
        {"a type between two pieces of another",
         {Header(a), Piece(a, TypeOtd_WallMain, 1), Piece(a, TypeOtd_Floor, 2), Piece(a, TypeOtd_WallMain, 3)},
         "1[1:1 3 8:2 ]"},
        {"a room's pieces after another room's",
         {Header(a), Piece(a, TypeOtd_Ceil, 1), Header(b), Piece(b, TypeOtd_Ceil, 2), Piece(a, TypeOtd_Ceil, 3),
          Piece(a, TypeOtd_Skirting, 4)},
         "1[9:1 3 10:4 ]2[9:2 ]"},
        {"a header without pieces beside a room with pieces", {Header(b), Header(a), Piece(a, TypeOtd_Floor, 1)},
         "2[]1[8:1 ]"},
        {"pieces without a header", {Piece(b, TypeOtd_Floor, 1), Header(b)}, "2[8:1 ]"},
    };
    for (const Case& c : cases) EXPECT_EQ(Outline(RoomBookResults_ToRooms(c.results)), c.outline) << c.name;
}

TEST(RoomBookReply, APieceCarriesItsRecordInTheReplysMemberOrder)
{
    // The number Piece takes for telling pieces apart is stored as the draw error, so a real
    // negative error code is passed here to see it reach the reply unchanged.
    RoomBookFinishResult piece = Piece(APIGuidFromString("2B000000-0000-4000-8000-000000000001"),
                                       Roombook::TypeOtd_WallMain, -2130313215);
    piece.drawing.otdGuid = APIGuidFromString("2B000000-0000-4000-8000-000000000003");
    piece.drawing.baseGuid = APIGuidFromString("2B000000-0000-4000-8000-000000000004");
    piece.drawing.writeSucceeded = true;
    piece.drawing.wasCreated = true;
    piece.isValid = true;
    piece.length = 2.5;
    piece.lengthAvailable = true;
    piece.areaAvailable = false;
    // A negative index and the largest signed 16-bit value show that neither is clipped or turned
    // into an unsigned number on the way into the reply.
    piece.drawing.material.material = -3;
    piece.drawing.material.bmaterial = 32767;
    piece.drawing.material.structtype = 2;
    // Copied once the fields above are set, so the second piece differs just in what is
    // overwritten below. It stands for a piece without a drawn element: its null GUID is written
    // out as zeros and not left out.
    RoomBookFinishResult undrawn = piece;
    undrawn.drawing.otdGuid = APINULLGuid;
    undrawn.drawing.writeSucceeded = false;
    undrawn.drawing.wasCreated = false;
    undrawn.drawingEnabled = true;
    undrawn.area = 1.25;
    undrawn.areaAvailable = true;
    GS::ObjectState holder;
    // Both records share zone and type, so they must end up as two elements of one type entry. The
    // list is wrapped in an object because the JSON helper is given a whole object state.
    holder.Add("rooms", RoomBookResults_ToRooms({piece, undrawn}));
    EXPECT_EQ(Json(holder),
              R"({"rooms":[{"zone_guid":"2B000000-0000-4000-8000-000000000001","types":[{"TypeOtd":1,"elements":[)"
              R"({"otd_guid":"2B000000-0000-4000-8000-000000000003",)"
              R"("base_guid":"2B000000-0000-4000-8000-000000000004",)"
              R"("write_succeeded":true,"was_created":true,"is_valid":true,"drawing_enabled":false,)"
              R"("draw_error":-2130313215,"length":2.5,"length_available":true,"area":0.0,"area_available":false,)"
              R"("material":-3,"bmaterial":32767,"structtype":2},)"
              R"({"otd_guid":"00000000-0000-0000-0000-000000000000",)"
              R"("base_guid":"2B000000-0000-4000-8000-000000000004",)"
              R"("write_succeeded":false,"was_created":false,"is_valid":true,"drawing_enabled":true,)"
              R"("draw_error":-2130313215,"length":2.5,"length_available":true,"area":1.25,"area_available":true,)"
              R"("material":-3,"bmaterial":32767,"structtype":2}]}]}]})");
}

// A member the command doesn't know is ignored. A passing check shows no alert, while a failing
// one both returns its messages in the reply and shows them to the user in a single alert.
TEST_F(RoomBookCommandsTest, CheckRepliesTheOutcomeAndTheCollectedMessages)
{
    Start("finish_config.json");
    EXPECT_EQ(Json(Run("Roombook_CheckFinishConfiguration", R"({"ignored": 1})")),
              R"({"succeeded":true,"errors":""})");
    EXPECT_TRUE(Host::GetAlerts().empty());

    Start("");
    EXPECT_EQ(Json(Run("Roombook_CheckFinishConfiguration")),
              std::string(R"({"succeeded":false,"errors":")") + NoClass + "\"}");
    EXPECT_EQ(Host::GetAlerts().size(), 1u);
}

// Presence and kind of all three members are checked before the empty name, and that before the
// creation is tried. A type of "1" or 1.5 isn't accepted as a whole number, whereas an empty
// folder is. Types 0 and 12 and the name of an existing Favorite pass these checks and fail in the
// creation itself.
TEST_F(RoomBookCommandsTest, FavoriteCreationChecksItsParametersInOrder)
{
    Start();
    const std::string required = Error(BadParameters, "type, name and folder are required");
    struct Case {
        const char* params;
        std::string reply;
    };
    const Case cases[] = {
        {R"({"type": "1", "name": "a", "folder": ""})", required},
        {R"({"type": 1.5, "name": "a", "folder": ""})", required},
        {R"({"name": "a", "folder": ""})", required},
        {R"({"type": 1, "folder": ""})", required},
        {R"({"type": 1, "name": 3, "folder": ""})", required},
        {R"({"type": 1, "name": "a"})", required},
        {R"({"type": 1, "name": "", "folder": ""})", Error(BadParameters, "name must not be empty")},
        {R"({"type": 0, "name": "x", "folder": ""})", Error(General, "Favorite_CreateOtd failed")},
        {R"({"type": 12, "name": "x", "folder": ""})", Error(General, "Favorite_CreateOtd failed")},
        {R"({"type": 1, "name": "qlmrk wall", "folder": ""})", Error(General, "Favorite_CreateOtd failed")},
    };
    // Compared after all rows, so a creation that fails halfway and leaves a Favorite behind is
    // noticed.
    const size_t favorites = Host::GetProject().favorites.GetSize();
    for (const Case& c : cases) EXPECT_EQ(Json(Run("Favorite_CreateOtd", c.params)), c.reply) << c.params;
    EXPECT_EQ(Host::GetProject().favorites.GetSize(), favorites);
}

// The type number decides the kind of element behind the Favorite: 1 makes a wall and 10, a
// skirting, makes a beam. An empty folder places it at the top level.
TEST_F(RoomBookCommandsTest, FavoriteCreationMakesOneFavoriteOutsideUndo)
{
    Start();
    EXPECT_EQ(Json(Run("Favorite_CreateOtd", R"({"type": 1, "name": "new wall", "folder": ""})")),
              R"({"success":true})");
    EXPECT_EQ(Json(Run("Favorite_CreateOtd", R"({"type": 10, "name": "new skirting", "folder": "Finishes"})")),
              R"({"success":true})");
    struct Expected {
        const char* name;
        API_ElemTypeID type;
        const char* folder;
    };
    const Expected expected[] = {{"new wall", API_WallID, ""}, {"new skirting", API_BeamID, "Finishes"}};
    for (const Expected& e : expected) {
        // Points into the project's own list, so nothing may add or remove Favorites while it is
        // in use.
        const Host::Model::Favorite* found = nullptr;
        for (const Host::Model::Favorite& favorite : Host::GetProject().favorites)
            if (favorite.name == e.name) found = &favorite;
        ASSERT_NE(found, nullptr) << e.name;
        EXPECT_EQ(found->type, e.type) << e.name;
        EXPECT_EQ(found->folder, e.folder) << e.name;
    }
    EXPECT_TRUE(Host::GetUndoSteps().empty());
}

// A key that occurs twice keeps the type of the kind read first, so "qlmrk wall" is listed with
// the door's 5 and not as a wall. A project without Favorites gives an empty list, not an error.
TEST_F(RoomBookCommandsTest, FavoritesListHasOneEntryPerKeyWithTheTypeReadFirst)
{
    Start();
    // Windows are read before doors, doors before walls: the door takes the wall's key.
    EXPECT_EQ(Json(Run("FavoritesList", R"({"ignored": true})")),
              R"({"favorites":[{"name":"window a","type":4},{"name":"qlmrk wall","type":5},)"
              R"({"name":"qlmrk floor","type":8}]})");
    Start("");
    EXPECT_EQ(Json(Run("FavoritesList")), R"({"favorites":[]})");
}

}  // namespace
