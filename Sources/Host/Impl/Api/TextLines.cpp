#include "API/TextLines.hpp"

#include <cmath>

#include "API/ErrorCodes.hpp"
#include "Fonts.hpp"

GSErrCode ACAPI_Element_GetTextLineLength(const API_TextLinePars* pars, double* length)
{
    if (pars == nullptr || length == nullptr) return APIERR_BADPARS;
    if (!(pars->size >= 0.0) || !std::isfinite(pars->size)) return APIERR_BADPARS;
    // A slant shears the glyphs but leaves their advances, so the length does not depend on it.
    return Host::Fonts::MeasureLine(pars->index, pars->size, pars->lineUniStr, length);
}

GSErrCode ACAPI_Font_SearchFont(const GS::UniString& fontName, short* fontIndex)
{
    if (fontIndex == nullptr) return APIERR_BADPARS;
    return Host::Fonts::FindFont(fontName, fontIndex) ? NoError : APIERR_BADNAME;
}
