// Text widths and font indexes from the host's fonts.
#include <gtest/gtest.h>

#include "TextMetrics.hpp"

namespace {

TEST(TextMetrics, WidthFollowsTheTextAndTheSize)
{
    const short arial = GetFontIndexByName("Arial");
    const double i = QueryTextWidth(arial, 2.5, "i");
    const double w = QueryTextWidth(arial, 2.5, "W");
    EXPECT_GT(i, 0.0);
    EXPECT_GT(w, i);
    // The longer text begins with the shorter one, so its added characters must add width.
    EXPECT_LT(QueryTextWidth(arial, 2.5, "Wall"), QueryTextWidth(arial, 2.5, "Wall 12"));
    EXPECT_GT(QueryTextWidth(arial, 2.5, "Стена"), 0.0);
    EXPECT_EQ(QueryTextWidth(arial, 2.5, "Wall 12"), QueryTextWidth(arial, 2.5, "Wall 12"));
    // Width grows in proportion to size: going from 2.5 to 5.0 doubles it.
    EXPECT_DOUBLE_EQ(QueryTextWidth(arial, 5.0, "Wall 12"), 2.0 * QueryTextWidth(arial, 2.5, "Wall 12"));
    EXPECT_EQ(QueryTextWidth(arial, 2.5, ""), 0.0);

    // A monospaced font gives every letter the same width.
    const short courier = GetFontIndexByName("Courier New");
    EXPECT_NE(courier, arial);
    EXPECT_DOUBLE_EQ(QueryTextWidth(courier, 2.5, "i"), QueryTextWidth(courier, 2.5, "W"));
}

TEST(TextMetrics, UnknownFonts)
{
    EXPECT_EQ(GetFontIndexByName("Arial"), 1);
    EXPECT_EQ(GetFontIndexByName("Times New Roman"), 2);
    // An unknown name yields 1, the same index as Arial, so the result alone does not show that
    // the lookup failed.
    EXPECT_EQ(GetFontIndexByName("No Such Font"), 1);
    // An unknown index is treated differently from an unknown name: it measures 0 and does not
    // fall back to Arial.
    EXPECT_EQ(QueryTextWidth(99, 2.5, "Wall"), 0.0);
}

}  // namespace
