#pragma once
// The finishing palette's properties tab: the project's own property definitions, and the
// finishing descriptions written into the ones the user picked.
#include "GS/UniString.hpp"

// {"success":true,"properties":[…]} or the error reply.
GS::UniString BuildFinishPropertiesReply();
// {"success":true,"results":[…]} or the error reply.
GS::UniString ApplyFinishDescriptionsToProperties(const GS::UniString& argument);
