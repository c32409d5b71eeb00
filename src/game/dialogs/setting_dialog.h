// SPDX-License-Identifier: MIT
// SettingDialog: the game's language, the music, sound-effect and vibration
// switches, the two document links and "Clear all"; ToastDialog: a short
// message without a dimmed background that closes itself after 1.5 s.
//
// The settings are built from component "SettingDialog" of package "Setting"
// (resources/setting/img/Setting). A language pick sets the app root's
// language, re-translates the language-bound texts (EV_LANGUAGE_CHANGE),
// stores the pick as the player's own and switches the reward layer's texts.
// The switches follow EV_AUDIO_SETTING_CHANGE, wherever the change comes from.
//
// "Clear all" empties the preferences store and asks the host for a restart
// (app_restart.h): the game then starts from a fresh install's state instead
// of running on with its old in-memory state over a half-rewritten store.
//
// The document links are settings of the installation, read from the
// resource "config/document_links" ({"userAgreement": url, "privacyPolicy":
// url}); without it the buttons open nothing (a warning in the log).
//
// A toast is opened at once, outside the dialog queue:
//   openDialog<ToastDialog>(std::string("no_coins"), true, true, "default");
// Its parameter is a language tag (std::string) or none.
#pragma once

#include <any>
#include <array>
#include <string>
#include <string_view>

#include "framework/ui/gdialog.h"

namespace catmerge {

class SettingDialog : public GDialog {
public:
    struct LanguageEntry {
        std::string_view display;
        std::string_view code;
    };
    // The combo's entries, in list order.
    static const std::array<LanguageEntry, 11> kLanguages;

    struct DocumentLinks {
        std::string userAgreement;
        std::string privacyPolicy;
    };
    // Read from "config/document_links"; empty members when it is missing or
    // unreadable (logged).
    static DocumentLinks loadDocumentLinks();

    // The combo index that shows `language`: "en" and "id" select English;
    // -1 for a code outside the table.
    static int languageIndex(std::string_view language);

    // What a language pick does: the app root's language, EV_LANGUAGE_CHANGE,
    // the player's own choice in the store, and the reward layer's texts.
    // The script driver's "lang" uses it too. An empty code does nothing.
    static void onLanguagePicked(const std::string& code);

    void doInit(const std::any& param) override;
    void dealOnOffArea(engine::gui::GComponent* onOffArea, int type);
    // 1 music, 2 sound effects, 3 vibration; other types nothing.
    void SetOnOrOff(int type);
    void updateMusicEffBtnState();

    engine::Ref<engine::gui::GComponent> music;
    engine::Ref<engine::gui::GComponent> vocal;
    engine::Ref<engine::gui::GComponent> vibrate;
    engine::Ref<engine::gui::GObject> bgMask;

private:
    void fillLanguages();
};

class ToastDialog : public GDialog {
public:
    static constexpr float kShowSeconds = 1.5f;

    void doInit(const std::any& tag) override;
};

}  // namespace catmerge
