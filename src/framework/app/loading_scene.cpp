// SPDX-License-Identifier: MIT
#include "framework/app/loading_scene.h"

#include "engine/engine.h"
#include "engine/gui/basic.h"
#include "engine/gui/stage.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "framework/app/player.h"
#include "framework/node/game_const.h"
#include "framework/node/utils.h"
#include "framework/state/data_presenter.h"
#include "framework/ui/ui_layer.h"
#include "platform/analytics/report.h"
#include "platform/bridge/platform_util.h"
#include "reward/core/player_info.h"
#include "reward/core/track_model.h"
#include "reward/core/zoziv.h"

namespace catmerge {

namespace gui = engine::gui;

// Prepares what inited() works with. Children are looked up by name and kept only when they exist
// with the expected type, so m_bar, m_tips and m_btnTick may stay null and later steps test them.
// If the panel itself is missing, the method logs that and returns with none of them set.
void LoadingScene::lifeBegin() {
    engine().setTargetFrameRate(60);
    const std::string font = GameConst::MAIN_FONT;
    const std::string fontPath = std::string("fonts/") + font;
    // Without its resource the toolkit keeps its own default font.
    if (engine::Resources::current().exists(fontPath)) {
        // The font is registered under the same name that defaultFont then receives, and before
        // the modules below are loaded, so the name is known by the time their texts are built.
        gui::FontManager::registerFont(gui::DynamicFont{font, fontPath, false});
        gui::UIConfig::defaultFont = font;
    } else {
        engine::Log::error("font resource " + fontPath + " is missing; the default font stays");
    }
    if (gui::Stage* stage = gui::Stage::current()) stage->setMultiTouchEnabled(false);
    Report::AppStartup();
    GScene::lifeBegin();

    loadModule("common/img/Common");
    loadModule("loading/img/Loading");
    attachComponent("Loading", "LoadingScene");
    gui::GComponent* panel = m_panel.get();
    if (panel == nullptr) {
        engine::Log::error("LoadingScene: the component LoadingScene of package Loading is missing");
        return;
    }
    if (auto* bar = dynamic_cast<gui::GProgressBar*>(panel->getChild("loadingbar")))
        m_bar = engine::Ref<gui::GProgressBar>(bar);
    if (auto* txt = dynamic_cast<gui::GTextField*>(panel->getChild("loadingTxt"))) {
        m_loadTxt = engine::Ref<gui::GTextField>(txt);
        txt->setVisible(false);
    }
    if (auto* tips = dynamic_cast<gui::GRichTextField*>(panel->getChild("n5")))
        m_tips = engine::Ref<gui::GRichTextField>(tips);
    if (auto* tick = dynamic_cast<gui::GButton*>(panel->getChild("btnTick")))
        m_btnTick = engine::Ref<gui::GButton>(tick);

    const Player* root = player();
    const float notch = root ? static_cast<float>(root->NotchHeight) : 0.0f;
    if (gui::GObject* bg = panel->getChild("n0")) {
        // Stretches the background over the notch while its lower edge stays put: with a panel
        // height of 1280 and a notch of 60 it becomes 1340 high at y -60, still ending at 1280.
        // Without a player the notch counts as 0.
        bg->setHeight(panel->height() + notch);
        bg->setY(-notch);
    }
    if (auto* effect = dynamic_cast<gui::GGraph*>(panel->getChild("effect"))) {
        if (engine::GameObject* fx = generate("Prefabs/LoadingEffect")) {
            effect->setNativeObject(fx);
            fx->transform().setPosition({361, -240, -277});
        }
    }
}

void LoadingScene::inited() {
    AudioPlayMusic("BGM");
    // Registered before the login starts, so that balances reported during it already reach the
    // store.
    PlayerInfo::scoreSyncListener.add(&LoadingScene::DiamondCurrencyUpdate);
    if (gui::GProgressBar* bar = m_bar.get()) {
        bar->setMax(100);
        bar->setValue(0);
    }
    if (gui::GRichTextField* tips = m_tips.get()) {
        tips->onClickLink().set([](gui::EventContext& context) { OnTipsLink(context.data); });
        tips->setColor(engine::Color{0.999f, 1, 1, 1});
        tips->setLinkColor(engine::Color{1, 1, 1, 1});
    }
    // The main scene is created while the bar is still moving; it is entered only after a
    // successful login, in onLoginSuccess().
    if (Player* root = player()) root->createScene("Main");
    if (gui::GProgressBar* bar = m_bar.get()) {
        // The bar takes two seconds to reach 75, and only then does the login begin; the last
        // quarter is left for onLoginSuccess(). Without a bar the login starts at once.
        tw = bar->tweenValue(75, 2);
        tw->onComplete([self = engine::Ref<LoadingScene>(this)] {
            if (LoadingScene* screen = self.get()) screen->LoginAndEntryGame();
        });
    } else {
        LoginAndEntryGame();
    }
    if (gui::GButton* tick = m_btnTick.get()) tick->onClick().set([] {});
}

void LoadingScene::LoginAndEntryGame() {
    // Counts the first attempt and every retry made from the failure dialog.
    ++m_loginAttempts;
    // The reward layer answers on the main thread, possibly after this screen
    // has gone; the answers check for it.
    engine::Ref<LoadingScene> self(this);
    ZOZIV::SDKInit(
        [self](const LoginInfo& info) {
            if (LoadingScene* screen = self.get()) screen->onLoginSuccess(info);
        },
        [self] {
            if (LoadingScene* screen = self.get()) screen->onLoginFail();
        },
        true);
}

// Loads the game module first, then settles the audit state before isAudit() is read for the
// report; without a player the report says true. The scene change waits for the bar's last second,
// or happens at once when there is no bar.
void LoadingScene::onLoginSuccess(const LoginInfo&) {
    loadModule("game/img/Game");
    Player* root = player();
    if (root) root->initAudit();
    Report::auditSwitch(root ? root->isAudit() : true);
    Report::vpnStatus(PlatformUtil::GetInstance().isVpnConnect());
    // Captures nothing and asks for the player again when it runs, because that can be a second
    // later, when the earlier pointer may no longer hold.
    auto enter = [] {
        if (Player* p = Player::getInstance()) p->enterScene("Main");
    };
    if (gui::GProgressBar* bar = m_bar.get()) {
        bar->tweenValue(100, 1)->onComplete(enter);
    } else {
        enter();
    }
}

void LoadingScene::onLoginFail() {
    engine::Log::info("Login Error");
    engine::Ref<LoadingScene> self(this);
    // Spelled out as CallBack2 because LoginFailDialog::doInit() recovers it with any_cast, which
    // matches the exact type only; a bare lambda would not be found there.
    CallBack2 retry = [self](const std::any&) {
        if (LoadingScene* screen = self.get()) screen->LoginAndEntryGame();
    };
    openDialog<LoginFailDialog>(retry, false, true, "default");
}

// The arguments arrive diamond first, and the diamond balance is stored as money.
void LoadingScene::DiamondCurrencyUpdate(double diamond, double gold) {
    DataPresenter* store = dataPresenter();
    if (store == nullptr) return;
    store->SetGold(static_cast<float>(gold));
    store->SetMoney(static_cast<float>(diamond));
}

// Sends again from its own failure callback, with times raised by one. Started at 0, it tries with
// 0, 1 and 2, and the call with 3 returns, so at most three requests go out.
void LoadingScene::ReportUserTag(const std::string& userTag, int times) {
    if (times > 2) return;
    TrackModel::ReportUserProfile(
        {{"userTag", userTag}}, [userTag] { engine::Log::info("report user tag success:" + userTag); },
        [userTag, times] { ReportUserTag(userTag, times + 1); });
}

void LoadingScene::OnTipsLink(const std::string& data) {
    if (data == "privacy")
        Utils::OpenBrowser(PrivacyUrl);
    else if (data == "terms")
        Utils::OpenBrowser(TermsUrl);
}

void LoginFailDialog::doInit(const std::any& param) {
    GDialog::doInit(param);
    // The pointer form of any_cast gives null instead of throwing when param holds something else;
    // the dialog then opens without a callback and its button only closes it.
    if (const auto* callBack = std::any_cast<CallBack2>(&param)) _callBack = *callBack;
    loadModule("loading/img/Loading");
    gui::GComponent* ui = boundUI("Loading", "LoginFailDialog");
    if (ui == nullptr) return;
    m_dialogUI = engine::Ref<gui::GComponent>(ui);
    if (gui::GObject* button = ui->getChild("n1")) {
        button->onClick().set([self = engine::Ref<LoginFailDialog>(this)] {
            LoginFailDialog* dialog = self.get();
            if (dialog == nullptr) return;
            // Copied before closing, since closing may release the dialog and its member with it.
            // Closing comes first so that another failed login opens its dialog after this one has
            // been dismissed.
            CallBack2 callBack = dialog->_callBack;
            dialog->closeDialog();
            if (callBack) callBack(std::any{});
        });
    }
}

}  // namespace catmerge
