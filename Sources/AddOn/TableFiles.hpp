#pragma once
// Table files of the loaded library: ".txt" or ".csv", one row per line, tab- or ";"-separated.
#include <string>

#include "GS/Array.hpp"
#include "GS/UniString.hpp"
#include "ParamValue.hpp"

using LibraryTableRow = GS::Array<GS::UniString>;
using LibraryTable = GS::Array<LibraryTableRow>;

// The rows of a table file's bytes. The first line with two or more cells fixes the width;
// other lines that differ are left out with one report each. True when a row was stored.
bool ParseLibraryTable(const std::string& bytes, const GS::UniString& fileName, LibraryTable& table);

// Finds the file among the library parts and reads its rows; every failure is reported.
bool ReadLibraryFile(const GS::UniString& fileName, LibraryTable& table);

namespace ParamHelpers {
// Fills every "{@file:" value not yet valid from the first row of its table that matches all its
// criteria (column and the text of another value of the element).
void ReadFile(ParamDict& params);
}  // namespace ParamHelpers
