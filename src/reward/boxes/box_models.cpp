// SPDX-License-Identifier: MIT
#include "reward/boxes/box_models.h"

#include "engine/log.h"
#include "reward/core/frame_const.h"
#include "reward/core/number_text.h"
#include "reward/core/sdk_config.h"
#include "reward/core/zoziv.h"
#include "reward/view/audio_manager.h"
#include "reward/view/overlays.h"
#include "reward/view/sdk_res_config.h"
#include "reward/view/sdk_ui_manager.h"
#include "reward/view/settlement.h"

namespace catmerge {

// Decides from built-in data whether a reward box opens, and starts its view. A gated Show checks
// GateOpen, stores its own settings and calls Begin, which leads to ReqStar; there the data is
// loaded and the time checks run before ShowView. BoxToShow goes around this path by filling in
// the same shared fields itself. ReqFinished is a separate server request that ends in the
// AfterFinished hook.
void fromJson(const Json& json, KDData_Box& out) {
    fromJson(json, static_cast<KDDataCommon&>(out));
    readOptional(json, "config", out.config);
}

engine::Result<KDData_Box> builtInBoxData(SceneType type) {
    const auto& configs = Configs::AdGameCodeConfigs();
    auto it = configs.find(type);
    if (it == configs.end()) return engine::Error{"no built-in data for " + std::string(toString(type))};
    // The false turns exceptions off: malformed text gives a discarded value, which the next line
    // tests.
    Json json = Json::parse(it->second, nullptr, false);
    if (json.is_discarded())
        return engine::Error{"the built-in data of " + std::string(toString(type)) + " is not JSON"};
    return parseRecord<KDData_Box>(json, "the built-in box data");
}

bool BoxModelBase::GateOpen() const {
    const SceneType key = BoxKey();
    return !SDKUIManager::Instance().IsShow(key) && ZOZIV::SceneEntrance(key);
}

void BoxModelBase::Begin(ViewListener newListener) {
    listener = std::move(newListener);
    // ReqStar looks up the built-in data by sceneType, so the key must be set first.
    sceneType = BoxKey();
    ReqStar({}, {});
}

void BoxModelBase::ReqStar(Action success, Action fail) {
    SetReqCallBack(std::move(success), std::move(fail));
    auto data = builtInBoxData(sceneType);
    if (!data) {
        engine::Log::error(data.error());
        ReqFailCallback();
        return;
    }
    SetCommonData(data.value().ads, data.value().award, data.value().userCoin);
    // Only the offline box overrides MayShowNow. A box held back here ends with neither callback
    // run, while one that IsTimeToShow holds back still reports success. Data without ads skips
    // the check.
    if (commonData->ads && !MayShowNow(*commonData->ads)) return;
    if (IsTimeToShow(data.value().config)) ShowView();
    ReqSuccessCallback();
}

void BoxModelBase::ReqFinished(Action success, Action fail) {
    GameRequest request;
    request.path = kFinishedPath;
    request.body = FinishedBody();
    request.tellListener = false;
    request.showView = false;
    // AfterFinished is virtual: the floating and bubble boxes show the result and sync the coins,
    // the popup and offline boxes keep the empty default.
    request.then = [this] { AfterFinished(); };
    SendGameRequest(std::move(request), std::move(success), std::move(fail));
}

void FloatModel::Show(ViewListener newListener) {
    if (!GateOpen()) return;
    Begin(std::move(newListener));
}

void FloatModel::Show(std::optional<std::vector<engine::Vec3>> flightPath, ViewListener newListener) {
    if (!GateOpen()) return;
    // Stored after the gate, so a refused ask leaves the path of a box on screen alone, and before
    // Begin, which may open the view within this call.
    paths = std::move(flightPath);
    Begin(std::move(newListener));
}

void FloatModel::Remove() { DestroyView(); }

void FloatModel::AfterFinished() {
    ShowSettlement();
    SyncCoin();
}

void BubbleModel::Show(ViewListener newListener) {
    if (!GateOpen()) return;
    Begin(std::move(newListener));
}

void BubbleModel::Show(engine::Vec3 pos, ViewListener newListener) {
    if (!GateOpen()) return;
    showPos = pos;
    Begin(std::move(newListener));
}

void BubbleModel::Remove() { DestroyView(); }

void BubbleModel::AfterFinished() {
    ShowSettlement();
    SyncCoin();
}

void PopupBoxModel::Show(ViewListener newListener) {
    if (!GateOpen()) return;
    // BoxToShow may have left another activity's key here, which the settlement and the finished
    // body would then use.
    source = SceneType::PopupBox;
    Begin(std::move(newListener));
}

void PopupBoxModel::ShowWithLoading(ViewListener newListener) {
    isLoading = true;
    Show(std::move(newListener));
}

void PopupBoxModel::ShowWithoutLoading(ViewListener newListener) {
    isLoading = false;
    Show(std::move(newListener));
}

void PopupBoxModel::BoxToShow(SceneType type, std::optional<KDDataCommon> data, ViewListener newListener) {
    source = type;
    commonData = std::move(data);
    listener = std::move(newListener);
    sceneType = SceneType::PopupBox;
    ShowView();
}

void PopupBoxModel::ShowSettlement() {
    AudioManager::Play(SoundName::GameAward, 1);
    SettlementModel::Show(commonData, source, nullptr);
}

bool PopupBoxModel::ShowAtLimit() {
    // isLoading decides only about the toast; the box is refused either way.
    if (isLoading) QZToastView::ShowLimitTips();
    return false;
}

std::string PopupBoxModel::FinishedBody() const {
    if (source == SceneType::None) return GetReqParam();
    return ReqParamOf(FrameConst::gameCodeOf(source));
}

void OfflineBoxModel::Show(ViewListener newListener) {
    if (!GateOpen() || !ZOZIV::CanPopOfflineBox()) return;
    Begin(std::move(newListener));
}

// Skips the gate and CanPopOfflineBox, but Begin still goes through ReqStar and so through
// MayShowNow.
void OfflineBoxModel::AutoShow(ViewListener newListener) { Begin(std::move(newListener)); }

bool OfflineBoxModel::MayShowNow(const KDAds& ads) const {
    // With a lock interval of 300, an absence of 299 is refused and one of 300 passes, provided
    // the countdown is 0.
    if (ZOZIV::GetOfflineTime() < ads.lockInterval || ads.countdown != 0) {
        engine::Log::info("the local config internal time is not the same as server,the server internal is " +
                          std::to_string(ads.lockInterval) + ", the server countdown is " +
                          std::to_string(ads.countdown));
        return false;
    }
    return true;
}

}  // namespace catmerge
