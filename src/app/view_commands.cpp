// SPDX-License-Identifier: MIT
#include "app/view_commands.h"

#include "app/view_probe.h"
#include "engine/ugui/graphic.h"
#include "reward/core/ad_model.h"
#include "reward/view/overlays.h"
#include "reward/view/sdk_ui_manager.h"

namespace app {

namespace {

// Builds the JSON that `views` prints: one object per view the UI manager has registered, in the
// registry's order, then its mirror requests, the banner count and the toast. No frame is ticked
// here, so the result is the state at the moment of the call.
Json viewsResult() {
    auto& registry = catmerge::SDKUIManager::Instance();
    Json views = Json::array();
    for (const auto& info : registry.RegisteredViews()) {
        Json v = Json::object();
        v["space"] = info.space;
        v["key"] = info.key;
        v["active"] = info.active;
        v["mirrored"] = info.mirrored;
        v["events"] = info.events;
        views.push_back(std::move(v));
    }
    Json out = Json::object();
    out["views"] = std::move(views);
    out["mirrorRequests"] = registry.mirrorRequests();
    out["showBannerCount"] = catmerge::AdModel::showBannerCount;
    out["toast"] = rewardToastJson();
    return out;
}

}  // namespace

// The handler keeps a reference to the session, so the session must outlive the driver's use of
// the command.
void addViewCommands(Driver& driver, Session& session) {
    driver.add("views", "",
               [&session](const Args& args) {
                   args.expectCount(0);
                   session.app();  // fails once the app has quit
                   return viewsResult();
               },
               {CommandGroup::Inspect, "the reward views and what they were told", "views"});
}

}  // namespace app
