// The QR-code text GDL objects draw from: "n;" and then one group per module column, left
// to right, each a hex digit per four modules from the top (bit 0 the topmost) and "=".
#include "QRCode.hpp"

#include <string>

#include <qrcodegen.hpp>

namespace {

qrcodegen::QrCode::Ecc EccOfLevel(int level)
{
    switch (level) {
        case 1: return qrcodegen::QrCode::Ecc::LOW;
        case 2: return qrcodegen::QrCode::Ecc::MEDIUM;
        case 3: return qrcodegen::QrCode::Ecc::QUARTILE;
        default: return qrcodegen::QrCode::Ecc::HIGH;
    }
}

std::string ModulesAsText(const qrcodegen::QrCode& code)
{
    static const char HexDigits[] = "0123456789ABCDEF";
    const int size = code.getSize();
    std::string out = std::to_string(size) + ";";
    for (int x = 0; x < size; ++x) {
        for (int y = 0; y < size; y += 4) {
            int value = 0;
            for (int bit = 0; bit < 4 && y + bit < size; ++bit) {
                if (code.getModule(x, y + bit)) value |= 1 << bit;
            }
            out += HexDigits[value];
        }
        out += '=';
    }
    return out;
}

}  // namespace

GS::UniString EncodeQRTextLevel(const GS::UniString& text, int level)
{
    if (text.IsEmpty()) return GS::UniString();
    std::string bytes;
    GS::ConvertToCodePage(text, GS::CC_Default, &bytes);
    const qrcodegen::QrCode code = qrcodegen::QrCode::encodeText(bytes.c_str(), EccOfLevel(level));
    return GS::UniString(ModulesAsText(code));
}

GS::UniString EncodeQRText(const GS::UniString& text)
{
    if (text.IsEmpty()) return GS::UniString();
    for (const int level : {4, 3, 2, 1}) {
        try {
            return EncodeQRTextLevel(text, level);
        } catch (const qrcodegen::data_too_long&) {
            // a lower level leaves more room for data
        }
    }
    return "ERROR: data Too long";
}
