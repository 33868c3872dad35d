#pragma once
// The records of column and beam segments, shared by the element record and the owner's memo.
#include "API/ElementRecords.hpp"
#include "ProjectModel.hpp"

namespace HostImpl {

API_ColumnSegmentType ColumnSegmentOf(const Host::Model::Element& segment, const API_Elem_Head& head);
API_BeamSegmentType BeamSegmentOf(const Host::Model::Element& segment, const API_Elem_Head& head);

}  // namespace HostImpl
