#include "SyncRunWrites.hpp"

#include <cstdlib>
#include <utility>

#include "ElementsReadWrite.hpp"

namespace {

// Small enough that a large project's queue stays small, large enough that the host's group
// suspension and writer set-up are paid rarely.
constexpr UInt32 DefaultWriteBatch = 64;

// Entries get their place in the order they stand in the queue, which is the order they were
// made in: every entry is numbered before any leaves the queue.
void NumberEntries(RunWrites& writes, const ParamDictByElement& queue)
{
    for (const auto& entry : queue)
        if (!writes.entryOrder.ContainsKey(entry.key)) writes.entryOrder.Add(entry.key, writes.entryOrder.GetSize());
}

UInt64 EntryOrder(const RunWrites& writes, const API_Guid& elemGuid)
{
    const UInt64* order = writes.entryOrder.GetPtr(elemGuid);
    return order != nullptr ? *order : 0;
}

// Takes the element's values out of the queue, drops those whose key was written for it
// already and files the rest for writing.
void TakeElement(RunWrites& writes, ParamDictByElement& queue, const API_Guid& elemGuid, ParamDictByElement& batch)
{
    ParamDict values = std::move(queue[elemGuid]);
    queue.Delete(elemGuid);
    if (!writes.writtenKeys.ContainsKey(elemGuid)) writes.writtenKeys.Add(elemGuid, GS::Array<GS::UniString>());
    GS::Array<GS::UniString>& written = writes.writtenKeys[elemGuid];
    const UIndex writtenBefore = written.GetSize();
    ParamDict kept;
    if (writtenBefore == 0) {
        // Nothing written for the element yet: every value stays, in its order.
        written.EnsureCapacity(values.GetSize());
        for (const auto& entry : values) written.Push(entry.key);
        kept = std::move(values);
    } else {
        for (auto& entry : values) {
            bool known = false;
            for (UIndex i = 0; i < writtenBefore && !known; ++i) known = written[i] == entry.key;
            if (known) continue;
            written.Push(entry.key);
            kept.Add(entry.key, std::move(entry.value));
        }
    }
    if (ParamHelpers::HoldsValuesToWrite(kept)) SyncMemo::NoteQueued(elemGuid, kept, writes.queued);
    batch.Add(elemGuid, std::move(kept));
}

void Write(RunWrites& writes, ParamDictByElement& queue, const GS::Array<API_Guid>& ready)
{
    if (ready.IsEmpty()) return;
    NumberEntries(writes, queue);
    ParamDictByElement batch;
    for (const API_Guid& elemGuid : ready) TakeElement(writes, queue, elemGuid, batch);
    if (!writes.suspension) writes.suspension.emplace();
    writes.reclassified.Append(ParamHelpers::ElementsWrite(batch, &writes.reported));
}

}  // namespace

UInt32 GetSyncAllWriteBatch()
{
    // Tests run the same project at every batch size; the result never depends on it.
    const char* given = std::getenv("QUILLMARK_SYNC_WRITE_BATCH");
    if (given == nullptr || *given == '\0') return DefaultWriteBatch;
    char* end = nullptr;
    const unsigned long elements = std::strtoul(given, &end, 10);
    if (*end != '\0' || elements > 1000000000UL) return DefaultWriteBatch;
    return static_cast<UInt32>(elements);
}

bool RunWrites_Ready(RunWrites& writes, ParamDictByElement& queue, const SyncedElements& synced)
{
    if (writes.batch == 0 || queue.GetSize() < writes.batch) return false;
    // Done elements that only hold their targets leave the queue without a step: their keys are
    // remembered, so later values for them still give way.
    GS::Array<API_Guid> held;
    UInt32 ready = 0;
    for (const auto& entry : queue) {
        if (!synced.ContainsKey(entry.key)) continue;
        if (ParamHelpers::HoldsValuesToWrite(entry.value))
            ++ready;
        else
            held.Push(entry.key);
    }
    if (!held.IsEmpty()) {
        NumberEntries(writes, queue);
        ParamDictByElement dropped;
        for (const API_Guid& elemGuid : held) TakeElement(writes, queue, elemGuid, dropped);
    }
    return ready >= writes.batch;
}

void RunWrites_WriteReady(RunWrites& writes, ParamDictByElement& queue, const SyncedElements& synced)
{
    GS::Array<API_Guid> ready;
    for (const auto& entry : queue)
        if (synced.ContainsKey(entry.key)) ready.Push(entry.key);
    Write(writes, queue, ready);
}

void RunWrites_Finish(RunWrites& writes, ParamDictByElement& queue)
{
    // The project information the run's elements queued waits under the null GUID to the end.
    ParamDictByElement info;
    if (ParamDict* shared = queue.GetPtr(APINULLGuid)) {
        info.Add(APINULLGuid, std::move(*shared));
        queue.Delete(APINULLGuid);
    }
    GS::Array<API_Guid> rest;
    for (const auto& entry : queue) rest.Push(entry.key);
    Write(writes, queue, rest);
    ParamHelpers::WriteInfo(info);
    writes.reclassified.Sort(
        [&](const API_Guid& a, const API_Guid& b) { return EntryOrder(writes, a) < EntryOrder(writes, b); });
    GS::Array<API_Guid> once;
    GS::HashSet<API_Guid> seen;
    for (const API_Guid& guid : writes.reclassified)
        if (seen.Add(guid)) once.Push(guid);
    writes.reclassified = std::move(once);
    writes.suspension.reset();
    // Nothing is written after this: what only the writes needed goes before the run's end adds its own.
    writes.writtenKeys = {};
    writes.entryOrder = {};
}

bool RunWrites_Any(const RunWrites& writes, const ParamDictByElement& queue)
{
    return !writes.queued.IsEmpty() || queue.ContainsKey(APINULLGuid) || ParamHelpers::CountElementsToWrite(queue) > 0;
}
