// SPDX-License-Identifier: MIT
// LoadingScene: the root of the first scene, the start-up screen; and
// LoginFailDialog, its retry dialog.
//
// The screen fills its bar to 75 in 2 s while "Main" loads with its activation
// held back, then logs in through the reward layer. A success sets the review
// flag, reports it and the VPN state, fills the bar to 100 in 1 s and releases
// "Main"; a failure opens the retry dialog, as often as it happens. A login
// that never answers is answered as failed by the bridge's time-out (30 s for
// sdkInit, callback_registry.h), so the screen never waits for ever.
//
// The balance listener added at inited() lasts for the run: it touches only the
// state store, which outlives the screen.
#pragma once

#include <any>
#include <memory>
#include <string>

#include "engine/gui/controls.h"
#include "engine/gui/text.h"
#include "engine/gui/tween.h"
#include "framework/node/glayout.h"
#include "framework/ui/gdialog.h"
#include "reward/core/login_info.h"

namespace catmerge {

class LoadingScene : public GScene {
public:
    // The two document addresses of the tips line.
    static inline const std::string PrivacyUrl = "https://catmerge.example/privacy";
    static inline const std::string TermsUrl = "https://catmerge.example/terms";

    void lifeBegin() override;
    void inited() override;

    void LoginAndEntryGame();
    static void DiamondCurrencyUpdate(double diamond, double gold);
    static void ReportUserTag(const std::string& userTag, int times);
    // What a click on a link of the tips line does.
    static void OnTipsLink(const std::string& data);

    engine::Ref<engine::gui::GProgressBar> m_bar;
    engine::Ref<engine::gui::GTextField> m_loadTxt;
    engine::Ref<engine::gui::GRichTextField> m_tips;
    engine::Ref<engine::gui::GButton> m_btnTick;
    std::shared_ptr<engine::gui::GTweener> tw;

    // Logins started by this screen (the first and every retry).
    int loginAttempts() const { return m_loginAttempts; }

private:
    void onLoginSuccess(const LoginInfo& info);
    void onLoginFail();

    int m_loginAttempts = 0;
};

class LoginFailDialog : public GDialog {
public:
    void doInit(const std::any& param) override;

    CallBack2 _callBack;
};

}  // namespace catmerge
