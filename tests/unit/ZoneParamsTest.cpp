// The wall bands a zone's heights make.
#include <gtest/gtest.h>

#include <cmath>

#include "roombook/ZoneParams.hpp"

namespace {

using Roombook::OtdRoom;

TEST(ZoneParamsTest, HeightsMakeBandsThatNeitherOverlapNorGoNegative)
{
    struct Case {
        const char* name;
        double height, main, down;
        double mainHeight, upHeight, mainTop;
        bool collected;
    };
    const Case cases[] = {
        {"three bands", 3.0, 2.7, 0.9, 1.8, 0.3, 2.7, true},
        {"main height too small: no upper band", 3.0, 0.05, 0.9, 2.1, 0.0, 3.0, true},
        {"main height above the room", 3.0, 3.5, 0.9, 2.1, 0.0, 3.0, true},
        {"down band above the main height", 3.0, 2.7, 2.9, 0.0, 0.1, 2.9, true},
        {"down band above the room", 3.0, 2.7, 3.2, 0.0, 0.0, 3.2, true},
        {"main height not a number", 3.0, NAN, 0.9, 2.1, 0.0, 3.0, true},
        {"rounded to millimetres", 2.9996, 2.0004, 0.0, 2.0, 0.999, 2.0, true},
        {"too low to collect", 0.00005, 2.7, 0.0, 0.0, 0.0, 0.0, false},
    };
    for (const Case& c : cases) {
        OtdRoom room;
        room.height = c.height;
        room.mainHeight = c.main;
        room.downHeight = c.down;
        Roombook::OtdRoom_NormalizeHeights(room);
        EXPECT_NEAR(room.mainHeight, c.mainHeight, 1e-12) << c.name;
        EXPECT_NEAR(room.upHeight, c.upHeight, 1e-12) << c.name;
        EXPECT_NEAR(room.mainTop, c.mainTop, 1e-12) << c.name;
        EXPECT_EQ(room.collected, c.collected) << c.name;
    }
}

}  // namespace
