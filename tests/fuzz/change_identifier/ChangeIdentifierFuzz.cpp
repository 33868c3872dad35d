// Input: UTF-8 texts separated by NUL bytes: the change identifier, the code text, then any
// number of change texts.
// Checked: every word of the key is a word of the identifier and the number is word 4, a kind
// is 0-4, a code that cannot be read is 0, and the notes hold no empty part and no part twice.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "../AddOnHost.hpp"
#include "../FuzzInput.hpp"
#include "Helpers.hpp"
#include "tq/Revision.hpp"

namespace {

GS::Array<GS::UniString> Words(const GS::UniString& text)
{
    GS::UniString blanked = text;
    blanked.ReplaceAll("  ", " ");
    GS::Array<GS::UniString> words;
    SplitText(blanked, " ", words, true);
    return words;
}

void Require(bool holds, const char* what, const std::string& input)
{
    if (holds) return;
    std::fprintf(stderr, "change_identifier: %s\ninput: %s\n", what, input.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::ResetAddOnState();
    const std::string bytes = Fuzz::Bytes(data, size);
    const std::vector<std::string> parts = Fuzz::Split(bytes, Fuzz::Nul);
    const GS::UniString identifier(parts[0]);

    const ChangeIdentifier id = ParseChangeIdentifier(identifier);
    const GS::Array<GS::UniString> words = Words(identifier);
    for (const GS::UniString& word : Words(id.key)) {
        bool found = false;
        for (const GS::UniString& w : words) found = found || w == word;
        Require(found, "a key word that is no word of the identifier", bytes);
    }
    if (id.moreThanThreeWords) Require(id.numberText == words[3], "the number is not word 4", bytes);

    const Int32 kind = ChangeKindOfWord(id.kindWord, ChangeKindWords());
    Require(kind >= 0 && kind <= 4, "a kind outside 0-4", bytes);

    Int32 code = 0;
    const GS::UniString codeText(parts.size() > 1 ? parts[1] : std::string());
    const bool read = ReadChangeCode(codeText, code);
    Require(read || code == 0, "a failed code read that is not 0", bytes);

    GS::Array<GS::UniString> texts;
    for (size_t i = 2; i < parts.size(); ++i) {
        GS::UniString text(parts[i]);
        text.Trim();
        texts.Push(text);
    }
    const GS::UniString notes = ReduceNotes(texts);
    if (!notes.IsEmpty()) {
        GS::Array<GS::UniString> noteParts;
        SplitText(notes, ";@", noteParts, false);
        std::set<std::u16string> seen;
        for (const GS::UniString& part : noteParts) {
            Require(!part.IsEmpty(), "an empty note part", bytes);
            Require(seen.insert(part.ToU16()).second, "a note part twice", bytes);
        }
    }
    return 0;
}
