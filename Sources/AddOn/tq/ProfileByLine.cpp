#include "tq/ProfileByLine.hpp"

#include "PendingServices.hpp"


void ProfileByLine() { PendingService_Called("ProfileByLine"); }
