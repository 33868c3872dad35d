#pragma once
#include <functional>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "GS/Array.hpp"
#include "GS/Types.hpp"

namespace GS {

// A hash set that enumerates in insertion order; small ones are searched in that order and get
// their index only once they grow, as GS::HashTable does.
template <class T, class Hash = std::hash<T>>
class HashSet {
public:
    HashSet() = default;
    HashSet(std::initializer_list<T> items) { for (const T& i : items) Add(i); }

    USize GetSize() const { return items_.size(); }
    bool IsEmpty() const { return items_.empty(); }
    void Clear()
    {
        items_.clear();
        index_.clear();
        indexed_ = false;
    }
    bool Contains(const T& item) const { return Find(item) != Missing; }

    bool Add(const T& item)
    {
        if (Contains(item)) return false;
        if (indexed_) index_.emplace(item, items_.size());
        items_.push_back(item);
        if (!indexed_ && items_.size() > IndexFrom) {
            index_.reserve(items_.size());
            for (USize i = 0; i < items_.size(); ++i) index_.emplace(items_[i], i);
            indexed_ = true;
        }
        return true;
    }
    bool Delete(const T& item)
    {
        const USize at = Find(item);
        if (at == Missing) return false;
        // The index goes first: the caller's item may be the stored one the erase moves over.
        if (indexed_) {
            index_.erase(item);
            for (auto& entry : index_)
                if (entry.second > at) --entry.second;
        }
        items_.erase(items_.begin() + at);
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
    static constexpr USize Missing = static_cast<USize>(-1);
    static constexpr USize IndexFrom = std::is_trivially_copyable<T>::value ? 16 : 8;

    USize Find(const T& item) const
    {
        if (indexed_) {
            const auto it = index_.find(item);
            return it == index_.end() ? Missing : it->second;
        }
        for (USize i = 0; i < items_.size(); ++i)
            if (items_[i] == item) return i;
        return Missing;
    }

    std::vector<T> items_;
    std::unordered_map<T, USize, Hash> index_;  // only once the set has grown past IndexFrom
    bool indexed_ = false;
};

}  // namespace GS
