#include "API/Elements.hpp"

#include "API/ErrorCodes.hpp"
#include "Project.hpp"
#include "ProjectModel.hpp"

GSErrCode ACAPI_Element_GetHeader(API_Elem_Head* head)
{
    if (head == nullptr) return APIERR_BADPARS;
    if (head->guid == APINULLGuid) return APIERR_BADID;
    const Host::Model::Element* element = Host::Model::FindElement(Host::GetProject(), head->guid);
    if (element == nullptr) return APIERR_BADID;
    head->type = API_ElemType(element->type, element->variation);
    head->layer = element->layer;
    head->floorInd = element->story;
    head->hotlinkGuid = element->hotlinkGuid;
    head->renovationStatus = element->renovationStatus;
    head->renovationFilterGuid = element->renovationFilterGuid;
    return NoError;
}

GSErrCode ACAPI_Element_GetElemTypeName(const API_ElemType& type, GS::UniString& typeName)
{
    const char* name = Host::Model::ElemTypeDisplayName(type.typeID);
    if (name == nullptr) return APIERR_BADPARS;
    typeName = name;
    return NoError;
}

GSErrCode ACAPI_Element_GetElementInfoString(const API_Guid* guid, GS::UniString* infoString)
{
    if (guid == nullptr || infoString == nullptr) return APIERR_BADPARS;
    const Host::Model::Element* element = Host::Model::FindElement(Host::GetProject(), *guid);
    if (element == nullptr) return APIERR_BADID;
    *infoString = element->id;
    return NoError;
}
