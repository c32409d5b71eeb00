// SPDX-License-Identifier: MIT
// The registry of callbacks that wait for the Java layer's answers.
//
// Every asynchronous bridge call binds its callback under the next id ("1",
// "2", ...; never reused in a run) and passes the id to Java, which answers
// later with "id|payload". How long an entry lives depends on what the call can
// answer (CallSpec, one per Java method, table in callSpecFor):
//   - Once: the first answer frees the entry (login, coin, report, ... calls);
//   - Events: an ad reports several events to one id; the entry lives until a
//     terminal event ("close", "loadFail", "willShowFail").
// So the registry holds only calls that are still open, not one entry per call
// of the whole run.
//
// No call waits for ever. A Java call that fails is answered with its failure
// text at the next poll, and a call that gets no answer within its time-out
// (for Events: no event within the time-out since the last one) is answered
// the same way and freed. Time-outs run on unscaled engine time, so a paused
// game (time scale 0) still gets its answers. An answer that arrives after its
// entry ended is dropped with a warning.
//
// Callbacks run on the main thread, one at a time; a callback may bind new
// calls. An exception escaping a callback is logged and the dispatch goes on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace catmerge {

// A callback of the Java layer's answers: one text (the payload).
using BridgeCallback = std::function<void(const std::string&)>;

enum class AnswerKind { Once, Events };

struct CallSpec {
    std::string method;  // the Java method, for log lines
    AnswerKind kind = AnswerKind::Once;
    double timeoutSeconds = 30;  // 0 or less: no time-out
    std::string failure = "0";   // the answer of a failed or timed-out call
};

// How each asynchronous Java method of the bridge is answered:
//   sdkInit, loginAgain                      Once    30 s   "0"   (the shell's back-end
//       time-out is 20 s, so a slow server still answers first; a silent login then
//       fails and the start-up screen offers its retry)
//   getCoinConfigList, getUserCoinInfo, getUserCoinInfoSysCode, generateCoinSysCode,
//   addUserScore, subUserScore               Once    30 s   "0"
//   reportEvent, reportUserProfile           Once    30 s   "0"
//   getLanguagesAndCountry                   Once    10 s   ""    (a local query)
//   openWithdraw, openGame                   Once   600 s   "0"   (the player is in
//       another page or app; the answer comes when they return)
//   share                                    Once   600 s   ""    (callers use the arrival only)
//   playAd                                   Events 120 s   "loadFail" (since the last event;
//       "loadFail" never grants a reward, whatever the ad reached)
// Any other method: Once, 30 s, "0".
CallSpec callSpecFor(std::string_view javaMethod);

// True for the events after which an ad sends nothing more.
bool isTerminalAdEvent(std::string_view event);

class CallbackRegistry {
public:
    enum class Dispatch {
        Delivered,  // the callback ran
        Finished,   // the id was issued but its call has ended: dropped
        Unknown,    // no call ever had this id: dropped
    };

    struct Pending {
        std::string id;
        std::string method;
        AnswerKind kind = AnswerKind::Once;
        double secondsLeft = 0;  // negative: no time-out
        int answers = 0;
    };

    // Registers `callback` and returns its id, the decimal text of the next number.
    std::string bind(BridgeCallback callback, CallSpec spec, double now);
    // Hands `payload` to the call `id`; frees a Once entry, and an Events entry
    // on a terminal event; restarts an Events entry's time-out.
    Dispatch dispatch(std::string_view id, const std::string& payload, double now);
    // The Java call of `id` failed: it is answered with its failure text at the next poll.
    void fail(std::string_view id);
    // Answers and frees the calls that failed or timed out. Returns how many.
    std::size_t poll(double now);

    std::size_t size() const { return m_entries.size(); }
    bool contains(std::string_view id) const;
    std::int32_t lastId() const { return m_callIdentifier; }
    // Oldest first.
    std::vector<Pending> pending(double now) const;

private:
    struct Entry {
        BridgeCallback callback;
        CallSpec spec;
        double deadline = 0;  // unscaled seconds; meaningless without a time-out
        bool failed = false;
        int answers = 0;
    };
    bool expired(const Entry& entry, double now) const;
    static void run(const BridgeCallback& callback, const std::string& payload, std::string_view what);

    std::unordered_map<std::string, Entry> m_entries;
    std::int32_t m_callIdentifier = 0;
};

}  // namespace catmerge
