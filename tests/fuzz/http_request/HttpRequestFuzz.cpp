// Input: the first two bytes are the listener's port (little endian), the third how many bytes
// each read takes (0: 1); the rest is what a client sends.
// Property: read as the listener reads it (Http::BytesToRead per step, at most the chunk size),
// a request never takes more than the header limit before its headers are accepted, nor more
// than its Content-Length after; a refusal depends on the headers alone (the same bytes cut
// after the headers are refused the same way); an accepted body is exactly Content-Length
// long and is the bytes after the headers, and its headers' lines all end in CR LF; reading
// all at once gives the same outcome.
#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <string>

#include "../FuzzInput.hpp"
#include "HttpRequest.hpp"

namespace {

std::string Describe(const Http::Parse& parse)
{
    return std::to_string(parse.state) + " " + std::to_string(parse.status) + " " + parse.reason + " " +
           std::to_string(parse.body.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::Input input(data, size);
    const int port = input.Take<uint16_t>();
    const uint8_t step = input.Take<uint8_t>();
    const size_t chunk = step == 0 ? 1 : step;
    const std::string sent = input.Rest();

    std::string buffered;
    Http::Parse parse = Http::ParseRequest(buffered, port);
    while (parse.state == Http::Parse::NeedMore && buffered.size() < sent.size()) {
        const size_t allowed = Http::BytesToRead(buffered, parse);
        if (allowed == 0) Fuzz::Fail("the listener stopped reading a request it waits for", sent, Describe(parse));
        const size_t take = std::min({allowed, chunk, sent.size() - buffered.size()});
        buffered += sent.substr(buffered.size(), take);
        parse = Http::ParseRequest(buffered, port);
    }
    const size_t limit = parse.headersComplete ? parse.headerBytes + parse.contentLength : Http::MaxHeaderBytes;
    if (buffered.size() > std::max(limit, Http::MaxHeaderBytes))
        Fuzz::Fail("more was read than the request may hold", sent, Describe(parse));
    if (parse.headersComplete && parse.headerBytes > Http::MaxHeaderBytes)
        Fuzz::Fail("headers past the limit were accepted", sent, Describe(parse));

    if (parse.state == Http::Parse::Accepted) {
        if (parse.body.size() != parse.contentLength || parse.contentLength > Http::MaxBodyBytes ||
            parse.body != buffered.substr(parse.headerBytes, parse.contentLength) ||
            parse.consumed != parse.headerBytes + parse.contentLength)
            Fuzz::Fail("the accepted body is not the Content-Length bytes after the headers", sent, Describe(parse));
        for (size_t i = 0; i < parse.headerBytes; ++i)
            if ((buffered[i] == '\n') != (i > 0 && buffered[i - 1] == '\r'))
                Fuzz::Fail("an accepted request has a line not ended by CR LF", sent, Describe(parse));
    }
    if (parse.state == Http::Parse::Refused && parse.headersComplete) {
        const Http::Parse headersOnly = Http::ParseRequest(buffered.substr(0, parse.headerBytes), port);
        if (headersOnly.state != Http::Parse::Refused || headersOnly.status != parse.status)
            Fuzz::Fail("a refusal looked past the headers", sent, Describe(headersOnly));
    }
    const Http::Parse whole = Http::ParseRequest(sent, port);
    if (parse.state != Http::Parse::NeedMore &&
        (whole.state != parse.state || whole.status != parse.status || whole.body != parse.body))
        Fuzz::Fail("reading in pieces changed the outcome", Describe(parse), Describe(whole));
    return 0;
}
