// SPDX-License-Identifier: MIT
// The shell's own HTTP client for the back end, on a worker thread.
//
// The phone's Java side talks to the servers with its own client, not with the
// engine's web requests, so its traffic stays out of the game's transport log.
// post() queues a request and returns at once with a PendingReply; one worker
// thread sends the requests in order (cpp-httplib, blocking, bounded by the
// request's time-out) and fills the replies. The main thread polls ready() each
// frame, or waits for a reply when a headless run must deliver the answer on an
// exact frame.
//
// Destroying the client aborts the request in flight, fails the queued ones with
// "cancelled" and joins the worker. Headers are never logged.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace httplib {
class Client;
}

namespace shell {

struct ServiceReply {
    bool transported = false;  // an HTTP reply came back (of any status)
    int status = 0;
    std::string body;
    std::string error;  // why no reply came, when !transported
};

class PendingReply {
public:
    bool ready() const;
    // Waits up to `seconds`; true when the reply is there.
    bool waitFor(double seconds) const;
    // Only once ready().
    const ServiceReply& reply() const { return m_reply; }

private:
    friend class ServiceClient;
    void finish(ServiceReply reply);

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_cv;
    bool m_done = false;
    ServiceReply m_reply;
};

struct ServiceRequest {
    std::string baseUrl;        // "http://host:port" with an optional path prefix
    std::string path;           // appended to the base, starting with "/"
    std::string body;           // JSON, sent as application/json
    std::string authorization;  // empty: no header
    double timeoutSeconds = 20;
};

class ServiceClient {
public:
    ServiceClient();
    ~ServiceClient();
    ServiceClient(const ServiceClient&) = delete;
    ServiceClient& operator=(const ServiceClient&) = delete;

    std::shared_ptr<const PendingReply> post(ServiceRequest request);

private:
    struct Job {
        ServiceRequest request;
        std::shared_ptr<PendingReply> reply;
    };
    void loop();
    ServiceReply send(const ServiceRequest& request);

    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<Job> m_jobs;
    bool m_stop = false;
    httplib::Client* m_active = nullptr;  // the client of the request in flight, guarded by m_mutex
    std::thread m_worker;
};

}  // namespace shell
