/*
 * Filters a GUID list down to elements whose header can be read.
 */
#include "palette/PaletteSelection.hpp"

#include "API/Elements.hpp"

GS::Array<API_Guid> LimitSelectionGuids(const GS::Array<API_Guid>& guids, UInt32 limit)
{
    GS::Array<API_Guid> kept;
    for (const API_Guid& guid : guids) {
        // Counts kept elements, so an unreadable one uses up no place.
        if (limit != 0 && kept.GetSize() >= limit) break;
        API_Elem_Head head;
        head.guid = guid;
        if (ACAPI_Element_GetHeader(&head) != NoError || head.type.typeID == 0) continue;
        kept.Push(guid);
    }
    return kept;
}
