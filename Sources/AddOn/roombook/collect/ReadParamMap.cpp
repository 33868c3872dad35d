/*
 * Decides which parameters each element is asked for, reads them in batches and hands the values
 * to named slots. Tables list candidate sources per slot; markers among them are resolved to
 * property names through the property definitions, and the resolved maps then feed the request
 * forms. A form is one set of requests shared by many elements, so the forms need to be built
 * before the reading. Reading replaces requests with values, optionally trimmed to what the
 * calculation needs, and the maps are filled from those results last.
 */
#include "roombook/collect/ReadParamMap.hpp"

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "GS/HashSet.hpp"
#include "ParamDict.hpp"
#include "PropertyCache.hpp"
#include "roombook/materials/FinishLayers.hpp"

namespace Roombook {

namespace {

// An initializer_list does not own its strings' array. The tables below are constants of static
// lifetime, which keeps those arrays alive; an entry assigned from a temporary list would be left
// dangling.
struct MapEntry {
    const char* name;
    std::initializer_list<const char*> candidates;
};

// The order of candidates is their priority: the first with a usable value wins. Those starting
// with "{@" are parameter keys used as they are, the others are markers looked for in property
// descriptions. A slot with "rawname" in its name receives the name of the property found, not its
// value, so "om_up.rawname" falls back to the main result property when no description holds the
// marker for the upper one.
const MapEntry ZoneEntries[] = {
    {"has_ceil", {"quill_mark_fin_has_ceil", "{@gdl:ispot}"}},
    {"has_floor", {"quill_mark_fin_has_floor", "{@gdl:ispol}"}},
    {"floor_by_slab", {"quill_mark_fin_floor_by_slab", "{@gdl:floor_by_slab}"}},
    {"ceil_by_slab", {"quill_mark_fin_ceil_by_slab", "{@gdl:ceil_by_slab}"}},
    {"tip_otd", {"{@gdl:tip_otd}", "quill_mark_fin_type"}},
    {"tip_pot", {"quill_mark_fin_type_ceil", "{@gdl:tip_pot}"}},
    {"tip_plint_pot", {"quill_mark_fin_type_ceil_cornice", "{@gdl:tip_plint_pot}"}},
    {"tip_pol", {"quill_mark_fin_type_floor", "{@gdl:tip_pol}"}},
    {"tip_plint_pol", {"quill_mark_fin_type_floor_skirting", "{@gdl:tip_plint_pol}"}},
    {"om_main", {"quill_mark_fin_main_material", "{@gdl:stwallmat}", "{@gdl:votw}"}},
    {"height_main", {"quill_mark_fin_main_height", "{@gdl:hroom_pot}"}},
    {"om_up", {"quill_mark_fin_up_material", "{@gdl:votw2}"}},
    {"om_down", {"quill_mark_fin_down_material", "{@gdl:stwalldownmat}", "{@gdl:votp}"}},
    {"om_reveals", {"quill_mark_fin_reveal_material"}},
    {"height_down", {"quill_mark_fin_down_height", "{@gdl:hpan}", "{@gdl:z17}"}},
    {"him_has_height_down", {"{@gdl:busewalldown}"}},
    {"him_height_down", {"{@gdl:walldownhigh}"}},
    {"om_column", {"quill_mark_fin_column_material", "{@gdl:stcolumnmat}", "{@gdl:votc}"}},
    {"om_ceil",
     {"quill_mark_fin_ceil_material", "{@gdl:stupmat}", "{@gdl:vots}", "{@gdl:vots_fill}", "{@gdl:vots_bmat}"}},
    {"om_ceil.rawname", {"quill_mark_fin_ceil_result"}},
    {"om_ceil.rawname_bytype", {"quill_mark_fin_ceil_result_bytype"}},
    {"om_ceil_cornice.rawname", {"quill_mark_fin_ceil_cornice_result"}},
    {"om_ceil_cornice.rawname_bytype", {"quill_mark_fin_ceil_cornice_result_bytype"}},
    {"length_skirting.rawname", {"quill_mark_fin_length_skirting"}},
    {"length_cornice.rawname", {"quill_mark_fin_length_cornice"}},
    {"area_reveal.rawname", {"quill_mark_fin_area_reveal"}},
    {"om_reveals.rawname",
     {"quill_mark_fin_reveal_result", "quill_mark_fin_reveals_result", "quill_mark_fin_main_result"}},
    {"om_reveals.rawname_bytype",
     {"quill_mark_fin_reveal_result_bytype", "quill_mark_fin_reveals_result_bytype",
      "quill_mark_fin_main_result_bytype"}},
    {"om_up.rawname", {"quill_mark_fin_up_result", "quill_mark_fin_main_result"}},
    {"om_up.rawname_bytype", {"quill_mark_fin_up_result_bytype", "quill_mark_fin_main_result_bytype"}},
    {"om_main.rawname", {"quill_mark_fin_main_result"}},
    {"om_main.rawname_bytype", {"quill_mark_fin_main_result_bytype"}},
    {"om_down.rawname", {"quill_mark_fin_down_result", "quill_mark_fin_main_result"}},
    {"om_down.rawname_bytype", {"quill_mark_fin_down_result_bytype", "quill_mark_fin_main_result_bytype"}},
    {"om_column.rawname", {"quill_mark_fin_column_result", "quill_mark_fin_main_result"}},
    {"om_column.rawname_bytype", {"quill_mark_fin_column_result_bytype", "quill_mark_fin_main_result_bytype"}},
    {"create_all_elements", {"quill_mark_fin_create_elements"}},
    {"create_column_elements", {"quill_mark_fin_create_column"}},
    {"create_wall_elements", {"quill_mark_fin_create_wall"}},
    {"create_ceil_elements", {"quill_mark_fin_create_ceil"}},
    {"create_floor_elements", {"quill_mark_fin_create_floor"}},
    {"create_reveal_elements", {"quill_mark_fin_create_reveal"}},
};

const MapEntry OpeningEntries[] = {
    {"frame", {"{@gdl:gs_frame_thk}"}},
    {"sill", {"{@gdl:gs_wido_sill}"}},
    {"reveal_onoff", {"quill_mark_reveal_onoff"}},
};

template <size_t N>
void BuildMap(const MapEntry (&entries)[N], ReadParamMap& map)
{
    // The map is rebuilt from nothing, so values found for an earlier element do not survive, and
    // it leaves here already resolved.
    map.Clear();
    for (const MapEntry& entry : entries) {
        ReadParam param;
        for (const char* candidate : entry.candidates) param.candidates.Push(candidate);
        map.Add(entry.name, param);
    }
    ReadParamMap_Resolve(map);
}

bool IsRawKey(const GS::UniString& candidate) { return candidate.Contains("{@"); }

bool DescriptionHoldsMarker(const GS::UniString& description, const GS::UniString& marker)
{
    // Some markers are the beginning of others. Without the second test "quill_mark_fin_type"
    // would also match a description holding "quill_mark_fin_type_floor". A description that holds
    // both the marker and a longer one is refused as well.
    return description.Contains(marker) && !description.Contains(marker + "_");
}

const ParamValue* FindMarkedProperty(const ParamDict& propertyDict, const GS::UniString& marker)
{
    // When several descriptions hold the marker, the first in the table's own order is taken.
    for (const auto& entry : propertyDict)
        if (DescriptionHoldsMarker(DefinitionOf(entry.value).description, marker)) return &entry.value;
    return nullptr;
}

// Material parameters of older zone objects are switched off by a material of 0.
bool IsSwitchedMaterialKey(const GS::UniString& key)
{
    // The closing brace is part of the test, so "{@gdl:vots_bmat}" does not match and is accepted
    // even when its value is 0.
    return key.Contains("{@gdl:vots}") || key.Contains("{@gdl:vots_fill}");
}

// The entries of the two element switches and of the properties they name.
ParamDict ElementSwitchRequests(const ParamDict& requests)
{
    ParamDict reduced;
    for (const char* flag : {"{@flag:rawname_element_onoff}", "{@flag:rawname_hasfin_elem}"}) {
        const ParamValue* entry = requests.GetPtr(flag);
        if (entry == nullptr) continue;
        reduced.Add(flag, *entry);
        // The flag's string value is the key of another request. That request has to go along, or
        // the switch would name a property that was not read.
        const GS::UniString& named = entry->val.uniStringValue;
        if (const ParamValue* target = requests.GetPtr(named)) reduced.Add(named, *target);
    }
    return reduced;
}

bool ReadsMaterialLayers(Int32 elementType)
{
    // A type has to be listed both here and in the loop of RoomBook_BuildRequestForms to get layer
    // requests.
    return elementType == 1 || elementType == 2 || elementType == 3 || elementType == 8 || elementType == 10;
}

using SharedDefinitions = GS::HashTable<API_Guid, DefinitionRef>;

// The host's property record of each element, its definition included, is most of a read
// value; the calculation reads only the value and the definition, the same for every element.
void DropHostProperty(ParamValue& value, SharedDefinitions& definitions)
{
    // No property record means there is nothing to drop, and a definition the value may already
    // have is left alone.
    if (value.property == nullptr) return;
    const API_Guid& guid = DefinitionGuid(value);
    if (const DefinitionRef* shared = definitions.GetPtr(guid)) {
        value.definition = *shared;
    } else {
        // The first value with this guid supplies the definition that later ones share. It is set
        // before the property is cleared below.
        SetDefinition(value, DefinitionOf(value));
        definitions.Add(guid, value.definition);
    }
    value.property = nullptr;
}

// The calculation takes an element's missing value for one not read; only the rule's and the
// switches' entries count by their presence.
bool CountsWhenInvalid(const GS::UniString& key)
{
    return key.BeginsWith("{@flag:") || key.BeginsWith("{@material:");
}

// An element keeps one value at least: an opening with values, even none read, takes its
// wall's thickness for its reveal depth.
void KeepReadValues(ParamDict& values, SharedDefinitions& definitions)
{
    // Keys are collected first and deleted afterwards, as the table must not change while it is
    // being walked.
    GS::Array<GS::UniString> unread;
    for (auto& entry : values) {
        DropHostProperty(entry.value, definitions);
        if (!entry.value.isValid && !CountsWhenInvalid(entry.key)) unread.Push(entry.key);
    }
    // Taking one key off the deletion list spares its value. With three values, none of them read,
    // the list drops from three keys to two and one invalid value stays.
    if (!unread.IsEmpty() && unread.GetSize() == values.GetSize()) unread.Delete(0);
    for (const GS::UniString& key : unread) values.Delete(key);
}

// An element met again takes the keys of its new form it lacks, as its dictionary would.
void AddForm(const API_Guid& guid, UIndex form, RequestForms& forms)
{
    const UIndex* present = forms.formOf.GetPtr(guid);
    if (present == nullptr) {
        forms.formOf.Add(guid, form);
        return;
    }
    if (*present == form) return;
    ParamDictByElement merged;
    // The element's present form may serve other elements, so the merge is made on a copy and
    // appended as a new form for this element alone. An element in form 0 that meets form 2 while
    // three forms exist ends up with form 3.
    merged.Add(guid, forms.forms[*present]);
    AddParamDict2ParamDictByElement(guid, forms.forms[form], merged);
    forms.forms.Push(merged.Get(guid));
    forms.formOf.Put(guid, forms.forms.GetSize() - 1);
}

}  // namespace

void ReadParamMap_BuildZone(ZoneParamMap& map) { BuildMap(ZoneEntries, map); }

void ReadParamMap_BuildOpening(OpeningParamMap& map) { BuildMap(OpeningEntries, map); }

void ReadParamMap_Resolve(ReadParamMap& map)
{
    if (map.IsEmpty()) return;
    PropertyCache& cache = PropertyCache::Instance();
    // Without definitions no marker can match; left in place, a marker would be requested as a
    // GDL parameter of its own name.
    if (!cache.EnsurePropertyDefinitions()) {
        // An empty dictionary drops the markers and keeps the "{@" keys, so those slots can still
        // be filled.
        ReadParamMap_ResolveNames(map, ParamDict());
        return;
    }
    ReadParamMap_ResolveNames(map, cache.propertyDict);
}

// Replaces each slot's candidates by keys that can be requested, in the same order; markers
// without a property disappear. "om_main" becomes the property's name, if there is one, followed
// by its two GDL keys. A slot already marked found would lose its candidates here.
void ReadParamMap_ResolveNames(ReadParamMap& map, const ParamDict& propertyDict)
{
    for (auto& entry : map) {
        ReadParam& param = entry.value;
        const bool isResultKey = entry.key.Contains("rawname");
        GS::Array<GS::UniString> resolved;
        for (const GS::UniString& candidate : param.candidates) {
            if (param.found) break;
            if (IsRawKey(candidate)) {
                resolved.Push(candidate);
                continue;
            }
            const ParamValue* property = FindMarkedProperty(propertyDict, candidate);
            if (property == nullptr) continue;
            if (isResultKey) {
                // Result slots are settled at this point: the name itself is the value, later
                // candidates are not looked at, and ReadParamMap_FillFromElement passes over the
                // slot because it is found.
                param.value.type = 3;
                param.value.uniStringValue = property->rawName;
                param.found = true;
            }
            // The name is kept as a candidate for result slots too, so the property is still
            // requested from the element although the slot is filled.
            resolved.Push(property->rawName);
        }
        param.candidates = resolved;
    }
}

// Adds all candidates, not just the first, since which of them has a value is known only after the
// read.
void ReadParamMap_AddRequests(ParamDict& requests, const ReadParamMap& map)
{
    if (map.IsEmpty()) return;
    const ValueContext context = GetValueContext();
    for (const auto& entry : map)
        for (const GS::UniString& candidate : entry.value.candidates)
            AddEmptyParamToParamDict(context, requests, candidate);
}

// Gives each element of the listed types the index of a form instead of a dictionary of its own.
// Type 17 takes the zone map, 4 and 5 the opening map, the rest the material layer rule. On the
// way it also fills the context's layer rule and layer dictionary, and does so only if some
// element of a layer type exists.
void RoomBook_BuildRequestForms(RoomBookContext& context, const OpeningParamMap& openingMap,
                                const ZoneParamMap& zoneMap, RequestForms& forms)
{
    GS::HashSet<API_Guid> partitionless;  // left out of the partition of some room
    GS::HashSet<API_Guid> partitioned;    // in the partition of some room
    for (const auto& room : context.rooms) {
        for (const RoomSurfaceSource& source : room.value.candidates.sources) {
            if (source.elementType != 1) continue;
            // The same wall can enter both sets, when one room has it among its surface walls and
            // another does not.
            if (room.value.surfaceWalls.ContainsKey(source.elementGuid)) {
                partitionless.Add(source.elementGuid);
            } else {
                partitioned.Add(source.elementGuid);
            }
        }
    }

    // One rule serves every element type that reads layers; building it again would only repeat
    // its reports.
    ParamDict layerRequests;
    bool layerRequestsBuilt = false;
    for (const Int32 elementType : {4, 5, 1, 2, 8, 10, 3, 17}) {
        const GS::Array<API_Guid>* elements = context.elementsByType.GetPtr(elementType);
        if (elements == nullptr || elements->IsEmpty()) continue;
        ParamDict requests;
        if (elementType == 17) {
            ReadParamMap_AddRequests(requests, zoneMap);
        } else if (elementType == 4 || elementType == 5) {
            ReadParamMap_AddRequests(requests, openingMap);
        } else if (ReadsMaterialLayers(elementType)) {
            if (!layerRequestsBuilt) {
                MaterialLayerRule_Build(layerRequests, context.layerRule);
                for (const auto& entry : layerRequests) context.layerDict.Add(entry.key, entry.value);
                layerRequestsBuilt = true;
            }
            // Copied, not moved, because the next layer type needs the same requests again.
            requests = layerRequests;
        }
        // Elements of a type with nothing to ask for get no form and are not read at all.
        if (requests.IsEmpty()) continue;

        const bool splitWalls = elementType == 1 && !partitionless.IsEmpty();
        // The indices are fixed before the forms are pushed, so the pushes below must keep this
        // order. With one form present, the whole set becomes form 1 and the switches form 2.
        const UIndex whole = forms.forms.GetSize();
        const UIndex switchesOnly = whole + 1;
        if (splitWalls) {
            // Has to come before the move on the next line, which empties `requests`.
            const ParamDict switches = ElementSwitchRequests(requests);
            forms.forms.Push(std::move(requests));
            forms.forms.Push(switches);
        } else {
            forms.forms.Push(std::move(requests));
        }
        for (const API_Guid& guid : *elements) {
            // A wall that is in the partition of even one room needs its layers there and gets the
            // whole form. Walls found in neither set get it too.
            const bool onlySwitches = splitWalls && partitionless.Contains(guid) && !partitioned.Contains(guid);
            AddForm(guid, onlySwitches ? switchesOnly : whole, forms);
        }
    }
}

// Expands the forms into one dictionary per element at once. RoomBook_ReadRequestForms takes the
// forms themselves and expands only the batch being read, which holds fewer copies at a time.
void RoomBook_BuildReadRequests(RoomBookContext& context, const OpeningParamMap& openingMap,
                                const ZoneParamMap& zoneMap)
{
    RequestForms forms;
    RoomBook_BuildRequestForms(context, openingMap, zoneMap, forms);
    RequestForms_AddRequests(forms, context.requests);
}

void RequestForms_AddRequests(const RequestForms& forms, ParamDictByElement& requests)
{
    for (const auto& entry : forms.formOf) requests.Add(entry.key, forms.forms[entry.value]);
}

namespace {

// Reads the elements' requests batchSize elements at a time; takeRequests(guid) gives an element's.
template <typename Take>
void ReadInBatches(const GS::Array<API_Guid>& elements, const Take& takeRequests, ParamDictByElement& requests,
                   CompositeTablesByElement& composites, ListDataByElement& listData, USize batchSize,
                   const GS::HashSet<API_Guid>* keepWhole)
{
    ParamDictByElement batch;
    // Lives across the batches, so a definition is shared by all trimmed elements of the call, not
    // just by those read together.
    SharedDefinitions definitions;
    const auto readBatch = [&]() {
        ParamHelpers::ElementsReadWithComponents(batch, composites, listData, true, false);
        for (auto& entry : batch) {
            // A null keepWhole trims nothing, whereas an empty set trims every element. Trimming
            // comes before the copy below, so the stored table is sized for the values that
            // remain.
            if (keepWhole != nullptr && !keepWhole->Contains(entry.key)) KeepReadValues(entry.value, definitions);
            // A copy holds its values in a table of their count.
            requests.Put(entry.key, ParamDict(entry.value));
        }
        batch = ParamDictByElement();
    };
    for (const API_Guid& guid : elements) {
        batch.Add(guid, takeRequests(guid));
        // The batch is read as soon as it is full and the rest after the loop: 250 elements at a
        // batchSize of 100 are read as 100, 100 and 50. A batchSize of 0 reads one element at a
        // time, like 1.
        if (batch.GetSize() >= std::max<USize>(batchSize, 1)) readBatch();
    }
    if (!batch.IsEmpty()) readBatch();
}

}  // namespace

void RoomBook_ReadRequests(ParamDictByElement& requests, CompositeTablesByElement& composites,
                           ListDataByElement& listData, USize batchSize, const GS::HashSet<API_Guid>* keepWhole)
{
    // The guids are listed beforehand because the reading writes into `requests`, which therefore
    // cannot be walked at the same time.
    GS::Array<API_Guid> elements;
    for (const auto& entry : requests) elements.Push(entry.key);
    const auto take = [&requests](const API_Guid& guid) {
        ParamDict& held = requests.Get(guid);
        // The requests are moved out, so they are not held twice during the read. The element's
        // entry stays behind, empty, until its values replace it.
        ParamDict taken = std::move(held);
        held = ParamDict();
        return taken;
    };
    ReadInBatches(elements, take, requests, composites, listData, batchSize, keepWhole);
}

void RoomBook_ReadRequestForms(const RequestForms& forms, ParamDictByElement& requests,
                               CompositeTablesByElement& composites, ListDataByElement& listData, USize batchSize,
                               const GS::HashSet<API_Guid>* keepWhole)
{
    GS::Array<API_Guid> elements;
    for (const auto& entry : forms.formOf) elements.Push(entry.key);
    // Returns a copy, as a form may serve many elements and the read overwrites its batch.
    // `requests` only receives results here and need not hold the elements beforehand.
    const auto take = [&forms](const API_Guid& guid) { return forms.forms[forms.formOf.Get(guid)]; };
    ReadInBatches(elements, take, requests, composites, listData, batchSize, keepWhole);
}

// Slots already found are skipped, so with several calls on one map the element passed first takes
// precedence. The result tells whether this call filled a slot, not whether the map is complete:
// it is false when all slots were found before.
bool ReadParamMap_FillFromElement(const API_Guid& elemGuid, const ParamDictByElement& results, ReadParamMap& map)
{
    if (map.IsEmpty()) return false;
    const ParamDict* values = results.GetPtr(elemGuid);
    if (values == nullptr) return false;
    bool any = false;
    for (auto& entry : map) {
        ReadParam& param = entry.value;
        if (param.found) continue;
        for (const GS::UniString& candidate : param.candidates) {
            const ParamValue* value = values->GetPtr(candidate);
            if (value == nullptr || !value->isValid) continue;
            // A 0 here means switched off, so the search goes on with the next candidate. For
            // "om_ceil" a 0 in "{@gdl:vots}" and in "{@gdl:vots_fill}" leads on to
            // "{@gdl:vots_bmat}".
            if (IsSwitchedMaterialKey(candidate) && !value->val.boolValue) continue;
            param.value = value->val;
            // Values from properties get the same type mark as the property names set in
            // ReadParamMap_ResolveNames.
            if (value->fromProperty) param.value.type = 3;
            param.found = true;
            any = true;
            break;
        }
    }
    return any;
}

}  // namespace Roombook
