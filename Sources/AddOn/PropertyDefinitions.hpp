#pragma once
// Property groups and definitions read into the property cache, keyed by full name.
#include "API/Properties.hpp"
#include "GS/Array.hpp"
#include "ParamValue.hpp"

// The project's own groups and three built-in static groups; dynamic groups never.
bool IsReadableGroup(const API_PropertyGroup& group);
// Reads the groups when not all are cached, then every readable group's definitions into dict,
// handing each definition to the rule cache.
bool ReadGroupProperty(ParamDict& dict);
// Adds or refreshes one value per definition. A description with "Sync_name" takes the first
// free of twenty "{@property:sync_nameN}" slots and renames the definition in the array. True
// when anything was added or updated.
bool GetPropertyDefinitionsToParamDict(ParamDict& dict, GS::Array<API_PropertyDefinition>& definitions);
