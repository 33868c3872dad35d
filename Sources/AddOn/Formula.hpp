#pragma once
// Arithmetic and logical expressions written in texts between "<" and ">".
#include <cstddef>

#include "GS/UniString.hpp"

struct ValueContext;

// Replaces every "<expression>" of the text, with the format written after it (".3m" when
// none is), by its value; an expression that fails is removed with its brackets and format.
// True when the resulting text is not empty. A text without "<" and ">" is left alone (false).
bool EvalExpression(const ValueContext& context, GS::UniString& text);

// Entries of the two caches (whole texts, single expressions); they are emptied whole once
// they pass 4096 entries.
std::size_t FormulaResultCacheSize();
std::size_t FormulaExpressionCacheSize();
