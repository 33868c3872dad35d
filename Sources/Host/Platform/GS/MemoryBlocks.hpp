#pragma once
// What the host's memory manager says of the blocks it hands out.
#include "GS/Types.hpp"

using GSConstPtr = const void*;

// The byte size of a block the host handed out; 0 for null or for an address it did not hand
// out. The blocks are the segment lists of a memo (&memo.columnSegments, &memo.beamSegments)
// from ACAPI_Element_GetMemo until the memo is disposed or filled again; a copy of the memo is
// not one.
GSSize BMGetPtrSize(GSConstPtr ptr);
