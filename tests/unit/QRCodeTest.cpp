// The QR-code text: size, one group of hex digits per module column, levels and limits.
#include <gtest/gtest.h>

#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "QRCode.hpp"

namespace {

using Matrix = std::vector<std::vector<bool>>;  // [x][y], true for dark

// Reads the text back into modules; fails the test when its shape is wrong.
Matrix ReadModules(const std::string& text)
{
    const std::size_t semicolon = text.find(';');
    const int size = std::stoi(text.substr(0, semicolon));
    const std::size_t digits = (size + 3) / 4;
    const std::regex group("[0-9A-F]{" + std::to_string(digits) + "}=");
    Matrix modules(size, std::vector<bool>(size));
    std::size_t at = semicolon + 1;
    for (int x = 0; x < size; ++x, at += digits + 1) {
        const std::string g = text.substr(at, digits + 1);
        EXPECT_TRUE(std::regex_match(g, group)) << "column " << x << ": " << g;
        for (std::size_t d = 0; d < digits; ++d) {
            const int value = std::stoi(g.substr(d, 1), nullptr, 16);
            for (int bit = 0; bit < 4; ++bit) {
                const int y = static_cast<int>(d) * 4 + bit;
                if (y < size) modules[x][y] = (value >> bit) & 1;
                else EXPECT_EQ((value >> bit) & 1, 0) << "past the symbol in column " << x;
            }
        }
    }
    EXPECT_EQ(at, text.size());
    return modules;
}

bool HasFinderAt(const Matrix& m, int left, int top)
{
    for (int dx = 0; dx < 7; ++dx) {
        for (int dy = 0; dy < 7; ++dy) {
            const bool ring = dx == 0 || dx == 6 || dy == 0 || dy == 6;
            const bool core = dx >= 2 && dx <= 4 && dy >= 2 && dy <= 4;
            if (m[left + dx][top + dy] != (ring || core)) return false;
        }
    }
    return true;
}

// The error-correction bits of the symbol's format word (low 1, medium 0, quartile 3, high 2),
// or -1 when its two copies disagree or it is no valid format word: both copies sit at fixed
// places beside the finders, so this also checks which way the text is read.
int FormatLevelBits(const Matrix& m)
{
    const int size = static_cast<int>(m.size());
    int first = 0;
    int second = 0;
    for (int i = 0; i < 15; ++i) {
        bool a = false;
        if (i < 6) a = m[8][i];
        else if (i == 6) a = m[8][7];
        else if (i == 7) a = m[8][8];
        else if (i == 8) a = m[7][8];
        else a = m[14 - i][8];
        const bool b = i < 8 ? m[size - 1 - i][8] : m[8][size - 15 + i];
        first |= a << i;
        second |= b << i;
    }
    if (first != second) return -1;
    const int data = (first ^ 0x5412) >> 10;
    int rem = data;
    for (int i = 0; i < 10; ++i) rem = (rem << 1) ^ ((rem >> 9) * 0x537);
    if ((((data << 10) | rem) ^ 0x5412) != first) return -1;
    return data >> 3;
}

TEST(QRCode, ShortWordAtEachLevel)
{
    for (int level = 1; level <= 4; ++level) {
        const std::string text = EncodeQRTextLevel("Wall", level).ToUtf8();
        ASSERT_EQ(text.substr(0, 3), "21;") << level;
        EXPECT_TRUE(std::regex_match(text, std::regex("21;([0-9A-F]{6}=){21}"))) << text;
        const Matrix m = ReadModules(text);
        EXPECT_TRUE(HasFinderAt(m, 0, 0) && HasFinderAt(m, 14, 0) && HasFinderAt(m, 0, 14)) << level;
        EXPECT_FALSE(HasFinderAt(m, 14, 14)) << level;
        EXPECT_TRUE(m[8][13]) << level;  // the one always-dark module
        // The library raises the level of a text this short to high for free.
        EXPECT_EQ(FormatLevelBits(m), 2) << level;
    }
}

TEST(QRCode, LevelsChooseTheSize)
{
    // 15 bytes fit the smallest symbol only with low error correction.
    const GS::UniString text = "Wall-0123456789";
    const std::string low = EncodeQRTextLevel(text, 1).ToUtf8();
    EXPECT_EQ(low.substr(0, 3), "21;");
    EXPECT_EQ(FormatLevelBits(ReadModules(low)), 1);
    const GS::UniString high = EncodeQRTextLevel(text, 4);
    EXPECT_EQ(high.ToUtf8().substr(0, 3), "29;");
    EXPECT_EQ(FormatLevelBits(ReadModules(high.ToUtf8())), 2);
    EXPECT_EQ(EncodeQRTextLevel(text, 0), high);  // any other level is high
    EXPECT_EQ(EncodeQRText(text), high);
}

TEST(QRCode, EmptyTextAndCyrillic)
{
    EXPECT_EQ(EncodeQRText(""), "");
    EXPECT_EQ(EncodeQRTextLevel("", 2), "");
    // Ten bytes in the host's default code page: more than the smallest symbol holds at high.
    EXPECT_EQ(EncodeQRText("Стена").ToUtf8().substr(0, 3), "25;");
}

TEST(QRCode, DataTooLong)
{
    // 2000 bytes fit the medium level at most; 3000 fit none.
    const GS::UniString fitsMedium(2000, u'x');
    EXPECT_THROW(EncodeQRTextLevel(fitsMedium, 4), std::length_error);
    EXPECT_THROW(EncodeQRTextLevel(fitsMedium, 3), std::length_error);
    EXPECT_EQ(EncodeQRText(fitsMedium), EncodeQRTextLevel(fitsMedium, 2));

    const GS::UniString tooLong(3000, u'x');
    EXPECT_THROW(EncodeQRTextLevel(tooLong, 1), std::length_error);
    EXPECT_EQ(EncodeQRText(tooLong), "ERROR: data Too long");
}

}  // namespace
