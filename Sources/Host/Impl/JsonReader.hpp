#pragma once
// Reading a parsed JSON document strictly. Every value is reached through a JsonNode that knows
// its JSON path, and every mistake throws one JsonReadError naming that path, so that all the
// sections of a file check alike and say the same thing for the same mistake.
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <rapidjson/document.h>

#include "GS/Types.hpp"
#include "GS/UniString.hpp"

namespace Host {

struct JsonReadError {
    std::string path;
    std::string message;
};

[[noreturn]] void FailJson(const std::string& path, const std::string& message);

// A text in double quotes as JSON writes it, so that a message stays on one line.
std::string QuoteJsonText(const std::string& text);
std::string QuoteJsonText(const GS::UniString& text);

// The JSON path of an object's member: "$.a.b", or "$.a[\"odd key\"]" for a key that is no
// plain name.
std::string JsonMemberPath(const std::string& parent, const std::string& key);
// The JSON path of an array's element: "$.a[2]".
std::string JsonIndexPath(const std::string& parent, std::size_t index);

// A value of the document and its path. Members and elements are only looked at once the
// node's shape is checked (CheckObject, CheckMap, CheckArray).
class JsonNode {
public:
    JsonNode(const rapidjson::Value& value, std::string path) : value_(&value), path_(std::move(path)) {}

    const rapidjson::Value& Value() const { return *value_; }
    const std::string& Path() const { return path_; }
    [[noreturn]] void Fail(const std::string& message) const;
    // How the value is named in a message: texts quoted, everything else as JSON would write it.
    std::string Shown() const;

    // An object of the format itself: only the listed keys, each once.
    void CheckObject(std::initializer_list<const char*> keys) const { CheckKeys(keys.begin(), keys.end()); }
    void CheckObject(const std::vector<const char*>& keys) const { CheckKeys(keys.data(), keys.data() + keys.size()); }
    // An object whose keys are data (names, references): each key once.
    void CheckMap() const;
    void CheckArray() const;

    std::optional<JsonNode> Find(const char* key) const;
    JsonNode Require(const char* key) const;
    // A member that has to be an array when it is given.
    std::optional<JsonNode> FindArray(const char* key) const;
    // The members of a checked map, in the file's order.
    std::vector<std::pair<std::string, JsonNode>> Members() const;
    std::size_t Size() const { return value_->Size(); }
    JsonNode At(std::size_t index) const;
    // The elements of a checked array.
    std::vector<JsonNode> Items() const;

    bool Bool() const;
    Int64 Integer() const;
    Int64 Integer(Int64 min, Int64 max) const;
    // JSON has no infinities: a number too large for a double could not be written back.
    double Number() const;
    std::string Utf8() const;
    GS::UniString Text() const;

    // Optional members of a checked object.
    bool Bool(const char* key, bool fallback) const;
    GS::UniString Text(const char* key, const GS::UniString& fallback = GS::UniString()) const;

private:
    void CheckKeys(const char* const* begin, const char* const* end) const;

    const rapidjson::Value* value_;
    std::string path_;
};

}  // namespace Host
