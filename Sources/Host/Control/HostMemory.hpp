#pragma once
// Blocks of host memory that report a size other than what they hold, for tests of how the
// add-on checks a memo's segment list against the element's segment count.
#include "API/APIGuid.hpp"
#include "GS/Types.hpp"

namespace Host {

// From now on the segment list (columns: column segments, beams: beam segments) of every memo of
// the element reports `bytes` through BMGetPtrSize, whatever it holds. APIERR_BADID for an
// unknown element. Host::Reset forgets it.
GSErrCode SetMemoSegmentBlockSize(const API_Guid& element, GSSize bytes);

}  // namespace Host
