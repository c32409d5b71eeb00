// SPDX-License-Identifier: MIT
#include "app/audit_commands.h"

#include <string>

#include "engine/prefs.h"
#include "framework/app/player.h"

namespace app {

// Sets the running app root's flag beside the value saved in prefs, so that a difference between
// the two shows, and adds the root's answer for one tag. The command reads both and writes
// neither.
void addAuditCommands(Driver& driver, Session& session) {
    driver.add("audit", "[TAG]",
               [&session](const Args& a) {
                   a.expectCount(0, 1);
                   // The result is dropped: the call is made before the root is looked up.
                   session.app();
                   const catmerge::Player* root = catmerge::Player::getInstance();
                   if (root == nullptr) throw CommandError("no app root (the start-up scene builds it)");
                   const std::string tag = a.size() == 1 ? a.text(0, "TAG") : std::string("Blance");
                   Json out = Json::object();
                   out["isAudit"] = root->isAudit();
                   engine::Prefs& prefs = engine::Prefs::current();
                   // A missing key gives null, which tells "not saved" from a saved 0.
                   out["saved"] = prefs.HasKey("isAudit") ? Json(prefs.GetInt("isAudit", 0)) : Json(nullptr);
                   out["tag"] = tag;
                   out["showTag"] = catmerge::Player::isAuditShowTag(tag);
                   return out;
               },
               {CommandGroup::Inspect, "the review flag and the app root's answer for a tag", "audit"});
}

}  // namespace app
