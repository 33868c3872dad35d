#include "Listener.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <iostream>

#include "HttpRequest.hpp"

namespace Runner {

namespace {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::milliseconds;

// The stop signals interrupt a wait at once; this is how often a wait looks at the flag anyway.
constexpr Milliseconds StopCheck{150};

volatile std::sig_atomic_t g_stop = 0;

void OnStop(int) { g_stop = 1; }

enum class Waited { Ready, TimedOut, Stopped };

// The stop signals reach the process only inside ppoll: one that came while the add-on was
// answering is taken by the next wait, and no socket call ever blocks outside one.
Waited WaitFor(int socket, short events, Clock::time_point deadline, const sigset_t& waitMask)
{
    while (g_stop == 0) {
        const Clock::duration left = deadline - Clock::now();
        if (left <= Clock::duration::zero()) return Waited::TimedOut;
        const auto slice = std::chrono::duration_cast<std::chrono::nanoseconds>(
            std::min<Clock::duration>(left, StopCheck));
        const timespec timeout = {static_cast<time_t>(slice.count() / 1000000000),
                                  static_cast<long>(slice.count() % 1000000000)};
        pollfd wait = {socket, events, 0};
        if (ppoll(&wait, 1, &timeout, &waitMask) > 0) return Waited::Ready;
    }
    return Waited::Stopped;
}

struct Connection {
    int socket;
    int port;
    const ServeLimits& limits;
    const sigset_t& waitMask;
};

// A client that stops taking the answer is given up on, as one that stops sending is.
bool SendAll(const Connection& connection, const std::string& bytes)
{
    const Clock::time_point deadline = Clock::now() + Milliseconds(connection.limits.requestMs);
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n =
            send(connection.socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return false;
        const Clock::time_point silent = Clock::now() + Milliseconds(connection.limits.silenceMs);
        if (WaitFor(connection.socket, POLLOUT, std::min(deadline, silent), connection.waitMask) != Waited::Ready)
            return false;
    }
    return true;
}

// The connection is closed afterwards. Closing on bytes not yet read resets it, which can
// throw the refusal away before the client reads it: what the client still sends is read and
// dropped for a moment first.
void Refuse(const Connection& connection, int status, const std::string& reason)
{
    if (!SendAll(connection, Http::FormatResponse(status, "text/plain; charset=utf-8", reason + "\n", true))) return;
    shutdown(connection.socket, SHUT_WR);
    const Clock::time_point deadline =
        Clock::now() + std::min(Milliseconds(1000), Milliseconds(connection.limits.silenceMs));
    std::size_t dropped = 0;
    while (dropped < Http::MaxHeaderBytes &&
           WaitFor(connection.socket, POLLIN, deadline, connection.waitMask) == Waited::Ready) {
        char chunk[4096];
        const ssize_t n = recv(connection.socket, chunk, sizeof chunk, MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        if (n <= 0) return;
        dropped += static_cast<std::size_t>(n);
    }
}

// Requests of one connection in turn, until it closes, falls silent, runs out of time, is
// refused or asks to close, or the run is stopped.
void ServeConnection(const Connection& connection, const std::function<std::string(const std::string&)>& answer)
{
    const ServeLimits& limits = connection.limits;
    std::string buffer;
    bool continueSent = false;
    Clock::time_point requestStart = Clock::now();
    while (g_stop == 0) {
        const Http::Parse parse = Http::ParseRequest(buffer, connection.port);
        if (parse.state == Http::Parse::Refused) {
            Refuse(connection, parse.status, parse.reason);
            return;
        }
        if (parse.state == Http::Parse::Accepted) {
            const std::string reply = answer(parse.body);
            if (!SendAll(connection, Http::FormatResponse(200, "application/json", reply, !parse.keepAlive)) ||
                !parse.keepAlive)
                return;
            buffer.erase(0, parse.consumed);
            continueSent = false;
            requestStart = Clock::now();  // a pipelined request's time starts once the one before is answered
            continue;
        }
        if (parse.headersComplete && parse.expectContinue && !continueSent) {
            if (!SendAll(connection, "HTTP/1.1 100 Continue\r\n\r\n")) return;
            continueSent = true;
        }
        // Every byte restarts the silence, never the request's own time.
        const bool inRequest = !buffer.empty();
        const Clock::time_point silent = Clock::now() + Milliseconds(limits.silenceMs);
        const Clock::time_point late = requestStart + Milliseconds(limits.requestMs);
        const Waited waited =
            WaitFor(connection.socket, POLLIN, inRequest ? std::min(silent, late) : silent, connection.waitMask);
        if (waited == Waited::Stopped) return;
        if (waited == Waited::TimedOut) {
            // Between requests a quiet connection just closes; within one the client hears why.
            if (inRequest)
                Refuse(connection, 408,
                       Clock::now() >= late
                           ? "the request took over " + std::to_string(limits.requestMs) + " ms"
                           : "the client sent nothing for " + std::to_string(limits.silenceMs) + " ms");
            return;
        }
        char chunk[65536];
        const std::size_t want = std::min(Http::BytesToRead(buffer, parse), sizeof chunk);
        const ssize_t n = recv(connection.socket, chunk, want, MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        if (n <= 0) return;
        if (buffer.empty()) requestStart = Clock::now();
        buffer.append(chunk, static_cast<std::size_t>(n));
    }
}

}  // namespace

bool OpenListener(int port, Listener* listener, std::string* error)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        *error = std::string("cannot open a socket: ") + std::strerror(errno);
        return false;
    }
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);  // never another interface
    socklen_t length = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 16) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        *error = "cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(errno);
        close(fd);
        return false;
    }
    listener->socket = fd;
    listener->port = ntohs(address.sin_port);
    return true;
}

void Serve(Listener& listener, const ServeLimits& limits, const std::function<std::string(const std::string&)>& answer)
{
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    sigset_t previous;
    sigprocmask(SIG_BLOCK, &stops, &previous);
    struct sigaction action {};
    action.sa_handler = OnStop;  // no SA_RESTART: ppoll returns at once
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigset_t waitMask = previous;
    sigdelset(&waitMask, SIGINT);
    sigdelset(&waitMask, SIGTERM);

    std::cerr << "listening: http://127.0.0.1:" << listener.port << "/" << std::endl;
    while (g_stop == 0) {
        if (WaitFor(listener.socket, POLLIN, Clock::time_point::max(), waitMask) != Waited::Ready) continue;
        const int client = accept4(listener.socket, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client < 0) continue;
        ServeConnection({client, listener.port, limits, waitMask}, answer);
        close(client);
    }
    close(listener.socket);
    listener.socket = -1;
}

}  // namespace Runner
