// SPDX-License-Identifier: MIT
// The board's automatic aids: the auto-merge skill, the merge hint and the
// auto-merge button guide (GameModule's operations of game_module.h).
#include <utility>

#include "engine/gui/gcomponent.h"
#include "engine/log.h"
#include "framework/app/player.h"
#include "framework/node/glayout.h"
#include "framework/node/utils.h"
#include "game/board/game_module.h"
#include "game/guide/guide.h"
#include "reward/view/sdk_ui_manager.h"

namespace catmerge {

namespace gui = engine::gui;

namespace {

// The reward layer's dialogs or loading view are in front of the board.
bool rewardLayerBusy() { return Player::sdkDialogNum > 0 || SDKUIManager::Instance().IsShow(SceneType::Loading); }

engine::Vec3 toVec3(engine::Vec2 v) { return engine::Vec3(v.x, v.y, 0); }

}  // namespace

// Returns the first seat in AllSeats() order that has a partner, with its nearest later match. For
// levels 3, 5, 5, 3 the result is the first and last seat, not the neighbouring fives.
std::optional<std::array<Seat*, 2>> GameModule::GetCanCombineTwoCat(bool excludeUserDragCat) const {
    std::vector<Seat*> cats;
    for (Seat* s : AllSeats())
        if (s->Data().catId != 0) cats.push_back(s);
    for (std::size_t i = 0; i < cats.size(); ++i) {
        Seat* a = cats[i];
        const int level = a->Data().catId;
        // Cats at kTopLevel are left out, so two of them never form a pair.
        if (level < 1 || level > kTopLevel - 1) continue;
        if (excludeUserDragCat && a->IsUserDrag()) continue;
        for (std::size_t j = i + 1; j < cats.size(); ++j) {
            Seat* b = cats[j];
            if (b->Data().catId != level) continue;
            if (excludeUserDragCat && b->IsUserDrag()) continue;
            return std::array<Seat*, 2>{a, b};
        }
    }
    return std::nullopt;
}

// Runs as a loop: each round either waits and tries again or moves one pair, and autoCombineDrop()
// starts the next round. Clearing isAutoCombineSkill ends the loop at the next round, while a move
// already under way still finishes.
void GameModule::DoAutoCombine() {
    if (!isAutoCombineSkill) return;
    auto pair = GetCanCombineTwoCat(true);
    engine::Ref<GameModule> self(this);
    if (!pair || rewardLayerBusy() || isPopDialog) {
        doDelayCallBack(
            kAutoCombineRetry,
            [self](const std::any&) {
                if (GameModule* b = self.get()) b->DoAutoCombine();
            },
            "default", this);
        return;
    }
    Seat* first = (*pair)[0];
    Seat* cat2 = (*pair)[1];
    gui::GObject* node = cat2->GetCat();
    gui::GObject* firstNode = first->GetCat();
    gui::GComponent* cell2 = cat2->UIObj.get();
    // Checked before anything is changed, so leaving here keeps both seats draggable.
    if (node == nullptr || firstNode == nullptr || cell2 == nullptr || firstNode->parent() == nullptr) {
        engine::Log::error("auto-merge: a seat of the pair has no cat node");
        return;
    }
    // Both seats stay locked until autoCombineDrop(), so the user cannot drag either cat away
    // during the move.
    first->SetCanDrag(false);
    cat2->SetCanDrag(false);
    const engine::Vec3 endPos = toVec3(firstNode->localToGlobal(engine::Vec2(0, 0)));
    const engine::Vec3 startPos(node->x(), node->y(), 0);
    // The same target in two coordinate systems: this one is local to the second cell and drives
    // the tweens, while endPos stays global for the drop event.
    const engine::Vec3 endPosFromStart = toVec3(cell2->globalToLocal(engine::Vec2(endPos.x, endPos.y)));
    if (gui::Controller* c = cell2->getController("isDraging")) c->setSelectedPage("drag");
    autoCombineCat = node;
    if (gui::GList* list = mShowBoard.get()) list->setApexIndex(cat2->Data().id);

    // A short first step, then the rest. With a start at x 0 and the target at x 100, the cat
    // reaches 10 in 0.2 s and covers the other 90 in 0.4 s, speeding up.
    const engine::Vec3 mid = startPos + (endPosFromStart - startPos) * 0.1f;
    engine::Ref<Seat> firstRef(first), cat2Ref(cat2);
    engine::Ref<gui::GObject> nodeRef(node);
    autoCombineTweener = node->tweenMove(engine::Vec2(mid.x, mid.y), 0.2f);
    autoCombineTweener->setEase(gui::EaseType::Linear);
    autoCombineTweener->onComplete([self, firstRef, cat2Ref, nodeRef, startPos, endPos, endPosFromStart] {
        GameModule* b = self.get();
        gui::GObject* n = nodeRef.get();
        if (b == nullptr) return;
        // The cat node is gone, but the drop step must still run: it unlocks the seats and keeps
        // the loop going.
        if (n == nullptr) {
            b->autoCombineDrop(firstRef, cat2Ref, startPos, endPos);
            return;
        }
        // Read before the next line replaces the tween, otherwise a pause set on the first move
        // would be lost.
        const bool paused = b->autoCombineTweener && b->autoCombineTweener->paused();
        b->autoCombineTweener = n->tweenMove(engine::Vec2(endPosFromStart.x, endPosFromStart.y), 0.4f);
        b->autoCombineTweener->setEase(gui::EaseType::QuadIn);
        // A queued dialog that opened during the first move keeps the cat frozen.
        if (paused || b->isPopDialog) b->autoCombineTweener->setPaused(true);
        b->autoCombineTweener->onComplete([self, firstRef, cat2Ref, startPos, endPos] {
            if (GameModule* g = self.get()) g->autoCombineDrop(firstRef, cat2Ref, startPos, endPos);
        });
    });
    if (isPopDialog) autoCombineTweener->setPaused(true);
}

// Ends a move, whichever way it finished: forgets the moving cat, reports the drop, unlocks both
// seats and starts the next round.
void GameModule::autoCombineDrop(engine::Ref<Seat> first, engine::Ref<Seat> cat2, engine::Vec3 startPos,
                                 engine::Vec3 endPos) {
    autoCombineCat.reset();
    autoCombineTweener.reset();
    if (gui::GList* list = mShowBoard.get()) list->setApexIndex(cellCount());
    if (Seat* s = cat2.get()) {
        // The node goes back to its starting place before the event, which carries the drop point
        // itself, so the cat is not left over the other seat if no merge follows.
        if (gui::GObject* node = s->GetCat()) node->setPosition(startPos.x, startPos.y);
        pushEv(EventType::EV_BATTLE_END_DRAG_CAT, DragData{endPos, s->Data()});
    }
    // Fetched again because handling the drop event may have removed the seat.
    if (Seat* s = cat2.get()) {
        if (gui::GComponent* cell = s->UIObj.get())
            if (gui::Controller* c = cell->getController("isDraging")) c->setSelectedPage("isDraging");
        s->SetCanDrag(true);
    }
    if (Seat* s = first.get()) s->SetCanDrag(true);
    DoAutoCombine();
}

bool GameModule::fingerShowing() const {
    gui::GObject* f = finger.get();
    return f && f->visible();
}

// Meant to be called repeatedly; it does nothing until kWaitCombineToTip seconds have passed since
// the last hint ended. If that was at second 100, the first call that gets through comes at 100
// plus the wait.
void GameModule::CombineTipEff() {
    const std::int64_t now = nowSeconds();
    if (now - m_combine_tip_time < kWaitCombineToTip || showCombineTipEff) return;
    // Blocks further calls until fingerDone() or the timer below clears it, so the pair search
    // does not run on every call.
    showCombineTipEff = true;
    auto pair = GetCanCombineTwoCat(false);
    engine::Ref<GameModule> self(this);
    gui::GComponent* root = mRoot.get();
    if (!pair || isAutoCombineSkill || Guide::IsAtNewGuide() || root == nullptr) {
        doDelayCallBack(
            static_cast<float>(kWaitCombineToTip),
            [self](const std::any&) {
                if (GameModule* b = self.get()) b->showCombineTipEff = false;
            },
            "default", this);
        return;
    }
    // Centre of a seat's cell in root coordinates. A corner at (40, 60) and a size of 100 by 80
    // give (90, 100); a seat without a cell gives the origin.
    auto centre = [root](Seat* s) {
        gui::GComponent* cell = s->UIObj.get();
        if (cell == nullptr) return engine::Vec3();
        const engine::Vec2 local = root->globalToLocal(cell->localToGlobal(engine::Vec2(0, 0)));
        return engine::Vec3(local.x + cell->width() / 2, local.y + cell->height() / 2, 0);
    };
    DoCombineTipEff(centre((*pair)[0]), centre((*pair)[1]));
}

void GameModule::DoCombineTipEff(const engine::Vec3& startPos, const engine::Vec3& endPos) {
    gui::GObject* f = finger.get();
    engine::Ref<GameModule> self(this);
    if (f == nullptr) {
        // No finger in the package: count the hint as shown.
        fingerDone();
        return;
    }
    f->setPosition(startPos.x, startPos.y);
    f->setVisible(true);
    fingerTipTweener = f->tweenMove(engine::Vec2(endPos.x, endPos.y), 1.0f);
    fingerTipTweener->setEase(gui::EaseType::Linear).setRepeat(2, false);
    fingerTipTweener->onComplete([self] {
        if (GameModule* b = self.get()) b->fingerDone();
    });
}

void GameModule::fingerDone() {
    // The wait for the next hint counts from the end of this one, not from its start.
    m_combine_tip_time = nowSeconds();
    if (gui::GObject* f = finger.get()) f->setVisible(false);
    showCombineTipEff = false;
    fingerTipTweener.reset();
}

void GameModule::ResetCombineTipEff() {
    m_combine_time = nowSeconds();
    if (fingerShowing() && fingerTipTweener) {
        // Moved out of the member first, because finishing the tween runs fingerDone(), which
        // resets that member while kill() is still working on the tween.
        auto tween = std::move(fingerTipTweener);
        tween->kill(true);
        // kill with completion runs the end step; make sure it ran.
        if (fingerShowing()) fingerDone();
    }
}

// Tries every kGuideWait seconds until the guide can open, opens it once and ends. The scene and
// button are looked up anew in each round, as they may change during the wait.
engine::Routine GameModule::AutoCombineSkillGuide(CallBack2 closeGuideEv) {
    for (;;) {
        co_await engine::WaitForSeconds(kGuideWait);
        if (rewardLayerBusy() || Guide::IsAtNewGuide()) continue;
        Player* root = player();
        GScene* scene = root ? root->CurScene.get() : nullptr;
        gui::GComponent* panel = scene ? scene->m_panel.get() : nullptr;
        gui::GObject* button = panel ? panel->getChild("autoConbineSkill") : nullptr;
        // A missing or disabled button only means another wait, so the guide appears once the
        // button becomes usable.
        if (button == nullptr || !button->enabled()) continue;
        GuideParam param;
        param.waitClickPos = button->localToGlobal(engine::Vec2(0, 0));
        param.waitClickArea = engine::Vec2(button->width(), button->height());
        param.closeGuideEv = closeGuideEv;
        OpenGuide(panel, "guide1", param);
        co_return;
    }
}

void GameModule::OpenAutoCombineSkillGuide() {
    // The request is dropped, not remembered, when the board is inactive.
    if (gameObject().activeInHierarchy()) StartCoroutine(AutoCombineSkillGuide({}));
}

}  // namespace catmerge
