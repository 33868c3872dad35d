#include "TableFiles.hpp"

#include <new>

#include "API/ErrorCodes.hpp"
#include "API/LibraryParts.hpp"
#include "GS/Types.hpp"
#include "Helpers.hpp"
#include "IO/File.hpp"
#include "PropertyCache.hpp"
#include "Reporter.hpp"

namespace {

const char* const ReaderName = "ReadLibraryFile";

// Lines may mix code pages, so each one is decoded on its own.
GS::UniString DecodeLine(const std::string& bytes)
{
    GS::UniString text;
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
    for (UIndex i = 0; i <= line.GetLength(); ++i) {
        if (i < line.GetLength() && line[i] != separator) continue;
        cells.Push(line.GetSubstring(start, i - start));
        start = i + 1;
    }
    return cells;
}

}  // namespace

bool ParseLibraryTable(const std::string& bytes, const GS::UniString& fileName, LibraryTable& table)
{
    bool separatorChosen = false;
    GS::UniChar separator = ';';
    USize width = 0;
    std::size_t start = 0;
    while (start <= bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        std::string lineBytes = bytes.substr(start, end - start);
        start = end + 1;
        if (!lineBytes.empty() && lineBytes.back() == '\r') lineBytes.pop_back();
        const GS::UniString line = DecodeLine(lineBytes);
        if (!separatorChosen) {
            separatorChosen = true;
            if (CountOf(line, '\t') > CountOf(line, ';')) separator = '\t';
        }
        if (line.IsEmpty()) continue;  // splits into nothing
        LibraryTableRow cells = SplitCells(line, separator);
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
    if (err != NoError || part.location.IsEmpty()) {
        report_error(ReaderName, "Cant find file " + fileName, err, APINULLGuid);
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
    libraryTableStatus.Put(fileName, read);
    if (read) libraryTables.Put(fileName, std::move(table));
    return read;
}
