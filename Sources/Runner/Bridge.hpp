#pragma once
// The runner's bridge mode: a palette's page spoken to in JSON lines, one object a line, by a
// harness that stands in for the browser (docs/runner.md).
#include <functional>
#include <istream>
#include <string>

#include "API/APIGuid.hpp"

namespace Runner {

struct Bridge {
    API_Guid palette;
    std::string loadedProject;  // the project text as loaded, for the changed values of "state"
    std::string settingsPath;   // the settings file "state" shows
    std::function<void(const std::string&)> write;  // one line of JSON, without its newline
};

// From here on every push, reload and client-size change of the palette is written.
void ConnectBridge(const Bridge& bridge);
// The page the add-on loaded and the names of its "ACAPI" functions, in registration order.
void AnnounceBridge(const Bridge& bridge);
// Answers one input line with one line: a reply, a host action's result or an error.
void AnswerBridgeLine(const Bridge& bridge, const std::string& line);
// Answers every line of the input until it ends.
void RunBridge(const Bridge& bridge, std::istream& in);

}  // namespace Runner
