/*
 * Ties elements to a parent by the parent's GUID, kept in text properties whose description
 * contains "Sync_GUID", and shows the elements so tied. SyncGetSubelements reads the links from
 * the elements that carry them, SyncGetParentelement searches the project for carriers that name
 * given parents, and both fill a map from parent to linked elements with their visibility.
 * SetSubelement queues new links through LinkSubelementsToParent and writes them in one undo step.
 * ShowSubelement tries the first direction, then the second, unhides layers where needed, sorts
 * the hits by where they lie and selects them.
 */
#include "LinkedElements.hpp"

#include "API/Classifications.hpp"
#include "API/Database.hpp"
#include "API/ElementFilter.hpp"
#include "API/Environment.hpp"
#include "API/Navigation.hpp"
#include "API/Properties.hpp"
#include "API/Resources.hpp"
#include "API/Selection.hpp"
#include "API/Undo.hpp"
#include "CommonFunction.hpp"
#include "ElementGeometry.hpp"
#include "ElementTypes.hpp"
#include "ElementsReadWrite.hpp"
#include "Helpers.hpp"
#include "ParamDict.hpp"
#include "PropertyCache.hpp"
#include "RelatedElements.hpp"
#include "Reporter.hpp"
#include "ResourceIds.hpp"
#include "Sync.hpp"
#include "SyncDialogs.hpp"
#include "SyncSettings.hpp"

namespace {

// On a visible layer, shown by the renovation filter and by the structure display.
constexpr API_ElemFilterFlags VisibleFilter =
    APIFilt_OnVisibleLayer | APIFilt_VisibleByRenovation | APIFilt_InStructureDisplay;

// ShowSubelement adds the link status to this number, so the LinkStatus values and the order of
// the message texts have to stay in step.
constexpr Int32 MessageNotFound = 34;  // 35 and 36 follow it by status
constexpr Int32 MessageOtherFloor = 37;
constexpr Int32 MessageHidden = 38;
constexpr Int32 MessageFound = 39;
constexpr Int32 MessageNothingToSelect = 40;
constexpr Int32 MessageMissing = 48;


bool IsVisible(const API_Guid& elemGuid) { return ACAPI_Element_Filter(elemGuid, VisibleFilter); }

// The marker is looked for in the description, not in the name. An empty filter accepts any link
// definition; otherwise the description must contain both texts.
bool IsLinkDefinition(const API_PropertyDefinition& definition, const GS::UniString& filter)
{
    return definition.description.Contains("Sync_GUID") && (filter.IsEmpty() || definition.description.Contains(filter));
}

// The GUIDs a link text names; parts that are not GUIDs, and the null GUID, are dropped.
GS::Array<API_Guid> LinkedGuids(const GS::UniString& text)
{
    GS::Array<API_Guid> guids;
    GS::Array<GS::UniString> parts;
    // One property can hold several links, separated by semicolons. Their order and any repeats
    // are kept; AddLink drops the repeats.
    SplitText(text, ";", parts, true);
    for (const GS::UniString& part : parts) {
        const API_Guid guid = APIGuidFromString(part);
        if (guid != APINULLGuid) guids.Push(guid);
    }
    return guids;
}

// Creates the parent's entry when it is new. The visibility stored is that of the linked element,
// not of the parent, and it is tested only once per pair, so it shows the state at the time of
// collection.
void AddLink(LinkMap& links, const API_Guid& parent, const API_Guid& linked)
{
    GS::HashTable<API_Guid, bool>& linkedElements = links[parent];
    if (!linkedElements.ContainsKey(linked)) linkedElements.Add(linked, IsVisible(linked));
}

// Reading the header serves as the test: a link text may still name an element that has since been
// deleted.
bool ElementExists(const API_Guid& elemGuid)
{
    API_Elem_Head head;
    head.guid = elemGuid;
    return ACAPI_Element_GetHeader(&head) == NoError;
}

// Text-valued link definitions by the classification items they are available for.
GS::HashTable<API_Guid, GS::Array<API_Guid>> LinkDefinitionsByItem(const GS::UniString& filter)
{
    // The host is later asked for elements by classification item, so the availability lists are
    // turned round here: a definition available for items A and B is filed under both. Definitions
    // of other value types are left out because AddLinksOfElement reads the text member.
    GS::HashTable<API_Guid, GS::Array<API_Guid>> byItem;
    for (const auto& entry : PropertyCache::Instance().propertyDict) {
        const API_PropertyDefinition& definition = DefinitionOf(entry.value);
        if (definition.valueType != API_PropertyStringValueType || !IsLinkDefinition(definition, filter)) continue;
        for (const API_Guid& item : definition.availability) {
            GS::Array<API_Guid>& definitions = byItem[item];
            if (!definitions.Contains(definition.guid)) definitions.Push(definition.guid);
        }
    }
    return byItem;
}

// Files x under every parent of links that its link values name; true when one did.
bool AddLinksOfElement(const API_Guid& x, const GS::Array<API_Guid>& definitions, LinkMap& links)
{
    GS::Array<API_Property> properties;
    const GSErrCode err = ACAPI_Element_GetPropertyValuesByGuid(x, definitions, properties);
    if (err != NoError) {
        report_error("SyncGetParentelement", "ACAPI_Element_GetPropertyValuesByGuid", err, x);
        return false;
    }
    bool found = false;
    for (const API_Property& property : properties) {
        // A default value was not set on the element itself, so it does not count as a link.
        if (property.status != API_Property_HasValue || property.isDefault) continue;
        const GS::UniString& text = property.value.singleVariant.variant.uniStringValue;
        if (text.IsEmpty()) continue;
        for (const API_Guid& parent : LinkedGuids(text)) {
            // The caller has entered the wanted parents beforehand. Without this test AddLink
            // would create entries for parents nobody asked about.
            if (!links.ContainsKey(parent)) continue;
            AddLink(links, parent, x);
            found = true;
        }
    }
    return found;
}

// When the header cannot be read, the result carries the GUID alone. The GUID is set again after
// ElemTypeToNeig, so it holds whatever that call does to the structure.
API_Neig NeigOf(const API_Guid& elemGuid)
{
    API_Neig neig;
    neig.guid = elemGuid;
    API_Elem_Head head;
    head.guid = elemGuid;
    if (ACAPI_Element_GetHeader(&head) == NoError) ElemTypeToNeig(neig, head);
    neig.guid = elemGuid;
    return neig;
}

// The selection as the commands take it: labels dropped, section elements replaced by what
// they stand for.
GS::Array<API_Guid> ElementsToShowFor(const GS::Array<API_Guid>& selection)
{
    GS::Array<API_Guid> elements;
    for (const API_Guid& guid : selection) {
        API_ElemTypeID type = API_ZombieElemID;
        // An element whose type cannot be read is dropped together with the labels.
        if (GetTypeByGUID(guid, type) != NoError || type == API_LabelID) continue;
        if (type != API_SectElemID) {
            elements.Push(guid);
            continue;
        }
        API_Guid parent;
        API_ElemTypeID parentType = API_ZombieElemID;
        GetParentGUIDSectElem(guid, parent, parentType);
        if (parent != APINULLGuid) elements.Push(parent);
    }
    return elements;
}

// The elements of the selection that may be tied to parent. The parent itself is left out, so that
// no element links to itself, and labels, dimensions and types disabled in the settings are
// dropped. Section elements are replaced by what they stand for.
GS::Array<API_Guid> SubelementsOf(const GS::Array<API_Guid>& selection, const API_Guid& parent,
                                  const SyncSettings& syncSettings)
{
    GS::Array<API_Guid> subelements;
    for (const API_Guid& guid : selection) {
        API_ElemTypeID type = API_ZombieElemID;
        if (!IsElementEditableWithType(guid, syncSettings, false, type) || type == API_LabelID) continue;
        if (type == API_SectElemID) {
            API_Guid standsFor;
            API_ElemTypeID standsForType = API_ZombieElemID;
            GetParentGUIDSectElem(guid, standsFor, standsForType);
            if (standsFor != APINULLGuid && standsFor != parent) subelements.Push(standsFor);
            continue;
        }
        if (type != API_DimensionID && guid != parent && IsElementTypeEnabled(type, syncSettings))
            subelements.Push(guid);
    }
    return subelements;
}

// What one run of ShowSubelement found.
struct ShowCounts {
    Int32 total = 0;
    // Elements counted here are still selected, unlike the missing and the hidden ones.
    Int32 elsewhere = 0;
    Int32 missing = 0;
    Int32 hidden = 0;
};

struct CurrentView {
    API_DatabaseInfo database;
    bool isFloorPlan = false;
    bool isNot3D = false;
    GS::UniString name;
};

// If the host gives no database, both flags stay false, and PlaceElement then treats each element
// as lying in the current view.
CurrentView ReadCurrentView()
{
    CurrentView view;
    const GSErrCode err = ACAPI_Database_GetCurrentDatabase(&view.database);
    if (err != NoError) {
        report_error("SyncShowSubelement", "APIDb_GetCurrentDatabaseID", err, APINULLGuid);
        return view;
    }
    view.isFloorPlan = view.database.typeID == APIWind_FloorPlanID;
    view.isNot3D = view.database.typeID != APIWind_3DModelID;
    view.name = GetDatabaseKindName(view.database);
    return view;
}

void ReportShow(const GS::UniString& message, GSErrCode err, const API_Guid& elemGuid)
{
    report_error("ShowSubelement", message, err, elemGuid);
}

// Shows the layer of a hidden element; false (with its report line) when it stays hidden.
bool RepairVisibility(const API_Guid& elemGuid, ShowCounts& counts)
{
    API_Elem_Head head;
    head.guid = elemGuid;
    const GSErrCode err = ACAPI_Element_GetHeader(&head);
    // A failing header read is taken to mean that the element is gone while the link to it
    // remains.
    if (err != NoError) {
        ReportShow("Has been delete", err, elemGuid);
        ++counts.missing;
        return false;
    }
    // A layer change is a change of the project: the host accepts it only in an undo step.
    if (!ACAPI_Element_Filter(elemGuid, APIFilt_OnVisibleLayer))
        ACAPI_CallUndoableCommand("ShowSubelement", [&]() -> GSErrCode {
            UnhideUnlockElementLayerOfHead(head);
            return NoError;
        });
    // The filters are asked anew, because the layer may have stayed hidden or another filter may
    // hide the element. Only the layer is ever changed here; renovation and structure display are
    // just named as the cause, the first one found.
    const char* cause = nullptr;
    if (!ACAPI_Element_Filter(elemGuid, APIFilt_OnVisibleLayer))
        cause = "Element hide by Layer";
    else if (!ACAPI_Element_Filter(elemGuid, APIFilt_VisibleByRenovation))
        cause = "Element hide by Renovation";
    else if (!ACAPI_Element_Filter(elemGuid, APIFilt_InStructureDisplay))
        cause = "Element hide by StructureDisplay";
    if (cause == nullptr) return true;
    ReportShow(cause, NoError, elemGuid);
    ++counts.hidden;
    return false;
}

// Where a visible element lies: on another story or in another database it also becomes a
// row of the dialog.
void PlaceElement(const API_Guid& elemGuid, const CurrentView& view, GS::Array<API_Guid>& toSelect,
                  GS::Array<SyncDialogs::OtherDbTarget>& targets, ShowCounts& counts)
{
    // Done before any test, so elements on another story or in another database join the selection
    // too.
    toSelect.Push(elemGuid);
    // Stories matter only on the floor plan. The return below keeps such an element from being
    // counted a second time by the database test.
    if (view.isFloorPlan && !ACAPI_Element_Filter(elemGuid, APIFilt_OnCurrentStory)) {
        API_Elem_Head head;
        head.guid = elemGuid;
        if (ACAPI_Element_GetHeader(&head) == NoError) {
            SyncDialogs::AddOtherDbTarget(targets, view.database, true, head.floorInd,
                                          SyncDialogs::GetStoryName(head.floorInd), elemGuid);
            ReportShow(GS::UniString::Printf("Diff floor: %d", static_cast<int>(head.floorInd)), NoError,
                       APINULLGuid);
        }
        ++counts.elsewhere;
        return;
    }
    if (!view.isNot3D) return;
    API_DatabaseInfo database;
    const GSErrCode err = ACAPI_Database_GetContainingDatabase(&elemGuid, &database);
    // An element whose database cannot be found counts as lying elsewhere, but gets no row in the
    // dialog.
    if (err != NoError) {
        ReportShow("APIDb_GetCurrentDatabaseID", err, elemGuid);
        ++counts.elsewhere;
        return;
    }
    // Two databases are the same when their element set ids agree; the element is then in place
    // and nothing is counted.
    if (database.databaseUnId.elemSetId == view.database.databaseUnId.elemSetId) return;
    const GS::UniString otherName = GetDatabaseKindName(database);
    SyncDialogs::AddOtherDbTarget(targets, database, false, 0, otherName, elemGuid);
    ReportShow("Diff DB: " + view.name + " <-> " + otherName, NoError, APINULLGuid);
    ++counts.elsewhere;
}

// Zero counts are left out: total 5, elsewhere 2 and hidden 1 add ": 5 total elements find, 2 on
// other floorplan, 1 on hidden layers/filters" to the title.
GS::UniString SummaryTitle(const GS::UniString& title, const ShowCounts& counts)
{
    GS::UniString summary = title + GS::UniString::Printf(": %d total elements find", counts.total);
    if (counts.elsewhere > 0) summary += GS::UniString::Printf(", %d on other floorplan", counts.elsewhere);
    if (counts.missing > 0) summary += GS::UniString::Printf(", %d not exsist", counts.missing);
    if (counts.hidden > 0) summary += GS::UniString::Printf(", %d on hidden layers/filters", counts.hidden);
    return summary;
}

GS::UniString SummaryDetails(const ShowCounts& counts)
{
    GS::UniString details;
    const std::pair<Int32, Int32> parts[] = {
        {counts.elsewhere, MessageOtherFloor}, {counts.missing, MessageMissing}, {counts.hidden, MessageHidden}};
    for (const auto& [count, message] : parts)
        if (count > 0) details += GS::UniString::Printf(" %d ", count) + GetMessageText(message) + "\n";
    // An empty result tells ShowSubelement that each element found is visible and in the current
    // view.
    if (details.IsEmpty()) return details;
    return GetMessageText(MessageFound) + GS::UniString::Printf(" %d, ", counts.total) + "\n" + details;
}

}  // namespace

// Collects the link definitions available for at least one of the elements, then requests all of
// them for every element and reads the values in one go. An element lacking a definition therefore
// has an invalid entry, which callers must skip. False when no definition applies.
bool ReadLinkProperties(const GS::Array<API_Guid>& elements, ParamDictByElement& dicts, const GS::UniString& filter)
{
    ParamDict links;
    for (const auto& entry : PropertyCache::Instance().propertyDict) {
        const ParamValue& value = entry.value;
        // Definitions are kept once per raw name; testing this first also spares the availability
        // calls for repeats.
        if (!IsLinkDefinition(DefinitionOf(value), filter) || links.ContainsKey(value.rawName)) continue;
        for (const API_Guid& elemGuid : elements) {
            bool available = false;
            if (ACAPI_Element_IsPropertyDefinitionAvailable(elemGuid, DefinitionGuid(value), available) == NoError &&
                available) {
                links.Add(value.rawName, value);
                break;
            }
        }
    }
    if (links.IsEmpty()) return false;
    for (const API_Guid& elemGuid : elements) AddParamDict2ParamDictByElement(elemGuid, links, dicts);
    ParamHelpers::ElementsRead(dicts);
    return !dicts.IsEmpty();
}

// Takes the elements as the linked side and files each under every parent its texts name. status
// is written only when no link property or no link was found; for an empty list it stays as the
// caller set it.
bool SyncGetSubelements(const GS::Array<API_Guid>& subelements, LinkMap& links, const GS::UniString& filter,
                        Int32& status)
{
    if (subelements.IsEmpty()) return false;
    ParamDictByElement dicts;
    if (!ReadLinkProperties(subelements, dicts, filter)) {
        status = LinkStatus::NoLinkProperties;
        return false;
    }
    for (const auto& element : dicts) {
        for (const auto& entry : element.value) {
            const ParamValue& value = entry.value;
            if (!value.isValid || value.val.uniStringValue.IsEmpty()) continue;
            for (const API_Guid& parent : LinkedGuids(value.val.uniStringValue)) AddLink(links, parent, element.key);
        }
    }
    if (links.IsEmpty()) status = LinkStatus::NoLinks;
    return !links.IsEmpty();
}

// Takes the elements as parents and searches the project for carriers of links to them, by way of
// the classification items for which link definitions are available. The definitions must be
// loaded first, because the cache's dictionary is read directly; if that fails, status is left
// alone.
bool SyncGetParentelement(const GS::Array<API_Guid>& parents, LinkMap& links, const GS::UniString& filter,
                          Int32& status)
{
    if (parents.IsEmpty() || !PropertyCache::Instance().EnsurePropertyDefinitions()) return false;
    const GS::HashTable<API_Guid, GS::Array<API_Guid>> byItem = LinkDefinitionsByItem(filter);
    if (byItem.IsEmpty()) {
        status = LinkStatus::NoLinkProperties;
        return false;
    }
    // Enters the wanted parents with no linked elements yet; AddLinksOfElement accepts links to
    // these only.
    for (const API_Guid& parent : parents)
        if (!links.ContainsKey(parent)) links.Add(parent, GS::HashTable<API_Guid, bool>());
    bool found = false;
    for (const auto& item : byItem) {
        GS::Array<API_Guid> carriers;
        const GSErrCode err = ACAPI_Element_GetElementsWithClassification(item.key, carriers);
        if (err != NoError) {
            report_error("SyncGetParentelement", "ACAPI_Element_GetElementsWithClassification", err, item.key);
            // A failure for one classification item is reported and the search goes on with the
            // others.
            continue;
        }
        // The call stands left of the "or" on purpose: the other way round, the first hit would
        // keep the remaining carriers from being examined.
        for (const API_Guid& x : carriers) found = AddLinksOfElement(x, item.value, links) || found;
    }
    if (found) return true;
    // Removes the empty entries made above, so a failed search hands back an empty map, without
    // what it held on entry either.
    links.Clear();
    status = LinkStatus::NoLinks;
    return false;
}

// Puts the parent's GUID into the first usable link property of each sub-element. Nothing is
// written to the project here: the values go into queue, which the caller writes in its own undo
// step. With keepExisting, a property naming an element that still exists is passed over, while
// one with only dead links may be reused. True when at least one link was queued.
bool LinkSubelementsToParent(const API_Elem_Head& parent, const GS::Array<API_Guid>& subelements,
                             ParamDictByElement& queue, const GS::UniString& filter, bool keepExisting)
{
    if (subelements.IsEmpty() || parent.guid == APINULLGuid) return false;
    ParamDictByElement dicts;
    if (!ReadLinkProperties(subelements, dicts, filter)) return false;
    const GS::UniString parentText = APIGuidToString(parent.guid);
    bool linked = false;
    for (const API_Guid& elemGuid : subelements) {
        const ParamDict* dict = dicts.GetPtr(elemGuid);
        if (dict == nullptr) continue;
        const ParamValue* free = nullptr;
        bool alreadyLinked = false;
        // Runs through all entries even after a free one is found, since a later property may
        // already name this parent, and then no second link is wanted.
        for (const auto& entry : *dict) {
            const ParamValue& value = entry.value;
            // A definition the element does not have reads invalid: no place for a link.
            if (!value.isValid) continue;
            const GS::Array<API_Guid> named = LinkedGuids(value.val.uniStringValue);
            alreadyLinked = alreadyLinked || named.Contains(parent.guid);
            bool occupied = false;
            if (keepExisting)
                for (const API_Guid& guid : named) occupied = occupied || ElementExists(guid);
            if (!occupied && free == nullptr) free = &value;
        }
        if (alreadyLinked || free == nullptr) continue;
        // The copy keeps the definition data needed for writing. The text is replaced whole, so
        // whatever the property named before is gone.
        ParamValue link = *free;
        link.val.uniStringValue = parentText;
        link.val.type = API_PropertyStringValueType;
        link.isValid = true;
        AddParamValue2ParamDictByElement(elemGuid, link, queue);
        linked = true;
    }
    return linked;
}

void SetSubelement(SyncSettings& syncSettings)
{
    const GS::Array<API_Guid> selection = GetSelectedElements(true, true, syncSettings, false);
    if (selection.IsEmpty()) return;
    API_Neig neig;
    API_ElemType clickedType;
    API_Guid clicked;
    API_Coord3D point;
    // Ends here without any change when no parent is picked.
    if (!PickElement("Click an parent elem", API_ElemType(API_ZombieElemID), neig, clickedType, clicked, point, true))
        return;
    const Int64 start = ACAPI_GetClockMilliseconds();
    API_Elem_Head parent;
    parent.guid = clicked;
    API_ElemTypeID parentType = clickedType.typeID;
    // A click on a section element means the element behind it, so GUID and type are both replaced
    // before the header is read.
    if (parentType == API_SectElemID) GetParentGUIDSectElem(clicked, parent.guid, parentType);
    if (ACAPI_Element_GetHeader(&parent) != NoError || !IsElementTypeEnabled(parentType, syncSettings)) return;

    const GS::Array<API_Guid> subelements = SubelementsOf(selection, parent.guid, syncSettings);
    if (subelements.IsEmpty()) return;
    ParamDictByElement queue;
    // Existing links to living elements are kept, so a sub-element with no free link property is
    // left out of the queue.
    LinkSubelementsToParent(parent, subelements, queue, "", true);
    GSErrCode err = NoError;
    if (!queue.IsEmpty()) {
        err = ACAPI_CallUndoableCommand("SetSubelement", [&]() -> GSErrCode {
            ParamHelpers::ElementsWrite(queue);
            return NoError;
        });
        // Follows the write, so that the synchronisation meets the new links.
        SyncCurrentSelection(syncSettings);
    }
    report_error("Set SubElement", ElapsedText(start), err, APINULLGuid);
}

void ShowSubelement(const SyncSettings& syncSettings, bool dialogAllowed)
{
    const Int64 start = ACAPI_GetClockMilliseconds();
    const GS::Array<API_Guid> elements = ElementsToShowFor(GetSelectedElements(true, false, syncSettings, false));
    if (elements.IsEmpty()) return;

    LinkMap links;
    Int32 status = LinkStatus::Unchanged;
    // The selection is first taken as linked elements, whose parents are to be shown. Only if that
    // yields nothing is it taken as parents, and their linked elements are looked for. A mixed
    // selection is thus handled in the first way.
    const bool parentMode = SyncGetSubelements(elements, links, "", status);
    GS::UniString title = "Show Parent Element";
    if (!parentMode) {
        if (!SyncGetParentelement(elements, links, "", status)) {
            GS::UniString text = GetMessageText(MessageNotFound);
            // Only these two statuses have a message of their own; with any other the general text
            // stands alone.
            if (status == LinkStatus::NoLinkProperties || status == LinkStatus::NoLinks)
                text += "\n" + GetMessageText(MessageNotFound + status);
            WriteReportText(text, true);
            return;
        }
        title = "Show Sub Element";
    }

    const CurrentView view = ReadCurrentView();
    ShowCounts counts;
    GS::Array<API_Guid> toSelect;
    GS::Array<SyncDialogs::OtherDbTarget> targets;
    for (const auto& entry : links) {
        for (const auto& linked : entry.value) {
            const API_Guid& shown = parentMode ? entry.key : linked.key;
            // The map's flag belongs to the linked element, so a parent's visibility has to be
            // tested here.
            const bool visible = parentMode ? IsVisible(shown) : linked.value;
            ++counts.total;
            // An element that stays hidden or no longer exists has been counted by
            // RepairVisibility and is not selected.
            if (!visible && !RepairVisibility(shown, counts)) continue;
            PlaceElement(shown, view, toSelect, targets, counts);
        }
    }

    title = SummaryTitle(title, counts);
    GS::UniString details = SummaryDetails(counts);
    // Happens when no hit could be made visible; the report and the message replace the selection.
    if (toSelect.IsEmpty()) {
        details = GetMessageText(MessageNothingToSelect) + "\n" + details;
        report_error(title + " Nothing to select - all hide!", ElapsedText(start), NoError, APINULLGuid);
        WriteReportText(details, true);
        return;
    }
    GS::Array<API_Neig> neigs;
    for (const API_Guid& guid : toSelect) neigs.Push(NeigOf(guid));
    const GSErrCode err = ACAPI_Selection_Select(neigs, true);
    // The host command follows only a successful selection whose elements are all in the current
    // view; otherwise the dialog offers the other places, if the caller allows it.
    if (err == NoError && details.IsEmpty()) ACAPI_Command_Invoke(HostCommandCode('D', 'O', 'O', 'M'));
    if (!details.IsEmpty() && dialogAllowed) SyncDialogs::ShowOtherDbDialog(targets);
    report_error(title, ElapsedText(start), err, APINULLGuid);
}
