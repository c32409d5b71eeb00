// SPDX-License-Identifier: MIT
#include "reward_ext/christmas/christmas_task_model.h"

#include <gtest/gtest.h>

#include "engine/prefs.h"
#include "engine/ugui/graphic.h"
#include "engine/ugui/selectable.h"
#include "prize_fixture.h"
#include "reward_ext/christmas/christmas_views.h"

namespace rewardtest {
namespace {

using catmerge::ExtendsSceneType;
using catmerge::QZChristmasTaskModel;

// Drives the Christmas campaign from a canned configuration reply through the model to its page.
// This helper builds the reply's data: the campaign settings are serialized first and then stored
// as a string, so the reader has to parse JSON inside JSON. The fixture serves that data by path,
// so a test sets the answer before its first call to the model. After that, tests call the model
// or the page directly and pump frames until the loading has ended. Progress is held by the
// singleton model and in the preferences, not by the page.
std::string configData(const std::string& trees, int level = 3, const std::string& title = "Need {0} {1} {x}") {
    nlohmann::ordered_json config{
        {"config", {{"Trees", nlohmann::ordered_json::parse(trees)}, {"level", level}, {"title", title}}}};
    return nlohmann::ordered_json{{"gameCode", "christmas"}, {"config", config.dump()}}.dump();
}

TEST(ChristmasConfig, TheConfigurationTextIsReadAndACampaignWithoutTreesIsRefused) {
    using Json = nlohmann::ordered_json;
    auto two = catmerge::readChristmasConfig(Json::parse(configData(R"([{"unlockLevel": 0}, {"unlockLevel": 2}])")));
    ASSERT_TRUE(two.ok()) << two.error();
    EXPECT_EQ(two->Trees.size(), 2u);
    EXPECT_EQ(two->level, 3);
    // Three ways to break the nesting: text that is not JSON, text that parses but holds a number
    // where the settings object belongs, and a number in place of the text.
    for (const char* bad : {R"({"config": "not json"})", R"({"config": "{\"config\": 3}"})", R"({"config": 7})"})
        EXPECT_FALSE(catmerge::readChristmasConfig(Json::parse(bad)).ok()) << bad;
    EXPECT_FALSE(catmerge::readChristmasConfig(Json::parse(configData("[]"))).ok());
}

class ChristmasTest : public PrizeTest {
protected:
    void answerConfig(const std::string& trees, int level = 3) {
        answerGame(QZChristmasTaskModel::kConfigPath, 0, configData(trees, level));
    }
    // Opens the page through the model and waits until the view is registered as shown and the
    // loading overlay is gone. Returns null if the view or its component is missing, so callers
    // assert on it first.
    catmerge::QZChristmasTaskView* openPage() {
        QZChristmasTaskModel::Instance().Show(nullptr);
        pumpUntil([&] { return views().IsShow(ExtendsSceneType::ChristmasTask) && !loadingShown(); });
        frame();
        engine::GameObject* o = views().GetExtendsView(ExtendsSceneType::ChristmasTask);
        return o ? o->GetComponent<catmerge::QZChristmasTaskView>() : nullptr;
    }
};

TEST_F(ChristmasTest, TheLevelHookFetchesTheLevelsPerShakeOnceAndEveryThirdLevelEarnsAShake) {
    answerConfig(R"([{"unlockLevel": 0}, {"unlockLevel": 3}, {"unlockLevel": 8}])");
    auto& model = QZChristmasTaskModel::Instance();
    std::vector<int> told;
    model.ShakeTimeUpdate.add([&](int shakes) { told.push_back(shakes); });
    // The first calls count while the configuration is under way; the check runs when it arrives.
    model.AddChristmasTaskLevel();
    model.AddChristmasTaskLevel();
    model.AddChristmasTaskLevel();
    // Still true after three calls, and the request count below is 1, so calls made during a load
    // join it and start no second one.
    EXPECT_TRUE(model.isLoading);
    pumpUntil([&] { return !model.isLoading; });
    EXPECT_EQ(gameRequests(QZChristmasTaskModel::kConfigPath), 1);
    EXPECT_EQ(QZChristmasTaskModel::level(), 3);
    // Three counted levels at 3 levels per shake make one shake and leave a remainder of 0 in
    // currentLevel.
    EXPECT_EQ(QZChristmasTaskModel::CanShakeTimes(), 1);
    EXPECT_EQ(QZChristmasTaskModel::currentLevel(), 0);
    EXPECT_EQ(told, std::vector<int>{1});

    model.AddChristmasTaskLevel();
    model.AddChristmasTaskLevel();
    // Two more levels leave the count one short of 3, so no shake is added and no listener is
    // told.
    EXPECT_EQ(QZChristmasTaskModel::CanShakeTimes(), 1);
    model.AddChristmasTaskLevel();
    EXPECT_EQ(QZChristmasTaskModel::CanShakeTimes(), 2);
    EXPECT_EQ(told, (std::vector<int>{1, 2}));
    EXPECT_EQ(gameRequests(QZChristmasTaskModel::kConfigPath), 1);

    setSwitches(0);
    // With the switches at 0 the call is ignored. Otherwise currentLevel would read 1 here.
    model.AddChristmasTaskLevel();
    EXPECT_EQ(QZChristmasTaskModel::currentLevel(), 0);
}

TEST_F(ChristmasTest, ACampaignWithTwoTreesShowsTwoAndBrowsesNoFurther) {
    answerConfig(R"([{"unlockLevel": 0}, {"unlockLevel": 2, "video": 1}])");
    catmerge::QZChristmasTaskView* page = openPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->TreeCount(), 2);
    // The page has a third tree object, which has to be hidden when the configuration lists two
    // trees.
    EXPECT_FALSE(page->TreesObj[2]->activeSelf());
    EXPECT_TRUE(page->nextBtn->gameObject().activeSelf());
    page->OnNextClick();
    EXPECT_EQ(page->currentIndex, 1);
    EXPECT_FALSE(page->nextBtn->gameObject().activeSelf());
    EXPECT_TRUE(page->videoBtn->gameObject().activeSelf());
    page->OnNextClick();
    EXPECT_EQ(page->currentIndex, 1);
}

TEST_F(ChristmasTest, ShakingWithNoShakeLeftShowsTheTitleWithOnlyItsFirstPlaceFilled) {
    answerConfig(R"([{"unlockLevel": 0}, {"unlockLevel": 3}, {"unlockLevel": 8}])");
    // One level of three is already counted, so the title must ask for 3 - 1 = 2 more. This is
    // written before the page opens.
    engine::Prefs::current().SetInt(QZChristmasTaskModel::kCurrentLevelKey, 1);
    catmerge::QZChristmasTaskView* page = openPage();
    ASSERT_NE(page, nullptr);
    page->OnShakeClick();
    // The missing count replaces {0} inside a color tag, while {1} and {x} stay as literal text.
    EXPECT_EQ(page->contentText->text(), "Need <color=\"#FFED36\">2</color> {1} {x}");
    EXPECT_TRUE(page->running);
    EXPECT_EQ(QZChristmasTaskModel::HasShakeTimes(), 0);
    // A second toast while one runs only changes the text.
    page->ShowToast("again", false, 2);
    EXPECT_EQ(page->contentText->text(), "again");
    run(3);
    EXPECT_FALSE(page->running);
}

TEST(ChristmasPrizes, ThePrizesFollowTheCurrencyAndOthersAdvertiseTwentyFiftyAndAHundred) {
    using View = catmerge::QZChristmasTaskView;
    EXPECT_EQ(View::AmountsFor("IDR"), (std::array<double, 3>{300000, 750000, 1500000}));
    EXPECT_EQ(View::AmountsFor("NGN"), (std::array<double, 3>{800, 2000, 4000}));
    // GBP has no amounts of its own here and gets the fallback.
    EXPECT_EQ(View::AmountsFor("GBP"), (std::array<double, 3>{20, 50, 100}));
}

}  // namespace
}  // namespace rewardtest
