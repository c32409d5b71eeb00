// SPDX-License-Identifier: MIT
// The ad presenter against the real ad model and bridge, with a small double
// of the app shell's helper class answering as the Java layer would.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/resources.h"
#include "framework/node/spine_fixture.h"
#include "framework/ui/ui_layer.h"
#include "platform/ads/ab_ctl.h"
#include "platform/ads/ab_presenter.h"
#include "platform/ads/ad_presenter.h"
#include "platform/analytics/report.h"
#include "platform/bridge/bridge_fixture.h"
#include "reward/core/ad_model.h"

namespace adstest {
namespace {

using catmerge::ABType;
using catmerge::ADType;
using catmerge::EventType;
using catmerge::GNode;

// Follows ads from the asking dialog to the Java layer and back. A request reaches the helper
// double as a playAd call whose last argument is a callback id; a test answers with that id and an
// event word, and the reply lands on the next tick. Rewarded ads put up a loading overlay with a
// timeout and pay on close, while interstitials ask a pacing rule first and show no overlay.
// Results are read from the Asker's counters, the analytics events the helper recorded and the
// EV_AD_FINISH probe.
std::string readRepoResource(const std::string& rel) {
    auto file = std::filesystem::path(CATMERGE_SOURCE_DIR) / "resources" / rel;
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class AdPresenterTest : public frameworktest::SpineTest {
protected:
    AdPresenterTest() {
        const std::string package = readRepoResource("dialog/img/dialog.json");
        EXPECT_FALSE(package.empty()) << "the overlay's package is missing from resources/";
        writeResource("dialog/img/dialog.json", package);
        // The Java runtime is global, so classes left from an earlier test go before the double is
        // registered, and the class names are set before the bridge host is created.
        engine::JavaRuntime::reset();
        helper.install();
        catmerge::PlatformUtilAndroid::SetClassNames({bridgetest::kHelper, bridgetest::kPlayer});
        layer = root->gameObject().AddComponent<catmerge::UILayer>();
        catmerge::SDKGaming::Create(*eng);
        ears = probe({EventType::EV_AD_FINISH});
        eng->tick(0.01f);
    }
    // Packages and Java classes are global state. The registered handlers point into `helper`, so
    // they are dropped here, before that member is destroyed.
    ~AdPresenterTest() override {
        engine::gui::UIPackage::RemoveAllPackages();
        engine::JavaRuntime::reset();
    }

    catmerge::ADPresenter& presenter() { return *root->ADPstr; }

    // The callback id of the latest playAd call, and its arguments before it.
    std::string lastAdId() const {
        const auto* call = helper.last("playAd");
        if (call == nullptr || call->raw.empty()) return {};
        const auto* id = std::get_if<std::string>(&call->raw.back());
        return id ? *id : std::string();
    }
    int adCalls() const {
        int n = 0;
        for (const auto& c : helper.calls) n += c.method == "playAd";
        return n;
    }
    // The Java layer reports one ad event; it arrives in the next frame.
    void javaSays(const std::string& id, const std::string& event) {
        engine::JavaRuntime::sendMessage("SDKGaming", "SDKCallBack", id + "|" + event);
        eng->tick(0.01f);
    }
    // The values of `member` in the analytics events named `event`, in order.
    std::vector<std::string> reported(const std::string& event, const std::string& member = "ad") const {
        std::vector<std::string> out;
        for (const auto& call : helper.calls) {
            if (call.method != "reportEvent" || call.raw.size() < 2) continue;
            if (std::get<std::string>(call.raw[0]) != event) continue;
            auto values = nlohmann::json::parse(std::get<std::string>(call.raw[1]));
            out.push_back(values.value(member, std::string("?")));
        }
        return out;
    }
    int overlaysOpen() const {
        int n = 0;
        for (auto* d : layer->openDialogs()) n += dynamic_cast<catmerge::LoadingDialog*>(d) != nullptr;
        return n;
    }
    std::vector<std::string> adFinishTags() const {
        std::vector<std::string> out;
        for (const auto& h : ears->heard) out.push_back(std::any_cast<std::string>(h.payload));
        return out;
    }

    // What the asking dialog hears.
    struct Asker {
        std::vector<std::string> done;
        int requested = 0;
        int shown = 0;
    };
    // The closure keeps a reference, so the Asker has to live until the last event of its ad has
    // been delivered. A payload that is not a string makes any_cast throw.
    catmerge::CallBack2 onDone(Asker& a) {
        return [&a](const std::any& p) { a.done.push_back(std::any_cast<std::string>(p)); };
    }
    catmerge::CallBack2 onReq(Asker& a) {
        // Adds 1 only for a call without a payload, so a stray argument shows up as a missing
        // count.
        return [&a](const std::any& p) { a.requested += !p.has_value(); };
    }
    catmerge::CallBack2 onShown(Asker& a) {
        return [&a](const std::any& p) { a.shown += !p.has_value(); };
    }
    void playReward(Asker& a, const std::string& tag = ADType::ACHIEVE) {
        GNode::PlayAdReward(tag, nullptr, onDone(a), onReq(a), onShown(a));
    }

    bridgetest::FakeHelper helper;
    catmerge::UILayer* layer = nullptr;
    frameworktest::EventProbe* ears = nullptr;
};

TEST_F(AdPresenterTest, AWatchedRewardedAdPaysOnceAndTheOverlayClosesAtLoadShow) {
    Asker a;
    playReward(a);
    EXPECT_EQ(a.requested, 1);
    eng->tick(0.01f);
    EXPECT_EQ(overlaysOpen(), 1);
    auto* overlay = layer->openDialogs().back();
    ASSERT_TRUE(overlay->getChild("n0"));
    EXPECT_FALSE(overlay->getChild("n0")->visible());
    const auto* call = helper.last("playAd");
    ASSERT_TRUE(call);
    // The recorded arguments are described values, so strings carry their own quotes. Argument 2
    // is 0 for a rewarded ad and 1 for an interstitial.
    EXPECT_EQ(call->args[1], "\"achieve\"");
    EXPECT_EQ(call->args[2], "\"0\"");
    EXPECT_EQ(call->args[3], "\"size_smart\"");
    EXPECT_EQ(reported("ad_urge"), (std::vector<std::string>{"0"}));

    const std::string id = lastAdId();
    javaSays(id, "loadShow");
    EXPECT_EQ(overlaysOpen(), 0);
    // The ten second timeout must go together with the overlay; left pending, it could close the
    // overlay of a later ad.
    EXPECT_FALSE(presenter().IsInvoking("CloseLoadDialog"));
    EXPECT_EQ(a.shown, 1);
    EXPECT_EQ(reported("ad_urge"), (std::vector<std::string>{"0", "1"}));
    for (const char* event : {"playFinish", "rewardFinish"}) javaSays(id, event);
    EXPECT_TRUE(a.done.empty()) << "pays when the ad closes";
    javaSays(id, "close");
    EXPECT_EQ(reported("ad_urge"), (std::vector<std::string>{"0", "1", "2"}));
    EXPECT_EQ(a.done, (std::vector<std::string>{"success"}));
    EXPECT_EQ(adFinishTags(), (std::vector<std::string>{"achieve"}));
    EXPECT_EQ(a.shown, 1);
}

// No playFinish or rewardFinish comes before close, so nothing is paid and no EV_AD_FINISH is
// sent. Stage 2 is still reported, which means it marks the closing and not a reward.
TEST_F(AdPresenterTest, ASkippedRewardedAdDoesNotPay) {
    Asker a;
    playReward(a);
    const std::string id = lastAdId();
    javaSays(id, "loadShow");
    javaSays(id, "close");
    EXPECT_EQ(reported("ad_urge"), (std::vector<std::string>{"0", "1", "2"}));
    EXPECT_TRUE(a.done.empty());
    EXPECT_TRUE(adFinishTags().empty());
    EXPECT_EQ(overlaysOpen(), 0);
}

TEST_F(AdPresenterTest, AnAdThatFailsToLoadClosesTheOverlayAndEnds) {
    Asker a;
    playReward(a);
    eng->tick(0.01f);
    ASSERT_EQ(overlaysOpen(), 1);
    javaSays(lastAdId(), "loadFail");
    EXPECT_EQ(overlaysOpen(), 0);
    EXPECT_EQ(reported("ad_urge"), (std::vector<std::string>{"0"}));
    EXPECT_TRUE(a.done.empty());
    EXPECT_EQ(a.shown, 0);
}

// 9.9 s leaves the overlay up and 10.1 s is past the limit. The timeout removes just the overlay;
// the request stays alive, so its id is still answered. playFinish followed by close is enough to
// pay, without rewardFinish.
TEST_F(AdPresenterTest, TheOverlayClosesAfterTenSecondsAndALateAdStillPays) {
    Asker a;
    playReward(a);
    step(9.9);
    EXPECT_EQ(overlaysOpen(), 1);
    step(0.2);
    EXPECT_EQ(overlaysOpen(), 0);
    const std::string id = lastAdId();
    for (const char* event : {"loadShow", "playFinish", "close"}) javaSays(id, event);
    EXPECT_EQ(a.done, (std::vector<std::string>{"success"}));
}

// The timeout is cancelled by its name and not per ad, so the first ad to show has to close both
// overlays as well; the second one would otherwise stay up with no timer left. Its ad is still
// open, and b hears nothing yet.
TEST_F(AdPresenterTest, TheFirstLoadShowCancelsEveryPendingTimeout) {
    Asker a, b;
    playReward(a);
    // Taken before the second request, because lastAdId looks at the latest playAd call.
    const std::string first = lastAdId();
    playReward(b, ADType::GET_REWARD);
    eng->tick(0.01f);
    EXPECT_EQ(overlaysOpen(), 2);
    javaSays(first, "loadShow");
    EXPECT_FALSE(presenter().IsInvoking("CloseLoadDialog"));
    EXPECT_EQ(overlaysOpen(), 0);
    EXPECT_EQ(a.shown, 1);
    EXPECT_EQ(b.shown, 0);
}

// A first gift egg chance has a total of 1 against the needed 2, so the rule refuses it. The count
// remains, but the refusal stops before the request callback, the playAd call and the analytics.
TEST_F(AdPresenterTest, ARefusedInterstitialChanceCountsAndCallsNothing) {
    auto rule = std::make_shared<catmerge::ABSpecialCtl>(root->ABPstr.get(), root->ABPstr->commonAdCtg.giftEgg,
                                                         ABType::GIFT_EGG);
    Asker a;
    EXPECT_FALSE(GNode::PlayAdInters(ADType::NO_THANKS, onDone(a), onReq(a), onShown(a), rule));
    EXPECT_EQ(root->ABPstr->GetInterAdTimes(ABType::GIFT_EGG), 1);
    EXPECT_EQ(adCalls(), 0);
    EXPECT_EQ(a.requested, 0);
    EXPECT_TRUE(reported("ad_Insert").empty());
    EXPECT_TRUE(reported("homepage_card", "clicks").empty()) << "only the item-fragment scene reports";
}

TEST_F(AdPresenterTest, TheItemFragmentRuleReportsEachDecision) {
    // itemFragment: trigger 2, free 3; the third chance may show.
    auto rule = std::make_shared<catmerge::ABSpecialCtl>(root->ABPstr.get(), root->ABPstr->commonAdCtg.itemFragment,
                                                         ABType::ITEM_FRAGMENT);
    Asker a;
    std::vector<bool> played;
    // No ad is shown between the passes, so the run and the total climb together through 1, 2 and
    // 3; chance 2 meets the trigger but not the free total.
    for (int i = 0; i < 3; ++i)
        played.push_back(presenter().PlayInters(ADType::INTER_CHEST, onDone(a), onReq(a), onShown(a), rule));
    EXPECT_EQ(played, (std::vector<bool>{false, false, true}));
    // The value runs against its name: 1 stands for a refused chance and 0 for one that plays.
    EXPECT_EQ(reported("homepage_card", "clicks"), (std::vector<std::string>{"1", "1", "0"}));
}

TEST_F(AdPresenterTest, AnAllowedInterstitialCompletesOnceWhenPlayFinishAndCloseBothCome) {
    Asker a;
    // A null rule falls back to the common one, which counts under COMMON_INTER.
    EXPECT_TRUE(GNode::PlayAdInters(ADType::CHEST_NO_THANKS, onDone(a), onReq(a), onShown(a), nullptr));
    EXPECT_EQ(a.requested, 1);
    EXPECT_EQ(root->ABPstr->GetInterAdTotalTimes(ABType::COMMON_INTER), 1.0f);
    const auto* call = helper.last("playAd");
    ASSERT_TRUE(call);
    EXPECT_EQ(call->args[1], "\"chest_no_thanks\"");
    EXPECT_EQ(call->args[2], "\"1\"");
    eng->tick(0.01f);
    EXPECT_EQ(overlaysOpen(), 0) << "an interstitial shows no overlay";

    const std::string id = lastAdId();
    javaSays(id, "loadShow");
    EXPECT_EQ(a.shown, 1);
    EXPECT_EQ(root->ABPstr->GetInterAdTimes(ABType::COMMON_INTER), 0);
    EXPECT_GT(root->ABPstr->GetInterAdTime(ABType::COMMON_INTER), 0);
    javaSays(id, "playFinish");
    javaSays(id, "close");
    EXPECT_EQ(reported("ad_Insert"), (std::vector<std::string>{"0", "1", "2"}));
    EXPECT_EQ(a.done, (std::vector<std::string>{"success"}));
    EXPECT_EQ(adFinishTags(), (std::vector<std::string>{"chest_no_thanks"}));

    // The common gap (60 s) now refuses the next chance.
    Asker b;
    EXPECT_FALSE(GNode::PlayAdInters(ADType::NO_THANKS, onDone(b), onReq(b), onShown(b), nullptr));
}

// A request counts at once, but the counter goes back to 0 at loadShow. With loadFail instead the
// 1 stays, so the chance still counts towards the next trigger, and neither a later stage nor a
// completion is reported.
TEST_F(AdPresenterTest, AnInterstitialThatFailsToLoadKeepsItsCounter) {
    Asker a;
    ASSERT_TRUE(presenter().PlayInters(ADType::NO_THANKS, onDone(a), onReq(a), onShown(a), nullptr));
    javaSays(lastAdId(), "loadFail");
    EXPECT_EQ(root->ABPstr->GetInterAdTimes(ABType::COMMON_INTER), 1);
    EXPECT_EQ(reported("ad_Insert"), (std::vector<std::string>{"0"}));
    EXPECT_TRUE(a.done.empty());
}

}  // namespace
}  // namespace adstest
