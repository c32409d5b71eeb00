// SPDX-License-Identifier: MIT
// The virtual card page's record list with 10,000 card payouts: the shipped
// template opened through the view registry, the records handed to the page as
// a record reply would, then frames of a steady fling down the list (37 units a
// frame; at the end it starts again from the top, one jump across the whole
// list). Each iteration is one scroll step and one frame of 1/60 s. The list
// must keep row + 1 rows of cells whatever the count (the `cells` counter) and
// a frame must stay under 50 µs (median). Build in Release.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/engine.h"
#include "engine/ugui/scroll_rect.h"
#include "reward/view/qz_scroll_grid.h"
#include "reward/withdraw/qz_credit_card_view.h"
#include "reward_stage.h"

namespace {

constexpr int kRecords = 10000;
using bench::kFrame;
constexpr float kStep = 37;

catmerge::QZInvitationAdWithdrawRecord records(int count) {
    catmerge::QZInvitationAdWithdrawRecord reply{"", {}, "USD", "$"};
    catmerge::QZInvitationAdWithdrawRecord_beanList prototype;
    prototype.ctime = std::string("2026-01-01 10:00:00");
    prototype.withdrawType = catmerge::QZCreditCardView::kCardWallet;
    for (int i = 0; i < count; ++i) {
        catmerge::QZInvitationAdWithdrawRecord_beanList bean(prototype);
        bean.amount = std::to_string(i % 50);
        bean.transferStatus = i % 6;
        reply.beanList.push_back(std::move(bean));
    }
    return reply;
}

void BM_CardGridScroll(benchmark::State& state) {
    {
        bench::RewardStage stage;
        engine::Engine& eng = stage.engine();
        engine::GameObject* page = stage.views().ShowView(catmerge::SceneCommonType::CreditCard, nullptr);
        auto* view = page ? page->GetComponent<catmerge::QZCreditCardView>() : nullptr;
        if (!view || !view->Grid()) {
            state.SkipWithError("the card page did not open from its template");
        } else {
            eng.tick(kFrame);
            view->SetRecords(records(kRecords));
            catmerge::QZScrollGridVertical* grid = view->Grid();
            engine::ugui::ScrollRect* scroll = grid->scrollRect.get();
            const float hidden = grid->content()->size().y - grid->content()->parentRect()->size().y;
            float top = 0;
            for (auto _ : state) {
                top = top + kStep > hidden ? 0 : top + kStep;
                scroll->setVerticalNormalizedPosition(1 - top / hidden);
                eng.tick(kFrame);
            }
            state.counters["cells"] = static_cast<double>(grid->cellList.size());
            state.counters["rowsOfCells"] = static_cast<double>(grid->row + 1) * grid->col;
            state.counters["records"] = static_cast<double>(view->records.size());
        }
    }
    catmerge::QZCreditCardView::ResetForTests();
}
BENCHMARK(BM_CardGridScroll)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
