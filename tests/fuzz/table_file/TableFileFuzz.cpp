// Input: the bytes of a table file, as read from the library.
// Checked: nothing crashes; the result says whether rows were stored; every row has the width of
// the first, at least two cells.
#include <cstddef>
#include <cstdint>
#include <string>

#include "../AddOnHost.hpp"
#include "../FuzzInput.hpp"
#include "TableFiles.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes = Fuzz::Bytes(data, size);
    Fuzz::ResetAddOnState();

    LibraryTable table;
    const bool stored = ParseLibraryTable(bytes, "fuzz.txt", table);
    if (stored == table.IsEmpty()) Fuzz::Fail("the result does not match the rows stored", bytes, "");
    for (const LibraryTableRow& row : table) {
        if (row.GetSize() < 2) Fuzz::Fail("a row of fewer than two cells", bytes, "");
        if (row.GetSize() != table[0].GetSize()) Fuzz::Fail("rows of different widths", bytes, "");
    }
    return 0;
}
