#pragma once
// Row grouping of a specification rule: one group's row for one source element, merging rows
// with equal keys into the rule's row table, adding their sums and rounding them to a step.
#include "API/APIGuid.hpp"
#include "GS/Array.hpp"
#include "GS/HashSet.hpp"
#include "GS/HashTable.hpp"
#include "GS/Types.hpp"
#include "GS/UniString.hpp"
#include "ParamValue.hpp"
#include "spec/SpecRecords.hpp"

// A row's output text -> its key; the first row with an output text keeps it.
using SpecOutParamMap = GS::HashTable<GS::UniString, GS::UniString>;
// Keys of rows that failed acceptance.
using SpecSkippedKeySet = GS::HashSet<GS::UniString>;

// One group's row for one source element.
struct SpecGroupRow {
    enum State : UInt8 { NotApplicable = 0, Computed = 2 };

    API_Guid element;
    Int32 group_index = 0;
    UInt8 state = NotApplicable;  // not applicable: group switched off, or a unique value missing
    bool computed = false;
    bool flag_unreadable = false;  // the switch could not be read; the group counted as on
    GS::Array<ParamValue> out_values;  // only the values that were read
    GS::Array<ParamValue> sum_values;  // one per sum binding; failed reads stay, invalid
    GS::Array<Spec::MissingField> missing_out;
    GS::Array<Spec::MissingField> missing_sum;
    GS::Array<Spec::MissingField> missing_unic;
    bool has_required_missing = false;
    GS::UniString key;
    GS::UniString out_text;
    bool unic_complete = false;
    bool outs_read = false;
    bool has_outs = false;
    bool has_sum = false;  // at least one sum value was read
    bool complete = false;
};

enum SpecCollectResult : Int32 { SpecCollect_Added = 0, SpecCollect_Merged = 1, SpecCollect_Rejected = 2 };

// The group's switch, row key and sums for the element; outputs are read separately, only for
// rows whose key is new. missingValues is not changed.
SpecGroupRow SpecGroupRow_Calc(const API_Guid& element, Int32 groupIndex, const Spec::GroupSpec& group,
                               const Spec::GroupSlotBinding& binding, const Spec::ReadContext& context,
                               const SpecSkippedKeySet& missingValues);

// The plain outputs of the row, with its output text in the given number format.
void SpecGroupRow_ReadOutputs(const API_Guid& element, const Spec::GroupSpec& group,
                              const GS::Array<Spec::SlotBinding>& outBindings, const Spec::ReadContext& context,
                              const FormatString& format, SpecGroupRow& row);

// Merges the row into the row of its key, or adds it as a new row when it passes acceptance;
// a rejected key goes into skipped (when given).
SpecCollectResult SpecRowTable_Collect(SpecRowTable& table, const SpecGroupRow& row, const Spec::SpecRule& rule,
                                       Int32 plainCount, Int32 sumCount, SpecOutParamMap& outParam,
                                       SpecSkippedKeySet* skipped);

// Plain slots then sum slots, named by the rule's output keys.
void SpecRow_FillSlots(GS::Array<Spec::OutputSlot>& slots, const Spec::SpecRule& rule, const SpecGroupRow& row);

// Adds the row's sums into the trailing sum slots; an invalid value on either side adds nothing.
void SpecRow_AddSums(GS::Array<Spec::OutputSlot>& slots, const SpecGroupRow& row);

// Rounds every valid numeric sum up to a multiple of step; a step that is not above 0 does
// nothing.
void SpecRowTable_RoundSums(SpecRowTable& table, double step);

// 0 not computed, 1 nothing usable, 2 partial, 3 exactly the given counts with nothing missing.
Int32 SpecGroupRow_Status(const SpecGroupRow& row, Int32 plainCount, Int32 sumCount);
