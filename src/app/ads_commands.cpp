// SPDX-License-Identifier: MIT
#include "app/ads_commands.h"

#include <memory>
#include <string>
#include <vector>

#include "app/state_commands.h"
#include "framework/app/player.h"
#include "platform/ads/ab_ctl.h"
#include "platform/ads/ab_presenter.h"
#include "platform/ads/ad_presenter.h"

namespace app {

namespace {

// Registers three driver commands: one reports the interstitial pacing store, the other two ask
// the ad presenter for a rewarded ad or an interstitial. The play commands give the presenter
// callbacks that append to one shared journal, and `ads state` reads it back next to the store's
// per-scene figures. Each command fetches the app root when it runs and throws CommandError if the
// presenter or store it needs is null.
struct AdsJournal {
    std::vector<std::string> heard;
};

// The callback holds its own share of the journal, so it can still write after the command has
// returned. The pointer form of any_cast gives null instead of throwing when the payload is empty
// or not a std::string, and then the bare label is logged: "test done" with payload "x" becomes
// "test done:x", with an int it stays "test done".
catmerge::CallBack2 note(const std::shared_ptr<AdsJournal>& journal, std::string what) {
    return [journal, what](const std::any& p) {
        const std::string* text = std::any_cast<std::string>(&p);
        journal->heard.push_back(what + (text ? ":" + *text : std::string()));
    };
}

std::shared_ptr<catmerge::ABCtl> sceneRule(const Args& a, catmerge::ABPresenter& store, const std::string& scene) {
    const auto& c = store.commonAdCtg;
    using catmerge::ABType;
    if (scene == "giftEgg") return std::make_shared<catmerge::ABSpecialCtl>(&store, c.giftEgg, ABType::GIFT_EGG);
    // The ad type does not follow the scene's name here or for boss, so take the pairing from
    // these lines.
    if (scene == "qipan") return std::make_shared<catmerge::ABSpecialCtl>(&store, c.qipan, ABType::ACHIEVEMENT);
    if (scene == "boss") return std::make_shared<catmerge::ABSpecialCtl>(&store, c.boss, ABType::COMBINE);
    if (scene == "itemFragment")
        return std::make_shared<catmerge::ABSpecialCtl>(&store, c.itemFragment, ABType::ITEM_FRAGMENT);
    // No return follows, so this call must not come back.
    a.fail("SCENE must be giftEgg, qipan, boss or itemFragment, not \"" + scene + "\"");
}

}  // namespace

void addAdsCommands(Driver& driver, Session& session) {
    // Nothing clears the journal, so entries from successive plays pile up in the order they were
    // heard.
    auto journal = std::make_shared<AdsJournal>();
    driver.add("ads state", "",
               [&session, journal](const Args& a) {
                   a.expectCount(0);
                   catmerge::Player& root = liveRoot(session);
                   catmerge::ABPresenter* store = root.ABPstr.get();
                   catmerge::ADPresenter* ads = root.ADPstr.get();
                   if (!store || !ads) throw CommandError("the app root has no ad presenter or pacing store");
                   Json scenes = Json::object();
                   auto scene = [&scenes](const std::string& key) -> Json& {
                       // A scene may be in only some of the three dictionaries, so whichever names
                       // it first creates the full row. One found only in interAdTimesDic with 2
                       // reports time 0, times 2, total 0.0.
                       if (!scenes.contains(key)) scenes[key] = {{"time", 0}, {"times", 0}, {"total", 0.0}};
                       return scenes[key];
                   };
                   for (const auto& [k, v] : store->interAdTimeDic) scene(k)["time"] = v;
                   for (const auto& [k, v] : store->interAdTimesDic) scene(k)["times"] = v;
                   for (const auto& [k, v] : store->interAdTotalTimesDic) scene(k)["total"] = v;
                   Json out = Json::object();
                   out["userTag"] = store->abCtlCtg.userTag;
                   out["timeGapAd"] = store->commonAdCtg.timeGapAd;
                   out["scenes"] = std::move(scenes);
                   out["overlayTimeout"] = ads->IsInvoking("CloseLoadDialog");
                   out["heard"] = journal->heard;
                   return out;
               },
               {CommandGroup::Inspect, "the interstitial pacing and what the ad plays heard", "ads state"});
    driver.add("ads reward", "TAG",
               [&session, journal](const Args& a) {
                   a.expectCount(1);
                   const std::string& tag = a.text(0, "TAG");
                   catmerge::Player& root = liveRoot(session);
                   if (!root.ADPstr) throw CommandError("the app root has no ad presenter");
                   root.ADPstr->PlayReward(tag, nullptr, note(journal, tag + " done"),
                                           note(journal, tag + " requested"), note(journal, tag + " shown"));
                   // The reply only echoes the tag; what the play reported is in `heard` of `ads
                   // state`.
                   return Json{{"tag", tag}};
               },
               {CommandGroup::Test, "play a rewarded ad through the ad presenter", "ads reward test"});
    driver.add("ads inter", "TAG [SCENE]",
               [&session, journal](const Args& a) {
                   a.expectCount(1, 2);
                   const std::string& tag = a.text(0, "TAG");
                   catmerge::Player& root = liveRoot(session);
                   if (!root.ADPstr || !root.ABPstr)
                       throw CommandError("the app root has no ad presenter or pacing store");
                   std::shared_ptr<catmerge::ABCtl> rule;
                   // With TAG alone the rule stays null. An unknown SCENE fails here, before the
                   // presenter is asked for anything.
                   if (a.size() == 2) rule = sceneRule(a, *root.ABPstr, a.text(1, "SCENE"));
                   const bool played =
                       root.ADPstr->PlayInters(tag, note(journal, tag + " done"), note(journal, tag + " requested"),
                                               note(journal, tag + " shown"), rule);
                   return Json{{"tag", tag}, {"played", played}};
               },
               {CommandGroup::Test, "offer an interstitial chance", "ads inter test giftEgg"});
}

}  // namespace app
