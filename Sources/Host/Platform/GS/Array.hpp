#pragma once
#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

#include "GS/Types.hpp"

namespace GS {

// A growable array with the host's method names; indices are 0-based.
template <class T>
class Array {
public:
    Array() = default;
    Array(std::initializer_list<T> items) : items_(items) {}
    explicit Array(std::vector<T> items) : items_(std::move(items)) {}

    USize GetSize() const { return items_.size(); }
    bool IsEmpty() const { return items_.empty(); }
    void Clear() { items_.clear(); }
    void SetSize(USize size) { items_.resize(size); }
    void EnsureCapacity(USize size) { items_.reserve(size); }

    T& operator[](UIndex i) { return items_[i]; }
    const T& operator[](UIndex i) const { return items_[i]; }
    T& Get(UIndex i) { return items_[i]; }
    const T& Get(UIndex i) const { return items_[i]; }
    T& GetFirst() { return items_.front(); }
    const T& GetFirst() const { return items_.front(); }
    T& GetLast() { return items_.back(); }
    const T& GetLast() const { return items_.back(); }

    void Push(const T& item) { items_.push_back(item); }
    void Push(T&& item) { items_.push_back(std::move(item)); }
    template <class... Args>
    T& PushNew(Args&&... args) { return items_.emplace_back(std::forward<Args>(args)...); }
    void Append(const Array& other) { items_.insert(items_.end(), other.items_.begin(), other.items_.end()); }
    void Insert(UIndex at, const T& item) { items_.insert(items_.begin() + at, item); }
    T Pop() { T last = std::move(items_.back()); items_.pop_back(); return last; }
    void Delete(UIndex at) { items_.erase(items_.begin() + at); }
    void Delete(UIndex from, USize count) { items_.erase(items_.begin() + from, items_.begin() + from + count); }
    void DeleteLast() { items_.pop_back(); }
    bool DeleteFirst(const T& item)
    {
        auto it = std::find(items_.begin(), items_.end(), item);
        if (it == items_.end()) return false;
        items_.erase(it);
        return true;
    }
    USize DeleteAll(const T& item)
    {
        const USize before = items_.size();
        items_.erase(std::remove(items_.begin(), items_.end(), item), items_.end());
        return before - items_.size();
    }

    bool Contains(const T& item) const { return std::find(items_.begin(), items_.end(), item) != items_.end(); }
    UIndex FindFirst(const T& item) const
    {
        auto it = std::find(items_.begin(), items_.end(), item);
        return it == items_.end() ? MaxUIndex : static_cast<UIndex>(it - items_.begin());
    }

    template <class Less>
    void Sort(Less less) { std::stable_sort(items_.begin(), items_.end(), less); }
    void Sort() { std::stable_sort(items_.begin(), items_.end()); }

    bool operator==(const Array& other) const { return items_ == other.items_; }
    bool operator!=(const Array& other) const { return items_ != other.items_; }

    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

    const std::vector<T>& AsStd() const { return items_; }

private:
    std::vector<T> items_;
};

}  // namespace GS
