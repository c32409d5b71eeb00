// SPDX-License-Identifier: MIT
#include "game/board/data_presenter_cat.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "common/process_state.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "framework/app/config_mgr.h"
#include "framework/app/player.h"
#include "framework/node/event_type.h"
#include "framework/node/gnode.h"
#include "framework/node/utils.h"
#include "framework/state/data_presenter.h"
#include "framework/state/items.h"
#include "framework/state/reward_rolls.h"

namespace catmerge {

// Both fields are shared by every store in the process. initExtense overwrites them from the
// preferences each time a store is created.
std::int64_t DataPresenter_ConbineCat::mCatCoin = 0;
std::int32_t DataPresenter_ConbineCat::mSeatCount = DataPresenter_ConbineCat::kMinSeats;

// Registers the static state with a reset, a function that dirties both fields and a check that
// they are back at their start values. A new static field has to be added to all three to be
// covered.
CATMERGE_PROCESS_STATE_PROBED(
    DataPresenter_ConbineCat, StateLayer::Game, [] { DataPresenter_ConbineCat::resetForTests(); },
    [] {
        DataPresenter_ConbineCat::mCatCoin = 5;
        DataPresenter_ConbineCat::mSeatCount = DataPresenter_ConbineCat::kMinSeats + 1;
    },
    [] {
        return DataPresenter_ConbineCat::mCatCoin == 0 &&
               DataPresenter_ConbineCat::mSeatCount == DataPresenter_ConbineCat::kMinSeats;
    });

// Every state store loads the board's records when it is made.
[[maybe_unused]] const bool kStoreExtended = DataPresenter::AddStoreExtension(&DataPresenter_ConbineCat::initExtense);

namespace {

// Looked up on each use and not kept, so the code follows a change of the current preferences.
engine::Prefs& prefs() { return engine::Prefs::current(); }

// These keys name saved records ("Seat_0", "CatPrice7"); changing their form would leave the
// existing records unread.
std::string seatKey(int id) { return "Seat_" + std::to_string(id); }
std::string priceKey(int level) { return "CatPrice" + std::to_string(level); }

const DesignTables& tables() {
    // Throws when no tables are loaded, so callers can use the reference without a test.
    Player* root = Player::getInstance();
    if (!root || !root->configMgr) throw TableFault("cat economy: no design tables loaded");
    return *root->configMgr;
}

// default_val of a weight record as a 64-bit integer; a record without a
// whole-number value is a table fault.
std::int64_t weightValue64(std::string_view weightId) {
    const WeightConfig& w = tables().getWeightConfById(weightId);
    // A missing default_val becomes empty text, which parseInt64 rejects, so a missing and a
    // malformed value end in the same fault.
    auto v = DataPresenter_ConbineCat::parseInt64(w.default_val.value_or(""));
    if (!v) throw TableFault("weight record " + std::string(weightId) + ": default_val is not a whole number");
    return *v;
}

// Index of the picked candidate of a reward record, or -1.
int rollReward(std::string_view rewardId) {
    auto rolls = appRewardRolls();
    if (!rolls) throw TableFault("cat economy: no design tables loaded");
    // The index refers to the record's weight_list. Callers must handle -1 before they pass it to
    // pickedWeight().
    return rolls->pickFromReward(rewardId);
}

const WeightConfig& pickedWeight(std::string_view rewardId, int index) {
    const RewardConf& reward = tables().getRewardConfById(rewardId);
    // index must not be negative: -1 would turn into a huge unsigned number and at() would throw.
    return tables().getWeightConfById(reward.weight_list.at(static_cast<std::size_t>(index)));
}

std::int64_t saturatingAdd(std::int64_t a, std::int64_t b) {
    std::int64_t r;
    // A sum can overflow only when both numbers have the same sign, so the sign of b tells which
    // limit was crossed: the maximum plus 1 stays at the maximum.
    if (__builtin_add_overflow(a, b, &r))
        return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    return r;
}

}  // namespace

std::optional<std::int64_t> DataPresenter_ConbineCat::parseInt64(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::int64_t v = 0;
    // from_chars stops at the first character that does not fit and takes no leading space or plus
    // sign. "12a" reads 12 but ends before the text does, so it is rejected; a number beyond 64
    // bits is rejected through ec.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return v;
}

void DataPresenter_ConbineCat::initExtense(DataPresenter& presenter) {
    (void)presenter;
    std::string text = prefs().GetString("CatCoin", "");
    // A balance that was never saved becomes "0" here, so only a damaged text reaches the error
    // below.
    if (text.empty()) text = "0";
    auto coin = parseInt64(text);
    if (!coin) engine::Log::error("CatCoin: stored text is not a whole number, read as 0");
    mCatCoin = coin.value_or(0);
    mSeatCount = prefs().GetInt("SeatCount", 0);
    // Any count below 10, including the 0 of a missing entry, becomes 9. A stored 12 stays and a
    // stored 20 is cut to 16.
    if (mSeatCount < 10) mSeatCount = kMinSeats;
    if (mSeatCount > kMaxSeats) mSeatCount = kMaxSeats;
}

std::int64_t DataPresenter_ConbineCat::GetCatCoin(DataPresenter& presenter) {
    (void)presenter;
    return mCatCoin;
}

void DataPresenter_ConbineCat::AddCatCoin(DataPresenter& presenter, std::int64_t val) {
    (void)presenter;
    // The order matters: the balance changes first, then the preferences, then the event goes out,
    // because listeners such as the coin display read the balance back while they handle it.
    mCatCoin = saturatingAdd(mCatCoin, val);
    prefs().SetString("CatCoin", std::to_string(mCatCoin));
    GNode::pushEv(EventType::EV_CATCOIN_CHANGE);
}

void DataPresenter_ConbineCat::SaveGeneratorData(DataPresenter&, const std::string& data) {
    prefs().SetString("GeneratorData", data);
}

std::string DataPresenter_ConbineCat::LoadGeneratorData(DataPresenter&) {
    return prefs().GetString("GeneratorData", "");
}

void DataPresenter_ConbineCat::SaveSeatData(DataPresenter&, int id, const std::string& data) {
    prefs().SetString(seatKey(id), data);
}

std::string DataPresenter_ConbineCat::LoadSeatData(DataPresenter&, int id) {
    return prefs().GetString(seatKey(id), "");
}

void DataPresenter_ConbineCat::AddSeat(DataPresenter&) {
    // No upper limit is applied here. GameModule calls this only while the board shows fewer than
    // kMaxSeats cells, and clamps the count when it uses it.
    mSeatCount += 1;
    prefs().SetInt("SeatCount", mSeatCount);
}

std::int32_t DataPresenter_ConbineCat::GetSeat(DataPresenter&) { return mSeatCount; }

void DataPresenter_ConbineCat::resetForTests() {
    // Only the memory is reset. Preferences are not touched, so the next store created would load
    // them again.
    mCatCoin = 0;
    mSeatCount = kMinSeats;
}

// ---- DataPresenter: the cat economy ----

std::int64_t DataPresenter::GetCatProduce(int level) const {
    // Two lookups: the level gives the cat record, whose produce_coin names the weight record that
    // holds the amount.
    return weightValue64(tables().GetCatConfByLevel(level).produce_coin);
}

std::int64_t DataPresenter::GetCatMergeCoin(int level) const {
    return weightValue64(tables().GetCatConfByLevel(level).merge_coin);
}

std::int64_t DataPresenter::GetCatPrice(int level) const {
    // A price saved by UpdateCatPrice takes precedence over the table, which supplies only the
    // first price of a level.
    std::string text = prefs().GetString(priceKey(level), "");
    if (!text.empty()) {
        if (auto v = DataPresenter_ConbineCat::parseInt64(text)) return *v;
        engine::Log::error(priceKey(level) + ": stored price is not a whole number, the first price applies");
    }
    return weightValue64(tables().GetCatConfByLevel(level).price);
}

std::int64_t DataPresenter::UpdateCatPrice(int level) {
    // Each purchase raises the price by 22 percent, cut to a whole number: 10 becomes 12 (12.2),
    // then 14 (14.64).
    const double raised = std::trunc(static_cast<double>(GetCatPrice(level)) * 1.22);
    // Converting a double beyond the 64-bit range is undefined, so anything from 9.2e18, just
    // below the limit, becomes the maximum instead.
    const std::int64_t next =
        raised >= 9.2e18 ? std::numeric_limits<std::int64_t>::max() : static_cast<std::int64_t>(raised);
    prefs().SetString(priceKey(level), std::to_string(next));
    return GetCatPrice(level);
}

std::int32_t DataPresenter::GetBornCatLevel(int maxLevel) const {
    const int picked = rollReward("s300002");
    // This is the level when nothing is picked. Otherwise the first number of the picked record is
    // the distance below maxLevel: 9 with a distance of 3 gives 6. An empty board passes 0, and
    // any result under 1 becomes 1.
    int result = maxLevel - 2;
    if (picked >= 0) {
        const auto& vals = pickedWeight("s300002", picked).default_val_list;
        result = maxLevel - (vals.empty() ? 0 : vals.front());
    }
    return result < 1 ? 1 : result;
}

std::int32_t DataPresenter::GetRefreshType() const {
    const int picked = rollReward("s300003");
    if (picked < 0) return ItemType::BOX;
    return pickedWeight("s300003", picked).type;
}

float DataPresenter::GetOfflineMulti() const {
    const int picked = rollReward("s300004");
    // A multiplier of 0 makes GetOfflineReward pay nothing.
    if (picked < 0) return 0.0f;
    const std::string text = pickedWeight("s300004", picked).default_val.value_or("0");
    float v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc{}) {
        engine::Log::error("weight record of s300004: offline multiplier is not a number, read as 0");
        return 0.0f;
    }
    return v;
}

std::int64_t DataPresenter::GetCatCoinSpeedPerSec(const std::vector<int>& levels, int intervalSec) const {
    // Also keeps the division below from dividing by zero.
    if (intervalSec <= 0) return 0;
    std::int64_t sum = 0;
    // Summed first and divided once, so fractions are not lost per cat: three cats of 2 coins over
    // 3 seconds give 2 per second, where dividing each would give 0.
    for (int level : levels) sum = saturatingAdd(sum, GetCatProduce(level));
    return sum / intervalSec;
}

std::int64_t DataPresenter::GetOfflineReward(const std::vector<int>& levels, int intervalSec, int offlineSec) const {
    if (offlineSec <= 0) return 0;
    const std::int64_t perSec = GetCatCoinSpeedPerSec(levels, intervalSec);
    std::int64_t x = 0;
    // A product beyond 64 bits is held at the maximum instead of wrapping to a negative reward.
    if (__builtin_mul_overflow(perSec, static_cast<std::int64_t>(offlineSec), &x))
        x = std::numeric_limits<std::int64_t>::max();
    // The multiplication is done in float, which has 24 bits of precision, so large rewards are
    // rounded: 16777217 at a multiplier of 1 pays 16777216.
    const float product = GetOfflineMulti() * static_cast<float>(x);
    // Written as a negated test so that NaN, which is not greater than 0, also pays nothing.
    if (!(product > 0)) return 0;
    if (product >= 9.2e18f) return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(product);
}

std::string DataPresenter::GetCatCoinSpeed(const std::vector<int>& levels, int intervalSec) const {
    return Utils::FormatCatCoin(GetCatCoinSpeedPerSec(levels, intervalSec)) + "/s";
}

}  // namespace catmerge
