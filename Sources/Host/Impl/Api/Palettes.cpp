/*
 * Keeps the list of registered palettes in the host state, keyed by reference ID. Registering adds
 * an entry unless a prepared failure or a duplicate ID stops it, and unregistering removes the
 * entry, which frees the ID for use again.
 */
#include "API/Palettes.hpp"

#include <algorithm>

#include "API/ErrorCodes.hpp"
#include "HostState.hpp"

GSErrCode ACAPI_RegisterModelessWindow(Int32 referenceID, APIPaletteControlCallBackProc* callBackProc,
                                       GSFlags controlFlags, const API_Guid& paletteGuid)
{
    HostImpl::HostState& state = HostImpl::State();
    auto& failures = state.paletteFailures;
    const auto failure = std::find_if(failures.begin(), failures.end(),
                                      [&](const auto& f) { return f.first == paletteGuid; });
    // A prepared failure is used up by the attempt it stops, so the next registration of the same
    // palette can succeed unless another failure is queued for it.
    if (failure != failures.end()) {
        const GSErrCode code = failure->second;
        failures.erase(failure);
        return code;
    }
    for (const HostImpl::PaletteState& palette : state.palettes) {
        if (palette.referenceID == referenceID) return APIERR_BADPARS;
    }
    state.palettes.push_back({referenceID, paletteGuid, controlFlags, callBackProc});
    return NoError;
}

GSErrCode ACAPI_UnregisterModelessWindow(Int32 referenceID)
{
    auto& palettes = HostImpl::State().palettes;
    const auto palette = std::find_if(palettes.begin(), palettes.end(),
                                      [&](const auto& p) { return p.referenceID == referenceID; });
    if (palette == palettes.end()) return APIERR_BADID;
    palettes.erase(palette);
    return NoError;
}
