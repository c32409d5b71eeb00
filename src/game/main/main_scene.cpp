// SPDX-License-Identifier: MIT
#include "game/main/main_scene.h"

#include <algorithm>

#include "common/wall_time.h"
#include "engine/engine.h"
#include "engine/gui/controller.h"
#include "engine/gui/package.h"
#include "engine/gui/text.h"
#include "engine/gui/window.h"
#include "engine/log.h"
#include "framework/app/config_mgr.h"
#include "framework/app/player.h"
#include "framework/node/utils.h"
#include "framework/state/data_presenter.h"
#include "framework/state/items.h"
#include "framework/state/reward_rolls.h"
#include "framework/ui/ui_layer.h"
#include "game/board/data_presenter_cat.h"
#include "game/board/game_module.h"
#include "game/board/params.h"
#include "game/dialogs/achievement_dialog.h"
#include "game/dialogs/com_reward2_dialog.h"
#include "game/dialogs/reward_dialog.h"
#include "game/dialogs/setting_dialog.h"
#include "game/dialogs/store_dialog.h"
#include "game/guide/guide.h"
#include "game/main/fly_eff.h"
#include "platform/analytics/report.h"
#include "platform/glue/sdk_game_module.h"
#include "reward/core/double_extensions.h"
#include "reward/core/scene_type.h"
#include "reward/view/sdk_ui_manager.h"

namespace catmerge {

namespace gui = engine::gui;

namespace {

// The engine has no layer names; this is the number the UI layer "popUI" has.
constexpr int kPopUILayer = 5;
// The constructor exposes the two counters under these strings, and StartCounter and endSkill
// schedule and cancel by the same strings. All three uses must agree, or a tick would not be found
// or could not be stopped.
constexpr const char* kDoubleMethod = "CounterForDoubleSkill";
constexpr const char* kAutoMethod = "CounterForAutoConbineSkill";

// Reads the engine's wall clock while an engine is current and falls back to utcNow() otherwise.
// The result is compared with the stored level date, so both must stay in the unit of
// GetTimeStamp.
std::int64_t nowStamp() {
    engine::Engine* e = engine::Engine::current();
    const double now = e ? e->wallClock().now() : utcNow();
    return Utils::GetTimeStamp(now);
}

// The state travels as the text "true" or "false" in CommonParam1, not as a bool, so a listener
// has to compare strings.
void pushSkill(EventType kind, bool running) {
    CommonParam1 p;
    p.val = running ? "true" : "false";
    GNode::pushEv(kind, std::any(p));
}

// Tolerates a missing button or a button without a "counter" child, so the skills keep counting in
// the store even when nothing can show the time.
void setCounterText(gui::GButton* button, const std::string& text) {
    if (button == nullptr) return;
    if (gui::GObject* counter = button->getChild("counter")) counter->setText(text);
}

}  // namespace

// InvokeRepeating is given names, not functions, so both counters must be exposed here before
// StartCounter first runs from inited.
MainScene::MainScene() {
    exposeMethod(kDoubleMethod, [this] { CounterForDoubleSkill(); });
    exposeMethod(kAutoMethod, [this] { CounterForAutoConbineSkill(); });
}

// The cast yields null while another kind of scene is current, so callers must check the result.
MainScene* MainScene::current() {
    Player* root = player();
    if (root == nullptr) return nullptr;
    return dynamic_cast<MainScene*>(root->CurScene.get());
}

// -1 means that no main scene is current, while 0 means that the scene is there but no time away
// was measured, because there was no earlier stamp or the clock went back.
std::int64_t MainScene::offlineAwaySeconds() {
    MainScene* scene = current();
    return scene ? scene->m_awaySeconds : -1;
}

// Returns null when the panel is not attached, when it has no child "n0", or when that child is
// not a component.
gui::GComponent* MainScene::boardPanel() const {
    gui::GComponent* panel = m_panel.get();
    if (panel == nullptr) return nullptr;
    gui::GObject* board = panel->getChild("n0");
    return board ? board->as<gui::GComponent>() : nullptr;
}

// Turns a y that grows upwards into one that grows downwards; x is unchanged. _mainCamera holds
// the screen height, so with a height of 1920 a world y of 400 becomes 1520. Applying the flip
// twice gives the first value back.
engine::Vec2 MainScene::worldToScreenPoint(engine::Vec3 world) const { return {world.x, _mainCamera - world.y}; }

// The order matters: the stamp is read first, the packages are loaded before the component is
// built from them, and the buttons are bound before StartCounter, which disables the buttons of
// running skills.
void MainScene::inited() {
    GScene::inited();
    engine().setTargetFrameRate(60);
    if (gui::GRoot* root = gui::GRoot::inst())
        if (engine::GameObject* go = root->displayObject()) go->setLayer(kPopUILayer);
    // Despite its name this field is the screen height in pixels. worldToScreenPoint and
    // showFlyEff both subtract from it, so it is set before any event can start a flight.
    _mainCamera = static_cast<float>(engine().screen().height);

    // Time away, captured before anything else can refresh the stamp.
    m_startStamp = nowStamp();
    const DataPresenter* store = dataPresenter();
    const std::int64_t last = store ? store->GetLevelGameDate() : 0;
    // With a last stamp of 1000, a start at 1300 gives 300 seconds away and a start at 900 gives
    // 0. A stamp of 0 stands for no earlier visit and also gives 0, not the whole time since the
    // epoch.
    m_awaySeconds = last == 0 ? 0 : std::max<std::int64_t>(0, m_startStamp - last);

    loadModule("common/img/Common");
    loadModule("main/img/Main");
    loadModule("effect/img/effect");
    attachComponent("Main", "MainScene", 0);
    doDelayCallBack(
        1.0f, [](const std::any&) { gui::UIPackage::RemovePackage("loading/img/Loading"); }, "default", this);

    onEv(EventType::EV_BATTLE_DO_REWARD_FLYEFF, CallBack2([this](const std::any& p) { onRewardFlyEff(p); }));
    onEv(EventType::EV_REWARD_GIFT_EGG, CallBack2([this](const std::any& p) { onGiftEgg(p); }));
    onEv(EventType::EV_REWARD, CallBack2([this](const std::any& p) { onReward(p); }));
    // isPopDialog is a plain flag, not a count of open dialogs. CounterForAutoConbineSkill reads
    // it to hold its countdown while a dialog is up.
    onEv(EventType::EV_DIALOG_OPEN, CallBack2([this](const std::any&) { isPopDialog = true; }));
    onEv(EventType::EV_DIALOG_CLOSE, CallBack2([this](const std::any&) { isPopDialog = false; }));
    // A queue that became busy before this screen listened counts as well.
    if (const UILayer* queue = UILayer::instance()) isPopDialog = queue->isBusy();

    gui::GComponent* panel = m_panel.get();
    // Only logged: the steps below check the panel or the buttons for null, so the scene still
    // runs its counters and events without its screen.
    if (panel == nullptr) engine::Log::error("MainScene: the component MainScene of package Main is missing");
    InitBtnClickCallback();
    StartCounter(true, -1);
    OpenOfflineDialog();

    if (panel != nullptr) {
        if (auto* money = dynamic_cast<gui::GButton*>(panel->getChildByPath("n34.n1"))) {
            m_btnMoney = engine::Ref<gui::GButton>(money);
            if (gui::Controller* type = money->getController("type")) type->setSelectedPage("diamond");
            money->onClick().set([self = engine::Ref<MainScene>(this)] {
                if (MainScene* s = self.get()) s->onMoneyClick();
            });
        }
    }
    onEv(EventType::EV_MONEY_CHANGE,
         CallBack2([this](const std::any& p) { updateMoney(std::any_cast<ValueChange>(&p)); }));
}

// Stops every repeating counter before the base class ends the scene, so that no tick runs on a
// scene that is being taken down.
void MainScene::onEnd() {
    CancelInvoke();
    GScene::onEnd();
}

void MainScene::InitBtnClickCallback() {
    gui::GComponent* panel = m_panel.get();
    if (panel == nullptr) return;
    // A missing button is logged and its field stays null, while the remaining buttons are still
    // bound. The click handler holds a Ref and checks it, so a click that comes after the scene
    // has gone does nothing.
    auto bind = [&](const char* name, engine::Ref<gui::GButton>& field, void (MainScene::*handler)()) {
        auto* button = dynamic_cast<gui::GButton*>(panel->getChild(name));
        if (button == nullptr) {
            engine::Log::error(std::string("MainScene: the button ") + name + " is missing");
            return;
        }
        field = engine::Ref<gui::GButton>(button);
        button->onClick().set([self = engine::Ref<MainScene>(this), handler] {
            if (MainScene* s = self.get()) (s->*handler)();
        });
    };
    bind("autoConbineSkill", v_auto_conbine_skill, &MainScene::onAutoConbineClick);
    bind("doubleCoinSkill", v_double_coin_skill, &MainScene::onDoubleCoinClick);
    bind("storeEnterBtn", v_store_enter, &MainScene::onStoreClick);
    bind("settingBtn", v_setting_btn, &MainScene::onSettingClick);
}

void MainScene::onAutoConbineClick() {
    AudioAnNiu();
    Report::AutoMerge();
    RewardItem item;
    item.rewardType = RewardType::TYPE_AUTO_CONBINE;
    // The skill starts only from this callback, once the dialog reports a grant; opening the
    // dialog alone changes neither the button nor the counter.
    item.closeCallback = skillGranted(&MainScene::v_auto_conbine_skill, 1);
    openDialog<RewardDialog>(item, false, false, "default");
    if (Guide::IsOpenGuide()) pushEv(EventType::EV_GUIDE_CLICK);
}

void MainScene::onDoubleCoinClick() {
    AudioAnNiu();
    Report::DoubleCoins();
    RewardItem item;
    item.rewardType = RewardType::TYPE_DOUBLE_REWARD;
    item.closeCallback = skillGranted(&MainScene::v_double_coin_skill, 0);
    openDialog<RewardDialog>(item, false, false, "default");
}

// Builds the close callback for either skill. The button is passed as a pointer to member and
// looked up when the dialog closes, not when it opens. Anything but a bool of true, including an
// empty any, counts as not granted. StartCounter reads the time from the store, so the granted
// time must be stored before this callback runs.
CallBack2 MainScene::skillGranted(engine::Ref<gui::GButton> MainScene::*button, int startForType) {
    return [self = engine::Ref<MainScene>(this), button, startForType](const std::any& ok) {
        MainScene* s = self.get();
        const bool* granted = std::any_cast<bool>(&ok);
        if (s == nullptr || granted == nullptr || !*granted) return;
        if (gui::GButton* b = (s->*button).get()) b->setTouchable(false);
        s->StartCounter(false, startForType);
    };
}

void MainScene::onStoreClick() {
    AudioAnNiu();
    Report::Shop();
    openDialog<StoreDialog>(std::any{}, false, false, "default");
}

void MainScene::onSettingClick() {
    AudioAnNiu();
    openDialog<SettingDialog>(std::any{}, false, false, "default");
}

void MainScene::onMoneyClick() {
    // The reward glue beside the screen reports the tap and opens the points mall.
    if (auto* glue = GetComponent<SdkGameModule>()) glue->OpenPointsMall();
}

// Starts or resumes the countdowns from the times in the store: -1 handles both skills, 0 only
// double coins, 1 only auto combine. isNeedDuration takes the time away off the double coin time
// alone; auto combine keeps what it had, as its time only runs while the player is at the board.
// Without a store nothing is started and no event is sent.
void MainScene::StartCounter(bool isNeedDuration, int startForType) {
    DataPresenter* store = dataPresenter();
    if (store == nullptr) return;
    if (startForType == -1 || startForType == 0) {
        // m_awaySeconds is never negative: a clock set back takes nothing off and adds nothing.
        const std::int64_t away = isNeedDuration ? m_awaySeconds : 0;
        // With 300 seconds stored and 120 away, 180 remain and the counter starts. With 400 away
        // the result is -100, so the time is set to 0 and the skill is reported as off.
        const std::int64_t left = static_cast<std::int64_t>(store->GetDoubleCoinTime()) - away;
        if (left < 1) {
            store->SetDoubleCoinTime(0);
            pushSkill(EventType::EV_BATTLE_EXEC_DOUBLE_REWARD, false);
        } else {
            if (gui::GButton* b = v_double_coin_skill.get()) b->setTouchable(false);
            store->SetDoubleCoinTime(static_cast<int>(left));
            // A grant can arrive while the counter already repeats. Cancelling first keeps a
            // single repeat, as two would take off two seconds each second.
            CancelInvoke(kDoubleMethod);
            InvokeRepeating(kDoubleMethod, 0, 1);
            pushSkill(EventType::EV_BATTLE_EXEC_DOUBLE_REWARD, true);
        }
        if (startForType == 0) return;
    }
    if (startForType == -1 || startForType == 1) {
        const int left = store->GetAutoConbineTime();
        if (left <= 0) {
            store->SetAutoConbineTime(0);
            pushSkill(EventType::EV_BATTLE_EXEC_AUTO_COMBINE, false);
        } else {
            if (gui::GButton* b = v_auto_conbine_skill.get()) b->setTouchable(false);
            store->SetAutoConbineTime(left);
            CancelInvoke(kAutoMethod);
            InvokeRepeating(kAutoMethod, 0, 1);
            pushSkill(EventType::EV_BATTLE_EXEC_AUTO_COMBINE, true);
        }
    }
}

// Common end of both countdowns, where kind 0 is double coins and any other value auto combine.
// The repeat is cancelled first, then the button can be tapped again and its counter is blank; the
// stored time goes to 0 before the event, so a listener that reads the store finds the skill
// finished.
void MainScene::endSkill(gui::GButton* button, const char* method, int kind) {
    CancelInvoke(method);
    if (button != nullptr) button->setTouchable(true);
    setCounterText(button, "");
    DataPresenter* store = dataPresenter();
    if (kind == 0) {
        if (store) store->SetDoubleCoinTime(0);
        pushSkill(EventType::EV_BATTLE_EXEC_DOUBLE_REWARD, false);
    } else {
        if (store) store->SetAutoConbineTime(0);
        pushSkill(EventType::EV_BATTLE_EXEC_AUTO_COMBINE, false);
    }
}

// One tick per second. The remaining time lives in the store, not in the scene, so it survives a
// reload. A stored 2 becomes 1 and is shown; the next tick finds 1 and ends the skill, so 0 is
// never displayed.
void MainScene::CounterForDoubleSkill() {
    DataPresenter* store = dataPresenter();
    if (store == nullptr) return;
    const int t = store->GetDoubleCoinTime();
    if (t <= 1) {
        endSkill(v_double_coin_skill.get(), kDoubleMethod, 0);
        return;
    }
    store->SetDoubleCoinTime(t - 1);
    setCounterText(v_double_coin_skill.get(), Utils::FormatDateCounter(t - 1));
    // The running state is sent again on each tick, not only at the start, so listeners must cope
    // with repeated "true" events.
    pushSkill(EventType::EV_BATTLE_EXEC_DOUBLE_REWARD, true);
}

void MainScene::CounterForAutoConbineSkill() {
    DataPresenter* store = dataPresenter();
    if (store == nullptr) return;
    const int t = store->GetAutoConbineTime();
    if (t <= 1) {
        endSkill(v_auto_conbine_skill.get(), kAutoMethod, 1);
        return;
    }
    // The countdown pauses while a reward dialog, the loading view or a queued dialog is up: with
    // 30 seconds left, ten seconds in a dialog still leave 30. The test stands after the end
    // check, so a skill on its last second ends even behind a dialog. Double coins have no such
    // pause.
    if (Player::sdkDialogNum > 0 || SDKUIManager::Instance().IsShow(SceneType::Loading) || isPopDialog) return;
    store->SetAutoConbineTime(t - 1);
    setCounterText(v_auto_conbine_skill.get(), Utils::FormatDateCounter(t - 1));
    pushSkill(EventType::EV_BATTLE_EXEC_AUTO_COMBINE, true);
}

// Offers the offline box when at least kOfflineMinSeconds have passed since the stored stamp;
// exactly that many is enough. A stamp of 0 gets no offer and is set to the start time, as is a
// shorter absence. When the box is offered, the old stamp is left alone here.
void MainScene::OpenOfflineDialog() {
    DataPresenter* store = dataPresenter();
    if (store == nullptr) return;
    const std::int64_t last = store->GetLevelGameDate();
    // The stamp and the time away were captured at inited, before the board
    // could refresh the stamp.
    if (last != 0 && m_startStamp - last >= kOfflineMinSeconds) {
        // Set at the decision, not when the dialog appears, so the offer is already known during
        // the delay.
        m_offlineOffered = true;
        doDelayCallBack(
            kOfflineDialogDelay,
            [](const std::any&) {
                RewardItem item;
                item.rewardType = RewardType::TYPE_OFFLINE_BOX;
                openDialog<RewardDialog>(item, false, false, "default");
            },
            "default", this);
    } else if (m_startStamp > last) {
        store->SetLevelGameDate(m_startStamp);
    }
    // A stamp ahead of now (the clock was set back) is kept, as the board
    // keeps it: moving it back would count the same time away twice once the
    // clock is put right.
}

// A null valueChange, from an event with another payload, skips the rolling digits but still
// refreshes the title from the store. Without a store the balance is shown as 0.
void MainScene::updateMoney(const ValueChange* valueChange) {
    gui::GButton* money = m_btnMoney.get();
    if (money == nullptr) return;
    if (valueChange != nullptr) {
        ScrollDigit(money->getTextField(), valueChange->currentValue, valueChange->changeValue, 0, true, 0.005f, {},
                    "");
    }
    const DataPresenter* store = dataPresenter();
    const double balance = store ? store->GetMoney() : 0.0;
    money->setTitle(DoubleExtensions::ToCurrencyString(balance, true));
}

// Flies item icons from startPos to the place that counts them. The start is converted to the
// layer's coordinates because the node becomes its child, while the target stays in global
// coordinates. The node is generated asynchronously, so everything it needs is copied into the
// callback.
void MainScene::showFlyEff(int type, float amount, engine::Vec3 startPos, float multiply,
                           const std::string& /*specialTag*/, bool isGetitem, gui::GObject* itemObj) {
    gui::GComponent* layer = m_effLayer.get();
    if (layer == nullptr) layer = m_panel.get();
    if (layer == nullptr) return;
    // Without an itemObj the start has y growing upwards and is flipped for the GUI; with one it
    // is taken as a GUI position already. At a height of 1920 a y of 1010 becomes 910.
    if (itemObj == nullptr) startPos.y = _mainCamera - startPos.y;
    const engine::Vec2 start = layer->globalToLocal({startPos.x, startPos.y});

    std::string icon;
    engine::Vec2 target{};
    int count = 1;
    // Aims at the origin of the button's "icon" child, or at the button's own origin when it has
    // none. A null button gives the point (0, 0).
    auto iconOf = [](gui::GButton* button) -> engine::Vec2 {
        if (button == nullptr) return {};
        gui::GObject* loader = button->getChild("icon");
        return loader ? loader->localToGlobal({0, 0}) : button->localToGlobal({0, 0});
    };
    if (type == ItemType::GOLD) {
        icon = "ui://Common/icon_jinbi";
        target = iconOf(m_btnGold.get());
        count = 3;
    } else if (type == ItemType::MONEY) {
        icon = "ui://Common/icon_meijin";
        target = iconOf(m_btnMoney.get());
        count = 3;
    } else {
        if (itemObj != nullptr) {
            icon = "ui://Common/";
        } else {
            const ConfigMgr* cfg = config();
            const ItemConfig* rec = cfg ? cfg->getItemConfByType(type) : nullptr;
            icon = std::string("ui://Common/") + (rec ? rec->icon : std::string()) + "_card";
        }
        gui::GComponent* panel = m_panel.get();
        gui::GObject* mark = panel ? panel->getChild("target") : nullptr;
        target = mark ? mark->localToGlobal({0, 0}) : engine::Vec2{};
        target.x += 10;
    }
    // The layer and the item object may be gone by the time the node is ready, so they are held as
    // Refs and looked up again inside the callback.
    const engine::Ref<gui::GComponent> layerRef(layer);
    const engine::Ref<gui::GObject> objRef(itemObj);
    generateGUIAsync("Main", "gainEffNode", [=](gui::GObject* obj) {
        gui::GComponent* node = obj ? obj->as<gui::GComponent>() : nullptr;
        gui::GComponent* host = layerRef.get();
        if (node == nullptr || host == nullptr) {
            // With no layer left to own it, the new object has to be disposed here or it would
            // stay behind without a parent.
            if (obj) obj->dispose();
            return;
        }
        host->addChild(node);
        node->setPosition(start);
        engine::GameObject* go = node->displayObject();
        if (go == nullptr) return;
        auto* model = go->AddComponent<GainEffModel>();
        CallBack2 end;
        if (isGetitem) {
            // Credits only when isGetitem is set, and only when the flight ends: an amount of 5
            // with a multiply of 2 adds 10. Otherwise the flight is just for show. The store is
            // looked up at that moment, not captured.
            end = [type, amount, multiply](const std::any&) {
                if (DataPresenter* store = dataPresenter()) store->AddItemDataByType(type, multiply * amount);
            };
        }
        model->starFly(amount, multiply, {target.x, target.y, 0}, icon, count, end, objRef.get());
    });
}

// Draws a card reward and shows it in a dialog. The first present uses a fixed item id, later ones
// the id configured under "gameDebris". A draw that cannot be made, throws or comes back empty is
// logged and opens no dialog.
void MainScene::OpenCardReward(bool firstPresent) {
    Item reward;
    reward.type = ItemType::PUZZLE_CARD;
    if (firstPresent) {
        reward.iId = "s600038";
    } else if (const ConfigMgr* cfg = config()) {
        if (const ConstValueConfig* c = cfg->getConstValueById("gameDebris")) reward.iId = c->value;
    }
    std::optional<RewardRolls> rolls = appRewardRolls();
    if (!rolls) {
        engine::Log::error("OpenCardReward: no reward tables");
        return;
    }
    ComReward2Item data;
    // The draw may throw on table data. Catching it here costs the player one reward dialog and
    // keeps the exception out of the event handler that called.
    try {
        data.items = rolls->convertRandomItemToConfirmItem(reward);
    } catch (const std::exception& e) {
        engine::Log::error(std::string("OpenCardReward: the card reward could not be drawn: ") + e.what());
        return;
    }
    if (data.items.empty()) {
        engine::Log::error("OpenCardReward: the card reward " + reward.iId + " draws nothing");
        return;
    }
    data.showTag = ComRewardShowTag::ITEM_FRAGMENT;
    data.isFragment = true;
    data.flyEv = EventType::EV_REWARD_QIPAN;
    openDialog<ComReward2Dialog>(data, false, false, "default");
}

// When generation fails, progressEff keeps the previous effect. With a null graph the effect is
// still created and remembered, but is not placed in the GUI.
void MainScene::playEffect(gui::GGraph* graph, const std::string& effectPath) {
    engine::GameObject* fx = generate(effectPath);
    if (fx == nullptr) return;
    progressEff = engine::Ref<engine::GameObject>(fx);
    if (graph != nullptr) graph->setNativeObject(fx);
}

void MainScene::setGuideClickMask(bool isClick) {
    if (gui::GGraph* mask = m_guide_click_mask.get()) mask->setTouchable(isClick);
}

// Replaces whatever flyEndEv the sender set, so that the coins go through AddCatCoin and not
// through the layer's own credit by type. The request is copied because the event's payload is
// const.
void MainScene::onRewardFlyEff(const std::any& param) {
    const auto* req = std::any_cast<ItemFlyEffLayerParam>(&param);
    if (req == nullptr) return;
    ItemFlyEffLayerParam p = *req;
    const float amount = p.amount;
    // The amount is captured by value, since the payload may be gone when the flight lands. The
    // cast drops the fraction: 12.7 credits 12.
    p.flyEndEv = [amount](const std::any&) {
        if (DataPresenter* store = dataPresenter())
            DataPresenter_ConbineCat::AddCatCoin(*store, static_cast<std::int64_t>(amount));
    };
    openDialog<ItemFlyEffLayer>(p, false, true, "default");
}

// Prepares the start point according to the tag and leaves the flight and the credit to
// showFlyEff. A tag of -2 passes pos through unchanged.
void MainScene::onGiftEgg(const std::any& param) {
    const auto* gift = std::any_cast<GiftData>(&param);
    if (gift == nullptr) return;
    engine::Vec3 start = gift->pos;
    if (gift->tag == -1) {
        const auto& screen = engine().screen();
        start = {static_cast<float>(screen.width / 2 + 50), static_cast<float>(screen.height / 2 + 50), 0};
    } else if (gift->tag != -2) {
        // Without an itemObj, showFlyEff flips y once more, so the two flips cancel and the start
        // ends at the world y; with an itemObj this is the only flip.
        const engine::Vec2 s = worldToScreenPoint(gift->pos);
        start = {s.x, s.y, 0};
    }
    showFlyEff(gift->item.type, gift->item.amount, start, 1, "", true, gift->itemObj.get());
}

// Gold goes to the gold button and every other type to the money button. Without the button or its
// "iconPivot" child, the caller gets a default target with no transform set here.
MainScene::FlightTarget MainScene::flightTarget(int itemType) const {
    FlightTarget target;
    gui::GButton* button = itemType == ItemType::GOLD ? m_btnGold.get() : m_btnMoney.get();
    gui::GObject* pivot = button ? button->getChild("iconPivot") : nullptr;
    if (pivot == nullptr) return target;
    target.pos = pivot->localToGlobal({0, 0});
    target.transform = engine::Ref<engine::GameObject>(pivot->displayObject());
    return target;
}

void MainScene::OpenAchievementDialog(const RewardWayData& way) {
    const FlightTarget target = flightTarget(way.item.type);
    AchieveDlgParam param;
    param.item = way.item;
    param.np._i = 0;
    param.targetPos = target.pos;
    param.transform = target.transform;
    param.type = way.type;
    openDialog<AchievementDialog>(param, false, false, "default");
}

// Chooses how a reward is presented. Items whose table record has popDlg 1 open a dialog: cards
// draw their own reward and ignore the amount sent, others open the achievement dialog. Everything
// else, including a type with no record, flies as particles and is credited when they land.
void MainScene::onReward(const std::any& param) {
    const auto* way = std::any_cast<RewardWayData>(&param);
    if (way == nullptr) return;
    const ConfigMgr* cfg = config();
    const ItemConfig* rec = cfg ? cfg->getItemConfByType(way->item.type) : nullptr;
    if (rec != nullptr && rec->popDlg == 1) {
        if (ItemType::isCard(way->item.type))
            OpenCardReward(false);
        else
            OpenAchievementDialog(*way);
        return;
    }
    const FlightTarget target = flightTarget(way->item.type);
    ItemFlyEffLayerParam p;
    p.amount = way->item.amount;
    p.type = way->item.type;
    p.targetPos = target.pos;
    p.tranform = target.transform;
    // Caps the burst at five particles whatever the amount; the credit below uses the full amount.
    p.number = 5;
    p.startPosition = way->startPos;
    // Copied out because way points into the event's payload, which the callback can outlive.
    const int type = way->item.type;
    const float amount = way->item.amount;
    p.flyEndEv = [type, amount](const std::any&) {
        if (DataPresenter* store = dataPresenter()) store->AddItemDataByType(type, amount);
    };
    openDialog<ItemFlyEffLayer>(p, false, true, "default");
}

}  // namespace catmerge
