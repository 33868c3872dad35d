/*
 * Joins two values that start out value-initialised, so plain numbers begin at zero; pairs are
 * equal when both parts match.
 */
#pragma once

namespace GS {

template <class First, class Second>
struct Pair {
    First first{};
    Second second{};

    Pair() = default;
    Pair(const First& f, const Second& s) : first(f), second(s) {}

    bool operator==(const Pair& o) const { return first == o.first && second == o.second; }
    bool operator!=(const Pair& o) const { return !(*this == o); }
};

}  // namespace GS
