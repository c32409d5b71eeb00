// SPDX-License-Identifier: MIT
// The login reply the app shell hands over at login: the account and the
// per-player feature switches. Kept by FrameConst for the rest of the run.
//
// Records are filled from JSON by member name: a missing member keeps its
// default; a member of the wrong type makes the whole reply unreadable, and
// an unreadable reply is never kept half-filled (parseLoginInfo gives an error
// and no record).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/result.h"

namespace catmerge {

// The 24 feature switches; 1 means on, any other value off. The member names
// are the JSON keys (and, for the core activities, GameCode names).
struct GameScenesMap {
    std::int32_t LuckyScratch = 0;
    std::int32_t Slot = 0;
    std::int32_t Checkin = 0;
    std::int32_t LuckyWheel = 0;
    std::int32_t Openbox__bubble = 0;
    std::int32_t Openbox__popup = 0;
    std::int32_t Openbox__offline = 0;
    std::int32_t Openbox__float = 0;
    std::int32_t Balance = 0;
    std::int32_t invitation = 0;
    std::int32_t Achievement = 0;
    std::int32_t daily_task = 0;
    std::int32_t new_user_envelope = 0;
    std::int32_t invitation_ad_rebate = 0;
    std::int32_t ad_rebate = 0;
    std::int32_t lucky_draw = 0;
    std::int32_t coin_wall = 0;
    std::int32_t client_json = 0;
    std::int32_t bonus_pool = 0;
    std::int32_t newcomer_task = 0;
    std::int32_t christmas = 0;
    std::int32_t daily_bonus = 0;
    std::int32_t old_invited = 0;
    std::int32_t new_lucky_wheel = 0;

    static constexpr std::size_t kCount = 24;
    // The member names in declaration order.
    static const std::array<std::string_view, kCount>& names();
    // The switch of that name; nullopt for an unknown name.
    std::optional<std::int32_t> get(std::string_view name) const;
    // False for an unknown name.
    bool set(std::string_view name, std::int32_t value);
};

struct AccountDto {
    std::string accessToken;
    std::string activityChannel;
    std::string countryCode;
    std::string ctime;
    bool newUser = false;
    std::int64_t userId = 0;
    std::int64_t currentTimeStamp = 0;
    std::string inviteCode;
    std::string deviceId;
    std::string email;
    std::string symbol;
    std::string currency;
};

struct ConfigDto {
    bool mstatus = false;
    bool withdrawStatus = false;
    GameScenesMap gameScenesMap;
};

struct LoginInfo {
    AccountDto accountDto;
    ConfigDto configDto;
};

using Json = nlohmann::ordered_json;

// Throw json_fields::JsonFieldError on a member of the wrong type.
void fromJson(const Json& json, GameScenesMap& out);
void fromJson(const Json& json, AccountDto& out);
void fromJson(const Json& json, ConfigDto& out);
void fromJson(const Json& json, LoginInfo& out);

// Members in declaration order.
Json toJson(const GameScenesMap& map);
Json toJson(const AccountDto& account);
Json toJson(const ConfigDto& config);
Json toJson(const LoginInfo& info);

// The login JSON of a login answer. It must be a JSON object holding the
// objects "accountDto" and "configDto" (a reply without an account or without
// its switches is no login); everything else follows the member rules above.
// The error names what is wrong, never the reply's values.
engine::Result<LoginInfo> parseLoginInfo(std::string_view text);

}  // namespace catmerge
