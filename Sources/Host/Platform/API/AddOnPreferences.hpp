#pragma once
// The add-on's own preferences stored in the project: a version and a block of bytes.
#include "GS/Types.hpp"

// The stored version and size; with data not null also the bytes (data holds nByte of them).
// An add-on that never stored anything reads version 0, size 0. APIERR_BADPARS for a null
// version or size.
GSErrCode ACAPI_GetPreferences(Int32* version, GSSize* nByte, void* data);
// Replaces what is stored; size 0 stores nothing. APIERR_BADPARS for a negative size, or bytes
// given without data.
GSErrCode ACAPI_SetPreferences(Int32 version, GSSize nByte, const void* data);
