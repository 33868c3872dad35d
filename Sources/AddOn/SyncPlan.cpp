/*
 * Answers two questions for an element, which property definitions it has and which transfers its
 * rules give, and within a run hands answers worked out for one element to others that match.
 * ElementRules hashes the inputs, compares the candidates in full and either rebases a stored Plan
 * onto the element or parses the rules with MakeRules and keeps the result if it names no other
 * element. ElementDefinitions does the same for the host's definition lists. Both share one static
 * PlanMemo, which is consulted only between BeginRun and EndRun, and the plans in it are dropped
 * as soon as the watched state of the property cache differs.
 */
#include "SyncPlan.hpp"

#include "API/Classifications.hpp"
#include "Definitions.hpp"
#include "GS/HashTable.hpp"
#include "GS/Pair.hpp"
#include "PropertyCache.hpp"
#include "PropertyDefinitions.hpp"
#include "Sync.hpp"
#include "SyncRuleParser.hpp"
#include "SyncRules.hpp"

namespace SyncPlan {

namespace {

// The rules of the elements sharing a key, made for the first of them.
struct Plan {
    API_ElemTypeID type = API_ZombieElemID;
    Switches switches;
    GS::Array<API_Guid> definitions;
    // Compared in Matches, as the texts are not part of the hash in KeyOf.
    GS::Array<GS::UniString> descriptions;
    ParamDict links;
    // The element whose GUID stands in the stored data; UsePlan replaces it with that of the
    // element being served.
    API_Guid madeFor;
    // False is a result worth keeping too: matching elements are answered without parsing
    // anything.
    bool hasRules = false;
    // Without sub-element rules the groups are final; with them the records are kept unbound,
    // as each element binds them to its own related elements.
    bool bound = false;
    GS::Array<WriteData> records;
    GS::Array<WriteData> group;
    // Tells whether the maker had an entry in the read requests at all, so that a reusing element
    // gets one only in that case.
    bool reads = false;
    ParamDict readValues;
    bool namesOnly = false;  // every GUID in it is the element's own
};

// The parts of the property cache that reading rules reads and may fill on first need.
struct CacheState {
    bool languageRead = false;
    Int32 languageOffset = 0;
    bool groupsRead = false;
    bool groupsComplete = false;
    bool unitsRead = false;

    static CacheState Now()
    {
        const PropertyCache& cache = PropertyCache::Instance();
        return {cache.languageRead, cache.languageOffset, cache.groupsRead, cache.groupsComplete, cache.unitsRead};
    }
    // Field by field, so a flag added to CacheState must be added here and in Now, or plans
    // outlive a change of it.
    bool operator==(const CacheState& o) const
    {
        return languageRead == o.languageRead && languageOffset == o.languageOffset && groupsRead == o.groupsRead &&
               groupsComplete == o.groupsComplete && unitsRead == o.unitsRead;
    }
};

// Bounds a run over elements that hardly ever share their rules.
constexpr USize MaxPlans = 4096;

using ClassificationItems = GS::Array<GS::Pair<API_Guid, API_Guid>>;

// The definitions elements of one type with the same classification items are given.
struct KnownDefinitions {
    // Type and items are kept beside the hash so that two sets with the same hash are still told
    // apart.
    API_ElemTypeID type = API_ZombieElemID;
    ClassificationItems items;
    GS::Array<API_PropertyDefinition> definitions;
};

// The tables are keyed by hash, each bucket listing the entries that share it, so the sizes that
// MaxPlans bounds are counted separately. The made and reused counters are reset by BeginRun alone
// and can still be read after EndRun.
struct PlanMemo {
    bool enabled = true;
    bool active = false;
    GS::HashTable<UInt64, GS::Array<KnownDefinitions>> definitions;
    USize definitionSets = 0;
    GS::HashTable<UInt64, GS::Array<Plan>> byKey;
    USize plans = 0;
    UInt32 made = 0;
    UInt32 reused = 0;
    // What of the property cache the rules were read with besides the definitions.
    CacheState cache;
};

PlanMemo& Memo()
{
    static PlanMemo memo;
    return memo;
}

// Depends on the order of the values, and the added constant makes even a zero count: Mix(0, 0)
// gives 0x9e3779b97f4a7c15, not 0.
UInt64 Mix(UInt64 h, UInt64 v)
{
    h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h;
}

// Packs the 16 bytes into two 64-bit halves without overlap: time_low in bits 32 to 63, time_mid
// in 16 to 31 and time_hi_and_version below; in the other half the two clock bytes on top and the
// six node bytes in the lower 48 bits. Bits are lost only in the final Mix.
UInt64 GuidBits(const API_Guid& g)
{
    UInt64 h = (static_cast<UInt64>(g.time_low) << 32) ^ (static_cast<UInt64>(g.time_mid) << 16) ^ g.time_hi_and_version;
    UInt64 l = (static_cast<UInt64>(g.clock_seq_hi_and_reserved) << 56) ^ (static_cast<UInt64>(g.clock_seq_low) << 48);
    for (int i = 0; i < 6; ++i) l ^= static_cast<UInt64>(g.node[i]) << (8 * i);
    return Mix(h, l);
}

// Only narrows the search; Matches decides. Multiplying the type by 8 frees three bits for the
// switches, so type 5 with syncOn and classOn starts at 5 * 8 + 4 + 1 = 45.
UInt64 KeyOf(API_ElemTypeID type, const Switches& switches, const GS::Array<API_PropertyDefinition>& definitions,
             const ParamDict& links)
{
    UInt64 h = static_cast<UInt64>(type) * 8 + (switches.syncOn ? 4 : 0) + (switches.correctOn ? 2 : 0) +
               (switches.classOn ? 1 : 0);
    for (const API_PropertyDefinition& definition : definitions) h = Mix(h, GuidBits(definition.guid));
    // Taken in the table's own order; two equal tables walked in different orders would merely
    // miss a shared plan and have it made again.
    for (const auto& link : links) h = Mix(h, link.value.val.uniStringValue.Hash());
    return h;
}

// Order counts here as in SameItems, so the same items listed differently are simply asked of the
// host once more.
UInt64 ItemsKey(API_ElemTypeID type, const ClassificationItems& items)
{
    UInt64 h = static_cast<UInt64>(type);
    for (const auto& item : items) h = Mix(Mix(h, GuidBits(item.first)), GuidBits(item.second));
    return h;
}

bool SameItems(const ClassificationItems& a, const ClassificationItems& b)
{
    if (a.GetSize() != b.GetSize()) return false;
    for (UIndex i = 0; i < a.GetSize(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// Link values read as the GUID rules read them: a rule whose link is empty or invalid is
// left out, one whose link names an element is that element's own.
bool SameLinks(const ParamDict& a, const ParamDict& b)
{
    // With equal sizes one direction is enough: if every key of a is found in b, b has no room for
    // another.
    if (a.GetSize() != b.GetSize()) return false;
    for (const auto& link : a) {
        const ParamValue* other = b.GetPtr(link.key);
        if (other == nullptr || other->isValid != link.value.isValid ||
            other->val.uniStringValue != link.value.val.uniStringValue)
            return false;
    }
    return true;
}

// The full comparison behind the hash. Definitions must agree in order as well, and the size test
// has to come before the loop, which indexes both lists by the same position.
bool Matches(const Plan& plan, API_ElemTypeID type, const Switches& switches,
             const GS::Array<API_PropertyDefinition>& definitions, const ParamDict& links)
{
    if (!SameLinks(plan.links, links)) return false;
    if (plan.type != type || plan.switches.syncOn != switches.syncOn ||
        plan.switches.correctOn != switches.correctOn || plan.switches.classOn != switches.classOn ||
        plan.definitions.GetSize() != definitions.GetSize())
        return false;
    for (UIndex i = 0; i < definitions.GetSize(); ++i)
        if (plan.definitions[i] != definitions[i].guid || plan.descriptions[i] != definitions[i].description)
            return false;
    return true;
}

// Rule definitions read before the cache holds any go into it, so the writers find them.
void AddDefinitionsToCache(const GS::Array<API_PropertyDefinition>& elementDefinitions)
{
    PropertyCache& cache = PropertyCache::Instance();
    if (cache.propertyRead && cache.propertyOk) return;
    cache.propertyTouched = true;
    // A copy is handed on, so the list the caller goes on using stays as it was.
    GS::Array<API_PropertyDefinition> definitions = elementDefinitions;
    GetPropertyDefinitionsToParamDict(cache.propertyDict, definitions);
    if (cache.propertyDict.IsEmpty()) {
        cache.propertyOk = false;
        return;
    }
    for (const API_PropertyDefinition& definition : definitions) GetPropertyRuleFlag(definition);
}

void Rebase(API_Guid& guid, const API_Guid& from, const API_Guid& to)
{
    if (guid == from) guid = to;
}

// These four GUIDs are all that a copy has adjusted. A WriteData member that came to name the
// element would need a line here and a check in NamesOnly.
void Rebase(WriteData& write, const API_Guid& from, const API_Guid& to)
{
    Rebase(write.guidTo, from, to);
    Rebase(write.guidFrom, from, to);
    Rebase(write.paramFrom.fromGuid, from, to);
    Rebase(write.paramTo.fromGuid, from, to);
}

// A null GUID passes because it names no element and so holds for any.
bool NamesOnly(const API_Guid& guid, const API_Guid& elemGuid) { return guid == elemGuid || guid == APINULLGuid; }

// Rebase changes fromGuid but not guidValue, so a value holding the element's own GUID would reach
// other elements unchanged; such a plan is refused.
bool NamesOnly(const ParamValue& value, const API_Guid& elemGuid)
{
    return NamesOnly(value.fromGuid, elemGuid) && value.val.guidValue != elemGuid;
}

bool NamesOnly(const GS::Array<WriteData>& writes, const API_Guid& elemGuid)
{
    for (const WriteData& write : writes)
        if (!NamesOnly(write.guidTo, elemGuid) || !NamesOnly(write.guidFrom, elemGuid) ||
            !NamesOnly(write.paramFrom, elemGuid) || !NamesOnly(write.paramTo, elemGuid))
            return false;
    return true;
}

// A plan holds for other elements only when the element is the one element it names.
bool NamesOnly(const ParamDictByElement& readRequests, const API_Guid& elemGuid)
{
    for (const auto& element : readRequests) {
        if (element.key != elemGuid) return false;
        for (const auto& entry : element.value)
            if (!NamesOnly(entry.value, elemGuid)) return false;
    }
    return true;
}

// Links that name elements make the rules of their element its own, even one naming itself.
bool NamesElements(const ParamDict& links)
{
    for (const auto& link : links)
        if (link.value.isValid && APIGuidFromString(link.value.val.uniStringValue) != APINULLGuid) return true;
    return false;
}

// The element's rules parsed and bound as they are without a plan; a plan, when given, keeps
// what other elements can take from them.
bool MakeRules(const API_Guid& elemGuid, API_ElemTypeID type, const GS::Array<API_PropertyDefinition>& definitions,
               const Switches& switches, const ParamDict& linkedValues, const GS::Array<API_Guid>& related,
               WriteGroups& writeGroups, ParamDictByElement& readRequests, Plan* plan)
{
    GS::Array<WriteData> records;
    records.EnsureCapacity(definitions.GetSize());
    bool hasSub = false;
    for (const API_PropertyDefinition& definition : definitions)
        ParseSyncRule(elemGuid, type, definition, records, readRequests, hasSub, switches.syncOn, switches.correctOn,
                      switches.classOn, linkedValues);
    // The outcome rests on the records alone, not on what ParseSyncRule returned: a correction
    // flag yields true there without adding a record.
    if (records.IsEmpty()) return false;
    AddDefinitionsToCache(definitions);
    // Judges the whole read table, so an entry for another element, even one the caller had put
    // there before, keeps the plan from being stored.
    const auto keep = [&]() {
        plan->reads = readRequests.ContainsKey(elemGuid);
        if (plan->reads) plan->readValues = readRequests[elemGuid];
        plan->namesOnly = NamesOnly(readRequests, elemGuid);
    };
    // Must be taken before GroupWriteData, which binds the records to this element's related
    // elements; afterwards they would no longer suit another element.
    if (plan != nullptr && hasSub) {
        plan->records = records;
        keep();
        plan->namesOnly = plan->namesOnly && NamesOnly(records, elemGuid);
    }
    GroupWriteData(related, records, writeGroups, readRequests);
    // Nothing here depends on related elements, so the result after grouping is kept and reusing
    // it skips GroupWriteData.
    if (plan != nullptr && !hasSub) {
        plan->bound = true;
        if (const GS::Array<WriteData>* group = writeGroups.GetPtr(elemGuid)) plan->group = *group;
        keep();
        // The element's own group must be the only one: with a second target writeGroups holds 2
        // against 1 here, and the plan is not reusable.
        const USize groups = plan->group.IsEmpty() ? 0 : 1;
        plan->namesOnly = plan->namesOnly && writeGroups.GetSize() == groups && NamesOnly(plan->group, elemGuid);
    }
    return true;
}

// Relies on ElementRules having stored only plans that name their maker or nobody, since swapping
// that one GUID is all the adaptation done.
void UsePlan(const Plan& plan, const API_Guid& elemGuid, const GS::Array<API_Guid>& related, WriteGroups& writeGroups,
             ParamDictByElement& readRequests)
{
    if (plan.reads) {
        readRequests.Add(elemGuid, plan.readValues);
        for (auto& entry : readRequests[elemGuid]) Rebase(entry.value.fromGuid, plan.madeFor, elemGuid);
    }
    if (plan.bound) {
        // Rules without a transfer leave no group behind, just as they did for the plan's maker.
        if (plan.group.IsEmpty()) return;
        writeGroups.Add(elemGuid, plan.group);
        for (WriteData& write : writeGroups[elemGuid]) Rebase(write, plan.madeFor, elemGuid);
        return;
    }
    // The plan serves further elements, so a copy is rebased, and before grouping, as the
    // transfers are filed by target.
    GS::Array<WriteData> records = plan.records;
    for (WriteData& write : records) Rebase(write, plan.madeFor, elemGuid);
    GroupWriteData(related, records, writeGroups, readRequests);
}

}  // namespace

// Three ways through: outside a run the rules are simply made; a matching plan is copied and
// rebased; otherwise they are made for this element, whose results stand whether or not the plan
// is then kept.
bool ElementRules(const API_Guid& elemGuid, API_ElemTypeID type, const GS::Array<API_PropertyDefinition>& definitions,
                  const Switches& switches, const ParamDict& linkedValues, const GS::Array<API_Guid>& related,
                  WriteGroups& writeGroups, ParamDictByElement& readRequests)
{
    PlanMemo& memo = Memo();
    if (!memo.enabled || !memo.active)
        return MakeRules(elemGuid, type, definitions, switches, linkedValues, related, writeGroups, readRequests,
                         nullptr);
    // Plans read before the cache read what they depend on are of no use now.
    if (!(CacheState::Now() == memo.cache)) {
        // The counters stay, so PlansMade also covers plans dropped here.
        memo.byKey.Clear();
        memo.plans = 0;
        memo.cache = CacheState::Now();
    }

    const UInt64 key = KeyOf(type, switches, definitions, linkedValues);
    if (const GS::Array<Plan>* plans = memo.byKey.GetPtr(key))
        for (const Plan& plan : *plans) {
            if (!Matches(plan, type, switches, definitions, linkedValues)) continue;
            ++memo.reused;
            if (!plan.hasRules) return false;
            // MakeRules would have done this; a reused plan bypasses it, and the writers still
            // need the definitions in the cache.
            AddDefinitionsToCache(definitions);
            UsePlan(plan, elemGuid, related, writeGroups, readRequests);
            return true;
        }

    Plan plan;
    plan.hasRules = MakeRules(elemGuid, type, definitions, switches, linkedValues, related, writeGroups,
                              readRequests, &plan);
    // Reading the rules may read the language or the groups: such a plan is not kept.
    if (!(CacheState::Now() == memo.cache) || memo.plans >= MaxPlans) return plan.hasRules;
    // The naming test matters only with rules, since nothing but the answer is taken from a plan
    // without them.
    if (plan.hasRules && (!plan.namesOnly || NamesElements(linkedValues))) return true;
    // Read before the plan is moved into the table below.
    const bool hasRules = plan.hasRules;
    if (!hasRules) {
        plan.records.Clear();
        plan.reads = false;
        plan.readValues.Clear();
    }
    plan.type = type;
    plan.switches = switches;
    plan.madeFor = elemGuid;
    plan.links = linkedValues;
    plan.definitions.EnsureCapacity(definitions.GetSize());
    plan.descriptions.EnsureCapacity(definitions.GetSize());
    // Both lists grow in step because Matches reads them with one index.
    for (const API_PropertyDefinition& definition : definitions) {
        plan.definitions.Push(definition.guid);
        plan.descriptions.Push(definition.description);
    }
    if (!memo.byKey.ContainsKey(key)) memo.byKey.Add(key, GS::Array<Plan>());
    memo.byKey[key].Push(std::move(plan));
    ++memo.plans;
    ++memo.made;
    return hasRules;
}

// The list is replaced by a stored copy when type and items agree. If the classification items
// cannot be had, the host is asked directly and nothing is remembered.
GSErrCode ElementDefinitions(const API_Guid& elemGuid, API_ElemTypeID type,
                             GS::Array<API_PropertyDefinition>& definitions)
{
    PlanMemo& memo = Memo();
    const auto ask = [&]() {
        return ACAPI_Element_GetPropertyDefinitions(elemGuid, API_PropertyDefinitionFilter_All, definitions);
    };
    if (!memo.enabled || !memo.active) return ask();
    ClassificationItems items;
    if (ACAPI_Element_GetClassificationItems(elemGuid, items) != NoError) return ask();
    const UInt64 key = ItemsKey(type, items);
    if (const GS::Array<KnownDefinitions>* known = memo.definitions.GetPtr(key))
        for (const KnownDefinitions& entry : *known)
            if (entry.type == type && SameItems(entry.items, items)) {
                definitions = entry.definitions;
                return NoError;
            }
    const GSErrCode err = ask();
    // A failed answer is not stored, so the next such element asks again. Once the bound is
    // reached, known sets are still served but new ones are not added.
    if (err != NoError || memo.definitionSets >= MaxPlans) return err;
    if (!memo.definitions.ContainsKey(key)) memo.definitions.Add(key, GS::Array<KnownDefinitions>());
    memo.definitions[key].Push({type, std::move(items), definitions});
    ++memo.definitionSets;
    return NoError;
}

// Leaves the counters, both switches and the cache snapshot to the callers.
void ForgetPlans(PlanMemo& memo)
{
    memo.definitions.Clear();
    memo.definitionSets = 0;
    memo.byKey.Clear();
    memo.plans = 0;
}

// Also clears whatever a run that did not reach EndRun left behind. The snapshot taken here is
// what ElementRules compares the cache with.
void BeginRun()
{
    PlanMemo& memo = Memo();
    ForgetPlans(memo);
    memo.made = 0;
    memo.reused = 0;
    memo.active = true;
    memo.cache = CacheState::Now();
}

void EndRun()
{
    PlanMemo& memo = Memo();
    ForgetPlans(memo);
    memo.active = false;
}

// Does not drop plans: switched off and on again within a run, the earlier ones are used again.
void SetEnabled(bool enabled) { Memo().enabled = enabled; }

bool ShortcutsEnabled() { return Memo().enabled; }

// Counts stored plans only; rules worked out for an element but not kept are missing from it.
UInt32 PlansMade() { return Memo().made; }

// Includes elements whose reused plan said that they have no rules.
UInt32 PlansReused() { return Memo().reused; }

}  // namespace SyncPlan
