#pragma once
// Element records: the header and the type-specific parts of an element, read whole with
// ACAPI_Element_Get. Each type's part is filled only for an element of that type.
#include "API/APIGuid.hpp"
#include "API/Coords.hpp"
#include "API/ElementFilter.hpp"
#include "API/Elements.hpp"
#include "GS/Types.hpp"

// ---- compound elements and their parts ----

struct API_CurtainWallType {
    bool hasNoParts = false;  // no frame, panel, junction or accessory belongs to it
};

// Curtain-wall parts are separate elements owned by their curtain wall. A part that is not
// built (switched off) keeps its record; a merged panel or frame lives on only as a record of
// the part it was merged into. Panels, junctions and accessories are drawn by an object
// element that carries their GDL parameters (objectGuid).
struct API_CWPanelType {
    API_Elem_Head head;
    API_Guid owner;       // the curtain wall
    API_Guid objectGuid;  // the object with the panel's parameters
    bool built = true;
    bool merged = false;
};

struct API_CWFrameType {
    API_Elem_Head head;
    API_Guid owner;
    bool built = true;
    bool merged = false;
    Int32 kind = 1;  // 0: an empty frame slot with no profile
};

struct API_CWJunctionType {
    API_Elem_Head head;
    API_Guid owner;
    API_Guid objectGuid;
    bool built = true;
};

struct API_CWAccessoryType {
    API_Elem_Head head;
    API_Guid owner;
    API_Guid objectGuid;
    bool built = true;
};

// One part of a stair (riser, tread, structure) or of a railing (rails, posts, balusters,
// panels, ends ...). A stair without risers keeps its risers as records that are not built.
struct API_CompoundPartType {
    API_Elem_Head head;
    API_Guid owner;  // the stair or railing
    bool built = true;
};

// A section element: what an element looks like in a section, elevation or 3D document. It
// stands for its parent element.
struct API_SectElemType {
    API_Guid parentGuid;
    API_ElemType parentType;  // with the parent's variation and class
};

// ---- the record ----

struct API_Element {
    API_Elem_Head header;
    API_CurtainWallType curtainWall;
    API_CWPanelType cwPanel;
    API_CWFrameType cwFrame;
    API_CWJunctionType cwJunction;
    API_CWAccessoryType cwAccessory;
    API_SectElemType sectElem;
};

// Reads the element named by element->header.guid: the header and its type's part; every
// other part is reset. APIERR_BADID for an unknown element.
GSErrCode ACAPI_Element_Get(API_Element* element);

// The first element of element->header.type (a generic variation and a null class match
// any) that passes the filter bits and lies at the position: its polygon contains the point,
// or its reference point or axis is within 1 cm of it. Elements have no heights here, so
// z and height are not looked at. The found element's header is written; APIERR_BADID when
// there is none.
GSErrCode ACAPI_Element_SearchElementByCoord(const API_Coord3D* coord, API_ElemFilterFlags filterBits,
                                             double height, API_Elem_Head* element);
