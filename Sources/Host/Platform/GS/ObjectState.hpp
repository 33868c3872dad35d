/*
 * An object is a list of key and value pairs, and a value may itself hold an object or a list,
 * which lets the tree nest to any depth. A caller tests a value's kind first and then calls the
 * matching getter, since std::get throws std::bad_variant_access on another kind.
 */
#pragma once
// A tree of named values, as the host passes add-on command parameters and replies.
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "GS/Array.hpp"
#include "GS/Types.hpp"
#include "GS/UniString.hpp"

namespace GS {

// Declared ahead because a value refers to objects while an object stores values.
class ObjectState;

// One value: null, boolean, integer, real, text, object or list.
class ObjectStateValue {
public:
    using List = std::vector<ObjectStateValue>;
    ObjectStateValue() = default;
    ObjectStateValue(bool v) : value_(v) {}  // NOLINT
    ObjectStateValue(Int32 v) : value_(Int64(v)) {}  // NOLINT
    ObjectStateValue(Int64 v) : value_(v) {}  // NOLINT
    // Widening to 64 bits keeps large unsigned values positive: 4294967295 stays as it is.
    ObjectStateValue(UInt32 v) : value_(Int64(v)) {}  // NOLINT
    ObjectStateValue(double v) : value_(v) {}  // NOLINT
    // Without this overload a literal would become a boolean, as the built-in pointer to bool
    // conversion wins over one through UniString.
    ObjectStateValue(const char* v) : value_(UniString(v)) {}  // NOLINT
    ObjectStateValue(const UniString& v) : value_(v) {}  // NOLINT
    ObjectStateValue(const ObjectState& v);  // NOLINT
    ObjectStateValue(const List& v) : value_(v) {}  // NOLINT

    // These numbers are positions in the variant's type list below; reordering that list means
    // changing them too.
    bool IsNull() const { return value_.index() == 0; }
    bool IsBool() const { return value_.index() == 1; }
    bool IsInt() const { return value_.index() == 2; }
    bool IsReal() const { return value_.index() == 3; }
    bool IsText() const { return value_.index() == 4; }
    bool IsObject() const { return value_.index() == 5; }
    bool IsList() const { return value_.index() == 6; }

    bool GetBool() const { return std::get<bool>(value_); }
    Int64 GetInt() const { return std::get<Int64>(value_); }
    // Integers are accepted as well, so 3 reads as 3.0; beyond 2^53 the result may be rounded.
    double GetReal() const { return IsInt() ? double(GetInt()) : std::get<double>(value_); }
    const UniString& GetText() const { return std::get<UniString>(value_); }
    const ObjectState& GetObject() const;
    const List& GetList() const { return std::get<List>(value_); }

    bool operator==(const ObjectStateValue& other) const;

private:
    // The object sits behind a pointer because its type is still incomplete here. Copying a value
    // therefore copies the pointer, and both copies refer to one object.
    std::variant<std::monostate, bool, Int64, double, UniString, std::shared_ptr<ObjectState>, List> value_;
};

class ObjectState {
public:
    ObjectState() = default;
    ObjectState(std::initializer_list<std::pair<const char*, ObjectStateValue>> members);

    // Adds or replaces a member; members keep the order in which they were first added.
    void Add(const UniString& key, const ObjectStateValue& value);
    bool Contains(const UniString& key) const;
    const ObjectStateValue* Find(const UniString& key) const;
    bool Get(const UniString& key, bool& value) const;
    bool Get(const UniString& key, Int32& value) const;
    bool Get(const UniString& key, double& value) const;
    bool Get(const UniString& key, UniString& value) const;
    bool Get(const UniString& key, ObjectState& value) const;
    bool Get(const UniString& key, Array<UniString>& value) const;
    Array<UniString> GetKeys() const;
    USize GetSize() const { return members_.size(); }
    bool IsEmpty() const { return members_.empty(); }

    // Compares position by position, so the same members added in a different order make unequal
    // objects.
    bool operator==(const ObjectState& other) const { return members_ == other.members_; }

private:
    std::vector<std::pair<UniString, ObjectStateValue>> members_;
};

}  // namespace GS
