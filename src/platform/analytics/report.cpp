// SPDX-License-Identifier: MIT
#include "platform/analytics/report.h"

#include <nlohmann/json.hpp>

#include "common/number_format.h"
#include "common/process_state.h"
#include "engine/log.h"
#include "framework/node/gnode.h"
#include "framework/state/data_presenter.h"

namespace catmerge {

// Turns game events into analytics calls, each with an event key and a small map of string
// parameters. Nearly all the methods build that map directly or through the helpers below, then
// pass through send to DoReport, which logs and forwards it. The play-time methods also keep
// static clocks and sets of bands already sent, so that a band is reported once. Keys, member
// names and values are what the receiving side sees, so changing one changes the data collected.
float Report::gameTime = 0;
// Serves as a set: the key is a band already sent, and the value repeats it.
std::map<std::int32_t, std::int32_t> Report::reportTime;
// Separate from gameTime because it can start from time passed in by the caller. A value of 0
// means that no start has been taken yet.
float Report::gameDayTime = 0;
std::map<std::int32_t, std::int32_t> Report::reportDayTime;

// The three functions reset the state, make it dirty and test that it is clear. A new static field
// belongs in the last two and in ResetForTests, or leftover state goes unnoticed.
CATMERGE_PROCESS_STATE_PROBED(
    Report, StateLayer::Platform, [] { Report::ResetForTests(); },
    [] {
        Report::gameTime = 1;
        Report::reportTime[1] = 1;
        Report::gameDayTime = 1;
        Report::reportDayTime[1] = 1;
    },
    [] {
        return Report::gameTime == 0 && Report::reportTime.empty() && Report::gameDayTime == 0 &&
               Report::reportDayTime.empty();
    });

namespace {

std::string num(int value) { return std::to_string(value); }
// Booleans travel as the text 1 or 0, like the other parameters.
std::string flag(bool value) { return value ? "1" : "0"; }

// Gives no success or fail action, so events sent this way end with the log line in DoReport.
void send(const std::string& key, TrackValues dic = {}) { Report::DoReport(key, dic); }
void one(const std::string& key, const std::string& member) { send(key, {{member, "1"}}); }

// One member chosen by status from a table of (status, member, value); an
// unlisted status sends the event with no parameters.
struct Pick {
    int status;
    const char* member;
    const char* value;
};
// With the GameCard table, status 5 gives {ads: 1}. The event goes out even when no row matches,
// so a wrong status shows up as an empty event and not as a missing one.
void pick(const std::string& key, int status, std::initializer_list<Pick> table) {
    TrackValues dic;
    for (const Pick& p : table)
        if (p.status == status) dic[p.member] = p.value;
    send(key, std::move(dic));
}

// Picks the event key, not a parameter: the same dialog methods feed two separate events depending
// on the dialog kind.
const char* bossOrReward(bool isBossDialog) { return isBossDialog ? "homepage_beat" : "homepage_reward"; }

// Confirm/decline pop-ups: always "appear", then "click" by status.
void popStatus(const std::string& key, int status) {
    // The appear member is set before the status is looked at, so a status other than 1 or 2 still
    // records that the pop-up was shown.
    TrackValues dic{{"appear", "1"}};
    if (status == 1)
        dic["click"] = "1";
    else if (status == 2)
        dic["click"] = "0";
    send(key, std::move(dic));
}

// Unlike popStatus, no appear member is added, so status 2 sends click 0 and nothing else.
void clickStatus(const std::string& key, int status) { pick(key, status, {{1, "click", "1"}, {2, "click", "0"}}); }

// Both chest events share this numbering. Statuses 3 and 4 tell two buttons apart, and 5 to 7 map
// to ad values 0 to 2.
void chestStatus(const std::string& key, int status, bool withAppear) {
    TrackValues dic;
    switch (status) {
    case 1: dic["click"] = "1"; break;
    case 2: dic["open"] = "1"; break;
    case 3: dic["button"] = "1"; break;
    case 4: dic["button"] = "2"; break;
    case 5: dic["ad"] = "0"; break;
    case 6: dic["ad"] = "1"; break;
    case 7: dic["ad"] = "2"; break;
    case 8:
        // When withAppear is false, status 8 still sends the event, but with an empty map.
        if (withAppear) dic["appear"] = "1";
        break;
    default: break;
    }
    send(key, std::move(dic));
}

}  // namespace

void Report::DoReport(const std::string& key, const TrackValues& dic, Action success, Action fail) {
    // Built once for both log lines; the event itself is sent from dic.
    std::string json = nlohmann::json(dic).dump();
    engine::Log::info("准备上报事件：" + key + " 属性：" + json);
    // The success action holds its own copies of key and json, since it may run after this call
    // has returned and the references are gone. The fail action is passed on unchanged, without a
    // log line of its own.
    TrackModel::ReportEvent(
        key, dic,
        [key, json, success = std::move(success)] {
            engine::Log::info("上报事件成功：" + key + " 属性：" + json);
            // An empty action is the normal case for calls from send, and calling an empty
            // std::function would throw.
            if (success) success();
        },
        std::move(fail));
}

void Report::AppStartup() {
    DataPresenter* store = GNode::dataPresenter();
    // Read before ChangeFirstStartupApp runs below; in the other order the first start could no
    // longer be told from later ones. Without a store the event reports 0.
    bool first = store && store->GetFirstStartupApp();
    send("app_startup", {{"first", flag(first)}});
    if (store) store->ChangeFirstStartupApp();
}

void Report::auditSwitch(bool audit) { send("audit_switch", {{"state", flag(audit)}}); }
void Report::vpnStatus(bool isOpenVpn) { send("game_vpn", {{"state", flag(isOpenVpn)}}); }

void Report::EntryHome() {
    DataPresenter* store = GNode::dataPresenter();
    // Follows the order of AppStartup: read the mark, send, then change it.
    bool first = store && store->GetFirstEntryHome();
    send("homepage_view", {{"first", flag(first)}});
    if (store) store->ChangeFirstEntryHome();
}

void Report::Merge(int level) { send("homepage_merge", {{"number", "1"}, {"level", num(level)}}); }
// The price goes through floatText and not num, which takes an int and would drop the fraction.
void Report::Buy(int level, float price) {
    send("homepage_buy", {{"click", "1"}, {"level", num(level)}, {"price", floatText(price)}});
}
void Report::Box(int level) { send("homepage_box", {{"click", "1"}, {"level", num(level)}}); }
void Report::Refresh() { one("homepage_refresh", "click"); }
// An overload of Refresh() on the same event key: the version without an argument sends click,
// this one sends item.
void Report::Refresh(int itemType) { pick("homepage_refresh", itemType, {{1, "item", "1000"}, {2, "item", "2000"}}); }
void Report::Shop() { one("homepage_shop", "click"); }
void Report::AutoMerge() { one("homepage_automerge", "click"); }
void Report::DoubleCoins() { one("homepage_double_coins", "click"); }
// The amount is sent as coins here, while Buy sends it as price.
void Report::ShopBuy(int level, float price) {
    send("shop_buy", {{"click", "1"}, {"level", num(level)}, {"coins", floatText(price)}});
}
void Report::OffLine(int status) { popStatus("pop_offline", status); }
void Report::Newseat(int status) { popStatus("pop_newseat", status); }
void Report::PopDoubleCoins(int status) { clickStatus("pop_double_coins", status); }
void Report::PopAutoMerge(int status) { clickStatus("pop_auto_merge", status); }

// Statuses 7 and 8 come from ABCtl::ReportCanPlayInter: 7 for a refused interstitial chance and 8
// for an allowed one. Note that click and clicks are different members.
void Report::GameCard(int status) {
    pick("homepage_card", status,
         {{1, "appear", "1"},
          {2, "hit", "1"},
          {3, "click", "1"},
          {4, "ads", "0"},
          {5, "ads", "1"},
          {6, "ads", "2"},
          {7, "clicks", "0"},
          {8, "clicks", "1"}});
}

// The day is used by status 3 alone, which sends it beside button 1; for other statuses the
// argument is ignored.
void Report::SignIn(int status, int day) {
    TrackValues dic;
    switch (status) {
    case 1: dic["click"] = "1"; break;
    case 2: dic["open"] = "1"; break;
    case 3:
        dic["button"] = "1";
        dic["day"] = num(day);
        break;
    case 4: dic["button"] = "2"; break;
    case 5: dic["ad"] = "0"; break;
    case 6: dic["ad"] = "1"; break;
    case 7: dic["ad"] = "2"; break;
    default: break;
    }
    send("homepage_sign", std::move(dic));
}

void Report::NewPeople(int status) { pick("homepage_new", status, {{1, "click", "1"}}); }
// The game index itself is the click value, so index 3 sends click 3 and not a plain 1.
void Report::ChooseGame(int index) { send("homepage_game", {{"click", num(index)}}); }

// Statuses 3 to 6 carry the index under a member chosen by the status, so status 4 with index 2
// sends cash 2. Statuses 1 and 2 ignore the index.
void Report::ExchangeFree(int status, int index) {
    TrackValues dic;
    switch (status) {
    case 1: dic["page"] = "1"; break;
    case 2: dic["record"] = "1"; break;
    case 3: dic["click"] = num(index); break;
    case 4: dic["cash"] = num(index); break;
    case 5: dic["one"] = num(index); break;
    case 6: dic["two"] = num(index); break;
    default: break;
    }
    send("exchange_free", std::move(dic));
}

// The value is not always the status: status 3 sends clicks 2, and status 4 starts the ad values
// at 0.
void Report::PropsGame(int status) {
    pick("props_game", status,
         {{1, "click", "1"}, {2, "clicks", "1"}, {3, "clicks", "2"}, {4, "ad", "0"}, {5, "ad", "1"}, {6, "ad", "2"}});
}

// Uses the member ad, while combineDialogNoThanksAd uses ads on the same two events; that one
// letter keeps the two ad offers apart.
void Report::achieveDialogAd(bool isBossDialog, int tag) { send(bossOrReward(isBossDialog), {{"ad", num(tag)}}); }
// Shares the homepage_reach event with the achieveDialog methods further down.
void Report::DragonClaimEggAd(int tag) { send("homepage_reach", {{"ad", num(tag)}}); }
void Report::combineDialogNoThanksAd(bool isBossDialog, int tag) {
    send(bossOrReward(isBossDialog), {{"ads", num(tag)}});
}
void Report::DragonEggNoThanksAd(int tag) { send("homepage_egg", {{"ads", num(tag)}}); }
void Report::dragonRewardDialog(bool isBossDialog, int type) {
    send(bossOrReward(isBossDialog), {{"button", num(type)}});
}
void Report::dragonGiftEggRewardDialog(int type) { send("homepage_egg", {{"clicks", num(type)}}); }
void Report::dragonRewardFree(bool isBossDialog) { one(bossOrReward(isBossDialog), "clicks"); }
void Report::dragonGiftEggRewardFree() { one("homepage_egg", "click"); }
void Report::dragonRewardDialogShow(bool isBossDialog, int type) {
    send(bossOrReward(isBossDialog), {{"appear", num(type)}});
}
// PlayReward sends 0 on request, 1 on show and 2 on close.
void Report::AdUrge(int adStatus) { send("ad_urge", {{"ad", num(adStatus)}}); }
// Interstitials send 0 on request, 1 on show and 2 on completion. The capital letter is part of
// the event key.
void Report::AdInsert(int adStatus) { send("ad_Insert", {{"ad", num(adStatus)}}); }

// Adds pro to the clock and reports the band reached, if it is new. Bands 1 to 9 are 30 units wide
// and band 10 is open-ended from 300. Once all ten are sent the clock stops.
void Report::ReportGameTime(float pro) {
    if (reportTime.size() >= 10) return;
    gameTime += pro;
    int band = 0;
    // At 65, k = 2 matches because 60 <= 65 < 90. A step from 20 to 95 gives band 3, and bands 1
    // and 2 are not made up for later.
    for (int k = 1; k <= 9 && band == 0; ++k)
        if (30.0f * k <= gameTime && gameTime < 30.0f * k + 30 && !reportTime.count(k)) band = k;
    if (band == 0 && gameTime >= 300 && !reportTime.count(10)) band = 10;
    if (band == 0) return;
    // Recorded before sending, so later calls within the same band find it and return without an
    // event.
    reportTime[band] = band;
    engine::Log::info("埋点统计：" + num(band));
    // band is an int, so this picks the overload that sends the event. A float argument would call
    // this method again and add the band to the clock.
    ReportGameTime(band);
}

// Works like ReportGameTime but has 17 bands, a start value from the caller and a callback that
// receives the clock whenever a new band is reported.
void Report::ReportDayGameTime(float pro, float preTime, const DayTimeCallBack& callBack) {
    // Tested before preTime is taken over, so a start value of 700 or more still gets through one
    // call and can report one band before later calls stop here.
    if (gameDayTime >= 700) return;
    // Taken only while the clock is 0, so preTime on later calls has no effect once time has been
    // added.
    if (gameDayTime == 0) gameDayTime = preTime;
    gameDayTime += pro;
    int band = 0;
    for (int k = 1; k <= 9 && band == 0; ++k)
        if (30.0f * k <= gameDayTime && gameDayTime < 30.0f * k + 30 && !reportDayTime.count(k)) band = k;
    // These bands have no upper limit, so skipped ones are made up for, one per call. Starting at
    // 400, successive calls report 10, 11, 12 and 13, the last of which begins at 390. Band 17
    // begins at 510.
    for (int k = 10; k <= 17 && band == 0; ++k)
        if (gameDayTime >= 300.0f + 30.0f * (k - 10) && !reportDayTime.count(k)) band = k;
    if (band == 0) return;
    reportDayTime[band] = band;
    // Passes the accumulated time, not the band number, and runs before the event is sent.
    if (callBack) callBack(gameDayTime);
    ReportDayGameTime(band);
}

// The two senders share the game_time event; record carries the bands of the first clock and
// records those of the day clock.
void Report::ReportGameTime(int level) { send("game_time", {{"record", num(level)}}); }
void Report::ReportDayGameTime(int time) { send("game_time", {{"records", num(time)}}); }

// Success is sent as 0 and failure as 1, the opposite of flag(), so flag(success) is no substitute
// here.
void Report::LaunchpageLoading(bool success) { send("launchpage_loading", {{"success", success ? "0" : "1"}}); }
void Report::shot() { one("homepage_block", "number"); }
void Report::combine() { one("homepage_block", "hit"); }
void Report::ChipClick() { one("homepage_chip", "click"); }
void Report::CashClick() { one("homepage_cash", "appear"); }
void Report::PropsClick() { one("homepage_props", "appear"); }
void Report::IphoneClick() { one("homepage_iphone", "appear"); }
void Report::omnipotentClick() { one("homepage_all", "click"); }
void Report::omnipotentPlusClick() { one("homepage_all", "plus"); }
void Report::omnipotentDialogClick(int val) { send("homepage_all", {{"button", num(val)}}); }
void Report::omnipotentAdState(int val) { send("homepage_all", {{"ad", num(val)}}); }
void Report::bombClick() { one("homepage_bomb", "click"); }
void Report::bombPlusClick() { one("homepage_bomb", "plus"); }
void Report::bombDialogClick(int val) { send("homepage_bomb", {{"button", num(val)}}); }
void Report::bombAdState(int val) { send("homepage_bomb", {{"ad", num(val)}}); }
// Passes false for withAppear, so status 8 has no member here, while BubbleChest sends appear 1
// for it.
void Report::TimingChest(int status) { chestStatus("homepage_timing", status, false); }
void Report::BubbleChest(int status) { chestStatus("homepage_bubble", status, true); }
void Report::achieveDialogOpen() { one("homepage_reach", "appear"); }
void Report::achieveDialogClick(int tag) { send("homepage_reach", {{"button", num(tag)}}); }
void Report::achieveDialogCubeNumber(int n) { send("homepage_reach", {{"number", num(n)}}); }
void Report::achieveDialogNoThanksAd(int tag) { send("homepage_reach", {{"ads", num(tag)}}); }
void Report::achieveDialogFree() { one("homepage_reach", "clicks"); }
// The combine dialog's key homepage_reachs differs from the achieve dialog's homepage_reach by its
// last letter alone.
void Report::combineDialogOpen() { one("homepage_reachs", "appear"); }
void Report::combineDialogClick(int tag) { send("homepage_reachs", {{"button", num(tag)}}); }
void Report::combineDialogCubeNumber(int n) { send("homepage_reachs", {{"number", num(n)}}); }

// The numbering jumps from 6 to 12; statuses 7 to 11 match no row and send an empty event.
void Report::MysteriousChest(int status) {
    pick("chest_mysterious", status,
         {{1, "appear", "1"},
          {2, "open", "1"},
          {3, "open", "0"},
          {4, "ad", "0"},
          {5, "ad", "1"},
          {6, "ad", "2"},
          {12, "set", "1"}});
}
// Statuses 3 and 4 share the member open and differ by value, 1 or 2.
void Report::Pandora(int status) {
    pick("box_blind", status, {{1, "appear", "1"}, {2, "set", "1"}, {3, "open", "1"}, {4, "open", "2"}});
}
// Sends the same event and member as Chest, so the two cannot be told apart in the collected data.
void Report::NormalChest(bool open) { send("chest", {{"open", flag(open)}}); }
void Report::Chest(bool open) { send("chest", {{"open", flag(open)}}); }
void Report::Turntable(bool open) { send("turntable", {{"open", flag(open)}}); }
void Report::Slot(bool open) { send("slot", {{"open", flag(open)}}); }
void Report::Mysterious(bool open) { send("mysterious", {{"open", flag(open)}}); }
// Two ad offers share this event: statuses 4 to 6 fill ad and 8 to 10 fill ads, each with 0 to 2.
void Report::Flight(int status) {
    pick("homepage_fly", status,
         {{1, "appear", "1"},
          {2, "open", "1"},
          {3, "open", "2"},
          {4, "ad", "0"},
          {5, "ad", "1"},
          {6, "ad", "2"},
          {7, "click", "1"},
          {8, "ads", "0"},
          {9, "ads", "1"},
          {10, "ads", "2"},
          {11, "clicks", "1"}});
}
void Report::Bag(int status) {
    pick("pack_synthesis", status,
         {{1, "click", "1"}, {2, "click", "2"}, {3, "ad", "0"}, {4, "ad", "1"}, {5, "ad", "2"}});
}
// -1 is reserved for the click itself; other values are sent as the ad state, so 0 means an ad
// value and not a click.
void Report::FreeTrailClick(int adStatus) {
    if (adStatus == -1)
        one("pack_free", "click");
    else
        send("pack_free", {{"ad", num(adStatus)}});
}
// The _1 and _2 methods send the same members under two event keys, fail_one and fail_two.
void Report::resultFailOpen_1() { one("fail_one", "appear"); }
void Report::resultFailClick_1(int val) { send("fail_one", {{"click", num(val)}}); }
void Report::resultFailAd_1(int val) { send("fail_one", {{"ad", num(val)}}); }
void Report::resultFailOpen_2() { one("fail_two", "appear"); }
void Report::resultFailClick_2(int val) { send("fail_two", {{"click", num(val)}}); }
void Report::resultFailAd_2(int val) { send("fail_two", {{"ad", num(val)}}); }
void Report::NewBox(int status) {
    pick("new_box", status, {{1, "more", "1"}, {2, "more", "2"}, {3, "ad", "0"}, {4, "ad", "1"}, {5, "ad", "2"}});
}
void Report::dragonNumber(int number) { send("homepage_dragon", {{"number", num(number)}}); }
void Report::GiftEgg() { one("homepage_egg", "award"); }
void Report::GiftEggAppear() { one("homepage_egg", "appear"); }
void Report::GiftEggType(int type) { send("homepage_egg", {{"type", num(type)}}); }
// -1 selects the count member; any other number, 0 included, is sent as the award.
void Report::dragonEnergyFull(int number) {
    if (number == -1)
        one("homepage_full", "count");
    else
        send("homepage_full", {{"award", num(number)}});
}
void Report::dragonHomePageTarget() { one("homepage_target", "dragon"); }
void Report::dragonReward(int) {}
void Report::SdkItem(int, bool) {}
void Report::LevelReward(int, int) {}
void Report::HideLevelReward(int, int) {}

// Clears both clocks together with their band sets. A clock reset alone would leave old bands
// marked, and they would not be sent again.
void Report::ResetForTests() {
    gameTime = 0;
    reportTime.clear();
    gameDayTime = 0;
    reportDayTime.clear();
}

}  // namespace catmerge
