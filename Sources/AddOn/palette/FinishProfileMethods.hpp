#pragma once
// The finishing palette's profile methods: listing profile files, opening or creating one,
// changing its types and writing them into the zones. Each method on the open profile reads the
// file again first and refuses to go on when it changed on disk since the palette last saw it.
#include <rapidjson/document.h>

#include "GS/Array.hpp"
#include "GS/Ref.hpp"
#include "GS/Types.hpp"
#include "GS/UniString.hpp"
#include "IO/Folder.hpp"
#include "JS/Values.hpp"

class RoomBookDG;

// Adds the method to the palette's "ACAPI" object; takesArgument: the first argument must be a
// string.
void RegisterFinishProfileMethod(const GS::Ref<JS::Object>& acapi, RoomBookDG& palette, const GS::UniString& name,
                                 bool takesArgument);
// The guard of the finishing functions around CallFinishProfileMethod; the reply as a page value.
GS::Ref<JS::Base> FinishProfileMethodHandler(RoomBookDG& palette, const GS::UniString& name, bool takesArgument,
                                             const GS::Ref<JS::Base>& argument);
// The method by its exact name; the reply text.
GS::UniString CallFinishProfileMethod(RoomBookDG& palette, const GS::UniString& name, const GS::UniString& argument);

// No "progressId" member: true with an empty id. A string of 1 to 128 bytes: true, the id taken
// out of the object. Anything else, or an argument that is no object: false.
bool TakeProgressId(GS::UniString& progressId, rapidjson::Value& argument);

// What listing a folder for profile files collects.
struct ProfileFileNames {
    const IO::Folder* folder = nullptr;
    GS::Array<GS::UniString> names;
    GSErrCode error = NoError;  // the first error; nothing is taken after it
};
// The enumeration callback: plain files with a profile file name, at most 1000.
void CollectProfileFileName(ProfileFileNames& collected, const IO::Name& name, bool isFolder);

// {"success":true,"storageReady":true,"folder":…,"name":…,"types":…} with the document's types
// pretty-printed.
GS::UniString BuildFinishStateReply(const GS::UniString& folder, const GS::UniString& name,
                                    const rapidjson::Value& document);
