#include "roombook/RoomBook.hpp"

#include "PendingServices.hpp"

void RoomBook(GS::Array<Roombook::RoomBookFinishResult>* results, const GS::Array<API_Guid>&)
{
    if (results != nullptr) results->Clear();
    PendingService_Called("RoomBook");
}

void RoomBook_FromMenu(GS::Array<Roombook::RoomBookFinishResult>* results)
{
    PendingService_Called("RoomBook_FromMenu");
    RoomBook(results, GS::Array<API_Guid>());
}

bool RoomBook_GetZones(GS::Array<API_Guid>&) { return false; }

bool FinishLayerCombination_Activate() { return false; }
