#pragma once
// Dimension texts rounded by the rules of the project-information value
// "{@info:addon_dimension_autotext}": "key - options; key - options; ...". The key is a pen
// number or a quoted text searched for in the dimension's layer name; the options are keywords
// (deletewall, resettext, checkcustom, classic) and "step, mark pen[, write][, formula]".
#include "GS/HashTable.hpp"
#include "GS/Types.hpp"
#include "GS/UniString.hpp"
#include "ParamValue.hpp"

class SyncSettings;

struct DimRule {
    Int16 dimPen = 0;  // compared with the dimension's pen; 0 for layer rules
    Int16 markPen = 0;  // given to segment texts the rule rewrote
    Int32 roundingStep = 0;  // millimetres; 0 or less counts as 1
    bool writeRounded = false;  // rounded texts may be written and obsolete custom texts reset
    bool deleteWall = false;
    bool resetText = false;
    bool checkCustom = false;
    bool classicRound = false;
    GS::UniString formula;  // references rewritten to keys; empty when none
    GS::UniString layerMatch;  // searched for in the layer name; empty for pen rules
    GS::UniString ruleKey;
    ParamDict formulaParams;  // one entry per reference of the formula
};

// By ruleKey: the layer text or the pen number.
using DimRules = GS::HashTable<GS::UniString, DimRule>;

// Files every accepted rule of the text under its key, the first rule of a key winning.
// True when at least one rule was filed; layerRules tells whether one of them is a layer rule.
bool ParseDimRules(DimRules& dimRules, const GS::UniString& text, bool& layerRules);
// One "key - options" rule; text that does not follow the format is rejected.
bool ParseDimRule(const GS::UniString& ruleText, DimRule& rule, bool& formulaHasReferences, bool& layerRule);

// Rounds dimension texts by the project's dimension rules.
void DimRoundAll(const SyncSettings& syncSettings, bool direct);
