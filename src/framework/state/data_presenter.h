// SPDX-License-Identifier: MIT
// The game state store: item balances, switches, first-time flags, skill timers,
// sign-in and timed-chest state, tutorial step, counters and the local withdraw
// history, one preferences key per value.
//
// The store is a node on the app root's object. Its creation step (Awake) reads
// every key into fields, and it takes the place of the node's own creation step,
// so onCreated never runs for it; the app root reads the review flag in its own
// creation step and must therefore be added after the store. Getters answer
// from the fields; every setter writes its key at once (the preferences store
// makes the frame's writes durable at its end).
//
// Encodings: flags are ints 0/1; on/off switches are ints 1 on / 2 off and any
// other value (a missing key included) reads as on; 64-bit numbers are decimal
// texts; float balances and counters are floats; lists are JSON texts.
//
// A stored value that cannot be read (a "levelDate" that is not a decimal
// integer, a "userChooseGame" that is not a JSON array of games, a key of the
// wrong type) does not stop the load: that one field takes its default, an error
// naming the key goes to the log, and every other key loads as usual. The stored
// text is left as it is until its setter writes a new value.
//
// The gold and money setters push EV_GOLD_CHANGE / EV_MONEY_CHANGE with a
// ValueChange; the switch setters push EV_AUDIO_SETTING_CHANGE.
//
// Stores of a subsystem above keep their own records beside this one (the
// board's cat coins and seats) and load when a state store is made: each
// registers its loader with AddStoreExtension once, during static
// initialisation, in the file that defines it. The loaders run in the order
// they were registered, after the store's own keys.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "framework/node/gnode.h"
#include "framework/state/support_game.h"
#include "platform/ads/ab_type.h"

namespace catmerge {

class DataPresenter : public GNode {
public:
    using StoreExtension = void (*)(DataPresenter&);
    // Returns true, so that it can initialise a namespace-scope constant.
    static bool AddStoreExtension(StoreExtension load);

    // The store's creation step: loads every key, then the extensions
    // (replaces the node's onCreated).
    void Awake() override;
    // Copies the vibrate switch to the app root and subscribes scoreSyncHandler
    // to the reward layer's coin sync, once per store.
    void lifeBegin() override;

    // The reward layer's coin-sync handler: "item_" is removed from the code
    // wherever it occurs and the rest, a decimal item type, is credited with
    // AddItemDataByType; a code whose rest is not a whole number is ignored.
    void scoreSyncHandler(const std::string& coinSysCode, float amount);

    // ---- balances (the tracked types of ItemType::GetAll) ----
    // An untracked type is an error: logged, and 0 is returned.
    float getItemAmount(int type) const;
    float GetGold() const;
    float GetMoney() const;
    // Adds the amount truncated toward zero to a whole number.
    void AddGold(float gold);
    // Never below 0.
    void costGold(float gold);
    void SetGold(float gold);
    // Adds the exact amount.
    void AddMoney(float money);
    void SetMoney(float money);
    // The one entry through which rewards of any type are credited: gold and money
    // through their setters, other tracked types truncated and silently, untracked
    // types ignored.
    void AddItemDataByType(int type, float amount);
    float getItemAmountInHistory(int type) const;
    void addItemAmountInHistory(float amount, int type);

    // ---- switches and settings ----
    bool IsMusicOn() const { return m_music_on; }
    void setMusicOn(bool tag);
    bool IsEffectOn() const { return m_effect_on; }
    void setEffectOn(bool tag);
    bool IsVibrateOn() const { return m_vibrate_on; }
    void setVibrateOn(bool tag);
    // Reads the key at each call; "" when the player never chose.
    std::string getSelfCustiomLanguage() const;
    void setSelfCustomLanguage(const std::string& language);
    // True in store-review mode: the saved "isAudit" is not 1.
    bool GetIsAudit() const;
    void SetIsAudit(bool audit);

    // ---- first-time flags (true while the first time is still ahead) ----
    bool GetFirstStartupApp() const;
    void ChangeFirstStartupApp();
    bool GetFirstEntryHome() const;
    void ChangeFirstEntryHome();
    bool GetIsFirstShowBossReward() const;
    void SetFirstShowBossReward();
    bool GetIsFirstShowGiftEggReward() const;
    void SetFirstShowGiftEggReward();
    bool GetIsFirstShowQiPanReward() const;
    void SetFirstQipanReward();
    bool IsFirstUseUnlockPlace() const;
    void ChangeFirstUserUnlockPlaceStatus();
    // The other way round: true once setIsFirstChest(true) has been called.
    bool getIsFirstChest() const;
    void setIsFirstChest(bool isFirst);
    bool GetFirstEntryCurMaxLevel() const { return true; }
    void ChangeFirstEntryCurMaxLevel(int levelid, bool isFirst);
    std::int32_t GetFirstEntryGameTime() const { return firstEntryGameTime; }
    void ChangeFirstEntryGameTime();

    // ---- timers and dates ----
    int GetAutoConbineTime() const { return m_auto_conbine_time; }
    void SetAutoConbineTime(int seconds);
    int GetDoubleCoinTime() const { return m_double_coin_time; }
    void SetDoubleCoinTime(int seconds);
    std::int64_t GetLevelGameDate() const { return m_level_date; }
    void SetLevelGameDate(std::int64_t date);
    int GetDayGameTime() const { return dayGameTime; }
    // Sets (does not add) the day's play time.
    void AddDayGameTime(int pro);
    const std::string& GetTodayStr() const { return todayStr; }
    void SetTodayStr(const std::string& day);

    // ---- sign-in and timed chest ----
    int GetSignedDay() const { return signedDay; }
    void SignIn();
    int GetCurSignDay() const { return curSignDay; }
    void SetCurSignDay(int day);
    bool GetToNextSignDay() const { return toNextSignDay; }
    void SetToNextSignDay(bool due);
    int GetSignedDate() const { return signedDate; }
    void SetSignedDate(int date);
    int GetTimingChestCurLevel() const { return timingChestCurLevel; }
    void SetTimingChestCurLevel(int level);
    int GetTimingChestRefreshDate() const { return timingChestRefreshDate; }
    // Today's local midnight.
    void SetCurTimingChestRefreshDate();
    void RefreshTimingChest();

    // ---- counters and guide state ----
    void AddMainBuyCatCount(int count);
    float GetMainBuyCatCount() const { return mainBuyCatCount; }
    void AddCombineCatCount(int count);
    float GetCombineCatCount() const { return combineCatCount; }
    void AddBuyCatCount(int count);
    float GetBuyCatCount() const { return buyCatCount; }
    void SetIsFirstPlaceFull(bool full);
    bool GetIsFirstPlaceFull() const { return isFirstPlaceFull; }
    void SetGuideStep(int step);
    int GetGuideStep() const { return guideStep; }
    void SetGuide1Finish(bool finished);
    bool GetGuide1Finish() const { return guide1Finish; }
    void SetNewPeopleRewardFinish(bool finished);
    bool GetNewPeopleRewardFinish() const { return newPeopleRewardFinish; }
    void SetGuideSdkBonusPool(bool shown);
    bool GetGuideSdkBonusPool() const { return guideSdkBonusPool; }
    void SetSpecialRewardTipShow(bool shown);
    bool GetSpecialRewardTipShow() const { return specialRewardTipShow; }

    // ---- ad control ----
    int GetFreeRewardCount(int adAbType) const;
    void SetFreeRewardCount(int adAbType, int count);
    // Pacing scenes whose free interstitial chances are used up; this run only.
    void AddAbType(ABType abType);
    bool isUserFirstInterAdDone(ABType abType) const;

    // ---- exchange pages ----
    const std::vector<SupportGame>& getUserChooseGame() const { return m_user_choose_game_list; }
    void setUserChooseGame(std::vector<SupportGame> games);
    // -1 when never set (or unreadable).
    std::int64_t getDebrisTimeData(int debrisType) const;
    void setDebrisTimeData(int debrisType, std::int64_t getDebrisDate);
    int GetRedeemTimes() const { return redeemTimes; }
    void SetRedeemTimes(int times);
    bool IsRedeemClicked() const { return redeemClicked; }
    void SetRedeemClicked(bool clicked);
    void deleteAllRedeems();

    // ---- withdraw history (JSON text of WithdrawRecord objects) ----
    const std::string& GetWithdrawRecord() const { return withdrawRecord; }
    void SetWithdrawRecord(const std::string& records);

    // ---- cat economy (game/board/data_presenter_cat.cpp) ----
    // Table look-ups throw TableFault for a level, weight or reward record that
    // is not there (or when no design tables are loaded).
    std::int64_t GetCatProduce(int level) const;
    std::int64_t GetCatMergeCoin(int level) const;
    // The stored "CatPrice" + level, else the table's first price.
    std::int64_t GetCatPrice(int level) const;
    // Price x 1.22 truncated, stored; returns the new price.
    std::int64_t UpdateCatPrice(int level);
    std::int32_t GetBornCatLevel(int maxLevel) const;
    std::int32_t GetRefreshType() const;
    float GetOfflineMulti() const;
    // A negative time away (the clock set back) earns nothing.
    std::int64_t GetOfflineReward(const std::vector<int>& levels, int intervalSec, int offlineSec) const;
    std::int64_t GetCatCoinSpeedPerSec(const std::vector<int>& levels, int intervalSec) const;
    std::string GetCatCoinSpeed(const std::vector<int>& levels, int intervalSec) const;

    // ---- other ----
    // From the engine's wall clock; -1 when there is no engine.
    static std::int64_t getUnixSeconds();
    static std::int64_t getUnixMilliseconds();
    // "3M" above a million, "12K" above ten thousand, else the plain number.
    static std::string GetPowFormatStr(int val);
    int GetStorageEquippedRingType() const;
    bool IsEnableBillBoard() const { return isEnableTouchBillBoard; }
    void SetBillBoardEnable(bool enable) { isEnableTouchBillBoard = enable; }
    void initReportData() {}
    int getReportIntVal(const std::string& str) const;
    void getReportIntVal(const std::string& str, int val);

    // Keys, for tests and tools.
    static std::string itemKey(int type) { return "item:" + std::to_string(type); }
    static std::string itemHistoryKey(int type) { return "itemHis:" + std::to_string(type); }

    // Fields are public where the node base and the dialogs read them directly.
    std::map<int, float> m_items;
    std::map<int, float> m_itemsHistory;
    bool m_music_on = true;
    bool m_effect_on = true;
    bool m_vibrate_on = true;
    int isAudit = 0;
    int firstStartupApp = 0;
    int firstEntryHome = 0;
    int is_first_boss_reward = 0;
    int is_first_gift_egg_reward = 0;
    int is_first_qipan_reward = 0;
    int isFirst_GetChest = 0;
    int m_first_unlock_place = 0;
    std::int64_t m_level_date = 0;
    int m_double_coin_time = 0;
    int m_auto_conbine_time = 0;
    std::int32_t firstEntryGameTime = 0;
    int signedDay = 0;
    int curSignDay = 0;
    bool toNextSignDay = false;
    int signedDate = 0;
    int timingChestCurLevel = 0;
    int timingChestRefreshDate = 0;
    std::string withdrawRecord = "[]";
    bool redeemClicked = false;
    int redeemTimes = 0;
    bool specialRewardTipShow = false;
    std::vector<SupportGame> m_user_choose_game_list;
    std::vector<ABType> m_first_free_inter_done;
    bool guide1Finish = false;
    bool newPeopleRewardFinish = false;
    int guideStep = -1;
    bool guideSdkBonusPool = false;
    int dayGameTime = 0;
    std::string todayStr;
    float combineCatCount = 0;
    float buyCatCount = 0;
    bool isFirstPlaceFull = false;
    float mainBuyCatCount = 0;

    bool isEnableTouchBillBoard = true;
    std::map<std::string, int> report_int_list;
    int firstEntryCurMaxLevel = 0;
    std::string selfCustomLanguage;

private:
    // The subscription to the reward layer's coin sync (0 until lifeBegin).
    std::uint64_t m_scoreSyncId = 0;

    void load();
    void saveItem(int type);
    void pushValueChange(EventType kind, float change, float current, int type);
};

}  // namespace catmerge
