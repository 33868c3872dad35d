/*
 * Finds elements that belong together and decides which of them may be edited. GetRelationsElement
 * picks the kind of relation by element type, under the switches in SyncSettings, and appends to
 * the caller's list; GetSelectedElements runs it over the selection and then removes repeats. The
 * rule functions collect property definitions whose description holds a keyword and can widen one
 * selected element to the elements that have a value for those properties. The remaining functions
 * look up values and parents and test whether an element may be changed.
 */
#include "RelatedElements.hpp"

#include "API/Classifications.hpp"
#include "API/ElementFilter.hpp"
#include "API/ElementMemo.hpp"
#include "API/ElementRecords.hpp"
#include "API/ErrorCodes.hpp"
#include "API/Favorites.hpp"
#include "API/Relations.hpp"
#include "API/Resources.hpp"
#include "API/Selection.hpp"
#include "DG/Dialogs.hpp"
#include "ElementParts.hpp"
#include "ElementTypes.hpp"
#include "GS/HashSet.hpp"
#include "MEPv1.hpp"
#include "ParamConvertHost.hpp"
#include "PropertyCache.hpp"
#include "Reporter.hpp"
#include "ResourceIds.hpp"
#include "SyncSettings.hpp"

namespace {

// Used both for the editability tests and for the openings of a wall, so connected windows and
// doors are held to the same conditions as the element itself.
constexpr API_ElemFilterFlags EditableFilter = 0x211;
constexpr GSErrCode NoSelection = APIERR_NOSEL;

// Adds the zones on the two sides of an element. A side without a zone has a null guid and is
// skipped. If both sides report the same zone it is added twice, as repeats are not filtered here.
void AppendZonesBeside(const API_Guid& elemGuid, GS::Array<API_Guid>& guids)
{
    API_WindowRelation relation;
    if (ACAPI_Element_GetRelations(elemGuid, API_ElemType(API_ZoneID), &relation) != NoError) return;
    if (relation.fromRoom != APINULLGuid) guids.Push(relation.fromRoom);
    if (relation.toRoom != APINULLGuid) guids.Push(relation.toRoom);
}

// Adds the root owner and the direct parent, as far as they are main elements. The host's return
// codes are not read; the start values, a null guid and API_SubElem, add nothing unless the calls
// replace them.
void AppendHierarchicalOwners(const API_Guid& elemGuid, GS::Array<API_Guid>& guids)
{
    API_HierarchicalElemType rootKind = API_SubElem;
    API_Guid root = APINULLGuid;
    const API_HierarchicalOwnerType rootOwner = API_RootHierarchicalOwner;
    ACAPI_HierarchicalEditing_GetHierarchicalElementOwner(&elemGuid, &rootOwner, &rootKind, &root);
    API_HierarchicalElemType parentKind = API_SubElem;
    API_Guid parent = APINULLGuid;
    const API_HierarchicalOwnerType parentOwner = API_ParentHierarchicalOwner;
    ACAPI_HierarchicalEditing_GetHierarchicalElementOwner(&elemGuid, &parentOwner, &parentKind, &parent);
    if (root != APINULLGuid && rootKind == API_MainElem) guids.Push(root);
    // When the direct parent is also the root, it has been dealt with above, and leaving here
    // keeps it from being listed twice.
    if (parent == root || parent == APINULLGuid) return;
    if (parentKind == API_MainElem) guids.Push(parent);
}

// Windows and doors are asked for separately, and a failure for one type still lets the other be
// added.
void AppendConnectedOpenings(const API_Guid& wallGuid, GS::Array<API_Guid>& guids)
{
    for (const API_ElemTypeID type : {API_WindowID, API_DoorID}) {
        GS::Array<API_Guid> connected;
        if (ACAPI_Element_GetConnectedElements(wallGuid, API_ElemType(type), &connected, EditableFilter,
                                               APINULLGuid) != NoError)
            continue;
        for (const API_Guid& guid : connected) guids.Push(guid);
    }
}

void AppendSegments(const API_Guid& elemGuid, API_ElemTypeID type, GS::Array<API_Guid>& guids)
{
    API_Element element;
    element.header.guid = elemGuid;
    const GSErrCode err = ACAPI_Element_Get(&element);
    if (err != NoError) {
        report_error("GetRelationsElement", "ACAPI_Element_Get", err, elemGuid);
        return;
    }
    // Anything that is not a column is read as a beam, so the caller must pass one of these two
    // types.
    const UInt32 segments = type == API_ColumnID ? element.column.nSegments : element.beam.nSegments;
    if (segments == 0) return;
    API_ElementMemo memo;
    // The mask asks for just one kind of segment, so of the two loops below only the one for that
    // kind has entries to add.
    const UInt64 mask = type == API_ColumnID ? APIMemoMask_ColumnSegment : APIMemoMask_BeamSegment;
    if (ACAPI_Element_GetMemo(elemGuid, &memo, mask) == NoError) {
        for (const API_ColumnSegmentType& segment : memo.columnSegments) guids.Push(segment.head.guid);
        for (const API_BeamSegmentType& segment : memo.beamSegments) guids.Push(segment.head.guid);
    }
    // The memo is released whether or not it could be read, and only after the guids have been
    // taken from it.
    ACAPI_DisposeElemMemoHdls(&memo);
}

void AppendRoomContents(const API_Guid& zoneGuid, const SyncSettings& syncSettings, GS::Array<API_Guid>& guids)
{
    API_RoomRelation relation;
    if (ACAPI_Element_GetRelations(zoneGuid, API_ElemType(API_ZoneID), &relation) != NoError) return;
    // These types are collected for a zone in any case; the settings below only add further
    // groups. The order of the list is also the order in which the guids are appended.
    GS::Array<API_ElemTypeID> types = {API_ObjectID, API_LampID, API_StairID, API_RiserID, API_TreadID,
                                       API_StairStructureID};
    if (syncSettings.GetWallS())
        for (API_ElemTypeID t : {API_WallID, API_SlabID, API_ColumnID, API_BeamID, API_RoofID, API_ShellID, API_MorphID})
            types.Push(t);
    if (syncSettings.GetWidoS())
        for (API_ElemTypeID t : {API_WindowID, API_DoorID, API_SkylightID}) types.Push(t);
    if (syncSettings.GetCwallS()) types.Push(API_CurtainWallID);
    for (API_ElemTypeID type : types) {
        const GS::Array<API_Guid>* related = relation.elementsGroupedByType.GetPtr(type);
        // A type that has no elements in the zone has no group in the table, which is no error.
        if (related == nullptr) continue;
        for (const API_Guid& guid : *related) guids.Push(guid);
    }
    // The release has to follow the loop, because related points into the relation's own table.
    ACAPI_DisposeRoomRelationHdls(&relation);
}

// Relies on the curtain wall part types following one another in the host's enumeration, with both
// ends included.
bool IsCurtainWallPart(API_ElemTypeID type)
{
    return type >= API_CurtainWallSegmentID && type <= API_CurtainWallAccessoryID;
}

}  // namespace

// Appends to guids without clearing it and without removing repeats, so results of several calls
// can be gathered in one list. The element itself is not added by this function. With the setting
// for its type switched off, the list stays as it is.
void GetRelationsElement(const API_Guid& elemGuid, API_ElemTypeID elementType, const SyncSettings& syncSettings,
                         GS::Array<API_Guid>& guids, bool addRooms, bool addOpenings)
{
    const bool wallS = syncSettings.GetWallS();
    const bool widoS = syncSettings.GetWidoS();
    const bool objS = syncSettings.GetObjS();
    const bool cwallS = syncSettings.GetCwallS();
    (void)wallS;
    switch (elementType) {
        case API_ExternalElemID:
            if (objS) {
                // The parts list replaces only its own output; what the caller holds stays.
                GS::Array<API_Guid> parts;
                MEPv1::GetRelatedElements(elemGuid, parts);
                for (const API_Guid& part : parts) guids.Push(part);
            }
            return;
        case API_WallID:
            // Two switches must agree here: the setting for windows and doors, and the caller's
            // addOpenings.
            if (widoS && addOpenings) AppendConnectedOpenings(elemGuid, guids);
            return;
        case API_ColumnID:
        case API_BeamID:
            // Segments of columns and beams depend on the curtain wall setting, not on the wall
            // setting.
            if (cwallS) AppendSegments(elemGuid, elementType, guids);
            return;
        case API_WindowID:
        case API_DoorID:
            if (!widoS) return;
            // For windows and doors the zones are added whatever addRooms says; that flag counts
            // for zones and for curtain wall parts.
            AppendZonesBeside(elemGuid, guids);
            AppendHierarchicalOwners(elemGuid, guids);
            return;
        case API_ZoneID:
            // A zone needs the object setting as well as addRooms. The settings are passed on
            // because they also decide which element types inside the zone are listed.
            if (objS && addRooms) AppendRoomContents(elemGuid, syncSettings, guids);
            return;
        case API_CurtainWallID:
            if (cwallS) GetCurtainWallPartGuids(elemGuid, guids);
            return;
        case API_RailingID:
            if (cwallS) GetStairRailingPartGuids(elemGuid, guids);
            return;
        default:
            // All remaining types end here unless they are parts of a curtain wall. For a part the
            // search goes upwards, to its owners, and with addRooms to the zones beside it.
            if (!IsCurtainWallPart(elementType) || !cwallS) return;
            if (addRooms) AppendZonesBeside(elemGuid, guids);
            AppendHierarchicalOwners(elemGuid, guids);
            return;
    }
}

// For callers that have only the guid. If the type can't be found, guids stays unchanged and the
// failure is not passed on.
void GetRelationsElementByGuid(const API_Guid& elemGuid, const SyncSettings& syncSettings, GS::Array<API_Guid>& guids,
                               bool addRooms, bool addOpenings)
{
    API_ElemTypeID type = API_ZombieElemID;
    if (GetTypeByGUID(elemGuid, type) != NoError) return;
    GetRelationsElement(elemGuid, type, syncSettings, guids, addRooms, addOpenings);
}

void GetRelationsElementByGuidAll(const API_Guid& elemGuid, const SyncSettings& syncSettings,
                                  GS::Array<API_Guid>& guids)
{
    GetRelationsElementByGuid(elemGuid, syncSettings, guids, true, true);
}

// Returns the selected elements and, on request, those related to them, without repeats. If the
// selection can't be read the result is empty. assertIfNoSel only decides whether the user sees a
// message; it does not change what is returned.
GS::Array<API_Guid> GetSelectedElements(bool assertIfNoSel, bool onlyEditable, const SyncSettings& syncSettings,
                                        bool addRelated, bool addRooms, bool addOpenings, bool addCurtainWallParts)
{
    const GS::UniString message = GetMessageText(6);
    API_SelectionInfo selectionInfo;
    GS::Array<API_Neig> selNeigs;
    const GSErrCode err = ACAPI_Selection_Get(&selectionInfo, &selNeigs, onlyEditable, true);
    GS::Array<API_Guid> guids;
    // An empty selection may show itself as an error code or as an empty type in the info, so both
    // are tested.
    if ((err == NoSelection || selectionInfo.typeID == API_SelEmpty) && assertIfNoSel)
        DGAlert(DG_ERROR, "Error", message, GS::UniString(), "Ok");
    if (err != NoError) return guids;
    for (const API_Neig& neig : selNeigs) {
        // The selected element is listed before its type is known, so one whose type can't be
        // found still appears in the result, just without relations.
        guids.Push(neig.guid);
        if (!addRelated && !addCurtainWallParts) continue;
        API_ElemType type;
        API_ElemTypeID typeId = API_ZombieElemID;
        // The type comes from the selection entry if possible. The guid is looked up only when
        // that fails or gives no type.
        if (ACAPI_Element_NeigIDToElemType(neig.neigID, type) == NoError && type.typeID != API_ZombieElemID) {
            typeId = type.typeID;
        } else if (neig.guid == APINULLGuid || GetTypeByGUID(neig.guid, typeId) != NoError) {
            continue;
        }
        // With addCurtainWallParts alone, only curtain walls are expanded. addRelated expands
        // every selected element whose type is known.
        if (addRelated || typeId == API_CurtainWallID)
            GetRelationsElement(neig.guid, typeId, syncSettings, guids, addRooms, addOpenings);
    }
    // An element can be both selected and related: a wall selected along with its own window
    // brings that window in twice.
    MakeGuidsUnique(guids);
    return guids;
}

// Loads the settings itself, and one flag stands for all four kinds of additions. Callers that
// already hold settings can use the overload that takes them.
GS::Array<API_Guid> GetSelectedElements(bool assertIfNoSel, bool onlyEditable, bool addRelated)
{
    SyncSettings syncSettings;
    syncSettings.Load(true);
    return GetSelectedElements(assertIfNoSel, onlyEditable, syncSettings, addRelated, addRelated, addRelated,
                               addRelated);
}

// Also loads the settings, but leaves rooms, openings and curtain wall parts to be chosen one by
// one.
GS::Array<API_Guid> GetSelectedElements(bool assertIfNoSel, bool onlyEditable, bool addRelated, bool addRooms,
                                        bool addOpenings, bool addCurtainWallParts)
{
    SyncSettings syncSettings;
    syncSettings.Load(true);
    return GetSelectedElements(assertIfNoSel, onlyEditable, syncSettings, addRelated, addRooms, addOpenings,
                               addCurtainWallParts);
}

GS::Array<API_Guid> GetSelectedElements(bool assertIfNoSel, bool onlyEditable, const SyncSettings& syncSettings,
                                        bool addRelated)
{
    return GetSelectedElements(assertIfNoSel, onlyEditable, syncSettings, addRelated, addRelated, addRelated,
                               addRelated);
}

// Adds the element's matching definitions to those already collected. The result tells whether
// definitions holds anything at all, so after an earlier find it can be true although this element
// added nothing.
bool GetRuleFromSelected(const API_Guid& elemGuid, RuleDefinitions& definitions, const GS::UniString& keyword,
                         bool checkBrackets)
{
    GS::Array<API_PropertyDefinition> all;
    const GSErrCode err = ACAPI_Element_GetPropertyDefinitions(elemGuid, API_PropertyDefinitionFilter_All, all);
    if (err != NoError) {
        report_error("GetRuleFromSelected", "ACAPI_Element_GetPropertyDefinitions", err, elemGuid);
        return false;
    }
    if (all.IsEmpty()) {
        report_error("GetRuleFromSelected", "PropertyDefinition empty", NoError, elemGuid);
        return false;
    }
    for (const API_PropertyDefinition& definition : all) {
        const GS::UniString& description = definition.description;
        if (description.IsEmpty() || !description.Contains(keyword)) continue;
        // A keyword standing only inside its flag's name ("Sum" in "Sum_flag") marks the flag
        // property, not a rule.
        if (description.Count(keyword) == description.Count(keyword + "_flag")) continue;
        // Only the presence of each bracket is tested, not their order or number. A definition
        // without one is reported and left out, and the others are still examined.
        if (checkBrackets && !description.Contains('{')) {
            report_error("GetRuleFromSelected", definition.name + " Check the opening bracket, there should be {",
                         APIERR_GENERAL, APINULLGuid);
            continue;
        }
        if (checkBrackets && !description.Contains('}')) {
            report_error("GetRuleFromSelected", definition.name + " Check the closing bracket, there should be }",
                         APIERR_GENERAL, APINULLGuid);
            continue;
        }
        // Several elements can share a definition. The first copy is kept, so each guid stands in
        // the table once.
        if (!definitions.ContainsKey(definition.guid)) definitions.Add(definition.guid, definition);
    }
    return !definitions.IsEmpty();
}

// What happens to guids depends on its size. A single element is replaced by the elements that
// have a value for its rules; a longer list keeps its elements and only loses repeats. Definitions
// already in the table are kept and count towards the result.
bool GetRulesFromSelection(GS::Array<API_Guid>& guids, RuleDefinitions& definitions, const GS::UniString& keyword,
                           bool checkBrackets)
{
    if (guids.GetSize() == 1) {
        GetRuleFromSelected(guids[0], definitions, keyword, checkBrackets);
        // Leaving before the list is cleared lets the caller keep the one guid when no rule was
        // found.
        if (definitions.IsEmpty()) return false;
        // The search below appends, so the list is emptied first. The element started from comes
        // back only if the search finds it.
        guids.Clear();
        GetElementForPropertyDefinition(definitions, guids);
        return !definitions.IsEmpty();
    }
    MakeGuidsUnique(guids);
    for (const API_Guid& guid : guids) GetRuleFromSelected(guid, definitions, keyword, checkBrackets);
    return !definitions.IsEmpty();
}

void GetParentGUIDSectElem(const API_Guid& sectElemGuid, API_Guid& parentGuid, API_ElemTypeID& parentType)
{
    // Both outputs are reset first, so after any failure the caller sees a null guid and
    // API_ZombieElemID, not values from an earlier call.
    parentGuid = APINULLGuid;
    parentType = API_ZombieElemID;
    API_Element element;
    element.header.guid = sectElemGuid;
    const GSErrCode err = ACAPI_Element_Get(&element);
    // A section element without a parent is treated like a failed read. In that case the reported
    // code is NoError.
    if (err != NoError || element.sectElem.parentGuid == APINULLGuid) {
        report_error("GetParentGUIDSectElem", "ACAPI_Element_Get", err, sectElemGuid);
        return;
    }
    parentGuid = element.sectElem.parentGuid;
    parentType = element.sectElem.parentType.typeID;
}

// Gives false alike for an element without a dictionary, a missing key and an invalid entry, and
// value is written only on success.
bool GetParamValueForElement(const API_Guid& elemGuid, const GS::UniString& rawKey,
                             const ParamDictByElement& byElement, ParamValue& value)
{
    const ParamDict* dict = byElement.GetPtr(elemGuid);
    if (dict == nullptr) return false;
    const ParamValue* found = dict->GetPtr(rawKey);
    if (found == nullptr || !found->isValid) return false;
    value = *found;
    return true;
}

// For callers that already hold the header. Elements that came in through a hotlink are refused,
// and the checks on the header come before the call to the host's filter.
bool IsElementHeadEditable(const API_Elem_Head& elemHead, const SyncSettings& syncSettings, bool checkType)
{
    if (elemHead.guid == APINULLGuid || elemHead.hotlinkGuid != APINULLGuid) return false;
    if (checkType && !IsElementTypeEnabled(elemHead.type.typeID, syncSettings)) return false;
    return ACAPI_Element_Filter(elemHead.guid, EditableFilter);
}

bool IsElementEditableWithType(const API_Guid& elemGuid, const SyncSettings& syncSettings, bool checkType,
                               API_ElemTypeID& elementType)
{
    if (elemGuid == APINULLGuid || !ACAPI_Element_Filter(elemGuid, EditableFilter)) return false;
    API_Elem_Head head;
    head.guid = elemGuid;
    if (ACAPI_Element_GetHeader(&head) != NoError) return false;
    if (head.hotlinkGuid != APINULLGuid) return false;
    // The type is handed out before the settings are consulted, so a caller gets it even when the
    // answer is false because the type is switched off. After the earlier refusals elementType is
    // unchanged.
    elementType = head.type.typeID;
    return !checkType || IsElementTypeEnabled(elementType, syncSettings);
}

bool IsElementEditable(const API_Guid& elemGuid, const SyncSettings& syncSettings, bool checkType)
{
    API_ElemTypeID type = API_ZombieElemID;
    return IsElementEditableWithType(elemGuid, syncSettings, checkType, type);
}

Int32 GetDefaultSyncMode() { return 2; }

GSErrCode GetFavoriteNamesByType(API_ElemTypeID elementType, short& count, GS::Array<GS::UniString>& names)
{
    return ACAPI_Favorite_GetNum(API_ElemType(elementType, APIVarId_Generic), &count, &names);
}

// Assigns each type number to one of four settings and returns that setting. The groups do not
// overlap, and a number in none of them counts as switched off: 5 follows GetWidoS, while 11 gives
// false. The ranges depend on the numbering of the host's enumeration, so a new type has to be
// added here to be enabled.
bool IsElementTypeEnabled(API_ElemTypeID elementType, const SyncSettings& syncSettings)
{
    const Int32 t = elementType;
    if ((t >= 1 && t <= 3) || (t >= 8 && t <= 10) || t == 43 || t == 45 || t == 70 || t == 71)
        return syncSettings.GetWallS();
    if (t == 4 || t == 5 || t == 44 || t == 72) return syncSettings.GetWidoS();
    if (t == 6 || t == 7 || t == 17 || (t >= 47 && t <= 50) || t == 150) return syncSettings.GetObjS();
    if ((t >= 37 && t <= 42) || (t >= 51 && t <= 69)) return syncSettings.GetCwallS();
    return false;
}

// Takes the elements of each classification a definition is available for and appends those whose
// property value converts to a valid one. Failures of single classifications or elements are
// reported and skipped. The list is not cleared, and guids already in it are not checked for
// repeats.
void GetElementForPropertyDefinition(const RuleDefinitions& definitions, GS::Array<API_Guid>& guids)
{
    const ValueContext context = GetPropertyValueContext();
    // Kept across all definitions, so an element that has values for two of them is appended once.
    GS::HashSet<API_Guid> listed;
    for (const auto& entry : definitions) {
        const API_PropertyDefinition& definition = entry.value;
        // Renewed for each definition: an element found under two of its classifications is
        // queried once. The array beside it keeps the order in which elements were found, which
        // the set need not do.
        GS::HashSet<API_Guid> candidates;
        GS::Array<API_Guid> ordered;
        for (const API_Guid& item : definition.availability) {
            GS::Array<API_Guid> elements;
            const GSErrCode err = ACAPI_Element_GetElementsWithClassification(item, elements);
            if (err != NoError) {
                report_error("GetElementForPropertyDefinition", "ACAPI_Element_GetElementsWithClassification", err,
                             APINULLGuid);
                continue;
            }
            for (const API_Guid& guid : elements)
                if (candidates.Add(guid)) ordered.Push(guid);
        }
        for (const API_Guid& guid : ordered) {
            GS::Array<API_Property> properties;
            const GSErrCode err = ACAPI_Element_GetPropertyValues(guid, {definition}, properties);
            if (err != NoError) {
                report_error("GetElementForPropertyDefinition", "ACAPI_Element_GetPropertyValues", err, guid);
                continue;
            }
            for (const API_Property& property : properties) {
                ParamValue value;
                // The element is marked as listed last, after its value has passed. If it were
                // marked earlier, an element without a value for one definition would be lost for
                // the next one that does have a value.
                if (ConvertToParamValue(context, value, property) && value.isValid && listed.Add(guid))
                    guids.Push(guid);
            }
        }
    }
}
