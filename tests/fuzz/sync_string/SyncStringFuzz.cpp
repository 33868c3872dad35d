// Input: byte 0 the switches (bit 0 sync on, bit 1 coordinate correction on, bit 2
// classification on, bit 3 element-type check on, bit 4 the host speaks Russian), byte 1 the
// element type id, the rest UTF-8: one rule text.
// Checked: nothing crashes; an accepted rule has a direction 1-4, a source kind and a key
// "{@...}"; the same text read again from the same add-on state gives the same key and
// direction (the format cache may change what a later read sees, so it is reset in between).
#include <cstddef>
#include <cstdint>
#include <string>

#include "../AddOnHost.hpp"
#include "../FuzzInput.hpp"
#include "SyncString.hpp"

namespace {

struct Result {
    bool ok = false;
    UInt32 direction = 0;
    ParamValue param;
};

Result Read(const GS::UniString& text, Int32 elemType, uint8_t flags)
{
    Result r;
    SyncIgnoreList ignore;
    FormatString format;
    r.ok = SyncString(GetValueContext(), elemType, text, r.direction, r.param, ignore, format, (flags & 1) != 0,
                      (flags & 2) != 0, (flags & 4) != 0, (flags & 8) != 0);
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::Input in(data, size);
    const uint8_t flags = in.Take<uint8_t>();
    const uint8_t elemType = in.Take<uint8_t>();
    const std::string text = in.Rest();

    const auto reset = [flags] {
        Fuzz::ResetAddOnState();
        Host::SetApplicationLanguage((flags & 16) != 0 ? "RUS" : "INT");
    };
    reset();
    const Result first = Read(GS::UniString(text), elemType, flags);
    if (!first.ok) return 0;
    const std::string key = first.param.rawName.ToUtf8();
    if (first.direction < 1 || first.direction > 4)
        Fuzz::Fail("an accepted rule without a direction", text, std::to_string(first.direction));
    if (first.param.fromType == 0) Fuzz::Fail("an accepted rule without a source kind", text, key);
    if (!first.param.rawName.BeginsWith("{@") || !first.param.rawName.EndsWith("}"))
        Fuzz::Fail("an accepted rule with a malformed key", text, key);

    reset();
    const Result again = Read(GS::UniString(text), elemType, flags);
    if (!again.ok || again.param.rawName != first.param.rawName || again.direction != first.direction)
        Fuzz::Fail("the same rule read twice differs", key, again.param.rawName.ToUtf8());
    return 0;
}
