#pragma once
// Add-on command parameters from parsed JSON.
#include <rapidjson/document.h>

#include "GS/ObjectState.hpp"

namespace HostImpl {

// The object's members in their order; a later member of the same name replaces an earlier.
GS::ObjectState ObjectFromJson(const rapidjson::Value& object);

}  // namespace HostImpl
