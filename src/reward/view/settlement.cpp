// SPDX-License-Identifier: MIT
#include "reward/view/settlement.h"

#include <memory>

#include "engine/log.h"
#include "engine/ugui/graphic.h"
#include "engine/ugui/layout.h"
#include "engine/ugui/selectable.h"
#include "framework/ui/screen_fit.h"
#include "platform/bridge/sdk_gaming.h"
#include "platform/net/sdk_tool.h"
#include "reward/core/ad_model.h"
#include "reward/core/double_extensions.h"
#include "reward/core/frame_const.h"
#include "reward/core/score_sys.h"
#include "reward/core/sdk_report.h"
#include "reward/core/server_reply.h"
#include "reward/core/time_mgr.h"
#include "reward/core/track_model.h"
#include "reward/view/audio_manager.h"
#include "reward/view/sdk_res_config.h"
#include "reward/view/sdk_ui_manager.h"
#include "reward/view/view_model.h"

namespace catmerge {

namespace {

// Keeps the current payout in one process-wide State and drives the view that shows it, claims it
// and may double it. Show fills the state before it opens the view, because Layout reads
// everything from there. A claim runs GetAward, which either closes the view or plays a rewarded
// ad and then sends the doubling request; the reply changes the held payout in place and the view
// lays itself out again. Closing may pass through an interstitial and ends in DestroySelf, which
// runs the close handlers.
struct State {
    std::optional<KDDataCommon> data;
    SceneType sceneType = SceneType::None;
    GameCode gameCode = GameCode::None;
    Multicast<> closeCallback;
    bool isGetDoubleAward = false;
};

State& state() {
    static State s;
    return s;
}

CATMERGE_PROCESS_STATE(SettlementModel, StateLayer::Reward, [] { SettlementModel::ResetForTests(); });

// "coin_count" and "coin_type" of the held balance; empty texts without one.
TrackValues balanceValues() {
    // Both keys are present from the start, so an event without a balance still carries them as
    // empty texts.
    TrackValues values{{"coin_count", ""}, {"coin_type", ""}};
    const auto& data = state().data;
    if (data && data->userCoin) {
        values["coin_count"] = DoubleExtensions::ToCurrencyString(data->userCoin->coin, true);
        values["coin_type"] = data->userCoin->sysCode;
    }
    return values;
}

void setShown(engine::Ref<engine::GameObject>& object, bool shown) {
    if (engine::GameObject* o = object.get()) o->SetActive(shown);
}

// Start fills this slot and DestroySelf empties it; Show compares it before and after opening to
// tell a reused view from a new one.
engine::Ref<QZSettlementView>& liveSlot() {
    static engine::Ref<QZSettlementView> view;
    return view;
}

}  // namespace

const std::optional<KDDataCommon>& SettlementModel::Data() { return state().data; }
SceneType SettlementModel::sceneType() { return state().sceneType; }
GameCode SettlementModel::gameCode() { return state().gameCode; }
bool SettlementModel::isGetDoubleAward() { return state().isGetDoubleAward; }
Multicast<>& SettlementModel::closeCallback() { return state().closeCallback; }

void SettlementModel::ResetForTests() {
    State& s = state();
    s.data.reset();
    s.sceneType = SceneType::None;
    s.gameCode = GameCode::None;
    s.closeCallback.clear();
    s.isGetDoubleAward = false;
    // Only the reference is forgotten here; the view object itself is not destroyed.
    liveSlot().reset();
}

bool SettlementModel::CanDouble() {
    const State& s = state();
    // The offer needs both the server's flag and a code to name the award: doubles 1 with
    // GameCode::None gives false, and so does doubles 0 with a valid code.
    return s.data && s.data->award && s.data->award->doubles == 1 && s.gameCode != GameCode::None;
}

void SettlementModel::Show(const std::optional<KDDataCommon>& postData, SceneType scene, ViewListener listener) {
    // An absent payout leaves the held one, the open view and the listener untouched.
    if (!postData) {
        engine::Log::info("postData is null");
        return;
    }
    State& s = state();
    s.data = postData;
    // Each payout starts undoubled; a flag left from the last one would make CloseView skip this
    // payout's interstitial.
    s.isGetDoubleAward = false;
    s.sceneType = scene;
    // A key without an activity code could not name the award to the server,
    // so it must not inherit the code of an earlier payout.
    auto code = FrameConst::gameCodeMap().find(scene);
    s.gameCode = code != FrameConst::gameCodeMap().end() ? code->second : GameCode::None;

    // Read before ShowView, so that the comparison below can tell the cases apart. A new view lays
    // itself out in Start, while Start does not run again for one that is already live.
    QZSettlementView* open = QZSettlementView::Live();
    SDKUIManager::Instance().ShowView(SceneType::Settlement, std::move(listener));
    // A view that was already there keeps its object: lay it out with this payout.
    if (open && open == QZSettlementView::Live()) open->Layout(false);

    if (s.data->userCoin)
        ScoreInfoSys::UpdateScore(s.data->userCoin->sysCode, s.data->userCoin->coin);
    else
        engine::Log::info("the payout of " + std::string(toString(scene)) + " carries no balance; nothing to sync");
    ReportEvent_rewardReceive(false);
}

void SettlementModel::TurnOffDoubling() {
    State& s = state();
    if (s.data && s.data->award) s.data->award->doubles = 0;
}

void SettlementModel::ReqDouble(std::function<void()> success, std::function<void(const std::string&)> fail) {
    State& s = state();
    if (!s.data) return;
    auto failWith = [fail](const std::string& text) {
        if (fail) fail(text);
    };
    // The empty text matches no known refusal, so the view merely unlocks and keeps its offer.
    if (s.gameCode == GameCode::None) return failWith("");
    SDKGaming* host = SDKGaming::instance;
    // The request runs as a coroutine on the host, so an unusable host is reported at once instead
    // of leaving the caller waiting for a reply.
    if (!host || !host->gameObject().activeInHierarchy()) {
        engine::Log::error("the doubling request is not sent: no active SDKGaming host");
        return failWith("");
    }
    auto onReply = [success, fail](const std::string& text) { OnDoubleReply(text, success, fail); };
    // The log gets the text as it came; the caller gets the result of replyMessage, which the view
    // then compares with kAlreadyDoubled.
    auto onFail = [failWith](const std::string& text) {
        logRefusal("double award", text);
        failWith(replyMessage(text));
    };
    host->StartCoroutine(SDKTool::SendPostRequest(FrameConst::ServerHost() + kDoublesPath,
                                                  MiniGameModel::ReqParamOf(s.gameCode), onReply, onFail));
}

void SettlementModel::OnDoubleReply(const std::string& text, const std::function<void()>& success,
                                    const std::function<void(const std::string&)>& fail) {
    auto failWith = [&fail](const std::string& message) {
        logRefusal("double award", message);
        if (fail) fail(message);
    };
    // Three gates come first: the text must parse, the reply must be ok and its data must form a
    // record. A failure at any of them calls fail and leaves the held payout unchanged.
    auto reply = parseServerReply(text);
    if (!reply) return failWith(reply.error());
    if (!reply->ok()) return failWith(reply->msg);
    auto doubled = parseRecord<KDDataDouble>(reply->data, "the doubling reply's data");
    if (!doubled) return failWith(doubled.error());
    State& s = state();
    // The payout went while the request ran (a process reset): nothing to add to.
    if (!s.data) return failWith("");
    if (!s.data->award) s.data->award = KDAward{};
    // The reply's amount is the added part, not the new total: a held 50 and a replied 50 give
    // 100.
    if (doubled.value().award) s.data->award->amount += doubled.value().award->amount;
    s.data->award->doubles = 0;
    // The balance is replaced, not added to. A reply without one clears it, and the next Layout
    // then hides the balance row.
    s.data->userCoin = doubled.value().userCoin;
    if (s.data->userCoin) ScoreInfoSys::UpdateScore(s.data->userCoin->sysCode, s.data->userCoin->coin);
    // Set before success runs, so that a close from then on goes straight to DestroySelf without
    // an interstitial.
    s.isGetDoubleAward = true;
    ReportEvent_rewardReceive(true);
    if (success) success();
}

void SettlementModel::ReportEvent_rewardReceive(bool isDouble) {
    TrackValues values = balanceValues();
    values["is_double"] = isDouble ? "1" : "0";
    TrackModel::ReportEventLogged("reward_receive", values);
}

void SettlementModel::ReportEvent_rewardButtomClick(bool isNoThank) {
    if (isNoThank) {
        TrackModel::ReportEventLogged("buttom_click_cancel",
                                      TrackValues{{"page_name", FrameConst::pageNameOf(state().sceneType)}});
        return;
    }
    TrackValues values = balanceValues();
    const auto& data = state().data;
    // Read at the moment of the tap, before any doubling sets doubles to 0.
    values["is_double"] = data && data->award && data->award->doubles == 1 ? "1" : "0";
    TrackModel::ReportEventLogged("reward_buttom_click", values);
}

QZSettlementView* QZSettlementView::Live() { return liveSlot().get(); }

void QZSettlementView::Start() {
    liveSlot() = engine::Ref<QZSettlementView>(this);
    // The button handlers hold this reference instead of a bare pointer, so a click that arrives
    // after the view is gone does nothing.
    engine::Ref<QZSettlementView> self(this);
    if (ButtonCustom* b = getBtn.get()) {
        b->isOpenClickScale = true;
        b->onClick.AddListener([self] {
            if (QZSettlementView* v = self.get()) v->GetAward();
        });
    }
    if (auto* b = closeBtn.get())
        b->onClick.AddListener([self] {
            QZSettlementView* v = self.get();
            if (!v) return;
            SettlementModel::ReportEvent_rewardButtomClick(true);
            v->CloseView();
        });
    Layout(false);
}

void QZSettlementView::Layout(bool success) {
    const auto& data = SettlementModel::Data();
    const bool d = SettlementModel::CanDouble();
    setShown(playIcon, d);
    setShown(doubleIcon, d);
    // Declining makes sense only while the offer stands. Without an offer this button is hidden
    // and the claim button closes the view.
    if (engine::ugui::Button* b = closeBtn.get()) b->gameObject().SetActive(d && !success);
    // Switching the icons changes what the claim button's row contains, so its layout is
    // recomputed at once.
    if (engine::GameObject* layout = getLayout.get())
        if (auto* rect = layout->GetComponent<engine::ugui::RectTransform>())
            engine::ugui::LayoutRebuilder::ForceRebuildLayoutImmediate(*rect);

    // A payout without an award shows as zero, and its icon is left as it was.
    const double amount = data && data->award ? data->award->amount : 0;
    if (auto* t = awardTxt.get()) t->setText(DoubleExtensions::ToCurrencyString(amount, true));
    const bool hasBalance = data && data->userCoin;
    setShown(balanceLayout, hasBalance);
    if (auto* t = balanceTxt.get())
        t->setText(hasBalance ? DoubleExtensions::ToCurrencyString(data->userCoin->coin, true) : std::string());
    if (data && data->award) SDKTool::SetCurrencyIcon(awardIcon.get(), data->award->sysCode, data->award->sysIcon);
    // Plays at every layout, so it is also heard after a doubling and when a new payout reuses the
    // view.
    AudioManager::Play(SoundName::GameSettle, 1);
}

void QZSettlementView::GetAward() {
    AudioManager::Play(SoundName::GameEnsure, 1);
    if (isLockView) return;
    SettlementModel::ReportEvent_rewardButtomClick(false);
    if (!SettlementModel::CanDouble()) {
        CloseView();
        return;
    }
    // Keeps further claims out from here until the ad fails, is closed without a reward, or the
    // doubling request is answered; each of those paths must release it.
    isLockView = true;
    engine::Ref<QZSettlementView> self(this);
    auto unlock = [self] {
        if (QZSettlementView* v = self.get()) v->isLockView = false;
    };
    RewardedAdHandlers handlers;
    handlers.loadFail = unlock;
    handlers.showFail = unlock;
    handlers.close = [self, unlock](bool earned) {
        if (!earned) return unlock();
        // The reported time runs from the ad's close to the successful reply: closed at 100.0 and
        // answered at 101.5 gives 1.5 seconds.
        const double closedAt = DateTime::LocalNow().seconds;
        SettlementModel::ReqDouble(
            [self, closedAt] {
                // Reported before the view is looked up, so the doubling is tracked even if the
                // view has gone meanwhile.
                SDKReport::TrackDoubleReward(DateTime::LocalNow().seconds - closedAt,
                                             FrameConst::pageNameOf(SettlementModel::sceneType()));
                if (QZSettlementView* v = self.get()) {
                    v->Layout(true);
                    v->isLockView = false;
                }
            },
            [self](const std::string& text) {
                QZSettlementView* v = self.get();
                if (!v) return;
                if (text == SettlementModel::kAlreadyDoubled) {
                    // The server no longer doubles this award: the offer goes, as after a doubling.
                    SettlementModel::TurnOffDoubling();
                    v->Layout(true);
                }
                // After any other failure the offer stays on screen, and the player can try again.
                v->isLockView = false;
            });
    };
    AdModel::PlayRewarded(std::string(toString(SettlementModel::sceneType())), std::move(handlers));
}

void QZSettlementView::CloseView() {
    const auto& data = SettlementModel::Data();
    // The interstitial plays only when the payout asks for it with the value 1 and the award was
    // not doubled, since a doubling has already cost the player a rewarded ad.
    if (!data || !data->ads || data->ads->interstitial != 1 || SettlementModel::isGetDoubleAward()) {
        DestroySelf();
        return;
    }
    isLockView = true;
    engine::Ref<QZSettlementView> self(this);
    auto destroy = [self] {
        if (QZSettlementView* v = self.get()) v->DestroySelf();
    };
    // A failed load, a failed show and a close all destroy the view, so it cannot stay behind when
    // no ad appears. The other two events need no action.
    auto callbacks = std::make_shared<AdCallbacks>();
    (*callbacks)[adCallbackType::loadShow] = [] {};
    (*callbacks)[adCallbackType::playFinish] = [] {};
    (*callbacks)[adCallbackType::loadFail] = destroy;
    (*callbacks)[adCallbackType::willShowFail] = destroy;
    (*callbacks)[adCallbackType::close] = destroy;
    AdModel::Play(std::string(toString(SettlementModel::sceneType())), AdType::Interstitial, BannerType::size_smart,
                  callbacks, true);
}

void QZSettlementView::DestroySelf() {
    // An interstitial may report both a failure and a close; the view goes once.
    if (m_closed) return;
    m_closed = true;
    Destroy();
    // The slot may already belong to a newer view, which must stay reachable through Live.
    if (liveSlot().get() == this) liveSlot().reset();
    // Runs last, so a handler that asks for Live does not get this closing view.
    if (!SettlementModel::closeCallback().empty()) SettlementModel::closeCallback()();
}

}  // namespace catmerge
