// The palettes the module registered, and failures the tests plant for registration.
#include "HostState.hpp"

namespace Host {

std::vector<PaletteRegistration> GetRegisteredPalettes()
{
    std::vector<PaletteRegistration> result;
    for (const HostImpl::PaletteState& palette : HostImpl::State().palettes) {
        result.push_back({palette.referenceID, palette.guid, palette.flags});
    }
    return result;
}

void FailPaletteRegistration(const API_Guid& guid, GSErrCode code)
{
    HostImpl::State().paletteFailures.emplace_back(guid, code);
}

}  // namespace Host
