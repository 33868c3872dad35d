#include "ElementStamps.hpp"

namespace HostImpl {

namespace {

// Not part of HostState: Host::Reset must not restart it.
UInt64 g_lastStamp = 0;

}  // namespace

void StampElement(Host::Model::Element& element) { element.modiStamp = ++g_lastStamp; }

void StampAllElements(Host::Model::Project& project)
{
    for (auto& entry : project.elements) StampElement(entry.value);
}

}  // namespace HostImpl
