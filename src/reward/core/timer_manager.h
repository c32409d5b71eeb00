// SPDX-License-Identifier: MIT
// TimerManager: delayed and repeating actions of the reward layer.
//
// Two tables: game-time timers (CallActionDelta), run by DoUpdate, which the
// host object calls every frame; and unscaled-time timers (CallActionDelay),
// run by DoFixUpdate, which no host drives, so those stay registered without
// firing. Ids are shared by both tables, start at 1 and are never reused; 0
// means refused.
//
// Rules of a pass: a timer fires at most once per pass however late it is,
// and its next firing is measured from the pass's time (lateness is not made
// up). A count of n fires n times; a count of 0 fires without end. Timers added
// during a pass are first looked at in the next pass; a timer deleted by an
// action (its own or another's) is not run again; a paused timer keeps its due
// time and fires at the first pass after it is resumed when overdue. An action
// that throws is logged and still counts as a firing.
//
// Main thread only (the passes work on a copy of the ids, so actions may add
// and delete timers).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace catmerge {

struct Tick {
    std::int32_t tid = 0;
    double start = 0;
    std::int32_t count = 0;
    double interval = 0;
    std::function<void()> cbfunc;
    bool pause = false;
};

class TimerManager {
public:
    static TimerManager& Instance();
    static void ResetForTests();

    // `start` 0 means "after one interval". Negative interval or count is refused.
    std::int32_t CallActionDelta(std::function<void()> func, float interval, int count = 1, float start = 0);
    // Also refuses a negative start.
    std::int32_t CallActionDelay(std::function<void()> func, float interval, int count = 1, float start = 0);

    void DeleteTimer(std::int32_t tid);
    bool ContainTimer(std::int32_t tid) const;
    void PauseTimer(std::int32_t tid);
    void RecoverTimer(std::int32_t tid);
    void CancelAllTime();
    void PauseAllTimer();
    void RecoverAllTimer();

    void DoUpdate();
    void DoFixUpdate();

    const std::map<std::int32_t, Tick>& deltaTimers() const { return deltaTickDic; }
    const std::map<std::int32_t, Tick>& unscaledTimers() const { return tickDict; }

private:
    Tick* find(std::int32_t tid);
    // Files a new timer first due at `due` on the table's clock; its id.
    std::int32_t add(std::map<std::int32_t, Tick>& table, double due, std::function<void()> func, float interval,
                     int count);
    std::vector<std::int32_t> allIds() const;
    static void pass(std::map<std::int32_t, Tick>& table, double now, std::vector<std::int32_t>& ids,
                     std::vector<std::int32_t>& dead);

    std::map<std::int32_t, Tick> tickDict;
    std::map<std::int32_t, Tick> deltaTickDic;
    double deltaTime = 0;
    double unscaledTime = 0;
    std::int32_t timerid = 0;
    std::vector<std::int32_t> dellistInUpdate, templistInUpdate, delListInFixedUpdate, tempListInFixedUpdate;
};

}  // namespace catmerge
