#include "TextMetrics.hpp"

#include "API/TextLines.hpp"

double QueryTextWidth(short fontIndex, double fontSize, const GS::UniString& text)
{
    API_TextLinePars pars;
    pars.index = fontIndex;
    pars.size = fontSize;
    pars.slant = 1.5707963267948966;  // pi/2: upright
    pars.lineUniStr = text;
    double width = 0.0;
    if (ACAPI_Element_GetTextLineLength(&pars, &width) != NoError) return 0.0;
    return width;
}

short GetFontIndexByName(const GS::UniString& fontName)
{
    short index = 1;  // the host's search leaves it alone for an unknown name
    ACAPI_Font_SearchFont(fontName, &index);
    return index;
}
