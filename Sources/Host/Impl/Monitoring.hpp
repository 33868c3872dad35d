#pragma once
// The host's state behind element observers, the new-element catcher, reservation changes and
// the view calls' traces.
#include <vector>

#include "API/APIGuid.hpp"
#include "API/Attributes.hpp"
#include "API/Notifications.hpp"
#include "GS/HashSet.hpp"

namespace HostImpl {

struct MonitoringState {
    GS::HashSet<API_Guid> observed;  // in the order attached
    APIElementEventHandlerProc* observerHandler = nullptr;
    APIElementEventHandlerProc* newElementHandler = nullptr;
    API_ElemTypeID newElementType = API_ZombieElemID;  // API_ZombieElemID: every type
    APIReservationChangeHandlerProc* reservationHandler = nullptr;
    bool reservationFiltered = false;
    GS::HashSet<API_Guid> reservationFilter;
    // Stores of the add-on's preferences are answered NoError and dropped.
    bool keepAddOnPreferences = false;
    Int32 rebuilds = 0;
    std::vector<API_Guid> databaseChanges;  // oldest first; the floor plan is the null GUID
    std::vector<API_AttributeIndex> layerCombinationChanges;  // oldest first
};

// The module's handlers and its observers go with it.
void ForgetElementHandlers(MonitoringState& state);

}  // namespace HostImpl
