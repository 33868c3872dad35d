/*
 * Keeps the items in one vector behind a shared pointer, so that copying an array copies only the
 * pointer. Reads go through V(), which gives a common empty vector when the pointer is null;
 * changes go through M(), which first makes sure the vector belongs to this copy alone. Methods
 * that may turn out to change nothing test that through V() before they call M(), so shared items
 * stay shared.
 */
#pragma once
#include <algorithm>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "GS/Types.hpp"

namespace GS {

// A growable array with the host's method names; indices are 0-based.
template <class T>
class Array {
public:
    Array() = default;
    Array(std::initializer_list<T> items)
    {
        if (items.size() != 0) items_ = std::make_shared<std::vector<T>>(items);
    }
    explicit Array(std::vector<T> items) { Set(std::move(items)); }

    USize GetSize() const { return V().size(); }
    bool IsEmpty() const { return V().empty(); }
    // Drops only this copy's hold on the items; other arrays sharing them keep theirs.
    void Clear() { items_.reset(); }
    void SetSize(USize size)
    {
        if (size != GetSize()) M().resize(size);
    }
    void EnsureCapacity(USize size) { M().reserve(size); }

    // Non-const access counts as a change even if the caller only reads: on a shared array it
    // copies the whole vector first. Read through a const reference to avoid that.
    T& operator[](UIndex i) { return M()[i]; }
    const T& operator[](UIndex i) const { return V()[i]; }
    T& Get(UIndex i) { return M()[i]; }
    const T& Get(UIndex i) const { return V()[i]; }
    T& GetFirst() { return M().front(); }
    const T& GetFirst() const { return V().front(); }
    T& GetLast() { return M().back(); }
    const T& GetLast() const { return V().back(); }

    void Push(const T& item) { M().push_back(item); }
    void Push(T&& item) { M().push_back(std::move(item)); }
    template <class... Args>
    T& PushNew(Args&&... args) { return M().emplace_back(std::forward<Args>(args)...); }
    void Append(const Array& other)
    {
        if (other.IsEmpty()) return;
        if (IsEmpty()) {
            // Nothing of its own to keep, so it shares the other array's items instead of copying
            // them.
            items_ = other.items_;
            return;
        }
        // The extra hold makes M() below copy the vector when an array is appended to itself, so
        // the inserted range is not part of the vector being grown.
        const Array added = other;  // other may be this array
        M().insert(M().end(), added.V().begin(), added.V().end());
    }
    void Insert(UIndex at, const T& item) { M().insert(M().begin() + at, item); }
    T Pop()
    {
        T last = std::move(M().back());
        M().pop_back();
        return last;
    }
    void Delete(UIndex at) { M().erase(M().begin() + at); }
    // Whichever M() call runs first detaches the items, so the iterators belong to the same
    // vector. Delete(1, 2) on {a, b, c, d} leaves {a, d}.
    void Delete(UIndex from, USize count) { M().erase(M().begin() + from, M().begin() + from + count); }
    void DeleteLast() { M().pop_back(); }
    bool DeleteFirst(const T& item)
    {
        const UIndex at = FindFirst(item);
        if (at == MaxUIndex) return false;
        Delete(at);
        return true;
    }
    USize DeleteAll(const T& item)
    {
        if (!Contains(item)) return 0;
        std::vector<T>& items = M();
        const USize before = items.size();
        items.erase(std::remove(items.begin(), items.end(), item), items.end());
        return before - items.size();
    }

    bool Contains(const T& item) const { return std::find(V().begin(), V().end(), item) != V().end(); }
    UIndex FindFirst(const T& item) const
    {
        auto it = std::find(V().begin(), V().end(), item);
        return it == V().end() ? MaxUIndex : static_cast<UIndex>(it - V().begin());
    }

    template <class Less>
    void Sort(Less less)
    {
        // With fewer than two items there is nothing to order, and calling M() would copy or
        // allocate for nothing. Equal items keep their order.
        if (GetSize() > 1) std::stable_sort(M().begin(), M().end(), less);
    }
    void Sort()
    {
        if (GetSize() > 1) std::stable_sort(M().begin(), M().end());
    }

    bool operator==(const Array& other) const { return items_ == other.items_ || V() == other.V(); }
    bool operator!=(const Array& other) const { return !(*this == other); }

    auto begin() { return M().begin(); }
    auto end() { return M().end(); }
    auto begin() const { return V().begin(); }
    auto end() const { return V().end(); }

    const std::vector<T>& AsStd() const { return V(); }

private:
    static const std::vector<T>& Empty()
    {
        static const std::vector<T> empty;
        return empty;
    }
    const std::vector<T>& V() const { return items_ ? *items_ : Empty(); }
    // This copy's own items, copied out of shared ones first.
    std::vector<T>& M()
    {
        // A null pointer gets a new empty vector, and a vector held by other copies too is
        // duplicated; a sole owner changes its vector in place.
        if (!items_)
            items_ = std::make_shared<std::vector<T>>();
        else if (items_.use_count() > 1)
            items_ = std::make_shared<std::vector<T>>(*items_);
        return *items_;
    }
    void Set(std::vector<T>&& items)
    {
        if (!items.empty()) items_ = std::make_shared<std::vector<T>>(std::move(items));
    }

    // Copies share their items until one of them changes them, as texts do.
    std::shared_ptr<std::vector<T>> items_;
};

}  // namespace GS
