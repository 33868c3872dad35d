#pragma once
#include <functional>
#include <unordered_map>
#include <vector>

#include "GS/Array.hpp"
#include "GS/Types.hpp"

namespace GS {

// A hash set that enumerates in insertion order.
template <class T, class Hash = std::hash<T>>
class HashSet {
public:
    HashSet() = default;
    HashSet(std::initializer_list<T> items) { for (const T& i : items) Add(i); }

    USize GetSize() const { return items_.size(); }
    bool IsEmpty() const { return items_.empty(); }
    void Clear() { items_.clear(); index_.clear(); }
    bool Contains(const T& item) const { return index_.count(item) != 0; }

    bool Add(const T& item)
    {
        if (Contains(item)) return false;
        index_.emplace(item, items_.size());
        items_.push_back(item);
        return true;
    }
    bool Delete(const T& item)
    {
        auto it = index_.find(item);
        if (it == index_.end()) return false;
        const USize at = it->second;
        index_.erase(it);
        items_.erase(items_.begin() + at);
        for (auto& entry : index_)
            if (entry.second > at) --entry.second;
        return true;
    }

    Array<T> ToArray() const { return Array<T>(items_); }

    bool operator==(const HashSet& other) const
    {
        if (GetSize() != other.GetSize()) return false;
        for (const T& i : items_)
            if (!other.Contains(i)) return false;
        return true;
    }

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<T> items_;
    std::unordered_map<T, USize, Hash> index_;
};

}  // namespace GS
