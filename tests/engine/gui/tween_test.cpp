// SPDX-License-Identifier: MIT
#include "gui_fixture.h"

namespace guitest {
namespace {

using TweenTest = GuiTest;

// Checks tweens at known instants of the engine's clock. A test starts tweens on a progress bar,
// on an object or through GTween, moves time with eng.advance() and compares values, running state
// and completion counts. Time stands still between those calls, so values on the way can be worked
// out by hand. The counter done must rise once for a tween that finishes and not at all for one
// that is stopped.
TEST_F(TweenTest, ProgressBarTweensItsShownValueAndCompletes) {
    gui::GComponent* panel = createPanel();
    auto* bar = panel->getChildAs<gui::GProgressBar>("bar");
    gui::GObject* fill = bar->getChild("bar");
    bar->setMax(100);
    bar->setValue(0);
    EXPECT_FLOAT_EQ(fill->width(), 0);

    int done = 0;
    bar->tweenValue(75, 2)->onComplete([&] { ++done; });
    EXPECT_DOUBLE_EQ(bar->value(), 75) << "the target at once";
    eng.advance(1.0);
    // Half of the 2 seconds gives half of 75. The fill is then 37.5% of 300 = 112.5 wide, and the
    // title rounds 37.5 up to 38%.
    EXPECT_NEAR(bar->displayValue(), 37.5, 0.01);
    EXPECT_NEAR(fill->width(), 300 * 0.375, 0.1);
    EXPECT_EQ(bar->getChild("title")->text(), "38%");
    EXPECT_EQ(done, 0);
    eng.advance(1.0);
    EXPECT_EQ(done, 1);
    EXPECT_DOUBLE_EQ(bar->displayValue(), 75);

    // Chained as the start-up screen does: the next tween starts from the shown value.
    bar->tweenValue(100, 1)->onComplete([&] { ++done; });
    eng.advance(1.0);
    EXPECT_EQ(done, 2);
    EXPECT_FLOAT_EQ(fill->width(), 300);
}

TEST_F(TweenTest, SettingTheValueStopsARunningTween) {
    gui::GComponent* panel = createPanel();
    auto* bar = panel->getChildAs<gui::GProgressBar>("bar");
    int done = 0;
    auto t = bar->tweenValue(100, 1);
    t->onComplete([&] { ++done; });
    eng.advance(0.5);
    // The set has to end the tween, or its next update would overwrite 10 on the way to 100.
    bar->setValue(10);
    eng.advance(1.0);
    EXPECT_EQ(done, 0);
    EXPECT_FALSE(t->running());
    EXPECT_DOUBLE_EQ(bar->displayValue(), 10);
}

TEST_F(TweenTest, ObjectTweensMoveScaleFadeWithEasesAndCompletion) {
    auto* g = gui::make<gui::GGraph>();
    gui::GRoot::inst()->addChild(g);
    std::vector<std::string> done;
    g->tweenMove({100, 200}, 1)->setEase(gui::EaseType::Linear).onComplete([&] { done.push_back("move"); });
    g->tweenScale({2, 2}, 0.5f)->setEase(gui::EaseType::QuadOut).onComplete([&] { done.push_back("scale"); });
    g->tweenFade(0, 0.25f)->setDelay(0.25f).onComplete([&] { done.push_back("fade"); });
    // At 0.5 s the linear move is halfway, the scale is just done, and the fade is done too: 0.25
    // s of delay plus 0.25 s of run.
    eng.advance(0.5);
    EXPECT_NEAR(g->x(), 50, 0.01);
    EXPECT_NEAR(g->y(), 100, 0.01);
    EXPECT_FLOAT_EQ(g->scaleX(), 2);
    EXPECT_FLOAT_EQ(g->alpha(), 0);
    // Both end within the same advance, and the one started first reports first.
    EXPECT_EQ(done, (std::vector<std::string>{"scale", "fade"}));
    EXPECT_TRUE(gui::GTween::isTweening(g, gui::TweenProperty::XY));
    eng.advance(0.5);
    EXPECT_EQ(done.back(), "move");
    EXPECT_FALSE(gui::GTween::isTweening(g));
}

TEST_F(TweenTest, TweenOfADisposedObjectEndsWithoutCompletion) {
    auto* g = gui::make<gui::GGraph>();
    int done = 0;
    // The handle is kept so that running() can still be asked once the object is disposed of.
    auto t = g->tweenFade(0, 1);
    t->onComplete([&] { ++done; });
    g->dispose();
    eng.advance(2);
    EXPECT_EQ(done, 0);
    EXPECT_FALSE(t->running());
}

TEST_F(TweenTest, KillCanJumpToTheEndAndCompleteOnce) {
    auto* g = gui::make<gui::GGraph>();
    int done = 0;
    g->tweenMoveX(80, 1)->onComplete([&] { ++done; });
    // The true asks for the end value: x becomes 80 and the completion runs inside this call, with
    // no time passing.
    gui::GTween::kill(g, true);
    EXPECT_FLOAT_EQ(g->x(), 80);
    EXPECT_EQ(done, 1);
    // Time that passes later must not complete the killed tween again.
    eng.advance(2);
    EXPECT_EQ(done, 1);
}

TEST_F(TweenTest, RepeatAndYoyoRunTheRoundsTheySay) {
    std::vector<float> values;
    int done = 0;
    auto t = gui::GTween::to(0.0f, 10.0f, 1);
    // Two repeats come on top of the first round, so the tween lasts 3 s, and the true turns the
    // direction round after each round.
    t->setEase(gui::EaseType::Linear).setRepeat(2, true).onComplete([&] { ++done; });
    t->onUpdate([&](gui::GTweener& tw) { values.push_back(tw.value().x); });
    eng.advance(1.5);  // round 2 runs backwards
    // Half a second into the way back from 10 to 0 leaves 5.
    EXPECT_NEAR(values.back(), 5, 0.01);
    eng.advance(1.4);
    EXPECT_EQ(done, 0);
    eng.advance(0.1);  // three rounds: forwards, backwards, forwards
    EXPECT_EQ(done, 1);
    EXPECT_FLOAT_EQ(values.back(), 10);
}

TEST_F(TweenTest, EasesStartAtZeroAndEndAtOne) {
    // Walks the enum by number up to ElasticOut, so an ease added behind that one needs a new
    // bound here.
    for (int e = 0; e <= static_cast<int>(gui::EaseType::ElasticOut); ++e) {
        const auto ease = static_cast<gui::EaseType>(e);
        EXPECT_FLOAT_EQ(gui::evaluateEase(ease, 0), 0) << e;
        EXPECT_FLOAT_EQ(gui::evaluateEase(ease, 1), 1) << e;
    }
    EXPECT_LT(gui::evaluateEase(gui::EaseType::QuadIn, 0.5f), 0.5f);
    EXPECT_GT(gui::evaluateEase(gui::EaseType::QuadOut, 0.5f), 0.5f);
}

TEST_F(TweenTest, IgnoringTheTimeScaleUsesUnscaledTime) {
    int scaled = 0, unscaled = 0;
    gui::GTween::delayedCall(1)->onComplete([&] { ++scaled; });
    gui::GTween::delayedCall(1)->setIgnoreEngineTimeScale(true).onComplete([&] { ++unscaled; });
    eng.setTimeScale(0.25f);
    // At scale 0.25 just 0.25 s of scaled time pass, so the first call still waits while the
    // unscaled one is due.
    eng.advance(1);
    EXPECT_EQ(scaled, 0);
    EXPECT_EQ(unscaled, 1);
}

}  // namespace
}  // namespace guitest
