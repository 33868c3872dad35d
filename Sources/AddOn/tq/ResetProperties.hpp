#pragma once
// Puts given properties back to their defaults on the tools' default elements and on every
// element of the floor plan and of the view, layout and document databases.
#include "API/APIGuid.hpp"
#include "API/Elements.hpp"
#include "API/Properties.hpp"
#include "GS/Array.hpp"
#include "GS/HashTable.hpp"
#include "GS/Types.hpp"

// 'GDAT': the current database, which has no list of its own.
constexpr GSType ResetKind_CurrentDatabase = 0x47444154;

// The number of default elements and elements reset.
Int32 ResetPropertyElement2Defult(const GS::Array<API_PropertyDefinition>& definitions);
// The number of default elements reset.
Int32 ResetDefaultElements(const GS::Array<API_PropertyDefinition>& definitions);
// Resets every element of every database of the kind that done does not hold yet, adding the
// ones reset to done; the number reset.
Int32 ResetElementsInDB(GSType kind, const GS::Array<API_PropertyDefinition>& definitions,
                        API_AttributeIndex layerCombination, GS::HashTable<API_Guid, Int32>& done);
// 0, 0x810603E9 when nothing needed resetting, or the host's error code.
GSErrCode ResetOneElemen(const API_Guid& elemGuid, const GS::Array<API_PropertyDefinition>& definitions);
GSErrCode ResetOneElemenDefault(API_ElemTypeID type, const GS::Array<API_PropertyDefinition>& definitions,
                                API_ElemVariationID variation);
