#pragma once
// The change plan of a rule that keeps its placed specification elements in step: each placed
// element stays, is rewritten from its row, or is deleted; rows no placed element took are created.
#include "API/APIGuid.hpp"
#include "GS/Array.hpp"
#include "GS/HashSet.hpp"
#include "GS/HashTable.hpp"
#include "GS/UniString.hpp"
#include "ParamValue.hpp"
#include "spec/SpecRecords.hpp"

// outParam: output text -> row key; skipped: keys of rows refused while reading. Rows matched to a
// placed element leave createTable; changed ones enter modifyTable with placed_guid set.
void SpecRule_BuildChangePlan(const Spec::SpecRule& rule, const Spec::ReadContext& read, const FormatString& format,
                              const GS::HashTable<GS::UniString, GS::UniString>& outParam,
                              const GS::HashSet<GS::UniString>& skipped, SpecRowTable& createTable,
                              SpecRowTable& modifyTable, GS::Array<API_Guid>& deleteList);
