#pragma once
// Resources that travel with the add-on module.
#include <cstddef>
#include <string>

#include "GS/Types.hpp"
#include "GS/UniString.hpp"

// One embedded resource file; a module exports an array of them, ended by a null name,
// through the C function API_ModuleResources().
struct API_ModuleResourceFile {
    const char* name;
    const unsigned char* data;
    std::size_t size;
};

// Exported by every module.
extern "C" const API_ModuleResourceFile* API_ModuleResources();

using GSResModule = Int32;
constexpr GSResModule InvalidResModule = -1;

GSResModule ACAPI_GetOwnResModule();

// Item index (1-based) of string list resID; false and an empty text when missing.
bool RSGetIndString(GS::UniString* str, GSResID resID, Int32 index, GSResModule resModule);
GS::UniString RSGetIndString(GSResID resID, Int32 index, GSResModule resModule);

// The bytes of data resource id, kept as the resource file "DATA/<id>.<any extension>" in the
// host's data form: a 32-bit little-endian byte count, then the bytes. False when there is none,
// or when the count runs past the end of the file.
bool RSLoadDataResource(const char* type, GSResID id, GSResModule resModule, std::string* bytes);
