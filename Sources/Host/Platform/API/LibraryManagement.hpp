#pragma once
// The libraries the project has loaded.
#include "GS/Array.hpp"
#include "GS/Types.hpp"
#include "IO/Location.hpp"

struct API_LibraryInfo {
    IO::Location location;  // the library's folder
};

// The loaded libraries, each with its folder, in load order; an empty list when the project has
// no library. APIERR_BADPARS for a null list.
GSErrCode ACAPI_LibraryManagement_GetLibraries(GS::Array<API_LibraryInfo>* activeLibs);
