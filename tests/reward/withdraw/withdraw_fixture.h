// SPDX-License-Identifier: MIT
// A reward world with views and web requests against a loopback server whose
// answers a test sets by path: the withdraw service's endpoints are scripted,
// so every reply code and transport failure can be played. The login holds an
// account of the currency the test chooses.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "common/process_state.h"
#include "engine/web.h"
#include "platform/net/net_fixture.h"
#include "reward/view/overlays.h"
#include "reward/view/view_fixture.h"
#include "reward/withdraw/qz_withdraw_utils.h"

namespace rewardtest {

inline constexpr const char* kGame = "/overseas_game_service";
inline constexpr const char* kPay = "/overseas_pay_service";
inline constexpr const char* kAccountService = "/overseas_account_service";

class WithdrawFixture : public RewardViewTest {
protected:
    WithdrawFixture() {
        web.emplace(*eng);
        catmerge::ServiceSettings settings;
        settings.productionHost = settings.testHost = server.base();
        settings.signingKey = "TestKey123456789";
        catmerge::FrameConst::SetServiceSettings(settings);
        accountIs("IDR");
    }
    ~WithdrawFixture() override { web.reset(); }

    void accountIs(const std::string& currency, const std::string& email = "") {
        login();
        catmerge::FrameConst::loginInfo->accountDto.currency = currency;
        catmerge::FrameConst::loginInfo->accountDto.email = email;
        catmerge::FrameConst::AdHeader = nettest::kHeader;
    }

    static std::string envelope(int code, const std::string& data = "null", const char* msg = "refused") {
        std::string out = "{\"code\":" + std::to_string(code);
        if (msg) out += std::string(",\"msg\":\"") + msg + "\"";
        return out + ",\"data\":" + data + "}";
    }
    void answer(const std::string& path, int code, const std::string& data = "null", const char* msg = "refused") {
        server.answer(path, nettest::Reply{200, envelope(code, data, msg)});
    }
    void answerApply(int code, const char* msg = "refused") {
        answer(std::string(kGame) + catmerge::QZWithdrawUtils::kApplyPath, code, "null", msg);
    }
    void answerAccounts(const std::string& list) {
        answer(std::string(kPay) + catmerge::QZWithdrawUtils::kAccountsPath, 0, list);
    }
    void answerBind(int code) { answer(std::string(kPay) + catmerge::QZWithdrawUtils::kBindPath, code); }
    int requests(const std::string& path) const { return server.count(path); }
    int applications() const { return requests(std::string(kGame) + catmerge::QZWithdrawUtils::kApplyPath); }
    int binds() const { return requests(std::string(kPay) + catmerge::QZWithdrawUtils::kBindPath); }
    // The body of the last request to `path`, parsed.
    nlohmann::json lastBody(const std::string& path) const {
        nlohmann::json body;
        for (const auto& seen : server.seen())
            if (seen.path == path) body = nlohmann::json::parse(seen.body, nullptr, false);
        return body;
    }

    // Frames of 1/60 s until `done` holds; bounded, so a lost answer fails instead of hanging.
    bool pumpUntil(const std::function<bool()>& done, int maxFrames = 3000) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            web->waitForActivity(2);
            eng->tick(1.0f / 60);
        }
        return done();
    }
    // `seconds` of frames, the web answers taken as they come.
    void settle(double seconds = 2) {
        for (double t = 0; t < seconds; t += 1.0 / 60) {
            web->waitForActivity(1);
            eng->tick(1.0f / 60);
        }
    }

    std::string toast() const {
        catmerge::QZToastView* view = catmerge::QZToastView::Instance();
        return view && view->contentText ? view->contentText->text() : std::string();
    }
    std::string text(const char* key) const { return catmerge::LanguagesTool::Ins().GetTextByKey(key); }
    bool loadingShown() { return views().IsShow(catmerge::SceneType::Loading); }

    nettest::TestServer server;
    std::optional<engine::WebSystem> web;
};

}  // namespace rewardtest
