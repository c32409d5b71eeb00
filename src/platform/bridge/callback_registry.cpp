// SPDX-License-Identifier: MIT
#include "platform/bridge/callback_registry.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <limits>

#include "engine/log.h"
#include "platform/bridge/bridge_text.h"

namespace catmerge {

namespace {

// Keeps the open bridge calls in a map from id text to entry and makes sure that an entry ends by
// an answer, a reported failure or a time-out. A call is bound with a spec taken from the table
// below; dispatch delivers answers, while fail only marks an entry and leaves the answering to
// poll, which must be called regularly for failures and time-outs to take effect. Callers pass in
// the current time, and it must come from the same clock throughout. Closing entries leave the map
// before their callback runs, so callbacks may call back into the registry.
struct SpecRow {
    std::string_view method;
    AnswerKind kind;
    double timeout;
    std::string_view failure;
};

constexpr SpecRow kSpecs[] = {
    {"sdkInit", AnswerKind::Once, 30, "0"},
    {"loginAgain", AnswerKind::Once, 30, "0"},
    {"getCoinConfigList", AnswerKind::Once, 30, "0"},
    {"getUserCoinInfo", AnswerKind::Once, 30, "0"},
    {"getUserCoinInfoSysCode", AnswerKind::Once, 30, "0"},
    {"generateCoinSysCode", AnswerKind::Once, 30, "0"},
    {"addUserScore", AnswerKind::Once, 30, "0"},
    {"subUserScore", AnswerKind::Once, 30, "0"},
    {"reportEvent", AnswerKind::Once, 30, "0"},
    {"reportUserProfile", AnswerKind::Once, 30, "0"},
    {"getLanguagesAndCountry", AnswerKind::Once, 10, ""},
    {"openWithdraw", AnswerKind::Once, 600, "0"},
    {"openGame", AnswerKind::Once, 600, "0"},
    {"share", AnswerKind::Once, 600, ""},
    {"playAd", AnswerKind::Events, 120, "loadFail"},
};

// std::to_string gives six decimals: 30 is "30.000000", cut to "30." and then "30"; 0.5 becomes
// "0.5".
std::string secondsText(double seconds) {
    std::string text = std::to_string(seconds);
    text.erase(text.find_last_not_of('0') + 1);
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

// The number an id text stands for, when it is one the registry could have issued.
bool issuedNumber(std::string_view id, std::int32_t& out) {
    // Ids come from std::to_string on a positive counter, so "07", "0" and "+7" cannot be ours.
    // The check after from_chars also refuses "12x" and numbers too large for 32 bits.
    if (id.empty() || id.front() == '0' || id.front() == '-' || id.front() == '+') return false;
    auto [end, ec] = std::from_chars(id.data(), id.data() + id.size(), out);
    return ec == std::errc() && end == id.data() + id.size();
}

}  // namespace

CallSpec callSpecFor(std::string_view javaMethod) {
    for (const auto& row : kSpecs)
        if (row.method == javaMethod)
            return CallSpec{std::string(row.method), row.kind, row.timeout, std::string(row.failure)};
    return CallSpec{std::string(javaMethod), AnswerKind::Once, 30, "0"};
}

bool isTerminalAdEvent(std::string_view event) {
    return event == "close" || event == "loadFail" || event == "willShowFail";
}

std::string CallbackRegistry::bind(BridgeCallback callback, CallSpec spec, double now) {
    if (m_callIdentifier == std::numeric_limits<std::int32_t>::max()) {
        // Two thousand million calls in one run; ids would repeat, which the Java
        // layer could mistake for an old call, so say it.
        engine::Log::error("bridge call ids exhausted: starting again from 1");
        // Starting again from 0 makes the next id "1" and avoids a signed overflow in the
        // increment.
        m_callIdentifier = 0;
    }
    ++m_callIdentifier;
    std::string id = std::to_string(m_callIdentifier);
    Entry entry;
    entry.callback = std::move(callback);
    // A call bound at 100 with a time-out of 30 is due from 130 on.
    entry.deadline = now + spec.timeoutSeconds;
    entry.spec = std::move(spec);
    m_entries[id] = std::move(entry);
    return id;
}

CallbackRegistry::Dispatch CallbackRegistry::dispatch(std::string_view id, const std::string& payload, double now) {
    auto it = m_entries.find(std::string(id));
    if (it == m_entries.end()) {
        std::int32_t n = 0;
        // A number up to the last one issued belonged to a call that has ended; with lastId 5, "3"
        // is Finished and "9" is Unknown.
        return issuedNumber(id, n) && n <= m_callIdentifier ? Dispatch::Finished : Dispatch::Unknown;
    }
    Entry& entry = it->second;
    ++entry.answers;
    // Copied: the callback may bind new calls, which may move the entries.
    BridgeCallback callback = entry.callback;
    // Built before the erase below, which destroys both the entry and the id text that `it` refers
    // to.
    std::string what = entry.spec.method + " (id " + it->first + ")";
    // The whole payload is compared, so an ad event with further pieces after its name does not
    // close the call.
    bool done = entry.spec.kind == AnswerKind::Once || isTerminalAdEvent(payload);
    if (done) {
        m_entries.erase(it);
    } else {
        // Set before the callback runs, since the callback could end this entry and leave the
        // reference dangling.
        entry.deadline = now + entry.spec.timeoutSeconds;
    }
    run(callback, payload, what);
    return Dispatch::Delivered;
}

void CallbackRegistry::fail(std::string_view id) {
    auto it = m_entries.find(std::string(id));
    if (it != m_entries.end()) it->second.failed = true;
}

bool CallbackRegistry::expired(const Entry& entry, double now) const {
    // A reported failure counts even for a call without a time-out.
    return entry.failed || (entry.spec.timeoutSeconds > 0 && now >= entry.deadline);
}

std::size_t CallbackRegistry::poll(double now) {
    // Ids are collected first because the callbacks run below may add or remove entries, which
    // would upset a loop over the map. Calls bound by those callbacks wait for a later poll.
    std::vector<std::string> due;
    for (const auto& [id, entry] : m_entries)
        if (expired(entry, now)) due.push_back(id);
    if (due.empty()) return 0;
    // Oldest call first, so that answers keep the order of the calls.
    std::sort(due.begin(), due.end(), [](const std::string& a, const std::string& b) {
        // Shorter text is the smaller number, so "9" comes before "10", which a plain text
        // comparison would reverse.
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    std::size_t answered = 0;
    for (const auto& id : due) {
        auto it = m_entries.find(id);
        // An earlier callback in this loop may have ended this call or restarted its time-out, so
        // look it up and test it again.
        if (it == m_entries.end() || !expired(it->second, now)) continue;
        // Moved out and erased before the callback runs, so a late answer finds no entry and the
        // callback cannot be answered twice.
        Entry entry = std::move(it->second);
        m_entries.erase(it);
        std::string what = entry.spec.method + " (id " + id + ")";
        if (entry.failed) {
            engine::Log::warning("bridge call " + what + " failed: answering \"" + entry.spec.failure + "\"");
        } else {
            engine::Log::warning("bridge call " + what + " had no answer for " +
                                 secondsText(entry.spec.timeoutSeconds) + " s: answering \"" + entry.spec.failure +
                                 "\"");
        }
        run(entry.callback, entry.spec.failure, what);
        ++answered;
    }
    return answered;
}

bool CallbackRegistry::contains(std::string_view id) const { return m_entries.count(std::string(id)) > 0; }

std::vector<CallbackRegistry::Pending> CallbackRegistry::pending(double now) const {
    std::vector<Pending> out;
    out.reserve(m_entries.size());
    for (const auto& [id, entry] : m_entries) {
        Pending p;
        p.id = id;
        p.method = entry.spec.method;
        p.kind = entry.spec.kind;
        p.secondsLeft = entry.spec.timeoutSeconds > 0 ? std::max(0.0, entry.deadline - now) : -1;
        // A failed call is due at the next poll, whatever its deadline or lack of one.
        if (entry.failed) p.secondsLeft = 0;
        p.answers = entry.answers;
        out.push_back(std::move(p));
    }
    std::sort(out.begin(), out.end(), [](const Pending& a, const Pending& b) {
        return a.id.size() != b.id.size() ? a.id.size() < b.id.size() : a.id < b.id;
    });
    return out;
}

void CallbackRegistry::run(const BridgeCallback& callback, const std::string& payload, std::string_view what) {
    // Calling an empty std::function would throw and be logged as an error, though a call may be
    // bound without a callback.
    if (!callback) return;
    try {
        callback(payload);
    } catch (const std::exception& e) {
        // The exception text may quote the payload, so it is masked before it is logged.
        engine::Log::error("callback of bridge call " + std::string(what) + " threw: " + maskForLog(e.what()));
    } catch (...) {
        engine::Log::error("callback of bridge call " + std::string(what) + " threw");
    }
}

}  // namespace catmerge
