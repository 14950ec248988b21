#pragma once

// A small plain-HTTP server on 127.0.0.1 for the web request tests, with hostile behaviours a
// real server on the internet could show. Header-only: the test build compiles only the
// top-level tests/support/ folder's sources.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace hh::test {

/// One accepted connection, as seen by a route's handler. Every wait checks the server's stop
/// flag in small steps, so stopping the server never waits on a handler.
class TestHttpConnection {
public:
    TestHttpConnection(int fd, const std::atomic<bool>& stopping, std::string head)
        : fd(fd), stopping(stopping), head(std::move(head)) {}

    /// The request line and headers, as received.
    const std::string& Head() const { return head; }

    /// Sends all of `data`; false once the client has gone or the server is stopping.
    bool Send(std::string_view data) {
        while (!data.empty()) {
            pollfd p{fd, POLLOUT, 0};
            if (stopping.load()) return false;
            if (::poll(&p, 1, kStepMs) <= 0) continue;
            if (p.revents & (POLLERR | POLLHUP)) return false;
            const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
            if (n <= 0) return false;
            data.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    }

    /// Sleeps; false if the server began stopping meanwhile.
    bool Pause(std::chrono::milliseconds time) {
        const auto end = std::chrono::steady_clock::now() + time;
        while (std::chrono::steady_clock::now() < end) {
            if (stopping.load()) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(kStepMs));
        }
        return !stopping.load();
    }

    /// Reads and drops anything the client sends until it closes: true, or the server stops: false.
    bool WaitForClientClose() {
        char buffer[4096];
        while (!stopping.load()) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, kStepMs) <= 0) continue;
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n == 0) return true;
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return true;
        }
        return false;
    }

    static constexpr int kStepMs = 10;

private:
    int fd;
    const std::atomic<bool>& stopping;
    std::string head;
};

class TestHttpServer {
public:
    using Handler = std::function<void(TestHttpConnection&)>;

    /// Listens on 127.0.0.1 at a port the system picks. Throws if it cannot.
    TestHttpServer() {
        listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (listener < 0) throw std::runtime_error("socket failed");
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener, 64) != 0 ||
            ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            ::close(listener);
            throw std::runtime_error("bind/listen failed");
        }
        port = ntohs(address.sin_port);
        acceptThread = std::thread([this] { AcceptLoop(); });
    }

    ~TestHttpServer() {
        stopping = true;
        acceptThread.join();
        std::vector<std::thread> threads;
        {
            std::lock_guard lock(mutex);
            threads.swap(connections);
        }
        for (auto& t : threads) t.join();
        ::close(listener);
    }

    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    /// Serves `path` (exact match, query included) with `handler`; unknown paths get a 404.
    void Route(std::string path, Handler handler) {
        std::lock_guard lock(mutex);
        routes[std::move(path)] = std::move(handler);
    }

    std::uint16_t Port() const { return port; }
    std::string Url(std::string_view path) const {
        return "http://127.0.0.1:" + std::to_string(port) + std::string(path);
    }

    /// Paths requested so far, in arrival order.
    std::vector<std::string> Requests() const {
        std::lock_guard lock(mutex);
        return requestPaths;
    }
    /// The head of the last request, "" if none.
    std::string LastHead() const {
        std::lock_guard lock(mutex);
        return lastHead;
    }

private:
    void AcceptLoop() {
        while (!stopping.load()) {
            pollfd p{listener, POLLIN, 0};
            if (::poll(&p, 1, TestHttpConnection::kStepMs) <= 0) continue;
            const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd < 0) continue;
            std::lock_guard lock(mutex);
            connections.emplace_back([this, fd] { Serve(fd); });
        }
    }

    void Serve(int fd) {
        std::string head;
        if (ReadHead(fd, head)) {
            const std::size_t start = head.find(' ') + 1;
            const std::size_t end = head.find(' ', start);
            const std::string path = head.substr(start, end == std::string::npos ? end : end - start);
            Handler handler;
            {
                std::lock_guard lock(mutex);
                requestPaths.push_back(path);
                lastHead = head;
                if (auto it = routes.find(path); it != routes.end()) handler = it->second;
            }
            TestHttpConnection connection(fd, stopping, head);
            if (handler) {
                handler(connection);
            } else {
                connection.Send("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            }
        }
        ::close(fd);
    }

    // Reads up to the blank line that ends a request head (16 KiB at most).
    bool ReadHead(int fd, std::string& head) {
        char buffer[1024];
        while (!stopping.load() && head.find("\r\n\r\n") == std::string::npos && head.size() < 16384) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, TestHttpConnection::kStepMs) <= 0) continue;
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n == 0) return false;
            if (n < 0) {
                if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) continue;
                return false;
            }
            head.append(buffer, static_cast<std::size_t>(n));
        }
        return head.find("\r\n\r\n") != std::string::npos;
    }

    int listener = -1;
    std::uint16_t port = 0;
    std::atomic<bool> stopping{false};
    mutable std::mutex mutex;
    std::map<std::string, Handler> routes;
    std::vector<std::string> requestPaths;
    std::string lastHead;
    std::vector<std::thread> connections;
    std::thread acceptThread;
};

/// Canned behaviours for TestHttpServer::Route.
namespace http {

inline std::string StatusLine(int status) {
    const char* reason = status == 200   ? "OK"
                         : status == 302 ? "Found"
                         : status == 404 ? "Not Found"
                         : status == 500 ? "Internal Server Error"
                                         : "Status";
    return "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n";
}

/// A complete reply with a Content-Length.
inline TestHttpServer::Handler Fixed(int status, std::string body, std::string type = "text/plain") {
    return [=](TestHttpConnection& c) {
        c.Send(StatusLine(status) + "Content-Type: " + type +
               "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    };
}

/// Exactly `bytes` as given, then the connection closes: for replies cut short or malformed.
inline TestHttpServer::Handler Raw(std::string bytes) {
    return [=](TestHttpConnection& c) { c.Send(bytes); };
}

/// A chunked reply, one chunk per entry; `finish` false leaves out the closing zero chunk.
inline TestHttpServer::Handler Chunked(std::vector<std::string> chunks, bool finish = true) {
    return [=](TestHttpConnection& c) {
        if (!c.Send(StatusLine(200) + "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n")) return;
        for (const std::string& chunk : chunks) {
            char size[32];
            std::snprintf(size, sizeof size, "%zx\r\n", chunk.size());
            if (!c.Send(size + chunk + "\r\n")) return;
        }
        if (finish) c.Send("0\r\n\r\n");
    };
}

inline TestHttpServer::Handler Redirect(std::string location) {
    return [=](TestHttpConnection& c) {
        c.Send(StatusLine(302) + "Location: " + location +
               "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    };
}

/// A body with no end: chunked, or delimited only by a close that never comes. Runs until the
/// client hangs up; `sent` counts the body bytes written.
inline TestHttpServer::Handler Endless(bool chunked, std::shared_ptr<std::atomic<std::size_t>> sent) {
    return [=](TestHttpConnection& c) {
        const std::string block(16 * 1024, 'x');
        char size[32];
        std::snprintf(size, sizeof size, "%zx\r\n", block.size());
        const std::string piece = chunked ? size + block + "\r\n" : block;
        if (!c.Send(StatusLine(200) + (chunked ? "Transfer-Encoding: chunked\r\n" : "") +
                    "Connection: close\r\n\r\n")) {
            return;
        }
        while (c.Send(piece)) *sent += block.size();
    };
}

/// Status line, then header lines forever.
inline TestHttpServer::Handler EndlessHeaders() {
    return [](TestHttpConnection& c) {
        if (!c.Send(StatusLine(200))) return;
        const std::string line = "X-Padding: " + std::string(1000, 'p') + "\r\n";
        while (c.Send(line)) {
        }
    };
}

/// Announces `body` in full, then sends it one byte per `interval`.
inline TestHttpServer::Handler Trickle(std::string body, std::chrono::milliseconds interval) {
    return [=](TestHttpConnection& c) {
        if (!c.Send(StatusLine(200) + "Content-Length: " + std::to_string(body.size()) +
                    "\r\nConnection: close\r\n\r\n")) {
            return;
        }
        for (char ch : body) {
            if (!c.Send(std::string_view(&ch, 1)) || !c.Pause(interval)) return;
        }
    };
}

/// Reads the request and never answers; sets `hungUp` if the client gives up and closes.
inline TestHttpServer::Handler Silent(std::shared_ptr<std::atomic<bool>> hungUp) {
    return [=](TestHttpConnection& c) {
        if (c.WaitForClientClose()) *hungUp = true;
    };
}

}  // namespace http

}  // namespace hh::test
