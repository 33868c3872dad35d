#pragma once
// Commands written in property descriptions: found, checked, described for display, and
// cached per property definition so that a description is read once per text.
#include "API/APIGuid.hpp"
#include "API/Properties.hpp"
#include "GS/Array.hpp"
#include "GS/HashTable.hpp"
#include "GS/UniString.hpp"

// One command found in a description.
struct ParsedPropertyCommand {
    GS::UniString commandType;  // the kind column of CommandPrefixes()
    GS::UniString fullCommand;  // prefix + parameters + "}"; an unclosed one runs to the end
    GS::UniString parameters;   // as written between prefix and "}"
    bool isValid = false;
    GS::UniString errorMessage;  // "", "braceend }" or "SyncString error"
};

// The display form of one valid synchronisation command.
struct SyncRuleInfo {
    GS::UniString commandType;
    GS::UniString fullCommand;
    GS::UniString parameters;
    GS::UniString sourceType;  // kind word of the parameter the rule names
    GS::UniString sourceName;
    GS::UniString targetType;  // only for "to{" and "to_sub{" rules
    GS::UniString targetName;
    GS::UniString formatString;
    GS::Array<GS::UniString> ignoreVals;  // "empty", "trim_empty", "def" first when set
    bool isValid = false;
    GS::UniString errorMessage;
    bool hasSub = false;
    bool hasGUID = false;
    GS::UniString guidSourceProperty;  // the link property of a GUID rule, as written
};

struct ParsedPropertyRules {
    GS::Array<SyncRuleInfo> syncRules;
    GS::Array<ParsedPropertyCommand> otherCommands;  // invalid Sync commands too
    GS::UniString remainingText;
    bool hasSyncRules = false;
    bool hasOtherCommands = false;
};

// The rule cache entry of one property definition.
struct PropertyRuleFlag {
    GS::UniString text;  // the description last parsed
    ParsedPropertyRules rules;
    bool hasRule = false;
};

// Definitions filed under each command kind their description carries.
using DefinitionsByKind = GS::HashTable<GS::UniString, GS::HashTable<API_Guid, API_PropertyDefinition>>;

// The commands of a description in text order, and the text outside them. A command written
// inside another's parameters is found too. False when the description holds none.
bool ParsePropertyCommands(const GS::UniString& description, GS::Array<ParsedPropertyCommand>& commands,
                           GS::UniString& remainingText);
ParsedPropertyRules ParsePropertyRules(const GS::UniString& description);
// Whether the definition carries a rule, from the property cache; the description is parsed
// again only when it changed, and the definition is filed under its command kinds.
bool GetPropertyRuleFlag(const API_PropertyDefinition& definition);

// "{@property:group/name}" gives "Property" and "group/name"; no known prefix leaves both empty.
void GetSourceTypeFromRawName(const GS::UniString& rawName, GS::UniString& kind, GS::UniString& name);
// The target a "to{" command names: "Property", "GDL", "Coord", "Classification", "Attrib"
// or "ID" with its name; anything else leaves both empty.
void GetTargetFromSyncCommand(const GS::UniString& command, GS::UniString& kind, GS::UniString& name);
