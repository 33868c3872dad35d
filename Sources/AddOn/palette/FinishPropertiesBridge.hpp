#pragma once
// The finishing palette's properties tab: the project's own property definitions, and the
// finishing descriptions written into the ones the user picked.
#include "GS/UniString.hpp"

// {"success":true,"properties":[…]} or the error reply.
GS::UniString BuildFinishPropertiesReply();
// {"success":true,"results":[…]} or the error reply. Every item's shape is checked before the
// first is written, so a malformed item changes nothing.
GS::UniString ApplyFinishDescriptionsToProperties(const GS::UniString& argument);
// "quill_mark_fin_" and one or more of 0-9, _ and a-z: 16 to 64 characters.
bool IsFinishMarker(const GS::UniString& text);
// The braced block holding a ";" that a new description carries over, braces included, or empty.
GS::UniString KeepDescriptionFormatBlock(const GS::UniString& description);
