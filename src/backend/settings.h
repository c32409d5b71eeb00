// SPDX-License-Identifier: MIT
// The back end's configuration.
//
// One JSON document (see docs/backend.md) holds every setting: the header signing
// key, the partner secret, login defaults, the 24 feature switches with per-device
// overrides, the coin kinds, the client configurations served by gameCode and the
// partner's data. Built-in defaults cover everything except the two secrets, which
// have no default and must come from the configuration file or the caller.
// The withdraw settings name business codes by the reward layer's member names
// (withdraw_rules.h).
//
// A Settings object is immutable once parsed; the back end swaps in a new one when
// an admin call changes a value, so a request always sees one consistent snapshot.
// Unknown members are errors, so a mistyped key fails loudly instead of being ignored.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "backend/result.h"

namespace backend {

struct CoinWallSettings;

// The feature switches of the login reply, in the order of its switch map.
inline constexpr std::array<std::string_view, 24> kSwitchNames = {
    "LuckyScratch",      "Slot",
    "Checkin",           "LuckyWheel",
    "Openbox__bubble",   "Openbox__popup",
    "Openbox__offline",  "Openbox__float",
    "Balance",           "invitation",
    "Achievement",       "daily_task",
    "new_user_envelope", "invitation_ad_rebate",
    "ad_rebate",         "lucky_draw",
    "coin_wall",         "client_json",
    "bonus_pool",        "newcomer_task",
    "christmas",         "daily_bonus",
    "old_invited",       "new_lucky_wheel",
};
using Switches = std::array<int, kSwitchNames.size()>;

std::optional<std::size_t> switchIndex(std::string_view name);

struct CoinKind {
    std::string sysCode;
    std::string configName;
    std::string icon;
    int withdrawAble = 0;
    nlohmann::ordered_json convertCoin;  // a JSON number, served as configured
};

// The ad gate of an activity code, as the start and finished replies carry it
// ("currentLevel" is the server's own count of the day's plays).
struct GameAds {
    int levelMax = 0;
    int levelMaxPerRound = 0;
    int video = 0;
    int interstitial = 0;
    int countdown = 0;
    int lockInterval = 0;
};

// One award an activity grants: the client's award record, the amount exact.
struct GameAward {
    std::string id;
    std::string sysCode;
    std::string sysName;
    std::string sysIcon;
    std::string coinCode;
    std::string coinRuleName;
    std::int64_t amount = 0;  // in amount units
    int doubles = 0;          // 1: the award may be doubled once
};

// The activity code of the achievement boxes, whose settings add `scores` and `awards`.
inline constexpr std::string_view kAchievementGameCode = "Achievement";
// The codes whose settings add an `awards` list, drawn from by weight (the
// wheel) or taken day by day (the sign-in).
inline constexpr std::string_view kLuckyWheelGameCode = "LuckyWheel";
inline constexpr std::string_view kCheckinGameCode = "Checkin";

// One award of a list (the wheel's sectors, the sign-in's days) with its
// chance of being drawn: `weight` over the sum of the list's weights.
struct WeightedAward {
    GameAward award;
    std::int64_t weight = 1;
};

// The settings of one activity code ("games.<gameCode>"). `document` keeps the
// whole object for the handlers of codes with rules of their own.
struct GameSettings {
    GameAds ads;
    std::optional<GameAward> award;
    // The achievement's score steps and the award of each box, in box order
    // (as many of one as of the other); empty for the other codes.
    std::vector<std::int64_t> scores;
    std::vector<GameAward> boxAwards;
    // The lucky wheel's sectors (sector 0 first) and the sign-in's seven days
    // (day 1 first); empty for the other codes.
    std::vector<WeightedAward> awards;
    nlohmann::ordered_json document;
};

struct DeviceSettings {
    std::optional<std::string> countryCode;
    std::optional<bool> mstatus;
    std::optional<bool> withdrawStatus;
    std::vector<std::pair<std::size_t, int>> switches;
};

// One step of a withdraw ladder: the amount it pays, its id and the state it
// starts in for every account (0 locked, 1 withdrawable, 2 withdrawn).
struct WithdrawStep {
    std::int64_t amount = 0;  // in amount units (amount.h)
    std::int64_t id = 0;
    int status = 0;
};

struct WithdrawLadder {
    std::string businessCode;
    std::vector<WithdrawStep> steps;
};

// One task of the newcomer campaign ("campaigns.newcomer_task.tasks").
struct NewcomerTaskDef {
    std::int64_t id = 0;
    int day = 1;           // 1 to the campaign's days
    std::string gameCode;  // "game_level", "install", "ad_num" or "invite"
    std::string title;
    int levels = 1;
    std::int64_t amount = 0;  // in amount units
};

// One task of the daily-task page ("campaigns.daily_task.tasks").
struct DailyTaskDef {
    std::string gameCode;
    std::string title;
    int levels = 1;
    std::int64_t amount = 0;  // points, in amount units
};

// The campaign pages' settings ("campaigns.<name>").
struct CampaignSettings {
    struct NewcomerTask {
        int days = 7;
        std::int64_t initAmount = 0;      // amount units; the balance a campaign starts with
        std::int64_t withdrawAmount = 0;  // amount units; what the one cash-out pays
        std::vector<NewcomerTaskDef> tasks;
    } newcomerTask;
    struct DailyTask {
        int days = 7;
        std::string withdrawType;
        std::string withdrawTypeIcon;
        std::vector<DailyTaskDef> tasks;  // game codes unique
    } dailyTask;
};

// A game whose progress the invitation list shows for each friend.
struct InviteGame {
    std::string gameCode;
    std::string title;
    int levels = 0;  // plays that complete it
};

// The invitation campaigns ("campaigns.invitation"): friend rebate, old invited, invite task.
struct InvitationCampaign {
    std::string sysCode;                  // the points kind friend-rebate claims credit
    std::int64_t adCoin = 0;              // amount units per ad a friend watched in the period
    std::int64_t inviteCoin = 0;          // amount units per friend bound in the period
    int needAdNum = 0;                    // ads that qualify a friend for the old-invited reward
    std::int64_t singleInviteAmount = 0;  // amount units per qualified friend
    std::int64_t minAmount = 0;           // old-invited balance needed before cash-out
    int inviteTarget = 0;                 // friends per invitation award; 0: no awards
    std::vector<InviteGame> games;
};

// An endpoint made to answer with this HTTP status and body (a test's fault).
struct EndpointFault {
    int status = 500;
    std::string body;
};

struct Settings {
    nlohmann::ordered_json document;  // the effective configuration, defaults merged
    // "campaigns.coinWall" (coin_wall.h).
    std::shared_ptr<const CoinWallSettings> coinWall;

    struct Auth {
        std::string signingKey;
        std::int64_t maxClockSkewSeconds = 0;  // 0: time stamps are not checked
    } auth;

    struct Server {
        int threads = 8;       // workers kept
        int maxThreads = 256;  // workers at most, while every one is busy
        bool logRequests = false;
        // Added to the clock: the server's time (its day, its stamps) runs this far ahead.
        std::int64_t clockOffsetSeconds = 0;
    } server;

    struct Login {
        std::string countryCode;
        std::string activityChannel;
        bool mstatus = false;
        bool withdrawStatus = true;
        std::unordered_map<std::string, std::pair<std::string, std::string>> currencies;
        std::pair<std::string, std::string> defaultCurrency;
    } login;

    Switches switches{};
    std::unordered_map<std::string, DeviceSettings> devices;
    std::vector<CoinKind> coins;
    std::unordered_map<std::string, std::string> gameConfigTexts;  // gameCode -> JSON text

    // The ordinary ad rebate ("/api/ad_rebate/finished").
    struct AdRebate {
        std::string sysCode;                  // coin kind credited
        std::int64_t addCoin = 0;             // amount units per settle
        std::int64_t addBonus = 0;            // amount units per settle, to the server day's bonus
        int dailyLimit = 0;                   // settles of a server day that pay; later ones add 0
        std::int64_t minIntervalSeconds = 0;  // a settle this soon after the last is refused
    } adRebate;

    // Activity codes of "/api/game/start", "/finished" and "/doubles".
    std::unordered_map<std::string, GameSettings> games;

    struct Partner {
        std::string appKey;
        std::string appSecret;
        std::vector<std::string> targets;
        std::int64_t maxClockSkewSeconds = 0;
    } partner;

    std::unordered_map<std::string, nlohmann::ordered_json> okspinMaterials;  // app key -> list
    // Product id -> rating prompt configuration (members checked, see docs/backend.md).
    std::unordered_map<std::string, nlohmann::ordered_json> ratings;

    struct Withdraw {
        std::vector<WithdrawLadder> ladders;  // business codes unique, in the list's order
        std::int64_t maxAmount = 0;           // in amount units; the most one application may ask
        std::int64_t dailyTotal = 0;          // in amount units; the most an account may ask in a day (UTC)
        int maxAccounts = 0;                  // payout accounts one account may bind
    } withdraw;

    // The campaign services' settings by campaign ("pointsMall", ...); each
    // service reads and checks its own member.
    nlohmann::ordered_json campaigns = nlohmann::ordered_json::object();
    // The newcomer task's and the daily task's members, typed.
    CampaignSettings campaignTasks;
    // The bonus pool and the daily bonus ("campaigns.bonusPool", "campaigns.dailyBonus");
    // amounts in amount units.
    struct BonusPool {
        std::int64_t minAmount = 0;  // the smallest payout of yesterday's bonus, in money
        std::int64_t rate = 0;       // bonus points per money unit; 0: nothing is withdrawable
        int isLocalZone = 0;         // told to the client; the server's days are UTC days
    } bonusPool;
    struct DailyBonus {
        std::int64_t amount = 0;  // credited once per account and server day, in money
        std::int64_t minWithdrawAmount = 0;
        int bonusVideo = 0;
        int rankSize = 0;  // leaders listed
        // The new-user envelope as the daily-bonus page shows it.
        std::int64_t envelopeAmount = 0;
        int envelopeRewardType = 0;  // 2: coins; else money
        int envelopeVideo = 0;
    } dailyBonus;
    // "campaigns.invitation": friend rebate, old invited, invite task.
    InvitationCampaign invitation;

    // Administrative endpoints. The country change answers only while its
    // access code is set; it has no default.
    struct Admin {
        std::optional<std::string> updateCountryCode;
    } admin;

    // Full request path -> the answer it gives instead of its handler's.
    std::unordered_map<std::string, EndpointFault> faults;

    // Parses `overrides` merged (JSON merge patch) over the built-in defaults.
    static Result<std::shared_ptr<const Settings>> fromJson(const nlohmann::ordered_json& overrides);
    static Result<nlohmann::ordered_json> readFile(const std::string& path);
    static const nlohmann::ordered_json& defaults();

    // `key` is a dotted path ("switches.Slot", "devices.dev-1.countryCode") or a JSON
    // pointer ("/devices/my.device/switches/Slot") for names holding dots. Missing
    // objects on the way are created; null removes the member (the default applies
    // again). The result is validated by fromJson.
    static Result<nlohmann::ordered_json> withValue(const nlohmann::ordered_json& document, std::string_view key,
                                                    nlohmann::ordered_json value);

    const CoinKind* findCoin(std::string_view sysCode) const;
    const WithdrawLadder* findLadder(std::string_view businessCode) const;
    const GameSettings* game(std::string_view gameCode) const;
    const DeviceSettings* device(std::string_view deviceId) const;
    Switches switchesFor(std::string_view deviceId) const;
};

// For the services that read settings of their own (campaigns.*): the error
// naming a setting, and the refusal of members not in `allowed`.
Error invalidSetting(const std::string& where, const std::string& why);
Status onlySettingMembers(const nlohmann::ordered_json& object, const std::string& where,
                          std::initializer_list<std::string_view> allowed);

}  // namespace backend
