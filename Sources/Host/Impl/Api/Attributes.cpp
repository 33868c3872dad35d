/*
 * Reads one attribute's header and, for composites, its skins. ReadAttribute does the lookup for
 * ACAPI_Attribute_Get and for the search by name: it answers layers itself and hands other types
 * to GetOtherAttribute. ACAPI_Attribute_GetDef uses the model's lookups directly and returns an
 * empty definition for types other than composites.
 */
#include "API/Attributes.hpp"

#include "API/AttributeList.hpp"
#include "API/ErrorCodes.hpp"
#include "AttributeRead.hpp"
#include "HostCallState.hpp"
#include "Project.hpp"
#include "ProjectModel.hpp"

namespace HostImpl {

GSErrCode ReadAttribute(API_Attribute* attribute)
{
    if (attribute == nullptr) return APIERR_BADPARS;
    API_Attr_Head& head = attribute->header;
    // Comes before the lookups so that a deleted index gets its own error code instead of the one
    // for an index that was never there.
    if (Host::Model::IsAttributeDeleted(Host::GetProject(), head.typeID, head.index)) return APIERR_ATTRIBUTE_DELETED;
    if (head.typeID != API_LayerID) return Host::Model::GetOtherAttribute(Host::GetProject(), *attribute);
    const Host::Model::Layer* layer = Host::Model::FindLayer(Host::GetProject(), head.index);
    if (layer == nullptr) return APIERR_BADINDEX;
    head.name = layer->name;
    head.guid = layer->guid;
    // The flags are replaced as a whole, so bits the caller left in the header do not survive.
    head.flags = (layer->hidden ? APILay_Hidden : 0) | (layer->locked ? APILay_Locked : 0);
    return NoError;
}

}  // namespace HostImpl

GSErrCode ACAPI_Attribute_Get(API_Attribute* attribute)
{
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_Attribute_Get")) return failure;
    return HostImpl::ReadAttribute(attribute);
}

GSErrCode ACAPI_Attribute_GetDef(API_AttrTypeID typeID, API_AttributeIndex index, API_AttributeDef* defs)
{
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_Attribute_GetDef")) return failure;
    if (defs == nullptr) return APIERR_BADPARS;
    *defs = API_AttributeDef();
    if (typeID == API_LayerID)
        return Host::Model::FindLayer(Host::GetProject(), index) != nullptr ? NoError : APIERR_BADINDEX;
    // Looked up by index only: a zero index names no attribute here.
    if (index == 0) return APIERR_BADINDEX;
    // A scratch attribute, used to learn whether the index exists.
    API_Attribute attribute;
    attribute.header.typeID = typeID;
    attribute.header.index = index;
    const GSErrCode err = Host::Model::GetOtherAttribute(Host::GetProject(), attribute);
    if (err != NoError) return err;
    // An existing attribute of another type succeeds with the empty definition set above.
    if (typeID != API_CompWallID) return NoError;
    // The lookup above confirmed the index but gave no skins, so the composite is found again in
    // its table. Its skins are added in stored order.
    for (const Host::Model::Composite& composite : Host::GetProject().composites) {
        if (composite.index != index) continue;
        for (const Host::Model::Skin& skin : composite.skins)
            defs->cwall_compItems.Push(API_CWallComponent{skin.buildingMaterial, skin.thickness, skin.flags});
    }
    return NoError;
}

GSErrCode ACAPI_DisposeAttrDefsHdls(API_AttributeDef* defs)
{
    // Assigning a fresh definition drops the skins collected in it. Null is accepted, and the
    // struct can be used again afterwards.
    if (defs != nullptr) *defs = API_AttributeDef();
    return NoError;
}
