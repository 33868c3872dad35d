// Input: UTF-8 lines, each one list-data component: "quantity<TAB>unit<TAB>name", or just the
// name (quantity 1, unit "kg").
// Checked: nothing crashes; every row and sub-position is filed under its own normalised key
// with its kind's prefix; the row-key list holds each row once under its sub-position; input
// without "v3%%" adds nothing; decoding again gives the same rows; every listed row expands
// (and no index outside them) into the entries asked for and no others, a kind's own key
// only at a row of that kind; more than 50 rows are reported, fewer are not.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "../AddOnHost.hpp"
#include "../FuzzInput.hpp"
#include "ListData.hpp"
#include "ParamDict.hpp"

namespace {

// All lines go into one element, so rows from different lines meet in the same tables. A line that
// does not split into three fields is passed whole as the name, its tabs included: "2<TAB>kg"
// becomes the name of a component with quantity 1.
ListData::LibElement Decode(const std::string& text)
{
    ListData::LibElement element;
    for (const std::string& line : Fuzz::Split(text, "\n")) {
        const std::vector<std::string> fields = Fuzz::Split(line, "\t", 3);
        double quantity = 1.0;
        GS::UniString unit = "kg";
        GS::UniString name(line);
        if (fields.size() == 3) {
            // strtod gives 0 for text that is no number and also reads "inf" and "nan", so the
            // decoder meets such quantities too.
            quantity = std::strtod(fields[0].c_str(), nullptr);
            unit = GS::UniString(fields[1]);
            name = GS::UniString(fields[2]);
        }
        ListData_Read(element, name, unit, quantity);
    }
    return element;
}

// A normalised key equals its own lower-case form and holds no space or hyphen.
void CheckKey(const GS::UniString& key, const char* prefix, const std::string& text)
{
    const std::string shown = key.ToUtf8();
    if (!key.BeginsWith(prefix)) Fuzz::Fail("a key without its kind's prefix", text, shown);
    GS::UniString lower = key;
    lower.SetToLowerCase();
    if (lower != key || key.Contains(" ") || key.Contains("-")) Fuzz::Fail("a key not normalised", text, shown);
}

// The number of rows goes back to the caller, which adds up the three kinds to predict the length
// of the row-key list.
template <class Table>
size_t CheckRows(const Table& rows, const char* prefix, const std::string& text)
{
    for (const auto& row : rows) {
        if (row.key != row.value.key) Fuzz::Fail("a row filed under another key", text, row.key.ToUtf8());
        CheckKey(row.key, prefix, text);
    }
    return rows.GetSize();
}

// The entries must differ from each other: the dictionary's size is compared with the length of
// this array. "elem.type" has to stay, as each listed row is checked for it.
const char* const kAsked[] = {"{@listdata:arm.pos}",  "{@listdata:prokat.qty}", "{@listdata:mat.naen}",
                              "{@listdata:subpos.ves}", "{@listdata:elem.type}", "{@listdata:elem.dlin}"};

ParamDict Requests()
{
    ParamDict dict;
    for (const char* key : kAsked) AddEmptyParamToParamDict(GetValueContext(), dict, key);
    return dict;
}

void CheckExpand(const ListData::LibElement& decoded, const GS::Array<ListData::RowKey>& rows, const std::string& text)
{
    const API_Guid guid = APIGuidFromString("7a000000-0000-4000-8000-000000000001");
    GS::HashTable<API_Guid, ListData::LibElement> table;
    ListData::LibElement element = decoded;
    // The indices tried below count in this list, so it is set on the copy before the copy goes
    // into the table.
    element.rowKeys = rows;
    table.Add(guid, element);
    GS::UniString keyText;
    for (const char* key : kAsked) keyText += key;

    const Int32 count = static_cast<Int32>(rows.GetSize());
    // Runs one step past both ends: two rows give -1, 0, 1 and 2, of which only 0 and 1 may
    // expand. An empty list still tries -1 and 0, and both must be refused.
    for (Int32 index = -1; index <= count; ++index) {
        ParamDict dict = Requests();
        const bool listed = index >= 0 && index < count;
        if (ListData_ExpandRows(guid, index, table, keyText, dict) != listed)
            Fuzz::Fail(listed ? "a listed row not expanded" : "a row expanded outside the list", text,
                       std::to_string(index));
        // Holds for refused indices too: they must leave the six requests neither more nor fewer.
        if (dict.GetSize() != sizeof(kAsked) / sizeof(kAsked[0]))
            Fuzz::Fail("an entry written that was not asked for", text, std::to_string(index));
        if (listed && !dict.Get("{@listdata:elem.type}").isValid)
            Fuzz::Fail("a row without its kind", text, rows[static_cast<UIndex>(index)].second.ToUtf8());
        if (!listed) continue;
        // A fresh dictionary, since the first one is already filled. The key text now names only
        // the "10@" kind's key, so a row of another kind has nothing to answer and the call must
        // return false.
        ParamDict rebarOnly = Requests();
        const bool isRebar = rows[static_cast<UIndex>(index)].second.BeginsWith("10@");
        if (ListData_ExpandRows(guid, index, table, "{@listdata:arm.pos}", rebarOnly) != isRebar)
            Fuzz::Fail("a rebar key answered at another row", text, rows[static_cast<UIndex>(index)].second.ToUtf8());
    }
    // The limit is exact: 50 rows must leave no message, 51 must leave one.
    const bool reported = Host::GetReportText().find("Max libdata over critical") != std::string::npos;
    if (reported != (count > 50)) Fuzz::Fail("the row limit reported wrongly", text, std::to_string(count));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text = Fuzz::Bytes(data, size);
    // Comes before decoding, because the report is searched later for a message about this input.
    Fuzz::ResetAddOnState();

    const ListData::LibElement element = Decode(text);
    // Checked one way only: a text with the marker may still give no rows.
    if (text.find("v3%%") == std::string::npos && !element.subpos.IsEmpty())
        Fuzz::Fail("rows from a text that is not list data", text, "");

    size_t expected = 0;
    for (const auto& entry : element.subpos) {
        const ListData::Subpos& subpos = entry.value;
        CheckKey(entry.key, "45@", text);
        // A sub-position can have rows but no header of its own; its key is then empty and there
        // is nothing to compare.
        if (!subpos.key.IsEmpty() && subpos.key != entry.key)
            Fuzz::Fail("a sub-position header under another key", text, entry.key.ToUtf8());
        const size_t rows =
            CheckRows(subpos.arm, "10@", text) + CheckRows(subpos.mat, "30@", text) + CheckRows(subpos.prokat, "20@", text);
        // A header without rows is listed once for itself; with rows, only they count. A header
        // with two "10@" rows and one "30@" row gives 3, not 4; neither header nor rows gives 0.
        expected += rows == 0 && !subpos.key.IsEmpty() ? 1 : rows;
    }

    const GS::Array<ListData::RowKey> rows = ListData_ListRowKeys(element);
    if (rows.GetSize() != expected) Fuzz::Fail("the row list does not match the rows", text, "");
    for (const ListData::RowKey& row : rows)
        if (!element.subpos.ContainsKey(row.first)) Fuzz::Fail("a row of no sub-position", text, row.first.ToUtf8());

    CheckExpand(element, rows, text);

    // Starts from the text with a new element, so a result that depends on state left by the first
    // pass shows up as a difference.
    const GS::Array<ListData::RowKey> again = ListData_ListRowKeys(Decode(text));
    if (!(again == rows)) Fuzz::Fail("decoding again gives other rows", text, "");
    return 0;
}
