// Files and locations on the real file system.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "IO/File.hpp"
#include "IO/FileSystem.hpp"
#include "TestHost.hpp"

namespace {

// These tests run the location, file and file system classes against a temporary folder that is
// made before each test and removed with its contents afterwards. In builds a location inside that
// folder, and the results are checked by reading the disk directly as well as through the classes.
// A file object reports its state as soon as it is constructed, but it must be opened before
// reading, writing or flushing.
class HostMachineryFilesTest : public ::testing::Test {
protected:
    void SetUp() override { dir_ = TestHost::MakeTempDir(); }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    IO::Location In(const char* name) const
    {
        IO::Location location{GS::UniString(dir_)};
        location.AppendToLocal(name);
        return location;
    }

    std::string dir_;
};

TEST_F(HostMachineryFilesTest, LocationNames)
{
    IO::Location location(GS::UniString("/home/user/"));
    EXPECT_EQ(location.AppendToLocal("settings.json"), NoError);
    EXPECT_EQ(location.ToDisplayText(), "/home/user/settings.json");
    // An empty name is refused and leaves the location as it was, so the last name read below is
    // still "settings.json".
    EXPECT_EQ(location.AppendToLocal(""), IO::BadName);

    IO::Name name;
    ASSERT_EQ(location.GetLastLocalName(&name), NoError);
    EXPECT_EQ(name.ToString(), "settings.json");
    struct Case {
        const char* path;
        GSErrCode result;
        const char* after;
    };
    const Case cases[] = {
        {"/home/user/settings.json", NoError, "/home/user"},
        {"/home/user/", NoError, "/home"},
        {"/home", NoError, "/"},
        {"/", IO::BadName, "/"},
        {"relative", IO::BadName, "relative"},
    };
    // A trailing slash does not count as a name of its own, so "/home/user/" loses "user". The
    // root and a single relative name have no parent to fall back to and stay unchanged when
    // refused.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        IO::Location l{GS::UniString(c.path)};
        EXPECT_EQ(l.DeleteLastLocalName(), c.result);
        EXPECT_EQ(l.ToDisplayText(), c.after);
    }
}

TEST_F(HostMachineryFilesTest, CreateWriteReadAndLength)
{
    const IO::Location location = In("data.bin");
    {
        IO::File file(location, IO::File::Create);
        ASSERT_EQ(file.GetStatus(), NoError);
        ASSERT_EQ(file.Open(IO::File::WriteEmptyMode), NoError);
        const std::string text = "Привет, file";
        USize written = 0;
        ASSERT_EQ(file.WriteBin(text.data(), text.size(), &written), NoError);
        // Lengths are in bytes, not letters: the six Cyrillic letters take two bytes each in
        // UTF-8, and with ", file" that makes 18.
        EXPECT_EQ(written, text.size());
        UInt64 length = 0;
        ASSERT_EQ(file.GetDataLength(&length), NoError);
        EXPECT_EQ(length, text.size());
        EXPECT_EQ(file.Close(), NoError);
    }
    IO::File file(location);
    ASSERT_EQ(file.GetStatus(), NoError);
    ASSERT_EQ(file.Open(IO::File::ReadMode), NoError);
    std::string back(64, '\0');
    USize read = 0;
    // Asking for 64 bytes succeeds with only 18 in the file because a count is passed; the string
    // is then cut to that count.
    ASSERT_EQ(file.ReadBin(back.data(), back.size(), &read), NoError);
    back.resize(read);
    EXPECT_EQ(back, "Привет, file");
    // Asking for more than there is, without a count to get back, fails.
    file.Close();
    file.Open(IO::File::ReadMode);
    char buffer[64];
    EXPECT_EQ(file.ReadBin(buffer, sizeof buffer), IO::ReadFailed);

    // Writing again without emptying keeps the rest of the file.
    file.Open(IO::File::WriteMode);
    // These six bytes cover exactly the first three Cyrillic letters, so the remaining text starts
    // on a whole letter and stays valid UTF-8.
    file.WriteBin("Hello!", 6);
    file.Close();
    EXPECT_EQ(TestHost::ReadFile(dir_ + "/data.bin"), "Hello!вет, file");
}

TEST_F(HostMachineryFilesTest, MissingFiles)
{
    IO::File missing(In("missing.json"));
    EXPECT_EQ(missing.GetStatus(), IO::FileNotFound);
    // Opening for reading does not create the file, as the check on the disk below confirms; only
    // the Create flag does.
    EXPECT_EQ(missing.Open(IO::File::ReadMode), IO::FileNotFound);
    UInt64 length = 0;
    EXPECT_EQ(missing.GetDataLength(&length), IO::FileNotFound);
    char c;
    EXPECT_EQ(missing.ReadBin(&c, 1), IO::NotOpened);
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/missing.json"));

    IO::File created(In("created.json"), IO::File::Create);
    EXPECT_EQ(created.GetStatus(), NoError);
    EXPECT_TRUE(std::filesystem::exists(dir_ + "/created.json"));

    IO::File folder{IO::Location(GS::UniString(dir_))};
    EXPECT_NE(folder.GetStatus(), NoError);
    // Create makes the file but not the folders leading to it.
    IO::File inMissingFolder(In("no-folder/x.json"), IO::File::Create);
    EXPECT_EQ(inMissingFolder.GetStatus(), IO::FileNotFound);
}

TEST_F(HostMachineryFilesTest, RenameReplacesInOneStepAndDeleteRemoves)
{
    TestHost::WriteFile(dir_ + "/new.tmp", "new");
    TestHost::WriteFile(dir_ + "/settings.json", "old");
    // The second argument is a bare name in the same folder, and an existing file of that name is
    // replaced.
    EXPECT_EQ(IO::fileSystem.Rename(In("new.tmp"), "settings.json"), NoError);
    EXPECT_EQ(TestHost::ReadFile(dir_ + "/settings.json"), "new");
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/new.tmp"));

    // The source is gone after the first rename, and this failure must leave the target's content
    // alone.
    EXPECT_EQ(IO::fileSystem.Rename(In("new.tmp"), "settings.json"), IO::FileNotFound);
    // A name, never a path into another folder.
    EXPECT_EQ(IO::fileSystem.Rename(In("settings.json"), "../elsewhere.json"), IO::BadName);
    EXPECT_EQ(IO::fileSystem.Rename(In("settings.json"), ""), IO::BadName);
    EXPECT_EQ(TestHost::ReadFile(dir_ + "/settings.json"), "new");

    EXPECT_EQ(IO::fileSystem.Delete(In("settings.json")), NoError);
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/settings.json"));
    EXPECT_EQ(IO::fileSystem.Delete(In("settings.json")), IO::FileNotFound);
}

// A write the disk cannot take can stay in the buffer until it is flushed; the flush says so.
TEST_F(HostMachineryFilesTest, FlushTellsOfAWriteOverTheFileSizeLimit)
{
    IO::File file(In("data.bin"), IO::File::Create);
    ASSERT_EQ(file.Open(IO::File::WriteEmptyMode), NoError);
    ASSERT_EQ(file.WriteBin("small", 5), NoError);
    EXPECT_EQ(file.Flush(), NoError);
    file.Close();
    EXPECT_EQ(file.Flush(), IO::NotOpened);

    // The size limit and the ignored signal apply to a whole process, so they are set in a child
    // and do not affect the tests that follow.
    const pid_t pid = fork();
    if (pid == 0) {
        // By default this signal ends the process when the limit is passed; when it is ignored,
        // the write fails with an error that the file class can report.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{16, 16};
        setrlimit(RLIMIT_FSIZE, &limit);
        IO::File big(In("big.bin"), IO::File::Create);
        const std::string text(100, 'x');
        // The 100 bytes exceed the limit of 16, yet the write is expected to succeed because they
        // are still in the buffer.
        const bool buffered = big.Open(IO::File::WriteEmptyMode) == NoError &&
                              big.WriteBin(text.data(), text.size()) == NoError;
        // The child reports through its exit code, since a failed expectation there would not
        // reach the parent. _exit also skips the exit handlers and stream buffers inherited from
        // the parent.
        _exit(buffered && big.Flush() == IO::WriteFailed ? 0 : 1);
    }
    int status = 0;
    // Waiting also keeps the temporary folder in place until the child has finished writing to it.
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
