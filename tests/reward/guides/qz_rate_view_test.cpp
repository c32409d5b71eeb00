// SPDX-License-Identifier: MIT
#include "reward/guides/qz_rate_view.h"

#include <gtest/gtest.h>

#include "engine/browser.h"
#include "engine/engine.h"
#include "engine/ugui/graphic.h"
#include "engine/ugui/selectable.h"
#include "reward/view/overlays.h"
#include "reward/view/view_fixture.h"

namespace rewardtest {
namespace {

using catmerge::QZRateView;
using catmerge::SceneCommonType;

// Drives the rating prompt with canned configuration replies and checks when it opens, what it
// counts and what a rating leads to. check() hands a reply straight to OnConfigReply, runs a frame
// and looks for the RateView common view; closePrompt() and nextDay() then prepare the next check.
// The counters and the rated flag sit in the preferences, so they carry over from one check to the
// next within a test. A prompt left open would make the following check return true, so it has to
// be closed before a refusal can be seen.
class QZRateViewTest : public RewardViewTest {
protected:
    // A reply of the rating configuration; FakeBridge's version code is 1.
    static std::string reply(int dayLimit, int totalLimit, const std::string& versionLimit = "", int status = 1) {
        // The numbers go in bare and versionLimit goes between quotes unescaped, so pass plain
        // text such as 12,13. The tests use -1 for a limit that must not hold the prompt back.
        return R"({"code": 0, "msg": "success", "data": {"prdId": "40726", "appleId": "com.catmerge.game",
            "title": "Enjoying the cats?", "content": "Rate us!", "versionLimit": ")" +
               versionLimit + R"(", "dayLimit": )" + std::to_string(dayLimit) + R"(, "totalLimit": )" +
               std::to_string(totalLimit) + R"(, "status": )" + std::to_string(status) + "}}";
    }
    // Looked up anew on each call, so it turns null once the view is gone; keep no pointer across
    // a close.
    QZRateView* prompt() {
        engine::GameObject* view = views().GetCommonView(SceneCommonType::RateView);
        return view ? view->GetComponent<QZRateView>() : nullptr;
    }
    // One check as ShowView's reply would run it; true when the prompt opened.
    bool check(const std::string& text) {
        QZRateView::OnConfigReply(text);
        frame();
        return prompt() != nullptr;
    }
    void closePrompt() {
        // Needs an open prompt, since the result of prompt() is not checked here.
        prompt()->btn_close->Press();
        frame();
    }
    void nextDay() { eng->wallClock().shift(86400); }
};

TEST_F(QZRateViewTest, ADayLimitOfOneShowsOncePerDay) {
    EXPECT_TRUE(check(reply(1, -1)));
    EXPECT_EQ(prompt()->titleText->text(), "Enjoying the cats?");
    EXPECT_EQ(prompt()->contentText->text(), "Rate us!");
    closePrompt();
    // One showing is already counted for this day, which reaches the limit of 1.
    EXPECT_FALSE(check(reply(1, -1)));
    nextDay();
    EXPECT_TRUE(check(reply(1, -1)));
    // The refused check in between is not counted, and the total runs on over the change of day.
    EXPECT_EQ(prefs->GetInt(QZRateView::kOpenTotalCountKey, 0), 2);
}

TEST_F(QZRateViewTest, ATotalLimitHoldsWhateverTheDay) {
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(check(reply(-1, 3))) << i;
        closePrompt();
        // A new day before each check leaves the total as the only limit that can refuse the
        // fourth one.
        nextDay();
    }
    EXPECT_FALSE(check(reply(-1, 3)));
    nextDay();
    EXPECT_FALSE(check(reply(-1, 3)));
}

TEST_F(QZRateViewTest, TheSameDayOfALaterYearDoesNotRestartTheDayCount) {
    ASSERT_TRUE(check(reply(1, -1)));
    closePrompt();
    // With no leap day in between, 365 days lead to the same day of the year, for which the count
    // of 1 still stands.
    eng->wallClock().shift(365.0 * 86400);  // 2027 is no leap year
    EXPECT_FALSE(check(reply(1, -1)));
}

TEST_F(QZRateViewTest, VersionLimitsMatchWholeParts) {
    struct Case {
        const char* limit;
        int version;
        bool allowed;
    };
    // An empty list admits version 7. Parts are compared whole and with their spaces: 1 is not
    // found in 12, nor 13 in 113, and the part " 13" does not match 13.
    for (const Case& c : {Case{"", 7, true}, Case{"12,13", 13, true}, Case{"12,13", 14, false},
                          Case{"12, 13", 13, false}, Case{"12,13", 1, false}, Case{"113", 13, false}})
        EXPECT_EQ(QZRateView::VersionAllowed(c.limit, c.version), c.allowed) << c.limit << " / " << c.version;
    // The running version is 1, which 12 merely begins with; the list 12,1 further down holds it
    // as a part of its own.
    EXPECT_FALSE(check(reply(-1, -1, "12,13")));
    EXPECT_TRUE(logged("当前版本<color=#00FF00>1</color>不展示评分引导"));
    EXPECT_TRUE(check(reply(-1, -1, "12,1")));
}

TEST_F(QZRateViewTest, RefusalsAndSwitchedOffConfigurationsShowNothing) {
    EXPECT_FALSE(check(R"({"code": 7, "msg": "no rating here"})"));
    EXPECT_TRUE(logged("<color=#FF0000>获取评分引导配置失败</color> 返回结果=no rating here"));
    EXPECT_FALSE(check(R"({"code": 0, "msg": "success"})"));
    EXPECT_FALSE(check(reply(-1, -1, "", 0)));
    // Valid JSON with text where a number belongs is refused like the rest, without an exception
    // reaching the caller.
    EXPECT_FALSE(check(R"({"code": 0, "data": {"dayLimit": "one"}})"));
    EXPECT_FALSE(check("not json"));
    QZRateView::OnConfigFail("timeout");
    EXPECT_TRUE(logged("返回结果=timeout"));
    EXPECT_FALSE(views().IsShow(catmerge::SceneType::Loading));
}

TEST_F(QZRateViewTest, ConfirmingEndsThePromptForGoodAndHighRatingsOpenTheStore) {
    struct Case {
        int stars;
        bool store;
    };
    for (const Case& c : {Case{5, true}, Case{4, true}, Case{3, false}, Case{1, false}}) {
        // The round before left the flag at 1. Without the delete, the check for 1 below would
        // pass on that old value.
        prefs->DeleteKey(QZRateView::kRatedKey);
        engine::Browser::clear();
        ASSERT_TRUE(check(reply(-1, -1))) << c.stars;
        // The array counts from 0 and rateStar from 1, so four stars means pressing index 3.
        prompt()->img_stars[static_cast<std::size_t>(c.stars - 1)]->GetComponent<engine::ugui::Button>()->Press();
        EXPECT_EQ(prompt()->rateStar, c.stars);
        prompt()->btn_ok->Press();
        frame();
        EXPECT_EQ(prompt(), nullptr);
        EXPECT_EQ(prefs->GetInt(QZRateView::kRatedKey, -1), 1);
        EXPECT_EQ(engine::Browser::opened(), c.store ? std::vector<std::string>{"market://details?id=com.catmerge.game"}
                                                     : std::vector<std::string>{})
            << c.stars;
        EXPECT_EQ(catmerge::QZToastView::Instance()->contentText->text(), QZRateView::kThanks);
    }
    bridge->calls.clear();
    // Goes through ShowView this time: with the flag at 1 it logs and leaves the loading view
    // hidden.
    QZRateView::ShowView();
    EXPECT_TRUE(logged("用户已经评论过了"));
    EXPECT_FALSE(views().IsShow(catmerge::SceneType::Loading));
}

TEST_F(QZRateViewTest, StarsLightUpToTheChosenOneAndTheChosenStarChangesNothing) {
    ASSERT_TRUE(check(reply(-1, -1)));
    QZRateView* view = prompt();
    view->OnStartClick(2);
    std::vector<std::string> sprites;
    for (auto& star : view->img_stars) sprites.push_back(star->spriteName());
    EXPECT_EQ(sprites, (std::vector<std::string>{"reward/rate_star", "reward/rate_star", "reward/rate_star_grey",
                                                 "reward/rate_star_grey", "reward/rate_star_grey"}));
    // The missing sprite serves as a marker: had the second click on star 2 repainted the row, the
    // first star would have its sprite back.
    view->img_stars[0]->setSprite(nullptr);
    view->OnStartClick(2);
    EXPECT_EQ(view->img_stars[0]->spriteName(), "");
    // There are five stars, so 9 is out of range and the earlier choice stays.
    view->OnStartClick(9);
    EXPECT_EQ(view->rateStar, 2);
}

TEST_F(QZRateViewTest, ClosingCountsTheShowingButAsksAgainLater) {
    ASSERT_TRUE(check(reply(-1, -1)));
    closePrompt();
    EXPECT_EQ(prompt(), nullptr);
    EXPECT_EQ(prefs->GetInt(QZRateView::kOpenCountKey, 0), 1);
    // -1 is the fallback for a missing key, so closing has written no rating and the next check
    // may open the prompt again.
    EXPECT_EQ(prefs->GetInt(QZRateView::kRatedKey, -1), -1);
    EXPECT_TRUE(check(reply(-1, -1)));
}

TEST_F(QZRateViewTest, TheRateGuideGoesThroughTheBridge) {
    catmerge::RateGuideModel::OpenRateGuide();
    EXPECT_EQ(bridge->callsOf("OpenRateGuide").size(), 1u);
}

}  // namespace
}  // namespace rewardtest
