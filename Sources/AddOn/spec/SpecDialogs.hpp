#pragma once
// What an interactive specification run shows: the choice of rules before reading, and the
// summary of what each rule created, modified and deleted.
#include "spec/SpecRecords.hpp"
#include "spec/SpecRunResult.hpp"

// True when accepted with at least one rule ticked; writes each listed rule's requested flag.
// A cancelled dialog changes no rule.
bool SpecRules_SelectDialog(SpecRuleTable& rules);
// Nothing without a result or when it holds neither rule names nor messages.
void SpecRun_ShowSummary(const SpecRuleTable& rules, const SpecRunResult* result);
