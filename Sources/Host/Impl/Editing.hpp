#pragma once
// The host's element editing rules (filter bits, neighbour ids, positions, part lists) and
// the machinery state of the process window, the highlight and reservations.
#include <vector>

#include "API/ElementFilter.hpp"
#include "API/ElementMemo.hpp"
#include "API/Selection.hpp"
#include "HostEditing.hpp"
#include "ProjectModel.hpp"

namespace HostImpl {

// ---- the project's rules ----

// The current story: the one set, else the first story, else 0.
short CurrentStory(const Host::Model::Project& project);
// Curtain-wall, stair and railing parts and beam and column segments.
bool IsPartType(API_ElemTypeID type);
bool PassesFilter(const Host::Model::Project& project, const Host::Model::Element& element,
                  API_ElemFilterFlags filterBits, API_ElemVariationID variation);

// The neighbour id a click on an element of the type gives, with its in-index; APINeig_None
// for a type that has none.
API_NeigID NeigIdOfType(API_ElemTypeID type, Int32* inIndex);
// API_ZombieElemID for an id the host does not hand out.
API_ElemTypeID TypeOfNeigId(API_NeigID neigID);

// Whether the element's reference point or axis is within 1 cm of the point.
bool IsNearPosition(const Host::Model::Element& element, const API_Coord& point);
// Whether the element's polygon (its boundary minus its holes) contains the point.
bool PolygonContains(const Host::Model::Element& element, const API_Coord& point);

// Adds the part lists mask asks for to the memo of a curtain wall, stair or railing.
void FillPartLists(const Host::Model::Element& element, UInt64 mask, API_ElementMemo& memo);

// ---- machinery state ----

struct EditingState {
    std::vector<Host::ProcessWindowEvent> processEvents;
    bool processOpen = false;
    Int32 processUpdates = 0;    // phase and value updates since the cancel was set
    Int32 processCancelAt = -1;  // negative: never
    Host::Highlight highlight;
    std::vector<Host::ReservationChange> reservationChanges;
    Int32 reservationDialogs = 0;
};

EditingState& Editing();
void ResetEditing();

}  // namespace HostImpl
