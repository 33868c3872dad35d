/*
 * Builds paths from folders fixed at compile time by two macros, and reads and writes whole files
 * as raw bytes.
 */
#include "TestHost.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace TestHost {

std::string SourcePath(const std::string& relative) { return std::string(QUILLMARK_SOURCE_DIR) + "/" + relative; }

std::string FixturePath(const std::string& name) { return std::string(QUILLMARK_FIXTURES_DIR) + "/" + name; }

std::string SamplePath() { return SourcePath("examples/sample.json"); }

std::string MakeTempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "quillmark-test-XXXXXX").string();
    // mkdtemp replaces the six X's in place, so it needs the string's own writable buffer;
    // afterwards pattern holds the real folder name.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    return pattern;
}

std::string ReadFile(const std::string& path)
{
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const std::string& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

bool FileExists(const std::string& path) { return std::filesystem::exists(path); }

}  // namespace TestHost
