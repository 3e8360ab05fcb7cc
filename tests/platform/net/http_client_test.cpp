// The HTTP client against a real server on 127.0.0.1: what arrives on the wire, what reaches the
// callback, and that nothing a server does (refuse, stall, answer late) can hold up Poll().
#include <gtest/gtest.h>

#include <optional>
#include <thread>

#include "platform/net/HttpClient.h"
#include "support/HttpTestServer.h"

namespace cb {
namespace {

using test::HttpTestReply;
using test::HttpTestServer;

HttpClientSettings LocalSettings() {
    HttpClientSettings settings;
    settings.useSystemProxy = false;  // a proxy in the environment must not catch 127.0.0.1
    return settings;
}

// Polls until the client has nothing pending. The bound only keeps a broken client from hanging
// the test run; it is not a timing assertion.
void PollUntilIdle(HttpClient& client) {
    for (int i = 0; i < 20000 && client.PendingCount() > 0; ++i) {
        client.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(client.PendingCount(), 0u) << "requests never finished";
}

std::optional<HttpResponse> FetchOnce(HttpClient& client, const std::string& url) {
    std::optional<HttpResponse> result;
    client.Get(url, [&](const HttpResponse& r) { result = r; });
    PollUntilIdle(client);
    return result;
}

TEST(HttpClientTest, PercentEncodeKeepsOnlyUnreservedCharacters) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"AZaz09-._~", "AZaz09-._~"},
        {"UTC=2025-3-7 09:05:02|Version=1.2.0", "UTC%3D2025-3-7%2009%3A05%3A02%7CVersion%3D1.2.0"},
        {"a+b/c?d&e#f%g", "a%2Bb%2Fc%3Fd%26e%23f%25g"},
        {"链", "%E9%93%BE"},
        {std::string("\x00\x7f\xff", 3), "%00%7F%FF"},
    };
    for (const auto& [text, encoded] : cases) {
        EXPECT_EQ(HttpClient::PercentEncode(text), encoded) << text;
    }
}

TEST(HttpClientTest, RequestTargetArrivesByteForByte) {
    HttpTestServer server;
    HttpClient client(LocalSettings());
    const std::string record =
        "UTC=2025-3-7 09:05:02|Version=1.2.0|ID=test|SystemLanguage=ChineseSimplified|IP="
        "|DeviceModel=Pixel 7 (测试)|Mem=7812|Stage|PhaseClear|StageId=2|Phase=3";
    const std::string target = "/log/?data=" + HttpClient::PercentEncode(record);

    const auto response = FetchOnce(client, server.Url(target));
    ASSERT_TRUE(response.has_value());
    EXPECT_TRUE(response->ok) << response->error;

    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, target);
    EXPECT_EQ(requests[0].path, "/log/");
    ASSERT_TRUE(requests[0].query.starts_with("data="));
    EXPECT_EQ(test::PercentDecode(requests[0].query.substr(5)), record);
    EXPECT_TRUE(requests[0].body.empty());
}

TEST(HttpClientTest, StatusAndBodyReachTheCallback) {
    struct Case {
        int status;
        std::string body;
        bool ok;
        std::string error;
    };
    const Case cases[] = {
        {200, "hello", true, ""},
        {204, "", true, ""},
        {404, "missing", false, "HTTP/1.1 404 Not Found"},
        {500, std::string("bin\0ary\xff", 8), false, "HTTP/1.1 500 Internal Server Error"},
        // Redirects are not followed by default: the 302 itself is the answer.
        {302, "moved", false, "HTTP/1.1 302 Found"},
    };
    HttpTestServer server;
    HttpClient client(LocalSettings());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        HttpTestReply reply;
        reply.status = c.status;
        reply.body = c.body;
        if (c.status == 302) reply.headers = {{"Location", "/elsewhere"}};
        server.SetReply("/s" + std::to_string(c.status), reply);

        const auto response = FetchOnce(client, server.Url("/s" + std::to_string(c.status)));
        ASSERT_TRUE(response.has_value());
        EXPECT_EQ(response->ok, c.ok);
        EXPECT_EQ(response->status, c.status);
        EXPECT_EQ(response->error, c.error);
        EXPECT_EQ(response->body, c.body);
    }
    EXPECT_EQ(server.RequestCount(), std::size(cases));  // the redirect target was never asked for
}

TEST(HttpClientTest, FollowsRedirectsOnlyUpToTheSetting) {
    HttpTestServer server;
    server.SetReply("/a", HttpTestReply::Answer(302, "", {{"Location", "/b"}}));
    server.SetReply("/b", HttpTestReply::Answer(302, "", {{"Location", "/c"}}));
    server.SetReply("/c", HttpTestReply::Answer(200, "end"));

    HttpClientSettings settings = LocalSettings();
    settings.maxRedirects = 2;
    HttpClient two(settings);
    auto response = FetchOnce(two, server.Url("/a"));
    ASSERT_TRUE(response.has_value());
    EXPECT_TRUE(response->ok) << response->error;
    EXPECT_EQ(response->body, "end");

    settings.maxRedirects = 1;
    HttpClient one(settings);
    response = FetchOnce(one, server.Url("/a"));
    ASSERT_TRUE(response.has_value());
    EXPECT_FALSE(response->ok);
    EXPECT_FALSE(response->error.empty());
}

TEST(HttpClientTest, RefusedConnectionReportsFailureWithErrorText) {
    test::ClosedPort closed;
    HttpClient client(LocalSettings());
    const auto response = FetchOnce(client, closed.Url("/log/?data=x"));
    ASSERT_TRUE(response.has_value());
    EXPECT_FALSE(response->ok);
    EXPECT_EQ(response->status, 0);
    EXPECT_FALSE(response->error.empty());
}

TEST(HttpClientTest, UnusableUrlsFailInsidePollNotInsideGet) {
    HttpTestServer server;
    HttpClient client(LocalSettings());
    const std::string urls[] = {"", "not a url", "ftp://127.0.0.1:" + std::to_string(server.Port()) + "/",
                                "file:///etc/passwd"};
    for (const std::string& url : urls) {
        SCOPED_TRACE(url);
        bool called = false;
        HttpResponse got;
        const auto id = client.Get(url, [&](const HttpResponse& r) {
            called = true;
            got = r;
        });
        EXPECT_NE(id, 0u);
        EXPECT_FALSE(called);
        PollUntilIdle(client);
        ASSERT_TRUE(called);
        EXPECT_FALSE(got.ok);
        EXPECT_FALSE(got.error.empty());
        EXPECT_TRUE(got.body.empty());
    }
    EXPECT_EQ(server.RequestCount(), 0u);
}

TEST(HttpClientTest, ServerThatNeverAnswersDoesNotBlockPoll) {
    HttpTestServer server;
    server.SetReply(HttpTestReply::Never());
    HttpClient client(LocalSettings());
    bool called = false;
    client.Get(server.Url("/config/?client=1.2.0"), [&](const HttpResponse&) { called = true; });

    // Drive the client until the server holds the request, then some more: every Poll returns
    // and the request is still waiting.
    for (int i = 0; i < 20000 && server.RequestCount() == 0; ++i) {
        client.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(server.RequestCount(), 1u);
    for (int i = 0; i < 50; ++i) client.Poll();
    EXPECT_EQ(client.PendingCount(), 1u);
    EXPECT_FALSE(called);

    client.CancelAll();
    EXPECT_EQ(client.PendingCount(), 0u);
    for (int i = 0; i < 10; ++i) client.Poll();
    EXPECT_FALSE(called);
}

TEST(HttpClientTest, TotalTimeoutEndsAStalledRequest) {
    HttpTestServer server;
    server.SetReply(HttpTestReply::Never());
    HttpClientSettings settings = LocalSettings();
    settings.totalTimeoutMs = 200;
    HttpClient client(settings);
    const auto response = FetchOnce(client, server.Url("/"));
    ASSERT_TRUE(response.has_value());
    EXPECT_FALSE(response->ok);
    EXPECT_EQ(response->status, 0);
    EXPECT_NE(response->error.find("timed out"), std::string::npos) << response->error;
}

TEST(HttpClientTest, DelayedAnswerArrivesInALaterPoll) {
    HttpTestServer server;
    server.SetReply(HttpTestReply::Delayed(300, 200, "late"));
    HttpClient client(LocalSettings());
    std::optional<HttpResponse> response;
    client.Get(server.Url("/"), [&](const HttpResponse& r) { response = r; });
    for (int i = 0; i < 20000 && !response; ++i) {
        // Whenever the server had not begun to answer before a Poll, the request must still be
        // waiting after it.
        const bool unanswered = server.AnsweredCount() == 0;
        client.Poll();
        if (unanswered) {
            ASSERT_FALSE(response.has_value());
            ASSERT_EQ(client.PendingCount(), 1u);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(response.has_value());
    EXPECT_TRUE(response->ok);
    EXPECT_EQ(response->body, "late");
    EXPECT_EQ(client.PendingCount(), 0u);
}

TEST(HttpClientTest, CallbacksRunOnlyInsidePollOnTheCallingThread) {
    HttpTestServer server;
    server.SetReply(HttpTestReply::Answer(200, "x"));
    HttpClient client(LocalSettings());
    bool insidePoll = false;
    int calls = 0;
    int callsOutsidePoll = 0;
    int callsOnOtherThreads = 0;
    const auto self = std::this_thread::get_id();
    for (int i = 0; i < 5; ++i) {
        client.Get(server.Url("/n" + std::to_string(i)), [&](const HttpResponse& r) {
            EXPECT_TRUE(r.ok);
            ++calls;
            if (!insidePoll) ++callsOutsidePoll;
            if (std::this_thread::get_id() != self) ++callsOnOtherThreads;
        });
    }
    // Let the server answer everything while the client is not being polled in between.
    for (int i = 0; i < 20000 && server.AnsweredCount() < 5; ++i) {
        insidePoll = true;
        client.Poll();
        insidePoll = false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(server.WaitForAnswers(5));
    // A client that delivered from a thread of its own would do it now, while nobody polls.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    for (int i = 0; i < 20000 && calls < 5; ++i) {
        insidePoll = true;
        client.Poll();
        insidePoll = false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(calls, 5);
    EXPECT_EQ(callsOutsidePoll, 0);
    EXPECT_EQ(callsOnOtherThreads, 0);
}

TEST(HttpClientTest, CallbacksMayStartAndCancelRequests) {
    HttpTestServer server;
    HttpClient client(LocalSettings());

    // A callback that starts a follow-up request: the follow-up completes in a later Poll.
    std::vector<std::string> order;
    client.Get(server.Url("/first"), [&](const HttpResponse&) {
        order.push_back("first");
        client.Get(server.Url("/second"), [&](const HttpResponse&) { order.push_back("second"); });
        EXPECT_EQ(client.PendingCount(), 1u);
    });
    PollUntilIdle(client);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));

    // A callback that cancels everything: requests that finished in the same Poll are dropped.
    server.SetReply(HttpTestReply::Never());
    server.SetReply("/quick", HttpTestReply::Answer(200));
    int quickCalls = 0;
    client.Get(server.Url("/held"), [&](const HttpResponse&) { ADD_FAILURE() << "cancelled request ran"; });
    for (int i = 0; i < 3; ++i) {
        client.Get(server.Url("/quick"), [&](const HttpResponse&) {
            ++quickCalls;
            client.CancelAll();
        });
    }
    for (int i = 0; i < 20000 && quickCalls == 0; ++i) {
        client.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(quickCalls, 1);
    EXPECT_EQ(client.PendingCount(), 0u);
    for (int i = 0; i < 10; ++i) client.Poll();
    EXPECT_EQ(quickCalls, 1);
}

TEST(HttpClientTest, CancelDropsOneRequest) {
    HttpTestServer server;
    HttpClient client(LocalSettings());
    bool cancelledRan = false;
    bool keptRan = false;
    const auto cancelled = client.Get(server.Url("/a"), [&](const HttpResponse&) { cancelledRan = true; });
    client.Get(server.Url("/b"), [&](const HttpResponse&) { keptRan = true; });
    EXPECT_TRUE(client.Cancel(cancelled));
    EXPECT_FALSE(client.Cancel(cancelled));
    EXPECT_FALSE(client.Cancel(9999));
    PollUntilIdle(client);
    EXPECT_FALSE(cancelledRan);
    EXPECT_TRUE(keptRan);
}

TEST(HttpClientTest, DestroyingTheClientWithRequestsInFlightIsClean) {
    HttpTestServer server;
    server.SetReply(HttpTestReply::Never());
    bool called = false;
    {
        HttpClient client(LocalSettings());
        for (int i = 0; i < 3; ++i) client.Get(server.Url("/"), [&](const HttpResponse&) { called = true; });
        for (int i = 0; i < 20000 && server.RequestCount() < 3; ++i) {
            client.Poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(server.RequestCount(), 3u);
    }
    EXPECT_FALSE(called);
}

TEST(HttpClientTest, AnswersLongerThanTheLimitFailWithoutKeepingTheirBody) {
    HttpTestServer server;
    const std::size_t limit = HttpClientSettings{}.maxBodyBytes;
    ASSERT_EQ(limit, 64u * 1024);
    struct Case {
        const char* name;
        HttpTestReply reply;
        bool ok;
    };
    const Case cases[] = {
        {"exactly the limit", HttpTestReply::Answer(200, std::string(limit, 'a')), true},
        {"one byte more, length announced", HttpTestReply::Answer(200, std::string(limit + 1, 'b')), false},
        {"an endless body without a length", HttpTestReply::Endless(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.SetReply("/body", c.reply);
        HttpClient client(LocalSettings());
        const auto response = FetchOnce(client, server.Url("/body"));
        ASSERT_TRUE(response.has_value());
        EXPECT_EQ(response->ok, c.ok) << response->error;
        if (c.ok) {
            EXPECT_EQ(response->body.size(), limit);
        } else {
            EXPECT_EQ(response->error, "the answer is larger than 65536 bytes");
            EXPECT_TRUE(response->body.empty());
        }
    }
}

}  // namespace
}  // namespace cb
