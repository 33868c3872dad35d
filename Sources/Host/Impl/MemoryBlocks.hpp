#pragma once
// The memo blocks BMGetPtrSize knows.
#include "API/ElementMemo.hpp"

namespace HostImpl {

// Called by ACAPI_Element_GetMemo once the memo is filled for the element.
void RegisterMemoBlocks(const API_Guid& element, API_ElemTypeID type, const API_ElementMemo& memo);
void ForgetMemoBlocks(const API_ElementMemo& memo);

}  // namespace HostImpl
