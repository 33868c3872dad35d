#pragma once
// Library parts: the files of the project's loaded library, found by name.
#include "GS/Types.hpp"
#include "GS/UniString.hpp"
#include "IO/Location.hpp"

// Longest library-part name, in characters, the terminating zero included.
constexpr USize API_UniLongNameLen = 256;

struct API_LibPart {
    GS::UniString docu_UName;   // the name searched for
    IO::Location location;      // the file; empty when the part has none
};

// Finds the library part named ancestor->docu_UName and fills its location.
// APIERR_BADNAME when there is none (nothing is created, whatever createIfMissing says), and for a
// name that is empty, too long or not a plain file name.
GSErrCode ACAPI_LibraryPart_Search(API_LibPart* ancestor, bool createIfMissing, bool onlyPlaceable = false);
