// SPDX-License-Identifier: MIT
#include "reward/boxes/achievement_model.h"

#include <exception>

#include "common/process_state.h"
#include "engine/log.h"
#include "platform/bridge/sdk_gaming.h"
#include "platform/net/sdk_tool.h"
#include "reward/core/frame_const.h"
#include "reward/core/score_sys.h"
#include "reward/core/sdk_report.h"
#include "reward/core/server_reply.h"
#include "reward/view/overlays.h"
#include "reward/view/view_model.h"

namespace catmerge {

namespace {

// Sends the achievement requests and works out box numbers from their records. GetData,
// ReachReward and DoubleReward differ only in path, body and the reader they hand to send(), which
// looks after the loading overlay, the reply check and the callbacks. A reader runs once the reply
// is accepted and before success, so the balance sync in the claim's and the doubling's readers
// comes ahead of the caller's handler. Callbacks hold a weak copy of the model's token and stop
// when it has expired.
[[maybe_unused]] const bool kRegistered =
    ProcessSingleton<AchievementModel>::Register("AchievementModel", StateLayer::Reward);

// The request's label in the developer log.
std::string labelOf(std::string_view path) { return "Achievement " + std::string(path); }

void syncCoin(const KDData_Achievement& data, std::string_view path) {
    if (!data.userCoin) {
        engine::Log::info("no balance in the reply of " + labelOf(path) + "; nothing to sync");
        return;
    }
    ScoreInfoSys::UpdateScore(data.userCoin->sysCode, data.userCoin->coin);
}

}  // namespace

void fromJson(const Json& json, KDAchievementConfig& out) { json_fields::read(json, "scores", out.scores); }

void fromJson(const Json& json, KDData_Achievement& out) {
    // The cast picks the KDDataCommon overload; without it this call would choose this very
    // function and recurse without end.
    fromJson(json, static_cast<KDDataCommon&>(out));
    readOptional(json, "config", out.config);
}

Json toJson(const KDData_Achievement& data) {
    Json out = toJson(static_cast<const KDDataCommon&>(data));
    out["config"] = data.config ? Json{{"scores", data.config->scores}} : Json(nullptr);
    return out;
}

// With 5 steps, 7 claims give 7 % 5 = 2 and so box 3, and 5 claims wrap to box 1. Adding steps
// before the second modulo keeps a negative count in range: -1 gives -1, then 4, then box 5. A
// record without ads counts as no claims.
int KDData_Achievement::nextBox() const {
    if (!config || config->scores.empty()) return 0;
    const auto steps = static_cast<std::int64_t>(config->scores.size());
    const std::int64_t claimed = ads ? ads->currentLevel : 0;
    return static_cast<int>(((claimed % steps) + steps) % steps) + 1;
}

int KDData_Achievement::claimedBox() const {
    if (!config || config->scores.empty() || !ads || ads->currentLevel <= 0) return 0;
    const auto steps = static_cast<std::int64_t>(config->scores.size());
    const auto box = static_cast<int>(ads->currentLevel % steps);
    // Counts of 0 or less have returned above, so a remainder of 0 can only mean a full round:
    // with 5 steps, 5 claims give box 5 and 7 claims give box 2.
    return box == 0 ? static_cast<int>(steps) : box;
}

AchievementModel& AchievementModel::Instance() { return ProcessSingleton<AchievementModel>::Get(); }

AchievementModel* AchievementModel::Peek() { return ProcessSingleton<AchievementModel>::Peek(); }

AchievementModel::AchievementModel() : m_token(std::make_shared<AchievementModel*>(this)) {}

void AchievementModel::GetData(bool showLoading, Success success, Fail fail) {
    send(
        kStartPath, {}, showLoading,
        [](const Json& data) { return parseRecord<KDData_Achievement>(data, "the achievement data"); },
        std::move(success), std::move(fail));
}

void AchievementModel::ReachReward(bool showLoading, Success success, Fail fail) {
    send(
        kFinishedPath, {}, showLoading,
        [](const Json& data) -> engine::Result<KDData_Achievement> {
            auto record = parseRecord<KDData_Achievement>(data, "the achievement claim");
            // Only a record that parsed is synced; a parse error is returned as it is and send()
            // turns it into fail.
            if (record) syncCoin(record.value(), kFinishedPath);
            return record;
        },
        std::move(success), std::move(fail));
}

void AchievementModel::DoubleReward(bool showLoading, KDData_Achievement data, Success success, Fail fail) {
    auto held = std::make_shared<KDData_Achievement>(std::move(data));
    send(
        kDoublesPath, MiniGameModel::ReqParamOf(GameCode::Achievement), showLoading,
        [held](const Json& reply) -> engine::Result<KDData_Achievement> {
            auto doubled = parseRecord<KDDataDouble>(reply, "the doubling reply");
            if (!doubled) return engine::Error{doubled.error()};
            KDData_Achievement out = *held;
            if (!out.award) out.award = KDAward{};
            // A held award of 50 and a doubling award of 50 give 100; a reply without an award
            // leaves the 50.
            if (doubled.value().award) out.award->amount += doubled.value().award->amount;
            out.award->doubles = 0;
            // Overwritten even when the reply has no balance, so syncCoin then logs and skips
            // instead of pushing the balance of the earlier claim again.
            out.userCoin = doubled.value().userCoin;
            syncCoin(out, kDoublesPath);
            return out;
        },
        std::move(success), std::move(fail));
}

void AchievementModel::AdClick() { SDKReport::Report(SDKReportEvent::achievement_ad_click); }
void AchievementModel::AdShow() { SDKReport::Report(SDKReportEvent::achievement_ad_show); }
void AchievementModel::AdSuccess() { SDKReport::Report(SDKReportEvent::achievement_ad_success); }
void AchievementModel::AdFailed() { SDKReport::Report(SDKReportEvent::achievement_ad_failed); }

void AchievementModel::ShowLoading() { ZOZIVCommon::ShowLoading(); }

void AchievementModel::HideLoading() { ZOZIVCommon::HideLoading(); }

void AchievementModel::send(std::string_view path, std::string body, bool showLoading, Read read, Success success,
                            Fail fail) {
    std::weak_ptr<AchievementModel*> weak = m_token;
    // Every end of the request comes here once: the overlay goes before fail runs.
    auto failed = [weak, showLoading, fail, label = labelOf(path)](const std::string& message) {
        auto token = weak.lock();
        if (!token) return;
        logRefusal(label, message);
        if (showLoading) (*token)->HideLoading();
        if (fail) fail(message);
    };
    // Shown before the host check, because failed() hides the overlay on that path too.
    if (showLoading) ShowLoading();
    SDKGaming* host = SDKGaming::instance;
    // With no active host nothing is sent, and fail runs inside this call, before the caller gets
    // control back.
    if (!host || !host->gameObject().activeInHierarchy()) {
        failed("no host object for the request");
        return;
    }
    auto onReply = [weak, showLoading, read = std::move(read), success = std::move(success), failed,
                    label = labelOf(path)](const std::string& text) {
        // Checked before read(), whose balance sync must not run for a model that is gone.
        if (weak.expired()) return;
        auto reply = parseServerReply(text);
        if (!reply) return failed(reply.error());
        if (!reply->ok()) return failed(reply->msg);
        auto record = read(reply->data);
        if (!record) return failed(record.error());
        // A std::exception from the handler is logged here; if it escaped, the hiding below would
        // be skipped and the overlay would stay up.
        try {
            if (success) success(record.value());
        } catch (const std::exception& e) {
            engine::Log::error("the success handler of " + label + " failed: " + e.what());
        }
        // The handler may have reset the process state; the overlay then went with it.
        if (auto token = weak.lock(); token && showLoading) (*token)->HideLoading();
    };
    host->StartCoroutine(SDKTool::SendPostRequest(FrameConst::ServerHost() + std::string(path), std::move(body),
                                                  std::move(onReply), failed));
}

}  // namespace catmerge
