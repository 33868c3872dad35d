#pragma once
// The JSON conventions of the finishing palette's bridge: the error reply, the escaping of
// texts, and the checks an argument passes before any host call.
#include <initializer_list>

#include <rapidjson/document.h>

#include "GS/Types.hpp"
#include "GS/UniString.hpp"

// {"success":false,"stage":…,"errorCode":…}.
GS::UniString MakeFinishErrorJson(const char* stage, GSErrCode code);
// The text as a JSON string, quotes included: quote and backslash escaped, code units below
// 0x20 as \u00xx, everything else unchanged.
GS::UniString JsonEscapeFinish(const GS::UniString& text);

// An acceptable JSON object text: 1 to 2,097,152 bytes of UTF-8, no NUL, nesting at most 16,
// one leading byte-order mark allowed, exactly one value, an object.
bool ParseFinishJsonArgument(const GS::UniString& argument, rapidjson::Document& document);
// An object with exactly these members.
bool HasExactFinishKeys(const rapidjson::Value& value, std::initializer_list<const char*> names);
// A string of at most 4096 bytes without NUL; null too when allowed.
bool IsFinishJsonString(const rapidjson::Value& value, bool nullAllowed);
// 1 to 4096 characters, none below U+0020.
bool IsFinishText(const GS::UniString& text);
