#pragma once
// Position numbers of one renumbering rule: elements are grouped by delimiter, state and
// criteria; each group gets one position, kept or the smallest free number, then padded.
#include <map>
#include <string>

#include "API/APIGuid.hpp"
#include "GS/Array.hpp"
#include "GS/Types.hpp"
#include "GS/UniString.hpp"
#include "ParamValue.hpp"

// One renumbering rule, keyed in the rule table by its flag property definition.
struct RenumRule {
    bool active = false;
    bool unbuilt = true;
    GS::UniString flagKey;
    GS::UniString positionKey;
    GS::UniString criteriaKey;
    GS::UniString delimiterKey;  // empty: one numbering sequence
    GS::UniString criteriaText;  // quoted criteria; empty when a property is named
    GS::UniString delimiterText;
    Int32 mode = 0;   // 0 none, 1 "null", 2 "allnull", 3 "space", 4 "allspace"
    Int32 width = 0;  // minimum width of padded numbers; 0 none
    GS::Array<API_Guid> elements;
    API_Guid flagDefinition;
    GS::UniString name;
    Int32 ignored = 0;
    Int32 skipped = 0;
    Int32 changed = 0;
    Int32 errors = 0;
};

using RenumRules = GS::HashTable<API_Guid, RenumRule>;

// Digit runs compare as numbers; the same order as the helpers' natural comparison.
int NaturalCompare_ReNum(const std::string& left, const std::string& right);

struct RenumNaturalLess {
    bool operator()(const std::string& a, const std::string& b) const { return NaturalCompare_ReNum(a, b) < 0; }
};

// One position; texts are UTF-8 bytes.
struct RenumPos {
    API_Guid element;
    std::string text;
    Int32 number = 0;
    bool hasNumber = false;
    std::string prefix;  // also receives the padding
    std::string suffix;
    GS::GSCharCode charCode = GS::CC_UTF8;

    void Compose();
    void Pad(const RenumPos& reference, Int32 mode, Int32 width);
    // Takes other when this is smaller in natural order.
    void KeepGreater(const RenumPos& other);
    ParamValue ToParamValue(const GS::UniString& rawKey);
};

struct RenumGroup {
    GS::Array<RenumPos> positions;  // one per element, in the rule's element order
    RenumPos assigned;
};

using RenumCriteriaGroups = std::map<std::string, RenumGroup, RenumNaturalLess>;
using RenumStateGroups = std::map<Int32, RenumCriteriaGroups>;
// Delimiter texts compare exactly here, so "01" and "1" are separate groups.
using RenumGrouping = std::map<std::string, RenumStateGroups>;
// Per delimiter (natural order): position text -> criteria text.
using RenumUsedTable = std::map<std::string, std::map<std::string, std::string, RenumNaturalLess>, RenumNaturalLess>;
// Per delimiter (natural order): criteria text -> its position.
using RenumRepresentatives = std::map<std::string, std::map<std::string, RenumPos, RenumNaturalLess>, RenumNaturalLess>;

enum RenumState : Int32 { RenumSkip = -1, RenumIgnore = 0, RenumKeep = 1, RenumNumber = 2 };

Int32 GetRenumState(const ParamValue& flag, const ParamValue& position);

RenumPos RenumPos_MostFrequent(const GS::Array<RenumPos>& positions);

// The smallest whole number not used under the delimiter; recorded as taken by the criteria.
RenumPos RenumPos_NextFree(RenumUsedTable& used, RenumRepresentatives& representatives, const std::string& delimiter,
                           const std::string& criteria);

// True when at least one element was grouped.
bool RenumRule_CollectPositions(RenumRule& rule, const ParamDictByElement& read, RenumGrouping& grouping,
                                bool& errorMark);

// Queues every changed position into write; errorMark tells whether an element had bad values.
void RenumRule_AssignPositions(RenumRule& rule, const ParamDictByElement& read, ParamDictByElement& write,
                               bool& errorMark);
