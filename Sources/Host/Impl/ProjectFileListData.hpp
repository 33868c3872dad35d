#pragma once
// The elements' "listData" (descriptors and components of library parts), read and written for
// ProjectFileRead.cpp and ProjectFileWrite.cpp.
#include "ProjectFileCommon.hpp"

namespace Host {
namespace ProjectFile {

void ReadElementListData(const JsonNode& object, Model::Element& element);
// Nothing is written for an element without list data.
void WriteElementListData(Writer& w, const Model::Element& element);

}  // namespace ProjectFile
}  // namespace Host
