// SPDX-License-Identifier: MIT
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/app/app_root_fixture.h"
#include "framework/node/utils.h"
#include "framework/state/items.h"
#include "game/board/params.h"
#include "platform/bridge/platform_util_default.h"
#include "reward/core/score_sys.h"
#include "reward/view/audio_manager.h"

namespace frameworktest {
namespace {

using catmerge::EventType;
using catmerge::ItemType;
using engine::PrefValue;

// Checks that the DataPresenter store loads from the preferences, saves each change back and
// announces it on the event bus. A typical test fills prefs, calls buildRoot(), acts through
// store(), then compares the getter, the stored key, the events heard by a probe and the log.
// Preferences must be filled before the root is built, because the store reads them at that point.
// Tests that loop over cases wipe prefs and usually take a fresh engine, so no case sees the state
// of the last. Work done at the store's start, such as subscribing to the coin sync, needs one
// frame first.
class DataPresenterTest : public AppRootTest {
protected:
    void setStored(const std::string& key, PrefValue value) { prefs->set(key, std::move(value)); }
    // An empty optional never equals a PrefValue, so each equality check through this helper also
    // proves that the key was written.
    std::optional<PrefValue> stored(const std::string& key) const { return prefs->get(key); }
};

TEST_F(DataPresenterTest, FreshInstallDefaults) {
    // Taken before the root is built, because the store stamps its first entry time during the
    // build; no frame runs in this test.
    const std::int64_t now = eng->wallClock().nowSeconds();
    buildRoot();
    auto& s = store();

    EXPECT_TRUE(s.IsMusicOn());
    EXPECT_TRUE(s.IsEffectOn());
    EXPECT_TRUE(s.IsVibrateOn());
    EXPECT_TRUE(s.GetIsAudit());
    EXPECT_TRUE(root->isAudit());
    EXPECT_EQ(s.GetFirstEntryGameTime(), now);
    EXPECT_EQ(s.GetCurSignDay(), 1);
    EXPECT_EQ(s.GetWithdrawRecord(), "[]");
    EXPECT_EQ(s.GetGuideStep(), 0);
    EXPECT_EQ(s.GetLevelGameDate(), 0);
    EXPECT_EQ(s.getDebrisTimeData(1001), -1);
    EXPECT_TRUE(s.getUserChooseGame().empty());
    EXPECT_EQ(s.getSelfCustiomLanguage(), "");
    EXPECT_TRUE(s.GetFirstStartupApp());
    EXPECT_TRUE(s.IsFirstUseUnlockPlace());
    EXPECT_FALSE(s.getIsFirstChest());
    EXPECT_EQ(s.m_items.size(), 82u);
    // Each known type must be tracked from the start. An untracked one would also read as 0, but
    // with an error in the log.
    for (int type : ItemType::GetAll()) EXPECT_EQ(s.getItemAmount(type), 0) << type;

    // Only the two values that a first start replaces are written (beside the
    // pacing store's configuration text, which the app root's ABPresenter writes).
    EXPECT_EQ(stored("firstEntryGameTime"), PrefValue{static_cast<std::int32_t>(now)});
    EXPECT_EQ(stored("curSignDay"), PrefValue{1});
    EXPECT_TRUE(prefs->HasKey("defaultAbCtg"));
    // The exact count catches a default that is written back while loading. The three keys are
    // firstEntryGameTime, curSignDay and defaultAbCtg.
    EXPECT_EQ(prefs->size(), 3u);
}

TEST_F(DataPresenterTest, SwitchesReadOnUnlessStoredTwo) {
    struct Case {
        std::optional<int> storedValue;
        bool on;
    };
    // Only a stored 2 means off. A missing key and unexpected numbers such as 3 or -2 read as on,
    // so a new stored value would not silence anything by itself.
    for (Case c : std::vector<Case>{{std::nullopt, true}, {0, true}, {1, true}, {2, false}, {3, true}, {-2, true}}) {
        prefs->DeleteAll();
        if (c.storedValue) {
            prefs->SetInt("music_on", *c.storedValue);
            prefs->SetInt("effect_on", *c.storedValue);
            prefs->SetInt("vibrate_on", *c.storedValue);
        }
        // A bare store without an app root is enough here: the switches are already loaded when
        // AddComponent returns, with no frame run.
        auto* s = engine::GameObject::create("store")->AddComponent<catmerge::DataPresenter>();
        EXPECT_EQ(s->IsMusicOn(), c.on) << c.storedValue.value_or(-99);
        EXPECT_EQ(s->IsEffectOn(), c.on);
        EXPECT_EQ(s->IsVibrateOn(), c.on);
    }
}

TEST_F(DataPresenterTest, SwitchSettersWriteOneOrTwoAndAnnounce) {
    buildRoot();
    // The probe needs the bus, so it comes after buildRoot(), and it must be listening before the
    // first setter runs.
    auto* p = probe({EventType::EV_AUDIO_SETTING_CHANGE});
    auto& s = store();

    s.setMusicOn(false);
    s.setEffectOn(false);
    // Vibration is already on in a fresh store, yet the setter still writes 1 and sends an event;
    // an unchanged value is not skipped.
    s.setVibrateOn(true);
    EXPECT_EQ(stored("music_on"), PrefValue{2});
    EXPECT_EQ(stored("effect_on"), PrefValue{2});
    EXPECT_EQ(stored("vibrate_on"), PrefValue{1});
    EXPECT_FALSE(s.IsMusicOn());
    // One event per setter. They carry no payload, so a listener has to ask the store which switch
    // changed.
    ASSERT_EQ(p->heard.size(), 3u);
    EXPECT_FALSE(p->heard[0].payload.has_value());

    s.setMusicOn(true);
    EXPECT_EQ(stored("music_on"), PrefValue{1});
}

TEST_F(DataPresenterTest, BalanceChangesSaveAndAnnounce) {
    struct Case {
        const char* what;
        std::function<void(catmerge::DataPresenter&)> act;
        // The balances expected after the action. Each case starts with 100 gold and nothing else.
        float gold, money, card1;
        // The event pushed, if any, and its payload.
        std::optional<EventType> event;
        // The change is the amount that was asked for, not the amount applied: AddGold(2.9)
        // reports 2.9 while the balance rises by 2, and costGold(250) reports a positive 250 while
        // only 100 was there to take.
        float change = 0, current = 0;
        int type = 0;
    };
    // AddGold truncates the amount, not the sum: 100 with -2.9 added gives 98, where truncating
    // 97.1 would give 97. SetGold keeps its fraction, and so does money. Cards are truncated too
    // but send no event, and AddItemDataByType hands type 1 on with the same result as AddGold.
    const std::vector<Case> cases = {
        {"AddGold truncates toward zero", [](auto& s) { s.AddGold(2.9f); }, 102, 0, 0, EventType::EV_GOLD_CHANGE, 2.9f,
         102, 1},
        {"AddGold of a negative fraction", [](auto& s) { s.AddGold(-2.9f); }, 98, 0, 0, EventType::EV_GOLD_CHANGE,
         -2.9f, 98, 1},
        {"AddGold below one still announces", [](auto& s) { s.AddGold(0.99f); }, 100, 0, 0, EventType::EV_GOLD_CHANGE,
         0.99f, 100, 1},
        {"costGold never below zero", [](auto& s) { s.costGold(250); }, 0, 0, 0, EventType::EV_GOLD_CHANGE, 250, 0, 1},
        {"SetGold", [](auto& s) { s.SetGold(7.5f); }, 7.5f, 0, 0, EventType::EV_GOLD_CHANGE, 7.5f, 7.5f, 1},
        {"AddMoney is exact", [](auto& s) { s.AddMoney(0.99f); }, 100, 0.99f, 0, EventType::EV_MONEY_CHANGE, 0.99f,
         0.99f, 2},
        {"SetMoney", [](auto& s) { s.SetMoney(3.25f); }, 100, 3.25f, 0, EventType::EV_MONEY_CHANGE, 3.25f, 3.25f, 2},
        {"a card is truncated and silent", [](auto& s) { s.AddItemDataByType(1001, 2.7f); }, 100, 0, 2, std::nullopt},
        {"an untracked type is ignored", [](auto& s) { s.AddItemDataByType(9999, 5); }, 100, 0, 0, std::nullopt},
        {"gold through the reward entry", [](auto& s) { s.AddItemDataByType(1, 30.5f); }, 130, 0, 0,
         EventType::EV_GOLD_CHANGE, 30.5f, 130, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        prefs->DeleteAll();
        // Stored before buildRoot(), which is when the store reads its balances; written later, it
        // would not reach the running store.
        prefs->SetFloat("item:1", 100);
        freshEngine();
        buildRoot();
        auto* p = probe({EventType::EV_GOLD_CHANGE, EventType::EV_MONEY_CHANGE});
        auto& s = store();

        c.act(s);
        EXPECT_FLOAT_EQ(s.GetGold(), c.gold);
        EXPECT_FLOAT_EQ(s.GetMoney(), c.money);
        EXPECT_FLOAT_EQ(s.getItemAmount(1001), c.card1);
        if (!c.event) {
            EXPECT_TRUE(p->heard.empty());
        } else {
            ASSERT_EQ(p->heard.size(), 1u);
            EXPECT_EQ(p->heard[0].type, *c.event);
            // The pointer form of any_cast yields null for a payload of another type, so a wrong
            // payload fails the assertion below instead of throwing.
            const auto* v = std::any_cast<catmerge::ValueChange>(&p->heard[0].payload);
            ASSERT_NE(v, nullptr);
            EXPECT_FLOAT_EQ(v->changeValue, c.change);
            EXPECT_FLOAT_EQ(v->currentValue, c.current);
            EXPECT_EQ(v->type, c.type);
            // Saved at once, under "item:" and the type.
            EXPECT_EQ(stored("item:" + std::to_string(c.type)), PrefValue{c.current});
        }
    }
}

TEST_F(DataPresenterTest, UntrackedBalanceIsAnErrorReadAsZero) {
    buildRoot();
    // The caller gets a plain 0, the same as for an empty balance; only the logged error tells the
    // two apart.
    EXPECT_EQ(store().getItemAmount(2000), 0);
    EXPECT_TRUE(logged(engine::LogKind::Error, "item type 2000"));
}

TEST_F(DataPresenterTest, EncodingsOfStoredValues) {
    buildRoot();
    auto& s = store();
    // This value needs more than 32 bits (the int32 limit is 2147483647), which is why the date is
    // expected back as decimal text and not as an integer preference.
    s.SetLevelGameDate(1767225600123);
    s.setDebrisTimeData(1003, -42);
    s.SetIsAudit(false);
    s.SetToNextSignDay(true);
    s.AddCombineCatCount(3);
    s.setUserChooseGame({{"Free Fire", 1, "ff", "diamond", "tab_ff", "cover_ff", "1020"}});
    s.SetWithdrawRecord(R"([{"type":1,"amount":10}])");
    s.SetFreeRewardCount(4, 2);

    EXPECT_EQ(stored("levelDate"), PrefValue{std::string("1767225600123")});
    EXPECT_EQ(stored("debris_1003"), PrefValue{std::string("-42")});
    // The audit flag is stored inverted: false is written as 1 and true as 0. The other booleans
    // here store true as 1.
    EXPECT_EQ(stored("isAudit"), PrefValue{1});
    EXPECT_EQ(stored("toNextSignDay"), PrefValue{1});
    // This counter is kept as a float, so the stored value must be 3.0f and not the integer 3.
    EXPECT_EQ(stored("combineCatCount"), PrefValue{3.0f});
    // The member names and their order are part of the saved format; existing saves are read back
    // by these names.
    EXPECT_EQ(stored("userChooseGame"),
              PrefValue{std::string(R"([{"gameName":"Free Fire","gameId":1,"gameIcon":"ff","moneyIcon":"diamond",)"
                                    R"("tabIcon":"tab_ff","gameCover":"cover_ff","type":"1020"}])")});
    // The id is part of the key, so each id has a count of its own.
    EXPECT_EQ(stored("freeRewardCountFor4"), PrefValue{2});
    EXPECT_EQ(s.GetFreeRewardCount(4), 2);
    EXPECT_EQ(s.getDebrisTimeData(1003), -42);

    s.SetIsAudit(true);
    EXPECT_EQ(stored("isAudit"), PrefValue{0});
}

TEST_F(DataPresenterTest, RestartReadsBackWhatWasSaved) {
    buildRoot();
    // The two counters are raised in turn, so a shared key or variable would show: 2 + 1 = 3 for
    // one and 5 for the other.
    store().AddMainBuyCatCount(2);
    store().AddCombineCatCount(5);
    store().AddMainBuyCatCount(1);
    store().AddGold(1234);
    store().SetLevelGameDate(9000000000);
    store().setUserChooseGame({{"Robux", 8, "rb", "robux", "tab_rb", "cover_rb", "1021"}});
    store().SetGuideStep(2);
    store().setVibrateOn(false);
    const std::int32_t firstStart = store().GetFirstEntryGameTime();

    // The clock moves an hour before the restart. If the first entry time were stamped again
    // instead of loaded, it would differ by 3600.
    eng->wallClock().shift(3600);
    restart();
    auto& s = store();
    EXPECT_FLOAT_EQ(s.GetMainBuyCatCount(), 3);
    EXPECT_FLOAT_EQ(s.GetCombineCatCount(), 5);
    EXPECT_FLOAT_EQ(s.GetGold(), 1234);
    EXPECT_EQ(s.GetLevelGameDate(), 9000000000);
    ASSERT_EQ(s.getUserChooseGame().size(), 1u);
    EXPECT_EQ(s.getUserChooseGame()[0].gameId, 8);
    EXPECT_EQ(s.GetGuideStep(), 2);
    EXPECT_FALSE(s.IsVibrateOn());
    EXPECT_EQ(s.GetFirstEntryGameTime(), firstStart);
}

TEST_F(DataPresenterTest, CorruptKeyFallsBackAndTheRestLoads) {
    struct Case {
        const char* key;
        PrefValue value;
        std::function<void(catmerge::DataPresenter&)> check;
    };
    // The cases cover text that does not parse, a number beyond the 64-bit range, a value of the
    // wrong preference type, JSON of the wrong shape and JSON with a member of the wrong type.
    // Nothing is converted: the text "2" does not switch music off, and 2.5 does not become guide
    // step 2.
    const std::vector<Case> cases = {
        {"levelDate", PrefValue{std::string("yesterday")}, [](auto& s) { EXPECT_EQ(s.GetLevelGameDate(), 0); }},
        {"levelDate", PrefValue{std::string("99999999999999999999")},
         [](auto& s) { EXPECT_EQ(s.GetLevelGameDate(), 0); }},
        {"levelDate", PrefValue{std::int32_t{5}}, [](auto& s) { EXPECT_EQ(s.GetLevelGameDate(), 0); }},
        {"userChooseGame", PrefValue{std::string("not json")},
         [](auto& s) { EXPECT_TRUE(s.getUserChooseGame().empty()); }},
        {"userChooseGame", PrefValue{std::string(R"({"gameId":1})")},
         [](auto& s) { EXPECT_TRUE(s.getUserChooseGame().empty()); }},
        {"userChooseGame", PrefValue{std::string(R"([{"gameId":"one"}])")},
         [](auto& s) { EXPECT_TRUE(s.getUserChooseGame().empty()); }},
        {"withdrawRecord", PrefValue{std::string("[{")}, [](auto& s) { EXPECT_EQ(s.GetWithdrawRecord(), "[]"); }},
        {"music_on", PrefValue{std::string("2")}, [](auto& s) { EXPECT_TRUE(s.IsMusicOn()); }},
        {"guideStep", PrefValue{2.5f}, [](auto& s) { EXPECT_EQ(s.GetGuideStep(), 0); }},
        {"item:1001", PrefValue{std::string("many")}, [](auto& s) { EXPECT_EQ(s.getItemAmount(1001), 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.value.toText());
        prefs->DeleteAll();
        // Without this, an error logged for an earlier case with the same key would satisfy the
        // check below.
        logs.clear();
        // Three healthy neighbours of the corrupt key. They are written first, so that the corrupt
        // value wins when the case targets one of them, as with guideStep.
        prefs->SetFloat("item:1", 77);
        prefs->SetInt("guideStep", 3);
        prefs->SetString("todayStr", "2026-01-01");
        prefs->set(c.key, c.value);
        freshEngine();
        buildRoot();
        auto& s = store();

        c.check(s);
        EXPECT_TRUE(logged(engine::LogKind::Error, std::string("\"") + c.key + "\""));
        // Nothing else is lost, and the stored text is kept for inspection.
        if (std::string(c.key) != "item:1001") {
            // Gold is checked in each case but the one that corrupts another balance.
            EXPECT_FLOAT_EQ(s.GetGold(), 77);
        }
        // In its own case the healthy 3 was overwritten, and c.check already covers the fallback
        // to 0.
        if (std::string(c.key) != "guideStep") {
            EXPECT_EQ(s.GetGuideStep(), 3);
        }
        EXPECT_EQ(s.GetTodayStr(), "2026-01-01");
        EXPECT_EQ(stored(c.key), c.value);
    }
}

TEST_F(DataPresenterTest, CorruptFragmentTimeReadsAsNeverSet) {
    // A valid number at the front is not enough: the whole text must parse, so this reads as -1
    // and not as 12.
    prefs->SetString("debris_1005", "12x");
    buildRoot();
    EXPECT_EQ(store().getDebrisTimeData(1005), -1);
    EXPECT_TRUE(logged(engine::LogKind::Error, "debris_1005"));
    // Setting a time replaces the corrupt text, after which the key works normally.
    store().setDebrisTimeData(1005, 1767225600);
    EXPECT_EQ(store().getDebrisTimeData(1005), 1767225600);
}

TEST_F(DataPresenterTest, AuditFlagReadsReviewModeUnlessOne) {
    struct Case {
        std::optional<int> storedValue;
        bool review;
    };
    // The getter is the inverse of the stored number: a missing key or 0 reads as true, and 1 as
    // false. The root must report the same answer as the store.
    for (Case c : std::vector<Case>{{std::nullopt, true}, {0, true}, {1, false}}) {
        prefs->DeleteAll();
        if (c.storedValue) prefs->SetInt("isAudit", *c.storedValue);
        freshEngine();
        buildRoot();
        EXPECT_EQ(store().GetIsAudit(), c.review);
        EXPECT_EQ(root->isAudit(), c.review);
    }
}

TEST_F(DataPresenterTest, FirstTimeFlagsTurnOnce) {
    buildRoot();
    auto& s = store();
    s.ChangeFirstStartupApp();
    s.ChangeFirstEntryHome();
    s.SetFirstShowBossReward();
    s.ChangeFirstUserUnlockPlaceStatus();
    // This setter takes the new value and its getter returns it directly, so it goes from false to
    // true while the flags above go from true to false.
    s.setIsFirstChest(true);
    EXPECT_FALSE(s.GetFirstStartupApp());
    EXPECT_FALSE(s.GetFirstEntryHome());
    EXPECT_FALSE(s.GetIsFirstShowBossReward());
    // The gift egg flag was not touched; it must not follow the boss reward flag.
    EXPECT_TRUE(s.GetIsFirstShowGiftEggReward());
    EXPECT_FALSE(s.IsFirstUseUnlockPlace());
    EXPECT_TRUE(s.getIsFirstChest());
    // Each flag stores 1 once it has turned, whichever way its getter reads.
    for (const char* key :
         {"firstStartupApp", "firstEntryHome", "firstBossReward", "firstUnlockPlace", "IsFirstGetChest"})
        EXPECT_EQ(stored(key), PrefValue{1}) << key;
}

TEST_F(DataPresenterTest, SignInAndTimedChestFollowLocalMidnight) {
    // Noon UTC is 19:00 at UTC+7, so the local day is 2026-01-01 and began at 17:00 UTC the day
    // before.
    eng->wallClock().set(1767268800);  // 2026-01-01 12:00 UTC
    eng->wallClock().setUtcOffsetSeconds(7 * 3600);
    buildRoot();
    auto& s = store();
    const int midnight = catmerge::Utils::CurrentDayTimestamp();

    s.SignIn();
    // SignIn does not refuse a second call on the same day: the count goes to 2. A caller that
    // wants one sign-in per day has to check the signed date itself.
    s.SignIn();
    EXPECT_EQ(s.GetSignedDay(), 2);
    EXPECT_TRUE(s.GetToNextSignDay());
    EXPECT_EQ(s.GetSignedDate(), midnight);

    s.SetTimingChestCurLevel(3);
    // No refresh has been recorded yet, so this one resets the level and notes today's local
    // midnight. The next call compares against that date and leaves level 4 alone.
    s.RefreshTimingChest();
    EXPECT_EQ(s.GetTimingChestCurLevel(), 0);
    EXPECT_EQ(s.GetTimingChestRefreshDate(), midnight);
    s.SetTimingChestCurLevel(4);
    s.RefreshTimingChest();  // already refreshed today
    EXPECT_EQ(s.GetTimingChestCurLevel(), 4);
    // A full day later local midnight has moved on, so the level is reset again.
    eng->wallClock().shift(86400);
    s.RefreshTimingChest();
    EXPECT_EQ(s.GetTimingChestCurLevel(), 0);
}

TEST_F(DataPresenterTest, CoinSyncCodesCreditTheirType) {
    buildRoot();
    auto* p = probe({EventType::EV_GOLD_CHANGE, EventType::EV_MONEY_CHANGE});
    auto& s = store();
    // Only a whole number after the prefix is accepted. If "item_1.5" were read as 1, gold would
    // end at 60 instead of 30. A doubled prefix still works, so "item_item_2" credits type 2.
    s.scoreSyncHandler("item_1", 30);
    s.scoreSyncHandler("item_", 30);
    s.scoreSyncHandler("item_abc", 30);
    s.scoreSyncHandler("item_1.5", 30);
    s.scoreSyncHandler("item_item_2", 1.5f);
    s.scoreSyncHandler("item_1001", 3);
    EXPECT_FLOAT_EQ(s.GetGold(), 30);
    EXPECT_FLOAT_EQ(s.GetMoney(), 1.5f);
    EXPECT_FLOAT_EQ(s.getItemAmount(1001), 3);
    // Three codes are credited but only two events arrive, because the card of type 1001 changes
    // silently.
    ASSERT_EQ(p->heard.size(), 2u);
    EXPECT_EQ(p->heard[0].type, EventType::EV_GOLD_CHANGE);
    EXPECT_EQ(p->heard[1].type, EventType::EV_MONEY_CHANGE);
}

TEST_F(DataPresenterTest, TheStoreFollowsTheRewardCoinSyncOnce) {
    // The listener list is static and outlives a test, so subscriptions left by earlier stores are
    // removed before this one is counted.
    catmerge::ScoreInfoSys::scoreSyncListener.clear();
    buildRoot();
    // The store subscribes when it starts, which happens in the first frame and not in
    // buildRoot().
    eng->runFrames(1);
    auto& s = store();
    catmerge::ScoreInfoSys::scoreSyncListener("item_1", 30);
    EXPECT_FLOAT_EQ(s.GetGold(), 30);
    s.lifeBegin();  // a second start must not subscribe a second time
    catmerge::ScoreInfoSys::scoreSyncListener("item_1", 30);
    // One subscription gives 30 + 30 = 60; a doubled one would have credited the second call twice
    // and reached 90.
    EXPECT_FLOAT_EQ(s.GetGold(), 60);
    EXPECT_EQ(catmerge::ScoreInfoSys::scoreSyncListener.size(), 1u);
}

// Notes the strengths the device is asked to vibrate with.
class VibrateProbe : public catmerge::PlatformUtilDefault {
public:
    // The probe keeps only a reference, so the vector must outlive it.
    explicit VibrateProbe(std::vector<std::int64_t>& strengths) : m_strengths(strengths) {}
    void StartVibrate(std::int64_t strength) override { m_strengths.push_back(strength); }

private:
    std::vector<std::int64_t>& m_strengths;
};

TEST_F(DataPresenterTest, TheSwitchesReachTheRewardSoundAndTheDevice) {
    std::vector<std::int64_t> vibrations;
    catmerge::PlatformUtil::SetInstance(std::make_unique<VibrateProbe>(vibrations));
    // Locals are destroyed in reverse order, so this guard removes the probe before the vector it
    // writes to goes away. It also runs when an assertion leaves the test early.
    struct Uninstall {
        ~Uninstall() { catmerge::PlatformUtil::SetInstance(nullptr); }
    } uninstall;
    buildRoot();
    eng->runFrames(1);
    auto* rewardAudio = eng->createObject("AudioManager")->AddComponent<catmerge::AudioManager>();
    // The switch must act on this very object; with another instance registered, the checks of
    // soundEnabled below would prove nothing.
    ASSERT_EQ(catmerge::AudioManager::Instance(), rewardAudio);

    // Each call flips the switch: the first turns effects off in the store and in the reward
    // sound, the second turns both on again.
    catmerge::GNode::setEffectOnOrEff();
    EXPECT_FALSE(store().IsEffectOn());
    EXPECT_FALSE(rewardAudio->soundEnabled);
    catmerge::GNode::setEffectOnOrEff();
    EXPECT_TRUE(rewardAudio->soundEnabled);

    catmerge::GNode::VibratePhone(30);
    catmerge::GNode::setVibrateOnOrEff();
    catmerge::GNode::VibratePhone(40);  // switched off: the device is not asked
    EXPECT_EQ(vibrations, (std::vector<std::int64_t>{30}));
}

TEST_F(DataPresenterTest, StoreStartCopiesTheVibrationSwitchToTheRoot) {
    // Stored ahead of the build so that the store loads it as off, while the root's own flag stays
    // true until the store starts.
    prefs->SetInt("vibrate_on", 2);
    buildRoot();
    EXPECT_TRUE(root->vibrateOn);  // not before the store starts
    eng->runFrames(1);
    EXPECT_FALSE(root->vibrateOn);
}

TEST_F(DataPresenterTest, PowFormat) {
    struct Case {
        int value;
        const char* text;
    };
    // The limits are exclusive: 10000 prints in full and 10001 as 10K, 1000000 as 1000K and
    // 1000001 as 1M. The quotient is cut, not rounded, so 999999 gives 999K and 25600000 gives
    // 25M.
    for (Case c : std::vector<Case>{{0, "0"},
                                    {10000, "10000"},
                                    {10001, "10K"},
                                    {999999, "999K"},
                                    {1000000, "1000K"},
                                    {1000001, "1M"},
                                    {25600000, "25M"},
                                    {-5, "-5"}})
        EXPECT_EQ(catmerge::DataPresenter::GetPowFormatStr(c.value), c.text) << c.value;
}

TEST_F(DataPresenterTest, ReportCountersOnlyChangeExistingNames) {
    buildRoot();
    auto& s = store();
    // A name that is not in the list is logged and not created, so the value 4 is lost.
    s.getReportIntVal("merge", 4);
    EXPECT_EQ(s.getReportIntVal("merge"), 0);
    EXPECT_TRUE(logged(engine::LogKind::Log, "merge"));
    // The entry is created directly in the map. After that the call replaces the value: 1 becomes
    // 4, not 5.
    s.report_int_list["merge"] = 1;
    s.getReportIntVal("merge", 4);
    EXPECT_EQ(s.getReportIntVal("merge"), 4);
}

}  // namespace
}  // namespace frameworktest
