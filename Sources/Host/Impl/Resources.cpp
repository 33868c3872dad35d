// The module's string lists: JSON files at the root of its resources, list id → item number → text.
#include <rapidjson/document.h>

#include "HostState.hpp"
#include "JsonInput.hpp"

namespace HostImpl {

namespace {

// Accepts names without a slash that end in lower-case ".json" and have at least one character
// before it, so "a.json" passes and ".json" alone does not.
bool IsStringListFile(const std::string& name)
{
    const std::string suffix = ".json";
    return name.find('/') == std::string::npos && name.size() > suffix.size() &&
           name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// A list id or an item number: decimal digits only, within Int32.
bool ParseNumber(const char* text, Int32* number)
{
    if (*text == '\0') return false;
    Int64 value = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9') return false;
        value = value * 10 + (*c - '0');
        // Checked after each digit, so the Int64 cannot overflow however long the text is:
        // "2147483647" passes and "2147483648" stops here. Leading zeros are accepted, so "007"
        // gives 7.
        if (value > INT32_MAX) return false;
    }
    *number = static_cast<Int32>(value);
    return true;
}

// Adds one file's lists to those already read. It stops at the first error, with the file name at
// the head of the message, and leaves the lists added so far in place.
bool ParseFile(const std::string& name, const std::string& bytes, std::map<GSResID, StringList>* lists,
               std::string* error)
{
    rapidjson::Document doc;
    Host::JsonSyntaxError syntaxError;
    if (!Host::ParseJsonText(doc, bytes, false, &syntaxError)) {
        *error = name + ": offset " + std::to_string(syntaxError.offset) + ": " + syntaxError.message;
        return false;
    }
    if (!doc.IsObject()) {
        *error = name + ": the root is not an object";
        return false;
    }
    for (const auto& list : doc.GetObject()) {
        const std::string listKey = list.name.GetString();
        Int32 listID = 0;
        if (!ParseNumber(listKey.c_str(), &listID)) {
            *error = name + ": \"" + listKey + "\": not a list id";
            return false;
        }
        if (!list.value.IsObject()) {
            *error = name + ": \"" + listKey + "\": not an object";
            return false;
        }
        // The map is shared by all files, so an id may appear only once among them. Ids are
        // compared as numbers: "7" and "07" clash.
        if (lists->count(listID) != 0) {
            *error = name + ": \"" + listKey + "\": list defined twice";
            return false;
        }
        // Creates the entry even when the object has no items, so an empty list still counts as
        // defined.
        StringList& items = (*lists)[listID];
        for (const auto& item : list.value.GetObject()) {
            const std::string itemKey = item.name.GetString();
            Int32 index = 0;
            if (!ParseNumber(itemKey.c_str(), &index)) {
                *error = name + ": \"" + listKey + "/" + itemKey + "\": not an item number";
                return false;
            }
            if (!item.value.IsString()) {
                *error = name + ": \"" + listKey + "/" + itemKey + "\": not a text";
                return false;
            }
            // A later key with the same number, such as "01" after "1", replaces the text. The
            // explicit length keeps any zero character inside it.
            items[index] = GS::UniString(std::string(item.value.GetString(), item.value.GetStringLength()));
        }
    }
    return true;
}

}  // namespace

bool ParseStringLists(const std::map<std::string, std::string>& files, std::map<GSResID, StringList>* lists,
                      std::string* error)
{
    // Old lists are dropped first. After a failure the map may hold part of the new ones, so use
    // it only when the result is true.
    lists->clear();
    for (const auto& [name, bytes] : files) {
        if (!IsStringListFile(name)) continue;
        if (!ParseFile(name, bytes, lists, error)) return false;
    }
    return true;
}

}  // namespace HostImpl
