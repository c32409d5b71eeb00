// SPDX-License-Identifier: MIT
#include "app/main_commands.h"

#include <string>

#include "app/app.h"
#include "app/ui_commands.h"
#include "engine/engine.h"
#include "engine/gui/controls.h"
#include "engine/gui/stage.h"
#include "engine/render/screen.h"
#include "framework/app/player.h"
#include "framework/state/data_presenter.h"
#include "game/main/main_scene.h"

namespace app {

namespace {

// Registers two script commands for the main screen: one taps a skill button, the other reports
// what the screen holds. Both reach the scene through liveMain, which asks the session for the app
// first and then looks up the current scene, so a missing scene ends the command with a
// CommandError and the code after it can use the reference freely. The tap goes to the button's UI
// node, while the report reads the scene's own fields and the data presenter.
catmerge::MainScene& liveMain(Session& session) {
    session.app();
    catmerge::MainScene* scene = catmerge::MainScene::current();
    if (scene == nullptr) throw CommandError("the main screen is not up (the scene \"Main\" starts after login)");
    return *scene;
}

// A missing button yields only present = false, so a reader must test that key before the others.
// A button without a counter child gives an empty counter, the same as a child whose text is
// empty.
Json buttonState(engine::gui::GButton* button) {
    Json out = Json::object();
    out["present"] = button != nullptr;
    if (button == nullptr) return out;
    out["touchable"] = button->touchable();
    engine::gui::GObject* counter = button->getChild("counter");
    out["counter"] = counter ? counter->text() : std::string();
    return out;
}

}  // namespace

void addMainCommands(Driver& driver, Session& session) {
    driver.add(
        "skill", "double|auto",
        [&session](const Args& a) {
            a.expectCount(1);
            const std::string& which = a.text(0, "SKILL");
            if (which != "double" && which != "auto") a.fail("SKILL must be double or auto, not '" + which + "'");
            App& app = session.app();
            catmerge::MainScene& scene = liveMain(session);
            // The name was checked above, so whatever is not double is auto and the choices below
            // need no third case.
            engine::gui::GButton* button =
                which == "double" ? scene.v_double_coin_skill.get() : scene.v_auto_conbine_skill.get();
            if (button == nullptr) throw CommandError("the skill button is missing from the panel");
            const std::string name = which == "double" ? "the x2 coins skill" : "the auto-merge skill";
            // A running skill's button takes no taps: say so rather than tap what lies below.
            if (!button->touchable()) {
                // With a counter text of 0:12 the message says the skill is running (0:12 left);
                // with no counter or an empty one the bracket is dropped.
                engine::gui::GObject* counter = button->getChild("counter");
                const std::string left = counter ? counter->text() : std::string();
                throw CommandError(name + " is running" + (left.empty() ? "" : " (" + left + " left)") +
                                   "; its button takes no taps until then");
            }
            Json out = tapNode(app, engine::render::UiNode::gui(button), name + "'s button");
            out["skill"] = which;
            out["pressed"] = true;
            out["message"] = "pressed " + name + ": its booster offer opens";
            return out;
        },
        {CommandGroup::Play, "press the x2 coins or the auto-merge skill (opens its booster offer)", "skill double"});

    driver.add("main", "",
               [&session](const Args& a) {
                   a.expectCount(0);
                   catmerge::MainScene& scene = liveMain(session);
                   const catmerge::DataPresenter* store = catmerge::GNode::dataPresenter();
                   Json out = Json::object();
                   // Without a data presenter both times read 0, so a 0 here does not prove that a
                   // skill is idle; doubleRunning and autoRunning ask the scene instead.
                   out["doubleCoinTime"] = store ? store->GetDoubleCoinTime() : 0;
                   out["autoConbineTime"] = store ? store->GetAutoConbineTime() : 0;
                   out["double"] = buttonState(scene.v_double_coin_skill.get());
                   out["auto"] = buttonState(scene.v_auto_conbine_skill.get());
                   // The counters are looked up by name in a string, which the compiler cannot
                   // check, so these names must stay equal to the ones the scene schedules.
                   out["doubleRunning"] = scene.IsInvoking("CounterForDoubleSkill");
                   out["autoRunning"] = scene.IsInvoking("CounterForAutoConbineSkill");
                   out["isPopDialog"] = scene.isPopDialog;
                   engine::gui::GButton* money = scene.m_btnMoney.get();
                   out["money"] = money ? money->title() : std::string();
                   out["offlineOffered"] = scene.offlineOffered();
                   out["awaySeconds"] = scene.awaySeconds();
                   out["levelDate"] = store ? store->GetLevelGameDate() : 0;
                   out["board"] = scene._gameModule.get() != nullptr;
                   return out;
               },
               {CommandGroup::Inspect, "the main screen: skills, money, offline earnings", "main"});
}

}  // namespace app
