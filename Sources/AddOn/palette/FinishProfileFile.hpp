#pragma once
// Finish profile files: the finish type object and the profile document, the rules for file
// names and folders, and how a profile file is read and saved.
#include <cstddef>
#include <string>

#include <rapidjson/document.h>

#include "GS/Types.hpp"
#include "GS/UniString.hpp"
#include "IO/Location.hpp"

// A profile file, a text to save and a method's argument hold at most this many bytes.
constexpr std::size_t MaxFinishProfileBytes = 2097152;
constexpr rapidjson::SizeType MaxFinishProfileTypes = 1000;

// What a new profile file holds, no white space, no line end (59 bytes).
extern const char NewFinishProfileText[];
// A new finish type with this id: no name, nothing set, the ceiling and the columns following
// the zone and the walls.
GS::UniString MakeNewFinishTypeText(const GS::UniString& id);

// The eight members and their shapes.
bool IsValidFinishType(const rapidjson::Value& type);
// Null, or a number that fits a signed 32-bit integer and is not negative.
bool IsFinishHeight(const rapidjson::Value& value);
// A valid type that a zone update can take: a name besides white space, a height for a set
// wall-bottom finish, and a ceiling that follows the zone or is at least 100 mm high.
bool IsUsableFinishType(const rapidjson::Value& type);
// "format", "version" and at most 1000 valid "types", ids unique, non-empty names unique.
bool IsValidFinishProfile(const rapidjson::Value& document);

// 1 to 255 characters the platform takes for a file name, with the extension "json".
bool IsProfileFileName(const GS::UniString& name);
// A drive path ("C:\…", "c:/…") or a network path ("\\server\…", "//server/…").
bool IsAbsoluteFolderPath(const GS::UniString& path);

// The whole file: 0 on success, else the platform's code, 0x81060068 for a file of 0 or more than
// 2,097,152 bytes, 0x81060001 for a short read. The file is closed on every path.
GSErrCode ReadProfileFile(const IO::Location& file, std::string& bytes);
// The value pretty-printed with four spaces of indentation; empty when writing fails.
std::string WriteProfileJson(const rapidjson::Value& value);

// The error reply with the path of the file that holds what a failed save could not place.
GS::UniString MakeFinishRecoveryErrorJson(const char* stage, GSErrCode code, const GS::UniString& recoveryPath);

// Writes the new bytes under the name through a temporary file in the same folder, checking that
// the file still holds the expected bytes (in create mode: that the name is free) before and
// just before replacing it. Empty on success, else the error reply of the failed stage.
GS::UniString SaveProfileFileAtomically(const IO::Location& folder, const GS::UniString& name,
                                        const std::string& expected, const std::string& bytes, bool create);
