// SPDX-License-Identifier: MIT
// The reward engine: weighted picks over the design tables, scaled by the
// player's balances.
//
// A reward record lists candidate weight records. A candidate's weight is its
// base weight times the factor of every weight rule that matches the current
// balances (the rules multiply); its amount is the default value (or a random
// integer of its range) times the factor of the last matching amount rule (the
// rules replace each other). A rule matches at its row of the highest threshold
// reached, scanning from the last row to the first; thresholds are in units of
// the record's attenuation_reference. A rate record rolls a multiplier the same
// way. Everything is single-precision float except rate rows and multipliers.
//
// The engine reads balances through a function given at construction, so that
// it runs against the game state store (DataPresenter::getItemAmount) or a test
// double alike; it keeps a reference to the tables, which must outlive it. The
// random source is Utils::RandomRange: seed it with Utils::SetSeed to repeat.
//
// Faults of the design tables surface as TableFault (an unknown reward or
// weight record); a conversion chain that comes back to an item already on
// the way (reward_convert loops) is cut and reported as a TableFault too,
// instead of recursing without end.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/app/config_mgr.h"
#include "framework/state/items.h"

namespace catmerge {

class RewardRolls {
public:
    using BalanceFn = std::function<float(int type)>;

    RewardRolls(const DesignTables& tables, BalanceFn balance);

    // Position of the picked entry (running sums against a draw from 1 to the
    // total), or -1 when the total is 0. Never picks an entry of weight 0.
    static int randomByWeight(const std::vector<WeightItem>& list);

    // Effective weight of a weight record, truncated toward zero.
    int getWeightById(std::string_view id, float distributeAmount) const;
    // Amount factor of a weight record (1 without amount rules).
    float calcAttenuation(std::string_view weightId, float distributeAmount) const;
    // `item` with its amount set.
    Item calcRewardItemAmount(Item item, float distributeAmount) const;
    // Drawn items without amounts; count 0 takes the count from the record.
    std::vector<Item> calcRandomItems(std::string_view rewardId, int count, bool isDuplicate) const;
    std::vector<Item> calcRandomItems(std::string_view rewardId, bool isDuplicate) const {
        return calcRandomItems(rewardId, 0, isDuplicate);
    }
    // Drawn items with amounts; items whose amount is 0 are dropped, and each
    // item is scaled as if the earlier ones of its type were already credited.
    std::vector<Item> calcRewardItemWithAmount(std::string_view rewardId) const;
    // The final items after following reward_convert of each item record.
    std::vector<Item> convertRandomItemToConfirmItem(const Item& item) const;
    // Multiplier rolled from a rate record on the balance of `type`; 1 when the
    // record is absent or nothing can be picked.
    double calcRate(int type, std::string_view id) const;
    // Weight of one rate row: the factor of its highest threshold reached,
    // truncated; 0 when no row is reached.
    int getRateWeight(const std::vector<std::array<double, 2>>& list, int type, double reference) const;
    // One pick over a reward record, weights of 0 kept in place: `tag` gets the
    // picked position; the item has the weight record's type and amount 1.
    std::optional<Item> calcPuzzleRandomly(std::string_view id, int& tag) const;
    // Item types of a reward record's candidates, in order.
    std::vector<int> RewardAllItems(std::string_view id) const;
    // 1 when the first weight record of `type` wins a pick against the record
    // named by the constant "None", else 0.
    int calcPuzzleCountByType(int type) const;
    // Amount of one weight record as an item of type 0 (factor truncated).
    float generateRandomAmountByType(std::string_view id) const;
    static ItemClass getItemClass(int) { return ItemClass::NONE; }

    // The single pick of the cat economy and the generator: one entry per
    // candidate of the reward record with its effective weight (0 kept), so
    // the result is a position in weight_list, or -1.
    int pickFromReward(std::string_view rewardId) const;
    // Those entries.
    std::vector<WeightItem> rewardWeights(std::string_view rewardId) const;

    const DesignTables& tables() const { return m_tables; }

private:
    int effectiveWeight(const WeightConfig& w, float distributeAmount) const;
    float balance(int type) const { return m_balance ? m_balance(type) : 0.0f; }
    std::vector<Item> convert(const Item& item, std::vector<std::string>& path) const;

    const DesignTables& m_tables;
    BalanceFn m_balance;
};

// The rolls on the app root's design tables and state store balances; nullopt
// when there is no live app root, or it lacks either service. Use it at once:
// it refers to the app root's tables.
std::optional<RewardRolls> appRewardRolls();

}  // namespace catmerge
