#include "SyncMemo.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

#include "API/Classifications.hpp"
#include "API/ElementRecords.hpp"
#include "API/Elements.hpp"
#include "API/LibraryParts.hpp"
#include "API/Preferences.hpp"
#include "API/Properties.hpp"
#include "GDLReader.hpp"
#include "ParamKeys.hpp"
#include "PropertyCache.hpp"
#include "SyncSettings.hpp"

namespace SyncMemo {

namespace {

// FNV-1a; tables are combined by adding their entries' hashes, so their order does not count.
struct Hasher {
    UInt64 h = 1469598103934665603ULL;

    void Bytes(const void* data, std::size_t n)
    {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ULL;
    }
    template <class T>
    void Plain(const T& v)
    {
        unsigned char raw[sizeof(T)];
        std::memcpy(raw, &v, sizeof(T));
        Bytes(raw, sizeof(T));
    }
    void Text(const GS::UniString& s)
    {
        Plain(s.GetLength());
        Bytes(s.ToU16().data(), s.GetLength() * sizeof(char16_t));
    }
    void Guid(const API_Guid& g)
    {
        Plain(g.time_low);
        Plain(g.time_mid);
        Plain(g.time_hi_and_version);
        Plain(g.clock_seq_hi_and_reserved);
        Plain(g.clock_seq_low);
        Bytes(g.node, sizeof(g.node));
    }
};

UInt64 Combine(UInt64 a, UInt64 b)
{
    Hasher h;
    h.Plain(a);
    h.Plain(b);
    return h.h;
}

void HashVariant(Hasher& h, const API_Variant& v)
{
    h.Plain(static_cast<Int32>(v.type));
    h.Plain(v.intValue);
    h.Plain(v.doubleValue);
    h.Plain(v.boolValue);
    h.Text(v.uniStringValue);
    h.Guid(v.guidValue);
}

void HashEnum(Hasher& h, const API_SingleEnumerationVariant& v)
{
    HashVariant(h, v.keyVariant);
    HashVariant(h, v.displayVariant);
    HashVariant(h, v.nonDisplayVariant);
}

void HashPropertyValue(Hasher& h, const API_PropertyValue& v)
{
    h.Plain(static_cast<Int32>(v.variantStatus));
    HashVariant(h, v.singleVariant.variant);
    for (const API_Variant& item : v.listVariant.variants) HashVariant(h, item);
    HashEnum(h, v.singleEnumVariant);
    for (const API_SingleEnumerationVariant& item : v.multipleEnumVariant.variants) HashEnum(h, item);
}

void HashDefinition(Hasher& h, const API_PropertyDefinition& d)
{
    h.Guid(d.guid);
    h.Guid(d.groupGuid);
    h.Text(d.name);
    h.Text(d.description);
    h.Plain(static_cast<Int32>(d.definitionType));
    h.Plain(static_cast<Int32>(d.valueType));
    h.Plain(static_cast<Int32>(d.collectionType));
    h.Plain(static_cast<Int32>(d.measureType));
    h.Plain(d.defaultValue.hasExpression);
    for (const GS::UniString& expression : d.defaultValue.propertyExpressions) h.Text(expression);
    HashPropertyValue(h, d.defaultValue.basicValue);
    for (const API_SingleEnumerationVariant& item : d.possibleEnumValues) HashEnum(h, item);
    h.Plain(d.canValueBeEditable);
    for (const API_Guid& item : d.availability) h.Guid(item);
}

UInt64 HashParamValue(const GS::UniString& key, const ParamValue& v)
{
    Hasher h;
    h.Text(key);
    h.Text(v.rawName);
    h.Text(v.name);
    h.Plain(v.type);
    h.Plain(v.isValid);
    h.Plain(v.val.type);
    h.Text(v.val.uniStringValue);
    h.Plain(v.val.intValue);
    h.Plain(v.val.boolValue);
    h.Plain(v.val.doubleValue);
    h.Plain(v.val.rawDoubleValue);
    h.Guid(v.val.guidValue);
    HashDefinition(h, DefinitionOf(v));
    return h.h;
}

UInt64 HashDict(const ParamDict& dict)
{
    UInt64 sum = dict.GetSize();
    for (const auto& entry : dict) sum += HashParamValue(entry.key, entry.value);
    return sum;
}

// What a settled element read, kept as small as will do: the element list it was given as a
// hash, since the related elements are among its sources anyway.
struct Settled {
    API_Guid guid;
    UInt64 stamp = 0;
    UInt64 related = 0;
    // Its type and classification items: elements alike in both have the same definitions.
    UInt64 classKey = 0;
    // Its definitions and its library part with the part's defaults, which move no stamp.
    UInt64 inputs = 0;
    Int32 libraryPart = 0;
    GS::Array<std::pair<API_Guid, UInt64>> sources;  // the element itself is not repeated here
};

// Sorted by GUID: a list the size of the project is built once a run, at its end, when memory is
// scarcest, and a sorted list needs no room beyond its entries.
using SettledList = GS::Array<Settled>;

const Settled* FindSettled(const SettledList& list, const API_Guid& guid)
{
    const std::vector<Settled>& entries = list.AsStd();
    const auto at = std::lower_bound(entries.begin(), entries.end(), guid,
                                     [](const Settled& entry, const API_Guid& key) { return entry.guid < key; });
    return at != entries.end() && at->guid == guid ? &*at : nullptr;
}

// Sorts the list and keeps, of entries for the same element, the one added last.
void SortSettled(SettledList& list)
{
    list.Sort([](const Settled& a, const Settled& b) { return a.guid < b.guid; });
    UIndex kept = 0;
    const UInt32 n = list.GetSize();
    for (UIndex i = 0; i < n; ++i) {
        if (kept > 0 && list[kept - 1].guid == list[i].guid)
            list[kept - 1] = std::move(list[i]);
        else if (kept++ != i)
            list[kept - 1] = std::move(list[i]);
    }
    list.SetSize(kept);
}

// Which elements queued values for each target, taken from the run's records at its end.
struct TargetWriters {
    struct Entry {
        API_Guid target;
        API_Guid writer;      // the first element that queued for it
        UInt32 order = 0;     // of the record, while sorting
        bool shared = false;  // another element queued for it too
    };
    std::vector<Entry> entries;  // sorted by target

    const Entry* Find(const API_Guid& target) const
    {
        const auto at = std::lower_bound(entries.begin(), entries.end(), target,
                                         [](const Entry& entry, const API_Guid& key) { return entry.target < key; });
        return at != entries.end() && at->target == target ? &*at : nullptr;
    }
    bool Shared(const API_Guid& target) const
    {
        const Entry* entry = Find(target);
        return entry != nullptr && entry->shared;
    }
};

// Sorted in place, with no table beside it: this is built when the run's memory peaks.
TargetWriters CollectWriters(const GS::Array<ElementRun>& runs)
{
    TargetWriters writers;
    std::vector<TargetWriters::Entry>& entries = writers.entries;
    std::size_t count = 0;
    for (const ElementRun& run : runs) count += run.targets.GetSize();
    entries.reserve(count);
    UInt32 order = 0;
    for (const ElementRun& run : runs) {
        for (const ElementRun::Target& target : run.targets) entries.push_back({target.guid, run.guid, order, false});
        ++order;
    }
    // By record within a target, so a target's first entry is the element that queued for it first.
    std::sort(entries.begin(), entries.end(), [](const TargetWriters::Entry& a, const TargetWriters::Entry& b) {
        if (a.target == b.target) return a.order < b.order;
        return a.target < b.target;
    });
    std::size_t distinct = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (distinct > 0 && entries[distinct - 1].target == entries[i].target) {
            if (!(entries[distinct - 1].writer == entries[i].writer)) entries[distinct - 1].shared = true;
            continue;
        }
        entries[distinct++] = entries[i];
    }
    entries.resize(distinct);
    return writers;
}

struct State {
    bool enabled = true;
    bool known = false;  // fingerprint holds the value of the run the list was made in
    UInt64 fingerprint = 0;
    SettledList settled;

    bool active = false;
    UInt64 runFingerprint = 0;
    SettledList kept;  // settled elements this run left out
    GS::Array<ElementRun> runs;
    GS::HashSet<API_Guid> conflicts;
    // Read once a run: definitions by class key, library parts by index.
    GS::HashTable<UInt64, UInt64> definitions;
    GS::HashTable<Int32, UInt64> libraryParts;
};

// Let go, not only emptied: a large run's tables would otherwise stay allocated until the next.
void ForgetRun(State& state)
{
    state.runs = {};
    state.conflicts = {};
    state.definitions = {};
    state.libraryParts = {};
}

State& TheState()
{
    static State state;
    return state;
}

bool Stamp(const API_Guid& guid, UInt64& stamp)
{
    API_Elem_Head head{};
    head.guid = guid;
    if (ACAPI_Element_GetHeader(&head) != NoError) return false;
    stamp = head.modiStamp;
    return true;
}

UInt64 HashRelated(const GS::Array<API_Guid>& related)
{
    Hasher h;
    h.Plain(related.GetSize());
    for (const API_Guid& guid : related) h.Guid(guid);
    return h.h;
}

bool ClassKey(const API_Guid& elemGuid, API_ElemTypeID type, UInt64& key)
{
    GS::Array<GS::Pair<API_Guid, API_Guid>> items;
    if (ACAPI_Element_GetClassificationItems(elemGuid, items) != NoError) return false;
    Hasher h;
    h.Plain(static_cast<Int32>(type));
    for (const auto& item : items) {
        h.Guid(item.first);
        h.Guid(item.second);
    }
    key = h.h;
    return true;
}

// Asked of the element itself, once a run for each class key: the host's availability lists do
// not tell a definition for every element from one for all items, and an element without items
// has the one and not the other. Definitions the property cache leaves out count here too.
bool DefinitionsFingerprint(const API_Guid& elemGuid, UInt64 classKey, UInt64& fingerprint)
{
    State& state = TheState();
    if (const UInt64* known = state.definitions.GetPtr(classKey)) {
        fingerprint = *known;
        return true;
    }
    GS::Array<API_PropertyDefinition> definitions;
    if (ACAPI_Element_GetPropertyDefinitions(elemGuid, API_PropertyDefinitionFilter_All, definitions) != NoError)
        return false;
    Hasher h;
    h.Plain(definitions.GetSize());
    for (const API_PropertyDefinition& definition : definitions) HashDefinition(h, definition);
    state.definitions.Add(classKey, h.h);
    fingerprint = h.h;
    return true;
}

void HashParameter(Hasher& h, const API_AddParType& parameter)
{
    h.Text(parameter.name);
    h.Text(parameter.description);
    h.Plain(static_cast<Int32>(parameter.typeID));
    h.Plain(static_cast<Int32>(parameter.typeMod));
    h.Plain(parameter.flags);
    h.Plain(parameter.dim1);
    h.Plain(parameter.dim2);
    h.Plain(parameter.value.real);
    h.Text(parameter.value.uStr);
    for (const double cell : parameter.value.realArray) h.Plain(cell);
    for (const GS::UniString& cell : parameter.value.uStrArray) h.Text(cell);
}

// A part that cannot be read counts by its error, which the reader meets as well.
UInt64 LibraryPartFingerprint(Int32 libInd)
{
    State& state = TheState();
    if (const UInt64* known = state.libraryParts.GetPtr(libInd)) return *known;
    Hasher h;
    API_LibPart part;
    part.index = libInd;
    const GSErrCode err = ACAPI_LibraryPart_Get(&part);
    h.Plain(err);
    h.Text(part.docu_UName);
    GS::Array<API_AddParType> defaults;
    h.Plain(err == NoError ? ACAPI_LibraryPart_GetParams(libInd, &defaults) : err);
    h.Plain(defaults.GetSize());
    for (const API_AddParType& parameter : defaults) HashParameter(h, parameter);
    ACAPI_DisposeAddParHdl(&defaults);
    state.libraryParts.Add(libInd, h.h);
    return h.h;
}

bool HasLibraryPart(API_ElemTypeID type)
{
    return type == API_ObjectID || type == API_LampID || type == API_WindowID || type == API_DoorID;
}

bool LibraryPartOf(const API_Guid& elemGuid, API_ElemTypeID type, Int32& libInd)
{
    libInd = 0;
    if (!HasLibraryPart(type)) return true;
    API_Element element;
    element.header.guid = elemGuid;
    if (ACAPI_Element_Get(&element) != NoError) return false;
    libInd = GetLibraryPartIndex(element);
    return true;
}

// What the element reads beyond elements and the property cache.
bool Inputs(const API_Guid& elemGuid, UInt64 classKey, Int32 libraryPart, UInt64& inputs)
{
    UInt64 definitions = 0;
    if (!DefinitionsFingerprint(elemGuid, classKey, definitions)) return false;
    inputs = libraryPart == 0 ? definitions : Combine(definitions, LibraryPartFingerprint(libraryPart));
    return true;
}

// Number formats follow the working and calculation units, which the property cache reads
// only when a number is first converted.
UInt64 UnitsFingerprint()
{
    Hasher h;
    API_WorkingUnitPrefs working;
    h.Plain(ACAPI_ProjectSetting_GetPreferences(&working, APIPrefs_WorkingUnitsID));
    h.Plain(working.lenDecimals);
    h.Plain(working.areaDecimals);
    h.Plain(working.volumeDecimals);
    h.Plain(working.angleDecimals);
    API_CalcUnitPrefs calculation;
    h.Plain(ACAPI_ProjectSetting_GetPreferences(&calculation, APIPrefs_CalcUnitsID));
    h.Plain(calculation.useDisplayedValues);
    return h.h;
}

bool IsWatchedKind(ParamType kind)
{
    switch (kind) {
        case ParamKind::Id:
        case ParamKind::Property:
        case ParamKind::Gdl:
        case ParamKind::Description:
        case ParamKind::Info:
        case ParamKind::Glob:
        case ParamKind::Class:
        case ParamKind::Formula:
        case ParamKind::Flag:
        case ParamKind::Story:
            return true;
        default:
            return false;
    }
}

bool IsCurtainWallPart(API_ElemTypeID type)
{
    return type >= API_CurtainWallSegmentID && type <= API_CurtainWallAccessoryID;
}

bool WritesMoveNothingElse(const ParamDict& written)
{
    for (const auto& entry : written) {
        const ParamType kind = entry.value.fromType;
        // A parameter write runs the part's parameter script, which may move other values.
        if (kind == ParamKind::Gdl || kind == ParamKind::Description || kind == ParamKind::Class) return false;
    }
    return true;
}

}  // namespace

UInt64 CacheFingerprint(const PropertyCache& cache)
{
    Hasher h;
    h.Plain(HashDict(cache.propertyDict));
    h.Plain(HashDict(cache.infoDict));
    h.Plain(HashDict(cache.attribDict));
    h.Plain(HashDict(cache.globDict));
    UInt64 stories = cache.stories.GetSize();
    for (const auto& entry : cache.stories) {
        Hasher s;
        s.Plain(entry.key);
        s.Plain(entry.value.index);
        s.Plain(entry.value.number);
        s.Plain(entry.value.level);
        s.Plain(entry.value.height);
        stories += s.h;
    }
    h.Plain(stories);
    UInt64 classes = cache.classificationByName.GetSize();
    for (const auto& system : cache.classificationByName) {
        for (const auto& item : system.value) {
            Hasher c;
            c.Text(system.key);
            c.Text(item.key);
            c.Guid(item.value.system.guid);
            c.Text(item.value.system.name);
            c.Guid(item.value.item.guid);
            c.Text(item.value.item.id);
            c.Text(item.value.item.name);
            c.Text(item.value.item.description);
            c.Text(item.value.parentKey);
            c.Text(item.value.ownKey);
            classes += c.h;
        }
    }
    h.Plain(classes);
    UInt64 tables = cache.libraryTables.GetSize();
    for (const auto& table : cache.libraryTables) {
        Hasher t;
        t.Text(table.key);
        for (const LibraryTableRow& row : table.value) {
            t.Plain(row.GetSize());
            for (const GS::UniString& cell : row) t.Text(cell);
        }
        tables += t.h;
    }
    h.Plain(tables);
    for (const auto& status : cache.libraryTableStatus) {
        Hasher t;
        t.Text(status.key);
        t.Plain(status.value);
        tables += t.h;
    }
    h.Plain(tables);
    h.Plain(cache.languageOffset);
    h.Text(cache.unitLetterMetre);
    h.Text(cache.unitLetterDeci);
    h.Text(cache.unitLetterCenti);
    h.Plain(cache.dimRulesPresent);
    return h.h;
}

void BeginRun(const PropertyCache& cache, const SyncSettings& settings)
{
    State& state = TheState();
    Hasher h;
    h.Plain(CacheFingerprint(cache));
    h.Plain(UnitsFingerprint());
    for (const bool flag : {settings.GetWallS(), settings.GetWidoS(), settings.GetObjS(), settings.GetCwallS()})
        h.Plain(flag);
    state.runFingerprint = h.h;
    if (!state.known || state.fingerprint != state.runFingerprint) state.settled.Clear();
    state.active = state.enabled;
    state.kept.Clear();
    ForgetRun(state);
}

bool IsRunActive() { return TheState().active; }

bool IsSettled(const API_Guid& elemGuid, const GS::Array<API_Guid>& related)
{
    State& state = TheState();
    if (!state.active) return false;
    const Settled* entry = FindSettled(state.settled, elemGuid);
    if (entry == nullptr || entry->related != HashRelated(related)) return false;
    UInt64 stamp = 0;
    if (!Stamp(elemGuid, stamp) || stamp != entry->stamp) return false;
    for (const auto& source : entry->sources)
        if (!Stamp(source.first, stamp) || stamp != source.second) return false;
    UInt64 inputs = 0;
    if (!Inputs(elemGuid, entry->classKey, entry->libraryPart, inputs) || inputs != entry->inputs) return false;
    state.kept.Push(*entry);
    return true;
}

void NoteSynced(ElementRun record)
{
    State& state = TheState();
    if (!state.active) return;
    state.runs.Push(std::move(record));
}

void NoteConflicts(const GS::HashSet<API_Guid>& targets)
{
    State& state = TheState();
    if (!state.active) return;
    for (const API_Guid& target : targets) state.conflicts.Add(target);
}

void NoteQueued(const API_Guid& elemGuid, const ParamDict& values, QueuedElements& queued)
{
    bool* movesOthers = queued.GetPtr(elemGuid);
    if (movesOthers == nullptr) {
        queued.Add(elemGuid, false);
        movesOthers = queued.GetPtr(elemGuid);
    }
    *movesOthers = *movesOthers || !WritesMoveNothingElse(values);
}

void EndRun(const QueuedElements& queue, const GS::HashSet<API_Guid>& reportedWrites,
            const GS::Array<API_Guid>& reclassified, bool cancelled)
{
    State& state = TheState();
    if (!state.active) return;
    state.active = false;
    if (cancelled) {
        ForgetRun(state);
        return;
    }

    GS::HashSet<API_Guid> excluded;
    for (const API_Guid& guid : reclassified) excluded.Add(guid);
    const TargetWriters writers = CollectWriters(state.runs);
    SettledList settled = std::move(state.kept);
    settled.EnsureCapacity(settled.GetSize() + state.runs.GetSize());
    // Each run's lists go as soon as it is decided.
    const UInt32 runs = state.runs.GetSize();
    for (UIndex i = 0; i < runs; ++i) {
        const ElementRun run = std::move(state.runs[i]);
        if (run.unsettled || (run.readsExpressions && queue.ContainsKey(run.guid))) continue;
        if (excluded.Contains(run.guid) || reportedWrites.Contains(run.guid) || state.conflicts.Contains(run.guid))
            continue;
        bool ok = true;
        // Whatever an element wrote must come from its own rules alone, and nothing it read
        // may have been written in the run: its rules saw the values from before.
        for (const ElementRun::Target& target : run.targets)
            ok = ok && (target.guid == run.guid || (target.onlyHeld && !writers.Shared(target.guid)));
        if (const bool* movesOthers = queue.GetPtr(run.guid)) {
            const TargetWriters::Entry* writer = writers.Find(run.guid);
            ok = ok && writer != nullptr && writer->writer == run.guid && !writer->shared && !*movesOthers;
        }
        for (const API_Guid& source : run.sources) ok = ok && (source == run.guid || !queue.ContainsKey(source));
        if (!ok) continue;

        Settled entry;
        entry.guid = run.guid;
        if (!Stamp(run.guid, entry.stamp) || !ClassKey(run.guid, run.type, entry.classKey) ||
            !LibraryPartOf(run.guid, run.type, entry.libraryPart) ||
            !Inputs(run.guid, entry.classKey, entry.libraryPart, entry.inputs))
            continue;
        entry.related = HashRelated(run.related);
        GS::HashSet<API_Guid> seen;
        seen.Add(run.guid);
        const auto addSource = [&](const API_Guid& guid) {
            if (!ok || seen.Contains(guid)) return;
            seen.Add(guid);
            UInt64 stamp = 0;
            ok = Stamp(guid, stamp);
            entry.sources.Push({guid, stamp});
        };
        for (const API_Guid& guid : run.sources) addSource(guid);
        for (const API_Guid& guid : run.related) addSource(guid);
        if (ok) settled.Push(std::move(entry));
    }
    state.runs = {};
    SortSettled(settled);
    state.settled = std::move(settled);
    state.fingerprint = state.runFingerprint;
    state.known = true;
    ForgetRun(state);
}

void Clear()
{
    State& state = TheState();
    state.settled.Clear();
    state.known = false;
}

void SetEnabled(bool enabled)
{
    Clear();
    TheState().enabled = enabled;
}

bool Remembers(const API_Guid& elemGuid) { return FindSettled(TheState().settled, elemGuid) != nullptr; }

bool ReadsOnlyWatchedSources(const ParamDictByElement& readRequests, API_ElemTypeID type)
{
    const bool partOfCurtainWall = IsCurtainWallPart(type);
    for (const auto& element : readRequests) {
        for (const auto& entry : element.value) {
            const ParamType kind = entry.value.fromType != 0 ? entry.value.fromType : GetParamTypeByPrefix(entry.key);
            if (!IsWatchedKind(kind)) return false;
            // Parts of curtain walls read their parameters from the wall.
            if (partOfCurtainWall && (kind == ParamKind::Gdl || kind == ParamKind::Description)) return false;
        }
    }
    return true;
}

// A formula is evaluated when its references are read: a value the element writes in the run
// reaches it only in the next run, as a computed property does.
static bool IsFormula(const ParamValue& value) { return value.val.hasFormula || value.fromType == ParamKind::Formula; }

bool HasExpressions(const ParamDictByElement& readRequests)
{
    for (const auto& element : readRequests)
        for (const auto& entry : element.value)
            if (DefinitionOf(entry.value).defaultValue.hasExpression) return true;
    return false;
}

bool FormulaReadsAny(const ParamDictByElement& readRequests, const GS::HashSet<GS::UniString>& keys)
{
    if (keys.IsEmpty()) return false;
    for (const auto& element : readRequests)
        for (const auto& entry : element.value) {
            if (!IsFormula(entry.value)) continue;
            for (const GS::UniString& key : keys)
                if (entry.value.rawName.Contains(key)) return true;
        }
    return false;
}

}  // namespace SyncMemo
