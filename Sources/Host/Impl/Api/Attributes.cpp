#include "API/Attributes.hpp"

#include "API/AttributeList.hpp"
#include "API/ErrorCodes.hpp"
#include "Project.hpp"
#include "ProjectModel.hpp"

GSErrCode ACAPI_Attribute_Get(API_Attribute* attribute)
{
    if (attribute == nullptr) return APIERR_BADPARS;
    API_Attr_Head& head = attribute->header;
    if (Host::Model::IsAttributeDeleted(Host::GetProject(), head.typeID, head.index)) return APIERR_ATTRIBUTE_DELETED;
    if (head.typeID != API_LayerID) return Host::Model::GetOtherAttribute(Host::GetProject(), *attribute);
    const Host::Model::Layer* layer = Host::Model::FindLayer(Host::GetProject(), head.index);
    if (layer == nullptr) return APIERR_BADINDEX;
    head.name = layer->name;
    head.guid = layer->guid;
    head.flags = (layer->hidden ? APILay_Hidden : 0) | (layer->locked ? APILay_Locked : 0);
    return NoError;
}
