#pragma once
// The JSON texts the palette pages receive are built by hand; these keep them valid.
#include "GS/Array.hpp"
#include "GS/UniString.hpp"

// The text as the body of a JSON string: quote, backslash, line feed, carriage return and tab
// by their short escapes, every other code unit below 0x20 as \u00xx; the rest unchanged.
GS::UniString JsonEscape(const GS::UniString& text);
// ["a","b"]: each item escaped, no blanks.
GS::UniString JsonStringArray(const GS::Array<GS::UniString>& items);
