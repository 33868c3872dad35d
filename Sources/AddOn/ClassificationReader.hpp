#pragma once
// An element's classification items in named systems ("{@class:" keys).
#include "API/APIGuid.hpp"
#include "ParamValue.hpp"

// Each value's name is the lower-case system name. "{@class:system}" becomes the item's GUID,
// "{@class:system;fullname}" text; both carry the item's path of IDs. True when any value was set.
bool ReadClassification(const API_Guid& elemGuid, ParamDict& kindValues);
