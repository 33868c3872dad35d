#pragma once
// What an attribute carries besides its definition: classification items and property values.
// Only building materials have either.
#include "API/APIGuid.hpp"
#include "API/Attributes.hpp"
#include "API/Properties.hpp"
#include "GS/Array.hpp"
#include "GS/Pair.hpp"

// The attribute's items as (system GUID, item GUID) pairs, in the order the project lists
// them. An attribute without items gives NoError and an empty list; a missing attribute
// (found by head.typeID and head.index) APIERR_BADINDEX.
GSErrCode ACAPI_Attribute_GetClassificationItems(const API_Attr_Head& head,
                                                 GS::Array<GS::Pair<API_Guid, API_Guid>>& systemItemPairs);

// One property per definition, in the given order, as ACAPI_Element_GetPropertyValues gives
// them for elements: a definition the attribute has no value of reads its default with
// isDefault set. properties is emptied first and stays empty on an error: APIERR_BADINDEX for
// a missing attribute, APIERR_BADID for an unknown definition.
GSErrCode ACAPI_Attribute_GetPropertyValues(const API_Attr_Head& head,
                                            const GS::Array<API_PropertyDefinition>& propertyDefinitions,
                                            GS::Array<API_Property>& properties);
