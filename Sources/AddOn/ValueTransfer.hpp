#pragma once
// Deciding, rule by rule, whether a target value changes and what it becomes, and bringing
// queued values into the values read so that chained rules see them.
#include "API/APIGuid.hpp"
#include "GS/Array.hpp"
#include "GS/HashSet.hpp"
#include "GS/HashTable.hpp"
#include "GS/UniString.hpp"
#include "ParamValue.hpp"
#include "SyncRuleParser.hpp"

// Planned transfers by target element.
using WriteGroups = GS::HashTable<API_Guid, GS::Array<WriteData>>;
// Property definition GUID -> key of the value queued for it.
using WrittenProperties = GS::HashTable<API_Guid, GS::UniString>;

// Keys of the write queue, by element.
using QueuedKeys = GS::HashTable<API_Guid, GS::HashSet<GS::UniString>>;

// Queues every target that changes, and resets to their defaults the targets whose source was
// ignored under "def". Targets go in the order of related (the synchronised element last), then
// the other elements of writeGroups. The first value queued for a key of an element stays,
// except for the keys in mayReplace: those an earlier pass over the same rules queued, which
// the pass that sees the chained values corrects. queuedHere, when given, collects the keys
// this call queues.
// What queueing met besides plain additions; a run uses it to tell which elements a second
// run would leave as they are.
struct QueueTrace {
    bool replacedDifferent = false;     // a replaceable value gave way to a different one
    GS::HashSet<API_Guid> conflicts;    // targets where an earlier, different value was kept
};

void ComputeWriteValues(const WriteGroups& writeGroups, const GS::Array<API_Guid>& related,
                        const ParamDictByElement& readRequests, ParamDictByElement& writeQueue,
                        WrittenProperties& writtenProperties, QueuedKeys* queuedHere = nullptr,
                        const QueuedKeys* mayReplace = nullptr, QueueTrace* trace = nullptr);

// Brings dst and a copy of src to one format and copies src into dst when they differ; true
// when dst changed. skip: src is ignored (or invalid under "def"); equal: dst already holds src's
// value. Only the ignore fields of `ignore` are used.
bool TransferParamValue(const ParamValue& src, ParamValue& dst, const FormatString& format, const WriteData& ignore,
                        bool& skip, bool& equal);

// By the ignore fields of `ignore`: empty texts, zero numbers and the ignore texts, which
// match whole, or as a suffix after a leading "*", or as a prefix before a trailing "*".
bool IsValueIgnored(const WriteData& ignore, const ParamValue& value);

// For every key in both, the target takes the source value but keeps its own element and QR
// settings.
void UpdateParamDictValues(const ParamDict& source, ParamDict& target);
void UpdateParamDictByElement(const ParamDictByElement& source, ParamDictByElement& target);
