// SPDX-License-Identifier: MIT
// The ad rebate: how the reward layer is paid for a watched rewarded ad.
//
// After the ad the client asks the back end to settle ("/api/ad_rebate/finished",
// a GET for the ordinary rebate, a POST naming an activity code for the pages
// that have their own), and the back end answers how many coins and bonus
// points it added. The client decides nothing: it shows what was added and
// pushes the new balances to the game's money display.
//
// `finish` runs exactly once per settle, whatever happens, because every
// caller hides its loading overlay in it. A refusal, a transport failure and a
// reply the protocol does not allow (no numeric "addCoin" or "coin", an
// "addBonus" without a numeric "bonus") all end with the zero record, so
// nothing opens and nothing is paid. A reply without "addBonus" is an ordinary
// one: it leaves today's bonus as held.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace catmerge {

struct AdRebateInfo {
    double addCoin = 0;
    double coins = 0;
    double addBonus = 0;
    double bonus = 0;
};

class AdRebateModel {
public:
    using Finish = std::function<void(const AdRebateInfo&)>;

    static constexpr const char* kPath = "/api/ad_rebate/finished";

    static void ReqFinished(Finish finish);
    static void ReqFinished(const std::string& gameCode, Finish finish);
    static void ReqChristmas(Finish finish);

    // What a settle's reply yields: the record, or nothing for a refusal (code
    // other than 0) or a reply outside the protocol.
    struct Reading {
        std::optional<AdRebateInfo> info;
        bool hasBonus = false;
        std::string error;
    };
    static Reading ReadReply(const std::string& text);

private:
    static void settle(std::optional<std::string> gameCode, Finish finish);
};

}  // namespace catmerge
