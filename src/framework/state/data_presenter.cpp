// SPDX-License-Identifier: MIT
#include "framework/state/data_presenter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "framework/app/player.h"
#include "framework/node/utils.h"
#include "framework/state/items.h"
#include "game/board/params.h"
#include "reward/core/score_sys.h"

namespace catmerge {

namespace {

// Loads the game state from the preferences store into plain fields and writes each later change
// through to its key. Awake runs load and then the registered extension loaders; lifeBegin then
// hands the vibrate switch to the app root and subscribes to coin syncs. Rewards pass from
// scoreSyncHandler through AddItemDataByType into the balance map, then to preferences and, for
// gold and money, to a change event. The typed readers below share one policy: an absent key gives
// the default quietly, while an unreadable one also logs an error. A setter's field and key must
// stay in step.
engine::Prefs& prefs() { return engine::Prefs::current(); }

void logCorrupt(std::string_view key, const std::string& why, const std::string& fallback) {
    engine::Log::error("DataPresenter: stored \"" + std::string(key) + "\" " + why + "; using " + fallback);
}

// A stored int, or `def` when absent. A value of another type is corrupt.
int readInt(std::string_view key, int def) {
    // Absent and wrong type are kept apart: a missing key is normal on a first run and is not
    // logged, while a value of another type is reported and then treated as missing.
    auto v = prefs().get(key);
    if (!v) return def;
    if (auto* i = std::get_if<std::int32_t>(&v->data)) return *i;
    logCorrupt(key, "holds a " + std::string(engine::toString(v->type())) + ", not an int", std::to_string(def));
    return def;
}

// A stored float; an int converts (balances written by hand or by older tools).
float readFloat(std::string_view key, float def) {
    auto v = prefs().get(key);
    if (!v) return def;
    if (auto* f = std::get_if<float>(&v->data)) return *f;
    if (auto* i = std::get_if<std::int32_t>(&v->data)) return static_cast<float>(*i);
    logCorrupt(key, "holds a text, not a number", std::to_string(def));
    return def;
}

// Returns nullopt both for a missing key and for a value of the wrong type, so that each caller
// picks its own default; the wrong type is already logged here.
std::optional<std::string> readText(std::string_view key) {
    auto v = prefs().get(key);
    if (!v) return std::nullopt;
    if (auto* s = std::get_if<std::string>(&v->data)) return *s;
    logCorrupt(key, "holds a " + std::string(engine::toString(v->type())) + ", not a text", "the default");
    return std::nullopt;
}

// A whole decimal number with optional surrounding white space and sign.
template <class Int>
std::optional<Int> parseDecimal(std::string_view text) {
    // The set of white space is spelled out instead of calling std::isspace, which depends on the
    // locale and is undefined for negative char values.
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    // from_chars accepts a leading minus but no plus, so the plus is removed by hand. The second
    // test is needed because "+-5" would otherwise be left as "-5" and be read as a number.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') return std::nullopt;
    }
    Int value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end pointer must reach the end of the text, so "12x" is refused instead of being read as
    // 12. A number too large for Int sets ec and is refused as well, not clamped.
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// A 64-bit number stored as decimal text; `def` when absent or unreadable.
std::int64_t readInt64Text(std::string_view key, std::int64_t def) {
    // readText has already logged a value of the wrong type, so this early return adds no second
    // message.
    auto text = readText(key);
    if (!text) return def;
    if (auto v = parseDecimal<std::int64_t>(*text)) return *v;
    // Only the first 40 characters are quoted, which keeps a long damaged text from flooding the
    // log.
    logCorrupt(key, "is not a 64-bit decimal number (\"" + text->substr(0, 40) + "\")", std::to_string(def));
    return def;
}

// The test is against 2, not for 1, so a 0 counts as on. A switch must therefore be saved with
// writeSwitch; writeBool would store off as 0, and it would come back as on.
bool readSwitch(std::string_view key) { return readInt(key, 1) != 2; }

void writeSwitch(std::string_view key, bool on) { prefs().SetInt(key, on ? 1 : 2); }

// The counterpart in load is a comparison with 1, so any other stored int reads as false.
void writeBool(std::string_view key, bool value) { prefs().SetInt(key, value ? 1 : 0); }

std::int32_t nowSeconds() { return Utils::CurrentTimestamp(); }

std::int32_t todayMidnight() { return Utils::CurrentDayTimestamp(); }

}  // namespace

// ---- loading ----

namespace {

// The list is a function-local static, so it is constructed by the first call. Registrations made
// during static initialisation of other source files thus find a live vector whatever the order in
// which those files are initialised.
std::vector<DataPresenter::StoreExtension>& storeExtensions() {
    static std::vector<DataPresenter::StoreExtension> loaders;
    return loaders;
}

}  // namespace

// A null loader is dropped, so Awake can call each entry unchecked. There is no test for
// duplicates: a loader registered twice runs twice.
bool DataPresenter::AddStoreExtension(StoreExtension load) {
    if (load) storeExtensions().push_back(load);
    return true;
}

void DataPresenter::Awake() {
    load();
    // The loaders run after load, so they may rely on the fields of the store. They must not call
    // AddStoreExtension themselves, because growing the vector would invalidate this loop.
    for (StoreExtension extend : storeExtensions()) extend(*this);
}

// Loading can also write: a missing first-entry time and a missing current sign-in day are given
// their starting values and saved at once.
void DataPresenter::load() {
    const std::vector<int> types = ItemType::GetAll();
    m_items.clear();
    m_itemsHistory.clear();
    // Every tracked type gets an entry, even at 0. Presence in the map is what getItemAmount and
    // AddItemDataByType take as the sign of a tracked type.
    for (int type : types) m_items[type] = readFloat(itemKey(type), 0);
    for (int type : types) m_itemsHistory[type] = readFloat(itemHistoryKey(type), 0);

    m_music_on = readSwitch("music_on");
    m_effect_on = readSwitch("effect_on");
    m_vibrate_on = readSwitch("vibrate_on");

    isAudit = readInt("isAudit", 0);
    firstStartupApp = readInt("firstStartupApp", 0);
    firstEntryHome = readInt("firstEntryHome", 0);
    is_first_boss_reward = readInt("firstBossReward", 0);
    is_first_gift_egg_reward = readInt("firstGiftEggReward", 0);
    is_first_qipan_reward = readInt("firstQipanReward", 0);
    isFirst_GetChest = readInt("IsFirstGetChest", 0);
    m_first_unlock_place = readInt("firstUnlockPlace", 0);

    m_level_date = readInt64Text("levelDate", 0);
    m_double_coin_time = readInt("doubleCoinTime", 0);
    m_auto_conbine_time = readInt("autoConbineTime", 0);

    firstEntryGameTime = readInt("firstEntryGameTime", 0);
    // 0 stands for "not recorded yet", so the first load stamps the current time and later loads
    // keep it.
    if (firstEntryGameTime == 0) ChangeFirstEntryGameTime();

    signedDay = readInt("signedDay", 0);
    curSignDay = readInt("curSignDay", 0);
    // Sign-in days count from 1. Going through the setter saves the starting value along with the
    // field.
    if (curSignDay == 0) SetCurSignDay(1);
    toNextSignDay = readInt("toNextSignDay", 0) == 1;
    signedDate = readInt("signedDate", 0);
    timingChestCurLevel = readInt("timingChestCurLevel", 0);
    timingChestRefreshDate = readInt("timingChestRefreshDate", 0);

    // The empty array is set first, so each path that does not accept the stored text still leaves
    // valid JSON in the field.
    withdrawRecord = "[]";
    if (auto text = readText("withdrawRecord"); text && !text->empty()) {
        // The node base parses the history on every read: an unreadable one
        // would fail each of them, so it is set aside here once.
        auto parsed = nlohmann::ordered_json::parse(*text, nullptr, false);
        // With exceptions turned off, a syntax error yields a discarded value, which is not an
        // array. This one test therefore refuses both broken text and valid JSON of another shape,
        // such as an object.
        if (parsed.is_array())
            withdrawRecord = *text;
        else
            logCorrupt("withdrawRecord", "is not a JSON array", "an empty history");
    }

    redeemClicked = readInt("redeemClicked", 0) == 1;
    redeemTimes = readInt("redeemTimes", 0);
    specialRewardTipShow = readInt("specialRewardTipShow", 0) == 1;

    // Cleared before reading, so a missing key leaves no choice behind from an earlier load.
    m_user_choose_game_list.clear();
    if (auto text = readText("userChooseGame")) {
        try {
            // The assignment happens only once the whole text has been converted. If the
            // conversion throws, the list stays empty, not half filled.
            m_user_choose_game_list = supportGamesFromJson(*text);
        } catch (const std::exception& e) {  // unreadable text, or an entry that is no game
            logCorrupt("userChooseGame", std::string("is not a JSON array of games (") + e.what() + ")", "no choice");
        }
    }

    guide1Finish = readInt("guide1Finish", 0) == 1;
    newPeopleRewardFinish = readInt("newPeopleRewardFinish", 0) == 1;
    // A missing key gives 0, so the field's initial -1 lasts only until the load.
    guideStep = readInt("guideStep", 0);

    guideSdkBonusPool = readInt("guideSdkBonusPool", 0) == 1;
    dayGameTime = readInt("dayGameTime", 0);
    todayStr = readText("todayStr").value_or("");
    combineCatCount = readFloat("combineCatCount", 0);
    buyCatCount = readFloat("buyCatCount", 0);
    isFirstPlaceFull = readInt("isFirstPlaceFull", 0) == 1;
    mainBuyCatCount = readFloat("mainBuyCatCount", 0);
}

// Needs the fields filled by Awake, since the vibrate switch is copied from them. The non-zero
// subscription id keeps a repeated call from adding a second handler, which would credit each sync
// twice.
void DataPresenter::lifeBegin() {
    if (Player* root = player()) root->vibrateOn = m_vibrate_on;
    // The listener is static and outlives the store, so it holds the store
    // weakly: after a restart the old store's handler does nothing.
    if (m_scoreSyncId == 0)
        m_scoreSyncId = ScoreInfoSys::scoreSyncListener.add(
            [store = engine::Ref<DataPresenter>(this)](const std::string& sysCode, double coin) {
                // The reference yields null once the store is gone. The coin amount arrives as a
                // double and is narrowed here to the float that balances use.
                if (DataPresenter* self = store.get()) self->scoreSyncHandler(sysCode, static_cast<float>(coin));
            });
}

void DataPresenter::scoreSyncHandler(const std::string& coinSysCode, float amount) {
    std::string rest = coinSysCode;
    static const std::string prefix = "item_";
    // The search starts again from the front after each removal, so a prefix formed by joining the
    // remains goes too: "iteitem_m_5" becomes "item_5" and then "5".
    for (auto pos = rest.find(prefix); pos != std::string::npos; pos = rest.find(prefix))
        rest.erase(pos, prefix.size());
    // The whole rest must be a number: "item_12" gives type 12, while "item_12b" gives none and
    // nothing is credited.
    auto type = parseDecimal<std::int32_t>(rest);
    if (!type) return;
    AddItemDataByType(*type, amount);
}

// ---- balances ----

float DataPresenter::getItemAmount(int type) const {
    // Uses find because the method is const and because operator[] would add an entry, which would
    // make an unknown type look tracked.
    auto it = m_items.find(type);
    if (it == m_items.end()) {
        engine::Log::error("DataPresenter: item type " + std::to_string(type) + " has no balance");
        return 0;
    }
    return it->second;
}

float DataPresenter::GetGold() const { return getItemAmount(ItemType::GOLD); }

float DataPresenter::GetMoney() const { return getItemAmount(ItemType::MONEY); }

// Saves what the map holds at this moment, so the balance must be changed before the call.
void DataPresenter::saveItem(int type) { prefs().SetFloat(itemKey(type), m_items[type]); }

// The payload is a ValueChange inside std::any, so a listener has to cast to exactly that type.
// The balance methods call this after saving, so a listener that asks the store sees the new
// balance.
void DataPresenter::pushValueChange(EventType kind, float change, float current, int type) {
    ValueChange value;
    value.changeValue = change;
    value.currentValue = current;
    value.type = type;
    pushEv(kind, std::any(value));
}

void DataPresenter::AddGold(float gold) {
    // The reference stays valid through saveItem's own look-up, because std::map does not move its
    // elements.
    float& balance = m_items[ItemType::GOLD];
    // An amount of 9.9 adds 9, and 0.6 adds nothing.
    balance += std::trunc(gold);
    saveItem(ItemType::GOLD);
    pushValueChange(EventType::EV_GOLD_CHANGE, gold, balance, ItemType::GOLD);
}

void DataPresenter::costGold(float gold) {
    float& balance = m_items[ItemType::GOLD];
    // A cost of 50 against a balance of 30 leaves 0, not -20. The method does not report the
    // shortfall, so a caller that must refuse has to compare with GetGold beforehand.
    balance = std::max(balance - gold, 0.0f);
    saveItem(ItemType::GOLD);
    pushValueChange(EventType::EV_GOLD_CHANGE, gold, balance, ItemType::GOLD);
}

// Stores the amount as given, without the truncation of AddGold or the floor of costGold. The
// event carries the new balance in both of its numbers, not the difference from the old one.
void DataPresenter::SetGold(float gold) {
    m_items[ItemType::GOLD] = gold;
    saveItem(ItemType::GOLD);
    pushValueChange(EventType::EV_GOLD_CHANGE, gold, gold, ItemType::GOLD);
}

void DataPresenter::AddMoney(float money) {
    float& balance = m_items[ItemType::MONEY];
    balance += money;
    saveItem(ItemType::MONEY);
    pushValueChange(EventType::EV_MONEY_CHANGE, money, balance, ItemType::MONEY);
}

void DataPresenter::SetMoney(float money) {
    m_items[ItemType::MONEY] = money;
    saveItem(ItemType::MONEY);
    pushValueChange(EventType::EV_MONEY_CHANGE, money, money, ItemType::MONEY);
}

void DataPresenter::AddItemDataByType(int type, float amount) {
    auto it = m_items.find(type);
    // This check comes before the gold and money branches because their methods use operator[],
    // which would create a missing balance.
    if (it == m_items.end()) return;
    // Gold and money go through their own methods so that the change event is pushed and each
    // keeps its own rounding: 2.5 credits 2 gold but 2.5 money.
    if (type == ItemType::GOLD) return AddGold(amount);
    if (type == ItemType::MONEY) return AddMoney(amount);
    it->second += std::trunc(amount);
    saveItem(type);
}

// Unlike getItemAmount, an unknown type gives 0 without a log entry.
float DataPresenter::getItemAmountInHistory(int type) const {
    auto it = m_itemsHistory.find(type);
    return it == m_itemsHistory.end() ? 0 : it->second;
}

void DataPresenter::addItemAmountInHistory(float, int) {}

// ---- switches and settings ----

void DataPresenter::setMusicOn(bool tag) {
    // Field and key are updated before the event, which carries no payload: listeners have to ask
    // the store for the switch and must find the new value there.
    m_music_on = tag;
    writeSwitch("music_on", tag);
    pushEv(EventType::EV_AUDIO_SETTING_CHANGE, std::any());
}

void DataPresenter::setEffectOn(bool tag) {
    m_effect_on = tag;
    writeSwitch("effect_on", tag);
    pushEv(EventType::EV_AUDIO_SETTING_CHANGE, std::any());
}

void DataPresenter::setVibrateOn(bool tag) {
    m_vibrate_on = tag;
    writeSwitch("vibrate_on", tag);
    pushEv(EventType::EV_AUDIO_SETTING_CHANGE, std::any());
}

std::string DataPresenter::getSelfCustiomLanguage() const { return readText("self_custom_language").value_or(""); }

// The getter reads the key and load does not fill this field, so the field only reflects a choice
// made during this run.
void DataPresenter::setSelfCustomLanguage(const std::string& language) {
    selfCustomLanguage = language;
    prefs().SetString("self_custom_language", language);
}

bool DataPresenter::GetIsAudit() const { return isAudit != 1; }

void DataPresenter::SetIsAudit(bool audit) {
    // The stored number is the inverse of the argument, to match GetIsAudit: true is saved as 0
    // and false as 1. A missing key, read as 0, therefore counts as true.
    isAudit = audit ? 0 : 1;
    prefs().SetInt("isAudit", isAudit);
}

// ---- first-time flags ----

bool DataPresenter::GetFirstStartupApp() const { return firstStartupApp == 0; }

void DataPresenter::ChangeFirstStartupApp() {
    prefs().SetInt("firstStartupApp", 1);
    // The field is read back from the store instead of being set to 1 directly, so it shows what
    // the key really holds.
    firstStartupApp = readInt("firstStartupApp", 0);
}

bool DataPresenter::GetFirstEntryHome() const { return firstEntryHome == 0; }

void DataPresenter::ChangeFirstEntryHome() {
    prefs().SetInt("firstEntryHome", 1);
    firstEntryHome = readInt("firstEntryHome", 0);
}

bool DataPresenter::GetIsFirstShowBossReward() const { return is_first_boss_reward == 0; }

void DataPresenter::SetFirstShowBossReward() {
    is_first_boss_reward = 1;
    prefs().SetInt("firstBossReward", 1);
}

bool DataPresenter::GetIsFirstShowGiftEggReward() const { return is_first_gift_egg_reward == 0; }

void DataPresenter::SetFirstShowGiftEggReward() {
    is_first_gift_egg_reward = 1;
    prefs().SetInt("firstGiftEggReward", 1);
}

bool DataPresenter::GetIsFirstShowQiPanReward() const { return is_first_qipan_reward == 0; }

void DataPresenter::SetFirstQipanReward() {
    is_first_qipan_reward = 1;
    prefs().SetInt("firstQipanReward", 1);
}

bool DataPresenter::IsFirstUseUnlockPlace() const { return m_first_unlock_place == 0; }

void DataPresenter::ChangeFirstUserUnlockPlaceStatus() {
    prefs().SetInt("firstUnlockPlace", 1);
    m_first_unlock_place = readInt("firstUnlockPlace", 0);
}

bool DataPresenter::getIsFirstChest() const { return isFirst_GetChest == 1; }

void DataPresenter::setIsFirstChest(bool isFirst) {
    isFirst_GetChest = isFirst ? 1 : 0;
    prefs().SetInt("IsFirstGetChest", isFirst_GetChest);
}

void DataPresenter::ChangeFirstEntryCurMaxLevel(int, bool) {}

// load calls this when no time is recorded. Any later call replaces the recorded time with the
// current one.
void DataPresenter::ChangeFirstEntryGameTime() {
    prefs().SetInt("firstEntryGameTime", nowSeconds());
    firstEntryGameTime = readInt("firstEntryGameTime", 0);
}

// ---- timers and dates ----

void DataPresenter::SetAutoConbineTime(int seconds) {
    m_auto_conbine_time = seconds;
    prefs().SetInt("autoConbineTime", seconds);
}

void DataPresenter::SetDoubleCoinTime(int seconds) {
    m_double_coin_time = seconds;
    prefs().SetInt("doubleCoinTime", seconds);
}

void DataPresenter::SetLevelGameDate(std::int64_t date) {
    m_level_date = date;
    // Saved as text because the store's ints have 32 bits and could not hold every 64-bit date;
    // load parses it back with readInt64Text.
    prefs().SetString("levelDate", std::to_string(date));
}

void DataPresenter::AddDayGameTime(int pro) {
    dayGameTime = pro;
    prefs().SetInt("dayGameTime", pro);
}

void DataPresenter::SetTodayStr(const std::string& day) {
    todayStr = day;
    prefs().SetString("todayStr", day);
}

// ---- sign-in and timed chest ----

void DataPresenter::SignIn() {
    // Each call counts one more day, from 2 to 3 for example, without checking whether today is
    // already signed. The caller has to compare GetSignedDate first. The current sign-in day is
    // not moved here either.
    prefs().SetInt("signedDay", signedDay + 1);
    signedDay = readInt("signedDay", 0);
    SetToNextSignDay(true);
    // The day's local midnight is stored, not the moment of signing, so all sign-ins of one day
    // give the same number and dates can be compared directly.
    prefs().SetInt("signedDate", todayMidnight());
    signedDate = readInt("signedDate", 0);
}

void DataPresenter::SetCurSignDay(int day) {
    curSignDay = day;
    prefs().SetInt("curSignDay", day);
}

void DataPresenter::SetToNextSignDay(bool due) {
    toNextSignDay = due;
    writeBool("toNextSignDay", due);
}

void DataPresenter::SetSignedDate(int date) {
    signedDate = date;
    prefs().SetInt("signedDate", date);
}

void DataPresenter::SetTimingChestCurLevel(int level) {
    timingChestCurLevel = level;
    prefs().SetInt("timingChestCurLevel", level);
}

void DataPresenter::SetCurTimingChestRefreshDate() {
    timingChestRefreshDate = todayMidnight();
    prefs().SetInt("timingChestRefreshDate", timingChestRefreshDate);
}

void DataPresenter::RefreshTimingChest() {
    // The stored date is the midnight of the last refresh. On the same day it equals today's and
    // nothing happens; on the next day it is smaller and the level is reset. A missing date loads
    // as 0 and so leads to a refresh. With the clock set back, the stored date is the larger one
    // and the level stays.
    if (timingChestRefreshDate >= todayMidnight()) return;
    SetTimingChestCurLevel(0);
    // Stamping today's date makes further calls on the same day return early; without it, each
    // call would reset the level again.
    SetCurTimingChestRefreshDate();
}

// ---- counters and guide state ----

void DataPresenter::AddMainBuyCatCount(int count) {
    // The argument is an increment: 3 and then 2 on a total of 10 give 15. AddDayGameTime, by
    // contrast, replaces its value.
    mainBuyCatCount += static_cast<float>(count);
    prefs().SetFloat("mainBuyCatCount", mainBuyCatCount);
}

void DataPresenter::AddCombineCatCount(int count) {
    combineCatCount += static_cast<float>(count);
    prefs().SetFloat("combineCatCount", combineCatCount);
}

void DataPresenter::AddBuyCatCount(int count) {
    buyCatCount += static_cast<float>(count);
    prefs().SetFloat("buyCatCount", buyCatCount);
}

void DataPresenter::SetIsFirstPlaceFull(bool full) {
    isFirstPlaceFull = full;
    writeBool("isFirstPlaceFull", full);
}

// The step is taken as given; nothing here keeps it from going backwards.
void DataPresenter::SetGuideStep(int step) {
    guideStep = step;
    prefs().SetInt("guideStep", step);
}

void DataPresenter::SetGuide1Finish(bool finished) {
    guide1Finish = finished;
    writeBool("guide1Finish", finished);
}

void DataPresenter::SetNewPeopleRewardFinish(bool finished) {
    newPeopleRewardFinish = finished;
    writeBool("newPeopleRewardFinish", finished);
}

void DataPresenter::SetGuideSdkBonusPool(bool shown) {
    guideSdkBonusPool = shown;
    writeBool("guideSdkBonusPool", shown);
}

void DataPresenter::SetSpecialRewardTipShow(bool shown) {
    specialRewardTipShow = shown;
    writeBool("specialRewardTipShow", shown);
}

// ---- ad control ----

void DataPresenter::AddAbType(ABType abType) {
    // The check keeps each scene in the list at most once, however often it is reported.
    if (!isUserFirstInterAdDone(abType)) m_first_free_inter_done.push_back(abType);
}

bool DataPresenter::isUserFirstInterAdDone(ABType abType) const {
    return std::find(m_first_free_inter_done.begin(), m_first_free_inter_done.end(), abType) !=
           m_first_free_inter_done.end();
}

// Counts are not cached in a field: each call reads the key built from the type, such as
// "freeRewardCountFor3". The setter must build the same key.
int DataPresenter::GetFreeRewardCount(int adAbType) const {
    return readInt("freeRewardCountFor" + std::to_string(adAbType), 0);
}

void DataPresenter::SetFreeRewardCount(int adAbType, int count) {
    prefs().SetInt("freeRewardCountFor" + std::to_string(adAbType), count);
}

// ---- exchange pages ----

void DataPresenter::setUserChooseGame(std::vector<SupportGame> games) {
    m_user_choose_game_list = std::move(games);
    // The text is made from the field because games has been moved from on the line above.
    prefs().SetString("userChooseGame", supportGamesToJson(m_user_choose_game_list));
}

// The default of -1 keeps "never set" apart from a stored 0, so -1 must not be saved as a real
// time.
std::int64_t DataPresenter::getDebrisTimeData(int debrisType) const {
    return readInt64Text("debris_" + std::to_string(debrisType), -1);
}

void DataPresenter::setDebrisTimeData(int debrisType, std::int64_t getDebrisDate) {
    prefs().SetString("debris_" + std::to_string(debrisType), std::to_string(getDebrisDate));
}

void DataPresenter::SetRedeemTimes(int times) {
    redeemTimes = times;
    prefs().SetInt("redeemTimes", times);
}

void DataPresenter::SetRedeemClicked(bool clicked) {
    redeemClicked = clicked;
    writeBool("redeemClicked", clicked);
}

// The keys are set to 0, not removed: game slots 1 to 6 and figure slots 1 to 3. The redeem count
// and the clicked flag are separate values and stay as they are.
void DataPresenter::deleteAllRedeems() {
    for (int i = 1; i <= 6; ++i) prefs().SetInt("redeeming_game_" + std::to_string(i), 0);
    for (int i = 1; i <= 3; ++i) prefs().SetInt("redeeming_figure_" + std::to_string(i), 0);
}

// ---- withdraw history ----

void DataPresenter::SetWithdrawRecord(const std::string& records) {
    // The text is kept without a check. It has to be a JSON array, since the next load replaces
    // anything else with an empty history.
    withdrawRecord = records;
    prefs().SetString("withdrawRecord", records);
}

// ---- other ----

std::int64_t DataPresenter::getUnixSeconds() {
    engine::Engine* e = engine::Engine::current();
    // Rounds down to the whole second, so 12.9 gives 12.
    return e ? static_cast<std::int64_t>(std::floor(e->wallClock().now())) : -1;
}

std::int64_t DataPresenter::getUnixMilliseconds() {
    engine::Engine* e = engine::Engine::current();
    // Multiplies before rounding down, which keeps the milliseconds: 12.3456 gives 12345, where
    // rounding first would give 12000.
    return e ? static_cast<std::int64_t>(std::floor(e->wallClock().now() * 1000.0)) : -1;
}

std::string DataPresenter::GetPowFormatStr(int val) {
    // The larger limit must be tested first. Both limits are exclusive and the division drops the
    // remainder: 1000000 gives "1000K", 1000001 gives "1M", 10000 stays "10000" and 3999999 gives
    // "3M". Negative numbers are printed in full.
    if (val > 1000000) return std::to_string(val / 1000000) + "M";
    if (val > 10000) return std::to_string(val / 1000) + "K";
    return std::to_string(val);
}

// Read from preferences at each call, as the store keeps no field for it; 0 when nothing is
// stored.
int DataPresenter::GetStorageEquippedRingType() const { return readInt("equippedRingType", 0); }

// An unknown name gives 0 without a log entry, so the result does not tell it from a counter that
// stands at 0.
int DataPresenter::getReportIntVal(const std::string& str) const {
    auto it = report_int_list.find(str);
    return it == report_int_list.end() ? 0 : it->second;
}

// Despite its name, this overload sets a counter; the second argument alone selects it over the
// reader above.
void DataPresenter::getReportIntVal(const std::string& str, int val) {
    auto it = report_int_list.find(str);
    // Only an existing name is overwritten. Assigning through operator[] would quietly create a
    // counter for a misspelt one.
    if (it == report_int_list.end()) {
        engine::Log::info("DataPresenter: no report counter named " + str);
        return;
    }
    it->second = val;
}

}  // namespace catmerge
