#pragma once
// Links between elements: a text property whose description holds "Sync_GUID" names the
// element's parents by GUID, several separated by ";".
#include "API/APIGuid.hpp"
#include "API/Elements.hpp"
#include "GS/Array.hpp"
#include "GS/HashTable.hpp"
#include "GS/UniString.hpp"
#include "ParamValue.hpp"

class SyncSettings;

// Parent -> its linked elements, each with whether it is visible (layer, renovation filter and
// structure display).
using LinkMap = GS::HashTable<API_Guid, GS::HashTable<API_Guid, bool>>;

namespace LinkStatus {
enum : Int32 {
    Unchanged = 0,
    NoLinkProperties = 1,  // no "Sync_GUID" definition is available
    NoLinks = 2,           // link properties exist, but no link was found
};
}  // namespace LinkStatus

// Given parents, the elements that link to them; every parent gets an entry.
bool SyncGetParentelement(const GS::Array<API_Guid>& parents, LinkMap& links, const GS::UniString& filter,
                          Int32& status);
// Given linked elements, the parents they name.
bool SyncGetSubelements(const GS::Array<API_Guid>& subelements, LinkMap& links, const GS::UniString& filter,
                        Int32& status);
// The link values of the elements, read into dicts; the filter is a further text the
// definition's description must hold (empty: none).
bool ReadLinkProperties(const GS::Array<API_Guid>& elements, ParamDictByElement& dicts, const GS::UniString& filter);
// Queues the parent's GUID into the first free link value of each sub-element; true when one
// got it. With keepExisting a value naming an existing element is not free.
bool LinkSubelementsToParent(const API_Elem_Head& parent, const GS::Array<API_Guid>& subelements,
                             ParamDictByElement& queue, const GS::UniString& filter, bool keepExisting);

// Links the selected elements to the element the user clicks.
void SetSubelement(SyncSettings& syncSettings);
// Selects the parents of the selection, or else the elements linked to it.
void ShowSubelement(const SyncSettings& syncSettings, bool dialogAllowed);
