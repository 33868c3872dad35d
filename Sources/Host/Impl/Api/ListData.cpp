/*
 * Lists the components and descriptors of an element and reads their records. A caller first lists
 * an element's references, then reads each one: local records through ACAPI_ListData_GetLocal, by
 * library part and position, and the others through ACAPI_ListData_Get, by an index in the one
 * project set. Those set indexes are handed out by a directory shared between the calls, so a set
 * index means nothing until it has been listed.
 */
#include "API/ListData.hpp"

#include <map>
#include <tuple>
#include <utility>
#include <vector>

#include "API/ErrorCodes.hpp"
#include "HostCallState.hpp"
#include "Project.hpp"
#include "ProjectModel.hpp"

namespace {

using namespace Host::Model;

constexpr Int32 kListDataSet = 1;  // the project's one list-data set
constexpr USize kCodeLength = 31;
constexpr USize kNameLength = 127;

// A record of the list-data set: an element's descriptor or component, by position.
struct Address {
    API_Guid element;
    API_ListDataID type;
    UIndex position;

    // Equality of all three fields makes two addresses the same record, and the order serves the
    // map in Directory.
    auto Tie() const { return std::tie(element, type, position); }
    bool operator<(const Address& o) const { return Tie() < o.Tie(); }
};

// The set's indexes, handed out as references are listed. An index outlives the record it
// named; reading it then finds nothing.
struct Directory {
    std::vector<Address> byIndex;  // index - 1
    std::map<Address, Int32> indexes;

    // Gives an address the same index each time it is listed. A new one takes the next number, the
    // first being 1. The vector and the map must grow together, and entries must never be removed,
    // or the indexes already handed out would name other records.
    Int32 IndexOf(const Address& address)
    {
        const auto found = indexes.find(address);
        if (found != indexes.end()) return found->second;
        byIndex.push_back(address);
        const Int32 index = static_cast<Int32>(byIndex.size());
        indexes.emplace(address, index);
        return index;
    }

    // The pointer leads into the vector, so a later IndexOf that adds an address may invalidate
    // it.
    const Address* Find(Int32 index) const
    {
        if (index < 1 || static_cast<std::size_t>(index) > byIndex.size()) return nullptr;
        return &byIndex[static_cast<std::size_t>(index) - 1];
    }
};

// The directory lives as long as the process, which keeps indexes from one listing valid for later
// reads.
Directory& TheDirectory()
{
    static Directory directory;
    return directory;
}

const GS::Array<ListDataRecord>& RecordsOf(const Element& element, API_ListDataID type)
{
    return type == API_ListData_ComponentID ? element.listComponents : element.listDescriptors;
}

// Both public listing calls come here and differ by record type. References follow the order of
// the element's records.
GSErrCode ListRefs(const char* call, const API_Elem_Head* elemHead, API_ListDataID type,
                   GS::Array<API_ListDataRefType>* refs)
{
    if (const GSErrCode failure = HostImpl::EnterHostCall(call)) return failure;
    if (elemHead == nullptr || refs == nullptr) return APIERR_BADPARS;
    refs->Clear();
    const Project& project = Host::GetProject();
    const Element* element = FindElement(project, elemHead->guid);
    if (element == nullptr) return APIERR_BADID;
    const Int32 libIndex = FindLibraryPartIndex(project, element->libraryPart);
    const GS::Array<ListDataRecord>& records = RecordsOf(*element, type);
    for (UIndex i = 0; i < records.GetSize(); ++i) {
        API_ListDataRefType ref;
        ref.status = static_cast<short>(records[i].status);
        ref.libIndex = libIndex;
        // The status decides how a record is numbered. A local one at position 0 gets index 1 and
        // no set index. Any other gets the project's set and a directory index, which depends on
        // what was listed before.
        if (records[i].status == ListDataStatus::Local) {
            ref.index = static_cast<Int32>(i) + 1;  // the library part's own numbering
        } else {
            ref.setIndex = kListDataSet;
            ref.index = TheDirectory().IndexOf({elemHead->guid, type, i});
        }
        refs->Push(ref);
    }
    return NoError;
}

// Never inside a surrogate pair.
GS::UniString Cut(const GS::UniString& text, USize length)
{
    if (text.GetLength() <= length) return text;
    // If the last unit kept is the first half of a surrogate pair, the cut moves back by one. With
    // a limit of 31 and a pair at units 31 and 32, 30 units remain. The length must be at least 1,
    // as both limits are.
    const char16_t last = text.ToU16()[length - 1];
    return text.GetPrefix(last >= 0xD800 && last <= 0xDBFF ? length - 1 : length);
}

// The header's type must be set and known, since it chooses the member to fill. The header itself
// isn't changed. A descriptor has no unit code or quantity, so those are given for components
// alone.
void FillRecord(const ListDataRecord& record, API_ListData& listData)
{
    if (listData.header.typeID == API_ListData_ComponentID) {
        API_ComponentType& c = listData.component;
        c.code = Cut(record.code, kCodeLength);
        c.keycode = Cut(record.keyCode, kCodeLength);
        c.name = Cut(record.name, kNameLength);
        c.unitcode = Cut(record.unitCode, kCodeLength);
        c.quantity = record.quantity;
        return;
    }
    API_DescriptorType& d = listData.descriptor;
    d.code = Cut(record.code, kCodeLength);
    d.keycode = Cut(record.keyCode, kCodeLength);
    d.name = Cut(record.name, kNameLength);
}

bool IsKnownType(API_ListDataID type)
{
    return type == API_ListData_ComponentID || type == API_ListData_DescriptorID;
}

}  // namespace

GSErrCode ACAPI_Element_GetDescriptors(const API_Elem_Head* elemHead, GS::Array<API_DescriptorRefType>* descRefs)
{
    return ListRefs("ACAPI_Element_GetDescriptors", elemHead, API_ListData_DescriptorID, descRefs);
}

GSErrCode ACAPI_Element_GetComponents_Obsolete(const API_Elem_Head* elemHead,
                                               GS::Array<API_ComponentRefType>* compRefs)
{
    return ListRefs("ACAPI_Element_GetComponents_Obsolete", elemHead, API_ListData_ComponentID, compRefs);
}

// The header's type, set index and index are the input. The index is resolved to an address, and
// the address to a record that must still be there. If any step finds nothing the answer is
// APIERR_BADINDEX.
GSErrCode ACAPI_ListData_Get(API_ListData* listData)
{
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_ListData_Get")) return failure;
    if (listData == nullptr || !IsKnownType(listData->header.typeID)) return APIERR_BADPARS;
    if (listData->header.setIndex != kListDataSet) return APIERR_BADINDEX;
    const Address* address = TheDirectory().Find(listData->header.index);
    // Components and descriptors share one run of indexes, so an index of one kind must not be
    // read as the other.
    if (address == nullptr || address->type != listData->header.typeID) return APIERR_BADINDEX;
    const Element* element = FindElement(std::as_const(Host::GetProject()), address->element);
    if (element == nullptr) return APIERR_BADINDEX;
    const GS::Array<ListDataRecord>& records = RecordsOf(*element, address->type);
    // The element may have changed since the listing, so the position and status are checked
    // again. Just records of normal status can be read this way.
    if (address->position >= records.GetSize() || records[address->position].status != ListDataStatus::Normal)
        return APIERR_BADINDEX;
    FillRecord(records[address->position], *listData);
    return NoError;
}

// Reads a local record of an element by its position, counted from 1, without the directory.
GSErrCode ACAPI_ListData_GetLocal(Int32 libIndex, const API_Elem_Head* elemHead, API_ListData* listData)
{
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_ListData_GetLocal")) return failure;
    if (elemHead == nullptr || listData == nullptr || !IsKnownType(listData->header.typeID)) return APIERR_BADPARS;
    const Project& project = Host::GetProject();
    const Element* element = FindElement(project, elemHead->guid);
    if (element == nullptr) return APIERR_BADID;
    // The caller must name the element's own library part, as the listing gave it, because local
    // numbers hold within that part.
    if (libIndex != FindLibraryPartIndex(project, element->libraryPart)) return APIERR_BADINDEX;
    const GS::Array<ListDataRecord>& records = RecordsOf(*element, listData->header.typeID);
    const Int32 index = listData->header.index;
    if (index < 1 || static_cast<UIndex>(index) > records.GetSize()) return APIERR_BADINDEX;
    const ListDataRecord& record = records[static_cast<UIndex>(index) - 1];
    if (record.status != ListDataStatus::Local) return APIERR_BADINDEX;
    FillRecord(record, *listData);
    return NoError;
}
