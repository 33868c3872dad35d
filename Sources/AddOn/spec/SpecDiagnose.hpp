#pragma once
// The property palette's check of one "Spec_rule" property: does its definition exist, does the
// rule parse, does its place element offer every output key and the two marker properties, and
// which read keys are missing on an element or from the project.
#include "API/APIGuid.hpp"
#include "GS/Array.hpp"
#include "GS/Types.hpp"
#include "GS/UniString.hpp"
#include "ParamValue.hpp"
#include "spec/SpecRecords.hpp"

// False only when the definition does not exist; the null element GUID checks the project.
bool SpecRule_Diagnose(const API_Guid& definitionGuid, const API_Guid& elemGuid, Spec::RuleCheckResult& check);
// The rule property's value on the element and the read keys the element lacks.
void SpecRule_DiagnoseElement(const Spec::SpecRule& rule, const API_Guid& definitionGuid, const API_Guid& elemGuid,
                              Spec::RuleCheckResult& check);
// Read keys the element's read results lack or hold invalid; the count listed.
UInt32 SpecRule_ListMissingReads(const Spec::SpecRule& rule, const API_Guid& elemGuid, const ParamDictByElement& read,
                                 GS::Array<GS::UniString>& missing);
