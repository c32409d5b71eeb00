// SPDX-License-Identifier: MIT
#include "backend/http_server.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace backend {
namespace {

constexpr int kIdleSliceMs = 10;
// How long, and how much, a refused client may still send before the socket closes.
constexpr auto kDrainTime = std::chrono::milliseconds(500);
constexpr std::size_t kDrainBytes = 4 << 20;

// Waits until the socket can be read (or written); false on a time-out or an error.
bool waitFor(socket_t sock, short events, int timeoutMs) {
    pollfd p{sock, events, 0};
    while (true) {
        int n = ::poll(&p, 1, timeoutMs);
        if (n < 0 && errno == EINTR) continue;
        return n > 0 && (p.revents & (events | POLLHUP | POLLERR)) != 0;
    }
}

int millis(time_t sec, time_t usec) { return static_cast<int>(sec * 1000 + usec / 1000); }

// A buffered socket stream, as the library's own: the request reader reads a byte
// at a time. It also notes the status of each reply it writes.
class Connection : public httplib::Stream {
public:
    Connection(socket_t sock, int readTimeoutMs, int writeTimeoutMs)
        : m_sock(sock), m_readTimeoutMs(readTimeoutMs), m_writeTimeoutMs(writeTimeoutMs), m_buffer(4096) {}

    bool is_readable() const override { return waitFor(m_sock, POLLIN, m_readTimeoutMs); }
    bool is_writable() const override { return waitFor(m_sock, POLLOUT, m_writeTimeoutMs); }

    ssize_t read(char* ptr, size_t size) override {
        if (m_offset < m_filled) {
            const size_t n = std::min(size, m_filled - m_offset);
            std::memcpy(ptr, m_buffer.data() + m_offset, n);
            m_offset += n;
            return static_cast<ssize_t>(n);
        }
        if (!is_readable()) return -1;
        if (size >= m_buffer.size()) return receive(ptr, size);
        const ssize_t got = receive(m_buffer.data(), m_buffer.size());
        if (got <= 0) return got;
        m_filled = static_cast<size_t>(got);
        m_offset = std::min(size, m_filled);
        std::memcpy(ptr, m_buffer.data(), m_offset);
        return static_cast<ssize_t>(m_offset);
    }

    ssize_t write(const char* ptr, size_t size) override {
        if (m_replyStarts) {
            m_replyStarts = false;
            noteStatus(std::string_view(ptr, size));
        }
        if (!is_writable()) return -1;
        while (true) {
            ssize_t n = ::send(m_sock, ptr, size, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            return n;
        }
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override { address(::getpeername, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { address(::getsockname, ip, port); }
    socket_t socket() const override { return m_sock; }

    // Call before each request; refused() then tells whether its reply was a refusal.
    void startRequest() {
        m_replyStarts = true;
        m_refused = false;
    }
    bool refused() const { return m_refused; }
    // Bytes of the next request already read (a client may send requests back to back).
    bool buffered() const { return m_offset < m_filled; }

private:
    ssize_t receive(char* ptr, size_t size) {
        while (true) {
            ssize_t n = ::recv(m_sock, ptr, size, 0);
            if (n < 0 && errno == EINTR) continue;
            return n;
        }
    }

    // The reply's first bytes are its status line, "HTTP/1.1 NNN ...".
    void noteStatus(std::string_view head) {
        constexpr std::string_view kPrefix = "HTTP/1.1 ";
        if (head.size() < kPrefix.size() + 3 || head.substr(0, kPrefix.size()) != kPrefix) return;
        m_refused = head[kPrefix.size()] >= '4';
    }

    using AddressOf = int (*)(int, sockaddr*, socklen_t*);
    void address(AddressOf of, std::string& ip, int& port) const {
        sockaddr_storage addr{};
        socklen_t len = sizeof addr;
        ip.clear();
        port = 0;
        if (of(m_sock, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return;
        char host[NI_MAXHOST];
        char serv[NI_MAXSERV];
        if (::getnameinfo(reinterpret_cast<sockaddr*>(&addr), len, host, sizeof host, serv, sizeof serv,
                          NI_NUMERICHOST | NI_NUMERICSERV) == 0) {
            ip = host;
            port = std::atoi(serv);
        }
    }

    socket_t m_sock;
    int m_readTimeoutMs;
    int m_writeTimeoutMs;
    std::vector<char> m_buffer;
    size_t m_offset = 0;
    size_t m_filled = 0;
    bool m_replyStarts = false;
    bool m_refused = false;
};

// Ends the sending side, reads what is still coming for a moment, then closes: a
// close with unread data in the socket would reset the connection, and the client
// could lose the reply it has not read yet.
void lingeringClose(socket_t sock) {
    ::shutdown(sock, SHUT_WR);
    const auto until = std::chrono::steady_clock::now() + kDrainTime;
    std::size_t drained = 0;
    char sink[4096];
    while (drained < kDrainBytes) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
        if (left <= 0 || !waitFor(sock, POLLIN, static_cast<int>(left))) break;
        ssize_t n = ::recv(sock, sink, sizeof sink, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        drained += static_cast<std::size_t>(n);
    }
    ::close(sock);
}

}  // namespace

bool HttpServer::process_and_close_socket(socket_t sock) {
    Connection connection(sock, millis(read_timeout_sec_, read_timeout_usec_),
                          millis(write_timeout_sec_, write_timeout_usec_));
    const auto keepAlive = std::chrono::seconds(keep_alive_timeout_sec_);
    bool ok = false;
    bool refused = false;
    for (size_t left = keep_alive_max_count_; left > 0 && svr_sock_ != INVALID_SOCKET; --left) {
        // Wait for the next request in short slices, so that a stop is seen soon.
        const auto idleSince = std::chrono::steady_clock::now();
        bool readable = connection.buffered();
        while (!readable && svr_sock_ != INVALID_SOCKET && std::chrono::steady_clock::now() - idleSince <= keepAlive) {
            if (waitFor(sock, POLLIN, kIdleSliceMs)) {
                readable = true;
                break;
            }
        }
        if (!readable) break;
        connection.startRequest();
        bool closed = false;
        ok = process_request(connection, left == 1, closed, nullptr);
        refused = connection.refused();
        if (!ok || closed || refused) break;
    }
    if (refused) {
        lingeringClose(sock);
    } else {
        ::shutdown(sock, SHUT_RDWR);
        ::close(sock);
    }
    return ok;
}

}  // namespace backend
