#include "ElementStamps.hpp"

namespace HostImpl {

namespace {

// Not part of HostState: Host::Reset must not restart it.
UInt64 g_lastStamp = 0;

}  // namespace

void StampElement(Host::Model::Element& element) { element.modiStamp = ++g_lastStamp; }

void StampAllElements(Host::Model::Project& project)
{
    project.elements.ForEachMutable([](const API_Guid&, Host::Model::Element& element) { StampElement(element); });
}

}  // namespace HostImpl
