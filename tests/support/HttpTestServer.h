// A tiny real HTTP/1.1 server on 127.0.0.1 for tests. It serves on a background thread, records
// every request exactly as it arrived (raw request target included) and answers with whatever the
// test chose: a status and body, an answer after a delay, no answer at all (the connection is
// accepted, the request read, and then held open until the server stops or the client leaves), or
// an endless body (a 200 without a length, then bytes until the client leaves).
// Every connection is closed after one answer ("Connection: close").
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace cb::test {

struct HttpTestRequest {
    std::string method;
    std::string target;  // the raw request target, byte for byte ("/log/?data=a%7Cb")
    std::string path;    // the target up to "?"
    std::string query;   // the target after "?", still percent-encoded
    std::string version;
    std::vector<std::pair<std::string, std::string>> headers;  // names as sent
    std::string body;

    // First header of that name (case-insensitive), or empty.
    std::string Header(std::string_view name) const;
};

struct HttpTestReply {
    int status = 200;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;  // extra headers, e.g. Location
    int delayMs = 0;                                           // wait this long before answering
    bool neverAnswer = false;  // read the request, then hold the connection without answering
    bool endlessBody = false;  // answer 200 without a length and send bytes until the client leaves

    static HttpTestReply Answer(int status, std::string body = {},
                                std::vector<std::pair<std::string, std::string>> headers = {}) {
        HttpTestReply reply;
        reply.status = status;
        reply.body = std::move(body);
        reply.headers = std::move(headers);
        return reply;
    }
    static HttpTestReply Delayed(int delayMs, int status, std::string body = {}) {
        HttpTestReply reply = Answer(status, std::move(body));
        reply.delayMs = delayMs;
        return reply;
    }
    static HttpTestReply Never() {
        HttpTestReply reply;
        reply.neverAnswer = true;
        return reply;
    }
    static HttpTestReply Endless() {
        HttpTestReply reply;
        reply.endlessBody = true;
        return reply;
    }
};

class HttpTestServer {
public:
    HttpTestServer();  // listens on a free port of 127.0.0.1 at once
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    std::uint16_t Port() const { return _port; }
    // "http://127.0.0.1:<port>" followed by the target.
    std::string Url(std::string_view target = "/") const;

    // The reply for every path without its own reply (at first: 200 with an empty body).
    void SetReply(HttpTestReply reply);
    // The reply for one path (the target without its query).
    void SetReply(const std::string& path, HttpTestReply reply);

    std::vector<HttpTestRequest> Requests() const;
    std::size_t RequestCount() const;
    std::size_t AnsweredCount() const;  // answers the server has started to send
    // Wait until at least this many requests have been read / answered; false when the limit
    // passes first. The limit only guards against a hang; tests never assert on time.
    bool WaitForRequests(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(20)) const;
    bool WaitForAnswers(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(20)) const;

    // Closes every connection (held ones included) and stops the server; the destructor calls it.
    void Stop();

private:
    void AcceptLoop();
    void Serve(int fd);
    HttpTestReply ReplyFor(const std::string& path) const;
    bool WaitForStop(int fd, int timeoutMs) const;

    int _listenFd = -1;
    int _wakeRead = -1;
    int _wakeWrite = -1;
    std::uint16_t _port = 0;
    bool _stopped = false;

    mutable std::mutex _mutex;
    mutable std::condition_variable _changed;
    HttpTestReply _defaultReply;
    std::map<std::string, HttpTestReply> _replies;
    std::vector<HttpTestRequest> _requests;
    std::size_t _answered = 0;

    std::thread _acceptThread;
    std::vector<std::thread> _connections;  // guarded by _mutex
};

// A port of 127.0.0.1 that is bound but not listening while this object lives, so a connection
// to it is refused at once and nothing else can take the port meanwhile.
class ClosedPort {
public:
    ClosedPort();
    ~ClosedPort();
    ClosedPort(const ClosedPort&) = delete;
    ClosedPort& operator=(const ClosedPort&) = delete;

    std::uint16_t Port() const { return _port; }
    std::string Url(std::string_view target = "/") const;

private:
    int _fd = -1;
    std::uint16_t _port = 0;
};

// Decodes %XX escapes (and nothing else; "+" stays "+"). Bad escapes are kept as they are.
std::string PercentDecode(std::string_view text);

}  // namespace cb::test
