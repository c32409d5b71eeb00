// SPDX-License-Identifier: MIT
#include "app/devpanel_commands.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/dev_scene.h"
#include "app/platform.h"
#include "app/view_probe.h"
#include "backend/backend.h"
#include "engine/engine.h"
#include "engine/ugui/dropdown.h"
#include "engine/ugui/graphic.h"
#include "engine/ugui/input_field.h"
#include "engine/ugui/selectable.h"
#include "game/judge/judge_panel.h"
#include "reward/core/player_info.h"
#include "reward/core/sdk_config.h"
#include "reward/testpanel/ad_controller.h"
#include "reward/view/qz_entrance.h"
#include "shell/shell.h"

namespace app {

namespace {

using catmerge::ADController;
using catmerge::JudgePanel;

// Frames the scene may take to build and start its panel.
constexpr int kOpenFrames = 10;

// The panel starts in the frame after its scene is built: a command right
// after the scene's load runs those frames first.
ADController& livePanel(Session& session) {
    engine::Engine& eng = session.app().engine();
    // The loop ends as soon as a panel is live, and it runs no frame at all when another scene is
    // active. At worst it advances ten frames of 1/60 s, about 0.17 s of engine time, before the
    // check below reports the panel missing.
    for (int i = 0; i < kOpenFrames && !ADController::Live() && devSceneLoaded(eng); ++i) eng.tick(1.0f / 60);
    ADController* panel = ADController::Live();
    if (!panel) throw CommandError("the developer panel is not open (devpanel open)");
    return *panel;
}

// An unset or dead reference gives JSON null, which a script can tell apart from a label that
// shows an empty string.
Json textOf(const engine::Ref<engine::ugui::Text>& ref) {
    const engine::ugui::Text* t = ref.get();
    return t ? Json(t->text()) : Json();
}

Json inputOf(const engine::Ref<engine::ugui::InputField>& ref) {
    const engine::ugui::InputField* f = ref.get();
    return f ? Json(f->text()) : Json();
}

// This asks for visibility in the hierarchy, so an object that is on but sits under a hidden
// parent reads false. The entrance map in panelState reads the object's own flag instead.
Json shownOf(const engine::Ref<engine::GameObject>& ref) {
    const engine::GameObject* o = ref.get();
    return o ? Json(o->activeInHierarchy()) : Json();
}

// Builds the snapshot that the devpanel commands return, from two sources: the panel's own
// references and the settings singletons it edits. Each reference is tested before use, so a panel
// with missing parts still gives a full object with nulls in it.
Json panelState(ADController& p) {
    Json out = Json::object();
    out["texts"] = {{"text", textOf(p.text)},
                    {"userIdText", textOf(p.userIdText)},
                    {"cashTxt", textOf(p.cashTxt)},
                    {"coinTxt", textOf(p.coinTxt)},
                    {"diamondTxt", textOf(p.diamondTxt)}};
    out["font"] = p.text.get() ? Json(p.text.get()->font) : Json();
    out["inputs"] = {{"offlineInternal", inputOf(p.offlineInternal)},
                     {"prdidInput", inputOf(p.prdidInput)},
                     {"versionInput", inputOf(p.versionInput)},
                     {"countryInput", inputOf(p.countryInput)}};
    out["debugToggle"] = p.debugToggle.get() ? Json(p.debugToggle.get()->isOn()) : Json();
    // The value is an index into the options listed beside it, the same index that `devpanel input
    // languagesDropdown` takes.
    if (const auto* list = p.languagesDropdown.get()) {
        Json options = Json::array();
        for (const auto& o : list->options()) options.push_back(o.text);
        out["languages"] = {{"value", list->value()}, {"options", options}};
    } else {
        out["languages"] = nullptr;
    }
    out["countryCode"] = p.countryCode;
    const catmerge::SDKConfig& config = catmerge::SDKConfig::Instance();
    out["loginConfig"] = {{"prdid", config.loginConfig.prdid},
                          {"cversion", config.loginConfig.cversion},
                          {"isDebug", config.loginConfig.isDebug}};
    out["offlineInterval"] = config.sceneCfg.autoPopOfflineBoxInternalSeconds;
    out["gameLevel"] = catmerge::PlayerInfo::GameLevel();
    out["achievementEntrance"] = shownOf(p.AchievementEntrance);
    // Only the x scale is reported, through rounded(); a missing view gives null rather than 0,
    // which would read as a view shrunk to nothing.
    out["achievementViewScale"] =
        p.AchievementView.get() ? Json(rounded(p.AchievementView.get()->transform().localScale().x)) : Json();
    // Three sources fill one map keyed by object name: the entrance components, the extra entrance
    // objects and the five single references. If two objects share a name, the one written later
    // replaces the earlier one. Dead references leave no key.
    Json entrances = Json::object();
    for (const auto& ref : p.entrances)
        if (const catmerge::QZEntrance* e = ref.get()) entrances[e->gameObject().name()] = e->gameObject().activeSelf();
    for (const auto& ref : p.extendsEntrances)
        if (const engine::GameObject* o = ref.get()) entrances[o->name()] = o->activeSelf();
    // The list holds pointers to the panel's members, so the references themselves are not copied
    // into it.
    for (const auto* ref : {&p.NewcomerWelfareEntrance, &p.ChristmasTaskEntrance, &p.BonusPoolEntrance,
                            &p.DailyBonusEntrance, &p.OldInvitedEntrance})
        if (const engine::GameObject* o = ref->get()) entrances[o->name()] = o->activeSelf();
    out["entrances"] = entrances;
    out["toast"] = rewardToastJson();
    // These are the names buttonNamed compares with, so the list shows which operations `devpanel
    // press` can reach through a button.
    Json buttons = Json::array();
    for (const auto& ref : p.buttons)
        if (const auto* b = ref.get()) buttons.push_back(b->gameObject().name());
    out["buttons"] = buttons;
    return out;
}

// The first button with exactly this name wins. Null means the panel has none, which `devpanel
// press` takes as a reason to call the panel directly, not as an error.
engine::ugui::Button* buttonNamed(ADController& p, const std::string& name) {
    for (const auto& ref : p.buttons) {
        engine::ugui::Button* b = ref.get();
        if (b && b->gameObject().name() == name) return b;
    }
    return nullptr;
}

JudgePanel& judgePanel(Session& session) {
    engine::GameObject* canvas = &livePanel(session).gameObject();
    // The argument true makes the search cover inactive objects too. Without it `judge enable`
    // could not find the panel it is meant to show, as the panel is hidden until then.
    JudgePanel* panel = canvas ? canvas->GetComponentInChildren<JudgePanel>(true) : nullptr;
    if (!panel) throw CommandError("the login-switch panel is not on screen (devpanel open)");
    return *panel;
}

// The text is looked for under the entry's first child only. An entry that is missing, has no
// children or has no text there gives null.
Json rowTextOf(engine::GameObject* entry) {
    if (!entry || entry->transform().childCount() == 0) return nullptr;
    const auto* t = entry->transform().getChild(0)->gameObject().GetComponentInChildren<engine::ugui::Text>(true);
    return t ? Json(t->text()) : Json();
}

Json judgeState(JudgePanel& panel) {
    Json texts = Json::array();
    for (const auto& ref : panel.texts) texts.push_back(rowTextOf(ref.get()));
    Json selects = Json::array();
    for (const auto& ref : panel.selects) {
        engine::GameObject* select = ref.get();
        const auto* toggle = select ? select->GetComponentInChildren<engine::ugui::Toggle>(true) : nullptr;
        // A null keeps the place of an entry without a toggle, so position i in the output still
        // matches position i in panel.selects.
        if (!toggle) {
            selects.push_back(nullptr);
            continue;
        }
        const auto* label = toggle->gameObject().GetComponentInChildren<engine::ugui::Text>(true);
        selects.push_back({{"name", select->name()},
                           {"on", toggle->isOn()},
                           {"interactable", toggle->interactable()},
                           {"label", label ? Json(label->text()) : Json()}});
    }
    return {{"enabled", panel.isActiveAndEnabled()}, {"texts", texts}, {"selects", selects}};
}

// The order matters: the field is made active, emptied so that the typed text replaces the old
// one, typed into, and then deactivated to end the editing. Callers read the panel's state only
// after that last step.
void typeInto(engine::ugui::InputField& field, std::string_view text) {
    field.ActivateInputField();
    field.setText("");
    field.typeText(text);
    field.DeactivateInputField();
}

}  // namespace

// Every handler added here that uses the session keeps a reference to it, so the session must
// outlive the driver's use of these commands.
void addDevPanelCommands(Driver& driver, Session& session) {
    driver.add(
        "devpanel open", "",
        [&session](const Args& a) {
            a.expectCount(0);
            engine::Engine& eng = session.app().engine();
            registerDevScene(eng);
            eng.loadScene(kDevSceneName);
            // The load alone is not enough: livePanel runs the frames in which the panel starts,
            // and only then is its state read.
            return panelState(livePanel(session));
        },
        {CommandGroup::Test, "load the developer scene with the test panel (the game's screen goes)", "devpanel open"});
    driver.add(
        "devpanel state", "",
        [&session](const Args& a) {
            a.expectCount(0);
            return panelState(livePanel(session));
        },
        {CommandGroup::Inspect, "what the developer test panel shows and the settings it edits", "devpanel state"});
    driver.add(
        "devpanel press", "NAME [INDEX]",
        [&session](const Args& a) {
            a.expectCount(1, 2);
            ADController& panel = livePanel(session);
            const std::string& name = a.text(0, "NAME");
            // Stays empty when no INDEX was given, so that index 0, as in `devpanel press Withdraw
            // 0`, is not mistaken for a missing one.
            std::optional<int> index;
            if (a.size() == 2) index = static_cast<int>(a.integer(1, "INDEX"));
            // The name is checked against the panel's own list before anything is pressed, so a
            // misspelt operation fails with the usage and changes nothing.
            const auto& names = ADController::OperationNames();
            if (std::find(names.begin(), names.end(), name) == names.end())
                a.fail("the panel has no operation " + name);
            if (name == "Withdraw" && !index) a.fail("Withdraw takes the INDEX of a currency");
            if (name != "Withdraw" && index) a.fail(name + " takes no INDEX");
            // A button on screen is tapped as a finger would; other indices go to the panel itself.
            const std::string buttonName = index ? name + " " + std::to_string(*index) : name;
            // Buttons of indexed operations are looked up with the index in their name: Withdraw
            // with index 0 looks for "Withdraw 0", any other operation for its bare name.
            engine::ugui::Button* button = buttonNamed(panel, buttonName);
            // A button that is hidden or not interactable could not be tapped, so the operation
            // then runs through the panel. The "button" value in the result tells only that a
            // button of that name exists, not that it was the path taken.
            if (button && button->IsActive() && button->IsInteractable()) {
                button->onClick.Invoke();
            } else {
                panel.Press(name, index);
            }
            // One frame runs before the command returns, so that work the engine does per frame
            // after a press has had a turn.
            session.app().engine().tick(1.0f / 60);
            return Json{{"pressed", name}, {"index", index ? Json(*index) : Json()}, {"button", button != nullptr}};
        },
        {CommandGroup::Test, "run one operation of the developer test panel, by its button when it has one",
         "devpanel press Withdraw 0"});
    driver.add("devpanel input", "FIELD TEXT",
               [&session](const Args& a) {
                   a.expectCount(2, 1000);
                   ADController& panel = livePanel(session);
                   const std::string& field = a.text(0, "FIELD");
                   // Taken from the source line instead of the tokens, so TEXT may hold several
                   // words and keeps the spacing between them. This is why up to 1000 arguments
                   // are allowed above.
                   const std::string text(a.rest(1));
                   // Pointers to members let one loop serve the four input fields; a new field
                   // needs only a new row here and a mention in the message at the end.
                   const std::pair<const char*, engine::Ref<engine::ugui::InputField> ADController::*> inputs[] = {
                       {"offlineInternal", &ADController::offlineInternal},
                       {"prdidInput", &ADController::prdidInput},
                       {"versionInput", &ADController::versionInput},
                       {"countryInput", &ADController::countryInput}};
                   for (const auto& [fieldName, member] : inputs) {
                       if (field != fieldName) continue;
                       engine::ugui::InputField* input = (panel.*member).get();
                       if (!input) throw CommandError("the panel has no " + field);
                       typeInto(*input, text);
                       return panelState(panel);
                   }
                   if (field == "debugToggle") {
                       if (text != "on" && text != "off") a.fail("debugToggle takes on or off");
                       engine::ugui::Toggle* toggle = panel.debugToggle.get();
                       if (!toggle) throw CommandError("the panel has no debugToggle");
                       // The text was limited to two words above, so anything that is not "on"
                       // here is "off".
                       toggle->setIsOn(text == "on");
                       return panelState(panel);
                   }
                   if (field == "languagesDropdown") {
                       engine::ugui::Dropdown* list = panel.languagesDropdown.get();
                       if (!list) throw CommandError("the panel has no languagesDropdown");
                       // The index stays 64 bits wide until it has passed the range check, so a
                       // huge number is refused and not cut down to a valid int. With three
                       // options, 0 to 2 pass and 3 fails.
                       const std::int64_t index = a.integer(1, "TEXT");
                       if (index < 0 || index >= static_cast<std::int64_t>(list->options().size()))
                           a.fail("languagesDropdown takes an option index from 0 to " +
                                  std::to_string(list->options().size() - 1));
                       list->setValue(static_cast<int>(index));
                       return panelState(panel);
                   }
                   // Reached only when no branch above knew the field. fail throws, so the handler
                   // needs no return after it.
                   a.fail(
                       "FIELD is offlineInternal, prdidInput, versionInput, countryInput, debugToggle or "
                       "languagesDropdown");
               },
               {CommandGroup::Test, "type into a field of the developer test panel and end the editing",
                "devpanel input offlineInternal 120"});

    struct Shown {
        const char* name;
        bool active;
        const char* summary;
    };
    for (const Shown& shown : {Shown{"judge enable", true, "show the login-switch panel (it logs in again)"},
                               Shown{"judge disable", false, "hide the login-switch panel (it clears itself)"}}) {
        driver.add(shown.name, "",
                   [&session, active = shown.active](const Args& a) {
                       a.expectCount(0);
                       JudgePanel& panel = judgePanel(session);
                       panel.gameObject().SetActive(active);
                       // The panel gets one frame to react to being shown or hidden before its
                       // texts and toggles are read.
                       session.app().engine().tick(1.0f / 60);
                       return judgeState(panel);
                   },
                   {CommandGroup::Test, shown.summary, shown.name});
    }
    driver.add("judge state", "",
               [&session](const Args& a) {
                   a.expectCount(0);
                   return judgeState(judgePanel(session));
               },
               {CommandGroup::Inspect, "the login-switch panel's texts and toggles", "judge state"});

    driver.add("attribution", "",
               [&session](const Args& a) {
                   a.expectCount(0);
                   const auto& platform = session.app().config().platform;
                   // Both steps can come up empty: there may be no platform configured, or a
                   // platform without a back end in this process. Either way the command fails
                   // instead of reporting an empty list of uploads.
                   backend::Backend* server = platform ? platform->backend() : nullptr;
                   if (!server) throw CommandError("the back end is not in this process");
                   return Json{{"uploads", server->attributionUploads(session.app().shell().deviceId())}};
               },
               {CommandGroup::Inspect, "the device's attribution uploads kept by the back end", "attribution"});
}

}  // namespace app
