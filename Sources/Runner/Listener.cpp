#include "Listener.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>

#include "HttpRequest.hpp"

namespace Runner {

namespace {

constexpr int SilenceMs = 10000;

volatile std::sig_atomic_t g_stop = 0;

void OnStop(int) { g_stop = 1; }

bool SendAll(int client, const std::string& bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = send(client, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// Requests of one connection in turn, until it closes, falls silent, is refused or asks to
// close, or the run is stopped. The stop signals reach the process only inside ppoll.
void ServeConnection(int client, int port, const sigset_t& waitMask,
                     const std::function<std::string(const std::string&)>& answer)
{
    std::string buffer;
    bool continueSent = false;
    while (g_stop == 0) {
        const Http::Parse parse = Http::ParseRequest(buffer, port);
        if (parse.state == Http::Parse::Refused) {
            SendAll(client, Http::FormatResponse(parse.status, "text/plain; charset=utf-8", parse.reason + "\n", true));
            return;
        }
        if (parse.state == Http::Parse::Accepted) {
            const std::string reply = answer(parse.body);
            if (!SendAll(client, Http::FormatResponse(200, "application/json", reply, !parse.keepAlive)) ||
                !parse.keepAlive)
                return;
            buffer.erase(0, parse.consumed);
            continueSent = false;
            continue;
        }
        if (parse.headersComplete && parse.expectContinue && !continueSent) {
            if (!SendAll(client, "HTTP/1.1 100 Continue\r\n\r\n")) return;
            continueSent = true;
        }
        pollfd wait = {client, POLLIN, 0};
        const timespec silence = {SilenceMs / 1000, 0};
        const int ready = ppoll(&wait, 1, &silence, &waitMask);
        if (ready == 0) return;
        if (ready < 0) continue;
        char chunk[65536];
        const std::size_t want = std::min(Http::BytesToRead(buffer, parse), sizeof chunk);
        const ssize_t n = recv(client, chunk, want, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        buffer.append(chunk, static_cast<std::size_t>(n));
    }
}

}  // namespace

bool OpenListener(int port, Listener* listener, std::string* error)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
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

void Serve(Listener& listener, const std::function<std::string(const std::string&)>& answer)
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
        pollfd wait = {listener.socket, POLLIN, 0};
        if (ppoll(&wait, 1, nullptr, &waitMask) <= 0) continue;
        const int client = accept4(listener.socket, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        ServeConnection(client, listener.port, waitMask, answer);
        close(client);
    }
    close(listener.socket);
    listener.socket = -1;
}

}  // namespace Runner
