/*
 * Walks a parsed document through nodes that pair a value with its JSON path, turning a mistake
 * into a JsonReadError thrown by FailJson. A caller checks a node's shape first, then reaches
 * children by Find, Require, At, Members or Items, which extend the path, and finally reads a
 * typed value from the child. A node holds only a pointer to its value, so the document must
 * outlive the nodes and stay unchanged while they are in use.
 */
#include "JsonReader.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <unordered_set>

namespace Host {

namespace {

// Takes the length from the value, so a text with an embedded NUL is not cut short.
std::string Utf8Of(const rapidjson::Value& name) { return std::string(name.GetString(), name.GetStringLength()); }

}  // namespace

void FailJson(const std::string& path, const std::string& message) { throw JsonReadError{path, message}; }

std::string QuoteJsonText(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text) {
        // Bytes of a UTF-8 sequence can be negative as plain char and would then pass the control
        // character test below; as unsigned they are 0x80 or more and are copied unchanged.
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (u < 0x20 || u == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof(escaped), "\\u%04X", u);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string QuoteJsonText(const GS::UniString& text) { return QuoteJsonText(text.ToUtf8()); }

std::string JsonMemberPath(const std::string& parent, const std::string& key)
{
    const auto plain = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    };
    // The empty test must come before key[0] is looked at. With parent "$", the key "wall_1" gives
    // $.wall_1, while "1st", "a-b" and the empty key go into brackets, as does a key with
    // non-ASCII letters.
    const bool isPlain = !key.empty() && !(key[0] >= '0' && key[0] <= '9') && std::all_of(key.begin(), key.end(), plain);
    return isPlain ? parent + "." + key : parent + "[" + QuoteJsonText(key) + "]";
}

std::string JsonIndexPath(const std::string& parent, std::size_t index)
{
    return parent + "[" + std::to_string(index) + "]";
}

void JsonNode::Fail(const std::string& message) const { FailJson(path_, message); }

std::string JsonNode::Shown() const
{
    const rapidjson::Value& v = *value_;
    if (v.IsString()) return QuoteJsonText(Utf8Of(v));
    if (v.IsBool()) return v.GetBool() ? "true" : "false";
    if (v.IsInt64()) return std::to_string(v.GetInt64());
    if (v.IsNumber()) {
        // Whole numbers that fit Int64 were taken above; the rest print with the stream's default
        // six significant digits, so 0.12345678 shows as 0.123457.
        std::ostringstream out;
        out << v.GetDouble();
        return out.str();
    }
    if (v.IsNull()) return "null";
    return v.IsArray() ? "an array" : "an object";
}

void JsonNode::CheckMap() const
{
    if (!value_->IsObject()) Fail("expected an object");
    std::unordered_set<std::string> seen;
    for (auto m = value_->MemberBegin(); m != value_->MemberEnd(); ++m) {
        const std::string key = Utf8Of(m->name);
        // The path names the repeated key itself, not the object that holds it.
        if (!seen.insert(key).second) FailJson(JsonMemberPath(path_, key), "duplicate key");
    }
}

void JsonNode::CheckKeys(const char* const* begin, const char* const* end) const
{
    // Runs first, so a value that is no object fails before its members are walked, and a
    // duplicate key is reported ahead of an unknown one.
    CheckMap();
    for (auto m = value_->MemberBegin(); m != value_->MemberEnd(); ++m) {
        const std::string key = Utf8Of(m->name);
        const bool known = std::any_of(begin, end, [&](const char* k) { return key == k; });
        if (!known) FailJson(JsonMemberPath(path_, key), "unknown key");
    }
}

void JsonNode::CheckArray() const
{
    if (!value_->IsArray()) Fail("expected an array");
}

std::optional<JsonNode> JsonNode::Find(const char* key) const
{
    // FindMember needs an object, so the shape has to be checked before this call.
    const auto it = value_->FindMember(key);
    if (it == value_->MemberEnd()) return std::nullopt;
    return JsonNode(it->value, JsonMemberPath(path_, key));
}

JsonNode JsonNode::Require(const char* key) const
{
    std::optional<JsonNode> v = Find(key);
    if (!v) Fail("missing key " + QuoteJsonText(std::string(key)));
    // Fail does not return, so v holds a node here.
    return std::move(*v);
}

std::optional<JsonNode> JsonNode::FindArray(const char* key) const
{
    std::optional<JsonNode> v = Find(key);
    if (v) v->CheckArray();
    return v;
}

std::vector<std::pair<std::string, JsonNode>> JsonNode::Members() const
{
    std::vector<std::pair<std::string, JsonNode>> members;
    members.reserve(value_->MemberCount());
    for (auto m = value_->MemberBegin(); m != value_->MemberEnd(); ++m) {
        std::string key = Utf8Of(m->name);
        // The path has to be built before the next line moves the key away.
        JsonNode value(m->value, JsonMemberPath(path_, key));
        members.emplace_back(std::move(key), std::move(value));
    }
    return members;
}

JsonNode JsonNode::At(std::size_t index) const
{
    // The index is not checked here: the node must be an array and the index below Size().
    return JsonNode((*value_)[static_cast<rapidjson::SizeType>(index)], JsonIndexPath(path_, index));
}

std::vector<JsonNode> JsonNode::Items() const
{
    std::vector<JsonNode> items;
    items.reserve(value_->Size());
    for (rapidjson::SizeType i = 0; i < value_->Size(); ++i) items.push_back(At(i));
    return items;
}

bool JsonNode::Bool() const
{
    if (!value_->IsBool()) Fail("expected true or false");
    return value_->GetBool();
}

Int64 JsonNode::Integer() const
{
    // A number written with a fraction or exponent is parsed as a double and refused, even 2.0.
    if (!value_->IsInt64()) Fail("expected an integer");
    return value_->GetInt64();
}

Int64 JsonNode::Integer(Int64 min, Int64 max) const
{
    const Int64 n = Integer();
    // Both bounds are allowed values.
    if (n < min || n > max) Fail("integer " + std::to_string(n) + " out of range");
    return n;
}

double JsonNode::Number() const
{
    if (!value_->IsNumber()) Fail("expected a number");
    // Refuses the infinity that the parser gives for a number such as 1e999.
    if (!std::isfinite(value_->GetDouble())) Fail("number out of range");
    return value_->GetDouble();
}

std::string JsonNode::Utf8() const
{
    if (!value_->IsString()) Fail("expected a text");
    return Utf8Of(*value_);
}

GS::UniString JsonNode::Text() const { return GS::UniString(Utf8()); }

bool JsonNode::Bool(const char* key, bool fallback) const
{
    const std::optional<JsonNode> v = Find(key);
    // The fallback stands in for an absent key only; a null or a value of another kind still
    // throws.
    return v ? v->Bool() : fallback;
}

GS::UniString JsonNode::Text(const char* key, const GS::UniString& fallback) const
{
    const std::optional<JsonNode> v = Find(key);
    return v ? v->Text() : fallback;
}

}  // namespace Host
