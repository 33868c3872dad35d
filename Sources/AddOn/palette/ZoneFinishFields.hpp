#pragma once
// Every zone's finish type and preset as the finishing palette shows them.
#include "GS/UniString.hpp"

// {"success":true,"zones":[…]} or the error reply.
GS::UniString BuildFinishZoneInventoryReply();
