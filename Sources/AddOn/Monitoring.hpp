#pragma once
// Element monitoring ("Track"): observers on every monitored element and the debounce of
// their events; the parameter-script command and the loop over the selection it runs in.
#include <functional>

#include "API/APIGuid.hpp"
#include "API/Elements.hpp"
#include "GS/Types.hpp"
#include "GS/UniString.hpp"

class SyncSettings;

// Attaches observers to every monitored element when monitoring is on.
void MonAll(SyncSettings& syncSettings);
// Attaches observers to the elements of one type (and, with cwallS, their parts); false when
// the user cancelled.
bool MonByType(API_ElemTypeID elementType, const SyncSettings& syncSettings);

// True when the element's previous accepted event is less than 500 ms old.
bool IsElementEventRepeated(const API_Guid& elemGuid);
// Forgets every event time.
void ResetElementEventTimes();

// Runs the parameter scripts of the selected elements.
void RunParamSelected(SyncSettings& syncSettings);
// Runs one element's parameter script, and for a window or door its marker's as well.
void RunParam(const API_Guid& elemGuid);

using SelectedElementCallback = std::function<void(const API_Guid& elemGuid, const SyncSettings& syncSettings)>;
using IndexedElementCallback = std::function<void(const API_Guid& elemGuid, UInt32 index)>;

// Runs the callback on each selected element inside a process window titled title.
void CallOnSelectedElements(const SelectedElementCallback& callback, bool assertIfNoSel, bool onlyEditable,
                            const SyncSettings& syncSettings, const GS::UniString& title, bool addRelated);
// The same with the element's index; an empty selection without the alert calls it once with
// the null GUID.
void CallOnSelectedElementsIndexed(const IndexedElementCallback& callback, bool assertIfNoSel, bool onlyEditable,
                                   const GS::UniString& title, bool addRelated);
