#pragma once
// Text widths and fonts as the host measures them.
#include "GS/Types.hpp"
#include "GS/UniString.hpp"

// The width of the text as one upright line in that font and size (both in the host's
// text units, millimetres); 0 when the host cannot measure it.
double QueryTextWidth(short fontIndex, double fontSize, const GS::UniString& text);

// The host's index of the named font; 1 ("Arial") when the host has no such font.
short GetFontIndexByName(const GS::UniString& fontName);
