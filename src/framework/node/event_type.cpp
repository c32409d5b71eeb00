// SPDX-License-Identifier: MIT
#include "framework/node/event_type.h"

#include <array>
#include <charconv>

namespace catmerge {

namespace {
// Translates event kinds to their spellings and back through one table indexed by the enum's
// number. The order of the entries must match the values in the header, because both directions
// rely on it: a name out of place would be printed for, and parsed as, the wrong kind. Too many
// names fail to compile, but too few leave empty entries at the end.
constexpr std::array<std::string_view, kEventTypeCount> kNames = {
    "EV_BATTLE_LEVEL_START",
    "EV_BATTLE_EXEC_REPLNEISH",
    "EV_BATTLE_BILLBOARD_CHANGE",
    "EV_BATTLE_CAT_COMBINED",
    "EV_BATTLE_START_DRAG_CAT",
    "EV_BATTLE_END_DRAG_CAT",
    "EV_BATTLE_EXEC_ADD_SEAT",
    "EV_BATTLE_EXEC_OPEN_BOX",
    "EV_BATTLE_EXEC_AUTO_COMBINE",
    "EV_BATTLE_EXEC_DOUBLE_REWARD",
    "EV_BATTLE_EXEC_FAST_BUY_CAT",
    "EV_BATTLE_DO_REWARD_FLYEFF",
    "EV_EXCHANGE_REWARD_FLYEFF",
    "EV_BUY_CAT_SUCCESS",
    "EV_BATTLE_EFF_ATTACK_BOSS",
    "EV_BATTLE_EFF_COLLECT_ENERGY",
    "EV_REWARD_BOSS",
    "EV_REWARD_QIPAN",
    "EV_REWARD_GIFT_EGG",
    "EV_REWARD_MONSTER",
    "EV_BATTLE_PERK",
    "EV_BATTLE_DO_PERK_EFF_1",
    "EV_BATTLE_DO_PERK_EFF_2",
    "EV_BATTLE_DO_PERK_EFF_3",
    "EV_BATTLE_DO_PERK_EFF_4",
    "EV_BATTLE_EFF_GENERATE_PERK",
    "EV_BATTLE_EFF_GENERATE_CARRIGAGE",
    "EV_BATTLE_EFF_BLOCK_EXPLOSE",
    "EV_BATTLE_DO_OPEN_ACHIEVE2",
    "EV_REWARD",
    "EV_GOLD_CHANGE",
    "EV_MONEY_CHANGE",
    "EV_CATCOIN_CHANGE",
    "EV_AUDIO_SETTING_CHANGE",
    "EV_DIALOG_OPEN",
    "EV_DIALOG_CLOSE",
    "EV_BATTLE_REPORT",
    "EV_AD_FINISH",
    "EV_RETRY_LEVEL",
    "EV_AD_LOAD_OVERTIME",
    "EV_AUDIT",
    "EV_REDEEMING_GAME",
    "EV_REDEEMING_FIGURE",
    "EV_SIGNED",
    "EV_REDEEM",
    "EV_LANGUAGE_CHANGE",
    "EV_CLOSE_LOAD",
    "EV_GUIDE_CLICK",
    "EV_REFRESH_SHOOT",
    "EV_GUIDE_NEXT",
    "EV_CLICK_MAIN_BUY",
    "EV_CLICK_REFRESH",
};
}  // namespace

std::string_view eventTypeName(EventType type) {
    const auto i = static_cast<std::int32_t>(type);
    // The range is checked before the index is formed, since a cast can produce a number that is
    // no member: 51 gives "EV_CLICK_REFRESH", 52 and -1 give an empty view.
    return i >= 0 && i < kEventTypeCount ? kNames[static_cast<std::size_t>(i)] : std::string_view{};
}

std::optional<EventType> parseEventType(std::string_view nameOrNumber) {
    std::int32_t n = -1;
    const char* first = nameOrNumber.data();
    const char* last = first + nameOrNumber.size();
    // The number must use up the whole text. "30" gives EV_GOLD_CHANGE, while "30x" falls through
    // to the name search and matches nothing.
    if (auto [ptr, ec] = std::from_chars(first, last, n); ec == std::errc() && ptr == last && !nameOrNumber.empty()) {
        if (n >= 0 && n < kEventTypeCount) return static_cast<EventType>(n);
        return std::nullopt;
    }
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == nameOrNumber) return static_cast<EventType>(i);
    return std::nullopt;
}

}  // namespace catmerge
