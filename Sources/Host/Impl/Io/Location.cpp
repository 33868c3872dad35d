/*
 * Decides which names the host accepts, and edits or reads the text of a location. ParseHostPath
 * sorts the text first: drive and network paths are handled by their parsed names, native paths as
 * plain text split at "/". Nothing here looks at the disk, though ToPath counts as a file
 * operation and can be made to fail.
 */
#include "IO/Location.hpp"

#include "Sandbox.hpp"

namespace IO {

namespace {

// The length of the path without its trailing slashes, keeping a lone root "/".
USize TrimmedLength(const GS::UniString& path)
{
    USize length = path.GetLength();
    while (length > 1 && path[length - 1] == u'/') --length;
    return length;
}

// Only the part before the first dot counts, in capitals: "nul.tar.gz" has the stem "NUL" and is a
// device, while "COM10" is too long and "COM0" is outside 1 to 9.
bool IsDeviceName(const GS::UniString& text)
{
    const UIndex dot = text.FindFirst(u'.');
    const GS::UniString stem = (dot == GS::MaxUIndex ? text : text.GetPrefix(dot)).ToUpperCase();
    if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL") return true;
    const bool numbered = stem.GetLength() == 4 && stem[3] >= u'1' && stem[3] <= u'9';
    return numbered && (stem.BeginsWith("COM") || stem.BeginsWith("LPT"));
}

}  // namespace

bool Name::IsLegal() const
{
    const USize length = text_.GetLength();
    if (length == 0 || length > 255 || text_ == "." || text_ == "..") return false;
    // The sandbox keeps names on the machine's file system, which holds at most 255 bytes of UTF-8.
    if (text_.ToUtf8().size() > 255) return false;
    for (const GS::UniChar c : text_) {
        if (c < 0x20) return false;
        for (const char bad : {'<', '>', ':', '"', '/', '\\', '|', '?', '*'})
            if (c == static_cast<GS::UniChar>(bad)) return false;
    }
    // Windows drops spaces and dots at the end of a name, so "a." and "a" would mean the same
    // file.
    if (text_.GetLast() == u' ' || text_.GetLast() == u'.') return false;
    return !IsDeviceName(text_);
}

// Refuses only an empty name; anything else is added as it stands, and an illegal name or a ".."
// takes effect when a drive or network path is next parsed.
GSErrCode Location::AppendToLocal(const Name& name)
{
    const GS::UniString& local = name.ToString();
    if (local.IsEmpty()) return BadName;
    const bool host = HostImpl::ParseHostPath(path_).kind != HostImpl::PathKind::Native;
    const GS::UniChar last = path_.GetLast();
    // A backslash ends a folder only in drive and network paths; in a native path it is an
    // ordinary character. "C:\a" plus "b" gives "C:\a\b", and "/" plus "b" gives "/b".
    if (!path_.IsEmpty() && last != u'/' && !(host && last == u'\\')) path_ += host ? u'\\' : u'/';
    path_ += local;
    return NoError;
}

GSErrCode Location::ToPath(GS::UniString* path) const
{
    if (path == nullptr) return BadName;
    const GSErrCode failure = HostImpl::EnterFileOperation("Location::ToPath");
    if (failure != NoError) return failure;
    const HostImpl::HostPath parsed = HostImpl::ParseHostPath(path_);
    if (parsed.kind == HostImpl::PathKind::Native) {
        *path = path_;
        return NoError;
    }
    if (!parsed.valid) return BadName;
    *path = HostImpl::HostPathText(parsed);
    return NoError;
}

GS::UniString Location::ToDisplayText() const
{
    const HostImpl::HostPath parsed = HostImpl::ParseHostPath(path_);
    // An invalid path is shown as written. MachinePath parses this text again and so still finds
    // it invalid.
    if (parsed.kind == HostImpl::PathKind::Native || !parsed.valid) return path_;
    return HostImpl::HostPathText(parsed);
}

GSErrCode Location::GetLastLocalName(Name* name) const
{
    if (name == nullptr) return BadName;
    const HostImpl::HostPath parsed = HostImpl::ParseHostPath(path_);
    if (parsed.kind != HostImpl::PathKind::Native) {
        // Server and share are the root of a network path, not names in it: "\\srv\share" has no
        // last name, "\\srv\share\a" has "a".
        const std::size_t fixed = parsed.kind == HostImpl::PathKind::Network ? 2 : 0;
        if (!parsed.valid || parsed.names.size() <= fixed) return BadName;
        *name = Name(parsed.names.back());
        return NoError;
    }
    const GS::UniString trimmed = path_.GetPrefix(TrimmedLength(path_));
    const UIndex slash = trimmed.FindLast(u'/');
    const GS::UniString last = slash == GS::MaxUIndex ? trimmed : trimmed.GetSubstring(slash + 1, trimmed.GetLength());
    if (last.IsEmpty()) return BadName;
    *name = Name(last);
    return NoError;
}

GSErrCode Location::DeleteLastLocalName()
{
    HostImpl::HostPath parsed = HostImpl::ParseHostPath(path_);
    if (parsed.kind != HostImpl::PathKind::Native) {
        const std::size_t fixed = parsed.kind == HostImpl::PathKind::Network ? 2 : 0;
        if (!parsed.valid || parsed.names.size() <= fixed) return BadName;
        parsed.names.pop_back();
        path_ = HostImpl::HostPathText(parsed);
        return NoError;
    }
    const GS::UniString trimmed = path_.GetPrefix(TrimmedLength(path_));
    const UIndex slash = trimmed.FindLast(u'/');
    // "/a/b/" becomes "/a" and "/a" becomes "/", where the root slash is kept. The root itself, an
    // empty path and a lone relative name have nothing to cut back to.
    if (slash == GS::MaxUIndex || trimmed.GetLength() == 1) return BadName;
    path_ = trimmed.GetPrefix(slash == 0 ? 1 : slash);
    return NoError;
}

}  // namespace IO
