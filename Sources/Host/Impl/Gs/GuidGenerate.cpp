#include "API/APIGuid.hpp"
#include "GS/Guid.hpp"
#include "HostCallState.hpp"
#include "Project.hpp"

namespace GS {

GSErrCode Guid::Generate()
{
    const GSErrCode failure = HostImpl::EnterHostCall("GS::Guid::Generate");
    if (failure != NoError) return failure;
    // From the project's counter, so runs repeat and a made GUID never meets an existing one.
    *this = APIGuid2GSGuid(Host::Model::NewGuid(Host::GetProject()));
    return NoError;
}

}  // namespace GS
