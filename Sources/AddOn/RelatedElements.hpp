#pragma once
// The selection and what belongs to it, rule definitions on selected elements, and the
// editability checks of the rule commands.
#include "API/APIGuid.hpp"
#include "API/Elements.hpp"
#include "API/Properties.hpp"
#include "GS/Array.hpp"
#include "GS/HashTable.hpp"
#include "GS/UniString.hpp"
#include "ParamValue.hpp"

class SyncSettings;

using RuleDefinitions = GS::HashTable<API_Guid, API_PropertyDefinition>;

void GetRelationsElement(const API_Guid& elemGuid, API_ElemTypeID elementType, const SyncSettings& syncSettings,
                         GS::Array<API_Guid>& guids, bool addRooms, bool addOpenings);
void GetRelationsElementByGuid(const API_Guid& elemGuid, const SyncSettings& syncSettings, GS::Array<API_Guid>& guids,
                               bool addRooms, bool addOpenings);
void GetRelationsElementByGuidAll(const API_Guid& elemGuid, const SyncSettings& syncSettings,
                                  GS::Array<API_Guid>& guids);

GS::Array<API_Guid> GetSelectedElements(bool assertIfNoSel, bool onlyEditable, const SyncSettings& syncSettings,
                                        bool addRelated, bool addRooms, bool addOpenings, bool addCurtainWallParts);
// Loads the settings afresh and passes addRelated for all four flags.
GS::Array<API_Guid> GetSelectedElements(bool assertIfNoSel, bool onlyEditable, bool addRelated);
GS::Array<API_Guid> GetSelectedElements(bool assertIfNoSel, bool onlyEditable, bool addRelated, bool addRooms,
                                        bool addOpenings, bool addCurtainWallParts);
GS::Array<API_Guid> GetSelectedElements(bool assertIfNoSel, bool onlyEditable, const SyncSettings& syncSettings,
                                        bool addRelated);

bool GetRuleFromSelected(const API_Guid& elemGuid, RuleDefinitions& definitions, const GS::UniString& keyword,
                         bool checkBrackets);
// One element: every element carrying one of its rule definitions replaces the array.
bool GetRulesFromSelection(GS::Array<API_Guid>& guids, RuleDefinitions& definitions, const GS::UniString& keyword,
                           bool checkBrackets);

void GetParentGUIDSectElem(const API_Guid& sectElemGuid, API_Guid& parentGuid, API_ElemTypeID& parentType);
bool GetParamValueForElement(const API_Guid& elemGuid, const GS::UniString& rawKey,
                             const ParamDictByElement& byElement, ParamValue& value);

bool IsElementHeadEditable(const API_Elem_Head& elemHead, const SyncSettings& syncSettings, bool checkType);
bool IsElementEditableWithType(const API_Guid& elemGuid, const SyncSettings& syncSettings, bool checkType,
                               API_ElemTypeID& elementType);
bool IsElementEditable(const API_Guid& elemGuid, const SyncSettings& syncSettings, bool checkType);

Int32 GetDefaultSyncMode();
GSErrCode GetFavoriteNamesByType(API_ElemTypeID elementType, short& count, GS::Array<GS::UniString>& names);

// ---- element families and rule carriers, shared with the synchronisation ----

bool IsElementTypeEnabled(API_ElemTypeID elementType, const SyncSettings& syncSettings);
// The elements that carry a valid value of any of the definitions.
void GetElementForPropertyDefinition(const RuleDefinitions& definitions, GS::Array<API_Guid>& guids);
