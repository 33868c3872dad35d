#pragma once
// Running the property rules: all elements, a list of elements, the selection, one element
// from an element event.
#include "API/APIGuid.hpp"
#include "API/Elements.hpp"
#include "API/Properties.hpp"
#include "GS/Array.hpp"
#include "GS/HashTable.hpp"
#include "GS/UniString.hpp"
#include "ParamValue.hpp"
#include "SyncRuleParser.hpp"
#include "ValueTransfer.hpp"

class SyncSettings;

// The elements already synchronised in one run, with whether each asked for another pass.
using SyncedElements = GS::HashTable<API_Guid, bool>;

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

// An element and, when its family allows, its related elements; a section element stands for
// the element it shows. True when one of them needs another pass.
bool SyncElement(const API_Guid& elemGuid, const SyncSettings& syncSettings, ParamDictByElement& queue, short mode,
                 SyncedElements& syncedElements);
// Every element of the type; true when the user cancelled.
bool SyncByType(API_ElemTypeID elementType, const SyncSettings& syncSettings, ParamDictByElement& queue, short mode,
                SyncedElements& syncedElements);
// Queues what the element's rules change; appends the element to related, which names the
// sub-elements of its "to_sub{" and "from_sub{" rules. True when it needs another pass.
bool SyncData(const API_Guid& elemGuid, const SyncSettings& syncSettings, GS::Array<API_Guid>& related,
              ParamDictByElement& queue, short mode);

// Sub-element records are bound to the related elements (dropped when there are none) and
// every record is filed by its target, its two values registered for reading.
void GroupWriteData(const GS::Array<API_Guid>& related, GS::Array<WriteData>& records, WriteGroups& writeGroups,
                    ParamDictByElement& readRequests);
// Files a copy of the record; a value already registered for reading is kept.
void AddWriteData(WriteData record, WriteGroups& writeGroups, ParamDictByElement& readRequests);
// Whether a value read is an expression of a property written in this call, which the host
// computes anew only after the write.
bool NeedResync(const ParamDictByElement& readRequests, const WrittenProperties& writtenProperties);
// The written property that a "###Property:<GUID>" reference of the expression names.
bool FindWrittenPropertyInExpression(const GS::UniString& expression, const WrittenProperties& writtenProperties,
                                     API_Guid& propertyGuid);

// The value of the first definition whose description holds the keyword; found tells whether
// it could be read. False without such a definition.
bool GetFlagProperty(const API_Guid& elemGuid, const GS::Array<API_PropertyDefinition>& definitions,
                     const GS::UniString& keyword, bool& found);
// The same, but true unless the flag reads false; found is only ever set.
bool GetFlagPropertyDefaultOn(const API_Guid& elemGuid, const GS::Array<API_PropertyDefinition>& definitions,
                              const GS::UniString& keyword, bool& found);
// Whether the related elements of an element of this type are synchronised with it.
bool IsRelatedSyncEnabled(API_ElemTypeID elementType, const SyncSettings& syncSettings);
