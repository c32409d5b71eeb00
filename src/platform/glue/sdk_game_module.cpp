// SPDX-License-Identifier: MIT
#include "platform/glue/sdk_game_module.h"

#include <any>
#include <cmath>
#include <memory>
#include <optional>

#include "engine/gui/gcomponent.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/template.h"
#include "engine/ugui/canvas.h"
#include "framework/app/player.h"
#include "framework/node/glayout.h"
#include "framework/state/data_presenter.h"
#include "framework/ui/ui_layer.h"
#include "game/guide/guide.h"
#include "platform/bridge/sdk_novice_life_listener.h"
#include "platform/glue/sdk_dialog.h"
#include "reward/boxes/box_models.h"
#include "reward/core/frame_const.h"
#include "reward/core/player_info.h"
#include "reward/view/registration.h"
#include "reward/view/sdk_view_life_listener.h"
#include "reward_ext/frame/friend_reward_guide.h"
#include "reward_ext/frame/qz_entrance_base.h"
#include "reward_ext/frame/sdk_extends_report.h"
#include "reward_ext/frame/zoziv_extends.h"

namespace catmerge {

namespace gui = engine::gui;

// Connects game progress to the reward layer: merges, purchases and gold changes open chests, the
// wheel and the guides that point at entrance icons. inited subscribes to the events, binds the
// icons found on the entrance canvas and refreshes them, while Update hides the canvases whenever
// a game screen covers them. Merges come in through Combine, purchases and gold through events.
// The guides depend on the icon fields filled by bindEntrances, and milestones records the steps
// attempted.
void SdkGameModule::inited() {
    onEv(EventType::EV_GOLD_CHANGE, CallBack2([this](const std::any& p) {
             // A payload of another type is replaced by a default ValueChange, so the handler
             // still runs.
             const auto* change = std::any_cast<ValueChange>(&p);
             updateGold(change ? *change : ValueChange{});
         }));
    onEv(EventType::EV_CLICK_MAIN_BUY, CallBack2([this](const std::any&) { ClickMainBuy(); }));
    OfflineBoxModel::Instance().Show(nullptr);
    // Binding must come before the flush, which refreshes only icons already held in the fields.
    bindEntrances();
    FlushSdkUI();
}

// An open guide covers the canvases, and so does a single dialog that is not an SdkDialog.
// SdkDialogs are passed over because they only mirror reward views.
bool SdkGameModule::GameScreenCovers() {
    if (Guide::IsOpenGuide()) return true;
    UILayer* layer = UILayer::instance();
    if (layer == nullptr) return false;
    for (GDialog* dialog : layer->openDialogs())
        if (dynamic_cast<SdkDialog*>(dialog) == nullptr) return true;
    return false;
}

void SdkGameModule::Update() {
    // The answer is worked out at most once per call, on the first canvas found, and shared by
    // both; with no canvas the dialogs are not walked at all.
    std::optional<bool> shown;
    for (engine::GameObject* canvasObject : {entranceCanvas.get(), gameEntranceCanvas.get()}) {
        auto* canvas = canvasObject ? canvasObject->GetComponent<engine::ugui::Canvas>() : nullptr;
        if (canvas == nullptr) continue;
        if (!shown) shown = !GameScreenCovers();
        if (canvas->enabled() != *shown) canvas->setEnabled(*shown);
    }
}

engine::GameObject* SdkGameModule::CreateCanvas(const char* resource) {
    // The component types have to be registered before the template that names them is
    // instantiated.
    ensureRewardViewComponents(engine::ComponentRegistry::global());
    engine::GameObject* canvas = engine::InstantiateResource(resource);
    if (canvas == nullptr) {
        engine::Log::error(std::string("SdkGameModule: no entrance canvas (") + resource + ")");
        return nullptr;
    }
    std::string name = canvas->name();
    // The suffix "(Clone)" is 7 characters long; removing it gives the object back its plain
    // template name.
    if (auto at = name.find("(Clone)"); at != std::string::npos) name.erase(at, 7);
    canvas->setName(std::move(name));
    return canvas;
}

engine::GameObject* SdkGameModule::CreateEntranceCanvas() { return CreateCanvas(kEntranceCanvas); }

engine::GameObject* SdkGameModule::CreateGameEntranceCanvas() { return CreateCanvas(kGameEntranceCanvas); }

void SdkGameModule::bindEntrances() {
    engine::GameObject* canvas = entranceCanvas.get();
    if (canvas == nullptr) return;
    for (QZEntranceBase* icon : canvas->GetComponentsInChildren<QZEntranceBase>(true)) {
        // The field pointer stays null for icons whose key has no slot here, and those are
        // skipped.
        engine::Ref<QZEntranceBase>* field = nullptr;
        switch (icon->EntranceKey()) {
        case ExtendsSceneType::OldInvited: field = &_oldFriendEntrance; break;
        case ExtendsSceneType::IntegralWall: field = &_integralWallEntrance; break;
        case ExtendsSceneType::PointsMall: field = &_pointsMallEntrance; break;
        case ExtendsSceneType::NewcomerWelfare: field = &_newcomerWelfareEntrance; break;
        case ExtendsSceneType::BonusPool: field = &_bonusPoolEntrance; break;
        default: break;
        }
        // The first icon of a key is the one; the scene sets nothing it already has.
        if (field != nullptr && !*field) *field = engine::Ref<QZEntranceBase>(icon);
    }
}

// The result is null both for a key without a slot and for a slot whose icon was not bound or is
// gone, so callers must check it.
QZEntranceBase* SdkGameModule::EntranceFor(ExtendsSceneType key) const {
    switch (key) {
    case ExtendsSceneType::PointsMall: return _pointsMallEntrance.get();
    case ExtendsSceneType::IntegralWall: return _integralWallEntrance.get();
    case ExtendsSceneType::BonusPool: return _bonusPoolEntrance.get();
    case ExtendsSceneType::NewcomerWelfare: return _newcomerWelfareEntrance.get();
    case ExtendsSceneType::OldInvited: return _oldFriendEntrance.get();
    default: return nullptr;
    }
}

void SdkGameModule::FlushSdkUI() {
    // The icons are refreshed even before login; only the balance button and the score request
    // below need the login data.
    for (const auto* icon : {&_oldFriendEntrance, &_integralWallEntrance, &_pointsMallEntrance,
                             &_newcomerWelfareEntrance, &_bonusPoolEntrance})
        if (QZEntranceBase* entrance = icon->get()) entrance->FlushUI();
    // The local shared_ptr keeps this login data alive to the end of the method even if the global
    // one is replaced meanwhile.
    const std::shared_ptr<LoginInfo> login = FrameConst::loginInfo;
    if (!login) return;
    Player* root = player();
    GScene* scene = root ? root->CurScene.get() : nullptr;
    gui::GComponent* panel = scene ? scene->m_panel.get() : nullptr;
    gui::GObject* balance = panel ? panel->getChildByPath("n34.n1") : nullptr;
    if (balance != nullptr) {
        // The button starts disabled, so only value 1 leaves it usable: 1 shows and enables it, 2
        // shows it disabled, and other values hide it.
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
    PlayerInfo::InitUserScoreInfo();
}

// Runs after a merge. The chests are attempted on each call, while the welfare task and the points
// mall guide wait for a merge count of exactly 3 and 5. The count is only read here, not raised,
// so it has to be up to date already. Without a store it reads as 0 and neither milestone is
// reached.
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
    // The purchase is added before the count is read, so the tenth one sees 10.
    store->AddMainBuyCatCount(1);
    const float count = store->GetMainBuyCatCount();
    // The remainder is 3 at 3, 33, 63 and so on, which opens the wheel early and then every 30
    // purchases.
    if (std::fmod(count, 30.0f) == 3) OpenNewWheel();
    if (count == 10) OpenSdkEntranceGuide(ExtendsSceneType::OldInvited);
    if (count == 20) OpenSdkEntranceGuide(ExtendsSceneType::IntegralWall);
}

void SdkGameModule::updateGold(const ValueChange& valueChange) {
    (void)valueChange;
    DataPresenter* store = dataPresenter();
    // Returning before login or during a guide leaves the stored flag unset, so a later gold
    // change can still start the bonus pool guide. Once the flag is set, this path ends here.
    if (!FrameConst::loginInfo || store == nullptr || Guide::IsOpenGuide() || store->GetGuideSdkBonusPool()) return;
    if (!(store->GetGold() > 0)) return;
    OpenSdkEntranceGuide(ExtendsSceneType::BonusPool);
    store->SetGuideSdkBonusPool(true);
}

void SdkGameModule::OpenBubbleChest() {
    // The entry is added before the model is asked to show, so the list records attempts and not
    // what appeared on screen. The other chests and the wheel do the same.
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
    // The wheel's model applies its own pacing.
    ZOZIVExtends::ShowPage(ExtendsSceneType::NewLuckyWheel, nullptr);
}

void SdkGameModule::OpenNoviceChest() {
    // Any stored value other than 0 means the chest has been shown, and the check comes before the
    // milestone so that later merges add no entry.
    if (engine::Prefs::current().GetInt(kNoviceChestKey, 0) != 0) return;
    milestones.emplace_back("NoviceChest");
    // A failure leaves the key unset: the next merge tries again.
    CallBack2 markShown([](const std::any& result) {
        // The cast needs an exact std::string, which is what SDKNoviceLifeListener sends; a bare
        // character pointer would not match and the key would stay unset.
        const auto* text = std::any_cast<std::string>(&result);
        if (text && *text == "success") engine::Prefs::current().SetInt(kNoviceChestKey, 1);
    });
    auto listener = std::make_shared<SDKNoviceLifeListener>("NoviceTask", std::move(markShown));
    ZOZIVExtends::ShowPage(ExtendsSceneType::NoviceTask, std::move(listener));
}

void SdkGameModule::OpenNewcomerWelfareTask() {
    milestones.emplace_back("NewcomerWelfare");
    // The welcome popup; when it closes, the guide hand points at the icon it showed.
    auto listener = std::make_shared<SDKDemoLifeListener>(
        "NewcomerWelfare", [self = engine::Ref<SdkGameModule>(this)](const std::any&) {
            // The Ref is checked because the popup may outlive this module.
            if (SdkGameModule* module = self.get()) module->OpenSdkEntranceGuide(ExtendsSceneType::NewcomerWelfare);
        });
    ZOZIVExtends::ShowPage(ExtendsSceneType::NewcomerWelfare, std::move(listener));
}

// Accepts only the five keys that have an icon field and ignores others. The milestone is recorded
// even when no icon is bound; in that case just the guide hand is left out.
void SdkGameModule::OpenSdkEntranceGuide(ExtendsSceneType extendsSceneType) {
    switch (extendsSceneType) {
    case ExtendsSceneType::PointsMall:
    case ExtendsSceneType::IntegralWall:
    case ExtendsSceneType::BonusPool:
    case ExtendsSceneType::NewcomerWelfare:
    case ExtendsSceneType::OldInvited:
        milestones.push_back("EntranceGuide:" + std::string(toString(extendsSceneType)));
        if (QZEntranceBase* entrance = EntranceFor(extendsSceneType))
            FriendRewardGuide::ShowView(&entrance->gameObject());
        break;
    default: break;
    }
}

void SdkGameModule::OpenPointsMall() {
    SDKExtendsReport::Report(SDKExtendsReportEvent::Points_Mall_entrance_click);
    ZOZIVExtends::ShowPage(ExtendsSceneType::PointsMall, nullptr);
}

// Adds the same single step of game_level progress that Combine adds at its end, without the
// chests or the count checks.
void SdkGameModule::ReportNewcomerWelfareTask() {
    PlayerInfo::AddNewcomerWelfareData(NewcomerWelfareTaskType::game_level, 1);
}

}  // namespace catmerge
