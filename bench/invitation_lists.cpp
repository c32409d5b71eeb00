// SPDX-License-Identifier: MIT
// The invitation pages' lists with 500 friends: the invite-task grid (a
// recycled grid, each friend with three games) and the friend-rebate list
// (one row per friend, as the pages add them while the player pages down),
// each opened from its shipped template through the view registry with the
// page data in its model, then frames of a steady fling down the list (37
// units a frame, starting again at the top at the end). Each iteration is one
// scroll step and one frame of 1/60 s; a frame must stay under 1 ms (median).
// Build in Release.
#include <benchmark/benchmark.h>

#include <string>

#include "common/process_state.h"
#include "engine/engine.h"
#include "engine/prefs.h"
#include "engine/ugui/rect_transform.h"
#include "engine/ugui/scroll_rect.h"
#include "reward/view/qz_scroll_grid.h"
#include "reward/view/sdk_ui_manager.h"
#include "reward/view/view_helpers.h"
#include "reward_ext/friends/friend_rebate.h"
#include "reward_ext/friends/invite_task.h"
#include "reward_stage.h"

namespace {

constexpr int kFriends = 500;
using bench::kFrame;
constexpr float kStep = 37;

catmerge::KDData_Invite inviteData() {
    catmerge::KDData_Invite data;
    data.inviteTarget = 5;
    data.inviteCompleted = kFriends;
    data.friendInviteds.emplace();
    for (int i = 0; i < kFriends; ++i) {
        catmerge::InviteFriendInfo f;
        f.userId = std::to_string(10000000 + i);
        f.games.emplace();
        for (const char* title : {"Slot machine", "Lucky wheel", "Scratch card"})
            f.games->push_back(catmerge::TaskInfo{"", title, 3, i % 4, 0, 0});
        data.friendInviteds->push_back(std::move(f));
    }
    return data;
}

catmerge::FriendRebate rebateData() {
    catmerge::FriendRebate data;
    data.timeLeft = 3600;
    data.invitedAdRebates.emplace();
    for (int i = 0; i < kFriends; ++i)
        data.invitedAdRebates->push_back(
            catmerge::InvitedAdRebates{5.0 * (i % 7), i % 7, std::to_string(10000000 + i)});
    data.invitedUserNum = kFriends;
    return data;
}

// Runs `body(engine, views)` on a fresh reward stage; the campaign models the
// body filled are reset once the stage is gone.
template <class F>
void inWorld(F body) {
    {
        bench::RewardStage stage;
        body(stage.engine(), stage.views());
    }
    catmerge::ProcessState::ResetAll();
}

void fling(benchmark::State& state, engine::Engine& eng, engine::ugui::ScrollRect& scroll) {
    engine::ugui::RectTransform* content = scroll.content();
    engine::ugui::RectTransform* view = scroll.viewport() ? scroll.viewport() : content->parentRect();
    const float hidden = content->rect().height - view->rect().height;
    if (hidden <= 0) return state.SkipWithError("the list does not scroll");
    float top = 0;
    for (auto _ : state) {
        top = top + kStep > hidden ? 0 : top + kStep;
        scroll.setVerticalNormalizedPosition(1 - top / hidden);
        eng.tick(kFrame);
    }
}

void BM_InviteGridScroll(benchmark::State& state) {
    inWorld([&](engine::Engine& eng, catmerge::SDKUIManager& views) {
        catmerge::InviteTaskModel::Instance().commonData = inviteData();
        views.ShowView(catmerge::ExtendsSceneType::InviteTask, nullptr);
        engine::GameObject* page = views.GetExtendsView(catmerge::ExtendsSceneType::InviteTask);
        auto* view = page ? page->GetComponent<catmerge::QZInviteTaskView>() : nullptr;
        if (!view) return state.SkipWithError("the invite-task page did not open from its template");
        for (int i = 0; i < 30; ++i) eng.tick(kFrame);  // the cell template's delayed set-up
        catmerge::QZScrollGridVertical* grid = view->Grid();
        if (!grid || !grid->scrollRect) return state.SkipWithError("the invite grid has no scroll view");
        fling(state, eng, *grid->scrollRect.get());
        state.counters["friends"] = static_cast<double>(view->inviteds.size());
        state.counters["cells"] = static_cast<double>(grid->cellList.size());
    });
}
BENCHMARK(BM_InviteGridScroll)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_FriendRebateListScroll(benchmark::State& state) {
    inWorld([&](engine::Engine& eng, catmerge::SDKUIManager& views) {
        engine::Prefs::current().SetInt("had_show_GuideView_FriendRebate", 1);
        catmerge::QZFriendRebateModel::Instance().commonData = rebateData();
        views.ShowView(catmerge::ExtendsSceneType::FriendRebate, nullptr);
        engine::GameObject* page = views.GetExtendsView(catmerge::ExtendsSceneType::FriendRebate);
        auto* view = page ? page->GetComponent<catmerge::QZFriendRebateView>() : nullptr;
        if (!view) return state.SkipWithError("the friend-rebate page did not open from its template");
        for (int i = 0; i < 3; ++i) eng.tick(kFrame);
        auto* scroll = view->ScrollRectControl
                           ? view->ScrollRectControl->gameObject().GetComponent<engine::ugui::ScrollRect>()
                           : nullptr;
        if (!scroll) return state.SkipWithError("the friends list has no scroll view");
        fling(state, eng, *scroll);
        state.counters["rows"] = static_cast<double>(view->FriendRows().size());
    });
}
BENCHMARK(BM_FriendRebateListScroll)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
