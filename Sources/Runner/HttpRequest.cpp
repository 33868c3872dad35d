/*
 * Parses one HTTP request from the start of a buffer that grows between calls, and formats the
 * response. No state is kept: each call to ParseRequest starts again at the first byte, so the
 * caller appends what it receives and calls again while the result is NeedMore. BytesToRead turns
 * that result into a limit for the next read. Headers are split, checked and stored under
 * lower-case names before any rule looks them up. Once a request is accepted, the caller drops the
 * consumed bytes, and what remains begins the next request.
 */
#include "HttpRequest.hpp"

#include <algorithm>
#include <cctype>
#include <vector>

namespace Http {

namespace {

struct Header {
    std::string name;  // lower case
    std::string value;
};

std::string Lower(std::string text)
{
    // tolower is undefined for negative values other than EOF, which a plain char above 0x7F can
    // be, hence the cast to unsigned char.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Trim(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Rejects controls, spaces, colons and bytes from 0x7F up. Where char is signed, the high bytes
// are negative and fall under the first comparison instead.
bool IsToken(const std::string& text)
{
    if (text.empty()) return false;
    for (char c : text)
        if (c <= ' ' || c >= 0x7F || c == ':') return false;
    return true;
}

// Works on a copy of the parse so far, so header sizes already filled in survive in the refusal.
Parse Refuse(Parse parse, int status, const std::string& reason)
{
    parse.state = Parse::Refused;
    parse.status = status;
    parse.reason = reason;
    return parse;
}

// The header lines after the request line; false for a line that is not "Name: value".
bool ReadHeaders(const std::string& text, std::size_t from, std::vector<Header>* headers)
{
    while (from < text.size()) {
        // Relies on every line of the text ending in CR LF, which the caller's cut guarantees.
        // With no headers, from already equals the size and the loop is skipped.
        const std::size_t end = text.find("\r\n", from);
        const std::string line = text.substr(from, end - from);
        from = end + 2;
        const std::size_t colon = line.find(':');
        // A space before the colon, or a folded line that starts with a space or tab, fails the
        // token check.
        if (colon == std::string::npos || !IsToken(line.substr(0, colon))) return false;
        const std::string value = Trim(line.substr(colon + 1));
        for (char c : value)
            if (c == '\r' || c == '\n' || c == '\0') return false;
        headers->push_back({Lower(line.substr(0, colon)), value});
    }
    return true;
}

// The pointers lead into the given vector and hold only while it is neither changed nor destroyed.
std::vector<const Header*> Find(const std::vector<Header>& headers, const char* name)
{
    std::vector<const Header*> found;
    for (const Header& header : headers)
        if (header.name == name) found.push_back(&header);
    return found;
}

// Every Content-Length must be the same run of digits; past the limit counts as too large.
// -1: malformed, -2: too large.
long long ContentLength(const std::vector<const Header*>& lengths)
{
    long long length = -1;
    for (const Header* header : lengths) {
        if (header->value.empty()) return -1;
        long long value = 0;
        for (char c : header->value) {
            if (c < '0' || c > '9') return -1;
            value = value * 10 + (c - '0');
            // Checked after each digit, so value never exceeds 2097152 before the next
            // multiplication and cannot overflow, however long the run of digits.
            if (value > static_cast<long long>(MaxBodyBytes)) return -2;
        }
        if (length >= 0 && value != length) return -1;
        length = value;
    }
    return length;
}

// A lone LF or CR among the first count bytes. A CR at the very end is judged once the next
// byte comes.
bool HasBareLineEnd(const std::string& bytes, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) return true;
        if (bytes[i] == '\r' && i + 1 < count && bytes[i + 1] != '\n') return true;
    }
    return false;
}

}  // namespace

Parse ParseRequest(const std::string& bytes, int port)
{
    Parse parse;
    const std::size_t end = bytes.find("\r\n\r\n");
    // Readers that differ on where a line ends differ on where a request ends; refused as soon
    // as it comes rather than when a blank line that may never come does.
    const bool headFound = end != std::string::npos && end + 4 <= MaxHeaderBytes;
    // With the head found, the scan stops at its blank line, so a body may contain lone line
    // feeds.
    if (HasBareLineEnd(bytes, headFound ? end + 4 : std::min(bytes.size(), MaxHeaderBytes)))
        return Refuse(parse, 400, "lines must end in CR LF");
    // A head of exactly MaxHeaderBytes, blank line included, still passes. A longer one is refused
    // even when its end has already arrived.
    if (end == std::string::npos || end + 4 > MaxHeaderBytes) {
        if (bytes.size() >= MaxHeaderBytes) return Refuse(parse, 431, "the request's headers are too long");
        return parse;
    }
    parse.headersComplete = true;
    parse.headerBytes = end + 4;
    const std::string head = bytes.substr(0, end + 2);  // each line ends in CRLF

    const std::size_t lineEnd = head.find("\r\n");
    const std::string requestLine = head.substr(0, lineEnd);
    const std::size_t space1 = requestLine.find(' ');
    // Exactly two spaces are required. In "POST / HTTP/1.1" they are at 4 and 6, so the target is
    // the one character at 5.
    const std::size_t space2 = space1 == std::string::npos ? space1 : requestLine.find(' ', space1 + 1);
    if (space2 == std::string::npos || requestLine.find(' ', space2 + 1) != std::string::npos)
        return Refuse(parse, 400, "malformed request line");
    const std::string method = requestLine.substr(0, space1);
    const std::string target = requestLine.substr(space1 + 1, space2 - space1 - 1);
    const std::string version = requestLine.substr(space2 + 1);
    if (!IsToken(method) || target.empty() || (version != "HTTP/1.1" && version != "HTTP/1.0"))
        return Refuse(parse, 400, "malformed request line");
    std::vector<Header> headers;
    if (!ReadHeaders(head, lineEnd + 2, &headers)) return Refuse(parse, 400, "malformed header line");

    if (method != "POST") return Refuse(parse, 405, "only POST is answered");
    if (target != "/") return Refuse(parse, 404, "only / is answered");
    // A web page in the user's browser may reach a loopback port too: what a browser adds
    // to a cross-site request, or to one whose host name was rebound to 127.0.0.1, is refused.
    if (!Find(headers, "origin").empty()) return Refuse(parse, 403, "requests from web pages are refused");
    const std::vector<const Header*> hosts = Find(headers, "host");
    const std::string portText = ":" + std::to_string(port);
    // The port is part of the match: with port 8080, "localhost:8080" passes and plain "localhost"
    // does not. A missing or repeated Host is refused too.
    if (hosts.size() != 1 ||
        (Lower(hosts[0]->value) != "127.0.0.1" + portText && Lower(hosts[0]->value) != "localhost" + portText))
        return Refuse(parse, 403, "the Host header must be 127.0.0.1" + portText + " or localhost" + portText);
    const std::vector<const Header*> lengths = Find(headers, "content-length");
    if (!Find(headers, "transfer-encoding").empty()) {
        // Both at once is how requests are smuggled past a reader that trusts the other.
        if (!lengths.empty()) return Refuse(parse, 400, "Content-Length and Transfer-Encoding together");
        // Chunked bodies are not decoded, so Content-Length is the only way to know where a body
        // ends.
        return Refuse(parse, 411, "a Content-Length is required");
    }
    // Must come before ContentLength, which returns -1 for an empty list and would turn this 411
    // into a 400.
    if (lengths.empty()) return Refuse(parse, 411, "a Content-Length is required");
    const long long length = ContentLength(lengths);
    if (length == -2) return Refuse(parse, 413, "the body is over " + std::to_string(MaxBodyBytes) + " bytes");
    if (length < 0) return Refuse(parse, 400, "malformed Content-Length");
    const std::vector<const Header*> types = Find(headers, "content-type");
    // Parameters are cut off at the semicolon, so "application/json; charset=utf-8" is accepted.
    if (types.size() != 1 || Lower(Trim(types[0]->value.substr(0, types[0]->value.find(';')))) != "application/json")
        return Refuse(parse, 415, "the Content-Type must be application/json");

    parse.contentLength = static_cast<std::size_t>(length);
    for (const Header* expect : Find(headers, "expect"))
        parse.expectContinue = parse.expectContinue || Lower(expect->value) == "100-continue";
    for (const Header* connection : Find(headers, "connection"))
        if (Lower(connection->value) == "close") parse.keepAlive = false;
    // HTTP/1.0 closes after the response whatever its Connection header says.
    if (version == "HTTP/1.0") parse.keepAlive = false;
    // The subtraction cannot wrap, since the whole head is in the buffer. The state is still
    // NeedMore here, but the lengths are set for BytesToRead.
    if (bytes.size() - parse.headerBytes < parse.contentLength) return parse;
    parse.state = Parse::Accepted;
    parse.body = bytes.substr(parse.headerBytes, parse.contentLength);
    // Bytes past this point belong to a following request: 200 header bytes and a body of 50
    // consume 250 of a buffer of 300.
    parse.consumed = parse.headerBytes + parse.contentLength;
    return parse;
}

std::size_t BytesToRead(const std::string& buffered, const Parse& parse)
{
    if (parse.state != Parse::NeedMore) return 0;
    if (!parse.headersComplete) return MaxHeaderBytes > buffered.size() ? MaxHeaderBytes - buffered.size() : 0;
    // Stops the read at the end of this body: 200 header bytes and a body of 50 with 230 buffered
    // leave 20 to read.
    const std::size_t needed = parse.headerBytes + parse.contentLength;
    return needed > buffered.size() ? needed - buffered.size() : 0;
}

const char* StatusText(int status)
{
    switch (status) {
        case 100: return "Continue";
        case 200: return "OK";
        case 400: return "Bad Request";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 408: return "Request Timeout";
        case 411: return "Length Required";
        case 413: return "Content Too Large";
        case 415: return "Unsupported Media Type";
        case 431: return "Request Header Fields Too Large";
        default: return "Error";
    }
}

std::string FormatResponse(int status, const std::string& contentType, const std::string& body, bool close)
{
    std::string response = "HTTP/1.1 " + std::to_string(status) + " " + StatusText(status) + "\r\n";
    response += "Content-Type: " + contentType + "\r\n";
    response += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    // HTTP requires a 405 response to list the methods that are allowed.
    if (status == 405) response += "Allow: POST\r\n";
    if (close) response += "Connection: close\r\n";
    return response + "\r\n" + body;
}

}  // namespace Http
