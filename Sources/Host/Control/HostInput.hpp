#pragma once
// Input the runner and the tests feed to the host: clicked points and element changes.
#include "API/APIGuid.hpp"
#include "GS/Types.hpp"

namespace Host {

struct PointInput {
    double x = 0;
    double y = 0;
    double z = 0;
};
// The next point the add-on asks the user for; an empty queue means the user cancelled.
void QueuePointInput(const PointInput& point);
bool PopPointInput(PointInput* point);
void ClearPointInputs();

// Sends APINotifyElement_Change of the element (HostMonitoring.hpp). NoError when nobody listens.
GSErrCode SendElementChange(const API_Guid& guid);

}  // namespace Host
