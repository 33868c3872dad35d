#include "tq/AlignDrawings.hpp"

#include "PendingServices.hpp"


void AlignDrawingsByPoints() { PendingService_Called("AlignDrawingsByPoints"); }
