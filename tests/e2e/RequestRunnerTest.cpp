// Requests of the host's JSON interface through the runner: --request, and HTTP POSTs to --serve.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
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
    // SIGTERM; the exit code.
    int Stop()
    {
        stopped_ = true;
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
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

}  // namespace
