#pragma once
// Fonts a test adds to the host's fixed font table. The add-on never includes this.
#include <string>

#include "GS/UniString.hpp"

namespace Host {

// Adds a font of that name measured from fontFile, a file name looked up in the same fixed
// folders as the built-in fonts (e.g. "LiberationMono-Italic.ttf"); it stays until Reset.
// Returns its index (after the built-in ones); 0 when the name is taken or the file cannot
// be opened.
short InstallFont(const GS::UniString& name, const std::string& fontFile);

}  // namespace Host
