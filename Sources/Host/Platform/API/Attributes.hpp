#pragma once
#include "API/APIGuid.hpp"
#include "GS/Types.hpp"
#include "GS/UniString.hpp"

using API_AttributeIndex = Int32;

enum API_AttrTypeID : Int32 {
    API_ZombieAttrID = 0,
    API_LayerID = 1,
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

// One attribute; type-specific parts are added as they are needed. A layer's hidden and
// locked state is in header.flags.
struct API_Attribute {
    API_Attr_Head header;
};

// Looks the attribute up by header.typeID and header.index; APIERR_BADINDEX when missing.
GSErrCode ACAPI_Attribute_Get(API_Attribute* attribute);
