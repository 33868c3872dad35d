#pragma once
// The runner's command line.
#include <string>
#include <vector>

#include "Listener.hpp"

namespace Runner {

struct Action {
    enum Kind {
        Menu, Answer, Point, Select, Command, Request, Event, Change, Edit, Wait, Undo, CancelAfter, Dialog,
        Idle, PaletteMessage, Js, RefuseCommands
    };
    Kind kind = Menu;
    std::string text;      // menu text, command name, element references, dialog script, request or @FILE,
                           // palette name
    std::string json;      // command parameters, the request read; for an edit, "Group/Name=value";
                           // the argument of a page's call
    std::string function;  // the page's function (--js)
    long long number = 0;  // menu item, answer, event code, element event id, milliseconds, updates,
                           // palette message, commands to refuse
    double point[3] = {0, 0, 0};
    std::string place;     // where it stood on the command line, for messages
};

// A host call made to throw std::bad_alloc (--throw-after CALL,N).
struct ThrowingCall {
    std::string call;
    long long nth = 0;
    std::string place;
};

// A file operation made to fail (--fail-io OP[:N]).
struct FailingFileCall {
    std::string operation;
    long long nth = 1;
    bool shortTransfer = false;  // OP/short: a read or write that moves half the bytes
    std::string place;
};

struct Options {
    std::string projectPath;
    std::string language = "ENG";
    std::string userFolder;
    bool userFolderGiven = false;
    std::string outPath;
    long long clock = 0;
    bool clockGiven = false;  // otherwise the host clock follows the steady clock
    bool summary = false;
    bool changes = false;  // --changes: value by value after the last action
    bool refuseUndo = false;
    std::vector<ThrowingCall> throwingCalls;
    std::string fileRoot;  // --file-root: where drive and network paths live
    bool fileRootGiven = false;
    std::vector<FailingFileCall> failingFileCalls;
    std::string bridge;  // --bridge: after the actions, the named palette speaks JSON lines
    int servePort = -1;  // --serve: after the actions, listen on 127.0.0.1 (0: a free port)
    ServeLimits serveLimits;  // --serve-limits: tests make them short
    bool help = false;
    std::vector<Action> actions;
};

// False with a one-line message naming the argument when the command line is malformed.
bool ParseArguments(const std::vector<std::string>& args, Options* options, std::string* error);
// The usage with the add-on's menu items, one line each (MenuItemsText).
std::string UsageText(const std::string& menuItems);

}  // namespace Runner
