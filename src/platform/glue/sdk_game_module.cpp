// SPDX-License-Identifier: MIT
#include "platform/glue/sdk_game_module.h"

#include <cmath>

#include "engine/gui/gcomponent.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "framework/app/player.h"
#include "framework/node/glayout.h"
#include "framework/state/data_presenter.h"
#include "game/guide/guide.h"
#include "reward/boxes/box_models.h"
#include "reward/core/frame_const.h"
#include "reward/core/player_info.h"
#include "reward/core/score_sys.h"

namespace catmerge {

namespace gui = engine::gui;

void SdkGameModule::inited() {
    onEv(EventType::EV_GOLD_CHANGE, CallBack2([this](const std::any& p) {
             const auto* change = std::any_cast<ValueChange>(&p);
             updateGold(change ? *change : ValueChange{});
         }));
    onEv(EventType::EV_CLICK_MAIN_BUY, CallBack2([this](const std::any&) { ClickMainBuy(); }));
    OfflineBoxModel::Instance().Show(nullptr);
    FlushSdkUI();
}

void SdkGameModule::FlushSdkUI() {
    // The five entrance icons (old-invited, offer wall, points mall, newcomer
    // welfare, bonus pool) refresh here (FlushUI) once those pages exist.
    const std::shared_ptr<LoginInfo> login = FrameConst::loginInfo;
    if (!login) return;
    Player* root = player();
    GScene* scene = root ? root->CurScene.get() : nullptr;
    gui::GComponent* panel = scene ? scene->m_panel.get() : nullptr;
    gui::GObject* balance = panel ? panel->getChildByPath("n34.n1") : nullptr;
    if (balance != nullptr) {
        balance->setEnabled(false);
        switch (login->configDto.gameScenesMap.Balance) {
        case 1:
            balance->setVisible(true);
            balance->setEnabled(true);
            break;
        case 2: balance->setVisible(true); break;
        default: balance->setVisible(false); break;
        }
    } else {
        engine::Log::warning("SdkGameModule: no balance button 'n34.n1' on the current scene");
    }
    ScoreInfoSys::InitUserScoreInfo();
}

void SdkGameModule::Combine(bool isSpecialCombine) {
    OpenNoviceChest();
    OpenFloatChest();
    OpenBubbleChest();
    OpenPopupChest();
    DataPresenter* store = dataPresenter();
    const float count = store ? store->GetCombineCatCount() : 0;
    if (count == 3) OpenNewcomerWelfareTask();
    if (count == 5) OpenSdkEntranceGuide(ExtendsSceneType::PointsMall);
    if (isSpecialCombine) OpenNewWheel();
    PlayerInfo::AddNewcomerWelfareData(NewcomerWelfareTaskType::game_level, 1);
}

void SdkGameModule::ClickMainBuy() {
    DataPresenter* store = dataPresenter();
    if (store == nullptr) return;
    store->AddMainBuyCatCount(1);
    const float count = store->GetMainBuyCatCount();
    if (std::fmod(count, 30.0f) == 3) OpenNewWheel();
    if (count == 10) OpenSdkEntranceGuide(ExtendsSceneType::OldInvited);
    if (count == 20) OpenSdkEntranceGuide(ExtendsSceneType::IntegralWall);
}

void SdkGameModule::updateGold(const ValueChange& valueChange) {
    (void)valueChange;
    DataPresenter* store = dataPresenter();
    if (!FrameConst::loginInfo || store == nullptr || Guide::IsOpenGuide() || store->GetGuideSdkBonusPool()) return;
    if (!(store->GetGold() > 0)) return;
    OpenSdkEntranceGuide(ExtendsSceneType::BonusPool);
    store->SetGuideSdkBonusPool(true);
}

void SdkGameModule::OpenBubbleChest() {
    milestones.emplace_back("BubbleChest");
    BubbleModel::Instance().Show(nullptr);
}

void SdkGameModule::OpenFloatChest() {
    milestones.emplace_back("FloatChest");
    FloatModel::Instance().Show(std::nullopt, nullptr);
}

void SdkGameModule::OpenPopupChest() {
    milestones.emplace_back("PopupChest");
    PopupBoxModel::Instance().Show(nullptr);
}

void SdkGameModule::OpenNewWheel() {
    milestones.emplace_back("NewWheel");
    // The new lucky wheel opens here (QZNewWheelModel, no listener) once that page exists.
}

void SdkGameModule::OpenNoviceChest() {
    if (engine::Prefs::current().GetInt(kNoviceChestKey, 0) != 0) return;
    milestones.emplace_back("NoviceChest");
    // The new-user envelope opens here (NoviceTaskModel with an SDKNoviceLifeListener
    // "NoviceTask" whose "success" sets kNoviceChestKey to 1) once that page exists.
}

void SdkGameModule::OpenNewcomerWelfareTask() {
    milestones.emplace_back("NewcomerWelfare");
    // The newcomer-welfare welcome view opens here (QZNewcomerWelfareModel with an
    // SDKDemoLifeListener "NewcomerWelfare" whose close runs
    // OpenSdkEntranceGuide(NewcomerWelfare)) once that page exists.
}

void SdkGameModule::OpenSdkEntranceGuide(ExtendsSceneType extendsSceneType) {
    switch (extendsSceneType) {
    case ExtendsSceneType::PointsMall:
    case ExtendsSceneType::IntegralWall:
    case ExtendsSceneType::BonusPool:
    case ExtendsSceneType::NewcomerWelfare:
    case ExtendsSceneType::OldInvited:
        milestones.push_back("EntranceGuide:" + std::string(toString(extendsSceneType)));
        // The guide hand (FriendRewardGuide.ShowView) points at the entrance of
        // this page here once the entrance icons exist.
        break;
    default: break;
    }
}

void SdkGameModule::ReportNewcomerWelfareTask() {
    PlayerInfo::AddNewcomerWelfareData(NewcomerWelfareTaskType::game_level, 1);
}

}  // namespace catmerge
