#pragma once
// Filling one element's parameter dictionary: the caller puts in an entry for every key it
// wants, the driver works out the source kinds, reads the element record only as far as
// those kinds need it, runs their readers in the fixed order and post-processes the values.
#include "API/APIGuid.hpp"
#include "API/Elements.hpp"
#include "GS/Array.hpp"
#include "GS/HashTable.hpp"
#include "GS/UniString.hpp"
#include "ListData.hpp"
#include "ParamKeys.hpp"
#include "ParamValue.hpp"

// Source kinds (ParamKind), as a plan marks them for every value of a read: a bit each.
struct KindSet {
    UInt64 bits = 0;

    void Add(short kind)
    {
        if (kind >= 0 && kind < 64) bits |= UInt64(1) << kind;
    }
    bool ContainsKey(short kind) const { return kind >= 0 && kind < 64 && (bits >> kind & 1) != 0; }
};
static_assert(ParamKind::Story < 64, "every source kind has its bit");

// What one read needs, decided from the keys and the element type before anything is read.
struct ParamReadPlan {
    API_ElemTypeID typeId = API_ZombieElemID;
    KindSet requestedKinds;
    bool layerTemplateAsked = false;
    bool listDataAsked = false;
    bool needFullElement = false;
    bool materialAllowed = false;
};

// Stamps entries without an element with elemGuid, stores each entry's kind, pre-fills the
// kinds the property cache holds and, for a layer template on a library part, adds the
// list-data thickness entry. Entries of another element are left out.
ParamReadPlan PlanParamDictRead(const API_Guid& elemGuid, API_ElemTypeID typeId, ParamDict& dict,
                                bool listDataPerElement);

// The kinds whose readers run, in reading order, for an element whose header has a memo.
GS::Array<short> KindsToRead(const ParamReadPlan& plan, bool hasMemo = true);

// Failures are reported, never thrown. The driver keeps nothing between calls.
void ParamDictRead(const API_Guid& elemGuid, ParamDict& dict, ParamCompositeTable& composites,
                   ListData::LibElement& listData, bool compositesPerElement, bool listDataPerElement);
// Without composite tables or list data.
void ParamDictReadSimple(const API_Guid& elemGuid, ParamDict& dict);
