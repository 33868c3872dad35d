#pragma once
// The rules a run finds on its source elements and on the default Object element, what each
// rule reads and writes, the place element's markers and the rule's already placed elements.
#include "API/APIGuid.hpp"
#include "API/Database.hpp"
#include "API/Properties.hpp"
#include "GS/Array.hpp"
#include "GS/HashTable.hpp"
#include "GS/Types.hpp"
#include "GS/UniString.hpp"
#include "ParamValue.hpp"
#include "spec/SpecRecords.hpp"

struct SpecRunResult;

// The description carries a "Spec_rule{…}" text.
bool SpecRule_IsRuleDescription(const GS::UniString& description);
// The boolean of a rule property on an element; a kept default of user-undefined status reads
// the definition's default.
bool SpecProperty_EffectiveBool(const API_Property& property);

// The host error of reading the element's definitions, else 0.
GSErrCode SpecRules_FromElement(const API_Guid& elemGuid, SpecRuleTable& table);
// True when a rule value was read on at least one element.
bool SpecRules_FromDefaultElements(SpecRuleTable& table, const API_DatabaseInfo& currentDb, bool& defaultRuleOn,
                                   bool showMessages, SpecRunResult* result);
void SpecRule_RegisterReads(const Spec::SpecRule& rule, ParamDictByElement& readRequests, ParamDict& writeDict);
// place_params_ok; each missing output key is added to missing once.
bool SpecRule_CheckPlaceParams(Spec::SpecRule& rule, const SpecPlaceMap& placeMap,
                               GS::HashTable<GS::UniString, bool>& missing);
// True when the source-GUID property was found.
bool SpecRule_FindPlaceMarkers(Spec::SpecRule& rule, const SpecPlaceMap& placeMap, ParamDict& writeDict);
// An empty selection keeps every found element.
void SpecRule_SetExistingElements(Spec::SpecRule& rule, const GS::Array<API_Guid>& found,
                                  const GS::HashTable<API_Guid, bool>& selected);
bool SpecRule_ReadDefinition(const API_Guid& definitionGuid, API_PropertyDefinition& definition);
bool SpecRule_ReadElementFlag(const API_Guid& elemGuid, const API_Guid& definitionGuid, Spec::RuleFlagCheck& flag,
                              UInt8 origin);
void SpecFlagRecord_FromProperty(const API_Property& property, Spec::RuleFlagCheck& flag);
// Keeps, in order, the elements of the given database; no-op for an empty database id.
void SpecFilter(GS::Array<API_Guid>& elements, const API_DatabaseInfo& currentDb);
// Clears the GUID of an element the filter would drop.
void SpecFilter_One(API_Guid& elemGuid, const API_DatabaseInfo& currentDb);
