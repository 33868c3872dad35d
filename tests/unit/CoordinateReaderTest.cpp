// The coordinate reader: positions in three frames, the grid flags, rotation angles, compass
// directions, openings in their walls and curtain walls with their segments and panels.
#include <gtest/gtest.h>

#include <string>

#include "API/ElementMemo.hpp"
#include "API/ElementRecords.hpp"
#include "API/ErrorCodes.hpp"
#include "AddOnTest.hpp"
#include "CoordinateReader.hpp"
#include "Host.hpp"
#include "HostCalls.hpp"
#include "Project.hpp"
#include "ProjectModel.hpp"
#include "PropertyCacheRefresh.hpp"
#include "Sync.hpp"
#include "SyncSettings.hpp"

namespace {

// Builds the full key under which a value is requested and later looked up, so the tests can use
// the short names.
std::string Key(const std::string& name) { return "{@coord:" + name + "}"; }

class CoordinateReaderTest : public TestHost::AddOnTest {
protected:
    // The base class sets up first, then the project is loaded, so each test begins with the same
    // placements. Tests that change the project do so after this.
    void SetUp() override
    {
        AddOnTest::SetUp();
        Load("coordinates.json");
    }

    // Reads the element with every named key requested.
    static ParamDict Read(const char* id, std::initializer_list<const char*> names, bool expected = true)
    {
        ParamDict dict;
        // The reader fills entries that are already in the dictionary, so a name left out here
        // cannot be checked afterwards.
        for (const char* name : names) dict.Add(Key(name).c_str(), TestHost::Request(Key(name).c_str()));
        API_Element element;
        element.header.guid = Id(id);
        EXPECT_EQ(ACAPI_Element_Get(&element), NoError) << id;
        // A failed check is recorded but does not stop the test; the dictionary is returned either
        // way, so the caller's own checks add to the picture.
        EXPECT_EQ(ReadCoordinates(element, dict), expected) << id;
        return dict;
    }

    // For names that were requested in Read. An entry that was requested but not written is
    // recorded as a failure and still returned, so the comparison after it works on whatever the
    // entry holds.
    static const ParamValue& Value(const ParamDict& dict, const char* name)
    {
        const ParamValue* value = dict.GetPtr(Key(name).c_str());
        EXPECT_NE(value, nullptr) << name;
        EXPECT_TRUE(value != nullptr && value->isValid) << name << " not written";
        return *value;
    }
    // Takes the raw double when the value carries one and the plain double otherwise, which lets
    // the tests compare in small tolerances.
    static double Number(const ParamDict& dict, const char* name)
    {
        const ParamValueData& v = Value(dict, name).val;
        return v.hasRawDouble ? v.rawDoubleValue : v.doubleValue;
    }
    static bool Flag(const ParamDict& dict, const char* name) { return Value(dict, name).val.boolValue; }
    static std::string Text(const ParamDict& dict, const char* name)
    {
        return Value(dict, name).val.uniStringValue.ToUtf8();
    }
    // Answers without recording a failure, unlike Value, so it is the one to use where a missing
    // value is the expected outcome.
    static bool Written(const ParamDict& dict, const char* name) { return dict.Get(Key(name).c_str()).isValid; }
};

TEST_F(CoordinateReaderTest, HostKeepsPlacementsThroughTheProjectFile)
{
    // Has to be a copy: the live project is reset below, and a reference would then compare the
    // reloaded project with itself.
    const Host::Model::Project loaded = Host::GetProject();
    const std::string written = Host::SaveProjectText();
    Host::ResetProject();
    LoadText(written);
    EXPECT_TRUE(Host::GetProject() == loaded);
    // Saving again must give the same text, so one pass through the file neither loses nor
    // reorders anything.
    EXPECT_EQ(Host::SaveProjectText(), written);

    API_ElementMemo memo;
    ASSERT_EQ(ACAPI_Element_GetMemo(Id("CW-NE"), &memo, APIMemoMask_CWallSegments), NoError);
    ASSERT_EQ(memo.cWallSegments.GetSize(), 2u);
    EXPECT_DOUBLE_EQ(memo.cWallSegments[1].endC.x, 5);
    // The same memo is used again on purpose. The segments of the first call must be gone when
    // only the polygon is asked for.
    ASSERT_EQ(ACAPI_Element_GetMemo(Id("CW-NE"), &memo, APIMemoMask_Polygon), NoError);
    EXPECT_TRUE(memo.cWallSegments.IsEmpty()) << "only when asked for";

    std::string error;
    // A slab cannot be flipped, so the load is refused, and the message names the exact place in
    // the JSON instead of dropping the field silently.
    EXPECT_FALSE(Host::LoadProjectText(R"({"elements": [{"type": "Slab", "placement": {"flipped": true}}]})",
                                       "bad.json", &error));
    EXPECT_NE(error.find("$.elements[0].placement.flipped: the element's type has no \"flipped\""),
              std::string::npos)
        << error;
}

// Angles come back from 0 up to but not including 360. The direction (1, -1) is -45 degrees and is
// returned as 315; a flip adds half a turn, so 90 becomes 270 and 180 becomes 0. When start and
// end coincide there is no direction and the result is 0.
TEST_F(CoordinateReaderTest, SegmentAngleRunsFromStartToEndAndTurnsWhenFlipped)
{
    struct Case {
        double x1, y1, x2, y2;
        bool flip;
        double angle;
    } const cases[] = {
        {0, 0, 0, 1, false, 90},  {0, 0, 0, 1, true, 270}, {0, 0, 1, 0, false, 0},  {0, 0, 1, 0, true, 180},
        {0, 0, -1, 0, false, 180}, {0, 0, -1, 0, true, 0}, {0, 0, 1, -1, false, 315}, {2, 2, 2, 2, false, 0},
    };
    for (const Case& c : cases) {
        double angle = -1;
        CalcSegmentAngle(c.x1, c.y1, c.x2, c.y2, c.flip, angle);
        EXPECT_NEAR(angle, c.angle, 1e-9) << c.x2 << "," << c.y2 << " flip " << c.flip;
    }
}

TEST_F(CoordinateReaderTest, AngleCorrectFlagsAndFraction)
{
    struct Case {
        double angle;
        bool correct, correct1000;
        double fraction;
    } const cases[] = {
        {45, true, true, 0}, {45.0001, false, true, 10000}, {-45.0001, false, true, 10000},
        {45.01, false, false, 1000000}, {359.999999, true, true, 99999900},
    };
    for (const Case& c : cases) {
        double fraction = -1;
        // Starts as the opposite of the expected flag, so a function that forgets to write it
        // fails in every case.
        bool correct1000 = !c.correct1000;
        EXPECT_EQ(CheckAngleCorrect(c.angle, 0.00001, fraction, correct1000), c.correct) << c.angle;
        EXPECT_EQ(correct1000, c.correct1000) << c.angle;
        // On this scale 0.1 stands for a billionth of a degree, which leaves room for the rounding
        // of doubles.
        EXPECT_NEAR(fraction, c.fraction, 0.1) << c.angle;
    }
}

// The direction is the angle minus north plus 90, brought into one full turn: north 180 and angle
// 0 give -90, hence 270 and W. Each sector is 45 degrees wide and owns its upper bound, so 22.5 is
// still N while 22.6 is NE, and 247.5 is still SW. Values just under a full turn, such as
// 359.99999999, become 0.
TEST_F(CoordinateReaderTest, NorthDirectionSectorsAndBoundaries)
{
    struct Case {
        double north, angle, direction;
        const char* english;
        const char* local;
    } const cases[] = {
        {90, 0, 0, "N", "С"},       {90, 22.5, 22.5, "N", "С"},   {90, 22.6, 22.6, "NE", "СВ"},
        {90, 90, 90, "E", "В"},     {90, 180, 180, "S", "Ю"},     {90, 247.5, 247.5, "SW", "ЮЗ"},
        {90, 337.5, 337.5, "NW", "СЗ"}, {90, 350, 350, "N", "С"}, {180, 0, 270, "W", "З"},
        {0, 45, 135, "SE", "ЮВ"},   {90, 359.99999999, 0, "N", "С"},
    };
    for (const Case& c : cases) {
        double direction = -1;
        GS::UniString local, english;
        GetNorthDirection(c.north, c.angle, direction, local, english);
        EXPECT_NEAR(direction, c.direction, 1e-9) << c.angle;
        EXPECT_EQ(english.ToUtf8(), c.english) << c.angle;
        EXPECT_EQ(local.ToUtf8(), c.local) << c.angle;
    }
}

TEST_F(CoordinateReaderTest, WallsAndBeamsTakeTheirDirectionFromStartToEnd)
{
    struct Case {
        const char* id;
        double angle;
        const char* english;
    } const cases[] = {{"W-UP", 90, "E"}, {"W-UP-FLIP", 270, "W"}, {"W-1", 0, "N"}, {"B-1", 0, "N"}};
    for (const Case& c : cases) {
        const ParamDict d = Read(c.id, {"symb_rotangle", "symb_rotangle_mod45", "north_dir", "north_dir_eng"});
        EXPECT_NEAR(Number(d, "symb_rotangle"), c.angle, 1e-9) << c.id;
        // With north at 90 the two corrections cancel, so the compass direction equals the
        // rotation angle for these elements.
        EXPECT_NEAR(Number(d, "north_dir"), c.angle, 1e-9) << c.id;  // north points along y
        EXPECT_EQ(Text(d, "north_dir_eng"), c.english) << c.id;
    }
}

TEST_F(CoordinateReaderTest, WallPositionsInThreeFrames)
{
    const ParamDict d = Read("W-1", {"symb_pos_x", "symb_pos_sy", "symb_pos_ex", "symb_pos_lo_x", "symb_pos_lo_ey",
                                     "symb_pos_sp_sx", "symb_pos_sp_ey", "symb_pos_z", "windoor_in_wall",
                                     "has_distant_element"});
    EXPECT_DOUBLE_EQ(Number(d, "symb_pos_x"), 1);
    EXPECT_DOUBLE_EQ(Number(d, "symb_pos_sy"), 2);
    EXPECT_DOUBLE_EQ(Number(d, "symb_pos_ex"), 3);
    EXPECT_DOUBLE_EQ(Number(d, "symb_pos_lo_x"), 1 - 10.0005);
    EXPECT_DOUBLE_EQ(Number(d, "symb_pos_lo_ey"), 2 - 20);
    EXPECT_DOUBLE_EQ(Number(d, "symb_pos_sp_sx"), 1 - 100);
    EXPECT_DOUBLE_EQ(Number(d, "symb_pos_sp_ey"), 2 - 200);
    EXPECT_FALSE(Written(d, "symb_pos_z")) << "line elements have no z";
    // Only openings can lie outside a wall, so a wall itself passes this flag.
    EXPECT_TRUE(Flag(d, "windoor_in_wall"));
    EXPECT_FALSE(Flag(d, "has_distant_element"));
}

TEST_F(CoordinateReaderTest, GridFlagsPlainAndHard)
{
    // The start's x: exactly on the grid, 0.1 mm off, 0.0001 mm off; the end (3, 2) is on it.
    struct Case {
        const char* id;
        bool plain, hard;
    } const cases[] = {{"W-1", true, true}, {"W-1.0001", false, false}, {"W-1.0000001", true, false}};
    for (const Case& c : cases) {
        // The lo flags are left out because that origin lies at 10.0005 and would put even exact
        // points off the grid. The sp origin is at whole metres, so its flags must agree with the
        // plan ones.
        const ParamDict d = Read(c.id, {"symb_pos_sx_correct", "symb_pos_sx_correct_hard", "symb_pos_sp_x_correct",
                                        "symb_pos_sp_s_correct_hard", "symb_pos_correct", "symb_pos_e_correct",
                                        "symb_pos_ey_correct_hard", "l_correct", "l_correct_hard"});
        // The plain test forgives 0.0001 mm but not 0.1 mm; the hard one forgives neither. The
        // combined flags follow because one coordinate off the grid fails the whole point.
        EXPECT_EQ(Flag(d, "symb_pos_sx_correct"), c.plain) << c.id;
        EXPECT_EQ(Flag(d, "symb_pos_sp_x_correct"), c.plain) << c.id;
        EXPECT_EQ(Flag(d, "symb_pos_correct"), c.plain) << c.id;
        // The length depends on both ends: with the start at 1.0001 and the end at 3 it is 1.9999,
        // off the grid as well.
        EXPECT_EQ(Flag(d, "l_correct"), c.plain) << c.id;
        EXPECT_EQ(Flag(d, "symb_pos_sx_correct_hard"), c.hard) << c.id;
        EXPECT_EQ(Flag(d, "symb_pos_sp_s_correct_hard"), c.hard) << c.id;
        EXPECT_EQ(Flag(d, "l_correct_hard"), c.hard) << c.id;
        // The end is on the grid in each case, which shows that a start off the grid does not
        // spill over into the end's own flags.
        EXPECT_TRUE(Flag(d, "symb_pos_e_correct")) << c.id;
        EXPECT_TRUE(Flag(d, "symb_pos_ey_correct_hard")) << c.id;
    }
}

TEST_F(CoordinateReaderTest, ColumnAngleSlantAndAxis)
{
    // Axis 45.0001 degrees, slant -90 (taken as 270).
    const ParamDict d = Read("COL", {"symb_pos_x", "symb_pos_y", "symb_pos_z", "symb_rotangle",
                                     "symb_rotangle_fraction", "symb_rotangle_correct", "symb_rotangle_correct_1000",
                                     "symb_rotangle_axis", "symb_rotangle_axis_fraction",
                                     "symb_rotangle_axis_correct", "symb_rotangle_slant",
                                     "symb_rotangle_slant_correct", "north_dir_eng"});
    EXPECT_DOUBLE_EQ(Number(d, "symb_pos_x"), 2);
    EXPECT_DOUBLE_EQ(Number(d, "symb_pos_y"), 3);
    EXPECT_DOUBLE_EQ(Number(d, "symb_pos_z"), 0);
    // The rotation is the axis plus the slant: 45.0001 + 270 = 315.0001. The surplus of 0.0001
    // comes from the axis, so both have the fraction 10000 and both fail the strict flag.
    EXPECT_NEAR(Number(d, "symb_rotangle"), 315.0001, 1e-9);
    EXPECT_NEAR(Number(d, "symb_rotangle_fraction"), 10000, 0.01);
    EXPECT_FALSE(Flag(d, "symb_rotangle_correct"));
    EXPECT_TRUE(Flag(d, "symb_rotangle_correct_1000"));
    EXPECT_NEAR(Number(d, "symb_rotangle_axis"), 45.0001, 1e-9);
    EXPECT_NEAR(Number(d, "symb_rotangle_axis_fraction"), 10000, 0.01);
    EXPECT_FALSE(Flag(d, "symb_rotangle_axis_correct"));
    // A negative slant is raised by a full turn before it is stored, so -90 reads as 270.
    EXPECT_NEAR(Number(d, "symb_rotangle_slant"), 270, 1e-9);
    EXPECT_TRUE(Flag(d, "symb_rotangle_slant_correct"));
    // North is at 90 in this project, so the direction is 315.0001 itself, between 292.5 and
    // 337.5.
    EXPECT_EQ(Text(d, "north_dir_eng"), "NW");
}

// These types get a position and perhaps an angle but no compass direction, which is written as -1
// and UNDEF and not left out. Slabs and the curtain wall without segments are placed at the
// origin, so their lo x is -10.0005.
TEST_F(CoordinateReaderTest, ObjectsZonesAndOtherTypesFaceNowhere)
{
    struct Case {
        const char* id;
        double x, y, z, angle;
    } const cases[] = {
        {"OBJ", 1, 2, 0.5, -30}, {"ZONE", 3, 4, 0, 0}, {"SLAB", 0, 0, 0, 0}, {"CW-PLAIN", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const ParamDict d = Read(c.id, {"symb_pos_x", "symb_pos_y", "symb_pos_z", "symb_pos_lo_x", "symb_pos_lo_z",
                                        "symb_pos_sp_y", "symb_rotangle", "symb_rotangle_slant",
                                        "symb_rotangle_slant_correct", "north_dir", "north_dir_str",
                                        "north_dir_eng", "windoor_in_wall"});
        EXPECT_DOUBLE_EQ(Number(d, "symb_pos_x"), c.x) << c.id;
        EXPECT_DOUBLE_EQ(Number(d, "symb_pos_y"), c.y) << c.id;
        EXPECT_DOUBLE_EQ(Number(d, "symb_pos_z"), c.z) << c.id;
        EXPECT_DOUBLE_EQ(Number(d, "symb_pos_lo_x"), c.x - 10.0005) << c.id;
        // The location origin also has a height of 1, which is taken off z.
        EXPECT_DOUBLE_EQ(Number(d, "symb_pos_lo_z"), c.z - 1) << c.id;
        EXPECT_DOUBLE_EQ(Number(d, "symb_pos_sp_y"), c.y - 200) << c.id;
        // The object's -30 stays negative: unlike a column's slant, an object's angle is not
        // brought into the range from 0 to 360.
        EXPECT_NEAR(Number(d, "symb_rotangle"), c.angle, 1e-9) << c.id;
        EXPECT_DOUBLE_EQ(Number(d, "symb_rotangle_slant"), 0) << c.id;
        EXPECT_TRUE(Flag(d, "symb_rotangle_slant_correct")) << c.id;
        EXPECT_DOUBLE_EQ(Number(d, "north_dir"), -1) << c.id;
        EXPECT_EQ(Text(d, "north_dir_str"), "UNDEF") << c.id;
        EXPECT_EQ(Text(d, "north_dir_eng"), "UNDEF") << c.id;
        EXPECT_TRUE(Flag(d, "windoor_in_wall")) << c.id;
    }
}

TEST_F(CoordinateReaderTest, TypesWithoutPlacementPassEveryFlag)
{
    for (const char* id : {"SLAB", "CW-PLAIN"}) {
        const ParamDict d = Read(id, {"symb_pos_correct_hard", "symb_pos_lo_x_correct", "symb_pos_sp_correct",
                                      "symb_rotangle_correct", "symb_rotangle_fraction"});
        EXPECT_TRUE(Flag(d, "symb_pos_correct_hard")) << id;
        // Tested like a real point, 0 - 10.0005 would fail. The flag is true because an element
        // without a placement has nothing to be judged by.
        EXPECT_TRUE(Flag(d, "symb_pos_lo_x_correct")) << id << ": the origin is off the grid";
        EXPECT_TRUE(Flag(d, "symb_pos_sp_correct")) << id;
        EXPECT_TRUE(Flag(d, "symb_rotangle_correct")) << id;
        EXPECT_DOUBLE_EQ(Number(d, "symb_rotangle_fraction"), 0) << id;
    }
}

TEST_F(CoordinateReaderTest, CorrectionSwitchOffPassesEveryFlagButSlantAndAxis)
{
    ParamDict dict;
    for (const char* name : {"symb_pos_sx_correct", "symb_pos_correct_hard", "l_correct_hard", "symb_rotangle_correct",
                             "symb_rotangle_correct_1000", "symb_rotangle_fraction", "symb_rotangle_axis_correct"})
        dict.Add(Key(name).c_str(), TestHost::Request(Key(name).c_str()));
    // The switch is an ordinary entry in the same dictionary. It has to be valid and boolean
    // before the read, since the reader takes it from there, so it is filled by hand here.
    ParamValue flag = TestHost::Request("{@property:sync_correct_flag}");
    flag.isValid = true;
    flag.val.type = flag.type = API_PropertyBooleanValueType;
    flag.val.boolValue = false;
    dict.Add("{@property:sync_correct_flag}", flag);

    for (const char* id : {"W-1.0001", "COL"}) {
        API_Element element;
        element.header.guid = Id(id);
        ASSERT_EQ(ACAPI_Element_Get(&element), NoError);
        // Each element gets a fresh copy, because the read writes into the dictionary and values
        // from the first element could otherwise satisfy the checks for the second.
        ParamDict d = dict;
        ASSERT_TRUE(ReadCoordinates(element, d));
        EXPECT_TRUE(Flag(d, "symb_pos_correct_hard")) << id;
        // For COL this would be false with the switch on, as its rotation is 315.0001. Switched
        // off, the flag is true and the fraction is 0 instead of 10000.
        EXPECT_TRUE(Flag(d, "symb_rotangle_correct")) << id;
        EXPECT_TRUE(Flag(d, "symb_rotangle_correct_1000")) << id;
        EXPECT_DOUBLE_EQ(Number(d, "symb_rotangle_fraction"), 0) << id;
        if (std::string(id) == "COL") {
            EXPECT_FALSE(Flag(d, "symb_rotangle_axis_correct")) << "tested whatever the switch";
        } else {
            // These two names belong to elements with a start and an end, so they are checked for
            // the wall and not for the column.
            EXPECT_TRUE(Flag(d, "symb_pos_sx_correct"));
            EXPECT_TRUE(Flag(d, "l_correct_hard"));
        }
    }
}

TEST_F(CoordinateReaderTest, DistantElementFollowsTheOffset)
{
    EXPECT_FALSE(Flag(Read("ZONE", {"has_distant_element"}), "has_distant_element"));
    Host::GetProject().location.offset = API_Coord{500, 0};
    // Replaces the cache with an empty one after the offset has changed, so the second read starts
    // with nothing kept from the first.
    PropertyCache::Instance() = PropertyCache();
    const ParamDict d = Read("ZONE", {"has_distant_element", "symb_pos_x", "symb_pos_lo_x"});
    EXPECT_TRUE(Flag(d, "has_distant_element"));
    // The zone's own x is 3 and the offset adds 500. Since the location origin moves by the same
    // amount, the lo value stays at 3 - 10.0005 and only the plan position shows the shift.
    EXPECT_DOUBLE_EQ(Number(d, "symb_pos_x"), 503);
    // The location origin is read moved by the offset too.
    EXPECT_DOUBLE_EQ(Number(d, "symb_pos_lo_x"), 503 - 510.0005);
}

// An opening belongs to its wall only if its position lies within the wall's length and its height
// fits too. At -0.5 and 4.5 it is past an end; the windows above and below sit at 1, well within
// the length, but fail on height. At 0.2 the window sticks out over the start and still counts,
// because the position decides and not the full width.
TEST_F(CoordinateReaderTest, OpeningsInTheirWalls)
{
    struct Case {
        const char* id;
        bool onWall;  // sx, sy and windoor_in_wall are written
        bool inWall;
        double sx;
        double angle;
    } const cases[] = {
        {"WIN", true, true, 1, 0},
        {"WIN-BEFORE", true, false, -0.5, 0},
        {"WIN-ACROSS-START", true, true, 0.2, 0},  // overlaps the wall's start
        {"WIN-AFTER", true, false, 4.5, 0},
        {"WIN-ABOVE", true, false, 1, 0},
        {"WIN-BELOW", true, false, 1, 0},
        {"DOOR-FLIP", true, true, 2, 180},
        {"WIN-IN-CW", false, false, 0, 0},
        {"WIN-POINT-WALL", false, false, 0, 0},
    };
    for (const Case& c : cases) {
        const ParamDict d = Read(c.id, {"symb_pos_x", "symb_pos_y", "symb_pos_lo_x", "symb_pos_lo_y", "symb_pos_lo_z",
                                        "symb_pos_sx", "symb_pos_sy", "symb_pos_lo_sx", "symb_pos_sp_sy",
                                        "windoor_in_wall", "symb_rotangle"});
        EXPECT_DOUBLE_EQ(Number(d, "symb_pos_y"), 0) << c.id;
        // An opening's lo position stays 0 in y and z and is not moved by the location origin.
        // Only the s values below, which are points in the plan, are.
        EXPECT_DOUBLE_EQ(Number(d, "symb_pos_lo_y"), 0) << c.id;
        EXPECT_DOUBLE_EQ(Number(d, "symb_pos_lo_z"), 0) << c.id;
        EXPECT_NEAR(Number(d, "symb_rotangle"), c.angle, 1e-9) << c.id;
        EXPECT_EQ(Written(d, "symb_pos_sx"), c.onWall) << c.id;
        EXPECT_EQ(Written(d, "windoor_in_wall"), c.onWall) << c.id;
        // Without a usable straight wall the values below are not written, and reading them
        // through Number would record a failure.
        if (!c.onWall) continue;
        EXPECT_DOUBLE_EQ(Number(d, "symb_pos_sx"), c.sx) << c.id;
        EXPECT_DOUBLE_EQ(Number(d, "symb_pos_sy"), 0) << c.id;
        // The wall starts at the plan's origin and runs along x, so here the distance along the
        // wall and the plan coordinate are the same number.
        EXPECT_DOUBLE_EQ(Number(d, "symb_pos_lo_sx"), c.sx - 10.0005) << c.id;
        EXPECT_DOUBLE_EQ(Number(d, "symb_pos_sp_sy"), -200) << c.id;
        EXPECT_EQ(Flag(d, "windoor_in_wall"), c.inWall) << c.id;
    }
    // The distance along the wall, not a plan coordinate.
    EXPECT_DOUBLE_EQ(Number(Read("WIN-IN-CW", {"symb_pos_x"}), "symb_pos_x"), 1.25);
}

TEST_F(CoordinateReaderTest, UnreadableOwnerEndsTheRead)
{
    API_Element element;
    element.header.guid = Id("WIN");
    ASSERT_EQ(ACAPI_Element_Get(&element), NoError);
    // Set only after the window itself has been read, so that the failure hits the reader's own
    // call for the owner.
    Host::FailHostCall("ACAPI_Element_Get", APIERR_GENERAL);
    ParamDict d;
    for (const char* name : {"has_distant_element", "symb_pos_x", "north_dir"})
        d.Add(Key(name).c_str(), TestHost::Request(Key(name).c_str()));
    EXPECT_FALSE(ReadCoordinates(element, d));
    // This flag does not depend on the owner and is written before the owner is read, so it
    // survives. Everything after the failed call stays unwritten, and the false result tells the
    // caller to use none of it.
    EXPECT_TRUE(Written(d, "has_distant_element"));
    EXPECT_FALSE(Written(d, "symb_pos_x"));
    EXPECT_FALSE(Written(d, "north_dir"));
    EXPECT_NE(Host::GetReportText().find("ACAPI_Element_Get"), std::string::npos);
}

TEST_F(CoordinateReaderTest, CurtainWallsFromTheirSegments)
{
    const ParamDict ne = Read("CW-NE", {"north_dir", "north_dir_eng", "symb_rotangle"});
    // Segments in different sectors leave no single direction for the whole wall, so it is
    // undefined. The rotation is still written and comes from the last segment alone.
    EXPECT_DOUBLE_EQ(Number(ne, "north_dir"), -1) << "segments face east and north";
    EXPECT_EQ(Text(ne, "north_dir_eng"), "UNDEF");
    EXPECT_NEAR(Number(ne, "symb_rotangle"), 0, 1e-9) << "the last segment's";

    // Two segments facing north, the second ending 0.4 mm off the grid.
    const ParamDict n = Read("CW-N", {"north_dir", "north_dir_eng", "north_dir_str", "symb_pos_x", "symb_pos_sy",
                                      "symb_pos_ex", "symb_pos_lo_x", "symb_pos_lo_ey", "symb_pos_sp_x",
                                      "symb_pos_ex_correct", "symb_pos_lo_correct", "symb_pos_correct_hard",
                                      "l_correct", "symb_rotangle_slant", "symb_rotangle_correct", "windoor_in_wall"});
    EXPECT_DOUBLE_EQ(Number(n, "north_dir"), 0);
    EXPECT_EQ(Text(n, "north_dir_eng"), "N");
    EXPECT_EQ(Text(n, "north_dir_str"), "С");
    EXPECT_DOUBLE_EQ(Number(n, "symb_pos_x"), 1);
    EXPECT_DOUBLE_EQ(Number(n, "symb_pos_sy"), 0);
    // Position and start come from the first segment, the end from the last one.
    EXPECT_DOUBLE_EQ(Number(n, "symb_pos_ex"), 5.0004);
    EXPECT_DOUBLE_EQ(Number(n, "symb_pos_lo_x"), 1 - 10.0005);
    EXPECT_DOUBLE_EQ(Number(n, "symb_pos_lo_ey"), -20);
    // For segments one passing end is enough. The second end at 5.0004 is 0.4 mm off the grid, yet
    // the flag is true because the first segment's end is on it.
    EXPECT_TRUE(Flag(n, "symb_pos_ex_correct")) << "the first segment's end passes";
    // Here no segment can rescue the flag: the shift by 10.0005 puts the points of both off the
    // grid.
    EXPECT_FALSE(Flag(n, "symb_pos_lo_correct")) << "the origin is off the grid";
    EXPECT_TRUE(Flag(n, "symb_rotangle_correct"));
    // These names stay unwritten for a curtain wall with segments, while one without segments does
    // get values for several of them. Code that uses them has to test isValid.
    for (const char* absent : {"symb_pos_sp_x", "symb_pos_correct_hard", "l_correct", "symb_rotangle_slant",
                               "windoor_in_wall"})
        EXPECT_FALSE(Written(n, absent)) << absent;

    EXPECT_EQ(Text(Read("CW-FLAT", {"north_dir_eng"}), "north_dir_eng"), "UNDEF") << "nearly horizontal";
}

TEST_F(CoordinateReaderTest, UnreadableCurtainWallSegmentsGiveZerosAndFalseFlags)
{
    Host::FailHostCall("ACAPI_Element_GetMemo", APIERR_GENERAL);
    // Read expects success by default, so failed segments do not end the read the way an
    // unreadable owner does. The values are written, with zeros for the numbers.
    const ParamDict d = Read("CW-N", {"symb_pos_x", "symb_pos_ex", "symb_rotangle", "symb_pos_correct",
                                      "symb_pos_lo_s_correct", "symb_rotangle_correct", "north_dir"});
    EXPECT_DOUBLE_EQ(Number(d, "symb_pos_x"), 0);
    EXPECT_DOUBLE_EQ(Number(d, "symb_pos_ex"), 0);
    EXPECT_DOUBLE_EQ(Number(d, "symb_rotangle"), 0);
    // The flags are false here, whereas a curtain wall that simply has no segments passes them. A
    // wall that could not be read is thus not reported as lying on the grid.
    EXPECT_FALSE(Flag(d, "symb_pos_correct"));
    EXPECT_FALSE(Flag(d, "symb_pos_lo_s_correct"));
    EXPECT_FALSE(Flag(d, "symb_rotangle_correct"));
    EXPECT_DOUBLE_EQ(Number(d, "north_dir"), -1);
    EXPECT_NE(Host::GetReportText().find("ACAPI_Element_GetMemo"), std::string::npos);
}

// A panel takes its angle and direction from its segment. For a nearly horizontal segment only the
// direction is undefined and the angle is still written; a panel without a segment gets angle 0,
// which with north at 90 reads as N.
TEST_F(CoordinateReaderTest, PanelsTakeTheirSegment)
{
    struct Case {
        const char* id;
        double x, z, angle, sx;
        const char* english;
    } const cases[] = {
        {"PANEL", 4, 1.2, 0, 3, "N"},
        {"PANEL-E", 0, 0, 90, 0, "E"},
        {"PANEL-FLAT", 1, 0, 0, 0, "UNDEF"},
        {"PANEL-NO-SEGMENT", 1, 0, 0, 0, "N"},
    };
    for (const Case& c : cases) {
        const ParamDict d = Read(c.id, {"symb_pos_x", "symb_pos_z", "symb_rotangle", "north_dir_eng", "windoor_in_wall"});
        EXPECT_DOUBLE_EQ(Number(d, "symb_pos_x"), c.x) << c.id;
        EXPECT_DOUBLE_EQ(Number(d, "symb_pos_z"), c.z) << c.id;
        EXPECT_NEAR(Number(d, "symb_rotangle"), c.angle, 1e-9) << c.id;
        EXPECT_EQ(Text(d, "north_dir_eng"), c.english) << c.id;
        EXPECT_TRUE(Flag(d, "windoor_in_wall")) << c.id;
    }
}

TEST_F(CoordinateReaderTest, PanelAngleDoesNotNeedTheNorth)
{
    // Takes away the north but not the segments. The angle is written as usual, the direction
    // falls back to -1 and UNDEF, and the read still succeeds.
    Host::FailHostCall("ACAPI_GeoLocation_GetPlaceSets", APIERR_GENERAL);
    const ParamDict d = Read("PANEL-E", {"symb_rotangle", "north_dir", "north_dir_eng"});
    EXPECT_NEAR(Number(d, "symb_rotangle"), 90, 1e-9);
    EXPECT_DOUBLE_EQ(Number(d, "north_dir"), -1);
    EXPECT_EQ(Text(d, "north_dir_eng"), "UNDEF");
}

TEST_F(CoordinateReaderTest, SyncFromCoordinates)
{
    // The cache is filled from the loaded project before the sync uses it.
    UpdatePropertyCache();
    SyncSettings settings;
    settings.SetSyncMon(false);
    SyncSelected(settings, {Id("W-UP-FLIP"), Id("W-1.0001")}, false);
    // Finds the definition by name and returns the first stored variant of the element's property.
    // An unknown name or a property without a stored value gives a default variant, so the
    // comparisons below fail instead of crashing.
    const auto value = [](const char* id, const char* name) {
        // The inner lambda copies the definitions into an array by value, and the range loop keeps
        // that temporary alive until it ends.
        for (const Host::Model::PropertyDefinition& def : [] {
                 GS::Array<Host::Model::PropertyDefinition> all;
                 for (const auto& e : Host::GetProject().propertyDefinitions) all.Push(e.value);
                 return all;
             }()) {
            if (def.name != name) continue;
            const auto* stored = Host::GetProject().elements.Get(Id(id)).properties.GetPtr(def.guid);
            return stored == nullptr || stored->variants.IsEmpty() ? Host::Model::Variant() : stored->variants[0];
        }
        return Host::Model::Variant();
    };
    // The wall points up and is flipped, so its angle is 270, which is W with north at 90.
    EXPECT_EQ(value("W-UP-FLIP", "Dir").textValue.ToUtf8(), "W");
    EXPECT_TRUE(value("W-UP-FLIP", "Grid").boolValue);
    // 1.0001 m is 1000.1 mm, which becomes 1000 mm and is stored as 1.0.
    EXPECT_DOUBLE_EQ(value("W-1.0001", "X").realValue, 1.0) << "lengths are written in whole millimetres";
    // The flag is judged on the start as it really lies, 0.1 mm off, and not on the rounded value
    // stored next to it. A property that reads 1.0 can therefore go with a false flag.
    EXPECT_FALSE(value("W-1.0001", "Grid").boolValue);
}

}  // namespace
