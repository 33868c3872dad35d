#pragma once
// The source readers the reading driver calls whose sources are not read yet: each body in
// ReaderStubs.cpp reads nothing until its reader is written.
#include "API/APIGuid.hpp"
#include "API/ElementRecords.hpp"
#include "API/Elements.hpp"
#include "API/Properties.hpp"
#include "GS/Array.hpp"
#include "GS/HashTable.hpp"
#include "GS/UniString.hpp"
#include "ListData.hpp"
#include "MEPv1.hpp"
#include "ParamValue.hpp"

#include "AttributeReader.hpp"
#include "ClassificationReader.hpp"
#include "CoordinateReader.hpp"
#include "ElementReaders.hpp"
#include "FormulaReader.hpp"
#include "GDLReader.hpp"
#include "IfcReader.hpp"
#include "ListDataReader.hpp"
#include "TableFiles.hpp"

// ---- readers of later work ----

namespace ParamHelpers {
bool ReadMaterial(const API_Element& element, ParamDict& params,
                  GS::HashTable<GS::UniString, ParamComposite>& composites, bool& allLayers);
}  // namespace ParamHelpers
