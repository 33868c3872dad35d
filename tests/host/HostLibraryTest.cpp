// Library parts found by name inside the project's library folder, and only there.
#include <gtest/gtest.h>

#include <filesystem>

#include "API/ErrorCodes.hpp"
#include "API/LibraryManagement.hpp"
#include "API/LibraryParts.hpp"
#include "HostTest.hpp"

namespace {

using TestHost::HostTest;

// Search asks the host for a library part by name alone and hands back the code and, if wanted,
// the path of the file found. The tests use it to pin down the boundary of a project's library
// folder: files in it and its subfolders are found, while paths, folders and links leading out are
// refused. A separate test reads the list of loaded libraries, whose location depends on whether
// the project came from a file or from text.
GSErrCode Search(const char* name, std::string* path = nullptr)
{
    API_LibPart part;
    part.docu_UName = name;
    const GSErrCode err = ACAPI_LibraryPart_Search(&part, true);
    if (path != nullptr) *path = part.location.ToDisplayText().ToUtf8();
    return err;
}

TEST_F(HostTest, LibraryPartsResolveOnlyInsideTheLibraryFolder)
{
    Load("table_files.json");
    std::string path;
    ASSERT_EQ(Search("rooms.txt", &path), NoError);
    // Both sides are made canonical so that links or dots in either spelling do not matter; the
    // call throws if the file does not exist.
    EXPECT_EQ(std::filesystem::canonical(path), std::filesystem::canonical(TestHost::FixturePath("library/rooms.txt")));
    // Subfolders of the library are searched; the name alone finds the file.
    ASSERT_EQ(Search("prices.csv", &path), NoError);
    EXPECT_EQ(std::filesystem::path(path).filename(), "prices.csv");

    struct Case {
        const char* name;
        const char* why;
    };
    const Case refused[] = {
        {"../outside.txt", "climbs out"},
        {"outside.txt", "exists, but beside the library"},
        {"sub/prices.csv", "a path, not a name"},
        {"sub\\prices.csv", "a path, not a name"},
        {"/etc/passwd", "absolute"},
        {"..", "the parent folder"},
        {"sub", "a folder"},
        {"", "empty"},
        {"missing.txt", "no such part"},
    };
    for (const Case& c : refused) {
        EXPECT_EQ(Search(c.name, &path), APIERR_BADNAME) << c.name << ": " << c.why;
        // The same string is reused from case to case, so its being empty shows that a failed
        // search gives no location, not even the one found before.
        EXPECT_TRUE(path.empty()) << c.name;
    }
    EXPECT_EQ(Search(std::string(256, 'a').c_str()), APIERR_BADNAME);
}

TEST_F(HostTest, LibraryLinkPointingOutsideIsNotFollowed)
{
    const std::string dir = TestHost::MakeTempDir();
    std::filesystem::create_directory(dir + "/lib");
    TestHost::WriteFile(dir + "/secret.txt", "a;b\n");
    // The link has a plain name and lies inside the library, so only following it to its target
    // reveals that the file is outside.
    std::filesystem::create_symlink(dir + "/secret.txt", dir + "/lib/table.txt");
    TestHost::WriteFile(dir + "/project.json",
                        R"({"format": "quillmark-project", "version": 1, "library": {"folder": "lib"}})");
    LoadFile(dir + "/project.json");
    EXPECT_EQ(Search("table.txt"), APIERR_BADNAME);
    std::filesystem::remove_all(dir);
}

TEST_F(HostTest, LoadedLibrariesAreTheProjectsFolderByFullPath)
{
    GS::Array<API_LibraryInfo> libraries;
    // Ends every folder with a bar, so comparing the text also checks the count: one library gives
    // one bar and none gives an empty string.
    const auto folders = [&libraries]() {
        std::string text;
        for (const API_LibraryInfo& library : libraries) text += library.location.ToDisplayText().ToUtf8() + "|";
        return text;
    };
    Load("table_files.json");
    ASSERT_EQ(ACAPI_LibraryManagement_GetLibraries(&libraries), NoError);
    EXPECT_EQ(folders(), TestHost::FixturePath("library") + "|");

    // A project given as text takes a relative folder from the working folder; the folder need
    // not exist to be listed.
    LoadText(R"({"format": "quillmark-project", "version": 1, "library": {"folder": "no/./such/"}})");
    ASSERT_EQ(ACAPI_LibraryManagement_GetLibraries(&libraries), NoError);
    // The expected path has neither the "." step nor the trailing slash of the project's text, so
    // the folder is listed in normalized form.
    EXPECT_EQ(folders(), (std::filesystem::current_path() / "no" / "such").string() + "|");
    LoadText(R"({"format": "quillmark-project", "version": 1, "library": {"folder": "/opt/lib"}})");
    ASSERT_EQ(ACAPI_LibraryManagement_GetLibraries(&libraries), NoError);
    EXPECT_EQ(folders(), "/opt/lib|");

    LoadText(R"({"format": "quillmark-project", "version": 1})");
    // The array still holds "/opt/lib" from the previous call, which is what makes the emptying
    // visible.
    ASSERT_EQ(ACAPI_LibraryManagement_GetLibraries(&libraries), NoError);
    EXPECT_EQ(folders(), "") << "the list is emptied, not appended to";
    EXPECT_EQ(ACAPI_LibraryManagement_GetLibraries(nullptr), APIERR_BADPARS);
}

TEST_F(HostTest, ProjectWithoutLibraryFindsNothing)
{
    LoadText(R"({"format": "quillmark-project", "version": 1})");
    EXPECT_EQ(Search("rooms.txt"), APIERR_BADNAME);
}

}  // namespace
