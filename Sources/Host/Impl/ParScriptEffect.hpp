#pragma once
// What running an element's parameter script changes, as the project file scripts it.
#include "API/APIGuid.hpp"
#include "GS/Types.hpp"

namespace HostImpl {

// Sets the GDL parameters the project's parameterScripts give for the element. NoError and no
// change for an element without an effect; APIERR_BADDATABASE when the element is not in the
// current database (the script runs only where the element is), APIERR_BADID when it is gone.
GSErrCode ApplyParScriptEffect(const API_Guid& elemGuid);

}  // namespace HostImpl
