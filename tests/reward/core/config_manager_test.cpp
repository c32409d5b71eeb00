// SPDX-License-Identifier: MIT
#include "reward/core/config_manager.h"

#include "core_fixture.h"
#include "engine/web.h"
#include "platform/bridge/sdk_gaming.h"

namespace rewardtest {
namespace {

using catmerge::ConfigManager;
using catmerge::OKSpinMaterials;
using catmerge::QZOtherItemType;

// Checks how a remote configuration becomes the banner and offer wall items, and how one shared
// request for OKSpin materials serves several callers. ApplyConfig chooses the banner source and
// may start the materials load, whose reply the tests hand in through OnMaterialsReply. The
// loading flag, the waiting list and the loaded materials are static, so they outlast a single
// call. This text configures both sources, so that their priority can be tested.
const char* kBoth = R"({
  "Velinth": {"images": ["v1.png"], "time": 3, "url": "https://velinth.example"},
  "OKSpin": {"AppKey": "okspin-key",
    "home": {"Placement": "home", "isShow": 1, "isApi": 1, "images": ["h1.png"], "time": 4},
    "offerwall": {"Placement": "wall", "isShow": 1, "isApi": 1, "image": "w.png", "index": 2}}})";

// One entry for another country, one for two countries including the player's, and one for the
// offer wall. The list handed to listeners is unfiltered, so its size is 3.
const char* kMaterials = R"({"code":0,"msg":"success","data":[
  {"placement_id":"home","country_code":"BR","urls":["br.png"]},
  {"placement_id":"home","country_code":"ID|TH","urls":["id-th-1.png","id-th-2.png"]},
  {"placement_id":"wall","country_code":"","urls":["wall-1.png"]}]})";

// A host object, a login and a web transport whose request to a closed port
// stays in flight until a frame runs: the test plays the reply's arrival.
class ConfigManagerTest : public RewardCoreTest {
protected:
    ConfigManagerTest() : web(*eng) {
        catmerge::SDKGaming::Create(*eng);
        catmerge::FrameConst::loginInfo = std::make_shared<catmerge::LoginInfo>();
        // Written in lower case while the materials use upper case, so a match needs a comparison
        // that ignores case.
        catmerge::FrameConst::loginInfo->accountDto.countryCode = "id";
        catmerge::FrameConst::AdHeader = R"({"prdId":"40726","deviceId":"dev-1"})";
        catmerge::ServiceSettings s;
        s.okSpinMaterialsHost = "http://127.0.0.1:9";
        catmerge::FrameConst::SetServiceSettings(s);
    }

    catmerge::ConfigModel model(const std::string& text) {
        auto parsed = catmerge::parseConfigModel(text);
        EXPECT_TRUE(parsed.ok()) << parsed.error();
        return parsed.value();
    }

    // Built after the base class has made the engine it refers to, and destroyed before the base
    // releases that engine.
    engine::WebSystem web;
};

TEST_F(ConfigManagerTest, TheShownOkSpinHomeWinsOverVelinth) {
    auto& mgr = ConfigManager::Instance();
    int told = 0;
    mgr.ApplyConfig(model(kBoth), [&](const catmerge::ConfigModel& m) {
        ++told;
        EXPECT_TRUE(m.OKSpin);
    });
    // The listener has run by the time ApplyConfig returns, without waiting for the materials.
    EXPECT_EQ(told, 1);
    ASSERT_TRUE(mgr.bannerItem);
    EXPECT_EQ(mgr.bannerItem->type, QZOtherItemType::OkSpin);
    EXPECT_EQ(mgr.bannerItem->images, (std::vector<std::string>{"h1.png"}));
    EXPECT_EQ(mgr.bannerItem->time, 4);
    // The app key comes first, followed by the home and the offer wall placements.
    EXPECT_EQ(bridge->callsOf("InitOKSpin").at(0)->args, (std::vector<std::string>{"okspin-key", "home", "wall"}));

    // The first manager is discarded so that its banner cannot carry over. From here Instance() is
    // called afresh, because `mgr` refers to the old one.
    ConfigManager::ResetForTests();
    auto hidden = model(kBoth);
    // Only the show flag changes, which is enough to make the choice fall to Velinth.
    hidden.OKSpin->home->isShow = 0;
    ConfigManager::Instance().ApplyConfig(hidden);
    ASSERT_TRUE(ConfigManager::Instance().bannerItem);
    EXPECT_EQ(ConfigManager::Instance().bannerItem->type, QZOtherItemType::Velinth);
    EXPECT_EQ(ConfigManager::Instance().bannerItem->images, (std::vector<std::string>{"v1.png"}));
}

TEST_F(ConfigManagerTest, OneMaterialsRequestServesTheHomeBannerTwiceAndTheOfferWall) {
    auto& mgr = ConfigManager::Instance();
    mgr.ApplyConfig(model(kBoth));
    EXPECT_EQ(web.inFlight(), 1u);  // the offer wall's call made no second request
    EXPECT_TRUE(ConfigManager::isOkSpinLoading);
    EXPECT_EQ(mgr.bannerItem->images, (std::vector<std::string>{"h1.png"}));  // answered with none so far
    // Before the materials arrive the answer is empty, and the configured "w.png" is not used in
    // its place.
    EXPECT_EQ(mgr.GetOkSpinOfferWallUrl(), "");

    ConfigManager::OnMaterialsReply(kMaterials);
    EXPECT_FALSE(ConfigManager::isOkSpinLoading);
    EXPECT_TRUE(ConfigManager::materialsFinish.empty());
    // The Brazilian entry is skipped; "ID|TH" serves a player from "id".
    EXPECT_EQ(mgr.bannerItem->images, (std::vector<std::string>{"id-th-1.png", "id-th-2.png"}));
    EXPECT_EQ(mgr.GetOkSpinOfferWallUrl(), "wall-1.png");
    // With isApi off the loaded materials no longer supply the address, although they are still
    // held.
    mgr.offerWallItem->isApi = 0;
    EXPECT_EQ(mgr.GetOkSpinOfferWallUrl(), "");
}

TEST_F(ConfigManagerTest, CallersDuringALoadAreAnsweredAtOnceAndTheStarterAgainAtTheEnd) {
    std::vector<std::string> heard;
    auto listen = [&](std::string who) {
        // `who` is copied because it is a parameter that ends with the outer lambda; `heard`
        // outlives both and is taken by reference.
        return [&heard, who](const std::vector<OKSpinMaterials>* m) {
            heard.push_back(who + (m ? ":" + std::to_string(m->size()) : ":none"));
        };
    };
    ConfigManager::GetOkSpinMaterials("okspin-key", listen("A"));
    EXPECT_TRUE(heard.empty());
    // This second caller also releases the first: both are told "none" at once, in the order they
    // asked.
    ConfigManager::GetOkSpinMaterials("okspin-key", listen("B"));
    EXPECT_EQ(heard, (std::vector<std::string>{"A:none", "B:none"}));
    ConfigManager::OnMaterialsReply(kMaterials);
    // Only A, whose call started the load, hears the result. B has had its one answer and must ask
    // again to get the list.
    EXPECT_EQ(heard, (std::vector<std::string>{"A:none", "B:none", "A:3"}));
    // C is answered from the kept list within the call, so the number of requests stays at 1.
    ConfigManager::GetOkSpinMaterials("okspin-key", listen("C"));
    EXPECT_EQ(heard.back(), "C:3");
    EXPECT_EQ(web.inFlight(), 1u);
    EXPECT_TRUE(ConfigManager::materialsFinish.empty());
}

TEST_F(ConfigManagerTest, AFailedLoadAnswersNoneAndTheNextRequestTriesAgain) {
    std::vector<std::string> heard;
    auto listen = [&](const std::vector<OKSpinMaterials>* m) { heard.push_back(m ? "list" : "none"); };
    ConfigManager::GetOkSpinMaterials("okspin-key", listen);
    ConfigManager::OnMaterialsReply(R"({"code":404,"msg":"unknown app key"})");
    EXPECT_EQ(heard, (std::vector<std::string>{"none"}));
    EXPECT_TRUE(logged("请求OKSpin配置失败"));
    EXPECT_TRUE(logged("unknown app key"));
    // Nothing is kept from a failed load. That is why the next call sends a request and does not
    // answer from memory.
    EXPECT_FALSE(ConfigManager::okSpinMaterialsArray);

    ConfigManager::GetOkSpinMaterials("okspin-key", listen);
    // No frame has run, so the first request still counts as in flight beside the new one.
    EXPECT_EQ(web.inFlight(), 2u);
    // The placement id is a number where text is expected, and the whole reply is refused even
    // though its code is 0.
    ConfigManager::OnMaterialsReply(R"({"code":0,"data":[{"placement_id":7}]})");  // unreadable
    EXPECT_EQ(heard, (std::vector<std::string>{"none", "none"}));
    EXPECT_FALSE(ConfigManager::GetOkSpinUrls("home"));
}

TEST(ConfigModelText, RefusesWhatIsNotAConfiguration) {
    // Each text has a wrong kind of value at one level: no JSON at all, a list at the top, a list
    // for a section, text for a number, and a number for a placement.
    for (const char* bad : {"", "[]", "{\"OKSpin\":[]}", "{\"Velinth\":{\"time\":\"3\"}}", "{\"OKSpin\":{\"home\":5}}"})
        EXPECT_FALSE(catmerge::parseConfigModel(bad).ok()) << bad;
    // An empty object is a valid configuration with both sources absent, so callers must check
    // each section before they use it.
    auto empty = catmerge::parseConfigModel("{}");
    ASSERT_TRUE(empty.ok());
    EXPECT_FALSE(empty.value().OKSpin);
    EXPECT_FALSE(empty.value().Velinth);
}

}  // namespace
}  // namespace rewardtest
