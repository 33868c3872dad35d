#include "SyncRunWrites.hpp"

#include <utility>

#include "ElementsReadWrite.hpp"

namespace {

// Small enough that a large project's queue stays small, large enough that the host's group
// suspension and writer set-up are paid rarely.
UInt32 writeBatch = 64;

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
    for (auto& entry : values) {
        bool known = false;
        for (UIndex i = 0; i < writtenBefore && !known; ++i) known = written[i] == entry.key;
        if (known) continue;
        written.Push(entry.key);
        const ParamValue& value = entry.value;
        if (value.fromInfo && value.isValid && !writes.claimedInfo.Contains(value.name)) {
            writes.claimedInfo.Add(value.name);
            if (!writes.infoClaims.ContainsKey(elemGuid)) writes.infoClaims.Add(elemGuid, ParamDict());
            writes.infoClaims[elemGuid].Add(entry.key, value);
        }
        kept.Add(entry.key, std::move(entry.value));
    }
    SyncMemo::NoteQueued(elemGuid, kept, writes.queued);
    batch.Add(elemGuid, std::move(kept));
}

void Write(RunWrites& writes, ParamDictByElement& queue, const GS::Array<API_Guid>& ready)
{
    if (ready.IsEmpty()) return;
    ParamDictByElement batch;
    for (const API_Guid& elemGuid : ready) TakeElement(writes, queue, elemGuid, batch);
    if (!writes.suspension) writes.suspension.emplace();
    writes.reclassified.Append(ParamHelpers::ElementsWrite(batch, &writes.reported));
}

}  // namespace

void SetSyncAllWriteBatch(UInt32 elements) { writeBatch = elements; }

UInt32 GetSyncAllWriteBatch() { return writeBatch; }

void RunWrites_AfterElement(RunWrites& writes, ParamDictByElement& queue, const SyncedElements& synced)
{
    if (writes.batch == 0 || queue.GetSize() < writes.batch) return;
    GS::Array<API_Guid> ready;
    for (const auto& entry : queue)
        if (synced.ContainsKey(entry.key)) ready.Push(entry.key);
    if (ready.GetSize() >= writes.batch) Write(writes, queue, ready);
}

void RunWrites_Finish(RunWrites& writes, ParamDictByElement& queue)
{
    GS::Array<API_Guid> rest;
    for (const auto& entry : queue) rest.Push(entry.key);
    Write(writes, queue, rest);
    ParamHelpers::WriteInfo(writes.infoClaims);
    writes.suspension.reset();
}

bool RunWrites_Any(const RunWrites& writes, const ParamDictByElement& queue)
{
    return !queue.IsEmpty() || !writes.queued.IsEmpty();
}
