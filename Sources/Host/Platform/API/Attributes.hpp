#pragma once
#include "API/APIGuid.hpp"
#include "GS/Array.hpp"
#include "GS/Types.hpp"
#include "GS/UniString.hpp"

using API_AttributeIndex = Int32;

enum API_AttrTypeID : Int32 {
    API_ZombieAttrID = 0,
    API_LayerID = 1,
    API_LinetypeID = 2,
    API_FilltypeID = 3,
    API_CompWallID = 4,          // composites
    API_MaterialID = 5,          // surfaces
    API_LayerCombID = 6,
    API_ProfileID = 8,
    API_MEPSystemID = 10,
    API_BuildingMaterialID = 12,
};

constexpr Int32 APILay_Hidden = 0x0001;
constexpr Int32 APILay_Locked = 0x0002;

struct API_Attr_Head {
    API_AttrTypeID typeID = API_ZombieAttrID;
    API_AttributeIndex index = 0;
    GS::UniString name;
    API_Guid guid;
    Int32 flags = 0;
};

// The parts of a building material that are not in the header.
struct API_BuildingMaterialType {
    GS::UniString id;
    GS::UniString description;
    GS::UniString manufacturer;
    double density = 0.0;           // kg/m³
    API_AttributeIndex cutFill = 0;  // fill index; 0 for none
    API_AttributeIndex cutMaterial = 0;  // the surface material its faces show; 0 for none
};

// Which structured elements a composite may build.
constexpr Int16 APICWall_ForWall = 0x0001;
constexpr Int16 APICWall_ForSlab = 0x0002;
constexpr Int16 APICWall_ForRoof = 0x0004;
constexpr Int16 APICWall_ForShell = 0x0008;
constexpr Int16 APICWall_ForAll = 0x000F;

struct API_CompWallType {
    Int16 flagBits = 0;    // APICWall_For*
    Int16 nComps = 0;      // the number of skins
    double totalThick = 0.0;  // metres
};

// Skin flags: which part of the structure a skin belongs to.
constexpr Int16 APICWallComp_Core = 0x0002;
constexpr Int16 APICWallComp_Finish = 0x0020;

// One skin of a composite, outside first.
struct API_CWallComponent {
    API_AttributeIndex buildingMaterial = 0;
    double fillThick = 0.0;  // metres
    Int16 flagBits = 0;      // APICWallComp_*
};

// The variable-length part of an attribute; only composites have one here.
struct API_AttributeDef {
    GS::Array<API_CWallComponent> cwall_compItems;  // composites: the skins in order
};

// One attribute; type-specific parts are added as they are needed. A layer's hidden and
// locked state is in header.flags.
struct API_Attribute {
    API_Attr_Head header;
    API_BuildingMaterialType buildingMaterial;  // with header.typeID API_BuildingMaterialID
    API_CompWallType compWall;                  // with header.typeID API_CompWallID
};

// Looks the attribute up by header.typeID and header.index; APIERR_BADINDEX when missing.
GSErrCode ACAPI_Attribute_Get(API_Attribute* attribute);
// For the types other than layers, an index of 0 looks the attribute up by header.name instead;
// APIERR_BADNAME when no attribute of the type has that name. An unknown type gives APIERR_BADPARS.

// Finds an attribute by header->typeID and header->name (exact, case-sensitive) and sets
// header->index; APIERR_BADNAME when the type has no attribute of that name, APIERR_BADPARS
// for an unknown type.
GSErrCode ACAPI_Attribute_Search(API_Attr_Head* header);
// Writes an attribute back. Layers: the hidden and locked flags of header.flags are taken,
// found by header.index; APIERR_BADINDEX when there is no such layer. Other types:
// APIERR_BADPARS.
GSErrCode ACAPI_Attribute_Modify(API_Attribute* attribute);

// The definition of attribute `index` of the type: composites fill defs->cwall_compItems,
// every other type leaves defs empty. APIERR_BADINDEX for a missing attribute.
GSErrCode ACAPI_Attribute_GetDef(API_AttrTypeID typeID, API_AttributeIndex index, API_AttributeDef* defs);
GSErrCode ACAPI_DisposeAttrDefsHdls(API_AttributeDef* defs);
