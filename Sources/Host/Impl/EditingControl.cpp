/*
 * Hands out copies of the process window, highlight and reservation records kept in the shared
 * Editing() state, and clears the two recorded lists.
 */
#include "Editing.hpp"
#include "HostEditing.hpp"

namespace Host {

std::vector<ProcessWindowEvent> GetProcessWindowEvents() { return HostImpl::Editing().processEvents; }

void ClearProcessWindowEvents() { HostImpl::Editing().processEvents.clear(); }

bool IsProcessWindowOpen() { return HostImpl::Editing().processOpen; }

// Restarting the count at 0 makes the limit run from this call, whatever updates came before; a
// negative limit never cancels.
void SetProcessCancelAfter(Int32 updates)
{
    HostImpl::Editing().processUpdates = 0;
    HostImpl::Editing().processCancelAt = updates;
}

Highlight GetHighlight() { return HostImpl::Editing().highlight; }

std::vector<ReservationChange> GetReservationChanges() { return HostImpl::Editing().reservationChanges; }

void ClearReservationChanges() { HostImpl::Editing().reservationChanges.clear(); }

Int32 GetReservationDialogCount() { return HostImpl::Editing().reservationDialogs; }

}  // namespace Host
