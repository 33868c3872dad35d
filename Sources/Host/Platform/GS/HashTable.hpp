#pragma once
#include <cassert>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "GS/Array.hpp"
#include "GS/Types.hpp"

namespace GS {

// A hash table that enumerates in insertion order, so whatever is printed from one
// comes out the same on every run.
template <class K, class V, class Hash = std::hash<K>>
class HashTable {
public:
    struct Pair {
        K key;
        V value;
    };

    USize GetSize() const { return pairs_.size(); }
    bool IsEmpty() const { return pairs_.empty(); }
    void Clear() { pairs_.clear(); index_.clear(); }

    bool ContainsKey(const K& key) const { return index_.count(key) != 0; }

    // Adds only when the key is new; false when it was there already.
    bool Add(const K& key, const V& value)
    {
        if (ContainsKey(key)) return false;
        index_.emplace(key, pairs_.size());
        pairs_.push_back(Pair{key, value});
        return true;
    }
    // Adds or overwrites.
    void Put(const K& key, const V& value)
    {
        auto it = index_.find(key);
        if (it != index_.end()) {
            pairs_[it->second].value = value;
            return;
        }
        Add(key, value);
    }
    bool Add(const K& key, V&& value)
    {
        if (ContainsKey(key)) return false;
        index_.emplace(key, pairs_.size());
        pairs_.push_back(Pair{key, std::move(value)});
        return true;
    }
    void Put(const K& key, V&& value)
    {
        auto it = index_.find(key);
        if (it != index_.end()) {
            pairs_[it->second].value = std::move(value);
            return;
        }
        Add(key, std::move(value));
    }

    V& Get(const K& key)
    {
        auto it = index_.find(key);
        assert(it != index_.end());
        return pairs_[it->second].value;
    }
    const V& Get(const K& key) const
    {
        auto it = index_.find(key);
        assert(it != index_.end());
        return pairs_[it->second].value;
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
        auto it = index_.find(key);
        return it == index_.end() ? nullptr : &pairs_[it->second].value;
    }
    const V* GetPtr(const K& key) const
    {
        auto it = index_.find(key);
        return it == index_.end() ? nullptr : &pairs_[it->second].value;
    }
    V& operator[](const K& key)
    {
        if (!ContainsKey(key)) Add(key, V());
        return Get(key);
    }
    const V& operator[](const K& key) const { return Get(key); }

    bool Delete(const K& key)
    {
        auto it = index_.find(key);
        if (it == index_.end()) return false;
        const USize at = it->second;
        index_.erase(it);
        pairs_.erase(pairs_.begin() + at);
        for (auto& entry : index_)
            if (entry.second > at) --entry.second;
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
    std::vector<Pair> pairs_;
    std::unordered_map<K, USize, Hash> index_;
};

}  // namespace GS
