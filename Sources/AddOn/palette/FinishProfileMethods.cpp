/*
 * Turns a call from the page into a JSON reply: FinishProfileMethodHandler passes the text to
 * CallFinishProfileMethod, which checks it and picks the function for the name. The palette
 * carries the state between calls: folder, name and exact bytes of the open profile. OpenProfile
 * sets them, ReadOpenProfile compares the disk with them and SaveProfile renews the bytes after a
 * write, so a profile must be opened before its types can be changed or sent to zones. Changes are
 * made in the parsed document, which is then checked and saved as a whole.
 */
#include "palette/FinishProfileMethods.hpp"

#include <string>

#include "API/ErrorCodes.hpp"
#include "GS/Guid.hpp"
#include "IO/FileSystem.hpp"
#include "dialogs/RoomBookDG.hpp"
#include "palette/FinishBridge.hpp"
#include "palette/FinishJson.hpp"
#include "palette/FinishProfileFile.hpp"
#include "palette/ZoneFinishUpdate.hpp"

namespace {

constexpr USize MaxProgressIdBytes = 128;
// A folder with exactly 1000 profile files is still listed; one more makes the whole listing fail
// instead of cutting it short.
constexpr USize MaxProfileFilesListed = 1000;

// The value must be a string. Its byte count is passed along, so the copy does not end at a NUL
// inside the text.
GS::UniString Text(const rapidjson::Value& string)
{
    return GS::UniString(std::string(string.GetString(), string.GetStringLength()));
}

bool HasNul(const GS::UniString& text)
{
    for (UIndex i = 0; i < text.GetLength(); ++i)
        if (text[i] == 0) return true;
    return false;
}

// NoError for a plain file, the platform's code when the type cannot be read, APIERR_BADPARS for a
// folder or other entry. Callers run it before reading, so these cases are reported as "fileType"
// and not as "read".
GSErrCode PlainFileError(const IO::Folder& folder, const IO::Name& name)
{
    IO::EntryType type = IO::EntryType::Other;
    const GSErrCode err = folder.GetType(name, &type);
    if (err != NoError) return err;
    return type == IO::EntryType::File ? NoError : APIERR_BADPARS;
}

// The first stored type whose "id" is this text; -1 when none.
int FindTypeById(const rapidjson::Value& types, const GS::UniString& id)
{
    // Converted once, since rapidjson holds UTF-8 bytes; the comparison below is exact, upper and
    // lower case included.
    const std::string bytes = id.ToUtf8();
    for (rapidjson::SizeType i = 0; i < types.Size(); ++i) {
        const rapidjson::Value& stored = types[i];
        if (!stored.IsObject()) continue;
        const auto member = stored.FindMember("id");
        if (member == stored.MemberEnd() || !member->value.IsString()) continue;
        if (std::string(member->value.GetString(), member->value.GetStringLength()) == bytes) return static_cast<int>(i);
    }
    return -1;
}

// Empty when the member is missing or no string. The value must be an object, which the callers
// make sure of by validating the type first.
GS::UniString StoredId(const rapidjson::Value& type)
{
    const auto member = type.FindMember("id");
    return member != type.MemberEnd() && member->value.IsString() ? Text(member->value) : GS::UniString();
}

// The argument is the bare folder path, not JSON.
GS::UniString ListProfiles(const GS::UniString& folderPath)
{
    if (!IsAbsoluteFolderPath(folderPath)) return MakeFinishErrorJson("folderPath", APIERR_BADPARS);
    const IO::Folder folder{IO::Location(folderPath)};
    if (folder.GetStatus() != NoError) return MakeFinishErrorJson("folder", folder.GetStatus());
    ProfileFileNames collected;
    collected.folder = &folder;
    GSErrCode err = folder.Enumerate(
        [&collected](const IO::Name& name, bool isFolder) { CollectProfileFileName(collected, name, isFolder); });
    // The callback returns nothing and so cannot report through Enumerate; its error is picked up
    // here, after the enumeration's own.
    if (err == NoError) err = collected.error;
    if (err != NoError) return MakeFinishErrorJson("enumerate", err);
    GS::UniString reply = "{\"success\":true,\"profiles\":[";
    for (UIndex i = 0; i < collected.names.GetSize(); ++i) {
        if (i > 0) reply += ",";
        reply += JsonEscapeFinish(collected.names[i]);
    }
    reply += "]}";
    return reply;
}

// The palette is changed in the last steps only, so a failed call leaves the profile that was open
// before as it was.
GS::UniString OpenProfile(RoomBookDG& palette, const GS::UniString& argument)
{
    rapidjson::Document request;
    if (!ParseFinishJsonArgument(argument, request) || !HasExactFinishKeys(request, {"folder", "name", "create"}) ||
        !IsFinishJsonString(request["folder"], false) || !IsFinishJsonString(request["name"], false) ||
        !request["create"].IsBool())
        return MakeFinishErrorJson("argument", APIERR_BADPARS);
    const GS::UniString folderText = Text(request["folder"]);
    const GS::UniString name = Text(request["name"]);
    if (!IsAbsoluteFolderPath(folderText) || !IsProfileFileName(name))
        return MakeFinishErrorJson("profilePath", APIERR_BADPARS);

    const IO::Location folderLocation(folderText);
    const IO::Folder folder(folderLocation);
    if (folder.GetStatus() != NoError) return MakeFinishErrorJson("folder", folder.GetStatus());
    // The palette keeps, and the reply shows, the path as the location gives it back, not the text
    // the page sent.
    GS::UniString folderPath;
    GSErrCode err = folderLocation.ToPath(&folderPath);
    if (err != NoError) return MakeFinishErrorJson("folderPath", err);

    std::string text;
    if (request["create"].GetBool()) {
        text = NewFinishProfileText;
        // The expected bytes are empty because create mode checks that the name is free instead of
        // comparing contents.
        const GS::UniString saveError = SaveProfileFileAtomically(folderLocation, name, std::string(), text, true);
        if (!saveError.IsEmpty()) return saveError;
    } else {
        err = PlainFileError(folder, name);
        if (err != NoError) return MakeFinishErrorJson("fileType", err);
        IO::Location file = folderLocation;
        err = file.AppendToLocal(name);
        if (err == NoError) err = ReadProfileFile(file, text);
        if (err != NoError) return MakeFinishErrorJson("read", err);
    }

    // A new file's text takes the same check as one read from disk, so both ways leave a valid
    // profile in the palette.
    rapidjson::Document profile;
    if (!ParseFinishJsonArgument(GS::UniString(text), profile) || !IsValidFinishProfile(profile))
        return MakeFinishErrorJson("schema", APIERR_BADPARS);
    palette.profileFolder = folderPath;
    palette.profileName = name;
    // These bytes are what ReadOpenProfile compares the file with on the next call, so they must
    // be the file's own and not the document written out again.
    palette.profileFileText = std::move(text);
    return BuildFinishStateReply(palette.profileFolder, palette.profileName, profile);
}

// Having no profile open is a normal state, so this is a success reply with "storageReady" false;
// "defaultFolder" offers the user's documents folder as a starting point.
GS::UniString NoProfileState()
{
    IO::Location documents;
    GSErrCode err = IO::fileSystem.GetSpecialLocation(IO::FileSystem::UserDocuments, &documents);
    GS::UniString path;
    if (err == NoError) err = documents.ToPath(&path);
    if (err != NoError) return MakeFinishErrorJson("documentsFolder", err);
    if (!IsAbsoluteFolderPath(path)) return MakeFinishErrorJson("documentsFolder", APIERR_BADPARS);
    return "{\"success\":true,\"storageReady\":false,\"folder\":\"\",\"name\":\"\",\"types\":[],\"defaultFolder\":" +
           JsonEscapeFinish(path) + "}";
}

// The open profile read again: empty with the file's bytes and document, else the error reply.
GS::UniString ReadOpenProfile(const RoomBookDG& palette, std::string& bytes, rapidjson::Document& profile)
{
    const IO::Location folderLocation(palette.profileFolder);
    const IO::Folder folder(folderLocation);
    GSErrCode err = folder.GetStatus();
    if (err == NoError) err = PlainFileError(folder, palette.profileName);
    if (err != NoError) return MakeFinishErrorJson("fileType", err);
    IO::Location file = folderLocation;
    err = file.AppendToLocal(palette.profileName);
    if (err == NoError) err = ReadProfileFile(file, bytes);
    if (err != NoError) return MakeFinishErrorJson("read", err);
    // Byte for byte, so a change in white space alone is a conflict too. It lasts while the bytes
    // differ; opening the profile again takes over the new ones.
    if (bytes != palette.profileFileText) return MakeFinishErrorJson("conflict", APIERR_GENERAL);
    if (!ParseFinishJsonArgument(GS::UniString(bytes), profile) || !IsValidFinishProfile(profile))
        return MakeFinishErrorJson("schema", APIERR_BADPARS);
    return GS::UniString();
}

// Writes the changed profile over the bytes read; success is the caller's reply.
GS::UniString SaveProfile(RoomBookDG& palette, const std::string& readBytes, const rapidjson::Document& profile,
                          const GS::UniString& success)
{
    // Catches what a check of one type cannot see: giving a second type the name "A" that another
    // already has passes IsValidFinishType but fails here with "schema", before anything is
    // written.
    if (!IsValidFinishProfile(profile)) return MakeFinishErrorJson("schema", APIERR_BADPARS);
    std::string bytes = WriteProfileJson(profile);
    const GS::UniString saveError =
        SaveProfileFileAtomically(IO::Location(palette.profileFolder), palette.profileName, readBytes, bytes, false);
    if (!saveError.IsEmpty()) return saveError;
    // Without this the next ReadOpenProfile would compare the new file with the old bytes and
    // report a conflict with the palette's own save.
    palette.profileFileText = std::move(bytes);
    return success;
}

// Sends one type to the zones, provided the page's copy equals the stored one; unsaved edits give
// "typeConflict". The profile file is not written.
GS::UniString UpdateZones(RoomBookDG& palette, const GS::UniString& argument, const rapidjson::Document& profile)
{
    rapidjson::Document sent;
    if (!ParseFinishJsonArgument(argument, sent)) return MakeFinishErrorJson("argument", APIERR_BADPARS);
    PushFinishUpdateProgress progress;
    progress.palette = &palette;
    if (!TakeProgressId(progress.progressId, sent)) return MakeFinishErrorJson("progressId", APIERR_BADPARS);
    // The progress id and the zone count are no part of a stored type. Left in, they would make
    // the comparison below fail, as objects with different member counts are unequal.
    sent.RemoveMember("zoneCount");
    if (!IsUsableFinishType(sent)) return MakeFinishErrorJson("type", APIERR_BADPARS);
    const rapidjson::Value& types = profile["types"];
    const int index = FindTypeById(types, StoredId(sent));
    if (index < 0) return MakeFinishErrorJson("missingType", APIERR_BADPARS);
    // Member order aside, as the page may send the members in any order.
    if (types[static_cast<rapidjson::SizeType>(index)] != sent)
        return MakeFinishErrorJson("typeConflict", APIERR_GENERAL);
    // UpdateFinishZoneTypes takes an array of types, so the single one is copied into an array of
    // its own.
    rapidjson::Document only(rapidjson::kArrayType);
    only.PushBack(rapidjson::Value(sent, only.GetAllocator()), only.GetAllocator());
    return UpdateFinishZoneTypes(only, progress);
}

// An empty argument means no progress id. Otherwise the object may hold nothing else:
// {"progressId":"p1"} has 0 members left once the id is taken out and passes, while
// {"progressId":"p1","x":1} has 1 left and is refused.
GS::UniString UpdateAllZones(RoomBookDG& palette, const GS::UniString& argument, const rapidjson::Document& profile)
{
    PushFinishUpdateProgress progress;
    progress.palette = &palette;
    if (!argument.IsEmpty()) {
        rapidjson::Document sent;
        if (!ParseFinishJsonArgument(argument, sent) || !TakeProgressId(progress.progressId, sent) ||
            sent.MemberCount() != 0)
            return MakeFinishErrorJson("progressId", APIERR_BADPARS);
    }
    return UpdateFinishZoneTypes(profile["types"], progress);
}

// Replaces the whole list of types; "format" and "version" stay as read from the file. The sent
// types are not checked one by one here, as SaveProfile validates the finished document.
GS::UniString SaveAllTypes(RoomBookDG& palette, const GS::UniString& argument, const std::string& readBytes,
                           rapidjson::Document& profile)
{
    rapidjson::Document sent;
    if (!ParseFinishJsonArgument(argument, sent) || !HasExactFinishKeys(sent, {"types"}) || !sent["types"].IsArray())
        return MakeFinishErrorJson("argument", APIERR_BADPARS);
    // A deep copy into the profile's allocator, because the sent document is destroyed when this
    // function returns.
    profile["types"].CopyFrom(sent["types"], profile.GetAllocator());
    // The success text is empty, so any text that comes back is an error.
    const GS::UniString error = SaveProfile(palette, readBytes, profile, GS::UniString());
    if (!error.IsEmpty()) return error;
    return BuildFinishStateReply(palette.profileFolder, palette.profileName, profile);
}

// Overwrites the stored type with the same id at its place in the list. An unknown id is refused
// with "missingType", not added, so new types have to come from AddType.
GS::UniString SaveOneType(RoomBookDG& palette, const GS::UniString& argument, const std::string& readBytes,
                          rapidjson::Document& profile)
{
    rapidjson::Document sent;
    if (!ParseFinishJsonArgument(argument, sent)) return MakeFinishErrorJson("argument", APIERR_BADPARS);
    sent.RemoveMember("zoneCount");
    if (!IsValidFinishType(sent)) return MakeFinishErrorJson("type", APIERR_BADPARS);
    rapidjson::Value& types = profile["types"];
    const int index = FindTypeById(types, StoredId(sent));
    if (index < 0) return MakeFinishErrorJson("missingType", APIERR_BADPARS);
    types[static_cast<rapidjson::SizeType>(index)].CopyFrom(sent, profile.GetAllocator());
    return SaveProfile(palette, readBytes, profile, "{\"success\":true}");
}

// The id is the bare argument text, not JSON.
GS::UniString DeleteType(RoomBookDG& palette, const GS::UniString& id, const std::string& readBytes,
                         rapidjson::Document& profile)
{
    rapidjson::Value& types = profile["types"];
    const int index = FindTypeById(types, id);
    if (index < 0) return MakeFinishErrorJson("missingType", APIERR_BADPARS);
    // Erase moves the later types up, so the order of the rest is kept.
    types.Erase(types.Begin() + index);
    return SaveProfile(palette, readBytes, profile, "{\"success\":true}");
}

// Appends a type with a fresh GUID as its id. It has no name yet, and since only non-empty names
// must be unique, several unnamed types can stand side by side.
GS::UniString AddType(RoomBookDG& palette, const std::string& readBytes, rapidjson::Document& profile)
{
    GS::Guid guid;
    const GSErrCode err = guid.Generate();
    if (err != NoError) return MakeFinishErrorJson("id", err);
    const GS::UniString typeText = MakeNewFinishTypeText(guid.ToUniString());
    rapidjson::Document type;
    if (!ParseFinishJsonArgument(typeText, type) || !IsValidFinishType(type))
        return MakeFinishErrorJson("schema", APIERR_BADPARS);
    profile["types"].PushBack(rapidjson::Value(type, profile.GetAllocator()), profile.GetAllocator());
    // The reply carries the same text the stored type was parsed from, so the page learns the new
    // id without asking for the state.
    return SaveProfile(palette, readBytes, profile, "{\"success\":true,\"type\":" + typeText + "}");
}

// Asked before the open profile is looked at, so an unknown name gives "method" and not
// "noProfile". A name added here also needs its own branch in CallFinishProfileMethod, or it would
// end in AddType.
bool IsProfileMethod(const GS::UniString& name)
{
    for (const char* method : {"GetFinishState", "SaveFinishType", "SaveFinishProfile", "AddFinishType",
                               "DeleteFinishType", "UpdateFinishZones", "UpdateAllFinishZones"})
        if (name == method) return true;
    return false;
}

}  // namespace

// The function object keeps a plain pointer to the palette, so the palette must live as long as
// the page can call the method.
void RegisterFinishProfileMethod(const GS::Ref<JS::Object>& acapi, RoomBookDG& palette, const GS::UniString& name,
                                 bool takesArgument)
{
    RoomBookDG* const self = &palette;
    acapi->AddItem(name, GS::NewRef<JS::Function>(name, [self, name, takesArgument](GS::Ref<JS::Base> argument) {
                       return FinishProfileMethodHandler(*self, name, takesArgument, argument);
                   }));
}

GS::Ref<JS::Base> FinishProfileMethodHandler(RoomBookDG& palette, const GS::UniString& name, bool takesArgument,
                                             const GS::Ref<JS::Base>& argument)
{
    // UpdateAllFinishZones takes a string when one is given and ignores anything else.
    GS::UniString optional;
    if (!takesArgument && name == "UpdateAllFinishZones") {
        const GS::Ref<JS::Value> value = GS::DynamicCast<JS::Value>(argument);
        if (value != nullptr && value->GetType() == JS::Value::STRING) optional = value->GetString();
    }
    // The callback refers to this function's parameters and to optional, so it has to run before
    // this call returns. Without takesArgument the guard's text is ignored; optional is then empty
    // except for UpdateAllFinishZones.
    return CallFinishFunction(
        palette, takesArgument,
        [&palette, &name, &optional, takesArgument](const GS::UniString& text) {
            return CallFinishProfileMethod(palette, name, takesArgument ? text : optional);
        },
        argument);
}

GS::UniString CallFinishProfileMethod(RoomBookDG& palette, const GS::UniString& name, const GS::UniString& argument)
{
    if (argument.GetLength() > MaxFinishProfileBytes) return MakeFinishErrorJson("size", APIERR_BADPARS);
    if (HasNul(argument)) return MakeFinishErrorJson("argument", APIERR_BADPARS);
    // These two work without an open profile and so come before the checks on it.
    if (name == "GetFinishProfiles") return ListProfiles(argument);
    if (name == "OpenFinishProfile") return OpenProfile(palette, argument);
    if (!IsProfileMethod(name)) return MakeFinishErrorJson("method", APIERR_BADPARS);

    // An empty name is the mark for no open profile.
    if (palette.profileName.IsEmpty())
        return name == "GetFinishState" ? NoProfileState() : MakeFinishErrorJson("noProfile", APIERR_BADPARS);
    std::string bytes;
    rapidjson::Document profile;
    const GS::UniString readError = ReadOpenProfile(palette, bytes, profile);
    if (!readError.IsEmpty()) return readError;

    if (name == "GetFinishState") return BuildFinishStateReply(palette.profileFolder, palette.profileName, profile);
    if (name == "UpdateAllFinishZones") return UpdateAllZones(palette, argument, profile);
    if (name == "UpdateFinishZones") return UpdateZones(palette, argument, profile);
    if (name == "SaveFinishProfile") return SaveAllTypes(palette, argument, bytes, profile);
    if (name == "SaveFinishType") return SaveOneType(palette, argument, bytes, profile);
    if (name == "DeleteFinishType") return DeleteType(palette, argument, bytes, profile);
    // IsProfileMethod let seven names through and six are handled above, so this can only be
    // AddFinishType.
    return AddType(palette, bytes, profile);
}

bool TakeProgressId(GS::UniString& progressId, rapidjson::Value& argument)
{
    // Cleared first, so an id from earlier use does not survive a missing or refused member.
    progressId.Clear();
    if (!argument.IsObject()) return false;
    const auto member = argument.FindMember("progressId");
    if (member == argument.MemberEnd()) return true;
    const rapidjson::Value& value = member->value;
    if (!IsFinishJsonString(value, false) || value.GetStringLength() < 1 || value.GetStringLength() > MaxProgressIdBytes)
        return false;
    // Copied before the removal, which ends the life of the referenced value. RemoveMember may
    // also reorder the remaining members.
    progressId = Text(value);
    argument.RemoveMember(member);
    return true;
}

void CollectProfileFileName(ProfileFileNames& collected, const IO::Name& name, bool isFolder)
{
    // Enumeration goes on after an error, so later entries are passed over here and the first
    // error is kept.
    if (isFolder || collected.error != NoError) return;
    // The name is tested first, so the type is asked for profile names only.
    if (!IsProfileFileName(name.ToString())) return;
    IO::EntryType type = IO::EntryType::Other;
    const GSErrCode err = collected.folder != nullptr ? collected.folder->GetType(name, &type) : APIERR_GENERAL;
    if (err != NoError) {
        collected.error = err;
        return;
    }
    if (type != IO::EntryType::File) return;
    if (collected.names.GetSize() >= MaxProfileFilesListed) {
        collected.error = APIERR_BADPARS;
        return;
    }
    collected.names.Push(name.ToString());
}

// Folder and name are escaped as strings, while the types go in as JSON already written; a
// document without "types" gives an empty list.
GS::UniString BuildFinishStateReply(const GS::UniString& folder, const GS::UniString& name,
                                    const rapidjson::Value& document)
{
    const auto types = document.FindMember("types");
    const std::string typesText =
        types != document.MemberEnd() ? WriteProfileJson(types->value) : std::string("[]");
    return "{\"success\":true,\"storageReady\":true,\"folder\":" + JsonEscapeFinish(folder) +
           ",\"name\":" + JsonEscapeFinish(name) + ",\"types\":" + GS::UniString(typesText) + "}";
}
