// SPDX-License-Identifier: MIT
#include "game/guide/new_people_guide.h"

#include "engine/log.h"
#include "framework/app/player.h"
#include "framework/node/glayout.h"
#include "framework/state/data_presenter.h"
#include "game/board/game_module.h"
#include "reward/view/sdk_ui_manager.h"

namespace catmerge {

namespace gui = engine::gui;

namespace {

// Runs the new-player tutorial as a queue of callbacks, each showing one overlay on the current
// scene's panel. OpenGameGuide fills the queue from the saved step and starts its head. A task
// starts stepRoutine, which polls until nothing covers the screen and, after a short delay, calls
// openStep. That aims the overlay at a live control and hands it the close action, which saves the
// next step and moves the queue on. A step that cannot open yet goes back to stepRoutine with the
// same close action, so its task stays at the head.
constexpr float kStepWait = 0.3f;
constexpr float kOpenDelay = 0.05f;

int guideStep() {
    DataPresenter* store = GNode::dataPresenter();
    // Without a store the tutorial counts as done (3), so no step is queued.
    return store ? store->GetGuideStep() : 3;
}

gui::GComponent* currentScenePanel() {
    Player* root = GNode::player();
    GScene* scene = root ? root->CurScene.get() : nullptr;
    return scene ? scene->m_panel.get() : nullptr;
}

}  // namespace

bool NewPeopleGuide::stepBlocked() {
    return Player::sdkDialogNum > 0 || SDKUIManager::Instance().IsShow(SceneType::Loading) || Guide::IsOpenGuide();
}

GameModule* NewPeopleGuide::gameModule() const { return GetComponent<GameModule>(); }

void NewPeopleGuide::OpenGameGuide() {
    // Tasks and seats left from an earlier call are dropped, or the same steps would be queued
    // twice.
    startupTasks.clear();
    m_rewardSeats.clear();
    engine::Ref<NewPeopleGuide> self(this);
    // The three tests overlap on purpose of order: a saved 0 queues merge, generator and buy, a
    // saved 1 queues the last two, and 3 queues none.
    if (guideStep() <= 0) {
        // Two cats of one level, because mergeTargets accepts the rewarded seats only when their
        // cat ids match.
        RewardCat(1);
        RewardCat(1);
        startupTasks.push_back([self](const std::any&) {
            if (NewPeopleGuide* g = self.get()) g->CombineCatGuide(g->closeAction(1));
        });
    }
    if (guideStep() <= 1) {
        startupTasks.push_back([self](const std::any&) {
            if (NewPeopleGuide* g = self.get()) g->RefreshGuide(g->closeAction(2));
        });
    }
    if (guideStep() <= 2) {
        startupTasks.push_back([self](const std::any&) {
            if (NewPeopleGuide* g = self.get()) g->BuyCatGuide(g->closeAction(3));
        });
    }
    InvokeStartupTask();
}

CallBack2 NewPeopleGuide::closeAction(int nextStep) {
    engine::Ref<NewPeopleGuide> self(this);
    return [self, nextStep](const std::any&) {
        // The save needs only the store, so it happens even when this component is gone. It comes
        // before the next task, which then starts with the new step already stored.
        if (DataPresenter* store = dataPresenter()) store->SetGuideStep(nextStep);
        if (NewPeopleGuide* g = self.get()) g->InvokeNextStartupTask();
    };
}

void NewPeopleGuide::RewardCat(int level) {
    // The board fills the first empty seat; remember which, so that the merge
    // step points at these cats wherever they landed.
    std::vector<int> emptyBefore;
    if (GameModule* board = gameModule())
        for (Seat* seat : board->AllSeats())
            if (seat->Empty()) emptyBefore.push_back(seat->Data().id);
    ReplenishEventData data;
    data.catId = level;
    engine::Ref<NewPeopleGuide> self(this);
    // Finds the cat by comparison: the first seat that was empty before the event and now holds
    // this level. With seats 2 and 5 empty and the cat placed in 2, the scan records 2 and stops.
    data.callfunc = [self, level, emptyBefore](bool placed, std::int32_t) {
        NewPeopleGuide* g = self.get();
        GameModule* board = g ? g->gameModule() : nullptr;
        if (!placed || board == nullptr) return;
        for (int id : emptyBefore) {
            Seat* seat = board->seatAt(id);
            if (seat && seat->Data().catId == level) {
                g->m_rewardSeats.push_back(id);
                return;
            }
        }
    };
    pushEv(EventType::EV_BATTLE_EXEC_REPLNEISH, data);
}

void NewPeopleGuide::InvokeStartupTask() {
    if (startupTasks.empty()) return;
    // A copy, so the running callback stays alive even if it pops or clears the queue. The task
    // itself stays at the front until InvokeNextStartupTask removes it.
    CallBack2 head = startupTasks.front();
    if (head) head(std::any{});
}

void NewPeopleGuide::InvokeNextStartupTask() {
    // pop_front on an empty deque is undefined, and a close action can run after the queue was
    // cleared.
    if (startupTasks.empty()) return;
    startupTasks.pop_front();
    InvokeStartupTask();
}

void NewPeopleGuide::CombineCatGuide(CallBack2 closeGuideEv) {
    StartCoroutine(stepRoutine(Step::Merge, std::move(closeGuideEv)));
}

void NewPeopleGuide::RefreshGuide(CallBack2 closeGuideEv) {
    StartCoroutine(stepRoutine(Step::Refresh, std::move(closeGuideEv)));
}

void NewPeopleGuide::BuyCatGuide(CallBack2 closeGuideEv) {
    StartCoroutine(stepRoutine(Step::Buy, std::move(closeGuideEv)));
}

engine::Routine NewPeopleGuide::stepRoutine(Step step, CallBack2 closeGuideEv) {
    do {
        // The wait comes before the test, so even an unblocked step pauses 0.3 s, and a blocked
        // one is tested again at that interval.
        co_await engine::WaitForSeconds(kStepWait);
    } while (stepBlocked());
    engine::Ref<NewPeopleGuide> self(this);
    doDelayCallBack(
        kOpenDelay,
        [self, step, closeGuideEv](const std::any&) {
            if (NewPeopleGuide* g = self.get()) g->openStep(step, closeGuideEv);
        },
        "default", this);
}

std::pair<gui::GObject*, gui::GObject*> NewPeopleGuide::mergeTargets() const {
    GameModule* board = gameModule();
    if (board == nullptr) return {nullptr, nullptr};
    auto cellOf = [board](int id) -> gui::GObject* {
        Seat* seat = board->seatAt(id);
        return seat ? seat->UIObj.get() : nullptr;
    };
    // The last two recorded seats are used only while both hold the same cat. The check for an id
    // above 0 keeps two seats without a cat (0 and 0) from passing as a pair.
    if (m_rewardSeats.size() >= 2) {
        const int a = m_rewardSeats[m_rewardSeats.size() - 2];
        const int b = m_rewardSeats.back();
        Seat* sa = board->seatAt(a);
        Seat* sb = board->seatAt(b);
        if (sa && sb && sa->Data().catId > 0 && sa->Data().catId == sb->Data().catId) return {cellOf(a), cellOf(b)};
    }
    return {cellOf(0), cellOf(1)};
}

gui::GObject* NewPeopleGuide::refreshTarget() const {
    GameModule* board = gameModule();
    return board ? board->GetRefreshBtnObj() : nullptr;
}

gui::GObject* NewPeopleGuide::buyTarget() const {
    GameModule* board = gameModule();
    return board ? board->GetBuyBtnObj() : nullptr;
}

void NewPeopleGuide::openStep(Step step, CallBack2 closeGuideEv) {
    gui::GComponent* panel = currentScenePanel();
    GuideParam param;
    // Tested again because a dialog or overlay may have appeared during the open delay.
    bool ready = !stepBlocked() && panel != nullptr;
    if (ready) {
        switch (step) {
        case Step::Merge: {
            auto [first, second] = mergeTargets();
            ready = first && second;
            if (ready) {
                // GuideParam takes global positions, so each cell's own origin is converted. The
                // hole starts at the first cell, and the second cell is where the drag ends.
                param.waitClickPos = first->localToGlobal({0, 0});
                param.waitClickArea = second->size();
                param.waitClickPos2 = second->localToGlobal({0, 0});
                param.waitClickRect = second->size();
                param.effType = 1;
                param.guideTipKey = "slide_merge";
            }
            break;
        }
        case Step::Refresh:
        case Step::Buy: {
            gui::GObject* target = step == Step::Refresh ? refreshTarget() : buyTarget();
            ready = target != nullptr;
            if (ready) {
                param.waitClickPos = target->localToGlobal({0, 0});
                param.waitClickArea = target->size();
                param.effType = step == Step::Refresh ? 2 : 0;
                param.guideTipKey = step == Step::Refresh ? "speed_up" : "tips_buy";
            }
            break;
        }
        }
        // Logged once per component, since the retry below comes round about every 0.35 s (0.3
        // wait plus 0.05 delay). A blocked screen does not reach this line.
        if (!ready && !m_loggedNoTarget) {
            m_loggedNoTarget = true;
            engine::Log::error("NewPeopleGuide: the step's target is not on the board yet; waiting");
        }
    }
    if (!ready) {
        // The close action moves on to the retry unrun, so neither the saved step nor the queue
        // changes.
        StartCoroutine(stepRoutine(step, std::move(closeGuideEv)));
        return;
    }
    param.closeGuideEv = std::move(closeGuideEv);
    OpenGuide(panel, "guide1", param);
}

}  // namespace catmerge
