#pragma once
#include "GS/Types.hpp"
class SyncSettings;

GSErrCode ReNumSelected(SyncSettings& syncSettings);
