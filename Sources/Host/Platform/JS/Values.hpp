/*
 * Values pass between page and add-on as GS::Ref<Base>, so one reference type can carry a scalar,
 * a list, a named object or a callable. Object and Array hold such references themselves, which
 * lets them nest to any depth, and Function takes one reference and gives one back. Base has no
 * type tag: a receiver has to find the derived class at run time, and for a Value then ask GetType
 * before picking a getter.
 */
#pragma once
// What a page's JavaScript and the add-on hand each other: plain values, objects with named
// items, arrays, and functions the page can call.
#include <functional>
#include <utility>
#include <vector>

#include "GS/Ref.hpp"
#include "GS/Types.hpp"
#include "GS/UniString.hpp"

namespace JS {

class Base {
public:
    virtual ~Base() = default;
};

// Getters do not convert between kinds: Value(true) gives 0 from GetInteger, and Value(5) gives
// false from GetBool and an empty text from GetString.
class Value : public Base {
public:
    enum Type { UNDEFINED, BOOL, INTEGER, DOUBLE, STRING };

    Value() = default;
    explicit Value(bool value) : type_(BOOL), bool_(value) {}
    explicit Value(Int32 value) : type_(INTEGER), number_(value) {}
    explicit Value(double value) : type_(DOUBLE), number_(value) {}
    explicit Value(const GS::UniString& value) : type_(STRING), string_(value) {}
    explicit Value(const char* value) : type_(STRING), string_(value) {}

    Type GetType() const { return type_; }
    bool GetBool() const { return bool_; }
    // INTEGER and DOUBLE share number_, so a DOUBLE is cut towards zero here: 2.9 gives 2 and -2.9
    // gives -2. The whole part must fit an Int32.
    Int32 GetInteger() const { return static_cast<Int32>(number_); }
    double GetDouble() const { return number_; }
    const GS::UniString& GetString() const { return string_; }

private:
    Type type_ = UNDEFINED;
    bool bool_ = false;
    double number_ = 0.0;
    GS::UniString string_;
};

class Object : public Base {
public:
    using Item = std::pair<GS::UniString, GS::Ref<Base>>;

    Object() = default;
    explicit Object(const GS::UniString& name) : name_(name) {}

    const GS::UniString& GetName() const { return name_; }
    // Items keep the order they were added in.
    void AddItem(const GS::UniString& name, const GS::Ref<Base>& item) { items_.emplace_back(name, item); }
    // A name added twice is listed twice; AddItem does not replace the earlier item.
    const std::vector<Item>& GetItems() const { return items_; }

private:
    GS::UniString name_;
    std::vector<Item> items_;
};

class Array : public Base {
public:
    void AddItem(const GS::Ref<Base>& item) { items_.push_back(item); }
    const std::vector<GS::Ref<Base>>& GetItems() const { return items_; }

private:
    std::vector<GS::Ref<Base>> items_;
};

class Function : public Base {
public:
    using Callback = std::function<GS::Ref<Base>(GS::Ref<Base>)>;

    Function(const GS::UniString& name, Callback callback) : name_(name), callback_(std::move(callback)) {}

    const GS::UniString& GetName() const { return name_; }
    GS::Ref<Base> Call(const GS::Ref<Base>& argument) const { return callback_(argument); }

private:
    GS::UniString name_;
    Callback callback_;
};

}  // namespace JS
