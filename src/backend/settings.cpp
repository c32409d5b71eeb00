// SPDX-License-Identifier: MIT
#include "backend/settings.h"

#include <fstream>
#include <initializer_list>
#include <set>
#include <sstream>

#include "backend/amount.h"
#include "backend/coin_wall.h"
#include "backend/points_mall.h"
#include "backend/prize_campaigns.h"
#include "backend/withdraw_rules.h"

namespace backend {
namespace {

using Json = nlohmann::ordered_json;

// Everything but the secrets. Kept in step with docs/backend.md.
constexpr const char* kDefaults = R"json({
  "auth": { "signingKey": "", "maxClockSkewSeconds": 0 },
  "server": { "threads": 8, "maxThreads": 256, "logRequests": false, "clockOffsetSeconds": 0 },
  "login": {
    "countryCode": "ID",
    "activityChannel": "organic",
    "mstatus": false,
    "withdrawStatus": true,
    "currencies": {
      "ID": ["IDR", "Rp"], "TH": ["THB", "฿"], "GB": ["GBP", "￡"], "BR": ["BRL", "R$"],
      "JP": ["JPY", "¥"], "AU": ["AUD", "A$"], "NZ": ["NZD", "NZ"], "DE": ["EUR", "€"],
      "RU": ["RUB", "₽"], "SG": ["SGD", "S$"], "MY": ["MYR", "RM"], "VN": ["VND", "₫"],
      "IN": ["INR", "Rs"], "PH": ["PHP", "₱"], "NG": ["NGN", "₦"]
    },
    "defaultCurrency": ["USD", "$"]
  },
  "switches": {
    "LuckyScratch": 1, "Slot": 1, "Checkin": 1, "LuckyWheel": 1,
    "Openbox__bubble": 1, "Openbox__popup": 1, "Openbox__offline": 1, "Openbox__float": 1,
    "Balance": 1, "invitation": 1, "Achievement": 1, "daily_task": 1,
    "new_user_envelope": 1, "invitation_ad_rebate": 1, "ad_rebate": 1, "lucky_draw": 1,
    "coin_wall": 1, "client_json": 1, "bonus_pool": 1, "newcomer_task": 1,
    "christmas": 1, "daily_bonus": 1, "old_invited": 1, "new_lucky_wheel": 1
  },
  "devices": {},
  "coins": [
    { "sysCode": "item_1", "configName": "Gold", "icon": "", "withdrawAble": 0, "convertCoin": 1 },
    { "sysCode": "item_2", "configName": "Cash", "icon": "", "withdrawAble": 1, "convertCoin": 10000 }
  ],
  "gameConfigs": {
    "christmas": {
      "config": {
        "Trees": [ { "unlockLevel": 0, "video": 0 }, { "unlockLevel": 3, "video": 1 },
                   { "unlockLevel": 8, "video": 1 } ],
        "level": 3,
        "title": "Pass {0} more levels to earn a shake"
      }
    },
    "client_json": {
      "Velinth": {
        "images": ["velinth_banner_1.png", "velinth_banner_2.png"],
        "time": 3,
        "url": "https://velinth.example/landing"
      },
      "OKSpin": {
        "AppKey": "okspin-catmerge",
        "home": {
          "Placement": "okspin_home", "isShow": 1, "isApi": 1,
          "images": ["okspin_home_1.png"], "time": 3, "image": "", "index": 0
        },
        "offerwall": {
          "Placement": "okspin_offerwall", "isShow": 1, "isApi": 1,
          "images": [], "time": 3, "image": "okspin_offerwall.png", "index": 2
        }
      }
    }
  },
  "adRebate": { "sysCode": "item_2", "addCoin": 10, "addBonus": 0.5, "dailyLimit": 100, "minIntervalSeconds": 5 },
  "games": {
    "Openbox__float": { "ads": { "levelMax": 1, "levelMaxPerRound": 1, "video": 1, "interstitial": 0,
                                 "countdown": 0, "lockInterval": 30 } },
    "Openbox__bubble": { "ads": { "levelMax": 1, "levelMaxPerRound": 1, "video": 1, "interstitial": 0,
                                  "countdown": 0, "lockInterval": 30 } },
    "Openbox__popup": { "ads": { "levelMax": 1, "levelMaxPerRound": 1, "video": 1, "interstitial": 0,
                                 "countdown": 0, "lockInterval": 30 } },
    "Openbox__offline": { "ads": { "levelMax": 3, "levelMaxPerRound": 1, "video": 1, "interstitial": 0,
                                   "countdown": 0, "lockInterval": 30 } },
    "Slot": { "ads": { "levelMax": 1, "levelMaxPerRound": 3, "video": 1, "interstitial": 0,
                       "countdown": 0, "lockInterval": 0 } },
    "LuckyScratch": { "ads": { "levelMax": 1, "levelMaxPerRound": 3, "video": 1, "interstitial": 0,
                               "countdown": 0, "lockInterval": 0 } },
    "LuckyWheel": {
      "ads": { "levelMax": 5, "levelMaxPerRound": 3, "video": 1, "interstitial": 0, "countdown": 0, "lockInterval": 0 },
      "awards": [
        { "id": "1", "sysCode": "item_2", "sysName": "Cash", "amount": 0.5, "weight": 30, "doubles": 1 },
        { "id": "2", "sysCode": "item_2", "sysName": "Cash", "amount": 1, "weight": 25, "doubles": 1 },
        { "id": "3", "sysCode": "item_2", "sysName": "Cash", "amount": 2, "weight": 15, "doubles": 1 },
        { "id": "4", "sysCode": "item_2", "sysName": "Cash", "amount": 0, "weight": 10, "doubles": 0 },
        { "id": "5", "sysCode": "item_2", "sysName": "Cash", "amount": 5, "weight": 8, "doubles": 1 },
        { "id": "6", "sysCode": "item_2", "sysName": "Cash", "amount": 0.2, "weight": 7, "doubles": 1 },
        { "id": "7", "sysCode": "item_2", "sysName": "Cash", "amount": 10, "weight": 2, "doubles": 1 },
        { "id": "8", "sysCode": "item_2", "sysName": "Cash", "amount": 3, "weight": 3, "doubles": 1 }
      ]
    },
    "Checkin": {
      "ads": { "levelMax": 1, "levelMaxPerRound": 1, "video": 0, "interstitial": 0, "countdown": 0, "lockInterval": 0 },
      "awards": [
        { "id": "1", "sysCode": "item_2", "sysName": "Cash", "amount": 0.1 },
        { "id": "2", "sysCode": "item_2", "sysName": "Cash", "amount": 0.2 },
        { "id": "3", "sysCode": "item_2", "sysName": "Cash", "amount": 0.3 },
        { "id": "4", "sysCode": "item_2", "sysName": "Cash", "amount": 0.5 },
        { "id": "5", "sysCode": "item_2", "sysName": "Cash", "amount": 0.8 },
        { "id": "6", "sysCode": "item_2", "sysName": "Cash", "amount": 1 },
        { "id": "7", "sysCode": "item_2", "sysName": "Cash", "amount": 2 }
      ]
    },
    "Achievement": { "ads": { "levelMax": 20, "levelMaxPerRound": 1, "video": 1, "interstitial": 0,
                              "countdown": 0, "lockInterval": 0 },
                     "scores": [1000, 5000, 20000, 100000],
                     "awards": [
                       { "id": "achievement_1", "sysCode": "item_2", "sysName": "Cash", "amount": 10, "doubles": 1 },
                       { "id": "achievement_2", "sysCode": "item_2", "sysName": "Cash", "amount": 20, "doubles": 1 },
                       { "id": "achievement_3", "sysCode": "item_2", "sysName": "Cash", "amount": 50, "doubles": 1 },
                       { "id": "achievement_4", "sysCode": "item_2", "sysName": "Cash", "amount": 100, "doubles": 1 } ] }
  },
  "partner": {
    "appKey": "586219",
    "appSecret": "",
    "targets": ["11040000832475"],
    "maxClockSkewSeconds": 0
  },
  "okspin": {
    "materials": {
      "okspin-catmerge": [
        { "placement_id": "okspin_home", "country_code": "", "urls": ["okspin_home_material_1.png", "okspin_home_material_2.png"] },
        { "placement_id": "okspin_offerwall", "country_code": "", "urls": ["okspin_offerwall_material.png"] }
      ]
    }
  },
  "rating": {
    "40726": {
      "status": 1, "appleId": "com.catmerge.game", "title": "Enjoying Cat Merge?",
      "content": "Tap a star to tell us how you like it.", "versionLimit": "", "dayLimit": 1, "totalLimit": 3
    }
  },
  "withdraw": {
    "ladders": [
      { "businessCode": "invitation", "amounts": [
          { "amount": 15000, "id": 1, "status": 1 },
          { "amount": 50000, "id": 2, "status": 1 },
          { "amount": 100000, "id": 3, "status": 0 } ] },
      { "businessCode": "daily_task", "amounts": [
          { "amount": 5000, "id": 11, "status": 1 },
          { "amount": 20000, "id": 12, "status": 0 } ] }
    ],
    "maxAmount": 1000000,
    "dailyTotal": 2000000,
    "maxAccounts": 5
  },
  "campaigns": {
    "luckyDraw": {
      "title": "Seven-day lucky draw", "phoneTitle": "Nova X5 phone", "phoneIcon": "",
      "lazadaTitle": "Partner shop voucher", "lazadaIcon": "", "showLazada": 1,
      "lotteryProbabilities": [
        { "Id": 1, "Icon": "", "Des": "Key x1", "RewardType": 0, "RewardCount": 1, "Chance": 30 },
        { "Id": 2, "Icon": "", "Des": "Phone piece", "RewardType": 1, "RewardCount": 1, "Chance": 10 },
        { "Id": 3, "Icon": "", "Des": "Thanks", "RewardType": 3, "RewardCount": 0, "Chance": 20 },
        { "Id": 4, "Icon": "", "Des": "Voucher x2", "RewardType": 2, "RewardCount": 2, "Chance": 10 },
        { "Id": 5, "Icon": "", "Des": "Key x2", "RewardType": 0, "RewardCount": 2, "Chance": 10 },
        { "Id": 6, "Icon": "", "Des": "Phone piece", "RewardType": 1, "RewardCount": 1, "Chance": 5 },
        { "Id": 7, "Icon": "", "Des": "Thanks", "RewardType": 3, "RewardCount": 0, "Chance": 10 },
        { "Id": 8, "Icon": "", "Des": "Voucher x1", "RewardType": 2, "RewardCount": 1, "Chance": 5 }
      ]
    },
    "invitation": {
      "sysCode": "item_2", "adCoin": 5, "inviteCoin": 100, "needAdNum": 10,
      "singleInviteAmount": 2000, "minAmount": 10000, "inviteTarget": 5,
      "games": [
        { "gameCode": "Slot", "title": "Slot machine", "levels": 3 },
        { "gameCode": "LuckyWheel", "title": "Lucky wheel", "levels": 3 },
        { "gameCode": "LuckyScratch", "title": "Scratch card", "levels": 3 }
      ]
    },
    "pointsMall": {
      "rate": 100,
      "offers": [
        { "id": 1, "type": 1, "amount": 1, "maxWithdrawTimes": 1,
          "tasks": [ { "gameCode": "sign", "title": "Clock in", "levels": 1 } ] },
        { "id": 2, "type": 1, "amount": 5, "maxWithdrawTimes": 3,
          "tasks": [ { "gameCode": "sign", "title": "Clock in", "levels": 3 },
                     { "gameCode": "level", "title": "Reach level", "levels": 5 } ] },
        { "id": 3, "type": 1, "amount": 0.5, "maxWithdrawTimes": 1, "resetType": 3, "unCheck": 1 },
        { "id": 11, "type": 2, "amount": 2, "maxWithdrawTimes": 2, "image": "points_mall_giftcard.png",
          "title": "Gift card", "tasks": [ { "gameCode": "sign", "title": "Clock in", "levels": 1 } ] },
        { "id": 21, "type": 3, "amount": 3, "maxWithdrawTimes": 1, "image": "points_mall_plush.png",
          "title": "Cat plush", "tasks": [ { "gameCode": "sign", "title": "Clock in", "levels": 1 } ] }
      ]
    },
    "newcomer_task": {
      "days": 7, "initAmount": 5000, "withdrawAmount": 15000,
      "tasks": [
        { "id": 1, "day": 1, "gameCode": "game_level", "title": "Merge cats 10 times", "levels": 10, "amount": 2000 },
        { "id": 2, "day": 1, "gameCode": "ad_num", "title": "Watch 3 videos", "levels": 3, "amount": 2000 },
        { "id": 3, "day": 2, "gameCode": "game_level", "title": "Merge cats 30 times", "levels": 30, "amount": 2000 },
        { "id": 4, "day": 2, "gameCode": "install", "title": "Install 1 app from the offer wall", "levels": 1, "amount": 3000 },
        { "id": 5, "day": 3, "gameCode": "ad_num", "title": "Watch 5 videos", "levels": 5, "amount": 2000 },
        { "id": 6, "day": 3, "gameCode": "invite", "title": "Invite 1 friend", "levels": 1, "amount": 3000 },
        { "id": 7, "day": 4, "gameCode": "game_level", "title": "Merge cats 60 times", "levels": 60, "amount": 1500 },
        { "id": 8, "day": 5, "gameCode": "ad_num", "title": "Watch 10 videos", "levels": 10, "amount": 1500 },
        { "id": 9, "day": 6, "gameCode": "install", "title": "Install 2 apps from the offer wall", "levels": 2, "amount": 2000 },
        { "id": 10, "day": 7, "gameCode": "game_level", "title": "Merge cats 100 times", "levels": 100, "amount": 2000 },
        { "id": 11, "day": 7, "gameCode": "invite", "title": "Invite 2 friends", "levels": 2, "amount": 3000 }
      ]
    },
    "daily_task": {
      "days": 7, "withdrawType": "", "withdrawTypeIcon": "",
      "tasks": [
        { "gameCode": "login", "title": "Log in today", "levels": 1, "amount": 1000 },
        { "gameCode": "Checkin", "title": "Sign in", "levels": 1, "amount": 1000 },
        { "gameCode": "Slot", "title": "Play the slot machine", "levels": 3, "amount": 1000 },
        { "gameCode": "LuckyWheel", "title": "Spin the lucky wheel", "levels": 3, "amount": 1000 },
        { "gameCode": "LuckyScratch", "title": "Scratch a card", "levels": 3, "amount": 1000 },
        { "gameCode": "Openbox__bubble", "title": "Open a bubble box", "levels": 1, "amount": 500 },
        { "gameCode": "invitation", "title": "Invite a friend", "levels": 1, "amount": 3000 }
      ]
    },
    "coinWall": {},
    "newUserEnvelope": { "rewardType": 1, "cash": 1.5, "cashByCurrency": { "IDR": 15000 }, "coin": 500,
                         "sysCode": "item_2", "video": 1,
                         "withdrawType": "", "withdrawTypeIcon": "" },
    "newLuckyWheel": { "id": 1, "sysCode": "item_2", "dailyLimit": 20, "slices": [
        { "id": 1, "title": "coins", "rate": 1, "type": 1, "weight": 30, "coin": 100, "cash": 0 },
        { "id": 2, "title": "coins", "rate": 1.5, "type": 1, "weight": 25, "coin": 150, "cash": 0 },
        { "id": 3, "title": "cash", "rate": 2, "type": 2, "weight": 10, "coin": 0, "cash": 0.5 },
        { "id": 4, "title": "coins", "rate": 2, "type": 1, "weight": 15, "coin": 200, "cash": 0 },
        { "id": 5, "title": "coins", "rate": 3, "type": 1, "weight": 10, "coin": 300, "cash": 0 },
        { "id": 6, "title": "cash", "rate": 5, "type": 2, "weight": 4, "coin": 0, "cash": 1 },
        { "id": 7, "title": "coins", "rate": 5, "type": 1, "weight": 5, "coin": 500, "cash": 0 },
        { "id": 8, "title": "cash", "rate": 10, "type": 2, "weight": 1, "coin": 0, "cash": 5 } ] },
    "christmas": { "sysCode": "item_2", "addCoin": 20, "dailyLimit": 50 },
    "bonusPool": { "minAmount": 0.1, "rate": 10, "isLocalZone": 0 },
    "dailyBonus": { "amount": 0.2, "minWithdrawAmount": 0.1, "bonusVideo": 1, "rankSize": 3,
                    "envelopeAmount": 1.5, "envelopeRewardType": 1, "envelopeVideo": 1 }
  },
  "faults": {},
  "admin": {}
})json";

// The one place that shapes a refusal: code kBadRequest and the text "setting <where>: <why>". For
// example, where "server.maxThreads" and why "is below server.threads" give "setting
// server.maxThreads: is below server.threads". Callers build `where` as the dotted path from the
// root, list positions included, so that the message points at one value in the document.
Error invalid(const std::string& where, const std::string& why) {
    return fail(codes::kBadRequest, "setting " + where + ": " + why);
}

// Refuses members of `object` that are not in `allowed`.
Status onlyMembers(const Json& object, const std::string& where, std::initializer_list<std::string_view> allowed) {
    // Goes through the members in document order and stops at the first unknown one, so one error
    // is reported at a time. Only surplus members are caught here; a missing one is found later by
    // the reader that asks for it. Callers make sure first that `object` is an object.
    for (const auto& [name, value] : object.items()) {
        bool known = false;
        for (auto a : allowed) known = known || a == name;
        // At the root `where` is empty, and the member's name then stands alone instead of
        // starting with a dot.
        if (!known) return invalid(where.empty() ? name : where + "." + name, "unknown setting");
    }
    return Done{};
}

// Gives a pointer into `parent`, not a copy, so it holds only while that document stays alive and
// unchanged. parseDocument therefore keeps its document untouched until the last reader is done.
// An absent member and one of another type get the same refusal.
Result<const Json*> objectAt(const Json& parent, const std::string& name, const std::string& where) {
    auto it = parent.find(name);
    if (it == parent.end() || !it->is_object()) return invalid(where, "must be an object");
    return &*it;
}

// An empty text passes. Callers that need content, such as those for the signing key and a coin's
// sysCode, test for it themselves.
Result<std::string> textAt(const Json& parent, const std::string& name, const std::string& where) {
    auto it = parent.find(name);
    if (it == parent.end() || !it->is_string()) return invalid(where, "must be a text");
    return it->get<std::string>();
}

// Only a JSON true or false passes; 0 and 1 are refused rather than converted. Settings written as
// 0 or 1, such as isLocalZone, go through integerAt instead.
Result<bool> flagAt(const Json& parent, const std::string& name, const std::string& where) {
    auto it = parent.find(name);
    if (it == parent.end() || !it->is_boolean()) return invalid(where, "must be true or false");
    return it->get<bool>();
}

// Reads a whole number within [min, max], both ends included. A number with a fraction part is
// refused even when that is zero: 3.0 is stored as a float and is no integer to the JSON library.
// `max` must not be negative, because it is cast to unsigned for the first comparison.
Result<std::int64_t> integerAt(const Json& parent, const std::string& name, const std::string& where, std::int64_t min,
                               std::int64_t max) {
    auto it = parent.find(name);
    if (it == parent.end() || !it->is_number_integer()) return invalid(where, "must be an integer");
    // The parser stores non-negative integers as unsigned, and one above the signed 64-bit range
    // would turn negative in the conversion below. With a minimum of -1, as for a rating's
    // dayLimit, 18446744073709551615 would become -1 and pass. The order also decides the wording:
    // 300 for server.threads answers "out of range" here, while 0 answers "must be from 1 to 256"
    // below.
    if (it->is_number_unsigned() && it->get<std::uint64_t>() > static_cast<std::uint64_t>(max)) {
        return invalid(where, "out of range");
    }
    auto v = it->get<std::int64_t>();
    if (v < min || v > max) {
        return invalid(where, "must be from " + std::to_string(min) + " to " + std::to_string(max));
    }
    return v;
}

// Like integerAt, but for a value already in hand instead of a named member, and with the full
// range of a signed 32-bit integer.
Result<int> switchValue(const Json& value, const std::string& where) {
    if (!value.is_number_integer()) return invalid(where, "a switch must be an integer");
    // The signedness is asked first so that each value is compared in its own type; reading a huge
    // unsigned value as signed could bring it back into range. After this test the cast to int
    // loses nothing.
    if (value.is_number_unsigned()
            ? value.get<std::uint64_t>() > 2147483647u
            : (value.get<std::int64_t>() < -2147483648LL || value.get<std::int64_t>() > 2147483647LL)) {
        return invalid(where, "a switch must fit in 32 bits");
    }
    return static_cast<int>(value.get<std::int64_t>());
}

// Turns named switches into (index, value) pairs and lists only those the object names. The same
// result thus serves both the general switches, laid over zeros, and a device's, laid over the
// general ones by switchesFor. One unknown name refuses the whole object.
Result<std::vector<std::pair<std::size_t, int>>> parseSwitches(const Json& object, const std::string& where) {
    std::vector<std::pair<std::size_t, int>> out;
    for (const auto& [name, value] : object.items()) {
        auto index = switchIndex(name);
        if (!index) return invalid(where + "." + name, "unknown switch");
        auto v = switchValue(value, where + "." + name);
        if (!v) return v.error();
        out.emplace_back(*index, *v);
    }
    return out;
}

// Takes exactly two texts in this order, for example ["IDR", "Rp"] becomes the pair (IDR, Rp). A
// third element is refused rather than ignored.
Result<std::pair<std::string, std::string>> currencyPair(const Json& value, const std::string& where) {
    if (!value.is_array() || value.size() != 2 || !value[0].is_string() || !value[1].is_string()) {
        return invalid(where, "must be [currency code, symbol]");
    }
    return std::make_pair(value[0].get<std::string>(), value[1].get<std::string>());
}

// An amount of coins (a number or decimal text, at most 4 decimals kept), not negative.
Result<std::int64_t> amountAt(const Json& parent, const std::string& name, const std::string& where) {
    auto it = parent.find(name);
    if (it == parent.end()) return invalid(where, "is missing");
    // amountFromJson does the conversion and says what is wrong with a malformed amount; only its
    // message is kept, so that the error names the setting through `where`.
    auto units = amountFromJson(nlohmann::json(*it));
    if (!units) return invalid(where, units.error().message);
    // 0 passes here, which lets a reward be set to nothing. Amounts that must be above 0 are read
    // with positiveAmountAt.
    if (*units < 0) return invalid(where, "must not be negative");
    return *units;
}

// Reads one award for parseGame and the two list readers below. `s` must hold its coin kinds
// already, since the award's sysCode is looked up among them; parseDocument reads "coins" before
// "games" for this reason.
Result<GameAward> parseAward(const Json& award, const std::string& at, const Settings& s) {
    if (!award.is_object()) return invalid(at, "must be an object");
    if (auto st = onlyMembers(award, at,
                              {"id", "sysCode", "sysName", "sysIcon", "coinCode", "coinRuleName", "amount", "doubles"});
        !st) {
        return st.error();
    }
    GameAward a;
    // Each pair ties a member's name to the field it fills, so that the optional texts share one
    // reading path. A name that is absent leaves the field as GameAward initialises it; one that
    // is present must be a text. A new text member needs an entry here and one in the allowed list
    // above, or it is refused as unknown.
    for (auto [name, member] :
         {std::pair{"id", &GameAward::id}, std::pair{"sysCode", &GameAward::sysCode},
          std::pair{"sysName", &GameAward::sysName}, std::pair{"sysIcon", &GameAward::sysIcon},
          std::pair{"coinCode", &GameAward::coinCode}, std::pair{"coinRuleName", &GameAward::coinRuleName}}) {
        if (!award.contains(name)) continue;
        auto text = textAt(award, name, at + "." + name);
        if (!text) return text.error();
        a.*member = std::move(*text);
    }
    // This looks at the field after the loop, not at the JSON, so an award that leaves out sysCode
    // is held to the same rule as one that names an unknown coin kind.
    if (!s.findCoin(a.sysCode)) return invalid(at + ".sysCode", "\"" + a.sysCode + "\" is no coin kind");
    auto amount = amountAt(award, "amount", at + ".amount");
    if (!amount) return amount.error();
    a.amount = *amount;
    if (award.contains("doubles")) {
        auto doubles = integerAt(award, "doubles", at + ".doubles", 0, 1);
        if (!doubles) return doubles.error();
        a.doubles = static_cast<int>(*doubles);
    }
    return a;
}

// The achievement's score steps and the award of each box: as many awards as steps, at least one.
Status parseAchievementBoxes(const Json& value, const std::string& where, const Settings& s, GameSettings& game) {
    auto scores = value.find("scores");
    if (scores == value.end() || !scores->is_array() || scores->empty())
        return invalid(where + ".scores", "must be a list of at least one score");
    for (std::size_t i = 0; i < scores->size(); ++i) {
        // An unsigned score too large for a signed 64-bit integer converts to a negative one, so
        // the test for values below 0 refuses it as well.
        const Json& score = (*scores)[i];
        if (!score.is_number_integer() || score.get<std::int64_t>() < 0 || score.get<std::int64_t>() > 2147483647LL)
            return invalid(where + ".scores." + std::to_string(i), "must be a whole number from 0 to 2147483647");
        game.scores.push_back(score.get<std::int64_t>());
    }
    auto awards = value.find("awards");
    // Scores and awards belong together by position, so the lists must be equally long. In the
    // defaults scores[1] is 5000 and awards[1] is "achievement_2" with an amount of 20. Overriding
    // one list with another length means overriding both.
    if (awards == value.end() || !awards->is_array() || awards->size() != scores->size())
        return invalid(where + ".awards", "must be a list of one award per score");
    for (std::size_t i = 0; i < awards->size(); ++i) {
        auto award = parseAward((*awards)[i], where + ".awards." + std::to_string(i), s);
        if (!award) return award.error();
        game.boxAwards.push_back(std::move(award).value());
    }
    return Done{};
}

// The sign-in has one award per day of its cycle.
constexpr std::size_t kCheckinDays = 7;

// The `awards` of the wheel or the sign-in: awards with an optional `weight`
// (a whole number from 0, default 1), not all 0 when there are any.
Status parseWeightedAwards(const Json& value, const std::string& where, const Settings& s, GameSettings& game) {
    auto awards = value.find("awards");
    // Leaving out the list is accepted here and gives no awards. For the sign-in, parseGame still
    // refuses it afterwards by counting the awards.
    if (awards == value.end()) return Done{};
    const std::string at = where + ".awards";
    if (!awards->is_array()) return invalid(at, "must be a list");
    std::int64_t totalWeight = 0;
    for (std::size_t i = 0; i < awards->size(); ++i) {
        const std::string item = at + "." + std::to_string(i);
        // A copy, because the weight is taken out of it before parseAward sees it. parseAward does
        // not know "weight" and would refuse the award as having an unknown member.
        Json award = (*awards)[i];
        WeightedAward w;
        if (award.is_object() && award.contains("weight")) {
            // The cap of 1000000000 keeps the sum far from overflow: a signed 64-bit total would
            // need more than nine billion entries at the cap to exceed its range.
            auto weight = integerAt(award, "weight", item + ".weight", 0, 1000000000LL);
            if (!weight) return weight.error();
            w.weight = *weight;
            award.erase("weight");
        }
        auto a = parseAward(award, item, s);
        if (!a) return a.error();
        w.award = std::move(a).value();
        totalWeight += w.weight;
        game.awards.push_back(std::move(w));
    }
    // With entries whose weights are all 0, a draw by weight would have nothing to land on. A
    // single 0 is fine as long as another entry weighs something. The default wheel's eight
    // weights, 30, 25, 15, 10, 8, 7, 2 and 3, sum to 100.
    if (!game.awards.empty() && totalWeight == 0) return invalid(at, "the weights must not all be 0");
    return Done{};
}

// Reads one member of "games", where `code` is its name and also decides which rules apply. "ads"
// is required with all six members for any code, while "award" is optional. The lists are then
// read by the helper that fits the code. Nothing is stored in `s`; the caller files the result
// once it is complete.
Result<GameSettings> parseGame(const std::string& code, const Json& value, const std::string& where,
                               const Settings& s) {
    if (!value.is_object()) return invalid(where, "must be an object");
    // Codes with rules of their own add their members here.
    const bool achievement = code == kAchievementGameCode;
    const bool weighted = code == kLuckyWheelGameCode || code == kCheckinGameCode;
    // The allowed members depend on the code, so "scores" under Slot is refused as an unknown
    // setting instead of being ignored. The order of the test matters little, as the achievement
    // code and the two weighted ones are handled as separate cases.
    if (auto st = achievement ? onlyMembers(value, where, {"ads", "award", "scores", "awards"})
                  : weighted  ? onlyMembers(value, where, {"ads", "award", "awards"})
                              : onlyMembers(value, where, {"ads", "award"});
        !st) {
        return st.error();
    }
    GameSettings game;
    auto ads = objectAt(value, "ads", where + ".ads");
    if (!ads) return ads.error();
    if (auto st = onlyMembers(**ads, where + ".ads",
                              {"levelMax", "levelMaxPerRound", "video", "interstitial", "countdown", "lockInterval"});
        !st) {
        return st.error();
    }
    struct Field {
        const char* name;
        int GameAds::*member;
    };
    // The table lets the six counters share one range check. The upper bound is the largest 32-bit
    // signed integer, so the cast to int below cannot cut a value off.
    for (Field f : {Field{"levelMax", &GameAds::levelMax}, Field{"levelMaxPerRound", &GameAds::levelMaxPerRound},
                    Field{"video", &GameAds::video}, Field{"interstitial", &GameAds::interstitial},
                    Field{"countdown", &GameAds::countdown}, Field{"lockInterval", &GameAds::lockInterval}}) {
        auto v = integerAt(**ads, f.name, where + ".ads." + f.name, 0, 2147483647LL);
        if (!v) return v.error();
        game.ads.*f.member = static_cast<int>(*v);
    }
    if (auto award = value.find("award"); award != value.end()) {
        auto a = parseAward(*award, where + ".award", s);
        if (!a) return a.error();
        game.award = std::move(a).value();
    }
    if (achievement)
        if (auto st = parseAchievementBoxes(value, where, s, game); !st) return st.error();
    if (weighted)
        if (auto st = parseWeightedAwards(value, where, s, game); !st) return st.error();
    // Counted here and not in parseWeightedAwards, because the wheel may have a list of another
    // length. It also catches a sign-in without the "awards" member, which reaches this line with
    // 0 awards.
    if (code == kCheckinGameCode && game.awards.size() != kCheckinDays)
        return invalid(where + ".awards", "the sign-in needs " + std::to_string(kCheckinDays) + " awards, one a day");
    // The JSON is kept beside the typed fields as it was written, and only after all its members
    // passed.
    game.document = value;
    return game;
}

// Evaluates `expr` once, returns its error from the enclosing function if it failed, and otherwise
// declares `var` with the value moved out. It expands to several statements, so it cannot be the
// unbraced body of an `if`. It also declares `var_r`, so the same name cannot be used twice in one
// scope. The function must return a type that an Error converts to, such as Status or another
// Result.
#define CM_TRY(var, expr)                 \
    auto var##_r = (expr);                \
    if (!var##_r) return var##_r.error(); \
    auto var = std::move(var##_r).value()

// The stricter sibling of amountAt: 0 is refused too. It suits limits and thresholds, whereas
// amountAt suits rewards that may be nothing.
Result<std::int64_t> positiveAmountAt(const Json& parent, const std::string& name, const std::string& where) {
    auto it = parent.find(name);
    if (it == parent.end()) return invalid(where, "is missing");
    // Tested before the conversion so that a list, object, flag or null gets one plain message
    // naming the two accepted forms.
    if (!it->is_number() && !it->is_string()) return invalid(where, "must be an amount (a number or decimal text)");
    auto units = amountFromJson(*it);
    if (!units) return invalid(where, units.error().message);
    if (*units <= 0) return invalid(where, "must be above 0");
    return *units;
}

// Reads the ladders and then the three limits, all of them required. Each ladder is built locally
// and appended when its steps have passed. The order in which ladders and steps are listed is
// kept.
Status parseWithdraw(const Json& doc, Settings& s) {
    CM_TRY(withdraw, objectAt(doc, "withdraw", "withdraw"));
    if (auto st = onlyMembers(*withdraw, "withdraw", {"ladders", "maxAmount", "dailyTotal", "maxAccounts"}); !st)
        return st.error();
    auto ladders = withdraw->find("ladders");
    if (ladders == withdraw->end() || !ladders->is_array()) return invalid("withdraw.ladders", "must be a list");
    for (std::size_t i = 0; i < ladders->size(); ++i) {
        const Json& l = (*ladders)[i];
        const std::string where = "withdraw.ladders." + std::to_string(i);
        if (!l.is_object()) return invalid(where, "must be an object");
        if (auto st = onlyMembers(l, where, {"businessCode", "amounts"}); !st) return st.error();
        WithdrawLadder ladder;
        CM_TRY(code, textAt(l, "businessCode", where + ".businessCode"));
        if (!isBusinessCode(code)) return invalid(where + ".businessCode", "unknown business code \"" + code + "\"");
        // findLadder searches the ladders appended so far, so this finds a code repeated further
        // down the list. It works only because the append comes at the end of each round.
        if (s.findLadder(code)) return invalid(where + ".businessCode", "\"" + code + "\" has a ladder already");
        ladder.businessCode = std::move(code);
        auto amounts = l.find("amounts");
        if (amounts == l.end() || !amounts->is_array()) return invalid(where + ".amounts", "must be a list");
        for (std::size_t k = 0; k < amounts->size(); ++k) {
            const Json& a = (*amounts)[k];
            const std::string at = where + ".amounts." + std::to_string(k);
            if (!a.is_object()) return invalid(at, "must be an object");
            if (auto st = onlyMembers(a, at, {"amount", "id", "status"}); !st) return st.error();
            WithdrawStep step;
            CM_TRY(amount, positiveAmountAt(a, "amount", at + ".amount"));
            step.amount = amount;
            CM_TRY(id, integerAt(a, "id", at + ".id", -2147483648LL, 2147483647LL));
            // Ids have to be unique within one ladder only; another ladder may use the same id. In
            // the defaults, "invitation" has steps 1, 2 and 3 and "daily_task" has 11 and 12.
            for (const auto& other : ladder.steps)
                if (other.id == id) return invalid(at + ".id", "step " + std::to_string(id) + " is listed twice");
            step.id = id;
            CM_TRY(status, integerAt(a, "status", at + ".status", 0, 2));
            step.status = static_cast<int>(status);
            ladder.steps.push_back(step);
        }
        s.withdraw.ladders.push_back(std::move(ladder));
    }
    CM_TRY(maxAmount, positiveAmountAt(*withdraw, "maxAmount", "withdraw.maxAmount"));
    s.withdraw.maxAmount = maxAmount;
    CM_TRY(dailyTotal, positiveAmountAt(*withdraw, "dailyTotal", "withdraw.dailyTotal"));
    s.withdraw.dailyTotal = dailyTotal;
    CM_TRY(maxAccounts, integerAt(*withdraw, "maxAccounts", "withdraw.maxAccounts", 0, 1000));
    s.withdraw.maxAccounts = static_cast<int>(maxAccounts);
    return Done{};
}

// All three members are required. The defaults supply them, so an override needs to name only what
// it changes, but setting one to null removes it and makes this reader refuse.
Status parseBonusPool(const Json& campaigns, Settings& s) {
    CM_TRY(pool, objectAt(campaigns, "bonusPool", "campaigns.bonusPool"));
    if (auto st = onlyMembers(*pool, "campaigns.bonusPool", {"minAmount", "rate", "isLocalZone"}); !st)
        return st.error();
    CM_TRY(minAmount, positiveAmountAt(*pool, "minAmount", "campaigns.bonusPool.minAmount"));
    s.bonusPool.minAmount = minAmount;
    // 0 is allowed: the page then offers nothing to withdraw.
    CM_TRY(rate, integerAt(*pool, "rate", "campaigns.bonusPool.rate", 0, 1000000000));
    s.bonusPool.rate = rate;
    CM_TRY(localZone, integerAt(*pool, "isLocalZone", "campaigns.bonusPool.isLocalZone", 0, 1));
    s.bonusPool.isLocalZone = static_cast<int>(localZone);
    return Done{};
}

// Each of the seven members is required. The bonus and envelope amounts may be 0, while the
// smallest withdrawal must be above 0. The flags bonusVideo and envelopeVideo are integers limited
// to 0 or 1, not JSON booleans.
Status parseDailyBonus(const Json& campaigns, Settings& s) {
    const std::string at = "campaigns.dailyBonus";
    CM_TRY(daily, objectAt(campaigns, "dailyBonus", at));
    if (auto st = onlyMembers(*daily, at,
                              {"amount", "minWithdrawAmount", "bonusVideo", "rankSize", "envelopeAmount",
                               "envelopeRewardType", "envelopeVideo"});
        !st)
        return st.error();
    auto& d = s.dailyBonus;
    CM_TRY(amount, amountAt(*daily, "amount", at + ".amount"));
    d.amount = amount;
    CM_TRY(minWithdraw, positiveAmountAt(*daily, "minWithdrawAmount", at + ".minWithdrawAmount"));
    d.minWithdrawAmount = minWithdraw;
    CM_TRY(bonusVideo, integerAt(*daily, "bonusVideo", at + ".bonusVideo", 0, 1));
    d.bonusVideo = static_cast<int>(bonusVideo);
    CM_TRY(rankSize, integerAt(*daily, "rankSize", at + ".rankSize", 0, 100));
    d.rankSize = static_cast<int>(rankSize);
    CM_TRY(envelopeAmount, amountAt(*daily, "envelopeAmount", at + ".envelopeAmount"));
    d.envelopeAmount = envelopeAmount;
    CM_TRY(envelopeType, integerAt(*daily, "envelopeRewardType", at + ".envelopeRewardType", 0, 2));
    d.envelopeRewardType = static_cast<int>(envelopeType);
    CM_TRY(envelopeVideo, integerAt(*daily, "envelopeVideo", at + ".envelopeVideo", 0, 1));
    d.envelopeVideo = static_cast<int>(envelopeVideo);
    return Done{};
}

// Declared ahead because parseCampaigns calls it and parseCampaignTasks before their definitions
// further down.
Status parseInvitation(const Json& c, Settings& s);

// "campaigns": each campaign service's own settings, read by that service.
Status parseCampaignTasks(const Json& campaigns, CampaignSettings& out);

// Fills the typed campaign settings and keeps the section's JSON too. It must run after the coin
// kinds are read, because parseInvitation looks its coin up in `s`.
Status parseCampaigns(const Json& doc, Settings& s) {
    auto it = doc.find("campaigns");
    // The defaults contain this section, so it is absent only when an override sets "campaigns" to
    // null. The typed campaign settings then stay as their structs initialise them.
    if (it == doc.end()) return Done{};
    if (!it->is_object()) return invalid("campaigns", "must be an object");
    if (auto st = onlyMembers(*it, "campaigns",
                              {"coinWall", "luckyDraw", "pointsMall", "newUserEnvelope", "newLuckyWheel", "christmas",
                               "newcomer_task", "daily_task", "bonusPool", "dailyBonus", "invitation"});
        !st)
        return st.error();
    // Stored before the readers below run, since several of them are handed this copy instead of
    // the document.
    s.campaigns = *it;
    if (auto draw = it->find("luckyDraw"); draw != it->end() && !draw->is_object())
        return invalid("campaigns.luckyDraw", "must be an object");
    if (auto st = parseBonusPool(*it, s); !st) return st.error();
    if (auto st = parseDailyBonus(*it, s); !st) return st.error();
    // The result is dropped here and in the next line: the calls are made for their errors, so
    // that a bad section stops the settings from loading at all instead of showing up at a
    // request.
    if (auto mall = PointsMallSettings::read(s.campaigns); !mall) return mall.error();
    if (auto prizes = readPrizeSettings(s.campaigns); !prizes) return prizes.error();
    // coinWall and invitation may be left out, in which case their settings are not filled.
    // bonusPool, dailyBonus and the two task campaigns must be present.
    if (auto wall = it->find("coinWall"); wall != it->end()) {
        auto parsed = parseCoinWallSettings(*wall, s);
        if (!parsed) return parsed.error();
        s.coinWall = std::move(parsed).value();
    }
    if (auto st = parseCampaignTasks(s.campaigns, s.campaignTasks); !st) return st.error();
    if (auto invitation = it->find("invitation"); invitation != it->end()) {
        if (!invitation->is_object()) return invalid("campaigns.invitation", "must be an object");
        if (auto st = parseInvitation(*invitation, s); !st) return st.error();
    }
    return Done{};
}

Status parseAdmin(const Json& doc, Settings& s) {
    CM_TRY(admin, objectAt(doc, "admin", "admin"));
    if (auto st = onlyMembers(*admin, "admin", {"updateCountryCode"}); !st) return st.error();
    // Absent and null both leave the setting unset. An empty text is refused, so that there is no
    // second way of writing "unset" that other code would have to test for.
    if (auto it = admin->find("updateCountryCode"); it != admin->end() && !it->is_null()) {
        if (!it->is_string() || it->get<std::string>().empty())
            return invalid("admin.updateCountryCode", "must be a non-empty text (or unset)");
        s.admin.updateCountryCode = it->get<std::string>();
    }
    return Done{};
}

// Each member's name is a request path and its value the status and body held for that path, both
// required. For example, "/api/score/getByPrdId" with status 503 and a body text gives one entry.
// The name must start with a slash, and a refusal names it after "faults.".
Status parseFaults(const Json& doc, Settings& s) {
    CM_TRY(faults, objectAt(doc, "faults", "faults"));
    for (const auto& [path, value] : faults->items()) {
        const std::string where = "faults." + path;
        if (path.empty() || path.front() != '/') return invalid(where, "must name a request path starting with /");
        if (!value.is_object()) return invalid(where, "must be an object");
        if (auto st = onlyMembers(value, where, {"status", "body"}); !st) return st.error();
        EndpointFault fault;
        CM_TRY(status, integerAt(value, "status", where + ".status", 100, 599));
        fault.status = static_cast<int>(status);
        CM_TRY(body, textAt(value, "body", where + ".body"));
        fault.body = std::move(body);
        s.faults.emplace(path, std::move(fault));
    }
    return Done{};
}

// The members every campaign task has: its text, its target count and its reward.
Status readTaskTarget(const Json& task, const std::string& at, std::string& title, int& levels, std::int64_t& amount) {
    CM_TRY(text, textAt(task, "title", at + ".title"));
    title = std::move(text);
    CM_TRY(target, integerAt(task, "levels", at + ".levels", 1, 2147483647LL));
    levels = static_cast<int>(target);
    CM_TRY(reward, amountAt(task, "amount", at + ".amount"));
    amount = reward;
    return Done{};
}

// Reads the campaign's length and amounts first, then its tasks in listed order. `days` has to
// come before the tasks because it limits their day. An empty task list passes; a missing one does
// not.
Status parseNewcomerTask(const Json& value, const std::string& where, CampaignSettings::NewcomerTask& out) {
    if (auto st = onlyMembers(value, where, {"days", "initAmount", "withdrawAmount", "tasks"}); !st) return st;
    CM_TRY(days, integerAt(value, "days", where + ".days", 1, 365));
    out.days = static_cast<int>(days);
    CM_TRY(initAmount, amountAt(value, "initAmount", where + ".initAmount"));
    out.initAmount = initAmount;
    CM_TRY(withdrawAmount, positiveAmountAt(value, "withdrawAmount", where + ".withdrawAmount"));
    out.withdrawAmount = withdrawAmount;
    auto tasks = value.find("tasks");
    if (tasks == value.end() || !tasks->is_array()) return invalid(where + ".tasks", "must be a list");
    std::set<std::int64_t> ids;
    for (std::size_t i = 0; i < tasks->size(); ++i) {
        const Json& task = (*tasks)[i];
        const std::string at = where + ".tasks." + std::to_string(i);
        if (!task.is_object()) return invalid(at, "must be an object");
        if (auto st = onlyMembers(task, at, {"id", "day", "gameCode", "title", "levels", "amount"}); !st) return st;
        NewcomerTaskDef def;
        CM_TRY(id, integerAt(task, "id", at + ".id", -2147483648LL, 2147483647LL));
        // insert() reports whether the id was new, so a repeat is caught at its second appearance,
        // which is the entry the error names.
        if (!ids.insert(id).second) return invalid(at + ".id", "is taken by another task");
        def.id = id;
        // A task's day runs from 1 to the campaign's own length. Shortening the default campaign
        // from 7 to 5 days without changing its tasks is refused at
        // campaigns.newcomer_task.tasks.8.day, the ninth entry, whose day is 6.
        CM_TRY(day, integerAt(task, "day", at + ".day", 1, days));
        def.day = static_cast<int>(day);
        CM_TRY(code, textAt(task, "gameCode", at + ".gameCode"));
        // A closed set: a task of another kind needs its code added here, or the settings will not
        // load.
        if (code != "game_level" && code != "install" && code != "ad_num" && code != "invite")
            return invalid(at + ".gameCode", "must be game_level, install, ad_num or invite");
        def.gameCode = std::move(code);
        if (auto st = readTaskTarget(task, at, def.title, def.levels, def.amount); !st) return st;
        out.tasks.push_back(std::move(def));
    }
    return Done{};
}

// Reads the invitation campaign into `s.invitation`. All members are required once the section
// exists. Counts are limited to 1000000 and amounts may be 0. An error part way leaves some fields
// set, which does no harm because parseDocument then discards the whole Settings.
Status parseInvitation(const Json& c, Settings& s) {
    const std::string where = "campaigns.invitation";
    if (auto st = onlyMembers(c, where,
                              {"sysCode", "adCoin", "inviteCoin", "needAdNum", "singleInviteAmount", "minAmount",
                               "inviteTarget", "games"});
        !st) {
        return st.error();
    }
    auto& out = s.invitation;
    CM_TRY(sysCode, textAt(c, "sysCode", where + ".sysCode"));
    // The coin must be one of the kinds read from "coins" in the same document, so removing a kind
    // there also means changing the campaigns, awards and rebates that name it.
    if (!s.findCoin(sysCode)) return invalid(where + ".sysCode", "\"" + sysCode + "\" is no coin kind");
    out.sysCode = std::move(sysCode);
    CM_TRY(adCoin, amountAt(c, "adCoin", where + ".adCoin"));
    out.adCoin = adCoin;
    CM_TRY(inviteCoin, amountAt(c, "inviteCoin", where + ".inviteCoin"));
    out.inviteCoin = inviteCoin;
    CM_TRY(needAdNum, integerAt(c, "needAdNum", where + ".needAdNum", 0, 1000000));
    out.needAdNum = static_cast<int>(needAdNum);
    CM_TRY(single, amountAt(c, "singleInviteAmount", where + ".singleInviteAmount"));
    out.singleInviteAmount = single;
    CM_TRY(minAmount, amountAt(c, "minAmount", where + ".minAmount"));
    out.minAmount = minAmount;
    CM_TRY(target, integerAt(c, "inviteTarget", where + ".inviteTarget", 0, 1000000));
    out.inviteTarget = static_cast<int>(target);
    auto games = c.find("games");
    if (games == c.end() || !games->is_array()) return invalid(where + ".games", "must be a list");
    for (std::size_t i = 0; i < games->size(); ++i) {
        const Json& g = (*games)[i];
        const std::string at = where + ".games." + std::to_string(i);
        if (!g.is_object()) return invalid(at, "must be an object");
        if (auto st = onlyMembers(g, at, {"gameCode", "title", "levels"}); !st) return st.error();
        InviteGame game;
        CM_TRY(code, textAt(g, "gameCode", at + ".gameCode"));
        game.gameCode = std::move(code);
        CM_TRY(title, textAt(g, "title", at + ".title"));
        game.title = std::move(title);
        // Unlike the levels of newcomer and daily tasks, which start at 1, 0 is accepted here.
        CM_TRY(levels, integerAt(g, "levels", at + ".levels", 0, 1000000));
        game.levels = static_cast<int>(levels);
        out.games.push_back(std::move(game));
    }
    return Done{};
}

// Follows the same course as parseNewcomerTask, but its tasks have neither an id nor a day. The
// two withdraw texts must be present and may be empty.
Status parseDailyTask(const Json& value, const std::string& where, CampaignSettings::DailyTask& out) {
    if (auto st = onlyMembers(value, where, {"days", "withdrawType", "withdrawTypeIcon", "tasks"}); !st) return st;
    CM_TRY(days, integerAt(value, "days", where + ".days", 1, 365));
    out.days = static_cast<int>(days);
    CM_TRY(wallet, textAt(value, "withdrawType", where + ".withdrawType"));
    out.withdrawType = std::move(wallet);
    CM_TRY(icon, textAt(value, "withdrawTypeIcon", where + ".withdrawTypeIcon"));
    out.withdrawTypeIcon = std::move(icon);
    auto tasks = value.find("tasks");
    if (tasks == value.end() || !tasks->is_array()) return invalid(where + ".tasks", "must be a list");
    std::set<std::string> codes;
    for (std::size_t i = 0; i < tasks->size(); ++i) {
        const Json& task = (*tasks)[i];
        const std::string at = where + ".tasks." + std::to_string(i);
        if (!task.is_object()) return invalid(at, "must be an object");
        if (auto st = onlyMembers(task, at, {"gameCode", "title", "levels", "amount"}); !st) return st;
        DailyTaskDef def;
        CM_TRY(code, textAt(task, "gameCode", at + ".gameCode"));
        // With no id, the game code is what tells the tasks apart, so it must be non-empty and
        // unique in the list. Upper and lower case count as different.
        if (code.empty() || !codes.insert(code).second)
            return invalid(at + ".gameCode", "must be a game code no other task has");
        def.gameCode = std::move(code);
        if (auto st = readTaskTarget(task, at, def.title, def.levels, def.amount); !st) return st;
        out.tasks.push_back(std::move(def));
    }
    return Done{};
}

// The campaigns whose tasks this document types: the newcomer task and the daily task.
Status parseCampaignTasks(const Json& campaigns, CampaignSettings& out) {
    CM_TRY(newcomer, objectAt(campaigns, "newcomer_task", "campaigns.newcomer_task"));
    if (auto st = parseNewcomerTask(*newcomer, "campaigns.newcomer_task", out.newcomerTask); !st) return st;
    CM_TRY(daily, objectAt(campaigns, "daily_task", "campaigns.daily_task"));
    if (auto st = parseDailyTask(*daily, "campaigns.daily_task", out.dailyTask); !st) return st;
    return Done{};
}

// Turns a complete document, defaults already merged in, into Settings. Sections are read in an
// order their checks rely on: "coins" comes before adRebate, games and campaigns, which look coin
// kinds up. The first error ends the reading and the partly filled object is dropped, so a caller
// gets either complete settings or an error. The result is shared as const, so holders cannot
// change it under each other.
Result<std::shared_ptr<const Settings>> parseDocument(Json doc) {
    auto s = std::make_shared<Settings>();
    if (!doc.is_object()) return invalid("(root)", "must be an object");
    if (auto st = onlyMembers(doc, "",
                              {"auth", "server", "login", "switches", "devices", "coins", "gameConfigs", "adRebate",
                               "games", "partner", "okspin", "rating", "withdraw", "campaigns", "faults", "admin"});
        !st) {
        return st.error();
    }

    CM_TRY(auth, objectAt(doc, "auth", "auth"));
    if (auto st = onlyMembers(*auth, "auth", {"signingKey", "maxClockSkewSeconds"}); !st) return st.error();
    CM_TRY(signingKey, textAt(*auth, "signingKey", "auth.signingKey"));
    // The key's text must not be empty, or nothing loads. The partner's appSecret is held to the
    // same rule further down.
    if (signingKey.empty()) return invalid("auth.signingKey", "is not set (it has no default)");
    s->auth.signingKey = std::move(signingKey);
    // The limit of ten years of 365 days is 315360000 seconds. The LL suffix makes the product
    // 64-bit, matching the parameter. The other clock settings and the rebate interval use the
    // same bound.
    CM_TRY(skew, integerAt(*auth, "maxClockSkewSeconds", "auth.maxClockSkewSeconds", 0, 10LL * 365 * 86400));
    s->auth.maxClockSkewSeconds = skew;

    CM_TRY(server, objectAt(doc, "server", "server"));
    if (auto st = onlyMembers(*server, "server", {"threads", "maxThreads", "logRequests", "clockOffsetSeconds"}); !st)
        return st.error();
    CM_TRY(threads, integerAt(*server, "threads", "server.threads", 1, 256));
    s->server.threads = static_cast<int>(threads);
    CM_TRY(maxThreads, integerAt(*server, "maxThreads", "server.maxThreads", 1, 1024));
    // Equal values pass. The comparison is made on the merged document, so overriding maxThreads
    // alone with 4 is refused against the default of 8 threads.
    if (maxThreads < threads) return invalid("server.maxThreads", "is below server.threads");
    s->server.maxThreads = static_cast<int>(maxThreads);
    CM_TRY(logRequests, flagAt(*server, "logRequests", "server.logRequests"));
    s->server.logRequests = logRequests;
    // The one clock setting that may be negative, so the offset can go either way by up to ten
    // years.
    CM_TRY(clockOffset, integerAt(*server, "clockOffsetSeconds", "server.clockOffsetSeconds", -10LL * 365 * 86400,
                                  10LL * 365 * 86400));
    s->server.clockOffsetSeconds = clockOffset;

    CM_TRY(login, objectAt(doc, "login", "login"));
    if (auto st = onlyMembers(
            *login, "login",
            {"countryCode", "activityChannel", "mstatus", "withdrawStatus", "currencies", "defaultCurrency"});
        !st) {
        return st.error();
    }
    CM_TRY(country, textAt(*login, "countryCode", "login.countryCode"));
    s->login.countryCode = std::move(country);
    CM_TRY(channel, textAt(*login, "activityChannel", "login.activityChannel"));
    s->login.activityChannel = std::move(channel);
    CM_TRY(mstatus, flagAt(*login, "mstatus", "login.mstatus"));
    s->login.mstatus = mstatus;
    CM_TRY(withdrawStatus, flagAt(*login, "withdrawStatus", "login.withdrawStatus"));
    s->login.withdrawStatus = withdrawStatus;
    CM_TRY(currencies, objectAt(*login, "currencies", "login.currencies"));
    // Keyed by country code, with the currency code and symbol as the value: "ID" gives IDR and
    // Rp. An override adds or replaces single countries, since objects are merged member by
    // member.
    for (const auto& [code, value] : currencies->items()) {
        CM_TRY(pair, currencyPair(value, "login.currencies." + code));
        s->login.currencies.emplace(code, std::move(pair));
    }
    {
        // Read by hand because currencyPair takes the value itself, not a parent and a name. The
        // surrounding block keeps `it` and `pair` out of the rest of the function.
        auto it = login->find("defaultCurrency");
        if (it == login->end()) return invalid("login.defaultCurrency", "is missing");
        CM_TRY(pair, currencyPair(*it, "login.defaultCurrency"));
        s->login.defaultCurrency = std::move(pair);
    }

    CM_TRY(switches, objectAt(doc, "switches", "switches"));
    CM_TRY(switchList, parseSwitches(*switches, "switches"));
    // Zeroed first so that a switch the document does not name is 0. That happens when an override
    // sets one to null, which removes its default.
    s->switches.fill(0);
    for (auto [index, value] : switchList) s->switches[index] = value;

    // Every member of a device's entry is optional, and only those present are assigned. The
    // device id is the member's name and is taken as it is written.
    CM_TRY(devices, objectAt(doc, "devices", "devices"));
    for (const auto& [id, value] : devices->items()) {
        const std::string where = "devices." + id;
        if (!value.is_object()) return invalid(where, "must be an object");
        if (auto st = onlyMembers(value, where, {"countryCode", "mstatus", "withdrawStatus", "switches"}); !st) {
            return st.error();
        }
        DeviceSettings d;
        if (value.contains("countryCode")) {
            CM_TRY(c, textAt(value, "countryCode", where + ".countryCode"));
            d.countryCode = std::move(c);
        }
        if (value.contains("mstatus")) {
            CM_TRY(m, flagAt(value, "mstatus", where + ".mstatus"));
            d.mstatus = m;
        }
        if (value.contains("withdrawStatus")) {
            CM_TRY(w, flagAt(value, "withdrawStatus", where + ".withdrawStatus"));
            d.withdrawStatus = w;
        }
        if (value.contains("switches")) {
            CM_TRY(obj, objectAt(value, "switches", where + ".switches"));
            CM_TRY(list, parseSwitches(*obj, where + ".switches"));
            // Holds only the switches this device names; switchesFor takes the others from the
            // general ones.
            d.switches = std::move(list);
        }
        s->devices.emplace(id, std::move(d));
    }

    // An empty list passes this loop, but adRebate.sysCode below then fails, since it has to name
    // a coin kind.
    auto coins = doc.find("coins");
    if (coins == doc.end() || !coins->is_array()) return invalid("coins", "must be a list");
    for (std::size_t i = 0; i < coins->size(); ++i) {
        const Json& c = (*coins)[i];
        const std::string where = "coins." + std::to_string(i);
        if (!c.is_object()) return invalid(where, "must be an object");
        if (auto st = onlyMembers(c, where, {"sysCode", "configName", "icon", "withdrawAble", "convertCoin"}); !st) {
            return st.error();
        }
        CoinKind kind;
        CM_TRY(sysCode, textAt(c, "sysCode", where + ".sysCode"));
        if (sysCode.empty()) return invalid(where + ".sysCode", "must not be empty");
        // findCoin sees the kinds appended so far, so the second of two equal codes is the one
        // refused. This depends on appending each kind at the end of its round.
        if (s->findCoin(sysCode)) return invalid(where + ".sysCode", "\"" + sysCode + "\" is listed twice");
        kind.sysCode = std::move(sysCode);
        CM_TRY(name, textAt(c, "configName", where + ".configName"));
        kind.configName = std::move(name);
        CM_TRY(icon, textAt(c, "icon", where + ".icon"));
        kind.icon = std::move(icon);
        CM_TRY(withdrawAble, integerAt(c, "withdrawAble", where + ".withdrawAble", -2147483648LL, 2147483647LL));
        kind.withdrawAble = static_cast<int>(withdrawAble);
        auto convert = c.find("convertCoin");
        if (convert == c.end() || !convert->is_number()) return invalid(where + ".convertCoin", "must be a number");
        kind.convertCoin = *convert;
        s->coins.push_back(std::move(kind));
    }

    CM_TRY(gameConfigs, objectAt(doc, "gameConfigs", "gameConfigs"));
    // Each game's configuration is kept as compact JSON text and its content is not examined. The
    // ordered JSON type keeps the members in the order they were written, so the text does too.
    for (const auto& [code, value] : gameConfigs->items()) s->gameConfigTexts.emplace(code, value.dump());

    CM_TRY(adRebate, objectAt(doc, "adRebate", "adRebate"));
    if (auto st =
            onlyMembers(*adRebate, "adRebate", {"sysCode", "addCoin", "addBonus", "dailyLimit", "minIntervalSeconds"});
        !st) {
        return st.error();
    }
    // Read into a local first, so the coin lookup is done before the value is moved into the
    // settings; after the move the local could no longer be used in the message.
    CM_TRY(rebateCoin, textAt(*adRebate, "sysCode", "adRebate.sysCode"));
    if (!s->findCoin(rebateCoin)) return invalid("adRebate.sysCode", "\"" + rebateCoin + "\" is no coin kind");
    s->adRebate.sysCode = std::move(rebateCoin);
    CM_TRY(addCoin, amountAt(*adRebate, "addCoin", "adRebate.addCoin"));
    s->adRebate.addCoin = addCoin;
    CM_TRY(addBonus, amountAt(*adRebate, "addBonus", "adRebate.addBonus"));
    s->adRebate.addBonus = addBonus;
    CM_TRY(dailyLimit, integerAt(*adRebate, "dailyLimit", "adRebate.dailyLimit", 0, 2147483647LL));
    s->adRebate.dailyLimit = static_cast<int>(dailyLimit);
    CM_TRY(minInterval,
           integerAt(*adRebate, "minIntervalSeconds", "adRebate.minIntervalSeconds", 0, 10LL * 365 * 86400));
    s->adRebate.minIntervalSeconds = minInterval;

    CM_TRY(games, objectAt(doc, "games", "games"));
    // parseGame is given the settings read so far for its coin lookups. Member names are unique in
    // an object, so emplace does not meet a code that is already there.
    for (const auto& [code, value] : games->items()) {
        CM_TRY(game, parseGame(code, value, "games." + code, *s));
        s->games.emplace(code, std::move(game));
    }

    CM_TRY(partner, objectAt(doc, "partner", "partner"));
    if (auto st = onlyMembers(*partner, "partner", {"appKey", "appSecret", "targets", "maxClockSkewSeconds"}); !st) {
        return st.error();
    }
    CM_TRY(appKey, textAt(*partner, "appKey", "partner.appKey"));
    s->partner.appKey = std::move(appKey);
    CM_TRY(appSecret, textAt(*partner, "appSecret", "partner.appSecret"));
    if (appSecret.empty()) return invalid("partner.appSecret", "is not set (it has no default)");
    s->partner.appSecret = std::move(appSecret);
    auto targets = partner->find("targets");
    if (targets == partner->end() || !targets->is_array())
        return invalid("partner.targets", "must be a list of campaign ids");
    // Ids have to be quoted: 11040000832475 without quotes is a number and is refused. A bad entry
    // is reported for the list as a whole, without its position.
    for (const auto& t : *targets) {
        if (!t.is_string()) return invalid("partner.targets", "must be a list of campaign ids");
        s->partner.targets.push_back(t.get<std::string>());
    }
    CM_TRY(pskew, integerAt(*partner, "maxClockSkewSeconds", "partner.maxClockSkewSeconds", 0, 10LL * 365 * 86400));
    s->partner.maxClockSkewSeconds = pskew;

    CM_TRY(okspin, objectAt(doc, "okspin", "okspin"));
    if (auto st = onlyMembers(*okspin, "okspin", {"materials"}); !st) return st.error();
    CM_TRY(materials, objectAt(*okspin, "materials", "okspin.materials"));
    // Only the outer shape is checked, a list under each key; the entries are stored as they come.
    for (const auto& [key, list] : materials->items()) {
        if (!list.is_array()) return invalid("okspin.materials." + key, "must be a list");
        s->okspinMaterials.emplace(key, list);
    }

    // The entry is checked member by member but stored as JSON, because RatingService::byProduct
    // copies the members into its reply. All seven must be present: byProduct reads them with
    // at(), which throws on a missing one. A member added to that reply has to be checked here as
    // well.
    CM_TRY(rating, objectAt(doc, "rating", "rating"));
    for (const auto& [product, value] : rating->items()) {
        const std::string where = "rating." + product;
        if (!value.is_object()) return invalid(where, "must be an object");
        if (auto st = onlyMembers(value, where,
                                  {"status", "appleId", "title", "content", "versionLimit", "dayLimit", "totalLimit"});
            !st) {
            return st.error();
        }
        // The loop is run for its errors only; the text itself is not used, as the stored entry
        // contains it already.
        for (const char* name : {"appleId", "title", "content", "versionLimit"}) {
            CM_TRY(text, textAt(value, name, where + "." + name));
            (void)text;
        }
        CM_TRY(status, integerAt(value, "status", where + ".status", -2147483648LL, 2147483647LL));
        // Both limits may go down to -1, one below the 0 that most other counts in this document
        // start at.
        CM_TRY(dayLimit, integerAt(value, "dayLimit", where + ".dayLimit", -1, 2147483647LL));
        CM_TRY(totalLimit, integerAt(value, "totalLimit", where + ".totalLimit", -1, 2147483647LL));
        (void)status, (void)dayLimit, (void)totalLimit;
        s->ratings.emplace(product, value);
    }

    // These four take the whole document and find their own sections. By now the coin kinds are in
    // `s`, which parseCampaigns needs.
    if (auto st = parseWithdraw(doc, *s); !st) return st.error();
    if (auto st = parseCampaigns(doc, *s); !st) return st.error();
    if (auto st = parseFaults(doc, *s); !st) return st.error();
    if (auto st = parseAdmin(doc, *s); !st) return st.error();

    // Has to stay last, because the pointers from objectAt and the iterators above refer into
    // `doc`. The settings thus also carry the merged document they were read from.
    s->document = std::move(doc);
    return std::shared_ptr<const Settings>(std::move(s));
}

#undef CM_TRY

// Splits a dotted path or a JSON pointer into member names.
Result<std::vector<std::string>> splitKey(std::string_view key) {
    std::vector<std::string> parts;
    if (key.empty()) return fail(codes::kBadRequest, "empty setting name");
    // A leading slash selects the JSON pointer form, which can reach names the dotted form cannot.
    // "/faults/~1api~1x" gives "faults" and "/api/x", because the library turns ~1 back into a
    // slash.
    if (key.front() == '/') {
        try {
            Json::json_pointer pointer{std::string(key)};
            while (!pointer.empty()) {
                // The pointer can only be taken apart from its end, so each part goes in at the
                // front to restore the order.
                parts.insert(parts.begin(), pointer.back());
                pointer.pop_back();
            }
        } catch (const nlohmann::json::exception& e) {
            // The library throws on a malformed escape, such as a ~ followed by neither 0 nor 1;
            // it becomes an ordinary error here.
            return fail(codes::kBadRequest, "bad setting path \"" + std::string(key) + "\": " + e.what());
        }
        return parts;
    }
    std::size_t start = 0;
    while (true) {
        auto dot = key.find('.', start);
        // For "server.threads" the first dot is at 6, which gives "server" and a new start of 7.
        // No dot follows, so the rest, "threads", is the last part.
        auto part = key.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        // Refuses a leading, trailing or doubled dot: ".a", "a." and "a..b" all produce an empty
        // part.
        if (part.empty()) return fail(codes::kBadRequest, "bad setting name \"" + std::string(key) + "\"");
        parts.emplace_back(part);
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return parts;
}

bool isIndex(const std::string& part) {
    // Nine digits at most, so the value stays within 999999999 and std::stoul in withValue cannot
    // go out of range, even where unsigned long has 32 bits. A sign is refused by the loop below,
    // and leading zeros pass.
    if (part.empty() || part.size() > 9) return false;
    for (char c : part) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

}  // namespace

// The position in kSwitchNames is also the index into the Switches array, so names and values stay
// aligned by that table alone. The match is exact, including case.
std::optional<std::size_t> switchIndex(std::string_view name) {
    for (std::size_t i = 0; i < kSwitchNames.size(); ++i) {
        if (kSwitchNames[i] == name) return i;
    }
    return std::nullopt;
}

// Parsed at the first call and kept for the life of the process; the language makes sure that
// concurrent first calls initialise it once. Callers get a reference to the shared object, so
// fromJson copies it before merging.
const nlohmann::ordered_json& Settings::defaults() {
    static const Json parsed = Json::parse(kDefaults);
    return parsed;
}

Result<std::shared_ptr<const Settings>> Settings::fromJson(const nlohmann::ordered_json& overrides) {
    // Tested before the merge, because merging a patch that is no object would replace the
    // defaults altogether.
    if (!overrides.is_object()) return invalid("(root)", "must be an object");
    Json doc = defaults();
    // Objects are merged member by member, while a list replaces the default list whole.
    // {"server": {"threads": 16}} keeps maxThreads at 256, but overriding one award of the sign-in
    // means listing all 7. A null removes the default, after which a required member is reported
    // as missing or of the wrong type.
    doc.merge_patch(overrides);
    return parseDocument(std::move(doc));
}

// Checks only that the file can be opened and holds valid JSON. Unknown names, types and ranges
// are left to fromJson, which also adds the defaults.
Result<nlohmann::ordered_json> Settings::readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail(codes::kBadRequest, "cannot read configuration file " + path);
    std::stringstream text;
    text << in.rdbuf();
    try {
        // An empty file is no valid JSON and ends in the catch below.
        return Json::parse(text.str());
    } catch (const nlohmann::json::parse_error& e) {
        return fail(codes::kBadRequest, "configuration file " + path + " is not valid JSON: " + e.what());
    }
}

// Returns a changed copy, so `document` is the same as before whether this succeeds or fails. It
// follows the parts of the key downwards, one per round. The value is placed without being checked
// against the settings' rules; that happens when the result goes through fromJson.
Result<nlohmann::ordered_json> Settings::withValue(const nlohmann::ordered_json& document, std::string_view key,
                                                   nlohmann::ordered_json value) {
    auto parts = splitKey(key);
    if (!parts) return parts.error();
    Json doc = document;
    Json* node = &doc;
    for (std::size_t i = 0; i < parts->size(); ++i) {
        const std::string& part = (*parts)[i];
        const bool last = i + 1 == parts->size();
        if (node->is_array()) {
            // A list entry can be replaced or entered but not added: the index must be below the
            // current size. isIndex comes first so that std::stoul gets digits only.
            if (!isIndex(part) || std::stoul(part) >= node->size()) {
                return fail(codes::kBadRequest, "setting " + std::string(key) + ": no list entry " + part);
            }
            Json& entry = (*node)[std::stoul(part)];
            // Null is stored in the entry here rather than removing it, unlike for an object's
            // member, so the positions of the other entries do not shift.
            if (last) entry = std::move(value);
            node = &entry;
            continue;
        }
        // Makes missing levels on the way. With {} and the key "server.threads", the first round
        // creates "server" as null, and the second turns it into an object and sets the member,
        // giving {"server": {"threads": 16}} for the value 16.
        if (node->is_null()) *node = Json::object();
        // Reached when the path goes on below a number, text or flag, as "server.threads.x" does
        // once threads is 16. Refusing keeps that value from being overwritten by an object.
        if (!node->is_object()) {
            return fail(codes::kBadRequest, "setting " + std::string(key) + ": " + part + " is inside a value");
        }
        if (last) {
            // Null removes the member, so that the default shows through again.
            if (value.is_null()) {
                // Erasing a name that is not there does nothing. The parent stays even if it is
                // now empty, and an empty object merges into the defaults without changing them.
                node->erase(part);
            } else {
                (*node)[part] = std::move(value);
            }
        } else {
            // operator[] adds an absent member as null, which the next round turns into an object.
            // Adding may move the neighbouring members in memory, but the loop only goes deeper
            // and does not return to them.
            node = &(*node)[part];
        }
    }
    return doc;
}

// Gives nullptr for an unknown code. The pointer refers into the `coins` list, so it lasts as long
// as the Settings; while the list is still being filled, the parser uses it only as a yes or no.
const CoinKind* Settings::findCoin(std::string_view sysCode) const {
    for (const auto& c : coins) {
        if (c.sysCode == sysCode) return &c;
    }
    return nullptr;
}

// Returns the first match, which is the only one because parseWithdraw refuses a second ladder for
// a code. nullptr means that the code has no ladder.
const WithdrawLadder* Settings::findLadder(std::string_view businessCode) const {
    for (const auto& l : withdraw.ladders) {
        if (l.businessCode == businessCode) return &l;
    }
    return nullptr;
}

const GameSettings* Settings::game(std::string_view gameCode) const {
    // The text view is copied into a string to look it up by the map's key type. A code that is
    // not configured gives nullptr, so callers must test the result.
    auto it = games.find(std::string(gameCode));
    return it == games.end() ? nullptr : &it->second;
}

// nullptr is the usual case of a device without settings of its own, not an error; switchesFor
// then applies the general switches alone.
const DeviceSettings* Settings::device(std::string_view deviceId) const {
    auto it = devices.find(std::string(deviceId));
    return it == devices.end() ? nullptr : &it->second;
}

Switches Settings::switchesFor(std::string_view deviceId) const {
    // Starts from a copy, so the shared settings are not changed. If the general Slot and Checkin
    // are 1 and the device lists only Slot as 0, the result has Slot 0 and Checkin 1.
    Switches out = switches;
    if (const DeviceSettings* d = device(deviceId)) {
        for (auto [index, value] : d->switches) out[index] = value;
    }
    return out;
}

// Makes the unnamed namespace's helper available to code outside it, so that other readers of
// settings can refuse a value with the same reply code and wording. onlySettingMembers does the
// same for the check on unknown members.
Error invalidSetting(const std::string& where, const std::string& why) { return invalid(where, why); }

Status onlySettingMembers(const Json& object, const std::string& where,
                          std::initializer_list<std::string_view> allowed) {
    return onlyMembers(object, where, allowed);
}

}  // namespace backend
