#pragma once
#include <cassert>
#include <functional>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "GS/Array.hpp"
#include "GS/Types.hpp"

namespace GS {

// A hash table that enumerates in insertion order, so whatever is printed from one
// comes out the same on every run. A small table is searched in that order and gets its index
// only once it grows: most tables hold a handful of entries, and an index node a key would
// cost more memory than the search saves time.
template <class K, class V, class Hash = std::hash<K>>
class HashTable {
public:
    struct Pair {
        K key;
        V value;
    };

    USize GetSize() const { return pairs_.size(); }
    bool IsEmpty() const { return pairs_.empty(); }
    void Clear()
    {
        pairs_.clear();
        index_.clear();
        indexed_ = false;
    }

    bool ContainsKey(const K& key) const { return Find(key) != Missing; }

    // Adds only when the key is new; false when it was there already.
    bool Add(const K& key, const V& value)
    {
        if (ContainsKey(key)) return false;
        Append(Pair{key, value});
        return true;
    }
    // Adds or overwrites.
    void Put(const K& key, const V& value)
    {
        const USize at = Find(key);
        if (at != Missing) {
            pairs_[at].value = value;
            return;
        }
        Append(Pair{key, value});
    }
    bool Add(const K& key, V&& value)
    {
        if (ContainsKey(key)) return false;
        Append(Pair{key, std::move(value)});
        return true;
    }
    void Put(const K& key, V&& value)
    {
        const USize at = Find(key);
        if (at != Missing) {
            pairs_[at].value = std::move(value);
            return;
        }
        Append(Pair{key, std::move(value)});
    }

    V& Get(const K& key)
    {
        const USize at = Find(key);
        assert(at != Missing);
        return pairs_[at].value;
    }
    const V& Get(const K& key) const
    {
        const USize at = Find(key);
        assert(at != Missing);
        return pairs_[at].value;
    }
    bool Get(const K& key, V* value) const
    {
        const V* found = GetPtr(key);
        if (found == nullptr) return false;
        *value = *found;
        return true;
    }
    V* GetPtr(const K& key)
    {
        const USize at = Find(key);
        return at == Missing ? nullptr : &pairs_[at].value;
    }
    const V* GetPtr(const K& key) const
    {
        const USize at = Find(key);
        return at == Missing ? nullptr : &pairs_[at].value;
    }
    V& operator[](const K& key)
    {
        if (!ContainsKey(key)) Add(key, V());
        return Get(key);
    }
    const V& operator[](const K& key) const { return Get(key); }

    bool Delete(const K& key)
    {
        const USize at = Find(key);
        if (at == Missing) return false;
        // The index goes first: the caller's key may be the stored one the erase moves over.
        if (indexed_) {
            index_.erase(key);
            for (auto& entry : index_)
                if (entry.second > at) --entry.second;
        }
        pairs_.erase(pairs_.begin() + at);
        return true;
    }

    Array<K> GetKeys() const
    {
        Array<K> keys;
        for (const Pair& p : pairs_) keys.Push(p.key);
        return keys;
    }

    bool operator==(const HashTable& other) const
    {
        if (GetSize() != other.GetSize()) return false;
        for (const Pair& p : pairs_) {
            const V* v = other.GetPtr(p.key);
            if (v == nullptr || !(*v == p.value)) return false;
        }
        return true;
    }

    auto begin() { return pairs_.begin(); }
    auto end() { return pairs_.end(); }
    auto begin() const { return pairs_.begin(); }
    auto end() const { return pairs_.end(); }

private:
    static constexpr USize Missing = static_cast<USize>(-1);
    // Plain keys compare cheaply, so their tables are searched longer before they need an index.
    static constexpr USize IndexFrom = std::is_trivially_copyable<K>::value ? 16 : 8;

    USize Find(const K& key) const
    {
        if (indexed_) {
            const auto it = index_.find(key);
            return it == index_.end() ? Missing : it->second;
        }
        for (USize i = 0; i < pairs_.size(); ++i)
            if (pairs_[i].key == key) return i;
        return Missing;
    }
    void Append(Pair&& pair)
    {
        if (indexed_) index_.emplace(pair.key, pairs_.size());
        pairs_.push_back(std::move(pair));
        if (indexed_ || pairs_.size() <= IndexFrom) return;
        index_.reserve(pairs_.size());
        for (USize i = 0; i < pairs_.size(); ++i) index_.emplace(pairs_[i].key, i);
        indexed_ = true;
    }

    std::vector<Pair> pairs_;
    std::unordered_map<K, USize, Hash> index_;  // only once the table has grown past IndexFrom
    bool indexed_ = false;
};

}  // namespace GS
