// SPDX-License-Identifier: MIT
#include "reward/core/timer_manager.h"

#include <exception>
#include <memory>
#include <string>

#include "common/process_state.h"
#include "engine/engine.h"
#include "engine/log.h"

namespace catmerge {

namespace {

// Runs delayed and repeating actions from two tables of Tick entries, each measured on its own
// engine clock. The CallAction methods check their arguments and file an entry through add, due at
// a time counted from the clock value that the last update left in deltaTime or unscaledTime.
// DoUpdate and DoFixUpdate refresh that value and hand their table to pass, which runs what is due
// and removes finished timers. The other calls find a timer by id in either table, which works
// because timerid numbers both.
std::unique_ptr<TimerManager>& slot() {
    static std::unique_ptr<TimerManager> mgr;
    return mgr;
}

// The timers of an old app end with it; none of them is ever called again.
CATMERGE_PROCESS_STATE_PROBED(
    TimerManager, StateLayer::Reward, [] { slot().reset(); }, [] { TimerManager::Instance(); }, [] { return !slot(); });

// 0.5 is written as "0.500000" and cut to "0.5"; 3 is left as "3." once its zeros are gone, so the
// point goes too.
std::string number(double v) {
    std::string s = std::to_string(v);
    // std::to_string writes six decimals; trim them as a person would write the value.
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    return s;
}

}  // namespace

TimerManager& TimerManager::Instance() {
    auto& mgr = slot();
    if (!mgr) mgr = std::make_unique<TimerManager>();
    return *mgr;
}

void TimerManager::ResetForTests() { slot().reset(); }

std::int32_t TimerManager::CallActionDelta(std::function<void()> func, float interval, int count, float start) {
    // Done before the check, so the log line of a refusal shows the start that would have been
    // used.
    if (start == 0) start = interval;
    if (interval < 0 || count < 0) {
        engine::Log::error("error add timer args:" + number(interval) + "," + std::to_string(count) + "," +
                           number(start));
        return 0;
    }
    // With deltaTime at 10, an interval of 2 and a start of 0, the timer is first due at 12.
    return add(deltaTickDic, deltaTime + start, std::move(func), interval, count);
}

std::int32_t TimerManager::CallActionDelay(std::function<void()> func, float interval, int count, float start) {
    if (start == 0) start = interval;
    if (interval < 0 || count < 0 || start < 0) {
        engine::Log::error("error add timer args:" + number(interval) + std::to_string(count) + number(start));
        return 0;
    }
    return add(tickDict, unscaledTime + start, std::move(func), interval, count);
}

std::int32_t TimerManager::add(std::map<std::int32_t, Tick>& table, double due, std::function<void()> func,
                               float interval, int count) {
    Tick tick;
    // Raised before use, so the first id is 1 and 0 stays free for a refusal.
    tick.tid = ++timerid;
    tick.interval = interval;
    tick.count = count;
    tick.cbfunc = std::move(func);
    tick.start = due;
    table.emplace(tick.tid, std::move(tick));
    return timerid;
}

// The pointer stays good until that timer is erased, as std::map does not move its entries.
Tick* TimerManager::find(std::int32_t tid) {
    if (auto it = tickDict.find(tid); it != tickDict.end()) return &it->second;
    if (auto it = deltaTickDic.find(tid); it != deltaTickDic.end()) return &it->second;
    return nullptr;
}

void TimerManager::DeleteTimer(std::int32_t tid) {
    // An id lives in one table at most, so a hit here ends the search; an unknown id is ignored
    // without a log line, unlike in PauseTimer.
    if (tickDict.erase(tid) > 0) return;
    deltaTickDic.erase(tid);
}

bool TimerManager::ContainTimer(std::int32_t tid) const {
    return tickDict.count(tid) > 0 || deltaTickDic.count(tid) > 0;
}

void TimerManager::PauseTimer(std::int32_t tid) {
    if (Tick* t = find(tid)) {
        t->pause = true;
        return;
    }
    engine::Log::error("pause timer no id:" + std::to_string(tid));
}

void TimerManager::RecoverTimer(std::int32_t tid) {
    if (Tick* t = find(tid)) {
        t->pause = false;
        return;
    }
    engine::Log::error("recover timer no id:" + std::to_string(tid));
}

std::vector<std::int32_t> TimerManager::allIds() const {
    std::vector<std::int32_t> ids;
    ids.reserve(tickDict.size() + deltaTickDic.size());
    for (const auto& [id, _] : tickDict) ids.push_back(id);
    for (const auto& [id, _] : deltaTickDic) ids.push_back(id);
    return ids;
}

void TimerManager::CancelAllTime() {
    // Walks a copy of the ids, since DeleteTimer erases from the tables themselves.
    for (auto id : allIds()) DeleteTimer(id);
}

void TimerManager::PauseAllTimer() {
    for (auto id : allIds()) PauseTimer(id);
}

void TimerManager::RecoverAllTimer() {
    for (auto id : allIds()) RecoverTimer(id);
}

// The lists ids and dead belong to the caller and are cleared here, so their memory is reused from
// pass to pass.
void TimerManager::pass(std::map<std::int32_t, Tick>& table, double now, std::vector<std::int32_t>& ids,
                        std::vector<std::int32_t>& dead) {
    ids.clear();
    dead.clear();
    for (const auto& [id, _] : table) ids.push_back(id);
    for (auto id : ids) {
        auto it = table.find(id);
        if (it == table.end() || it->second.pause || it->second.start > now) continue;
        // The action may add or delete timers (std::map keeps other entries in
        // place), so the entry is looked up again after it runs.
        auto action = it->second.cbfunc;
        // A copy of the action is called, because an action that deletes its own timer would
        // otherwise destroy the function while it runs. Exceptions stop here so that the remaining
        // timers still get their turn.
        try {
            if (action) action();
        } catch (const std::exception& e) {
            engine::Log::error(std::string(e.what()) + "\n");
        } catch (...) {
            engine::Log::error("timer action failed\n");
        }
        it = table.find(id);
        if (it == table.end()) continue;
        Tick& tick = it->second;
        // A timer made with count 0 goes negative and never meets 0 again; it
        // stays at -1 rather than counting down for ever.
        if (tick.count >= 0) tick.count -= 1;
        // A timer due at 12 but run at 12.4 with an interval of 2 is next due at 14.4.
        tick.start = now + tick.interval;
        // A count of 1 drops to 0 on its first firing. The entry is erased only after the loop, so
        // ContainTimer can still find it until then.
        if (tick.count == 0) dead.push_back(id);
    }
    for (auto id : dead) table.erase(id);
}

void TimerManager::DoUpdate() {
    auto* engine = engine::Engine::current();
    if (!engine) return;
    // Refreshed even when the table is empty, because CallActionDelta counts the start of a new
    // timer from it.
    deltaTime = engine->time().time;
    if (deltaTickDic.empty()) return;
    pass(deltaTickDic, deltaTime, templistInUpdate, dellistInUpdate);
}

void TimerManager::DoFixUpdate() {
    auto* engine = engine::Engine::current();
    if (!engine) return;
    unscaledTime = engine->time().unscaledTime;
    if (tickDict.empty()) return;
    // This pass has lists of its own, so running it from within a DoUpdate action leaves that
    // pass's ids alone.
    pass(tickDict, unscaledTime, tempListInFixedUpdate, delListInFixedUpdate);
}

}  // namespace catmerge
