#include "roombook/ZoneParams.hpp"

#include <algorithm>
#include <cmath>

namespace Roombook {

namespace {

double RoundToMillimetre(double value) { return std::round(value * 1000.0) / 1000.0; }

}  // namespace

void OtdRoom_NormalizeHeights(OtdRoom& room)
{
    const double height = room.height;
    const double down = room.downHeight;
    double main = 0.0;
    double up = 0.0;
    // A main height below 0.1 or not given finishes the wall in one band above the down band.
    // Bands never go negative, so a down band above the main height cannot overlap it.
    if (std::isfinite(room.mainHeight) && std::min(room.mainHeight, height) >= 0.1) {
        const double top = std::min(room.mainHeight, height);
        main = std::max(0.0, top - down);
        up = std::max(0.0, height - std::max(top, down));
    } else {
        main = std::max(0.0, height - down);
    }
    if (height < 0.0001) room.collected = false;
    const double mainTop = down + main;
    room.height = RoundToMillimetre(height);
    room.mainHeight = RoundToMillimetre(main);
    room.downHeight = RoundToMillimetre(down);
    room.upHeight = RoundToMillimetre(up);
    room.mainTop = RoundToMillimetre(mainTop);
}

}  // namespace Roombook
