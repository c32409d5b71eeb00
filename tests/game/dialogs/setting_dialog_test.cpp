// SPDX-License-Identifier: MIT
#include "game/dialogs/setting_dialog.h"

#include <gtest/gtest.h>

#include "engine/audio.h"
#include "engine/gui/controls.h"
#include "engine/prefs.h"
#include "framework/app/audio_mgr.h"
#include "framework/state/data_presenter.h"
#include "game/dialogs/settings_fixture.h"

namespace gametest {
namespace {

using catmerge::AppRestart;
using catmerge::EventType;
using catmerge::SettingDialog;

// Checks the settings dialog by tapping its children and comparing three things: the texts and
// states it shows, the values written to the preferences, and the running root or audio objects
// that should follow. The fixture builds the app root, the dialog queue and the stage on a
// temporary set of resources, and can start all of them again on the same data folder. The
// clear-all test plays the host's part itself, because the dialog only leaves a restart request
// for someone else to take. Two plain tests cover the language lookup and the merging of restart
// requests without a dialog.
class SettingDialogTest : public DialogsTest {
protected:
    // EXPECT is used because ASSERT cannot return from a function with a result. The test
    // therefore goes on with a null pointer if the dialog did not open, and the lookup helpers
    // accept that.
    SettingDialog* open() {
        SettingDialog* d = openAndSettle<SettingDialog>({}, false);
        EXPECT_NE(d, nullptr) << "the settings did not open";
        return d;
    }
    engine::gui::GComboBox* combo(SettingDialog* d) {
        engine::gui::GObject* obj = child(d, "n23");
        return obj ? obj->as<engine::gui::GComboBox>() : nullptr;
    }
    // The fallback text equals neither "on" nor "off", so a missing area or controller fails both
    // kinds of check.
    std::string page(SettingDialog* d, const char* area) {
        auto* comp = child(d, area) ? child(d, area)->as<engine::gui::GComponent>() : nullptr;
        engine::gui::Controller* state = comp ? comp->getController("state") : nullptr;
        return state ? state->selectedPage() : "<no state>";
    }
};

// "id" gives the same index as "en", while Indonesian is listed under "idn" at 1. A code without
// an entry, the empty one included, gives -1.
TEST(SettingLanguages, ComboIndexOfALanguageCode) {
    const struct {
        const char* code;
        int index;
    } cases[] = {{"en", 0}, {"id", 0}, {"idn", 1}, {"vi", 6}, {"th", 10}, {"cn", -1}, {"", -1}};
    for (const auto& c : cases) EXPECT_EQ(SettingDialog::languageIndex(c.code), c.index) << c.code;
}

TEST_F(SettingDialogTest, TheComboShowsEnglishForTheDeviceCodeId) {
    root->Language = "id";
    SettingDialog* d = open();
    ASSERT_NE(combo(d), nullptr);
    EXPECT_EQ(combo(d)->selectedIndex(), 0);
    EXPECT_EQ(combo(d)->text(), "English");
    EXPECT_EQ(combo(d)->items().size(), 11u);
}

TEST_F(SettingDialogTest, PickingALanguageRetranslatesStoresItAndSwitchesTheRewardLayer) {
    root->Language = "en";
    auto* heard = probe({EventType::EV_LANGUAGE_CHANGE});
    SettingDialog* d = open();
    ASSERT_NE(combo(d), nullptr);
    EXPECT_EQ(textOf(d, "n3"), "Settings");
    EXPECT_EQ(textOf(d, "n5"), "User Agreement");

    tap(d, "n23");
    ASSERT_TRUE(combo(d)->dropdownShowing());
    // Child 6 of the list is the entry that languageIndex gives for "vi".
    engine::gui::GObject* vietnamese = combo(d)->list()->getChildAt(6);
    ASSERT_NE(vietnamese, nullptr);
    stage->tapObject(vietnamese);
    eng->tick(0.01f);

    EXPECT_EQ(root->Language, "vi");
    // One pick sends one change event; a second would mean the pick was handled twice.
    EXPECT_EQ(heard->heard.size(), 1u);
    EXPECT_EQ(textOf(d, "n3"), "Cài đặt") << "bound texts follow the pick";
    EXPECT_EQ(textOf(d, "n7"), "Chính sách bảo mật");
    EXPECT_EQ(engine::Prefs::current().GetString("self_custom_language"), "vi");
    EXPECT_EQ(catmerge::LanguagesTool::Ins().GetCountryCode(), catmerge::ECountryCode::VN);
    EXPECT_EQ(engine::Prefs::current().GetInt(catmerge::LanguagesTool::LanguagesKey),
              static_cast<int>(catmerge::ECountryCode::VN));
}

TEST_F(SettingDialogTest, SwitchesStoreOneOrTwoApplyAndFollowEveryChange) {
    SettingDialog* d = open();
    catmerge::AudioMgr* audio = root->gameObject().GetComponent<catmerge::AudioMgr>();
    ASSERT_NE(audio, nullptr);
    const struct {
        const char* area;
        const char* key;
        // Reads the live object and not the stored value, so a switch that only saves its setting
        // fails.
        std::function<bool()> applied;
    } switches[] = {
        {"n8", "music_on", [audio] { return audio->m_music && audio->m_music->enabled(); }},
        {"n9", "effect_on", [audio] { return audio->m_effect && audio->m_effect->enabled(); }},
        {"n21", "vibrate_on", [this] { return root->vibrateOn; }},
    };
    // Two taps take each switch from on to off and back. The stored value goes to 2 for off and
    // then to 1 for on, so 0 is not used for off.
    for (const auto& s : switches) {
        EXPECT_EQ(page(d, s.area), "on") << s.area;
        tap(d, s.area);
        EXPECT_EQ(engine::Prefs::current().GetInt(s.key), 2) << s.key;
        EXPECT_EQ(page(d, s.area), "off") << s.area;
        EXPECT_FALSE(s.applied()) << s.area;
        tap(d, s.area);
        EXPECT_EQ(engine::Prefs::current().GetInt(s.key), 1) << s.key;
        EXPECT_EQ(page(d, s.area), "on") << s.area;
        EXPECT_TRUE(s.applied()) << s.area;
    }
    // Goes through the store without a tap, so the dialog has to follow the store's change and not
    // just its own click.
    store().setEffectOn(false);  // a change made elsewhere
    EXPECT_EQ(page(d, "n9"), "off");
}

TEST_F(SettingDialogTest, ClearAllLeadsToAFreshInstallAfterTheRestart) {
    store().setSelfCustomLanguage("vi");
    store().setMusicOn(false);
    eng->tick(0.01f);
    SettingDialog* d = open();
    tap(d, "n26");
    // The language and music values set above are gone here, so the wipe has already happened
    // before any restart.
    EXPECT_EQ(engine::Prefs::current().size(), 0u);
    EXPECT_FALSE(engine::Prefs::current().hasPendingChanges()) << "the empty store is written at once";
    ASSERT_TRUE(AppRestart::pending());

    // The running game writes its old state back until the host acts.
    store().setMusicOn(false);
    step(1);

    // What the host does with the request.
    std::optional<catmerge::RestartRequest> request = AppRestart::take();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->reason, "clear all");
    ASSERT_TRUE(request->wipeStore);
    // The music switch was written again after the dialog's own wipe. Without this second wipe and
    // the flush, the restarted app could read that old value from the data folder.
    engine::Prefs::current().DeleteAll();
    ASSERT_TRUE(engine::Prefs::current().flush().ok());
    // Replaces the engine, the preferences, the root and the stage, so pointers taken before this,
    // such as d, must not be used afterwards.
    restartProcess();

    EXPECT_TRUE(store().IsMusicOn()) << "a fresh install's switch";
    // HasKey tells a key that is absent from one that holds its default value, which the switch
    // above cannot do.
    EXPECT_FALSE(prefs->HasKey("self_custom_language"));
    EXPECT_FALSE(prefs->HasKey("music_on"));
    EXPECT_FALSE(AppRestart::pending());
}

TEST_F(SettingDialogTest, DocumentButtonsOpenTheirLinksAndTheCloseButtonCloses) {
    SettingDialog* d = open();
    tap(d, "n4");
    tap(d, "n6");
    // The order is that of the taps, agreement first. The fixture clears the browser's list, so
    // earlier tests add nothing to it.
    const std::vector<std::string> expected{"https://catmerge.example/user-agreement.html",
                                            "https://catmerge.example/privacy-policy.html"};
    EXPECT_EQ(engine::Browser::opened(), expected);
    tap(d, "n10");
    step(0.1);
    EXPECT_EQ(find<SettingDialog>(), nullptr);
}

// The first reason wins, but the wipe flags are joined: false then true gives true. The first take
// empties the request, so the second returns nothing and later tests start without one.
TEST(SettingRestart, ASecondRequestKeepsTheFirstReasonAndWidensTheWipe) {
    AppRestart::request({"first", false});
    AppRestart::request({"second", true});
    auto r = AppRestart::take();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->reason, "first");
    EXPECT_TRUE(r->wipeStore);
    EXPECT_FALSE(AppRestart::take());
}

}  // namespace
}  // namespace gametest
