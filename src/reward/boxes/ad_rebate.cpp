// SPDX-License-Identifier: MIT
#include "reward/boxes/ad_rebate.h"

#include <cmath>
#include <memory>

#include <nlohmann/json.hpp>

#include "common/json_amount.h"
#include "engine/log.h"
#include "platform/bridge/sdk_gaming.h"
#include "platform/net/sdk_tool.h"
#include "reward/core/frame_const.h"
#include "reward/core/header_utils.h"
#include "reward/core/player_info.h"
#include "reward/core/sdk_report.h"
#include "reward/core/server_reply.h"
#include "reward/core/time_mgr.h"

namespace catmerge {

namespace {

using Json = nlohmann::ordered_json;

// Asks the back end to settle a watched ad and turns the outcome into one finish call. The public
// requests all lead to settle(), whose reply and failure handlers share one OnceFinish. ReadReply
// turns the reply text into a full record or an error; a full record goes to finish first, and the
// new balances go to PlayerInfo after that.
constexpr const char* kLabel = "ad rebate";

// Calls the finish of one settle once; later calls are dropped.
class OnceFinish {
public:
    explicit OnceFinish(AdRebateModel::Finish finish) : m_finish(std::move(finish)) {}
    void operator()(const AdRebateInfo& info) {
        if (m_done) return;
        // Set before the call, so a finish that leads back here is dropped as well.
        m_done = true;
        if (m_finish) m_finish(info);
    }

private:
    AdRebateModel::Finish m_finish;
    bool m_done = false;
};

}  // namespace

AdRebateModel::Reading AdRebateModel::ReadReply(const std::string& text) {
    Reading out;
    auto reply = parseServerReply(text);
    if (!reply) {
        out.error = reply.error();
        return out;
    }
    if (!reply->ok()) {
        out.error = reply->msg;
        return out;
    }
    const Json& data = reply->data;
    if (!data.is_object()) {
        out.error = "the reply has no data";
        return out;
    }
    AdRebateInfo info;
    auto addCoin = amountOf(data, "addCoin");
    auto coin = amountOf(data, "coin");
    // Presence is tested, not the value: an addCoin of 0 is accepted.
    if (!addCoin || !coin) {
        out.error = "the reply's addCoin or coin is not a number";
        return out;
    }
    info.addCoin = *addCoin;
    info.coins = *coin;
    // The key alone decides whether a bonus is read: addBonus 0 with bonus 12 sets hasBonus, which
    // tells a reported bonus apart from the record's default 0.
    if (data.contains("addBonus")) {
        auto addBonus = amountOf(data, "addBonus");
        auto bonus = amountOf(data, "bonus");
        if (!addBonus || !bonus) {
            out.error = "the reply's addBonus or bonus is not a number";
            return out;
        }
        info.addBonus = *addBonus;
        info.bonus = *bonus;
        out.hasBonus = true;
    }
    // Set only here, after the last check, so a reading with an error never carries a half-filled
    // record.
    out.info = info;
    return out;
}

void AdRebateModel::ReqFinished(Finish finish) { settle(std::nullopt, std::move(finish)); }

void AdRebateModel::ReqFinished(const std::string& gameCode, Finish finish) { settle(gameCode, std::move(finish)); }

void AdRebateModel::ReqChristmas(Finish finish) { ReqFinished("christmas", std::move(finish)); }

void AdRebateModel::settle(std::optional<std::string> gameCode, Finish finish) {
    HeaderUtils::ChangeHeader();
    const double start = DateTime::LocalNow().seconds;
    // The done flag lives in the object, so both handlers must share one OnceFinish; separate
    // copies could each call finish.
    auto done = std::make_shared<OnceFinish>(std::move(finish));
    SDKGaming* host = SDKGaming::instance;
    if (!host || !host->gameObject().activeInHierarchy()) {
        engine::Log::error("the ad rebate is not settled: no active SDKGaming host");
        (*done)(AdRebateInfo{});
        return;
    }
    auto onReply = [done, start](const std::string& text) {
        const double interval = DateTime::LocalNow().seconds - start;
        Reading reading = ReadReply(text);
        if (!reading.info) {
            logRefusal(kLabel, reading.error);
            SDKReport::TrackAdRebate(interval, false);
            (*done)(AdRebateInfo{});
            return;
        }
        SDKReport::TrackAdRebate(interval, true);
        const AdRebateInfo info = *reading.info;
        (*done)(info);
        // The amount added decides, not the balance: addCoin 20 with coin 520 pushes 520, addCoin
        // 0 with coin 500 pushes nothing.
        if (info.addCoin > 0) {
            if (reading.hasBonus)
                PlayerInfo::UpdateScore(info.coins, info.bonus);
            else
                PlayerInfo::UpdateScore(info.coins);
        }
    };
    auto onFail = [done](const std::string& error) {
        logRefusal(kLabel, error);
        (*done)(AdRebateInfo{});
    };
    const std::string url = FrameConst::ServerHost() + kPath;
    // Only the presence of a code is tested, so an empty string would still go out as a POST.
    if (gameCode) {
        // The nested braces build objects, giving {"data":{"gameCode":"christmas"}} for
        // ReqChristmas.
        Json body{{"data", {{"gameCode", *gameCode}}}};
        host->StartCoroutine(SDKTool::SendPostRequest(url, body.dump(), onReply, onFail));
    } else {
        host->StartCoroutine(SDKTool::SendGetRequest(url, std::nullopt, onReply, onFail));
    }
}

}  // namespace catmerge
