// SPDX-License-Identifier: MIT
// The board fixture plus what the store, booster and combined reward dialogs
// need: the dialog queue, their UI packages, a small language table, and the
// ad path down to a double of the app shell's helper class, so that a test
// answers a rewarded ad as the Java layer would.
#pragma once

#include <any>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "framework/ui/ui_layer.h"
#include "game/board/board_fixture.h"
#include "game/dialogs/setting_dialog.h"
#include "platform/analytics/report.h"
#include "platform/bridge/bridge_fixture.h"
#include "reward/core/ad_model.h"

namespace dialogstest {

inline constexpr const char* kBoosterTexts = R"({
  "more_seats":   { "id": "more_seats", "en": "More seats" },
  "auto-merge":   { "id": "auto-merge", "en": "Auto merge" },
  "welcome_back": { "id": "welcome_back", "en": "Welcome back" },
  "no_coins":     { "id": "no_coins", "en": "Not enough coins" },
  "new_kitty":    { "id": "new_kitty", "en": "New kitty unlocked!" },
  "no_seat":      { "id": "no_seat", "en": "No free seat" },
  "Buy success":  { "id": "Buy success", "en": "Bought successfully" },
  "get":          { "id": "get", "en": "Get" },
  "thankyou":     { "id": "thankyou", "en": "No, thanks" }
})";

class BoosterTest : public boardtest::BoardTest {
protected:
    // extraResources: (path, text) pairs written before the app root loads its tables.
    explicit BoosterTest(const std::vector<std::pair<std::string, std::string>>& extraResources = {}) {
        for (const char* file :
             {"dialog/img/dialog.json", "store/img/store.json", "common/img/Common.json", "TurnCard/img/TurnCard.json"})
            copyResource(file);
        writeResource("config/language.json", kBoosterTexts);
        for (const auto& [path, text] : extraResources) writeResource(path, text);
        writeTables(0, "3", 0, 1, "1.5");  // offline earnings at 1.5 times the production
        engine::JavaRuntime::reset();
        helper.install();
        catmerge::PlatformUtilAndroid::SetClassNames({bridgetest::kHelper, bridgetest::kPlayer});
        buildRoot();
        layer = root->gameObject().AddComponent<catmerge::UILayer>();
        catmerge::SDKGaming::Create(*eng);
        eng->tick(0.01f);
    }
    ~BoosterTest() override { engine::JavaRuntime::reset(); }

    void copyResource(const std::string& relPath) {
        std::ifstream in(std::filesystem::path(CATMERGE_SOURCE_DIR) / "resources" / relPath);
        ASSERT_TRUE(in) << relPath;
        std::stringstream text;
        text << in.rdbuf();
        writeResource(relPath, text.str());
    }

    void step(double seconds, float dt = 0.01f) {
        const int n = static_cast<int>(seconds / dt + 0.5);
        for (int i = 0; i < n; ++i) eng->tick(dt);
    }

    template <class T>
    T* find() const {
        T* found = nullptr;
        for (catmerge::GDialog* d : layer->openDialogs())
            if (auto* t = dynamic_cast<T*>(d); t && !t->hasDestroy) found = t;
        return found;
    }

    engine::gui::GObject* child(catmerge::GDialog* dialog, const std::string& path) const {
        engine::gui::GComponent* ui = dialog ? dialog->m_dialogUI.get() : nullptr;
        return ui ? ui->getChildByPath(path) : nullptr;
    }

    // A player's tap on the dialog's child; the tap lands in the next frame.
    void tap(catmerge::GDialog* dialog, const std::string& path) {
        engine::gui::GObject* obj = child(dialog, path);
        ASSERT_NE(obj, nullptr) << path;
        stage->tapObject(obj);
        eng->tick(0.01f);
    }

    int adCalls(const std::string& tag = {}) const {
        int n = 0;
        for (const auto& c : helper.calls)
            if (c.method == "playAd" && (tag.empty() || (c.args.size() > 1 && c.args[1] == "\"" + tag + "\""))) ++n;
        return n;
    }
    std::string lastAdId() const {
        const auto* call = helper.last("playAd");
        if (call == nullptr || call->raw.empty()) return {};
        const auto* id = std::get_if<std::string>(&call->raw.back());
        return id ? *id : std::string();
    }
    // The Java layer reports one ad event; it arrives in the next frame.
    void javaSays(const std::string& id, const std::string& event) {
        engine::JavaRuntime::sendMessage("SDKGaming", "SDKCallBack", id + "|" + event);
        eng->tick(0.01f);
    }
    void watchWholeAd(const std::string& id) {
        for (const char* event : {"loadShow", "playFinish", "rewardFinish", "close"}) javaSays(id, event);
    }

    // The toasts opened so far, by their text.
    std::vector<std::string> toasts() const {
        std::vector<std::string> out;
        for (catmerge::GDialog* d : layer->openDialogs())
            if (dynamic_cast<catmerge::ToastDialog*>(d) && !d->hasDestroy)
                if (auto* tip = d->getChild("tip")) out.push_back(tip->text());
        return out;
    }

    bridgetest::FakeHelper helper;
    catmerge::UILayer* layer = nullptr;
};

}  // namespace dialogstest
