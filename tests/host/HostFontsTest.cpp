// Fonts a test installs: found by name, measured from their own file, gone after a reset.
#include <gtest/gtest.h>

#include "API/ErrorCodes.hpp"
#include "API/TextLines.hpp"
#include "Host.hpp"
#include "HostFonts.hpp"
#include "HostTest.hpp"

namespace {

class HostFontsTest : public TestHost::HostTest {};

double Width(short index, const char* text)
{
    API_TextLinePars pars;
    pars.index = index;
    pars.size = 2.5;
    pars.lineUniStr = text;
    double width = -1.0;
    EXPECT_EQ(ACAPI_Element_GetTextLineLength(&pars, &width), NoError);
    return width;
}

TEST_F(HostFontsTest, InstalledFontIsFoundAndMeasuredFromItsFile)
{
    const short index = Host::InstallFont("GOST 2.304 type A", "LiberationMono-Italic.ttf");
    ASSERT_GT(index, 3);
    short found = 0;
    ASSERT_EQ(ACAPI_Font_SearchFont("gost 2.304 TYPE a", &found), NoError);
    EXPECT_EQ(found, index);
    // Monospaced: "i" as wide as "W", unlike Arial.
    EXPECT_DOUBLE_EQ(Width(index, "i"), Width(index, "W"));
    EXPECT_GT(Width(index, "iiii"), Width(1, "iiii"));

    EXPECT_EQ(Host::InstallFont("Arial", "LiberationMono-Italic.ttf"), 0);
    EXPECT_EQ(Host::InstallFont("GOST 2.304 type A", "LiberationMono-Regular.ttf"), 0);
    EXPECT_EQ(Host::InstallFont("Other", "NoSuchFont.ttf"), 0);
    EXPECT_EQ(Host::InstallFont("Other", "../liberation2/LiberationMono-Regular.ttf"), 0);
    EXPECT_EQ(Host::InstallFont("Second", "LiberationSerif-Italic.ttf"), index + 1);

    Host::Reset();
    short kept = 7;
    EXPECT_EQ(ACAPI_Font_SearchFont("GOST 2.304 type A", &kept), APIERR_BADNAME);
    EXPECT_EQ(kept, 7);
    // The index is free again and measures the font installed under it now.
    EXPECT_EQ(Host::InstallFont("Sans italic", "LiberationSans-Italic.ttf"), index);
    EXPECT_LT(Width(index, "iiii"), Width(3, "iiii"));
}

}  // namespace
