/*
 * Gives the palette its fixed texts for flag states, with a fallback for unlisted codes, and
 * checks the slot layout that a row must have before it is accepted into a table.
 */
#include "spec/SpecRecords.hpp"

const char* SpecFlagStatus_Name(UInt8 status)
{
    switch (status) {
        case Spec::RuleFlagCheck::NotPresent: return "NotPresent";
        case Spec::RuleFlagCheck::NotAvailable: return "NotAvailable";
        case Spec::RuleFlagCheck::NotEvaluated: return "NotEvaluated";
        case Spec::RuleFlagCheck::HasValue: return "HasValue";
        default: return "Unknown";
    }
}

const char* SpecFlagOrigin_Name(UInt8 origin)
{
    switch (origin) {
        case Spec::RuleFlagCheck::ElementValue: return "ElementValue";
        case Spec::RuleFlagCheck::FavoriteValue: return "FavoriteValue";
        case Spec::RuleFlagCheck::DefaultElemValue: return "DefaultElemValue";
        case Spec::RuleFlagCheck::DefaultDefinition: return "DefaultDefinition";
        default: return "NotChecked";
    }
}

bool SpecOutputSlots_CheckOrder(const GS::Array<Spec::OutputSlot>& slots, Int32 plainCount, Int32 sumCount)
{
    if (slots.IsEmpty()) return false;
    Int32 plain = 0;
    Int32 sum = 0;
    // Comparing neighbours is enough to find a plain slot after a sum. With counts 2 and 1,
    // plain-plain-sum passes, plain-sum-plain fails at the second slot, and plain-sum fails on the
    // count below.
    for (UIndex i = 0; i < slots.GetSize(); ++i) {
        if (slots[i].is_sum) {
            ++sum;
            if (i + 1 < slots.GetSize() && !slots[i + 1].is_sum) return false;
        } else {
            ++plain;
        }
    }
    return plain != 0 && sum != 0 && plain == plainCount && sum == sumCount;
}
