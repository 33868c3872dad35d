#pragma once
// Refilling the property cache in bulk before commands and on project events.
// (UpdatePropertyCache itself is declared with the cache.)
#include "PropertyCache.hpp"

// The project's property groups, all of them, into the cache.
void ReadAllPropertyGroups(PropertyCache& cache);

// Reads every table file a "Sync_from" rule names with a "File:" source into the cache.
void CacheRuleFiles(PropertyCache& cache);
