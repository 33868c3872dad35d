#pragma once
// Dimension texts rounded by the rules of the project-information value
// "{@info:addon_dimension_autotext}": "key - options; key - options; ...". The key is a pen
// number or a quoted text searched for in the dimension's layer name; the options are keywords
// (deletewall, resettext, checkcustom, classic) and "step, mark pen[, write][, formula]".
#include "API/APIGuid.hpp"
#include "API/Elements.hpp"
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
bool ParseDimRules(const ValueContext& context, DimRules& dimRules, const GS::UniString& text, bool& layerRules);
// One "key - options" rule; text that does not follow the format is rejected.
bool ParseDimRule(const ValueContext& context, const GS::UniString& ruleText, DimRule& rule,
                  bool& formulaHasReferences, bool& layerRule);

// Rounds dimension texts by the project's dimension rules, when it has any. Each changed
// dimension is one undo step "Change dimension text"; direct writes without one.
void DimRoundAll(const SyncSettings& syncSettings, bool direct);
// Every element of the type passing the filter; true when the user cancelled.
bool DimRoundByType(API_ElemTypeID elementType, const SyncSettings& syncSettings, bool direct);
// Rewrites the segment texts and pens of one dimension; the host's error code, 0 also when
// there is nothing to do.
GSErrCode DimAutoRound(const API_Guid& elemGuid, const SyncSettings& syncSettings, bool direct);

// What DimParse asks for a segment's text and pen.
enum DimTextAction : short { DimText_None = 0, DimText_Rounded = 1, DimText_Formula = 2, DimText_Measured = 3 };
enum DimPenAction : short { DimPen_None = 0, DimPen_Mark = 1, DimPen_Dimension = 2 };

// One segment under one rule: measured value in metres, the element both its ends lie on (or
// null), its content type (0 measured, 1 custom) and shown text. values, when given, are the
// formula's values read for that element. True when there is a text or a pen action.
bool DimParse(const ValueContext& context, double measured, const API_Guid& elemGuid, Int32 contentType,
              const GS::UniString& current, GS::UniString& newText, short& textAction, short& penAction,
              const DimRule& rule, const ParamDict* values);

// DimAutoRound for an element that passes the dimension filter and, with checkType, is a dimension.
GSErrCode DimAutoRoundElement(const API_Guid& elemGuid, const SyncSettings& syncSettings, bool checkType);
