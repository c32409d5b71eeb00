// SPDX-License-Identifier: MIT
#include "app/state_commands.h"

#include <string>

#include "framework/app/player.h"
#include "framework/state/data_presenter.h"
#include "framework/state/items.h"
#include "game/dialogs/setting_dialog.h"

namespace app {

namespace {

// Reads the item balances and switches the language through the live app root. Each command looks
// up the root and its store afresh instead of keeping pointers, so it still works after a restart
// has replaced them. liveStore builds on liveRoot, so a missing app, root or store ends the
// command before it reads or changes anything.
catmerge::DataPresenter& liveStore(Session& session) {
    catmerge::Player& root = liveRoot(session);
    if (!root.DataPstr) throw CommandError("the app root has no state store");
    return *root.DataPstr;
}

// Walks the list of known types, not the map, so a type missing from the map counts as 0 and a map
// entry of an unlisted type is left out.
Json itemsResult(const catmerge::DataPresenter& store) {
    Json items = Json::object();
    for (int type : catmerge::ItemType::GetAll()) {
        auto it = store.m_items.find(type);
        float amount = it == store.m_items.end() ? 0.0f : it->second;
        if (amount != 0 || type == catmerge::ItemType::GOLD || type == catmerge::ItemType::MONEY)
            items[std::to_string(type)] = amount;
    }
    Json out = Json::object();
    out["gold"] = store.GetGold();
    out["money"] = store.GetMoney();
    out["items"] = std::move(items);
    return out;
}

}  // namespace

// The session is asked first because getInstance is a static lookup that knows nothing of it.
catmerge::Player& liveRoot(Session& session) {
    session.app();  // fails once the app has quit
    catmerge::Player* root = catmerge::Player::getInstance();
    if (!root) throw CommandError("no app root: the root object with the game's services has not been built");
    return *root;
}

void addStateCommands(Driver& driver, Session& session) {
    driver.add("items", "",
               [&session](const Args& a) {
                   a.expectCount(0);
                   return itemsResult(liveStore(session));
               },
               {CommandGroup::Inspect, "the items and balances of the state store", "items"});
    driver.add(
        "lang", "CODE",
        [&session](const Args& a) {
            a.expectCount(1);
            const std::string& code = a.text(0, "CODE");
            bool offered = false;
            // Compares the text exactly, case included: "idn" passes and "IDN" does not.
            for (const char* c : kSettingLanguages) offered = offered || code == c;
            if (!offered) {
                std::string list;
                for (const char* c : kSettingLanguages) list += (list.empty() ? "" : ", ") + std::string(c);
                a.fail("CODE must be one of the settings dialog's languages (" + list + "), not \"" + code + "\"");
            }
            // Both are resolved before the pick, so a missing root or store fails with the
            // language unchanged.
            catmerge::Player& root = liveRoot(session);
            catmerge::DataPresenter& store = liveStore(session);
            catmerge::SettingDialog::onLanguagePicked(code);
            Json out = Json::object();
            // Read back after the pick, so the reply shows the resulting state and not an echo of
            // CODE.
            out["language"] = root.Language;
            out["saved"] = store.getSelfCustiomLanguage();
            return out;
        },
        {CommandGroup::Test, "pick the game's language as the settings do", "lang th"});
}

}  // namespace app
