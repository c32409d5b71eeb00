// SPDX-License-Identifier: MIT
// The new-user envelope: a one-time welcome gift whose kind the server
// decides. A cash envelope (rewardType 1) opens the reward page and is paid
// through the withdraw page; a coin envelope is credited at once by a second
// request (take_coin) and its page leads to the points mall.
//
// Show opens the reward page (key NoviceTaskReward) behind the gate of
// NoviceTask; every failure of the flow is reported as
// "novice_task_page_show_fail" with the server's code, "-2" for a transport
// failure, or "-3" for a coin envelope whose take credited nothing, and goes
// to the listener's OnFail. The loading overlay goes with every reply, shown
// or not.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/result.h"
#include "reward/core/server_reply.h"
#include "reward_ext/frame/zoziv_extends.h"

namespace catmerge {

struct QZNewUserAmount {
    // The money amount of a cash envelope; the coins credited of a coin one.
    double cash = 0;
    std::string currency;
    std::string withdrawType;
    std::string withdrawTypeIcon;
    // 1: a rewarded ad follows the take.
    std::int32_t video = 0;
    // 1: cash; anything else: coins.
    std::int32_t rewardType = 0;

    bool isCash() const { return rewardType == 1; }
};

// `cash` as a number or as a number in text form; any other member of the
// wrong type, or other text, fails.
engine::Result<QZNewUserAmount> readNewUserAmount(const nlohmann::ordered_json& data);

class NoviceTaskModel : public ZOZIVExtends::ViewModel<NoviceTaskModel> {
public:
    static constexpr const char* kModelName = "NoviceTaskModel";
    static constexpr const char* kEnvelopePath = "/api/new_user_envelope";
    static constexpr const char* kTakeCoinPath = "/api/new_user_envelope/take_coin";

    using CoinCallback = std::function<void(double)>;

    // The requests show the loading overlay.
    bool isLoading = true;

    void Show(ViewListener listener) override;
    void ShowWithLoading(ViewListener listener);
    void ShowWithoutLoading(ViewListener listener);
    void ReqStar(Action success, Action fail) override;
    // The coins credited now, or -1 on any failure.
    void ReqCoin(CoinCallback success);

    // The envelope of the page on screen; null before one arrived.
    QZNewUserAmount* amount();

private:
    void onEnvelope(const ServerReply& reply);
    void onFailure(const std::string& code, const std::string& message);
};

}  // namespace catmerge
