/*
 * Reports success for any room, wall and opening, changing none.
 */
#include "roombook/FloorExtensions.hpp"

namespace Roombook {

bool FloorOpening_ExtendFloor(OtdRoom&, const OtdWall&, const OtdOpening&)
{
    return true;
}

}  // namespace Roombook
