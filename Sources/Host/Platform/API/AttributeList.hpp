#pragma once
// Listing attributes by type.
#include "API/Attributes.hpp"
#include "API/ErrorCodes.hpp"
#include "GS/Array.hpp"

// What ACAPI_Attribute_Get gives for an attribute that was deleted.
constexpr GSErrCode APIERR_ATTRIBUTE_DELETED = Err(0x8106012E);

// Appends the header of every attribute of the type in index order, the deleted ones (type and
// index only) among them. APIERR_BADPARS for a type the host does not list.
GSErrCode ACAPI_Attribute_GetAttributesByType(API_AttrTypeID typeID, GS::Array<API_Attribute>& attributes);
