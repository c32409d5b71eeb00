// SPDX-License-Identifier: MIT
#include "app/game_commands.h"

#include "engine/engine.h"
#include "engine/prefs.h"
#include "framework/app/app_root.h"
#include "framework/app/player.h"
#include "framework/ui/ui_layer.h"
#include "game/dialogs/app_restart.h"
#include "game/dialogs/setting_dialog.h"

namespace app {

namespace {

// Opens game dialogs on request and carries out restarts that the game asks for. Both dialog
// commands first make sure that the game root and the dialog queue exist, then open the dialog and
// look for its class among the open ones. A hook that runs after commands picks up a pending
// restart request, optionally empties the store, restarts the session and adds the reason to the
// result.
template <class T>
bool isOpen(catmerge::UILayer* layer) {
    for (catmerge::GDialog* d : layer->openDialogs())
        if (dynamic_cast<T*>(d) != nullptr) return true;
    return false;
}

}  // namespace

// Existing parts are reused, so repeated calls build nothing new. Creating the queue advances game
// time by 0.02 s.
catmerge::UILayer* ensureDialogQueue(App& app) {
    catmerge::Player* root = catmerge::Player::getInstance();
    if (root == nullptr) root = catmerge::buildAppRoot();
    if (root == nullptr) throw CommandError("the game root did not start (see log)");
    if (catmerge::UILayer::instance() == nullptr) {
        root->gameObject().AddComponent<catmerge::UILayer>();
        app.engine().advance(0.02);  // the queue registers itself when it starts
    }
    catmerge::UILayer* layer = catmerge::UILayer::instance();
    // Adding the component is not proof that it started, so the instance is looked up again after
    // the advance.
    if (layer == nullptr) throw CommandError("the dialog queue did not start (see log)");
    return layer;
}

std::optional<std::string> honourRestartRequest(Session& session) {
    std::optional<catmerge::RestartRequest> request = catmerge::AppRestart::take();
    if (!request) return std::nullopt;
    // After `quit` there is no app to wipe or restart, so a request left at that point has no
    // effect.
    if (!session.running()) return std::nullopt;
    if (request->wipeStore) {
        engine::Prefs& store = session.app().prefs();
        store.DeleteAll();
        // The emptied store must be written out before the restart, because the new run starts
        // from the same data folder. If the write fails, the error is thrown and no restart
        // happens.
        if (engine::Status st = store.flush(); !st)
            throw CommandError("restart for '" + request->reason + "': the store could not be emptied: " + st.error());
    }
    // A kill, not a clean quit: quit handlers would write the old state back.
    session.restart();
    return request->reason;
}

void addGameCommands(Driver& driver, Session& session) {
    driver.add("settings open", "",
               [&session](const Args& a) {
                   a.expectCount(0);
                   App& app = session.app();
                   catmerge::UILayer* layer = ensureDialogQueue(app);
                   catmerge::GNode::openDialog<catmerge::SettingDialog>({}, false, false, "default");
                   app.engine().advance(0.5);  // the queue's timer, then the pop-up animation
                   Json out = Json::object();
                   // False means the dialog had not opened within the half second; the command
                   // itself still succeeds.
                   out["open"] = isOpen<catmerge::SettingDialog>(layer);
                   return out;
               },
               {CommandGroup::Dialogs, "open the settings dialog", "settings open"});

    driver.add("toast", "TAG",
               [&session](const Args& a) {
                   a.expectCount(1);
                   App& app = session.app();
                   catmerge::UILayer* layer = ensureDialogQueue(app);
                   catmerge::GNode::openDialog<catmerge::ToastDialog>(a.text(0, "TAG"), true, true, "default");
                   Json out = Json::object();
                   // Unlike `settings open`, no time is advanced here, so this tells whether the
                   // toast opened at once and its full display time is still ahead.
                   out["open"] = isOpen<catmerge::ToastDialog>(layer);
                   out["closesIn"] = catmerge::ToastDialog::kShowSeconds;
                   return out;
               },
               {CommandGroup::Dialogs, "show a toast with the text of a language tag", "toast no_coins"});

    // The hook changes the finished result in place, adding `restart` when a restart took place.
    // The rest of the result still describes the app before it.
    driver.addAfterCommand([&session](Json& result) {
        if (std::optional<std::string> reason = honourRestartRequest(session)) result["restart"] = *reason;
    });
}

}  // namespace app
