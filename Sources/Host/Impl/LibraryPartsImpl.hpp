#pragma once
// Shared by the library-part calls and the memo change.
#include "API/ElementMemo.hpp"
#include "GS/Array.hpp"

namespace Host::Model {
struct Element;
struct Project;
}

namespace HostImpl {

// Sets each parameter's index to its position in the list.
void NumberParameters(GS::Array<API_AddParType>& params);
// Whether the host would hold the list: known types, named, no name twice (GDL names ignore
// case), arrays whose cells fill dim1 x dim2.
bool IsValidParameterList(const GS::Array<API_AddParType>& params);
// The parameters the host hands out for the element: its own, in their order, then each default of
// its library part it does not list.
GS::Array<API_AddParType> ParametersOf(const Host::Model::Project& project, const Host::Model::Element& element);
// Gives the element the parameters, stored without their indexes, when the host would hold the
// list; false, and nothing changed, otherwise. A parameter the element does not list and that
// still holds its library part's default stays the part's.
bool StoreElementParameters(const GS::Array<API_AddParType>& params, Host::Model::Element& element);

}  // namespace HostImpl
