/*
 * Turns a palette GUID into its numeric host id by laying the fields out as bytes and adding them
 * up word by word.
 */
#include "dialogs/PaletteRegistration.hpp"

namespace {
UInt32 LittleEndianWord(const UChar* b) { return UInt32(b[0]) | UInt32(b[1]) << 8 | UInt32(b[2]) << 16 | UInt32(b[3]) << 24; }
}  // namespace

Int32 PaletteReferenceId(const API_Guid& g)
{
    // The shifts fix the byte order independently of the machine's own.
    const UChar bytes[16] = {
        UChar(g.time_low), UChar(g.time_low >> 8), UChar(g.time_low >> 16), UChar(g.time_low >> 24),
        UChar(g.time_mid), UChar(g.time_mid >> 8), UChar(g.time_hi_and_version), UChar(g.time_hi_and_version >> 8),
        g.clock_seq_hi_and_reserved, g.clock_seq_low, g.node[0], g.node[1], g.node[2], g.node[3], g.node[4], g.node[5]};
    // Unsigned, so overflow wraps: 0xFFFFFFFF plus 2 gives 1.
    UInt32 sum = 0;
    for (int i = 0; i < 4; ++i) sum += LittleEndianWord(bytes + 4 * i);
    return static_cast<Int32>(sum);
}
