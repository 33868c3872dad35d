#pragma once
// The fixed texts of the host's error codes.
#include "GS/Types.hpp"
#include "GS/UniString.hpp"

// The fixed English text of a host error code; empty for 0 and unknown codes.
GS::UniString GetErrorText(GSErrCode code);
