/*
 * Sums the host's counter for each generated call name into reads and writes. A name is a write
 * only if the set here holds it, so a new project-changing call is reported as a read until it is
 * added. Nothing here resets the counters, so the cost of a run is the difference between a count
 * taken before it and one taken after.
 */
#include "BenchHostCalls.hpp"

#include <set>
#include <string>

#include "HostCalls.hpp"

namespace Bench {

namespace {

// Generated from the host layer's sources at build time (bench/ListHostCalls.cmake).
const char* const CountedCalls[] = {
#include "BenchHostCallNames.inc"
};

const std::set<std::string>& Writes()
{
    static const std::set<std::string> writes = {
        "ACAPI_AutoText_SetAnAutoText", "ACAPI_Classification_CreateClassificationItem",
        "ACAPI_Element_AddClassificationItem", "ACAPI_Element_Change", "ACAPI_Element_ChangeElementInfoString",
        "ACAPI_Element_ChangeMemo", "ACAPI_Element_Create", "ACAPI_Element_Delete",
        "ACAPI_Element_RemoveClassificationItem", "ACAPI_Element_SetProperties",
        "ACAPI_Element_SetPropertiesOfDefaultElem", "ACAPI_Element_Tool", "ACAPI_ElementGroup_Create",
        "ACAPI_Favorite_Create", "ACAPI_LibraryManagement_RunGDLParScript", "ACAPI_LibraryPart_ChangeAParameter",
        "ACAPI_ProjectSetting_ChangeStorySettings", "ACAPI_Property_ChangePropertyDefinition", "ACAPI_SetPreferences",
    };
    return writes;
}

}  // namespace

HostCallCounts CountHostCalls()
{
    HostCallCounts counts;
    for (const char* call : CountedCalls) {
        const Int64 n = Host::GetHostCallCount(call);
        (Writes().count(call) != 0 ? counts.writes : counts.reads) += n;
    }
    return counts;
}

// From 10 reads and 2 writes before to 15 and 3 after gives 5 and 1.
HostCallCounts operator-(const HostCallCounts& after, const HostCallCounts& before)
{
    return {after.reads - before.reads, after.writes - before.writes};
}

}  // namespace Bench
