#pragma once
// Where the project's library lives, shared by the library-part search and the library list.
#include <filesystem>

namespace Host::Model {
struct Project;
}

namespace HostImpl {

// The project's library folder, a relative one taken from the project file's folder; empty when
// the project has none.
std::filesystem::path LibraryFolder(const Host::Model::Project& project);

}  // namespace HostImpl
