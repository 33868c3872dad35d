#pragma once
// Running the property rules: all elements, a list of elements, the selection, one element
// from an element event.
#include "API/APIGuid.hpp"
#include "GS/Array.hpp"
#include "ParamValue.hpp"

class SyncSettings;

// Synchronises every element of the element families switched on in the settings.
void SyncAll(SyncSettings& syncSettings);
// Synchronises the elements; returns those that ask for another pass, then those whose
// classification changed. With directWrite the caller is already inside an undo step and the
// queue is written in it; otherwise the writes form one undo step of their own.
GS::Array<API_Guid> SyncSelected(const SyncSettings& syncSettings, const GS::Array<API_Guid>& elements,
                                 bool directWrite = false);
// Synchronises the selected elements and the elements related to them.
void SyncCurrentSelection(SyncSettings& syncSettings);
// One element's rules into the queue, for the element-change handler, which writes the queue
// itself; true when the element needs another pass.
bool SyncElementFromEvent(const API_Guid& elemGuid, const SyncSettings& syncSettings, ParamDictByElement& queue,
                          short mode);
