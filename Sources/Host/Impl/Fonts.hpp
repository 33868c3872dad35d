#pragma once
// The host's fonts: a fixed table of font names, measured from the metric-compatible
// Liberation fonts that Debian installs.
#include "GS/Types.hpp"
#include "GS/UniString.hpp"

namespace Host {
namespace Fonts {

// The index of the font of that name, case ignored; false when there is none.
bool FindFont(const GS::UniString& name, short* index);

// The advance width of the text in one line, in units of the size (the em height).
// APIERR_BADINDEX for an unknown font, APIERR_GENERAL when its file cannot be read.
GSErrCode MeasureLine(short index, double size, const GS::UniString& text, double* width);

// Forgets the fonts added by Host::InstallFont.
void ClearInstalled();

}  // namespace Fonts
}  // namespace Host
