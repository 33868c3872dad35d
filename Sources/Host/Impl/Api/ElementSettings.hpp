#pragma once
// The record of settings kept as an element without a GUID: a favourite's or a tool's defaults.
#include "API/ElementRecords.hpp"
#include "ProjectModel.hpp"

namespace HostImpl {

API_Element SettingsRecord(const Host::Model::Element& settings);

}  // namespace HostImpl
