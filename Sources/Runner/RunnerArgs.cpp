/*
 * Turns the command line into Options in one pass from left to right, and builds the help text.
 * Options set fields directly, while actions are appended to a list that keeps their order. The
 * small parsers above ParseArguments check one value's form each and return false, and
 * ParseArguments words the message with the argument's position. Palette names, dialog scripts,
 * file operations and page arguments are checked by calls into other modules during the pass, so a
 * mistake in them ends the parsing with a message.
 */
#include "RunnerArgs.hpp"

#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "HostDialogs.hpp"
#include "HostFiles.hpp"
#include "HostPalettes.hpp"
#include "Palettes.hpp"

namespace Runner {

namespace {

// Decimal, or hexadecimal after "0x" (event codes); a leading zero does not mean octal.
bool ParseInteger(const std::string& text, long long* value)
{
    if (text.empty()) return false;
    // More than two characters are required, so a bare "0x" is read as decimal, stops at the x and
    // is refused. "0x40" gives 64 and "010" gives 10.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    // strtoll sets errno when the number overflows but does not clear it on success, so an old
    // error would otherwise make a good number fail.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, hex ? 16 : 10);
    // Refuses overflow, text without digits and anything left after the number, such as "12ms".
    // The output is written after this check, so a refused text leaves the caller's value as it
    // was.
    if (errno != 0 || end == text.c_str() || *end != '\0') return false;
    *value = v;
    return true;
}

// Takes two or three numbers. With two, point[2] keeps what the caller had in it. On failure the
// first entries may already be overwritten.
bool ParsePoint(const std::string& text, double point[3])
{
    int n = 0;
    std::size_t start = 0;
    // The limit includes text.size() so that a trailing comma gets one more round: "1,2," ends
    // with start equal to the size, the part is empty, and the text is refused.
    while (start <= text.size()) {
        const std::size_t comma = text.find(',', start);
        const std::string part = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        // The count is tested before the write below, so a fourth number never reaches past the
        // array.
        if (n == 3 || part.empty()) return false;
        char* end = nullptr;
        point[n++] = std::strtod(part.c_str(), &end);
        // A part that is no number at all leaves end at its first character, so this one test
        // covers both "x" and "1x".
        if (*end != '\0') return false;
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return n >= 2;
}

// "CALL,N": a host call's name and a count from 1 on.
bool ParseThrowingCall(const std::string& text, ThrowingCall* throwing)
{
    // The last comma separates the count, and an empty name before it is refused. "Name,3" gives
    // the call "Name" and nth 3.
    const std::size_t comma = text.rfind(',');
    if (comma == std::string::npos || comma == 0) return false;
    throwing->call = text.substr(0, comma);
    // The name is already stored when the count fails, so throwing may be half filled after false;
    // ParseArguments then drops it.
    return ParseInteger(text.substr(comma + 1), &throwing->nth) && throwing->nth >= 1 && throwing->nth <= INT32_MAX;
}

// OP, OP:N, OP/short or OP/short:N; the operation's own name holds "::".
bool ParseFailingFileCall(const std::string& text, FailingFileCall* failing)
{
    std::string operation = text;
    const std::size_t colon = text.rfind(':');
    // A colon starts a count when it is neither part of "::" nor the last character. In
    // "File::ReadBin" the last colon follows another one, so the whole text is the operation;
    // "File::ReadBin:2" splits into the operation and 2. Without a count, nth keeps the value it
    // came with.
    if (colon != std::string::npos && colon > 0 && text[colon - 1] != ':' && colon + 1 < text.size()) {
        if (!ParseInteger(text.substr(colon + 1), &failing->nth) || failing->nth < 1 || failing->nth > INT32_MAX)
            return false;
        operation = text.substr(0, colon);
    }
    const std::string shortSuffix = "/short";
    // The count is cut off before this point, so "File::ReadBin/short:2" ends in the suffix here.
    // Requiring a longer text keeps the subtraction from wrapping below zero and leaves at least
    // one character of name.
    if (operation.size() > shortSuffix.size() &&
        operation.compare(operation.size() - shortSuffix.size(), shortSuffix.size(), shortSuffix) == 0) {
        operation.resize(operation.size() - shortSuffix.size());
        // A half transfer has a meaning for calls that move bytes, so the suffix is refused on
        // other operations.
        if (operation != "File::ReadBin" && operation != "File::WriteBin") return false;
        failing->shortTransfer = true;
    }
    failing->operation = operation;
    // The name is checked last, after count and suffix are gone, because the host knows operations
    // by their bare names.
    return Host::IsFileOperation(operation);
}

// "SILENCE_MS,REQUEST_MS", each from 1 ms to an hour.
bool ParseServeLimits(const std::string& text, ServeLimits* limits)
{
    const std::size_t comma = text.find(',');
    if (comma == std::string::npos) return false;
    // Both numbers are read into locals and stored after all checks, so a refused text leaves the
    // limits unchanged. In "500,2000,1" the second part is "2000,1", which ParseInteger refuses.
    long long silence = 0;
    long long request = 0;
    if (!ParseInteger(text.substr(0, comma), &silence) || !ParseInteger(text.substr(comma + 1), &request)) return false;
    constexpr long long Hour = 3600000;
    // The range test comes before the casts to int, so nothing is cut off.
    if (silence < 1 || silence > Hour || request < 1 || request > Hour) return false;
    limits->silenceMs = static_cast<int>(silence);
    limits->requestMs = static_cast<int>(request);
    return true;
}

// Looks at the first character alone and does not check that the text is valid JSON. A leading
// space or a "[" makes it false.
bool LooksLikeJson(const std::string& text) { return !text.empty() && (text[0] == '{'); }

}  // namespace

// Fills options as it goes and stops at the first mistake, so after false the options may be
// partly set and the caller has the one message in error. When an option that holds a single value
// is repeated, the last one wins; failing calls and actions add up.
bool ParseArguments(const std::vector<std::string>& args, Options* options, std::string* error)
{
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Built before any value is read, since the helpers below move i on. Messages thus name
        // the option, counted from 1, and not its value.
        const std::string place = "argument " + std::to_string(i + 1) + " (" + arg + ")";
        // Takes the next argument whatever it looks like, even one that starts with "--", and
        // moves i so that the loop does not read it as an option again.
        auto value = [&](std::string* out) {
            if (i + 1 >= args.size()) {
                *error = place + ": a value is missing";
                return false;
            }
            *out = args[++i];
            return true;
        };
        // Reads through a text first so that the message can quote what was given. When it fails
        // to parse, out is left alone.
        auto number = [&](long long* out, const char* what) {
            std::string text;
            if (!value(&text)) return false;
            if (!ParseInteger(text, out)) {
                *error = place + ": " + what + " expected, got \"" + text + "\"";
                return false;
            }
            return true;
        };

        // A fresh action for each argument, so no field leaks from one action into the next.
        // Branches that handle options leave it unused.
        Action action;
        action.place = place;
        if (arg == "--help" || arg == "-h") {
            // Parsing goes on after this, so a later bad argument still makes the whole call fail.
            options->help = true;
        } else if (arg == "--lang") {
            if (!value(&options->language)) return false;
            if (options->language != "RUS" && options->language != "ENG") {
                *error = place + ": RUS or ENG expected, got \"" + options->language + "\"";
                return false;
            }
        } else if (arg == "--user-folder") {
            if (!value(&options->userFolder)) return false;
            // The flag tells a folder that was given from one that was not, whatever text it
            // holds.
            options->userFolderGiven = true;
        } else if (arg == "--out") {
            if (!value(&options->outPath)) return false;
        } else if (arg == "--clock") {
            if (!number(&options->clock, "milliseconds")) return false;
            // Needed beside the number because 0 is a valid clock value and could not also mean
            // that none was given.
            options->clockGiven = true;
        } else if (arg == "--summary") {
            options->summary = true;
        } else if (arg == "--changes") {
            options->changes = true;
        } else if (arg == "--refuse-undo") {
            options->refuseUndo = true;
        } else if (arg == "--throw-after") {
            ThrowingCall throwing;
            throwing.place = place;
            std::string text;
            if (!value(&text)) return false;
            if (!ParseThrowingCall(text, &throwing)) {
                *error = place + ": CALL,N with N from 1 on expected, got \"" + text + "\"";
                return false;
            }
            // Each use adds an entry, so several calls can be made to throw in one run.
            options->throwingCalls.push_back(throwing);
        } else if (arg == "--file-root") {
            if (!value(&options->fileRoot)) return false;
            options->fileRootGiven = true;
        } else if (arg == "--fail-io") {
            FailingFileCall failing;
            failing.place = place;
            std::string text;
            if (!value(&text)) return false;
            if (!ParseFailingFileCall(text, &failing)) {
                *error = place + ": a file operation (File::ReadBin ...), OP:N with N from 1 on or "
                                 "File::ReadBin/short, File::WriteBin/short expected, got \"" + text + "\"";
                return false;
            }
            options->failingFileCalls.push_back(failing);
        } else if (arg == "--menu") {
            action.kind = Action::Menu;
            if (!value(&action.text)) return false;
            options->actions.push_back(action);  // numbers and texts are checked against the module's items
        } else if (arg == "--answer") {
            action.kind = Action::Answer;
            // No range is checked here: any integer that parses is queued, 0 and negative ones
            // included.
            if (!number(&action.number, "a number")) return false;
            options->actions.push_back(action);
        } else if (arg == "--dialog") {
            action.kind = Action::Dialog;
            if (!value(&action.text)) return false;
            // The steps are parsed just to find mistakes before anything runs, and are then
            // dropped; the action keeps the script's text.
            std::vector<Host::DialogStep> steps;
            std::string scriptError;
            if (!Host::ParseDialogScript(action.text, &steps, &scriptError)) {
                *error = place + ": " + scriptError;
                return false;
            }
            options->actions.push_back(action);
        } else if (arg == "--point") {
            action.kind = Action::Point;
            std::string text;
            if (!value(&text)) return false;
            if (!ParsePoint(text, action.point)) {
                *error = place + ": X,Y or X,Y,Z expected, got \"" + text + "\"";
                return false;
            }
            options->actions.push_back(action);
        } else if (arg == "--select") {
            action.kind = Action::Select;
            // The list of IDs stays one text here and is not split or checked.
            if (!value(&action.text)) return false;
            options->actions.push_back(action);
        } else if (arg == "--command") {
            action.kind = Action::Command;
            if (!value(&action.text)) return false;
            // The JSON is optional, and the next argument is taken when it starts with "{". After
            // "--command Health --idle" the action has no JSON and --idle is read as the next
            // action. With "[1]" instead, the text is left for the loop, which refuses it as an
            // unexpected argument because an action already exists.
            if (i + 1 < args.size() && LooksLikeJson(args[i + 1])) action.json = args[++i];
            options->actions.push_back(action);
        } else if (arg == "--request") {
            action.kind = Action::Request;
            if (!value(&action.text)) return false;
            // An "@" announces a file, so alone it names none. Other texts pass unchecked, JSON or
            // file name alike.
            if (action.text == "@") {
                *error = place + ": a file name after @ expected";
                return false;
            }
            options->actions.push_back(action);  // a file is read before the add-on starts
        } else if (arg == "--serve") {
            long long port = 0;
            if (!number(&port, "a port")) return false;
            // Checked before the cast to int. Port 0 is allowed, so "not given" has to be a
            // negative servePort, which the check after the loop relies on.
            if (port < 0 || port > 65535) {
                *error = place + ": a port from 0 to 65535 expected";
                return false;
            }
            options->servePort = static_cast<int>(port);
        } else if (arg == "--serve-limits") {
            std::string text;
            if (!value(&text)) return false;
            if (!ParseServeLimits(text, &options->serveLimits)) {
                *error = place + ": SILENCE_MS,REQUEST_MS from 1 to 3600000 expected, got \"" + text + "\"";
                return false;
            }
        } else if (arg == "--bridge") {
            std::string name;
            if (!value(&name)) return false;
            // Stores the palette's own name, so "finishing" is kept as "finish". An empty result
            // means that no palette matched, and an empty bridge also stands for the option not
            // being given.
            options->bridge = BridgePaletteName(name);
            if (options->bridge.empty()) {
                *error = place + ": property, finish or finishing expected, got \"" + name + "\"";
                return false;
            }
        } else if (arg == "--event") {
            action.kind = Action::Event;
            if (!number(&action.number, "an event code")) return false;
            options->actions.push_back(action);
        } else if (arg == "--change") {
            // Shares its kind with --element-event: "--change W-1" queues the same number and text
            // as "--element-event 3 W-1".
            action.kind = Action::Change;
            action.number = 3;  // the element was changed
            if (!value(&action.text)) return false;
            options->actions.push_back(action);
        } else if (arg == "--edit") {
            action.kind = Action::Edit;
            // The order matters: the first value is the element's ID, the second the assignment,
            // which travels in the json field although it is no JSON. Evaluation stops at the
            // first missing value.
            if (!value(&action.text) || !value(&action.json)) return false;
            // Checks for an equals sign and nothing else; the group, the name and the value are
            // not looked at here.
            if (action.json.find('=') == std::string::npos) {
                *error = place + ": Group/Name=value expected";
                return false;
            }
            options->actions.push_back(action);
        } else if (arg == "--element-event") {
            action.kind = Action::Change;
            // The event number is read before the IDs, matching the order on the command line.
            if (!number(&action.number, "an element event id")) return false;
            if (action.number < 1) {
                *error = place + ": an element event id from 1 on expected";
                return false;
            }
            if (!value(&action.text)) return false;
            options->actions.push_back(action);
        } else if (arg == "--cancel-after") {
            action.kind = Action::CancelAfter;
            if (!number(&action.number, "a number of updates")) return false;
            // 0 is a valid count here, meaning that the cancel button is pressed at once.
            if (action.number < 0) {
                *error = place + ": a non-negative number of updates expected";
                return false;
            }
            options->actions.push_back(action);
        } else if (arg == "--wait") {
            action.kind = Action::Wait;
            if (!number(&action.number, "milliseconds")) return false;
            // A negative wait would turn the clock back, so it is refused; 0 is accepted.
            if (action.number < 0) {
                *error = place + ": a non-negative number of milliseconds expected";
                return false;
            }
            options->actions.push_back(action);
        } else if (arg == "--idle") {
            action.kind = Action::Idle;
            options->actions.push_back(action);
        } else if (arg == "--palette-message") {
            action.kind = Action::PaletteMessage;
            if (!value(&action.text)) return false;
            // FindPalette knows the palettes' own names, so "finishing" is refused here although
            // --bridge accepts it.
            if (FindPalette(action.text) == nullptr) {
                *error = place + ": " + PaletteNames() + " expected, got \"" + action.text + "\"";
                return false;
            }
            if (!number(&action.number, "a palette message")) return false;
            // Both ends are included, matching the seven messages that the help text lists.
            if (action.number < 1 || action.number > 7) {
                *error = place + ": a palette message from 1 to 7 expected";
                return false;
            }
            options->actions.push_back(action);
        } else if (arg == "--js") {
            action.kind = Action::Js;
            if (!value(&action.text)) return false;
            if (FindPalette(action.text) == nullptr) {
                *error = place + ": " + PaletteNames() + " expected, got \"" + action.text + "\"";
                return false;
            }
            // The function's name is taken as it stands, even when it starts with "--"; the test
            // for a following option applies to the argument after it.
            if (!value(&action.function)) return false;
            // The argument is optional: what follows is the next option or action when it starts with "--".
            if (i + 1 < args.size() && args[i + 1].compare(0, 2, "--") != 0) {
                action.json = args[++i];
                std::string jsonError;
                if (!Host::CheckBridgeArgument(action.json, &jsonError)) {
                    *error = place + ": " + jsonError;
                    return false;
                }
            }
            options->actions.push_back(action);
        } else if (arg == "--refuse-commands") {
            action.kind = Action::RefuseCommands;
            if (!number(&action.number, "a number of commands")) return false;
            // 0 passes, and the upper bound keeps the count within 32 bits.
            if (action.number < 0 || action.number > INT32_MAX) {
                *error = place + ": a number of commands from 0 on expected";
                return false;
            }
            options->actions.push_back(action);
        } else if (arg == "--undo") {
            action.kind = Action::Undo;
            options->actions.push_back(action);
        } else if (!arg.empty() && arg[0] == '-') {
            *error = place + ": unknown option or action";
            return false;
        } else if (options->projectPath.empty() && options->actions.empty()) {
            options->projectPath = arg;
        } else {
            *error = place + ": unexpected argument";
            return false;
        }
    }
    // Tested after the loop, so the order of the two options makes no difference. The message
    // carries no position because two arguments are at fault together.
    if (!options->bridge.empty() && options->servePort >= 0) {
        *error = "--bridge and --serve both take over after the actions: give one of them";
        return false;
    }
    return true;
}

// The caller supplies the lines for the menu items, each ending in a line break as MenuItemsText
// writes them; without that break the closing text would run into the last item.
std::string UsageText(const std::string& menuItems)
{
    // The neighbouring literals join into one before the first plus applies, so just two additions
    // happen, each with menuItems or the string built from it. Putting a plus between two literals
    // would not compile. Names, ranges and defaults are written out by hand: the 10000 ms repeat
    // the defaults in ServeLimits, and the palette names repeat the table behind PaletteNames, so
    // a change there needs one here.
    return "usage: quillmark [PROJECT.json] [options] [actions...]\n"
           "\n"
           "Loads the project (an empty one when none is given), starts the add-on as the host\n"
           "would, runs the actions in order and exits. The report window goes to standard output,\n"
           "alerts to standard error as \"alert: TITLE | TEXT\", modal dialogs as they close as\n"
           "\"dialog: TITLE | accepted\" with their texts, lists and rows, add-on command replies as one\n"
           "line of JSON; scripts the add-on runs in a palette's page as \"page: SCRIPT\" and addresses\n"
           "it asks the shell to open as \"shell: open URL\", both on standard error. docs/runner.md\n"
           "says more.\n"
           "\n"
           "options:\n"
           "  --lang RUS|ENG        the host's application language (default ENG)\n"
           "  --user-folder DIR     an existing folder for the host's special folders, where the\n"
           "                        settings file lives (default $XDG_CONFIG_HOME/quillmark or\n"
           "                        ~/.config/quillmark, made when missing)\n"
           "  --file-root DIR       an existing folder that drive (C:\\...) and network paths\n"
           "                        (\\\\server\\share\\...) map onto (default the user folder's\n"
           "                        \"files\", made when missing)\n"
           "  --fail-io OP[:N]      the Nth call (default 1) after start-up of the file operation OP\n"
           "                        fails (Folder::Exchange, File::ReadBin ...; docs/runner.md);\n"
           "                        File::ReadBin/short and File::WriteBin/short move half the bytes\n"
           "  --out FILE            write the project after the last action (its folder must exist)\n"
           "  --summary             after the last action, print on standard error how many elements\n"
           "                        and values changed, were added and removed, by element type\n"
           "  --changes             after the last action, print on standard output each changed\n"
           "                        value (W-1  Group/Name: \"old\" -> \"new\") and each added or\n"
           "                        removed element, element by element\n"
           "  --clock MS            fix the host clock at MS (durations in the report then read as\n"
           "                        the waits between); without it the clock runs in real time\n"
           "  --refuse-undo         every undoable command fails with 0x81060388\n"
           "  --serve PORT          after the actions, answer JSON requests (as --request) POSTed over\n"
           "                        HTTP/1.1 to http://127.0.0.1:PORT/ (0: a free port, announced on\n"
           "                        standard error as \"listening: URL\") until SIGINT or SIGTERM, then\n"
           "                        release the add-on and write --out. Loopback only, one connection\n"
           "                        at a time; refused before the body is read: over 2097152 bytes\n"
           "                        (413), no Content-Length (411), not POST (405), not / (404), not\n"
           "                        application/json (415), an Origin header or a Host other than\n"
           "                        127.0.0.1:PORT or localhost:PORT (403), a line not ended by CR LF\n"
           "                        (400); a request unfinished after 10 s, or silent for 10 s,\n"
           "                        gets 408\n"
           "  --serve-limits SILENCE_MS,REQUEST_MS\n"
           "                        for tests: --serve's two 10000 ms limits\n"
           "  --bridge property|finish\n"
           "                        after the actions, open the palette as the user does (menu item\n"
           "                        18; for finish, also \"finishing\": menu item 15 answered 1) and\n"
           "                        speak JSON lines: {\"page\"} and {\"functions\"} first, then one\n"
           "                        answer per line read from standard input ({\"id\",\"call\",\"arg\"}\n"
           "                        or {\"host\": select, idle, message, size, loaded, refuse, fail,\n"
           "                        state, file}), pushes as {\"push\"} (those of a call before its\n"
           "                        reply), {\"reload\"}, {\"size\"}; until the input ends. Pages\n"
           "                        finish loading only at {\"host\":\"loaded\"}, and everything else\n"
           "                        the run prints goes to standard error\n"
           "  --throw-after CALL,N  the Nth call of the host function CALL in the run (start-up\n"
           "                        included) throws std::bad_alloc, as a host out of memory would;\n"
           "                        for tests of the add-on's failure handling\n"
           "  --help                this text\n"
           "\n"
           "actions:\n"
           "  --menu N|TEXT         run menu item N or the item with that English or Russian text\n"
           "  --answer N            the answer of the next modal dialog (queued; 0 cancels)\n"
           "  --dialog SCRIPT       what the user does in the next modal dialog (queued), steps\n"
           "                        separated by \";\": select N, click N, double-click N,\n"
           "                        resize DX DY, list-click ROW X, close\n"
           "  --point X,Y[,Z]       the next point input (queued)\n"
           "  --select ID,...       select elements by element ID or GUID\n"
           "  --command NAME [JSON] run an add-on command of the add-on's namespace through the host's\n"
           "                        JSON interface and print its reply\n"
           "  --request JSON|@FILE  send one request to the host's JSON interface, e.g.\n"
           "                        {\"command\":\"API.ExecuteAddOnCommand\",\"parameters\":{\"addOnCommandId\":\n"
           "                        {\"commandNamespace\":\"QuillmarkCommand\",\"commandName\":\"Health\"}}},\n"
           "                        and print the reply as one line\n"
           "  --event CODE          send a project event (0x40 or 64)\n"
           "  --change ID,...       send an element-change notification (event 3) of each element\n"
           "  --edit ID GROUP/NAME=VALUE\n"
           "                        the user sets a text, number or boolean property of the element;\n"
           "                        the host then sends its change notification\n"
           "  --element-event N ID,...\n"
           "                        send element event N (1 new, 2 copy, 3 change, 4 edit, 5 delete ...)\n"
           "  --cancel-after N      from here on, the user presses the process window's cancel\n"
           "                        button at its Nth update (phase or value; 0: at once)\n"
           "  --wait MS             advance the host clock\n"
           "  --undo                undo the last undo step and name it on standard error (exit 2\n"
           "                        when there is none)\n"
           "  --idle                the host's idle event: pages that finished loading, then the\n"
           "                        palettes' idle work\n"
           "  --palette-message property|finish N\n"
           "                        send palette message N (1 close, 2 hide begins, 3 hide ends,\n"
           "                        4 disable begins, 5 disable ends, 6 open, 7 is it visible?)\n"
           "  --js property|finish NAME [ARG]\n"
           "                        the palette's page calls NAME of its ACAPI object with the JSON\n"
           "                        argument ARG (none when the next argument starts with --) and\n"
           "                        prints \"reply: \" and the reply as JSON; exit 2 when the palette\n"
           "                        is not open or has no such function\n"
           "  --refuse-commands N   the next N host commands (undoable or not) are refused with\n"
           "                        0x81060388\n"
           "\n"
           "menu items (--menu):\n" +
           menuItems +
           "\n"
           "Bad input gets one line on standard error and exit code 2.\n";
}

}  // namespace Runner
