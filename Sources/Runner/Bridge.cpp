/*
 * Drives the host and one palette's page through a protocol of one JSON object per line. Answer
 * parses an input line and routes it: a "host" member goes to HostAction, which acts as the user
 * or the host would, and an "id" goes to PageCall, which calls a function offered to the page.
 * Both return the reply as text, and AnswerBridgeLine writes it once the work is done.
 * ConnectBridge installs sinks that write lines of their own through the same bridge.write, so
 * lines nobody asked for can come before a reply.
 */
#include "Bridge.hpp"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "API/ErrorCodes.hpp"
#include "API/Palettes.hpp"
#include "ElementRefs.hpp"
#include "Host.hpp"
#include "HostCalls.hpp"
#include "HostFiles.hpp"
#include "HostPalettes.hpp"
#include "HostUndo.hpp"
#include "Project.hpp"
#include "ProjectSummary.hpp"

namespace Runner {

namespace {

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

// Past this depth a line is refused before it is parsed: copying a value back out recurses.
constexpr int MaxDepth = 256;

// The length is passed along, so a text with a NUL character inside is not cut short.
void Text(Writer& w, const std::string& text) { w.String(text.c_str(), static_cast<rapidjson::SizeType>(text.size())); }

// Adds the outer braces, so fill writes only keys and values and must close each array or object
// it opens. The writer puts no line breaks between tokens and escapes those inside texts, which
// keeps the result on one line.
template <class Fill>
std::string Line(Fill fill)
{
    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    w.StartObject();
    fill(w);
    w.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

// Scans the raw text without recursion. Brackets inside strings do not count: {"a":"[["} has depth
// 1. Unbalanced brackets are left for the parser to report.
bool NestedTooDeep(const std::string& text)
{
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                // Steps over the escaped character, so the quote in \" does not end the string.
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // 256 open brackets pass; the 257th is refused.
            if (++depth > MaxDepth) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

// False with the reason when the text is not one JSON value in valid UTF-8.
bool ParseJson(const std::string& text, rapidjson::Document* document, std::string* error)
{
    if (NestedTooDeep(text)) {
        *error = "nested deeper than " + std::to_string(MaxDepth) + " levels";
        return false;
    }
    // The iterative flag keeps the parser off the call stack, and encoding validation turns
    // invalid UTF-8 into a parse error. Anything but whitespace after the first value is an error
    // too.
    document->Parse<rapidjson::kParseValidateEncodingFlag | rapidjson::kParseIterativeFlag>(text.c_str(), text.size());
    if (!document->HasParseError()) return true;
    *error = std::string("not JSON: ") + rapidjson::GetParseError_En(document->GetParseError()) + " (byte " +
             std::to_string(document->GetErrorOffset()) + ")";
    return false;
}

// Writes the value anew, without the whitespace it was sent with. Accept recurses, which the depth
// check in ParseJson bounds.
std::string Compact(const rapidjson::Value& value)
{
    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    value.Accept(w);
    return std::string(buffer.GetString(), buffer.GetSize());
}

// A line the protocol cannot take; the id goes back when the line had one, so the caller can
// match it.
std::string ErrorLine(const std::string& message, const rapidjson::Value* id = nullptr)
{
    // Such a line has neither "host" nor "ok". That sets it apart from a well-formed host action
    // that failed, which AckLine reports with "ok" false.
    return Line([&](Writer& w) {
        if (id != nullptr) {
            w.Key("id");
            id->Accept(w);
        }
        w.Key("error");
        Text(w, message);
    });
}

// What a host action needs from its line: members of the expected kinds and nothing else.
struct Members {
    // A reference into the parsed document, which must outlive this object. The line must be a
    // JSON object, as Answer makes sure before it hands the line on.
    const rapidjson::Value& line;
    // Set when a check returns false, and meaningful only then.
    std::string error;

    bool OnlyThese(std::initializer_list<const char*> names)
    {
        for (const auto& member : line.GetObject()) {
            bool known = false;
            // Compares the characters of the names, not the pointers.
            for (const char* name : names) known = known || member.name == name;
            if (!known) {
                error = std::string("unknown member \"") + member.name.GetString() + "\"";
                return false;
            }
        }
        return true;
    }

    // An integer from low to high; an absent optional member keeps *value.
    bool Integer(const char* name, int64_t low, int64_t high, int64_t* value, bool optional = false)
    {
        if (!line.HasMember(name)) {
            if (optional) return true;
            error = std::string("\"") + name + "\" is missing";
            return false;
        }
        const rapidjson::Value& v = line[name];
        // A number written with a fraction, even 3.0, is not an Int64 for the parser and is
        // refused. Both bounds are allowed values, and *value stays as it was on failure.
        if (!v.IsInt64() || v.GetInt64() < low || v.GetInt64() > high) {
            error = std::string("\"") + name + "\" must be an integer from " + std::to_string(low) + " to " +
                    std::to_string(high);
            return false;
        }
        *value = v.GetInt64();
        return true;
    }
};

// The default is success, so {} acknowledges and {false, "reason"} refuses.
struct Ack {
    bool ok = true;
    std::string error;
};

// more adds the action's own members after "ok". It is skipped on failure, so a refused action
// carries "error" and no partial results.
std::string AckLine(const std::string& action, const Ack& ack, const std::function<void(Writer&)>& more = nullptr)
{
    return Line([&](Writer& w) {
        w.Key("host");
        Text(w, action);
        w.Key("ok");
        w.Bool(ack.ok);
        if (!ack.ok) {
            w.Key("error");
            Text(w, ack.error);
            return;
        }
        if (more) more(w);
    });
}

// All references are resolved before the selection is touched: one unknown element refuses the
// whole list and leaves the selection as it was.
std::string Select(const Members& m)
{
    if (!m.line.HasMember("elements") || !m.line["elements"].IsArray())
        return ErrorLine("\"elements\" must be a list of element IDs or GUIDs");
    std::vector<std::string> refs;
    for (const auto& ref : m.line["elements"].GetArray()) {
        if (!ref.IsString()) return ErrorLine("\"elements\" must be a list of element IDs or GUIDs");
        refs.emplace_back(ref.GetString(), ref.GetStringLength());
    }
    std::vector<API_Guid> guids;
    std::string missing;
    if (!FindElements(refs, &guids, &missing))
        return AckLine("select", {false, "no element with ID or GUID \"" + missing + "\""});
    SelectAsUser(guids);
    return AckLine("select", {}, [&](Writer& w) {
        w.Key("selected");
        w.Uint64(guids.size());
    });
}

// "ok" says that the palette took the message; the code it answered with goes into "result" and
// can be an error while "ok" is true.
std::string SendMessage(const Bridge& bridge, int64_t message)
{
    GSErrCode result = NoError;
    bool visible = false;
    if (!Host::SendPaletteMessage(bridge.palette, static_cast<Int32>(message), &result, &visible))
        return AckLine("message", {false, "the palette is not registered"});
    return AckLine("message", {}, [&](Writer& w) {
        w.Key("id");
        w.Int64(message);
        w.Key("result");
        w.Int(result);
        // visible is an answer to this one message; for others it would just show the initial
        // false.
        if (message != APIPalMsg_IsPaletteVisible) return;
        w.Key("visible");
        w.Bool(visible);
    });
}

std::string Resize(const Bridge& bridge, int64_t width, int64_t height)
{
    Host::PaletteWindowState state;
    if (!Host::GetPaletteState(bridge.palette, &state)) return AckLine("size", {false, "the palette is not open"});
    // ResizePalette takes changes, not sizes: from a client width of 420, a request for 500 passes
    // 80. The state has to be read first for that.
    Host::ResizePalette(bridge.palette, static_cast<Int32>(width - state.clientWidth),
                        static_cast<Int32>(height - state.clientHeight));
    Host::GetPaletteState(bridge.palette, &state);
    // The palette may keep a minimum width: the answer is the size it took.
    return AckLine("size", {}, [&](Writer& w) {
        w.Key("width");
        w.Int(state.clientWidth);
        w.Key("height");
        w.Int(state.clientHeight);
    });
}

void WritePaletteState(Writer& w, const API_Guid& palette)
{
    Host::PaletteWindowState state;
    if (!Host::GetPaletteState(palette, &state)) {
        w.Null();
        return;
    }
    w.StartObject();
    w.Key("visible");
    w.Bool(state.visible);
    w.Key("width");
    w.Int(state.clientWidth);
    w.Key("height");
    w.Int(state.clientHeight);
    w.Key("minWidth");
    w.Int(state.minClientWidth);
    w.Key("docked");
    w.Bool(state.docked);
    w.Key("idle");
    w.Bool(state.idleEnabled);
    w.Key("itemsEnabled");
    w.Bool(state.itemsEnabled);
    bool loadPending = false;
    // One browser still loading is enough to make the whole palette count as pending.
    for (const Host::BrowserState& browser : state.browsers) loadPending = loadPending || browser.loadPending;
    w.Key("loadPending");
    w.Bool(loadPending);
    w.EndObject();
}

// The settings file as JSON; its text when it is not JSON, null when there is none.
void WriteSettings(Writer& w, const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        w.Null();
        return;
    }
    std::ostringstream bytes;
    // An empty file leaves the text empty, which is not JSON, so it is reported as "" and stays
    // distinct from the null of a missing file.
    bytes << file.rdbuf();
    const std::string text = bytes.str();
    rapidjson::Document document;
    std::string error;
    // Parsing before writing keeps the reply one valid line: line breaks in the settings file
    // vanish with the other whitespace, or are escaped when the file goes out as text.
    if (ParseJson(text, &document, &error)) {
        document.Accept(w);
    } else {
        Text(w, text);
    }
}

std::string State(const Bridge& bridge)
{
    return AckLine("state", {}, [&](Writer& w) {
        w.Key("palette");
        WritePaletteState(w, bridge.palette);
        w.Key("settings");
        WriteSettings(w, bridge.settingsPath);
        w.Key("changes");
        w.StartArray();
        // Compares the project text kept from loading with the project as the host would save it
        // now.
        for (const std::string& line : SummaryLines(bridge.loadedProject, Host::SaveProjectText())) Text(w, line);
        w.EndArray();
    });
}

// A file of the sandbox written or removed behind the add-on's back, as another program would.
std::string FileAction(Members& m)
{
    namespace fs = std::filesystem;
    const rapidjson::Value& line = m.line;
    // Mistakes in the line itself are answered with ErrorLine before the disk is touched; from the
    // path mapping on, refusals are failed acknowledgements.
    if (!m.OnlyThese({"host", "path", "text", "delete"})) return ErrorLine(m.error);
    if (!line.HasMember("path") || !line["path"].IsString()) return ErrorLine("\"path\" must be a text");
    if (line.HasMember("delete") && !line["delete"].IsBool()) return ErrorLine("\"delete\" must be true or false");
    const bool remove = line.HasMember("delete") && line["delete"].GetBool();
    if (remove && line.HasMember("text")) return ErrorLine("\"text\" and \"delete\" cannot go together");
    // "delete": false counts as a write, so it still needs "text".
    if (!remove && (!line.HasMember("text") || !line["text"].IsString())) return ErrorLine("\"text\" must be a text");
    const std::string hostPath(line["path"].GetString(), line["path"].GetStringLength());
    const std::string path = Host::MapFilePath(hostPath);
    if (path.empty()) return AckLine("file", {false, "\"" + hostPath + "\" is not a file path in the sandbox"});
    std::error_code ec;
    // A link could lead out of the sandbox.
    if (fs::is_symlink(fs::symlink_status(path, ec))) return AckLine("file", {false, "\"" + hostPath + "\" is a link"});
    // fs::remove would also take away an empty folder, so folders are refused before either
    // branch.
    if (fs::is_directory(path, ec)) return AckLine("file", {false, "\"" + hostPath + "\" is a folder"});
    if (remove) {
        // remove returns false without an error code when there was no file, hence the two
        // messages.
        if (!fs::remove(path, ec))
            return AckLine("file", {false, ec ? ec.message() : "\"" + hostPath + "\" does not exist"});
    } else {
        // The result is not looked at here: if the folder could not be made, opening the file
        // fails and the check after close reports it.
        fs::create_directories(fs::path(path).parent_path(), ec);
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(line["text"].GetString(), line["text"].GetStringLength());
        // Closing flushes the buffer, so a write the disk refuses shows in the stream state tested
        // next.
        file.close();
        if (!file) return AckLine("file", {false, "cannot write \"" + hostPath + "\""});
    }
    return AckLine("file", {}, [&](Writer& w) {
        w.Key("path");
        Text(w, hostPath);
        if (remove) {
            w.Key("deleted");
            w.Bool(true);
        } else {
            w.Key("bytes");
            // Counts UTF-8 bytes, not characters: "é" is 2.
            w.Uint(line["text"].GetStringLength());
        }
    });
}

std::string HostAction(const Bridge& bridge, const rapidjson::Value& line)
{
    if (!line["host"].IsString()) return ErrorLine("\"host\" must be a text");
    const std::string action = line["host"].GetString();
    // One Members serves the whole action. The checks are joined with ||, so the first that fails
    // stops the rest and its reason is the one reported.
    Members m{line, {}};
    int64_t a = 0;
    int64_t b = 0;
    if (action == "select") {
        if (!m.OnlyThese({"host", "elements"})) return ErrorLine(m.error);
        return Select(m);
    }
    if (action == "idle" || action == "loaded" || action == "state") {
        if (!m.OnlyThese({"host"})) return ErrorLine(m.error);
        if (action == "state") return State(bridge);
        if (action == "idle") {
            Host::SendIdle();
        } else {
            Host::FinishPageLoading();
        }
        return AckLine(action, {});
    }
    if (action == "file") return FileAction(m);
    if (action == "message") {
        // The range checks here and below also make the later casts to Int32 lossless.
        if (!m.OnlyThese({"host", "id"}) || !m.Integer("id", 1, 7, &a)) return ErrorLine(m.error);
        return SendMessage(bridge, a);
    }
    if (action == "size") {
        if (!m.OnlyThese({"host", "width", "height"}) || !m.Integer("width", 0, INT16_MAX, &a) ||
            !m.Integer("height", 0, INT16_MAX, &b))
            return ErrorLine(m.error);
        return Resize(bridge, a, b);
    }
    if (action == "refuse") {
        if (!m.OnlyThese({"host", "commands"}) || !m.Integer("commands", 0, INT32_MAX, &a)) return ErrorLine(m.error);
        Host::RefuseCommands(static_cast<Int32>(a));
        return AckLine(action, {}, [&](Writer& w) {
            w.Key("commands");
            w.Int64(a);
        });
    }
    if (action == "fail") {
        // Stays in force when the line has no "code", since Integer leaves an absent optional
        // value alone.
        int64_t code = APIERR_GENERAL;
        // The range spans signed and unsigned 32-bit spellings of a code: 2147614722 and
        // -2147352574 are both 0x80020002 after the cast to uint32_t, and the reply shows the
        // signed one. "nth" counts from 1, while FailHostCall gets the number of calls before the
        // failing one: nth 3 passes 2.
        if (!m.OnlyThese({"host", "call", "nth", "code"}) || !m.Integer("nth", 1, INT32_MAX, &a) ||
            !m.Integer("code", INT32_MIN, UINT32_MAX, &code, true))
            return ErrorLine(m.error);
        if (!line.HasMember("call") || !line["call"].IsString() || line["call"].GetStringLength() == 0)
            return ErrorLine("\"call\" must be the name of a host call");
        const std::string call = line["call"].GetString();
        // From the nth call on, as the host call fails for good.
        Host::FailHostCall(call, static_cast<GSErrCode>(static_cast<uint32_t>(code)), static_cast<Int32>(a - 1));
        return AckLine(action, {}, [&](Writer& w) {
            w.Key("call");
            Text(w, call);
            w.Key("nth");
            w.Int64(a);
            w.Key("code");
            w.Int(static_cast<GSErrCode>(static_cast<uint32_t>(code)));
        });
    }
    return ErrorLine("unknown host action \"" + action + "\"");
}

// The id is checked first so that later errors can carry it back. An absent "arg" gives an empty
// argument text, while "arg": null gives the text null.
std::string PageCall(const Bridge& bridge, const rapidjson::Value& line)
{
    const rapidjson::Value& id = line["id"];
    if (!id.IsString() && !id.IsNumber()) return ErrorLine("\"id\" must be a number or a text");
    Members m{line, {}};
    if (!m.OnlyThese({"id", "call", "arg"})) return ErrorLine(m.error, &id);
    if (!line.HasMember("call") || !line["call"].IsString()) return ErrorLine("\"call\" must be a text", &id);
    // No "arg" is a call without an argument, as --js without one.
    const std::string argument = line.HasMember("arg") ? Compact(line["arg"]) : std::string();
    std::string reply;
    std::string error;
    if (!Host::CallBridgeFunction(bridge.palette, line["call"].GetString(), argument, &reply, &error))
        return ErrorLine(error, &id);
    return Line([&](Writer& w) {
        w.Key("id");
        id.Accept(w);
        w.Key("reply");
        // The reply goes in unquoted and unchecked, so it must already be JSON on a single line.
        // The type argument does not restrict it to objects.
        w.RawValue(reply.c_str(), reply.size(), rapidjson::kObjectType);
    });
}

std::string Answer(const Bridge& bridge, const std::string& text)
{
    rapidjson::Document line;
    std::string error;
    if (!ParseJson(text, &line, &error)) return ErrorLine(error);
    if (!line.IsObject()) return ErrorLine("a line must be a JSON object");
    // "host" has to be tested before "id": the message action has an "id" of its own, the message
    // number, and would otherwise be taken for a page call.
    if (line.HasMember("host")) return HostAction(bridge, line);
    if (line.HasMember("id")) return PageCall(bridge, line);
    return ErrorLine("a line needs \"id\" and \"call\", or \"host\"");
}

}  // namespace

void ConnectBridge(const Bridge& bridge)
{
    // The sinks hold copies of write and the palette's GUID, so they do not depend on the Bridge
    // object staying alive; whatever write itself refers to must.
    Host::SetPageScriptSink([write = bridge.write](const std::string& script) {
        write(Line([&](Writer& w) {
            w.Key("push");
            Text(w, script);
        }));
    });
    Host::SetPageReloadSink([write = bridge.write] {
        write(Line([](Writer& w) {
            w.Key("reload");
            w.Bool(true);
        }));
    });
    Host::SetPaletteSizeSink([write = bridge.write, palette = bridge.palette](const API_Guid& guid, Int32 width,
                                                                             Int32 height) {
        // Size changes of other palettes are not this bridge's concern.
        if (guid != palette) return;
        write(Line([&](Writer& w) {
            w.Key("size");
            w.StartArray();
            w.Int(width);
            w.Int(height);
            w.EndArray();
        }));
    });
}

// Writes two lines, "page" and then "functions", whatever the palette's state. Without an open
// palette that has a browser they hold null and an empty list, so a reader can count on both.
void AnnounceBridge(const Bridge& bridge)
{
    Host::PaletteWindowState state;
    // The test for browsers is what allows front() below; only the first browser is announced.
    const bool open = Host::GetPaletteState(bridge.palette, &state) && !state.browsers.empty();
    bridge.write(Line([&](Writer& w) {
        w.Key("page");
        if (open) {
            Text(w, state.browsers.front().html);
        } else {
            w.Null();
        }
    }));
    bridge.write(Line([&](Writer& w) {
        w.Key("functions");
        w.StartArray();
        if (open)
            for (const Host::BrowserState::Object& object : state.browsers.front().objects)
                if (object.name == "ACAPI")
                    for (const std::string& name : object.functions) Text(w, name);
        w.EndArray();
    }));
}

void AnswerBridgeLine(const Bridge& bridge, const std::string& line)
{
    bridge.write(Answer(bridge, line));
}

// Runs until the input ends; a last line without a line break is still answered. An empty line is
// not skipped but gets a "not JSON" error, so replies stay in step with input lines.
void RunBridge(const Bridge& bridge, std::istream& in)
{
    std::string line;
    while (std::getline(in, line)) {
        // getline removes the "\n" only, so the "\r" of a Windows line ending is dropped here.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        AnswerBridgeLine(bridge, line);
    }
}

}  // namespace Runner
