#pragma once
// The value one key of a specification row takes for a source element: plain keys give the
// element's read value, material-layer and list-data keys one value per layer or row index.
#include "API/APIGuid.hpp"
#include "GS/Types.hpp"
#include "GS/UniString.hpp"
#include "ParamValue.hpp"
#include "spec/SpecRecords.hpp"

namespace Spec {

// Layer counts from this one on are reported, yet still read.
constexpr Int32 MaxLayersCritical = 50;

// Type 3, text "", numbers 0, boolean false, not numeric, valid.
void SetEmptyTextValue(ParamValue& value);

// True when the key is known for the element; value is then set, possibly to the empty text
// value (an index past the last layer, a list-data row that does not expand). Plain keys ignore
// the index. On false the value is invalid; it carries the element's unread request for the key
// when there is one, so that the caller can see how the key was marked.
bool GetParamValue(const ReadContext& context, const API_Guid& elemGuid, const GS::UniString& rawKey,
                   ParamValue& value, Int32 index);

}  // namespace Spec
