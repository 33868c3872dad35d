#pragma once
// Small helpers shared by the test programs.
#include <string>

namespace TestHost {
// Full path of a file of the source tree, given relative to its root.
std::string SourcePath(const std::string& relative);
// Full path of a file under tests/fixtures.
std::string FixturePath(const std::string& name);
// The sample project the demo runs on.
std::string SamplePath();
// A new empty folder under the system's temporary folder.
std::string MakeTempDir();
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& content);
bool FileExists(const std::string& path);
}  // namespace TestHost
