#pragma once
// Values whose text is a formula over other values of the same dictionary.
#include "ParamValue.hpp"

namespace ParamHelpers {

// Evaluates every value whose val has hasFormula: references are replaced by their values'
// texts, "<...>" segments evaluated, and the result becomes the value (a number when the whole
// result evaluates again, keeping the printed text). The value's format applies to a formula
// that is one "<...>" alone; a text template keeps its words, each segment in its own format. A formula over list data waits unless
// allowListData; one that cannot be evaluated keeps its text. True when any was evaluated.
bool ReadFormula(ParamDict& params, bool allowListData);

}  // namespace ParamHelpers
