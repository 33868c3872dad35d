// The file sandbox: drive and network paths, folders, and the failures tests make them answer.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "API/APIGuid.hpp"
#include "GS/Guid.hpp"
#include "Host.hpp"
#include "HostCalls.hpp"
#include "HostFiles.hpp"
#include "IO/File.hpp"
#include "IO/FileSystem.hpp"
#include "IO/Folder.hpp"
#include "Project.hpp"
#include "TestHost.hpp"

namespace {

using TestHost::FileExists;
using TestHost::ReadFile;
using TestHost::WriteFile;

IO::Location At(const char* path) { return IO::Location(GS::UniString(path)); }

// Each step runs only while the code is still NoError, so the first failure skips the rest and
// ends up in err. The result is cut to the count ReadBin reports: a failure before the read gives
// "", and a short read gives just the bytes that arrived. One call makes at most one File::Open,
// which the hook test counts on.
std::string ReadAll(const IO::Location& location, GSErrCode* err = nullptr)
{
    IO::File file(location);
    GSErrCode code = file.GetStatus();
    UInt64 length = 0;
    if (code == NoError) code = file.Open(IO::File::ReadMode);
    if (code == NoError) code = file.GetDataLength(&length);
    std::string bytes(length, '\0');
    USize read = 0;
    // An empty file skips the read and comes back as "" with NoError.
    if (code == NoError && length > 0) code = file.ReadBin(&bytes[0], static_cast<USize>(length), &read);
    bytes.resize(read);
    if (err != nullptr) *err = code;
    return bytes;
}

// Keeps the order Enumerate calls back in, and the tests compare whole vectors, so the order of
// the listing is checked along with its names. Enumerate's own code is dropped: a listing that
// failed shows only as missing entries.
std::vector<std::pair<std::string, bool>> Entries(const IO::Folder& folder)
{
    std::vector<std::pair<std::string, bool>> entries;
    folder.Enumerate([&](const IO::Name& name, bool isFolder) { entries.emplace_back(name.ToString().ToUtf8(), isFolder); });
    return entries;
}

// Gives each test its own temporary folder with the sandbox root one level down, in "files". The
// level between lets a test put things beside the root, outside the sandbox, and still have
// TearDown remove them.
class HostFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Counts, waiting failures and the root are global to the host, so whatever an earlier
        // test left has to go before this one sets its own.
        Host::Reset();
        dir_ = TestHost::MakeTempDir();
        root_ = dir_ + "/files";
        std::filesystem::create_directories(root_ + "/C/Profiles");
        ASSERT_TRUE(Host::SetFileRoot(root_));
        // Taken back from the host because tests compare MapFilePath's result with root_ + "..."
        // as plain text; the spelling must be the host's own.
        root_ = Host::GetFileRoot();
    }
    void TearDown() override
    {
        // The host lets go of the root before the folder under it is deleted.
        Host::Reset();
        std::filesystem::remove_all(dir_);
    }

    std::string dir_;
    std::string root_;
};

TEST_F(HostFilesTest, DriveAndNetworkPathsMapIntoTheSandbox)
{
    struct Case {
        const char* path;
        const char* normalised;  // nullptr: no path (BadName)
        const char* machine;     // under the root
    };
    // "." is dropped and ".." takes away the name before it: d:\a\.\b\..\c loses b and becomes
    // D:\a\c, then /D/a/c. Climbing above the drive or the share is refused even when a name
    // follows, as in C:\a\..\..\b. A share needs both server and share, and a drive needs a slash
    // after its colon, so "C:" alone is no path.
    const Case cases[] = {
        {"C:\\Profiles", "C:\\Profiles", "/C/Profiles"},
        {"c:/Profiles/", "C:\\Profiles", "/C/Profiles"},
        {"C:\\", "C:\\", "/C"},
        {"d:\\a\\.\\b\\..\\c", "D:\\a\\c", "/D/a/c"},
        {"\\\\server\\share\\x.json", "\\\\server\\share\\x.json", "/UNC/server/share/x.json"},
        {"//server/share", "\\\\server\\share", "/UNC/server/share"},
        {"C:\\..", nullptr, nullptr},
        {"C:\\a\\..\\..\\b", nullptr, nullptr},
        {"\\\\server\\share\\..\\x", nullptr, nullptr},
        {"\\\\server", nullptr, nullptr},
        {"C:Profiles", nullptr, nullptr},
        {"C:", nullptr, nullptr},
        {"C:\\a<b", nullptr, nullptr},
        {"C:\\CON\\x", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        GS::UniString path;
        const GSErrCode err = At(c.path).ToPath(&path);
        // A bad path has to be refused alike by all three ways in: the location, the mapping and
        // the folder. There is no normalised text to compare, hence the early continue.
        if (c.normalised == nullptr) {
            EXPECT_EQ(err, IO::BadName);
            EXPECT_EQ(Host::MapFilePath(c.path), "");
            EXPECT_EQ(IO::Folder(At(c.path)).GetStatus(), IO::BadName);
            continue;
        }
        EXPECT_EQ(err, NoError);
        EXPECT_EQ(path.ToUtf8(), c.normalised);
        EXPECT_EQ(At(c.path).ToDisplayText().ToUtf8(), c.normalised);
        // Mapping works without the target being there: SetUp makes only C/Profiles, yet the D:
        // and UNC paths map as well.
        EXPECT_EQ(Host::MapFilePath(c.path), root_ + c.machine);
    }
    // The machine's own paths are left alone, and never reach the sandbox.
    GS::UniString posix;
    EXPECT_EQ(At("/etc").ToPath(&posix), NoError);
    EXPECT_EQ(posix, "/etc");
    EXPECT_EQ(Host::MapFilePath("/etc"), "");
}

TEST_F(HostFilesTest, LocationNamesOnDrivePaths)
{
    IO::Location location = At("c:/Profiles");
    // Appending and deleting names works on the path alone; no a.json is ever made here.
    EXPECT_EQ(location.AppendToLocal("a.json"), NoError);
    EXPECT_EQ(location.ToDisplayText(), "C:\\Profiles\\a.json");
    IO::Name last;
    EXPECT_EQ(location.GetLastLocalName(&last), NoError);
    EXPECT_EQ(last.ToString(), "a.json");
    EXPECT_EQ(location.DeleteLastLocalName(), NoError);
    EXPECT_EQ(location.DeleteLastLocalName(), NoError);
    EXPECT_EQ(location.ToDisplayText(), "C:\\");
    // Two deletions took a.json and Profiles away. What is left is the drive's root, which has no
    // name to give up.
    EXPECT_EQ(location.DeleteLastLocalName(), IO::BadName);
    // Server and share together are the root of a network path, so "share" does not count as a
    // last name.
    IO::Location share = At("\\\\server\\share");
    EXPECT_EQ(share.GetLastLocalName(&last), IO::BadName);
    EXPECT_EQ(share.DeleteLastLocalName(), IO::BadName);
}

TEST_F(HostFilesTest, NamesTheHostAccepts)
{
    struct Case {
        const char* name;
        bool legal;
    };
    // Device names are refused in any case and with any extension (con.json, Lpt1.txt), but only
    // when the whole part before the dot matches: CONSOLE, NULL and COM0 pass. A trailing dot or
    // space is refused, and so is a control character such as the tab.
    const Case cases[] = {
        {"Finishes.json", true}, {"Отделка.json", true}, {"a b.json", true}, {"", false}, {".", false},
        {"..", false}, {"a<b", false}, {"a>b", false}, {"a:b.json", false}, {"a\"b", false}, {"dir/x.json", false},
        {"dir\\x.json", false}, {"a|b", false}, {"a?b", false}, {"a*b", false}, {"tab\there", false},
        {"Finishes.json.", false}, {"Finishes ", false}, {"CON", false}, {"con.json", false}, {"Lpt1.txt", false},
        {"COM9", false}, {"COM0", true}, {"CONSOLE.json", true}, {"NULL", true},
    };
    for (const Case& c : cases) EXPECT_EQ(IO::Name(c.name).IsLegal(), c.legal) << c.name;
    EXPECT_TRUE(IO::Name(GS::UniString(std::string(255, 'a'))).IsLegal());
    EXPECT_FALSE(IO::Name(GS::UniString(std::string(256, 'a'))).IsLegal());
    // The sandbox's file system counts bytes: 127 two-byte letters fit, 128 do not.
    std::string cyrillic;
    for (int i = 0; i < 127; ++i) cyrillic += "ж";
    // The loop leaves 254 bytes, so "a" brings the name to exactly 255, while one more two-byte
    // letter makes 256. Both names have 128 letters; only the byte count tells them apart.
    EXPECT_TRUE(IO::Name(GS::UniString(cyrillic + "a")).IsLegal());
    EXPECT_FALSE(IO::Name(GS::UniString(cyrillic + "ж")).IsLegal());
}

TEST_F(HostFilesTest, NamesMatchWhateverTheirCaseKeepingTheSpellingOnDisk)
{
    WriteFile(root_ + "/C/Profiles/Finishes.json", "{}");
    std::filesystem::create_directories(root_ + "/C/Profiles/Old");
    WriteFile(root_ + "/C/Profiles/b.json", "b");

    GSErrCode err = NoError;
    // Both the folder and the file are spelt differently from the disk, so every part of the path
    // has to be matched without regard to case.
    EXPECT_EQ(ReadAll(At("c:\\PROFILES\\finishes.JSON"), &err), "{}");
    EXPECT_EQ(err, NoError);

    const IO::Folder folder(At("c:\\profiles"));
    ASSERT_EQ(folder.GetStatus(), NoError);
    bool contains = false;
    EXPECT_EQ(folder.Contains("FINISHES.json", &contains), NoError);
    EXPECT_TRUE(contains);
    EXPECT_EQ(folder.Contains("other.json", &contains), NoError);
    EXPECT_FALSE(contains);
    // The order ignores case too: by byte value "Finishes.json" would come before "b.json".
    const std::vector<std::pair<std::string, bool>> listed = {{"b.json", false}, {"Finishes.json", false}, {"Old", true}};
    EXPECT_EQ(Entries(folder), listed);
    EXPECT_EQ(folder.CreateFile("finishes.json"), IO::FileExists);

    // A change of case alone is a rename; onto another entry it is refused.
    EXPECT_EQ(folder.Rename("FINISHES.json", "finishes.json"), NoError);
    // Checked on the disk itself, since a lookup through the folder would find the file under
    // either spelling.
    EXPECT_TRUE(FileExists(root_ + "/C/Profiles/finishes.json"));
    EXPECT_FALSE(FileExists(root_ + "/C/Profiles/Finishes.json"));
    // B.JSON is b.json under another spelling, so the new name counts as taken.
    EXPECT_EQ(folder.Rename("finishes.json", "B.JSON"), IO::FileExists);
    EXPECT_EQ(folder.Rename("missing.json", "c.json"), IO::FileNotFound);
    EXPECT_EQ(folder.Rename("b.json", "c:d.json"), IO::BadName);
    EXPECT_EQ(ReadFile(root_ + "/C/Profiles/b.json"), "b");

    // A new file keeps the spelling it was made with.
    EXPECT_EQ(folder.CreateFile("New.JSON"), NoError);
    EXPECT_TRUE(FileExists(root_ + "/C/Profiles/New.JSON"));
    // Create makes the file when the object is constructed; no Open is needed for it to appear.
    IO::File created(At("C:\\Profiles\\Made.json"), IO::File::Create);
    EXPECT_EQ(created.GetStatus(), NoError);
    EXPECT_TRUE(FileExists(root_ + "/C/Profiles/Made.json"));
}

TEST_F(HostFilesTest, EntryTypesAndDeletion)
{
    WriteFile(root_ + "/C/Profiles/a.json", "a");
    std::filesystem::create_directories(root_ + "/C/Profiles/sub.json");
    // The target is relative to the link's own folder, so link.json leads to the a.json beside it.
    ASSERT_EQ(symlink("a.json", (root_ + "/C/Profiles/link.json").c_str()), 0);
    const IO::Folder folder(At("C:\\Profiles"));
    struct Case {
        const char* name;
        GSErrCode err;
        IO::EntryType type;
    };
    // A link is reported as a link and not as the file it leads to. The type in the failing rows
    // is only a filler; the loop compares it on NoError alone.
    const Case cases[] = {
        {"A.JSON", NoError, IO::EntryType::File},       {"sub.json", NoError, IO::EntryType::Folder},
        {"link.json", NoError, IO::EntryType::Link},    {"none.json", IO::FileNotFound, IO::EntryType::Other},
        {"a?.json", IO::BadName, IO::EntryType::Other},
    };
    for (const Case& c : cases) {
        IO::EntryType type = IO::EntryType::Other;
        EXPECT_EQ(folder.GetType(c.name, &type), c.err) << c.name;
        if (c.err == NoError) {
            EXPECT_EQ(type, c.type) << c.name;
        }
    }
    EXPECT_EQ(folder.Delete("sub.json"), IO::AccessDenied);
    EXPECT_EQ(folder.Delete("none.json"), IO::FileNotFound);
    // Takes away the link itself; the a.json it leads to must survive, as the next check shows.
    EXPECT_EQ(folder.Delete("LINK.json"), NoError);
    EXPECT_TRUE(FileExists(root_ + "/C/Profiles/a.json"));
    EXPECT_EQ(folder.Delete("a.JSON"), NoError);
    EXPECT_FALSE(FileExists(root_ + "/C/Profiles/a.json"));

    EXPECT_EQ(IO::Folder(At("C:\\Missing")).GetStatus(), IO::FileNotFound);
    WriteFile(root_ + "/C/file.txt", "x");
    // A path that ends at a file answers AccessDenied, which keeps it apart from a missing
    // folder's FileNotFound.
    EXPECT_EQ(IO::Folder(At("C:\\file.txt")).GetStatus(), IO::AccessDenied);
    // A folder object that failed to open can still be called, and CreateFile answers the same
    // code as GetStatus.
    EXPECT_EQ(IO::Folder(At("C:\\Missing")).CreateFile("a.json"), IO::FileNotFound);
}

TEST_F(HostFilesTest, NothingLeavesTheSandbox)
{
    const std::string outside = dir_ + "/outside";
    std::filesystem::create_directories(outside);
    WriteFile(outside + "/secret.json", "secret");
    // Two ways out are laid: a link to a whole folder, met in the middle of a path, and below it a
    // link to a single file, met at the end of one.
    ASSERT_EQ(symlink(outside.c_str(), (root_ + "/C/out").c_str()), 0);
    ASSERT_EQ(symlink((outside + "/secret.json").c_str(), (root_ + "/C/Profiles/secret.json").c_str()), 0);

    EXPECT_EQ(IO::Folder(At("C:\\out")).GetStatus(), IO::AccessDenied);
    EXPECT_EQ(IO::File(At("C:\\out\\secret.json")).GetStatus(), IO::AccessDenied);
    EXPECT_EQ(Host::MapFilePath("C:\\out\\secret.json"), "");
    GSErrCode err = NoError;
    EXPECT_EQ(ReadAll(At("C:\\Profiles\\secret.json"), &err), "");
    EXPECT_EQ(err, IO::AccessDenied);
    IO::File writer(At("C:\\Profiles\\secret.json"));
    EXPECT_EQ(writer.Open(IO::File::WriteEmptyMode), IO::AccessDenied);
    // The link still takes up its name, though it cannot be followed.
    EXPECT_EQ(IO::Folder(At("C:\\Profiles")).CreateFile("secret.json"), IO::FileExists);
    EXPECT_EQ(IO::Folder(At("C:\\..\\outside")).GetStatus(), IO::BadName);
    // "out" is listed with isFolder false although it leads to a folder: the entry is the link,
    // and its target is not looked at.
    const std::vector<std::pair<std::string, bool>> listed = {{"out", false}, {"Profiles", true}};
    EXPECT_EQ(Entries(IO::Folder(At("C:\\"))), listed);
    // WriteEmptyMode would have emptied the file had the refused open above followed the link.
    EXPECT_EQ(ReadFile(outside + "/secret.json"), "secret");

    // Without a root there is no drive at all.
    Host::SetFileRoot("");
    // The path is still well formed, so the answer is FileNotFound and not BadName.
    EXPECT_EQ(IO::Folder(At("C:\\Profiles")).GetStatus(), IO::FileNotFound);
    EXPECT_FALSE(Host::SetFileRoot(dir_ + "/no-such-folder"));
}

TEST_F(HostFilesTest, ExchangeSwapsTwoEntriesInOneStep)
{
    WriteFile(root_ + "/C/Profiles/target.json", "old");
    WriteFile(root_ + "/C/Profiles/QuillmarkFinish-1.tmp", "new");
    const IO::Folder folder(At("C:\\Profiles"));
    // The contents change places while both names stay, and the second name is matched whatever
    // its case.
    EXPECT_EQ(folder.Exchange("QuillmarkFinish-1.tmp", "TARGET.json"), NoError);
    EXPECT_EQ(ReadFile(root_ + "/C/Profiles/target.json"), "new");
    EXPECT_EQ(ReadFile(root_ + "/C/Profiles/QuillmarkFinish-1.tmp"), "old");
    // Without a partner nothing moves: the first file keeps its contents.
    EXPECT_EQ(folder.Exchange("QuillmarkFinish-1.tmp", "missing.json"), IO::FileNotFound);
    EXPECT_EQ(ReadFile(root_ + "/C/Profiles/QuillmarkFinish-1.tmp"), "old");
}

TEST_F(HostFilesTest, UnusedNamesCountUpPastEveryTakenOne)
{
    const IO::Folder folder(At("C:\\Profiles"));
    IO::Name name;
    EXPECT_EQ(folder.GenerateUnusedName("QuillmarkFinish-", "tmp", &name), NoError);
    EXPECT_EQ(name.ToString(), "QuillmarkFinish-1.tmp");
    WriteFile(root_ + "/C/Profiles/QuillmarkFinish-1.tmp", "");
    // Takes number 2 under another spelling. The search must ignore case to see it and go on to 3.
    WriteFile(root_ + "/C/Profiles/quillmarkfinish-2.TMP", "");
    EXPECT_EQ(folder.GenerateUnusedName("QuillmarkFinish-", "tmp", &name), NoError);
    EXPECT_EQ(name.ToString(), "QuillmarkFinish-3.tmp");
    EXPECT_EQ(folder.GenerateUnusedName("bad:", "tmp", &name), IO::BadName);
}

TEST_F(HostFilesTest, FilesInTheSandboxWriteAndReadBack)
{
    const IO::Location location = At("C:\\Profiles\\a.json");
    {
        IO::File file(location, IO::File::Create);
        ASSERT_EQ(file.Open(IO::File::WriteEmptyMode), NoError);
        USize written = 0;
        EXPECT_EQ(file.WriteBin("hello", 5, &written), NoError);
        EXPECT_EQ(written, 5u);
        EXPECT_EQ(file.Flush(), NoError);
        EXPECT_EQ(file.Close(), NoError);
    }
    EXPECT_EQ(ReadFile(root_ + "/C/Profiles/a.json"), "hello");
    EXPECT_EQ(ReadAll(At("c:/profiles/A.json")), "hello");
}

TEST_F(HostFilesTest, TheDocumentsFolderIsADrivePathThatExists)
{
    IO::Location documents;
    EXPECT_EQ(IO::fileSystem.GetSpecialLocation(IO::FileSystem::UserDocuments, &documents), NoError);
    GS::UniString path;
    EXPECT_EQ(documents.ToPath(&path), NoError);
    // SetUp makes only C/Profiles, so the Users/User/Documents folder found below has to come from
    // the host.
    EXPECT_EQ(path, GS::UniString(u"C:\\Users\\User\\Documents"));
    EXPECT_EQ(IO::Folder(documents).GetStatus(), NoError);
    EXPECT_TRUE(std::filesystem::is_directory(root_ + "/C/Users/User/Documents"));
}

// Every operation answers the code at its nth call only, and counts its calls.
TEST_F(HostFilesTest, EveryOperationFailsAtItsNthCall)
{
    WriteFile(root_ + "/C/Profiles/a.json", "abcd");
    WriteFile(root_ + "/C/Profiles/b.json", "b");
    const IO::Location folderAt = At("C:\\Profiles");
    const IO::Location fileAt = At("C:\\Profiles\\a.json");
    constexpr GSErrCode code = static_cast<GSErrCode>(0x80020077);
    using Run = std::function<GSErrCode()>;
    // Wraps an action so that every run opens the file afresh. A failed open answers NotOpened,
    // which matches neither NoError nor the planted code, so it cannot pass for the action's
    // result. act is captured by value because the returned function outlives this call.
    auto onOpenFile = [&](const std::function<GSErrCode(IO::File&)>& act) {
        return Run([&, act] {
            IO::File file(fileAt);
            if (file.Open(IO::File::ReadWriteMode) != NoError) return IO::NotOpened;
            return act(file);
        });
    };
    const IO::Folder folder(folderAt);
    struct Case {
        const char* operation;
        Run run;
    };
    // Each run calls its operation exactly once and can be repeated, since the loop below runs it
    // three times. Exchange just swaps back and forth, and Rename gives a.json its own name.
    const std::vector<Case> cases = {
        {"Folder", [&] { return IO::Folder(folderAt).GetStatus(); }},
        {"Folder::Enumerate", [&] { return folder.Enumerate(nullptr); }},
        {"Folder::GetType", [&] { IO::EntryType t; return folder.GetType("a.json", &t); }},
        {"Folder::Contains", [&] { bool c; return folder.Contains("a.json", &c); }},
        {"Folder::GenerateUnusedName", [&] { IO::Name n; return folder.GenerateUnusedName("t-", "tmp", &n); }},
        {"Folder::CreateFile",
            [&] {
                // The code is kept before the clean-up, which frees the name for the next run. On
                // the failing run there is nothing to delete, and Delete's answer is ignored.
                const GSErrCode err = folder.CreateFile("made.json");
                folder.Delete("made.json");
                return err;
            }},
        {"Folder::Exchange", [&] { return folder.Exchange("a.json", "b.json"); }},
        {"Folder::Rename", [&] { return folder.Rename("a.json", "a.json"); }},
        {"Folder::Delete",
            [&] {
                // Made anew each time, as a successful run has deleted it; after the failing run
                // it is simply written over.
                WriteFile(root_ + "/C/Profiles/gone.json", "");
                return folder.Delete("gone.json");
            }},
        {"File::Open", [&] { return IO::File(fileAt).Open(IO::File::ReadMode); }},
        {"File::GetDataLength", onOpenFile([](IO::File& f) { UInt64 n; return f.GetDataLength(&n); })},
        {"File::ReadBin", onOpenFile([](IO::File& f) { char b[2]; USize r; return f.ReadBin(b, 2, &r); })},
        {"File::WriteBin", onOpenFile([](IO::File& f) { USize w; return f.WriteBin("ab", 2, &w); })},
        {"File::Flush", onOpenFile([](IO::File& f) { return f.Flush(); })},
        {"File::Close", onOpenFile([](IO::File& f) { return f.Close(); })},
        {"Location::ToPath", [&] { GS::UniString p; return folderAt.ToPath(&p); }},
        {"FileSystem::GetSpecialLocation",
            [&] { IO::Location l; return IO::fileSystem.GetSpecialLocation(IO::FileSystem::UserDocuments, &l); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        EXPECT_TRUE(Host::IsFileOperation(c.operation));
        // Counts are compared with this starting value because other cases use the same
        // operations: the CreateFile runs also call Delete, and each onOpenFile run also opens.
        const Int32 before = Host::GetFileOperationCount(c.operation);
        // The 2 counts from this call on, not from the last reset: Delete has been called by
        // earlier cases, yet still fails at its second run here.
        Host::FailFileOperation(c.operation, code, 2);
        EXPECT_EQ(c.run(), NoError);
        EXPECT_EQ(c.run(), code);
        EXPECT_EQ(c.run(), NoError);
        // The failed call is counted like the others.
        EXPECT_EQ(Host::GetFileOperationCount(c.operation), before + 3);
    }
    EXPECT_FALSE(Host::IsFileOperation("Folder::Copy"));
    // A failed close still lets the file go.
    IO::File file(fileAt);
    ASSERT_EQ(file.Open(IO::File::ReadMode), NoError);
    // With no number given, the failure falls on the very next call.
    Host::FailFileOperation("File::Close", code);
    EXPECT_EQ(file.Close(), code);
    EXPECT_EQ(file.Close(), IO::NotOpened);
}

TEST_F(HostFilesTest, FailuresLeaveTheDiskAsItWas)
{
    WriteFile(root_ + "/C/Profiles/a.json", "a");
    WriteFile(root_ + "/C/Profiles/b.json", "b");
    const IO::Folder folder(At("C:\\Profiles"));
    // Failures for different operations wait side by side, and each is used up by the one matching
    // call below. Enumerate is not among them, so the listing afterwards is a true one.
    for (const char* operation : {"Folder::Exchange", "Folder::Rename", "Folder::Delete", "Folder::CreateFile"})
        Host::FailFileOperation(operation, IO::AccessDenied);
    EXPECT_EQ(folder.Exchange("a.json", "b.json"), IO::AccessDenied);
    EXPECT_EQ(folder.Rename("a.json", "c.json"), IO::AccessDenied);
    EXPECT_EQ(folder.Delete("a.json"), IO::AccessDenied);
    EXPECT_EQ(folder.CreateFile("d.json"), IO::AccessDenied);
    const std::vector<std::pair<std::string, bool>> listed = {{"a.json", false}, {"b.json", false}};
    EXPECT_EQ(Entries(folder), listed);
    EXPECT_EQ(ReadFile(root_ + "/C/Profiles/a.json"), "a");
}

TEST_F(HostFilesTest, ShortReadsAndWritesSaySoThroughTheirCount)
{
    const IO::Location location = At("C:\\Profiles\\a.json");
    {
        IO::File file(location, IO::File::Create);
        ASSERT_EQ(file.Open(IO::File::WriteEmptyMode), NoError);
        // A short transfer moves half the bytes, rounded down: 3 of 7 here, 1 of 2 below. With a
        // count to fill in, the call answers NoError and the caller must compare the count;
        // without one it answers WriteFailed.
        Host::FailFileOperation("File::WriteBin", Host::ShortTransfer);
        USize written = 0;
        EXPECT_EQ(file.WriteBin("abcdefg", 7, &written), NoError);
        EXPECT_EQ(written, 3u);
        Host::FailFileOperation("File::WriteBin", Host::ShortTransfer);
        EXPECT_EQ(file.WriteBin("xy", 2), IO::WriteFailed);
        EXPECT_EQ(file.Close(), NoError);
    }
    // "abc" from the first write and "x" from the second: the byte moved by the write that
    // answered WriteFailed is in the file all the same.
    EXPECT_EQ(ReadFile(root_ + "/C/Profiles/a.json"), "abcx");
    IO::File file(location);
    ASSERT_EQ(file.Open(IO::File::ReadMode), NoError);
    char buffer[4] = {};
    USize read = 0;
    Host::FailFileOperation("File::ReadBin", Host::ShortTransfer);
    EXPECT_EQ(file.ReadBin(buffer, 4, &read), NoError);
    // Half of the four bytes asked for. The next read passes no count and so turns the same
    // shortfall into ReadFailed.
    EXPECT_EQ(std::string(buffer, read), "ab");
    Host::FailFileOperation("File::ReadBin", Host::ShortTransfer);
    EXPECT_EQ(file.ReadBin(buffer, 2), IO::ReadFailed);
}

TEST_F(HostFilesTest, AHookRunsWhenItsCallIsReached)
{
    WriteFile(root_ + "/C/Profiles/a.json", "first");
    const IO::Location location = At("C:\\Profiles\\a.json");
    // No count can be -1, so a hook that never ran would show.
    Int32 opensInHook = -1;
    Host::OnFileOperation("File::Open", 2, [&] {
        // Another program changes the file between two reads; its own calls go uncounted.
        IO::File writer(location);
        writer.Open(IO::File::WriteEmptyMode);
        writer.WriteBin("second", 6);
        writer.Close();
        // Already 2 inside the hook: the call that set it off is counted before the hook runs, and
        // the writer's own Open adds nothing.
        opensInHook = Host::GetFileOperationCount("File::Open");
    });
    EXPECT_EQ(ReadAll(location), "first");
    EXPECT_EQ(ReadAll(location), "second");
    EXPECT_EQ(opensInHook, 2);
    EXPECT_EQ(Host::GetFileOperationCount("File::Open"), 2);
    EXPECT_EQ(Host::GetFileOperationCount("File::WriteBin"), 0);

    // Reset forgets what still waits.
    Host::FailFileOperation("File::Open", IO::AccessDenied);
    Host::Reset();
    // Reset drops the root as well, so the drive has to be set up again before anything can be
    // read.
    Host::SetFileRoot(root_);
    EXPECT_EQ(ReadAll(location), "second");
    // The counts start over too; only the read just made is in it.
    EXPECT_EQ(Host::GetFileOperationCount("File::Open"), 1);
}

TEST_F(HostFilesTest, NewGuidsComeFromTheProjectCounter)
{
    GS::Guid first;
    GS::Guid second;
    ASSERT_EQ(first.Generate(), NoError);
    ASSERT_EQ(second.Generate(), NoError);
    EXPECT_FALSE(first.IsNull());
    EXPECT_NE(first, second);
    // Puts the counter back, so the same guids come again in the same order.
    Host::ResetProject();
    GS::Guid again;
    ASSERT_EQ(again.Generate(), NoError);
    EXPECT_EQ(again, first);
    // Never one the project already uses.
    Host::ResetProject();
    const API_Guid next = Host::Model::GuidFromCounter(1);
    const API_Guid made = Host::Model::NewGuid(Host::GetProject());
    ASSERT_EQ(made, next);
    // Winds the counter back so that the next guid in turn would be made again. With an element
    // now holding it, Generate has to pass over it.
    Host::GetProject().guidCounter = 0;
    Host::Model::Element element;
    element.guid = made;
    Host::GetProject().elements.Put(made, element);
    GS::Guid generated;
    ASSERT_EQ(generated.Generate(), NoError);
    EXPECT_NE(GSGuid2APIGuid(generated), made);

    Host::FailHostCall("GS::Guid::Generate", IO::AccessDenied);
    GS::Guid failed;
    EXPECT_EQ(failed.Generate(), IO::AccessDenied);
    // A failed Generate leaves the guid null, so it cannot be taken for a new one.
    EXPECT_TRUE(failed.IsNull());
}

}  // namespace
