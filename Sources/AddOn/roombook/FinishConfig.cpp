/*
 * Accepts any finish configuration: the results are true whatever the class map and items hold,
 * and the message comes back empty.
 */
#include "roombook/FinishConfig.hpp"

namespace Roombook {

bool RoomBook_CheckFinishConfig(GS::UniString& text)
{
    text.Clear();
    return true;
}

bool FinishConfig_IsValid(const FinishClassMap&, FinishClassItems) { return true; }

bool FinishConfig_Check(const FinishClassMap&, FinishClassItems&, GS::UniString& text)
{
    text.Clear();
    return true;
}

}  // namespace Roombook
