// SPDX-License-Identifier: MIT
#include "app/startup_commands.h"

#include <cmath>
#include <fstream>

#include "engine/engine.h"
#include "engine/gui/controls.h"
#include "framework/app/loading_scene.h"
#include "framework/app/player.h"
#include "framework/ui/ui_layer.h"
#include "platform/analytics/report.h"
#include "shell/shell.h"

namespace app {

// Registers commands that look at the start-up screen, read back the analytics journal and feed
// play time to the report. The handlers hold the session by reference, so it must outlive them,
// and they ask it for the App on each call, which throws once the App has quit. The first two only
// gather data, while `report` advances counters kept in static members of Report.
void addStartupCommands(Driver& driver, Session& session) {
    driver.add("startup", "",
               [&session](const Args& a) {
                   a.expectCount(0);
                   engine::Engine& eng = session.app().engine();
                   engine::Scene* scene = eng.activeScene();
                   Json out{{"scene", scene ? Json(scene->name()) : Json(nullptr)}, {"screen", false}};
                   catmerge::Player* root = catmerge::Player::getInstance();
                   // Any other current scene makes the cast null. The reply then has "screen"
                   // false and no "bar" or "loginAttempts" at all, whereas a null "bar" means the
                   // screen lives without one.
                   auto* screen = root ? dynamic_cast<catmerge::LoadingScene*>(root->CurScene.get()) : nullptr;
                   if (screen) {
                       out["screen"] = true;
                       engine::gui::GProgressBar* bar = screen->m_bar.get();
                       // What the bar shows now, not the end of the tween that moves it.
                       out["bar"] = bar ? Json(bar->displayValue()) : Json(nullptr);
                       out["loginAttempts"] = screen->loginAttempts();
                   }
                   int retries = 0;
                   // Counted apart from the screen, so retry dialogs show up even when the
                   // start-up scene is not the current one.
                   if (catmerge::UILayer* layer = catmerge::UILayer::instance())
                       for (catmerge::GDialog* dialog : layer->openDialogs())
                           if (dynamic_cast<catmerge::LoginFailDialog*>(dialog)) ++retries;
                   out["retryDialogs"] = retries;
                   return out;
               },
               {CommandGroup::Inspect, "the start-up screen: scene, bar, login attempts, retry dialogs", "startup"});
    driver.add(
        "analytics", "[EVENT]",
        [&session](const Args& a) {
            a.expectCount(0, 1);
            Json events = Json::array();
            // Across the roll: the rolled files first, oldest first, then the current one.
            for (const auto& file : shell::Shell::journalFiles(session.app().config().dataDir / "shell", "analytics")) {
                std::ifstream in(file);
                std::string line;
                while (std::getline(in, line)) {
                    // With exceptions turned off, a line that is not valid JSON comes back
                    // discarded and is skipped, so one half-written line does not fail the whole
                    // command.
                    Json entry = Json::parse(line, nullptr, false);
                    if (entry.is_discarded() || !entry.is_object()) continue;
                    // An entry without an "event" counts as the empty name: a named filter drops
                    // it, while an unfiltered call lists it with that empty name.
                    if (a.size() == 1 && entry.value("event", "") != a.text(0, "EVENT")) continue;
                    events.push_back(
                        {{"event", entry.value("event", "")}, {"values", entry.value("values", Json::object())}});
                }
            }
            return Json{{"count", events.size()}, {"events", events}};
        },
        {CommandGroup::Inspect, "the analytics events the shell wrote", "analytics game_start"});
    driver.add("report", "gametime SECONDS",
               [&session](const Args& a) {
                   a.expectCount(2);
                   if (a.text(0, "gametime") != "gametime") throw CommandError("report: only 'gametime' is known");
                   double seconds = a.number(1, "SECONDS");
                   if (seconds < 0 || seconds > 86400)
                       throw CommandError("report gametime: SECONDS must be from 0 to 86400");
                   session.app();  // fails once the app has quit
                   // Rounds to the nearest whole step, which also absorbs the floating-point error
                   // of the division: 60 s gives 3000 calls, 0.005 s gives none, and the upper
                   // limit of 86400 s gives 4320000.
                   const long steps = std::lround(seconds / 0.02);
                   for (long i = 0; i < steps; ++i) catmerge::Report::ReportGameTime(0.02f);
                   // "steps" covers this call alone; the other two are read from Report's static
                   // state, so they include what was there before.
                   return Json{{"steps", steps},
                               {"gameTime", catmerge::Report::gameTime},
                               {"bands", catmerge::Report::reportTime.size()}};
               },
               {CommandGroup::Test, "feed seconds of play to the play-time report", "report gametime 60"});
}

}  // namespace app
