// SPDX-License-Identifier: MIT
#include "reward/testpanel/ad_controller.h"

#include <gtest/gtest.h>

#include "engine/template.h"
#include "engine/ugui/graphic.h"
#include "engine/ugui/selectable.h"
#include "game/judge/judge_panel.h"
#include "reward/core/sdk_config.h"
#include "reward/view/overlays.h"
#include "reward/view/registration.h"
#include "reward/view/view_fixture.h"

namespace rewardtest {
namespace {

using catmerge::ADController;

// The developer panel of the shipped developer scene (its canvas, with the
// login-switch panel), started.
class ADControllerTest : public RewardViewTest {
protected:
    // The prefab and its settings are copied and both component sets registered before the prefab
    // is instantiated, because building it depends on them. The frame then lets the panel start
    // before Live() is asked for it. Tests that use the panel first assert that it is not null.
    ADControllerTest() {
        copyShipped("Prefabs/DevPanel.json");
        copyShipped("devpanel/settings.json");
        catmerge::ensureRewardViewComponents(engine::ComponentRegistry::global());
        catmerge::registerJudgePanelComponent(engine::ComponentRegistry::global());
        canvas = engine::InstantiateResource("Prefabs/DevPanel");
        frame();
        panel = ADController::Live();
    }

    std::string shown(const engine::Ref<engine::ugui::Text>& text) { return text.get()->text(); }
    // Gives an empty string while there is no toast view or label, so a missing toast shows up as
    // a failed comparison and not as a crash.
    std::string toast() {
        catmerge::QZToastView* view = catmerge::QZToastView::Instance();
        return view && view->contentText.get() ? view->contentText.get()->text() : std::string();
    }

    engine::GameObject* canvas = nullptr;
    ADController* panel = nullptr;
};

TEST_F(ADControllerTest, TheOfflineIntervalTakesWholeSecondsOnlyAndToastsOtherwise) {
    ASSERT_NE(panel, nullptr);
    auto& scene = catmerge::SDKConfig::Instance().sceneCfg;
    scene.autoPopOfflineBoxInternalSeconds = 600;
    // Two of these start with digits that a lenient parse would accept as 12 or 120, and the last
    // one is beyond the range of a 32-bit integer. The 600 set above must survive each of them.
    for (const char* bad : {"abc", "", "12.5", "120s", "99999999999"}) {
        panel->OnOfflineIntervalEdited(bad);
        frame();
        EXPECT_EQ(scene.autoPopOfflineBoxInternalSeconds, 600) << bad;
        EXPECT_EQ(toast(), ADController::kOfflineIntervalToast) << bad;
    }
    panel->OnOfflineIntervalEdited("120");
    EXPECT_EQ(scene.autoPopOfflineBoxInternalSeconds, 120);
}

TEST_F(ADControllerTest, TheFirstCurrencyGoesToCashAndTheSecondToCoinEverywhere) {
    ASSERT_NE(panel, nullptr);
    // Balance changes, through the listener.
    catmerge::ScoreInfoSys::scoreSyncListener("item_1", 5);
    // item_1 has gone to the cash label and item_2 goes to the coin label. The third id belongs to
    // neither, so its 9 must not appear in either label.
    catmerge::ScoreInfoSys::scoreSyncListener("item_2", 7);
    catmerge::ScoreInfoSys::scoreSyncListener("item_9", 9);
    EXPECT_EQ(shown(panel->cashTxt), "5");
    EXPECT_EQ(shown(panel->coinTxt), "7");

    // Asked balances, as GetUserCoinInfo answers them.
    panel->GetUserCoinInfo();
    auto asks = bridge->callsOf("GetUserCoinInfo");
    ASSERT_EQ(asks.size(), 2u);
    // Each answer is chosen by the currency in the request, so the order of the two requests does
    // not matter. The new amounts, 11 and 22, differ from the 5 and 7 already shown, so labels
    // that were not updated would be noticed.
    for (auto* ask : asks) {
        const bool first = ask->args[0] == "item_1";
        // The answer is a 1, a bar and a JSON object, for item_1 for instance
        // 1|{"sysCode":"item_1","coin":11}.
        ask->callback(std::string("1|{\"sysCode\":\"") + ask->args[0] + "\",\"coin\":" + (first ? "11" : "22") + "}");
    }
    EXPECT_EQ(shown(panel->cashTxt), "11");
    EXPECT_EQ(shown(panel->coinTxt), "22");
}

TEST_F(ADControllerTest, SubUserScoreDebitsTheFirstCurrency) {
    ASSERT_NE(panel, nullptr);
    panel->SubUserScore();
    // A debit has its own bridge call and must not arrive as a credit.
    EXPECT_TRUE(bridge->callsOf("AddUserScore").empty());
    auto debits = bridge->callsOf("SubUserScore");
    ASSERT_EQ(debits.size(), 1u);
    EXPECT_EQ(debits[0]->args[0], "item_1");
    EXPECT_EQ(debits[0]->args[1], "10074");
    EXPECT_EQ(debits[0]->args[3], "1000");
}

TEST_F(ADControllerTest, WithdrawOpensOnlyAConfiguredCurrencyWhileTheBalanceIsOn) {
    ASSERT_NE(panel, nullptr);
    // The login comes first because the next line writes through loginInfo.
    login();
    catmerge::FrameConst::loginInfo->configDto.gameScenesMap.Balance = 1;
    // Indexes count from 0, as index 1 opens item_2 below. So 2 is already past the second
    // currency, and -1 and 100 cover both far sides.
    for (int index : {3, 2, -1, 100}) panel->Withdraw(index);
    EXPECT_TRUE(bridge->callsOf("OpenWithdraw").empty());
    panel->Withdraw(1);
    ASSERT_EQ(bridge->callsOf("OpenWithdraw").size(), 1u);
    EXPECT_EQ(bridge->callsOf("OpenWithdraw")[0]->args[0], "item_2");

    catmerge::FrameConst::loginInfo->configDto.gameScenesMap.Balance = 0;
    // Another index than before, yet the count stays at 1, because the Balance switch is now 0.
    panel->Withdraw(0);
    EXPECT_EQ(bridge->callsOf("OpenWithdraw").size(), 1u);
}

TEST_F(ADControllerTest, TheCountryChangeNeedsALoginATypedCodeAndTheSettingsFile) {
    ASSERT_NE(panel, nullptr);
    // With a code already typed, the missing login is the only thing left to refuse.
    panel->countryCode = "TH";
    panel->ChangeCountryCode();
    EXPECT_TRUE(logged("ChangeCountryCode: not logged in"));

    login();
    panel->countryCode.clear();
    panel->ChangeCountryCode();
    EXPECT_TRUE(logged("ChangeCountryCode: no country code typed"));

    // The file is read on each call: the value comes from the shipped copy, then nothing from an
    // empty object, then nothing from a path without a file.
    EXPECT_EQ(panel->UpdateCountryPw(), "7158");
    writeResource("devpanel/settings.json", "{}");
    EXPECT_EQ(panel->UpdateCountryPw(), std::nullopt);
    panel->settingsFile = "devpanel/missing";
    EXPECT_EQ(panel->UpdateCountryPw(), std::nullopt);
}

TEST_F(ADControllerTest, TheAttributionSampleIsOneObjectInItsOrder) {
    // ordered_json keeps the keys as written; the default json type would sort them and hide a
    // change of order.
    auto info = nlohmann::ordered_json::parse(ADController::SampleConversionInfo());
    std::vector<std::string> keys;
    for (const auto& [key, value] : info.items()) keys.push_back(key);
    EXPECT_EQ(keys,
              (std::vector<std::string>{"is_first_launch", "install_time", "af_message", "af_status", "inviteCode"}));
    EXPECT_EQ(info["inviteCode"].get<std::string>().size(), 11u);
}

TEST_F(ADControllerTest, ButtonsRunTheOperationTheyAreNamedFor) {
    ASSERT_NE(panel, nullptr);
    for (const auto& ref : panel->buttons) ASSERT_NE(ref.get(), nullptr);
    EXPECT_FALSE(panel->Press("NoSuchThing"));
    // Withdraw exists as a method but takes an index, and Press refuses its name just as it
    // refuses an unknown one.
    EXPECT_FALSE(panel->Press("Withdraw"));
    // Finds the button by the name of its object and fires its click event, so the wiring from
    // button to operation is tested along with the operation.
    for (const auto& ref : panel->buttons)
        if (ref.get()->gameObject().name() == "AddUserScore") ref.get()->onClick.Invoke();
    ASSERT_EQ(bridge->callsOf("AddUserScore").size(), 1u);
    EXPECT_EQ(bridge->callsOf("AddUserScore")[0]->args[1], "10220");
}

}  // namespace
}  // namespace rewardtest
