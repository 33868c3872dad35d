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
    // The host's rule for one file or folder name: 1 to 255 characters, none below U+0020 nor
    // any of < > : " / \ | ? *, not "." or "..", not ending in a space or ".", and no device
    // name (CON, PRN, AUX, NUL, COM1-9, LPT1-9, with or without an extension, in any case).
    bool IsLegal() const;
private:
    GS::UniString text_;
};

// A location that has no last name to take or to drop, or an empty name to append; a drive or
// network path that climbs above its root, or holds a name the host refuses.
constexpr GSErrCode BadName = static_cast<GSErrCode>(0x80020003);

// A place in the file system. Drive paths ("C:\...", "c:/...") and network paths
// ("\\server\share\...") are the host's own and live in the file sandbox (Host::SetFileRoot);
// any other text is a path of the machine itself (the special folders, library files).
class Location {
public:
    Location() = default;
    explicit Location(const GS::UniString& path) : path_(path) {}
    bool IsEmpty() const { return path_.IsEmpty(); }
    GSErrCode AppendToLocal(const Name& name);
    // A drive or network path normalised: "\" between names, no "." or ".." names, no trailing
    // "\" but after a drive ("C:\"), the drive letter in capitals ("C:\Profiles\a.json").
    GSErrCode ToPath(GS::UniString* path) const;
    // What the host shows a user: the path of ToPath, or the text as given when it has none.
    GS::UniString ToDisplayText() const;
    GSErrCode GetLastLocalName(Name* name) const;
    GSErrCode DeleteLastLocalName();
    bool operator==(const Location& other) const { return path_ == other.path_; }
private:
    GS::UniString path_;
};

}  // namespace IO
