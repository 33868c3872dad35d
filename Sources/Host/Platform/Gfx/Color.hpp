#pragma once
// An RGB colour of 8-bit channels, as the host's drawing and list items take it.
#include "GS/Types.hpp"

namespace Gfx {

class Color {
public:
    constexpr Color() = default;
    constexpr Color(unsigned char red, unsigned char green, unsigned char blue) : r_(red), g_(green), b_(blue) {}

    constexpr unsigned char GetRed() const { return r_; }
    constexpr unsigned char GetGreen() const { return g_; }
    constexpr unsigned char GetBlue() const { return b_; }
    constexpr bool operator==(const Color& other) const { return r_ == other.r_ && g_ == other.g_ && b_ == other.b_; }
    constexpr bool operator!=(const Color& other) const { return !(*this == other); }

    static const Color Black;
    static const Color Red;

private:
    unsigned char r_ = 0;
    unsigned char g_ = 0;
    unsigned char b_ = 0;
};

inline const Color Color::Black(0, 0, 0);
inline const Color Color::Red(255, 0, 0);

}  // namespace Gfx
