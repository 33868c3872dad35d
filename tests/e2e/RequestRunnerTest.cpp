// Requests of the host's JSON interface through the runner: --request, and HTTP POSTs to --serve.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>
#include <string>
#include <vector>

#include "RunQuillmark.hpp"
#include "TestHost.hpp"

namespace {

using TestHost::RunQuillmark;
using TestHost::RunResult;
using TestHost::ShellQuote;

const std::string UnknownCommand =
    R"({"command":"API.ExecuteAddOnCommand","parameters":{"addOnCommandId":)"
    R"({"commandNamespace":"QuillmarkCommand","commandName":"NoSuchCommand"}}})";
// Its start; the rest names what was not found.
const std::string UnknownCommandReply = R"({"succeeded":false,"error":{"code":-2130313113,"message":"no add-on command )";

// The reply is the last line of standard output; start-up's report lines come before it.
std::string LastLine(const std::string& out)
{
    const std::size_t end = out.size() > 0 && out.back() == '\n' ? out.size() - 1 : out.size();
    const std::size_t start = out.rfind('\n', end == 0 ? 0 : end - 1);
    return out.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1));
}

TEST(RequestRunner, RequestInlineAndFromAFileGiveTheSameOneLineReply)
{
    const std::string dir = TestHost::MakeTempDir();
    TestHost::WriteFile(dir + "/request.json", "{\n  \"command\": \"API.GetProductInfo\"\n}\n");
    struct Case {
        std::string request;
        std::string reply;  // its start
    };
    const Case cases[] = {
        {"{\"command\":\"API.GetProductInfo\"}", R"({"succeeded":false,"error":{"code":-2130312313,)"},
        {"@" + dir + "/request.json", R"({"succeeded":false,"error":{"code":-2130312313,)"},
        {"{\"command\":", R"({"succeeded":false,"error":{"code":-2130313112,"message":"the request is not JSON)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        const RunResult r = RunQuillmark({"--user-folder", dir, "--request", c.request});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(LastLine(r.out).compare(0, c.reply.size(), c.reply), 0) << r.out;
    }
    // An add-on command the add-on's namespace does not hold: the interface's reply.
    const RunResult unknown = RunQuillmark({"--user-folder", dir, "--request", UnknownCommand});
    EXPECT_EQ(LastLine(unknown.out).compare(0, UnknownCommandReply.size(), UnknownCommandReply), 0) << unknown.out;

    const RunResult missing = RunQuillmark({"--user-folder", dir, "--request", "@" + dir + "/missing.json"});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_EQ(missing.out, "");
    EXPECT_NE(missing.err.find("missing.json: cannot open the file"), std::string::npos) << missing.err;
}

// A runner started with --serve 0 in the background, its standard error read up to the
// "listening:" line.
class Server {
public:
    explicit Server(const std::vector<std::string>& args)
    {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(pipeEnds[1], 2);
            close(pipeEnds[0]);
            std::freopen("/dev/null", "w", stdout);
            std::vector<char*> argv = {const_cast<char*>(QUILLMARK_RUNNER_PATH)};
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(QUILLMARK_RUNNER_PATH, argv.data());
            _exit(127);
        }
        close(pipeEnds[1]);
        err_ = fdopen(pipeEnds[0], "r");
        char line[512];
        while (err_ != nullptr && std::fgets(line, sizeof line, err_) != nullptr) {
            const std::string text = line;
            const std::string prefix = "listening: http://127.0.0.1:";
            if (text.compare(0, prefix.size(), prefix) != 0) continue;
            port_ = std::stoi(text.substr(prefix.size()));
            break;
        }
    }
    ~Server()
    {
        if (pid_ > 0 && !stopped_) Stop();
        if (err_ != nullptr) std::fclose(err_);
    }
    int Port() const { return port_; }
    // The signal (SIGTERM by default); the exit code, or -1 when the runner did not end within
    // a generous while (it is then killed).
    int Stop(int signal = SIGTERM)
    {
        stopped_ = true;
        kill(pid_, signal);
        int status = 0;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > giveUp) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    int port_ = 0;
    bool stopped_ = false;
    std::FILE* err_ = nullptr;
};

struct Response {
    int status = 0;
    std::string body;
};

// One POST (or what curlArgs make of it) through curl.
Response Curl(const std::string& url, const std::vector<std::string>& curlArgs)
{
    const std::string dir = TestHost::MakeTempDir();
    std::string command = "curl -s --max-time 20 -o " + ShellQuote(dir + "/body") + " -w '%{http_code}'";
    for (const std::string& a : curlArgs) command += " " + ShellQuote(a);
    command += " " + ShellQuote(url) + " >" + ShellQuote(dir + "/status");
    std::system(command.c_str());
    Response response;
    const std::string status = TestHost::ReadFile(dir + "/status");
    response.status = status.empty() ? 0 : std::stoi(status);
    response.body = TestHost::ReadFile(dir + "/body");
    return response;
}

TEST(RequestRunner, ServeAnswersPostsRefusesTheRestAndWritesOutOnSigterm)
{
    const std::string dir = TestHost::MakeTempDir();
    Server server({TestHost::FixturePath("minimal.json"), "--clock", "0", "--user-folder", dir, "--out",
                   dir + "/out.json", "--serve", "0"});
    ASSERT_GT(server.Port(), 0);
    const std::string port = std::to_string(server.Port());
    const std::string url = "http://127.0.0.1:" + port + "/";
    const std::string json = "Content-Type: application/json";
    struct Case {
        const char* what;
        std::string url;
        std::vector<std::string> curlArgs;
        int status;
        std::string body;  // its start
    };
    const auto request = [](const char* name, const char* parameters) {
        return std::string(R"({"command":"API.ExecuteAddOnCommand","parameters":{"addOnCommandId":)") +
               R"({"commandNamespace":"QuillmarkCommand","commandName":")" + name +
               R"("},"addOnCommandParameters":)" + parameters + "}}";
    };
    const Case cases[] = {
        {"Health", url, {"-H", json, "-d", request("Health", "{}")}, 200,
         R"({"succeeded":true,"result":{"addOnCommandResponse":{"status":"ok","version":"Quillmark addon 2.01: ",)"
         R"("addon":"Quillmark","projectName":"untitled"}}})"},
        {"Spec", url, {"-H", json, "-d", request("Spec", R"({"placementPoint":{"x":0,"y":0}})")}, 200,
         R"({"succeeded":true,"result":{"addOnCommandResponse":{"status":")"},
        {"a request", url, {"-H", json, "-d", UnknownCommand}, 200, UnknownCommandReply},
        {"localhost", "http://localhost:" + port + "/", {"-H", json + "; charset=utf-8", "-d", UnknownCommand}, 200,
         UnknownCommandReply},
        {"a JSON-level error", url, {"-H", json, "-d", "{"}, 200, R"({"succeeded":false,"error":{"code":-2130313112,)"},
        {"too large", url, {"-H", json, "-H", "Content-Length: 2097153", "-d", "{}"}, 413, "the body is over"},
        {"no Content-Length", url, {"-H", json, "-H", "Transfer-Encoding: chunked", "-d", "{}"}, 411, "a Content-Length"},
        {"GET", url, {}, 405, "only POST"},
        {"another path", url + "commands", {"-H", json, "-d", "{}"}, 404, "only /"},
        {"another type", url, {"-H", "Content-Type: text/plain", "-d", "{}"}, 415, "the Content-Type"},
        {"a web page", url, {"-H", json, "-H", "Origin: http://example.com", "-d", "{}"}, 403, "requests from web pages"},
        {"rebound host", url, {"-H", json, "-H", "Host: example.com:" + port, "-d", "{}"}, 403, "the Host header"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Response response = Curl(c.url, c.curlArgs);
        EXPECT_EQ(response.status, c.status);
        EXPECT_EQ(response.body.compare(0, c.body.size(), c.body), 0) << response.body;
    }
    EXPECT_FALSE(TestHost::FileExists(dir + "/out.json"));
    EXPECT_EQ(server.Stop(), 0);
    EXPECT_NE(TestHost::ReadFile(dir + "/out.json").find("\"elements\""), std::string::npos);
}

// A raw loopback connection, for clients curl will not play: ones that never read, dawdle or
// end lines in a bare LF.
class Client {
public:
    // receiveBuffer > 0 shrinks the client's receive buffer, so answers back up sooner.
    explicit Client(int port, int receiveBuffer = 0)
    {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (receiveBuffer > 0) setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            close(fd_);
            fd_ = -1;
        }
        if (fd_ >= 0) fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
    }
    ~Client()
    {
        if (fd_ >= 0) close(fd_);
    }
    bool Connected() const { return fd_ >= 0; }
    // Sends what it can without waiting; how many bytes went.
    std::size_t SendSome(const std::string& bytes)
    {
        const ssize_t n = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        return n > 0 ? static_cast<std::size_t>(n) : 0;
    }
    // True when the socket takes more within ms.
    bool Writable(int ms)
    {
        pollfd wait = {fd_, POLLOUT, 0};
        return poll(&wait, 1, ms) > 0;
    }
    // The runner answered or closed: something to read, or the end.
    bool Readable()
    {
        pollfd wait = {fd_, POLLIN, 0};
        return poll(&wait, 1, 0) > 0;
    }
    // Everything up to the runner's close, waiting at most seconds; empty when it never came.
    std::string ReadToClose(int seconds)
    {
        std::string read;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < giveUp) {
            pollfd wait = {fd_, POLLIN, 0};
            if (poll(&wait, 1, 100) <= 0) continue;
            char chunk[4096];
            const ssize_t n = recv(fd_, chunk, sizeof chunk, 0);
            if (n <= 0) return read;
            read.append(chunk, static_cast<std::size_t>(n));
        }
        return std::string();
    }

private:
    int fd_ = -1;
};

std::string HealthRequest(int port)
{
    const std::string body = R"({"command":"API.ExecuteAddOnCommand","parameters":{"addOnCommandId":)"
                             R"({"commandNamespace":"QuillmarkCommand","commandName":"Health"}}})";
    return "POST / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
           "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
           body;
}

// A client that pipelines requests and never reads their answers leaves the runner waiting
// to send; the stop signals still end it, and the project is written.
TEST(RequestRunner, ServeEndsOnAStopSignalWhileAClientNeverReads)
{
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGINT");
        const std::string dir = TestHost::MakeTempDir();
        // Limits far off: only the signal can end the wait.
        Server server({TestHost::FixturePath("minimal.json"), "--clock", "0", "--user-folder", dir, "--out",
                       dir + "/out.json", "--serve", "0", "--serve-limits", "600000,600000"});
        ASSERT_GT(server.Port(), 0);
        Client client(server.Port(), 4096);
        ASSERT_TRUE(client.Connected());
        const std::string request = HealthRequest(server.Port());
        std::string pending;
        bool stalled = false;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!stalled && std::chrono::steady_clock::now() < giveUp) {
            if (pending.empty()) pending = request;
            pending.erase(0, client.SendSome(pending));
            // The runner has stopped taking requests: its answers fill every buffer between.
            if (!pending.empty() && !client.Writable(1000)) stalled = true;
        }
        ASSERT_TRUE(stalled);
        EXPECT_EQ(server.Stop(signal), 0);
        EXPECT_NE(TestHost::ReadFile(dir + "/out.json").find("\"elements\""), std::string::npos);
    }
}

// Each byte restarts the silence, never the request's own time: a client that dribbles its
// head in is answered 408 and the listener is free for the next.
TEST(RequestRunner, ServeGivesUpOnARequestThatTakesTooLongOrFallsSilent)
{
    struct Case {
        const char* what;
        const char* limits;
        std::size_t bytes;  // sent one by one, then nothing more
        std::string reason;
    };
    const Case cases[] = {
        {"a byte at a time", "3000,1500", std::string::npos, "the request took over 1500 ms"},
        {"half a head, then silence", "1000,600000", 20, "the client sent nothing for 1000 ms"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = TestHost::MakeTempDir();
        Server server({TestHost::FixturePath("minimal.json"), "--clock", "0", "--user-folder", dir, "--serve", "0",
                       "--serve-limits", c.limits});
        ASSERT_GT(server.Port(), 0);
        const std::string request = HealthRequest(server.Port());
        Client client(server.Port());
        ASSERT_TRUE(client.Connected());
        std::size_t sent = 0;
        while (sent < std::min(c.bytes, request.size()) && !client.Readable()) {
            sent += client.SendSome(request.substr(sent, 1));
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        EXPECT_LT(sent, request.size()) << "the whole request went in";
        const std::string response = client.ReadToClose(30);
        EXPECT_EQ(response.compare(0, 30, "HTTP/1.1 408 Request Timeout\r\n"), 0) << response;
        EXPECT_NE(response.find(c.reason), std::string::npos) << response;

        const Response next = Curl("http://127.0.0.1:" + std::to_string(server.Port()) + "/",
                                   {"-H", "Content-Type: application/json", "-d", UnknownCommand});
        EXPECT_EQ(next.status, 200);
        EXPECT_EQ(server.Stop(), 0);
    }
}

// A line end other than CR LF is refused as soon as it arrives, not when a blank line that
// may never come does.
TEST(RequestRunner, ServeRefusesBareLineEndsAtOnce)
{
    const std::string dir = TestHost::MakeTempDir();
    Server server({TestHost::FixturePath("minimal.json"), "--clock", "0", "--user-folder", dir, "--serve", "0",
                   "--serve-limits", "600000,600000"});
    ASSERT_GT(server.Port(), 0);
    const std::string host = "Host: 127.0.0.1:" + std::to_string(server.Port());
    struct Case {
        const char* what;
        std::string sent;
    };
    const Case cases[] = {
        {"the request line", "POST / HTTP/1.1\n"},
        {"a header line", "POST / HTTP/1.1\r\n" + host + "\nContent-Type: application/json\r\n"},
        {"the blank line", "POST / HTTP/1.1\r\n" + host + "\r\nContent-Length: 2\r\n\n{}"},
        {"a bare CR", "POST / HTTP/1.1\r" + host},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Client client(server.Port());
        ASSERT_TRUE(client.Connected());
        ASSERT_EQ(client.SendSome(c.sent), c.sent.size());
        const std::string response = client.ReadToClose(30);
        EXPECT_EQ(response.compare(0, 26, "HTTP/1.1 400 Bad Request\r\n"), 0) << response;
        EXPECT_NE(response.find("lines must end in CR LF"), std::string::npos) << response;
    }
    EXPECT_EQ(server.Stop(), 0);
}

}  // namespace
