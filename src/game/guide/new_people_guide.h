// SPDX-License-Identifier: MIT
// NewPeopleGuide: queues and starts the steps of the new-player tutorial.
//
// It lives beside the board (GameModule) on the main panel's object. The
// board calls OpenGameGuide once in its start-up; that builds the queue from
// the saved step "guideStep" (0 merge, 1 generator, 2 buy, 3 done) and runs
// its head. Each step is a routine on this component that waits until no
// reward dialog, no reward loading view and no other overlay is on screen,
// then opens one Guide overlay on the current scene's panel. Closing the
// overlay saves the next step and runs the next queued step, so an
// interrupted tutorial resumes where it stopped.
//
// The merge step points at the two cats RewardCat placed, wherever they
// landed (the board reports the seats it filled), not at fixed seats.
#pragma once

#include <deque>
#include <optional>
#include <vector>

#include "engine/gui/gobject.h"
#include "engine/routine.h"
#include "framework/node/gnode.h"
#include "game/guide/guide.h"

namespace catmerge {

class GameModule;

class NewPeopleGuide : public GNode {
public:
    void inited() override {}

    void OpenGameGuide();
    void RewardCat(int level);
    void InvokeStartupTask();
    void InvokeNextStartupTask();

    void CombineCatGuide(CallBack2 closeGuideEv);
    void RefreshGuide(CallBack2 closeGuideEv);
    void BuyCatGuide(CallBack2 closeGuideEv);

    std::deque<CallBack2> startupTasks;

    // The seats RewardCat filled in this start of the main screen, in order
    // (a seat that found no room is not listed).
    const std::vector<int>& rewardSeats() const { return m_rewardSeats; }

    // The three targets of the steps, null when the board lacks them.
    // Merge: the two cells (the placed cats' seats when both are known and
    // still hold a cat, else seats 0 and 1 in board order).
    std::pair<engine::gui::GObject*, engine::gui::GObject*> mergeTargets() const;
    engine::gui::GObject* refreshTarget() const;
    engine::gui::GObject* buyTarget() const;

    // True when a reward dialog, the reward loading view or an overlay is on
    // screen: a step waits then.
    static bool stepBlocked();

private:
    enum class Step { Merge, Refresh, Buy };
    engine::Routine stepRoutine(Step step, CallBack2 closeGuideEv);
    void openStep(Step step, CallBack2 closeGuideEv);
    // The close action of a step: saves `nextStep` and runs the next task.
    CallBack2 closeAction(int nextStep);
    GameModule* gameModule() const;

    std::vector<int> m_rewardSeats;
    bool m_loggedNoTarget = false;
};

}  // namespace catmerge
