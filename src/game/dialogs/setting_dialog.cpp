// SPDX-License-Identifier: MIT
#include "game/dialogs/setting_dialog.h"

#include "engine/engine.h"
#include "engine/gui/controls.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "framework/app/player.h"
#include "framework/node/game_const.h"
#include "framework/node/utils.h"
#include "framework/state/data_presenter.h"
#include "game/dialogs/app_restart.h"
#include "reward/core/languages_tool.h"

namespace catmerge {

namespace gui = engine::gui;

namespace {

// Runs the settings panel and the small self-closing toast. The panel's doInit loads the links,
// fills the language combo and wires the switches; a tap goes through SetOnOrOff to a setter,
// while the display is repainted separately by updateMusicEffBtnState from what the state store
// says. A language pick leaves the dialog through the static onLanguagePicked, which needs no open
// panel. The toast only translates its tag and starts a timer.
constexpr const char* kPackagePath = "setting/img/Setting";
constexpr const char* kToastPackagePath = "dialog/img/dialog";
constexpr const char* kLinksResource = "config/document_links";

// Ratio of the real screen width to the design width: a screen twice as wide as the design gives
// 2. Without an engine the design width stands in for the screen, which gives 1.
float screenScale() {
    engine::Engine* e = engine::Engine::current();
    const float width = e ? static_cast<float>(e->screen().width) : static_cast<float>(GameConst::DesignWidth);
    return width / static_cast<float>(GameConst::DesignWidth);
}

// A null area is skipped, so updateMusicEffBtnState can pass its three switches on without
// checking them.
void showState(gui::GComponent* onOff, bool on) {
    if (onOff == nullptr) return;
    if (gui::Controller* state = onOff->getController("state")) state->setSelectedPage(on ? "on" : "off");
}

}  // namespace

// An entry's position is its combo index. English must stay first, because languageIndex returns 0
// for it without searching the table.
const std::array<SettingDialog::LanguageEntry, 11> SettingDialog::kLanguages{{
    {"English", "en"},
    {"Indonesia", "idn"},
    {"Español", "es"},
    {"Português", "pt"},
    {"Malay", "ms"},
    {"हिंदीName", "hi"},
    {"ViệtName", "vi"},
    {"русский язык", "ru"},
    {"Deutsch", "de"},
    {"Französisch", "fr"},
    {"ภาษาไทย", "th"},
}};

// Traced through the table: "idn" gives 1, "es" gives 2, "id" gives 0, and an empty code gives -1,
// which fillLanguages takes as a reason to select nothing.
int SettingDialog::languageIndex(std::string_view language) {
    // The device reports Indonesian as "id"; the game's own code is "idn", and
    // an "id" the player never picked shows English, as the game always did.
    if (language == "en" || language == "id") return 0;
    for (std::size_t i = 0; i < kLanguages.size(); ++i)
        if (kLanguages[i].code == language) return static_cast<int>(i);
    return -1;
}

SettingDialog::DocumentLinks SettingDialog::loadDocumentLinks() {
    DocumentLinks links;
    // The try form hands back a result to test, so an unreadable resource costs only the links:
    // both stay empty and the dialog still opens.
    auto loaded = engine::Resources::current().tryLoadJson(kLinksResource);
    if (!loaded.ok()) {
        engine::Log::warning("settings: document links unreadable: " + loaded.error());
        return links;
    }
    const engine::JsonDocument& doc = loaded.value();
    if (!doc || !doc->is_object()) {
        engine::Log::warning(std::string("settings: no document links in ") + kLinksResource);
        return links;
    }
    // An absent member is passed over silently and one of another type is logged; in both cases
    // the target string stays empty.
    auto read = [&doc](const char* member, std::string& into) {
        auto it = doc->find(member);
        if (it == doc->end()) return;
        if (it->is_string())
            into = it->get<std::string>();
        else
            engine::Log::warning(std::string("settings: document link '") + member + "' is not a text");
    };
    read("userAgreement", links.userAgreement);
    read("privacyPolicy", links.privacyPolicy);
    return links;
}

void SettingDialog::doInit(const std::any& param) {
    GDialog::doInit(param);
    loadModule(kPackagePath);
    gui::GComponent* ui = boundUI("Setting", "SettingDialog");
    if (ui == nullptr) throw std::runtime_error("the settings component 'Setting/SettingDialog' is missing");
    // The same object is kept as bgMask at the end of doInit, where it is resized but not shown
    // again.
    if (gui::GObject* mask = ui->getChild("n12")) mask->setVisible(false);
    // Named so that scripts and pictures find the dialog whatever else is open.
    if (UIWindow* win = m_window.get()) win->setName("SettingDialog");

    fillLanguages();

    if (gui::GObject* outside = ui->getChild("n11")) outside->onClick().add([this] { closeDialog(); });

    // The links are read afresh at each opening. Each click handler below keeps its own copy of
    // the address, since this local is gone by the time of a click.
    const DocumentLinks links = loadDocumentLinks();
    if (gui::GObject* agreement = ui->getChild("n4"))
        agreement->onClick().add([url = links.userAgreement] {
            AudioAnNiu();
            Utils::OpenBrowser(url);
        });
    if (gui::GObject* policy = ui->getChild("n6"))
        policy->onClick().add([url = links.privacyPolicy] {
            AudioAnNiu();
            Utils::OpenBrowser(url);
        });

    if (gui::GObject* clear = ui->getChild("n26")) clear->onClick().add([] { clearAllSavedData(); });

    // Gives null both for a missing child and for one that is no component. dealOnOffArea logs
    // that null and showState ignores it.
    auto area = [ui](const char* name) {
        gui::GObject* obj = ui->getChild(name);
        return obj ? obj->as<gui::GComponent>() : nullptr;
    };
    music = engine::Ref<gui::GComponent>(area("n8"));
    vocal = engine::Ref<gui::GComponent>(area("n9"));
    vibrate = engine::Ref<gui::GComponent>(area("n21"));
    // The numbers are the switch types that SetOnOrOff tells apart, so they must match its cases.
    dealOnOffArea(music.get(), 1);
    dealOnOffArea(vocal.get(), 2);
    dealOnOffArea(vibrate.get(), 3);

    if (gui::GObject* close = ui->getChild("n10"))
        close->onClick().add([this] {
            AudioAnNiu();
            closeDialog();
        });

    // The click handlers do not repaint the switches; this subscription does. The direct call
    // after it is needed for the first display, before an event has come.
    onEv(EventType::EV_AUDIO_SETTING_CHANGE, CallBack2([this](const std::any&) { updateMusicEffBtnState(); }));
    updateMusicEffBtnState();

    static constexpr std::array<std::pair<const char*, const char*>, 3> kTexts{
        {{"n3", "setting"}, {"n5", "user_agreement"}, {"n7", "pri_pol"}}};
    for (const auto& [name, tag] : kTexts) {
        gui::GObject* obj = ui->getChild(name);
        if (auto* field = obj ? obj->as<gui::GTextField>() : nullptr) setLgObj(field, tag);
    }

    bgMask = engine::Ref<gui::GObject>(ui->getChild("n12"));
    setUIObjectHeightToFixNotch(bgMask.get());
}

// Fills the combo, sizes its drop-down and selects the current language, and attaches the change
// handler last. Setting the index before the handler exists keeps the mere opening of the dialog
// from counting as a language pick.
void SettingDialog::fillLanguages() {
    gui::GComponent* ui = m_dialogUI.get();
    gui::GObject* obj = ui ? ui->getChild("n23") : nullptr;
    auto* combo = obj ? obj->as<gui::GComboBox>() : nullptr;
    if (combo == nullptr) {
        engine::Log::error("settings: no language combo 'n23'");
        return;
    }
    std::vector<std::string> items;
    std::vector<std::string> values;
    for (const LanguageEntry& entry : kLanguages) {
        items.emplace_back(entry.display);
        values.emplace_back(entry.code);
    }
    // Items and values are parallel lists built in one loop, so the text shown at a position and
    // the code at that position belong together.
    combo->setItems(std::move(items));
    combo->setValues(std::move(values));

    // The width is given unscaled because the scale multiplies it: a combo 300 wide at scale 1.5
    // gives a list that covers 450. The background child is sized by hand to match.
    if (gui::GComponent* drop = combo->dropdown()) {
        const float scale = screenScale();
        drop->setScale(scale, scale);
        drop->setWidth(combo->width());
        if (gui::GObject* back = drop->getChild("n0")) back->setSize(combo->width(), drop->height());
    }

    Player* root = player();
    if (const int index = languageIndex(root ? root->Language : std::string()); index >= 0)
        combo->setSelectedIndex(index);

    const engine::Ref<gui::GComboBox> comboRef(combo);
    // The handler holds the combo and not the dialog, which is enough because onLanguagePicked is
    // static.
    combo->onChanged().add([comboRef] {
        if (gui::GComboBox* c = comboRef.get()) onLanguagePicked(c->value());
    });
}

// The root's language is set before the event goes out, so listeners that read it while
// translating find the new code. A missing root or store skips only its own step.
void SettingDialog::onLanguagePicked(const std::string& code) {
    if (code.empty()) return;
    if (Player* root = player()) root->Language = code;
    pushEv(EventType::EV_LANGUAGE_CHANGE);
    if (DataPresenter* store = dataPresenter()) store->setSelfCustomLanguage(code);
    LanguagesTool::Ins().ChangeLanguages(static_cast<SystemLanguage>(Utils::TransformLanguage(code)), true);
}

void SettingDialog::dealOnOffArea(gui::GComponent* onOffArea, int type) {
    if (onOffArea == nullptr) {
        engine::Log::error("settings: no switch area of type " + std::to_string(type));
        return;
    }
    onOffArea->onClick().add([this, type] {
        AudioAnNiu();
        SetOnOrOff(type);
    });
}

void SettingDialog::SetOnOrOff(int type) {
    switch (type) {
    case 1: setMusicOnOrEff(); break;
    case 2: setEffectOnOrEff(); break;
    case 3: setVibrateOnOrEff(); break;
    default: break;
    }
}

// Reads all three states at once, so one handler serves whichever switch has changed. Without a
// store the pages stay as they are.
void SettingDialog::updateMusicEffBtnState() {
    DataPresenter* store = dataPresenter();
    if (store == nullptr) return;
    showState(music.get(), store->IsMusicOn());
    showState(vocal.get(), store->IsEffectOn());
    showState(vibrate.get(), store->IsVibrateOn());
}

// ---- ToastDialog ----

void ToastDialog::doInit(const std::any& tag) {
    GDialog::doInit(tag);
    loadModule(kToastPackagePath);
    gui::GComponent* ui = boundUI("dialog", "ToastDialog");
    showBg(false);
    if (UIWindow* win = m_window.get()) win->setName("ToastDialog");
    std::string text;
    // Kept apart from the text so that an empty tag still counts as a tag, while no parameter at
    // all leaves the component's own text in place.
    bool hasTag = false;
    // Both text types are tried because a string literal put into std::any is stored as const
    // char*, not as std::string. A null const char* falls through to the last branch and is
    // logged.
    if (const auto* s = std::any_cast<std::string>(&tag)) {
        text = *s;
        hasTag = true;
    } else if (const auto* c = std::any_cast<const char*>(&tag); c && *c) {
        text = *c;
        hasTag = true;
    } else if (tag.has_value()) {
        engine::Log::error(std::string("toast: the tag is not a text (") + tag.type().name() + ")");
    }
    if (hasTag && ui != nullptr) {
        gui::GObject* obj = ui->getChild("tip");
        if (auto* tip = obj ? obj->as<gui::GTextField>() : nullptr) tip->setText(getLanguageStr(text));
    }
    // Started whether or not a text was set, so a toast without a tag goes away by itself too.
    doDelayCallBack(
        kShowSeconds, [this](const std::any&) { closeDialog(); }, "default", this);
}

}  // namespace catmerge
