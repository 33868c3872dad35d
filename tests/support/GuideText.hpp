#pragma once
// Reading the user guides in docs/ whose examples the tests run: their fenced blocks, the shell
// words of a command line, and the runner's output lines as a guide quotes them.
#include <string>
#include <vector>

namespace GuideText {

// One ``` block of a Markdown text: its info string ("sh", "json" …), its lines, the line
// number of its first line in the file (counted from 1), and the text of the last heading
// above it ("" before the first).
struct Block {
    std::string info;
    std::vector<std::string> lines;
    int line = 0;
    std::string heading;
};

std::vector<Block> ReadBlocks(const std::string& markdown);

std::string Trim(const std::string& text);
bool StartsWith(const std::string& text, const std::string& start);

// The words of a command line as a POSIX shell splits them (quotes, no expansions).
std::vector<std::string> ShellWords(const std::string& line);

// The lines of a text, each trimmed.
std::vector<std::string> Lines(const std::string& text);

// A report line without the add-on's name and version ("Quillmark addon 2.01: ").
std::string ReportText(const std::string& line);

}  // namespace GuideText
