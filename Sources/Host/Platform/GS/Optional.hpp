#pragma once
// A value that may be absent.
#include <optional>

namespace GS {

template <class T>
using Optional = std::optional<T>;

}  // namespace GS
