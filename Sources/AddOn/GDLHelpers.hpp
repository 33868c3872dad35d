#pragma once
// Writing values into the GDL parameters of an element's memo.
#include "API/ElementMemo.hpp"
#include "GS/Array.hpp"
#include "GS/HashTable.hpp"
#include "GS/Types.hpp"
#include "GS/UniString.hpp"

namespace GDLHelpers {

// The value to put into one GDL parameter: an array parameter takes dim1 rows of dim2
// numbers (row by row), a simple one the number, or the text when it is a text parameter.
struct Param {
    GS::Array<double> numbers;
    GS::Array<GS::UniString> texts;
    Int32 dim1 = 1;
    Int32 dim2 = 1;
    double number = 0.0;
    GS::UniString text;
};

}  // namespace GDLHelpers

// Writes each table entry into the memo's parameter of the same name; the table is keyed
// "{@gdl:" + lower-case name + "}". Every key met in the memo leaves the table, written or
// not (light switches, separators, titles, text arrays and short arrays stay as they were).
// True when the table ends up empty; false also when the memo holds no parameters.
bool WriteGdlParamsToMemo(API_ElementMemo& memo, GS::HashTable<GS::UniString, GDLHelpers::Param>& params);
