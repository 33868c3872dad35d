/*
 * Moves values from a keyed table into the parameters of an element memo and crosses off each key
 * it meets. WriteGdlParamsToMemo walks the memo, looks up the lower-case parameter name and hands
 * the entry to WriteArray or WriteSimple, either of which may decline to write. The keys left
 * afterwards are those for which the memo has no parameter.
 */
#include "GDLHelpers.hpp"

#include <new>
#include <utility>

namespace {

// The longest text a simple text parameter holds.
constexpr USize MaxGdlTextLength = 255;

bool IsLeftAlone(API_AddParID type)
{
    return type == APIParT_LightSw || type == APIParT_Separator || type == APIParT_Title;
}

void WriteArray(API_AddParType& parameter, const GDLHelpers::Param& value)
{
    if (parameter.typeID == APIParT_CString || IsLeftAlone(parameter.typeID)) return;
    if (value.dim1 < 0 || value.dim2 < 0) return;
    const USize count = static_cast<USize>(value.dim1) * static_cast<USize>(value.dim2);
    // A 2 x 3 array needs 6 numbers: with fewer the parameter keeps its old size and cells, and
    // numbers past the count are ignored.
    if (value.numbers.GetSize() < count) return;
    GS::Array<double> cells;
    try {
        cells.EnsureCapacity(count);
    } catch (const std::bad_alloc&) {
        return;
    }
    // Row j, column k is number j * dim2 + k: the numbers are taken in order.
    for (UIndex i = 0; i < count; ++i) cells.Push(value.numbers[i]);
    // The parameter changes only from here on, so a failed allocation leaves it as it was.
    parameter.dim1 = value.dim1;
    parameter.dim2 = value.dim2;
    parameter.value.realArray = std::move(cells);
}

void WriteSimple(API_AddParType& parameter, const GDLHelpers::Param& value)
{
    if (IsLeftAlone(parameter.typeID)) return;
    if (parameter.typeID == APIParT_CString)
        parameter.value.uStr = value.text.GetPrefix(MaxGdlTextLength);
    else
        parameter.value.real = value.number;
}

}  // namespace

bool WriteGdlParamsToMemo(API_ElementMemo& memo, GS::HashTable<GS::UniString, GDLHelpers::Param>& params)
{
    if (memo.params.IsEmpty()) return false;
    for (API_AddParType& parameter : memo.params) {
        const GS::UniString key = "{@gdl:" + parameter.name.ToLowerCase() + "}";
        const GDLHelpers::Param* value = params.GetPtr(key);
        if (value == nullptr) continue;
        if (parameter.typeID >= APIParT_Integer && parameter.typeID <= APIParT_Profile) {
            if (parameter.typeMod == API_ParArray)
                WriteArray(parameter, *value);
            else
                WriteSimple(parameter, *value);
        }
        // value points into the table, so the entry may go only after it has been written.
        params.Delete(key);
        if (params.IsEmpty()) return true;
    }
    return params.IsEmpty();
}
