#pragma once
// One rule text of a property description ("Sync_from{...}", "to{...}", "from_sub{...}",
// "to_sub{...}") read into the parameter it names, its ignore list and its format.
#include "GS/Array.hpp"
#include "GS/Types.hpp"
#include "GS/UniString.hpp"
#include "ParamValue.hpp"

struct ValueContext;

// Direction codes of a rule; a source kind may force one over the opener's.
namespace SyncDirection {
constexpr UInt32 None = 0;
constexpr UInt32 From = 1;
constexpr UInt32 To = 2;
constexpr UInt32 ToSub = 3;
constexpr UInt32 FromSub = 4;
}  // namespace SyncDirection

// Values after the parameter that stop a transfer: lower-case texts plus three keywords.
struct SyncIgnoreList {
    GS::Array<GS::UniString> values;
    bool ignoreEmpty = false;      // "empty"
    bool ignoreTrimEmpty = false;  // "trim_empty"
    bool ignoreDefault = false;    // "def"
};

// True when the text holds a rule this element may run. elemType is the host's element type
// id (6 when only the text is checked); the switches come from the element's flag properties:
// with syncOn off only coordinate and classification rules run, with correctionOn off no
// coordinate rule, with classOn off no rule writing a classification. checkType refuses kinds
// the element type does not have. Reports nothing.
bool SyncString(const ValueContext& context, Int32 elemType, GS::UniString ruleText, UInt32& direction,
                ParamValue& param, SyncIgnoreList& ignore, FormatString& format, bool syncOn, bool correctionOn,
                bool classOn, bool checkType);
