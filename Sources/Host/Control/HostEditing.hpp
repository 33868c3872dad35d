#pragma once
// What the tests and the runner see of the host's editing machinery: the process window,
// its cancel button, the element highlight and Teamwork reservations.
// The add-on never includes this.
#include <optional>
#include <string>
#include <vector>

#include "API/APIGuid.hpp"
#include "API/UserInput.hpp"
#include "GS/Types.hpp"

namespace Host {

// ---- process window ----

struct ProcessWindowEvent {
    enum Kind { Open, Phase, Value, Close };
    Kind kind = Open;
    std::string text;    // Open: the title; Phase: the phase's text
    Int32 value = 0;     // Open: the number of phases; Phase and Value: the value
    bool showPercent = false;
};
// Everything shown in the process window since the last Reset/ClearProcessWindowEvents.
std::vector<ProcessWindowEvent> GetProcessWindowEvents();
void ClearProcessWindowEvents();
bool IsProcessWindowOpen();
// The user presses cancel at the n-th phase or value update from now on (0: already
// pressed); the cancel query answers true from then on. A negative n releases the button.
void SetProcessCancelAfter(Int32 updates);

// ---- element highlight ----

struct Highlight {
    std::vector<std::pair<API_Guid, API_RGBAColor>> elements;  // in the order given
    std::optional<API_RGBAColor> nonHighlightColor;
    std::optional<bool> wireframe3D;
};
// What is highlighted now; empty after a clear.
Highlight GetHighlight();

// ---- Teamwork ----

struct ReservationChange {
    API_Guid guid;
    short owner = 0;  // the member who holds the element now; 0: released
};
// Elements whose reservation changed since the last Reset/ClearReservationChanges, in order.
std::vector<ReservationChange> GetReservationChanges();
void ClearReservationChanges();
// How often the host showed its dialog of reservation conflicts.
Int32 GetReservationDialogCount();

}  // namespace Host
