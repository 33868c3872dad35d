#pragma once
// MEP elements: their "{@mep:" values, read through the host's MEP interface, and the parts
// of their routing elements. Every MEP error goes to the report window as the host's message
// text alone and ends the branch that met it; values already written stay.
#include "ACAPI/MEPAPI.hpp"
#include "API/APIGuid.hpp"
#include "API/Elements.hpp"
#include "GS/Array.hpp"
#include "GS/UniString.hpp"
#include "ParamValue.hpp"

namespace MEPv1 {

// What every part of one routing element shares; read once per routing element and kept until
// ClearCache.
struct RoutingElementSharedData {
    bool readOk = false;
    bool hasSystem = false;
    GS::UniString systemName;
    double routingLength = 0.0;
    ACAPI::MEP::UniqueID branchPreferenceTableId;  // the null id when none
};

// Fills the "{@mep:" keys the dictionary holds for a ventilation or piping element; other
// elements are left alone. False when a read failed on the way.
bool ReadMEP(const API_Elem_Head& elemHead, ParamDict& params);
// The routing element and all its parts of a routing element, bend or rigid segment, replacing
// guids; other MEP elements give an empty list and other elements leave it alone. The header's
// read error, else 0.
GSErrCode GetRelatedElements(const API_Guid& elemGuid, GS::Array<API_Guid>& guids);
// Empties the shared-data and parts-list caches.
void ClearCache();

// The cached record, read and cached (a failed read too) when there is none. The reference
// holds until the next call that may add to the cache.
const RoutingElementSharedData& GetRoutingElementSharedData(const ACAPI::MEP::UniqueID& routingElementId);

// Each reader writes "{@mep:test}" first and returns false when its element cannot be read.
bool ReadRoutingElement(const ACAPI::MEP::UniqueID& routingElementId, ParamDict& params,
                        ACAPI::MEP::UniqueID& preferenceTableId);
bool ReadRigidSegment(const API_Guid& elemGuid, ParamDict& params, ACAPI::MEP::UniqueID& routingSegmentId);
bool ReadRoutingSegment(const ACAPI::MEP::UniqueID& routingSegmentId, ParamDict& params,
                        ACAPI::MEP::ConnectorShape& shape, ACAPI::MEP::UniqueID& preferenceTableId,
                        UInt32& crossSectionReferenceId);
bool ReadBend(const API_Guid& elemGuid, ParamDict& params, ACAPI::MEP::ConnectorShape& shape,
              ACAPI::MEP::UniqueID& preferenceTableId, double& width, double& radius);
bool ReadTransition(const API_Guid& elemGuid, ParamDict& params, ACAPI::MEP::ConnectorShape& narrowerShape,
                    ACAPI::MEP::UniqueID& preferenceTableId, double& narrowerHeight, double& widerHeight);

// Preference tables: "element set name" and the matching row's values. True when a row (or,
// for segments, the table) was found.
bool ReadDuctElbowTable(const ACAPI::MEP::UniqueID& tableId, ACAPI::MEP::ConnectorShape shape, double width,
                        double radius, ParamDict& params);
bool ReadPipeElbowTable(const ACAPI::MEP::UniqueID& tableId, ACAPI::MEP::ConnectorShape shape, double width,
                        double radius, ParamDict& params);
bool ReadDuctSegmentTable(const ACAPI::MEP::UniqueID& tableId, ACAPI::MEP::ConnectorShape shape,
                          UInt32 crossSectionReferenceId, ParamDict& params);
bool ReadPipeSegmentTable(const ACAPI::MEP::UniqueID& tableId, ACAPI::MEP::ConnectorShape shape,
                          UInt32 crossSectionReferenceId, ParamDict& params);
bool ReadPipeTransitionTable(const ACAPI::MEP::UniqueID& tableId, double narrowerHeight, double widerHeight,
                             ParamDict& params);

// The routing element first, then each node with its bends and transitions, then each segment
// with its rigid segments. Unchanged when the routing element cannot be read.
void GetRoutingElementParts(const API_Guid& routingElementGuid, GS::Array<API_Guid>& parts);
// The same, computed once per routing element until ClearCache; the reference holds until the
// next call.
const GS::Array<API_Guid>& GetCachedRoutingElementParts(const API_Guid& routingElementGuid);

// The bend, rigid segment or transition type of a routing element type's domain; the null GUID
// for any other type.
API_Guid GetBendTypeID(const API_Guid& routingElementTypeId);
API_Guid GetRigidSegmentTypeID(const API_Guid& routingElementTypeId);
API_Guid GetTransitionTypeID(const API_Guid& routingElementTypeId);

}  // namespace MEPv1
