/*
 * Holds keyed members of mixed kinds as a list in the order they were first added, and looks them
 * up by walking that list. Add is the way in, and the initializer list goes through it too, so a
 * key stands at most once. Contains and the Get overloads all rest on Find. A Get answers false
 * for a missing key or a value of the wrong kind, and then leaves the caller's variable as it was.
 */
#include "GS/ObjectState.hpp"

#include <limits>

namespace GS {

// The nested object is copied into a block of its own, so later changes to v do not reach this
// value.
ObjectStateValue::ObjectStateValue(const ObjectState& v) : value_(std::make_shared<ObjectState>(v)) {}

// The value must hold an object: on another kind std::get throws std::bad_variant_access.
const ObjectState& ObjectStateValue::GetObject() const { return *std::get<std::shared_ptr<ObjectState>>(value_); }

bool ObjectStateValue::operator==(const ObjectStateValue& other) const
{
    // Kinds are compared first, so an integer 1 and a real 1.0 are unequal if stored as different
    // kinds.
    if (value_.index() != other.value_.index()) return false;
    // Comparing value_ here would compare the pointers, and two equal objects in separate blocks
    // would differ.
    if (IsObject()) return GetObject() == other.GetObject();
    return value_ == other.value_;
}

ObjectState::ObjectState(std::initializer_list<std::pair<const char*, ObjectStateValue>> members)
{
    for (const auto& [key, value] : members) Add(key, value);
}

void ObjectState::Add(const UniString& key, const ObjectStateValue& value)
{
    // A known key keeps its place: adding a=1, b=2, a=3 leaves the keys a, b with a at 3.
    for (auto& member : members_) {
        if (member.first == key) {
            member.second = value;
            return;
        }
    }
    members_.emplace_back(key, value);
}

bool ObjectState::Contains(const UniString& key) const { return Find(key) != nullptr; }

// The pointer leads into members_, so an Add that grows the list can invalidate it.
const ObjectStateValue* ObjectState::Find(const UniString& key) const
{
    for (const auto& member : members_) {
        if (member.first == key) return &member.second;
    }
    return nullptr;
}

bool ObjectState::Get(const UniString& key, bool& value) const
{
    const ObjectStateValue* found = Find(key);
    if (found == nullptr || !found->IsBool()) return false;
    value = found->GetBool();
    return true;
}

bool ObjectState::Get(const UniString& key, Int32& value) const
{
    const ObjectStateValue* found = Find(key);
    if (found == nullptr || !found->IsInt()) return false;
    const Int64 number = found->GetInt();
    // Refused rather than cut down: 2147483648 is one above the Int32 range and gives false.
    if (number < std::numeric_limits<Int32>::min() || number > std::numeric_limits<Int32>::max()) return false;
    value = static_cast<Int32>(number);
    return true;
}

bool ObjectState::Get(const UniString& key, double& value) const
{
    const ObjectStateValue* found = Find(key);
    // An integer member is accepted here as well, while the Int32 overload refuses a real one.
    if (found == nullptr || !(found->IsInt() || found->IsReal())) return false;
    value = found->GetReal();
    return true;
}

bool ObjectState::Get(const UniString& key, UniString& value) const
{
    const ObjectStateValue* found = Find(key);
    if (found == nullptr || !found->IsText()) return false;
    value = found->GetText();
    return true;
}

bool ObjectState::Get(const UniString& key, ObjectState& value) const
{
    const ObjectStateValue* found = Find(key);
    if (found == nullptr || !found->IsObject()) return false;
    value = found->GetObject();
    return true;
}

bool ObjectState::Get(const UniString& key, Array<UniString>& value) const
{
    const ObjectStateValue* found = Find(key);
    if (found == nullptr || !found->IsList()) return false;
    // Gathered apart, so a list with one item that is not text fails without leaving half a result
    // in value. An empty list succeeds with an empty array.
    Array<UniString> texts;
    for (const ObjectStateValue& item : found->GetList()) {
        if (!item.IsText()) return false;
        texts.Push(item.GetText());
    }
    value = texts;
    return true;
}

Array<UniString> ObjectState::GetKeys() const
{
    Array<UniString> keys;
    for (const auto& member : members_) keys.Push(member.first);
    return keys;
}

}  // namespace GS
