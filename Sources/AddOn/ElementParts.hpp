#pragma once
// The parts of curtain walls, stairs and railings.
#include "API/APIGuid.hpp"
#include "GS/Array.hpp"
#include "GS/Types.hpp"

GSErrCode GetCurtainWallPartGuids(const API_Guid& curtainWallGuid, GS::Array<API_Guid>& partGuids);
GSErrCode GetStairRailingPartGuids(const API_Guid& elemGuid, GS::Array<API_Guid>& partGuids);
// Keeps the first occurrence of each GUID, in order.
void MakeGuidsUnique(GS::Array<API_Guid>& guids);
