/*
 * Compares IFC properties and ties each primitive kind to its key and default value type. One
 * table serves the lookups in both directions, so a new kind needs a row there and a case in the
 * comparison.
 */
#include "ProjectModel.hpp"

namespace Host {
namespace Model {

bool IfcProperty::operator==(const IfcProperty& o) const
{
    if (propertySet != o.propertySet || name != o.name || valueType != o.valueType || primitive != o.primitive)
        return false;
    // Only the field the primitive selects counts; leftovers in the other value fields do not make
    // two properties differ.
    switch (primitive) {
        case IfcPrimitive::Integer:
        case IfcPrimitive::Logical: return intValue == o.intValue;
        case IfcPrimitive::Real: return realValue == o.realValue;
        case IfcPrimitive::Boolean: return boolValue == o.boolValue;
        case IfcPrimitive::String: return textValue == o.textValue;
    }
    // Reached for a primitive outside the cases above, which then equals nothing, itself included.
    return false;
}

namespace {

struct PrimitiveWord {
    IfcPrimitive primitive;
    const char* key;
    const char* defaultValueType;
};

const PrimitiveWord kPrimitives[] = {
    {IfcPrimitive::Integer, "integer", "IfcInteger"}, {IfcPrimitive::Real, "real", "IfcReal"},
    {IfcPrimitive::Boolean, "boolean", "IfcBoolean"}, {IfcPrimitive::Logical, "logical", "IfcLogical"},
    {IfcPrimitive::String, "string", "IfcLabel"},
};

// Null when the table has no row; both callers pass that on as a null text.
const PrimitiveWord* Find(IfcPrimitive primitive)
{
    for (const PrimitiveWord& w : kPrimitives)
        if (w.primitive == primitive) return &w;
    return nullptr;
}

}  // namespace

const char* IfcPrimitiveKey(IfcPrimitive primitive)
{
    const PrimitiveWord* w = Find(primitive);
    return w != nullptr ? w->key : nullptr;
}

bool IfcPrimitiveFromKey(const std::string& key, IfcPrimitive* primitive)
{
    for (const PrimitiveWord& w : kPrimitives) {
        // The match is exact, case included. Without one, the caller's primitive stays unchanged.
        if (key == w.key) {
            *primitive = w.primitive;
            return true;
        }
    }
    return false;
}

const char* IfcDefaultValueType(IfcPrimitive primitive)
{
    const PrimitiveWord* w = Find(primitive);
    return w != nullptr ? w->defaultValueType : nullptr;
}

}  // namespace Model
}  // namespace Host
