#pragma once
#include "GS/Types.hpp"
#include "GS/UniString.hpp"

namespace IO {

class Name {
public:
    Name() = default;
    Name(const GS::UniString& text) : text_(text) {}  // NOLINT
    Name(const char* text) : text_(text) {}           // NOLINT
    const GS::UniString& ToString() const { return text_; }
private:
    GS::UniString text_;
};

// A location that has no last name to take or to drop, or an empty name to append.
constexpr GSErrCode BadName = static_cast<GSErrCode>(0x80020003);

// A place in the file system; a POSIX path.
class Location {
public:
    Location() = default;
    explicit Location(const GS::UniString& path) : path_(path) {}
    bool IsEmpty() const { return path_.IsEmpty(); }
    GSErrCode AppendToLocal(const Name& name);
    GSErrCode ToPath(GS::UniString* path) const;
    GS::UniString ToDisplayText() const { return path_; }
    GSErrCode GetLastLocalName(Name* name) const;
    GSErrCode DeleteLastLocalName();
    bool operator==(const Location& other) const { return path_ == other.path_; }
private:
    GS::UniString path_;
};

}  // namespace IO
