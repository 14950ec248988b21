#pragma once

// HTTPS for the web request tests: self-signed certificates made at test time with the openssl
// command-line tool, served on 127.0.0.1 by tls_server.py (next to this file) in a python3
// child process. Header-only, like TestHttpServer.h.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace hh::test {

/// Runs a program found on PATH with its output discarded; its exit status, or -1 if it could
/// not be started.
inline int RunQuietly(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

/// Writes `<dir>/<name>.pem` and `<dir>/<name>.key`: a one-day self-signed P-256 certificate
/// for `subjectAltName` (e.g. "IP:127.0.0.1"). False if openssl is missing or fails.
inline bool MakeSelfSignedCertificate(const std::filesystem::path& dir, const std::string& name,
                                      const std::string& subjectAltName) {
    const std::string cert = (dir / (name + ".pem")).string();
    const std::string key = (dir / (name + ".key")).string();
    return RunQuietly({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                       "-nodes", "-days", "1", "-subj", "/CN=Hollow House test", "-addext",
                       "subjectAltName=" + subjectAltName, "-keyout", key, "-out", cert}) == 0;
}

/// The python3 HTTPS server: one listener per certificate, all stopped when this object dies
/// (closing the child's standard input ends it; a child that lingers is killed).
class TestTlsServer {
public:
    /// `certificates`: base paths given to MakeSelfSignedCertificate (dir/name, no suffix).
    /// `plainUrl`: where /to-http redirects. Check Ok() after construction.
    TestTlsServer(const std::vector<std::filesystem::path>& certificates, const std::string& plainUrl)
        : expected(certificates.size()) {
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0) return;
        if (::pipe2(out, O_CLOEXEC) != 0) {
            ::close(in[0]);
            ::close(in[1]);
            return;
        }
        std::vector<std::string> args = {
            "python3", std::string(HH_SOURCE_DIR) + "/tests/engine/net/support/tls_server.py", plainUrl};
        for (const auto& base : certificates) {
            args.push_back(base.string() + ".pem");
            args.push_back(base.string() + ".key");
        }
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        const int rc = posix_spawnp(&pid, "python3", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        toChild = in[1];
        if (rc != 0) {
            pid = -1;
            ::close(out[0]);
            return;
        }
        ReadPorts(out[0]);
        ::close(out[0]);
    }

    ~TestTlsServer() {
        if (toChild >= 0) ::close(toChild);
        if (pid <= 0) return;
        for (int i = 0; i < 300; ++i) {
            if (::waitpid(pid, nullptr, WNOHANG) == pid) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }

    TestTlsServer(const TestTlsServer&) = delete;
    TestTlsServer& operator=(const TestTlsServer&) = delete;

    /// True when every listener reported its port.
    bool Ok() const { return expected > 0 && ports.size() == expected; }
    /// https://127.0.0.1:<port of listener `index`><path>
    std::string Url(std::size_t index, const std::string& path) const {
        return "https://127.0.0.1:" + std::to_string(ports.at(index)) + path;
    }

private:
    // The child prints its ports on one line once it listens; 10 s covers a slow CI start.
    void ReadPorts(int fd) {
        std::string line;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < end) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            char buffer[256];
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0) break;
            line.append(buffer, static_cast<std::size_t>(n));
        }
        if (line.find('\n') == std::string::npos) return;
        std::istringstream words(line);
        for (int port = 0; words >> port;) ports.push_back(static_cast<std::uint16_t>(port));
    }

    std::size_t expected = 0;
    pid_t pid = -1;
    int toChild = -1;
    std::vector<std::uint16_t> ports;
};

}  // namespace hh::test
