#pragma once
// --serve: the loopback listener that answers JSON requests over HTTP.
#include <functional>
#include <string>

namespace Runner {

struct Listener {
    int socket = -1;
    int port = 0;
};

// How long a connection may keep the one-connection listener waiting (--serve-limits).
struct ServeLimits {
    int silenceMs = 10000;  // no byte moved either way
    int requestMs = 10000;  // one request from its first byte to its last, and its answer's sending
};

// Binds 127.0.0.1:port (0: a free port) and listens. False with the system's reason.
bool OpenListener(int port, Listener* listener, std::string* error);

// Announces the listener on standard error, then answers each accepted request's body with
// answer(body) until SIGINT or SIGTERM, whatever a client does; closes the listener.
void Serve(Listener& listener, const ServeLimits& limits, const std::function<std::string(const std::string&)>& answer);

}  // namespace Runner
