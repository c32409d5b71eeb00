// SPDX-License-Identifier: MIT
// The kinds of event carried by the game's bus. The numbers are stored and
// logged, so members keep their values; the spellings are the game's own.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace catmerge {

enum class EventType : std::int32_t {
    EV_BATTLE_LEVEL_START = 0,
    EV_BATTLE_EXEC_REPLNEISH = 1,
    EV_BATTLE_BILLBOARD_CHANGE = 2,
    EV_BATTLE_CAT_COMBINED = 3,
    EV_BATTLE_START_DRAG_CAT = 4,
    EV_BATTLE_END_DRAG_CAT = 5,
    EV_BATTLE_EXEC_ADD_SEAT = 6,
    EV_BATTLE_EXEC_OPEN_BOX = 7,
    EV_BATTLE_EXEC_AUTO_COMBINE = 8,
    EV_BATTLE_EXEC_DOUBLE_REWARD = 9,
    EV_BATTLE_EXEC_FAST_BUY_CAT = 10,
    EV_BATTLE_DO_REWARD_FLYEFF = 11,
    EV_EXCHANGE_REWARD_FLYEFF = 12,
    EV_BUY_CAT_SUCCESS = 13,
    EV_BATTLE_EFF_ATTACK_BOSS = 14,
    EV_BATTLE_EFF_COLLECT_ENERGY = 15,
    EV_REWARD_BOSS = 16,
    EV_REWARD_QIPAN = 17,
    EV_REWARD_GIFT_EGG = 18,
    EV_REWARD_MONSTER = 19,
    EV_BATTLE_PERK = 20,
    EV_BATTLE_DO_PERK_EFF_1 = 21,
    EV_BATTLE_DO_PERK_EFF_2 = 22,
    EV_BATTLE_DO_PERK_EFF_3 = 23,
    EV_BATTLE_DO_PERK_EFF_4 = 24,
    EV_BATTLE_EFF_GENERATE_PERK = 25,
    EV_BATTLE_EFF_GENERATE_CARRIGAGE = 26,
    EV_BATTLE_EFF_BLOCK_EXPLOSE = 27,
    EV_BATTLE_DO_OPEN_ACHIEVE2 = 28,
    EV_REWARD = 29,
    EV_GOLD_CHANGE = 30,
    EV_MONEY_CHANGE = 31,
    EV_CATCOIN_CHANGE = 32,
    EV_AUDIO_SETTING_CHANGE = 33,
    EV_DIALOG_OPEN = 34,
    EV_DIALOG_CLOSE = 35,
    EV_BATTLE_REPORT = 36,
    EV_AD_FINISH = 37,
    EV_RETRY_LEVEL = 38,
    EV_AD_LOAD_OVERTIME = 39,
    EV_AUDIT = 40,
    EV_REDEEMING_GAME = 41,
    EV_REDEEMING_FIGURE = 42,
    EV_SIGNED = 43,
    EV_REDEEM = 44,
    EV_LANGUAGE_CHANGE = 45,
    EV_CLOSE_LOAD = 46,
    EV_GUIDE_CLICK = 47,
    EV_REFRESH_SHOOT = 48,
    EV_GUIDE_NEXT = 49,
    EV_CLICK_MAIN_BUY = 50,
    EV_CLICK_REFRESH = 51,
};

inline constexpr int kEventTypeCount = 52;

// The member's name ("EV_GOLD_CHANGE"); "" for a number outside the enumeration.
std::string_view eventTypeName(EventType type);
// By name or by decimal number; nullopt for anything that is no member.
std::optional<EventType> parseEventType(std::string_view nameOrNumber);

}  // namespace catmerge
