// SPDX-License-Identifier: MIT
// The app root with its dialog queue and a UI stage, the project's settings
// and dialog packages, and a small language table.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "common/process_state.h"
#include "engine/browser.h"
#include "engine/gui/gui.h"
#include "framework/app/app_root_fixture.h"
#include "framework/ui/ui_layer.h"
#include "game/dialogs/app_restart.h"
#include "reward/core/languages_tool.h"

namespace gametest {

inline constexpr const char* kLanguageTable = R"({
  "setting":        { "id": "setting", "en": "Settings", "vi": "Cài đặt" },
  "user_agreement": { "id": "user_agreement", "en": "User Agreement", "vi": "Thỏa thuận người dùng" },
  "pri_pol":        { "id": "pri_pol", "en": "Privacy Policy", "vi": "Chính sách bảo mật" },
  "no_coins":       { "id": "no_coins", "en": "Not enough coins", "vi": "Không đủ xu" }
})";

class DialogsTest : public frameworktest::AppRootTest {
protected:
    DialogsTest() {
        for (const char* file : {"setting/img/Setting.json", "dialog/img/dialog.json", "config/document_links.json"})
            copyResource(file);
        writeResource("config/language.json", kLanguageTable);
        engine::Browser::clear();
        startRoot();
    }
    ~DialogsTest() override {
        stage.reset();
        engine::gui::UIPackage::RemoveAllPackages();
    }

    // A new app root, its dialog queue and a UI stage on the current engine.
    void startRoot() {
        stage = std::make_unique<engine::gui::Stage>(*eng);
        buildRoot();
        root->gameObject().AddComponent<catmerge::UILayer>();
        eng->tick(0.01f);  // the queue registers itself when it starts
        // The reward layer's texts settle on the device language first, so that
        // its late locale answer does not land after a pick made by a test.
        catmerge::LanguagesTool::Ins();
        step(0.1);
    }

    // The process is killed and starts again on the same data folder.
    void restartProcess() {
        stage.reset();
        freshEngineAndPrefs();
        startRoot();
    }

    void freshEngineAndPrefs() {
        eng.reset();
        catmerge::ProcessState::ResetAll();
        prefs.reset();
        openPrefs();
        eng = std::make_unique<engine::Engine>();
    }

    void step(double seconds, float dt = 0.01f) {
        const int n = static_cast<int>(seconds / dt + 0.5);
        for (int i = 0; i < n; ++i) eng->tick(dt);
    }

    void copyResource(const std::string& relPath) {
        std::ifstream in(std::filesystem::path(CATMERGE_SOURCE_DIR) / "resources" / relPath);
        ASSERT_TRUE(in) << relPath;
        std::stringstream text;
        text << in.rdbuf();
        writeResource(relPath, text.str());
    }

    // Opens a dialog and lets its pop-up animation end, so that it takes taps.
    template <class T>
    T* openAndSettle(const std::any& param, bool immediate) {
        catmerge::GNode::openDialog<T>(param, false, immediate, "default");
        step(0.5);
        return find<T>();
    }

    template <class T>
    T* find() const {
        catmerge::UILayer* layer = catmerge::UILayer::instance();
        if (layer == nullptr) return nullptr;
        for (catmerge::GDialog* d : layer->openDialogs())
            if (auto* t = dynamic_cast<T*>(d)) return t;
        return nullptr;
    }

    engine::gui::GObject* child(catmerge::GDialog* dialog, const std::string& path) const {
        engine::gui::GComponent* ui = dialog ? dialog->m_dialogUI.get() : nullptr;
        return ui ? ui->getChildByPath(path) : nullptr;
    }

    std::string textOf(catmerge::GDialog* dialog, const std::string& path) const {
        engine::gui::GObject* obj = child(dialog, path);
        return obj ? obj->text() : "<missing " + path + ">";
    }

    void tap(catmerge::GDialog* dialog, const std::string& path) {
        engine::gui::GObject* obj = child(dialog, path);
        ASSERT_NE(obj, nullptr) << path;
        stage->tapObject(obj);
        eng->tick(0.01f);
    }

    std::unique_ptr<engine::gui::Stage> stage;
};

}  // namespace gametest
