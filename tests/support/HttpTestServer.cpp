/*
 * A small HTTP server on the loopback address that records each well-formed request and answers it
 * with a prepared reply. One thread accepts connections and gives each its own thread, which reads
 * a single request, picks the reply by path, records the request, sends the answer and closes.
 * Replies, requests, the answer count and the thread list share one mutex, and a condition
 * variable wakes tests waiting on the counts. Blocking waits go through WaitOn, which also watches
 * a pipe that Stop writes to, so an idle or delayed connection ends promptly. ClosedPort and
 * PercentDecode are separate helpers.
 */
#include "support/HttpTestServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <stdexcept>

namespace cb::test {

namespace {

constexpr std::size_t kMaxHeaderBytes = 64 * 1024;

enum class Wake { Timeout, Readable, Stop };

// Waits for the socket to become readable (fd < 0: only for the time), for the stop signal, or
// for the time to pass (timeoutMs < 0: no time limit).
Wake WaitOn(int fd, int wakeFd, int timeoutMs) {
    // The wake descriptor comes first so that polling a single entry still watches for the stop
    // when there is no socket.
    pollfd fds[2] = {{wakeFd, POLLIN, 0}, {fd, POLLIN, 0}};
    for (;;) {
        const int n = poll(fds, fd >= 0 ? 2 : 1, timeoutMs);
        // A signal restarts the wait with the full timeout.
        if (n < 0 && errno == EINTR) continue;
        // A failing poll counts as a stop, so callers leave their loops instead of spinning.
        if (n <= 0) return n == 0 ? Wake::Timeout : Wake::Stop;
        // The stop wins when both descriptors are ready. Any other event, a hang-up included,
        // counts as readable, and the recv that follows reports it.
        if (fds[0].revents != 0) return Wake::Stop;
        return Wake::Readable;
    }
}

std::string Lower(std::string_view text) {
    std::string out(text);
    // The unsigned char parameter matters: tolower is undefined for negative values other than
    // EOF, which plain char can give for non-ASCII bytes.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// Codes not listed get a placeholder phrase, so a test may use any status and the status line
// keeps its shape.
const char* ReasonPhrase(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 201:
            return "Created";
        case 204:
            return "No Content";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 400:
            return "Bad Request";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        case 503:
            return "Service Unavailable";
        default:
            return "Status";
    }
}

// Returns false once the peer can no longer be written to. MSG_NOSIGNAL turns that case into an
// error; otherwise SIGPIPE would end the whole test process.
bool SendAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        // send may take only part of the data, so the loop goes on with the rest.
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Binding to port 0 lets the system pick a free port, which getsockname then reads back, so tests
// running side by side don't collide. The socket is bound but not listening; the caller decides
// whether it ever does.
int BindLoopback(std::uint16_t& port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("HttpTestServer: socket failed");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        throw std::runtime_error("HttpTestServer: bind failed");
    }
    socklen_t length = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length);
    port = ntohs(addr.sin_port);
    return fd;
}

}  // namespace

std::string HttpTestRequest::Header(std::string_view name) const {
    const std::string wanted = Lower(name);
    for (const auto& [key, value] : headers) {
        if (Lower(key) == wanted) return value;
    }
    return {};
}

HttpTestServer::HttpTestServer() {
    _listenFd = BindLoopback(_port);
    if (listen(_listenFd, 64) != 0) {
        // The destructor does not run when a constructor throws, so each failure path closes what
        // is already open.
        close(_listenFd);
        throw std::runtime_error("HttpTestServer: listen failed");
    }
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        close(_listenFd);
        throw std::runtime_error("HttpTestServer: pipe failed");
    }
    _wakeRead = pipeFds[0];
    _wakeWrite = pipeFds[1];
    // Started last, because the thread uses the listening socket and the pipe at once.
    _acceptThread = std::thread([this] { AcceptLoop(); });
}

HttpTestServer::~HttpTestServer() {
    Stop();
}

std::string HttpTestServer::Url(std::string_view target) const {
    return "http://127.0.0.1:" + std::to_string(_port) + std::string(target);
}

void HttpTestServer::SetReply(HttpTestReply reply) {
    std::lock_guard lock(_mutex);
    _defaultReply = std::move(reply);
}

void HttpTestServer::SetReply(const std::string& path, HttpTestReply reply) {
    std::lock_guard lock(_mutex);
    _replies[path] = std::move(reply);
}

std::vector<HttpTestRequest> HttpTestServer::Requests() const {
    std::lock_guard lock(_mutex);
    return _requests;
}

std::size_t HttpTestServer::RequestCount() const {
    std::lock_guard lock(_mutex);
    return _requests.size();
}

std::size_t HttpTestServer::AnsweredCount() const {
    std::lock_guard lock(_mutex);
    return _answered;
}

bool HttpTestServer::WaitForRequests(std::size_t count, std::chrono::milliseconds limit) const {
    std::unique_lock lock(_mutex);
    // The predicate is checked before waiting, so requests that came in earlier count too. False
    // means the limit passed first.
    return _changed.wait_for(lock, limit, [&] { return _requests.size() >= count; });
}

bool HttpTestServer::WaitForAnswers(std::size_t count, std::chrono::milliseconds limit) const {
    std::unique_lock lock(_mutex);
    return _changed.wait_for(lock, limit, [&] { return _answered >= count; });
}

// Can be called again, as the destructor does after an explicit stop. The accept thread is joined
// first so that no connection can be added after the list is taken, and the descriptors are closed
// last because the threads poll them until they end.
void HttpTestServer::Stop() {
    if (_stopped) return;
    _stopped = true;
    const char byte = 1;
    // The pipe is never drained, so every waiting thread sees the stop.
    while (write(_wakeWrite, &byte, 1) < 0 && errno == EINTR) {
    }
    if (_acceptThread.joinable()) _acceptThread.join();
    std::vector<std::thread> connections;
    {
        // The list is swapped out under the lock but joined without it: connection threads take
        // the same mutex while serving and could never finish if it were held here.
        std::lock_guard lock(_mutex);
        connections.swap(_connections);
    }
    for (auto& t : connections) t.join();
    close(_listenFd);
    close(_wakeRead);
    close(_wakeWrite);
}

void HttpTestServer::AcceptLoop() {
    for (;;) {
        if (WaitOn(_listenFd, _wakeRead, -1) != Wake::Readable) return;
        const int fd = accept4(_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        // A failed accept, such as a client that has already gone, does not end the server.
        if (fd < 0) continue;
        std::lock_guard lock(_mutex);
        // The descriptor is closed here, so Serve can return from any point without closing it.
        // Finished threads stay in the list until Stop joins them.
        _connections.emplace_back([this, fd] {
            Serve(fd);
            close(fd);
        });
    }
}

// Matches the exact path without its query. Returns a copy, so the lock is not held while the
// reply is delayed or sent.
HttpTestReply HttpTestServer::ReplyFor(const std::string& path) const {
    std::lock_guard lock(_mutex);
    const auto it = _replies.find(path);
    return it != _replies.end() ? it->second : _defaultReply;
}

void HttpTestServer::Serve(int fd) {
    std::string data;
    char buffer[4096];
    // Appends whatever has arrived, up to 4096 bytes. False on a stop, an error or the client
    // closing, and Serve then gives up without an answer.
    auto readMore = [&]() {
        if (WaitOn(fd, _wakeRead, -1) != Wake::Readable) return false;
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return false;
        data.append(buffer, static_cast<std::size_t>(n));
        return true;
    };

    std::size_t headerEnd;
    while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos) {
        // The limit is tested before each read, so the data can pass 64 KiB by up to one buffer
        // before the connection is dropped.
        if (data.size() > kMaxHeaderBytes || !readMore()) return;
    }

    HttpTestRequest request;
    const std::string head = data.substr(0, headerEnd);
    std::size_t lineEnd = head.find("\r\n");
    const std::string requestLine = head.substr(0, lineEnd);
    const std::size_t sp1 = requestLine.find(' ');
    const std::size_t sp2 = sp1 == std::string::npos ? sp1 : requestLine.find(' ', sp1 + 1);
    // A request line needs two spaces; otherwise the client gets a 400 and the request is not
    // recorded.
    if (sp2 == std::string::npos) {
        SendAll(fd, "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        return;
    }
    request.method = requestLine.substr(0, sp1);
    // For "GET /a?b=1 HTTP/1.1" the spaces are at 3 and 10, so the target is "/a?b=1", the path
    // "/a" and the query "b=1".
    request.target = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
    request.version = requestLine.substr(sp2 + 1);
    const std::size_t question = request.target.find('?');
    request.path = request.target.substr(0, question);
    if (question != std::string::npos) request.query = request.target.substr(question + 1);

    while (lineEnd != std::string::npos) {
        const std::size_t start = lineEnd + 2;
        // The last header line has no line break within head, so lineEnd becomes npos; that line
        // is still handled before the loop ends.
        lineEnd = head.find("\r\n", start);
        const std::string line =
            head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string value = line.substr(colon + 1);
        // A value of blanks only becomes empty, since npos as the count erases everything.
        value.erase(0, value.find_first_not_of(" \t"));
        request.headers.emplace_back(line.substr(0, colon), value);
    }

    std::size_t bodyLength = 0;
    if (const std::string length = request.Header("Content-Length"); !length.empty()) {
        const auto [end, error] = std::from_chars(length.data(), length.data() + length.size(), bodyLength);
        // The whole value must be a number: "12x" stops early and "-1" does not parse as unsigned,
        // and both get a 400. Without the header the body length is 0.
        if (error != std::errc() || end != length.data() + length.size()) {
            SendAll(fd, "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            return;
        }
    }
    // The header reads may already have brought in part of the body, so only what is still lacking
    // is read. The 4 is the blank-line separator.
    while (data.size() < headerEnd + 4 + bodyLength) {
        if (!readMore()) return;
    }
    request.body = data.substr(headerEnd + 4, bodyLength);

    // The reply is chosen before the request is recorded, so a test that waits for the request and
    // then calls SetReply changes later answers, not this one.
    const HttpTestReply reply = ReplyFor(request.path);
    {
        std::lock_guard lock(_mutex);
        _requests.push_back(std::move(request));
    }
    _changed.notify_all();

    // Such a request counts as received but never as answered.
    if (reply.neverAnswer) {
        // Hold the connection until the server stops or the client goes away.
        for (;;) {
            if (WaitOn(fd, _wakeRead, -1) != Wake::Readable) return;
            if (recv(fd, buffer, sizeof buffer, 0) <= 0) return;
        }
    }
    // A stop during the delay drops the connection with no answer sent or counted.
    if (reply.delayMs > 0 && WaitOn(-1, _wakeRead, reply.delayMs) == Wake::Stop) return;

    if (reply.endlessBody) {
        {
            std::lock_guard lock(_mutex);
            ++_answered;
        }
        _changed.notify_all();
        // No Content-Length is sent, so to the client the body lasts until the connection closes.
        if (!SendAll(fd, "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n")) return;
        const std::string chunk(16 * 1024, 'x');
        // Until the client closes (the send fails) or the server stops.
        while (WaitOn(-1, _wakeRead, 0) != Wake::Stop && SendAll(fd, chunk)) {
        }
        return;
    }

    std::string answer =
        "HTTP/1.1 " + std::to_string(reply.status) + " " + ReasonPhrase(reply.status) + "\r\n";
    answer += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
    answer += "Content-Type: text/plain; charset=utf-8\r\n";
    // These come after the built-in headers and do not replace them, so a reply that sets
    // Content-Type sends it twice.
    for (const auto& [name, value] : reply.headers) answer += name + ": " + value + "\r\n";
    answer += "Connection: close\r\n\r\n";
    answer += reply.body;
    // Counted before the first byte goes out: while the count is below n, no client can have
    // seen the n-th answer.
    {
        std::lock_guard lock(_mutex);
        ++_answered;
    }
    _changed.notify_all();
    SendAll(fd, answer);
}

// Holds the port bound without listening, so connections to it are refused and no other socket is
// handed the same port meanwhile.
ClosedPort::ClosedPort() {
    _fd = BindLoopback(_port);
}

ClosedPort::~ClosedPort() {
    close(_fd);
}

std::string ClosedPort::Url(std::string_view target) const {
    return "http://127.0.0.1:" + std::to_string(_port) + std::string(target);
}

// "%41" becomes 4 * 16 + 1 = 65, "A". A percent sign without two hex digits after it is kept as it
// stands, and "+" is not turned into a space.
std::string PercentDecode(std::string_view text) {
    auto hexValue = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
            hexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace cb::test
