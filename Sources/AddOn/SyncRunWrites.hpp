#pragma once
// The writes of one "Sync all" run, made inside its undo step while the run goes on: an
// element's values are written once its own synchronisation is over, a batch of elements at a
// time, so the queue holds what waits rather than the whole project. Values queued for an
// element still to come wait for it; a value queued for an element whose value of that key
// was written already gives way, as the first value queued for a target wins.
#include <optional>

#include "CommonFunction.hpp"
#include "GS/Array.hpp"
#include "GS/HashSet.hpp"
#include "GS/HashTable.hpp"
#include "ParamValue.hpp"
#include "Sync.hpp"
#include "SyncMemo.hpp"

// How many done elements "Sync all" holds before writing them; 0 holds the whole run. The
// environment variable QUILLMARK_SYNC_WRITE_BATCH sets it for tests: results are the same for
// every size.
UInt32 GetSyncAllWriteBatch();

struct RunWrites {
    UInt32 batch = 0;
    // The keys written for each element: an element rarely gets values in two batches, so a
    // short list each costs less than a set.
    GS::HashTable<API_Guid, GS::Array<GS::UniString>> writtenKeys;
    SyncMemo::QueuedElements queued;  // every element values were queued for
    // When each element first had values queued: what the whole queue's order would have
    // been, which orders the reclassified elements.
    GS::HashTable<API_Guid, UInt64> entryOrder;
    GS::Array<API_Guid> reclassified;
    GS::HashSet<API_Guid> reported;
    std::optional<GroupSuspensionGuard> suspension;  // groups stay suspended from the first write on
};

// Whether a batch of done elements' values waits to be written; done elements holding nothing
// to write leave the queue on the way.
bool RunWrites_Ready(RunWrites& writes, ParamDictByElement& queue, const SyncedElements& synced);
// Writes the values of the done elements.
void RunWrites_WriteReady(RunWrites& writes, ParamDictByElement& queue, const SyncedElements& synced);
// Writes everything still queued, then the project information the run claimed.
void RunWrites_Finish(RunWrites& writes, ParamDictByElement& queue);
// Whether the run has anything to write: values for elements, or project information.
bool RunWrites_Any(const RunWrites& writes, const ParamDictByElement& queue);
