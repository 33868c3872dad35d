// The quillmark command as a user runs it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RunQuillmark.hpp"
#include "TestHost.hpp"

namespace {

using TestHost::RunQuillmark;
using TestHost::RunResult;

// Counts newline characters, so text after the last newline is not a line of its own: "a\nb" gives
// 1. The one-line error checks thus also require the message to end with a newline.
int LineCount(const std::string& text)
{
    int n = 0;
    for (char c : text) n += (c == '\n');
    return n;
}

// The runs use the Russian interface while the item is named in English, so the English text has
// to work whatever language is set.
TEST(Runner, MenuItemsByNumberAndByEnglishTextAreTheSame)
{
    const std::string folder = TestHost::MakeTempDir();
    const RunResult byNumber = RunQuillmark({"--user-folder", folder, "--lang", "RUS", "--menu", "8"});
    const RunResult byText =
        RunQuillmark({"--user-folder", folder, "--lang", "RUS", "--menu", "Renumber the selections"});
    // A leading zero is still decimal.
    const RunResult byPaddedNumber = RunQuillmark({"--user-folder", folder, "--lang", "RUS", "--menu", "08"});
    EXPECT_EQ(byNumber.exitCode, 0);
    EXPECT_EQ(byText.exitCode, 0);
    // What item 8 prints is pinned by the renumber_rus golden transcript.
    EXPECT_EQ(byNumber.out, byText.out);
    // Read as octal, 08 would not be a valid number; equal output shows that it reached item 8.
    EXPECT_EQ(byNumber.out, byPaddedNumber.out);
}

TEST(Runner, WritesTheProjectWithOut)
{
    const std::string dir = TestHost::MakeTempDir();
    // No action is given, so the project is only loaded and written back. The check looks for the
    // elements key and leaves the rest of the format alone.
    const RunResult r = RunQuillmark({TestHost::FixturePath("minimal.json"), "--user-folder", dir, "--out",
                                      dir + "/after.json"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(TestHost::ReadFile(dir + "/after.json").find("\"elements\""), std::string::npos);
}

TEST(Runner, UndoNamesItsStepAndRefusesAnEmptyHistory)
{
    const std::string dir = TestHost::MakeTempDir();
    const std::string project = TestHost::FixturePath("sync_engine.json");
    // The reference is the same project written without any action, so the undone file can be
    // compared with it byte for byte.
    const RunResult plain = RunQuillmark({project, "--user-folder", dir, "--out", dir + "/plain.json"});
    const RunResult undone = RunQuillmark(
        {project, "--user-folder", dir, "--menu", "Sync all", "--undo", "--undo", "--out", dir + "/undone.json"});
    EXPECT_EQ(undone.exitCode, 0) << undone.err;
    // One "Sync all" leaves two undo steps of the same name on this fixture, which is why two
    // --undo are given and the same line is expected twice.
    EXPECT_EQ(undone.err, "undo: Sync of properties and parameters\nundo: Sync of properties and parameters\n");
    EXPECT_EQ(TestHost::ReadFile(dir + "/undone.json"), TestHost::ReadFile(dir + "/plain.json"));

    const RunResult empty = RunQuillmark({project, "--user-folder", dir, "--undo", "--out", dir + "/empty.json"});
    EXPECT_EQ(empty.exitCode, 2);
    // Argument numbers include the "--clock 0" that RunQuillmark puts in front: the clock takes 1
    // and 2, the project 3, the user folder 4 and 5, so --undo is 6. Adding an option before it
    // shifts the number.
    EXPECT_EQ(empty.err, "quillmark: argument 6 (--undo): nothing to undo\n");
    // The output file was requested after the failing action, and must not appear once an action
    // has failed.
    EXPECT_FALSE(TestHost::FileExists(dir + "/empty.json"));
}

// Help and an unknown item list every menu item, so a user finds its number without the sources.
TEST(Runner, MenuItemsAreListed)
{
    const std::string dir = TestHost::MakeTempDir();
    const RunResult help = RunQuillmark({"--help"});
    // Item 19 is one past the last item, 18, so a menu that grows needs a new number here and a
    // new line count below.
    const RunResult number = RunQuillmark({"--user-folder", dir, "--menu", "19", "--out", dir + "/out.json"});
    const RunResult text = RunQuillmark({"--user-folder", dir, "--menu", "No such item"});
    EXPECT_EQ(help.exitCode, 0);
    for (const RunResult* r : {&number, &text}) {
        EXPECT_EQ(r->exitCode, 2);
        EXPECT_EQ(r->out, "");
        // One heading line and 18 items make 19 lines. Both a wrong number and a wrong text must
        // give the full list on standard error, with nothing on standard output.
        EXPECT_EQ(LineCount(r->err), 19) << r->err;
    }
    EXPECT_EQ(number.err.rfind("quillmark: argument 5 (--menu): no menu item \"19\"; the items are:\n", 0), 0u);
    EXPECT_NE(text.err.find("no menu item \"No such item\""), std::string::npos);
    EXPECT_FALSE(TestHost::FileExists(dir + "/out.json"));
    // The samples cover one-digit and two-digit numbers, which are padded to the same width, and
    // an item whose text is the same in both languages. Each must be both in the help and in the
    // error.
    for (const char* line : {"   1  Track / Отслеживать\n", "   2  Sync all / Синхронизировать все\n",
                             "  15  Create finishing elements for the zones / Ведомость отделки\n",
                             "  18  Show Quillmark Palette / Show Quillmark Palette\n"}) {
        EXPECT_NE(help.out.find(line), std::string::npos) << line;
        EXPECT_NE(text.err.find(line), std::string::npos) << line;
    }
    // The Russian text names the item too, in any case.
    const RunResult russian = RunQuillmark({"--user-folder", dir, "--menu", "синхронизировать ВСЕ"});
    // Item 2 is "Sync all", so its number gives the output that the Russian text in mixed case has
    // to match.
    const RunResult english = RunQuillmark({"--user-folder", dir, "--menu", "2"});
    EXPECT_EQ(russian.exitCode, 0) << russian.err;
    EXPECT_EQ(russian.out, english.out);
}

// A fixed clock fixes every duration; --summary counts what the actions changed.
TEST(Runner, FixedClockAndSummary)
{
    const std::string dir = TestHost::MakeTempDir();
    // The test sets its own clock, so the helper adds none. A clock that stands still at 5000
    // gives zero durations just as one at 0 does.
    const RunResult r = RunQuillmark({TestHost::FixturePath("sync_engine.json"), "--user-folder", dir, "--clock",
                                      "5000", "--menu", "Sync all", "--summary"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::size_t durations = 0;
    // Finds durations by their unit and counts those with "0.000" in the five characters before
    // it. The count must be above zero, or the test would pass on a report that prints no
    // durations.
    for (std::size_t at = r.out.find(" s "); at != std::string::npos; at = r.out.find(" s ", at + 1)) {
        // The position is unsigned, so a match within the first five characters must be skipped
        // before 5 is subtracted from it.
        if (at < 5 || r.out.compare(at - 5, 5, "0.000") != 0) continue;
        ++durations;
    }
    EXPECT_GT(durations, 0u) << r.out;
    EXPECT_EQ(r.out.find("0.001 s"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("summary: Wall: elements 3 changed, 0 added, 0 removed; values "), std::string::npos)
        << r.err;

    // Loading a project is not itself a change: without actions the summary says so in one line.
    const RunResult nothing = RunQuillmark({TestHost::FixturePath("sync_engine.json"), "--user-folder", dir, "--summary"});
    EXPECT_EQ(nothing.err, "summary: no changes\n");
}

TEST(Runner, BadInputGivesOneLineAndExitCodeTwo)
{
    const std::string dir = TestHost::MakeTempDir();
    TestHost::WriteFile(dir + "/broken.json", "{\"elements\": [}");
    TestHost::WriteFile(dir + "/typo.json", "{\"format\": \"quillmark-project\", \"version\": 1, \"elemnts\": []}");
    // The closed and the unclosed nesting fail at different places. In deep.json the bracket after
    // the 256 allowed levels is refused, at byte 256 counted from 0, which is column 257. In
    // open.json the error is one past the 150000 brackets, at column 150001.
    TestHost::WriteFile(dir + "/deep.json", std::string(150000, '[') + std::string(150000, ']'));
    TestHost::WriteFile(dir + "/open.json", std::string(150000, '['));
    // One argument may hold at most 128 KiB.
    const std::string deepParameters = "{\"a\":" + std::string(60000, '[') + std::string(60000, ']') + "}";
    // The text in mentions is a part of the error line, enough to show that the message names the
    // bad value or the rule it broke.
    struct Case {
        std::vector<std::string> args;
        std::string mentions;
    };
    // The nested parameters come to 120006 bytes, 5 before the brackets, 120000 brackets and 1
    // after, which stays below the 131072 bytes of 128 KiB. The shell can therefore pass them on,
    // and it is the runner that refuses them.
    const Case cases[] = {
        {{dir + "/broken.json"}, "broken.json"},
        {{dir + "/typo.json"}, "elemnts"},
        {{dir + "/missing.json"}, "missing.json: cannot open the file: No such file or directory"},
        {{dir + "/deep.json"}, "deep.json: line 1, column 257 (byte 256): Nesting deeper than 256 levels."},
        {{dir + "/open.json"}, "open.json: line 1, column 150001"},
        {{"--command", "Health", deepParameters}, "Nesting deeper than 256 levels."},
        {{"--frobnicate"}, "--frobnicate"},
        {{"--wait", "soon"}, "soon"},
        {{"--point", "1;2"}, "1;2"},
        {{"--lang", "FRA"}, "FRA"},
        {{"--command", "Health", "{not json"}, "--command"},
        {{"--command", "NoSuchCommand"}, "NoSuchCommand"},
        {{"--request", "@" + dir + "/no-such-request.json"}, "no-such-request.json: cannot open the file"},
        {{"--serve", "70000"}, "--serve"},
        {{"--serve-limits", "1000"}, "SILENCE_MS,REQUEST_MS from 1 to 3600000 expected, got \"1000\""},
        {{"--serve-limits", "0,1000"}, "got \"0,1000\""},
        {{"--throw-after", "ACAPI_Element_Create"}, "--throw-after"},
        {{"--throw-after", "ACAPI_Element_Create,0"}, "ACAPI_Element_Create,0"},
        {{"--user-folder", dir + "/no-such-folder"}, "no-such-folder"},
        {{"--out", dir + "/no-such-folder/out.json", "--menu", "2"}, "--out " + dir + "/no-such-folder/out.json: no folder"},
        {{"--out", dir, "--menu", "2"}, ": is a folder"},
        {{"--palette-message", "property", "0"}, "a palette message from 1 to 7 expected"},
        {{"--palette-message", "property", "8"}, "a palette message from 1 to 7 expected"},
        {{"--palette-message", "finishing", "1"}, "property or finish expected, got \"finishing\""},
        {{"--palette-message", "property"}, "a value is missing"},
        {{"--js", "property"}, "a value is missing"},
        {{"--js", "nowhere", "GetPropertiesList"}, "property or finish expected, got \"nowhere\""},
        {{"--js", "property", "GetPropertyValue", "{\"a\":"}, "(--js): the argument: line 1, column 6"},
        {{"--refuse-commands", "-1"}, "a number of commands from 0 on expected"},
        {{"--refuse-commands", "two"}, "a number of commands expected, got \"two\""},
        {{"--bridge", "nowhere"}, "property, finish or finishing expected, got \"nowhere\""},
        {{"--bridge", "property", "--serve", "0"}, "--bridge and --serve"},
    };
    // Every case must fail in the same way: exit code 2, one line on standard error, nothing on
    // standard output and no written project. Output is requested ahead of the case's own
    // arguments, so a missing file shows that the refusal prevented the writing.
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--user-folder", dir, "--out", dir + "/written.json"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const RunResult r = RunQuillmark(args);
        SCOPED_TRACE(c.mentions);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(LineCount(r.err), 1) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
        EXPECT_FALSE(TestHost::FileExists(dir + "/written.json"));
    }
}

// --changes says value by value what the actions did; element references name elements as the
// project stands when their action runs, so a renamed element goes by its new ID.
TEST(Runner, ChangesValueByValueAndReferencesAsTheProjectStands)
{
    const std::string dir = TestHost::MakeTempDir();
    const std::string sample = TestHost::SourcePath("examples/sample.json");
    const RunResult sync = RunQuillmark({sample, "--user-folder", dir, "--menu", "Sync all", "--changes"});
    ASSERT_EQ(sync.exitCode, 0) << sync.err;
    // Mind the alphabets: the sync replaces the Latin IDs "OK-1" and "D-1" with the Cyrillic
    // "ОК-1" and "Д-1", and the first pair looks alike on screen. A change line starts with the
    // new ID, even the line that reports the renaming.
    for (const char* line : {"W-1  Общие/Марка на плане: (no value) -> \"НС-1\"\n",
                             "ОК-1  ID: \"OK-1\" -> \"ОК-1\"\n", "Д-1  ID: \"D-1\" -> \"Д-1\"\n",
                             // Values the windows take from their library part's defaults.
                             "ОК-2  Общие/Ширина проёма: (no value) -> 0.9\n", "ОК-2  gdl:B: 1.5 -> 2.1\n"})
        EXPECT_NE(sync.out.find(line), std::string::npos) << line << "\n" << sync.out;
    const RunResult nothing = RunQuillmark({sample, "--user-folder", dir, "--changes"});
    const std::string none = "\nno changes\n";
    // Guards the subtraction below, which would wrap around if the output were shorter than the
    // expected ending.
    ASSERT_GE(nothing.out.size(), none.size());
    EXPECT_EQ(nothing.out.substr(nothing.out.size() - none.size()), none) << nothing.out;

    const std::string out = dir + "/written.json";
    // The Cyrillic ID exists only after the sync, so both --select and --edit find the element
    // only if references are resolved when their action runs. The edit changes the property and
    // not the ID, so the line still begins with ОК-1.
    const RunResult renamed = RunQuillmark({sample, "--user-folder", dir, "--menu", "Sync all", "--select", "ОК-1",
                                            "--edit", "ОК-1", "Общие/Марка=ОК-9", "--changes"});
    EXPECT_EQ(renamed.exitCode, 0) << renamed.err;
    EXPECT_NE(renamed.out.find("ОК-1  Общие/Марка: \"ОК-1\" -> \"ОК-9\"\n"), std::string::npos) << renamed.out;

    struct Case {
        std::vector<std::string> actions;
        std::string line;
    };
    // The opposite direction: the Latin IDs from the file no longer name anything after the sync.
    // With the clock, project, user folder, output path and menu item taking arguments 1 to 9, the
    // failing action is number 10.
    const Case stale[] = {
        {{"--menu", "Sync all", "--select", "OK-1"}, "argument 10 (--select): no element with ID or GUID \"OK-1\""},
        {{"--menu", "Sync all", "--edit", "OK-1", "Общие/Марка=X"}, "argument 10 (--edit): no element with ID or GUID \"OK-1\""},
        {{"--menu", "Sync all", "--change", "D-1"}, "argument 10 (--change): no element with ID or GUID \"D-1\""},
    };
    for (const Case& c : stale) {
        std::vector<std::string> args = {sample, "--user-folder", dir, "--out", out};
        args.insert(args.end(), c.actions.begin(), c.actions.end());
        const RunResult r = RunQuillmark(args);
        SCOPED_TRACE(c.line);
        EXPECT_EQ(r.exitCode, 2);
        // The whole of standard error is compared, so a second message would fail the test too.
        EXPECT_EQ(r.err, "quillmark: " + c.line + "\n");
        EXPECT_FALSE(TestHost::FileExists(out));
    }
}

// The host refusing the undo step: the sync writes nothing.
TEST(Runner, RefusedUndoLeavesTheProjectUnchanged)
{
    const std::string folder = TestHost::MakeTempDir();
    const std::string project = TestHost::FixturePath("sync_engine.json");
    RunResult run;
    // The baseline makes the same selection as the run under test, leaving the sync as the only
    // difference between them.
    const std::string before = TestHost::RunAndWrite(project, folder, {"--select", "W-2"}, &run);
    const std::string refused =
        TestHost::RunAndWrite(project, folder, {"--refuse-undo", "--select", "W-2", "--menu", "Sync the selections"}, &run);
    // A refusal by the host is not a runner error, so the exit code stays 0 and only the written
    // project shows the effect.
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(refused, before);
    // The same sync without the refusal must change the project; otherwise the equality above
    // would prove nothing.
    const std::string synced =
        TestHost::RunAndWrite(project, folder, {"--select", "W-2", "--menu", "Sync the selections"}, &run);
    EXPECT_NE(synced, before);
}

// The property palette is registered at start-up but made only when the user opens it: until
// then its messages reach the add-on and the page has nothing to call.
TEST(Runner, PaletteActionsBeforeThePaletteIsOpen)
{
    const std::string folder = TestHost::MakeTempDir();
    // Idle events run both before and after the palette message, so the closed palette has to cope
    // with each of them and still report itself as not visible.
    RunResult r = RunQuillmark({"--user-folder", folder, "--idle", "--palette-message", "property", "7", "--idle"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("visible: false\n"), std::string::npos) << r.out;

    // A script call needs an open page, so here the run stops with an error. The clock, user
    // folder and output path take arguments 1 to 6, which makes --js number 7.
    r = RunQuillmark({"--user-folder", folder, "--out", folder + "/out.json", "--js", "property", "GetPropertiesList",
                      "--idle"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "quillmark: argument 7 (--js): the property palette is not open\n");
    EXPECT_EQ(r.out.find("reply:"), std::string::npos);
    EXPECT_FALSE(TestHost::FileExists(folder + "/out.json"));
}

// A refused command runs nothing: the sync's undoable command is the one refused here.
TEST(Runner, RefusedCommandsLeaveTheProjectUnchanged)
{
    const std::string folder = TestHost::MakeTempDir();
    const std::string project = TestHost::FixturePath("sync_engine.json");
    RunResult run;
    const std::string before = TestHost::RunAndWrite(project, folder, {"--select", "W-2"}, &run);
    // Selection and project match the baseline, so any difference would come from the refused
    // sync.
    const std::string refused = TestHost::RunAndWrite(
        project, folder, {"--refuse-commands", "1", "--select", "W-2", "--menu", "Sync the selections"}, &run);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(refused, before);
    // The count is used up by the first sync: with one refusal and two syncs, the second goes
    // through and changes the project. This also shows that the sync has something to write.
    const std::string second = TestHost::RunAndWrite(
        project, folder,
        {"--refuse-commands", "1", "--select", "W-2", "--menu", "Sync the selections", "--menu", "Sync the selections"},
        &run);
    EXPECT_NE(second, before);
}

TEST(Runner, HelpListsEveryAction)
{
    // The words are listed by hand, so an action added to the runner is covered only once its word
    // is added here. Some entries are longer phrases that pin the wording of the help as well as
    // the option.
    const RunResult r = RunQuillmark({"--help"});
    EXPECT_EQ(r.exitCode, 0);
    for (const char* word : {"--menu", "--answer", "--point", "--select", "--command", "--event", "--change", "--wait",
                             "--undo", "--lang", "--user-folder", "--out", "--changes", "--clock", "--refuse-undo",
                             "--throw-after", "--request", "--serve", "--idle", "--palette-message", "--js",
                             "--refuse-commands", "--bridge property|finish", "--file-root", "--fail-io", "page: SCRIPT",
                             "shell: open URL"})
        EXPECT_NE(r.out.find(word), std::string::npos) << word;
}

}  // namespace

namespace {

// Menu item 18 opens the property palette; the idle event pushes the selection into the page,
// which then asks for the property list.
TEST(Runner, PropertyPaletteFollowsTheSelectionAndAnswersThePage)
{
    const std::string dir = TestHost::MakeTempDir();
    // The order of actions matters: the palette is opened first, then two walls are selected, and
    // the idle event passes the selection on before the page makes its calls. The last argument is
    // JSON text, so the string keeps its own quotes inside the C++ literal.
    const RunResult r = RunQuillmark({TestHost::FixturePath("palette_properties.json"), "--user-folder", dir, "--menu", "18",
                                      "--select", "W-1,W-2", "--idle", "--js", "property", "GetSelectionInfo",
                                      "--js", "property", "SetPaletteCollapsed", "\"1|150\""});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Scripts sent to the page are printed on standard error, and the 2 is the number of selected
    // elements.
    EXPECT_NE(r.err.find("page: if (typeof refreshSelectionInfoText === 'function') refreshSelectionInfoText(2);\n"),
              std::string::npos)
        << r.err;
    // Replies go to standard output in the order of the calls. Matching both as one text also
    // shows that nothing is printed between them.
    EXPECT_NE(r.out.find("reply: {\"count\":2,\"catchSelectionChanges\":false}\nreply: true\n"), std::string::npos) << r.out;
}

}  // namespace
