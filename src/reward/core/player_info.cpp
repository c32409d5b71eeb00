// SPDX-License-Identifier: MIT
#include "reward/core/player_info.h"

#include "common/json_fields.h"
#include "common/process_state.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "platform/bridge/platform_util.h"

namespace catmerge {

namespace {

using json_fields::read;
using json_fields::readAmount;

// Holds the last coin information in memory, keeps the task counters and the game level in the
// preferences, and announces changes through two multicasts. A coin reply travels from the
// registered request through OnCoinInfo into PlayerWithdrawInfo and on to scoreSyncListener;
// UpdateScore later patches that record and announces again. Counters can be named by type or by
// text, and both ways end at counterKey, whose empty result stops the call. A request has to be
// registered before InitUserScoreInfo can fetch anything.
constexpr std::string_view kCounterNames[] = {"game_level", "install", "ad_num", "invite"};
// Indexed by the number of NewcomerWelfareTaskType, like kCounterNames, so both tables must keep
// the order of the enumeration. Changing a key would lose the count already stored under it.
constexpr const char* kCounterKeys[] = {"NewcomerWelfareGame_level", "NewcomerWelfareInstall", "NewcomerWelfareAd_num",
                                        "NewcomerWelfareInvite"};

// Created on first use, so a registration made during static initialisation finds it ready.
PlayerInfo::CoinInfoRequest& coinInfoRequest() {
    static PlayerInfo::CoinInfoRequest request;
    return request;
}

std::optional<NewcomerWelfareTaskType> typeOfName(std::string_view name) {
    for (int i = 0; i < 4; ++i)
        if (kCounterNames[i] == name) return static_cast<NewcomerWelfareTaskType>(i);
    return std::nullopt;
}

}  // namespace

void fromJson(const Json& json, QZAdRebateCoinInfo& out) {
    readAmount(json, "coin", out.coin);
    read(json, "take", out.take);
    readAmount(json, "todayBonus", out.todayBonus);
    readAmount(json, "yesterdayBonus", out.yesterdayBonus);
    readAmount(json, "minAmount", out.minAmount);
    // The key is looked up exactly as spelled here, so it cannot be tidied without losing the
    // value.
    readAmount(json, "maxAmminAmountount", out.maxAmminAmountount);
    read(json, "rate", out.rate);
    read(json, "curTime", out.curTime);
    read(json, "isLocalZone", out.isLocalZone);
}

engine::Result<QZAdRebateCoinInfo> parseAdRebateCoinInfo(const Json& data) {
    if (!data.is_object()) return engine::Error{"the coin information is not a JSON object"};
    // Filled locally, so a member of the wrong type discards the whole record instead of handing
    // out a half-filled one.
    QZAdRebateCoinInfo info;
    try {
        fromJson(data, info);
    } catch (const json_fields::JsonFieldError& e) {
        return engine::Error{std::string("the coin information is unreadable: ") + e.what()};
    }
    return info;
}

std::string_view toString(NewcomerWelfareTaskType type) {
    auto i = static_cast<int>(type);
    return i >= 0 && i < 4 ? kCounterNames[i] : std::string_view{};
}

std::string_view PlayerInfo::counterKey(NewcomerWelfareTaskType type) {
    auto i = static_cast<int>(type);
    return i >= 0 && i < 4 ? std::string_view(kCounterKeys[i]) : std::string_view{};
}

// The record is stored before the announcement, so a listener that reads PlayerWithdrawInfo sees
// the new values. With take 0, todayBonus 2 and yesterdayBonus 3, the announced bonus is 5.
void PlayerInfo::OnCoinInfo(const QZAdRebateCoinInfo& info) {
    PlayerWithdrawInfo = info;
    scoreSyncListener(info.coin, info.shownBonus());
}

void PlayerInfo::SetCoinInfoRequest(CoinInfoRequest request) { coinInfoRequest() = std::move(request); }

void PlayerInfo::InitUserScoreInfo() {
    const CoinInfoRequest& request = coinInfoRequest();
    if (!request) {
        engine::Log::warning("PlayerInfo: no bonus-pool information request is registered");
        return;
    }
    // The callback captures nothing and OnCoinInfo is static, so the reply may come at any later
    // time.
    request([](const QZAdRebateCoinInfo& info) { OnCoinInfo(info); });
}

// Changes the coin and leaves the bonus as the record has it. Before the first reply there is no
// record: none is created, and the bonus is announced as 0.
void PlayerInfo::UpdateScore(double coinAmount) {
    double bonus = 0;
    if (PlayerWithdrawInfo) {
        PlayerWithdrawInfo->coin = coinAmount;
        bonus = PlayerWithdrawInfo->shownBonus();
    }
    scoreSyncListener(coinAmount, bonus);
}

// The bonus passed in is today's part. With yesterdayBonus 3 and take 0, a call with (10, 2)
// announces (10, 5); without a record it announces (10, 2).
void PlayerInfo::UpdateScore(double coinAmount, double bonus) {
    double shown = bonus;
    if (PlayerWithdrawInfo) {
        PlayerWithdrawInfo->coin = coinAmount;
        PlayerWithdrawInfo->todayBonus = bonus;
        shown = PlayerWithdrawInfo->shownBonus();
    }
    scoreSyncListener(coinAmount, shown);
}

void PlayerInfo::AddNewcomerWelfareData(NewcomerWelfareTaskType taskType, int count) {
    if (engine::Prefs::current().GetInt(kNewcomerWelfareGuideKey, 0) != 1) return;
    auto key = counterKey(taskType);
    if (key.empty()) return;
    auto& prefs = engine::Prefs::current();
    // Stored before the listeners are told, so one that reads the counter gets the new total.
    prefs.SetInt(key, prefs.GetInt(key, 0) + count);
    NewcomerWelfareDataListener(taskType, count);
}

int PlayerInfo::GetNewcomerWelfareData(NewcomerWelfareTaskType taskType) {
    auto key = counterKey(taskType);
    return key.empty() ? 0 : engine::Prefs::current().GetInt(key, 0);
}

int PlayerInfo::GetNewcomerWelfareData(std::string_view name) {
    auto type = typeOfName(name);
    return type ? GetNewcomerWelfareData(*type) : 0;
}

// Overwrites the counter whatever the guide state is, and tells no listener, unlike
// AddNewcomerWelfareData. Returns the stored count, or 0 for a type outside the four.
int PlayerInfo::SetNewcomerWelfareData(NewcomerWelfareTaskType taskType, int count) {
    auto key = counterKey(taskType);
    if (key.empty()) return 0;
    engine::Prefs::current().SetInt(key, count);
    return count;
}

int PlayerInfo::SetNewcomerWelfareData(std::string_view name, int count) {
    auto type = typeOfName(name);
    return type ? SetNewcomerWelfareData(*type, count) : 0;
}

void PlayerInfo::CheckInstalledCount(const std::vector<InstallItem>& withdrawItems) {
    if (withdrawItems.empty()) return;
    int count = 0;
    // An invited item counts without asking the platform, and an item that is both invited and
    // installed counts once.
    for (const InstallItem& item : withdrawItems)
        if (item.invitedType != 0 || PlatformUtil::GetInstance().IsInstalled(item.pkgName)) ++count;
    int counter = GetNewcomerWelfareData(NewcomerWelfareTaskType::install);
    // With 5 items found and a counter of 3, 2 are added. A lower count, as after an uninstall,
    // leaves the counter alone. While the campaign is not running the addition is dropped, and a
    // later check finds the same difference again.
    if (count > counter) AddNewcomerWelfareData(NewcomerWelfareTaskType::install, count - counter);
}

int PlayerInfo::GameLevel() { return engine::Prefs::current().GetInt(kGameLevelKey, 0); }

void PlayerInfo::SetGameLevel(int level) { engine::Prefs::current().SetInt(kGameLevelKey, level); }

// Clears the in-memory state; the registered request and the stored preferences stay.
void PlayerInfo::ResetForTests() {
    scoreSyncListener.clear();
    NewcomerWelfareDataListener.clear();
    PlayerWithdrawInfo.reset();
}

// The three functions reset the state, fill it, and tell whether it is empty. A static member
// added to PlayerInfo needs a place in each of them.
CATMERGE_PROCESS_STATE_PROBED(
    PlayerInfo, StateLayer::Reward, [] { PlayerInfo::ResetForTests(); },
    [] {
        PlayerInfo::scoreSyncListener.add([](double, double) {});
        PlayerInfo::NewcomerWelfareDataListener.add([](NewcomerWelfareTaskType, int) {});
        PlayerInfo::PlayerWithdrawInfo.emplace();
    },
    [] {
        return PlayerInfo::scoreSyncListener.empty() && PlayerInfo::NewcomerWelfareDataListener.empty() &&
               !PlayerInfo::PlayerWithdrawInfo;
    });

}  // namespace catmerge
