// Input: the whole input is a finish profile file's bytes, taken as the finishing palette takes a
// JSON text: at most 2,097,152 bytes, no NUL, nesting at most 16, one leading byte-order mark
// skipped, one object.
// Property: whatever is taken can be written. A valid profile is written, taken again, valid and
// equal to the first, and written again byte for byte the same. Every element of "types" that a
// zone update can use is a valid finish type.
#include <cstddef>
#include <cstdint>
#include <string>

#include <rapidjson/document.h>

#include "../FuzzInput.hpp"
#include "GS/UniString.hpp"
#include "palette/FinishJson.hpp"
#include "palette/FinishProfileFile.hpp"

namespace {

// As the profile methods take a file's bytes.
bool TakeProfileText(const std::string& text, rapidjson::Document& document)
{
    return ParseFinishJsonArgument(GS::UniString(text), document);
}

void CheckTypes(const rapidjson::Value& document)
{
    const auto found = document.FindMember("types");
    if (found == document.MemberEnd() || !found->value.IsArray()) return;
    for (const rapidjson::Value& type : found->value.GetArray()) {
        if (IsUsableFinishType(type) && !IsValidFinishType(type)) {
            Fuzz::Fail("a usable type is not valid", WriteProfileJson(type), "");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input = Fuzz::Bytes(data, size);
    rapidjson::Document document;
    if (!TakeProfileText(input, document)) return 0;
    CheckTypes(document);
    IsValidFinishType(document);

    const std::string written = WriteProfileJson(document);
    if (written.empty()) Fuzz::Fail("a parsed document is not written", input, "");
    // Other documents may hold numbers that RapidJSON reads back only approximately; a profile
    // holds integers alone.
    if (!IsValidFinishProfile(document)) return 0;
    // Pretty printing may grow a text past what is taken; such a profile is refused when saved.
    if (written.size() > MaxFinishProfileBytes) return 0;
    rapidjson::Document again;
    if (!TakeProfileText(written, again)) Fuzz::Fail("the written profile is not taken", input, written);
    if (!IsValidFinishProfile(again)) Fuzz::Fail("a valid profile reads back invalid", input, written);
    if (again != document) Fuzz::Fail("a valid profile reads back as another", input, written);
    const std::string rewritten = WriteProfileJson(again);
    if (rewritten != written) Fuzz::Fail("writing again gives another text", written, rewritten);
    return 0;
}
