#pragma once
// The synchronisation rules of one property description turned into planned transfers between
// an element and its linked elements, with the extra values those transfers need read first.
#include "API/APIGuid.hpp"
#include "API/Properties.hpp"
#include "GS/Array.hpp"
#include "GS/Types.hpp"
#include "GS/UniString.hpp"
#include "ParamValue.hpp"

// One planned transfer; the engine keeps them per target element.
struct WriteData {
    API_Guid guidTo;    // null for a "to_sub{" rule until the engine names the sub-element
    API_Guid guidFrom;  // null for a "from_sub{" rule until the engine names the sub-element
    ParamValue paramFrom;
    ParamValue paramTo;
    GS::Array<GS::UniString> ignorevals;  // lower case
    bool ignoreEmpty = false;
    bool ignoreTrimEmpty = false;
    bool ignoreDefault = false;
    FormatString formatstring;
    bool toSub = false;
    bool fromSub = false;
};

// Appends one WriteData per accepted rule of the definition's description and registers what
// those rules need read in paramToRead (a key already there is kept). hasSub is set, never
// cleared, when a sub rule was read. subGuidDict holds the element's own "Sync_GUID" property
// values, which name the linked elements of "from_GUID{" and "to_GUID{" rules. A description
// marked "Sync_correct_flag" only registers that flag. True when anything was registered or
// planned. Rules that cannot be read are skipped silently. What a description's rules read
// as is remembered for the same element type, value type and switches; only GUID rules are
// read again for each element.
bool ParseSyncRule(const API_Guid& elemGuid, Int32 elemType, const API_PropertyDefinition& definition,
                   GS::Array<WriteData>& syncRules, ParamDictByElement& paramToRead, bool& hasSub, bool syncOn,
                   bool correctionOn, bool classOn, const ParamDict& subGuidDict);

// Forgets the remembered rule readings. Each synchronisation run starts with it; a call
// between runs may use what is remembered, as a reading depends on nothing else that changes.
void ClearSyncRuleCache();

// The key of a short reference: Property:Name, {Property:Name}, attribute:x, id, a bare GDL
// name or symb_pos_x; a full key stays as it is. The format suffix is dropped.
bool GetRawNameFromShortKey(const ValueContext& context, const GS::UniString& text, GS::UniString& rawName);

// A "from_GUID{link; rule}" or "to_GUID{link; rule}" text split into the reference of the
// link property and the plain rule "Sync_from{rule}" or "Sync_to{rule}". False unless the
// text holds exactly those two parts.
bool SplitGuidRule(GS::UniString ruleText, GS::UniString& linkReference, GS::UniString& plainRule,
                   bool& isFromGuid);
