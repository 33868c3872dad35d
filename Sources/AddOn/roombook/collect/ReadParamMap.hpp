#pragma once
// The parameter maps of zones and openings: each short name with its candidate sources, best
// first. A candidate holding "{@" is a raw key; any other is a marker word looked for in the
// descriptions of the project's property definitions and replaced by the property's raw key.
#include "API/APIGuid.hpp"
#include "ElementsReadWrite.hpp"
#include "GS/HashSet.hpp"
#include "GS/HashTable.hpp"
#include "GS/UniString.hpp"
#include "ParamValue.hpp"
#include "roombook/records/RoombookRecords.hpp"
#include "roombook/records/RoombookTables.hpp"

namespace Roombook {

// Short name → entry.
using ReadParamMap = GS::HashTable<GS::UniString, ReadParam>;
using ZoneParamMap = ReadParamMap;
using OpeningParamMap = ReadParamMap;

// The 42 zone parameters, resolved against the project's properties. Needs no run.
void ReadParamMap_BuildZone(ZoneParamMap& map);
// frame, sill and reveal_onoff of windows and doors, resolved.
void ReadParamMap_BuildOpening(OpeningParamMap& map);

// Resolves the markers against the property cache's definitions.
void ReadParamMap_Resolve(ReadParamMap& map);
// Each marker becomes the raw key of the first definition in propertyDict whose description holds
// it, not followed by "_"; a marker that matches none is dropped. A result-key entry ("rawname"
// in its short name) is found once a marker matches, its value text that raw key.
void ReadParamMap_ResolveNames(ReadParamMap& map, const ParamDict& propertyDict);

// An empty request for every candidate of every entry.
void ReadParamMap_AddRequests(ParamDict& requests, const ReadParamMap& map);

// A run's requests before they are read: elements of one type ask alike, so each holds the index
// of its form (in the order they were added) and a copy is made only while its batch is read.
struct RequestForms {
    GS::Array<ParamDict> forms;
    GS::HashTable<API_Guid, UIndex> formOf;
};

// The forms of RoomBook_BuildReadRequests, which also sets the layer rule and dictionary.
void RoomBook_BuildRequestForms(RoomBookContext& context, const OpeningParamMap& openingMap,
                                const ZoneParamMap& zoneMap, RequestForms& forms);
// Each element's requests, a copy of its form, added to requests.
void RequestForms_AddRequests(const RequestForms& forms, ParamDictByElement& requests);

// Fills the run's request table: zone parameters for zones, opening parameters for windows and
// doors, the material-layer requests for walls, columns, beams, slabs and meshes. A wall left out
// of the partition in every room that lists it is asked only for its two element switches.
void RoomBook_BuildReadRequests(RoomBookContext& context, const OpeningParamMap& openingMap,
                                const ZoneParamMap& zoneMap);

// Reads the requests as ParamHelpers::ElementsReadWithComponents does (composites per element,
// list data shared), batchSize elements at a time, each element's values then kept without the
// spare room their table grew while they were read. Given keepWhole, every other element keeps
// only its valid values and its rule and switch entries (one value at least), without host
// property records, their definitions one shared record per definition.
void RoomBook_ReadRequests(ParamDictByElement& requests, CompositeTablesByElement& composites,
                           ListDataByElement& listData, USize batchSize = 64,
                           const GS::HashSet<API_Guid>* keepWhole = nullptr);

// As RoomBook_ReadRequests, each element's requests taken from its form; requests gets the
// elements in the forms' order.
void RoomBook_ReadRequestForms(const RequestForms& forms, ParamDictByElement& requests,
                               CompositeTablesByElement& composites, ListDataByElement& listData,
                               USize batchSize = 64, const GS::HashSet<API_Guid>* keepWhole = nullptr);

// Each entry not yet found takes the value of its first candidate the element's read values hold
// valid; true when any entry took one.
bool ReadParamMap_FillFromElement(const API_Guid& elemGuid, const ParamDictByElement& results, ReadParamMap& map);

}  // namespace Roombook
