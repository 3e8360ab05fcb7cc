// Certificate checks on https requests, against a real TLS server on 127.0.0.1 (OpenSSL's own
// test server, run as a child process with a certificate made for the test).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <thread>

#include "platform/net/HttpClient.h"
#include "support/TempDir.h"

namespace cb {
namespace {

// Each test starts a child TLS server with a fresh self-signed certificate, sends it a request
// through HttpClient and checks whether the answer is accepted or refused. The certificate's
// subjectAltName and the client's caBundle are what vary, so trust and host name are tested apart.
// Requests finish only while Poll is called, so the fetch helpers loop until the callback has
// stored a response or the tries run out. Without a working openssl command the tests are skipped.
bool HaveOpenSsl() {
    return std::system("openssl version >/dev/null 2>&1") == 0;
}

// A self-signed certificate for the given subjectAltName, and `openssl s_server -www` serving
// it on a free port of 127.0.0.1 while this object lives.
class TlsServer {
public:
    TlsServer(const test::TempDir& dir, const std::string& altName) {
        _cert = dir.File("cert.pem");
        const std::string key = dir.File("key.pem");
        const std::string make =
            "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes"
            " -days 2 -subj /CN=chainblaze-test -addext subjectAltName=" +
            altName + " -keyout '" + key + "' -out '" + _cert + "' >/dev/null 2>&1";
        if (std::system(make.c_str()) != 0) return;

        int out[2];
        // O_CLOEXEC closes both original pipe ends at exec, while the copy dup2 puts on stdout
        // stays open.
        if (pipe2(out, O_CLOEXEC) != 0) return;
        _pid = fork();
        if (_pid == 0) {
            dup2(out[1], STDOUT_FILENO);
            const int devNull = open("/dev/null", O_RDWR);
            dup2(devNull, STDIN_FILENO);
            dup2(devNull, STDERR_FILENO);
            execlp("openssl", "openssl", "s_server", "-accept", "127.0.0.1:0", "-cert", _cert.c_str(), "-key",
                   key.c_str(), "-www", static_cast<char*>(nullptr));
            // Reached only if exec fails. _exit keeps the forked copy of the test process from
            // running exit handlers, and the closed pipe ends the parent's read loop.
            _exit(127);
        }
        // While the parent held this write end, read would never report end of file if the child
        // died.
        close(out[1]);
        // s_server announces "ACCEPT 127.0.0.1:<port>" once it listens.
        std::string text;
        char buffer[256];
        pollfd wait{out[0], POLLIN, 0};
        // Until "ACCEPT" arrives the inner find gives npos, and so does the outer one. Waiting for
        // a newline after it ensures that the port is not cut short between two reads. Each wait
        // for output is limited to 20 seconds.
        while (_pid > 0 && text.find('\n', text.find("ACCEPT")) == std::string::npos &&
               poll(&wait, 1, 20000) > 0) {
            const ssize_t n = read(out[0], buffer, sizeof buffer);
            if (n <= 0) break;
            text.append(buffer, static_cast<std::size_t>(n));
        }
        close(out[0]);
        const std::size_t at = text.find("ACCEPT 127.0.0.1:");
        if (at != std::string::npos) _port = std::atoi(text.c_str() + at + 17);
    }
    ~TlsServer() {
        // After a failed fork _pid is -1, and kill with -1 would signal every process the user may
        // signal.
        if (_pid > 0) {
            kill(_pid, SIGTERM);
            waitpid(_pid, nullptr, 0);
        }
    }

    bool Running() const { return _port > 0; }
    std::string Url() const { return "https://127.0.0.1:" + std::to_string(_port) + "/"; }
    const std::string& CertFile() const { return _cert; }

private:
    std::string _cert;
    pid_t _pid = -1;
    int _port = 0;
};

HttpResponse Fetch(HttpClientSettings settings, const std::string& url) {
    // The request must go straight to the loopback server, whatever proxy the machine has set.
    settings.useSystemProxy = false;
    HttpClient client(settings);
    std::optional<HttpResponse> result;
    client.Get(url, [&](const HttpResponse& r) { result = r; });
    // 20000 turns of at least 1 ms each give a request 20 seconds or more.
    for (int i = 0; i < 20000 && !result; ++i) {
        client.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return result.value_or(HttpResponse{false, 0, "never finished", {}});
}

TEST(HttpsVerificationTest, UntrustedCertificateIsRefused) {
    if (!HaveOpenSsl()) GTEST_SKIP() << "openssl is not installed (scripts/deps.sh installs it)";
    test::TempDir dir;
    // Declared after dir, so the server is stopped before the directory holding its certificate
    // and key goes.
    TlsServer server(dir, "IP:127.0.0.1");
    ASSERT_TRUE(server.Running());

    const HttpResponse response = Fetch({}, server.Url());
    EXPECT_FALSE(response.ok);
    EXPECT_EQ(response.status, 0);
    EXPECT_FALSE(response.error.empty());
    // A timeout also gives ok false, status 0 and a non-empty error, so only this check proves a
    // real refusal.
    EXPECT_NE(response.error, "never finished");
}

TEST(HttpsVerificationTest, CertificateFromTheTrustedBundleIsAccepted) {
    if (!HaveOpenSsl()) GTEST_SKIP() << "openssl is not installed (scripts/deps.sh installs it)";
    test::TempDir dir;
    TlsServer server(dir, "IP:127.0.0.1");
    ASSERT_TRUE(server.Running());

    HttpClientSettings settings;
    // A self-signed certificate is its own issuer, so the file serves directly as the bundle.
    settings.caBundle = server.CertFile();
    const HttpResponse response = Fetch(settings, server.Url());
    EXPECT_TRUE(response.ok) << response.error;
    EXPECT_EQ(response.status, 200);
}

TEST(HttpsVerificationTest, TrustedCertificateForAnotherHostIsRefused) {
    if (!HaveOpenSsl()) GTEST_SKIP() << "openssl is not installed (scripts/deps.sh installs it)";
    test::TempDir dir;
    TlsServer server(dir, "DNS:telemetry.invalid");
    ASSERT_TRUE(server.Running());

    HttpClientSettings settings;
    settings.caBundle = server.CertFile();
    const HttpResponse response = Fetch(settings, server.Url());
    EXPECT_FALSE(response.ok);
    EXPECT_FALSE(response.error.empty());
    EXPECT_NE(response.error, "never finished");
}

// Fetches through one client, polling until the answer.
HttpResponse FetchWith(HttpClient& client, const std::string& url) {
    std::optional<HttpResponse> result;
    client.Get(url, [&](const HttpResponse& r) { result = r; });
    for (int i = 0; i < 20000 && !result; ++i) {
        client.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return result.value_or(HttpResponse{false, 0, "never finished", {}});
}

TEST(HttpsVerificationTest, OneClientReadsItsBundleOnceAndResumesItsTlsSession) {
    if (!HaveOpenSsl()) GTEST_SKIP() << "openssl is not installed (scripts/deps.sh installs it)";
    test::TempDir dir;
    TlsServer server(dir, "IP:127.0.0.1");
    ASSERT_TRUE(server.Running());
    const std::string bundle = dir.File("bundle.pem");
    // A copy, so that spoiling the bundle later leaves the server's own certificate file alone.
    std::filesystem::copy_file(server.CertFile(), bundle);

    HttpClientSettings settings;
    settings.useSystemProxy = false;
    settings.caBundle = bundle;
    HttpClient client(settings);
    const HttpResponse first = FetchWith(client, server.Url());
    ASSERT_TRUE(first.ok) << first.error;
    // openssl s_server -www reports on its page whether the session was new or resumed.
    EXPECT_NE(first.body.find("New, "), std::string::npos) << first.body;

    // The bundle file is spoilt after the first request: the client does not read it again...
    test::WriteFile(bundle, "not a certificate\n");
    for (int i = 0; i < 3; ++i) {
        const HttpResponse again = FetchWith(client, server.Url());
        ASSERT_TRUE(again.ok) << again.error;
        EXPECT_NE(again.body.find("Reused, "), std::string::npos) << "TLS session resumed\n" << again.body;
    }
    // ...while a new client, which must read it, cannot verify the server.
    HttpClient fresh(settings);
    const HttpResponse spoilt = FetchWith(fresh, server.Url());
    EXPECT_FALSE(spoilt.ok);
}

}  // namespace
}  // namespace cb
