// Add-on command parameters and replies as JSON text.
#include <cmath>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "HostState.hpp"
#include "JsonInput.hpp"
#include "ObjectStateJson.hpp"

namespace {

using HostImpl::ObjectFromJson;

// Maps a parsed JSON value to an add-on value by its kind, calling itself for list items and
// ObjectFromJson for objects, so nesting of any shape is carried over. Null becomes a
// default-constructed value.
GS::ObjectStateValue ValueFromJson(const rapidjson::Value& value)
{
    if (value.IsNull()) return GS::ObjectStateValue();
    if (value.IsBool()) return GS::ObjectStateValue(value.GetBool());
    // Must come before IsNumber, which is true for integers too. So 3 stays an integer, 3.0
    // becomes a real, and 9223372036854775808, one past Int64, also becomes a real.
    if (value.IsInt64()) return GS::ObjectStateValue(Int64(value.GetInt64()));
    if (value.IsNumber()) return GS::ObjectStateValue(value.GetDouble());  // reals and integers past Int64
    if (value.IsString()) return GS::ObjectStateValue(GS::UniString(std::string(value.GetString(), value.GetStringLength())));
    if (value.IsObject()) return GS::ObjectStateValue(ObjectFromJson(value));
    // The other JSON kinds are ruled out by now, so GetArray can be called without a test.
    GS::ObjectStateValue::List list;
    for (const auto& item : value.GetArray()) list.push_back(ValueFromJson(item));
    return GS::ObjectStateValue(list);
}

using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

void WriteText(JsonWriter& writer, const GS::UniString& text)
{
    // The local string keeps the bytes alive while the writer reads them through a pointer.
    const std::string utf8 = text.ToUtf8();
    writer.String(utf8.data(), static_cast<rapidjson::SizeType>(utf8.size()));
}

// Declared ahead because WriteValue and WriteObject call each other for nested data.
void WriteObject(JsonWriter& writer, const GS::ObjectState& state);

// The reverse of ValueFromJson. A value of none of the tested kinds is written as null.
void WriteValue(JsonWriter& writer, const GS::ObjectStateValue& value)
{
    if (value.IsBool()) {
        writer.Bool(value.GetBool());
    } else if (value.IsInt()) {
        writer.Int64(value.GetInt());
    } else if (value.IsReal()) {
        // JSON has no form for infinities and NaN.
        if (std::isfinite(value.GetReal())) writer.Double(value.GetReal());
        else writer.Null();
    } else if (value.IsText()) {
        WriteText(writer, value.GetText());
    } else if (value.IsObject()) {
        WriteObject(writer, value.GetObject());
    } else if (value.IsList()) {
        writer.StartArray();
        for (const auto& item : value.GetList()) WriteValue(writer, item);
        writer.EndArray();
    } else {
        writer.Null();
    }
}

void WriteObject(JsonWriter& writer, const GS::ObjectState& state)
{
    writer.StartObject();
    for (const GS::UniString& key : state.GetKeys()) {
        WriteText(writer, key);
        WriteValue(writer, *state.Find(key));
    }
    writer.EndObject();
}

}  // namespace

namespace HostImpl {

// Requires a JSON object, since rapidjson asserts on GetObject for other kinds; both callers test
// IsObject first.
GS::ObjectState ObjectFromJson(const rapidjson::Value& object)
{
    GS::ObjectState state;
    for (const auto& member : object.GetObject()) {
        state.Add(GS::UniString(std::string(member.name.GetString(), member.name.GetStringLength())),
                  ValueFromJson(member.value));
    }
    return state;
}

}  // namespace HostImpl

namespace Host {

// Either output pointer may be null. On failure *result stays as it was; on success *error does.
// Valid JSON such as [1] still fails, because parameters need names.
bool ObjectStateFromJson(const std::string& json, GS::ObjectState* result, std::string* error)
{
    rapidjson::Document doc;
    JsonSyntaxError syntaxError;
    if (!ParseJsonText(doc, json, false, &syntaxError)) {
        if (error != nullptr)
            *error = "JSON error at offset " + std::to_string(syntaxError.offset) + ": " + syntaxError.message;
        return false;
    }
    if (!doc.IsObject()) {
        if (error != nullptr) *error = "JSON parameters must be an object";
        return false;
    }
    if (result != nullptr) *result = ObjectFromJson(doc);
    return true;
}

std::string ObjectStateToJson(const GS::ObjectState& state)
{
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    WriteObject(writer, state);
    // Copied out because the buffer and its text end with this call.
    return std::string(buffer.GetString(), buffer.GetSize());
}

}  // namespace Host
