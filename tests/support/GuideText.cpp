/*
 * Splits guide text and runner output into pieces a test can compare. ReadBlocks goes through the
 * Markdown once, carrying the fence state, line count and latest heading from line to line, and
 * ShellWords carries its quote state over characters in the same way. Nothing is kept between
 * calls.
 */
#include "GuideText.hpp"

#include <sstream>

namespace GuideText {

std::vector<Block> ReadBlocks(const std::string& markdown)
{
    std::istringstream in(markdown);
    std::vector<Block> blocks;
    bool open = false;
    int number = 0;
    std::string heading;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (StartsWith(line, "```")) {
            open = !open;
            if (open) blocks.push_back(Block{Trim(line.substr(3)), {}, number + 1, heading});
            continue;
        }
        if (open) blocks.back().lines.push_back(line);
        else if (StartsWith(line, "#")) heading = Trim(line.substr(line.find_first_not_of('#')));
    }
    return blocks;
}

std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

bool StartsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

std::vector<std::string> ShellWords(const std::string& line)
{
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    char quote = 0;
    for (const char c : line) {
        if (quote != 0) {
            if (c == quote) quote = 0;
            else word += c;
        } else if (c == '"' || c == '\'') {
            quote = c;
            // A quote starts a word even with nothing inside, so "" gives an empty word, and a"b
            // c"d gives the single word ab cd.
            inWord = true;
        } else if (c == ' ') {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(word);
    return words;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(Trim(line));
    return lines;
}

std::string ReportText(const std::string& line)
{
    if (!StartsWith(line, "Quillmark addon ")) return line;
    // The first ": " ends the prefix, so "Quillmark addon 2.01: a: b" gives "a: b".
    const size_t colon = line.find(": ");
    return colon == std::string::npos ? line : Trim(line.substr(colon + 2));
}

}  // namespace GuideText
