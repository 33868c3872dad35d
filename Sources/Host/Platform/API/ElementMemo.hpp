#pragma once
// An element's memo: the variable-length data that does not fit its record (polygon, GDL
// parameters ...). Lists the caller did not ask for stay empty.
#include "API/APIGuid.hpp"
#include "API/Coords.hpp"
#include "API/ElementRecords.hpp"
#include "GS/Array.hpp"
#include "GS/Types.hpp"
#include "GS/UniString.hpp"
#include "Model3D/MeshBody.hpp"
#include "VectorImage/ProfileVectorImage.hpp"

#include <memory>

// ---- polygons ----

// The edge from coordinate begIndex to endIndex (= begIndex + 1) is an arc of arcAngle
// radians, positive counter-clockwise.
struct API_PolyArc {
    Int32 begIndex = 0;
    Int32 endIndex = 0;
    double arcAngle = 0.0;

    bool operator==(const API_PolyArc& o) const
    {
        return begIndex == o.begIndex && endIndex == o.endIndex && arcAngle == o.arcAngle;
    }
};

// ---- GDL parameters ----

// The host's GDL parameter types.
enum API_AddParID : Int32 {
    APIParT_Integer = 1,
    APIParT_Length = 2,
    APIParT_Angle = 3,
    APIParT_RealNum = 4,
    APIParT_LightSw = 5,
    APIParT_ColRGB = 6,
    APIParT_Intens = 7,
    APIParT_LineTyp = 8,
    APIParT_Mater = 9,
    APIParT_FillPat = 10,
    APIParT_PenCol = 11,
    APIParT_CString = 12,
    APIParT_Boolean = 13,
    APIParT_Separator = 14,
    APIParT_Title = 15,
    APIParT_BuildingMaterial = 16,
    APIParT_Profile = 17,
    APIParT_Dictionary = 18,
};

enum API_AddParTypeMod : Int32 {
    API_ParSimple = 0,
    API_ParArray = 2,
};

constexpr UInt32 API_ParFlg_Child = 0x0001;
constexpr UInt32 API_ParFlg_BoldName = 0x0002;
constexpr UInt32 API_ParFlg_Fixed = 0x0004;
constexpr UInt32 API_ParFlg_Hidden = 0x0008;

constexpr USize API_NameLen = 32;  // longest parameter name

// One GDL parameter. A simple parameter holds real (numeric types) or uStr (APIParT_CString);
// an array holds dim1 rows of dim2 cells, row by row, in realArray or, for APIParT_CString,
// in uStrArray.
struct API_AddParType {
    Int32 index = 0;  // position in the list the host handed out; not part of the value
    GS::UniString name;
    GS::UniString description;  // the text the part's users see in place of the name
    API_AddParID typeID = APIParT_RealNum;
    API_AddParTypeMod typeMod = API_ParSimple;
    UInt32 flags = 0;
    Int32 dim1 = 0;
    Int32 dim2 = 0;
    struct Value {
        double real = 0.0;
        GS::UniString uStr;
        GS::Array<double> realArray;
        GS::Array<GS::UniString> uStrArray;

        bool operator==(const Value& o) const
        {
            return real == o.real && uStr == o.uStr && realArray == o.realArray && uStrArray == o.uStrArray;
        }
    } value;

    bool operator==(const API_AddParType& o) const
    {
        return name == o.name && description == o.description && typeID == o.typeID && typeMod == o.typeMod && flags == o.flags &&
               dim1 == o.dim1 && dim2 == o.dim2 && value == o.value;
    }
    bool operator!=(const API_AddParType& o) const { return !(*this == o); }
};

// ---- dimension points ----

enum API_NoteContentType : Int32 {
    API_NoteContent_Measured = 0,
    API_NoteContent_Custom = 1,
};

// The text of one dimension segment.
struct API_NoteType {
    short notePen = 1;
    API_NoteContentType contentType = API_NoteContent_Measured;
    // As shown: the custom text, or the measured value in whole millimetres. Read only.
    GS::UniString content;
    GS::UniString contentUStr;  // the custom text; empty with the measured value
    UInt8 noteFlag = 0;
};

// The element a dimension point lies on: its type (API_ZombieElemID for none) and GUID.
struct API_DimBase {
    API_ElemType type;
    API_Guid guid;
};

// One point of a dimension; its note is the text of the segment that ends at it.
struct API_DimElem {
    API_DimBase base;
    API_NoteType note;
    double dimVal = 0.0;  // the segment's measured length, metres
};

// ---- the memo ----

constexpr UInt64 APIMemoMask_Polygon = 0x0000000000000001ULL;  // with a slab's or roof's edge trims and sides
constexpr UInt64 APIMemoMask_AddPars = 0x0000000000000040ULL;
constexpr UInt64 APIMemoMask_All = 0xFFFFFFFFFFFFFFFFULL;
constexpr UInt64 APIMemoMask_MorphBody = 0x0000000000000800ULL;
constexpr UInt64 APIMemoMask_MeshPolyZ = 0x0000000000000010ULL;
constexpr UInt64 APIMemoMask_DimElems = 0x0000000000000004ULL;
constexpr UInt64 APIMemoMask_CustomOrigProfile = 0x0000000000002000ULL;
constexpr UInt64 APIMemoMask_ElemInfoString = 0x0000000000080000ULL;
constexpr UInt64 APIMemoMask_ColumnSegment = 0x0400000000000000ULL;
constexpr UInt64 APIMemoMask_BeamSegment = 0x0200000000000000ULL;
constexpr UInt64 APIMemoMask_BeamHole = 0x0000000000100000ULL;
constexpr UInt64 APIMemoMask_AssemblySegmentCut = 0x0800000000000000ULL;  // a beam's two end cuts
constexpr UInt64 APIMemoMask_AssemblySegmentScheme = 0x1000000000000000ULL;  // a beam's segment lengths
// Parts of curtain walls (0x3C000000 all four), of stairs and of railings (0x7FFFC000000000
// all seventeen). The lists of a part hold the part elements the compound element owns, in
// the project's order.
constexpr UInt64 APIMemoMask_CWallSegments = 0x0000000002000000ULL;  // a curtain wall's base segments
constexpr UInt64 APIMemoMask_CWallFrames = 0x0000000004000000ULL;
constexpr UInt64 APIMemoMask_CWallPanels = 0x0000000008000000ULL;
constexpr UInt64 APIMemoMask_CWallJunctions = 0x0000000010000000ULL;
constexpr UInt64 APIMemoMask_CWallAccessories = 0x0000000020000000ULL;
constexpr UInt64 APIMemoMask_StairRiser = 0x0000004000000000ULL;
constexpr UInt64 APIMemoMask_StairTread = 0x0000008000000000ULL;
constexpr UInt64 APIMemoMask_StairStructure = 0x0000010000000000ULL;
constexpr UInt64 APIMemoMask_RailingNode = 0x0000020000000000ULL;
constexpr UInt64 APIMemoMask_RailingSegment = 0x0000040000000000ULL;
constexpr UInt64 APIMemoMask_RailingPost = 0x0000080000000000ULL;
constexpr UInt64 APIMemoMask_RailingInnerPost = 0x0000100000000000ULL;
constexpr UInt64 APIMemoMask_RailingRail = 0x0000200000000000ULL;
constexpr UInt64 APIMemoMask_RailingHandrail = 0x0000400000000000ULL;
constexpr UInt64 APIMemoMask_RailingToprail = 0x0000800000000000ULL;
constexpr UInt64 APIMemoMask_RailingPanel = 0x0001000000000000ULL;
constexpr UInt64 APIMemoMask_RailingBaluster = 0x0002000000000000ULL;
constexpr UInt64 APIMemoMask_RailingBalusterSet = 0x0004000000000000ULL;
constexpr UInt64 APIMemoMask_RailingPattern = 0x0008000000000000ULL;
constexpr UInt64 APIMemoMask_RailingEnd = 0x0010000000000000ULL;         // toprail, handrail and rail ends
constexpr UInt64 APIMemoMask_RailingConnection = 0x0020000000000000ULL;  // toprail, handrail and rail connections
constexpr UInt64 APIMemoMask_RailingEndFinish = 0x0040000000000000ULL;

// How long one segment of a beam is: a fixed length, or a proportion of the beam's length.
constexpr Int32 APIAssemblySegment_Fixed = 0;
constexpr Int32 APIAssemblySegment_Proportional = 1;
struct API_AssemblySegmentSchemeData {
    Int32 lengthType = APIAssemblySegment_Proportional;
    double fixedLength = 0.0;       // metres, with a fixed length
    double lengthProportion = 1.0;  // 0-1, with a proportion
};

struct API_ElementMemo {
    // Polygon: every contour ends on a repeat of its first coordinate. A railing's reference
    // line is one open contour: its points from entry 1 on, pends = {0, number of points}.
    GS::Array<API_Coord> coords;    // entry 0 unused
    GS::Array<Int32> pends;         // entry 0 = 0, then the index of each contour's last coordinate
    GS::Array<API_PolyArc> parcs;
    GS::Array<UInt32> vertexIDs;    // entry 0 = the highest id, then one id per coordinate
    // Slabs and roofs: entry 0 unused, then one per coordinate for the edge that starts there
    // (the closing coordinate's entry unused too); empty: every edge plumb, of the element's
    // own side surface.
    GS::Array<API_EdgeTrim> edgeTrims;
    GS::Array<API_OverriddenAttribute> sideMaterials;
    GS::Array<API_AddParType> params;
    // A mesh's heights above its level: entry 0 unused, then one per polygon coordinate.
    GS::Array<double> meshPolyZ;
    // The drawn cross-section of a wall, column or beam with a profile structure; null for
    // every other element.
    std::shared_ptr<const ProfileVectorImage> customOrigProfile;
    // A morph's body; null for every other element and a morph without one.
    std::shared_ptr<const Modeler::MeshBody> morphBody;
    // Segments of a column or beam, in the project's order.
    GS::Array<API_ColumnSegmentType> columnSegments;
    GS::Array<API_BeamSegmentType> beamSegments;
    // A beam's holes, and its two end cuts (start, end); empty for every other element.
    GS::Array<API_Beam_Hole> beamHoles;
    GS::Array<API_AssemblySegmentCutData> assemblySegmentCuts;
    // A beam's segment lengths, one scheme per segment in segment order.
    GS::Array<API_AssemblySegmentSchemeData> assemblySegmentSchemes;
    // Curtain-wall segments and parts.
    GS::Array<API_CWSegmentType> cWallSegments;
    GS::Array<API_CWFrameType> cWallFrames;
    GS::Array<API_CWPanelType> cWallPanels;
    GS::Array<API_CWJunctionType> cWallJunctions;
    GS::Array<API_CWAccessoryType> cWallAccessories;
    // Stair and railing parts, one list per mask.
    GS::Array<API_CompoundPartType> stairRisers;
    GS::Array<API_CompoundPartType> stairTreads;
    GS::Array<API_CompoundPartType> stairStructures;
    GS::Array<API_CompoundPartType> railingNodes;
    GS::Array<API_CompoundPartType> railingSegments;
    GS::Array<API_CompoundPartType> railingPosts;
    GS::Array<API_CompoundPartType> railingInnerPosts;
    GS::Array<API_CompoundPartType> railingRails;
    GS::Array<API_CompoundPartType> railingHandrails;
    GS::Array<API_CompoundPartType> railingToprails;
    GS::Array<API_CompoundPartType> railingPanels;
    GS::Array<API_CompoundPartType> railingBalusters;
    GS::Array<API_CompoundPartType> railingBalusterSets;
    GS::Array<API_CompoundPartType> railingPatterns;
    GS::Array<API_CompoundPartType> railingEnds;
    GS::Array<API_CompoundPartType> railingConnections;
    GS::Array<API_CompoundPartType> railingEndFinishes;
    // A dimension's points, in order.
    GS::Array<API_DimElem> dimElems;
    // The element's ID text; null when the element has none (an empty ID).
    std::shared_ptr<const GS::UniString> elemInfoString;
};

// Fills memo with the lists of the element that mask asks for; everything else in memo is
// emptied. APIERR_BADID for an unknown element.
GSErrCode ACAPI_Element_GetMemo(const API_Guid& elemGuid, API_ElementMemo* memo, UInt64 mask = APIMemoMask_All);
GSErrCode ACAPI_DisposeElemMemoHdls(API_ElementMemo* memo);

// Writes the lists of memo that mask names back to the element. Only the GDL parameters
// (APIMemoMask_AddPars) are written: a parameter of a type the host has not, an array whose
// cells do not fill dim1 x dim2, or a name given twice is APIERR_BADPARS, and nothing is
// written. APIERR_BADID for an unknown element; any other mask bit is APIERR_BADPARS.
GSErrCode ACAPI_Element_ChangeMemo(const API_Guid& elemGuid, UInt64 mask, const API_ElementMemo* memo);

// Whether a curtain-wall panel has no area (it is kept but not built). APIERR_BADID for an
// unknown element, APIERR_BADELEMENTTYPE for one that is not a panel.
GSErrCode ACAPI_Element_IsCWPanelDegenerate(const API_Guid& panelGuid, bool* isDegenerate);
