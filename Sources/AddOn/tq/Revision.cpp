#include "tq/Revision.hpp"

#include "PendingServices.hpp"


void SetRevision() { PendingService_Called("SetRevision"); }
