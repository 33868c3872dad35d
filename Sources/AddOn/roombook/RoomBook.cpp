#include "roombook/RoomBook.hpp"

#include "PendingServices.hpp"


void RoomBook_FromMenu(GS::Array<RoomBookResult>*) { PendingService_Called("RoomBook_FromMenu"); }
