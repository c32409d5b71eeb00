// SPDX-License-Identifier: MIT
#include "reward/core/login_info.h"

#include "common/json_fields.h"

namespace catmerge {

namespace {

using json_fields::read;

// One table drives reading, writing and lookup by name, so the 24 switches
// cannot drift apart between them.
using SwitchField = std::int32_t GameScenesMap::*;
// Pairs a JSON member name with a pointer to the field it fills, so `object.*field` reaches the
// switch of any GameScenesMap instance.
struct SwitchEntry {
    std::string_view name;
    SwitchField field;
};

// The array size is GameScenesMap::kCount. Too many rows do not compile, but too few would leave
// entries with an empty name and a null member pointer, which the loops below would dereference. A
// new switch therefore needs its field, its row here and a raised kCount together.
constexpr std::array<SwitchEntry, GameScenesMap::kCount> kSwitches = {{
    {"LuckyScratch", &GameScenesMap::LuckyScratch},
    {"Slot", &GameScenesMap::Slot},
    {"Checkin", &GameScenesMap::Checkin},
    {"LuckyWheel", &GameScenesMap::LuckyWheel},
    {"Openbox__bubble", &GameScenesMap::Openbox__bubble},
    {"Openbox__popup", &GameScenesMap::Openbox__popup},
    {"Openbox__offline", &GameScenesMap::Openbox__offline},
    {"Openbox__float", &GameScenesMap::Openbox__float},
    {"Balance", &GameScenesMap::Balance},
    {"invitation", &GameScenesMap::invitation},
    {"Achievement", &GameScenesMap::Achievement},
    {"daily_task", &GameScenesMap::daily_task},
    {"new_user_envelope", &GameScenesMap::new_user_envelope},
    {"invitation_ad_rebate", &GameScenesMap::invitation_ad_rebate},
    {"ad_rebate", &GameScenesMap::ad_rebate},
    {"lucky_draw", &GameScenesMap::lucky_draw},
    {"coin_wall", &GameScenesMap::coin_wall},
    {"client_json", &GameScenesMap::client_json},
    {"bonus_pool", &GameScenesMap::bonus_pool},
    {"newcomer_task", &GameScenesMap::newcomer_task},
    {"christmas", &GameScenesMap::christmas},
    {"daily_bonus", &GameScenesMap::daily_bonus},
    {"old_invited", &GameScenesMap::old_invited},
    {"new_lucky_wheel", &GameScenesMap::new_lucky_wheel},
}};

}  // namespace

// Built on the first call, in table order. The views point at string literals and the list is
// static, so the returned reference stays valid for the rest of the run.
const std::array<std::string_view, GameScenesMap::kCount>& GameScenesMap::names() {
    static const auto list = [] {
        std::array<std::string_view, kCount> out{};
        for (std::size_t i = 0; i < kCount; ++i) out[i] = kSwitches[i].name;
        return out;
    }();
    return list;
}

// Names match exactly, including case: "Slot" is found, "slot" is not. nullopt means an unknown
// name, which a caller can tell apart from a switch whose value is 0.
std::optional<std::int32_t> GameScenesMap::get(std::string_view name) const {
    for (const auto& e : kSwitches)
        if (e.name == name) return this->*e.field;
    return std::nullopt;
}

// Returns false for an unknown name and then changes nothing.
bool GameScenesMap::set(std::string_view name, std::int32_t value) {
    for (const auto& e : kSwitches)
        if (e.name == name) {
            this->*e.field = value;
            return true;
        }
    return false;
}

void fromJson(const Json& json, GameScenesMap& out) {
    for (const auto& e : kSwitches) {
        // Copied into a string because read is given a C string and a string_view does not promise
        // a terminating zero.
        std::string name(e.name);
        read(json, name.c_str(), out.*e.field);
    }
}

void fromJson(const Json& json, AccountDto& out) {
    // Unlike the switches, these names are spelled out a second time in toJson(AccountDto), so a
    // renamed or added field has to be changed in both places to survive writing and reading back.
    read(json, "accessToken", out.accessToken);
    read(json, "activityChannel", out.activityChannel);
    read(json, "countryCode", out.countryCode);
    read(json, "ctime", out.ctime);
    read(json, "newUser", out.newUser);
    read(json, "userId", out.userId);
    read(json, "currentTimeStamp", out.currentTimeStamp);
    read(json, "inviteCode", out.inviteCode);
    read(json, "deviceId", out.deviceId);
    read(json, "email", out.email);
    read(json, "symbol", out.symbol);
    read(json, "currency", out.currency);
}

void fromJson(const Json& json, ConfigDto& out) {
    read(json, "mstatus", out.mstatus);
    read(json, "withdrawStatus", out.withdrawStatus);
    // The switches are a nested object. parseLoginInfo checks beforehand only that the two outer
    // objects exist, not this one.
    read(json, "gameScenesMap", out.gameScenesMap);
}

void fromJson(const Json& json, LoginInfo& out) {
    read(json, "accountDto", out.accountDto);
    read(json, "configDto", out.configDto);
}

Json toJson(const GameScenesMap& map) {
    Json j = Json::object();
    // Writes each switch, including those that are 0, so the output lists the full table.
    for (const auto& e : kSwitches) j[std::string(e.name)] = map.*e.field;
    return j;
}

Json toJson(const AccountDto& a) {
    // A braced list whose elements are all pairs beginning with a string is built by
    // nlohmann::json as an object, not as an array.
    return Json{{"accessToken", a.accessToken},
                {"activityChannel", a.activityChannel},
                {"countryCode", a.countryCode},
                {"ctime", a.ctime},
                {"newUser", a.newUser},
                {"userId", a.userId},
                {"currentTimeStamp", a.currentTimeStamp},
                {"inviteCode", a.inviteCode},
                {"deviceId", a.deviceId},
                {"email", a.email},
                {"symbol", a.symbol},
                {"currency", a.currency}};
}

Json toJson(const ConfigDto& c) {
    return Json{
        {"mstatus", c.mstatus}, {"withdrawStatus", c.withdrawStatus}, {"gameScenesMap", toJson(c.gameScenesMap)}};
}

Json toJson(const LoginInfo& info) {
    // Produces the two objects parseLoginInfo insists on, so a reply written here passes its
    // structure checks again.
    return Json{{"accountDto", toJson(info.accountDto)}, {"configDto", toJson(info.configDto)}};
}

// Checks in stages, each with its own message: valid JSON, an object, both parts present, then the
// fields. Parsing runs with exceptions off, so malformed text shows up as a discarded value.
engine::Result<LoginInfo> parseLoginInfo(std::string_view text) {
    Json json = Json::parse(text.begin(), text.end(), nullptr, false);
    if (json.is_discarded()) return engine::Error{"the login reply is not JSON"};
    if (!json.is_object()) return engine::Error{"the login reply is not a JSON object"};
    // Done before any field is read, so an absent or null part is reported by name. For example
    // {"accountDto":{}} fails with a message ending in "configDto".
    for (const char* part : {"accountDto", "configDto"}) {
        auto it = json.find(part);
        if (it == json.end() || !it->is_object())
            return engine::Error{std::string("the login reply has no object ") + part};
    }
    // Filled locally, so when a field throws halfway the partly read reply is discarded and the
    // caller receives only the error.
    LoginInfo info;
    try {
        fromJson(json, info);
    } catch (const json_fields::JsonFieldError& e) {
        return engine::Error{std::string("the login reply is unreadable: ") + e.what()};
    }
    return info;
}

}  // namespace catmerge
