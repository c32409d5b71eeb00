// SPDX-License-Identifier: MIT
#include "backend/http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "backend_fixture.h"

namespace backend::test {
namespace {

// A plain TCP connection, so that a test can send what no HTTP client would.
class RawConnection {
public:
    // Connects to the server on the loopback address. Port and address are converted to network
    // byte order, as sockaddr_in requires.
    explicit RawConnection(std::uint16_t port) : m_fd(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::connect(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    }
    ~RawConnection() { ::close(m_fd); }

    // A single send may accept only part of the bytes, so the loop continues from what has gone
    // out. MSG_NOSIGNAL turns a write to a closed connection into an error return instead of a
    // SIGPIPE that would end the test process.
    void send(const std::string& bytes) {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            ssize_t n = ::send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;  // the server may close while a refused body is still going out
            sent += static_cast<std::size_t>(n);
        }
    }

    // Everything the server sends until it closes the connection (or 5 s of silence).
    std::string readToEnd() {
        std::string out;
        char buf[4096];
        while (true) {
            pollfd p{m_fd, POLLIN, 0};
            // The 5000 ms apply to each wait, not to the whole read, so a slow but active server
            // does not fail.
            if (::poll(&p, 1, 5000) <= 0) {
                ADD_FAILURE() << "the server kept the connection open";
                return out;
            }
            ssize_t n = ::recv(m_fd, buf, sizeof buf, 0);
            // 0 means that the server closed in order, a negative value that the connection broke,
            // for instance by a reset. Both end the reading and keep what arrived before.
            if (n <= 0) return out;
            out.append(buf, static_cast<std::size_t>(n));
        }
    }

private:
    int m_fd;
};

// Counts status lines, which gives the number of replies on one connection. Each search resumes
// one character after the last match.
int countReplies(const std::string& bytes) {
    int n = 0;
    for (auto at = bytes.find("HTTP/1.1 "); at != std::string::npos; at = bytes.find("HTTP/1.1 ", at + 1)) ++n;
    return n;
}

// Sends requests that must be refused, each with a complete, correctly signed request behind it.
// If the server kept reading after the refusal, it would answer those bytes too and the count
// would be 2 instead of 1.
TEST_F(BackendTest, ARefusedRequestClosesItsConnectionSoItsBodyIsNeverReadAsARequest) {
    // The bytes a refused request leaves unread look like a request of their own.
    const std::string smuggled =
        "POST /overseas_coin_service/api/coin/config/getCoinConfigList HTTP/1.1\r\n"
        "Host: x\r\nAuthorization: " +
        signedHeader("device-1") + "\r\nContent-Length: 0\r\n\r\n";
    struct Case {
        const char* name;
        std::string request;
        const char* status;
    };
    // The first two cases declare the hidden request as part of their body. The second puts it
    // first and pads with 2 << 20 = 2097152 spaces, so the declared length passes the limit by the
    // size of the hidden request. The third declares an empty body, so the hidden bytes follow as
    // a pipelined request.
    const Case cases[] = {
        {"request line too long",
         "POST /overseas_coin_service/" + std::string(9000, 'a') +
             " HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(smuggled.size()) + "\r\n\r\n" + smuggled,
         "HTTP/1.1 414"},
        {"body over the limit",
         "POST /overseas_coin_service/api/coin/config/getCoinConfigList HTTP/1.1\r\nHost: x\r\nContent-Length: " +
             std::to_string((2 << 20) + smuggled.size()) + "\r\n\r\n" + smuggled + std::string(2 << 20, ' '),
         "HTTP/1.1 413"},
        {"unsigned request",
         "POST /overseas_coin_service/api/coin/config/getCoinConfigList HTTP/1.1\r\nHost: x\r\n"
         "Content-Length: 0\r\n\r\n" +
             smuggled,
         "HTTP/1.1 401"},
    };
    for (const auto& c : cases) {
        RawConnection conn(backend->port());
        conn.send(c.request);
        const std::string replies = conn.readToEnd();
        // rfind with position 0 can match only at the start, so this checks that the reply begins
        // with the expected status.
        EXPECT_EQ(replies.rfind(c.status, 0), 0u) << c.name << ":\n" << replies.substr(0, 300);
        EXPECT_EQ(countReplies(replies), 1) << c.name << ":\n" << replies;
        EXPECT_NE(replies.find("Connection: close"), std::string::npos) << c.name << ":\n" << replies.substr(0, 300);
    }

    // A good request keeps its connection for the next one.
    RawConnection conn(backend->port());
    // The second copy loses its last four characters, the blank line that ends the headers, so
    // that Connection: close can be added. Without that header the server would hold the
    // connection open and readToEnd() would run into its timeout.
    conn.send(smuggled + smuggled.substr(0, smuggled.size() - 4) + "\r\nConnection: close\r\n\r\n");
    const std::string replies = conn.readToEnd();
    EXPECT_EQ(countReplies(replies), 2) << replies;
    EXPECT_EQ(replies.find("HTTP/1.1 4"), std::string::npos) << replies;
}

}  // namespace
}  // namespace backend::test
