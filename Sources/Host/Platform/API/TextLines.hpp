#pragma once
// Fonts and the length of a line of text.
//
// Sizes and lengths are millimetres: size is the font's em height, and the length is the sum
// of the characters' advance widths (with the font's pair kerning) at that size. Font index 1
// is "Arial", the host's default.
#include "GS/Types.hpp"
#include "GS/UniString.hpp"

struct API_TextLinePars {
    short index = 1;                    // font index
    double size = 0.0;                  // mm
    double slant = 1.5707963267948966;  // radians; pi/2 is upright
    GS::UniString lineUniStr;
};

// APIERR_BADPARS for a missing argument or a negative size, APIERR_BADINDEX for an unknown
// font, APIERR_GENERAL when the font's file cannot be read.
GSErrCode ACAPI_Element_GetTextLineLength(const API_TextLinePars* pars, double* length);

// The index of the font of that name (case does not matter); APIERR_BADNAME, with
// fontIndex unchanged, when the host has no such font.
GSErrCode ACAPI_Font_SearchFont(const GS::UniString& fontName, short* fontIndex);
