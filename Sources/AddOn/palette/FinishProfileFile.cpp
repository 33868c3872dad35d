/*
 * Checks finish profiles and reads and writes their files. The checks come in layers: a type has
 * the right shape, a type is complete enough to be used, and a whole profile has unique ids and
 * names. Saving writes the new text to a temporary file in the same folder, reads it back, and
 * only then renames it or exchanges it with the old file. For an existing file the caller passes
 * the text it last read, and the save is refused when the file no longer holds it. An empty result
 * means success; other results are error replies ready for the page.
 */
#include "palette/FinishProfileFile.hpp"

#include <unordered_set>

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include "API/ErrorCodes.hpp"
#include "IO/File.hpp"
#include "IO/Folder.hpp"
#include "palette/FinishJson.hpp"

namespace {

constexpr rapidjson::SizeType MaxFinishIdBytes = 256;
constexpr USize MaxProfileNameLength = 255;
// The host's answer for a name that is already taken.
constexpr GSErrCode NameAlreadyExists = static_cast<GSErrCode>(0x81010206);

// Null and the empty string both mean that no finish is set.
bool IsUnset(const rapidjson::Value& value) { return value.IsNull() || value.GetStringLength() == 0; }

// Takes the stored length, so the text is not cut at an embedded NUL.
std::string Bytes(const rapidjson::Value& string) { return std::string(string.GetString(), string.GetStringLength()); }

// A fixed ASCII set that does not depend on the locale; a no-break space counts as text.
bool IsWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// An empty string counts as blank too.
bool IsBlank(const rapidjson::Value& string)
{
    const char* text = string.GetString();
    for (rapidjson::SizeType i = 0; i < string.GetStringLength(); ++i) {
        if (!IsWhiteSpace(text[i])) return false;
    }
    return true;
}

bool IsAsciiLetter(GS::UniChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

bool HasJsonExtension(const GS::UniString& name)
{
    static const char16_t extension[] = u".json";
    const USize length = 5;
    if (name.GetLength() < length) return false;
    // The length test above keeps this subtraction from wrapping around.
    const UIndex from = name.GetLength() - length;
    for (UIndex i = 0; i < length; ++i) {
        GS::UniChar c = name[from + i];
        // Setting bit 0x20 turns J (0x4A) into j (0x6A). It is limited to letters because it would
        // also turn the control character 0x0E into a dot.
        if (IsAsciiLetter(c)) c = static_cast<GS::UniChar>(c | 0x20);
        if (c != extension[i]) return false;
    }
    return true;
}

}  // namespace

// Has to pass IsValidFinishProfile: exactly these three members, version 1 and a list of types
// that may be empty.
const char NewFinishProfileText[] = "{\"format\":\"QuillmarkFinishProfiles\",\"version\":1,\"types\":[]}";

// The members have to match the key lists in IsValidFinishType, or a new type would make its
// profile invalid. With an id of 1 to 256 bytes the result is valid, but not yet usable, as its
// name is empty.
GS::UniString MakeNewFinishTypeText(const GS::UniString& id)
{
    return "{\"id\":" + JsonEscapeFinish(id) +
           ",\"name\":\"\",\"ceiling\":{\"type\":null,\"plinth\":null,\"heightMm\":null,\"byZoneHeight\":true},"
           "\"aboveCeiling\":{\"type\":null},\"floor\":{\"type\":null,\"plinth\":null},\"walls\":{\"finish\":null},"
           "\"columns\":{\"sameAsWalls\":true,\"finish\":null},\"wallBottom\":{\"finish\":null,\"heightMm\":null}}";
}

bool IsFinishHeight(const rapidjson::Value& value)
{
    // IsInt is false for 100.0 and 1e2: RapidJSON reads those as doubles.
    return value.IsNull() || (value.IsInt() && value.GetInt() >= 0);
}

// Checks the shape alone: exact members, value kinds and lengths. Each object's keys are confirmed
// before a member is read, because RapidJSON's operator[] requires the member to exist. Empty
// names and unset finishes pass, so that a half-filled type can be stored.
bool IsValidFinishType(const rapidjson::Value& type)
{
    const auto optional = [](const rapidjson::Value& value) { return IsFinishJsonString(value, true); };
    if (!HasExactFinishKeys(type,
                            {"id", "name", "ceiling", "aboveCeiling", "floor", "walls", "columns", "wallBottom"})) {
        return false;
    }
    const rapidjson::Value& id = type["id"];
    // The limit counts UTF-8 bytes, so an id with non-ASCII letters reaches it with fewer
    // characters.
    if (!IsFinishJsonString(id, false) || id.GetStringLength() < 1 || id.GetStringLength() > MaxFinishIdBytes) {
        return false;
    }
    if (!IsFinishJsonString(type["name"], false)) return false;

    const rapidjson::Value& ceiling = type["ceiling"];
    if (!HasExactFinishKeys(ceiling, {"type", "plinth", "heightMm", "byZoneHeight"}) || !optional(ceiling["type"]) ||
        !optional(ceiling["plinth"]) || !IsFinishHeight(ceiling["heightMm"]) || !ceiling["byZoneHeight"].IsBool()) {
        return false;
    }
    const rapidjson::Value& aboveCeiling = type["aboveCeiling"];
    if (!HasExactFinishKeys(aboveCeiling, {"type"}) || !optional(aboveCeiling["type"])) return false;
    const rapidjson::Value& floor = type["floor"];
    if (!HasExactFinishKeys(floor, {"type", "plinth"}) || !optional(floor["type"]) || !optional(floor["plinth"])) {
        return false;
    }
    const rapidjson::Value& walls = type["walls"];
    if (!HasExactFinishKeys(walls, {"finish"}) || !optional(walls["finish"])) return false;
    const rapidjson::Value& columns = type["columns"];
    if (!HasExactFinishKeys(columns, {"sameAsWalls", "finish"}) || !columns["sameAsWalls"].IsBool() ||
        !optional(columns["finish"])) {
        return false;
    }
    const rapidjson::Value& wallBottom = type["wallBottom"];
    return HasExactFinishKeys(wallBottom, {"finish", "heightMm"}) && optional(wallBottom["finish"]) &&
           IsFinishHeight(wallBottom["heightMm"]);
}

// Adds to the shape what a type needs for use: a visible name, and a height wherever a chosen
// finish depends on one. The shape check has to come first, as the reads below rely on it.
bool IsUsableFinishType(const rapidjson::Value& type)
{
    if (!IsValidFinishType(type) || IsBlank(type["name"])) return false;

    const rapidjson::Value& wallBottom = type["wallBottom"];
    // A finish at the wall's bottom needs a height; zero is accepted here, and without a finish
    // the height may stay null.
    if (!IsUnset(wallBottom["finish"]) && wallBottom["heightMm"].IsNull()) return false;

    const rapidjson::Value& ceiling = type["ceiling"];
    // The ceiling's own height matters only with a ceiling type set and byZoneHeight false. Then
    // null and 99 are refused, and 100 is the smallest accepted value.
    if (IsUnset(ceiling["type"]) || ceiling["byZoneHeight"].GetBool()) return true;
    const rapidjson::Value& height = ceiling["heightMm"];
    return !height.IsNull() && height.GetInt() >= 100;
}

bool IsValidFinishProfile(const rapidjson::Value& document)
{
    if (!HasExactFinishKeys(document, {"format", "version", "types"})) return false;
    const rapidjson::Value& format = document["format"];
    if (!format.IsString() || Bytes(format) != "QuillmarkFinishProfiles") return false;
    const rapidjson::Value& version = document["version"];
    // A version written as 1.0 is read as a double and refused.
    if (!version.IsInt() || version.GetInt() != 1) return false;
    const rapidjson::Value& types = document["types"];
    if (!types.IsArray() || types.Size() > MaxFinishProfileTypes) return false;

    // Compared as exact bytes: case and spaces count.
    std::unordered_set<std::string> ids;
    std::unordered_set<std::string> names;
    for (const rapidjson::Value& type : types.GetArray()) {
        if (!IsValidFinishType(type)) return false;
        // The insert reports false for an id already seen, which refuses the whole profile.
        if (!ids.insert(Bytes(type["id"])).second) return false;
        const std::string name = Bytes(type["name"]);
        // Unnamed types may occur several times, as each new type starts with an empty name; other
        // names have to be unique.
        if (!name.empty() && !names.insert(name).second) return false;
    }
    return true;
}

bool IsProfileFileName(const GS::UniString& name)
{
    if (!IsFinishText(name) || name.GetLength() > MaxProfileNameLength) return false;
    // Without separators and colons the name cannot lead out of the folder it is joined to.
    if (name.Contains(u'/') || name.Contains(u'\\') || name.Contains(u':')) return false;
    const GS::UniChar last = name.GetLast();
    return last != u' ' && last != u'.' && HasJsonExtension(name) && IO::Name(name).IsLegal();
}

bool IsAbsoluteFolderPath(const GS::UniString& path)
{
    // At least three characters are needed for the indexing below: "C:/" passes, while "C:" is too
    // short.
    if (path.GetLength() <= 2 || !IsFinishText(path)) return false;
    // The slash after the colon is required, because "C:x" would depend on the drive's current
    // folder.
    const bool drive = IsAsciiLetter(path[0]) && path[1] == u':' && (path[2] == u'/' || path[2] == u'\\');
    const bool network = (path[0] == u'\\' && path[1] == u'\\') || (path[0] == u'/' && path[1] == u'/');
    return drive || network;
}

// An empty text stands for a failed write; passed on to SaveProfileFileAtomically, it is refused
// there at the "size" stage.
std::string WriteProfileJson(const rapidjson::Value& value)
{
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    writer.SetIndent(' ', 4);
    if (!value.Accept(writer)) return std::string();
    return std::string(buffer.GetString(), buffer.GetSize());
}

// Used once the replace step has started. The extra path tells the page where the temporary file
// was, since it may still hold the new or the previous text.
GS::UniString MakeFinishRecoveryErrorJson(const char* stage, GSErrCode code, const GS::UniString& recoveryPath)
{
    return GS::UniString("{\"success\":false,\"stage\":") + JsonEscapeFinish(stage) +
           GS::UniString::Printf(",\"errorCode\":%d,\"recoveryFile\":", static_cast<int>(code)) +
           JsonEscapeFinish(recoveryPath) + "}";
}

// On failure bytes is left empty, never partly filled: the data goes into a local buffer and is
// moved out after reading and closing have both succeeded.
GSErrCode ReadProfileFile(const IO::Location& location, std::string& bytes)
{
    bytes.clear();
    IO::File file(location);
    if (file.GetStatus() != NoError) return file.GetStatus();
    GSErrCode err = file.Open(IO::File::ReadMode);
    if (err != NoError) return err;

    UInt64 length = 0;
    err = file.GetDataLength(&length);
    // Checked before the buffer is sized, so an oversized file is refused without allocating for
    // it. An empty file is refused as well.
    if (err == NoError && (length < 1 || length > MaxFinishProfileBytes)) err = APIERR_BADPARS;
    std::string read;
    if (err == NoError) {
        read.resize(static_cast<size_t>(length));
        USize count = 0;
        err = file.ReadBin(&read[0], read.size(), &count);
        // A short read counts as a failure even when the host reports none.
        if (err == NoError && count < read.size()) err = APIERR_GENERAL;
    }
    const GSErrCode closeErr = file.Close();
    // The file is closed after a failed read too, and the earlier error wins over the one from
    // closing.
    if (err == NoError) err = closeErr;
    if (err == NoError) bytes = std::move(read);
    return err;
}

namespace {

// Deletes the temporary file when the save ends before the replace step starts, by a failure or
// an exception; from the replace on, the file may hold the only copy of one of the two texts.
class TemporaryFile {
public:
    TemporaryFile(const IO::Folder& folder, const IO::Name& name) : folder_(folder), name_(name) {}
    ~TemporaryFile()
    {
        if (!kept_) {
            try {
                // An exception must not leave the destructor: during the unwinding of another one
                // it would end the program.
                folder_.Delete(name_);
            } catch (...) {
            }
        }
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    void Keep() { kept_ = true; }

private:
    // Held by reference, so the folder has to outlive this object; in the save it is declared
    // earlier and therefore destroyed later.
    const IO::Folder& folder_;
    IO::Name name_;
    bool kept_ = false;
};

// Replaces the file's content with these bytes. A short write counts as a failure, the flush
// follows a complete write only, and the close runs in either case, its own error reported when
// nothing failed before.
GSErrCode WriteWholeFile(const IO::Location& location, const std::string& bytes)
{
    IO::File file(location);
    if (file.GetStatus() != NoError) return file.GetStatus();
    GSErrCode err = file.Open(IO::File::WriteEmptyMode);
    if (err != NoError) return err;
    USize written = 0;
    err = file.WriteBin(bytes.data(), bytes.size(), &written);
    if (err == NoError && written < bytes.size()) err = APIERR_GENERAL;
    if (err == NoError) err = file.Flush();
    const GSErrCode closeErr = file.Close();
    return err != NoError ? err : closeErr;
}

// The file's read code, or 0x81060001 when it does not hold exactly these bytes.
GSErrCode CompareFile(const IO::Location& location, const std::string& bytes)
{
    std::string current;
    const GSErrCode err = ReadProfileFile(location, current);
    if (err != NoError) return err;
    return current == bytes ? NoError : APIERR_GENERAL;
}

// The folder's entry; err is left alone when it already holds a failure.
IO::Location Child(const IO::Location& folder, const IO::Name& name, GSErrCode& err)
{
    // When err holds a failure the plain folder location comes back, so callers have to test err
    // before using the result.
    IO::Location location = folder;
    if (err == NoError) err = location.AppendToLocal(name);
    return location;
}

}  // namespace

// With create the name has to be free and expected is not used; otherwise the file has to exist
// and hold exactly expected. Up to the replace step a failure leaves the target as it was and the
// temporary file is deleted. From that step on, errors carry the path of the temporary file.
GS::UniString SaveProfileFileAtomically(const IO::Location& folderLocation, const GS::UniString& name,
                                        const std::string& expected, const std::string& bytes, bool create)
{
    if (bytes.empty() || bytes.size() > MaxFinishProfileBytes) return MakeFinishErrorJson("size", APIERR_BADPARS);
    const IO::Folder folder(folderLocation);
    if (folder.GetStatus() != NoError) return MakeFinishErrorJson("folder", folder.GetStatus());

    bool exists = false;
    GSErrCode err = folder.Contains(name, &exists);
    const IO::Location target = Child(folderLocation, name, err);
    if (err != NoError) return MakeFinishErrorJson("exists", err);
    if (create) {
        if (exists) return MakeFinishErrorJson("exists", NameAlreadyExists);
    } else {
        IO::EntryType type = IO::EntryType::Other;
        err = folder.GetType(name, &type);
        if (err == NoError && type != IO::EntryType::File) err = APIERR_BADPARS;
        if (err != NoError) return MakeFinishErrorJson("fileType", err);
        std::string current;
        err = ReadProfileFile(target, current);
        if (err != NoError) return MakeFinishErrorJson("read", err);
        // The file no longer holds the text the caller started from, so writing would discard
        // somebody else's change.
        if (current != expected) return MakeFinishErrorJson("conflict", APIERR_GENERAL);
    }

    IO::Name temporaryName;
    // Created in the target's own folder, so that the replace step is a change of names within one
    // folder.
    err = folder.GenerateUnusedName("QuillmarkFinish-", "tmp", &temporaryName);
    const IO::Location temporary = Child(folderLocation, temporaryName, err);
    if (err == NoError) err = folder.CreateFile(temporaryName);
    if (err != NoError) return MakeFinishErrorJson("temporary", err);
    // Starts after the file has been created, so a failed creation does not lead to deleting an
    // entry this save did not make.
    TemporaryFile temporaryFile(folder, temporaryName);

    err = WriteWholeFile(temporary, bytes);
    if (err != NoError) return MakeFinishErrorJson("write", err);
    // Read back and compared before the target is touched, so a damaged temporary file cannot
    // replace a good profile.
    err = CompareFile(temporary, bytes);
    if (err != NoError) return MakeFinishErrorJson("verifyTemporary", err);
    if (!create) {
        // Compared again because the file may have changed while the temporary one was written. A
        // failed read also ends here, as "conflict" with its own code.
        err = CompareFile(target, expected);
        if (err != NoError) return MakeFinishErrorJson("conflict", err);
    }

    // Has to come before the replace: after an exchange the temporary name holds the previous
    // text, and deleting it on a later error would remove the way back.
    temporaryFile.Keep();
    const GS::UniString recoveryPath = temporary.ToDisplayText();
    // Creating gives the temporary file the final name. Replacing swaps the two, so the old text
    // now lies under the temporary name.
    err = create ? folder.Rename(temporaryName, name) : folder.Exchange(temporaryName, name);
    if (err != NoError) return MakeFinishRecoveryErrorJson("replace", err, recoveryPath);
    err = CompareFile(target, bytes);
    if (err != NoError) return MakeFinishRecoveryErrorJson("verifyTarget", err, recoveryPath);
    if (!create) {
        // The previous text is deleted only now that the target has been read back and matches.
        // After a create the rename has used up the temporary name, and nothing is left to delete.
        err = folder.Delete(temporaryName);
        if (err != NoError) return MakeFinishRecoveryErrorJson("cleanup", err, recoveryPath);
    }
    return GS::UniString();
}
