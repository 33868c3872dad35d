/*
 * Fills parameters from tab- or ";"-separated text tables kept among the library parts. ReadFile
 * drives the lookup: it settles a value's file name, gets the table through
 * PropertyCache::GetLibraryTable, gathers the criteria and converts the output cell of the first
 * row that meets them. The cache calls ReadLibraryFile for a name it has no status for, and
 * ParseLibraryTable turns the bytes into rows. Stored rows share one width, at least two cells,
 * and the lookup depends on that when it reads cells by column number.
 */
#include "TableFiles.hpp"

#include <new>

#include "API/ErrorCodes.hpp"
#include "API/LibraryManagement.hpp"
#include "API/LibraryParts.hpp"
#include "GS/Types.hpp"
#include "Helpers.hpp"
#include "ParamConvert.hpp"
#include "IO/File.hpp"
#include "PropertyCache.hpp"
#include "Reporter.hpp"

namespace {

const char* const ReaderName = "ReadLibraryFile";

// Lines may mix code pages, so each one is decoded on its own.
GS::UniString DecodeLine(const std::string& bytes)
{
    GS::UniString text;
    // The detected code page is an estimate, so UTF-8 is the second attempt when it cannot decode
    // the bytes.
    if (!GS::ConvertFromCodePage(bytes, DetectCharCode(bytes), &text)) GS::ConvertFromCodePage(bytes, GS::CC_UTF8, &text);
    return text;
}

USize CountOf(const GS::UniString& text, GS::UniChar c)
{
    USize count = 0;
    for (UIndex i = 0; i < text.GetLength(); ++i)
        if (text[i] == c) ++count;
    return count;
}

LibraryTableRow SplitCells(const GS::UniString& line, GS::UniChar separator)
{
    LibraryTableRow cells;
    UIndex start = 0;
    // Runs one step past the last character so that the final cell is pushed too: "a;b;" gives
    // "a", "b" and an empty third cell. Quotes have no special meaning, so a separator between
    // them still splits.
    for (UIndex i = 0; i <= line.GetLength(); ++i) {
        if (i < line.GetLength() && line[i] != separator) continue;
        cells.Push(line.GetSubstring(start, i - start));
        start = i + 1;
    }
    return cells;
}

// Where the search looked, so that a user can tell a misspelt name from a missing folder.
GS::UniString SearchedFolders()
{
    GS::Array<API_LibraryInfo> libraries;
    GS::UniString folders;
    // The result is appended straight to the file name in the report, hence the leading space. A
    // failed query and an empty list read the same.
    if (ACAPI_LibraryManagement_GetLibraries(&libraries) == NoError) {
        for (const API_LibraryInfo& library : libraries)
            folders += (folders.IsEmpty() ? " in " : ", ") + library.location.ToDisplayText();
    }
    return folders.IsEmpty() ? GS::UniString(" (no library folder)") : folders;
}

}  // namespace

bool ParseLibraryTable(const std::string& bytes, const GS::UniString& fileName, LibraryTable& table)
{
    bool separatorChosen = false;
    GS::UniChar separator = ';';
    USize width = 0;
    std::size_t start = 0;
    // With "<=" an empty file or a final line break gives one last empty line, which is skipped
    // below. At the end of the data start becomes size + 1 and the loop stops.
    while (start <= bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        std::string lineBytes = bytes.substr(start, end - start);
        start = end + 1;
        if (!lineBytes.empty() && lineBytes.back() == '\r') lineBytes.pop_back();
        const GS::UniString line = DecodeLine(lineBytes);
        if (!separatorChosen) {
            separatorChosen = true;
            // The first line decides for the whole file. Tabs must outnumber ";", so a tie keeps
            // ";".
            if (CountOf(line, '\t') > CountOf(line, ';')) separator = '\t';
        }
        if (line.IsEmpty()) continue;  // splits into nothing
        LibraryTableRow cells = SplitCells(line, separator);
        // Until a line with two cells appears the width stays 0, so a one-cell heading fails the
        // comparison below. For "Title", "a;b;c", "1;2" the width becomes 3, and the first and
        // third lines are reported and left out.
        if (width == 0 && cells.GetSize() >= 2) width = cells.GetSize();
        if (cells.GetSize() != width) {
            report_error(ReaderName, "Different n col " + fileName, NoError, APINULLGuid);
            continue;
        }
        table.Push(std::move(cells));
    }
    return !table.IsEmpty();
}

bool ReadLibraryFile(const GS::UniString& fileName, LibraryTable& table)
{
    API_LibPart part;
    part.docu_UName = fileName;
    GSErrCode err = ACAPI_LibraryPart_Search(&part, false);
    // A search that succeeds but gives no location counts as not found.
    if (err != NoError || part.location.IsEmpty()) {
        report_error(ReaderName, "Cant find file " + fileName + SearchedFolders(), err, APINULLGuid);
        return false;
    }
    IO::File file(part.location);
    err = file.GetStatus();
    if (err == NoError) err = file.Open(IO::File::ReadMode);
    if (err != NoError) {
        report_error(ReaderName, "Cant read file " + fileName, err, APINULLGuid);
        return false;
    }
    UInt64 length = 0;
    err = file.GetDataLength(&length);
    std::string bytes;
    if (err == NoError) {
        try {
            bytes.resize(static_cast<std::size_t>(length));
        } catch (const std::bad_alloc&) {
            report_error(ReaderName, "buff == nullptr" + fileName, NoError, APINULLGuid);
            file.Close();
            return false;
        }
        err = file.ReadBin(bytes.data(), static_cast<USize>(length));
    }
    // Covers a failed length query as well, since the read is then not attempted.
    if (err != NoError) {
        report_error(ReaderName, "ReadBin failed " + fileName, err, APINULLGuid);
        file.Close();
        return false;
    }
    file.Close();
    return ParseLibraryTable(bytes, fileName, table);
}

bool PropertyCache::GetLibraryTable(const GS::UniString& fileName)
{
    if (const bool* read = libraryTableStatus.GetPtr(fileName)) return *read;
    LibraryTable table;
    const bool read = ReadLibraryFile(fileName, table);
    // Failure is recorded too, so a missing file is searched for and reported once rather than for
    // each value that names it. A table is stored only with a true status.
    libraryTableStatus.Put(fileName, read);
    if (read) libraryTables.Put(fileName, std::move(table));
    return read;
}

namespace ParamHelpers {

namespace {

constexpr GSErrCode ColumnOutOfBounds = static_cast<GSErrCode>(0x81060066);

struct Criterion {
    Int32 column = 0;  // 1-based
    GS::UniString text;
};

// Per file and first-criterion column: cell text -> the rows holding it, in file order.
using CellIndex = GS::HashTable<GS::UniString, GS::Array<UIndex>>;
using IndexByColumn = GS::HashTable<Int32, CellIndex>;

// The file name a value names, or false when it names a value that is not valid.
bool FileName(const ParamValue& value, const ParamDict& params, GS::UniString& name)
{
    name = value.val.uniStringValue;
    if (name.Contains(u'@')) {
        // A text with "@" may be the key of another value, whose text then gives the name. If no
        // such key exists, the text itself is used.
        if (const ParamValue* named = params.GetPtr(name)) {
            if (!named->isValid) return false;
            name = named->val.uniStringValue;
        }
    }
    name.DeleteAll(u'"');
    // For example, "doors" in quotes becomes doors.txt.
    if (!name.Contains(".txt") && !name.Contains(".csv")) name += ".txt";
    return true;
}

// The criteria in their order; false when a counted one names a column the table lacks.
bool Criteria(const ParamValue& value, const ParamDict& params, USize width, GS::Array<Criterion>& criteria)
{
    // The array range fields carry up to four criteria here: the text is the key of the value to
    // compare, the number its 1-based column. The first one kept selects the index in ReadFile.
    const std::pair<const GS::UniString*, Int32> given[] = {{&value.columnEndText, value.val.arrayColumnEnd},
                                                            {&value.columnStartText, value.val.arrayColumnStart},
                                                            {&value.rowEndText, value.val.arrayRowEnd},
                                                            {&value.rowStartText, value.val.arrayRowStart}};
    for (const auto& [key, column] : given) {
        if (column <= 0 || !key->Contains(u'@')) continue;
        if (static_cast<USize>(column) > width) return false;
        const ParamValue* source = params.GetPtr(*key);
        // A criterion without a valid value is dropped and the others decide alone.
        if (source == nullptr || !source->isValid) continue;
        criteria.Push({column, source->val.uniStringValue});
    }
    return true;
}

const CellIndex& IndexOf(const LibraryTable& table, Int32 column, IndexByColumn& indexes)
{
    if (const CellIndex* index = indexes.GetPtr(column)) return *index;
    CellIndex index;
    const USize width = table[0].GetSize();
    for (UIndex row = 0; row < table.GetSize(); ++row) {
        if (table[row].GetSize() < width) continue;
        // Rows are added in ascending order, which lets ReadFile take the first hit as the
        // earliest row. The column must lie within 1 to width, as Criteria ensures.
        index[table[row][column - 1]].Push(row);
    }
    indexes.Add(column, std::move(index));
    return indexes[column];
}

}  // namespace

void ReadFile(ParamDict& params)
{
    PropertyCache& cache = PropertyCache::Instance();
    // Holds row numbers into the cached tables and lasts for this call only.
    GS::HashTable<GS::UniString, IndexByColumn> indexes;
    for (auto& entry : params) {
        ParamValue& value = entry.value;
        if (!value.fromFile || value.isValid) continue;
        // For a file value this field holds the 1-based output column.
        const Int32 output = value.layerCount;
        if (output <= 0) continue;
        GS::UniString name;
        if (!FileName(value, params, name)) continue;
        if (!cache.GetLibraryTable(name)) continue;
        const LibraryTable* table = cache.libraryTables.GetPtr(name);
        if (table == nullptr || table->IsEmpty()) continue;
        const USize width = (*table)[0].GetSize();
        if (width < static_cast<USize>(output)) {
            report_error("ParamHelpers::ReadFile", "col_out is out of bounds for the first row", ColumnOutOfBounds,
                         APINULLGuid);
            continue;
        }
        GS::Array<Criterion> criteria;
        // With no criterion left the value stays unfilled instead of taking the first row.
        if (!Criteria(value, params, width, criteria) || criteria.IsEmpty()) continue;

        const CellIndex& index = IndexOf(*table, criteria[0].column, indexes[name]);
        const GS::Array<UIndex>* rows = index.GetPtr(criteria[0].text);
        if (rows == nullptr) continue;
        for (const UIndex row : *rows) {
            const LibraryTableRow& cells = (*table)[row];
            bool matches = true;
            // Texts must be identical, including case and spaces: "10" does not match "10 ".
            for (const Criterion& criterion : criteria)
                matches = matches && cells[criterion.column - 1] == criterion.text;
            if (!matches) continue;
            // Written straight into params, so a value visited later in this loop can use it as a
            // criterion.
            ConvertStringToParamValue(value, value.name, cells[output - 1]);
            break;
        }
    }
}

}  // namespace ParamHelpers
