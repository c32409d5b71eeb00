// SPDX-License-Identifier: MIT
#include "game/dialogs/signin_dialog.h"

#include <stdexcept>
#include <string>

#include "engine/gui/controller.h"
#include "engine/gui/text.h"
#include "engine/log.h"
#include "framework/node/utils.h"
#include "framework/state/data_presenter.h"
#include "framework/state/items.h"
#include "game/main/fly_eff.h"
#include "game/main/main_scene.h"
#include "platform/analytics/report.h"

namespace catmerge {

namespace gui = engine::gui;

namespace {

// Shows a week of reward cells and lets the current one be claimed. doInit gathers the cells, then
// AdjustCurSignDay moves the stored day on and UpdatePanel paints from the store; onClaim goes
// through the same two steps around the sign-in, so the dialog holds no copy of the day that could
// go stale. Closing sets m_closing, which also stops claims while the closing transition runs.
void setDayLabel(gui::GComponent* cell, int day) {
    auto* label = cell ? cell->getChildAs<gui::GTextField>("n1") : nullptr;
    if (label == nullptr) return;
    label->setText(GNode::getLanguageStr("signin_day"));
    label->setVar("day", std::to_string(day));
    label->flushVars();
}

}  // namespace

void SigninDialog::doInit(const std::any& param) {
    GDialog::doInit(param);
    loadModule(kPackagePath);
    gui::GComponent* ui = boundUI("signin", "SigninDialog");
    if (ui == nullptr) throw std::runtime_error("the sign-in component 'signin/SigninDialog' is missing");
    if (UIWindow* win = m_window.get()) win->setName("SigninDialog");
    Report::SignIn(2, 1);
    if (gui::Transition* t0 = ui->getTransition("t0")) t0->play();

    // Cells must be added in day order, because cellOf finds them at position day - 1. The last
    // day is bound separately below: its amount sits in another child.
    for (int day = 1; day < kDays; ++day) {
        auto* cell = ui->getChildAs<gui::GComponent>("day" + std::to_string(day));
        if (cell == nullptr) {
            engine::Log::error("sign-in panel: no cell 'day" + std::to_string(day) + "'");
            continue;
        }
        commonDays.emplace_back(cell);
        setDayLabel(cell, day);
        if (gui::GObject* amount = cell->getChild("n5"))
            amount->setText(std::to_string(static_cast<int>(amountOf(day))));
    }
    if (auto* cell = ui->getChildAs<gui::GComponent>("day7")) {
        lastDay = engine::Ref<gui::GComponent>(cell);
        setDayLabel(cell, kDays);
        if (gui::GObject* amount = cell->getChild("n2"))
            amount->setText(std::to_string(static_cast<int>(amountOf(kDays))));
    }

    if (auto* close = ui->getChildAs<gui::GButton>("n4")) {
        close->onClick().add([this] {
            Report::SignIn(4, 1);
            closeDialog();
        });
    }
    btnClaim = engine::Ref<gui::GButton>(ui->getChildAs<gui::GButton>("n15"));
    if (gui::GButton* claim = btnClaim.get()) {
        setLgObj(claim->getChildAs<gui::GTextField>("title"), "get");
        claim->onClick().add([this] { onClaim(); });
    }
    setLgObj(ui->getChildAs<gui::GTextField>("n7"), "signin_title");

    // The day has to move on before the panel is painted, or yesterday's signed cell would show as
    // today's and the claim button would stay disabled.
    AdjustCurSignDay();
    UpdatePanel();
}

// Limiting the result to 1 to 7 also protects amountOf, which indexes its array with day - 1 and
// does no check itself.
int SigninDialog::currentDay() const {
    const DataPresenter* store = dataPresenter();
    const int day = store ? store->GetCurSignDay() : 1;
    return day >= 1 && day <= kDays ? day : 1;
}

bool SigninDialog::signedToday() const {
    const DataPresenter* store = dataPresenter();
    return store != nullptr && store->GetToNextSignDay();
}

void SigninDialog::AdjustCurSignDay() {
    DataPresenter* store = dataPresenter();
    if (store == nullptr) return;
    // Signed on day 3 on a Monday, the stored date equals that day's midnight and nothing moves.
    // On Tuesday it is smaller, so the day becomes 4. A gap of several days still advances by one
    // only, because the flag is cleared below.
    if (!store->GetToNextSignDay() || store->GetSignedDate() >= Utils::CurrentDayTimestamp()) return;
    const int next = currentDay() + 1;
    store->SetCurSignDay(next > kDays ? 1 : next);
    store->SetToNextSignDay(false);
}

gui::GComponent* SigninDialog::cellOf(int day) const {
    if (day == kDays) return lastDay.get();
    // A day of 0 wraps to a huge unsigned index, so the single upper bound check rejects it as
    // well.
    const std::size_t i = static_cast<std::size_t>(day - 1);
    return i < commonDays.size() ? commonDays[i].get() : nullptr;
}

void SigninDialog::UpdatePanel() {
    const int today = currentDay();
    const bool done = signedToday();
    for (int day = 1; day <= kDays; ++day) {
        gui::GComponent* cell = cellOf(day);
        gui::Controller* state = cell ? cell->getController("state") : nullptr;
        if (state == nullptr) continue;
        // With today at 3 and unclaimed, days 1 and 2 show "signed", day 3 "today" and the rest
        // "normal"; after the claim day 3 joins the signed ones.
        if (day < today || (day == today && done))
            state->setSelectedPage("signed");
        else
            state->setSelectedPage(day == today ? "today" : "normal");
    }
    if (gui::GButton* claim = btnClaim.get()) claim->setEnabled(!done);
}

void SigninDialog::onClaim() {
    if (m_closing) return;
    // A panel left open past midnight moves on before the claim.
    AdjustCurSignDay();
    DataPresenter* store = dataPresenter();
    if (store == nullptr || signedToday()) {
        UpdatePanel();
        return;
    }
    AudioAnNiu();
    // Read before SignIn, so the report and the amount below name the day being claimed, whatever
    // the call changes in the store.
    const int day = currentDay();
    store->SignIn();
    Report::SignIn(3, day);

    ItemFlyEffLayerParam fly;
    fly.amount = amountOf(day);
    fly.type = ItemType::GOLD;
    // Without a main scene the flight still starts, with the target fields left at their defaults.
    if (const MainScene* main = MainScene::current()) {
        const MainScene::FlightTarget target = main->flightTarget(ItemType::GOLD);
        fly.targetPos = target.pos;
        fly.tranform = target.transform;
    }
    ItemFlyEffLayer::Fly(fly);
    UpdatePanel();
}

// The first call sets the flag and later ones return at once, so repeated taps cannot restart the
// transition. Without a transition the dialog closes immediately.
void SigninDialog::closeDialog() {
    if (m_closing) return;
    m_closing = true;
    gui::GComponent* ui = m_dialogUI.get();
    gui::Transition* t0 = ui ? ui->getTransition("t0") : nullptr;
    if (t0 == nullptr) {
        GDialog::closeDialog();
        return;
    }
    ui->setTouchable(false);
    t0->setTimeScale(kCloseTimeScale);
    const engine::Ref<SigninDialog> self(this);
    t0->playReverse([self] {
        // The qualified call goes straight to the base class. Calling the override here would
        // return at its m_closing test and the dialog would never close.
        if (SigninDialog* dlg = self.get()) dlg->GDialog::closeDialog();
    });
}

}  // namespace catmerge
