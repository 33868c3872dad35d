/*
 * Hands out the composite quantities stored with an element, one entry per skin, when the mask
 * asks for them. The values are copied from the model, not calculated here, and the caller's
 * struct is reset only once the element has been found.
 */
#include "API/Quantities.hpp"

#include <utility>

#include "API/ErrorCodes.hpp"
#include "HostCallState.hpp"
#include "HostState.hpp"
#include "Project.hpp"
#include "ProjectModel.hpp"

GSErrCode ACAPI_Element_GetMoreQuantities(const API_Guid& elemGuid, const API_QuantityPar& /*params*/, UInt32 mask,
                                          API_Quantities* quantities)
{
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_Element_GetMoreQuantities")) return failure;
    if (quantities == nullptr) return APIERR_BADPARS;
    const Host::Model::Element* element = Host::Model::FindElement(std::as_const(Host::GetProject()), elemGuid);
    if (element == nullptr) return APIERR_BADID;
    *quantities = API_Quantities();
    // Without this bit the call still succeeds and leaves the freshly reset, default result.
    if ((mask & APIQuantMask_Composites) != 0)
        for (const Host::Model::SkinQuantity& skin : element->construction.quantities)
            quantities->composites.Push(
                API_CompositeQuantity{skin.buildingMaterial, skin.flags, skin.volume, skin.projectedArea});
    return NoError;
}
