#pragma once
#include "GS/Types.hpp"
class SyncSettings;

GSErrCode SumSelected(SyncSettings& syncSettings);
