// SPDX-License-Identifier: MIT
#include "framework/state/reward_rolls.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "framework/app/player.h"
#include "framework/node/utils.h"
#include "framework/state/data_presenter.h"

namespace catmerge {

namespace {

// Truncation toward zero into an int, saturating instead of overflowing.
int truncToInt(double v) {
    // NaN is the one value unequal to itself; it becomes 0.
    if (!(v == v)) return 0;
    // Casting a double outside the int range is undefined behaviour, so both ends are clamped
    // before the cast.
    if (v >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (v <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

// The factor of the row of the highest threshold reached, scanning from the
// last row to the first; nullopt when no row is reached.
template <class F>
std::optional<F> rowFactor(const std::vector<std::array<F, 2>>& rows, F balance, F reference) {
    // The first hit wins, so the rows must be in ascending order of threshold. With rows {0, 1}
    // and {10, 0.5} and reference 100, a balance of 1500 reaches 10 * 100 and gives 0.5, while 300
    // falls back to the first row and gives 1.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        if (balance >= (*it)[0] * reference) return (*it)[1];
    }
    // No row reached differs from a factor of 0: the attenuation callers keep their current
    // factor, while getRateWeight turns it into weight 0.
    return std::nullopt;
}

}  // namespace

// An empty balance function is accepted; every balance then reads as 0.
RewardRolls::RewardRolls(const DesignTables& tables, BalanceFn balance)
    : m_tables(tables), m_balance(std::move(balance)) {}

int RewardRolls::randomByWeight(const std::vector<WeightItem>& list) {
    std::int64_t total = 0;
    // Negative weights count as 0 here and in the running sum below, which must agree. The 64-bit
    // total keeps many large int weights from overflowing.
    for (const WeightItem& e : list) total += std::max(e.w, 0);
    if (total <= 0) return -1;
    std::int64_t r;
    if (total <= std::numeric_limits<int>::max()) {
        r = Utils::RandomRange(1, static_cast<int>(total));
    } else {
        // RandomRange takes ints, so a larger total uses the raw generator: the remainder is 0 to
        // total - 1, shifted to 1 to total.
        r = 1 + static_cast<std::int64_t>(Utils::random()() % static_cast<std::uint64_t>(total));
    }
    std::int64_t sum = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        sum += std::max(list[i].w, 0);
        // With weights 3, 0, 2 the draws 1 to 3 pick position 0 and 4 to 5 pick position 2.
        // Drawing from 1 rather than 0 is what keeps a leading entry of weight 0 from being
        // picked.
        if (sum >= r) return static_cast<int>(i);
    }
    return -1;
}

int RewardRolls::getWeightById(std::string_view id, float distributeAmount) const {
    return effectiveWeight(m_tables.getWeightConfById(id), distributeAmount);
}

int RewardRolls::effectiveWeight(const WeightConfig& w, float distributeAmount) const {
    const float reference = static_cast<float>(w.attenuation_reference);
    float f = 1.0f;
    for (const AttenuationConfig& rule : w.weight_attenuation) {
        const float b = balance(rule.type) + distributeAmount;
        // Factors accumulate, and a rule with no row reached changes nothing. Base weight 50 with
        // factors 0.5 and 0.25 gives 6.25, truncated to 6; base weight 3 would give 0 and rule the
        // record out.
        if (auto factor = rowFactor<float>(rule.val, b, reference)) f *= *factor;
    }
    return truncToInt(static_cast<double>(f * static_cast<float>(w.weight)));
}

float RewardRolls::calcAttenuation(std::string_view weightId, float distributeAmount) const {
    const WeightConfig& w = m_tables.getWeightConfById(weightId);
    const float reference = static_cast<float>(w.attenuation_reference);
    float f = 1.0f;
    for (const AttenuationConfig& rule : w.attenuation) {
        const float b = balance(rule.type) + distributeAmount;
        // Assignment, not multiplication: factors 0.5 then 0.25 leave 0.25, so rule order matters.
        // A later rule with no row reached keeps the earlier factor.
        if (auto factor = rowFactor<float>(rule.val, b, reference)) f = *factor;
    }
    return f;
}

Item RewardRolls::calcRewardItemAmount(Item item, float distributeAmount) const {
    // A record whose weight has dropped to 0 at this balance pays nothing, and no random base is
    // drawn for it.
    if (getWeightById(item.wid, distributeAmount) == 0) {
        item.amount = 0;
        return item;
    }
    const WeightConfig& w = m_tables.getWeightConfById(item.wid);
    float base = 0;
    const std::vector<int>& values = w.default_val_list;
    // Two or more values are a range given by the first two, one is a fixed amount, and none
    // leaves the base at 0.
    if (values.size() >= 2) {
        base = static_cast<float>(Utils::RandomRange(values[0], values[1]));
    } else if (!values.empty()) {
        base = static_cast<float>(values[0]);
    }
    float factor = calcAttenuation(item.wid, distributeAmount);
    // Types other than gold and money get a whole-number factor: 2.75 on a base of 4 gives 8, and
    // any factor between 0 and 1 gives 0.
    if (item.type != ItemType::GOLD && item.type != ItemType::MONEY) factor = std::trunc(factor);
    item.amount = factor * base;
    return item;
}

std::vector<Item> RewardRolls::calcRandomItems(std::string_view rewardId, int count, bool isDuplicate) const {
    const RewardConf& reward = m_tables.getRewardConfById(rewardId);
    const auto& all = m_tables.getRewardCandidates(rewardId);
    std::vector<const DesignTables::Candidate*> candidates;
    std::vector<WeightItem> weights;
    candidates.reserve(all.size());
    weights.reserve(all.size());
    for (const auto& c : all) {
        int weight = effectiveWeight(*c.weight, 0);
        // Dropped entries make positions here differ from those in the reward record; they index
        // the two filtered vectors only.
        if (weight == 0) continue;
        weights.push_back(WeightItem{weight, static_cast<int>(candidates.size())});
        candidates.push_back(&c);
    }
    // Only an exact 0 asks the record for its count; a negative count draws nothing.
    if (count == 0) {
        if (reward.count.size() >= 2) {
            count = Utils::RandomRange(reward.count[0], reward.count[1]);
        } else if (reward.count.size() == 1) {
            count = reward.count[0];
        }
    }
    std::vector<Item> drawn;
    while (!candidates.empty() && static_cast<int>(drawn.size()) < count) {
        int pos = randomByWeight(weights);
        // Entries with negative weights pass the filter above but cannot be picked, so this ends
        // the loop when only those remain.
        if (pos < 0) break;
        const DesignTables::Candidate& c = *candidates[static_cast<std::size_t>(pos)];
        Item item;
        item.wid = c.weight->id;
        item.iId = c.weight->itemid;
        // The item record's type takes precedence; the weight record's type is the fallback when
        // there is no item record.
        item.type = c.item ? c.item->type : c.weight->type;
        drawn.push_back(std::move(item));
        if (!isDuplicate) {
            // Both vectors lose the same position so that they stay parallel. Without duplicates
            // the result can be shorter than count once the candidates run out.
            candidates.erase(candidates.begin() + pos);
            weights.erase(weights.begin() + pos);
        }
    }
    return drawn;
}

std::vector<Item> RewardRolls::calcRewardItemWithAmount(std::string_view rewardId) const {
    // All picks are made first, on the current balances; the running totals below affect only the
    // amounts.
    std::vector<Item> drawn = calcRandomItems(rewardId, 0, true);
    std::vector<std::pair<int, float>> totals;
    std::vector<Item> out;
    out.reserve(drawn.size());
    for (Item& item : drawn) {
        auto it = std::find_if(totals.begin(), totals.end(), [&](const auto& t) { return t.first == item.type; });
        if (it == totals.end()) it = totals.insert(totals.end(), {item.type, 0.0f});
        // With a gold balance of 90 and a first gold item worth 20, the second gold item is scaled
        // at 110 and may reach a higher row.
        Item scored = calcRewardItemAmount(std::move(item), it->second);
        if (scored.amount == 0) continue;
        it->second += scored.amount;
        out.push_back(std::move(scored));
    }
    return out;
}

std::vector<Item> RewardRolls::convert(const Item& item, std::vector<std::string>& path) const {
    const ItemConfig* ic = m_tables.GetItemConfig(item.iId);
    if (!ic || !ic->reward_convert) return {item};
    // The path holds only the items being converted on the current branch, so the same item may
    // still turn up in sibling branches.
    if (std::find(path.begin(), path.end(), item.iId) != path.end())
        throw TableFault("config/item record \"" + item.iId + "\" converts back into itself");
    path.push_back(item.iId);
    std::vector<Item> drawn = calcRewardItemWithAmount(*ic->reward_convert);
    for (Item& d : drawn) {
        // An item that converts no further comes back as itself, which ends the recursion.
        std::vector<Item> sub = convert(d, path);
        if (!sub.empty()) d = std::move(sub.front());
    }
    // Removing the id lets later siblings convert the same item. A throw skips this, but the path
    // is local to the public entry point and is discarded with it.
    path.pop_back();
    return drawn;
}

std::vector<Item> RewardRolls::convertRandomItemToConfirmItem(const Item& item) const {
    std::vector<std::string> path;
    return convert(item, path);
}

int RewardRolls::getRateWeight(const std::vector<std::array<double, 2>>& list, int type, double reference) const {
    const double b = static_cast<double>(balance(type));
    if (auto weight = rowFactor<double>(list, b, reference)) return truncToInt(*weight);
    return 0;
}

double RewardRolls::calcRate(int type, std::string_view id) const {
    const RateConfig* rc = m_tables.getRateConfig(id);
    if (!rc) return 1.0;
    std::vector<WeightItem> weights;
    weights.reserve(rc->rate.size());
    for (std::size_t i = 0; i < rc->rate.size(); ++i) {
        // Each rate row has its own damping table, all read against the same balance and the
        // record's max. No row is skipped, so the picked position indexes rate directly.
        weights.push_back(
            WeightItem{getRateWeight(rc->rate[i].damping, type, static_cast<double>(rc->max)), static_cast<int>(i)});
    }
    int pos = randomByWeight(weights);
    return pos < 0 ? 1.0 : rc->rate[static_cast<std::size_t>(pos)].mul;
}

std::vector<WeightItem> RewardRolls::rewardWeights(std::string_view rewardId) const {
    const auto& candidates = m_tables.getRewardCandidates(rewardId);
    std::vector<WeightItem> entries;
    entries.reserve(candidates.size());
    // Entries of weight 0 are kept, unlike in calcRandomItems, so that a picked position stays
    // valid in the candidate list.
    for (std::size_t i = 0; i < candidates.size(); ++i)
        entries.push_back(WeightItem{effectiveWeight(*candidates[i].weight, 0), static_cast<int>(i)});
    return entries;
}

int RewardRolls::pickFromReward(std::string_view rewardId) const { return randomByWeight(rewardWeights(rewardId)); }

std::optional<Item> RewardRolls::calcPuzzleRandomly(std::string_view id, int& tag) const {
    const RewardConf& reward = m_tables.getRewardConfById(id);
    // The tag is written even when nothing can be picked, in which case it is -1.
    tag = randomByWeight(rewardWeights(id));
    if (tag < 0) return std::nullopt;
    const WeightConfig& w = m_tables.getWeightConfById(reward.weight_list[static_cast<std::size_t>(tag)]);
    Item item;
    item.wid = w.id;
    item.type = w.type;
    item.amount = 1;
    return item;
}

std::vector<int> RewardRolls::RewardAllItems(std::string_view id) const {
    const RewardConf& reward = m_tables.getRewardConfById(id);
    std::vector<int> types;
    types.reserve(reward.weight_list.size());
    // Types come straight from the weight records, with no regard to weights or balances; repeated
    // types stay repeated.
    for (const std::string& wid : reward.weight_list) types.push_back(m_tables.getWeightConfById(wid).type);
    return types;
}

int RewardRolls::calcPuzzleCountByType(int type) const {
    const WeightConfig* first = m_tables.getWeightConfByType(type);
    const ConstValueConfig* none = m_tables.getConstValueById("None");
    // A missing record enters with weight 0. Weights 30 and 70 return 1 in 30 of 100 draws; if
    // both are 0 the pick is -1 and the result 0.
    std::vector<WeightItem> entries{
        WeightItem{first ? getWeightById(first->id, 0) : 0, 0},
        WeightItem{none ? getWeightById(none->value, 0) : 0, 1},
    };
    return randomByWeight(entries) == 0 ? 1 : 0;
}

float RewardRolls::generateRandomAmountByType(std::string_view id) const {
    Item item;
    item.wid = std::string(id);
    return calcRewardItemAmount(std::move(item), 0).amount;
}

std::optional<RewardRolls> appRewardRolls() {
    Player* root = Player::getInstance();
    if (!root || !root->configMgr || !root->DataPstr) return std::nullopt;
    engine::Ref<DataPresenter> store = root->DataPstr;
    std::optional<RewardRolls> rolls;
    rolls.emplace(*root->configMgr, [store](int type) {
        DataPresenter* s = store.get();
        // Untracked types have no saved balance, so they read as 0 without asking the store.
        return s && ItemType::isTracked(type) ? s->getItemAmount(type) : 0.0f;
    });
    return rolls;
}

}  // namespace catmerge
