// Input: byte 0 flags (bit 0: the host speaks Russian), bytes 1-8 a double (native byte order),
// the rest UTF-8 text: a format text, then after the first NUL byte a text holding it (a name
// with a format suffix, an expression followed by its format). Missing bytes read as zero.
// Checked: nothing crashes, and every number gets a text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "../AddOnHost.hpp"
#include "../FuzzInput.hpp"
#include "FormatStrings.hpp"

namespace {

void CheckNumber(double value, const FormatString& format, const std::string& input)
{
    if (NumToString(value, format).IsEmpty()) Fuzz::Fail("a number without a text", input, "");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::Input in(data, size);
    const uint8_t flags = in.Take<uint8_t>();
    const double value = in.Take<double>();
    const std::string rest = in.Rest();
    const std::vector<std::string> parts = Fuzz::Split(rest, Fuzz::Nul, 2);
    const GS::UniString formatText(parts[0]);
    const GS::UniString text(parts.size() > 1 ? parts[1] : parts[0]);

    Fuzz::ResetAddOnState();
    Host::SetApplicationLanguage((flags & 1) != 0 ? "RUS" : "INT");

    const FormatString format = ParseFormatString(GetValueContext(), formatText);
    CheckNumber(value, format, rest);
    IsFormatString(GetValueContext(), formatText);
    GS::UniString normalized = formatText;
    NormalizeUnitLetters(GetValueContext(), normalized);

    GS::UniString name = text;
    const FormatString suffix =
        ParseFormatString(GetValueContext(), GetFormatStringFromRawName(GetValueContext(), name));
    CheckNumber(value, suffix, rest);

    GS::UniString found;
    const FormatString after = FindFormatStringInText(GetValueContext(), text, formatText, found);
    CheckNumber(value, after, rest);

    ParamValue real;
    real.val.type = API_PropertyRealValueType;
    real.val.doubleValue = value;
    real.val.rawDoubleValue = value;
    ParamValueToString(real, format);
    GetUnitClass(GetValueContext(), text);
    return 0;
}
