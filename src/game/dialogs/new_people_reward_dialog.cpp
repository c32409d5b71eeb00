// SPDX-License-Identifier: MIT
#include "game/dialogs/new_people_reward_dialog.h"

#include <stdexcept>

#include "engine/gui/controller.h"
#include "engine/gui/text.h"
#include "engine/log.h"
#include "framework/state/data_presenter.h"
#include "framework/state/items.h"
#include "game/board/params.h"
#include "game/main/fly_eff.h"
#include "game/main/main_scene.h"
#include "platform/analytics/report.h"

namespace catmerge {

namespace gui = engine::gui;

namespace {

// Pays a one-time money gift through a flying animation. Opening first keeps the caller's close
// callback, then either closes because the store already holds the finish flag, or builds the
// window and wires the confirm button to onClaim. The claim sets that flag, starts the flight
// whose landing does the crediting, and schedules the close. DestorySelf hands the result back by
// running the close callback before the base teardown.
constexpr const char* kEffectTemplate = "Prefabs/Effect";
constexpr int kTitleIndex = 100;
constexpr int kButtonIndex = 101;

}  // namespace

void NewPeopleRewardDialog::doInit(const std::any& param) {
    // The pointer form of any_cast gives null for a parameter of another type, so closeEv then
    // stays empty. It is stored ahead of the finish check so that the early close can report too.
    if (const auto* p = std::any_cast<CommonParam1>(&param))
        if (auto it = p->funcDic.find("closeEv"); it != p->funcDic.end()) closeEv = it->second;
    if (const DataPresenter* store = dataPresenter(); store && store->GetNewPeopleRewardFinish()) {
        closeDialog();
        return;
    }

    GDialog::doInit(param);
    loadModule(kPackagePath);
    gui::GComponent* ui = boundUI("Common", "NewPeopleRewardDialog");
    if (ui == nullptr)
        throw std::runtime_error("the newcomer gift component 'Common/NewPeopleRewardDialog' is missing");
    if (UIWindow* win = m_window.get()) win->setName("NewPeopleRewardDialog");

    if (engine::GameObject* effect = generate(kEffectTemplate)) {
        // The generated effect needs a holder to attach to; when the graph is missing it is
        // destroyed so that it does not linger in the scene.
        if (auto* holder = ui->getChildAs<gui::GGraph>("diamonEffect"))
            holder->setNativeObject(effect);
        else
            engine::Destroy(effect);
    } else {
        engine::Log::warning("没有找到粒子效果");
    }

    confirmBtn = engine::Ref<gui::GButton>(ui->getChildAs<gui::GButton>("confirmBtn"));
    gui::GButton* confirm = confirmBtn.get();
    if (confirm == nullptr) throw std::runtime_error("the newcomer gift has no button 'confirmBtn'");
    // The toolkit draws every component alike, so batched drawing has nothing to switch here.
    if (gui::Controller* adType = confirm->getController("adType")) adType->setSelectedIndex(1);
    // This text is a literal and does not follow kAmount, so the two have to be changed together.
    if (gui::GObject* number = ui->getChild("number")) number->setText("+3000");
    confirm->onClick().add([this] { onClaim(); });

    if (auto* title = ui->getChildAs<gui::GComponent>("title")) {
        setLgObj(title->getChildAs<gui::GTextField>("title"), "new1");
        ui->setChildIndex(title, kTitleIndex);
    }
    setLgObj(ui->getChildAs<gui::GTextField>("subtitle"), "new2");
    setLgObj(confirm->getChildAs<gui::GTextField>("interTitle"), "get");
    ui->setChildIndex(confirm, kButtonIndex);
}

void NewPeopleRewardDialog::onClaim() {
    if (m_claimed || hasDestroy) return;
    m_claimed = true;
    if (gui::GButton* confirm = confirmBtn.get()) confirm->setTouchable(false);
    AudioAnNiu();
    Report::NewPeople(1);
    // Set before the flight starts, so a dialog opened while the money is still in the air finds
    // the gift taken.
    if (DataPresenter* store = dataPresenter()) store->SetNewPeopleRewardFinish(true);

    ItemFlyEffLayerParam fly;
    fly.amount = kAmount;
    fly.type = ItemType::MONEY;
    if (const MainScene* main = MainScene::current()) {
        const MainScene::FlightTarget target = main->flightTarget(ItemType::MONEY);
        fly.targetPos = target.pos;
        fly.tranform = target.transform;
    }
    // The callback captures nothing from the dialog and looks the store up at landing, so it works
    // after the dialog has gone.
    fly.flyEndEv = [](const std::any&) {
        if (DataPresenter* store = dataPresenter()) store->AddMoney(kAmount);
    };
    ItemFlyEffLayer::Fly(fly);
    doDelayCallBack(
        kCloseDelay, [this](const std::any&) { closeDialog(); }, "default", this);
}

void NewPeopleRewardDialog::DestorySelf() {
    if (!hasDestroy && closeEv) {
        // Moved out and cleared before the call, so a nested or repeated DestorySelf cannot run it
        // twice. A std::exception from it is logged, and the base teardown still follows.
        const CallBack2 callback = std::move(closeEv);
        closeEv = nullptr;
        try {
            callback(std::any());
        } catch (const std::exception& e) {
            engine::Log::error(std::string("newcomer gift: the close callback failed: ") + e.what());
        }
    }
    GDialog::DestorySelf();
}

}  // namespace catmerge
