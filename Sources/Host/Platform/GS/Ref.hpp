#pragma once
// Shared references to host objects, with the host library's exceptions for a null reference
// and a failed cast.
#include <cstddef>
#include <memory>
#include <utility>

namespace GS {

// The host library's own exceptions; they are no std::exception.
class Exception {
public:
    explicit Exception(const char* message) : message_(message) {}
    virtual ~Exception() = default;
    const char* GetMessage() const { return message_; }

private:
    const char* message_;
};

class NullReferenceException : public Exception {
public:
    NullReferenceException() : Exception("Null reference.") {}
};

class ClassCastException : public Exception {
public:
    ClassCastException() : Exception("Bad cast.") {}
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    explicit Ref(T* object) : object_(object) {}
    template <class U>
    Ref(const Ref<U>& other) : object_(other.object_)
    {
    }

    T* operator->() const { return &**this; }
    T& operator*() const
    {
        if (object_ == nullptr) throw NullReferenceException();
        return *object_;
    }
    T* Get() const { return object_.get(); }
    bool IsNull() const { return object_ == nullptr; }
    explicit operator bool() const { return object_ != nullptr; }
    bool operator==(const Ref& other) const { return object_ == other.object_; }
    bool operator!=(const Ref& other) const { return object_ != other.object_; }

private:
    template <class U>
    friend class Ref;
    template <class To, class From>
    friend Ref<To> DynamicCast(const Ref<From>& from);

    explicit Ref(std::shared_ptr<T> object) : object_(std::move(object)) {}
    std::shared_ptr<T> object_;
};

template <class T, class... Args>
Ref<T> NewRef(Args&&... args)
{
    return Ref<T>(new T(std::forward<Args>(args)...));
}

// The same object as a To; a null reference stays null, an object of another class throws.
template <class To, class From>
Ref<To> DynamicCast(const Ref<From>& from)
{
    if (from.object_ == nullptr) return Ref<To>();
    std::shared_ptr<To> to = std::dynamic_pointer_cast<To>(from.object_);
    if (to == nullptr) throw ClassCastException();
    return Ref<To>(std::move(to));
}

}  // namespace GS
