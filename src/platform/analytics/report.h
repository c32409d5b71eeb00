// SPDX-License-Identifier: MIT
// Report: the catalogue of the game's analytics events.
//
// Each operation stands for one situation of the game and fills a small map of
// text parameters; DoReport is the one send path, through the reward layer's
// tracker (TrackModel::ReportEvent). A status that an operation does not list
// still sends its event, with no parameters.
//
// Play time is measured in bands of 30 s: ReportGameTime for this run (bands 1
// to 10), ReportDayGameTime for the day (bands 1 to 17, seeded once from the
// stored seconds of the day). Bands are kept in memory for the run only; a new
// process, and every app start (the process reset), reports them anew.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "reward/core/track_model.h"

namespace catmerge {

class Report {
public:
    using Action = std::function<void()>;
    // Receives the day's play seconds after each day band.
    using DayTimeCallBack = std::function<void(float)>;

    static void DoReport(const std::string& key, const TrackValues& dic, Action success = {}, Action fail = {});

    // ---- events sent by the game ----
    static void AppStartup();
    static void auditSwitch(bool audit);
    static void vpnStatus(bool isOpenVpn);
    static void EntryHome();
    static void Merge(int level);
    static void Buy(int level, float price);
    static void Box(int level);
    static void Refresh();
    static void Refresh(int itemType);
    static void Shop();
    static void AutoMerge();
    static void DoubleCoins();
    static void ShopBuy(int level, float price);
    static void OffLine(int status);
    static void Newseat(int status);
    static void PopDoubleCoins(int status);
    static void PopAutoMerge(int status);
    static void GameCard(int status);
    static void SignIn(int status, int day);
    static void NewPeople(int status);
    static void ChooseGame(int index);
    static void ExchangeFree(int status, int index);
    static void PropsGame(int status);
    static void achieveDialogAd(bool isBossDialog, int tag);
    static void DragonClaimEggAd(int tag);
    static void combineDialogNoThanksAd(bool isBossDialog, int tag);
    static void DragonEggNoThanksAd(int tag);
    static void dragonRewardDialog(bool isBossDialog, int type);
    static void dragonGiftEggRewardDialog(int type);
    static void dragonRewardFree(bool isBossDialog);
    static void dragonGiftEggRewardFree();
    static void dragonRewardDialogShow(bool isBossDialog, int type);
    static void AdUrge(int adStatus);
    static void AdInsert(int adStatus);
    static void ReportGameTime(float pro);
    static void ReportDayGameTime(float pro, float preTime, const DayTimeCallBack& callBack);

    // ---- defined, with no sender in the game ----
    static void LaunchpageLoading(bool success);
    static void shot();
    static void combine();
    static void ChipClick();
    static void CashClick();
    static void PropsClick();
    static void IphoneClick();
    static void omnipotentClick();
    static void omnipotentPlusClick();
    static void omnipotentDialogClick(int val);
    static void omnipotentAdState(int val);
    static void bombClick();
    static void bombPlusClick();
    static void bombDialogClick(int val);
    static void bombAdState(int val);
    static void TimingChest(int status);
    static void BubbleChest(int status);
    static void achieveDialogOpen();
    static void achieveDialogClick(int tag);
    static void achieveDialogCubeNumber(int num);
    static void achieveDialogNoThanksAd(int tag);
    static void achieveDialogFree();
    static void combineDialogOpen();
    static void combineDialogClick(int tag);
    static void combineDialogCubeNumber(int num);
    static void MysteriousChest(int status);
    static void Pandora(int status);
    static void NormalChest(bool open);
    static void Chest(bool open);
    static void Turntable(bool open);
    static void Slot(bool open);
    static void Mysterious(bool open);
    static void Flight(int status);
    static void Bag(int status);
    static void FreeTrailClick(int adStatus);
    static void resultFailOpen_1();
    static void resultFailClick_1(int val);
    static void resultFailAd_1(int val);
    static void resultFailOpen_2();
    static void resultFailClick_2(int val);
    static void resultFailAd_2(int val);
    static void NewBox(int status);
    static void dragonNumber(int number);
    static void GiftEgg();
    static void GiftEggAppear();
    static void GiftEggType(int type);
    static void dragonEnergyFull(int number);
    static void dragonHomePageTarget();
    static void dragonReward(int rewardType);
    static void SdkItem(int itemType, bool open);
    static void LevelReward(int rewardStatus, int adStatus);
    static void HideLevelReward(int rewardStatus, int adStatus);

    // The band sends behind the play-time operations.
    static void ReportGameTime(int level);
    static void ReportDayGameTime(int time);

    static float gameTime;
    static std::map<std::int32_t, std::int32_t> reportTime;
    static float gameDayTime;
    static std::map<std::int32_t, std::int32_t> reportDayTime;

    static void ResetForTests();
};

}  // namespace catmerge
