#include "IO/Location.hpp"

namespace IO {

namespace {

// The length of the path without its trailing slashes, keeping a lone root "/".
USize TrimmedLength(const GS::UniString& path)
{
    USize length = path.GetLength();
    while (length > 1 && path[length - 1] == u'/') --length;
    return length;
}

}  // namespace

GSErrCode Location::AppendToLocal(const Name& name)
{
    const GS::UniString& local = name.ToString();
    if (local.IsEmpty()) return BadName;
    if (!path_.IsEmpty() && path_.GetLast() != u'/') path_ += u'/';
    path_ += local;
    return NoError;
}

GSErrCode Location::ToPath(GS::UniString* path) const
{
    if (path == nullptr) return BadName;
    *path = path_;
    return NoError;
}

GSErrCode Location::GetLastLocalName(Name* name) const
{
    if (name == nullptr) return BadName;
    const GS::UniString trimmed = path_.GetPrefix(TrimmedLength(path_));
    const UIndex slash = trimmed.FindLast(u'/');
    const GS::UniString last = slash == GS::MaxUIndex ? trimmed : trimmed.GetSubstring(slash + 1, trimmed.GetLength());
    if (last.IsEmpty()) return BadName;
    *name = Name(last);
    return NoError;
}

GSErrCode Location::DeleteLastLocalName()
{
    const GS::UniString trimmed = path_.GetPrefix(TrimmedLength(path_));
    const UIndex slash = trimmed.FindLast(u'/');
    if (slash == GS::MaxUIndex || trimmed.GetLength() == 1) return BadName;
    path_ = trimmed.GetPrefix(slash == 0 ? 1 : slash);
    return NoError;
}

}  // namespace IO
