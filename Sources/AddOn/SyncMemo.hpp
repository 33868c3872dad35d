#pragma once
// What "Sync all" may leave out the next time: an element whose last synchronisation settled
// it (its rules would change nothing) stays settled while neither it nor anything its rules
// read has changed. Elements are watched through the host's modification stamps and the list of
// related elements each run asks anew; the element's definitions and its library part with the
// part's defaults, which move no stamp, through fingerprints taken once a run; what else the
// project holds (project information, attributes, classifications, stories, place values, table
// files, units) through a fingerprint of the refreshed property cache and the units. An element
// reading a source none of these covers is synchronised on every run. docs/sync-memo.md has the
// whole rule. Only "Sync all" uses it; every other path synchronises as before.
#include "API/APIGuid.hpp"
#include "API/Elements.hpp"
#include "GS/Array.hpp"
#include "GS/HashSet.hpp"
#include "GS/HashTable.hpp"
#include "ParamValue.hpp"
#include "ValueTransfer.hpp"

class PropertyCache;
class SyncSettings;

namespace SyncMemo {

// What one element's synchronisation in a run read and queued.
struct ElementRun {
    API_Guid guid;
    API_ElemTypeID type = API_ZombieElemID;
    GS::Array<API_Guid> related;  // as the element was given them
    GS::Array<API_Guid> sources;  // every other element whose values were read
    bool unsettled = false;       // its own outcome says a second run could differ
    bool readsExpressions = false;
    // Every target it queued values for, once each. onlyHeld: a target of another element it
    // queued only values holding the target for, none to write; it may settle while no other
    // element targets it too.
    struct Target {
        API_Guid guid;
        bool onlyHeld = false;
    };
    GS::Array<Target> targets;
};

// Starts a run of "Sync all": a changed fingerprint forgets every settled element.
void BeginRun(const PropertyCache& cache, const SyncSettings& settings);
bool IsRunActive();

// True when the element is settled and may be left out.
bool IsSettled(const API_Guid& elemGuid, const GS::Array<API_Guid>& related);

// Records an element that was read and computed in this run.
void NoteSynced(ElementRun record);
// Targets where queueing kept an earlier value over a different one.
void NoteConflicts(const GS::HashSet<API_Guid>& targets);

// The elements a run queued values for, each with whether one of its values may move others
// (a parameter write runs the part's script): what the end of the run needs of its writes.
using QueuedElements = GS::HashTable<API_Guid, bool>;
void NoteQueued(const API_Guid& elemGuid, const ParamDict& values, QueuedElements& queued);

// Ends the run after its writes. A cancelled run keeps the settled elements of before and
// learns nothing new.
void EndRun(const QueuedElements& queued, const GS::HashSet<API_Guid>& reportedWrites,
            const GS::Array<API_Guid>& reclassified, bool cancelled);

// Forgets everything, e.g. when another project opens.
void Clear();

// Tests only: off, no element is left out and nothing is learned, so a run does what it would
// do without the memo.
void SetEnabled(bool enabled);
// Tests only: whether the last run left the element settled.
bool Remembers(const API_Guid& elemGuid);

// Whether the values an element read are all of kinds whose readers look only at the element
// itself and at what the property cache holds.
bool ReadsOnlyWatchedSources(const ParamDictByElement& readRequests, API_ElemTypeID type);

// Whether a read value is a property computed from an expression, which writes can move.
bool HasExpressions(const ParamDictByElement& readRequests);
// Whether a formula read names one of the keys: a formula is evaluated when its references are
// read, so a value its element writes in the run reaches it only in the next run.
bool FormulaReadsAny(const ParamDictByElement& readRequests, const GS::HashSet<GS::UniString>& keys);

// The fingerprint of what the refreshed cache holds.
UInt64 CacheFingerprint(const PropertyCache& cache);

}  // namespace SyncMemo
