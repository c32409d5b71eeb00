// SPDX-License-Identifier: MIT
#include "shell/service_client.h"

#include <httplib.h>

#include <chrono>
#include <cmath>

namespace shell {
namespace {

// Sends back-end requests one after another on a worker thread and hands each result over through
// a shared PendingReply. post() queues a job, loop() takes it and send() performs it, turning
// failures into a ServiceReply with an error text. The client's mutex guards the queue, the stop
// flag and the active client; each PendingReply has its own mutex for its result.
struct SplitUrl {
    std::string origin;  // scheme://host[:port]
    std::string prefix;  // path before the request's own, without a trailing "/"
};

bool splitUrl(const std::string& url, SplitUrl& out) {
    auto scheme = url.find("://");
    if (scheme == std::string::npos) return false;
    const std::string name = url.substr(0, scheme);
    if (name != "http" && name != "https") return false;
    auto slash = url.find('/', scheme + 3);
    out.origin = url.substr(0, slash);
    if (out.origin.size() == scheme + 3) return false;
    out.prefix = slash == std::string::npos ? std::string() : url.substr(slash);
    while (!out.prefix.empty() && out.prefix.back() == '/') out.prefix.pop_back();
    return true;
}

void setTimeouts(httplib::Client& client, double seconds) {
    auto whole = static_cast<time_t>(seconds);
    // The fraction is rounded, not cut: 2.3 - 2 is slightly under 0.3 in binary, and cutting would
    // give 299999 microseconds instead of 300000.
    auto micro = static_cast<time_t>(std::lround((seconds - static_cast<double>(whole)) * 1e6));
    client.set_connection_timeout(whole, micro);
    client.set_read_timeout(whole, micro);
    client.set_write_timeout(whole, micro);
}

}  // namespace

bool PendingReply::ready() const {
    std::lock_guard lock(m_mutex);
    return m_done;
}

bool PendingReply::waitFor(double seconds) const {
    std::unique_lock lock(m_mutex);
    return m_cv.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return m_done; });
}

void PendingReply::finish(ServiceReply reply) {
    {
        std::lock_guard lock(m_mutex);
        // The first result wins. As m_reply does not change after m_done is set, reply() can
        // return a reference without locking once ready() was true.
        if (m_done) return;
        m_reply = std::move(reply);
        m_done = true;
    }
    m_cv.notify_all();
}

ServiceClient::ServiceClient() {
    m_worker = std::thread([this] { loop(); });
}

ServiceClient::~ServiceClient() {
    std::deque<Job> dropped;
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
        // Stopping the active client ends a blocking Post early, so that join() need not wait for
        // the full time-out.
        if (m_active) m_active->stop();
        dropped.swap(m_jobs);
    }
    m_cv.notify_all();
    m_worker.join();
    // Queued requests are finished too, or a holder waiting on one would never see it become
    // ready.
    for (auto& job : dropped) job.reply->finish(ServiceReply{false, 0, {}, "cancelled"});
}

std::shared_ptr<const PendingReply> ServiceClient::post(ServiceRequest request) {
    auto reply = std::make_shared<PendingReply>();
    {
        std::lock_guard lock(m_mutex);
        if (m_stop) {
            reply->finish(ServiceReply{false, 0, {}, "cancelled"});
            return reply;
        }
        m_jobs.push_back(Job{std::move(request), reply});
    }
    m_cv.notify_all();
    return reply;
}

void ServiceClient::loop() {
    while (true) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_cv.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
            if (m_stop) return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        // The job has left the queue and the lock is released, so post() does not block while a
        // request is under way.
        job.reply->finish(send(job.request));
    }
}

ServiceReply ServiceClient::send(const ServiceRequest& request) {
    ServiceReply out;
    SplitUrl url;
    if (!splitUrl(request.baseUrl, url)) {
        out.error = request.baseUrl.empty() ? "no back-end address is set" : "bad back-end address";
        return out;
    }
    httplib::Client client(url.origin);
    if (!client.is_valid()) {
        out.error = "bad back-end address";
        return out;
    }
    setTimeouts(client, request.timeoutSeconds);
    client.set_keep_alive(false);
    {
        std::lock_guard lock(m_mutex);
        // Checking the stop flag and publishing the client under one lock leaves no gap: either
        // the destructor finds m_active, or this check sees m_stop.
        if (m_stop) {
            out.error = "cancelled";
            return out;
        }
        m_active = &client;
    }
    httplib::Headers headers;
    if (!request.authorization.empty()) headers.emplace("Authorization", request.authorization);
    auto result = client.Post(url.prefix + request.path, headers, request.body, "application/json");
    {
        std::lock_guard lock(m_mutex);
        // Cleared under the lock before the local client is destroyed, so the destructor cannot
        // call stop() on a dead object.
        m_active = nullptr;
    }
    if (!result) {
        out.error = httplib::to_string(result.error());
        return out;
    }
    // Any HTTP status counts as transported, a 500 included; judging the status is left to the
    // caller.
    out.transported = true;
    out.status = result->status;
    out.body = result->body;
    return out;
}

}  // namespace shell
