/*
 * Turns the list data that the host keeps for one element into parameter values and decoded rows.
 * Descriptors are read first and put layer thicknesses into params; components follow on request
 * and go through ListData_Read into listData. Both passes fetch their records through ReadRecord,
 * and a failure to list the references ends the whole read.
 */
#include "ListDataReader.hpp"

#include "API/ErrorCodes.hpp"
#include "API/ListData.hpp"
#include "Definitions.hpp"
#include "Helpers.hpp"
#include "ParamDict.hpp"
#include "PropertyCache.hpp"
#include "Reporter.hpp"

namespace {

const GS::UniString kFunction = "ReadListData";
const GS::UniString kThicknessMarker = "quill_mark_th";

// Normal references are read from the list-data set, local ones from the library part.
GSErrCode ReadRecord(const API_ListDataRefType& ref, API_ListDataID type, const API_Elem_Head& elemHead, API_ListData& record)
{
    record = API_ListData();
    record.header.typeID = type;
    record.header.setIndex = ref.setIndex;
    record.header.index = ref.index;
    if (ref.status == APIListData_Local) return ACAPI_ListData_GetLocal(ref.libIndex, &elemHead, &record);
    return ACAPI_ListData_Get(&record);
}

// "quill_mark_th;<material index>;<thickness in mm>[;...]" gives the material's layer thickness.
void AddThickness(ParamDict& params, const API_Guid& elemGuid, const GS::UniString& descriptorName)
{
    if (!descriptorName.Contains(kThicknessMarker)) return;
    GS::Array<GS::UniString> parts;
    SplitText(descriptorName, ";", parts, false);
    // The thickness is the third part, so a text with fewer than three parts is dropped before
    // parts[2] is touched.
    if (parts.GetSize() <= 2) return;
    double millimetres = 0.0;
    if (!UniStringToDouble(parts[2], millimetres)) return;
    const GS::UniString name = kThicknessMarker + GS::UniChar(0x0003) + parts[1];
    // For "quill_mark_th;12;250" the name is the marker, the character 0x0003 and "12", and the
    // stored length is 250 / 1000 = 0.25 metres.
    AddLengthValueToParamDict(GetValueContext(), params, elemGuid, ParamPrefix::Listdata, name, millimetres / 1000.0);
}

bool ReadDescriptors(const API_Elem_Head& elemHead, ParamDict& params)
{
    GS::Array<API_DescriptorRefType> refs;
    const GSErrCode err = ACAPI_Element_GetDescriptors(&elemHead, &refs);
    if (err != NoError) {
        report_error(kFunction, "ACAPI_Element_GetDescriptors", err, elemHead.guid);
        return false;
    }
    for (const API_DescriptorRefType& ref : refs) {
        if (ref.status == APIListData_Skipped) continue;
        API_ListData record;
        // A descriptor that cannot be read is of no use and no fault.
        if (ReadRecord(ref, API_ListData_DescriptorID, elemHead, record) != NoError) continue;
        AddThickness(params, elemHead.guid, record.descriptor.name);
    }
    return true;
}

// Fails only when the component list itself cannot be had. A single unreadable component is
// reported and passed over, so the rows of the others are still decoded.
bool ReadComponents(const API_Elem_Head& elemHead, ListData::LibElement& listData)
{
    GS::Array<API_ComponentRefType> refs;
    const GSErrCode err = ACAPI_Element_GetComponents_Obsolete(&elemHead, &refs);
    if (err != NoError) {
        report_error(kFunction, "ACAPI_Element_GetComponents_Obsolete", err, elemHead.guid);
        return false;
    }
    for (const API_ComponentRefType& ref : refs) {
        if (ref.status != APIListData_Normal && ref.status != APIListData_Local) continue;
        API_ListData record;
        const GSErrCode readErr = ReadRecord(ref, API_ListData_ComponentID, elemHead, record);
        if (readErr != NoError) {
            report_error(kFunction, "ACAPI_ListData_Get", readErr, elemHead.guid);
            continue;
        }
        const API_ComponentType& component = record.component;
        ListData_Read(listData, component.name, component.unitcode, component.quantity);
    }
    return true;
}

}  // namespace

bool ReadListData(const API_Elem_Head& elemHead, ParamDict& params, ListData::LibElement& listData,
                  bool listDataPerElement)
{
    if (!ReadDescriptors(elemHead, params)) return false;
    if (listDataPerElement && !ReadComponents(elemHead, listData)) return false;
    // Rows added to listData do not count here: an element with components but an empty params
    // gives false. Entries that the caller put into params beforehand do count.
    return !params.IsEmpty();
}
