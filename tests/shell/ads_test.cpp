// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "shell/shell_fixture.h"

namespace shelltest {
namespace {

using Json = shell::Json;

// Plays simulated ads through the shell's Java helper and checks which events come back, in which
// order and when. Each test starts the shell with its own ad settings, calls playAd with a
// callback id, and advances the engine clock, since delayed events are delivered as frames pass.
// The host collects messages as the id, a bar and the event name, and the helpers here pick out
// one ad's messages and strip the id.
class AdsTest : public ShellTest {
protected:
    // Plays one ad and returns its events as they came, with their times.
    std::vector<Message> play(const std::string& adType, const std::string& id, double seconds = 5) {
        helper().CallStatic("playAd", activity(), "tag_reward", adType, "size_32050", id);
        // Taken after the call, so the result holds the messages that arrive while the clock
        // advances.
        const std::size_t from = host->got.size();
        eng.advance(seconds);
        std::vector<Message> out;
        // The bar is part of the compared prefix, so id 1 does not also match messages of id 10.
        for (std::size_t k = from; k < host->got.size(); ++k)
            if (host->got[k].text.rfind(id + "|", 0) == 0) out.push_back(host->got[k]);
        return out;
    }
    static std::vector<std::string> names(const std::vector<Message>& events, const std::string& id) {
        std::vector<std::string> out;
        for (auto& e : events) out.push_back(e.text.substr(id.size() + 1));
        return out;
    }
};

TEST_F(AdsTest, ARewardedAdReportsItsSequenceOnTheEngineClock) {
    start({{"ads", {{"sequence", "loadShow,playFinish,rewardFinish,close"}, {"delay", 0.5}}}});
    auto events = play("0", "4");
    ASSERT_EQ(names(events, "4"), (std::vector<std::string>{"loadShow", "playFinish", "rewardFinish", "close"}));
    // With a delay of 0.5 the four events are due at 0.5, 1.0, 1.5 and 2.0 seconds, each allowed
    // to be less than one frame of 1/60 second late.
    for (std::size_t k = 0; k < events.size(); ++k) {
        SCOPED_TRACE(k);
        // Each event leaves on the first frame at or after its time, never before.
        EXPECT_GE(events[k].time + 1e-6, 0.5 * static_cast<double>(k + 1));
        EXPECT_LT(events[k].time, 0.5 * static_cast<double>(k + 1) + 1.0 / 60);
    }
}

TEST_F(AdsTest, SequencesFollowTheAdKindAndTheFill) {
    // A fill of false and one of 0 both mean failure, an unknown kind fails as well, and a list
    // works like comma-separated text. An empty sequence sends no event and does not fall back to
    // the default.
    struct Case {
        const char* name;
        Json ads;
        const char* adType;
        std::vector<std::string> want;
    } cases[] = {
        {"interstitial", {{"interstitialSequence", "loadShow,click,close"}}, "1", {"loadShow", "click", "close"}},
        {"no fill", {{"fill", false}}, "0", {"loadFail"}},
        {"failure sequence", {{"fill", 0}, {"failSequence", "willShowFail"}}, "0", {"willShowFail"}},
        {"unknown ad kind", Json::object(), "7", {"loadFail"}},
        {"sequence as a list", {{"sequence", {"loadShow", "close"}}}, "0", {"loadShow", "close"}},
        {"empty sequence", {{"sequence", ""}}, "0", {}},
    };
    int id = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous shell is torn down before the next one starts with other settings.
        shellPtr.reset();
        Json ads = c.ads;
        ads["delay"] = 0.1;
        start({{"ads", ads}});
        const std::string callback = std::to_string(id++);
        EXPECT_EQ(names(play(c.adType, callback), callback), c.want);
    }
}

TEST_F(AdsTest, APartialFillSpreadsTheFailuresEvenly) {
    start({{"ads", {{"fill", 0.5}, {"delay", 0}, {"sequence", "close"}}}});
    std::vector<std::string> got;
    for (int i = 0; i < 6; ++i) {
        const std::string id = std::to_string(i + 1);
        auto events = names(play("0", id, 0.1), id);
        got.push_back(events.empty() ? "" : events.front());
    }
    // The results are fixed and not random: at a fill of 0.5 every second ad fails, beginning with
    // a success.
    EXPECT_EQ(got, (std::vector<std::string>{"close", "loadFail", "close", "loadFail", "close", "loadFail"}));
}

TEST_F(AdsTest, RunTimeChangesApplyToTheNextAd) {
    auto& sh = start({{"ads", {{"delay", 0}}}});
    ASSERT_TRUE(sh.set("ads.sequence", "loadShow,close"));
    EXPECT_EQ(names(play("0", "1", 0.1), "1"), (std::vector<std::string>{"loadShow", "close"}));
    auto bad = sh.set("ads.sequence", "loadShow,finish");
    EXPECT_FALSE(bad);
    // The rejected setting names the word it did not know, here finish, and not the valid one
    // before it.
    EXPECT_NE(bad.error().find("'finish' is no ad event"), std::string::npos) << bad.error();
    // Setting null removes the override, so the next ad plays the default sequence of four events.
    ASSERT_TRUE(sh.set("ads.sequence", nullptr));  // back to the default
    EXPECT_EQ(names(play("0", "2", 0.1), "2"),
              (std::vector<std::string>{"loadShow", "playFinish", "rewardFinish", "close"}));
}

}  // namespace
}  // namespace shelltest
