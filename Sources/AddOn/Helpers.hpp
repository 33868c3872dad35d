#pragma once
// Text and number helpers: the numeric and textual conventions of the whole add-on.
#include <string>

#include "API/APIGuid.hpp"
#include "GS/Array.hpp"
#include "GS/Types.hpp"
#include "GS/UniString.hpp"
#include "Story.hpp"

// ---- numbers ----

// Truncates toward zero; NaN gives 0 and values outside the Int32 range are clamped, each
// of those reported under funcName with description and the element.
Int32 DoubleToInt32(double value, const GS::UniString& funcName, const GS::UniString& description,
                    const API_Guid& elemGuid = APINULLGuid);
// As DoubleToInt32, rounding toward +infinity.
Int32 DoubleToInt32Ceil(double value, const GS::UniString& funcName, const GS::UniString& description,
                        const API_Guid& elemGuid = APINULLGuid);
// The same, with the description made of prefix and subject only when a report is written:
// for the per-value conversions, where the value nearly always fits.
Int32 DoubleToInt32(double value, const char* funcName, const char* prefix, const GS::UniString& subject,
                    const API_Guid& elemGuid = APINULLGuid);
Int32 DoubleToInt32Ceil(double value, const char* funcName, const char* prefix, const GS::UniString& subject,
                        const API_Guid& elemGuid = APINULLGuid);
// Metres to whole millimetres, halves away from zero.
Int32 DoubleM2IntMM(double metres);
Int32 round_up_to_multiple(Int32 value, Int32 step);
Int32 ceil_mod_classic(Int32 value, Int32 step);
// Equal within 1e-12 absolute or 1e-9 relative.
bool nearly_equal(double a, double b);
constexpr double Pi = 3.14159265358979323846;
// Further from 0 than the machine epsilon.
bool IsNonZero(double value);
// Rounded to five decimals, halves away from zero.
double Round5(double value);
double round_to_digits(double value, int digits);
bool is_integer_mm(double metres, double tolerance);
double ElevationFromStory(double value, short storyIndex, const GS::Array<Story>& stories);

// ---- texts ----

// Locale-independent; "," reads as ".", blanks, tabs, line ends and no-break spaces are skipped.
bool UniStringToDouble(const GS::UniString& text, double& value);
// The trimmed text as a whole decimal number from -32768 to 32767; value is left unchanged
// otherwise.
bool UniStringToShort(const GS::UniString& text, Int16& value);
UInt32 SplitText(const GS::UniString& text, const GS::UniString& delimiter, GS::Array<GS::UniString>& parts,
                 bool skipEmpty, GS::Array<GS::UniString>* rawParts = nullptr);
UInt32 SplitTextFiltered(const GS::UniString& text, const GS::UniString& delimiter,
                         GS::Array<GS::UniString>& parts, const GS::UniString& filter,
                         GS::Array<GS::UniString>* rawParts = nullptr);
UInt32 SortTextParts(const GS::UniString& text, const GS::UniString& delimiter, GS::Array<GS::UniString>& parts);
GS::UniString SortTextPartsJoined(const GS::UniString& text, const GS::UniString& delimiter);
// Cuts UTF-8 text after its first maxCharacters characters, never inside one.
void TruncateUtf8ToCharacters(std::string& text, std::size_t maxCharacters);
// Digit runs compare as numbers: a2 < a10, a < a1 < b.
int NaturalCompare(const char* left, const char* right);
// The same order as NaturalCompare.
int NaturalCompare_Helpers(const char* left, const char* right);
// The code page a table file's bytes are written in; UTF-8 when nothing fits.
GS::GSCharCode DetectCharCode(const std::string& bytes);
// The code page of the helpers' 8-bit conversions of user texts.
GS::GSCharCode GuessCharCode(const GS::UniString& text, bool& certain);
GS::GSCharCode DefaultCharCode();
GS::GSCharCode DefaultCharCode(const GS::UniString& text);
// Replaces marker + count + blank by a run of fill characters.
void ExpandFillMarker(GS::UniString& text, GS::UniChar marker, GS::UniChar fill);
GS::Array<GS::UniString> DelimTextLine(short fontIndex, double fontSize, double width, GS::UniString& text,
                                       const GS::UniString& separator, const GS::UniString& fill);
