/*
 * Reports success at once and leaves the room and the trace unchanged.
 */
#include "roombook/SlabFinishes.hpp"

namespace Roombook {

bool OtdRoom_ProjectSlabFinishes(OtdRoom&, FloorDomainTrace&)
{
    return true;
}

}  // namespace Roombook
