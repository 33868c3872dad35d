#pragma once
// The examples of a user's guide in docs/: each a command on a small project of examples/, and
// what the run writes and prints, read from the guide's text so that a test can run the command
// and hold the guide to what the add-on does.
//
// An example is a ```sh block holding a line "build/bin/quillmark examples/…/NAME.json …", then a
// ```result block. The ```json blocks before it quote its fixture, line by line. Result lines
// every guide shares:
//   report: TEXT                 a report line, after the "Quillmark addon …: " prefix
//   alert: …, dialog…: …, view: … a line the runner printed to standard error
//   info: NAME = VALUE            a project-information autotext of the written project
//   ELEMENT  WHAT = VALUE         a value of the written project; ELEMENT is the element ID the
//                                 fixture gives, or new-N for the N-th element the run made; WHAT
//                                 is ID, type, layer, angle, gdl:NAME, class:SYSTEM, dim:N (the
//                                 note text of dimension point N), dimpen:N (its pen), at:PATH
//                                 (a member of the element's record, as at:placement/height) or
//                                 Group/Name; "(no value)" when the element has none of its own
#include <rapidjson/document.h>

#include <ostream>
#include <string>
#include <vector>

#include "GuideText.hpp"

namespace Guide {

struct Example {
    std::string name;
    std::string fixture;  // relative to the source tree
    std::vector<std::string> args;
    std::vector<std::string> fragments;
    std::vector<std::string> results;
    int line = 0;
};

// Test names and failures show the fixture, not the record's bytes.
void PrintTo(const Example& example, std::ostream* out);

using GuideText::Lines;
using GuideText::ReportText;
using GuideText::ShellWords;
using GuideText::StartsWith;
using GuideText::Trim;

// The examples of the guide at guidePath (relative to the source tree), in order.
std::vector<Example> ReadExamples(const std::string& guidePath);

// The text of the example's fixture, which must lie in the folder (relative to the source tree);
// what makes the example unusable (no fixture, no result block, a quoted line the fixture does
// not hold) is added to problems. Empty when there is no fixture.
std::string ReadFixture(const Example& example, const std::string& folder, std::vector<std::string>* problems);

// The fixtures under the folder (relative to the source tree) that no example runs.
std::vector<std::string> UnusedFixtures(const std::vector<Example>& examples, const std::string& folder);

// The runner's arguments for a test run: the fixture and --out left out (the test gives its
// own), the host clock fixed at 0.
std::vector<std::string> RunnerArguments(const Example& example);

// A value as a guide shows it.
std::string Render(const rapidjson::Value& value);

const rapidjson::Value* Member(const rapidjson::Value& object, const std::string& key);

// What one run of an example left: the fixture and the written project, the report's lines
// without the add-on's prefix, and the lines printed on standard error.
struct Run {
    rapidjson::Document fixture;
    rapidjson::Document written;
    std::vector<std::string> reports;
    std::vector<std::string> errors;
};

// Fills the run from the fixture's text, the written project's and what the runner printed;
// false when either project does not parse.
bool ReadRun(Run& run, const std::string& fixtureText, const std::string& writtenText, const std::string& out,
             const std::string& err);

// The written element an ID names (see above), or nullptr.
const rapidjson::Value* FindElement(const Run& run, const std::string& id);

// Checks one result line of a form every guide shares. False when the line is of none of those
// forms; otherwise true, with *failure empty when the run shows what the line says. A text
// value is compared as rendered, or through normalize when one is given.
bool CheckSharedResult(const Run& run, std::string result, std::string* failure,
                       std::string (*normalize)(const std::string&) = nullptr);

}  // namespace Guide
