#pragma once
// The listener's reading of one HTTP/1.1 request: bytes in, a request or a refusal out. Pure,
// so the listener and the fuzzer read requests the same way.
#include <cstddef>
#include <string>

namespace Http {

constexpr std::size_t MaxBodyBytes = 2097152;
// The request line and the headers together; a request's headers are a few hundred bytes.
constexpr std::size_t MaxHeaderBytes = 16384;

struct Parse {
    enum State { NeedMore, Accepted, Refused };
    State state = NeedMore;
    // Once the headers are complete: where the body starts and how long it is.
    bool headersComplete = false;
    std::size_t headerBytes = 0;
    std::size_t contentLength = 0;
    bool expectContinue = false;  // the client waits for "100 Continue" before the body
    bool keepAlive = true;
    // Accepted: the body, and the bytes the request took (headers and body).
    std::string body;
    std::size_t consumed = 0;
    // Refused: the status and why.
    int status = 0;
    std::string reason;
};

// Reads the request at the start of the bytes. It is refused from its headers alone, before
// any of the body is looked at; port is the listener's, which the Host header must name.
Parse ParseRequest(const std::string& bytes, int port);

// How many more bytes the listener may read after parsing what it holds: up to the header
// limit while the headers are incomplete, then no more than the rest of the body.
std::size_t BytesToRead(const std::string& buffered, const Parse& parse);

// A response with a body; "Connection: close" when the listener closes afterwards.
std::string FormatResponse(int status, const std::string& contentType, const std::string& body, bool close);
const char* StatusText(int status);

}  // namespace Http
