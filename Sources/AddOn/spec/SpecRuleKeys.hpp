#pragma once
// Variant switches of a rule, acceptance and expansion of its groups, and the key sets that
// drive reading the source elements and the placed specification elements.
#include "API/APIGuid.hpp"
#include "GS/Array.hpp"
#include "GS/HashTable.hpp"
#include "GS/Types.hpp"
#include "GS/UniString.hpp"
#include "ParamValue.hpp"
#include "spec/SpecRecords.hpp"

// Keys with the value true.
using SpecKeySet = GS::HashTable<GS::UniString, bool>;

// The five variant flags from the (normalised) rule text.
void SpecRule_SetVariant(const GS::UniString& text, Spec::SpecRule& rule);
// rowCount: the array rows the group marks, 0 for none.
void GroupSpec_AddToRule(const Spec::GroupSpec& group, Int32 rowCount, Spec::SpecRule& rule);
// The keys read from the source elements and those written to the specification elements.
void SpecRule_CollectParamNames(const Spec::SpecRule& rule, SpecKeySet& readSet, SpecKeySet& writeSet);
// Read requests for the element readers.
void SpecRule_ExpandReadParams(const SpecKeySet& readSet, ParamDict& dict);
// The rule's write keys as empty read requests of each element.
void SpecRule_RequestWriteParams(const Spec::SpecRule& rule, const GS::Array<API_Guid>& elements,
                                 ParamDictByElement& requests);
