#pragma once
// Reading one attribute without passing through the counted platform call, for the host's own
// lookups: failing ACAPI_Attribute_Get must not fail ACAPI_Attribute_Search.
#include "API/Attributes.hpp"

namespace HostImpl {

GSErrCode ReadAttribute(API_Attribute* attribute);

}  // namespace HostImpl
