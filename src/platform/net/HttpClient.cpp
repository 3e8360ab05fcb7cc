/*
 * Runs GET requests on a libcurl multi handle and reports each result through a queue. Get sets up
 * a Transfer and puts it in _transfers; Poll drives libcurl, turns completed transfers into
 * responses and passes them to Finish, which frees the handle and appends to _finished. Poll then
 * runs the callbacks from that queue. Requests that fail during setup enter the same queue, so
 * their callbacks do not run inside Get either. Cancelling removes a request from whichever of the
 * two containers holds it.
 */
#include "platform/net/HttpClient.h"

#include <algorithm>

#include <curl/curl.h>

#include <mutex>

#include "platform/log/Log.h"

namespace cb {

// Holds the state of one request, including the buffers libcurl writes to through raw pointers. It
// lives on the heap and must stay at one address until its easy handle is cleaned up. Its
// destructor does not free that handle; Release does.
struct HttpClient::Transfer {
    std::uint64_t id = 0;
    CURL* easy = nullptr;
    Callback callback;
    std::string url;
    std::string body;
    std::size_t maxBody = 0;
    // Set by OnBody so that Poll can tell its own size refusal from other write errors.
    bool bodyTooLarge = false;
    std::string statusLine;
    char errorBuffer[CURL_ERROR_SIZE] = {};
};

namespace {

CURLM* Multi(void* multi) {
    return static_cast<CURLM*>(multi);
}

// Global libcurl setup must run once before other use; call_once holds this however many clients
// are built. A failure is only logged.
void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        const CURLcode code = curl_global_init(CURL_GLOBAL_DEFAULT);
        if (code != CURLE_OK)
            Log::Errorf("HttpClient: libcurl could not start: {}", curl_easy_strerror(code));
        if (!HttpClient::ResolvesNamesInBackground()) {
            Log::Warning(
                "HttpClient: this libcurl resolves host names on the calling thread; "
                "a slow name server can stall a frame");
        }
    });
}

}  // namespace

size_t HttpClient::OnBody(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    // Compares with the room left, so the addition cannot overflow; the body never exceeds
    // maxBody, so the subtraction cannot wrap. With a limit of 65536 and 65000 bytes stored, 536
    // more fit and a chunk of 537 is refused.
    if (bytes > transfer->maxBody - transfer->body.size()) {
        transfer->bodyTooLarge = true;
        return 0;  // libcurl ends the transfer with a write error
    }
    transfer->body.append(data, bytes);
    return bytes;
}

namespace {

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    const std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) {
        // A new response begins (after a redirect or an interim 1xx): keep only its status line.
        std::string_view trimmed = line;
        while (!trimmed.empty() && (trimmed.back() == '\r' || trimmed.back() == '\n'))
            trimmed.remove_suffix(1);
        *static_cast<std::string*>(user) = std::string(trimmed);
    }
    // libcurl treats any other return value as an error and ends the transfer, so ignored header
    // lines must be reported as consumed too.
    return size * count;
}

}  // namespace

HttpClient::HttpClient(HttpClientSettings settings) : _settings(std::move(settings)) {
    InitCurlOnce();
    _multi = curl_multi_init();
    if (_multi == nullptr) Log::Error("HttpClient: libcurl could not create a transfer group");
    // One thread uses the client, so the share needs no locks.
    CURLSH* share = curl_share_init();
    // The share is optional: without it requests still work, but look names up and negotiate TLS
    // without the shared caches.
    if (share != nullptr) {
        curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
        curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
        _share = share;
    }
}

HttpClient::~HttpClient() {
    // The order matters: the easy handles must leave the group before it is cleaned up, and
    // libcurl refuses to free a share that a handle still uses.
    CancelAll();
    if (_multi != nullptr) curl_multi_cleanup(Multi(_multi));
    if (_share != nullptr) curl_share_cleanup(static_cast<CURLSH*>(_share));
}

bool HttpClient::ResolvesNamesInBackground() {
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    return info != nullptr && (info->features & CURL_VERSION_ASYNCHDNS) != 0;
}

std::uint64_t HttpClient::Get(std::string_view url, Callback onDone) {
    auto transfer = std::make_unique<Transfer>();
    transfer->id = _nextId++;
    transfer->callback = std::move(onDone);
    transfer->url = std::string(url);
    transfer->maxBody = _settings.maxBodyBytes;
    // Kept apart because the transfer is moved away before the id is returned.
    const std::uint64_t id = transfer->id;

    // Queues the failure through Finish, so the caller gets its id first and the callback follows
    // in a Poll.
    auto failNow = [&](std::string error) {
        HttpResponse response;
        response.error = std::move(error);
        Finish(std::move(transfer), std::move(response));
        return id;
    };

    if (_multi == nullptr) return failNow("HTTP client is not available");
    transfer->easy = curl_easy_init();
    if (transfer->easy == nullptr) return failNow("HTTP client could not create a request");

    CURL* easy = transfer->easy;
    CURLcode code = CURLE_OK;
    // The first error sticks and the remaining options are skipped, so one check after the list is
    // enough. curl_easy_setopt is variadic and takes the value's type as given, which is why
    // numbers are passed as long (1L, not 1).
    auto set = [&](CURLoption option, auto value) {
        if (code == CURLE_OK) code = curl_easy_setopt(easy, option, value);
    };
    set(CURLOPT_URL, transfer->url.c_str());
    set(CURLOPT_HTTPGET, 1L);
    set(CURLOPT_PRIVATE, static_cast<void*>(transfer.get()));
    set(CURLOPT_ERRORBUFFER, transfer->errorBuffer);
    set(CURLOPT_WRITEFUNCTION, &OnBody);
    set(CURLOPT_WRITEDATA, static_cast<void*>(transfer.get()));
    // An answer that announces more than the limit is refused before its body arrives.
    set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(_settings.maxBodyBytes));
    set(CURLOPT_HEADERFUNCTION, &OnHeader);
    set(CURLOPT_HEADERDATA, static_cast<void*>(&transfer->statusLine));
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_CONNECTTIMEOUT_MS, _settings.connectTimeoutMs);
    set(CURLOPT_TIMEOUT_MS, _settings.totalTimeoutMs);
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    // Certificates from one bundle file only (not also a folder): then libcurl keeps the parsed
    // bundle in the transfer group and reuses it for every connection instead of reading it again.
    if (!_settings.caBundle.empty()) set(CURLOPT_CAINFO, _settings.caBundle.c_str());
    set(CURLOPT_CAPATH, static_cast<const char*>(nullptr));
#if LIBCURL_VERSION_NUM >= 0x075700  // 7.87.0
    set(CURLOPT_CA_CACHE_TIMEOUT, 24L * 60 * 60);
#endif
    if (_share != nullptr) set(CURLOPT_SHARE, static_cast<CURLSH*>(_share));
#if LIBCURL_VERSION_NUM >= 0x075500  // 7.85.0
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
#else
    set(CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
    set(CURLOPT_REDIR_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
    set(CURLOPT_FOLLOWLOCATION, _settings.maxRedirects > 0 ? 1L : 0L);
    set(CURLOPT_MAXREDIRS, _settings.maxRedirects);
    // An empty proxy string makes libcurl ignore the proxy environment variables; leaving the
    // option unset would honour them.
    if (!_settings.useSystemProxy) set(CURLOPT_PROXY, "");
    if (!_settings.userAgent.empty()) set(CURLOPT_USERAGENT, _settings.userAgent.c_str());
#if LIBCURL_VERSION_NUM >= 0x075700  // 7.87.0
    // Dropping a request whose name lookup is still running must not wait for the lookup.
    set(CURLOPT_QUICK_EXIT, 1L);
#endif
    if (code != CURLE_OK) {
        return failNow(std::string("HTTP request could not be set up: ") + curl_easy_strerror(code));
    }

    const CURLMcode added = curl_multi_add_handle(Multi(_multi), easy);
    if (added != CURLM_OK) {
        return failNow(std::string("HTTP request could not start: ") + curl_multi_strerror(added));
    }
    // Moving the unique_ptr leaves the Transfer itself in place, so the pointers given to libcurl
    // above stay valid.
    _transfers.emplace(id, std::move(transfer));
    return id;
}

void HttpClient::Poll() {
    // With no transfers libcurl is skipped, but queued failures from Get are still delivered
    // below.
    if (_multi != nullptr && !_transfers.empty()) {
        int running = 0;
        const CURLMcode code = curl_multi_perform(Multi(_multi), &running);
        if (code != CURLM_OK) Log::Errorf("HttpClient: {}", curl_multi_strerror(code));

        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(Multi(_multi), &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            void* user = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &user);
            if (user == nullptr) continue;
            // Looks the transfer up by id, because the map owns it; taking it out here hands
            // ownership to Finish.
            const auto it = _transfers.find(static_cast<Transfer*>(user)->id);
            if (it == _transfers.end()) continue;
            std::unique_ptr<Transfer> transfer = std::move(it->second);
            _transfers.erase(it);

            HttpResponse response;
            curl_easy_getinfo(transfer->easy, CURLINFO_RESPONSE_CODE, &response.status);
            // Read the result before Finish: removing the easy handle from the group invalidates
            // the message. The status is likewise read while the handle still exists.
            const CURLcode result = message->data.result;
            // Two ways to be too large: OnBody counted past the limit, or the announced length
            // already exceeded it. This is tested first so the caller sees the size message, not
            // libcurl's general write error.
            if (transfer->bodyTooLarge || result == CURLE_FILESIZE_EXCEEDED) {
                response.error =
                    "the answer is larger than " + std::to_string(_settings.maxBodyBytes) + " bytes";
                transfer->body.clear();
            } else if (result != CURLE_OK) {
                // The error buffer has the more specific text but can stay empty; then the general
                // text for the code is used.
                response.error =
                    transfer->errorBuffer[0] != '\0' ? transfer->errorBuffer : curl_easy_strerror(result);
            } else if (response.status >= 200 && response.status < 300) {
                response.ok = true;
            } else {
                response.error = !transfer->statusLine.empty() ? transfer->statusLine
                                                               : "HTTP " + std::to_string(response.status);
            }
            // Other failures keep the bytes received so far, so a non-empty body does not mean
            // success; check ok.
            response.body = std::move(transfer->body);
            Finish(std::move(transfer), std::move(response));
        }
    }

    // Deliver what has finished so far; anything finishing during these callbacks waits for
    // the next frame, so a callback that keeps starting failing requests cannot trap Poll.
    const std::uint64_t limit = _nextSequence;
    while (!_finished.empty() && _finished.front().sequence < limit) {
        // Taken off the queue before the call, because the callback may change the queue through
        // Get or Cancel. From here on Cancel no longer finds this request and PendingCount leaves
        // it out.
        Finished done = std::move(_finished.front());
        _finished.pop_front();
        if (done.callback) done.callback(done.response);
    }
}

// Frees the libcurl handle first, while the buffers it points to still exist; the Transfer itself
// ends with this function.
void HttpClient::Finish(std::unique_ptr<Transfer> transfer, HttpResponse response) {
    Release(*transfer);
    _finished.push_back({transfer->id, _nextSequence++, std::move(transfer->callback), std::move(response)});
}

// Removes the handle from the group before cleaning it up, the order libcurl requires. The null
// check lets it run for a request that never got a handle, and clearing the pointer makes a second
// call do nothing.
void HttpClient::Release(Transfer& transfer) {
    if (transfer.easy == nullptr) return;
    if (_multi != nullptr) curl_multi_remove_handle(Multi(_multi), transfer.easy);
    curl_easy_cleanup(transfer.easy);
    transfer.easy = nullptr;
}

// A request is either still in transfer or finished and waiting for its callback, so both
// containers are searched. The handle is released before erasing, as the map entry would not free
// it.
bool HttpClient::Cancel(std::uint64_t id) {
    if (const auto it = _transfers.find(id); it != _transfers.end()) {
        Release(*it->second);
        _transfers.erase(it);
        return true;
    }
    for (auto it = _finished.begin(); it != _finished.end(); ++it) {
        if (it->id == id) {
            _finished.erase(it);
            return true;
        }
    }
    return false;
}

// Alternates short sleeps with Poll until nothing is pending or the deadline passes. Callbacks may
// start further requests; these are waited for too, under the same deadline.
bool HttpClient::WaitForAll(std::chrono::milliseconds limit, const Clock& clock) {
    using std::chrono::steady_clock;
    auto now = [&clock] { return clock ? clock() : steady_clock::now(); };
    const steady_clock::time_point deadline = now() + limit;
    // The longest single sleep, so that the deadline is seen soon after it has passed.
    constexpr std::chrono::milliseconds kStep{50};
    // Polls once before looking at the clock, so results already queued are delivered even with a
    // limit of zero.
    Poll();
    while (PendingCount() > 0) {
        const steady_clock::time_point at = now();
        if (at >= deadline) break;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - at);
        // Sleeps at most 50 ms and at least 1 ms: with 120 ms left it waits 50, and with 0.4 ms
        // left the cast gives 0, which is raised to 1 so the loop does not spin.
        const int waitMs = static_cast<int>(std::max<int64_t>(1, std::min(left, kStep).count()));
        // Does not sleep while results are queued, as the next Poll can deliver them at once.
        // curl_multi_poll returns early when a connection has activity.
        if (_multi != nullptr && !_transfers.empty() && _finished.empty())
            curl_multi_poll(Multi(_multi), nullptr, 0, waitMs, nullptr);
        Poll();
    }
    // Checked again because the last Poll may have finished everything just as the deadline
    // passed.
    if (PendingCount() == 0) return true;
    CancelAll();
    return false;
}

void HttpClient::CancelAll() {
    // Each handle is released by hand before the map is cleared. Queued results are dropped as
    // well, without their callbacks.
    for (auto& [id, transfer] : _transfers) Release(*transfer);
    _transfers.clear();
    _finished.clear();
}

std::size_t HttpClient::PendingCount() const {
    // Finish moves a request from one container to the other, so none is counted twice.
    return _transfers.size() + _finished.size();
}

// Works byte by byte, so a UTF-8 character becomes several escapes: a space (0x20) gives "%20" and
// "é" (C3 A9) gives "%C3%A9".
std::string HttpClient::PercentEncode(std::string_view text) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Made unsigned first: where char is signed, a byte above 0x7F would be negative and index
        // outside the digit table.
        const auto byte = static_cast<unsigned char>(c);
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                                (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                                byte == '~';
        if (unreserved) {
            out += c;
        } else {
            out += '%';
            out += digits[byte >> 4];
            out += digits[byte & 0xF];
        }
    }
    return out;
}

}  // namespace cb
