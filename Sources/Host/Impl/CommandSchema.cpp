/*
 * Checks that a JSON schema keeps to a small set of keywords, and checks values against schemas
 * that do. CheckSchema walks the schema recursively and refuses wrongly typed or unknown keywords.
 * ValidateAgainstSchema and its object and array helpers then call one another down the value, and
 * they read keywords without testing their JSON types, so a schema must have passed the check
 * first. Both walks stop at the first fault and report it through Refuse, with a path that grows
 * by a member name or an index at each level.
 */
#include "CommandSchema.hpp"

#include <cmath>

#include "JsonInput.hpp"

namespace HostImpl {

namespace {

// These are the names a schema may use. HasType must know each of them too: it treats a name it
// does not compare as "integer", so an addition here alone would be validated as that. The message
// in CheckSchema repeats the list.
const char* const TypeNames[] = {"object", "array", "string", "number", "integer", "boolean"};

// Expects a JSON string; the explicit length keeps embedded zero characters.
std::string Name(const rapidjson::Value& name) { return std::string(name.GetString(), name.GetStringLength()); }

// Returns false whatever happens, so a caller can report and fail in one statement. The error
// pointer may be null when the text is not wanted.
bool Refuse(std::string* error, const std::string& message)
{
    if (error != nullptr) *error = message;
    return false;
}

bool IsKnownType(const rapidjson::Value& type)
{
    if (!type.IsString()) return false;
    for (const char* name : TypeNames)
        if (Name(type) == name) return true;
    return false;
}

// Each keyword's value is tested for the JSON type that validation later relies on. An unknown
// keyword is an error, so a rule that would have no effect cannot slip in unnoticed. For {"items":
// {"type": "text"}} checked from "$", the recursion reports the fault at "$.items.type".
bool CheckSchema(const rapidjson::Value& schema, const std::string& path, std::string* error)
{
    if (!schema.IsObject()) return Refuse(error, path + ": a schema must be an object");
    for (const auto& member : schema.GetObject()) {
        const std::string keyword = Name(member.name);
        const std::string at = path + "." + keyword;
        const rapidjson::Value& value = member.value;
        if (keyword == "type") {
            if (!IsKnownType(value))
                return Refuse(error, at + ": one of object, array, string, number, integer, boolean expected");
        } else if (keyword == "properties") {
            if (!value.IsObject()) return Refuse(error, at + ": an object of schemas expected");
            // Member names are free here, so they are not compared with the keywords; each
            // member's value must be a schema of its own.
            for (const auto& property : value.GetObject())
                if (!CheckSchema(property.value, at + "." + Name(property.name), error)) return false;
        } else if (keyword == "required") {
            if (!value.IsArray()) return Refuse(error, at + ": a list of member names expected");
            for (const auto& item : value.GetArray())
                if (!item.IsString()) return Refuse(error, at + ": a list of member names expected");
        } else if (keyword == "additionalProperties") {
            if (!value.IsFalse()) return Refuse(error, at + ": only false is supported");
        } else if (keyword == "items") {
            // One schema serves all the items; a list of schemas is refused by the recursive call,
            // since a list is not an object.
            if (!CheckSchema(value, at, error)) return false;
        } else if (keyword == "minItems" || keyword == "minLength") {
            // A negative number is refused, and so is 2.0, which rapidjson stores as a double.
            // Validation can therefore call GetUint64 directly.
            if (!value.IsUint64()) return Refuse(error, at + ": a non-negative integer expected");
        } else if (keyword == "description") {
            if (!value.IsString()) return Refuse(error, at + ": a text expected");
        } else {
            return Refuse(error, at + ": keyword \"" + keyword + "\" is not supported");
        }
    }
    return true;
}

bool ParseSchemaText(const std::string& text, rapidjson::Document* document, std::string* error)
{
    Host::JsonSyntaxError syntax;
    if (Host::ParseJsonText(*document, text, true, &syntax)) return true;
    return Refuse(error, "not JSON: " + Host::DescribeJsonError(text, syntax));
}

bool HasType(const rapidjson::Value& value, const std::string& type)
{
    if (type == "object") return value.IsObject();
    if (type == "array") return value.IsArray();
    if (type == "string") return value.IsString();
    if (type == "boolean") return value.IsBool();
    // A number too large for a double was read as an infinity: no number a command can use.
    if (!value.IsNumber() || (value.IsDouble() && !std::isfinite(value.GetDouble()))) return false;
    if (type == "number") return true;
    // Numbers not stored as doubles are integers already. A double passes when rounding down
    // leaves it unchanged: 2.0 does, 2.5 becomes 2 and fails.
    return !value.IsDouble() || std::floor(value.GetDouble()) == value.GetDouble();  // "integer": 2.0 is one
}

// Code points: JSON Schema counts characters, not bytes.
std::size_t CharacterCount(const rapidjson::Value& text)
{
    // In UTF-8 the bytes after the first of a character have 10 as their top bits, so bytes that
    // match that pattern are skipped. "é" is C3 A9: C3 masked gives C0 and counts, A9 masked gives
    // 80 and does not, which makes one character.
    std::size_t count = 0;
    const char* bytes = text.GetString();
    for (rapidjson::SizeType i = 0; i < text.GetStringLength(); ++i)
        if ((static_cast<unsigned char>(bytes[i]) & 0xC0) != 0x80) ++count;
    return count;
}

bool ValidateObject(const rapidjson::Value& schema, const rapidjson::Value& value, const std::string& path,
                    std::string* error)
{
    // Missing members are reported before any fault inside the members present. A required name
    // need not be listed under "properties".
    if (schema.HasMember("required")) {
        for (const auto& name : schema["required"].GetArray())
            if (!value.HasMember(name))
                return Refuse(error, path + ": required member \"" + Name(name) + "\" is missing");
    }
    const rapidjson::Value* properties = schema.HasMember("properties") ? &schema["properties"] : nullptr;
    const bool closed = schema.HasMember("additionalProperties");  // only false is accepted
    for (const auto& member : value.GetObject()) {
        const std::string at = path + "." + Name(member.name);
        // A declared member is checked against its own schema. An undeclared one is let through
        // unless the schema is closed; a closed schema without "properties" accepts an empty
        // object and nothing else.
        if (properties != nullptr && properties->HasMember(member.name)) {
            if (!ValidateAgainstSchema((*properties)[member.name], member.value, at, error)) return false;
        } else if (closed) {
            return Refuse(error, at + ": not allowed (additionalProperties is false)");
        }
    }
    return true;
}

bool ValidateArray(const rapidjson::Value& schema, const rapidjson::Value& value, const std::string& path,
                   std::string* error)
{
    // The minimum holds without "items" as well, so it is tested before the early return below.
    if (schema.HasMember("minItems") && value.Size() < schema["minItems"].GetUint64())
        return Refuse(error, path + ": at least " + std::to_string(schema["minItems"].GetUint64()) +
                                 " items required (minItems), " + std::to_string(value.Size()) + " given");
    if (!schema.HasMember("items")) return true;
    for (rapidjson::SizeType i = 0; i < value.Size(); ++i)
        if (!ValidateAgainstSchema(schema["items"], value[i], path + "[" + std::to_string(i) + "]", error))
            return false;
    return true;
}

}  // namespace

// The && keeps CheckSchema from running on a document that failed to parse. "$" names the root in
// the reported paths.
bool CheckCommandSchema(const std::string& schemaText, std::string* error)
{
    rapidjson::Document schema;
    return ParseSchemaText(schemaText, &schema, error) && CheckSchema(schema, "$", error);
}

bool CheckCommandSchemaDefinitions(const std::string& definitionsText, std::string* error)
{
    rapidjson::Document definitions;
    if (!ParseSchemaText(definitionsText, &definitions, error)) return false;
    if (!definitions.IsObject()) return Refuse(error, "$: an object of named schemas expected");
    // The names of the definitions are not restricted; each one becomes the first step of the path
    // in a message.
    for (const auto& member : definitions.GetObject())
        if (!CheckSchema(member.value, "$." + Name(member.name), error)) return false;
    return true;
}

// After the type test the keywords are chosen by the value's own type, not by the schema's "type".
// A schema with just "minLength": 3 thus accepts the number 7, and numbers, booleans and null have
// nothing more to pass.
bool ValidateAgainstSchema(const rapidjson::Value& schema, const rapidjson::Value& value, const std::string& path,
                           std::string* error)
{
    if (schema.HasMember("type") && !HasType(value, Name(schema["type"])))
        return Refuse(error, path + ": must be of type " + Name(schema["type"]));
    if (value.IsObject()) return ValidateObject(schema, value, path, error);
    if (value.IsArray()) return ValidateArray(schema, value, path, error);
    if (value.IsString() && schema.HasMember("minLength") && CharacterCount(value) < schema["minLength"].GetUint64())
        return Refuse(error, path + ": at least " + std::to_string(schema["minLength"].GetUint64()) +
                                 " characters required (minLength), " + std::to_string(CharacterCount(value)) +
                                 " given");
    return true;
}

}  // namespace HostImpl
