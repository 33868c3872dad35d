#include "Sync.hpp"

#include <cmath>

#include "API/Classifications.hpp"
#include "API/ElementFilter.hpp"
#include "API/Environment.hpp"
#include "API/Notifications.hpp"
#include "API/ProcessWindow.hpp"
#include "API/Resources.hpp"
#include "API/Undo.hpp"
#include "ClassificationFunc.hpp"
#include "Definitions.hpp"
#include "ElementReaders.hpp"
#include "ElementTypes.hpp"
#include "ElementsReadWrite.hpp"
#include "Helpers.hpp"
#include "ACAPI/MEPAPI.hpp"
#include "GS/HashSet.hpp"
#include "MEPv1.hpp"
#include "PropertyCache.hpp"
#include "RelatedElements.hpp"
#include "Reporter.hpp"
#include "ResourceIds.hpp"
#include "SyncMemo.hpp"
#include "SyncPlan.hpp"
#include "SyncRunWrites.hpp"
#include "SyncSettings.hpp"

namespace {

constexpr API_ElemFilterFlags EditableFilter = 0x211;
constexpr Int32 MessageSyncUndo = 1;

const API_ElemTypeID ObjectFamily[] = {API_ObjectID, API_LampID, API_StairID, API_RiserID,
                                       API_TreadID,  API_StairStructureID, API_ZoneID};
const API_ElemTypeID WallFamily[] = {API_WallID, API_SlabID, API_ColumnID, API_BeamID,
                                     API_RoofID, API_ShellID, API_MorphID};
const API_ElemTypeID OpeningFamily[] = {API_WindowID, API_DoorID, API_SkylightID};
const API_ElemTypeID CurtainWallFamily[] = {API_RailingID, API_CurtainWallID};

GS::UniString Quantity(UInt32 n) { return GS::UniString::Printf(" %d qty", static_cast<int>(n)); }

void Report(const GS::UniString& function, const GS::UniString& message, const API_Guid& elemGuid = APINULLGuid)
{
    report_error(function, message, NoError, elemGuid);
}

GS::UniString SyncUndoName()
{
    return GetMessageText(MessageSyncUndo);
}

void NextPhase(const GS::UniString& subtitle, Int32 maxValue, bool showPercent)
{
    ACAPI_ProcessWindow_SetNextProcessPhase(&subtitle, &maxValue, &showPercent);
}

void OpenProcessWindow(const GS::UniString& title)
{
    const Int32 nPhase = 1;
    ACAPI_ProcessWindow_InitProcessWindow(&title, &nPhase);
}

// Registers a value for reading under its own element unless the key is already there.
void RequestRead(const ParamValue& value, const API_Guid& fallback, ParamDictByElement& readRequests)
{
    const API_Guid& elemGuid = value.fromGuid != APINULLGuid ? value.fromGuid : fallback;
    ParamDict* dict = readRequests.GetPtr(elemGuid);
    if (dict == nullptr) {
        readRequests.Add(elemGuid, ParamDict());
        dict = readRequests.GetPtr(elemGuid);
    }
    if (!dict->ContainsKey(value.rawName)) dict->Add(value.rawName, value);
}

const API_PropertyDefinition* FindFlagDefinition(const GS::Array<API_PropertyDefinition>& definitions,
                                                 const GS::UniString& keyword)
{
    for (const API_PropertyDefinition& definition : definitions)
        if (!definition.description.IsEmpty() && definition.description.Contains(keyword)) return &definition;
    return nullptr;
}

enum class FlagRead { Missing, NotAvailable, Value };

FlagRead FlagFromProperty(const API_PropertyDefinition& definition, const API_Property& property, bool& found,
                          bool& value)
{
    found = true;
    if (property.status == API_Property_NotAvailable) return FlagRead::NotAvailable;
    const bool showsDefault = property.isDefault && property.status == API_Property_HasValue;
    value = showsDefault ? definition.defaultValue.basicValue.singleVariant.variant.boolValue
                         : property.value.singleVariant.variant.boolValue;
    return FlagRead::Value;
}

// The first definition naming the keyword, read for the element; found is set once the read
// succeeds.
FlagRead ReadFlag(const API_Guid& elemGuid, const GS::Array<API_PropertyDefinition>& definitions,
                  const GS::UniString& keyword, bool& found, bool& value)
{
    const API_PropertyDefinition* definition = FindFlagDefinition(definitions, keyword);
    if (definition == nullptr) return FlagRead::Missing;
    API_Property property;
    if (ACAPI_Element_GetPropertyValue(elemGuid, definition->guid, property) != NoError) return FlagRead::Missing;
    return FlagFromProperty(*definition, property, found, value);
}

struct SyncFlags {
    bool sync = false;
    bool correct = false;
    bool classes = false;
    bool syncFound = false;
    bool correctFound = false;
    bool classFound = false;
};

// The three flags as GetFlagProperty reads them, in one host read; a failed read falls back to
// one read a flag, so each keeps its own outcome.
SyncFlags ReadSyncFlags(const API_Guid& elemGuid, const GS::Array<API_PropertyDefinition>& definitions)
{
    SyncFlags flags;
    struct Slot {
        const GS::UniString* keyword;
        bool* value;
        bool* found;
        const API_PropertyDefinition* definition;
    };
    Slot slots[] = {{&FlagName::Sync, &flags.sync, &flags.syncFound, nullptr},
                    {&FlagName::SyncCorrect, &flags.correct, &flags.correctFound, nullptr},
                    {&FlagName::SyncClass, &flags.classes, &flags.classFound, nullptr}};
    GS::Array<API_Guid> wanted;
    for (Slot& slot : slots) {
        slot.definition = FindFlagDefinition(definitions, *slot.keyword);
        if (slot.definition != nullptr) wanted.Push(slot.definition->guid);
    }
    if (wanted.IsEmpty()) return flags;
    GS::Array<API_Property> properties;
    if (ACAPI_Element_GetPropertyValuesByGuid(elemGuid, wanted, properties) != NoError ||
        properties.GetSize() != wanted.GetSize()) {
        for (Slot& slot : slots) *slot.value = GetFlagProperty(elemGuid, definitions, *slot.keyword, *slot.found);
        return flags;
    }
    UIndex next = 0;
    for (Slot& slot : slots) {
        if (slot.definition == nullptr) continue;
        bool value = false;
        *slot.value = FlagFromProperty(*slot.definition, properties[next++], *slot.found, value) == FlagRead::Value &&
                      value;
    }
    return flags;
}

// Whether anything the element's rules take from is queued already: only then can a second pass
// over them compute anything the first did not. The targets they read are queued as a rule of
// theirs leaves them, and a formula is not worked out again by a pass, so neither counts.
bool ReadsQueuedSources(const WriteGroups& writeGroups, const ParamDictByElement& queue)
{
    for (const auto& group : writeGroups)
        for (const WriteData& write : group.value)
            for (const API_Guid* source : {&write.guidFrom, &write.paramFrom.fromGuid}) {
                const ParamDict* queued = queue.GetPtr(*source);
                if (queued != nullptr && queued->ContainsKey(write.paramFrom.rawName)) return true;
            }
    return false;
}

// Whether anything the element read is queued already.
bool ReadsQueuedValues(const ParamDictByElement& readRequests, const ParamDictByElement& queue)
{
    for (const auto& element : readRequests) {
        const ParamDict* queued = queue.GetPtr(element.key);
        if (queued == nullptr) continue;
        for (const auto& entry : element.value)
            if (queued->ContainsKey(entry.key)) return true;
    }
    return false;
}

UInt32 RuleCount(const WriteGroups& writeGroups)
{
    UInt32 count = 0;
    for (const auto& group : writeGroups) count += group.value.GetSize();
    return count;
}

void AddKeys(const QueuedKeys& keys, QueuedKeys& to)
{
    for (const auto& target : keys)
        for (const GS::UniString& key : target.value) to[target.key].Add(key);
}

// Whether the value queued for a key is the one a pass read for it. A type the comparison does
// not know is the same only when it is stored the same.
bool SameValue(const ParamValue& read, const ParamValue& queued)
{
    if (read.isValid != queued.isValid || read.resetToDefault != queued.resetToDefault) return false;
    if (read == queued) return true;
    const ParamValueData& a = read.val;
    const ParamValueData& b = queued.val;
    return a.type == b.type && a.uniStringValue == b.uniStringValue && a.intValue == b.intValue &&
           a.boolValue == b.boolValue && a.guidValue == b.guidValue &&
           (a.doubleValue == b.doubleValue || (std::isnan(a.doubleValue) && std::isnan(b.doubleValue)));
}

// The first rule whose target the last pass queued another value for than the pass read; null
// when the pass changed nothing any rule reads.
const WriteData* MovedRule(const WriteGroups& writeGroups, const ParamDictByElement& readRequests,
                           const ParamDictByElement& queue)
{
    for (const auto& group : writeGroups)
        for (const WriteData& write : group.value) {
            const ParamDict* read = readRequests.GetPtr(write.guidTo);
            const ParamDict* queued = queue.GetPtr(write.guidTo);
            if (read == nullptr || queued == nullptr) continue;
            const ParamValue* before = read->GetPtr(write.paramTo.rawName);
            const ParamValue* after = queued->GetPtr(write.paramTo.rawName);
            if (before != nullptr && after != nullptr && !SameValue(*before, *after)) return &write;
        }
    return nullptr;
}

// Rules whose sources other rules of the element change must see the new values, and so must
// the rules reading what those write: each pass computes the rules again from what is queued,
// and what an earlier pass queued from a stale value gives way. A chain of n rules is settled
// after n passes; rules feeding each other in a cycle never are, and stop there. False when
// they did not settle.
bool SettleChains(const API_Guid& elemGuid, const WriteGroups& writeGroups, const GS::Array<API_Guid>& related,
                  ParamDictByElement& readRequests, ParamDictByElement& queue, WrittenProperties& writtenProperties,
                  const QueuedKeys& queuedHere, QueuedKeys& queuedLater, QueueTrace& trace)
{
    // With nothing it read queued, another pass would compute the first one's values again.
    const bool mayMove = SyncPlan::ShortcutsEnabled() ? ReadsQueuedSources(writeGroups, queue)
                                                      : ReadsQueuedValues(readRequests, queue);
    if (!mayMove) return true;
    const UInt32 bound = RuleCount(writeGroups);
    QueuedKeys ownKeys;
    for (UInt32 pass = 1;; ++pass) {
        UpdateParamDictByElement(queue, readRequests);
        const QueuedKeys* mayReplace = &queuedHere;
        if (!queuedLater.IsEmpty()) {
            ownKeys = queuedHere;
            AddKeys(queuedLater, ownKeys);
            mayReplace = &ownKeys;
        }
        ComputeWriteValues(writeGroups, related, readRequests, queue, writtenProperties, &queuedLater, mayReplace,
                           &trace);
        const WriteData* moved = MovedRule(writeGroups, readRequests, queue);
        if (moved == nullptr) return true;
        if (pass >= bound) {
            report_error("SyncData",
                         GetMessageText(MessageItem::RulesCycle) + moved->paramFrom.rawName + " => " +
                             moved->paramTo.rawName,
                         NoError, elemGuid);
            return false;
        }
    }
}

// The host's definitions carry no expression texts; an expression default names none.
const GS::Array<GS::UniString>& ExpressionTexts(const API_PropertyDefinition& definition)
{
    return definition.defaultValue.propertyExpressions;
}

// Project information is decided by the first element of a run that targets it, so such an
// element must take its turn in every run.
bool WritesProjectInfo(const WriteGroups& writeGroups)
{
    for (const auto& group : writeGroups)
        for (const WriteData& write : group.value)
            if (write.paramTo.fromInfo) return true;
    return false;
}

// Whether every value queued under these keys only holds its target.
bool OnlyHeld(const ParamDictByElement& queue, const API_Guid& target, const GS::HashSet<GS::UniString>& keys)
{
    const ParamDict* values = queue.GetPtr(target);
    if (values == nullptr) return false;
    for (const GS::UniString& key : keys) {
        const ParamValue* value = values->GetPtr(key);
        if (value == nullptr || !value->holdsTarget) return false;
    }
    return true;
}

void NoteRun(SyncMemo::ElementRun run, const ParamDictByElement& readRequests, const ParamDictByElement& queue,
             const QueuedKeys& queuedHere, const QueuedKeys& queuedLater, const QueueTrace& trace, bool unsettled)
{
    // The element itself is always a source; most read nothing else, and then need no list.
    for (const auto& element : readRequests)
        if (element.key != run.guid) run.sources.Push(element.key);
    GS::HashTable<API_Guid, bool> held;
    for (const QueuedKeys* keys : {&queuedHere, &queuedLater})
        for (const auto& target : *keys) {
            const bool onlyHeld = OnlyHeld(queue, target.key, target.value);
            if (const bool* known = held.GetPtr(target.key))
                held.Put(target.key, *known && onlyHeld);
            else
                held.Put(target.key, onlyHeld);
        }
    run.targets.EnsureCapacity(held.GetSize());
    for (const auto& target : held) run.targets.Push({target.key, target.value});
    run.unsettled = unsettled || !SyncMemo::ReadsOnlyWatchedSources(readRequests, run.type);
    const GS::HashSet<GS::UniString>* ownKeys = queuedHere.GetPtr(run.guid);
    const GS::HashSet<GS::UniString>* laterKeys = queuedLater.GetPtr(run.guid);
    run.readsExpressions = SyncMemo::HasExpressions(readRequests) ||
                           (ownKeys != nullptr && SyncMemo::FormulaReadsAny(readRequests, *ownKeys)) ||
                           (laterKeys != nullptr && SyncMemo::FormulaReadsAny(readRequests, *laterKeys));
    SyncMemo::NoteConflicts(trace.conflicts);
    SyncMemo::NoteSynced(std::move(run));
}

// Where the reading of a run stands: the types in order, and within the current type its
// elements, listed when the type starts. Reading can stop after an element and go on later,
// so the writes of "Sync all" can open their undo step only once there is something to write.
struct ReadCursor {
    GS::Array<API_ElemTypeID> types;
    UIndex type = 0;
    bool listed = false;
    GS::Array<API_Guid> guids;
    UIndex next = 0;
    Int64 start = 0;
    GS::UniString typeName;
};

enum class ReadStop { Done, Cancelled, Paused };

// The elements of the type as a run reads them, MEP elements added for type 150.
GS::Array<API_Guid> ListTypeElements(API_ElemTypeID elementType)
{
    GS::Array<API_Guid> guids;
    ACAPI_Element_GetElemList(API_ElemType(elementType), &guids, EditableFilter, APIVarId_Generic, APINULLGuid);
    if (elementType == API_ExternalElemID) {
        MEPv1::ClearCache();
        // The host may list MEP elements under their type too; each is counted once.
        GS::HashSet<API_Guid> listed;
        for (const API_Guid& guid : guids) listed.Add(guid);
        for (const ACAPI::MEP::UniqueID& id : ACAPI::MEP::CollectAllMEPElements(ACAPI_GetToken()))
            if (listed.Add(id.GetGuid())) guids.Push(id.GetGuid());
    }
    return guids;
}

// Reads on from the cursor; pause, asked after each element, stops the reading there.
ReadStop ReadOn(ReadCursor& cursor, const SyncSettings& syncSettings, ParamDictByElement& queue, short mode,
                SyncedElements& syncedElements, const std::function<bool()>& pause)
{
    for (; cursor.type < cursor.types.GetSize(); ++cursor.type, cursor.listed = false) {
        const API_ElemTypeID elementType = cursor.types[cursor.type];
        if (!cursor.listed) {
            cursor.start = ACAPI_GetClockMilliseconds();
            cursor.guids = ListTypeElements(elementType);
            cursor.next = 0;
            cursor.listed = true;
            if (cursor.guids.IsEmpty()) continue;
            cursor.typeName.Clear();
            ACAPI_Element_GetElemTypeName(API_ElemType(elementType), cursor.typeName);
        }
        const UInt32 n = cursor.guids.GetSize();
        while (cursor.next < n) {
            const UIndex i = cursor.next++;
            SyncElement(cursor.guids[i], syncSettings, queue, mode, syncedElements);
            const bool paused = pause && pause();
            if (i % 10 == 0) NextPhase(cursor.typeName, static_cast<Int32>(n), true);
            if (ACAPI_ProcessWindow_IsProcessCanceled()) return ReadStop::Cancelled;
            if (paused) return ReadStop::Paused;
        }
        if (n > 0) Report("SyncByType", cursor.typeName + Quantity(n) + ElapsedText(cursor.start));
    }
    return ReadStop::Done;
}

}  // namespace

// ---- entries ----

void SyncAll(SyncSettings& syncSettings)
{
    ClearSyncRuleCache();
    // Plans are made for this run only, whichever way it ends.
    struct PlanRun {
        PlanRun() { SyncPlan::BeginRun(); }
        ~PlanRun() { SyncPlan::EndRun(); }
    } planRun;
    OpenProcessWindow("Sync All");
    PropertyCache& cache = PropertyCache::Instance();
    Int64 start = ACAPI_GetClockMilliseconds();
    ParamDictByElement queue;
    SyncedElements syncedElements;
    const short mode = static_cast<short>(GetDefaultSyncMode());
    RunWrites writes;
    writes.batch = GetSyncAllWriteBatch();

    ReadCursor cursor;
    const auto addTypes = [&](bool on, const auto& types) {
        if (on)
            for (const API_ElemTypeID type : types) cursor.types.Push(type);
    };
    const API_ElemTypeID dimensions[] = {API_DimensionID};
    const API_ElemTypeID mepElements[] = {API_ExternalElemID};
    addTypes(syncSettings.GetObjS(), ObjectFamily);
    addTypes(syncSettings.GetWallS(), WallFamily);
    addTypes(syncSettings.GetWidoS(), OpeningFamily);
    addTypes(syncSettings.GetCwallS(), CurtainWallFamily);
    addTypes(cache.dimRulesPresent, dimensions);
    addTypes(syncSettings.GetObjS(), mepElements);
    SyncMemo::BeginRun(cache, syncSettings);

    // Reading goes on outside any undo step until a batch of done elements waits to be written;
    // from then on reading and writing share the one step, and the queue holds only what waits.
    // A run with nothing to write opens no step at all.
    const auto batchReady = [&]() { return RunWrites_Ready(writes, queue, syncedElements); };
    ReadStop stop = ReadOn(cursor, syncSettings, queue, mode, syncedElements, batchReady);
    const auto finish = [&](bool canWrite) {
        Report("SyncAll - read", ElapsedText(start) + cache.GetSkipStatistics());
        start = ACAPI_GetClockMilliseconds();
        if (!RunWrites_Any(writes, queue)) {
            Report("SyncAll - write", "No data to write " + cache.GetSkipStatistics());
            return;
        }
        if (!canWrite) return;
        UInt32 elements = writes.queued.GetSize();
        for (const auto& entry : queue)
            if (entry.key != APINULLGuid && !writes.queued.ContainsKey(entry.key) &&
                ParamHelpers::HoldsValuesToWrite(entry.value))
                ++elements;
        const GS::UniString subtitle = GS::UniString::Printf("Writing data to %d elements : ", static_cast<int>(elements));
        NextPhase(subtitle, 2, false);
        // Project information is written here too, so one undo takes the whole run back.
        RunWrites_Finish(writes, queue);
        Report("SyncAll - write", subtitle + ElapsedText(start) + cache.GetSkipStatistics());
    };
    bool ran = false;
    GSErrCode err = NoError;
    if (stop != ReadStop::Paused && !RunWrites_Any(writes, queue)) {
        finish(false);
    } else {
        err = ACAPI_CallUndoableCommand(SyncUndoName(), [&]() -> GSErrCode {
            ran = true;
            // Groups suspended for the writes come back inside the step, whatever happens.
            struct Resume {
                RunWrites& writes;
                ~Resume() { writes.suspension.reset(); }
            } resume{writes};
            while (stop == ReadStop::Paused) {
                RunWrites_WriteReady(writes, queue, syncedElements);
                stop = ReadOn(cursor, syncSettings, queue, mode, syncedElements, batchReady);
            }
            finish(true);
            return NoError;
        });
        // A step the host refused: the run reads on and reports, and writes nothing.
        if (!ran) {
            if (stop == ReadStop::Paused) stop = ReadOn(cursor, syncSettings, queue, mode, syncedElements, {});
            finish(false);
        }
    }
    const bool cancelled = stop == ReadStop::Cancelled;
    const bool written = ran ? err == NoError : !RunWrites_Any(writes, queue);
    syncedElements = {};  // the memo's end of run needs room more than this
    // A run whose writes did not all happen teaches nothing about settled elements.
    SyncMemo::EndRun(writes.queued, writes.reported, writes.reclassified, cancelled || !written);
    // The reclassified elements are synchronised on the project as written: no plan of this run holds.
    SyncPlan::EndRun();
    if (!writes.reclassified.IsEmpty()) SyncSelected(syncSettings, writes.reclassified);
    ACAPI_ProcessWindow_CloseProcessWindow();
}

GS::Array<API_Guid> SyncSelected(const SyncSettings& syncSettings, const GS::Array<API_Guid>& elements,
                                 bool directWrite)
{
    GS::Array<API_Guid> result;
    if (elements.IsEmpty()) return result;
    const UInt32 n = elements.GetSize();
    ParamDictByElement queue;
    const GS::UniString readingText = GS::UniString::Printf("Reading data from %d elements", static_cast<int>(n));
    MEPv1::ClearCache();
    ClearSyncRuleCache();
    // The loop only sends phase updates to whatever window is open.
    OpenProcessWindow("Sync Selected");
    ACAPI_ProcessWindow_CloseProcessWindow();

    Int64 start = ACAPI_GetClockMilliseconds();
    SyncedElements syncedElements;
    const short mode = static_cast<short>(GetDefaultSyncMode());
    for (UInt32 i = 0; i < n; ++i) {
        if (SyncElement(elements[i], syncSettings, queue, mode, syncedElements)) result.Push(elements[i]);
        if (i % 10 == 0) NextPhase(readingText, static_cast<Int32>(n), true);
        // A cancelled selection run writes nothing.
        if (ACAPI_ProcessWindow_IsProcessCanceled()) return result;
        if (syncSettings.GetSyncMon()) ACAPI_Element_AttachObserver(elements[i]);
    }
    const PropertyCache& cache = PropertyCache::Instance();
    Report("SyncSelected - read", readingText + Quantity(n) + cache.GetSkipStatistics() + ElapsedText(start));
    if (ParamHelpers::CountElementsToWrite(queue) == 0) Report("SyncSelected - write", "No data to write");

    const auto write = [&]() -> GSErrCode {
        start = ACAPI_GetClockMilliseconds();
        NextPhase(readingText, static_cast<Int32>(n), true);
        result.Append(ParamHelpers::ElementsWrite(queue));
        ParamHelpers::WriteInfo(queue);
        Report("SyncSelected - write",
               GS::UniString::Printf("Writing data to %d elements : ",
                                     static_cast<int>(ParamHelpers::CountElementsToWrite(queue))) +
                   ElapsedText(start));
        return NoError;
    };
    if (directWrite)
        write();
    else
        ACAPI_CallUndoableCommand(SyncUndoName(), write);
    return result;
}

void SyncCurrentSelection(SyncSettings& syncSettings)
{
    const GS::Array<API_Guid> selection = GetSelectedElements(false, true, syncSettings, true);
    if (selection.IsEmpty()) return;
    const GS::Array<API_Guid> again = SyncSelected(syncSettings, selection);
    if (!again.IsEmpty()) SyncSelected(syncSettings, again);
}

bool SyncElementFromEvent(const API_Guid& elemGuid, const SyncSettings& syncSettings, ParamDictByElement& queue,
                          short mode)
{
    SyncedElements syncedElements;
    return SyncElement(elemGuid, syncSettings, queue, mode, syncedElements);
}

// ---- one run ----

bool SyncByType(API_ElemTypeID elementType, const SyncSettings& syncSettings, ParamDictByElement& queue, short mode,
                SyncedElements& syncedElements)
{
    ReadCursor cursor;
    cursor.types.Push(elementType);
    return ReadOn(cursor, syncSettings, queue, mode, syncedElements, {}) == ReadStop::Cancelled;
}

bool SyncElement(const API_Guid& elemGuid, const SyncSettings& syncSettings, ParamDictByElement& queue, short mode,
                 SyncedElements& syncedElements)
{
    if (syncedElements.ContainsKey(elemGuid)) return false;
    API_Guid guid = elemGuid;
    API_ElemTypeID type = API_ZombieElemID;
    if (GetTypeByGUID(guid, type) != NoError) return false;
    if (type == API_SectElemID) {
        GetParentGUIDSectElem(elemGuid, guid, type);
        if (syncedElements.ContainsKey(guid)) return false;
    }

    GS::Array<API_Guid> related;
    GetRelationsElement(guid, type, syncSettings, related, true, true);
    bool result = SyncData(guid, syncSettings, related, queue, mode);
    syncedElements.Put(guid, result);
    if (related.IsEmpty() || !IsRelatedSyncEnabled(type, syncSettings)) return result;

    // A related element is synchronised with its own related elements, as when it is selected
    // itself: its sub-element rules must read the same elements on every path.
    for (const API_Guid& member : related) {
        if (member == guid || syncedElements.ContainsKey(member)) continue;
        // Parts listed as related (MEP ports, say) are no elements and have no relations.
        API_Elem_Head head;
        head.guid = member;
        GS::Array<API_Guid> own;
        if (ACAPI_Element_GetHeader(&head) == NoError)
            GetRelationsElement(member, GetElemTypeIdOfHead(head), syncSettings, own, true, true);
        result = SyncData(member, syncSettings, own, queue, mode) || result;
        syncedElements.Put(member, result);
    }
    return result;
}

bool SyncData(const API_Guid& elemGuid, const SyncSettings& syncSettings, GS::Array<API_Guid>& related,
              ParamDictByElement& queue, short)
{
    API_ElemTypeID type = API_ZombieElemID;
    if (!IsElementEditableWithType(elemGuid, syncSettings, true, type)) return false;
    SetAutoclass(elemGuid);
    if (SyncMemo::IsSettled(elemGuid, related)) {
        related.Push(elemGuid);
        return false;
    }

    GS::Array<API_PropertyDefinition> definitions;
    const GSErrCode err = SyncPlan::ElementDefinitions(elemGuid, type, definitions);
    if (err != NoError) {
        report_error("SyncData", "ACAPI_Element_GetPropertyDefinitions", err, elemGuid);
        return false;
    }
    if (definitions.IsEmpty()) return false;

    const SyncFlags flags = ReadSyncFlags(elemGuid, definitions);
    const bool syncOn = flags.sync;
    bool correctOn = flags.correct;
    bool classOn = flags.classes;
    ParamDict linkedValues;
    if (syncOn) {
        correctOn = correctOn || !flags.correctFound;
        classOn = classOn || !flags.classFound;
        SubGuid_GetParamValue(elemGuid, definitions, linkedValues);
    } else if (!correctOn && !classOn) {
        return false;
    }

    ParamDictByElement readRequests;
    WriteGroups writeGroups;
    if (!SyncPlan::ElementRules(elemGuid, type, definitions, {syncOn, correctOn, classOn}, linkedValues, related,
                                writeGroups, readRequests))
        return false;
    SyncMemo::ElementRun run;
    if (SyncMemo::IsRunActive()) {
        run.guid = elemGuid;
        run.type = type;
        run.related = related;
    }
    related.Push(elemGuid);
    if (readRequests.IsEmpty()) return false;
    ParamHelpers::ElementsRead(readRequests);

    WrittenProperties writtenProperties;
    QueuedKeys queuedHere;
    QueuedKeys queuedLater;
    QueueTrace trace;
    ComputeWriteValues(writeGroups, related, readRequests, queue, writtenProperties, &queuedHere, nullptr, &trace);
    bool resync = false;
    bool settles = true;
    if (!queue.IsEmpty()) {
        settles = SettleChains(elemGuid, writeGroups, related, readRequests, queue, writtenProperties, queuedHere,
                               queuedLater, trace);
        resync = NeedResync(readRequests, writtenProperties);
    }
    if (SyncMemo::IsRunActive())
        NoteRun(std::move(run), readRequests, queue, queuedHere, queuedLater, trace,
                resync || !settles || WritesProjectInfo(writeGroups));
    return resync;
}

void GroupWriteData(const GS::Array<API_Guid>& related, GS::Array<WriteData>& records, WriteGroups& writeGroups,
                    ParamDictByElement& readRequests)
{
    for (WriteData& record : records) {
        if (!record.toSub && !record.fromSub) {
            AddWriteData(std::move(record), writeGroups, readRequests);  // records are cleared after
            continue;
        }
        if (related.IsEmpty()) continue;
        if (record.fromSub) {
            record.fromSub = false;
            record.guidFrom = related[0];
            record.paramFrom.fromGuid = related[0];
            AddWriteData(record, writeGroups, readRequests);
        }
        if (record.toSub) {
            for (const API_Guid& member : related) {
                record.toSub = false;
                record.guidTo = member;
                record.paramTo.fromGuid = member;
                AddWriteData(record, writeGroups, readRequests);
            }
        }
    }
}

void AddWriteData(WriteData record, WriteGroups& writeGroups, ParamDictByElement& readRequests)
{
    RequestRead(record.paramFrom, record.guidFrom, readRequests);
    RequestRead(record.paramTo, record.guidTo, readRequests);
    GS::Array<WriteData>* group = writeGroups.GetPtr(record.guidTo);
    if (group == nullptr) {
        writeGroups.Add(record.guidTo, GS::Array<WriteData>());
        group = writeGroups.GetPtr(record.guidTo);
    }
    group->Push(std::move(record));
}

bool FindWrittenPropertyInExpression(const GS::UniString& expression, const WrittenProperties& writtenProperties,
                                     API_Guid& propertyGuid)
{
    if (!expression.Contains("###Property:")) return false;
    GS::Array<GS::UniString> parts;
    SplitTextFiltered(expression, "###", parts, "Property:");
    constexpr UInt32 GuidLength = 36;
    for (const GS::UniString& part : parts) {
        if (part.GetLength() < GuidLength) continue;
        const API_Guid guid = APIGuidFromString(part.GetSubstring(part.GetLength() - GuidLength, GuidLength));
        if (guid == APINULLGuid || !writtenProperties.ContainsKey(guid)) continue;
        propertyGuid = guid;
        return true;
    }
    return false;
}

bool NeedResync(const ParamDictByElement& readRequests, const WrittenProperties& writtenProperties)
{
    if (readRequests.IsEmpty() || writtenProperties.IsEmpty()) return false;
    for (const auto& element : readRequests) {
        for (const auto& entry : element.value) {
            const API_PropertyDefinition& definition = DefinitionOf(entry.value);
            if (!definition.defaultValue.hasExpression || writtenProperties.ContainsKey(definition.guid)) continue;
            for (const GS::UniString& expression : ExpressionTexts(definition)) {
                API_Guid written;
                if (!FindWrittenPropertyInExpression(expression, writtenProperties, written)) continue;
                Report("Find property in expression for resync",
                       writtenProperties[written] + " => " + entry.value.rawName, element.key);
                return true;
            }
        }
    }
    return false;
}

// ---- flags and families ----

bool GetFlagProperty(const API_Guid& elemGuid, const GS::Array<API_PropertyDefinition>& definitions,
                     const GS::UniString& keyword, bool& found)
{
    found = false;
    bool value = false;
    return ReadFlag(elemGuid, definitions, keyword, found, value) == FlagRead::Value && value;
}

bool GetFlagPropertyDefaultOn(const API_Guid& elemGuid, const GS::Array<API_PropertyDefinition>& definitions,
                              const GS::UniString& keyword, bool& found)
{
    bool value = false;
    return ReadFlag(elemGuid, definitions, keyword, found, value) != FlagRead::Value || value;
}

bool IsRelatedSyncEnabled(API_ElemTypeID elementType, const SyncSettings& syncSettings)
{
    const Int32 t = elementType;
    if (t == API_WindowID || t == API_DoorID) return syncSettings.GetWidoS();
    if (t >= 37 && t <= 42) return syncSettings.GetCwallS();
    return syncSettings.GetWallS();
}
