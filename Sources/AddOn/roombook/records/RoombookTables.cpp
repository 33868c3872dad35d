#include "roombook/records/RoombookTables.hpp"

namespace Roombook {

void LinkTable_Add(const API_Guid& elementGuid, const API_Guid& zoneGuid, Int32 kind, LinkTable& table)
{
    if (elementGuid == APINULLGuid || zoneGuid == APINULLGuid) return;
    table[kind][elementGuid].Push(zoneGuid);
}

void ElementsByType_Add(const API_Guid& elementGuid, Int32 elementType, ElementsByType& table)
{
    if (elementGuid == APINULLGuid) return;
    table[elementType].Push(elementGuid);
}

}  // namespace Roombook
