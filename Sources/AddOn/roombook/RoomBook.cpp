#include "roombook/RoomBook.hpp"

#include "PendingServices.hpp"


void RoomBook_FromMenu(GS::Array<Roombook::RoomBookFinishResult>*) { PendingService_Called("RoomBook_FromMenu"); }
