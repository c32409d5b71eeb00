// SPDX-License-Identifier: MIT
// The HTTP server of the back end: cpp-httplib's server with its own connection loop.
//
// The library keeps a connection open after any answer, refusals included. But a
// refusal it makes before reading the body (414 for a long request line, 413 for a
// body over the limit, 400 for broken headers) leaves the body in the socket, and
// the next "request" read from the connection would be those bytes. HttpServer
// serves a connection request by request as the library does, and closes it after
// every reply with a status of 400 or more: the reply goes out with
// "Connection: close", the server stops sending, drains what the client still
// sends for a moment (so that closing does not reset the connection before the
// client has read the reply) and closes the socket.
#pragma once

#include <httplib.h>

namespace backend {

class HttpServer : public httplib::Server {
private:
    bool process_and_close_socket(socket_t sock) override;
};

}  // namespace backend
