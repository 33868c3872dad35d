#pragma once
// Escape codes users write for characters they cannot type into rules, filling a line to a
// width, and whether a text survives a code page.
#include <string>

#include "GS/UniString.hpp"

// Expands the fill codes ("~" count: blanks, "@" count: tabs), then "\TAB", "\CRLF", "\CR",
// "\LF", "\PS", "\LS", "\NEL" and "\NL", in that order.
void ReplaceEscapeCodes(GS::UniString& text);
// Each backslash followed by "n" becomes CR, or is deleted with remove.
void ReplaceBackslashN(GS::UniString& text, bool remove);
// Appends whole copies of fill while they fit between lineWidth and targetWidth; one fewer
// when they do not fill it to within 0.01; never more than MaxFillCharacters in all.
constexpr USize MaxFillCharacters = 65536;
void PadLineToWidth(GS::UniString& line, double lineWidth, double fillWidth, double targetWidth,
                    const GS::UniString& fill);
bool TextRoundTripsInCodePage(const std::string& bytes, GS::GSCharCode charCode);
bool UniStringRoundTripsInCodePage(const GS::UniString& text, GS::GSCharCode charCode);
