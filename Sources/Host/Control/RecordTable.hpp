#pragma once
// The project's tables of records by key. Each entry lives in a node of its own, so adding one
// never moves the others, and the table enumerates in the order keys were first added: an entry
// taken out and put back by an undo returns to its place. Copies share their entries until one
// of them changes, as the host's arrays do.
//
// Enumeration only reads; everything that can change an entry (Add, Put, Delete, the changeable
// Get, GetPtr and operator[], MutableEntries) first tells the table's watchers: an undo step keeps
// the entry's state before its first change, an index notes the key to look at again.
// GetPtrUnlogged tells the indexes only.
#include <cassert>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "GS/Array.hpp"
#include "GS/Types.hpp"

namespace Host {
namespace Model {

template <class K, class V>
class RecordTable {
public:
    struct Pair {
        K key;
        V value;
    };

    // What an undo step keeps of the entries it changed: their state before the first change,
    // one map per open step, the innermost last.
    // An entry a step made holds no value, so that a step that adds many keeps little.
    struct Before {
        bool present = false;
        UInt64 order = 0;
        std::unique_ptr<V> value;
    };
    using BeforeMap = std::unordered_map<K, Before>;
    struct Log {
        std::vector<BeforeMap> steps;
    };

    // The keys changed since an index last looked; all: look at every key.
    struct Touched {
        bool all = true;
        std::unordered_set<K> keys;
    };

private:
    using Nodes = std::map<UInt64, Pair>;
    struct Contents {
        Nodes nodes;  // by order of first addition
        std::unordered_map<K, typename Nodes::iterator> index;
        UInt64 nextOrder = 1;
    };

public:
    class const_iterator {
    public:
        using iterator_category = std::bidirectional_iterator_tag;
        using value_type = Pair;
        using difference_type = std::ptrdiff_t;
        using pointer = const Pair*;
        using reference = const Pair&;
        const_iterator() = default;
        explicit const_iterator(typename Nodes::const_iterator at) : at_(at) {}
        const Pair& operator*() const { return at_->second; }
        const Pair* operator->() const { return &at_->second; }
        const_iterator& operator++()
        {
            ++at_;
            return *this;
        }
        const_iterator& operator--()
        {
            --at_;
            return *this;
        }
        bool operator==(const const_iterator& o) const { return at_ == o.at_; }
        bool operator!=(const const_iterator& o) const { return at_ != o.at_; }

    private:
        typename Nodes::const_iterator at_;
    };

    RecordTable() = default;
    RecordTable(const RecordTable& o) : contents_(o.contents_) {}
    RecordTable(RecordTable&& o) noexcept : contents_(std::move(o.contents_)) {}
    // Watchers stay with the table; whatever it held before counts as changed.
    RecordTable& operator=(const RecordTable& o)
    {
        if (this == &o) return *this;
        NoteAll();
        contents_ = o.contents_;
        return *this;
    }
    RecordTable& operator=(RecordTable&& o) noexcept
    {
        if (this == &o) return *this;
        NoteAll();
        contents_ = std::move(o.contents_);
        return *this;
    }
    ~RecordTable() = default;

    USize GetSize() const { return C().index.size(); }
    bool IsEmpty() const { return C().index.empty(); }
    void Clear()
    {
        if (IsEmpty()) {
            contents_.reset();
            return;
        }
        NoteAll();
        contents_.reset();
    }

    bool ContainsKey(const K& key) const { return C().index.count(key) != 0; }

    // Adds only when the key is new; false when it was there already.
    bool Add(const K& key, const V& value) { return Add(key, V(value)); }
    bool Add(const K& key, V&& value)
    {
        if (ContainsKey(key)) return false;
        Note(key);
        Contents& c = M();
        Insert(c, c.nextOrder++, key, std::move(value));
        return true;
    }
    // Adds or overwrites.
    void Put(const K& key, const V& value) { Put(key, V(value)); }
    void Put(const K& key, V&& value)
    {
        if (V* found = GetPtr(key)) {
            *found = std::move(value);
            return;
        }
        Add(key, std::move(value));
    }

    V& Get(const K& key)
    {
        V* found = GetPtr(key);
        assert(found != nullptr);
        return *found;
    }
    const V& Get(const K& key) const
    {
        const V* found = GetPtr(key);
        assert(found != nullptr);
        return *found;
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
        if (!ContainsKey(key)) return nullptr;
        Note(key);
        return &M().index.find(key)->second->second.value;
    }
    const V* GetPtr(const K& key) const
    {
        const auto it = C().index.find(key);
        return it == C().index.end() ? nullptr : &it->second->second.value;
    }
    // Changeable, telling the index watchers but not the undo log: for a change whose undo the
    // caller keeps itself.
    V* GetPtrUnlogged(const K& key)
    {
        if (!ContainsKey(key)) return nullptr;
        if (touched_ != nullptr && !touched_->all) touched_->keys.insert(key);
        return &M().index.find(key)->second->second.value;
    }
    V& operator[](const K& key)
    {
        if (!ContainsKey(key)) Add(key, V());
        return Get(key);
    }
    const V& operator[](const K& key) const { return Get(key); }

    bool Delete(const K& key)
    {
        if (!ContainsKey(key)) return false;
        Note(key);
        Contents& c = M();
        const auto it = c.index.find(key);
        c.nodes.erase(it->second);
        c.index.erase(it);
        return true;
    }

    GS::Array<K> GetKeys() const
    {
        GS::Array<K> keys;
        keys.EnsureCapacity(GetSize());
        for (const Pair& p : *this) keys.Push(p.key);
        return keys;
    }

    // Equal content, whatever the order.
    bool operator==(const RecordTable& o) const
    {
        if (contents_ == o.contents_) return true;
        if (GetSize() != o.GetSize()) return false;
        for (const Pair& p : *this) {
            const V* v = o.GetPtr(p.key);
            if (v == nullptr || !(*v == p.value)) return false;
        }
        return true;
    }
    bool operator!=(const RecordTable& o) const { return !(*this == o); }

    const_iterator begin() const { return const_iterator(C().nodes.begin()); }
    const_iterator end() const { return const_iterator(C().nodes.end()); }

    // Calls change(key, value) for every entry, in order, each as changeable.
    void ForEachMutable(const std::function<void(const K&, V&)>& change)
    {
        if (IsEmpty()) return;
        NoteAll();
        for (auto& node : M().nodes) change(node.second.key, node.second.value);
    }

    // Where an entry stands in the enumeration; 0 when the key is missing.
    UInt64 OrderOf(const K& key) const
    {
        const auto it = C().index.find(key);
        return it == C().index.end() ? 0 : it->second->first;
    }

    // Trades entries with another table without telling either's watchers: for carrying the rest
    // of a project around a table that stays as it is.
    void SwapEntries(RecordTable& o) noexcept { contents_.swap(o.contents_); }

    // ---- watchers ----

    void SetLog(Log* log) { log_ = log; }
    void SetTouched(Touched* touched) { touched_ = touched; }
    Touched* GetTouched() const { return touched_; }

    // Puts back what the log kept of an undone step, quietly: the log does not record it.
    void Restore(BeforeMap&& kept)
    {
        Log* const log = log_;
        log_ = nullptr;
        for (auto& entry : kept) {
            const K& key = entry.first;
            Before& before = entry.second;
            if (touched_ != nullptr && !touched_->all) touched_->keys.insert(key);
            Contents& c = M();
            const auto it = c.index.find(key);
            if (it != c.index.end()) {
                if (before.present && it->second->first == before.order) {
                    it->second->second.value = std::move(*before.value);
                    continue;
                }
                c.nodes.erase(it->second);
                c.index.erase(it);
            }
            if (before.present) Insert(c, before.order, key, std::move(*before.value));
        }
        log_ = log;
    }

    // Drops from kept the entries that stand as they were.
    void DropUnchanged(BeforeMap& kept) const
    {
        for (auto it = kept.begin(); it != kept.end();) {
            const Before& before = it->second;
            const V* now = GetPtr(it->first);
            const bool same = before.present ? now != nullptr && OrderOf(it->first) == before.order && *now == *before.value
                                             : now == nullptr;
            it = same ? kept.erase(it) : std::next(it);
        }
    }

private:
    static const Contents& Empty()
    {
        static const Contents empty;
        return empty;
    }
    const Contents& C() const { return contents_ ? *contents_ : Empty(); }
    // This table's own entries, copied out of shared ones first.
    Contents& M()
    {
        if (!contents_) {
            contents_ = std::make_shared<Contents>();
        } else if (contents_.use_count() > 1) {
            auto own = std::make_shared<Contents>();
            own->nextOrder = contents_->nextOrder;
            for (const auto& node : contents_->nodes) Insert(*own, node.first, node.second.key, V(node.second.value));
            contents_ = std::move(own);
        }
        return *contents_;
    }
    static void Insert(Contents& c, UInt64 order, const K& key, V&& value)
    {
        const auto at = c.nodes.emplace_hint(c.nodes.end(), order, Pair{key, std::move(value)});
        c.index.emplace(key, at);
        if (order >= c.nextOrder) c.nextOrder = order + 1;
    }

    // Before a change to the key's entry.
    void Note(const K& key)
    {
        if (touched_ != nullptr && !touched_->all) touched_->keys.insert(key);
        if (log_ == nullptr || log_->steps.empty()) return;
        BeforeMap& step = log_->steps.back();
        if (step.count(key) != 0) return;
        Before before;
        const auto it = C().index.find(key);
        if (it != C().index.end()) {
            before.present = true;
            before.order = it->second->first;
            before.value = std::make_unique<V>(it->second->second.value);
        }
        step.emplace(key, std::move(before));
    }
    // Before a change that may reach every entry.
    void NoteAll()
    {
        if (touched_ != nullptr) {
            touched_->all = true;
            touched_->keys.clear();
        }
        if (log_ == nullptr || log_->steps.empty()) return;
        for (const Pair& p : *this) Note(p.key);
    }

    std::shared_ptr<Contents> contents_;
    Log* log_ = nullptr;
    Touched* touched_ = nullptr;
};

}  // namespace Model
}  // namespace Host
