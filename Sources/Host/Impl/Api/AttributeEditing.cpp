// Finding attributes by name and writing layers back.
#include "API/Attributes.hpp"
#include "API/ErrorCodes.hpp"
#include "AttributeRead.hpp"
#include "HostState.hpp"
#include "Project.hpp"
#include "ProjectModel.hpp"

GSErrCode ACAPI_Attribute_Search(API_Attr_Head* header)
{
    if (header == nullptr) return APIERR_BADPARS;
    if (header->typeID == API_LayerID) {
        const Host::Model::Layer* layer = Host::Model::FindLayerByName(Host::GetProject(), header->name);
        if (layer == nullptr) return APIERR_BADNAME;
        header->index = layer->index;
        return NoError;
    }
    // The other tables are found by name through an index of 0.
    API_Attribute attribute;
    // The search runs on a scratch attribute, so a failure leaves the caller's header as it was
    // and a success changes its index alone, as in the layer branch.
    attribute.header.typeID = header->typeID;
    attribute.header.index = 0;
    attribute.header.name = header->name;
    const GSErrCode err = HostImpl::ReadAttribute(&attribute);
    if (err != NoError) return err;
    header->index = attribute.header.index;
    return NoError;
}

GSErrCode ACAPI_Attribute_Modify(API_Attribute* attribute)
{
    // The write scope is checked first, so outside it even a null attribute gets the scope's
    // error.
    if (const GSErrCode err = HostImpl::CheckWriteScope("ACAPI_Attribute_Modify"); err != NoError) return err;
    if (attribute == nullptr || attribute->header.typeID != API_LayerID) return APIERR_BADPARS;
    Host::Model::Layer* layer = Host::Model::FindLayer(Host::GetProject(), attribute->header.index);
    if (layer == nullptr) return APIERR_BADINDEX;
    // Both states are overwritten from the flags: passing APILay_Locked alone locks the layer and
    // also shows it if it was hidden. To change one state, read the layer first and keep the other
    // bit. A changed name in the header is ignored.
    layer->hidden = (attribute->header.flags & APILay_Hidden) != 0;
    layer->locked = (attribute->header.flags & APILay_Locked) != 0;
    return NoError;
}
