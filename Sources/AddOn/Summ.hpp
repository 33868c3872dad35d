#pragma once
// "Sum the selections": aggregates a value over elements by the "Sum{" rules of property
// descriptions and writes the result back into the rule property or a project-information value.
#include "API/APIGuid.hpp"
#include "API/Properties.hpp"
#include "GS/Array.hpp"
#include "GS/HashTable.hpp"
#include "GS/Types.hpp"
#include "GS/UniString.hpp"
#include "ParamValue.hpp"

class SyncSettings;

namespace SumKind {
constexpr Int32 Join = 1;
constexpr Int32 Sum = 2;
constexpr Int32 Min = 3;
constexpr Int32 Max = 4;
}  // namespace SumKind

namespace SumElements {
constexpr Int32 Selected = 1;
// Every element carrying the rule property; the target is a project-information value.
constexpr Int32 AllCarriers = 2;
}  // namespace SumElements

struct SumRule {
    GS::UniString targetKey;
    GS::UniString sourceKey;
    GS::UniString criterionKey;  // empty: one group
    GS::UniString delimiter = "; ";
    GS::UniString secondText;  // kept, never used
    Int32 kind = SumKind::Sum;
    Int32 elementMode = SumElements::Selected;
    GS::Array<API_Guid> elements;
    GS::UniString name;  // "group/name" of the rule property
    bool active = true;
    Int32 skipped = 0;
    Int32 written = 0;
};

using SumRules = GS::HashTable<API_Guid, SumRule>;

GSErrCode SumSelected(SyncSettings& syncSettings);

bool CollectSumValues(GS::Array<API_Guid>& elements, ParamDictByElement& writeDict);
bool GetSumRuleFromSelected(const GS::Array<API_Guid>& elements,
                            const GS::HashTable<API_Guid, API_PropertyDefinition>& definitions,
                            ParamDictByElement& readDict, SumRules& rules);
bool ParseSumRule(const API_PropertyDefinition& definition, SumRule& rule);
// Lets the user untick rules; false when cancelled or nothing stays chosen.
bool SelectSumRules(SumRules& rules, bool warning);
void Sum_OneRule(SumRule& rule, const ParamDictByElement& readDict, ParamDictByElement& writeDict);

// The summation rule definitions of the elements; an element alone is replaced by every element
// carrying its rules. Flag descriptions ("Sum_flag") are not rules.
bool GetSumRulesFromSelection(GS::Array<API_Guid>& elements,
                              GS::HashTable<API_Guid, API_PropertyDefinition>& definitions);
