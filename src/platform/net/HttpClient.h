// HTTP GET requests that never hold up the frame loop. Transfers run inside libcurl's multi
// interface; Poll(), called once per frame, moves them on without waiting and runs the completion
// callbacks of finished requests on the calling thread. Names are resolved on libcurl's resolver
// thread (Debian builds libcurl with the threaded resolver), so a slow name server does not stall
// Poll() either. Certificates are verified; only http and https URLs are fetched.
//
// Every request shares one connection cache, name cache and TLS session cache, and the certificate
// bundle is read once and kept (for a day) rather than at every connection, so a stream of https
// requests costs a frame no more than the first one. Every answer is bounded in size
// (maxBodyBytes) and every request in time (totalTimeoutMs).
//
// One thread only: construct, Get, Poll and cancel from the same thread. Callbacks may start new
// requests or cancel others; they must not destroy the client.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace cb {

struct HttpResponse {
    bool ok = false;    // the transfer finished and the server answered with a 2xx status
    long status = 0;    // the HTTP status, 0 when no answer arrived
    std::string error;  // empty when ok; otherwise what went wrong ("HTTP/1.1 404 Not Found", a
                        // connection or timeout message from libcurl)
    std::string body;   // the answer's bytes, as received (also for non-2xx answers)
};

struct HttpClientSettings {
    long connectTimeoutMs = 10000;         // name lookup and connection
    long totalTimeoutMs = 30000;           // the whole request
    std::size_t maxBodyBytes = 64 * 1024;  // a longer answer fails ("… larger than … bytes")
    long maxRedirects = 0;                 // 0: redirects are not followed (a 3xx is the answer)
    bool useSystemProxy = true;            // honour http_proxy / https_proxy / no_proxy
    std::string caBundle;                  // certificate bundle file; empty: the system's
    std::string userAgent = std::string("Chainblaze/") + CB_VERSION;
};

class HttpClient {
public:
    using Callback = std::function<void(const HttpResponse&)>;

    explicit HttpClient(HttpClientSettings settings = {});
    ~HttpClient();  // drops every unfinished request without calling its callback
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Starts a GET and returns its id (never 0). The callback runs exactly once, inside a later
    // Poll(), unless the request is cancelled first; a request that cannot even start (a URL that
    // libcurl refuses, no memory) completes as a failure the same way.
    std::uint64_t Get(std::string_view url, Callback onDone);

    // Moves every transfer on without blocking and runs the callbacks of the requests that have
    // finished, in the order they finished. Requests finished by those callbacks wait for the
    // next Poll().
    void Poll();

    // The clock a bounded wait reads; the steady clock when empty.
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    // Blocks for the requests in flight: moves them on (as Poll does, callbacks included) until
    // none is left or `limit` has passed on `clock` since the call. Requests still unfinished at
    // the deadline are dropped without their callbacks. True when every request finished.
    // For the end of a run only: a frame must never wait here.
    bool WaitForAll(std::chrono::milliseconds limit, const Clock& clock = {});

    // Forgets a request: its callback will not run. False when the id is unknown or its
    // callback has already run.
    bool Cancel(std::uint64_t id);
    void CancelAll();

    // Requests whose callback has not run yet.
    std::size_t PendingCount() const;

    const HttpClientSettings& Settings() const { return _settings; }

    // Percent-encodes every byte except the RFC 3986 unreserved characters (A-Z a-z 0-9 - . _ ~),
    // with upper-case hex digits: the form for a query value.
    static std::string PercentEncode(std::string_view text);

    // Whether this libcurl resolves names off the calling thread.
    static bool ResolvesNamesInBackground();

private:
    struct Transfer;
    struct Finished {
        std::uint64_t id;
        std::uint64_t sequence;
        Callback callback;
        HttpResponse response;
    };

    static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user);
    void Finish(std::unique_ptr<Transfer> transfer, HttpResponse response);
    void Release(Transfer& transfer);

    HttpClientSettings _settings;
    void* _multi = nullptr;  // CURLM*
    void* _share = nullptr;  // CURLSH*: names and TLS sessions shared by every request
    std::uint64_t _nextId = 1;
    std::uint64_t _nextSequence = 0;
    std::map<std::uint64_t, std::unique_ptr<Transfer>> _transfers;
    std::deque<Finished> _finished;
};

}  // namespace cb
