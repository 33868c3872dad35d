#pragma once
// QR codes as text for GDL objects.
#include "GS/UniString.hpp"

// The module matrix as text for GDL objects: the highest error-correction level the text
// fits, or "ERROR: data Too long".
GS::UniString EncodeQRText(const GS::UniString& text);
// Level 1 low, 2 medium, 3 quartile, else high. A text too long for the level throws the QR
// library's data_too_long, a std::length_error.
GS::UniString EncodeQRTextLevel(const GS::UniString& text, int level);
