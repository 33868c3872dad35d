#pragma once
// Parsing JSON that comes from outside (project files, add-on command parameters): numbers
// read exactly, no recursion in the parser, and a bound on nesting for the readers that walk
// the document recursively.
#include <cstddef>
#include <string>

#include <rapidjson/document.h>

namespace Host {

// Deeper than anything the project file's format or a command's parameters need.
constexpr int MaxJsonDepth = 256;

struct JsonSyntaxError {
    std::size_t offset = 0;
    std::string message;
};

// False with where and what is wrong: a syntax error, an invalid encoding (when asked to
// validate) or nesting past MaxJsonDepth. A number too large for a double reads as an
// infinity, for the reader to refuse with its path.
bool ParseJsonText(rapidjson::Document& document, const std::string& text, bool validateEncoding,
                   JsonSyntaxError* error);

// "line L, column C (byte B): message" for the error's offset in the text.
std::string DescribeJsonError(const std::string& text, const JsonSyntaxError& error);

}  // namespace Host
