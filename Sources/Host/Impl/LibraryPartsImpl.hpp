#pragma once
// Shared by the library-part calls and the memo change.
#include "API/ElementMemo.hpp"
#include "GS/Array.hpp"

namespace Host::Model {
struct Element;
}

namespace HostImpl {

// Sets each parameter's index to its position in the list.
void NumberParameters(GS::Array<API_AddParType>& params);
// Whether the host would hold the list: known types, named, no name twice (GDL names ignore
// case), arrays whose cells fill dim1 x dim2.
bool IsValidParameterList(const GS::Array<API_AddParType>& params);
// Gives the element the parameters, stored without their indexes, when the host would hold the
// list; false, and nothing changed, otherwise.
bool StoreElementParameters(const GS::Array<API_AddParType>& params, Host::Model::Element& element);

}  // namespace HostImpl
